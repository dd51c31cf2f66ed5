// The formula error codes: the one table of their numbers, the text an error
// cell shows, the status-line message and what they mean. The compiler, the
// interpreter, the document model and everything above use these names; no
// code spells an error by its number.
//
// A cell with a code of the table shows its text (the string-list entry;
// "Err:" stands for "Err:" followed by the code in decimal) and the status
// line its message. A code outside the table (a damaged file, an add-in)
// shows "Err:" and the code, with the general message.
#pragma once

#include <cstdint>

// Entries of the program's string list 25015 that the error table names.
enum TxErrorStringId : uint16_t {
    STR_ERR_REF = 74,        // "#BEZUG!"
    STR_ERR_NAME = 115,      // "#NAME?"
    STR_ERR_VALUE = 118,     // "#WERT!"
    STR_ERR_PREFIX = 139,    // "Err:", followed by the code
    STR_ERR_NOTAVAIL = 140,  // "#NV"
    // Status-line messages.
    STR_ERRMSG_GENERAL = 160,
    STR_ERRMSG_ARGUMENT = 161,
    STR_ERRMSG_ARITHMETIC = 162,
    STR_ERRMSG_CHARACTER = 163,
    STR_ERRMSG_SEPARATOR = 164,
    STR_ERRMSG_PARENTHESIS = 165,
    STR_ERRMSG_OPERATOR = 166,
    STR_ERRMSG_OPERAND = 167,
    STR_ERRMSG_CODE_TOO_LONG = 168,
    STR_ERRMSG_TEXT_TOO_LONG = 169,
    STR_ERRMSG_STACK = 170,
    STR_ERRMSG_INTERNAL = 171,
    STR_ERRMSG_CIRCULAR = 172,
    STR_ERRMSG_NAME = 173,
    STR_ERRMSG_REFERENCE = 174,
    STR_ERRMSG_NO_CONVERGENCE = 175,
    STR_ERRMSG_NO_RESULT = 176,
    STR_ERRMSG_NOT_AVAILABLE = 177,
};

// X(name, code, cell text, status-line message, meaning). 1..6 are the C
// math library's error kinds.
// clang-format off
#define TX_ERROR_CODES(X)                                                                                          \
    X(TXERR_NONE, 0, STR_ERR_PREFIX, 0, "no error")                                                                \
    X(TXERR_MATH_DOMAIN, 1, STR_ERR_PREFIX, STR_ERRMSG_GENERAL, "argument outside a math function's domain")       \
    X(TXERR_MATH_SINGULARITY, 2, STR_ERR_PREFIX, STR_ERRMSG_ARITHMETIC, "singularity")                             \
    X(TXERR_MATH_OVERFLOW, 3, STR_ERR_PREFIX, STR_ERRMSG_ARITHMETIC, "overflow")                                   \
    X(TXERR_MATH_UNDERFLOW, 4, STR_ERR_PREFIX, STR_ERRMSG_ARITHMETIC, "underflow")                                 \
    X(TXERR_MATH_TOTALLOSS, 5, STR_ERR_PREFIX, STR_ERRMSG_ARITHMETIC, "total loss of significance")                \
    X(TXERR_MATH_PARTIALLOSS, 6, STR_ERR_PREFIX, STR_ERRMSG_GENERAL, "partial loss of significance")               \
    X(TXERR_BADCHAR, 501, STR_ERR_PREFIX, STR_ERRMSG_CHARACTER, "character not allowed at this place")             \
    X(TXERR_BADVALUE, 502, STR_ERR_PREFIX, STR_ERRMSG_GENERAL, "text that is no number, argument outside the domain") \
    X(TXERR_FLOATINGPOINT, 503, STR_ERR_PREFIX, STR_ERRMSG_ARITHMETIC, "floating-point exception")                 \
    X(TXERR_BADARG, 504, STR_ERR_PREFIX, STR_ERRMSG_ARGUMENT, "wrong kind or count of arguments")                  \
    X(TXERR_BADJUMP, 505, STR_ERR_PREFIX, STR_ERRMSG_INTERNAL, "invalid jump block of IF or CHOOSE")               \
    X(TXERR_SEPEXPECTED, 506, STR_ERR_PREFIX, STR_ERRMSG_SEPARATOR, "\";\" where an operand is expected")          \
    X(TXERR_CLOSEEXPECTED, 507, STR_ERR_PREFIX, STR_ERRMSG_PARENTHESIS, "\")\" where an operand is expected")      \
    X(TXERR_PARENTHESIS, 508, STR_ERR_PREFIX, STR_ERRMSG_PARENTHESIS, "\"(\" or \")\" missing")                    \
    X(TXERR_OPERATOREXPECTED, 509, STR_ERR_PREFIX, STR_ERRMSG_OPERATOR, "operand where an operator is expected")   \
    X(TXERR_OPERANDEXPECTED, 510, STR_ERR_PREFIX, STR_ERRMSG_OPERAND, "operator where an operand is expected")     \
    X(TXERR_TOOMANYBRANCHES, 511, STR_ERR_PREFIX, STR_ERRMSG_OPERAND, "too many branches")                         \
    X(TXERR_CODETOOLONG, 512, STR_ERR_PREFIX, STR_ERRMSG_CODE_TOO_LONG, "code too long, too many temporary matrices") \
    X(TXERR_TEXTTOOLONG, 513, STR_ERR_PREFIX, STR_ERRMSG_TEXT_TOO_LONG, "text too long")                           \
    X(TXERR_STACKFULL, 514, STR_ERR_PREFIX, STR_ERRMSG_STACK, "value stack full, or 50 interpreters nested")       \
    X(TXERR_INTERNAL515, 515, STR_ERR_PREFIX, STR_ERRMSG_INTERNAL, "internal error (not raised by this engine)")   \
    X(TXERR_BADOPERAND, 516, STR_ERR_PREFIX, STR_ERRMSG_INTERNAL, "wrong operand kind in the code, count missing") \
    X(TXERR_BADOPCODE, 517, STR_ERR_PREFIX, STR_ERRMSG_INTERNAL, "unknown opcode or add-in function")              \
    X(TXERR_BADSTACKENTRY, 518, STR_ERR_PREFIX, STR_ERRMSG_INTERNAL, "wrong entry kind on the stack")              \
    X(TXERR_NORESULT, 519, STR_ERR_VALUE, STR_ERRMSG_NO_RESULT, "no valid result can be formed")                   \
    X(TXERR_INTERNAL520, 520, STR_ERR_PREFIX, STR_ERRMSG_INTERNAL, "internal error (not raised by this engine)")   \
    X(TXERR_EMPTYSTACK, 521, STR_ERR_PREFIX, STR_ERRMSG_INTERNAL, "the code left no result")                       \
    X(TXERR_CIRCULAR, 522, STR_ERR_PREFIX, STR_ERRMSG_CIRCULAR, "circular reference")                              \
    X(TXERR_NOCONVERGENCE, 523, STR_ERR_PREFIX, STR_ERRMSG_NO_CONVERGENCE, "an iteration did not converge")        \
    X(TXERR_BADTABLE, 524, STR_ERR_REF, STR_ERRMSG_REFERENCE, "reference to a table that does not exist")          \
    X(TXERR_UNKNOWNNAME, 525, STR_ERR_NAME, STR_ERRMSG_NAME, "unknown name")                                       \
    X(TXERR_RANGERESULT, 526, STR_ERR_VALUE, STR_ERRMSG_INTERNAL,                                                  \
      "result taken from a range's first cell; the value stays valid")                                             \
    X(TXERR_NOTAVAILABLE, 0x7FFF, STR_ERR_NOTAVAIL, STR_ERRMSG_NOT_AVAILABLE, "not available (NV)")
// clang-format on

enum TxErrorCode : uint16_t {
#define TX_ERROR_ENUM(name, code, text, message, meaning) name = code,
    TX_ERROR_CODES(TX_ERROR_ENUM)
#undef TX_ERROR_ENUM
};

struct TxErrorInfo {
    uint16_t code;
    uint16_t textId;     // string-list entry the cell shows
    uint16_t messageId;  // string-list entry of the status line; 0 for none
    const char* meaning;
};

inline constexpr TxErrorInfo kTxErrors[] = {
#define TX_ERROR_INFO(name, code, text, message, meaning) {code, text, message, meaning},
    TX_ERROR_CODES(TX_ERROR_INFO)
#undef TX_ERROR_INFO
};

// The table's row of a code; null for a code outside it.
constexpr const TxErrorInfo* TxFindError(uint16_t code) {
    for (const TxErrorInfo& e : kTxErrors)
        if (e.code == code) return &e;
    return nullptr;
}
