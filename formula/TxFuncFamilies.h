// The families of function handlers, one file each (formula/TxFunc<Name>.cpp).
// Each family defines
//     void TxRegisterFunctions<Name>(TxOpHandlerTable& table);
// which enters its handlers into the opcode table; the interpreter builds the
// table once from every family listed here. A new family is its file and
// one line of this list.
//
// The handlers of the interpreter core itself (constants, end of code) are
// entered by the table before the families run.
#pragma once

class TxOpHandlerTable;

#define TX_FUNCTION_FAMILIES(X) X(Operators) X(Aggregate) X(Arithmetic)

#define TX_DECLARE_FUNCTION_FAMILY(name) void TxRegisterFunctions##name(TxOpHandlerTable& table);
TX_FUNCTION_FAMILIES(TX_DECLARE_FUNCTION_FAMILY)
#undef TX_DECLARE_FUNCTION_FAMILY
