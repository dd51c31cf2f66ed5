#include "app/TxPrintCommands.h"

#include "app/TxDocShell.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxStyleSheet.h"
#include "dialogs/TxPageStyleDialog.h"
#include "obgui/MessageBox.h"
#include "obgui/Printer.h"
#include "plxcore/PlxItemSet.h"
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
    TxUpdatePageBreaks(rShell);  // the printed layout leaves its breaks
    if (nPrinted == 0) {
        ShowError(pParent, STR_PRINT_NOTHING);
        return false;
    }
    return true;
}

void TxUpdatePageBreaks(TxDocShell& rShell) {
    TxPagePrinter aPages(*rShell.GetDocument(), nullptr, rShell.GetTitle());
    if (aPages.UpdatePageBreaks()) rShell.PostPaint(0, 0, 0, 255, 8191, 255, PAINT_GRID, 0);
}

bool TxFormatPage(TxDocShell& rShell, uint16_t nTab, Window* pParent, uint16_t nFirstPage) {
    TxDocument& rDoc = *rShell.GetDocument();
    TxStyleSheetPool* pPool = rDoc.GetStyleSheetPool();
    PlxStyleSheet* pStyle = pPool ? pPool->Find(rDoc.GetPageStyle(), TX_STYLE_PAGE) : nullptr;
    if (!pStyle) return false;
    TxPageStyleDialog aDialog(pParent, pStyle->GetItemSet(), rDoc, nTab, pStyle->GetName());
    if (nFirstPage) aDialog.GetTabControl().SetCurPageId(nFirstPage);
    if (aDialog.Execute() != RET_OK || !aDialog.GetOutputSet()) return false;
    if (aDialog.GetOutputSet()->Count() == 0) return true;
    pStyle->GetItemSet().Put(*aDialog.GetOutputSet());
    rShell.SetDocumentModified(true);
    TxUpdatePageBreaks(rShell);
    return true;
}
