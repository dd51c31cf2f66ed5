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
            std::memcpy(code_ + codeLength_, token_.GetBytes(), n);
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

void TxFormulaCompiler::ScanSymbol() {
    enum State { kStart, kOperator, kName, kNumber, kText };
    State state = kStart;
    bool afterExponent = false;
    symbolLength_ = 0;
    auto accept = [this](char c) {
        if (symbolLength_ >= sizeof symbol_ - 1) {
            SetError(TXERR_TEXTTOOLONG);
            return false;
        }
        symbol_[symbolLength_++] = c;
        ++scanPos_;
        return true;
    };
    while (scanPos_ < textLength_ && error_ == TXERR_NONE) {
        const char c = text_[scanPos_];
        const uint16_t cls = kCharClasses[static_cast<unsigned char>(c)];
        switch (state) {
        case kStart:
            if (cls & TXCC_BLANK) {
                ++scanPos_;
                continue;
            }
            if (cls & TXCC_SINGLE) {
                accept(c);
                goto done;
            }
            if (cls & TXCC_OPERATOR)
                state = kOperator;
            else if (cls & TXCC_NAMESTART)
                state = kName;
            else if (cls & TXCC_NUMSTART)
                state = kNumber;
            else if (cls & TXCC_TEXTSTART)
                state = kText;
            else {
                SetError(TXERR_BADCHAR);
                goto done;
            }
            accept(c);
            break;
        case kOperator:
            if (cls & TXCC_OPERATOR2) accept(c);
            goto done;
        case kName:
            // The rest of the name in one loop.
            for (uint16_t k = cls;;) {
                if (k & TXCC_NAME) {
                    if (!accept(text_[scanPos_])) goto done;
                } else if (k & TXCC_NAMEEND) {
                    goto done;
                } else {
                    SetError(TXERR_BADCHAR);
                    goto done;
                }
                if (scanPos_ >= textLength_) goto done;
                k = kCharClasses[static_cast<unsigned char>(text_[scanPos_])];
            }
        case kNumber:
            if (afterExponent && (cls & TXCC_SIGN)) {
                afterExponent = false;
                accept(c);
                break;
            }
            afterExponent = false;
            if (cls & TXCC_NUMBER) {
                accept(c);
            } else if (cls & TXCC_NUMEND) {
                goto done;
            } else if (c == 'E') {
                if (scanPos_ + 1 < textLength_ &&
                    (kCharClasses[static_cast<unsigned char>(text_[scanPos_ + 1])] & TXCC_EXPONENT)) {
                    afterExponent = accept(c);
                } else {
                    SetError(TXERR_BADCHAR);
                    goto done;
                }
            } else if (cls & TXCC_SIGN) {
                goto done;
            } else {
                SetError(TXERR_BADCHAR);
                goto done;
            }
            break;
        case kText:
            if (accept(c) && (cls & TXCC_TEXTEND) && symbolLength_ > 1) goto done;
            break;
        }
    }
done:
    symbol_[symbolLength_] = 0;
}

void TxFormulaCompiler::NextToken() {
    ScanSymbol();
    if (error_ != TXERR_NONE || symbolLength_ == 0) {
        token_.SetPlain(TXOP_END);
        return;
    }
    if (IsString()) return;
    const char* upper = Upper().map;
    for (uint16_t i = 0; i < symbolLength_; ++i) symbol_[i] = upper[static_cast<unsigned char>(symbol_[i])];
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
    uint16_t op = Symbols().Find(symbol_, symbolLength_);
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
    const char* colon = static_cast<const char*>(std::memchr(symbol_, ':', symbolLength_));
    TxRefData data;
    TxRefAddress ref1;
    bool named1 = false;
    if (colon == nullptr) {
        if (!ParseSingleRef(symbol_, symbolLength_, ref1, named1)) return false;
        data.SetRef1(ref1, named1);
        data.SetRef2(ref1, false);
        token_.SetSingleRef(data);
        return true;
    }
    const uint16_t len1 = uint16_t(colon - symbol_);
    const uint16_t len2 = uint16_t(symbolLength_ - len1 - 1);
    TxRefAddress ref2;
    bool named2 = false;
    if (!ParseSingleRef(symbol_, len1, ref1, named1) || !ParseSingleRef(colon + 1, len2, ref2, named2)) return false;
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

bool TxFormulaCompiler::ParseSingleRef(const char* text, uint16_t len, TxRefAddress& ref, bool& tabNamed) const {
    ref = TxRefAddress(0, 0, tab_, true, true, true);
    tabNamed = false;
    uint16_t i = 0;
    const char* dot = static_cast<const char*>(std::memchr(text, '.', len));
    if (dot != nullptr) {
        uint16_t nameStart = 0;
        uint16_t nameEnd = uint16_t(dot - text);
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
    const uint16_t colStart = i;
    while (i < len && text[i] >= 'A' && text[i] <= 'Z') ++i;
    uint16_t col = 0;
    if (!ParseColumnText(text + colStart, uint16_t(i - colStart), col)) return false;
    if (i < len && text[i] == '$') {
        ref.SetRowRel(false);
        ++i;
    }
    uint16_t row = 0;
    if (!ParseRowText(text + i, uint16_t(len - i), row)) return false;
    ref.SetCol(col);
    ref.SetRow(row);
    return true;
}

bool TxFormulaCompiler::ParseColumnText(const char* text, uint16_t len, uint16_t& col) {
    if (len == 1) {
        col = uint16_t(text[0] - 'A');
        return true;
    }
    if (len == 2) {
        uint16_t value = uint16_t(26 * (text[0] - 'A' + 1) + (text[1] - 'A'));
        if (value > TX_MAXCOL) return false;
        col = value;
        return true;
    }
    return false;
}

bool TxFormulaCompiler::ParseRowText(const char* text, uint16_t len, uint16_t& row) {
    if (len == 0) return false;
    uint32_t value = 0;
    for (uint16_t i = 0; i < len; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + uint32_t(text[i] - '0');
        if (value > uint32_t(TX_MAXROW) + 1) return false;
    }
    if (value == 0) return false;
    row = uint16_t(value - 1);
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
