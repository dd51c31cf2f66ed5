// The families of function handlers, one file each (formula/TxFunc<Name>.cpp).
// Each family keeps its handler table at the top of its file and defines
//     void TxRegisterFunctions<Name>(TxOpHandlerTable& table)
//     { TxRegisterHandlers(table, kHandlers); }
// The interpreter builds its dispatch table once from every family listed
// here. A new family is its file and one entry of this list.
//
// The handlers of the interpreter core itself (constants, end of code) are
// entered by the table before the families run.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formula/TxFormulaInterpreter.h"

#define TX_FUNCTION_FAMILIES(X)                                                          \
    X(Operators) X(Aggregate) X(Arithmetic) X(Math) X(Rounding) X(Information)           \
    X(DateTime) X(Text) X(Lookup) X(Database) X(Investment) X(TimeValue) X(Depreciation) \
    X(Normal) X(Distribution) X(MatrixFunctions) X(PairedSums) X(OrderStatistics)       \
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
    for (const TxHandlerEntry& e : entries)
        table.Register(e.op, e.handler);
}
