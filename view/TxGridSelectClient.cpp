/*
 * Turns the mouse selector's callbacks into cursor moves, marks, reference frames and drags on the
 * table view. SetCursorAtCell does most of the work: it picks one of four ways, tested in the
 * order reference input, fill drag, other drag, plain cursor, and all but the last lead to
 * UpdateRefMode. The anchor, its flag and the marking flag tie the calls together: SetAnchor sets
 * them, and SetCursorAtCell reads them to decide whether a step extends something or starts
 * afresh.
 */
#include "view/TxGridSelectClient.h"

#include <algorithm>
#include <memory>

#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "obgui/Application.h"
#include "obgui/Clipboard.h"
#include "view/TxClipboardData.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

TxGridSelectClient::TxGridSelectClient(TxViewState& rViewState) : rViewState_(rViewState) {}

TxTabView* TxGridSelectClient::GetTabView() const { return rViewState_.GetTabView(); }

void TxGridSelectClient::CellAtPoint(const Point& rPos, uint16_t& nCol, uint16_t& nRow) const {
    rViewState_.PixelToCell(rPos.x, rPos.y, rViewState_.GetActivePane(), nCol, nRow);
}

void TxGridSelectClient::SetAnchor(uint16_t nCol, uint16_t nRow) {
    TxTabView* pView = GetTabView();
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pView || !pDoc) return;
    const uint16_t nTab = rViewState_.GetTableNo();
    if (pView->IsRefInput()) {
        pView->StopRefMode(false);
        aAnchor_ = TxAddress(nCol, nRow, nTab);
        pView->InitRefMode(nCol, nRow, nTab, 1, true);
    } else if (rViewState_.IsDragging()) {
        // In a drag only the cell is recorded here, as SetCursorAtCell starts the reference
        // itself.
        aAnchor_ = TxAddress(nCol, nRow, nTab);
    } else {
        pView->EndMarking(true);
        aAnchor_ = TxAddress(nCol, nRow, nTab);
        // With nothing marked, a mark starts only once the mouse leaves the
        // anchor cell.
        if (!pDoc->IsMarked() && !pDoc->IsMultiMarked()) {
            bMarkingBegun_ = false;
            bAnchorSet_ = true;
            return;
        }
        pView->InitMarking(nCol, nRow, nTab);
    }
    bMarkingBegun_ = true;
    bAnchorSet_ = true;
}

// An anchor already set is kept, so repeated calls do no harm.
void TxGridSelectClient::MakeAnchor() {
    if (bAnchorSet_) return;
    TxTabView* pView = GetTabView();
    if (!pView) return;
    if (pView->IsRefInput()) {
        uint16_t c, r, t;
        rViewState_.GetRefStart(c, r, t);
        SetAnchor(c, r);
    } else {
        SetAnchor(rViewState_.GetCurX(), rViewState_.GetCurY());
    }
}

void TxGridSelectClient::DropAnchor() {
    if (TxTabView* pView = GetTabView()) {
        if (pView->IsRefInput())
            pView->StopRefMode(true);
        else
            pView->EndMarking(true);
    }
    // bMarkingBegun_ may stay as it was: SetCursorAtCell reads it only with an anchor set, and
    // SetAnchor sets both.
    bAnchorSet_ = false;
}

void TxGridSelectClient::DeselectAll() {
    TxTabView* pView = GetTabView();
    if (pView && !rViewState_.IsFillDrag()) {
        if (pView->IsRefInput())
            pView->StopRefMode(false);
        else
            pView->EndMarking(false);
    }
    bAnchorSet_ = false;
}

bool TxGridSelectClient::SetCursorAtPoint(const Point& rPos, bool) {
    uint16_t nCol, nRow;
    CellAtPoint(rPos, nCol, nRow);
    rViewState_.ClearMoveBase();
    return SetCursorAtCell(nCol, nRow, true);
}

bool TxGridSelectClient::IsSelectedAt(const Point& rPos) {
    TxTabView* pView = GetTabView();
    const TxDocument* pDoc = rViewState_.GetDocument();
    if (!pView || !pDoc || pView->IsRefInput() || rViewState_.IsFillDrag()) return false;
    uint16_t nCol, nRow;
    CellAtPoint(rPos, nCol, nRow);
    return pDoc->IsCellMarked(nCol, nRow, rViewState_.GetTableNo());
}

void TxGridSelectClient::Refused() { Sound::Beep(); }

// Returns false only without a view or document; a drag mode it does not handle still counts as
// done.
bool TxGridSelectClient::SetCursorAtCell(int32_t nCol, int32_t nRow, bool bScroll) {
    TxTabView* pView = GetTabView();
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pView || !pDoc) return false;
    // Clamped while still signed: a step to -1 becomes 0, where a cast to uint16_t would give
    // 65535.
    nCol = std::clamp<int32_t>(nCol, 0, TXVIEW_MAXCOL);
    nRow = std::clamp<int32_t>(nRow, 0, TXVIEW_MAXROW);
    // Scrolls to the cell under the mouse, before a fill drag pulls the target into one row or
    // column.
    if (bScroll) pView->AlignToCursor(nCol, nRow, 1);
    const uint16_t nTab = rViewState_.GetTableNo();
    if (pView->IsRefInput()) {
        if (!bAnchorSet_) {
            pView->StopRefMode(false);
            pView->InitRefMode(uint16_t(nCol), uint16_t(nRow), nTab, 1, true);
        }
    } else if (rViewState_.IsFillDrag()) {
        uint16_t c1, r1, c2, r2;
        rViewState_.GetDragArea(c1, r1, c2, r2);
        // Runs on each mouse step, so the reference of kind 2 is started only when it is not yet
        // there.
        if (!(rViewState_.IsRefMode() && rViewState_.GetRefKind() == 2)) {
            pView->InitRefMode(c1, r1, nTab, 2, true);
            MakeAnchor();
        }
        // A fill grows only right or down; a mouse left of or above the start counts as being on
        // it.
        nCol = std::max<int32_t>(nCol, c1);
        nRow = std::max<int32_t>(nRow, r1);
        // The fill goes the way the mouse went further, measured in twips;
        // a tie goes downwards.
        int64_t nWidth = 0, nHeight = 0;
        // The start cell itself is not measured. From column 2, row 5 to column 4, row 6, the
        // widths of columns 3 and 4 stand against the height of row 6: with 1000 twips a column
        // and 300 for the row, 300 < 2000, so the row goes back to 5 and the fill runs right.
        for (int32_t c = c1 + 1; c <= nCol; ++c) nWidth += pDoc->GetColWidth(uint16_t(c), nTab);
        for (int32_t r = r1 + 1; r <= nRow; ++r) nHeight += pDoc->GetRowHeight(uint16_t(r), nTab);
        if (nHeight < nWidth)
            nRow = r1;
        else
            nCol = c1;
    } else if (rViewState_.IsDragging()) {
        const uint8_t nMode = rViewState_.GetDragMode();
        if (nMode != 2 && nMode != 3) return true;
        TxAddress aStart, aEnd;
        pDoc->GetEmbedded(aStart, aEnd);
        // Mode 2 holds the start of the embedding area and uses kind 3, mode 3 holds its end and
        // uses kind 4. A change of corner therefore fails the test below and starts a new
        // reference.
        const uint16_t nKind = nMode == 2 ? 3 : 4;
        if (!(rViewState_.IsRefMode() && rViewState_.GetRefKind() == nKind)) {
            // A reference left over from another kind gives way.
            pView->ResetRefMode();
            const TxAddress& a = nMode == 2 ? aStart : aEnd;
            pView->InitRefMode(a.GetCol(), a.GetRow(), nTab, nKind, true);
            MakeAnchor();
        }
        pView->UpdateRefMode(uint16_t(nCol), uint16_t(nRow), nTab);
        return true;
    } else {
        const uint16_t c = uint16_t(nCol), r = uint16_t(nRow);
        // Worked out once, before SetCursorPos changes the current cell: asked again afterwards it
        // would be false, and the hidden cursors would miss their matching ShowCursors.
        const bool bMoved = bAnchorSet_ && (c != rViewState_.GetCurX() || r != rViewState_.GetCurY());
        if (bMoved) pView->HideCursors();
        if (bAnchorSet_) {
            // With the anchor on column 2, row 5 and nothing marked, moves within that cell mark
            // nothing; the step to column 3 begins the mark at the anchor, and MarkCursor extends
            // it.
            if (!bMarkingBegun_ && (c != aAnchor_.GetCol() || r != aAnchor_.GetRow())) {
                pView->InitMarking(aAnchor_.GetCol(), aAnchor_.GetRow(), nTab);
                bMarkingBegun_ = true;
            }
            if (bMarkingBegun_) pView->MarkCursor(c, r, nTab);
        }
        pView->SetCursorPos(c, r, false);
        // Keeps the reference start on the cursor, where MakeAnchor looks for it during reference
        // input.
        rViewState_.SetRefStart(c, r, nTab);
        if (bMoved) pView->ShowCursors();
        return true;
    }
    pView->UpdateRefMode(uint16_t(nCol), uint16_t(nRow), nTab);
    return true;
}

// Returns false on every path, also after a drag that was carried out.
bool TxGridSelectClient::BeginDrag() {
    TxTabView* pView = GetTabView();
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pView || !pDoc) return false;
    // Comes before the test below, which refuses a multiple mark: only one block can be dragged.
    pDoc->MarkToSimple();
    if (pView->IsRefInput() || !pDoc->IsMarked() || pDoc->IsMultiMarked()) {
        Sound::Beep();
        return false;
    }
    TxViewFunc* pFunc = pView->GetInput() ? pView->GetInput()->GetViewFunc() : nullptr;
    if (!pFunc) return false;
    uint16_t c1, r1, t1, c2, r2, t2;
    pDoc->GetMarkArea(c1, r1, t1, c2, r2, t2);
    // The cell under the press (else the cursor) stays under the pointer.
    uint16_t nCol = rViewState_.GetCurX(), nRow = rViewState_.GetCurY();
    if (pDragEvent_)
        rViewState_.PixelToCell(pDragEvent_->aPos.x, pDragEvent_->aPos.y, rViewState_.GetActivePane(), nCol, nRow);
    auto xData = std::make_shared<TxClipboardData>(pDoc, false);
    // With columns 2 to 5 and rows 10 to 12 marked, a press on column 4, row 11 gives the offset
    // 2, 1. A press left of or above the block gives 0 instead of a wrapped negative.
    xData->SetGrabOffset(uint16_t(std::max(0, int(nCol) - int(std::min(c1, c2)))),
                         uint16_t(std::max(0, int(nRow) - int(std::min(r1, r2)))));
    // The drag swallows the button release that would end the fixed mark.
    pDoc->SetMarkFixed(false);
    const uint16_t nResult =
        ObDragSource::ExecuteDrag(pView->GetActivePane(), xData, OB_DRAG_MOVE | OB_DRAG_COPY);
    // A move into another document or program: the cells go here, with
    // undo. A target of this document moved them itself.
    if (nResult == OB_DRAG_MOVE && !xData->IsMoveDone()) {
        // DeleteContents is given no area and goes by the marks, so the block is marked again from
        // the corners saved before the drag. The document then gets them in their first order,
        // which may run backwards.
        pFunc->SetMarkArea(std::min(c1, c2), std::min(r1, r2), t1, std::max(c1, c2), std::max(r1, r2), t2);
        pDoc->SetMarkArea(c1, r1, t1, c2, r2, t2);
        pFunc->DeleteContents(IDF_ALL, true);
    }
    return false;
}
