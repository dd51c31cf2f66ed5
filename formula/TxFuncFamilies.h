// The families of function handlers, one file each (formula/TxFunc<Name>.cpp).
// Each family keeps its handler table at the top of its file and defines
//     void TxRegisterFunctions<Name>(TxOpHandlerTable& table)
//     { TxRegisterHandlers(table, kHandlers); }
// The interpreter builds its dispatch table once from every family listed
// here. A new family is its file and one entry of this list.
//
// The handlers of the interpreter core itself (constants, end of code) are
// entered by the table before the families run.
//
// What every handler of the function families follows:
//   - arguments lie on the stack in source order, the last one on top;
//   - an error set by a handler ends the run after the handler returns, so
//     a handler may leave the stack as it is then;
//   - a result of a special kind (logical value, date, ...) is marked with
//     SetFormatType; a handler whose result must not keep a type taken over
//     from an operand calls ResetRunningFormatType;
//   - argument lists are walked with TxCollectArgs / TxWalkNumbers
//     (formula/TxFuncArgs.h), which read ranges as spans of column entries
//     and honour the interpreter's subtotal flag; a handler that walks a
//     range itself uses the document iterators with that flag;
//   - texts built by a handler hold at most 255 characters (error 513);
//   - arithmetic is not tested by the handlers: the interpreter checks the
//     floating-point flags and errno after every operation whose opcode may
//     raise them -- every function opcode unless its row of TX_OPCODE_TABLE
//     carries TXOPF_NOFPFAULT (formula/TxOpCode.h);
//   - a variance or a deviation is computed in two passes (mean, then the
//     squared deviations: TxSumSquaredDeviations), never from the sums of x
//     and x * x.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/TxFormulaInterpreter.h"

#define TX_FUNCTION_FAMILIES(X)                                                                                    \
    X(Operators)                                                                                                   \
    X(Aggregate)                                                                                                   \
    X(Arithmetic) X(Math) X(Rounding) X(Information) X(DateTime) X(Text) X(Lookup) X(Database) X(Investment)       \
        X(TimeValue) X(Depreciation) X(Normal) X(Distribution) X(MatrixFunctions) X(PairedSums) X(OrderStatistics) \
            X(Moments) X(AddIn) X(GoalSeek)

#define TX_DECLARE_FUNCTION_FAMILY(name) void TxRegisterFunctions##name(TxOpHandlerTable& table);
TX_FUNCTION_FAMILIES(TX_DECLARE_FUNCTION_FAMILY)
#undef TX_DECLARE_FUNCTION_FAMILY

// One row of a family's handler table.
struct TxHandlerEntry {
    uint16_t op;
    TxOpHandler handler;
};

template <std::size_t N>
void TxRegisterHandlers(TxOpHandlerTable& table, const TxHandlerEntry (&entries)[N]) {
    for (const TxHandlerEntry& e : entries) table.Register(e.op, e.handler);
}
