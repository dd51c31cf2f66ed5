/*
 * Turns the postfix bytes of a Lotus formula into the text of an infix formula.
 * ConvertLotusFormula looks each opcode up in kTable, which gives its kind; value operands push a
 * text, while functions and operators pop the arguments they take from a TextStack and push one
 * combined text. The return opcode puts "=" before the top text and ends the work. Relative
 * references are resolved against the formula's own cell, and a TxLotusNameTable, which the caller
 * fills beforehand, can replace references by range names. Function names are fetched from the
 * program's symbol table during conversion, not when kTable is built.
 */
#include "filters/lotus/TxLotusFormula.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

#include "formula/TxFormulaCompiler.h"
#include "formula/TxOpCode.h"
#include "formula/TxSymbolTable.h"

namespace {

// Says how many texts an opcode takes from the stack: none for kConstant, one to four for the next
// four kinds, and for kList as many as the byte after the opcode states. kOperand marks the codes
// 0 to 6, which ConvertLotusFormula handles one by one.
enum Kind : uint8_t {
    kUnknown,
    kConstant,
    kUnary,
    kBinary,
    kTernary,
    kQuaternary,
    kList,
    kOperand,
};

// One opcode of the Lotus formula code. A function with a counterpart here
// takes its name from the program's name table (op); the text stands only
// for those without one. Prefix and suffix are "(" and ")" unless given.
struct Row {
    uint8_t code;
    Kind kind;
    uint16_t op;         // TXOP_... or kNoOp
    const char* name;    // the name when op is kNoOp; the middle text of operators
    const char* suffix;  // null: ")"
};

constexpr uint16_t kNoOp = 0xFFFF;

// Operators bracket themselves: "(" A middle B ")".
constexpr const char* kOperators[] = {"+", "-", "*", "/", "^", "=", "<>", "<=", ">=", "<", ">"};

// Codes without a row, such as 0x72, stay kUnknown and make the whole conversion fail. The texts
// for 0x08 and 0x17 come from the converter, not from their rows. The suffix is used for unary
// rows only: with ";10)" the row 0x24 turns the argument A1 into the function name followed by
// "(A1;10)".
constexpr Row kRows[] = {
    {0x08, kUnary, kNoOp, "(-", nullptr},
    // 0x09..0x13: the operators of kOperators, then the logical words.
    {0x14, kBinary, TXOP_AND, nullptr, nullptr},
    {0x15, kBinary, TXOP_OR, nullptr, nullptr},
    {0x16, kUnary, TXOP_NOT, nullptr, nullptr},
    {0x17, kUnary, kNoOp, "", ""},
    {0x1F, kConstant, TXOP_NA, nullptr, nullptr},
    {0x20, kConstant, kNoOp, "FEHLER", nullptr},
    {0x21, kUnary, TXOP_ABS, nullptr, nullptr},
    {0x22, kUnary, TXOP_INT, nullptr, nullptr},
    {0x23, kUnary, TXOP_SQRT, nullptr, nullptr},
    {0x24, kUnary, TXOP_LOG, nullptr, ";10)"},
    {0x25, kUnary, TXOP_LN, nullptr, nullptr},
    {0x26, kConstant, TXOP_PI, nullptr, nullptr},
    {0x27, kUnary, TXOP_SIN, nullptr, nullptr},
    {0x28, kUnary, TXOP_COS, nullptr, nullptr},
    {0x29, kUnary, TXOP_TAN, nullptr, nullptr},
    {0x2A, kBinary, TXOP_ATAN2, nullptr, nullptr},
    {0x2B, kUnary, TXOP_ATAN, nullptr, nullptr},
    {0x2C, kUnary, TXOP_ASIN, nullptr, nullptr},
    {0x2D, kUnary, TXOP_ACOS, nullptr, nullptr},
    {0x2E, kUnary, TXOP_EXP, nullptr, nullptr},
    {0x2F, kBinary, TXOP_MOD, nullptr, nullptr},
    {0x30, kList, TXOP_CHOOSE, nullptr, nullptr},
    {0x31, kUnary, TXOP_ISNA, nullptr, nullptr},
    {0x32, kUnary, TXOP_ISERROR, nullptr, nullptr},
    {0x33, kConstant, TXOP_FALSE, nullptr, nullptr},
    {0x34, kConstant, TXOP_TRUE, nullptr, nullptr},
    {0x35, kConstant, TXOP_RAND, nullptr, nullptr},
    {0x36, kTernary, TXOP_DATE, nullptr, nullptr},
    {0x37, kConstant, TXOP_TODAY, nullptr, nullptr},
    {0x38, kTernary, TXOP_PMT, nullptr, nullptr},
    {0x39, kTernary, TXOP_PV, nullptr, nullptr},
    {0x3A, kTernary, TXOP_FV, nullptr, nullptr},
    {0x3B, kTernary, TXOP_IF, nullptr, nullptr},
    {0x3C, kUnary, TXOP_DAY, nullptr, nullptr},
    {0x3D, kUnary, TXOP_MONTH, nullptr, nullptr},
    {0x3E, kUnary, TXOP_YEAR, nullptr, nullptr},
    {0x3F, kBinary, TXOP_ROUND, nullptr, nullptr},
    {0x40, kTernary, TXOP_TIME, nullptr, nullptr},
    {0x41, kUnary, TXOP_HOUR, nullptr, nullptr},
    {0x42, kUnary, TXOP_MINUTE, nullptr, nullptr},
    {0x43, kUnary, TXOP_SECOND, nullptr, nullptr},
    {0x44, kUnary, TXOP_ISNUMBER, nullptr, nullptr},
    {0x45, kUnary, TXOP_ISTEXT, nullptr, nullptr},
    {0x46, kUnary, TXOP_LEN, nullptr, nullptr},
    {0x47, kUnary, TXOP_VALUE, nullptr, nullptr},
    {0x48, kBinary, kNoOp, "FOLGE", nullptr},
    {0x49, kTernary, TXOP_MID, nullptr, nullptr},
    {0x4A, kUnary, TXOP_CHAR, nullptr, nullptr},
    {0x4B, kUnary, TXOP_CODE, nullptr, nullptr},
    {0x4C, kTernary, TXOP_FIND, nullptr, nullptr},
    {0x4D, kUnary, TXOP_DATEVALUE, nullptr, nullptr},
    {0x4E, kUnary, TXOP_TIMEVALUE, nullptr, nullptr},
    {0x4F, kUnary, kNoOp, "ZELLZEIGER", nullptr},
    {0x50, kList, TXOP_SUM, nullptr, nullptr},
    {0x51, kList, TXOP_AVERAGE, nullptr, nullptr},
    {0x52, kList, TXOP_COUNT, nullptr, nullptr},
    {0x53, kList, TXOP_MIN, nullptr, nullptr},
    {0x54, kList, TXOP_MAX, nullptr, nullptr},
    {0x55, kTernary, TXOP_VLOOKUP, nullptr, nullptr},
    {0x56, kBinary, TXOP_NPV, nullptr, nullptr},
    {0x57, kList, TXOP_VAR, nullptr, nullptr},
    {0x58, kList, TXOP_STDEV, nullptr, nullptr},
    {0x59, kBinary, TXOP_IRR, nullptr, nullptr},
    {0x5A, kTernary, TXOP_HLOOKUP, nullptr, nullptr},
    {0x5B, kTernary, TXOP_DSUM, nullptr, nullptr},
    {0x5C, kTernary, TXOP_DAVERAGE, nullptr, nullptr},
    {0x5D, kTernary, TXOP_DCOUNT, nullptr, nullptr},
    {0x5E, kTernary, TXOP_DMIN, nullptr, nullptr},
    {0x5F, kTernary, TXOP_DMAX, nullptr, nullptr},
    {0x60, kTernary, TXOP_DVAR, nullptr, nullptr},
    {0x61, kTernary, TXOP_DSTDEV, nullptr, nullptr},
    {0x62, kTernary, TXOP_INDEX, nullptr, nullptr},
    {0x63, kUnary, TXOP_COLUMNS, nullptr, nullptr},
    {0x64, kUnary, TXOP_ROWS, nullptr, nullptr},
    {0x65, kBinary, TXOP_REPT, nullptr, nullptr},
    {0x66, kUnary, TXOP_UPPER, nullptr, nullptr},
    {0x67, kUnary, TXOP_LOWER, nullptr, nullptr},
    {0x68, kBinary, TXOP_LEFT, nullptr, nullptr},
    {0x69, kBinary, TXOP_RIGHT, nullptr, nullptr},
    {0x6A, kQuaternary, TXOP_REPLACE, nullptr, nullptr},
    {0x6B, kUnary, TXOP_PROPER, nullptr, nullptr},
    {0x6C, kBinary, kNoOp, "ZELLE", nullptr},
    {0x6D, kUnary, TXOP_TRIM, nullptr, nullptr},
    {0x6E, kUnary, TXOP_CLEAN, nullptr, nullptr},
    {0x6F, kUnary, TXOP_T, nullptr, nullptr},
    {0x70, kUnary, TXOP_VALUE, nullptr, nullptr},
    {0x71, kBinary, TXOP_EXACT, nullptr, nullptr},
    {0x73, kUnary, TXOP_INDIRECT, nullptr, nullptr},
    {0x74, kTernary, TXOP_RATE, nullptr, nullptr},
    {0x75, kUnary, kNoOp, "TERM", nullptr},
    {0x76, kUnary, TXOP_CTERM, nullptr, nullptr},
    {0x77, kTernary, TXOP_SLN, nullptr, nullptr},
    {0x78, kQuaternary, TXOP_SYD, nullptr, nullptr},
    {0x79, kQuaternary, TXOP_DDB, nullptr, nullptr},
    {0x9C, kList, kNoOp, "_AAFSTART", nullptr},
    {0xCE, kList, kNoOp, "_AAFUNKOWN", nullptr},
    {0xFF, kList, kNoOp, "_AAFEND", nullptr},
};

// A row without its code, since the index in kTable is the code. The defaults make a slot an
// unknown opcode until MakeTable fills it.
struct Entry {
    Kind kind = kUnknown;
    uint16_t op = kNoOp;
    const char* name = nullptr;
    const char* suffix = nullptr;
};

// Spreads the rows over all 256 byte values, so that a lookup with a uint8_t needs no range check.
// 0x0B, for example, gets kOperators[2], the text "*".
std::array<Entry, 256> MakeTable() {
    std::array<Entry, 256> t{};
    for (uint8_t c = 0; c <= 6; ++c) t[c].kind = kOperand;
    for (uint8_t c = 0x09; c <= 0x13; ++c) {
        t[c].kind = kBinary;
        t[c].name = kOperators[c - 0x09];
    }
    for (const Row& r : kRows) {
        t[r.code].kind = r.kind;
        t[r.code].op = r.op;
        t[r.code].name = r.name;
        t[r.code].suffix = r.suffix;
    }
    return t;
}

const std::array<Entry, 256> kTable = MakeTable();

// The text stack: at most 8192 bytes of texts (each counted with its
// 16-bit length); a push that does not fit is dropped.
class TextStack {
public:
    void Push(String s) {
        // Taken before the move, which may leave s empty. A text of 10 characters costs 12 bytes,
        // and Pop gives the same amount back.
        size_t need = size_t(s.Len()) + 2;
        if (bytes_ + need > 8192) return;
        bytes_ += need;
        texts_.push_back(std::move(s));
    }
    // A pop of an empty stack yields the empty text.
    String Pop() {
        // Missing arguments thus become empty texts instead of an error: a binary opcode with one
        // text on the stack yields an empty left side.
        if (texts_.empty()) return String();
        String s = std::move(texts_.back());
        texts_.pop_back();
        bytes_ -= size_t(s.Len()) + 2;
        return s;
    }

private:
    std::vector<String> texts_;
    size_t bytes_ = 0;
};

// The program's name table, loaded when it is not yet (as the compiler
// loads it).
String Word(uint16_t op) {
    // Loading on first use, guarded by the count, makes the conversion independent of whether a
    // formula was compiled before.
    TxSymbolTable& table = TxSymbolTable::Program();
    if (table.GetCount() == 0) TxFormulaCompiler::InitSymbolTable();
    return table.GetText(op);
}

// The function's name and bracket, from the name table where the program
// knows the function.
String Prefix(const Entry& e) { return (e.op == kNoOp ? String(e.name) : Word(e.op)) + "("; }

// std::to_chars gives the shortest digits that read back to the same double and ignores the
// locale. The formula text wants a decimal comma and a capital exponent sign, so 2.5 becomes 2,5
// and 1e+30 becomes 1E+30.
String Number(double v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, ec == std::errc() ? end : buf);
    for (char& c : s) {
        if (c == '.')
            c = ',';
        else if (c == 'e')
            c = 'E';
    }
    return String(s.c_str());
}

// Assembles the word from single bytes, so the position needs no alignment and the host's byte
// order does not matter.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

bool TxLotusNameTable::Add(const TxLotusName& name) {
    if (names_.size() >= kMaxNames) return false;
    names_.push_back(name);
    return true;
}

const String* TxLotusNameTable::Find(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const {
    // Compares the four corners exactly; the first name added wins when two cover the same area. A
    // part of a named area finds nothing.
    for (const TxLotusName& n : names_)
        if (n.col1 == col1 && n.row1 == row1 && n.col2 == col2 && n.row2 == row2) return &n.name;
    return nullptr;
}

// Columns count from 0: 25 gives Z, 26 gives AA, and 255 gives IV from 255 / 26 = 9 and the
// remainder 21. Two letters reach only to column 701; the callers here pass at most 255.
String TxLotusColumnText(uint16_t col) {
    String s;
    if (col / 26) s += char(64 + col / 26);
    s += char(65 + col % 26);
    return s;
}

namespace {

// The positions are signed 32-bit because a relative offset can lead to a cell before the first;
// Valid must pass before they are narrowed to uint16_t.
struct Reference {
    int32_t col;
    int32_t row;
    bool absCol;
    bool absRow;
};

// Reads four bytes, the column word and then the row word; the caller has checked that they are
// there. The top bit of each word marks that part as relative to the formula's cell.
Reference ReadReference(const uint8_t* p, uint16_t baseCol, uint16_t baseRow, uint16_t kind) {
    uint16_t c = Get16(p);
    uint16_t r = Get16(p + 2);
    Reference ref{};
    if (c & 0x8000) {
        // Only the low byte counts, as a signed number: 0x80FF in column 3 means column 2.
        ref.col = int32_t(baseCol) + int8_t(c & 0xFF);
    } else {
        ref.col = c & 0xFF;
        ref.absCol = true;
    }
    if (r & 0x8000) {
        int32_t offset = r & 0x7FF;
        // Extends the sign of the 11-bit offset: 0x7FF is 2047, minus 0x800 gives -1, the row
        // above.
        if (offset & 0x400) offset -= 0x800;
        ref.row = int32_t(baseRow) + offset;
    } else {
        ref.row = r & (kind == 0 ? 0x7FF : 0x1FFF);
        ref.absRow = true;
    }
    return ref;
}

bool Valid(const Reference& r) { return r.col >= 0 && r.col <= 255 && r.row >= 0 && r.row <= 8191; }

// Rows are stored from 0 and shown from 1. Only absolute parts get the dollar sign, so column 1,
// row 4 with an absolute row becomes B$5.
String RefText(const Reference& r) {
    String s;
    if (r.absCol) s += '$';
    s += TxLotusColumnText(uint16_t(r.col));
    if (r.absRow) s += '$';
    s += String(uint32_t(r.row + 1));
    return s;
}

}  // namespace

// Example: a relative reference to A1 (0x01), the constant 2.5 (0x00), then 0x09 and 0x03 push
// "A1" and "2,5", join them to "(A1+2,5)" and return "=(A1+2,5)". Operand bytes are read only
// after length - pos shows that they are there; too few give the error text. Bytes after the
// return opcode are ignored, and names may be null.
String ConvertLotusFormula(uint16_t col, uint16_t row, const uint8_t* bytes, uint16_t length, uint16_t kind,
                           uint16_t charSet, const TxLotusNameTable* names) {
    TextStack stack;
    String out;
    bool done = false;
    uint16_t pos = 0;
    auto fail = [] { return String(kTxLotusFormulaError); };
    while (pos < length && !done) {
        uint8_t code = bytes[pos++];
        const Entry& e = kTable[code];
        switch (e.kind) {
        case kUnknown:
            return fail();
        case kOperand:
            switch (code) {
            case 0x00: {
                if (length - pos < 8) return fail();
                double v;
                std::memcpy(&v, bytes + pos, 8);
                pos = uint16_t(pos + 8);
                stack.Push(Number(v));
                break;
            }
            case 0x01: {
                if (length - pos < 4) return fail();
                Reference r = ReadReference(bytes + pos, col, row, kind);
                pos = uint16_t(pos + 4);
                if (!Valid(r)) return fail();
                // A single cell is looked up as an area with equal corners. The name replaces the
                // reference whether it was relative or absolute.
                const String* name =
                    names ? names->Find(uint16_t(r.col), uint16_t(r.row), uint16_t(r.col), uint16_t(r.row)) : nullptr;
                stack.Push(name ? *name : RefText(r));
                break;
            }
            case 0x02: {
                if (length - pos < 8) return fail();
                Reference a = ReadReference(bytes + pos, col, row, kind);
                Reference b = ReadReference(bytes + pos + 4, col, row, kind);
                pos = uint16_t(pos + 8);
                if (!Valid(a) || !Valid(b)) return fail();
                const String* name =
                    names ? names->Find(uint16_t(a.col), uint16_t(a.row), uint16_t(b.col), uint16_t(b.row)) : nullptr;
                stack.Push(name ? *name : RefText(a) + ":" + RefText(b));
                break;
            }
            case 0x03:
                // Takes the top text alone; anything left below it is dropped.
                out = String("=") + stack.Pop();
                done = true;
                break;
            case 0x04:
                // Leaves the stack as it is; operators already bring their own brackets.
                break;
            case 0x05: {
                if (length - pos < 2) return fail();
                int16_t v = int16_t(Get16(bytes + pos));
                pos = uint16_t(pos + 2);
                stack.Push(String(int32_t(v)));
                break;
            }
            case 0x06: {
                // The text runs to a zero byte that must lie within the formula, so the search is
                // limited to the remaining bytes.
                const void* end = std::memchr(bytes + pos, 0, length - pos);
                if (!end) return fail();
                uint16_t len = uint16_t(static_cast<const uint8_t*>(end) - (bytes + pos));
                String text(reinterpret_cast<const char*>(bytes + pos), len);
                pos = uint16_t(pos + len + 1);
                if (charSet != CHARSET_SYSTEM) text.ConvertCharSet(CharSet(charSet), CHARSET_SYSTEM);
                // A text constant ends at the next quote in this formula
                // language: a quote inside becomes an apostrophe.
                for (uint16_t i = 0; i < text.Len(); ++i)
                    if (text[i] == '"') text.SetChar(i, '\'');
                stack.Push(String("\"") + text + "\"");
                break;
            }
            }
            break;
        case kConstant:
            stack.Push(Prefix(e) + ")");
            break;
        case kUnary: {
            String x = stack.Pop();
            if (code == 0x08) {
                stack.Push(String("(-") + x + ")");
            } else if (code == 0x17) {
                stack.Push(x);
            } else {
                stack.Push(Prefix(e) + x + (e.suffix ? e.suffix : ")"));
            }
            break;
        }
        case kBinary: {
            // The right operand was pushed last, so it comes off first; swapped pops would turn
            // A1-B1 into B1-A1.
            String b = stack.Pop();
            String a = stack.Pop();
            if (code >= 0x09 && code <= 0x13)
                stack.Push(String("(") + a + e.name + b + ")");
            else if (code == 0x14 || code == 0x15)
                stack.Push(String("(") + a + " " + Word(e.op) + " " + b + ")");
            else if (e.op == TXOP_IRR)  // @IRR(guess; range), INTZINS(range; guess)
                stack.Push(Prefix(e) + b + ";" + a + ")");
            else
                stack.Push(Prefix(e) + a + ";" + b + ")");
            break;
        }
        case kTernary:
        case kQuaternary:
        case kList: {
            uint16_t n = e.kind == kTernary ? 3 : (e.kind == kQuaternary ? 4 : 0);
            if (e.kind == kList) {
                if (pos >= length) return fail();
                // The count byte follows the opcode: 0x50 with 3 takes the top three texts.
                n = bytes[pos++];
            }
            std::vector<String> args(n);
            // Filled from the last slot down, since the top of the stack is the last argument; the
            // loop below then joins them in their order, with semicolons. A count of 0 gives empty
            // brackets.
            for (uint16_t i = n; i-- > 0;) args[i] = stack.Pop();
            String s = Prefix(e);
            for (uint16_t i = 0; i < n; ++i) {
                if (i) s += ";";
                s += args[i];
            }
            stack.Push(s + ")");
            break;
        }
        }
    }
    if (!done) return stack.Pop();
    return out;
}
