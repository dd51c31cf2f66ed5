/*
 * Keeps one program-wide engine pointer, unowned; the last one set wins.
 */
#include "core/TxFormulaEngine.h"

namespace {

TxFormulaEngine* gEngine = nullptr;

}  // namespace

void TxSetFormulaEngine(TxFormulaEngine* engine) { gEngine = engine; }

TxFormulaEngine* TxGetFormulaEngine() { return gEngine; }
