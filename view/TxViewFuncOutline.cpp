// The outline view functions: groups of columns or rows made and removed
// over the mark, all removed, built from the formulas, shown down to a
// level, one group shown or hidden, the groups in the mark shown or hidden.
// Each records one undo action (TxUndoOutline) with the outline and the
// column and row information as they were.
#include <algorithm>
#include <memory>

#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxOutline.h"
#include "obgui/Application.h"
#include "view/TxTabView.h"
#include "view/TxUndo.h"
#include "view/TxUndoDB.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

constexpr uint16_t MAXCOL = 255;
constexpr uint16_t MAXROW = 8191;
// Showing or hiding columns or rows moves everything behind them, so the grid and both header
// strips are painted together.
constexpr uint16_t PAINT_LAYOUT = PAINT_GRID | PAINT_TOP | PAINT_LEFT;

// Lets the functions below be written once for both directions.
TxOutlineArray& ArrayOf(TxOutlineTable& r, bool bColumns) { return bColumns ? r.GetColArray() : r.GetRowArray(); }

// The outline windows of the view follow the outline's depth and groups.
void UpdateOutlineWindows(TxViewState& rState) {
    if (TxTabView* p = rState.GetTabView()) p->UpdateOutlineWindows();
}

}  // namespace

// Must be called before any column or row is shown or hidden, as it keeps the state it finds. The
// copy has no content flags, so cell contents are not part of it.
std::unique_ptr<TxDocument> TxViewFunc::OutlineUndoDocument() const {
    // The column and row information of the whole table: the outline
    // functions change hidden flags anywhere in its groups.
    const TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    auto pUndoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, true, true);
    rDoc.CopyToDocument(0, 0, nTab, MAXCOL, MAXROW, nTab, 0, false, *pUndoDoc);
    return pUndoDoc;
}

// Takes over both saved states. A null pSaved means that the table had no outline before, so undo
// has to take the outline away. The outline and the column and row information must have been
// copied before the change, even where this call comes after it.
void TxViewFunc::RecordOutlineUndo(uint16_t nKind, bool bColumns, uint16_t nLevel, uint16_t nEntry,
                                   std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxOutlineTable> pSaved) {
    uint16_t c1, r1, t1, c2, r2, t2;
    // Without a single marked area the cursor cell stands for both corners, so the action has a
    // position in any case.
    if (!GetSingleArea(c1, r1, t1, c2, r2, t2)) c1 = c2 = rState_.GetCurX(), r1 = r2 = rState_.GetCurY();
    const uint16_t nTab = GetTable();
    RecordUndo(rShell_, new TxUndoOutline(&rShell_, nKind, TxAddress(c1, r1, nTab), TxAddress(c2, r2, nTab),
                                          bColumns, nLevel, nEntry, std::move(pUndoDoc), std::move(pSaved)));
}

// Shows or hides a run of columns or rows for the group functions. A row hidden by a filter is
// left hidden when its group is opened, since the filter still applies; hiding needs no such test.
void TxViewFunc::ShowPositions(bool bColumns, uint16_t nFirst, uint16_t nLast, bool bShow) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    // The run is cut at the last column or row. The 32-bit counter can pass the largest 16-bit
    // value, so the loop ends for any nLast.
    for (uint32_t n = nFirst; n <= nLast && n <= (bColumns ? MAXCOL : MAXROW); ++n) {
        if (bColumns)
            rDoc.ShowColumn(uint16_t(n), nTab, bShow);
        else if (!bShow || !rDoc.IsFiltered(uint16_t(n), nTab))
            rDoc.ShowRow(uint16_t(n), nTab, bShow);
    }
}

bool TxViewFunc::MakeOutline(bool bColumns, bool bRecordUndo) { return ChangeOutline(bColumns, true, bRecordUndo); }
bool TxViewFunc::RemoveOutline(bool bColumns, bool bRecordUndo) { return ChangeOutline(bColumns, false, bRecordUndo); }

// Makes or removes a group over the marked columns or rows. It needs a single marked area. If the
// outline refuses the change, a message is shown and no undo action is recorded.
bool TxViewFunc::ChangeOutline(bool bColumns, bool bMake, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    uint16_t c1, r1, t1, c2, r2, t2;
    if (!GetSingleArea(c1, r1, t1, c2, r2, t2)) return false;
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    // The outline before: none when the table had none, so that undo
    // takes away the one made here.
    const TxOutlineTable* pBefore = rDoc.GetOutlineTable(nTab);
    // This copy must come before the next call, which may create an outline: taken later, undo
    // would find an empty one instead of none.
    auto pSaved = bRecordUndo && pBefore ? std::make_unique<TxOutlineTable>(*pBefore) : nullptr;
    // An outline is created only for making a group. When removing, a table without one gives null
    // and the message that nothing could be removed.
    TxOutlineTable* pOutline = rDoc.GetOutlineTable(nTab, bMake);
    if (!pOutline) {
        ShowMessage(TXMSG_OUTLINE_NOT_REMOVED);
        return false;
    }
    auto pUndoDoc = bRecordUndo ? OutlineUndoDocument() : nullptr;
    bool bDepthChanged = false;
    TxOutlineArray& rArray = ArrayOf(*pOutline, bColumns);
    const uint16_t nStart = bColumns ? c1 : r1, nEnd = bColumns ? c2 : r2;
    const bool bDone = bMake ? rArray.Insert(nStart, nEnd, bDepthChanged) : rArray.Remove(nStart, nEnd, bDepthChanged);
    if (!bDone) {
        ShowMessage(bMake ? TXMSG_OUTLINE_NOT_MADE : TXMSG_OUTLINE_NOT_REMOVED);
        return false;
    }
    // A group that is removed leaves nothing of it hidden.
    if (!bMake) ShowPositions(bColumns, nStart, nEnd, true);
    if (bRecordUndo)
        RecordOutlineUndo(bMake ? TxUndoOutline::MAKE : TxUndoOutline::REMOVE, bColumns, 0, 0, std::move(pUndoDoc),
                          std::move(pSaved));
    rShell_.PostPaint(0, 0, nTab, MAXCOL, MAXROW, nTab, PAINT_LAYOUT, 0);
    UpdateOutlineWindows(rState_);
    rShell_.SetDocumentModified(true);
    return true;
}

// Opens all groups in both directions, without undo or painting, which the callers take care of.
// The depth is passed as the level, so with two levels, 0 and 1, each group lies below it and is
// shown.
void TxViewFunc::ShowAllOutlines(TxOutlineTable& rOutline) {
    for (bool bColumns : {true, false}) {
        TxOutlineArray& rArray = ArrayOf(rOutline, bColumns);
        SelectOutlineLevel(bColumns, rArray.GetDepth(), false, false);
    }
}

void TxViewFunc::RemoveAllOutlines(bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    TxOutlineTable* pOutline = rDoc.GetOutlineTable(nTab);
    if (!pOutline) {
        Sound::Beep();
        return;
    }
    // Undo data is taken before the groups are opened, so that undo brings back which of them were
    // collapsed.
    if (bRecordUndo)
        RecordOutlineUndo(TxUndoOutline::REMOVE_ALL, false, 0, 0, OutlineUndoDocument(),
                          std::make_unique<TxOutlineTable>(*pOutline));
    // Hidden columns and rows have to be shown while the outline still exists; without it nothing
    // would tell which ones its groups had hidden.
    ShowAllOutlines(*pOutline);
    rDoc.SetOutlineTable(nTab, nullptr);
    rShell_.PostPaint(0, 0, nTab, MAXCOL, MAXROW, nTab, PAINT_LAYOUT, 0);
    UpdateOutlineWindows(rState_);
    rShell_.SetDocumentModified(true);
}

// Replaces the table's outline by one built from the formulas, within the marked area or, without
// a mark, in the whole table.
void TxViewFunc::AutoOutline(bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    uint16_t c1 = 0, r1 = 0, t1 = nTab, c2 = MAXCOL, r2 = MAXROW, t2 = nTab;
    if (rDoc.IsMarked() || rDoc.IsMultiMarked()) {
        // A simple mark is merged into the multiple one so that a single call gives the area
        // enclosing both; afterwards the mark is turned back.
        rDoc.MarkToMulti();
        rDoc.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
        rDoc.MarkToSimple();
    }
    std::unique_ptr<TxOutlineTable> pSaved;
    // This copy precedes ShowAllOutlines below, which changes the hidden state. pSaved stays null
    // when there is no old outline.
    auto pUndoDoc = bRecordUndo ? OutlineUndoDocument() : nullptr;
    if (TxOutlineTable* pOutline = rDoc.GetOutlineTable(nTab)) {
        if (bRecordUndo) pSaved = std::make_unique<TxOutlineTable>(*pOutline);
        ShowAllOutlines(*pOutline);
        rDoc.SetOutlineTable(nTab, nullptr);
    }
    rDoc.DoAutoOutline(c1, r1, c2, r2, nTab);
    if (bRecordUndo) RecordOutlineUndo(TxUndoOutline::AUTO, false, 0, 0, std::move(pUndoDoc), std::move(pSaved));
    rShell_.PostPaint(0, 0, nTab, MAXCOL, MAXROW, nTab, PAINT_LAYOUT, 0);
    UpdateOutlineWindows(rState_);
    rShell_.SetDocumentModified(true);
}

// Shows the outline down to a level. With nLevel = 1, groups of level 0 are opened, those of level
// 1 stay visible but collapsed, and deeper ones disappear with their columns or rows.
// ShowAllOutlines uses it with the depth as level.
void TxViewFunc::SelectOutlineLevel(bool bColumns, uint16_t nLevel, bool bRecordUndo, bool bPaint) {
    TxDocument& rDoc = GetDocument();
    TxOutlineTable* pOutline = rDoc.GetOutlineTable(GetTable());
    if (!pOutline) return;
    TxOutlineArray& rArray = ArrayOf(*pOutline, bColumns);
    uint16_t nFirst = 0, nLast = 0;
    rArray.GetRange(nFirst, nLast);
    if (bRecordUndo)
        RecordOutlineUndo(TxUndoOutline::LEVEL, bColumns, nLevel, 0, OutlineUndoDocument(),
                          std::make_unique<TxOutlineTable>(*pOutline));
    HideCursors();
    TxOutlineIterator aIter(&rArray);
    // Outer groups have to come before the groups inside them: opening an outer group shows its
    // whole run, and the inner ones must hide their part afterwards.
    while (TxOutlineEntry* p = aIter.GetNext()) {
        const uint16_t d = aIter.GetLevel();
        if (d < nLevel) {
            p->SetHidden(false);
            p->SetVisible(true);
            ShowPositions(bColumns, p->GetStart(), p->GetEnd(), true);
        } else if (d == nLevel) {
            p->SetHidden(true);
            p->SetVisible(true);
            ShowPositions(bColumns, p->GetStart(), p->GetEnd(), false);
        } else {
            // The hidden flag of a deeper group is left as it was; only its visibility changes.
            p->SetVisible(false);
            ShowPositions(bColumns, p->GetStart(), p->GetEnd(), false);
        }
    }
    if (bPaint) PaintOutlineChange(bColumns, nFirst, nLast);
    ShowCursors();
    UpdateOutlineWindows(rState_);
    rShell_.SetDocumentModified(true);
}

void TxViewFunc::ShowOutlineEntry(bool bColumns, uint16_t nLevel, uint16_t nEntry, bool bRecordUndo, bool bPaint) {
    SetOutlineEntry(bColumns, nLevel, nEntry, true, bRecordUndo, bPaint);
}

void TxViewFunc::HideOutlineEntry(bool bColumns, uint16_t nLevel, uint16_t nEntry, bool bRecordUndo, bool bPaint) {
    SetOutlineEntry(bColumns, nLevel, nEntry, false, bRecordUndo, bPaint);
}

// Opens or collapses one group, given by its level and its index there. An unknown group is
// ignored, with no undo step. SetMarkedOutlines calls this for several groups and passes false for
// undo and painting, since it does both once itself.
void TxViewFunc::SetOutlineEntry(bool bColumns, uint16_t nLevel, uint16_t nEntry, bool bShow, bool bRecordUndo,
                                 bool bPaint) {
    TxDocument& rDoc = GetDocument();
    TxOutlineTable* pOutline = rDoc.GetOutlineTable(GetTable());
    if (!pOutline) return;
    TxOutlineArray& rArray = ArrayOf(*pOutline, bColumns);
    TxOutlineEntry* pEntry = rArray.GetEntry(nLevel, nEntry);
    if (!pEntry) return;
    const uint16_t nStart = pEntry->GetStart(), nEnd = pEntry->GetEnd();
    if (bRecordUndo)
        RecordOutlineUndo(bShow ? TxUndoOutline::SHOW_ENTRY : TxUndoOutline::HIDE_ENTRY, bColumns, nLevel, nEntry,
                          OutlineUndoDocument(), std::make_unique<TxOutlineTable>(*pOutline));
    HideCursors();
    pEntry->SetHidden(!bShow);
    // The whole run is switched first. When a group over 3 to 10 is opened with a collapsed group
    // over 5 to 7 inside, 3 to 10 is shown and the loop below then hides 5 to 7 again; the reverse
    // order would open the inner one.
    ShowPositions(bColumns, nStart, nEnd, bShow);
    if (bShow) {
        // Collapsed groups inside stay collapsed.
        TxOutlineIterator aIter(&rArray, nLevel, nEntry);
        while (TxOutlineEntry* p = aIter.GetNext())
            if (p->IsHidden()) ShowPositions(bColumns, p->GetStart(), p->GetEnd(), false);
        rArray.SetVisibleBelow(nLevel, nEntry, true, true);
    } else {
        rArray.SetVisibleBelow(nLevel, nEntry, false, false);
    }
    if (bPaint) PaintOutlineChange(bColumns, nStart, nEnd);
    ShowCursors();
    UpdateOutlineWindows(rState_);
    rShell_.SetDocumentModified(true);
}

bool TxViewFunc::ShowMarkedOutlines(bool bRecordUndo) { return SetMarkedOutlines(true, bRecordUndo); }
bool TxViewFunc::HideMarkedOutlines(bool bRecordUndo) { return SetMarkedOutlines(false, bRecordUndo); }

// Opens or collapses the groups in the mark, columns first and then rows, as one undo step. The
// two ways choose differently: showing takes groups of any level that lie wholly inside the mark,
// hiding takes groups of one level that the mark merely touches.
bool TxViewFunc::SetMarkedOutlines(bool bShow, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    uint16_t c1, r1, t1, c2, r2, t2;
    TxOutlineTable* pOutline = rDoc.GetOutlineTable(nTab);
    if (!pOutline || !GetSingleArea(c1, r1, t1, c2, r2, t2)) {
        Sound::Beep();
        return false;
    }
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    if (bRecordUndo)
        RecordOutlineUndo(bShow ? TxUndoOutline::SHOW_BLOCK : TxUndoOutline::HIDE_BLOCK, false, 0, 0,
                          OutlineUndoDocument(), std::make_unique<TxOutlineTable>(*pOutline));
    HideCursors();
    for (bool bColumns : {true, false}) {
        TxOutlineArray& rArray = ArrayOf(*pOutline, bColumns);
        const uint16_t nFrom = bColumns ? c1 : r1, nTo = bColumns ? c2 : r2;
        if (bShow) {
            // The limits start crossed, so without a matching group nMin stays above nMax and
            // nothing is shown. Groups over 3 to 5 and 8 to 9 in a mark from 2 to 10 give one run
            // from 3 to 9, which also shows 6 and 7.
            uint16_t nMin = bColumns ? MAXCOL : MAXROW, nMax = 0;
            TxOutlineIterator aIter(&rArray);
            while (TxOutlineEntry* p = aIter.GetNext())
                if (p->GetStart() >= nFrom && p->GetEnd() <= nTo) {
                    p->SetHidden(false);
                    p->SetVisible(true);
                    nMin = std::min(nMin, p->GetStart());
                    nMax = std::max(nMax, p->GetEnd());
                }
            if (nMin <= nMax) ShowPositions(bColumns, nMin, nMax, true);
        } else {
            uint16_t nLevel = 0;
            // No touched group in this direction is no failure; the loop goes on with the other
            // one.
            if (!rArray.FindTouchingLevel(nFrom, nTo, nLevel)) continue;
            for (uint16_t i = 0; i < rArray.GetCount(nLevel); ++i) {
                const TxOutlineEntry* p = rArray.GetEntry(nLevel, i);
                // Sharing one column or row is enough: a mark from 5 to 8 touches a group from 3
                // to 5.
                if (p && p->GetStart() <= nTo && p->GetEnd() >= nFrom)
                    SetOutlineEntry(bColumns, nLevel, i, false, false, false);
            }
        }
    }
    // One painting of the whole table covers all groups changed above. The result is true even if
    // no group matched.
    rShell_.PostPaint(0, 0, nTab, MAXCOL, MAXROW, nTab, PAINT_LAYOUT, 0);
    ShowCursors();
    UpdateOutlineWindows(rState_);
    rShell_.SetDocumentModified(true);
    return true;
}
