/*
 * Carries out the editing commands of a table view: page breaks, column and row sizes, entered
 * cells and notes, inserting and deleting. A command typically finds its area from the mark or the
 * cursor, checks that it may change it, saves the former state in an undo document, changes the
 * document and then posts the repaint and marks the document modified. With bRecordUndo false a
 * command saves nothing, which is how an undo action can run it again. A list of the living views,
 * shared by all of them, lets other code find the view of a shell.
 */
#include "view/TxViewFunc.h"

#include <algorithm>
#include <memory>

#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxColumnSize.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxOutline.h"
#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "obgui/OutputDevice.h"
#include "plxapp/PlxShell.h"
#include "plxapp/PlxUndoManager.h"
#include "plxcore/PlxBroadcaster.h"
#include "plxcore/PlxHint.h"
#include "view/TxTabView.h"
#include "view/TxUndo.h"
#include "view/TxViewState.h"

namespace {

constexpr uint16_t MAXCOL = 255;
constexpr uint16_t MAXROW = 8191;
constexpr uint16_t MERGED_OR_COVERED = 6;  // mask of HasAttrib
constexpr uint32_t HINT_DOCCHANGED = 20103;
// Enough for every second one of the 8192 rows, which makes 4096 separate ranges.
constexpr size_t MAX_RANGES = 4096;

// The views of every shell, the last activated first.
std::vector<TxViewFunc*>& Views() {
    static std::vector<TxViewFunc*> aViews;
    return aViews;
}

// The selected tables in ascending order, the given one always among them.
std::vector<uint16_t> SelectedTables(const TxDocument& rDoc, uint16_t nCurrent) {
    std::vector<uint16_t> aTabs;
    for (uint16_t t = 0; t < rDoc.GetTableCount(); ++t)
        if (t == nCurrent || rDoc.IsTableSelected(t)) aTabs.push_back(t);
    // Reached when no table is selected and the given number lies beyond the table count. The
    // result is thus never empty, and callers may use its front and back untested.
    if (aTabs.empty()) aTabs.push_back(nCurrent);
    return aTabs;
}

// The cells that move with an insertion or deletion (editability test).
void MovingArea(uint16_t nMode, uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) {
    switch (nMode) {
    case INSDEL_CELLS_DOWN:
        r2 = MAXROW;
        break;
    case INSDEL_CELLS_RIGHT:
        c2 = MAXCOL;
        break;
    case INSDEL_ROWS:
        c1 = 0, c2 = MAXCOL, r2 = MAXROW;
        break;
    default:
        r1 = 0, c2 = MAXCOL, r2 = MAXROW;
        break;
    }
}

// The area whose merged cells an insertion or deletion must not split.
void MergeTestArea(uint16_t nMode, uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) {
    switch (nMode) {
    case INSDEL_CELLS_DOWN:
        r2 = MAXROW;
        break;
    case INSDEL_CELLS_RIGHT:
        c2 = MAXCOL;
        break;
    case INSDEL_ROWS:
        c1 = 0, c2 = MAXCOL;
        break;
    default:
        r1 = 0, r2 = MAXROW;
        break;
    }
}

// The repaint of an insertion or deletion: area and parts.
void PaintInsDel(TxDocShellInterface& rShell, uint16_t nMode, uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2,
                 uint16_t r2, uint16_t t2, uint16_t nMoreParts, uint16_t nFlags) {
    switch (nMode) {
    case INSDEL_CELLS_DOWN:
        rShell.PostPaint(c1, r1, t1, c2, MAXROW, t2, PAINT_GRID | nMoreParts, nFlags);
        break;
    case INSDEL_CELLS_RIGHT:
        rShell.PostPaint(c1, r1, t1, MAXCOL, r2, t2, PAINT_GRID | nMoreParts, nFlags);
        break;
    case INSDEL_ROWS:
        rShell.PostPaint(0, r1, t1, MAXCOL, MAXROW, t2, PAINT_GRID | PAINT_LEFT | nMoreParts, nFlags);
        break;
    default:
        rShell.PostPaint(c1, 0, t1, MAXCOL, MAXROW, t2, PAINT_GRID | PAINT_TOP | nMoreParts, nFlags);
        break;
    }
}

// False when the merged cells of the test area reach beyond it; bEndOnly
// tells whether only its end had to move.
bool MergesFit(TxDocument& rDoc, uint16_t nMode, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t t,
               bool& bEndOnly) {
    bEndOnly = false;
    MergeTestArea(nMode, c1, r1, c2, r2);
    // Without merged or covered cells there is nothing to grow over, which settles the common case
    // quickly.
    if (!rDoc.HasAttrib(c1, r1, t, c2, r2, t, MERGED_OR_COVERED)) return true;
    uint16_t x1 = c1, y1 = r1, x2 = c2, y2 = r2;
    rDoc.ExtendOverlapped(x1, y1, x2, y2, t);
    rDoc.ExtendMerge(x1, y1, x2, y2, t, false);
    bool bStartMoved = x1 != c1 || y1 != r1;
    bool bEndMoved = x2 != c2 || y2 != r2;
    if (!bStartMoved && !bEndMoved) return true;
    bEndOnly = !bStartMoved;
    return false;
}

// What is left of a merged area whose origin a deletion of whole rows
// (columns) takes while its end stays: its cells from the first row (column)
// after the deletion on.
struct CutMerge {
    uint16_t nTab, nCol, nRow, nEndCol, nEndRow;
};

// Must run before the deletion, while the merge origins still exist, but gives the remains in the
// positions they have afterwards. Deleting rows 5 to 6 under a merge over rows 6 to 9 leaves the
// former rows 7 to 9, which are then rows 5 to 7: the start is n1 and the end 9 - 2.
std::vector<CutMerge> MergesCutAtTop(const TxDocument& rDoc, bool bRows, uint16_t n1, uint16_t n2, uint16_t t1,
                                     uint16_t t2) {
    std::vector<CutMerge> aCut;
    for (uint32_t t = t1; t <= t2; ++t) {
        const uint16_t nTab = uint16_t(t);
        // Tables without a merge origin in the deleted part are skipped, which avoids looking at
        // each of their cells.
        if (bRows ? !rDoc.HasAttrib(0, n1, nTab, MAXCOL, n2, nTab, HASATTR_MERGED)
                  : !rDoc.HasAttrib(n1, 0, nTab, n2, MAXROW, nTab, HASATTR_MERGED))
            continue;
        for (uint32_t c = bRows ? 0 : n1; c <= (bRows ? MAXCOL : n2); ++c)
            for (uint32_t r = bRows ? n1 : 0; r <= (bRows ? n2 : MAXROW); ++r) {
                const auto* p = static_cast<const TxMergeItem*>(rDoc.GetAttr(uint16_t(c), uint16_t(r), nTab, ATTR_MERGE));
                if (!p || (p->GetColMerge() <= 1 && p->GetRowMerge() <= 1)) continue;
                // A merge count of 0 in one direction is taken as one cell, and the end is clipped
                // at the table's last column and row.
                const uint32_t nEndCol = std::min<uint32_t>(c + std::max<uint16_t>(p->GetColMerge(), 1) - 1, MAXCOL);
                const uint32_t nEndRow = std::min<uint32_t>(r + std::max<uint16_t>(p->GetRowMerge(), 1) - 1, MAXROW);
                const uint32_t nCount = n2 - n1 + 1u;
                // Only merges that reach past the deleted part leave cells behind; one that ends
                // inside is deleted whole.
                if (bRows && nEndRow > n2)
                    aCut.push_back({nTab, uint16_t(c), n1, uint16_t(nEndCol), uint16_t(nEndRow - nCount)});
                else if (!bRows && nEndCol > n2)
                    aCut.push_back({nTab, n1, uint16_t(r), uint16_t(nEndCol - nCount), uint16_t(nEndRow)});
            }
    }
    return aCut;
}

// The screen's pixels per twip at zoom 100; the measures take the zoom apart.
double ScreenScale(const TxViewState& rState) {
    uint16_t nZoom = rState.GetZoom() ? rState.GetZoom() : 100;
    return rState.GetScale() * 100.0 / nZoom;
}

}  // namespace

// A new view goes to the end of the list and comes to the front only with Activate.
TxViewFunc::TxViewFunc(TxViewState& rState, TxDocShellInterface& rShell) : rState_(rState), rShell_(rShell) {
    Views().push_back(this);
}

TxViewFunc::~TxViewFunc() { std::erase(Views(), this); }

TxDocument& TxViewFunc::GetDocument() const { return *rState_.GetDocument(); }
uint16_t TxViewFunc::GetTable() const { return rState_.GetTableNo(); }

// Moves this view to the front, so that GetViewFor prefers it over other views of the same shell.
void TxViewFunc::Activate() {
    auto& rViews = Views();
    std::erase(rViews, this);
    rViews.insert(rViews.begin(), this);
}

// Gives the most recently activated view of the shell, or null when it has none.
TxViewFunc* TxViewFunc::GetViewFor(const TxDocShellInterface* pShell) {
    for (TxViewFunc* p : Views())
        if (&p->rShell_ == pShell) return p;
    return nullptr;
}

// Null when the shell is not a PlxShell; callers must allow for a document without undo.
PlxUndoManager* TxViewFunc::GetUndoManager(TxDocShellInterface& rShell) {
    auto* pShell = dynamic_cast<PlxShell*>(&rShell);
    return pShell ? pShell->GetUndoManager() : nullptr;
}

// Takes ownership of the action at once. Without an undo manager it is deleted here, so the caller
// must not use the pointer after the call.
void TxViewFunc::RecordUndo(TxDocShellInterface& rShell, PlxUndoAction* pAction) {
    std::unique_ptr<PlxUndoAction> p(pAction);
    if (PlxUndoManager* pManager = GetUndoManager(rShell)) pManager->AddUndoAction(std::move(p));
}

void TxViewFunc::ForgetUndo(TxDocShellInterface& rShell) {
    // An action that undoes itself through such a change keeps the others.
    if (PlxUndoManager* pManager = GetUndoManager(rShell); pManager && !pManager->IsInAction()) pManager->Clear();
}

// Does nothing for a shell that is not a broadcaster.
void TxViewFunc::BroadcastDocChanged(TxDocShellInterface& rShell) {
    if (auto* p = dynamic_cast<PlxBroadcaster*>(&rShell)) p->Broadcast(PlxIdHint(HINT_DOCCHANGED));
}

void TxViewFunc::ShowMessage(uint16_t nId) {
    BoxRequest aBox;
    aBox.eKind = BOX_INFO;
    aBox.aText = GetStringResource(nId);
    GetDialogHandler().RunBox(aBox, GetAppWindow());
}

void TxViewFunc::HideCursors() {
    if (TxTabView* p = rState_.GetTabView()) p->HideCursors();
}

void TxViewFunc::ShowCursors() {
    if (TxTabView* p = rState_.GetTabView()) p->ShowCursors();
}

// Accepts the tables in either order and leaves the view alone when its table is already among
// them. With table 3 shown, a range of 2 to 4 changes nothing, while 5 to 6 switches to 5.
void TxViewFunc::ShowTableOf(uint16_t t1, uint16_t t2) {
    if (t1 > t2) std::swap(t1, t2);
    uint16_t nTab = GetTable();
    if (nTab >= t1 && nTab <= t2) return;
    // A window shows the table completely: panes, headers, tabs and the
    // table selection that typed entries follow.
    if (TxTabView* pView = rState_.GetTabView())
        pView->SetTable(t1);
    else
        rState_.SetTable(t1);
}

// Ends the current marking and begins a new one in the window. Without a window it does nothing,
// so callers that need the document's mark gone reset it themselves.
void TxViewFunc::RestartMarking() {
    TxTabView* pView = rState_.GetTabView();
    if (!pView) return;
    pView->EndMarking(false);
    // Marks set outside a marking go as well.
    pView->RepaintMarks(true);
    pView->BeginMarking();
}

// Without a window only the cursor position is stored; there is nothing to scroll.
void TxViewFunc::ShowCell(uint16_t nCol, uint16_t nRow) {
    TxTabView* pView = rState_.GetTabView();
    if (!pView) {
        rState_.SetCurX(nCol);
        rState_.SetCurY(nRow);
        return;
    }
    // Scrolled into the middle when it is out of sight; the input line and
    // the commands' states follow the cursor.
    pView->AlignToCursor(nCol, nRow, 3);
    pView->SetCursorPos(nCol, nRow, true);
}

// The steps depend on their order: the table has to be shown before the cursor moves on it, and
// the old marking has to end before the new mark is set, or it would be lost again.
void TxViewFunc::SetMarkArea(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2) {
    TxDocument& rDoc = GetDocument();
    ShowTableOf(t1, t2);
    RestartMarking();
    rDoc.ResetMark();
    ShowCell(c1, r1);
    // A one-cell area is the cursor cell alone, as the user would leave it.
    if (c1 != c2 || r1 != r2 || t1 != t2) rDoc.SetMarkArea(c1, r1, t1, c2, r2, t2);
}

// Finds the one rectangle a command works on: the mark, or the cursor cell when nothing is marked.
// It is const for the view but may turn a multiple mark in the document into a simple one. When
// that fails it returns false and leaves the results unset, so callers must not read them.
bool TxViewFunc::GetSingleArea(uint16_t& c1, uint16_t& r1, uint16_t& t1, uint16_t& c2, uint16_t& r2,
                               uint16_t& t2) const {
    TxDocument& rDoc = GetDocument();
    if (rDoc.IsMarked()) {
        rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
        return true;
    }
    if (rDoc.IsMultiMarked()) {
        rDoc.MarkToSimple();
        if (!rDoc.IsMarked()) return false;
        rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
        return true;
    }
    c1 = c2 = rState_.GetCurX();
    r1 = r2 = rState_.GetCurY();
    t1 = t2 = GetTable();
    return true;
}

// ---------------------------------------------------------------------------
// Columns and rows

void TxViewFunc::InsertPageBreak(bool bColumns, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    uint16_t nTab = GetTable();
    uint16_t nPos = bColumns ? rState_.GetCurX() : rState_.GetCurY();
    if (nPos == 0) {
        Sound::Beep();
        return;
    }
    uint8_t nFlags = bColumns ? rDoc.GetColFlags(nPos, nTab) : rDoc.GetRowFlags(nPos, nTab);
    if (nFlags & TX_FLAG_MANUALBREAK) return;
    if (bRecordUndo)
        RecordUndo(rShell_, new TxUndoPageBreak(&rShell_, rState_.GetCurX(), rState_.GetCurY(), nTab, bColumns, true));
    nFlags |= TX_FLAG_MANUALBREAK;
    if (bColumns)
        rDoc.SetColFlags(nPos, nTab, nFlags);
    else
        rDoc.SetRowFlags(nPos, nTab, nFlags);
    rDoc.UpdatePageBreaks(nTab);
    // The repaint begins one column or row before the break. Position 0 was refused above, so the
    // subtraction cannot wrap.
    if (bColumns)
        rShell_.PostPaint(uint16_t(nPos - 1), 0, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_TOP, 0);
    else
        rShell_.PostPaint(0, uint16_t(nPos - 1), nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_LEFT, 0);
    rShell_.SetDocumentModified(true);
}

// The counterpart of InsertPageBreak, but it also beeps when there is no manual break to take
// away. Automatic breaks are not touched by it; they are worked out again once the flag is gone.
void TxViewFunc::RemovePageBreak(bool bColumns, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    uint16_t nTab = GetTable();
    uint16_t nPos = bColumns ? rState_.GetCurX() : rState_.GetCurY();
    uint8_t nFlags = nPos == 0 ? 0 : bColumns ? rDoc.GetColFlags(nPos, nTab) : rDoc.GetRowFlags(nPos, nTab);
    if (nPos == 0 || !(nFlags & TX_FLAG_MANUALBREAK)) {
        Sound::Beep();
        return;
    }
    if (bRecordUndo)
        RecordUndo(rShell_, new TxUndoPageBreak(&rShell_, rState_.GetCurX(), rState_.GetCurY(), nTab, bColumns, false));
    // Only the bit for the manual break is cleared, and the other flags of the column or row are
    // written back as they were.
    nFlags &= uint8_t(~TX_FLAG_MANUALBREAK);
    if (bColumns)
        rDoc.SetColFlags(nPos, nTab, nFlags);
    else
        rDoc.SetRowFlags(nPos, nTab, nFlags);
    rDoc.UpdatePageBreaks(nTab);
    if (bColumns)
        rShell_.PostPaint(uint16_t(nPos - 1), 0, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_TOP, 0);
    else
        rShell_.PostPaint(0, uint16_t(nPos - 1), nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_LEFT, 0);
    rShell_.SetDocumentModified(true);
}

// Turns the mark into ranges of whole columns or rows for SetWidthOrHeight. The mark is converted
// to a multiple one to read the ranges and back to a simple one at the end.
void TxViewFunc::SetMarkedWidthOrHeight(bool bColumns, uint16_t nMode, uint16_t nSize, bool bRecordUndo, bool bPaint) {
    TxDocument& rDoc = GetDocument();
    uint16_t nTab = GetTable();
    rDoc.MarkToMulti();
    if (!rDoc.IsMultiMarked()) {
        // The cursor cell stays marked afterwards.
        RestartMarking();
        rDoc.ResetMark();
        rDoc.SetMarkArea(rState_.GetCurX(), rState_.GetCurY(), nTab, rState_.GetCurX(), rState_.GetCurY(), nTab);
        rDoc.MarkToMulti();
    }
    std::vector<TxMarkRange> aRanges;
    if (bColumns)
        rDoc.GetMarkedColumnRanges(aRanges);
    else
        rDoc.GetMarkedRowRanges(aRanges);
    if (aRanges.size() > MAX_RANGES) aRanges.resize(MAX_RANGES);
    SetWidthOrHeight(bColumns, aRanges, nMode, nSize, bRecordUndo, bPaint);
    rDoc.MarkToSimple();
}

// Sets, optimises, shows or hides the given columns or rows of the current table. The ranges must
// be in ascending order, because the start of the first and the end of the last serve as bounds
// for the undo copy and the repaint. Gaps between the ranges are saved too.
void TxViewFunc::SetWidthOrHeight(bool bColumns, const std::vector<TxMarkRange>& rRanges, uint16_t nMode,
                                  uint16_t nSize, bool bRecordUndo, bool bPaint) {
    if (rRanges.empty()) return;
    TxDocument& rDoc = GetDocument();
    uint16_t nTab = GetTable();
    uint16_t nFirst = rRanges.front().first;
    uint16_t nLast = rRanges.back().last;

    std::unique_ptr<TxDocument> pUndoDoc;
    std::unique_ptr<TxOutlineTable> pOutline;
    if (bRecordUndo) {
        // The undo document gets column or row information as needed, and the copy with flags of 0
        // takes that information without the cells.
        pUndoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, bColumns, !bColumns);
        if (bColumns)
            rDoc.CopyToDocument(nFirst, 0, nTab, nLast, MAXROW, nTab, 0, false, *pUndoDoc);
        else
            rDoc.CopyToDocument(0, nFirst, nTab, MAXCOL, nLast, nTab, 0, false, *pUndoDoc);
        const bool bMulti = rDoc.IsMultiMarked();
        rDoc.CopyMarksTo(*pUndoDoc);
        if (bMulti) rDoc.MarkToMulti();  // copying the marks left them simple
        // Saved on suspicion: whether the outline changes is known only after the sizes are set,
        // when it would be too late to copy it.
        if (const TxOutlineTable* p = rDoc.GetOutlineTable(nTab)) pOutline = std::make_unique<TxOutlineTable>(*p);
    }
    bool bOutlineChanged = false;
    // The drawing objects that the sizes move are recorded for the undo.
    TxDrawLayer* pDrawLayer = bRecordUndo ? rDoc.GetDrawLayer() : nullptr;
    if (pDrawLayer) pDrawLayer->BeginUndoRecording();

    // A direct size of 0 means hiding. The stored width or height is then not overwritten, so
    // showing the column or row again brings back its former size.
    bool bVisible = !(nMode == SIZE_DIRECT && nSize == 0);
    for (const TxMarkRange& r : rRanges) {
        if (!bColumns && nMode == SIZE_OPTIMAL) {
            VirtualDevice aDev;
            double fScale = ScreenScale(rState_);
            TxDeviceColumnMeasure aMeasure(aDev, fScale, fScale, rState_.GetZoom());
            rDoc.SetOptimalHeight(r.first, r.last, nTab, nSize, aMeasure, true);
            // Rows given an optimal or direct height are also shown, which brings back hidden
            // ones.
            for (uint32_t k = r.first; k <= r.last; ++k) rDoc.ShowRow(uint16_t(k), nTab, true);
        } else if (!bColumns && nMode == SIZE_DIRECT && nSize != 0) {
            rDoc.SetRowHeightRange(r.first, r.last, nTab, nSize);
            for (uint32_t k = r.first; k <= r.last; ++k) rDoc.ShowRow(uint16_t(k), nTab, true);
        } else {
            for (uint32_t k = r.first; k <= r.last; ++k) {
                if (bColumns) {
                    // For an optimal width nSize is added to the measured width, and the sum is
                    // capped at 65535 before it is narrowed. A measured 1200 with an nSize of 100
                    // gives 1300.
                    uint16_t nWidth =
                        nMode == SIZE_OPTIMAL
                            ? uint16_t(std::min<uint32_t>(0xFFFF, nSize + GetOptimalColWidth(uint16_t(k))))
                            : nSize;
                    if (nWidth != 0) rDoc.SetColWidth(uint16_t(k), nTab, nWidth);
                    rDoc.ShowColumn(uint16_t(k), nTab, bVisible);
                } else {
                    if (nSize != 0) rDoc.SetRowHeight(uint16_t(k), nTab, nSize);
                    rDoc.ShowRow(uint16_t(k), nTab, bVisible);
                }
            }
        }
        if (!bColumns) {
            // A height set directly is flagged as manual and an optimal one loses that flag. Other
            // modes leave it as it was.
            if (nMode == SIZE_DIRECT) rDoc.SetManualHeight(r.first, r.last, nTab, true);
            if (nMode == SIZE_OPTIMAL) rDoc.SetManualHeight(r.first, r.last, nTab, false);
        }
        // The outline groups over hidden columns or rows follow them.
        if (bColumns ? rDoc.UpdateOutlineCol(r.first, r.last, nTab, bVisible)
                     : rDoc.UpdateOutlineRow(r.first, r.last, nTab, bVisible))
            bOutlineChanged = true;
    }
    // An unchanged outline is dropped, so that undo does not replace it.
    if (!bOutlineChanged) pOutline.reset();

    // Ends the recording that was begun before the sizes changed. Without undo, or without a
    // drawing layer, there is no recording and the group stays null.
    std::unique_ptr<DrawUndoGroup> pDrawUndo(pDrawLayer ? pDrawLayer->TakeUndoRecording() : nullptr);
    if (bRecordUndo) {
        auto* pUndo = new TxUndoWidthOrHeight(&rShell_, TxAddress(nFirst, 0, nTab), TxAddress(nLast, 0, nTab),
                                              std::move(pUndoDoc), rRanges, nSize, nMode, bColumns, std::move(pOutline));
        pUndo->SetDrawUndo(std::move(pDrawUndo));
        RecordUndo(rShell_, pUndo);
    }
    rDoc.UpdatePageBreaks(nTab);
    if (TxTabView* p = rState_.GetTabView()) p->UpdateScrollBars();

    // With bPaint false neither the repaint nor the modified state is handled here; both are left
    // to the caller.
    if (bPaint) {
        HideCursors();
        // A merge may begin before the first changed column or row, so its visible part needs
        // painting as well. The repaint then starts at 0.
        bool bMerged = bColumns ? rDoc.HasAttrib(nFirst, 0, nTab, nLast, MAXROW, nTab, MERGED_OR_COVERED)
                                : rDoc.HasAttrib(0, nFirst, nTab, MAXCOL, nLast, nTab, MERGED_OR_COVERED);
        if (bColumns)
            rShell_.PostPaint(bMerged ? 0 : nFirst, 0, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_TOP, 0);
        else
            rShell_.PostPaint(0, bMerged ? 0 : nFirst, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_LEFT, 0);
        rShell_.SetDocumentModified(true);
        ShowCursors();
    }
}

// Measures with the zoom taken out of the scale and passed separately, on a virtual device that
// lives only for this call.
uint16_t TxViewFunc::GetOptimalColWidth(uint16_t nCol) const {
    VirtualDevice aDev;
    double fScale = ScreenScale(rState_);
    TxDeviceColumnMeasure aMeasure(aDev, fScale, fScale, rState_.GetZoom());
    return GetDocument().GetOptimalColWidth(nCol, GetTable(), aMeasure);
}

// Recalculates the heights of the marked rows, or of the cursor row without a mark, and tells
// whether one changed. DeleteContents relies on the result to know whether a repaint was already
// posted.
bool TxViewFunc::AdjustMarkedRowHeights(bool bPaint) {
    TxDocument& rDoc = GetDocument();
    uint16_t nTab = GetTable();
    std::vector<TxMarkRange> aRanges;
    bool bSimple = rDoc.IsMarked();
    rDoc.MarkToMulti();
    if (rDoc.IsMultiMarked()) rDoc.GetMarkedRowRanges(aRanges);
    // A mark that was simple is made simple again, while one that was multiple stays so.
    if (bSimple) rDoc.MarkToSimple();
    if (aRanges.empty()) aRanges.push_back({rState_.GetCurY(), rState_.GetCurY()});
    VirtualDevice aDev;
    double fScale = ScreenScale(rState_);
    TxDeviceColumnMeasure aMeasure(aDev, fScale, fScale, rState_.GetZoom());
    bool bChanged = false;
    uint16_t nFirstChanged = 0;
    for (const TxMarkRange& r : aRanges) {
        // Only the start of the first changed range is kept: the repaint runs from there to the
        // last row and so covers the later ranges. The height is still set for each range, as the
        // call comes first in the condition.
        if (rDoc.SetOptimalHeight(r.first, r.last, nTab, 0, aMeasure, false) && !bChanged) {
            bChanged = true;
            nFirstChanged = r.first;
        }
    }
    if (bPaint && bChanged) rShell_.PostPaint(0, nFirstChanged, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_LEFT, 0);
    return bChanged;
}

bool TxViewFunc::AdjustRowHeight(uint16_t nRow, bool bPaint) {
    TxDocument& rDoc = GetDocument();
    uint16_t nTab = GetTable();
    double fScale = rState_.GetScale();
    // The heights are compared in whole pixels, so a change too small to be seen causes no
    // repaint. At a scale of 0.1, heights of 250 and 255 both give 25 and count as equal.
    int32_t nOld = int32_t(rDoc.GetRowHeight(nRow, nTab) * fScale);
    VirtualDevice aDev;
    double fScreen = ScreenScale(rState_);
    TxDeviceColumnMeasure aMeasure(aDev, fScreen, fScreen, rState_.GetZoom());
    rDoc.SetOptimalHeight(nRow, nRow, nTab, 0, aMeasure, false);
    bool bChanged = int32_t(rDoc.GetRowHeight(nRow, nTab) * fScale) != nOld;
    if (bPaint && bChanged) rShell_.PostPaint(0, nRow, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_LEFT, 0);
    return bChanged;
}

// Everything from the first column or row on may have moved, so the repaint runs to the end of the
// table and includes the headers on that side. Merged cells make it start at 0.
void TxViewFunc::PaintOutlineChange(bool bColumns, uint16_t nFirst, uint16_t nLast) {
    TxDocument& rDoc = GetDocument();
    uint16_t nTab = GetTable();
    if (bColumns) {
        bool bMerged = rDoc.HasAttrib(nFirst, 0, nTab, nLast, MAXROW, nTab, MERGED_OR_COVERED);
        rShell_.PostPaint(bMerged ? 0 : nFirst, 0, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_TOP, 0);
    } else {
        bool bMerged = rDoc.HasAttrib(0, nFirst, nTab, MAXCOL, nLast, nTab, MERGED_OR_COVERED);
        rShell_.PostPaint(0, bMerged ? 0 : nFirst, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_LEFT, 0);
    }
}

// ---------------------------------------------------------------------------
// The marked area

bool TxViewFunc::IsMarkEditable() const {
    TxDocument& rDoc = GetDocument();
    if (rDoc.IsMarked() || rDoc.IsMultiMarked()) return rDoc.IsSelectionEditable();
    uint16_t c = rState_.GetCurX(), r = rState_.GetCurY();
    return rDoc.IsBlockEditable(GetTable(), c, r, c, r);
}

// Writes the same text into one position on the selected tables and the given one. It returns
// false after a message when a cell is protected; the test comes first, so nothing has been
// changed or recorded by then.
bool TxViewFunc::EnterData(uint16_t nCol, uint16_t nRow, uint16_t nTab, const String& rText) {
    TxDocument& rDoc = GetDocument();
    if (!rDoc.IsSelectedBlockEditable(nCol, nRow, nCol, nRow) || !rDoc.IsBlockEditable(nTab, nCol, nRow, nCol, nRow)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    std::vector<uint16_t> aTabs = SelectedTables(rDoc, nTab);
    // The former cells themselves, not their texts: undo must give back a
    // formula as a formula and a text that looks like a number as text.
    auto pUndoDoc = TxMakeUndoDocument(rDoc, aTabs.front(), aTabs.back(), false, false);
    // The copy spans the first to the last of these tables, including those in between. The action
    // is given the exact list, so it knows which tables were written.
    rDoc.CopyToDocument(nCol, nRow, aTabs.front(), nCol, nRow, aTabs.back(), IDF_ALL, false, *pUndoDoc);
    RecordUndo(rShell_, new TxUndoEnterData(&rShell_, nCol, nRow, aTabs, std::move(pUndoDoc), rText));

    rDoc.SetDirty();
    // SetString decides from the text what kind of cell it becomes, once for each table.
    for (uint16_t t : aTabs) rDoc.SetString(nCol, nRow, t, rText);
    HideCursors();
    for (uint16_t t : aTabs) rShell_.PostPaint(nCol, nRow, t, nCol, nRow, t, PAINT_GRID, 0);
    BroadcastDocChanged(rShell_);
    ShowCursors();
    rShell_.SetDocumentModified(true);
    return true;
}

bool TxViewFunc::EnterDataAtCursor(const String& rText) {
    return EnterData(rState_.GetCurX(), rState_.GetCurY(), GetTable(), rText);
}

// The same copy is made on both sides of the change, so undo and redo just exchange the cell. The
// first one must be taken before SetNote runs.
void TxViewFunc::SetNote(uint16_t nCol, uint16_t nRow, uint16_t nTab, const TxNote& rNote) {
    TxDocument& rDoc = GetDocument();
    if (!rDoc.IsBlockEditable(nTab, nCol, nRow, nCol, nRow)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    // The cell before and after, as for a rich text: undo gives back the
    // former note or none.
    auto pUndoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, false, false);
    rDoc.CopyToDocument(nCol, nRow, nTab, nCol, nRow, nTab, IDF_CONTENTS, false, *pUndoDoc);
    rDoc.SetNote(nCol, nRow, nTab, rNote);
    auto pRedoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, false, false);
    rDoc.CopyToDocument(nCol, nRow, nTab, nCol, nRow, nTab, IDF_CONTENTS, false, *pRedoDoc);
    RecordUndo(rShell_, new TxUndoEnterBlock(&rShell_, TxAddress(nCol, nRow, nTab), TxAddress(nCol, nRow, nTab),
                                             std::move(pUndoDoc), std::move(pRedoDoc), String()));
    rShell_.PostPaint(nCol, nRow, nTab, nCol, nRow, nTab, PAINT_GRID, 0);
    rShell_.SetDocumentModified(true);
}

// The common test before inserting and deleting. It shows a message and returns false for several
// areas, for protected cells in the part that would move, or for a merge that would be split. On
// success the area is returned unwidened, since the widening is done on copies, and bFit tells
// whether merges reached beyond it.
bool TxViewFunc::CheckInsDelArea(uint16_t nMode, uint16_t nSplitMessage, uint16_t& c1, uint16_t& r1, uint16_t& t1,
                                 uint16_t& c2, uint16_t& r2, uint16_t& t2, bool& bFit) {
    TxDocument& rDoc = GetDocument();
    if (!GetSingleArea(c1, r1, t1, c2, r2, t2)) {
        ShowMessage(TXMSG_SEVERAL_AREAS);
        return false;
    }
    uint16_t x1 = c1, y1 = r1, x2 = c2, y2 = r2;
    MovingArea(nMode, x1, y1, x2, y2);
    if (!rDoc.IsBlockEditable(t1, x1, y1, x2, y2)) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return false;
    }
    // The comparison with INSDEL_ROWS relies on the modes for whole rows and whole columns having
    // higher values than the two for cells.
    bool bEndOnly = false;
    bFit = MergesFit(rDoc, nMode, c1, r1, c2, r2, t1, bEndOnly);
    // Whole rows and columns may move a merge whose end alone lies inside.
    if (!bFit && !(bEndOnly && nMode >= INSDEL_ROWS)) {
        ShowMessage(nSplitMessage);
        return false;
    }
    return true;
}

// Inserts as many rows or columns as the area is high or wide: rows 5 to 7 insert 7 - 5 + 1 = 3
// before row 5. Undo needs only the area and the mode, as no existing cell is lost, so the action
// is made after the insertion has worked.
void TxViewFunc::InsertCells(uint16_t nMode, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    uint16_t c1, r1, t1, c2, r2, t2;
    bool bFit = false;
    if (!CheckInsDelArea(nMode, TXMSG_INSERT_SPLITS_MERGE, c1, r1, t1, c2, r2, t2, bFit)) return;
    // The drawing objects that the cells move are recorded for the undo.
    TxDrawLayer* pDrawLayer = bRecordUndo ? rDoc.GetDrawLayer() : nullptr;
    if (pDrawLayer) pDrawLayer->BeginUndoRecording();
    bool bDone = false;
    switch (nMode) {
    case INSDEL_CELLS_DOWN:
        bDone = rDoc.InsertRow(c1, t1, c2, t2, r1, uint16_t(r2 - r1 + 1));
        break;
    case INSDEL_CELLS_RIGHT:
        bDone = rDoc.InsertCol(r1, t1, r2, t2, c1, uint16_t(c2 - c1 + 1));
        break;
    case INSDEL_ROWS:
        bDone = rDoc.InsertRow(0, t1, MAXCOL, t2, r1, uint16_t(r2 - r1 + 1));
        break;
    default:
        bDone = rDoc.InsertCol(0, t1, MAXROW, t2, c1, uint16_t(c2 - c1 + 1));
        break;
    }
    // The recording is taken before the result is tested, so that the drawing layer does not go on
    // recording when the document refuses the insertion.
    std::unique_ptr<DrawUndoGroup> pDrawUndo(pDrawLayer ? pDrawLayer->TakeUndoRecording() : nullptr);
    if (!bDone) {
        Sound::Beep();
        return;
    }
    if (bRecordUndo) {
        auto* pUndo = new TxUndoInsertCells(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2), nMode);
        pUndo->SetDrawUndo(std::move(pDrawUndo));
        RecordUndo(rShell_, pUndo);
    }
    if (nMode == INSDEL_CELLS_RIGHT && !bFit) {
        uint16_t e2 = MAXCOL, f2 = r2;
        rDoc.ExtendMerge(c1, r1, e2, f2, t1, true);
    }
    rDoc.SetDirty();
    PaintInsDel(rShell_, nMode, c1, r1, t1, c2, r2, t2, 0, 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
}

// Everything the deletion destroys is gathered beforehand: the cells, the outline, the names, the
// database ranges, the border lines and the merges cut off from their origin. The deletion comes
// next, then the repair of the merges and the repaint.
void TxViewFunc::DeleteCells(uint16_t nMode, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    uint16_t c1, r1, t1, c2, r2, t2;
    bool bFit = false;
    if (!CheckInsDelArea(nMode, TXMSG_DELETE_SPLITS_MERGE, c1, r1, t1, c2, r2, t2, bFit)) return;
    // The part that is really deleted. Whole rows take all columns and whole columns all rows,
    // whatever the mark covered; for the cell modes it is the marked area.
    uint16_t u1 = nMode == INSDEL_ROWS ? 0 : c1, u2 = nMode == INSDEL_ROWS ? MAXCOL : c2;
    uint16_t v1 = nMode == INSDEL_COLS ? 0 : r1, v2 = nMode == INSDEL_COLS ? MAXROW : r2;
    std::unique_ptr<TxDocument> pUndoDoc;
    std::unique_ptr<TxOutlineTable> pOutline;
    std::unique_ptr<TxNamedRangeList> pNames;
    std::unique_ptr<TxDatabaseRangeList> pDBRanges;
    if (bRecordUndo) {
        pUndoDoc = TxMakeUndoDocument(rDoc, t1, t2, nMode == INSDEL_COLS, nMode == INSDEL_ROWS);
        rDoc.CopyToDocument(u1, v1, t1, u2, v2, t2, IDF_ALL, false, *pUndoDoc);
        // Formulas on every other table that lose their references keep
        // their former code there.
        if (rDoc.GetTableCount() > 0) pUndoDoc->AddUndoTab(0, uint16_t(rDoc.GetTableCount() - 1), false, false);
        if (nMode >= INSDEL_ROWS)
            if (const TxOutlineTable* p = rDoc.GetOutlineTable(t1)) pOutline = std::make_unique<TxOutlineTable>(*p);
        // Empty lists are not kept, and their pointers stay null.
        if (const TxNamedRangeList* p = rDoc.GetRangeName(); p && p->GetCount() > 0) pNames.reset(p->Clone());
        if (const TxDatabaseRangeList* p = rDoc.GetDBCollection(); p && p->GetCount() > 0) pDBRanges.reset(p->Clone());
    }
    bool bOutlineChanged = false;
    // Has to be asked before the deletion, because the lines are gone with the cells afterwards.
    // The answer is needed only for the repaint.
    bool bHadLines = rDoc.HasLines(u1, v1, t1, u2, v2, t2);
    // The cells a merge covered below (right of) its deleted origin become
    // cells of their own; an undo merges them again from the origin.
    const std::vector<CutMerge> aCut =
        nMode == INSDEL_ROWS   ? MergesCutAtTop(rDoc, true, r1, r2, t1, t2)
        : nMode == INSDEL_COLS ? MergesCutAtTop(rDoc, false, c1, c2, t1, t2)
                               : std::vector<CutMerge>();
    TxDrawLayer* pDrawLayer = bRecordUndo ? rDoc.GetDrawLayer() : nullptr;
    if (pDrawLayer) pDrawLayer->BeginUndoRecording();
    // The undo document is passed along to receive the former formulas that lose references; it is
    // null when nothing is recorded. Only the modes for whole rows and columns report a changed
    // outline.
    switch (nMode) {
    case INSDEL_CELLS_DOWN:
        rDoc.DeleteRow(c1, t1, c2, t2, r1, uint16_t(r2 - r1 + 1), pUndoDoc.get());
        break;
    case INSDEL_CELLS_RIGHT:
        rDoc.DeleteCol(r1, t1, r2, t2, c1, uint16_t(c2 - c1 + 1), pUndoDoc.get());
        break;
    case INSDEL_ROWS:
        rDoc.DeleteRow(0, t1, MAXCOL, t2, r1, uint16_t(r2 - r1 + 1), pUndoDoc.get(), &bOutlineChanged);
        break;
    default:
        rDoc.DeleteCol(0, t1, MAXROW, t2, c1, uint16_t(c2 - c1 + 1), pUndoDoc.get(), &bOutlineChanged);
        break;
    }
    std::unique_ptr<DrawUndoGroup> pDrawUndo(pDrawLayer ? pDrawLayer->TakeUndoRecording() : nullptr);
    // Runs after the deletion, because the saved rectangles are already in the new positions.
    // Without this the remaining cells would still be flagged as covered by a merge that has no
    // origin.
    for (const CutMerge& r : aCut) rDoc.RemoveMergeFlags(r.nCol, r.nRow, r.nEndCol, r.nEndRow, r.nTab, MF_HOR | MF_VER);
    // A changed number of outline levels changes the layout of the view.
    uint16_t nMoreParts = 0;
    if (bOutlineChanged) {
        const TxOutlineTable* pNow = rDoc.GetOutlineTable(t1);
        // A missing outline on either side counts as a new layout. That includes a deletion
        // without undo, where none was saved.
        if (!pOutline || !pNow || pOutline->GetColArray().GetDepth() != pNow->GetColArray().GetDepth() ||
            pOutline->GetRowArray().GetDepth() != pNow->GetRowArray().GetDepth())
            nMoreParts = 0x80;
    }
    // Only after the comparison above may the saved outline be dropped.
    if (!bOutlineChanged) pOutline.reset();
    if (bRecordUndo) {
        auto* pUndo = new TxUndoDeleteCells(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2), std::move(pUndoDoc),
                                            std::move(pOutline), nMode, std::move(pNames), std::move(pDBRanges));
        pUndo->SetDrawUndo(std::move(pDrawUndo));
        RecordUndo(rShell_, pUndo);
    }
    if (!bFit || nMode == INSDEL_CELLS_RIGHT) {
        for (uint32_t t = t1; t <= t2; ++t) {
            // The end is set anew for each table, because ExtendMerge may move the values it is
            // given.
            uint16_t e2 = nMode == INSDEL_CELLS_DOWN ? c2 : MAXCOL;
            uint16_t f2 = nMode == INSDEL_CELLS_RIGHT ? r2 : MAXROW;
            rDoc.ExtendMerge(u1, v1, e2, f2, uint16_t(t), true);
        }
    }
    rDoc.SetDirty();
    PaintInsDel(rShell_, nMode, c1, r1, t1, c2, r2, t2, nMoreParts, bHadLines ? 1 : 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
}

// Deletes what nFlags names from the marked cells, or from the cursor cell. Nothing moves, so only
// the cells themselves, the row heights and the display are affected.
void TxViewFunc::DeleteContents(uint16_t nFlags, bool bRecordUndo) {
    TxDocument& rDoc = GetDocument();
    if (!IsMarkEditable()) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    uint16_t nTab = GetTable();
    // The cursor cell is marked because DeleteSelection works on the mark alone.
    if (!rDoc.IsMarked() && !rDoc.IsMultiMarked()) {
        RestartMarking();
        rDoc.SetMarkArea(rState_.GetCurX(), rState_.GetCurY(), nTab, rState_.GetCurX(), rState_.GetCurY(), nTab);
    }
    // Read before the conversion below, which makes each mark a multiple one. A simple mark thus
    // stays false here, and its whole rectangle is saved.
    bool bMulti = rDoc.IsMultiMarked();
    rDoc.MarkToMulti();
    uint16_t c1, r1, t1, c2, r2, t2;
    rDoc.GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
    uint16_t e2 = c2, f2 = r2;
    rDoc.ExtendMerge(c1, r1, e2, f2, t1, false);
    // When a merge reaches beyond the mark, the undo copy must take the full rectangle. Restricted
    // to marked cells it would leave out the added part.
    if (e2 != c2 || f2 != r2) bMulti = false;
    c2 = e2, r2 = f2;
    if (bRecordUndo) {
        auto pUndoDoc = TxMakeUndoDocument(rDoc, t1, t2, false, false);
        // Copies only the kinds of content that are about to be deleted.
        rDoc.CopyToDocument(c1, r1, t1, c2, r2, t2, nFlags, bMulti, *pUndoDoc);
        rDoc.CopyMarksTo(*pUndoDoc);
        rDoc.MarkToMulti();  // copying the marks left them simple
        RecordUndo(rShell_, new TxUndoDeleteContents(&rShell_, TxAddress(c1, r1, t1), TxAddress(c2, r2, t2),
                                                     std::move(pUndoDoc), bMulti, nFlags));
    }
    bool bHadLines = (nFlags & IDF_ATTRIB) && rDoc.HasLines(c1, r1, t1, c2, r2, t2);
    rDoc.DeleteSelection(nFlags);
    rDoc.MarkToSimple();
    // Deleted formats alone change no values, so formulas are set dirty and the change is
    // broadcast only when contents went.
    if (nFlags & IDF_CONTENTS) rDoc.SetDirty();
    // The area is painted here only when no row height changed; otherwise the adjustment has
    // posted its own repaint down to the last row.
    if (!AdjustMarkedRowHeights(true)) rShell_.PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, bHadLines ? 1 : 0);
    if (nFlags & IDF_CONTENTS) BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
}
