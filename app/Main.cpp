// Start of the program. The application object, its shells and views are not
// there yet: the program makes its resource manager, libraries and program-wide
// objects, says that it has no user interface yet, and ends.
#include <cstdio>

#include "basic/BasicDll.h"
#include "core/TxGlobal.h"
#include "dbfront/KovObject.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxFormulaGlobals.h"
#include "rtools/ResourceManager.h"

int main() {
    ResourceManager resources("tabrix3");
    BASICDLL basic;
    KovObject database;

    RegisterFormulaGlobals();
    TxInstallFormulaEngine();
    InitGlobals();
    std::fprintf(stderr, "tabrix3: die Benutzeroberfläche ist noch nicht gebaut; "
                         "nur die Tests laufen.\n");
    ExitGlobals();
    return resources.IsAvailable() ? 0 : 1;
}
