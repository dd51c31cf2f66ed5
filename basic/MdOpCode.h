// The p-code instruction set of the BASIC run time: one table from which the
// opcode enum, the mnemonics of the disassembler and the assembler, the
// operand kinds that the image's verifier checks, and the interpreter's
// dispatch table follow. A new opcode is one line here.
//
// Encoding (little-endian): an opcode byte, then 0, 1 or 2 operands of 16
// bits; the count follows from the range of the byte:
//   0x00..0x2B  no operand    (1 byte)
//   0x40..0x56  one operand   (3 bytes)
//   0x80..0x90  two operands  (5 bytes)
// Every other byte is no instruction.
//
// Operand kinds (MDOPERANDS): what the operands are, for the disassembler's
// text and for the verifier (string numbers must lie in the string table,
// code offsets on an instruction of the code).
//   STR     a: string number
//   DEC     a: a number (CONST signed)
//   TYPE    a: data type
//   LABEL   a: code offset
//   RETURN  a: 0 or code offset
//   RESUME  a: 0 (statement), 1 (next instruction) or code offset
//   CLOSE   a: 0 all channels, 1 the selected one
//   CHAR    a: character (low byte)
//   VAR     a: scope<<13 | copy-on-write 0x1000 | symbol; b: wanted type | 0x2000 array
//   CASEIS  a: comparison opcode, b: code offset
//   LINE    a: source line, b: column
//   OPEN    a: access and share bits, b: mode bits
//   CREATE  a: string number (variable), b: string number (class)
//   MEMBER  a: string number (member), b: member kind
//   WORDS   a, b: two words
#pragma once

#include <cstdint>

// X(enum, code, mnemonic, operand kind)
#define MD_OPCODE_TABLE(X)                                                     \
    /* no operand */                                                           \
    X(NOP, 0x00, "NOP", NONE)         /* nothing */                            \
    X(EXP, 0x01, "EXP", NONE)         /* S[-2] := S[-2] ^ S[-1] */             \
    X(MUL, 0x02, "MUL", NONE)         /* S[-2] := S[-2] * S[-1] */             \
    X(DIV, 0x03, "DIV", NONE)         /* S[-2] := S[-2] / S[-1] */             \
    X(MOD, 0x04, "MOD", NONE)         /* S[-2] := S[-2] Mod S[-1] */           \
    X(PLUS, 0x05, "PLUS", NONE)       /* S[-2] := S[-2] + S[-1] */             \
    X(MINUS, 0x06, "MINUS", NONE)     /* S[-2] := S[-2] - S[-1] */             \
    X(NEG, 0x07, "NEG", NONE)         /* S[-1] := -S[-1] */                    \
    X(EQ, 0x08, "EQ", NONE)           /* S[-2] := S[-2] = S[-1] */             \
    X(NE, 0x09, "NE", NONE)                                                    \
    X(LT, 0x0A, "LT", NONE)                                                    \
    X(GT, 0x0B, "GT", NONE)                                                    \
    X(LE, 0x0C, "LE", NONE)                                                    \
    X(GE, 0x0D, "GE", NONE)                                                    \
    X(IDIV, 0x0E, "IDIV", NONE)       /* S[-2] := S[-2] \ S[-1] */             \
    X(AND, 0x0F, "AND", NONE)                                                  \
    X(OR, 0x10, "OR", NONE)                                                    \
    X(XOR, 0x11, "XOR", NONE)                                                  \
    X(EQV, 0x12, "EQV", NONE)                                                  \
    X(IMP, 0x13, "IMP", NONE)                                                  \
    X(NOT, 0x14, "NOT", NONE)         /* S[-1] := Not S[-1] */                 \
    X(CAT, 0x15, "CAT", NONE)         /* S[-2] := S[-2] & S[-1] */             \
    X(LIKE, 0x16, "LIKE", NONE)       /* not offered: fatal 73 */              \
    X(IS, 0x17, "IS", NONE)           /* not offered: fatal 73 */              \
    X(BASED, 0x18, "BASED", NONE)     /* n := n + base; push base */           \
    X(ARGC, 0x19, "ARGC", NONE)       /* open an argument list */              \
    X(ARGC0, 0x1A, "ARGC0", NONE)     /* open a level without list */          \
    X(ARGV, 0x1B, "ARGV", NONE)       /* append pop() to the list */           \
    X(STOP, 0x1C, "STOP", NONE)       /* every frame stops */                  \
    X(INITFOR, 0x1D, "INITFOR", NONE) /* pop step, end, start, var */          \
    X(NEXT, 0x1E, "NEXT", NONE)       /* var := var + step */                  \
    X(ENDCASE, 0x1F, "ENDCASE", NONE) /* not offered: fatal 73 */              \
    X(STDERR, 0x20, "STDERR", NONE)   /* errors stop the program */            \
    X(NOERROR, 0x21, "NOERROR", NONE) /* errors are ignored */                 \
    X(LEAVE, 0x22, "LEAVE", NONE)     /* the procedure ends */                 \
    X(CHANNEL, 0x23, "CHANNEL", NONE) /* select channel pop() */               \
    X(PRINT, 0x24, "PRINT", NONE)                                              \
    X(PRINTF, 0x25, "PRINTF", NONE)                                            \
    X(WRITE, 0x26, "WRITE", NONE)                                              \
    X(RENAME, 0x27, "RENAME", NONE)   /* not offered: fatal 73 */              \
    X(PROMPT, 0x28, "PROMPT", NONE)                                            \
    X(RESTART, 0x29, "RESTART", NONE)                                          \
    X(EMPTY, 0x2A, "EMPTY", NONE)     /* push Empty */                         \
    X(STDIO, 0x2B, "STDIO", NONE)     /* select the console */                 \
    /* one operand */                                                          \
    X(NUMBER, 0x40, "NUMBER", STR)    /* push Double(string a) */              \
    X(STRING, 0x41, "STRING", STR)    /* push string a */                      \
    X(CONST, 0x42, "CONST", DEC)      /* push Integer(a) */                    \
    X(ARGN, 0x43, "ARGN", STR)        /* not offered: fatal 73 */              \
    X(PAD, 0x44, "PAD", DEC)          /* S[-1] cut or padded to a */           \
    X(CVT, 0x45, "CVT", TYPE)         /* S[-1] converted to type a */          \
    X(TYPE, 0x46, "TYPE", TYPE)       /* result type of the next call */       \
    X(CALL, 0x47, "CALL", STR)        /* push the result of a() */             \
    X(CALLC, 0x48, "CALL.C", STR)     /* not offered: fatal 73 */              \
    X(JUMP, 0x49, "JUMP", LABEL)                                               \
    X(JUMPT, 0x4A, "JUMP.T", LABEL)                                            \
    X(JUMPF, 0x4B, "JUMP.F", LABEL)                                            \
    X(ONJUMP, 0x4C, "ONJUMP", DEC)    /* a JUMPs follow */                     \
    X(GOSUB, 0x4D, "GOSUB", LABEL)                                             \
    X(RETURN, 0x4E, "RETURN", RETURN)                                          \
    X(TESTFOR, 0x4F, "TESTFOR", LABEL)                                         \
    X(CASETO, 0x50, "CASETO", LABEL)  /* not offered: fatal 73 */              \
    X(ERRHDL, 0x51, "ERRHDL", LABEL)                                           \
    X(RESUME, 0x52, "RESUME", RESUME)                                          \
    X(CLOSE, 0x53, "CLOSE", CLOSE)                                             \
    X(PRCHAR, 0x54, "PRCHAR", CHAR)                                            \
    X(CLASS, 0x55, "CLASS", STR)                                               \
    X(OBJECT, 0x56, "OBJECT", STR)                                             \
    /* two operands */                                                         \
    X(LOAD, 0x80, "LOAD", VAR)        /* push the variable itself */           \
    X(STORE, 0x81, "STORE", VAR)      /* var := pop() */                       \
    X(SET, 0x82, "SET", VAR)          /* var := pop() (objects) */             \
    X(DIM, 0x83, "DIM", VAR)                                                   \
    X(REDIM, 0x84, "REDIM", VAR)      /* not offered: fatal 73 */              \
    X(REDIMP, 0x85, "REDIMP", VAR)    /* not offered: fatal 73 */              \
    X(ERASE, 0x86, "ERASE", VAR)      /* not offered: fatal 73 */              \
    X(GLOBAL, 0x87, "GLOBAL", WORDS)  /* nothing */                            \
    X(INPUT, 0x88, "INPUT", VAR)                                               \
    X(LINPUT, 0x89, "LINPUT", VAR)                                             \
    X(CASEIS, 0x8A, "CASEIS", CASEIS) /* not offered: fatal 73 */              \
    X(STMNT, 0x8B, "STMNT", LINE)                                              \
    X(BRKPT, 0x8C, "BRKPT", LINE)                                              \
    X(OPEN, 0x8D, "OPEN", OPEN)                                                \
    X(CREATE, 0x8E, "CREATE", CREATE)                                          \
    X(GET, 0x8F, "GET", MEMBER)                                                \
    X(PUT, 0x90, "PUT", MEMBER)

enum MDOPCODE : uint8_t {
#define MD_OPCODE_ENUM(name, code, mnemonic, kind) MD_##name = code,
    MD_OPCODE_TABLE(MD_OPCODE_ENUM)
#undef MD_OPCODE_ENUM
};

enum MDOPERANDS : uint8_t { MDOP_NONE, MDOP_STR, MDOP_DEC, MDOP_TYPE, MDOP_LABEL, MDOP_RETURN, MDOP_RESUME, MDOP_CLOSE,
                            MDOP_CHAR, MDOP_VAR, MDOP_CASEIS, MDOP_LINE, MDOP_OPEN, MDOP_CREATE, MDOP_MEMBER, MDOP_WORDS };

struct MDOPCODEINFO {
    const char* mnemonic = nullptr;  // null: the byte is no instruction
    MDOPERANDS operands = MDOP_NONE;
};

// Bytes of the instruction that starts with the byte; 0 when it is none.
constexpr uint16_t MdInstructionSize(uint8_t code) {
    if (code <= 0x2B) return 1;
    if (code >= 0x40 && code <= 0x56) return 3;
    if (code >= 0x80 && code <= 0x90) return 5;
    return 0;
}

// The row of every byte value (mnemonic null for the bytes that are none).
const MDOPCODEINFO& MdOpCodeInfo(uint8_t code);
// The opcode of a mnemonic (case-insensitive); false when none has it.
bool MdFindOpCode(const char* mnemonic, uint8_t& code);

// Variable references (first operand of the VAR kind).
enum MDSCOPE : uint16_t { MDSCOPE_GLOBAL = 0, MDSCOPE_MODULE = 1, MDSCOPE_LOCAL = 2, MDSCOPE_PARAM = 3, MDSCOPE_ELEMENT = 4 };
constexpr uint16_t MD_VAR_BYVAL = 0x1000;
constexpr uint16_t MD_VAR_ARRAY = 0x2000;
constexpr uint16_t MdVarScope(uint16_t ref) { return uint16_t(ref >> 13); }
constexpr uint16_t MdVarSymbol(uint16_t ref) { return uint16_t(ref & 0x0FFF); }
constexpr uint16_t MdVarRef(uint16_t scope, uint16_t symbol, bool byVal = false) {
    return uint16_t((scope << 13) | (byVal ? MD_VAR_BYVAL : 0) | (symbol & 0x0FFF));
}
