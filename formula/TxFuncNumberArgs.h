// Fixed argument lists of numbers, shared by the financial and statistical
// families: the count is checked against the function's range, then every
// argument is popped as a number (the last one first) into source order.
#pragma once

#include <cstdint>

#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"

// The most arguments such a list has (VDB: seven).
constexpr uint8_t TX_MAXNUMBERARGS = 8;

// Pops count numbers; arg[0] receives the first argument of the source.
// False when a fetch set an error.
inline bool TxPopNumbers(TxFormulaInterpreter& in, uint8_t count, double* arg) {
    for (int i = int(count) - 1; i >= 0; --i) arg[i] = in.PopNumber();
    return !in.HasError();
}

// Pops the count; outside fewest .. most it pushes error code (504 unless a
// function says otherwise) and answers 0. Else the numbers go to arg and the
// count is answered (0 when a fetch set an error).
inline uint8_t TxPopNumberList(TxFormulaInterpreter& in, uint8_t fewest, uint8_t most, double* arg,
                               uint16_t code = TXERR_BADARG) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return 0;
    if (count < fewest || count > most || count > TX_MAXNUMBERARGS) {
        in.PushError(code);
        return 0;
    }
    return TxPopNumbers(in, count, arg) ? count : 0;
}
