#include "app/TxPrintCommands.h"

#include "app/TxDocShell.h"
#include "core/TxDocument.h"
#include "obgui/MessageBox.h"
#include "obgui/Printer.h"
#include "rtools/ResourceManager.h"
#include "view/print/TxPagePrinter.h"

namespace {

void ShowError(Window* pParent, uint16_t nId) {
    ErrorBox(pParent, WB_OK, ResourceManager(String("tabrix3")).GetString(nId)).Execute();
}

void NewPage(void* p) { static_cast<Printer*>(p)->NewPage(); }

}  // namespace

bool TxPrintDocument(TxDocShell& rShell, Window* pParent) {
    TxDocument& rDoc = *rShell.GetDocument();
    Printer aPrinter;
    TxPagePrinter aPages(rDoc, &aPrinter, rShell.GetTitle());
    if (aPages.GetTotalPages() == 0) {
        ShowError(pParent, STR_PRINT_NOTHING);
        return false;
    }
    aPrinter.SetPaper(aPages.GetPaperSize(), aPages.IsLandscape());
    int32_t nFrom = 0, nTo = 0;
    if (!aPrinter.ExecuteDialog(pParent, nFrom, nTo)) return false;
    // The dialog's range counts from 1; none means every page.
    const int32_t nFirst = nFrom > 0 ? nFrom - 1 : 0;
    const int32_t nLast = nTo > 0 ? nTo - 1 : 0x7FFFFFFF;
    if (!aPrinter.StartJob(rShell.GetTitle())) {
        ShowError(pParent, STR_PRINT_CANNOT_START);
        return false;
    }
    aPages.SetNewPageHook(NewPage, &aPrinter);
    const int32_t nPrinted = aPages.Print(nFirst, nLast);
    if (!aPrinter.EndJob()) {
        ShowError(pParent, STR_PRINT_FAILED);
        return false;
    }
    if (nPrinted == 0) {
        ShowError(pParent, STR_PRINT_NOTHING);
        return false;
    }
    return true;
}
