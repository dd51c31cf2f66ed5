// The commands of the cell group that format through a dialog or change the
// view: Format > Zellen... ("CellFormat"), the zoom ("ZoomStatus",
// "ZoomDialog") and the page format, which waits for the page style dialog.
#include <algorithm>
#include <memory>
#include <vector>

#include "app/TxCellCommands.h"
#include "app/TxFormatCommands.h"
#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"
#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "dialogs/TxCellAttrDialog.h"
#include "dialogs/TxZoomDialog.h"
#include "numfmt/NumberFormatter.h"
#include "obgui/MessageBox.h"
#include "obitems/BoxItem.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxShell.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

// Starts from an info with the formatter alone and adds at most one sample. An empty cursor cell
// returns early, and cell types outside the three cases add nothing, so the caller has to look at
// bHasValue and bHasText before it uses fValue or aText.
TxNumberFormatInfo TxMakeNumberFormatInfo(const TxDocument& rDoc, const TxViewState& rState) {
    TxNumberFormatInfo a;
    a.pFormatter = rDoc.GetFormatTable();
    const TxCell* p = rDoc.GetCell(rState.GetCurX(), rState.GetCurY(), rState.GetTableNo());
    if (!p) return a;
    switch (p->GetCellType()) {
    case CELLTYPE_VALUE:
        a.bHasValue = true;
        a.fValue = static_cast<const TxValueCell*>(p)->GetValue();
        break;
    case CELLTYPE_STRING:
        a.bHasText = true;
        a.aText = static_cast<const TxStringCell*>(p)->GetString();
        break;
    case CELLTYPE_FORMULA: {
        auto* pFormula = const_cast<TxFormulaCell*>(static_cast<const TxFormulaCell*>(p));
        // A formula whose result is not numeric sets neither flag: its text is not offered as a
        // sample, unlike that of a string cell.
        if (pFormula->IsValue()) {
            a.bHasValue = true;
            a.fValue = pFormula->GetValue();
        }
        break;
    }
    default:
        break;
    }
    return a;
}

// Works in two passes: first it gathers the runs of rows whose format key is in rKeys, then it
// sets those runs to the standard format. With rKeys = {120} and that key on rows 5 to 9 of column
// 3 in table 0, one part {0, 3, 5, 9} is gathered and one ApplyPatternArea call resets the five
// cells.
bool TxApplyDeletedNumberFormats(TxDocument& rDoc, const std::vector<uint32_t>& rKeys) {
    NumberFormatter* pFormatter = rDoc.GetFormatTable();
    if (!pFormatter || rKeys.empty()) return false;
    for (uint32_t k : rKeys) pFormatter->DeleteEntry(k);
    // Cells that had a deleted format go back to the standard format, so that
    // no pattern keeps a key the formatter no longer knows.
    struct Part {
        // A run of rows in one column of one table; nFirst and nLast both belong to it.
        uint16_t nTab, nCol, nFirst, nLast;
    };
    std::vector<Part> aParts;
    for (uint16_t t = 0; t <= TX_MAXTAB; ++t) {
        TxTable* pTable = rDoc.GetTable(t);
        if (!pTable) continue;
        for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
            const TxColumn* pCol = pTable->GetColumn(c);
            if (!pCol || !pCol->GetAttrRuns()) continue;
            TxAttrRunIterator aIter(*pCol->GetAttrRuns(), 0, TX_MAXROW);
            uint16_t r1 = 0, r2 = 0;
            // The runs are only noted here. Applying a pattern inside this loop could change the
            // very runs that the iterator is walking.
            while (const TxCellPattern* p = aIter.Next(r1, r2)) {
                const uint32_t nKey =
                    static_cast<const PlxUInt32Item&>(p->GetItem(ATTR_VALUE_FORMAT)).GetValue();
                if (std::find(rKeys.begin(), rKeys.end(), nKey) != rKeys.end()) aParts.push_back({t, c, r1, r2});
            }
        }
    }
    // The formatter has lost its entries by now even if no cell used them; false tells the caller
    // that there is nothing to repaint and no undo to drop.
    if (aParts.empty()) return false;
    // The pattern sets a single item, the number format, because nothing else about these cells is
    // to change.
    TxCellPattern aStandard(rDoc.GetPool());
    aStandard.GetItemSet().Put(TxNumberFormatItem(NF_KEY_STANDARD));
    for (const Part& r : aParts) rDoc.ApplyPatternArea(r.nCol, r.nFirst, r.nCol, r.nLast, r.nTab, aStandard);
    return true;
}

// The shell keeps a copy of its own, so the caller's line may go away after the call. Null clears
// the default line.
void TxTabViewShell::SetDefaultBorderLine(const BorderLine* pLine) {
    pBorderLine_.reset(pLine ? new (std::nothrow) BorderLine(*pLine) : nullptr);
}

// Shows the attributes of the mark in the dialog and applies what comes back. aSet serves twice,
// as the dialog's input and later as the old state for ApplyAttributes, so it must stay unchanged
// in between. A negative nPage leaves the choice of the first page to the dialog.
void TxTabViewShell::ExecuteCellAttrDialog(PlxRequest& rRequest, int16_t nPage) {
    TxViewFunc& rView = *pFunc_;
    TxDocument& rDoc = rView.GetDocument();
    const TxCellPattern* pPattern = rView.GetSelectionPattern();
    if (!pPattern) return;
    PlxItemSet aSet(*pPattern->GetItemSet().GetPool(), ATTR_PATTERN_START, ATTR_PATTERN_END);
    // With the parent of the pattern's own set, attributes not set in the cells themselves can
    // still be looked up there.
    aSet.SetParent(pPattern->GetItemSet().GetParent());
    aSet.Put(pPattern->GetItemSet(), false);
    BoxItem aOuter(ATTR_BORDER);
    BoxInfoItem aInner(ATTR_BORDER_INNER);
    // The frame is asked for separately, as it depends on the whole mark. Both items go in after
    // the pattern's items, so they replace any border that the pattern brought along.
    rView.GetSelectionFrame(aOuter, aInner);
    aSet.Put(aOuter);
    aSet.Put(aInner);
    TxNumberFormatInfo aInfo = TxMakeNumberFormatInfo(rDoc, rView.GetViewState());
    TxCellAttrDialog aDialog(GetDialogParent(), aSet, aInfo);
    if (nPage >= 0) aDialog.SetCurPageId(uint16_t(nPage));
    if (aDialog.Execute() != RET_OK || !aDialog.GetOutputSet()) {
        // Formats deleted on a cancelled dialog stay.
        return;
    }
    // This has to come before ApplyAttributes: dropping the undo actions afterwards would also
    // drop the one for the dialog's own changes. It also lets a format newly chosen in the dialog
    // win over the reset to standard.
    if (TxApplyDeletedNumberFormats(rDoc, aInfo.aDeletedKeys)) {
        // Cells outside the mark changed with no action to take it back.
        TxViewFunc::ForgetUndo(rDocShell_);
        rDocShell_.PostPaint(0, 0, 0, TXVIEW_MAXCOL, TXVIEW_MAXROW, 255, PAINT_GRID, 0);
        rDocShell_.SetDocumentModified(true);
    }
    const PlxItemSet& rOut = *aDialog.GetOutputSet();
    // An empty output set means OK without a change; the request still counts as done.
    if (rOut.Count()) rView.ApplyAttributes(rOut, aSet, true);
    rRequest.Done();
}

namespace {

// Takes over the pattern attributes that are really set in the arguments and applies them without
// a dialog. aOld stays empty, so no earlier state of the mark is passed on.
void CellFormatWithArgs(PlxRequest& rRequest, TxViewFunc& rView) {
    const PlxItemSet& rArgs = *rRequest.GetArgs();
    PlxItemPool& rPool = *rView.GetDocument().GetPool();
    PlxItemSet aNew(rPool, ATTR_PATTERN_START, ATTR_PATTERN_END), aOld(rPool, ATTR_PATTERN_START, ATTR_PATTERN_END);
    for (uint16_t w = ATTR_PATTERN_START; w <= ATTR_PATTERN_END; ++w)
        if (rArgs.IsInRange(w) && rArgs.GetItemState(w, false) == PLX_ITEM_SET) aNew.Put(rArgs.Get(w, false));
    rView.ApplyAttributes(aNew, aOld, true);
    rRequest.Done();
}

void ShowNotAvailable(Window* pParent) {
    MessBox(pParent, BOX_INFO, WB_OK, GetStringResource(STR_NOT_AVAILABLE), String("Tabrix 3.0")).Execute();
}

// Finds the new zoom from the arguments or the dialog, limits it and repaints only if it differs
// from the old one. A cancelled dialog or arguments without a zoom value return before Done.
void Zoom(PlxRequest& rRequest, TxTabViewShell& rShell) {
    TxTabView& rView = rShell.GetView();
    TxViewState& rState = rView.GetViewState();
    const uint16_t nOld = rState.GetZoom();
    uint16_t nNew = nOld, nKind = TX_ZOOM_KIND_PERCENT;
    bool bKeep = false;
    if (rRequest.GetArgs()) {
        const auto* pZoom = rRequest.GetArgOf<PlxUInt16Item>(TX_SID_ZOOMSTATUS);
        if (!pZoom) return;
        nNew = pZoom->GetValue();
        // A kind of 0 is read as a plain percentage, the same as no kind at all.
        if (const auto* pKind = rRequest.GetArgOf<PlxUInt16Item>(TX_SID_ZOOM_KIND))
            nKind = pKind->GetValue() ? pKind->GetValue() : TX_ZOOM_KIND_PERCENT;
    } else {
        TxZoomDialog aDialog(rShell.GetDialogParent(), nOld, TX_ZOOM_MIN, TX_ZOOM_MAX);
        if (aDialog.Execute() != RET_OK) return;
        nKind = aDialog.GetKind();
        nNew = aDialog.GetZoom();
    }
    switch (nKind) {
    case TX_ZOOM_KIND_PERCENT:
        break;
    case TX_ZOOM_KIND_FIT_MARK: {
        uint16_t nZoom = 0, nCol = 0, nRow = 0;
        // If no fitting zoom is found, nNew keeps the value from the arguments or the dialog. The
        // column and row belong to the zoom found, so the view is scrolled to them only when the
        // zoom changes.
        if (rView.GetOptimalZoom(false, nZoom, nCol, nRow)) {
            nNew = std::clamp(nZoom, TX_ZOOM_MIN, TX_ZOOM_MAX);
            if (nNew != nOld)
                for (uint16_t nPart : {0, 1}) {
                    rState.SetFirstVisibleCol(nPart, nCol);
                    rState.SetFirstVisibleRow(nPart, nRow);
                }
        }
        break;
    }
    case 101:
    case 102:
        ShowNotAvailable(rShell.GetDialogParent());
        bKeep = true;
        break;
    default:
        bKeep = true;
        break;
    }
    // Limits plain percentages too: 10 becomes 20 and 1000 becomes 400. Since the comparison comes
    // after this, asking for 10 at a zoom of 20 repaints nothing.
    nNew = std::clamp(nNew, TX_ZOOM_MIN, TX_ZOOM_MAX);
    rRequest.Done();
    if (bKeep || nNew == nOld) return;
    rState.SetZoom(nNew);
    rView.InvalidateGridPanes();
    rView.InvalidateColumnHeaders();
    rView.InvalidateRowHeaders();
    rView.UpdateScrollBars();
    // Makes the zoom display ask for its state again, which TxGetFormatCellState answers with the
    // new value.
    if (PlxApplication* pApp = PlxApplication::Get()) pApp->GetBindings().Invalidate(TX_SID_ZOOMSTATUS);
}

}  // namespace

bool TxIsFormatCellSlot(uint16_t nSlot) {
    switch (nSlot) {
    case TX_SID_CELL_FORMAT:
    case TX_SID_ZOOM_DIALOG:
    case TX_SID_ZOOMSTATUS:
    case TX_SID_FORMAT_PAGE:
        return true;
    default:
        return false;
    }
}

// Arguments decide between the direct way and the dialog for the cell format; Zoom makes the same
// choice itself, so both zoom slots can share it.
bool TxExecuteFormatCellCommand(PlxRequest& rRequest, TxTabViewShell& rShell) {
    switch (rRequest.GetSlot()) {
    case TX_SID_CELL_FORMAT:
        if (rRequest.GetArgs())
            CellFormatWithArgs(rRequest, *rShell.GetViewFunc());
        else
            rShell.ExecuteCellAttrDialog(rRequest, -1);
        return true;
    case TX_SID_ZOOM_DIALOG:
    case TX_SID_ZOOMSTATUS:
        Zoom(rRequest, rShell);
        return true;
    default:
        return false;
    }
}

// Answers only for the slots that the set asks about; the iterator ends with 0.
void TxGetFormatCellState(PlxItemSet& rSet, TxTabViewShell& rShell) {
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        switch (n) {
        case TX_SID_CELL_FORMAT:
            if (!rShell.GetViewFunc()->IsMarkEditable()) rSet.DisableItem(n);
            break;
        case TX_SID_ZOOMSTATUS:
            // The zoom goes out as the same 16-bit item type that Zoom reads from the arguments
            // under this slot.
            rSet.Put(PlxUInt16Item(n, rShell.GetView().GetViewState().GetZoom()));
            break;
        default:
            break;
        }
    }
}
