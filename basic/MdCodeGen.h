// The compiler's code buffer (MDBUFFER: growing in steps, never beyond
// 0xFF00 bytes, with forward-reference chains threaded through the operands
// of jumps whose target is not known yet) and the code generator (MDCODEGEN:
// instructions with the statement marker that ties them to the source).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/String.h"

class MDIMAGE;
class MDPARSER;
struct MDSYMDEF;
class MDSYMPOOL;

class MDBUFFER {
public:
    explicit MDBUFFER(uint16_t step = 1024);

    // Room for n more bytes; beyond 0xFF00 bytes error 978 and the buffer
    // is dropped.
    bool GROW(uint16_t n);
    bool PutByte(uint8_t b);
    bool PutWord(uint16_t w);
    bool PutText(const String& text);
    bool PutBytes(const uint8_t* bytes, uint16_t count);
    void ALIGN(uint16_t a);
    void PATCH(uint16_t offset, uint16_t value);
    void PatchByte(uint16_t offset, uint8_t value) {
        if (offset < Used()) bytes_[offset] = value;
    }
    // Every operand of the chain gets the current end of the code.
    void CHAIN(uint16_t head);

    uint16_t Used() const { return uint16_t(bytes_.size()); }
    uint16_t Capacity() const { return capacity_; }
    const uint8_t* Data() const { return bytes_.data(); }
    uint16_t Word(uint16_t offset) const { return uint16_t(bytes_[offset] | (bytes_[offset + 1] << 8)); }
    // The code, leaving the buffer empty.
    std::vector<uint8_t> Take();

private:
    std::vector<uint8_t> bytes_;
    uint16_t capacity_ = 0;
    uint16_t step_;
};

class MDCODEGEN {
public:
    MDCODEGEN() : buffer_(1024) {}

    // The statement starting at the context's current symbol gets a marker
    // before its first instruction.
    void SETSTMNT();
    void SETSTMNT(uint16_t line, uint16_t column);
    void EMITSTMNT();
    // The offset of the instruction's first operand (behind it for none).
    uint16_t GEN(uint8_t opcode);
    uint16_t GEN(uint8_t opcode, uint16_t a);
    uint16_t GEN(uint8_t opcode, uint16_t a, uint16_t b);

    MDBUFFER& GetBuffer() { return buffer_; }
    // The image of the compiled module: the public procedures, the symbol
    // pools, the code (taken from the buffer) and the image strings; null
    // with error 7 when the image cannot be filled.
    std::unique_ptr<MDIMAGE> SAVE(MDPARSER& context);

private:
    MDBUFFER buffer_;
    uint16_t markLine_ = 0, markColumn_ = 0;
    bool markPending_ = false;
};
