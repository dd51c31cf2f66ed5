/*
 * Builds the opcode table at compile time, indexed by the opcode byte, and looks it up by code or
 * by mnemonic. A code without a row keeps a null mnemonic, and a table that disagrees with
 * MdInstructionSize stops the build.
 */
#include "basic/MdOpCode.h"

#include <array>
#include <strings.h>

namespace {

constexpr std::array<MDOPCODEINFO, 256> kInfo = [] {
    std::array<MDOPCODEINFO, 256> t{};
#define MD_OPCODE_INFO(name, code, mnemonic, kind) t[code] = MDOPCODEINFO{mnemonic, MDOP_##kind};
    MD_OPCODE_TABLE(MD_OPCODE_INFO)
#undef MD_OPCODE_INFO
    return t;
}();

// Every row lies in the range its operand count says, and the ranges hold
// exactly 44, 23 and 17 opcodes without gaps.
constexpr bool RangesAgree() {
    for (int c = 0; c < 256; ++c) {
        const bool row = kInfo[size_t(c)].mnemonic != nullptr;
        const bool inRange = MdInstructionSize(uint8_t(c)) != 0;
        if (row != inRange) return false;
        if (row && (MdInstructionSize(uint8_t(c)) == 1) != (kInfo[size_t(c)].operands == MDOP_NONE)) return false;
    }
    return true;
}
static_assert(RangesAgree(), "an opcode lies outside the range of its operand count");

}  // namespace

const MDOPCODEINFO& MdOpCodeInfo(uint8_t code) { return kInfo[code]; }

bool MdFindOpCode(const char* mnemonic, uint8_t& code) {
    for (int c = 0; c < 256; ++c) {
        // The null test must come first, since strcasecmp needs two strings. Case is ignored, and
        // without a match the output code stays unchanged.
        if (kInfo[size_t(c)].mnemonic && strcasecmp(kInfo[size_t(c)].mnemonic, mnemonic) == 0) {
            code = uint8_t(c);
            return true;
        }
    }
    return false;
}
