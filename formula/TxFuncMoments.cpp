// Not yet filled: the handlers of this family.
#include "formula/TxFuncFamilies.h"

void TxRegisterFunctionsMoments(TxOpHandlerTable&) {}
