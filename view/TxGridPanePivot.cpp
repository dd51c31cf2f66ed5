// The buttons of a pivot table in a grid pane: the "Filter" cell opens the
// pivot's filter; a field button dragged along its own button row moves the
// field there, dragged into the other list's region (left of the results
// for the row list, over them for the column list) moves it into that list,
// and dropped outside the output removes it from the pivot. Past an edge of
// the pane the drag scrolls the table, also while the mouse rests there.
#include <algorithm>

#include "core/TxAttrItems.h"
#include "core/TxDocument.h"
#include "data/TxPivot.h"
#include "obgui/Timer.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

TxPivot* PivotAt(const TxDocument& rDoc, uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    return static_cast<TxPivot*>(rDoc.GetPivotAtCursor(nCol, nRow, nTab));
}

}  // namespace

bool TxGridPane::PivotButtonDown(uint16_t nCol, uint16_t nRow, const MouseEvent& rEvt) {
    TxDocument* pDoc = rViewState_.GetDocument();
    const uint16_t nTab = rViewState_.GetTableNo();
    if (!pDoc || !rEvt.IsLeft() || rEvt.nClicks == 2) return false;
    const auto* pFlag = static_cast<const TxMergeFlagItem*>(pDoc->GetAttr(nCol, nRow, nTab, ATTR_MERGE_FLAG));
    if (!pFlag || !(pFlag->GetFlags() & MF_BUTTON)) return false;
    TxPivot* pPivot = PivotAt(*pDoc, nCol, nRow, nTab);
    if (!pPivot) return false;
    TxViewInput* pInput = rTabView_.GetInput();
    TxViewFunc* pFunc = pInput ? pInput->GetViewFunc() : nullptr;
    if (pPivot->IsAtDestination(nCol, nRow, nTab)) {
        uint16_t nSourceTab = 0;
        TxQueryParams aFilter = pPivot->GetQueryParam();
        pPivot->GetSourceArea(aFilter.nCol1, aFilter.nRow1, aFilter.nCol2, aFilter.nRow2, nSourceTab);
        aFilter.bHasHeader = true;
        if (pFunc && pInput->EditPivotFilter(*pDoc, nSourceTab, aFilter))
            pFunc->SetPivotFilter(*pPivot, aFilter);
        return true;
    }
    uint16_t nField = 0;
    bool bCols = true;
    if (!pPivot->GetColFieldAt(nCol, nRow, nTab, nField)) {
        if (!pPivot->GetRowFieldAt(nCol, nRow, nTab, nField)) return false;
        bCols = false;
    }
    uint16_t c1, r1, c2, r2, t;
    pPivot->GetDestArea(c1, r1, c2, r2, t);
    bPivotDrag_ = true;
    bPivotFromCols_ = bCols;
    nPivotField_ = nField;
    nPivotPressCol_ = nCol;
    aPivotAt_[0] = c1;
    aPivotAt_[1] = r1;
    aPivotAt_[2] = t;
    PivotDragTrack(rEvt, true);
    CaptureMouse();
    return true;
}

void TxGridPane::PivotDragTrack(const MouseEvent& rEvt, bool bTracking) {
    TxDocument* pDoc = rViewState_.GetDocument();
    TxPivot* pPivot = pDoc ? PivotAt(*pDoc, aPivotAt_[0], aPivotAt_[1], aPivotAt_[2]) : nullptr;
    if (!bTracking) {
        bPivotDrag_ = false;
        ReleaseMouse();
        SetPointerIfChanged(POINTER_ARROW);
        ShowDropFeedback(false);
    }
    if (!pPivot) {
        ShowDropFeedback(false);
        return;
    }
    uint16_t nCol = 0, nRow = 0;
    rViewState_.PixelToCell(rEvt.aPos.x, rEvt.aPos.y, nPane_, nCol, nRow);
    const Size aPane = GetOutputSizePixel();
    const bool bOutsidePane =
        rEvt.aPos.x < 0 || rEvt.aPos.y < 0 || rEvt.aPos.x >= aPane.width || rEvt.aPos.y >= aPane.height;
    if (bTracking && bOutsidePane) {
        // Past an edge of the pane the table comes along, a cell a move and
        // a cell every tenth of a second while the mouse rests there.
        ShowDropFeedback(false);
        rTabView_.ScrollCells(rEvt.aPos.x < 0 ? -1 : rEvt.aPos.x >= aPane.width ? 1 : 0,
                              rEvt.aPos.y < 0 ? -1 : rEvt.aPos.y >= aPane.height ? 1 : 0);
        if (!pPivotScroll_) {
            pPivotScroll_ = std::make_unique<Timer>();
            pPivotScroll_->SetTimeout(100);
            pPivotScroll_->SetTimeoutHdl([this](Timer&) {
                if (bPivotDrag_) PivotDragTrack(aPivotLast_, true);
            });
        }
        aPivotLast_ = rEvt;
        pPivotScroll_->Start();
    } else if (pPivotScroll_) {
        pPivotScroll_->Stop();
    }
    uint16_t c1, r1, c2, r2, t;
    pPivot->GetDestArea(c1, r1, c2, r2, t);
    const bool bInside = !bOutsidePane && t == rViewState_.GetTableNo() && nCol >= c1 && nCol <= c2 && nRow >= r1 &&
                         nRow <= r2;
    TxViewInput* pInput = rTabView_.GetInput();
    TxViewFunc* pFunc = pInput ? pInput->GetViewFunc() : nullptr;
    if (!bInside) {
        // Out of the output: the field leaves the pivot on the drop.
        if (bTracking) {
            SetPointerIfChanged(POINTER_ARROW);
            ShowDropFeedback(false);
        } else if (pFunc) {
            pFunc->MovePivotField(*pPivot, nPivotField_, bPivotFromCols_, true, false, 0);
        }
        return;
    }
    // Left of the results the row list, else the column list; the half of
    // the cell decides before or after the field under the mouse.
    const bool bToCols = nCol >= pPivot->GetDataCol();
    TxPivotField aFields[TX_PIVOT_MAXFIELD];
    uint16_t nCount = 0;
    if (bToCols)
        pPivot->GetColFields(aFields, nCount);
    else
        pPivot->GetRowFields(aFields, nCount);
    const uint16_t nStart = bToCols ? pPivot->GetDataCol() : c1;
    const Point aCell = rViewState_.CellToPixel(nCol, nRow, nPane_);
    int32_t w = 0, h = 0;
    rViewState_.GetMergeSizePixel(nCol, nRow, w, h);
    const bool bAfter = rEvt.aPos.x >= aCell.x + w / 2;
    uint16_t nPos = uint16_t(nCol - nStart) + (bAfter ? 1 : 0);
    if (nCol - nStart >= nCount) nPos = nCount;
    bool bStays = false;
    if (bToCols == bPivotFromCols_) {
        uint16_t nOwn = 0;
        while (nOwn < nCount && aFields[nOwn].nCol != nPivotField_) ++nOwn;
        bStays = nPos == nOwn || nPos == nOwn + 1;  // onto its own place
    }
    if (bTracking) {
        SetPointerIfChanged(POINTER_MOVEDATA);
        // The two buttons on both sides of the place it would go to.
        const uint16_t nButtons = bToCols ? uint16_t(r1 + 2) : uint16_t(pPivot->GetDataRow() - 1);
        const uint16_t x1 = uint16_t(nStart + (nPos ? nPos - 1 : 0));
        const uint16_t x2 = std::min<uint16_t>(uint16_t(nStart + std::max<uint16_t>(nPos, 1)), TX_MAXCOL);
        if (bStays)
            ShowDropFeedback(false);
        else
            ShowDropFeedback(true, x1, nButtons, x2, nButtons);
        return;
    }
    if (!bStays && pFunc) pFunc->MovePivotField(*pPivot, nPivotField_, bPivotFromCols_, false, bToCols, nPos);
}
