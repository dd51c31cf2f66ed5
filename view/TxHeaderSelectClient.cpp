#include "view/TxHeaderSelectClient.h"

#include <algorithm>

#include "core/TxDocument.h"
#include "view/TxTabView.h"
#include "view/TxViewState.h"

TxHeaderSelectClient::TxHeaderSelectClient(TxViewState& rViewState, bool bColumns)
    : rViewState_(rViewState), bColumns_(bColumns) {}

uint16_t TxHeaderSelectClient::EntryAt(const Point& rPos) const {
    // As the grid finds its cells, but without going to a merge origin: a
    // header entry is a whole column or row, whatever is merged in it.
    const uint16_t nPane = rViewState_.GetActivePane();
    const bool bCols = bColumns_;
    const int32_t nPixel = bCols ? rPos.x : rPos.y;
    const int32_t nMax = bCols ? TXVIEW_MAXCOL : TXVIEW_MAXROW;
    auto Size = [&](int32_t n) {
        return bCols ? rViewState_.ColWidthPixel(uint16_t(n)) : rViewState_.RowHeightPixel(uint16_t(n));
    };
    int32_t n = bCols ? rViewState_.GetFirstVisibleCol(HorizontalPart(nPane))
                      : rViewState_.GetFirstVisibleRow(VerticalPart(nPane));
    int32_t nSum = 0;
    if (nPixel > 0) {
        while (nPixel >= nSum && n <= nMax) nSum += Size(n++);
        --n;
    } else {
        while (nPixel < nSum && n > 0) nSum -= Size(--n);
    }
    return uint16_t(std::clamp<int32_t>(n, 0, nMax));
}

void TxHeaderSelectClient::InitMarkingAtAnchor(TxTabView& rView) {
    const uint16_t nTab = rViewState_.GetTableNo();
    if (bColumns_)
        rView.InitMarking(nAnchor_, 0, nTab);
    else
        rView.InitMarking(0, nAnchor_, nTab);
}

void TxHeaderSelectClient::MakeAnchor() {
    TxTabView* pView = rViewState_.GetTabView();
    if (!pView) return;
    pView->EndMarking(true);
    bMarkingBegun_ = true;
    nPrevAnchor_ = nAnchor_;
    // The anchor is the cursor's entry: the one the gesture put the cursor
    // on, or, for a Shift press, where the cursor stood before.
    nAnchor_ = bColumns_ ? rViewState_.GetCurX() : rViewState_.GetCurY();
    InitMarkingAtAnchor(*pView);
}

void TxHeaderSelectClient::DropAnchor() {
    if (TxTabView* pView = rViewState_.GetTabView()) pView->EndMarking(true);
    bMarkingBegun_ = false;
}

void TxHeaderSelectClient::DeselectAll() {
    TxTabView* pView = rViewState_.GetTabView();
    bMarkingBegun_ = false;
    if (!pView) return;
    pView->EndMarking(false);
    // Marks a command set without a marking gesture go as well: a click on
    // a header starts afresh.
    if (TxDocument* pDoc = rViewState_.GetDocument(); pDoc && (pDoc->IsMarked() || pDoc->IsMultiMarked())) {
        pView->BeginMarking();
        pView->EndMarking(false);
    }
}

bool TxHeaderSelectClient::SetCursorAtPoint(const Point& rPos, bool) {
    TxTabView* pView = rViewState_.GetTabView();
    if (!pView) return false;
    const uint16_t nPane = rViewState_.GetActivePane();
    const uint16_t nTab = rViewState_.GetTableNo();
    uint16_t nCol, nRow;
    nAnchor_ = EntryAt(rPos);
    if (bColumns_) {
        nCol = nAnchor_;
        nRow = rViewState_.GetFirstVisibleRow(VerticalPart(nPane));
    } else {
        nRow = nAnchor_;
        nCol = rViewState_.GetFirstVisibleCol(HorizontalPart(nPane));
    }
    pView->AlignToCursor(nCol, nRow, 1);
    pView->SetCursorPos(nCol, nRow, false);
    // A marking that another window ended (a click into the grid) is begun
    // no more.
    if (!bMarkingBegun_ || !pView->IsMarking()) {
        bMarkingBegun_ = false;
        pView->EndMarking(true);
        InitMarkingAtAnchor(*pView);
    }
    if (bColumns_)
        pView->MarkCursor(nCol, TXVIEW_MAXROW, nTab);
    else
        pView->MarkCursor(TXVIEW_MAXCOL, nRow, nTab);
    return true;
}

bool TxHeaderSelectClient::IsWholeMarked(const TxDocument& rDoc, bool bColumns, uint16_t nEntry, uint16_t nTab) {
    if (bColumns ? rDoc.IsColumnMarked(nEntry, nTab) : rDoc.IsRowMarked(nEntry, nTab)) return true;
    if (!rDoc.IsMultiMarked()) return false;
    return ((bColumns ? rDoc.GetColFlags(nEntry, nTab) : rDoc.GetRowFlags(nEntry, nTab)) & TX_MARK_FLAG) != 0;
}

bool TxHeaderSelectClient::IsSelectedAt(const Point& rPos) {
    const TxDocument* pDoc = rViewState_.GetDocument();
    return pDoc && IsWholeMarked(*pDoc, bColumns_, EntryAt(rPos), rViewState_.GetTableNo());
}
