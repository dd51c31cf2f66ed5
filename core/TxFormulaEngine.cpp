#include "core/TxFormulaEngine.h"

namespace {

TxFormulaEngineHooks& Hooks() {
    static TxFormulaEngineHooks hooks;
    return hooks;
}

}  // namespace

void TxSetFormulaEngineHooks(const TxFormulaEngineHooks& hooks) { Hooks() = hooks; }

const TxFormulaEngineHooks& TxGetFormulaEngineHooks() { return Hooks(); }
