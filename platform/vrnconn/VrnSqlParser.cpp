// The SQL parser and unparser: a hand-written recursive descent over the
// grammar of docs/SQL_PARSE_TREE.md, building the node shapes written there.
#include <cstring>

#include "vrnconn/VrnParseNode.h"
#include "vrnconn/VrnStatus.h"

namespace {

// Turns the text of one SELECT into a tree of VrnParseNode, and writes such a tree back as SQL or
// as an indented listing. Parser::Run first cuts the whole text into lexemes, then descends from
// SelectStatement through methods that follow the grammar's levels and share one cursor, one depth
// counter and one error slot. A failing method records an error and returns null, which travels up
// through Add until Run makes a status of it. Commas between list items are not stored, and absent
// optional clauses leave empty nodes, so later code can rely on the node kinds. Unparse and Dump
// walk the finished tree without changing it.
struct TokenInfo {
    const char* name;
    const char* text;
};
// Indexed directly by token id. The blank entry in front stands for VRN_TOKEN_NONE and keeps the
// entries in step with the enum, which counts the same list from 1.
constexpr TokenInfo TOKENS[] = {
    {"", ""},
#define VRN_TOKEN_INFO(name, text) {#name, text},
    VRN_TOKENS(VRN_TOKEN_INFO)
#undef VRN_TOKEN_INFO
};
// Indexed by rule id in the same way, with slot 0 for VRN_RULE_NONE. Reordering the list in the
// header moves the ids and these names together.
constexpr const char* RULES[] = {
    "",
#define VRN_RULE_NAME(name) #name,
    VRN_RULES(VRN_RULE_NAME)
#undef VRN_RULE_NAME
};

// Nested parentheses and conditions deeper than this are refused, so that a
// hostile text cannot exhaust the stack.
constexpr int MAX_DEPTH = 200;

// One lexeme. Its text is never empty, because quotes and apostrophes are kept even around
// nothing; Peek and At rely on that to tell a real lexeme from the end of the text.
struct Lexeme {
    VrnNodeKind kind;
    VrnTokenId id;
    String text;
    // The character position in the SQL text where the lexeme starts, used for error messages; it
    // is not an index into lex_.
    uint16_t pos;  // from 1
};

// Every byte from 0x80 up counts as a letter, so umlauts pass in names without any decoding. The
// parameter is unsigned because a signed char would make such bytes negative and fail the
// comparison.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsNameChar(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Looks up an unquoted word without regard to case. Quoted names do not come through here, so
// "ORDER" in quotation marks stays a name while a bare order becomes a keyword.
VrnTokenId KeywordOf(const String& word)
{
    // The words from SELECT to AS must stay one unbroken run in VRN_TOKENS, with the operators
    // after it. A keyword added behind AS would be lexed as a plain name.
    for (uint16_t i = VRN_TOKEN_SELECT; i <= VRN_TOKEN_AS; ++i)
        if (word.EqualsIgnoreCase(TOKENS[i].text))
            return VrnTokenId(i);
    return VRN_TOKEN_NONE;
}

// A parser serves one text and one call of Run: the cursor, the lexemes and the error are not
// reset afterwards.
class Parser {
public:
    Parser(const String& sql) : sql_(sql) {}

    // Sets status on every path. A null result goes with the error from Fail, a tree with a fresh
    // status.
    std::unique_ptr<VrnParseNode> Run(VrnStatus& status)
    {
        // The whole text is lexed before any parsing, so a bad character near the end is reported
        // even when the grammar is already broken earlier.
        if (!Lex()) {
            status = Fail();
            return nullptr;
        }
        // The semicolon has no token id of its own, so it is recognised by its text. One is
        // skipped; a second one counts as leftover text.
        auto tree = SelectStatement();
        if (tree && Peek().id == VRN_TOKEN_NONE && Peek().kind == VRN_NODE_PUNCT && Peek().text == ";")
            ++pos_;
        // The descent stops at the first lexeme it cannot use, so leftovers show up here. In
        // "SELECT * FROM EMP E X" the E becomes the alias and X is reported at character 21.
        if (tree && pos_ < lex_.size()) {
            Error(VrnText("Nach dem Ende der Anweisung folgt noch Text"));
            tree.reset();
        }
        if (!tree) {
            status = Fail();
            return nullptr;
        }
        status = VrnStatus();
        return tree;
    }

private:
    using Node = std::unique_ptr<VrnParseNode>;

    // Builds the status from the stored message and position, and hands over the SQL text along
    // with them.
    VrnStatus Fail() const
    {
        String message = VrnText("Syntaxfehler in der SQL-Anweisung bei Zeichen ");
        message.AppendNumber(uint32_t(errorPos_));
        message += ": " + error_ + ".";
        return VrnStatus(VRN_ERROR, "42000", message, errorPos_, sql_);
    }
    // Keeps the first error and ignores later ones, since the first is closest to the cause and
    // callers further up may fail as a consequence.
    void Error(const String& what)
    {
        if (!error_.IsEmpty())
            return;
        error_ = what;
        // The position is that of the lexeme under the cursor. When the lexemes are used up it is
        // one past the text: "SELECT a FROM" has 13 characters, so the missing table name is
        // reported at 14.
        errorPos_ = pos_ < lex_.size() ? lex_[pos_].pos : uint16_t(sql_.Len() + 1);
    }

    // Fills lex_ from left to right. Each pass of the loop skips a blank or a comment, or adds one
    // lexeme, or fails with the error already set.
    bool Lex()
    {
        const uint16_t n = sql_.Len();
        uint16_t i = 0;
        while (i < n) {
            const unsigned char c = uint8_t(sql_[i]);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c == '-' && uint8_t(sql_[i + 1]) == '-') {  // a comment to the line end
                // Stops on the line feed and leaves it to the blank check above. Two minus signs
                // start a comment wherever they meet between lexemes, so "1--2" yields just the 1.
                while (i < n && sql_[i] != '\n')
                    ++i;
                continue;
            }
            const uint16_t start = i;
            // Positions count from 1 while start counts from 0, hence the added one.
            auto add = [&](VrnNodeKind kind, VrnTokenId id, const String& text) {
                lex_.push_back({kind, id, text, uint16_t(start + 1)});
            };
            if (IsNameStart(c)) {
                while (i < n && IsNameChar(uint8_t(sql_[i])))
                    ++i;
                // A keyword is stored with the spelling of the table, so select and Select both
                // give SELECT in the tree. A name keeps the spelling of the text.
                const String word = sql_.Copy(start, i - start);
                const VrnTokenId kw = KeywordOf(word);
                if (kw)
                    add(VRN_NODE_KEYWORD, kw, TOKENS[kw].text);
                else
                    add(VRN_NODE_NAME, VRN_TOKEN_NONE, word);
            } else if (c == '"' || c == '`' || c == '[') {
                const char close = c == '[' ? ']' : char(c);
                ++i;
                // A doubled quote stands for one quote inside the name and is stepped over as a
                // pair: "a""b" is a single name. Square brackets have no such doubling, so the
                // first ] ends the name.
                while (i < n && !(sql_[i] == close && !(close != ']' && sql_[i + 1] == close)))
                    i += (sql_[i] == close) ? 2 : 1;
                if (i >= n) {
                    pos_ = lex_.size();
                    errorPos_ = uint16_t(start + 1);
                    error_ = VrnText("Ein Name in Anführungszeichen ist nicht abgeschlossen");
                    return false;
                }
                // Moves past the closing quote, so that the copy holds the name with both of its
                // quotes.
                ++i;
                add(VRN_NODE_NAME, VRN_TOKEN_NONE, sql_.Copy(start, i - start));
            } else if (c == '\'') {
                ++i;
                // The text ends at an apostrophe that is not followed by another one. In 'it''s'
                // the pair in the middle is skipped in one step, and both apostrophes stay in the
                // stored text.
                while (i < n && !(sql_[i] == '\'' && sql_[i + 1] != '\''))
                    i += (sql_[i] == '\'') ? 2 : 1;
                if (i >= n) {
                    // The position is set directly, because Error takes it from the lexeme under
                    // pos_, and during lexing that is not the place of the broken text. It points
                    // to the opening apostrophe.
                    errorPos_ = uint16_t(start + 1);
                    error_ = VrnText("Ein Text in Apostrophen ist nicht abgeschlossen");
                    return false;
                }
                ++i;
                add(VRN_NODE_STRING, VRN_TOKEN_NONE, sql_.Copy(start, i - start));
            } else if (IsDigit(c) || (c == '.' && IsDigit(uint8_t(sql_[i + 1])))) {
                // Turns true with a point or a complete exponent and decides the node kind: 12 is
                // an integer, while 12.5, .5 and 1e3 are numbers.
                bool real = false;
                while (i < n && IsDigit(uint8_t(sql_[i])))
                    ++i;
                if (i < n && sql_[i] == '.') {
                    real = true;
                    ++i;
                    while (i < n && IsDigit(uint8_t(sql_[i])))
                        ++i;
                }
                if (i < n && (sql_[i] == 'e' || sql_[i] == 'E')) {
                    // Looks ahead with j and moves i only once a digit is found, so an incomplete
                    // exponent is not swallowed: "12e+" gives the integer 12, the name e and a
                    // plus sign.
                    uint16_t j = i + 1;
                    if (j < n && (sql_[j] == '+' || sql_[j] == '-'))
                        ++j;
                    if (j < n && IsDigit(uint8_t(sql_[j]))) {
                        real = true;
                        i = j;
                        while (i < n && IsDigit(uint8_t(sql_[i])))
                            ++i;
                    }
                }
                add(real ? VRN_NODE_NUMBER : VRN_NODE_INTEGER, VRN_TOKEN_NONE, sql_.Copy(start, i - start));
            } else if (c == '?') {
                ++i;
                add(VRN_NODE_PARAM, VRN_TOKEN_NONE, "?");
            } else if (c == ':' && IsNameStart(uint8_t(sql_[i + 1]))) {
                ++i;
                while (i < n && IsNameChar(uint8_t(sql_[i])))
                    ++i;
                // The colon is part of the stored text, so :dept keeps its written form. A colon
                // without a name after it falls through to the unexpected character error.
                add(VRN_NODE_PARAM, VRN_TOKEN_NONE, sql_.Copy(start, i - start));
            } else {
                // Operators of two characters are tried first; otherwise "<=" would be split into
                // "<" and "=".
                const String two = sql_.Copy(i, 2);
                VrnTokenId id = VRN_TOKEN_NONE;
                if (two == "<>" || two == "!=")
                    id = VRN_TOKEN_NOTEQUAL;
                else if (two == "<=")
                    id = VRN_TOKEN_LESSEQUAL;
                else if (two == ">=")
                    id = VRN_TOKEN_GREATEREQUAL;
                else if (two == "||")
                    id = VRN_TOKEN_CONCAT;
                if (id) {
                    i += 2;
                    // The text comes from the table, not from the input, so "!=" is stored as "<>"
                    // and readers meet one spelling of inequality.
                    add(id == VRN_TOKEN_CONCAT ? VRN_NODE_OPERATOR : VRN_NODE_COMPARE, id, TOKENS[id].text);
                    continue;
                }
                ++i;
                switch (c) {
                    case '=': add(VRN_NODE_COMPARE, VRN_TOKEN_EQUAL, "="); break;
                    case '<': add(VRN_NODE_COMPARE, VRN_TOKEN_LESS, "<"); break;
                    case '>': add(VRN_NODE_COMPARE, VRN_TOKEN_GREATER, ">"); break;
                    case '+': add(VRN_NODE_OPERATOR, VRN_TOKEN_PLUS, "+"); break;
                    case '-': add(VRN_NODE_OPERATOR, VRN_TOKEN_MINUS, "-"); break;
                    case '/': add(VRN_NODE_OPERATOR, VRN_TOKEN_DIVIDE, "/"); break;
                    // The star is lexed as punctuation, because here it is not yet known whether
                    // it selects all columns or multiplies. Term changes the kind when it turns
                    // out to be an operator.
                    case '*': add(VRN_NODE_PUNCT, VRN_TOKEN_TIMES, "*"); break;
                    case '(': add(VRN_NODE_PUNCT, VRN_TOKEN_LPAREN, "("); break;
                    case ')': add(VRN_NODE_PUNCT, VRN_TOKEN_RPAREN, ")"); break;
                    case ',': add(VRN_NODE_PUNCT, VRN_TOKEN_COMMA, ","); break;
                    case '.': add(VRN_NODE_PUNCT, VRN_TOKEN_DOT, "."); break;
                    case ';': add(VRN_NODE_PUNCT, VRN_TOKEN_NONE, ";"); break;
                    default:
                        errorPos_ = uint16_t(start + 1);
                        error_ = VrnText("Unerwartetes Zeichen \"") + String(char(c)) + "\"";
                        return false;
                }
            }
        }
        return true;
    }

    const Lexeme& Peek(size_t ahead = 0) const
    {
        static const Lexeme end{VRN_NODE_PUNCT, VRN_TOKEN_NONE, String(), 0};
        return pos_ + ahead < lex_.size() ? lex_[pos_ + ahead] : end;
    }
    // Names and literals have id 0, so for a real token id this matches just keywords, operators
    // and punctuation. The text check keeps the end of the input from matching.
    bool At(VrnTokenId id, size_t ahead = 0) const { return Peek(ahead).id == id && !Peek(ahead).text.IsEmpty(); }
    // Makes a token node from the current lexeme and moves on. There is no check for the end:
    // callers must have looked with Peek or At before. The lexeme itself stays in lex_, so NotTerm
    // can go back and take it again.
    Node Take()
    {
        const Lexeme& l = lex_[pos_++];
        return std::make_unique<VrnParseNode>(l.kind, l.text, l.id);
    }
    // On a mismatch the cursor stays where it is, so the error points at the lexeme found in place
    // of the expected one.
    Node Expect(VrnTokenId id)
    {
        if (At(id))
            return Take();
        Error(String("\"") + TOKENS[id].text + VrnText("\" erwartet"));
        return nullptr;
    }
    static Node Rule(VrnRuleId r, VrnNodeKind k = VRN_NODE_RULE) { return std::make_unique<VrnParseNode>(r, k); }
    // Marks an absent optional clause. The placeholder keeps the clauses behind it at the same
    // child index.
    static Node Empty(VrnRuleId r) { return Rule(r, VRN_NODE_EMPTY); }
    // Appends a child that may be null (a failure); false then.
    static bool Add(Node& parent, Node child)
    {
        if (!child)
            return false;
        parent->Append(std::move(child));
        return true;
    }

    // Counts one level for the lifetime of a grammar method. Several methods count for each
    // parenthesis, so the limit is not a number of parentheses: a select item starts at depth 3
    // and each "(" adds two, for ScalarExp and Factor, so 98 nested parentheses fit and the 99th
    // is refused.
    struct DepthGuard {
        Parser& p;
        bool ok;
        explicit DepthGuard(Parser& parser) : p(parser), ok(++parser.depth_ <= MAX_DEPTH)
        {
            if (!ok)
                p.Error(VrnText("Die Anweisung ist zu tief geschachtelt"));
        }
        // Runs for a refused level too, since the constructor has already counted it. Without that
        // the counter would drift upwards when NotTerm goes back and tries again.
        ~DepthGuard() { --p.depth_; }
    };

    // Gives four children in fixed order: SELECT, the ALL or DISTINCT choice or its empty rule,
    // the star or the list, and the table expression. Subquery calls this as well, so an inner
    // SELECT has the same shape.
    Node SelectStatement()
    {
        DepthGuard guard(*this);
        if (!guard.ok)
            return nullptr;
        auto n = Rule(VRN_RULE_select_statement);
        if (!Add(n, Expect(VRN_TOKEN_SELECT)))
            return nullptr;
        if (At(VRN_TOKEN_ALL) || At(VRN_TOKEN_DISTINCT))
            Add(n, Take());
        else
            Add(n, Empty(VRN_RULE_opt_all_distinct));
        // A lone star stands directly in the statement in place of the list, so readers must check
        // the third child before treating it as a list.
        if (At(VRN_TOKEN_TIMES)) {
            Add(n, Take());
        } else {
            auto list = Rule(VRN_RULE_scalar_exp_commalist, VRN_NODE_LIST);
            // The loop shape used for comma lists here: parse an item, then step over a comma and
            // repeat. A trailing comma fails, because an item must follow it.
            do {
                if (!Add(list, SelectItem()))
                    return nullptr;
            } while (At(VRN_TOKEN_COMMA) && (++pos_, true));
            Add(n, std::move(list));
        }
        if (!Add(n, TableExp()))
            return nullptr;
        return n;
    }

    // Returns the bare expression when there is no alias, and a derived_column of expression, AS
    // and name when there is one.
    Node SelectItem()
    {
        // alias.* selects every column of one table.
        if (Peek().kind == VRN_NODE_NAME && At(VRN_TOKEN_DOT, 1) && At(VRN_TOKEN_TIMES, 2)) {
            auto ref = Rule(VRN_RULE_column_ref);
            Add(ref, Take());
            Add(ref, Take());
            Add(ref, Take());
            return ref;
        }
        auto exp = ScalarExp();
        if (!exp)
            return nullptr;
        const bool as = At(VRN_TOKEN_AS);
        // A name right after an expression can only be an alias. FROM is a keyword and not a name,
        // so it ends the item instead of being taken for one.
        if (as || Peek().kind == VRN_NODE_NAME) {
            auto derived = Rule(VRN_RULE_derived_column);
            Add(derived, std::move(exp));
            // AS is added when the text leaves it out, so "SAL PAY" and "SAL AS PAY" give the same
            // three children.
            Add(derived, as ? Take() : std::make_unique<VrnParseNode>(VRN_NODE_KEYWORD, "AS", VRN_TOKEN_AS));
            if (Peek().kind != VRN_NODE_NAME) {
                Error(VrnText("Ein Spaltenname erwartet"));
                return nullptr;
            }
            Add(derived, Take());
            return derived;
        }
        return exp;
    }

    // Always builds five children: FROM, WHERE, GROUP BY, HAVING and ORDER BY. The clauses are
    // tested once each in this order, so a clause in the wrong place is left unread and reported
    // later as an error.
    Node TableExp()
    {
        auto n = Rule(VRN_RULE_table_exp);
        auto from = Rule(VRN_RULE_from_clause);
        if (!Add(from, Expect(VRN_TOKEN_FROM)))
            return nullptr;
        auto refs = Rule(VRN_RULE_table_ref_commalist, VRN_NODE_LIST);
        do {
            if (!Add(refs, TableRef()))
                return nullptr;
        } while (At(VRN_TOKEN_COMMA) && (++pos_, true));
        Add(from, std::move(refs));
        Add(n, std::move(from));

        if (At(VRN_TOKEN_WHERE)) {
            auto w = Rule(VRN_RULE_where_clause);
            Add(w, Take());
            if (!Add(w, SearchCondition()))
                return nullptr;
            Add(n, std::move(w));
        } else {
            Add(n, Empty(VRN_RULE_opt_where_clause));
        }
        if (At(VRN_TOKEN_GROUP)) {
            auto g = Rule(VRN_RULE_group_by_clause);
            Add(g, Take());
            if (!Add(g, Expect(VRN_TOKEN_BY)))
                return nullptr;
            // The items are parsed as full expressions in spite of the rule's name, so a child may
            // be a function call or a sum as well as a column_ref.
            auto list = Rule(VRN_RULE_column_ref_commalist, VRN_NODE_LIST);
            do {
                if (!Add(list, ScalarExp()))
                    return nullptr;
            } while (At(VRN_TOKEN_COMMA) && (++pos_, true));
            Add(g, std::move(list));
            Add(n, std::move(g));
        } else {
            Add(n, Empty(VRN_RULE_opt_group_by_clause));
        }
        if (At(VRN_TOKEN_HAVING)) {
            auto h = Rule(VRN_RULE_having_clause);
            Add(h, Take());
            if (!Add(h, SearchCondition()))
                return nullptr;
            Add(n, std::move(h));
        } else {
            Add(n, Empty(VRN_RULE_opt_having_clause));
        }
        if (At(VRN_TOKEN_ORDER)) {
            auto o = Rule(VRN_RULE_order_by_clause);
            Add(o, Take());
            if (!Add(o, Expect(VRN_TOKEN_BY)))
                return nullptr;
            auto list = Rule(VRN_RULE_ordering_spec_commalist, VRN_NODE_LIST);
            do {
                // Each item has two children, the sort key and the direction. A missing direction
                // is an empty rule, which keeps "not written" apart from a written ASC.
                auto spec = Rule(VRN_RULE_ordering_spec);
                // A leading integer is taken alone as the key, without going on to an operator
                // behind it.
                if (Peek().kind == VRN_NODE_INTEGER) {
                    Add(spec, Take());
                } else if (!Add(spec, ScalarExp())) {
                    return nullptr;
                }
                if (At(VRN_TOKEN_ASC) || At(VRN_TOKEN_DESC))
                    Add(spec, Take());
                else
                    Add(spec, Empty(VRN_RULE_opt_asc_desc));
                Add(list, std::move(spec));
            } while (At(VRN_TOKEN_COMMA) && (++pos_, true));
            Add(o, std::move(list));
            Add(n, std::move(o));
        } else {
            Add(n, Empty(VRN_RULE_opt_order_by_clause));
        }
        return n;
    }

    // The result depends on the alias: EMP alone is a table_name, EMP E is a table_ref holding the
    // table_name and a range_variable. Readers of the FROM list have to handle both.
    Node TableRef()
    {
        if (Peek().kind != VRN_NODE_NAME) {
            Error(VrnText("Ein Tabellenname erwartet"));
            return nullptr;
        }
        auto name = Rule(VRN_RULE_table_name);
        Add(name, Take());
        // One qualifier is accepted, giving three children: name, dot, name.
        if (At(VRN_TOKEN_DOT)) {
            Add(name, Take());
            if (Peek().kind != VRN_NODE_NAME) {
                Error(VrnText("Ein Tabellenname erwartet"));
                return nullptr;
            }
            Add(name, Take());
        }
        if (At(VRN_TOKEN_AS))
            ++pos_;  // "EMP AS E" and "EMP E" are the same tree
        if (Peek().kind != VRN_NODE_NAME)
            return name;
        auto ref = Rule(VRN_RULE_table_ref);
        Add(ref, std::move(name));
        auto alias = Rule(VRN_RULE_range_variable);
        Add(alias, Take());
        Add(ref, std::move(alias));
        return ref;
    }

    // search_condition: OR over AND over NOT, each chain left-deep.
    Node SearchCondition()
    {
        DepthGuard guard(*this);
        if (!guard.ok)
            return nullptr;
        // AND terms are complete before OR is looked at, which gives AND the tighter binding: in
        // "a = 1 OR b = 2 AND c = 3" the right child of OR is the whole AND node.
        auto left = AndTerm();
        while (left && At(VRN_TOKEN_OR)) {
            auto n = Rule(VRN_RULE_search_condition);
            Add(n, std::move(left));
            Add(n, Take());
            if (!Add(n, AndTerm()))
                return nullptr;
            // The node built so far becomes the left child of the next one, so a long chain grows
            // by looping and uses no extra depth.
            left = std::move(n);
        }
        return left;
    }
    Node AndTerm()
    {
        auto left = NotTerm();
        while (left && At(VRN_TOKEN_AND)) {
            auto n = Rule(VRN_RULE_search_condition);
            Add(n, std::move(left));
            Add(n, Take());
            if (!Add(n, NotTerm()))
                return nullptr;
            left = std::move(n);
        }
        return left;
    }
    // Handles NOT and parentheses, the tightest level of a condition. "NOT a = 1 AND b = 2"
    // negates the first comparison alone, because NOT calls back to this level and not to AndTerm.
    Node NotTerm()
    {
        DepthGuard guard(*this);
        if (!guard.ok)
            return nullptr;
        if (At(VRN_TOKEN_NOT)) {
            auto n = Rule(VRN_RULE_search_condition);
            Add(n, Take());
            if (!Add(n, NotTerm()))
                return nullptr;
            return n;
        }
        // A parenthesis followed by SELECT is a subquery used as a value, so it goes straight to
        // Predicate.
        if (At(VRN_TOKEN_LPAREN) && !At(VRN_TOKEN_SELECT, 1)) {
            // "(" opens a condition or an expression; try the condition first.
            const size_t save = pos_;
            const String saveError = error_;
            const uint16_t saveErrorPos = errorPos_;
            auto n = Rule(VRN_RULE_search_condition);
            Add(n, Take());
            // For "(a + 1) * 2 = b" this attempt fails at the first ")", since a + 1 has no
            // comparison; the text is then read again as an expression.
            auto inner = SearchCondition();
            if (inner && At(VRN_TOKEN_RPAREN)) {
                Add(n, std::move(inner));
                Add(n, Take());
                // A condition cannot be an operand. If an operator or a predicate word follows the
                // closing parenthesis, the attempt is given up and the text goes to the expression
                // reading.
                if (Peek().kind != VRN_NODE_COMPARE && Peek().kind != VRN_NODE_OPERATOR && !At(VRN_TOKEN_TIMES) &&
                    !At(VRN_TOKEN_LIKE) && !At(VRN_TOKEN_IS) && !At(VRN_TOKEN_IN) && !At(VRN_TOKEN_BETWEEN) &&
                    !At(VRN_TOKEN_NOT))
                    return n;
            }
            // The error is put back together with the cursor. Error keeps the first message, so
            // one left over from the failed attempt would hide the real one later. The half-built
            // node is freed when the block ends.
            pos_ = save;
            error_ = saveError;
            errorPos_ = saveErrorPos;
        }
        return Predicate();
    }

    // Parses the left operand first and then picks the rule by what follows it. EXISTS is the
    // exception, as it has no left operand.
    Node Predicate()
    {
        if (At(VRN_TOKEN_EXISTS)) {
            auto n = Rule(VRN_RULE_exists_predicate);
            Add(n, Take());
            if (!Add(n, Subquery()))
                return nullptr;
            return n;
        }
        auto left = ScalarExp();
        if (!left)
            return nullptr;
        if (Peek().kind == VRN_NODE_COMPARE && !Peek().text.IsEmpty()) {
            auto n = Rule(VRN_RULE_comparison_predicate);
            Add(n, std::move(left));
            Add(n, Take());
            if (!Add(n, At(VRN_TOKEN_LPAREN) && At(VRN_TOKEN_SELECT, 1) ? Subquery() : ScalarExp()))
                return nullptr;
            return n;
        }
        if (At(VRN_TOKEN_IS)) {
            auto n = Rule(VRN_RULE_test_for_null);
            Add(n, std::move(left));
            Add(n, Take());
            // NOT is an extra child here and in LIKE, IN and BETWEEN, so the children behind it
            // move up by one when it is present.
            if (At(VRN_TOKEN_NOT))
                Add(n, Take());
            if (!Add(n, Expect(VRN_TOKEN_NULLKW)))
                return nullptr;
            return n;
        }
        Node notToken;
        // NOT is taken only when the next word shows it belongs to this predicate. Otherwise it
        // stays unread and the missing comparison is reported at it.
        if (At(VRN_TOKEN_NOT) && (At(VRN_TOKEN_LIKE, 1) || At(VRN_TOKEN_IN, 1) || At(VRN_TOKEN_BETWEEN, 1)))
            notToken = Take();
        if (At(VRN_TOKEN_LIKE)) {
            auto n = Rule(VRN_RULE_like_predicate);
            Add(n, std::move(left));
            if (notToken)
                Add(n, std::move(notToken));
            Add(n, Take());
            if (!Add(n, ScalarExp()))
                return nullptr;
            if (At(VRN_TOKEN_ESCAPE)) {
                auto e = Rule(VRN_RULE_opt_escape);
                Add(e, Take());
                if (Peek().kind != VRN_NODE_STRING) {
                    Error(VrnText("Ein Text erwartet"));
                    return nullptr;
                }
                Add(e, Take());
                Add(n, std::move(e));
            } else {
                Add(n, Empty(VRN_RULE_opt_escape));
            }
            return n;
        }
        if (At(VRN_TOKEN_IN)) {
            auto n = Rule(VRN_RULE_in_predicate);
            Add(n, std::move(left));
            if (notToken)
                Add(n, std::move(notToken));
            Add(n, Take());
            // IN takes either form: a subquery brings its own parentheses inside its node, while a
            // value list has them as separate children around it.
            if (At(VRN_TOKEN_LPAREN) && At(VRN_TOKEN_SELECT, 1)) {
                if (!Add(n, Subquery()))
                    return nullptr;
                return n;
            }
            if (!Add(n, Expect(VRN_TOKEN_LPAREN)))
                return nullptr;
            auto list = Rule(VRN_RULE_value_commalist, VRN_NODE_LIST);
            do {
                if (!Add(list, ScalarExp()))
                    return nullptr;
            } while (At(VRN_TOKEN_COMMA) && (++pos_, true));
            Add(n, std::move(list));
            if (!Add(n, Expect(VRN_TOKEN_RPAREN)))
                return nullptr;
            return n;
        }
        if (At(VRN_TOKEN_BETWEEN)) {
            auto n = Rule(VRN_RULE_between_predicate);
            Add(n, std::move(left));
            if (notToken)
                Add(n, std::move(notToken));
            Add(n, Take());
            // The AND between the bounds is taken here, before AndTerm can see it. In "a BETWEEN 1
            // AND 5 AND b = 2" the first AND belongs to the range and the second joins the
            // conditions. ScalarExp never consumes AND, so the lower bound ends in the right
            // place.
            if (!Add(n, ScalarExp()) || !Add(n, Expect(VRN_TOKEN_AND)) || !Add(n, ScalarExp()))
                return nullptr;
            return n;
        }
        Error(VrnText("Ein Vergleich erwartet"));
        return nullptr;
    }

    Node Subquery()
    {
        auto n = Rule(VRN_RULE_subquery);
        if (!Add(n, Expect(VRN_TOKEN_LPAREN)) || !Add(n, SelectStatement()) || !Add(n, Expect(VRN_TOKEN_RPAREN)))
            return nullptr;
        return n;
    }

    // Handles +, - and || at one level, with * and / bound tighter in Term. Chains lean left, so
    // "a - b - c" is (a - b) - c, as subtraction needs.
    Node ScalarExp()
    {
        DepthGuard guard(*this);
        if (!guard.ok)
            return nullptr;
        auto left = Term();
        while (left && (At(VRN_TOKEN_PLUS) || At(VRN_TOKEN_MINUS) || At(VRN_TOKEN_CONCAT))) {
            auto n = Rule(VRN_RULE_scalar_exp);
            Add(n, std::move(left));
            Add(n, Take());
            if (!Add(n, Term()))
                return nullptr;
            left = std::move(n);
        }
        return left;
    }
    Node Term()
    {
        auto left = Factor();
        while (left && (At(VRN_TOKEN_TIMES) || At(VRN_TOKEN_DIVIDE))) {
            auto n = Rule(VRN_RULE_scalar_exp);
            Add(n, std::move(left));
            Node op = Take();
            // The star arrives as punctuation and is rebuilt as an operator with the same text and
            // id, so multiplication differs in kind from the star of SELECT * or COUNT(*).
            op = std::make_unique<VrnParseNode>(VRN_NODE_OPERATOR, op->GetTokenText(), VrnTokenId(op->GetTokenId()));
            Add(n, std::move(op));
            if (!Add(n, Factor()))
                return nullptr;
            left = std::move(n);
        }
        return left;
    }
    // A sign binds tighter than * and /: "-a * b" multiplies the signed a. Repeated signs call
    // this method again, which is why it counts depth.
    Node Factor()
    {
        DepthGuard guard(*this);
        if (!guard.ok)
            return nullptr;
        if (At(VRN_TOKEN_PLUS) || At(VRN_TOKEN_MINUS)) {
            auto n = Rule(VRN_RULE_scalar_exp);
            Add(n, Take());
            if (!Add(n, Factor()))
                return nullptr;
            return n;
        }
        return Atom();
    }
    // Parses a single value. Literals and NULL come back as bare tokens, everything else wrapped
    // in a rule node.
    Node Atom()
    {
        // The reference stays valid while the cursor moves, because lex_ no longer changes once
        // Lex has finished.
        const Lexeme& l = Peek();
        if (l.text.IsEmpty()) {
            Error(VrnText("Die Anweisung endet zu früh"));
            return nullptr;
        }
        switch (l.kind) {
            case VRN_NODE_STRING:
            case VRN_NODE_INTEGER:
            case VRN_NODE_NUMBER: return Take();
            case VRN_NODE_PARAM: {
                auto n = Rule(VRN_RULE_parameter);
                Add(n, Take());
                return n;
            }
            default: break;
        }
        if (At(VRN_TOKEN_NULLKW))
            return Take();
        if (At(VRN_TOKEN_LPAREN)) {
            if (At(VRN_TOKEN_SELECT, 1))
                return Subquery();
            auto n = Rule(VRN_RULE_scalar_exp);
            Add(n, Take());
            if (!Add(n, ScalarExp()) || !Add(n, Expect(VRN_TOKEN_RPAREN)))
                return nullptr;
            return n;
        }
        if (l.kind != VRN_NODE_NAME) {
            Error(VrnText("Ein Wert oder ein Spaltenname erwartet"));
            return nullptr;
        }
        // A name directly before "(" is a function call; no list of known functions is consulted.
        if (At(VRN_TOKEN_LPAREN, 1)) {
            auto n = Rule(VRN_RULE_function_ref);
            Add(n, Take());
            Add(n, Take());
            // COUNT(*) holds the star directly, without a function_args node. Other calls have
            // that list, which is empty for a call without arguments.
            if (At(VRN_TOKEN_TIMES)) {
                Add(n, Take());
            } else {
                auto args = Rule(VRN_RULE_function_args, VRN_NODE_LIST);
                if (At(VRN_TOKEN_DISTINCT) || At(VRN_TOKEN_ALL))
                    Add(args, Take());
                if (!At(VRN_TOKEN_RPAREN)) {
                    do {
                        if (!Add(args, ScalarExp()))
                            return nullptr;
                    } while (At(VRN_TOKEN_COMMA) && (++pos_, true));
                }
                Add(n, std::move(args));
            }
            if (!Add(n, Expect(VRN_TOKEN_RPAREN)))
                return nullptr;
            return n;
        }
        auto ref = Rule(VRN_RULE_column_ref);
        Add(ref, Take());
        // Takes at most two more parts, so a.b.c gives five children with the dots. A further dot
        // is left for the caller.
        for (int part = 0; part < 2 && At(VRN_TOKEN_DOT); ++part) {
            Add(ref, Take());
            if (Peek().kind != VRN_NODE_NAME) {
                Error(VrnText("Ein Spaltenname erwartet"));
                return nullptr;
            }
            Add(ref, Take());
        }
        return ref;
    }

    // Kept after lexing because Fail puts the text into the status.
    String sql_;
    std::vector<Lexeme> lex_;
    // Index of the next unread lexeme in lex_, not a character position.
    size_t pos_ = 0;
    int depth_ = 0;
    // An empty string means no error so far.
    String error_;
    uint16_t errorPos_ = 0;
};

// Writes the tokens in tree order. The glue flag says that the next token follows without a blank;
// it is passed by reference because two neighbouring tokens often lie in different subtrees.
void Unparse(const VrnParseNode& n, String& out, bool& glue)
{
    if (n.IsRule()) {
        const bool list = n.GetKind() == VRN_NODE_LIST;
        for (uint16_t i = 0; i < n.GetChildCount(); ++i) {
            const VrnParseNode& c = *n.GetChild(i);
            if (list && i > 0 && !(i == 1 && n.GetChild(0)->IsToken() && n.GetChild(0)->GetKind() == VRN_NODE_KEYWORD)) {
                out += ",";
                glue = false;
            }
            Unparse(c, out, glue);
            // A function's name sticks to its "(".
            if (n.IsRule(VRN_RULE_function_ref) && i == 0)
                glue = true;
        }
        return;
    }
    const String& t = n.GetTokenText();
    const bool dot = n.IsToken(VRN_TOKEN_DOT);
    // No blank goes before the first token, a dot or a closing parenthesis. Two minus signs in a
    // row do get one between them; written together they would be read back as a comment.
    if (!out.IsEmpty() && !glue && !dot && !n.IsToken(VRN_TOKEN_RPAREN))
        out += ' ';
    out += t;
    glue = dot || n.IsToken(VRN_TOKEN_LPAREN);
}

// Writes one line per node, parents before children, indented by depth. A name token EMP appears
// as 3:EMP. Rules show just their name, so an empty or a list node is not marked as such.
void Dump(const VrnParseNode& n, int depth, String& out)
{
    String line;
    line.Fill(uint16_t(depth * 2));
    if (n.IsRule())
        line += VrnParseNode::RuleName(n.GetRuleId());
    else {
        line.AppendNumber(uint32_t(n.GetKind()));
        line += ":" + n.GetTokenText();
    }
    out += line + "\n";
    for (uint16_t i = 0; i < n.GetChildCount(); ++i)
        Dump(*n.GetChild(i), depth + 1, out);
}

}  // namespace

// The kind must be one of the three rule kinds, as IsRule decides by it whether id_ is read as a
// rule id or a token id.
VrnParseNode::VrnParseNode(VrnRuleId rule, VrnNodeKind kind) : kind_(kind), id_(rule) {}

VrnParseNode::VrnParseNode(VrnNodeKind kind, const String& text, VrnTokenId token)
    : kind_(kind), id_(token), text_(text)
{
}

// Chooses the constructor by kind, since id_ means something different for rules and tokens. The
// children are copied recursively, and Append gives each copy its new parent, so the clone shares
// no nodes with the source.
std::unique_ptr<VrnParseNode> VrnParseNode::Clone() const
{
    auto copy = IsRule() ? std::make_unique<VrnParseNode>(VrnRuleId(id_), VrnNodeKind(kind_))
                         : std::make_unique<VrnParseNode>(VrnNodeKind(kind_), text_, VrnTokenId(id_));
    for (const auto& c : children_)
        copy->Append(c->Clone());
    return copy;
}

// Takes ownership and returns a plain pointer to the child, which stays valid while more children
// are added, because the vector moves only the owning pointers. The child must not be null; the
// parser's Add checks that first.
VrnParseNode* VrnParseNode::Append(std::unique_ptr<VrnParseNode> child)
{
    child->parent_ = this;
    // A node with children is no longer an absent clause, so filling an empty node turns it into
    // an ordinary rule.
    if (kind_ == VRN_NODE_EMPTY)
        kind_ = VRN_NODE_RULE;
    children_.push_back(std::move(child));
    return children_.back().get();
}

uint16_t VrnParseNode::RuleIdOf(const char* name)
{
    // Starts at 1 so that the blank slot 0 is not a match. The comparison is case-sensitive, and
    // name must not be null.
    for (uint16_t i = 1; i < std::size(RULES); ++i)
        if (std::strcmp(RULES[i], name) == 0)
            return i;
    return 0;
}

const char* VrnParseNode::RuleName(uint16_t rule)
{
    // Gives an empty string for 0 and for ids past the table, never null, so callers can print the
    // result directly.
    return rule < std::size(RULES) ? RULES[rule] : "";
}

const char* VrnParseNode::TokenName(uint16_t token)
{
    // Returns the id name and not the SQL text: NULLKW for the keyword NULL, COMMA for ",".
    return token < std::size(TOKENS) ? TOKENS[token].name : "";
}

std::unique_ptr<VrnParseNode> VrnParseSql(const String& sql, VrnStatus& status)
{
    // The parser lives for this call alone; the tree is moved out to the caller, who owns it.
    return Parser(sql).Run(status);
}

String VrnUnparseSql(const VrnParseNode& tree)
{
    String out;
    // Starts without glue; the empty output already keeps a blank from the front.
    bool glue = false;
    Unparse(tree, out, glue);
    return out;
}

String VrnDumpTree(const VrnParseNode& tree)
{
    String out;
    Dump(tree, 0, out);
    return out;
}
