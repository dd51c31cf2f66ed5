/*
 * Carries out the print, page format and print area commands of a document. Printing lays out the
 * pages first, asks for a page range, sends the pages through one printer job and then brings the
 * page breaks up to date. The page format and print area commands find the page style by the name
 * stored in the document, gather the changed attributes in an item set and leave applying it to
 * TxChangePageStyle. Without a style pool or a matching style they return false and change
 * nothing.
 */
#include "app/TxPrintCommands.h"

#include <algorithm>

#include "app/TxDocShell.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxPageItems.h"
#include "core/TxStyleSheet.h"
#include "dialogs/TxPageStyleDialog.h"
#include "obgui/MessageBox.h"
#include "obgui/Printer.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ResourceManager.h"
#include "view/print/TxPagePrinter.h"
#include "view/print/TxUndoPageStyle.h"

namespace {

void ShowError(Window* pParent, uint16_t nId) {
    ErrorBox(pParent, WB_OK, ResourceManager(String("tabrix3")).GetString(nId)).Execute();
}

// The hook is a plain function with an untyped pointer, so whatever is given to SetNewPageHook
// beside it must be a Printer.
void NewPage(void* p) { static_cast<Printer*>(p)->NewPage(); }

}  // namespace

bool TxPrintDocument(TxDocShell& rShell, Window* pParent) {
    TxDocument& rDoc = *rShell.GetDocument();
    Printer aPrinter;
    TxPagePrinter aPages(rDoc, &aPrinter, rShell.GetTitle());
    // Tested before the dialog, so that an empty document gets its message without the user having
    // to choose a range first.
    if (aPages.GetTotalPages() == 0) {
        ShowError(pParent, STR_PRINT_NOTHING);
        return false;
    }
    aPrinter.SetPaper(aPages.GetPaperSize(), aPages.IsLandscape());
    int32_t nFrom = 0, nTo = 0;
    if (!aPrinter.ExecuteDialog(pParent, nFrom, nTo)) return false;
    // The dialog's range counts from 1; none means every page.
    const int32_t nFirst = nFrom > 0 ? nFrom - 1 : 0;
    // Pages 2 to 4 of the dialog become 1 to 3 here; without a range it is 0 to the largest
    // int32_t, so the end of the document stops the printing.
    const int32_t nLast = nTo > 0 ? nTo - 1 : 0x7FFFFFFF;
    if (!aPrinter.StartJob(rShell.GetTitle())) {
        ShowError(pParent, STR_PRINT_CANNOT_START);
        return false;
    }
    aPages.SetNewPageHook(NewPage, &aPrinter);
    const int32_t nPrinted = aPages.Print(nFirst, nLast);
    // A started job is ended even if no page came out of it; the test of nPrinted therefore waits
    // until after this.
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
    // No printer is needed here, as the pages are only laid out to find their breaks. The repaint
    // spans tables 0 to 255 and is posted just when UpdatePageBreaks returns true.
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
    // OK without a changed attribute counts as success, but makes no undo step.
    if (aDialog.GetOutputSet()->Count() == 0) return true;
    return TxChangePageStyle(rShell, *aDialog.GetOutputSet(), STR_UNDO_PAGESTYLE);
}

// rArea is written on success alone; when false comes back the caller's value is unchanged.
bool TxGetPrintArea(const TxDocument& rDoc, TxArea& rArea) {
    TxStyleSheetPool* pPool = rDoc.GetStyleSheetPool();
    PlxStyleSheet* pStyle = pPool ? pPool->Find(rDoc.GetPageStyle(), TX_STYLE_PAGE) : nullptr;
    if (!pStyle) return false;
    const PlxPoolItem& rItem = pStyle->GetItemSet().Get(ATTR_PAGE_AREA);
    if (!rItem.IsA(TxPageAreaItem::StaticType())) return false;
    const TxPageAreaParam& rParam = static_cast<const TxPageAreaItem&>(rItem).GetParam();
    if (!rParam.bPrintArea) return false;
    rArea = rParam.aPrintArea;
    return true;
}

bool TxSetPrintArea(TxDocShell& rShell, TxPrintAreaChange eChange, const TxArea& rMark) {
    TxDocument& rDoc = *rShell.GetDocument();
    TxStyleSheetPool* pPool = rDoc.GetStyleSheetPool();
    PlxStyleSheet* pStyle = pPool ? pPool->Find(rDoc.GetPageStyle(), TX_STYLE_PAGE) : nullptr;
    if (!pStyle) return false;
    PlxItemSet& rSet = pStyle->GetItemSet();
    // Starts from the style's present parameters, so that the other settings held in the same item
    // survive a change of the print area.
    TxPageAreaParam aParam;
    if (const PlxPoolItem& rItem = rSet.Get(ATTR_PAGE_AREA); rItem.IsA(TxPageAreaItem::StaticType()))
        aParam = static_cast<const TxPageAreaItem&>(rItem).GetParam();
    uint16_t nComment = STR_UNDO_PRINTAREA_DEFINE;
    switch (eChange) {
    case TX_PRINTAREA_DEFINE:
        aParam.bPrintArea = 1;
        aParam.aPrintArea = rMark;
        break;
    case TX_PRINTAREA_ADD: {
        // One area holds the old one and the mark.
        if (!aParam.bPrintArea) return false;
        TxArea& r = aParam.aPrintArea;
        // Columns 1 to 3, rows 1 to 4 with a mark of columns 5 to 6, rows 0 to 2 give columns 1 to
        // 6, rows 0 to 4; the cells between are taken in too. The table stays that of the old
        // area. The mark must come with its corners in order, as just its first corner enters the
        // minimum and its second the maximum.
        r = TxArea(r.nTab, std::min({r.nCol1, r.nCol2, rMark.nCol1}), std::min({r.nRow1, r.nRow2, rMark.nRow1}),
                   std::max({r.nCol1, r.nCol2, rMark.nCol2}), std::max({r.nRow1, r.nRow2, rMark.nRow2}));
        nComment = STR_UNDO_PRINTAREA_ADD;
        break;
    }
    case TX_PRINTAREA_DELETE:
        if (!aParam.bPrintArea) return false;
        aParam.bPrintArea = 0;
        aParam.aPrintArea = TxArea();
        nComment = STR_UNDO_PRINTAREA_DELETE;
        break;
    }
    // The set's range is this one attribute, so no other attribute of the style can be changed
    // through it.
    PlxItemSet aChange(*rSet.GetPool(), ATTR_PAGE_AREA, ATTR_PAGE_AREA);
    aChange.Put(TxPageAreaItem(ATTR_PAGE_AREA, &aParam));
    return TxChangePageStyle(rShell, aChange, nComment);
}
