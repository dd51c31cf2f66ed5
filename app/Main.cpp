// Start of the program: the one application object, made by the static
// initialisers before main, and the start stub that runs its Main. The
// formula engine, the chart list and the pivot list install themselves into
// the document model first.
#include "app/TxApplication.h"
#include "app/TxStartStub.h"
#include "data/TxChartRange.h"
#include "data/TxPivot.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxFormulaGlobals.h"
#include "rtools/Memory.h"

namespace {
TxApplication aApplication;
}  // namespace

int main(int argc, char** argv) {
    ObInstallOutOfMemoryRule("tabrix3");
    RegisterFormulaGlobals();
    TxInstallFormulaEngine();
    TxInstallChartList();
    TxInstallPivotList();
    return TxStartStub(&aApplication, TxArgs::FromArgv(argc, argv), TxGetRealStartSystem());
}
