// The scanner: formula text to token code, one symbol, one token.
#include <array>
#include <cstring>

#include "core/TxNamedRange.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxOpCode.h"
#include "formula/TxSymbolTable.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ResourceManager.h"

namespace {

constexpr std::array<uint16_t, 256> MakeCharClasses() {
    std::array<uint16_t, 256> t{};
    auto add = [&t](const char* chars, uint16_t bits) {
        for (; *chars != 0; ++chars) t[static_cast<unsigned char>(*chars)] |= bits;
    };
    constexpr uint16_t kEnds = TXCC_NAMEEND | TXCC_NUMEND;
    add("!&()*/;^", TXCC_SINGLE | kEnds);
    // A sign ends a name, but inside a number only one right after the
    // exponent is read; any other ends the number by the number state.
    add("+-", TXCC_SINGLE | TXCC_NAMEEND | TXCC_EXPONENT | TXCC_SIGN);
    add("=", TXCC_SINGLE | TXCC_OPERATOR2 | kEnds);
    add("<", TXCC_OPERATOR | kEnds);
    add(">", TXCC_OPERATOR | TXCC_OPERATOR2 | kEnds);
    add("$ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\xC4\xD6\xDC\xDF\xE4\xF6\xFC",
        TXCC_NAMESTART | TXCC_NAME);
    add("0123456789", TXCC_NUMSTART | TXCC_NAME | TXCC_NUMBER | TXCC_EXPONENT | TXCC_DIGIT);
    add("\"", TXCC_TEXTSTART | TXCC_TEXTEND);
    add(" ", TXCC_BLANK | kEnds);
    add(".", TXCC_NAME | TXCC_NUMBER);
    add(":_", TXCC_NAME);
    add("%,", TXCC_NUMBER);
    return t;
}

constexpr std::array<uint16_t, 256> kCharClasses = MakeCharClasses();

// Capitals of the locale service (flags 9), one character each.
struct UpperTable {
    char map[256];
    UpperTable() {
        char chars[255];
        for (int i = 1; i < 256; ++i) chars[i - 1] = char(i);
        String s(chars, 255);
        GetGlobalLocaleSettings().NormalizeString(s, LOCALE_CAPITALS);
        map[0] = 0;
        for (int i = 1; i < 256; ++i) map[i] = s.Len() == 255 ? s[uint16_t(i - 1)] : char(i);
    }
};

const UpperTable& Upper() {
    static const UpperTable table;
    return table;
}

NumberFormatter& DefaultFormatter() {
    static NumberFormatter formatter(LANGUAGE_GERMAN, 49);
    return formatter;
}

TxFormulaCompiler::AddInFinder g_addInFinder = nullptr;

// The program's table, loaded again whenever it was emptied.
const TxSymbolTable& Symbols() {
    TxSymbolTable& table = TxSymbolTable::Program();
    if (table.GetCount() == 0) TxFormulaCompiler::InitSymbolTable();
    return table;
}

// The prefix minus follows "(", ";", and every operator, the prefix ones
// included, so that NICHT -1 and --1 read as written.
bool ExpectsOperand(uint16_t prevOp) { return prevOp == 7 || prevOp == 9 || (prevOp >= 21 && prevOp <= 44); }

}  // namespace

uint16_t TxGetCharClass(unsigned char c) { return kCharClasses[c]; }

// --- construction ---

void TxFormulaCompiler::Init(uint8_t* code, uint16_t length, const TxFormulaContext* context, uint16_t col,
                             uint16_t row, uint16_t tab) {
    code_ = code;
    codeLength_ = code != nullptr ? length : 0;
    context_ = context;
    col_ = col;
    row_ = row;
    tab_ = tab;
    symbol_[0] = 0;
}

TxFormulaCompiler::TxFormulaCompiler(uint8_t* code, uint16_t length) { Init(code, length, nullptr, 0, 0, 0); }

TxFormulaCompiler::TxFormulaCompiler(uint8_t* code, uint16_t length, const TxFormulaContext* context, uint16_t col,
                                     uint16_t row, uint16_t tab) {
    Init(code, length, context, col, row, tab);
}

TxFormulaCompiler::TxFormulaCompiler(const uint8_t* code, uint16_t length, const TxFormulaContext* context,
                                     uint16_t col, uint16_t row, uint16_t tab) {
    Init(const_cast<uint8_t*>(code), length, context, col, row, tab);
    readOnly_ = true;
}

TxFormulaCompiler::TxFormulaCompiler(const TxFormulaContext* context, uint16_t col, uint16_t row, uint16_t tab) {
    Init(buffer_, 0, context, col, row, tab);
}

bool TxFormulaCompiler::InitSymbolTable() {
    Upper();
    TxSymbolTable& table = TxSymbolTable::Program();
    if (table.GetCount() != 0) return true;
    return table.Load(ResourceManager(String("tabrix3")));
}

void TxFormulaCompiler::ExitSymbolTable() { TxSymbolTable::Program().Clear(); }

void TxFormulaCompiler::SetAddInFinder(AddInFinder finder) { g_addInFinder = finder; }

// --- compiling a text ---

void TxFormulaCompiler::CompileText(const String& text, uint16_t& length, uint16_t& error) {
    text_ = text.GetStr();
    textLength_ = text.Len();
    scanPos_ = textLength_ > 0 && text_[0] == '=' ? 1 : 0;
    prevOp_ = 7;
    codeLength_ = 0;
    if (code_ == nullptr || readOnly_) {
        SetError(TXERR_CODETOOLONG);
    } else {
        for (;;) {
            NextToken();
            if (error_ != TXERR_NONE) break;
            uint16_t n = token_.GetLength();
            if (uint32_t(codeLength_) + n >= TXCODE_MAXLEN) {
                SetError(TXERR_CODETOOLONG);
                break;
            }
            TxCopyCode(code_ + codeLength_, token_.GetBytes(), n);
            codeLength_ = uint16_t(codeLength_ + n);
            prevOp_ = token_.GetOpCode();
            if (prevOp_ == TXOP_END) break;
        }
        // What was made before an error stays, closed by the end token, so
        // that the buffer always holds whole token code.
        if (error_ != TXERR_NONE) {
            if (codeLength_ + TXTOKEN_LEN_PLAIN >= TXCODE_MAXLEN) codeLength_ = 0;
            TxWriteWord(code_ + codeLength_, TXOP_END);
            codeLength_ = uint16_t(codeLength_ + TXTOKEN_LEN_PLAIN);
        }
    }
    text_ = nullptr;
    textLength_ = 0;
    length = codeLength_;
    error = error_;
}

uint16_t TxFormulaCompiler::CompileText(const String& text, TxFormulaCode& out) {
    uint8_t* const savedCode = code_;
    const uint16_t savedLength = codeLength_;
    const bool savedReadOnly = readOnly_;
    code_ = buffer_;
    readOnly_ = false;
    uint16_t length = 0;
    uint16_t error = 0;
    CompileText(text, length, error);
    if (!out.Assign(buffer_, length)) SetError(TXERR_CODETOOLONG);
    code_ = savedCode;
    codeLength_ = savedLength;
    readOnly_ = savedReadOnly;
    return error_;
}

// One symbol of the text into symbol_. A name (the name state) is put in
// capitals and hashed for the symbol table on the way; the other symbols are
// put in capitals by NextToken, unless they are texts.
void TxFormulaCompiler::ScanSymbol() {
    symbolLength_ = 0;
    symbolUpper_ = false;
    const char* const text = text_;
    const uint16_t end = textLength_;
    uint16_t pos = scanPos_;
    while (pos < end && (kCharClasses[static_cast<unsigned char>(text[pos])] & TXCC_BLANK)) ++pos;
    if (pos >= end) {
        scanPos_ = pos;
        symbol_[0] = 0;
        return;
    }
    constexpr uint16_t kMax = sizeof symbol_ - 1;
    const char first = text[pos];
    const uint16_t cls = kCharClasses[static_cast<unsigned char>(first)];
    if (cls & TXCC_SINGLE) {
        symbol_[0] = first;
        symbolLength_ = 1;
        ++pos;
    } else if (cls & TXCC_OPERATOR) {
        symbol_[0] = first;
        symbolLength_ = 1;
        ++pos;
        if (pos < end && (kCharClasses[static_cast<unsigned char>(text[pos])] & TXCC_OPERATOR2)) {
            symbol_[1] = text[pos++];
            symbolLength_ = 2;
        }
    } else if (cls & TXCC_NAMESTART) {
        // The name runs over the characters that continue one; it must end
        // at the end of the text or at a character that ends a name.
        const char* upper = Upper().map;
        uint32_t hash = TxSymbolTable::kHashStart;
        uint16_t n = 0;
        while (pos < end) {
            const unsigned char c = static_cast<unsigned char>(text[pos]);
            const uint16_t k = kCharClasses[c];
            if (!(k & TXCC_NAME)) {
                if (!(k & TXCC_NAMEEND)) SetError(TXERR_BADCHAR);
                break;
            }
            if (n >= kMax) {
                SetError(TXERR_TEXTTOOLONG);
                break;
            }
            const char u = upper[c];
            symbol_[n++] = u;
            hash = TxSymbolTable::HashStep(hash, static_cast<unsigned char>(u));
            ++pos;
        }
        symbolLength_ = n;
        symbolHash_ = hash;
        symbolUpper_ = true;
    } else if (cls & TXCC_NUMSTART) {
        bool afterExponent = false;
        uint16_t n = 0;
        while (pos < end) {
            const char c = text[pos];
            const uint16_t k = kCharClasses[static_cast<unsigned char>(c)];
            if (afterExponent && (k & TXCC_SIGN)) {
                afterExponent = false;
            } else {
                afterExponent = false;
                if (k & TXCC_NUMBER) {
                } else if (k & TXCC_NUMEND) {
                    break;
                } else if (c == 'E') {
                    if (pos + 1 < end && (kCharClasses[static_cast<unsigned char>(text[pos + 1])] & TXCC_EXPONENT)) {
                        afterExponent = true;
                    } else {
                        SetError(TXERR_BADCHAR);
                        break;
                    }
                } else {
                    if (!(k & TXCC_SIGN)) SetError(TXERR_BADCHAR);
                    break;
                }
            }
            if (n >= kMax) {
                SetError(TXERR_TEXTTOOLONG);
                break;
            }
            symbol_[n++] = c;
            ++pos;
        }
        symbolLength_ = n;
    } else if (cls & TXCC_TEXTSTART) {
        // Up to the closing quote, or to the end of the text.
        const char* close = static_cast<const char*>(std::memchr(text + pos + 1, '"', size_t(end - pos - 1)));
        const uint16_t n = close != nullptr ? uint16_t(close - (text + pos) + 1) : uint16_t(end - pos);
        if (n > kMax) {
            SetError(TXERR_TEXTTOOLONG);
        } else {
            std::memcpy(symbol_, text + pos, n);
            symbolLength_ = n;
            pos = uint16_t(pos + n);
        }
    } else {
        SetError(TXERR_BADCHAR);
    }
    scanPos_ = pos;
    symbol_[symbolLength_] = 0;
}

void TxFormulaCompiler::NextToken() {
    // The operator signs and separators, a good part of every formula,
    // straight from the symbol table.
    uint16_t pos = scanPos_;
    while (pos < textLength_ && (kCharClasses[static_cast<unsigned char>(text_[pos])] & TXCC_BLANK)) ++pos;
    if (pos < textLength_ && (kCharClasses[static_cast<unsigned char>(text_[pos])] & TXCC_SINGLE)) {
        const char c = Upper().map[static_cast<unsigned char>(text_[pos])];
        uint16_t op = Symbols().Find(&c, 1);
        if (op != TXSYM_NOTFOUND) {
            if (op == TXOP_SUB && ExpectsOperand(prevOp_)) op = TXOP_MINUS;
            token_.SetPlain(op);
            scanPos_ = uint16_t(pos + 1);
            return;
        }
    }
    ScanSymbol();
    if (error_ != TXERR_NONE || symbolLength_ == 0) {
        token_.SetPlain(TXOP_END);
        return;
    }
    if (IsString()) return;
    if (!symbolUpper_) {
        const char* upper = Upper().map;
        for (uint16_t i = 0; i < symbolLength_; ++i) symbol_[i] = upper[static_cast<unsigned char>(symbol_[i])];
    }
    if (IsOpCode() || IsNumber() || IsReference() || IsRangeName()) return;
    // An add-in name without its arguments still reads as the call, which
    // the parser then refuses for the missing "(".
    if (IsAddIn()) return;
    SetError(TXERR_UNKNOWNNAME);
}

bool TxFormulaCompiler::IsString() {
    if (symbol_[0] != '"') return false;
    if (symbolLength_ == 1) {
        // A lone quote at the very end of the text.
        token_.SetString("", 0);
        return true;
    }
    if (symbol_[symbolLength_ - 1] != '"') return false;
    token_.SetString(symbol_ + 1, uint16_t(symbolLength_ - 2));
    return true;
}

bool TxFormulaCompiler::IsOpCode() {
    const TxSymbolTable& symbols = Symbols();
    uint16_t op =
        symbolUpper_ ? symbols.Find(symbol_, symbolLength_, symbolHash_) : symbols.Find(symbol_, symbolLength_);
    if (op != TXSYM_NOTFOUND) {
        if (op == TXOP_SUB && ExpectsOperand(prevOp_)) op = TXOP_MINUS;
        token_.SetPlain(op);
        return true;
    }
    return OpensArguments() && IsAddIn();
}

bool TxFormulaCompiler::IsAddIn() {
    if (g_addInFinder == nullptr || !(kCharClasses[static_cast<unsigned char>(symbol_[0])] & TXCC_NAMESTART))
        return false;
    String name(symbol_, symbolLength_);
    return g_addInFinder(name) && token_.SetAddIn(name);
}

bool TxFormulaCompiler::OpensArguments() const {
    // Only a name followed by "(" (blanks between) calls an add-in function;
    // references and range names are never looked up in the add-in list.
    for (uint16_t i = scanPos_; i < textLength_; ++i) {
        if (text_[i] == '(') return true;
        if (!(kCharClasses[static_cast<unsigned char>(text_[i])] & TXCC_BLANK)) return false;
    }
    return false;
}

bool TxFormulaCompiler::IsNumber() {
    // Only a symbol of the number state can be a number: the formatter reads
    // no text starting with a letter as one, but for the logical words,
    // which are functions of the symbol table.
    if (!(kCharClasses[static_cast<unsigned char>(symbol_[0])] & TXCC_DIGIT)) return false;
    // Plain integers of up to 15 digits are exact doubles: no need to ask
    // the formatter.
    if (symbolLength_ <= 15) {
        double value = 0;
        uint16_t i = 0;
        while (i < symbolLength_ && symbol_[i] >= '0' && symbol_[i] <= '9') value = value * 10 + (symbol_[i++] - '0');
        if (i == symbolLength_) {
            token_.SetNumber(value);
            return true;
        }
    }
    NumberFormatter* formatter =
        context_ != nullptr && context_->formatter != nullptr ? context_->formatter : &DefaultFormatter();
    uint32_t key = 0;
    double value = 0;
    if (!formatter->ParseNumber(String(symbol_, symbolLength_), key, value)) return false;
    token_.SetNumber(value);
    return true;
}

bool TxFormulaCompiler::IsReference() {
    // The first ":" parts the corners; a "." in a corner names its table.
    int colon = -1;
    bool dot1 = false, dot2 = false;
    for (uint16_t i = 0; i < symbolLength_; ++i) {
        const char c = symbol_[i];
        if (c == ':') {
            if (colon < 0) colon = i;
        } else if (c == '.') {
            (colon < 0 ? dot1 : dot2) = true;
        }
    }
    TxRefData data;
    TxRefAddress ref1;
    bool named1 = false;
    if (colon < 0) {
        if (!ParseSingleRef(symbol_, symbolLength_, dot1, ref1, named1)) return false;
        data.SetRef1(ref1, named1);
        token_.SetSingleRef(data);
        return true;
    }
    const uint16_t len1 = uint16_t(colon);
    const uint16_t len2 = uint16_t(symbolLength_ - len1 - 1);
    TxRefAddress ref2;
    bool named2 = false;
    if (!ParseSingleRef(symbol_, len1, dot1, ref1, named1) ||
        !ParseSingleRef(symbol_ + colon + 1, len2, dot2, ref2, named2))
        return false;
    if (!named2) {
        ref2.SetTab(ref1.GetTab());
        ref2.SetTabRel(ref1.IsTabRel());
    }
    data.SetRef1(ref1, named1);
    data.SetRef2(ref2, named2);
    data.Order();
    token_.SetDoubleRef(data);
    return true;
}

// [[$]Table.][$]col[$]row; hasDot says whether the text holds a ".".
bool TxFormulaCompiler::ParseSingleRef(const char* text, uint16_t len, bool hasDot, TxRefAddress& ref,
                                       bool& tabNamed) const {
    ref = TxRefAddress(0, 0, tab_, true, true, true);
    tabNamed = false;
    uint16_t i = 0;
    if (hasDot) {
        const char* dot = static_cast<const char*>(std::memchr(text, '.', len));
        uint16_t nameStart = 0;
        const uint16_t nameEnd = uint16_t(dot - text);
        if (nameEnd > 0 && text[0] == '$') {
            ref.SetTabRel(false);
            nameStart = 1;
        }
        uint16_t tab = 0;
        bool named = false;
        if (!ParseTableText(text + nameStart, uint16_t(nameEnd - nameStart), tab, named)) return false;
        ref.SetTab(tab);
        tabNamed = named;
        i = uint16_t(nameEnd + 1);
    }
    if (i < len && text[i] == '$') {
        ref.SetColRel(false);
        ++i;
    }
    // One or two capitals, at most IV.
    auto capital = [text, len](uint16_t k) { return k < len && text[k] >= 'A' && text[k] <= 'Z'; };
    if (!capital(i)) return false;
    uint16_t col = uint16_t(text[i++] - 'A');
    if (capital(i)) {
        col = uint16_t(26 * (col + 1) + (text[i++] - 'A'));
        if (col > TX_MAXCOL || capital(i)) return false;
    }
    if (i < len && text[i] == '$') {
        ref.SetRowRel(false);
        ++i;
    }
    // The row number, 1 to 8192.
    if (i >= len) return false;
    uint32_t value = 0;
    for (; i < len; ++i) {
        const unsigned digit = unsigned(static_cast<unsigned char>(text[i])) - '0';
        if (digit > 9) return false;
        value = value * 10 + digit;
        if (value > uint32_t(TX_MAXROW) + 1) return false;
    }
    if (value == 0) return false;
    ref.SetCol(col);
    ref.SetRow(uint16_t(value - 1));
    return true;
}

bool TxFormulaCompiler::ParseTableText(const char* text, uint16_t len, uint16_t& tab, bool& named) const {
    if (len == 0) {
        tab = tab_;
        named = false;
        return true;
    }
    if (context_ == nullptr || context_->doc == nullptr) return false;
    if (!context_->doc->GetTableIndex(String(text, len), tab)) return false;
    named = true;
    return true;
}

bool TxFormulaCompiler::IsRangeName() {
    if (context_ == nullptr || context_->namedRanges == nullptr) return false;
    uint16_t pos = 0;
    if (!context_->namedRanges->SearchName(String(symbol_, symbolLength_), pos)) return false;
    const TxNamedRange* range = context_->namedRanges->GetRange(pos);
    if (range == nullptr) return false;
    token_.SetRangeName(range->GetIndex());
    return true;
}
