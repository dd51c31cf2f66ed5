// Token code and RPN code: the two binary forms of a formula.
//
// Both are byte strings of tokens, each a 16-bit opcode (TxOpCode.h) followed
// by an operand whose layout depends on the opcode; every multi-byte field is
// little-endian.
//
// Token code, the stored form, keeps the formula in written order (infix,
// with parentheses and separators). Its tokens:
//   opcode 0, kind byte, payload       a constant or reference (kinds below)
//   opcode 3, kind 2, text payload     an add-in call by name
//   opcode 4, word                     a range name by its index number
//   any other opcode                   no operand
// Payloads by kind (token length with the opcode in brackets):
//   0 byte constant: 1 byte [4]
//   1 number: 8-byte IEEE double [11]
//   2 text: word n = length + 1, then the text and its NUL [n + 5]
//   3 single reference: words column, row, table; flag bytes column relative,
//     row relative, table relative, table named [13]
//   4 double reference: words column 1, row 1, table 1, column 2, row 2,
//     table 2; flag bytes column 1 rel., row 1 rel., table 1 rel., column 2
//     rel., row 2 rel., table 2 rel., table 1 named, table 2 named [23]
// Coordinates are absolute cell coordinates; a relative flag (1) says the
// part moves when the formula is copied. A token code ends with the end token
// (opcode 2) and is shorter than 2048 bytes.
//
// RPN code, the run form, is postfix. Constants carry the token code's
// payloads except references, which drop their flags (kind 3: 7 operand
// bytes, kind 4: 13). An argument-list function follows its arguments and a
// byte constant with their count; an add-in call follows the count and a
// text constant with its name, as opcode 3 without operand; IF and CHOOSE
// are followed by a 65-byte jump block, and each branch ends with opcode 1.
// An RPN code is at most 2048 bytes long.
//
// In both forms the coordinates of a reference sit at the same offsets from
// its opcode word, so reference getters serve both.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/TxAddress.h"
#include "core/TxErrorCode.h"
#include "rtools/String.h"

// Longest code: token code stays below it, RPN code may reach it.
constexpr uint16_t TXCODE_MAXLEN = 2048;

// Kind bytes of opcode 0 (and 3).
enum TxTokenKind : uint8_t {
    TXKIND_BYTE = 0,
    TXKIND_NUMBER = 1,
    TXKIND_STRING = 2,
    TXKIND_SINGLEREF = 3,
    TXKIND_DOUBLEREF = 4,
};

// Token lengths in token code, opcode word included.
constexpr uint16_t TXTOKEN_LEN_PLAIN = 2;
constexpr uint16_t TXTOKEN_LEN_BYTE = 4;
constexpr uint16_t TXTOKEN_LEN_NUMBER = 11;
constexpr uint16_t TXTOKEN_LEN_STRINGBASE = 5;  // plus the text's length
constexpr uint16_t TXTOKEN_LEN_SINGLEREF = 13;
constexpr uint16_t TXTOKEN_LEN_DOUBLEREF = 23;
constexpr uint16_t TXTOKEN_LEN_NAME = 4;
// Reference lengths in RPN code, opcode word included.
constexpr uint16_t TXRPN_LEN_SINGLEREF = 9;
constexpr uint16_t TXRPN_LEN_DOUBLEREF = 15;

// Offsets from the opcode word, the same in token code and RPN code.
constexpr uint16_t TXCODE_OFS_KIND = 2;
constexpr uint16_t TXCODE_OFS_COL = 3;
constexpr uint16_t TXCODE_OFS_ROW = 5;
constexpr uint16_t TXCODE_OFS_TAB = 7;
constexpr uint16_t TXCODE_OFS_COL2 = 9;
constexpr uint16_t TXCODE_OFS_ROW2 = 11;
constexpr uint16_t TXCODE_OFS_TAB2 = 13;
constexpr uint16_t TXCODE_OFS_NAMEINDEX = 2;  // the word of opcode 4
constexpr uint16_t TXCODE_OFS_TEXTLEN = 3;    // the length word of a text
constexpr uint16_t TXCODE_OFS_TEXT = 5;
// Flag bytes, token code only.
constexpr uint16_t TXCODE_OFS_SINGLEFLAGS = 9;
constexpr uint16_t TXCODE_OFS_DOUBLEFLAGS = 15;

// The operand area of a token; holds every operand of the token code.
constexpr uint16_t TXTOKEN_OPERANDSIZE = 260;
// Longest text a token holds (its length word is one more).
constexpr uint16_t TXTOKEN_MAXTEXT = 255;
// Longest text constant the compiler reads from a formula text.
constexpr uint16_t TXTOKEN_MAXTEXTCONST = 253;

// Jump block behind IF and CHOOSE in RPN code: count byte n (branches + 1),
// then 32 words of absolute code positions. Positions 0 .. n - 2 start the
// branches, position n - 1 is the first byte behind the last branch.
constexpr uint16_t TXJUMP_SLOTS = 32;
constexpr uint16_t TXJUMP_BLOCKSIZE = 1 + 2 * TXJUMP_SLOTS;  // 65
constexpr uint8_t TXJUMP_MAXIF = 3;                          // count byte of IF at most
constexpr uint8_t TXJUMP_MAXCHOOSE = 31;                     // count byte of CHOOSE at most

// The formula error codes (TXERR_...) are core/TxErrorCode.h's.

// Little-endian fields of code.
inline uint16_t TxReadWord(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void TxWriteWord(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline double TxReadDouble(const uint8_t* p) {
    uint64_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&bits, p, sizeof bits);
    } else {
        for (int i = 7; i >= 0; --i) bits = (bits << 8) | p[i];
    }
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
void TxWriteDouble(uint8_t* p, double v);

// Copies n bytes of code; a token's few bytes in two overlapping moves
// instead of a general copy.
inline void TxCopyCode(uint8_t* to, const uint8_t* from, size_t n) {
    // Two moves of one word each, the second ending at the last byte.
    auto twice = [to, from, n](auto word) {
        decltype(word) a, b;
        std::memcpy(&a, from, sizeof a);
        std::memcpy(&b, from + n - sizeof b, sizeof b);
        std::memcpy(to, &a, sizeof a);
        std::memcpy(to + n - sizeof b, &b, sizeof b);
    };
    struct Bytes16 {
        uint64_t w[2];
    };
    if (n > 32)
        std::memcpy(to, from, n);
    else if (n > 16)
        twice(Bytes16{});
    else if (n >= 8)
        twice(uint64_t{});
    else if (n >= 4)
        twice(uint32_t{});
    else if (n >= 2)
        twice(uint16_t{});
    else if (n == 1)
        *to = *from;
}

// The compiler's unpacked reference: first corner, its flags, second corner,
// its flags. Flags are 1 (relative, named) or 0. A single reference reads
// with the second corner equal to the first and the second flags 0.
struct TxRefData {
    uint16_t nCol = 0;
    uint16_t nRow = 0;
    uint16_t nTab = 0;
    uint8_t bColRel = 0;
    uint8_t bRowRel = 0;
    uint8_t bTabRel = 0;
    uint8_t bTabNamed = 0;  // the formula text named the table
    uint16_t nCol2 = 0;
    uint16_t nRow2 = 0;
    uint16_t nTab2 = 0;
    uint8_t bColRel2 = 0;
    uint8_t bRowRel2 = 0;
    uint8_t bTabRel2 = 0;
    uint8_t bTabNamed2 = 0;

    TxRefAddress GetRef1() const { return TxRefAddress(nCol, nRow, nTab, bColRel, bRowRel, bTabRel); }
    TxRefAddress GetRef2() const { return TxRefAddress(nCol2, nRow2, nTab2, bColRel2, bRowRel2, bTabRel2); }
    void SetRef1(const TxRefAddress& ref, bool tabNamed);
    void SetRef2(const TxRefAddress& ref, bool tabNamed);
    // Puts the corners in order coordinate by coordinate (smaller value
    // first); the flags stay where they are.
    void Order();

    friend bool operator==(const TxRefData&, const TxRefData&) = default;
};

// One token while code is made or read: the opcode word and the operand area
// side by side, so that the first GetLength () bytes are the token's bytes
// in token code.
class TxFormulaToken {
public:
    TxFormulaToken() { Reset(); }

    // Opcode 0, length 2, operand cleared.
    void Reset();

    uint16_t GetOpCode() const { return TxReadWord(data_); }
    void SetOpCode(uint16_t op) {
        TxWriteWord(data_, op);
        Touch(2);
    }
    // Opcode word plus operand bytes.
    uint16_t GetLength() const { return length_; }
    void SetLength(uint16_t length) {
        length_ = length <= sizeof data_ ? length : uint16_t(sizeof data_);
        used_ = sizeof data_;
    }
    const uint8_t* GetBytes() const { return data_; }
    uint8_t* GetOperand() {
        used_ = sizeof data_;
        return data_ + 2;
    }
    const uint8_t* GetOperand() const { return data_ + 2; }
    // Kind byte of opcodes 0 and 3.
    uint8_t GetKind() const { return data_[TXCODE_OFS_KIND]; }
    bool IsOperand() const { return GetOpCode() == 0; }
    bool IsReference() const {
        return GetOpCode() == 0 && (GetKind() == TXKIND_SINGLEREF || GetKind() == TXKIND_DOUBLEREF);
    }

    // Setters of constants (opcode 0) and the others; each sets the length.
    void SetByte(uint8_t value);
    void SetNumber(double value);
    // False (token unchanged) when the text is longer than 255 characters.
    bool SetString(const String& text);
    bool SetString(const char* text, uint16_t len);
    void SetSingleRef(const TxRefData& ref);
    void SetDoubleRef(const TxRefData& ref);
    void SetRangeName(uint16_t index);
    // Opcode 3 with the name as a text operand; false when it is too long.
    bool SetAddIn(const String& name);
    // Opcode without operand.
    void SetPlain(uint16_t op);

    uint8_t GetByte() const { return data_[3]; }
    double GetNumber() const { return TxReadDouble(data_ + 3); }
    // The text of a text constant or add-in call.
    String GetString() const;
    uint16_t GetNameIndex() const { return TxReadWord(data_ + TXCODE_OFS_NAMEINDEX); }

    // The reference of a reference token; false for other tokens.
    bool GetRef(TxRefData& ref) const;
    // Writes a reference back into a reference token of the same kind (a
    // single reference takes the first corner only); false for other tokens.
    bool PutRef(const TxRefData& ref);

    // Copies the token at pos of a token code of length bytes; false (token
    // reset) when no well-formed token starts there.
    bool Read(const uint8_t* code, uint16_t length, uint16_t pos);

    // The token's size in RPN code: references without flags, an add-in call
    // as its name constant and opcode 3, IF and CHOOSE with their jump block.
    uint16_t GetRPNLength() const;
    // Writes that form (a jump block as 65 zero bytes) to out, which must
    // hold GetRPNLength () bytes; returns the bytes written.
    uint16_t WriteRPN(uint8_t* out) const;

private:
    // Marks the first n bytes as possibly written.
    void Touch(uint16_t n) {
        if (n > used_) used_ = n;
    }

    uint8_t data_[2 + TXTOKEN_OPERANDSIZE];
    uint16_t length_;
    // The bytes past used_ are zero, so that reading a token clears only
    // what an earlier token left.
    uint16_t used_ = sizeof data_;
};

// The jump block of IF and CHOOSE.
struct TxJumpBlock {
    uint8_t nCount = 0;
    uint16_t aPos[TXJUMP_SLOTS] = {};

    // From and to the 65 bytes behind the opcode.
    void Read(const uint8_t* p);
    void Write(uint8_t* p) const;
};

// A formula's code as an owned block of bytes: token code or RPN code.
class TxFormulaCode {
public:
    TxFormulaCode() = default;
    // Copies; when memory runs out the copy is empty.
    TxFormulaCode(const TxFormulaCode& other);
    TxFormulaCode& operator=(const TxFormulaCode& other);
    TxFormulaCode(TxFormulaCode&& other) noexcept;
    TxFormulaCode& operator=(TxFormulaCode&& other) noexcept;
    ~TxFormulaCode() = default;

    const uint8_t* GetData() const { return data_.get(); }
    uint16_t GetLength() const { return length_; }
    bool IsEmpty() const { return length_ == 0; }
    bool operator==(const TxFormulaCode& other) const;

    void Clear();
    // Replaces the content; false (code empty) when len exceeds 2048 or memory
    // runs out.
    bool Assign(const uint8_t* code, uint16_t len);

    // Building token code, as the import filters do. Each appends unless the
    // code would reach 2048 bytes (then false, nothing appended).
    bool Append(const TxFormulaToken& token);
    bool AppendBytes(const uint8_t* bytes, uint16_t len);
    bool AppendOpCode(uint16_t op);
    bool AppendByte(uint8_t value);
    bool AppendNumber(double value);
    bool AppendString(const String& text);
    bool AppendSingleRef(const TxRefData& ref);
    bool AppendDoubleRef(const TxRefData& ref);
    bool AppendRangeName(uint16_t index);
    bool AppendAddIn(const String& name);
    bool AppendEnd() { return AppendOpCode(2); }

    // Size of the token at pos of a token code; 0 when none is well formed
    // there (unknown kind, text without its NUL, bytes missing).
    static uint16_t GetTokenLength(const uint8_t* code, uint16_t length, uint16_t pos);
    // Size of the element at pos of an RPN code, an IF or CHOOSE with its
    // jump block; 0 when none is well formed there.
    static uint16_t GetRPNElementLength(const uint8_t* code, uint16_t length, uint16_t pos);
    // True when the bytes are whole well-formed tokens, shorter than 2048
    // bytes, whose last and only end token closes them.
    static bool IsValidTokenCode(const uint8_t* code, uint16_t length);
    bool IsValidTokenCode() const { return IsValidTokenCode(GetData(), length_); }

private:
    bool Reserve(uint16_t capacity);

    std::unique_ptr<uint8_t[]> data_;
    uint16_t length_ = 0;
    uint16_t capacity_ = 0;
};
