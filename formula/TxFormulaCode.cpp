/*
 * Encodes formulas as a packed byte sequence and measures, checks and converts its elements. Each
 * token is an opcode word followed by an operand that depends on the opcode; opcode 0 carries a
 * constant or reference whose kind byte tells its layout. TxFormulaToken builds or reads one token
 * in a fixed buffer, and TxFormulaCode appends such tokens to a growing heap block. WriteRPN turns
 * a token into a second form, in which references lose their flags and opcodes 5 and 6 gain a jump
 * block. The two forms need different walkers: GetTokenLength for the first, GetRPNElementLength
 * for the second.
 */
#include "formula/TxFormulaCode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

void TxWriteDouble(uint8_t* p, double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i, bits >>= 8) p[i] = uint8_t(bits);
}

// --- TxRefData ---

void TxRefData::SetRef1(const TxRefAddress& ref, bool tabNamed) {
    nCol = ref.GetCol();
    nRow = ref.GetRow();
    nTab = ref.GetTab();
    bColRel = ref.IsColRel();
    bRowRel = ref.IsRowRel();
    bTabRel = ref.IsTabRel();
    bTabNamed = tabNamed;
}

void TxRefData::SetRef2(const TxRefAddress& ref, bool tabNamed) {
    nCol2 = ref.GetCol();
    nRow2 = ref.GetRow();
    nTab2 = ref.GetTab();
    bColRel2 = ref.IsColRel();
    bRowRel2 = ref.IsRowRel();
    bTabRel2 = ref.IsTabRel();
    bTabNamed2 = tabNamed;
}

// Each axis is ordered on its own, so the result may have corners that neither reference named:
// columns 3 and 1 with rows 2 and 7 become columns 1 to 3, rows 2 to 7.
void TxRefData::Order() {
    if (nCol > nCol2) std::swap(nCol, nCol2);
    if (nRow > nRow2) std::swap(nRow, nRow2);
    if (nTab > nTab2) std::swap(nTab, nTab2);
}

// --- TxFormulaToken ---

void TxFormulaToken::Reset() {
    std::memset(data_, 0, used_);
    used_ = 0;
    length_ = TXTOKEN_LEN_PLAIN;
}

void TxFormulaToken::SetPlain(uint16_t op) {
    SetOpCode(op);
    length_ = TXTOKEN_LEN_PLAIN;
    Touch(length_);
}

void TxFormulaToken::SetByte(uint8_t value) {
    SetOpCode(0);
    data_[TXCODE_OFS_KIND] = TXKIND_BYTE;
    data_[3] = value;
    length_ = TXTOKEN_LEN_BYTE;
    Touch(length_);
}

void TxFormulaToken::SetNumber(double value) {
    SetOpCode(0);
    data_[TXCODE_OFS_KIND] = TXKIND_NUMBER;
    TxWriteDouble(data_ + 3, value);
    length_ = TXTOKEN_LEN_NUMBER;
    Touch(length_);
}

bool TxFormulaToken::SetString(const char* text, uint16_t len) {
    // Tested before anything is written, so a text that is too long leaves the token unchanged.
    if (len > TXTOKEN_MAXTEXT) return false;
    SetOpCode(0);
    data_[TXCODE_OFS_KIND] = TXKIND_STRING;
    // The stored length counts the NUL. "AB" is stored as 3 and makes a token of 8 bytes: opcode
    // word, kind byte, length word, two characters and NUL.
    TxWriteWord(data_ + TXCODE_OFS_TEXTLEN, uint16_t(len + 1));
    if (len != 0) std::memcpy(data_ + TXCODE_OFS_TEXT, text, len);
    data_[TXCODE_OFS_TEXT + len] = 0;
    length_ = uint16_t(TXTOKEN_LEN_STRINGBASE + len + 1);
    Touch(length_);
    return true;
}

bool TxFormulaToken::SetString(const String& text) { return SetString(text.GetStr(), text.Len()); }

bool TxFormulaToken::SetAddIn(const String& name) {
    if (!SetString(name)) return false;
    // Has to follow SetString, which sets opcode 0. The operand keeps the layout of a text
    // constant.
    SetOpCode(3);
    return true;
}

void TxFormulaToken::SetSingleRef(const TxRefData& ref) {
    SetOpCode(0);
    uint8_t* p = data_;
    p[TXCODE_OFS_KIND] = TXKIND_SINGLEREF;
    TxWriteWord(p + TXCODE_OFS_COL, ref.nCol);
    TxWriteWord(p + TXCODE_OFS_ROW, ref.nRow);
    TxWriteWord(p + TXCODE_OFS_TAB, ref.nTab);
    // The flags come last so that the RPN form can drop them by copying a shorter length.
    uint8_t* f = p + TXCODE_OFS_SINGLEFLAGS;
    f[0] = ref.bColRel;
    f[1] = ref.bRowRel;
    f[2] = ref.bTabRel;
    f[3] = ref.bTabNamed;
    length_ = TXTOKEN_LEN_SINGLEREF;
    Touch(length_);
}

void TxFormulaToken::SetDoubleRef(const TxRefData& ref) {
    SetOpCode(0);
    uint8_t* p = data_;
    p[TXCODE_OFS_KIND] = TXKIND_DOUBLEREF;
    TxWriteWord(p + TXCODE_OFS_COL, ref.nCol);
    TxWriteWord(p + TXCODE_OFS_ROW, ref.nRow);
    TxWriteWord(p + TXCODE_OFS_TAB, ref.nTab);
    TxWriteWord(p + TXCODE_OFS_COL2, ref.nCol2);
    TxWriteWord(p + TXCODE_OFS_ROW2, ref.nRow2);
    TxWriteWord(p + TXCODE_OFS_TAB2, ref.nTab2);
    // The order differs from the single reference: the relative flags of both corners come first,
    // then the two tab-named flags. GetRef must read them in the same order.
    uint8_t* f = p + TXCODE_OFS_DOUBLEFLAGS;
    f[0] = ref.bColRel;
    f[1] = ref.bRowRel;
    f[2] = ref.bTabRel;
    f[3] = ref.bColRel2;
    f[4] = ref.bRowRel2;
    f[5] = ref.bTabRel2;
    f[6] = ref.bTabNamed;
    f[7] = ref.bTabNamed2;
    length_ = TXTOKEN_LEN_DOUBLEREF;
    Touch(length_);
}

void TxFormulaToken::SetRangeName(uint16_t index) {
    SetOpCode(4);
    TxWriteWord(data_ + TXCODE_OFS_NAMEINDEX, index);
    length_ = TXTOKEN_LEN_NAME;
    Touch(length_);
}

String TxFormulaToken::GetString() const {
    uint16_t op = GetOpCode();
    if ((op != 0 && op != 3) || GetKind() != TXKIND_STRING) return String();
    uint16_t n = TxReadWord(data_ + TXCODE_OFS_TEXTLEN);
    // A length of 0 would make n - 1 below wrap to a huge limit, and one beyond the operand would
    // read past the buffer.
    if (n == 0 || n > TXTOKEN_OPERANDSIZE - 3) return String();
    const char* text = reinterpret_cast<const char*>(data_ + TXCODE_OFS_TEXT);
    return String(text, uint16_t(strnlen(text, n - 1)));
}

// A single reference comes back as a range of one cell, with the second corner's position equal to
// the first. ref may be overwritten even when the result is false, so it must not be used then.
bool TxFormulaToken::GetRef(TxRefData& ref) const {
    if (GetOpCode() != 0) return false;
    const uint8_t* p = data_;
    ref = TxRefData();
    ref.nCol = TxReadWord(p + TXCODE_OFS_COL);
    ref.nRow = TxReadWord(p + TXCODE_OFS_ROW);
    ref.nTab = TxReadWord(p + TXCODE_OFS_TAB);
    if (GetKind() == TXKIND_SINGLEREF) {
        const uint8_t* f = p + TXCODE_OFS_SINGLEFLAGS;
        ref.bColRel = f[0];
        ref.bRowRel = f[1];
        ref.bTabRel = f[2];
        ref.bTabNamed = f[3];
        ref.nCol2 = ref.nCol;
        ref.nRow2 = ref.nRow;
        ref.nTab2 = ref.nTab;
        return true;
    }
    if (GetKind() == TXKIND_DOUBLEREF) {
        ref.nCol2 = TxReadWord(p + TXCODE_OFS_COL2);
        ref.nRow2 = TxReadWord(p + TXCODE_OFS_ROW2);
        ref.nTab2 = TxReadWord(p + TXCODE_OFS_TAB2);
        const uint8_t* f = p + TXCODE_OFS_DOUBLEFLAGS;
        ref.bColRel = f[0];
        ref.bRowRel = f[1];
        ref.bTabRel = f[2];
        ref.bColRel2 = f[3];
        ref.bRowRel2 = f[4];
        ref.bTabRel2 = f[5];
        ref.bTabNamed = f[6];
        ref.bTabNamed2 = f[7];
        return true;
    }
    return false;
}

// Keeps the token's kind: a range put into a single reference stores its first corner only.
bool TxFormulaToken::PutRef(const TxRefData& ref) {
    if (GetOpCode() != 0) return false;
    if (GetKind() == TXKIND_SINGLEREF)
        SetSingleRef(ref);
    else if (GetKind() == TXKIND_DOUBLEREF)
        SetDoubleRef(ref);
    else
        return false;
    return true;
}

// Takes over the token at pos. When it is malformed or too long for the buffer, the token is
// reset, not left at its old value.
bool TxFormulaToken::Read(const uint8_t* code, uint16_t length, uint16_t pos) {
    uint16_t n = TxFormulaCode::GetTokenLength(code, length, pos);
    if (n == 0 || n > sizeof data_) {
        Reset();
        return false;
    }
    // Zeroes what a longer previous token left behind the new one.
    if (used_ > n) std::memset(data_ + n, 0, used_ - n);
    std::memcpy(data_, code + pos, n);
    length_ = n;
    used_ = n;
    return true;
}

// Must agree with WriteRPN, which writes this many bytes without checking the room in out. A
// single reference shrinks from 13 bytes to 9 and a double one from 23 to 15.
uint16_t TxFormulaToken::GetRPNLength() const {
    switch (GetOpCode()) {
    case 0:
        if (GetKind() == TXKIND_SINGLEREF) return TXRPN_LEN_SINGLEREF;
        if (GetKind() == TXKIND_DOUBLEREF) return TXRPN_LEN_DOUBLEREF;
        return length_;
    case 3:
        return uint16_t(length_ + 2);
    case 5:
    case 6:
        return TXTOKEN_LEN_PLAIN + TXJUMP_BLOCKSIZE;
    default:
        return TXTOKEN_LEN_PLAIN;
    }
}

uint16_t TxFormulaToken::WriteRPN(uint8_t* out) const {
    uint16_t op = GetOpCode();
    switch (op) {
    case 0:
        if (IsReference()) {
            uint16_t n = GetRPNLength();
            std::memcpy(out, data_, n);
            return n;
        }
        std::memcpy(out, data_, length_);
        return length_;
    case 3:
        // The name as a text constant, then the call without operand.
        TxWriteWord(out, 0);
        // For the name "AB" the token has 8 bytes: word 0, the 6 operand bytes and then word 3 at
        // offset 8 make 10.
        std::memcpy(out + 2, data_ + 2, length_ - 2u);
        TxWriteWord(out + length_, 3);
        return uint16_t(length_ + 2);
    case 5:
    case 6:
        TxWriteWord(out, op);
        // Reserves the jump block with a count and positions of 0.
        std::memset(out + 2, 0, TXJUMP_BLOCKSIZE);
        return TXTOKEN_LEN_PLAIN + TXJUMP_BLOCKSIZE;
    default:
        TxWriteWord(out, op);
        return TXTOKEN_LEN_PLAIN;
    }
}

// --- TxJumpBlock ---

void TxJumpBlock::Read(const uint8_t* p) {
    nCount = p[0];
    for (uint16_t i = 0; i < TXJUMP_SLOTS; ++i) aPos[i] = TxReadWord(p + 1 + 2 * i);
}

void TxJumpBlock::Write(uint8_t* p) const {
    p[0] = nCount;
    for (uint16_t i = 0; i < TXJUMP_SLOTS; ++i) TxWriteWord(p + 1 + 2 * i, aPos[i]);
}

// --- TxFormulaCode ---

TxFormulaCode::TxFormulaCode(const TxFormulaCode& other) { Assign(other.GetData(), other.length_); }

TxFormulaCode& TxFormulaCode::operator=(const TxFormulaCode& other) {
    if (this != &other) {
        // Copying first and then moving leaves the work to the other two members; a failed copy
        // makes this code empty too.
        TxFormulaCode copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TxFormulaCode::TxFormulaCode(TxFormulaCode&& other) noexcept
    : data_(std::move(other.data_)), length_(other.length_), capacity_(other.capacity_) {
    other.length_ = other.capacity_ = 0;
}

TxFormulaCode& TxFormulaCode::operator=(TxFormulaCode&& other) noexcept {
    data_ = std::move(other.data_);
    length_ = other.length_;
    capacity_ = other.capacity_;
    other.length_ = other.capacity_ = 0;
    return *this;
}

bool TxFormulaCode::operator==(const TxFormulaCode& other) const {
    return length_ == other.length_ && (length_ == 0 || std::memcmp(GetData(), other.GetData(), length_) == 0);
}

void TxFormulaCode::Clear() {
    data_.reset();
    length_ = capacity_ = 0;
}

// Changes the capacity, never the length, and keeps the old block when allocation fails. From an
// empty code a request for 2 bytes gets 32, as long as TXCODE_MAXLEN allows it; growing ahead
// spares a new block for each token.
bool TxFormulaCode::Reserve(uint16_t capacity) {
    if (capacity <= capacity_) return true;
    uint16_t grown = std::max<uint16_t>(capacity, std::min<uint16_t>(TXCODE_MAXLEN, uint16_t(capacity_ * 2 + 32)));
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[grown]);
    if (!block) return false;
    if (length_ != 0) std::memcpy(block.get(), data_.get(), length_);
    data_ = std::move(block);
    capacity_ = grown;
    return true;
}

bool TxFormulaCode::Assign(const uint8_t* code, uint16_t len) {
    // Clearing first means that code must not point into this object's own block, and that a
    // failure leaves it empty.
    Clear();
    if (len == 0) return true;
    if (code == nullptr || len > TXCODE_MAXLEN || !Reserve(len)) return false;
    std::memcpy(data_.get(), code, len);
    length_ = len;
    return true;
}

// The total must stay below TXCODE_MAXLEN; on failure the existing code is unchanged. bytes must
// not point into this code, since Reserve may replace the block before the copy.
bool TxFormulaCode::AppendBytes(const uint8_t* bytes, uint16_t len) {
    if (uint32_t(length_) + len >= TXCODE_MAXLEN || !Reserve(uint16_t(length_ + len))) return false;
    if (len != 0) std::memcpy(data_.get() + length_, bytes, len);
    length_ = uint16_t(length_ + len);
    return true;
}

bool TxFormulaCode::Append(const TxFormulaToken& token) { return AppendBytes(token.GetBytes(), token.GetLength()); }

// Meant for opcodes without an operand: after a bare 0, 3 or 4, GetTokenLength would take the
// following bytes for the operand.
bool TxFormulaCode::AppendOpCode(uint16_t op) {
    uint8_t b[2];
    TxWriteWord(b, op);
    return AppendBytes(b, 2);
}

bool TxFormulaCode::AppendByte(uint8_t value) {
    TxFormulaToken t;
    t.SetByte(value);
    return Append(t);
}

bool TxFormulaCode::AppendNumber(double value) {
    TxFormulaToken t;
    t.SetNumber(value);
    return Append(t);
}

bool TxFormulaCode::AppendString(const String& text) {
    TxFormulaToken t;
    return t.SetString(text) && Append(t);
}

bool TxFormulaCode::AppendSingleRef(const TxRefData& ref) {
    TxFormulaToken t;
    t.SetSingleRef(ref);
    return Append(t);
}

bool TxFormulaCode::AppendDoubleRef(const TxRefData& ref) {
    TxFormulaToken t;
    t.SetDoubleRef(ref);
    return Append(t);
}

bool TxFormulaCode::AppendRangeName(uint16_t index) {
    TxFormulaToken t;
    t.SetRangeName(index);
    return Append(t);
}

bool TxFormulaCode::AppendAddIn(const String& name) {
    TxFormulaToken t;
    return t.SetAddIn(name) && Append(t);
}

namespace {

// Operand bytes (kind byte included) of a constant at p with avail bytes
// behind the opcode word; 0 when malformed. rpn drops the reference flags.
uint16_t ConstantOperandLength(const uint8_t* p, uint32_t avail, bool rpn) {
    if (avail < 1) return 0;
    uint32_t n;
    switch (p[0]) {
    case TXKIND_BYTE:
        n = 2;
        break;
    case TXKIND_NUMBER:
        n = 9;
        break;
    case TXKIND_STRING: {
        if (avail < 3) return 0;
        uint16_t textLen = TxReadWord(p + 1);
        // The length counts the NUL, which must be there.
        if (textLen == 0 || uint32_t(3) + textLen > avail || p[2 + textLen] != 0) return 0;
        n = 3u + textLen;
        break;
    }
    case TXKIND_SINGLEREF:
        // The kind byte and three words make 7; the four flags make it 11. A double reference has
        // six words and eight flags: 13 or 21.
        n = rpn ? 7 : 11;
        break;
    case TXKIND_DOUBLEREF:
        n = rpn ? 13 : 21;
        break;
    default:
        return 0;
    }
    return n <= avail ? uint16_t(n) : 0;
}

}  // namespace

// 0 means failure, since a valid token has at least its opcode word. An opcode not listed here
// counts as a plain word; whether it exists is not checked.
uint16_t TxFormulaCode::GetTokenLength(const uint8_t* code, uint16_t length, uint16_t pos) {
    if (code == nullptr || uint32_t(pos) + 2 > length) return 0;
    uint32_t avail = uint32_t(length) - pos - 2;
    uint16_t op = TxReadWord(code + pos);
    const uint8_t* operand = code + pos + 2;
    switch (op) {
    case 0: {
        uint16_t n = ConstantOperandLength(operand, avail, false);
        return n ? uint16_t(n + 2) : 0;
    }
    case 3: {
        if (avail < 1 || operand[0] != TXKIND_STRING) return 0;
        uint16_t n = ConstantOperandLength(operand, avail, false);
        return n ? uint16_t(n + 2) : 0;
    }
    case 4:
        return avail >= 2 ? TXTOKEN_LEN_NAME : 0;
    default:
        return TXTOKEN_LEN_PLAIN;
    }
}

uint16_t TxFormulaCode::GetRPNElementLength(const uint8_t* code, uint16_t length, uint16_t pos) {
    if (code == nullptr || uint32_t(pos) + 2 > length) return 0;
    uint32_t avail = uint32_t(length) - pos - 2;
    uint16_t op = TxReadWord(code + pos);
    switch (op) {
    case 0: {
        uint16_t n = ConstantOperandLength(code + pos + 2, avail, true);
        return n ? uint16_t(n + 2) : 0;
    }
    case 5:
    case 6:
        return avail >= TXJUMP_BLOCKSIZE ? uint16_t(TXTOKEN_LEN_PLAIN + TXJUMP_BLOCKSIZE) : 0;
    // Opcode 3 falls in here as well, because WriteRPN has put its name in front as a separate
    // text constant.
    default:
        return TXTOKEN_LEN_PLAIN;
    }
}

// Accepts code only if its tokens join without gaps and opcode 2 appears once, at the very end. A
// byte constant and opcode 2 take 4 + 2 bytes: length 6 passes, a seventh byte fails.
bool TxFormulaCode::IsValidTokenCode(const uint8_t* code, uint16_t length) {
    if (code == nullptr || length < 2 || length >= TXCODE_MAXLEN) return false;
    uint16_t pos = 0;
    while (pos < length) {
        uint16_t n = GetTokenLength(code, length, pos);
        if (n == 0) return false;
        if (TxReadWord(code + pos) == 2) return pos + n == length;
        // Each step is at least 2 bytes and never goes past length, so the loop ends and pos
        // cannot wrap.
        pos = uint16_t(pos + n);
    }
    return false;
}
