/*
 * Compiles BASIC expressions into p-code by way of a tree. PARSER reads the tokens by recursive
 * descent, finding or declaring the names it meets; FOLDER replaces operators on constants by
 * their results; GENERATOR walks the tree and writes operands before operators. A parsing
 * MDEXPRESSION runs the first two steps in its constructor and checks that a target or variable is
 * one; GEN runs the last and writes nothing after an error. The limits on nesting and operators
 * are counted in the MDPARSER, so nested expressions share them. The tree owns its nodes but only
 * points to symbols, which belong to the pools.
 */
#include "basic/MdExpression.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "basic/MdCodeGen.h"
#include "basic/MdModule.h"
#include "basic/MdOpCode.h"
#include "basic/MdParser.h"
#include "basic/MdSymbols.h"
#include "basic/MdTokens.h"
#include "basic/Mondrel.h"

namespace {

using NodePtr = std::unique_ptr<MDEXPRNODE>;

// Nesting of brackets, unary operators and argument lists, and the
// operators of one expression; more is error 16 ("expression too complex")
// and never an overflow of the stack (the tree is walked recursively).
constexpr uint16_t kMaxDepth = 100;
// A chain such as 1 + 1 + 1 needs no nesting to parse, yet each operator makes the tree one level
// deeper, so operators have a limit of their own.
constexpr uint16_t kMaxOperators = 1000;

constexpr uint16_t kVariant = 12;
constexpr uint16_t kObject = 9;

// Else counts as an end because of the one-line If, where it follows a statement directly.
bool IsStatementEnd(uint16_t t) { return t == MDTK_EOS || t == MDTK_EOL || t == MDTK_ELSE; }
bool IsLogical(uint16_t t) {
    return t == MDTK_AND || t == MDTK_OR || t == MDTK_XOR || t == MDTK_EQV || t == MDTK_IMP || t == MDTK_IS;
}
bool IsComparison(uint16_t t) {
    return t == MDTK_EQ || t == MDTK_NE || t == MDTK_LT || t == MDTK_GT || t == MDTK_LE || t == MDTK_GE;
}
bool IsNumericType(uint16_t t) { return t >= 2 && t <= 5; }

// The operator table: token and opcode.
struct OPERATOR {
    uint16_t token;
    uint8_t opcode;
};
constexpr OPERATOR kOperators[] = {
    {MDTK_POW, MD_EXP},  {MDTK_MUL, MD_MUL},   {MDTK_DIV, MD_DIV}, {MDTK_IDIV, MD_IDIV}, {MDTK_MOD, MD_MOD},
    {MDTK_PLUS, MD_PLUS}, {MDTK_MINUS, MD_MINUS}, {MDTK_EQ, MD_EQ},  {MDTK_NE, MD_NE},     {MDTK_LE, MD_LE},
    {MDTK_GE, MD_GE},    {MDTK_LT, MD_LT},     {MDTK_GT, MD_GT},   {MDTK_AND, MD_AND},   {MDTK_OR, MD_OR},
    {MDTK_XOR, MD_XOR},  {MDTK_EQV, MD_EQV},   {MDTK_IMP, MD_IMP}, {MDTK_NOT, MD_NOT},   {MDTK_NEG, MD_NEG},
    {MDTK_CONCAT, MD_CAT}, {MDTK_LIKE, MD_LIKE}, {MDTK_IS, MD_IS},
};

// A token that is not in the table gives MD_NOP.
uint8_t OpCodeOf(uint16_t token) {
    for (const OPERATOR& o : kOperators)
        if (o.token == token) return o.opcode;
    return MD_NOP;
}

// The key of outsideNames: upper case, so that Foo and FOO share one entry. Finding and adding
// must both use it.
std::string Folded(const String& text) {
    String upper(text);
    upper.ToUpper();
    return std::string(upper.GetStr(), upper.Len());
}

NodePtr Number(double value, uint16_t type) {
    auto n = std::make_unique<MDEXPRNODE>(MDEX_NUMBER);
    n->value = value;
    n->type = type;
    return n;
}

// A compile error shown where the node began (the current symbol when it
// has no place of its own).
void ReportAt(MDPARSER& P, const MDEXPRNODE* node, uint16_t code, const String& text) {
    if (!node || !node->line) {
        P.tokens->ERROR(code, text);
        return;
    }
    // The tokenizer reports at the place held in P, so the node's place is put there for the one
    // call and the old one restored, or parsing would go on with a wrong position. A name of 4
    // characters at column 10 is marked from 10 to 13.
    const uint16_t line = P.line, start = P.startColumn, end = P.endColumn, depth = P.bracketDepth;
    P.line = node->line;
    P.startColumn = node->column;
    P.endColumn = uint16_t(node->column + (node->symbol ? node->symbol->name.Len() : 1) - 1);
    P.bracketDepth = 0;
    P.tokens->ERROR(code, text);
    P.line = line;
    P.startColumn = start;
    P.endColumn = end;
    P.bracketDepth = depth;
}

class PARSER {
public:
    // There is one method for each level of precedence, and each reads its operands with the next
    // tighter one: in 1 + 2 * 3 Additive reads 1, and its right operand goes down to
    // Multiplicative, which takes 2 * 3 whole. The methods that return a node never return null,
    // even after an error.
    PARSER(MDPARSER& context, uint16_t mode) : P(context), T(*context.tokens), mode_(mode) {}

    NodePtr Expression();
    NodePtr Reference();
    std::unique_ptr<MDEXPRLIST> Bounds();
    // Stays set once an error was found; Reference then reads no further members and marks its
    // node.
    bool error = false;

private:
    void Error(uint16_t code, const String& text) {
        error = true;
        T.ERROR(code, text);
    }
    void ErrorToken(uint16_t code, uint16_t token) {
        error = true;
        T.ERROR(code, token);
    }
    // Each true answer needs one Leave, and a false one none. The constructor of MDEXPRESSION
    // takes depth 0 for an outermost expression, so a forgotten Leave would also keep the operator
    // count from being reset.
    bool Enter() {
        if (P.expressionDepth >= kMaxDepth) {
            if (!tooDeep_) Error(16, String());
            tooDeep_ = true;
            return false;
        }
        ++P.expressionDepth;
        return true;
    }
    void Leave() { --P.expressionDepth; }
    // A constant 1 marked as an error: callers always get a node to build on, and the mark keeps
    // FOLDER from computing with it.
    NodePtr Placeholder() {
        NodePtr n = Number(1.0, 5);
        n->error = true;
        error = true;
        return n;
    }
    // False (error 16 reported once) when the expression has too many
    // operators already.
    bool MoreOperators() {
        // Callers ask only after seeing an operator, so each one counts once. The 1001st is
        // refused and stays unread.
        if (P.expressionOperators < kMaxOperators) {
            ++P.expressionOperators;
            return true;
        }
        if (!tooDeep_) Error(16, String());
        tooDeep_ = true;
        return false;
    }
    // A unary operator passes null as right. The error mark must be taken before the operands are
    // moved away.
    static NodePtr Binary(uint16_t op, NodePtr left, NodePtr right) {
        auto n = std::make_unique<MDEXPRNODE>(MDEX_OPERATOR);
        n->op = op;
        n->error = (left && left->error) || (right && right->error);
        n->left = std::move(left);
        n->right = std::move(right);
        return n;
    }
    NodePtr Comparison();
    NodePtr Additive();
    NodePtr Modulo();
    NodePtr IntDivision();
    NodePtr Multiplicative();
    NodePtr Power();
    NodePtr Unary();
    NodePtr Primary();
    std::unique_ptr<MDEXPRLIST> Arguments(bool bracketed);
    bool ArgumentsFollow(uint16_t next, bool first) const;
    MDSYMDEF* Lookup(const String& name, uint16_t suffix, uint16_t next, bool withArgs, bool* textResult = nullptr);
    void Member(MDEXPRNODE& owner);

    MDPARSER& P;
    MDTOKENS& T;
    // MODE_STATEMENT holds only for the outermost reference; Expression and Arguments switch to
    // MODE_VALUE and put the old mode back.
    uint16_t mode_;
    bool tooDeep_ = false;
};

// The weakest level. The logical operators and Is share it and group from the left, so a Or b And
// c is (a Or b) And c.
NodePtr PARSER::Expression() {
    if (!Enter()) return Placeholder();
    const uint16_t saved = mode_;
    mode_ = MDEXPRESSION::MODE_VALUE;
    NodePtr left = Comparison();
    while (IsLogical(T.PEEK()) && MoreOperators()) {
        const uint16_t op = T.NEXT();
        left = Binary(op, std::move(left), Comparison());
    }
    mode_ = saved;
    Leave();
    return left;
}

NodePtr PARSER::Comparison() {
    NodePtr left = Additive();
    bool one = false;
    while (IsComparison(T.PEEK()) && MoreOperators()) {
        const uint16_t op = T.NEXT();
        // A second comparison, as in a < b < c, is an error, but the loop still reads it so that
        // its tokens do not remain for the caller.
        if (one) Error(2, String());
        one = true;
        left = Binary(op, std::move(left), Additive());
    }
    return left;
}

// & has the same rank as + and -: 1 + 2 & "a" joins 3 and "a" to "3a".
NodePtr PARSER::Additive() {
    NodePtr left = Modulo();
    for (uint16_t t = T.PEEK(); (t == MDTK_PLUS || t == MDTK_MINUS || t == MDTK_CONCAT) && MoreOperators(); t = T.PEEK()) {
        T.NEXT();
        left = Binary(t, std::move(left), Modulo());
    }
    return left;
}

NodePtr PARSER::Modulo() {
    NodePtr left = IntDivision();
    while (T.PEEK() == MDTK_MOD && MoreOperators()) {
        T.NEXT();
        left = Binary(MDTK_MOD, std::move(left), IntDivision());
    }
    return left;
}

NodePtr PARSER::IntDivision() {
    NodePtr left = Multiplicative();
    while (T.PEEK() == MDTK_IDIV && MoreOperators()) {
        T.NEXT();
        left = Binary(MDTK_IDIV, std::move(left), Multiplicative());
    }
    return left;
}

NodePtr PARSER::Multiplicative() {
    NodePtr left = Power();
    for (uint16_t t = T.PEEK(); (t == MDTK_MUL || t == MDTK_DIV) && MoreOperators(); t = T.PEEK()) {
        T.NEXT();
        left = Binary(t, std::move(left), Power());
    }
    return left;
}

// Powers group from the left: 2 ^ 3 ^ 2 is 8 ^ 2, which is 64. The operands come from Unary, so a
// sign binds tighter than the power: -2 ^ 2 is 4.
NodePtr PARSER::Power() {
    NodePtr left = Unary();
    while (T.PEEK() == MDTK_POW && MoreOperators()) {
        T.NEXT();
        left = Binary(MDTK_POW, std::move(left), Unary());
    }
    return left;
}

NodePtr PARSER::Unary() {
    const uint16_t t = T.PEEK();
    if (t != MDTK_PLUS && t != MDTK_MINUS && t != MDTK_NOT) return Primary();
    // The depth is entered last, so a refusal by either test leaves nothing to undo.
    if (!MoreOperators() || !Enter()) return Placeholder();
    T.NEXT();
    NodePtr operand = Unary();
    Leave();
    // A plus sign gets no node; the operand stands for itself.
    if (t == MDTK_PLUS) return operand;
    return Binary(t == MDTK_MINUS ? uint16_t(MDTK_NEG) : uint16_t(MDTK_NOT), std::move(operand), nullptr);
}

NodePtr PARSER::Primary() {
    const uint16_t t = T.PEEK();
    switch (t) {
    case '(': {
        if (!Enter()) return Placeholder();
        T.NEXT();
        T.ENTERPAREN();
        NodePtr inner = Expression();
        if (T.PEEK() == ')')
            T.NEXT();
        else
            Error(967, String(")"));
        T.LEAVEPAREN();
        Leave();
        // The mark survives folding, because FOLDER::Replace copies it to the constant.
        inner->parenthesised = true;
        return inner;
    }
    case '.':
    case MDTK_SYMBOL:
    case MDTK_ERROR:
        return Reference();
    case MDTK_NUMBER: {
        T.NEXT();
        // Types 2 to 6 of a literal are kept; any other becomes 5, the type folded numbers have as
        // well.
        const uint16_t type = T.GetDataType();
        return Number(T.GetValue(), type >= 2 && type <= 6 ? type : uint16_t(5));
    }
    case MDTK_FIXSTRING: {
        T.NEXT();
        auto n = std::make_unique<MDEXPRNODE>(MDEX_STRING);
        n->text = T.GetSymbol();
        // A literal of type 7 stays a text in the tree; the generator adds the conversion behind
        // it.
        n->type = T.GetDataType() == 7 ? 7 : 8;
        return n;
    }
    case MDTK_CONVERSION: {
        T.NEXT();
        auto n = std::make_unique<MDEXPRNODE>(MDEX_CONVERSION);
        n->type = T.GetDataType();
        if (!Enter()) return Placeholder();
        std::unique_ptr<MDEXPRLIST> args = T.PEEK() == '(' ? Arguments(true) : nullptr;
        Leave();
        // A conversion takes exactly one argument, neither omitted nor named. When the list had an
        // error of its own, that has been reported and 969 is not added.
        if (!args || args->items.size() != 1 || !args->items[0].node || !args->items[0].name.IsEmpty()) {
            if (!args || !args->error) Error(969, String());
            n->left = Placeholder();
        } else {
            n->left = std::move(args->items[0].node);
        }
        n->error = n->left->error;
        return n;
    }
    default:
        break;
    }
    // A statement's end stays for the statement.
    if (IsStatementEnd(t)) {
        T.PEEK();
        ErrorToken(951, t);
    } else {
        // The unexpected token is consumed, so parsing moves on instead of meeting it again.
        T.NEXT();
        ErrorToken(951, t);
    }
    return Placeholder();
}

// Decides whether a name is a call with arguments. In the statement Foo Bar 1 only Foo takes
// arguments without brackets: Bar is read in MODE_VALUE, so the 1 after it is an error in the list
// of Foo.
bool PARSER::ArgumentsFollow(uint16_t next, bool first) const {
    if (next == '(') return true;
    // A call statement takes its arguments without brackets.
    return first && mode_ == MDEXPRESSION::MODE_STATEMENT &&
           (next == MDTK_NUMBER || next == MDTK_FIXSTRING || next == MDTK_SYMBOL || next == MDTK_CONVERSION);
}

// Reads a list up to and including its ")", or up to the end of the statement, which stays unread.
// An omitted argument is an item without a node, so positions stay right: f(a, , b) has three
// items.
std::unique_ptr<MDEXPRLIST> PARSER::Arguments(bool bracketed) {
    auto list = std::make_unique<MDEXPRLIST>();
    list->bracketed = bracketed;
    const uint16_t saved = mode_;
    mode_ = MDEXPRESSION::MODE_VALUE;
    if (bracketed) {
        T.NEXT();  // '('
        if (T.PEEK() == ')') {
            T.NEXT();
            mode_ = saved;
            return list;
        }
    }
    for (;;) {
        uint16_t t = T.PEEK();
        MDEXPRITEM item;
        if (t == ',') {
            T.NEXT();
            list->items.push_back(std::move(item));
            continue;
        }
        // Met after a comma that stood for an omitted argument: f(a, , ) has three items, the last
        // two without a node.
        if ((bracketed && t == ')') || (!bracketed && IsStatementEnd(t))) {
            // An omitted argument at the end: f(a, )
            if (!list->items.empty()) list->items.emplace_back();
            if (bracketed) T.NEXT();
            break;
        }
        // Only a name followed by := is taken here; any other name is left for Expression.
        if (t == MDTK_SYMBOL && T.NAMEDFOLLOWS()) {
            T.NEXT();
            item.name = T.GetSymbol();
            T.NEXT();  // :=
        }
        item.node = Expression();
        if (item.node->error) list->error = true;
        list->items.push_back(std::move(item));
        t = T.PEEK();
        if (t == ',') {
            T.NEXT();
            // A comma right before the end still opens one more argument, which is omitted.
            const uint16_t after = T.PEEK();
            if ((bracketed && after == ')') || (!bracketed && IsStatementEnd(after))) {
                list->items.emplace_back();
                if (bracketed) T.NEXT();
                break;
            }
            continue;
        }
        if (bracketed && t == ')') {
            T.NEXT();
            break;
        }
        if (!bracketed && IsStatementEnd(t)) break;
        // The items read so far are returned, but the mark on the list passes to the node that
        // owns it.
        list->error = true;
        if (bracketed)
            Error(967, String(")"));
        else
            Error(952, String(","));
        break;
    }
    mode_ = saved;
    return list;
}

// Finds the symbol of a name, or declares one from the way it is used. The module's own
// declarations come first, then the outside names already found, then a search outside. Null comes
// back only when a pool does not add the new name.
MDSYMDEF* PARSER::Lookup(const String& name, uint16_t suffix, uint16_t next, bool withArgs, bool* textResult) {
    MDSYMDEF* s = P.declarationPool->FIND(name);
    // Entry 0 of a procedure's parameters stands for its result; the parameters themselves begin
    // at 1. CheckArguments and Call count on this.
    MDSYMDEF* proc = P.currentProcedure;
    // Inside a function its name is the result variable, but with arguments
    // (and always in a Sub) the procedure itself.
    if (s && proc && s == (*proc->parameters)[0]) s = withArgs || !P.resultVariable ? proc : P.resultVariable;
    if (!s) {
        const std::string key = Folded(name);
        auto it = P.outsideNames.find(key);
        if (it != P.outsideNames.end()) {
            s = it->second;
        } else if ((s = P.declarationPool->FINDOUTSIDE(name, 1)) != nullptr) {
            // A Global of another module is a global variable here too: the
            // modules share it by name.
            if (dynamic_cast<MDPROPERTY*>(s->outsideLink.get()) && P.globalPool) {
                MDSYMDEF* global = P.globalPool->ADD(name, MDSYM_VARIABLE);
                if (global) {
                    global->dataType = s->GETTYPE();
                    s = global;
                }
            }
            // Entered after the exchange above, so later uses of the name get the global variable
            // and not the outside symbol.
            P.outsideNames.emplace(key, s);
        }
    }
    if (s) {
        // Date$ and Time$: the "$" of a run-time member that gives a date or
        // a value asks for its text.
        const bool textOfRtl = suffix == 8 && s->outsideLink && s->outsideLink->IsSet(MDFLAG_RTL) &&
                               (s->GETTYPE() == 7 || s->GETTYPE() == kVariant);
        if (textOfRtl && textResult) *textResult = true;
        // A name without a suffix comes with Variant and fits any type. A wrong suffix is
        // reported, but the symbol is still used.
        if (suffix != kVariant && suffix != s->GETTYPE() && !textOfRtl) Error(968, name);
        return s;
    }
    // An unknown name becomes a procedure when it has arguments or stands alone as a statement:
    // Foo and Foo 1 are calls, Foo = 1 is a variable.
    const bool procedure = withArgs || (mode_ == MDEXPRESSION::MODE_STATEMENT && next != MDTK_EQ && next != '.' && next != '!');
    if (procedure) {
        // MDPROCF_SIGNATURE stays unset, so CheckArguments passes over the call and
        // GENERATOR::Call notes it in forwardCalls.
        s = P.procedurePool->ADD(name, MDSYM_PROCEDURE);
        if (!s) return nullptr;
        // A procedure met before its definition: no signature known yet.
        s->procedureFlags = MDPROCF_PUBLIC;
        s->dataType = suffix;
        (*s->parameters)[0]->dataType = suffix;
        return s;
    }
    // After the error the name is declared all the same, so parsing goes on with a symbol.
    if (P.optionExplicit) Error(960, name);
    // An undeclared name followed by a member is taken for an object outside the module, which
    // GENERATOR::Element loads by its name.
    if (next == '.' || next == '!') {
        s = P.outsidePool->ADD(name, MDSYM_VARIABLE);
        if (!s) return nullptr;
        s->dataType = kObject;
        s->typeSymbol = P.outsidePool->OBJECTTYPE(String());
        P.outsideNames.emplace(Folded(name), s);
        return s;
    }
    s = P.NewSymbols()->ADD(name, MDSYM_VARIABLE);
    if (s) s->SETTYPE(suffix == kVariant ? 1 : suffix);
    return s;
}

// Reads the name after a "." or "!" that is already consumed and hangs the member on owner. After
// a failure owner.member stays null, which is how Reference knows to stop.
void PARSER::Member(MDEXPRNODE& owner) {
    MDSYMDEF* o = owner.symbol;
    const uint16_t t = T.NEXT();
    // After a dot most keywords are plain names too, so they are let through here.
    if (t != MDTK_SYMBOL && !(t >= MDTK_FIRSTKEYWORD && t < MDTK_ENDWITH && t != MDTK_EOS)) {
        ErrorToken(953, t);
        owner.error = true;
        return;
    }
    const String name = T.GetSymbol();
    if (!o) return;
    // Using a member turns a variable that was not declared with another type into an object. This
    // changes the symbol, and so its other uses too.
    if ((o->kind == MDSYM_VARIABLE || o->kind == MDSYM_ARRAY) && o->GETTYPE() != kObject && o->fixedType == 12)
        o->dataType = kObject;
    MDSYMDEF* type = o->typeSymbol;
    if (!type) {
        type = P.typePool->OBJECTTYPE(String());
        o->typeSymbol = type;
    }
    if (!type || !type->members) return;
    const uint16_t next = T.PEEK();
    const bool withArgs = ArgumentsFollow(next, true);
    MDSYMDEF* m = type->members->FINDHERE(name);
    // A class with a link outside knows its members, so an unknown one is an error now. For any
    // other type the member is added below as it is used, and later uses find it.
    if (!m && type->members->GetOutsideLink()) {
        m = type->members->FINDOUTSIDE(name, 1);
        if (!m) {
            Error(withArgs ? 1001 : 1000, name);
            return;
        }
    }
    if (!m) {
        m = type->members->ADD(name, withArgs ? MDSYM_PROCEDURE : MDSYM_VARIABLE);
        if (!m) return;
        if (withArgs) {
            m->procedureFlags = MDPROCF_PUBLIC;
            m->dataType = kVariant;
        } else {
            m->dataType = next == '.' || next == '!' ? kObject : kVariant;
        }
    }
    auto node = std::make_unique<MDEXPRNODE>(MDEX_REFERENCE);
    node->symbol = m;
    node->isMember = true;
    if (withArgs) {
        // Returning before the node is attached drops the member, and the chain ends here.
        if (!Enter()) return;
        node->args = Arguments(next == '(');
        Leave();
        if (node->args->error) node->error = true;
    }
    owner.member = std::move(node);
}

// Reads a name with its arguments and the chain of members behind it. Each way out must call
// LEAVEPAREN.
NodePtr PARSER::Reference() {
    const uint16_t first = T.NEXT();
    T.ENTERPAREN();
    auto node = std::make_unique<MDEXPRNODE>(MDEX_REFERENCE);
    // Kept before further tokens move the place, for errors reported later and for the entries in
    // forwardCalls.
    node->line = P.line;
    node->column = P.startColumn;
    MDEXPRNODE* last = node.get();
    if (first == '.') {
        // A leading dot means the object of the enclosing With. The dot is consumed already, so
        // Member can read the name at once.
        if (!P.withSymbol) {
            ErrorToken(951, '.');
            T.LEAVEPAREN();
            return Placeholder();
        }
        node->symbol = P.withSymbol;
        Member(*node);
        if (node->member) last = node->member.get();
    } else {
        const String name = T.GetSymbol();
        // Only a symbol brings a type suffix; the other tokens accepted here count as having none.
        const uint16_t suffix = first == MDTK_SYMBOL ? T.GetDataType() : kVariant;
        // The token after the name is needed first, because Lookup decides by it what an unknown
        // name becomes.
        const uint16_t next = T.PEEK();
        const bool withArgs = ArgumentsFollow(next, true);
        node->symbol = Lookup(name, suffix, next, withArgs, &node->textResult);
        if (withArgs) {
            if (!Enter()) {
                T.LEAVEPAREN();
                return Placeholder();
            }
            node->args = Arguments(next == '(');
            Leave();
            if (node->args->error) node->error = true;
        }
    }
    for (uint16_t t = T.PEEK(); (t == '.' || t == '!') && last && !error; t = T.PEEK()) {
        T.NEXT();
        Member(*last);
        if (!last->member) break;
        last = last->member.get();
    }
    T.LEAVEPAREN();
    if (!node->symbol) node->error = true;
    if (error) node->error = true;
    return node;
}

// Reads the bounds of an array, as in (5, 2 To 8). An item holds the upper bound in node and has
// lower only when To was written; "()" is an empty list without error.
std::unique_ptr<MDEXPRLIST> PARSER::Bounds() {
    auto list = std::make_unique<MDEXPRLIST>();
    list->bracketed = true;
    if (T.PEEK() != '(') {
        Error(952, String("("));
        list->error = true;
        return list;
    }
    T.NEXT();
    T.ENTERPAREN();
    if (T.PEEK() == ')') {
        T.NEXT();
        T.LEAVEPAREN();
        return list;
    }
    for (;;) {
        MDEXPRITEM item;
        const uint16_t t = T.PEEK();
        // Unlike an argument, a bound can be neither omitted nor named.
        if (t == ',' || t == ')' || (t == MDTK_SYMBOL && T.NAMEDFOLLOWS())) {
            Error(2, String());
            list->error = true;
            T.LEAVEPAREN();
            return list;
        }
        item.node = Expression();
        // The expression just read turns out to be the lower bound, so it moves over and the upper
        // one takes its place.
        if (T.PEEK() == MDTK_TO) {
            T.NEXT();
            item.lower = std::move(item.node);
            item.node = Expression();
        }
        if ((item.node && item.node->error) || (item.lower && item.lower->error)) list->error = true;
        list->items.push_back(std::move(item));
        const uint16_t after = T.PEEK();
        if (after == ',') {
            T.NEXT();
            continue;
        }
        if (after == ')')
            T.NEXT();
        else {
            Error(967, String(")"));
            list->error = true;
        }
        break;
    }
    T.LEAVEPAREN();
    return list;
}

// ---------------------------------------------------------------- folding

class FOLDER {
public:
    explicit FOLDER(MDPARSER& context) : T(*context.tokens) {}
    void Fold(NodePtr& node);
    // A null list is a reference without arguments.
    void FoldList(MDEXPRLIST* list) {
        if (!list) return;
        for (MDEXPRITEM& item : list->items) {
            if (item.node) Fold(item.node);
            if (item.lower) Fold(item.lower);
        }
    }
    bool error = false;

private:
    void Error(uint16_t code) {
        error = true;
        T.ERROR(code, String());
    }
    // The value as a 32-bit integer, truncated; beyond the limits clamped
    // with error 6.
    int32_t ToLong(double v) {
        if (v > 2147483647.0) {
            Error(6);
            return 2147483647;
        }
        if (v < -2147483647.0) {
            Error(6);
            return -2147483647;
        }
        return int32_t(std::trunc(v));
    }
    // The old operands are destroyed here, so the constant must be finished before the call, and
    // the references Fold holds to them must not be used after it.
    void Replace(NodePtr& node, NodePtr constant) {
        constant->parenthesised = node->parenthesised;
        node = std::move(constant);
    }
    void FoldNumbers(NodePtr& node, double a, double b);
    MDTOKENS& T;
};

// Folds the operands first, then the operator if both are constants. The pointer is passed by
// reference because the node itself may be replaced. (2 + 3) * x becomes 5 * x, but x * 2 * 3
// stays, since its tree is (x * 2) * 3.
void FOLDER::Fold(NodePtr& node) {
    if (!node) return;
    if (node->kind == MDEX_REFERENCE) {
        // A reference has no constant value; only the arguments along its chain of members can be
        // folded.
        for (MDEXPRNODE* e = node.get(); e; e = e->member.get()) FoldList(e->args.get());
        return;
    }
    // Only the operand is folded; the conversion itself is done when the program runs.
    if (node->kind == MDEX_CONVERSION) {
        Fold(node->left);
        return;
    }
    if (node->kind != MDEX_OPERATOR) return;
    Fold(node->left);
    Fold(node->right);
    // An operand with an error has been reported, and computing with it could only add misleading
    // errors.
    if (node->error || !node->left) return;
    MDEXPRNODE& l = *node->left;
    if (!node->right) {
        if (!l.IsNumber()) return;
        if (node->op == MDTK_NEG) Replace(node, Number(-l.value, 5));
        else if (node->op == MDTK_NOT) Replace(node, Number(double(~ToLong(l.value)), 5));
        return;
    }
    MDEXPRNODE& r = *node->right;
    const bool lc = l.IsNumber() || l.IsText(), rc = r.IsNumber() || r.IsText();
    if (!lc || !rc) return;
    if (node->op != MDTK_CONCAT && l.IsText() != r.IsText()) {
        // A text and a number: only & joins them.
        Error(13);
        return;
    }
    // & turns numbers into text first, so 1 & 2 is "12"; + comes here only with two texts.
    if (node->op == MDTK_CONCAT || (l.IsText() && r.IsText())) {
        const String a = l.IsText() ? l.text : MDEXPRESSION::NumberText(l.value);
        const String b = r.IsText() ? r.text : MDEXPRESSION::NumberText(r.value);
        const uint16_t op = node->op;
        if (op == MDTK_CONCAT || op == MDTK_PLUS) {
            if (uint32_t(a.Len()) + b.Len() >= 0xFFF0) return;  // left to the run time
            auto s = std::make_unique<MDEXPRNODE>(MDEX_STRING);
            s->text = a;
            s->text += b;
            s->type = 8;
            Replace(node, std::move(s));
            return;
        }
        if (IsComparison(op)) {
            // Compares byte by byte, so case matters: "B" < "a" gives a negative c and the result
            // -1, the value of True.
            const int c = std::strcmp(a.GetStr(), b.GetStr());
            bool r2 = false;
            switch (op) {
            case MDTK_EQ: r2 = c == 0; break;
            case MDTK_NE: r2 = c != 0; break;
            case MDTK_LT: r2 = c < 0; break;
            case MDTK_GT: r2 = c > 0; break;
            case MDTK_LE: r2 = c <= 0; break;
            default: r2 = c >= 0; break;
            }
            Replace(node, Number(r2 ? -1.0 : 0.0, 5));
            return;
        }
        // Two texts have no other operator here: "a" * "b" is reported at once.
        Error(13);
        return;
    }
    if (l.IsNumber() && r.IsNumber()) FoldNumbers(node, l.value, r.value);
}

void FOLDER::FoldNumbers(NodePtr& node, double a, double b) {
    double v = 0;
    switch (node->op) {
    case MDTK_POW: v = std::pow(a, b); break;
    case MDTK_MUL: v = a * b; break;
    case MDTK_PLUS: v = a + b; break;
    case MDTK_MINUS: v = a - b; break;
    case MDTK_DIV:
        if (b == 0) {
            Error(11);
            v = DBL_MAX;
        } else {
            v = a / b;
        }
        break;
    case MDTK_IDIV: {
        const int32_t x = ToLong(a), y = ToLong(b);
        if (y == 0) {
            Error(11);
            v = DBL_MAX;
        } else {
            v = double(int64_t(x) / y);
        }
        break;
    }
    case MDTK_MOD:
        if (b == 0) {
            Error(11);
            v = DBL_MAX;
        } else {
            // Mod keeps fractions and takes the sign of the first operand: 7.5 Mod 2 is 1.5, -7
            // Mod 3 is -1.
            v = std::fmod(a, b);
        }
        break;
    // True is -1, all bits set, so that And, Or and Not on bits also work as logic.
    case MDTK_EQ: v = a == b ? -1 : 0; break;
    case MDTK_NE: v = a != b ? -1 : 0; break;
    case MDTK_LT: v = a < b ? -1 : 0; break;
    case MDTK_GT: v = a > b ? -1 : 0; break;
    case MDTK_LE: v = a <= b ? -1 : 0; break;
    case MDTK_GE: v = a >= b ? -1 : 0; break;
    case MDTK_AND: v = double(ToLong(a) & ToLong(b)); break;
    case MDTK_OR: v = double(ToLong(a) | ToLong(b)); break;
    case MDTK_XOR: v = double(ToLong(a) ^ ToLong(b)); break;
    // Each bit is set where both operands agree: 5 Eqv 3 is the complement of 6, which is -7.
    case MDTK_EQV: v = double(~(ToLong(a) ^ ToLong(b))); break;
    case MDTK_IMP: v = double(~ToLong(a) | ToLong(b)); break;
    default: return;  // Is and Like are left to the run time
    }
    // Catches results beyond the range of a double, such as 1E308 * 10, and powers without a real
    // result, such as (-8) ^ 0.5.
    if (!std::isfinite(v)) {
        Error(6);
        v = DBL_MAX;
    }
    Replace(node, Number(v, 5));
}

// ---------------------------------------------------------------- code

class GENERATOR {
public:
    // Takes the code generator by reference, so GEN and GENBOUNDS must first check that there is
    // one.
    explicit GENERATOR(MDPARSER& context) : P(context), T(*context.tokens), G(*context.codegen) {}
    void Node(const MDEXPRNODE& n, uint8_t access);
    void Arguments(const MDEXPRLIST& list);
    void ArgumentItems(const MDEXPRLIST& list);

private:
    // At the beginning of the reference being generated.
    void Error(uint16_t code, const String& text) { ReportAt(P, at_, code, text); }
    void Element(const MDEXPRNODE& e, uint8_t access);
    void Call(const MDEXPRNODE& e, uint8_t access);
    void Variable(const MDEXPRNODE& e, uint8_t access);
    void MemberAccess(const MDEXPRNODE& e, uint8_t access);
    void CheckArguments(const MDSYMDEF& s, const MDEXPRLIST* list);
    uint16_t Text(const String& text) { return P.imageStrings->ADD(text, true); }

    MDPARSER& P;
    MDTOKENS& T;
    MDCODEGEN& G;
    // Changes with every reference generated, those among the arguments included.
    const MDEXPRNODE* at_ = nullptr;
};

// Writes the code that leaves the node's value, or with MD_CALL or MD_STORE calls or stores into
// the reference. The access matters only to references; the operands of the other kinds are
// loaded.
void GENERATOR::Node(const MDEXPRNODE& n, uint8_t access) {
    switch (n.kind) {
    // A whole number of 16 bits goes into the instruction itself; 40000 or 2.5 goes into the
    // string table as text.
    case MDEX_NUMBER:
        if (n.type == 0)
            G.GEN(MD_EMPTY);
        else if (n.value == std::trunc(n.value) && n.value >= -32768 && n.value <= 32767)
            G.GEN(MD_CONST, uint16_t(int16_t(n.value)));
        else {
            G.GEN(MD_NUMBER, Text(MDEXPRESSION::NumberText(n.value)));
            // A Long or Currency literal keeps its type (&HFFFF&, 40000&).
            if (n.type == 3 || n.type == 6) G.GEN(MD_CVT, n.type);
        }
        return;
    case MDEX_STRING:
        G.GEN(MD_STRING, Text(n.text));
        if (n.type == 7) G.GEN(MD_CVT, 7);
        return;
    case MDEX_CONVERSION:
        Node(*n.left, MD_LOAD);
        G.GEN(MD_CVT, n.type);
        return;
    case MDEX_OPERATOR:
        Node(*n.left, MD_LOAD);
        if (n.right) Node(*n.right, MD_LOAD);
        G.GEN(OpCodeOf(n.op));
        return;
    case MDEX_REFERENCE:
        at_ = &n;
        for (const MDEXPRNODE* e = &n; e; e = e->member.get()) {
            // Only the last link gets the access asked for: a.b.c = 1 loads a, then b, and stores
            // into c.
            const uint8_t a = e->member ? uint8_t(MD_LOAD) : access;
            if (e->isMember)
                MemberAccess(*e, a);
            else
                Element(*e, a);
        }
        return;
    }
}

void GENERATOR::Arguments(const MDEXPRLIST& list) {
    G.GEN(MD_ARGC);
    ArgumentItems(list);
}

// Each argument is its value, an optional name and MD_ARGV. f(1, , x := 2) gives CONST 1, ARGV,
// EMPTY, ARGV, CONST 2, ARGN x, ARGV.
void GENERATOR::ArgumentItems(const MDEXPRLIST& list) {
    for (const MDEXPRITEM& item : list.items) {
        if (item.node)
            Node(*item.node, MD_LOAD);
        else
            G.GEN(MD_EMPTY);
        if (!item.name.IsEmpty()) G.GEN(MD_ARGN, P.imageStrings->ADD(item.name, false));
        G.GEN(MD_ARGV);
    }
}

void GENERATOR::Element(const MDEXPRNODE& e, uint8_t access) {
    if (!e.symbol) return;
    const MDSYMDEF& s = *e.symbol;
    if (s.scope == 5 && s.kind == MDSYM_VARIABLE) {
        // An object outside the module, found by name when the code runs.
        G.GEN(MD_OBJECT, s.nameNumber);
        if (access != MD_LOAD && access != MD_CALL) Error(445, s.name);
        return;
    }
    if (s.kind == MDSYM_PROCEDURE)
        Call(e, access);
    else
        Variable(e, access);
}

// Checks the number and types of the arguments when the signature is known. For a procedure with
// parameters (a, Optional b) one argument is right, but leaving out a and giving b is error 969.
void GENERATOR::CheckArguments(const MDSYMDEF& s, const MDEXPRLIST* list) {
    if (!(s.procedureFlags & MDPROCF_SIGNATURE) || !s.parameters) return;
    if (list && list->HasNames()) return;  // placed by name when the code runs
    const MDSYMPOOL& params = *s.parameters;
    const size_t count = params.Count() > 0 ? params.Count() - 1u : 0u;
    const size_t given = list ? list->items.size() : 0;
    bool wrong = given > count;
    // A member outside the module with an optional parameter among those
    // given and fewer arguments than parameters places the arguments itself
    // (InStr(s, t) is InStr(1, s, t)).
    bool placed = false;
    // With placed set, no more than the upper count is checked.
    if (s.outsideLink && given < count) {
        for (size_t i = 1; i <= given; ++i)
            if (params[uint16_t(i)]->flags & MDSYMF_OPTIONAL) placed = true;
    }
    for (size_t i = 1; i <= count && !wrong && !placed; ++i) {
        const MDSYMDEF& p = *params[uint16_t(i)];
        const bool optional = (p.flags & MDSYMF_OPTIONAL) != 0;
        if (i > given || !list->items[i - 1].node) {
            if (!optional) wrong = true;
            continue;
        }
        // A Variant parameter takes a value of any type.
        if (p.GETTYPE() != kVariant && !MdTypeFits(p, list->items[i - 1].node->DataType())) wrong = true;
    }
    if (wrong) Error(969, s.name);
}

// Stores through a run-time library member or calls a procedure. A function's own name used for
// its result does not come here: Lookup has already turned it into the result variable.
void GENERATOR::Call(const MDEXPRNODE& e, uint8_t access) {
    const MDSYMDEF& s = *e.symbol;
    if (access != MD_CALL && access != MD_LOAD && access != MD_STORE) {
        Error(445, s.name);
        return;
    }
    const bool withArgs = e.args && !e.args->items.empty();
    if (access == MD_STORE) {
        // Err = n, Mid(s, i, n) = t, Date = d: the setter of the run-time
        // library's member, which hears of the value with its arguments.
        if (!s.outsideLink || !s.outsideLink->IsSet(MDFLAG_RTL)) {
            Error(956, s.name);
            return;
        }
        G.GEN(MD_OBJECT, P.imageStrings->ADD(String("@MDRTL"), false));
        if (withArgs)
            Arguments(*e.args);
        else
            G.GEN(MD_ARGC0);
        G.GEN(MD_PUT, s.nameNumber, 1);
        return;
    }
    CheckArguments(s, e.args.get());
    // The optional parameters left out of a call of the module's own
    // procedure are omitted arguments (Empty), as when named arguments
    // leave them out.
    size_t omitted = 0;
    // Reaches to the last optional parameter: with (a, Optional b, Optional c) and one argument
    // given, omitted grows to 1 at b and 2 at c, and two Empty arguments follow.
    if (!s.outsideLink && (s.procedureFlags & MDPROCF_SIGNATURE) && s.parameters && !(e.args && e.args->HasNames())) {
        const size_t given = withArgs ? e.args->items.size() : 0;
        for (size_t i = given + 1; i < s.parameters->Count(); ++i)
            if ((*s.parameters)[uint16_t(i)]->flags & MDSYMF_OPTIONAL) omitted = i - given;
    }
    const bool forward = !s.outsideLink && !(s.procedureFlags & MDPROCF_SIGNATURE) && !(e.args && e.args->HasNames());
    // Read before the arguments are generated, because a reference among them sets at_ to itself.
    const uint16_t line = at_ && at_->line ? at_->line : P.line, column = at_ && at_->line ? at_->column : P.startColumn;
    uint16_t argcAt = 0;
    if (withArgs) {
        argcAt = G.GEN(MD_ARGC);
        ArgumentItems(*e.args);
        // Named arguments: the optional parameters that no argument names
        // are omitted ones too.
        if (e.args->HasNames() && !s.outsideLink && (s.procedureFlags & MDPROCF_SIGNATURE) && s.parameters) {
            // Parameters covered by position need no name. With (a, Optional b, Optional c) and
            // the call S 1, c := 3 one is positional, c is named, and only b is added as Empty
            // under its name.
            size_t positional = 0;
            while (positional < e.args->items.size() && e.args->items[positional].name.IsEmpty()) ++positional;
            for (size_t i = positional + 1; i < s.parameters->Count(); ++i) {
                const MDSYMDEF& param = *(*s.parameters)[uint16_t(i)];
                if (!(param.flags & MDSYMF_OPTIONAL)) continue;
                bool named = false;
                for (const MDEXPRITEM& item : e.args->items) named = named || item.name.EqualsIgnoreCase(param.name);
                if (named) continue;
                G.GEN(MD_EMPTY);
                G.GEN(MD_ARGN, P.imageStrings->ADD(param.name, false));
                G.GEN(MD_ARGV);
            }
        }
    } else {
        // Empty arguments added below need an open list; MD_ARGC0 is for a call without any.
        argcAt = G.GEN(omitted ? MD_ARGC : MD_ARGC0);
    }
    for (size_t i = 0; i < omitted; ++i) {
        G.GEN(MD_EMPTY);
        G.GEN(MD_ARGV);
    }
    // The result type goes right before the call: the arguments may hold
    // calls of their own.
    const uint16_t type = s.GETTYPE();
    if (!s.outsideLink && type != kVariant && type != 1 && type != 0) G.GEN(MD_TYPE, type);
    if (e.textResult) G.GEN(MD_TYPE, 8);
    const uint16_t callAt = G.GEN((s.procedureFlags & MDPROCF_CDECL) ? MD_CALLC : MD_CALL, s.nameNumber);
    // No signature was there to check against, so the entry keeps the place in the source, the
    // places in the code and the number of arguments.
    if (forward)
        P.forwardCalls.push_back({e.symbol, uint16_t(argcAt - 1), uint16_t(callAt - 1),
                                  uint16_t(withArgs ? e.args->items.size() : 0), line, column});
}

void GENERATOR::Variable(const MDEXPRNODE& e, uint8_t access) {
    const MDSYMDEF& s = *e.symbol;
    if (access == MD_CALL) {
        Error(954, s.name);
        return;
    }
    // The value to store is generated before GEN writes the target, so the padding must come ahead
    // of the index code, while that value is still the latest one.
    if (access == MD_STORE && s.fixedLength) G.GEN(MD_PAD, s.fixedLength);
    const bool indexed = e.args && !e.args->items.empty();
    uint16_t type = s.GETTYPE();
    if (indexed) {
        const MDEXPRLIST& list = *e.args;
        // A dimension count of 0 means the number is not known here, and any number of indices
        // passes.
        if (s.kind == MDSYM_ARRAY && s.dimensions && list.items.size() != s.dimensions) Error(975, s.name);
        for (const MDEXPRITEM& item : list.items) {
            if (!item.node || !item.name.IsEmpty()) {
                Error(2, s.name);
                return;
            }
            const uint16_t t = item.node->DataType();
            if (!IsNumericType(t) && t != kVariant) Error(13, s.name);
        }
        G.GEN(MD_ARGC);
        for (const MDEXPRITEM& item : list.items) {
            Node(*item.node, MD_LOAD);
            G.GEN(MD_ARGV);
        }
        // The flag tells the instruction to take an element by the indices just written.
        type = uint16_t(type | MD_VAR_ARRAY);
    } else if (s.kind == MDSYM_ARRAY) {
        // The whole array: the variable that holds it.
        type = kVariant;
    }
    if (s.scope == MDSCOPE_PARAM && s.GETTYPE() == kObject && s.typeSymbol && !s.typeSymbol->className.IsEmpty() &&
        !s.typeSymbol->className.EqualsIgnoreCase(String("Object")))
        G.GEN(MD_CLASS, P.imageStrings->ADD(s.typeSymbol->className, false));
    // The ByVal mark is set only when storing; loading such a parameter uses the plain reference.
    const bool byValStore = access == MD_STORE && (s.flags & MDSYMF_BYVAL);
    G.GEN(access, MdVarRef(s.scope, s.number, byValStore), type);
}

// The object is already loaded, because Node goes through the chain from its owner. Calling and
// reading a member both give MD_GET; only a store gives MD_PUT.
void GENERATOR::MemberAccess(const MDEXPRNODE& e, uint8_t access) {
    const MDSYMDEF& s = *e.symbol;
    if (access != MD_CALL && access != MD_LOAD && access != MD_STORE) {
        Error(445, s.name);
        return;
    }
    if (e.args && !e.args->items.empty())
        Arguments(*e.args);
    else
        G.GEN(MD_ARGC0);
    const uint16_t type = s.GETTYPE();
    if (type != kVariant && type != kObject && type != 1 && type != 0) G.GEN(MD_TYPE, type);
    G.GEN(access == MD_STORE ? MD_PUT : MD_GET, s.nameNumber, s.outsideLink ? s.outsideClass : uint16_t(1));
}

}  // namespace

// ---------------------------------------------------------------- nodes and lists

bool MDEXPRLIST::HasNames() const {
    for (const MDEXPRITEM& item : items)
        if (!item.name.IsEmpty()) return true;
    return false;
}

// For a chain the last member decides. An operator that could not be folded has no type known here
// and counts as Variant.
uint16_t MDEXPRNODE::DataType() const {
    switch (kind) {
    case MDEX_NUMBER:
    case MDEX_STRING:
    case MDEX_CONVERSION: return type;
    case MDEX_REFERENCE: {
        const MDEXPRNODE& last = Last();
        if (last.textResult) return 8;
        return last.symbol ? last.symbol->GETTYPE() : kVariant;
    }
    default: return kVariant;
    }
}

// ---------------------------------------------------------------- expression

MDEXPRESSION::MDEXPRESSION(MDPARSER& context, uint16_t mode) : context_(context) {
    // The count is of the outermost expression, which holds the others.
    const bool outermost = context.expressionDepth == 0;
    if (outermost) context.expressionOperators = 0;
    PARSER parser(context, mode);
    if (mode == MODE_VALUE) {
        root_ = parser.Expression();
    } else {
        // A target, variable or call must begin with a name or a dot. Anything else is consumed
        // and reported, and a constant keeps root_ from being null.
        const uint16_t t = context.tokens->PEEK();
        if (t == MDTK_SYMBOL || t == '.' || t == MDTK_ERROR) {
            root_ = parser.Reference();
        } else {
            context.tokens->NEXT();
            context.tokens->ERROR(mode == MODE_VARIABLE ? 954 : 951, t);
            root_ = Number(1.0, 5);
            parser.error = true;
        }
    }
    error_ = parser.error || root_->error;
    // Arguments of a call statement are not folded, so their operators are generated and computed
    // when the program runs.
    if (mode != MODE_STATEMENT) {
        FOLDER folder(context);
        folder.Fold(root_);
        error_ = error_ || folder.error;
    }
    // The checks below run only on a tree without errors, so a faulty expression does not get a
    // second message.
    if (error_) return;
    if (mode == MODE_TARGET && !IsAssignable())
        ERROR(956, String());
    else if (mode == MODE_VARIABLE && !IsVariable())
        ERROR(954, String());
}

// Also marks the expression, after which GEN writes nothing.
void MDEXPRESSION::ERROR(uint16_t code, const String& text) {
    error_ = true;
    ReportAt(context_, root_ && root_->kind == MDEX_REFERENCE ? root_.get() : nullptr, code, text);
}

// Makes a constant without reading any tokens. Type 0 is generated as Empty, whatever the value.
MDEXPRESSION::MDEXPRESSION(MDPARSER& context, double value, uint16_t type)
    : context_(context), root_(Number(value, type)) {}

// The node has no place in the source, so its errors are shown at the current symbol.
MDEXPRESSION::MDEXPRESSION(MDPARSER& context, MDSYMDEF* symbol)
    : context_(context), root_(std::make_unique<MDEXPRNODE>(MDEX_REFERENCE)) {
    root_->symbol = symbol;
}

MDEXPRESSION::~MDEXPRESSION() = default;

void MDEXPRESSION::GEN(uint8_t access) {
    if (error_ || !root_ || !context_.codegen) return;
    GENERATOR(context_).Node(*root_, access);
}

// An indexed element such as a(1) counts as a variable too; a member and an object outside the
// module do not.
bool MDEXPRESSION::IsVariable() const {
    if (!root_ || root_->kind != MDEX_REFERENCE || root_->member || !root_->symbol) return false;
    const MDSYMDEF& s = *root_->symbol;
    return (s.kind == MDSYM_VARIABLE || s.kind == MDSYM_ARRAY) && s.scope != 5;
}

// The last link decides. Any member may be a target; a procedure only if it is a member of the
// run-time library that can be written.
bool MDEXPRESSION::IsAssignable() const {
    if (!root_ || root_->kind != MDEX_REFERENCE) return false;
    const MDEXPRNODE& last = root_->Last();
    if (!last.symbol) return false;
    if (last.isMember) return true;
    const MDSYMDEF& s = *last.symbol;
    if (s.kind == MDSYM_VARIABLE || s.kind == MDSYM_ARRAY) return s.scope != 5;
    if (s.kind == MDSYM_PROCEDURE)
        return s.outsideLink && s.outsideLink->IsSet(MDFLAG_RTL) && s.outsideLink->IsSet(MDXFLAG_WRITE);
    return false;
}

MDSYMDEF* MDEXPRESSION::Symbol() const {
    if (!root_ || root_->kind != MDEX_REFERENCE) return nullptr;
    return root_->Last().symbol;
}

// The expression must fold to a number. Otherwise the answer is 1, so the caller always has a
// value, and error 2 is added only if nothing was reported before.
double MDEXPRESSION::CONSTVALUE(MDPARSER& context) {
    MDEXPRESSION e(context, MODE_VALUE);
    if (e.IsNumber()) return e.Value();
    if (!e.IsError()) context.tokens->ERROR(2, String());
    return 1.0;
}

// Parser and folder errors both end up in the list's mark, which GENBOUNDS checks.
std::unique_ptr<MDEXPRLIST> MDEXPRESSION::BOUNDS(MDPARSER& context) {
    PARSER parser(context, MODE_VALUE);
    std::unique_ptr<MDEXPRLIST> list = parser.Bounds();
    FOLDER folder(context);
    folder.FoldList(list.get());
    if (parser.error || folder.error) list->error = true;
    return list;
}

// Writes two arguments per dimension, lower then upper. With Option Base 0, (5, 2 To 8) gives 0,
// 5, 2, 8.
void MDEXPRESSION::GENBOUNDS(MDPARSER& context, const MDEXPRLIST& bounds) {
    if (bounds.error || !context.codegen) return;
    GENERATOR gen(context);
    MDCODEGEN& g = *context.codegen;
    g.GEN(MD_ARGC);
    for (const MDEXPRITEM& item : bounds.items) {
        if (item.lower)
            gen.Node(*item.lower, MD_LOAD);
        else
            g.GEN(MD_CONST, context.optionBase);
        g.GEN(MD_ARGV);
        gen.Node(*item.node, MD_LOAD);
        g.GEN(MD_ARGV);
    }
}

// Takes the fewest digits from 15 to 17 that read back as the same double: 0.1 stays "0.1", while
// the sum of 0.1 and 0.2 needs 17 and gives "0.30000000000000004".
String MDEXPRESSION::NumberText(double value) {
    char buffer[40];
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    return String(buffer);
}
