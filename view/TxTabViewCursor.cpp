// The cell cursor of a table view, its moves over hidden and merged cells,
// marking, switching tables, scrolling and the reference-input feedback.
//
// Marks live in the document; the panes paint them from there. Whatever
// changes a mark repaints exactly the cells whose mark state changed
// (TxMarkChange), so the screen follows the document without a full repaint.
#include <algorithm>

#include "core/TxAttrRuns.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "view/TxGridPane.h"
#include "view/TxGridSelectClient.h"
#include "view/TxMarkChange.h"
#include "view/TxTabView.h"

namespace {

// Command states that follow the cursor.
constexpr uint16_t SID_INPUT_LINE_STATUS = 20100;
constexpr uint16_t SID_STATUS_FIELD = 20114;
constexpr uint16_t SID_FILL_TABLE = 20228;
constexpr uint16_t SID_MERGE_ON = 20293;
constexpr uint16_t aCursorSlots[] = {20261, 20262, 20263, 20264, 20294, SID_STATUS_FIELD};
constexpr uint16_t aAttributeSlots[] = {5552,  5542,  10007, 10015, 10017, 10009, 10008, 10014, 20371,
                                        20372, 20374, 20373, 20375, 20376, 20377, 10185, 10186};
constexpr uint16_t TXHINT_CURSOR_MOVED = 20105;
// The name of the sum function, as a formula spells it.
constexpr uint16_t STR_SUM_FUNCTION = 75;

bool HasData(const TxDocument& rDoc, uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    const uint16_t n = rDoc.GetCellType(nCol, nRow, nTab);
    return n != CELLTYPE_NONE && n != CELLTYPE_NOTE;
}

// Moves a position to the edge of a data block: from a filled cell whose
// neighbour in the direction is filled, to the last filled cell of that run;
// otherwise to the next filled cell, or to the table's edge when there is
// none. Notes without content do not count as data.
void FindAreaPos(const TxDocument& rDoc, int32_t& rCol, int32_t& rRow, uint16_t nTab, int16_t nDX, int16_t nDY) {
    if (!rDoc.HasTable(nTab) || (nDX == 0 && nDY == 0)) return;
    const int32_t nMaxC = TXVIEW_MAXCOL, nMaxR = TXVIEW_MAXROW;
    auto Inside = [&](int32_t c, int32_t r) { return c >= 0 && c <= nMaxC && r >= 0 && r <= nMaxR; };
    auto Filled = [&](int32_t c, int32_t r) { return Inside(c, r) && HasData(rDoc, uint16_t(c), uint16_t(r), nTab); };
    int32_t c = rCol, r = rRow;
    // Filled rows 2 to 5 and a move down: from row 2 the loop stops at 5, the last filled cell.
    // From row 5 the neighbour is empty, so the other branch runs and lands on the next filled
    // row, say 8.
    if (Filled(c, r) && Filled(c + nDX, r + nDY)) {
        while (Filled(c + nDX, r + nDY)) c += nDX, r += nDY;
    } else {
        // The first step is taken unseen, so the starting cell never counts as the cell found,
        // even when it is filled.
        c += nDX, r += nDY;
        while (Inside(c, r) && !Filled(c, r)) c += nDX, r += nDY;
        // With nothing filled ahead the loop ends one step outside the grid, for example at column
        // -1. The clamp brings it back to the edge cell.
        c = std::clamp(c, int32_t(0), nMaxC);
        r = std::clamp(r, int32_t(0), nMaxR);
    }
    rCol = c;
    rRow = r;
}

}  // namespace

// False without an input controller, so a true result also tells the callers that pInput_ may be
// used without another test.
bool TxTabView::IsRefInput() const { return pInput_ && pInput_->IsRefInputMode(); }

// ---------------------------------------------------------------------------
// Cursor

void TxTabView::SetCursorPos(uint16_t nCol, uint16_t nRow, bool bForce) {
    // In-place editing ends even when the position stays the same, because this stands before the
    // early return.
    if (pInput_) pInput_->EndInPlace();
    // An unchanged position sends no notification. SetTable passes bForce since equal coordinates
    // on another table are still a different cell.
    if (nCol == aViewState_.GetCurX() && nRow == aViewState_.GetCurY() && !bForce) return;
    HideCursors();
    aViewState_.SetCurX(std::min(nCol, TXVIEW_MAXCOL));
    aViewState_.SetCurY(std::min(nRow, TXVIEW_MAXROW));
    ShowCursors();
    CursorChanged();
}

// Tells the input side about a new cursor cell. While a reference is being entered the hint is
// held back, but the command states are refreshed all the same. Every call goes through pInput_,
// so a view without it does nothing here.
void TxTabView::CursorChanged() {
    if (!pInput_) return;
    if (!IsRefInput()) pInput_->BroadcastDocHint(TXHINT_CURSOR_MOVED);
    if (const TxDocument* pDoc = GetDocument())
        pInput_->SetPivotShell(
            pDoc->GetPivotAtCursor(aViewState_.GetCurX(), aViewState_.GetCurY(), aViewState_.GetTableNo()) != nullptr);
    pInput_->InvalidateSlot(SID_INPUT_LINE_STATUS);
    pInput_->UpdateSlot(SID_INPUT_LINE_STATUS);
    for (uint16_t n : aCursorSlots) pInput_->InvalidateSlot(n);
    InvalidateAttributeSlots();
    pInput_->CursorMoved();
}

void TxTabView::InvalidateAttributeSlots() {
    if (!pInput_) return;
    for (uint16_t n : aAttributeSlots) pInput_->InvalidateSlot(n);
}

bool TxTabView::SetCursor(int32_t nCol, int32_t nRow, uint16_t nMode, bool bShift, bool bControl, bool bKeepMoveBase) {
    // MoveCursorRel has just stored the move base when it calls this, and passes bKeepMoveBase to
    // save it. An absolute jump drops it.
    if (!bKeepMoveBase) aViewState_.ClearMoveBase();
    nCol = std::clamp<int32_t>(nCol, 0, TXVIEW_MAXCOL);
    nRow = std::clamp<int32_t>(nRow, 0, TXVIEW_MAXROW);
    // Modes 2 and 3 scroll here, before the cursor moves: mode 2 needs the old cursor position to
    // work out the distance. Mode 0 returns from AlignToCursor without scrolling, and mode 1 is
    // not aligned at this point.
    if (nMode != 1) AlignToCursor(nCol, nRow, nMode);
    if (TxGridPane* pPane = GetActivePane()) pPane->CursorPosChanging(bShift, bControl);
    // Without shift the running reference is dropped and a new one starts at the target. With
    // shift InitRefMode returns at once if a reference is running, so its start stays as the
    // anchor.
    if (IsRefInput()) {
        if (!bShift) StopRefMode(false);
        InitRefMode(uint16_t(nCol), uint16_t(nRow), aViewState_.GetTableNo(), 1, true);
    }
    return pSelectClient_->SetCursorAtCell(nCol, nRow, true);
}

// Works out the first column and row the active pane should show and scrolls by the difference.
// Mode 1 scrolls just far enough to show the cell, mode 2 tries to keep the cursor's place on the
// screen, mode 3 leaves the view alone if the cell is visible. Modes 2 and 3 otherwise centre the
// cell.
void TxTabView::AlignToCursor(int32_t nCol, int32_t nRow, uint16_t nMode) {
    if (nMode == 0) return;
    const uint16_t nPane = aViewState_.GetActivePane();
    const uint16_t nPartX = HorizontalPart(nPane), nPartY = VerticalPart(nPane);
    const int32_t fc = aViewState_.GetFirstVisibleCol(nPartX), fr = aViewState_.GetFirstVisibleRow(nPartY);
    int32_t nc = aViewState_.VisibleCellsX(nPartX), nr = aViewState_.VisibleCellsY(nPartY);
    int32_t nf = fc, nfr = fr;
    const TxDocument* pDoc = GetDocument();
    const uint16_t nTab = aViewState_.GetTableNo();
    if (nMode == 1) {
        // Far enough that the cell is the last whole one; the first column of
        // the view is never a hidden one. The guard ends a count that does
        // not settle (cells wider than the pane).
        for (int nGuard = 0; nf + nc <= nCol && nGuard < 300; ++nGuard) {
            // The count of visible columns depends on where the view starts, so it is taken again
            // after each shift. Target 30 with 8 visible gives a start of 23. If only 6 fit from
            // there, 23 + 6 does not pass 30, and the next round starts at 25.
            nf = std::max<int32_t>(0, nCol - nc + 1);
            while (nf < TXVIEW_MAXCOL - 1 && pDoc && pDoc->GetColWidth(uint16_t(nf), nTab) == 0) ++nf;
            nc = aViewState_.CountVisibleCols(uint16_t(nf), 1, nPartX);
        }
        for (int nGuard = 0; nfr + nr <= nRow && nGuard < 9000; ++nGuard) {
            nfr = std::max<int32_t>(0, nRow - nr + 1);
            while (nfr < TXVIEW_MAXROW - 1 && pDoc && pDoc->GetRowHeight(uint16_t(nfr), nTab) == 0) ++nfr;
            nr = aViewState_.CountVisibleRows(uint16_t(nfr), 1, nPartY);
        }
        // Covers a target left of or above the view, for which the loops above do not run. It also
        // takes back a start that skipping hidden columns or rows has carried past the target.
        if (nCol < nf) nf = nCol;
        if (nRow < nfr) nfr = nRow;
    } else if (nMode == 2 || nMode == 3) {
        // The centred start is the fallback and may be negative near the edge: column 2 with 8
        // visible gives -2. The limits further down bring that to 0.
        nf = nCol - nc / 2;
        nfr = nRow - nr / 2;
        if (nMode == 2) {
            // Shifts the view by as much as the cursor moves. With first column 10, cursor 14 and
            // target 30 the start becomes 26, and the cursor again stands 4 columns from the left.
            // The shift is used only if the target is inside the window it gives.
            const int32_t k = fc + nCol - aViewState_.GetCurX();
            if (k <= nCol && nCol < k + nc) nf = k;
            const int32_t kr = fr + nRow - aViewState_.GetCurY();
            if (kr <= nRow && nRow < kr + nr) nfr = kr;
        } else {
            if (fc <= nCol && nCol < fc + nc) nf = fc;
            if (fr <= nRow && nRow < fr + nr) nfr = fr;
        }
    }
    if (nf != fc) {
        // The new start may show a different number of columns, so the count is renewed before the
        // limit is tested. The argument is clamped because a centred start can be negative, which
        // the cast to uint16_t would turn into a large column.
        nc = aViewState_.CountVisibleCols(uint16_t(std::clamp<int32_t>(nf, 0, TXVIEW_MAXCOL)), 1, nPartX);
        // Keeps the view from running past column 255: a start of 250 with 10 visible columns
        // would end at 259, so it becomes 246.
        if (nf + nc - 1 >= 256) nf = 256 - nc;
        if (nf < 0) nf = 0;
    }
    if (nfr != fr) {
        nr = aViewState_.CountVisibleRows(uint16_t(std::clamp<int32_t>(nfr, 0, TXVIEW_MAXROW)), 1, nPartY);
        if (nfr + nr - 1 >= 8192) nfr = 8192 - nr;
        if (nfr < 0) nfr = 0;
    }
    // The limits may have brought the start back to the old value, so the comparison is made again
    // before scrolling.
    if (nf != fc) ScrollX(nf - fc, nPartX);
    if (nfr != fr) ScrollY(nfr - fr, nPartY);
}

// Moves by a distance and then steps over hidden and covered cells in the direction of the move.
// Page, block, end and Enter moves all come through here, so these rules hold for them as well.
bool TxTabView::MoveCursorRel(int32_t nDX, int32_t nDY, uint16_t nMode, bool bShift) {
    const TxDocument* pDoc = GetDocument();
    const uint16_t nTab = aViewState_.GetTableNo();
    int32_t nBaseCol, nBaseRow, nCol, nRow;
    // While a reference is shown its moving corner is the starting point, not the cell cursor.
    if (aViewState_.IsRefMode()) {
        uint16_t c, r, t;
        aViewState_.GetRefCurrent(c, r, t);
        nBaseCol = c;
        nBaseRow = r;
        nCol = c + nDX;
        nRow = r + nDY;
    } else {
        nBaseCol = aViewState_.GetCurX();
        nBaseRow = aViewState_.GetCurY();
        // The axis that does not move is taken from the move base. Moving right along row 4 into a
        // merge that covers rows 3 to 5 puts the cursor on row 3, but the base keeps row 4, so the
        // next step right leaves the merge on row 4 again.
        nCol = nDX ? nBaseCol + nDX : aViewState_.GetMoveBaseX();
        nRow = nDY ? nBaseRow + nDY : aViewState_.GetMoveBaseY();
    }
    // The base must be read before this and may be set anew below, so it lasts for one further
    // move only.
    aViewState_.ClearMoveBase();
    auto Inside = [&] { return nCol >= 0 && nCol <= TXVIEW_MAXCOL && nRow >= 0 && nRow <= TXVIEW_MAXROW; };
    // The range is tested before the casts to uint16_t in the loops. A target outside the grid
    // skips the search and is clamped by SetCursor.
    if (pDoc && nDX != 0 && Inside()) {
        const int32_t nStep = nDX > 0 ? 1 : -1;
        while ((pDoc->GetColFlags(uint16_t(nCol), nTab) & CR_HIDDEN) ||
               pDoc->IsHorOverlapped(uint16_t(nCol), uint16_t(nRow), nTab)) {
            // The edge was reached and its column cannot take the cursor either, so the column
            // goes back to where the move began.
            if (nCol <= 0 || nCol > TXVIEW_MAXCOL - 1) {
                nCol = nBaseCol;
                break;
            }
            nCol += nStep;
        }
        // The column now found may be covered from above by a merge. The wanted row is noted as
        // the move base first, then the cursor climbs to the row where the cover ends.
        if (pDoc->IsVerOverlapped(uint16_t(nCol), uint16_t(nRow), nTab)) {
            aViewState_.SetMoveBase(uint16_t(nCol), uint16_t(nRow));
            while (nRow > 0 && pDoc->IsVerOverlapped(uint16_t(nCol), uint16_t(nRow), nTab)) --nRow;
        }
    }
    // The same for rows, with the axes exchanged. When both distances are given, this works on the
    // column and row the first block has settled.
    if (pDoc && nDY != 0 && Inside()) {
        const int32_t nStep = nDY > 0 ? 1 : -1;
        while ((pDoc->GetRowFlags(uint16_t(nRow), nTab) & CR_HIDDEN) ||
               pDoc->IsVerOverlapped(uint16_t(nCol), uint16_t(nRow), nTab)) {
            if (nRow <= 0 || nRow > TXVIEW_MAXROW - 1) {
                nRow = nBaseRow;
                break;
            }
            nRow += nStep;
        }
        if (pDoc->IsHorOverlapped(uint16_t(nCol), uint16_t(nRow), nTab)) {
            aViewState_.SetMoveBase(uint16_t(nCol), uint16_t(nRow));
            while (nCol > 0 && pDoc->IsHorOverlapped(uint16_t(nCol), uint16_t(nRow), nTab)) --nCol;
        }
    }
    return SetCursor(nCol, nRow, nMode, bShift, false, true);
}

// A page is the number of cells visible counting from the cursor in the direction of the move,
// taken once and multiplied. Two pages up with 20 visible rows give a distance of -40.
bool TxTabView::MoveCursorPage(int32_t nPagesX, int32_t nPagesY, uint16_t nMode, bool bShift) {
    uint16_t nCol, nRow;
    aViewState_.GetCursorOrRef(nCol, nRow);
    const uint16_t nPane = aViewState_.GetActivePane();
    int32_t nDX = 0, nDY = 0;
    if (nPagesX)
        nDX = int32_t(aViewState_.CountVisibleCols(nCol, nPagesX < 0 ? -1 : 1, HorizontalPart(nPane))) *
              (nPagesX < 0 ? -nPagesX : nPagesX) * (nPagesX < 0 ? -1 : 1);
    if (nPagesY)
        nDY = int32_t(aViewState_.CountVisibleRows(nRow, nPagesY < 0 ? -1 : 1, VerticalPart(nPane))) *
              (nPagesY < 0 ? -nPagesY : nPagesY) * (nPagesY < 0 ? -1 : 1);
    return MoveCursorRel(nDX, nDY, nMode, bShift);
}

bool TxTabView::MoveCursorBlock(int16_t nDirX, int16_t nDirY, uint16_t nMode, bool bShift) {
    uint16_t nCol, nRow;
    aViewState_.GetCursorOrRef(nCol, nRow);
    int32_t nNewCol = nCol, nNewRow = nRow;
    if (const TxDocument* pDoc = GetDocument())
        FindAreaPos(*pDoc, nNewCol, nNewRow, aViewState_.GetTableNo(), nDirX, nDirY);
    // Mode 3 would centre a last column or row that is out of view. Following with mode 1 instead
    // scrolls only until the cell is shown.
    if (nMode == 3 && ((nDirX != 0 && nNewCol == TXVIEW_MAXCOL) || (nDirY != 0 && nNewRow == TXVIEW_MAXROW))) nMode = 1;
    return MoveCursorRel(nNewCol - nCol, nNewRow - nRow, nMode, bShift);
}

bool TxTabView::MoveCursorEnd(int16_t nDirX, int16_t nDirY, uint16_t nMode, bool bShift) {
    uint16_t nCol, nRow;
    aViewState_.GetCursorOrRef(nCol, nRow);
    uint16_t nLastCol = 0, nLastRow = 0;
    // Both values stay 0 without a document, so a move to the end then goes to the first column or
    // row.
    if (const TxDocument* pDoc = GetDocument()) pDoc->GetTableArea(aViewState_.GetTableNo(), nLastCol, nLastRow);
    const int32_t nNewCol = nDirX < 0 ? 0 : nDirX == 0 ? nCol : nLastCol;
    const int32_t nNewRow = nDirY < 0 ? 0 : nDirY == 0 ? nRow : nLastRow;
    // MoveCursorRel reads an axis with no distance from the move base, so a base left by an
    // earlier move has to go before the call.
    aViewState_.ClearMoveBase();
    return MoveCursorRel(nNewCol - nCol, nNewRow - nRow, nMode, bShift);
}

bool TxTabView::MoveCursorEnter(bool bUp) { return MoveCursorRel(0, bUp ? -1 : 1, 1, false); }

bool TxTabView::MoveCursorEnterX(bool bLeft) { return MoveCursorRel(bLeft ? -1 : 1, 0, 1, false); }

bool TxTabView::RefreshCursor() {
    uint16_t nCol, nRow;
    aViewState_.GetCursorOrRef(nCol, nRow);
    return SetCursor(nCol, nRow, 0);
}

// Places the cursor on a picked cell, or makes the cell the new reference while one is being
// entered. A covered cell is first traced left and then up to the origin of its merge.
void TxTabView::PickCell(uint16_t nCol, uint16_t nRow, bool bKeepMark) {
    const uint16_t nTab = aViewState_.GetTableNo();
    if (const TxDocument* pDoc = GetDocument()) {
        while (nCol > 0 && pDoc->IsHorOverlapped(nCol, nRow, nTab)) --nCol;
        while (nRow > 0 && pDoc->IsVerOverlapped(nCol, nRow, nTab)) --nRow;
    }
    if (IsRefInput()) {
        // InitRefMode does nothing while a reference is running, so the old one must be stopped
        // before the new one can start. The cell cursor and the marks are left as they are.
        StopRefMode(false);
        pInput_->SetReference(nCol, nRow, nTab, nCol, nRow, nTab);
        InitRefMode(nCol, nRow, nTab, 1, true);
        return;
    }
    EndMarking(bKeepMark);
    aViewState_.ClearMoveBase();
    SetCursorPos(nCol, nRow, false);
}

// ---------------------------------------------------------------------------
// Marking

void TxTabView::BeginMarking() {
    if (bMarking_) return;
    bMarking_ = true;
    nMarkAnchorCol_ = nMarkEndCol_ = nMarkAnchorRow_ = nMarkEndRow_ = nMarkAnchorTab_ = nMarkEndTab_ = 0;
}

// Starts a simple mark of one cell, which is both anchor and end. It has no effect while marking
// is under way, so a caller that needs a new anchor calls EndMarking first.
void TxTabView::InitMarking(uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    if (bMarking_) return;
    TxDocument* pDoc = GetDocument();
    if (!pDoc) return;
    // Multi-marks go to the selected tables: a document whose tables none
    // is selected yet (fresh from the file) would lose a kept mark.
    if (pDoc->GetSelectedTableCount() == 0) pDoc->SetTableSelected(aViewState_.GetTableNo(), true);
    bMarking_ = true;
    nMarkAnchorCol_ = nMarkEndCol_ = nCol;
    nMarkAnchorRow_ = nMarkEndRow_ = nRow;
    nMarkAnchorTab_ = nMarkEndTab_ = nTab;
    // A simple area that nobody was marking (left by a command or an undo)
    // is replaced: its cells are painted unmarked again.
    uint16_t c1 = 0, r1 = 0, t1 = 0, c2 = 0, r2 = 0, t2 = 0;
    // The old area has to be read here because SetMarkArea overwrites it. Its repaint comes after
    // that, when the document no longer holds it.
    const bool bOld = pDoc->IsMarked();
    if (bOld) pDoc->GetMarkArea(c1, r1, t1, c2, r2, t2);
    pDoc->SetMarkArea(nCol, nRow, nTab, nCol, nRow, nTab);
    if (bOld && t1 <= aViewState_.GetTableNo() && aViewState_.GetTableNo() <= t2) InvalidateMarkArea(c1, r1, c2, r2);
    InvertMarkArea(nCol, nRow, nCol, nRow);
    InvalidateMergeState();
}

void TxTabView::MarkCursor(uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    TxDocument* pDoc = GetDocument();
    if (!pDoc) return;
    // A mark that has not been started gets its anchor at the cell cursor, not at the cell passed
    // in.
    if (!bMarking_) InitMarking(aViewState_.GetCurX(), aViewState_.GetCurY(), aViewState_.GetTableNo());
    if (nCol == nMarkEndCol_ && nRow == nMarkEndRow_) return;
    // Both areas share the anchor. With the anchor in column 2 and the end going from column 4 to
    // 6 in one row, only columns 5 and 6 differ. The old end must be handed over before the
    // members take the new one.
    TxMarkChange aChange;
    aChange.SetOld(nMarkAnchorCol_, nMarkAnchorRow_, nMarkEndCol_, nMarkEndRow_);
    aChange.SetNew(nMarkAnchorCol_, nMarkAnchorRow_, nCol, nRow);
    nMarkEndCol_ = nCol;
    nMarkEndRow_ = nRow;
    nMarkEndTab_ = nTab;
    // The document gets the new area before anything is invalidated, since the panes take the
    // marks from there when they paint.
    pDoc->SetMarkArea(nMarkAnchorCol_, nMarkAnchorRow_, nMarkAnchorTab_, nCol, nRow, nTab);
    HideCursors();
    uint16_t c1, r1, c2, r2;
    // GetChanged serves here as the test for a difference. Its coordinates are overwritten by
    // GetRect, which yields the single rectangles until it returns false.
    if (aChange.GetChanged(c1, r1, c2, r2))
        for (size_t i = 0; aChange.GetRect(i, c1, r1, c2, r2); ++i) InvertMarkArea(c1, r1, c2, r2);
    ShowCursors();
    InvalidateMergeState();
}

// Ends the marking state in one of two ways. A kept mark becomes part of the multi-mark and needs
// no repaint, because its cells stay marked; otherwise RepaintMarks repaints the cells and resets
// the marks. Nothing happens when no marking is under way.
void TxTabView::EndMarking(bool bKeep) {
    if (!bMarking_) return;
    TxDocument* pDoc = GetDocument();
    if (pDoc) {
        pDoc->SetMarkFixed(false);
        if (bKeep)
            pDoc->MarkToMulti();
        else
            RepaintMarks(true);
    }
    bMarking_ = false;
    InvalidateMergeState();
}

void TxTabView::RepaintMarks(bool bRemove) {
    TxDocument* pDoc = GetDocument();
    if (!pDoc || (!pDoc->IsMarked() && !pDoc->IsMultiMarked())) return;
    uint16_t c1, r1, t1, c2, r2, t2;
    const bool bMulti = pDoc->IsMultiMarked();
    if (bMulti) {
        // The simple mark is folded into the multi-mark so that the area read covers both, then
        // the simple form is restored. The fixed flag is off during the conversion and gets its
        // old value back.
        const bool bFixed = pDoc->IsMarkFixed();
        pDoc->SetMarkFixed(false);
        pDoc->MarkToMulti();
        pDoc->GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
        pDoc->MarkToSimple();
        pDoc->SetMarkFixed(bFixed);
    } else {
        pDoc->GetMarkArea(c1, r1, t1, c2, r2, t2);
    }
    nMarkAnchorCol_ = c1;
    nMarkAnchorRow_ = r1;
    nMarkAnchorTab_ = t1;
    nMarkEndCol_ = c2;
    nMarkEndRow_ = r2;
    nMarkEndTab_ = t2;
    const uint16_t nTab = aViewState_.GetTableNo();
    if (t1 <= nTab && nTab <= t2) {
        // The panes paint from the document's marks, so removing them is a
        // repaint of the cells that are marked now, done once they are gone.
        if (!bRemove) {
            InvalidateMarkArea(c1, r1, c2, r2);
        } else if (bMulti) {
            for (uint16_t n = 0; n < 4; ++n)
                if (IsPaneVisible(n)) apPanes_[n]->InvertMarks(c1, r1, c2, r2, true, false);
        } else {
            InvertMarkArea(c1, r1, c2, r2);
        }
    }
    // Comes last because the area and the kind of mark are read from the document above.
    if (bRemove) pDoc->ResetMark();
}

void TxTabView::MarkAllCells(bool bKeep) {
    TxDocument* pDoc = GetDocument();
    if (!pDoc) return;
    const uint16_t nTab = aViewState_.GetTableNo();
    // A simple mark that already covers this whole table, and no other, is left as it is, which
    // spares the repaint.
    if (pDoc->IsMarked() && !pDoc->IsMultiMarked()) {
        uint16_t c1, r1, t1, c2, r2, t2;
        pDoc->GetMarkArea(c1, r1, t1, c2, r2, t2);
        if (c1 == 0 && r1 == 0 && c2 == TXVIEW_MAXCOL && r2 == TXVIEW_MAXROW && t1 == nTab && t2 == nTab) return;
    }
    // InitMarking would return at once during a running mark, and the old anchor would stay in
    // place of cell 0, 0.
    EndMarking(bKeep);
    InitMarking(0, 0, nTab);
    MarkCursor(TXVIEW_MAXCOL, TXVIEW_MAXROW, nTab);
}

void TxTabView::MarkDataArea(bool bKeepEdges) {
    TxDocument* pDoc = GetDocument();
    if (!pDoc) return;
    const uint16_t nTab = aViewState_.GetTableNo();
    // The area begins as the cursor cell alone and GetDataArea adjusts it. If it is still one
    // cell, InitMarking has marked it already and MarkCursor returns early.
    uint16_t c1 = aViewState_.GetCurX(), c2 = c1, r1 = aViewState_.GetCurY(), r2 = r1;
    pDoc->GetDataArea(nTab, c1, r1, c2, r2, bKeepEdges);
    HideCursors();
    EndMarking(false);
    InitMarking(c1, r1, nTab);
    MarkCursor(c2, r2, nTab);
    ShowCursors();
}

// Marks whole columns by two cursor moves: to the last row of the first column, then with shift to
// row 0 of the last one. Going upwards leaves the cursor in the first row. An existing mark
// supplies the columns, otherwise the cursor's column is used.
void TxTabView::SelectColumns() {
    const TxDocument* pDoc = GetDocument();
    if (!pDoc) return;
    uint16_t c1 = aViewState_.GetCurX(), c2 = c1;
    if (pDoc->IsMarked()) {
        uint16_t r1, t1, r2, t2;
        pDoc->GetMarkArea(c1, r1, t1, c2, r2, t2);
    }
    SetCursor(c1, TXVIEW_MAXROW, 0, false, pDoc->IsMultiMarked());
    SetCursor(c2, 0, 1, true);
}

// As SelectColumns, but from the last column back to column 0, so the cursor ends in the first
// column.
void TxTabView::SelectRows() {
    const TxDocument* pDoc = GetDocument();
    if (!pDoc) return;
    uint16_t r1 = aViewState_.GetCurY(), r2 = r1;
    if (pDoc->IsMarked()) {
        uint16_t c1, t1, c2, t2;
        pDoc->GetMarkArea(c1, r1, t1, c2, r2, t2);
    }
    SetCursor(TXVIEW_MAXCOL, r1, 0, false, pDoc->IsMultiMarked());
    SetCursor(0, r2, 1, true);
}

// Repaints cells whose mark state changed, with the corners in either order. Unlike
// InvalidateMarkArea it does not touch the row and column headers.
void TxTabView::InvertMarkArea(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    c2 = std::min(c2, TXVIEW_MAXCOL);
    r2 = std::min(r2, TXVIEW_MAXROW);
    const uint16_t nTab = aViewState_.GetTableNo();
    if (TxDocument* pDoc = GetDocument();
        pDoc && pDoc->HasAttrib(c1, r1, nTab, c2, r2, nTab, HASATTR_MERGED | HASATTR_OVERLAPPED)) {
        // A merged cell changes as a whole: from the origins of the merges
        // the area touches to their ends.
        pDoc->ExtendOverlapped(c1, r1, c2, r2, nTab);
        pDoc->ExtendMerge(c1, r1, c2, r2, nTab, false);
    }
    InvalidateArea(c1, r1, c2, r2, 2);
}

void TxTabView::InvalidateMarkArea(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    c2 = std::min(c2, TXVIEW_MAXCOL);
    r2 = std::min(r2, TXVIEW_MAXROW);
    // An area over the full width or height also concerns the headers. This is decided on the area
    // as marked, before ExtendMerge can enlarge it.
    if (c1 == 0 && c2 == TXVIEW_MAXCOL) InvalidateRowHeaderRange(r1, r2);
    if (r1 == 0 && r2 == TXVIEW_MAXROW) InvalidateColumnHeaderRange(c1, c2);
    if (TxDocument* pDoc = GetDocument()) pDoc->ExtendMerge(c1, r1, c2, r2, aViewState_.GetTableNo(), false);
    InvalidateArea(c1, r1, c2, r2, 2);
}

void TxTabView::InvalidateMergeState() {
    if (pInput_) pInput_->InvalidateSlot(SID_MERGE_ON);
}

// ---------------------------------------------------------------------------
// Tables

bool TxTabView::SetTable(uint16_t nTab, bool bForce) {
    TxDocument* pDoc = GetDocument();
    if (!pDoc || nTab > 255) return false;
    if (nTab == aViewState_.GetTableNo() && !bForce) return false;
    pDoc->MakeTable(nTab);
    // Counted after MakeTable, so that a table created by that call is included.
    const uint16_t nCount = pDoc->GetTableCount();
    uint16_t nNew = nTab;
    while (nNew < nCount && !pDoc->IsTableVisible(nNew)) ++nNew;
    // No visible table from nTab upwards, so the search goes back down. With tables 2 and 3 of
    // four hidden, asking for 2 ends at 1. If nothing below is visible either, table 0 is made
    // visible, as one must be shown.
    if (nNew >= nCount || !pDoc->IsTableVisible(nNew)) {
        nNew = nTab;
        while (nNew > 0 && !pDoc->IsTableVisible(nNew)) --nNew;
        if (!pDoc->IsTableVisible(nNew)) pDoc->SetTableVisible(0, true);
    }
    // The marks must go while the view state still names the old table, since the repaint is
    // tested against it. During reference input they stay, so a reference can be picked on another
    // table.
    if (!IsRefInput()) EndMarking(false);
    aViewState_.SetTable(nNew);
    aViewState_.ClearMoveBase();
    // The stored cursor is the new table's: the notification must run even
    // where it equals the old table's position.
    SetCursorPos(aViewState_.GetCurX(), aViewState_.GetCurY(), true);
    // A selection of some tables that includes the new one is kept. If all tables are selected, or
    // the new one is not among them, the selection shrinks to the new table.
    if (pDoc->GetSelectedTableCount() == nCount || !pDoc->IsTableSelected(nNew)) {
        for (uint16_t t = 0; t <= 255; ++t)
            if (pDoc->HasTable(t)) pDoc->SetTableSelected(t, t == nNew);
        if (pInput_) pInput_->InvalidateSlot(SID_FILL_TABLE);
    }
    UpdateShowHide();
    InvalidateGridPanes();
    InvalidateColumnHeaders();
    InvalidateRowHeaders();
    UpdateTableTabs();
    UpdateOutlineWindows();
    RepeatLayout();
    return true;
}

void TxTabView::SelectNextTable(int16_t nDir) {
    const TxDocument* pDoc = GetDocument();
    if (!pDoc || nDir == 0) return;
    const int32_t nCount = pDoc->GetTableCount();
    int32_t n = aViewState_.GetTableNo();
    // Hidden tables are passed over. There is no wrap at either end: the index runs out of range
    // and the current table stays.
    do n += nDir > 0 ? 1 : -1;
    while (n >= 0 && n < nCount && !pDoc->IsTableVisible(uint16_t(n)));
    if (n < 0 || n >= nCount) return;
    SetTable(uint16_t(n));
    UpdateTableTabs();
}

// ---------------------------------------------------------------------------
// Scrolling

void TxTabView::ScrollX(int32_t nDelta, uint16_t nPart) {
    nPart &= 1;
    const int32_t nOld = aViewState_.GetFirstVisibleCol(nPart);
    const int32_t nNew = nOld + nDelta;
    // A shift that would leave the grid is refused as a whole and not shortened: from first column
    // 3 a delta of -5 does nothing.
    if (nDelta == 0 || nNew < 0 || nNew > TXVIEW_MAXCOL) return;
    // The shift in pixels: the columns between the old and the new first one.
    int32_t nPixels = 0;
    // From first column 4 to 7 this adds the widths of columns 4, 5 and 6. Scrolling back from 7
    // to 4 gives the same sum, and the sign is chosen at the ScrollPixel call.
    for (int32_t c = std::min(nOld, nNew); c < std::max(nOld, nNew); ++c)
        nPixels += aViewState_.ColWidthPixel(uint16_t(c));
    // The cursors are taken away at the old offset and drawn again at the new one, so the hiding
    // must come before the first column changes.
    HideCursors();
    aViewState_.SetFirstVisibleCol(nPart, uint16_t(nNew));
    // Panes 1 and 3 share horizontal part 1, panes 0 and 2 part 0. Both panes of a part have to
    // move together.
    for (uint16_t n : {uint16_t(nPart ? 3 : 2), uint16_t(nPart ? 1 : 0)})
        if (IsPaneVisible(n)) apPanes_[n]->ScrollPixel(nNew > nOld ? -nPixels : nPixels, 0);
    ShowCursors();
    apColHeader_[nPart]->Invalidate();
    apColOutline_[nPart]->Invalidate();
    UpdateScrollBars();
    // A step of one column is painted at once, so that repeated single steps stay visible.
    if (nDelta == 1 || nDelta == -1)
        if (TxGridPane* p = GetActivePane(); p && p->IsVisible()) p->Update();
}

void TxTabView::ScrollY(int32_t nDelta, uint16_t nPart) {
    nPart &= 1;
    const int32_t nOld = aViewState_.GetFirstVisibleRow(nPart);
    const int32_t nNew = nOld + nDelta;
    if (nDelta == 0 || nNew < 0 || nNew > TXVIEW_MAXROW) return;
    int32_t nPixels = 0;
    for (int32_t r = std::min(nOld, nNew); r < std::max(nOld, nNew); ++r)
        nPixels += aViewState_.RowHeightPixel(uint16_t(r));
    HideCursors();
    aViewState_.SetFirstVisibleRow(nPart, uint16_t(nNew));
    // For rows the pairs differ from ScrollX: panes 2 and 3 belong to vertical part 1, panes 0 and
    // 1 to part 0.
    for (uint16_t n : {uint16_t(nPart ? 2 : 0), uint16_t(nPart ? 3 : 1)})
        if (IsPaneVisible(n)) apPanes_[n]->ScrollPixel(0, nNew > nOld ? -nPixels : nPixels);
    ShowCursors();
    apRowHeader_[nPart]->Invalidate();
    apRowOutline_[nPart]->Invalidate();
    UpdateScrollBars();
    if (nDelta == 1 || nDelta == -1)
        if (TxGridPane* p = GetActivePane(); p && p->IsVisible()) p->Update();
}

void TxTabView::ScrollCells(int32_t nDX, int32_t nDY) {
    const uint16_t nPane = aViewState_.GetActivePane();
    if (nDX) ScrollX(nDX, HorizontalPart(nPane));
    if (nDY) ScrollY(nDY, VerticalPart(nPane));
}

// Turns a scroll bar event into a number of columns or rows. Dragging only sets a flag here;
// EndScrollHdl does the scrolling.
void TxTabView::ScrollHdl(ScrollBar& rBar, bool bHorizontal, uint16_t nPart) {
    int32_t nStep;
    switch (rBar.GetType()) {
    case SCROLL_DRAG:
        // The view follows when the thumb is let go.
        bScrollTracking_ = true;
        return;
    case SCROLL_LINEUP:
        nStep = -1;
        break;
    case SCROLL_LINEDOWN:
        nStep = 1;
        break;
    case SCROLL_PAGEUP: {
        const int32_t n = bHorizontal ? aViewState_.PrevPageCellsX(nPart) : aViewState_.PrevPageCellsY(nPart);
        // If no whole cell fits the count is 0, and a step of 1 keeps the page commands moving.
        nStep = n ? -n : -1;
        break;
    }
    case SCROLL_PAGEDOWN: {
        const int32_t n = bHorizontal ? aViewState_.VisibleCellsX(nPart) : aViewState_.VisibleCellsY(nPart);
        nStep = n ? n : 1;
        break;
    }
    default:
        nStep = rBar.GetDelta();
        break;
    }
    if (bHorizontal)
        ScrollX(nStep, nPart);
    else
        ScrollY(nStep, nPart);
}

void TxTabView::EndScrollHdl(ScrollBar& rBar, bool bHorizontal, uint16_t nPart) {
    // The other scroll types have already moved the view in ScrollHdl, so only a drag is finished
    // here. Thumb position 40 with first column 25 scrolls by 15.
    if (!bScrollTracking_) return;
    if (bHorizontal)
        ScrollX(rBar.GetThumbPos() - aViewState_.GetFirstVisibleCol(nPart), nPart);
    else
        ScrollY(rBar.GetThumbPos() - aViewState_.GetFirstVisibleRow(nPart), nPart);
    bScrollTracking_ = false;
}

// ---------------------------------------------------------------------------
// Reference input feedback

void TxTabView::GetRefArea(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const {
    uint16_t t1, t2;
    aViewState_.GetRefStart(c1, r1, t1);
    aViewState_.GetRefCurrent(c2, r2, t2);
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    if (c1 == c2 && r1 == r2)
        if (TxDocument* pDoc = GetDocument()) pDoc->ExtendMerge(c1, r1, c2, r2, aViewState_.GetTableNo(), false);
}

void TxTabView::InitRefMode(uint16_t nCol, uint16_t nRow, uint16_t nTab, uint16_t nKind, bool bPaint) {
    // A running reference keeps its start. To begin another one, StopRefMode has to be called
    // first.
    if (aViewState_.IsRefMode()) return;
    aViewState_.SetRefMode(true, nKind);
    aViewState_.SetRefStart(nCol, nRow, nTab);
    aViewState_.SetRefCurrent(nCol, nRow, nTab);
    // Without painting, or on another table, the start is only stored: nothing is repainted and
    // the input does not receive the reference yet.
    if (nTab != aViewState_.GetTableNo() || !bPaint) return;
    uint16_t c1, r1, c2, r2;
    GetRefArea(c1, r1, c2, r2);
    InvalidateArea(c1, r1, c2, r2, 2);
    // Only a picked reference goes on, and only while someone takes it: a
    // fill handle or an embedding corner would otherwise start an input.
    if (nKind == 1 && IsRefInput()) pInput_->SetReference(nCol, nRow, nTab, nCol, nRow, nTab);
}

void TxTabView::AutoSumRange() {
    TxDocument* pDoc = GetDocument();
    if (!pDoc) return;
    const uint16_t nTab = aViewState_.GetTableNo();
    const int32_t nCol = aViewState_.GetCurX(), nRow = aViewState_.GetCurY();
    const String aSumName = GetStringResource(STR_SUM_FUNCTION);
    auto HasValue = [&](int32_t c, int32_t r) {
        // Negative positions are refused before the cast, which would turn -1 into 65535.
        return c >= 0 && r >= 0 && pDoc->HasValueData(uint16_t(c), uint16_t(r), nTab);
    };
    // A sum is no number to add again.
    auto IsNumber = [&](int32_t c, int32_t r) {
        if (!HasValue(c, r)) return false;
        if (pDoc->GetCellType(uint16_t(c), uint16_t(r), nTab) != CELLTYPE_FORMULA) return true;
        String aFormula;
        pDoc->GetFormula(uint16_t(c), uint16_t(r), nTab, aFormula);
        return aFormula.Search(aSumName) == STRING_NOTFOUND;
    };
    auto AnyValue = [&](int32_t dc, int32_t dr) {
        for (int32_t i = 1; i <= 20; ++i)
            if (HasValue(nCol + dc * i, nRow + dr * i)) return true;
        return false;
    };
    int32_t dc, dr;
    // A number directly above wins over one directly to the left. Only if neither neighbour is a
    // number are up to 20 cells above and then to the left searched, and there a sum counts as a
    // value too.
    if (IsNumber(nCol, nRow - 1))
        dc = 0, dr = -1;
    else if (IsNumber(nCol - 1, nRow))
        dc = -1, dr = 0;
    else if (AnyValue(0, -1))
        dc = 0, dr = -1;
    else if (AnyValue(-1, 0))
        dc = -1, dr = 0;
    else
        return;
    // The range ends next to the cursor; it starts at the first value met on
    // the way out and grows while the cells hold values.
    const int32_t nEndCol = nCol + dc, nEndRow = nRow + dr;
    // With the cursor in row 10 and values in rows 5 to 7, the walk starts at row 9, meets row 7
    // and grows to row 5. The range is then rows 5 to 9, with the empty cells next to the cursor
    // included.
    int32_t c = nEndCol, r = nEndRow;
    while (c >= 0 && r >= 0 && !HasValue(c, r)) c += dc, r += dr;
    if (c < 0 || r < 0) return;
    while (HasValue(c + dc, r + dr)) c += dc, r += dr;
    // The far end becomes the start, without painting. UpdateRefMode then moves the other end next
    // to the cursor, which repaints the range and hands it to the input.
    InitRefMode(uint16_t(c), uint16_t(r), nTab, 1, false);
    UpdateRefMode(uint16_t(nEndCol), uint16_t(nEndRow), nTab);
    // A range of one cell is no move of the reference's end: it is handed on
    // as it stands.
    if (c == nEndCol && r == nEndRow && IsRefInput())
        pInput_->SetReference(uint16_t(c), uint16_t(r), nTab, uint16_t(c), uint16_t(r), nTab);
}

void TxTabView::UpdateRefMode(uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    uint16_t sc, sr, st, cc, cr, ct;
    aViewState_.GetRefStart(sc, sr, st);
    aViewState_.GetRefCurrent(cc, cr, ct);
    // An unchanged end is neither handed on nor repainted, so repeated calls for the same cell
    // cost nothing.
    if (cc == nCol && cr == nRow && ct == nTab) return;
    TxMarkChange aChange;
    uint16_t c1, r1, c2, r2;
    GetRefArea(c1, r1, c2, r2);
    // Both areas come from GetRefArea, so a single merged cell counts with its full size. The old
    // one has to be taken before SetRefCurrent replaces the end.
    aChange.SetOld(c1, r1, c2, r2);
    aViewState_.SetRefCurrent(nCol, nRow, nTab);
    GetRefArea(c1, r1, c2, r2);
    aChange.SetNew(c1, r1, c2, r2);
    const uint16_t nKind = aViewState_.GetRefKind();
    if (nKind == 1) {
        if (IsRefInput()) pInput_->SetReference(sc, sr, st, nCol, nRow, nTab);
    } else if (nKind == 3 || nKind == 4) {
        // The dragged corner follows the mouse; the other one stays.
        if (TxDocument* pDoc = GetDocument()) {
            TxAddress aStart, aEnd;
            pDoc->GetEmbedded(aStart, aEnd);
            // Kind 3 moves the start corner and kind 4 the end corner. The minimum and maximum
            // keep the area ordered when the mouse crosses the fixed corner: with the end at
            // column 6, row 9 and the mouse at column 8, row 4, the area is columns 6 to 8, rows 4
            // to 9.
            const TxAddress aFixed = nKind == 3 ? aEnd : aStart;
            const TxAddress a1(std::min(nCol, aFixed.GetCol()), std::min(nRow, aFixed.GetRow()), aFixed.GetTab());
            const TxAddress a2(std::max(nCol, aFixed.GetCol()), std::max(nRow, aFixed.GetRow()), aFixed.GetTab());
            pDoc->SetEmbeddedArea(a1, a2);
        }
        if (pInput_) pInput_->StoreViewState();
    }
    if (aChange.GetBounding(c1, r1, c2, r2)) InvalidateArea(c1, r1, c2, r2, 2);
}

void TxTabView::StopRefMode(bool bHandOn) {
    if (!aViewState_.IsRefMode()) return;
    uint16_t sc, sr, st, cc, cr, ct;
    aViewState_.GetRefStart(sc, sr, st);
    aViewState_.GetRefCurrent(cc, cr, ct);
    if (bHandOn && aViewState_.GetRefKind() == 1 && IsRefInput()) pInput_->SetReference(sc, sr, st, cc, cr, ct);
    uint16_t c1, r1, c2, r2;
    // The area is read while the reference is still set, and invalidated after the mode is off, so
    // that the panes paint the cells without it.
    GetRefArea(c1, r1, c2, r2);
    aViewState_.SetRefMode(false, 0);
    const uint16_t nTab = aViewState_.GetTableNo();
    // The reference may have been picked on other tables. Only when the shown one lies between its
    // two ends, in either order, is there something to repaint.
    if (std::min(st, ct) <= nTab && nTab <= std::max(st, ct)) InvalidateArea(c1, r1, c2, r2, 2);
}

void TxTabView::ResetRefMode() { StopRefMode(false); }
