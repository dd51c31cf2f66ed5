// Lists a p-code image as text: one line per instruction with its offset,
// bytes, mnemonic and decoded operands, the source line as a comment before
// the code of each new line, and a label line before every jump target and
// public procedure. The listing ends at the end of the code or at the first
// byte that is no instruction.
#pragma once

#include <cstdint>
#include <vector>

#include "rtools/String.h"

class MDIMAGE;
class ObStream;

class MDDISASSEMBLER {
public:
    explicit MDDISASSEMBLER(const MDIMAGE& image);

    // Decodes the instruction at the current offset and advances; false at
    // the end of the code or at a byte that is no instruction.
    bool NEXT();
    // The next instruction with its comment and label lines (each of those
    // ended by a line end); false at the end.
    bool LINE(String& text);
    // The whole listing, lines ended by the system's line end.
    void DISASSEMBLE(String& text);
    bool DISASSEMBLE(ObStream& stream);

private:
    String Label(uint16_t offset) const;
    String VarText() const;

    const MDIMAGE& image_;
    std::vector<bool> targets_;
    uint32_t offset_ = 0;
    uint32_t at_ = 0;
    uint8_t opcode_ = 0;
    uint16_t a_ = 0;
    uint16_t b_ = 0;
    uint16_t kind_ = 0;  // 1 no operand, 2 one, 3 two
    uint16_t procName_ = 0;
    uint32_t lastLine_ = 0xFFFFFFFF;
};
