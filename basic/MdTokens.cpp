/*
 * Classifies scanned symbols into tokens, one at a time. Read does the classifying, while NEXT and
 * PEEK put a short queue in front of it that holds waiting tokens together with their scanner
 * states, so symbol and position fit the token being delivered. Two flags carry context from one
 * Read to the next: whether a statement begins here and whether As came just before. HILITE runs
 * the same path to the end of the input and so uses the tokenizer up.
 */
#include "basic/MdTokens.h"

#include <cctype>
#include <cstring>

#include "basic/MdParser.h"
#include "basic/MdTextPortions.h"
#include "plxcore/MdxVariable.h"

namespace {

// What the MDXVARIABLE type lookups answer for a word that is no type.
constexpr uint16_t kNotAType = 10;
constexpr uint16_t kErrInternal = 51;

// FindKeyword searches this by halves, so a new row must go in at its place in CompareKeyword's
// order; a misplaced row can hide others. Letters count as capitals, which puts the backslash and
// ^ behind them. Where two rows share a token, the first supplies its text in TOKENTEXT: "End If"
// before "EndIf", "Stop" before "System".
const MDKEYWORD kKeywords[] = {
    {MDTK_CONCAT, "&"},
    {MDTK_MUL, "*"},
    {MDTK_PLUS, "+"},
    {MDTK_MINUS, "-"},
    {MDTK_DIV, "/"},
    {MDTK_EOS, ":"},
    {MDTK_NAMED, ":="},
    {MDTK_LT, "<"},
    {MDTK_LE, "<="},
    {MDTK_NE, "<>"},
    {MDTK_EQ, "="},
    {MDTK_GT, ">"},
    {MDTK_GE, ">="},
    {MDTK_ACCESS, "Access"},
    {MDTK_ALIAS, "Alias"},
    {MDTK_AND, "And"},
    {MDTK_ANY, "Any"},
    {MDTK_AS, "As"},
    {MDTK_BASE, "Base"},
    {MDTK_BINARY, "Binary"},
    {MDTK_BYVAL, "ByVal"},
    {MDTK_CALL, "Call"},
    {MDTK_CASE, "Case"},
    {MDTK_CDECL, "Cdecl"},
    {MDTK_CLOSE, "Close"},
    {MDTK_CONST, "Const"},
    {MDTK_DECLARE, "Declare"},
    {MDTK_DIM, "Dim"},
    {MDTK_DO, "Do"},
    {MDTK_EACH, "Each"},
    {MDTK_ELSE, "Else"},
    {MDTK_ELSEIF, "ElseIf"},
    {MDTK_END, "End"},
    {MDTK_ENDFUNCTION, "End Function"},
    {MDTK_ENDIF, "End If"},
    {MDTK_ENDSELECT, "End Select"},
    {MDTK_ENDSUB, "End Sub"},
    {MDTK_ENDTYPE, "End Type"},
    {MDTK_ENDIF, "EndIf"},
    {MDTK_EQV, "Eqv"},
    {MDTK_ERASE, "Erase"},
    {MDTK_ERROR, "Error"},
    {MDTK_EXIT, "Exit"},
    {MDTK_EXPLICIT, "Explicit"},
    {MDTK_FOR, "For"},
    {MDTK_FUNCTION, "Function"},
    {MDTK_GLOBAL, "Global"},
    {MDTK_GOSUB, "GoSub"},
    {MDTK_GOTO, "GoTo"},
    {MDTK_IF, "If"},
    {MDTK_IMP, "Imp"},
    {MDTK_IN, "In"},
    {MDTK_INPUT, "Input"},
    {MDTK_IS, "Is"},
    {MDTK_LET, "Let"},
    {MDTK_LIB, "Lib"},
    {MDTK_LINE, "Line"},
    {MDTK_LINEINPUT, "Line Input"},
    {MDTK_LOCAL, "Local"},
    {MDTK_LOCK, "Lock"},
    {MDTK_LOOP, "Loop"},
    {MDTK_LPRINT, "LPrint"},
    {MDTK_MOD, "Mod"},
    {MDTK_NAME, "Name"},
    {MDTK_NEXT, "Next"},
    {MDTK_NOT, "Not"},
    {MDTK_ON, "On"},
    {MDTK_OPEN, "Open"},
    {MDTK_OPTION, "Option"},
    {MDTK_OPTIONAL, "Optional"},
    {MDTK_OR, "Or"},
    {MDTK_OUTPUT, "Output"},
    {MDTK_PRESERVE, "Preserve"},
    {MDTK_PRINT, "Print"},
    {MDTK_PRIVATE, "Private"},
    {MDTK_PUBLIC, "Public"},
    {MDTK_RANDOM, "Random"},
    {MDTK_READ, "Read"},
    {MDTK_REDIM, "ReDim"},
    {MDTK_RESUME, "Resume"},
    {MDTK_RETURN, "Return"},
    {MDTK_SELECT, "Select"},
    {MDTK_SET, "Set"},
    {MDTK_SHARED, "Shared"},
    {MDTK_STATIC, "Static"},
    {MDTK_STEP, "Step"},
    {MDTK_STOP, "Stop"},
    {MDTK_SUB, "Sub"},
    {MDTK_STOP, "System"},
    {MDTK_THEN, "Then"},
    {MDTK_TO, "To"},
    {MDTK_TYPE, "Type"},
    {MDTK_UNTIL, "Until"},
    {MDTK_WEND, "Wend"},
    {MDTK_WHILE, "While"},
    {MDTK_WITH, "With"},
    {MDTK_WRITE, "Write"},
    {MDTK_XOR, "Xor"},
    {MDTK_IDIV, "\\"},
    {MDTK_POW, "^"},
};
constexpr uint16_t kKeywordCount = sizeof kKeywords / sizeof kKeywords[0];

// The table's order: characters compared as capitals.
int CompareKeyword(const char* a, const char* b) {
    for (;; ++a, ++b) {
        // The casts keep characters above 127 from reaching toupper as negative values, which it
        // does not allow.
        const int ca = std::toupper((unsigned char)*a), cb = std::toupper((unsigned char)*b);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

// The row of a scanned symbol; rows with a blank are never matched.
const MDKEYWORD* FindKeyword(const char* text) {
    int low = 0, high = kKeywordCount - 1;
    while (low <= high) {
        const int mid = (low + high) / 2;
        const int c = CompareKeyword(text, kKeywords[mid].text);
        // Rows with a blank serve TOKENTEXT only; Read builds those tokens by merging two words.
        if (c == 0) return std::strchr(kKeywords[mid].text, ' ') ? nullptr : &kKeywords[mid];
        if (c < 0)
            high = mid - 1;
        else
            low = mid + 1;
    }
    return nullptr;
}

// Only HILITE asks this, to give word operators such as And and Mod the same kind as the signs.
bool IsOperator(uint16_t t) {
    switch (t) {
    case MDTK_CONCAT: case MDTK_MUL: case MDTK_PLUS: case MDTK_MINUS: case MDTK_DIV: case MDTK_LT: case MDTK_LE:
    case MDTK_NE: case MDTK_EQ: case MDTK_GT: case MDTK_GE: case MDTK_MOD: case MDTK_NOT: case MDTK_AND:
    case MDTK_OR: case MDTK_XOR: case MDTK_EQV: case MDTK_IMP: case MDTK_IS: case MDTK_IDIV: case MDTK_POW:
    case MDTK_NEG: case MDTK_LIKE:
        return true;
    default:
        return false;
    }
}

}  // namespace

const MDKEYWORD* MdKeywordTable(uint16_t& count) {
    count = kKeywordCount;
    return kKeywords;
}

MDTOKENS::MDTOKENS(const String& source, MDPARSER* context) : MDSCANNER(source, context) {}

uint16_t MDTOKENS::NEXT() {
    if (!queue_.empty()) {
        const uint16_t t = queue_.front().first;
        // Puts the scanner back to where it stood after this token, so symbol and position are its
        // own and the next Read goes on behind it.
        RestoreState(queue_.front().second);
        queue_.erase(queue_.begin());
        // The flag may already describe a token further on, so it is set again from the one
        // delivered.
        statementStart_ = t == MDTK_EOS || t == MDTK_EOL;
        return token_ = t;
    }
    if (endOfInput_) return token_ = MDTK_EOL;
    return token_ = Read();
}

uint16_t MDTOKENS::PEEK() {
    if (!queue_.empty()) return queue_.front().first;
    if (endOfInput_) return MDTK_EOL;
    const STATE current = SaveState();
    const uint16_t t = Read();
    // Goes in at the front because Read itself may have queued a word: for "End X" it leaves X
    // waiting, and End must come out before it.
    queue_.insert(queue_.begin(), {t, SaveState()});
    // The caller still sees the symbol and position of its current token after peeking.
    RestoreState(current);
    return t;
}

void MDTOKENS::PeekPosition(uint16_t& line, uint16_t& column) const {
    // With nothing waiting, this gives the position of the current token, so PEEK has to come
    // first.
    if (queue_.empty()) {
        line = GetContext().line;
        column = GetContext().startColumn;
        return;
    }
    line = queue_.front().second.line;
    column = queue_.front().second.startColumn;
}

void MDTOKENS::PUSH(uint16_t token) {
    // The place is also taken after a PEEK, or while a word waits behind "Line" or "End", so a
    // token can be put back only when the queue is empty.
    if (!queue_.empty()) {
        ERROR(kErrInternal, String("PUSH"));
        return;
    }
    // The current scanner state is stored with the token, so PUSH must come before anything else
    // is read.
    queue_.push_back({token, SaveState()});
}

uint16_t MDTOKENS::Read() {
    if (!NEXTSYM()) {
        endOfInput_ = true;
        statementStart_ = true;
        return MDTK_EOL;
    }
    const String& sym = GetSymbol();
    const uint16_t type = GetDataType();
    // The type test tells a real line end from a string literal that holds just a newline, whose
    // type is String.
    if (!IsName() && !IsNumber() && type == 12 && sym.Len() == 1 && sym[0] == '\n') {
        statementStart_ = true;
        return MDTK_EOL;
    }
    // DefXXX words count only at the start of a statement; elsewhere they go on through the tests
    // below as ordinary words.
    if (statementStart_ && IsName() && sym.Copy(0, 3).EqualsIgnoreCase(String("Def"))) {
        const uint16_t t = MDXVARIABLE::TypeOfDefKeyword(sym);
        if (t != kNotAType) {
            SetDataType(t);
            statementStart_ = false;
            return MDTK_DEFTYPE;
        }
    }
    statementStart_ = false;
    // This comes before the keyword search, so a type name after As wins over a keyword of the
    // same spelling. A word that is no type, such as a class name, falls through and is classified
    // normally.
    if (afterAs_ && IsName()) {
        const uint16_t t = MDXVARIABLE::TypeOfName(sym);
        if (t != kNotAType) {
            afterAs_ = false;
            SetDataType(t);
            return MDTK_DATATYPE;
        }
    }
    afterAs_ = false;
    if (IsName() && (sym[0] == 'C' || sym[0] == 'c')) {
        const uint16_t t = MDXVARIABLE::TypeOfConversion(sym);
        if (t != kNotAType) {
            SetDataType(t);
            return MDTK_CONVERSION;
        }
    }
    if (IsNumber()) return MDTK_NUMBER;
    // Names can carry the String or Date type too, so the type alone does not make a literal.
    if ((type == MDXDATE || type == MDXSTRING) && !IsName()) return MDTK_FIXSTRING;
    // A symbol with a type of its own skips the keyword table and is a name even when spelled like
    // a keyword.
    if (type != 12) return MDTK_SYMBOL;
    const MDKEYWORD* row = FindKeyword(sym.GetStr());
    if (!row) {
        const unsigned char first = (unsigned char)sym[0];
        if (IsName() || std::isalpha(first)) return MDTK_SYMBOL;
        // A character without a row is its own token: "(" gives 40. Unsigned, it stays below
        // MDTK_FIRSTKEYWORD.
        return first;
    }
    if (row->token == MDTK_LINE || row->token == MDTK_END) {
        // "Line" and "End" are complete words or the first half of a longer keyword, and only the
        // next token decides. A line end comes back as a token, so words on two lines are not
        // joined.
        const STATE first = SaveState();
        const uint16_t next = Read();
        uint16_t merged = 0;
        if (row->token == MDTK_LINE) {
            if (next == MDTK_INPUT) merged = MDTK_LINEINPUT;
        } else {
            switch (next) {
            case MDTK_FUNCTION: merged = MDTK_ENDFUNCTION; break;
            case MDTK_IF: merged = MDTK_ENDIF; break;
            case MDTK_SELECT: merged = MDTK_ENDSELECT; break;
            case MDTK_SUB: merged = MDTK_ENDSUB; break;
            case MDTK_TYPE: merged = MDTK_ENDTYPE; break;
            case MDTK_WITH: merged = MDTK_ENDWITH; break;
            default: break;
            }
        }
        if (merged) {
            const uint16_t last = GetContext().endColumn;
            // The merged token keeps the start of the first word and takes the end of the second,
            // however many blanks lie between. The second word's state is still needed for this,
            // hence the order.
            RestoreState(first);
            GetContext().endColumn = last;
            SetSymbol(TOKENTEXT(merged));
            statementStart_ = false;
            afterAs_ = false;
            return merged;
        }
        // The word read ahead waits behind "Line" or "End".
        queue_.insert(queue_.begin(), {next, SaveState()});
        // The first word is delivered with its own symbol. The second is not scanned again, since
        // its queued state carries the scanner past it.
        RestoreState(first);
        statementStart_ = false;
        afterAs_ = false;
        return row->token;
    }
    // A colon lets the next word be a DefXXX keyword again, just as a line end does.
    statementStart_ = row->token == MDTK_EOS;
    afterAs_ = row->token == MDTK_AS;
    return row->token;
}

String MDTOKENS::TOKENTEXT(uint16_t token) const {
    if (token < MDTK_FIRSTKEYWORD) return String(char(token));
    // These are tokens without a row, and the colon, whose text here takes the place of its row.
    switch (token) {
    case MDTK_EOS: return String(":/CRLF");
    case MDTK_EOL: return String("CRLF");
    case MDTK_NEG: return String("-");
    case MDTK_DATATYPE: return String("DataType");
    case MDTK_CONVERSION: return String("Conversion Function");
    case MDTK_DEFTYPE: return String("DefXXX");
    case MDTK_ENDWITH: return String("End With");
    case MDTK_LIKE: return String("Like");
    default: break;
    }
    for (const MDKEYWORD& row : kKeywords)
        if (row.token == token) return String(row.text);
    const String& sym = GetSymbol();
    if (sym.IsEmpty() || (unsigned char)sym[0] <= ' ') return String("???");
    return sym;
}

void MDTOKENS::ERROR(uint16_t code, const String& text) {
    SetErrorText(text);
    MDSCANNER::ERROR(code);
}

void MDTOKENS::ERROR(uint16_t code, uint16_t token) { ERROR(code, TOKENTEXT(token)); }

void MDTOKENS::HILITE(MDTEXTPORTIONS& portions) {
    for (;;) {
        const uint16_t t = NEXT();
        // The end flag alone is not enough: for a source that ends in "End", reading ahead sets it
        // before End itself is delivered. The closing line end gets no portion, while those
        // between lines do.
        if (t == MDTK_EOL && endOfInput_ && queue_.empty()) break;
        // What no test below claims stays a keyword, including type names, conversion functions
        // and DefXXX words.
        uint16_t kind = KIND_KEYWORD;
        if (t == MDTK_NUMBER)
            kind = KIND_NUMBER;
        else if (t == MDTK_FIXSTRING)
            kind = KIND_STRING;
        else if (t == MDTK_SYMBOL)
            kind = KIND_SYMBOL;
        else if (t == 1)
            kind = KIND_CONTROL;
        else if (t < MDTK_FIRSTKEYWORD || IsOperator(t) || t == MDTK_EOS || t == MDTK_EOL)
            kind = KIND_OPERATOR;
        const MDPARSER& c = GetContext();
        portions.INSERT(MDTEXTPORTION{c.line, c.startColumn, c.endColumn, kind}, portions.Count());
        // INSERT refuses entries past this count, so reading on would add nothing.
        if (portions.Count() == 0xFFFF) break;
    }
}
