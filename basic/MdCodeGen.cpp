#include "basic/MdCodeGen.h"

#include "basic/MdOpCode.h"
#include "basic/MdParser.h"

namespace {

constexpr uint32_t kMaxCode = 0xFF00;

void Report(uint16_t code, const char* text) {
    if (MDPARSER* context = MDPARSER::GetActive()) context->CERROR(code, String(text), context->startColumn);
}

}  // namespace

MDBUFFER::MDBUFFER(uint16_t step) : step_(uint16_t(step < 16 ? 16 : (step + 15) / 16 * 16)) {}

bool MDBUFFER::GROW(uint16_t n) {
    if (n == 0 || uint32_t(Used()) + n <= capacity_) return true;
    if (step_ == 0) return false;
    const uint32_t extra = (uint32_t(n) + step_ - 1) / step_ * step_;
    if (capacity_ + extra > kMaxCode) {
        Report(978, "");
        step_ = 0;
        bytes_.clear();
        bytes_.shrink_to_fit();
        capacity_ = 0;
        return false;
    }
    capacity_ = uint16_t(capacity_ + extra);
    bytes_.reserve(capacity_);
    return true;
}

bool MDBUFFER::PutByte(uint8_t b) {
    if (!GROW(1)) return false;
    bytes_.push_back(b);
    return true;
}

bool MDBUFFER::PutWord(uint16_t w) {
    if (!GROW(2)) return false;
    bytes_.push_back(uint8_t(w & 0xFF));
    bytes_.push_back(uint8_t(w >> 8));
    return true;
}

bool MDBUFFER::PutText(const String& text) {
    return PutBytes(reinterpret_cast<const uint8_t*>(text.GetStr()), text.Len()) && PutByte(0);
}

bool MDBUFFER::PutBytes(const uint8_t* bytes, uint16_t count) {
    if (!GROW(count)) return false;
    bytes_.insert(bytes_.end(), bytes, bytes + count);
    return true;
}

void MDBUFFER::ALIGN(uint16_t a) {
    if (a == 0) return;
    while (Used() % a && PutByte(0)) {
    }
}

void MDBUFFER::PATCH(uint16_t offset, uint16_t value) {
    if (uint32_t(offset) + 2 > Used()) return;
    bytes_[offset] = uint8_t(value & 0xFF);
    bytes_[offset + 1] = uint8_t(value >> 8);
}

void MDBUFFER::CHAIN(uint16_t head) {
    if (head == 0 || bytes_.empty()) return;
    const uint16_t target = Used();
    for (uint16_t at = head;;) {
        if (uint32_t(at) + 2 > Used()) {
            Report(51, "BACKCHAIN");
            return;
        }
        const uint16_t link = Word(at);
        if (link >= Used()) {
            Report(51, "BACKCHAIN");
            return;
        }
        PATCH(at, target);
        if (link == 0) return;
        at = link;
    }
}

std::vector<uint8_t> MDBUFFER::Take() {
    std::vector<uint8_t> code;
    code.swap(bytes_);
    capacity_ = 0;
    return code;
}

void MDCODEGEN::SETSTMNT() {
    if (MDPARSER* context = MDPARSER::GetActive()) {
        markLine_ = context->line;
        markColumn_ = context->startColumn;
        markPending_ = true;
    }
}

void MDCODEGEN::EMITSTMNT() {
    if (!markPending_) return;
    markPending_ = false;
    GEN(MD_STMNT, markLine_, markColumn_);
}

uint16_t MDCODEGEN::GEN(uint8_t opcode) {
    EMITSTMNT();
    buffer_.PutByte(opcode);
    return buffer_.Used();
}

uint16_t MDCODEGEN::GEN(uint8_t opcode, uint16_t a) {
    EMITSTMNT();
    buffer_.PutByte(opcode);
    const uint16_t at = buffer_.Used();
    buffer_.PutWord(a);
    return at;
}

uint16_t MDCODEGEN::GEN(uint8_t opcode, uint16_t a, uint16_t b) {
    EMITSTMNT();
    buffer_.PutByte(opcode);
    const uint16_t at = buffer_.Used();
    buffer_.PutWord(a);
    buffer_.PutWord(b);
    return at;
}
