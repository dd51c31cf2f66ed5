/*
 * Takes back and repeats sorts, filters, subtotals, outline commands and changes of the database
 * range list. Undo works from saved state: the area is cleared, the saved cells or column and row
 * information are copied into it, and then the saved lists replace the current ones. Redo mostly
 * keeps no second copy; it shows the table, sets the mark where the command needs one and calls
 * the view function again with the stored parameters. The exception is the range list action,
 * which holds a list for each direction. The saved documents are dereferenced without a test, so
 * the actions must be built with one.
 */
#include "view/TxUndoDB.h"

#include <algorithm>

#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxOutline.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

constexpr uint16_t MAXCOL = 255;
constexpr uint16_t MAXROW = 8191;

// The area a sort or filter wrote: the range itself in place, else the
// output position with the range's size (clipped at the table's end).
struct WrittenArea {
    uint16_t nTab, c1, r1, c2, r2;
};

// Works for sort and filter parameters alike, since both name the range and the destination the
// same way. The sums are made in 32 bits and narrowed only after clipping: columns 2 to 5 written
// at column 253 would end at 253 + 3 = 256, which becomes 255.
template <class P>
WrittenArea AreaOf(const P& rParams, uint16_t nTab) {
    if (rParams.bInplace) return {nTab, rParams.nCol1, rParams.nRow1, rParams.nCol2, rParams.nRow2};
    const uint32_t c2 = uint32_t(rParams.nDestCol) + (rParams.nCol2 - rParams.nCol1);
    const uint32_t r2 = uint32_t(rParams.nDestRow) + (rParams.nRow2 - rParams.nRow1);
    return {rParams.nDestTab, rParams.nDestCol, rParams.nDestRow, uint16_t(std::min<uint32_t>(c2, MAXCOL)),
            uint16_t(std::min<uint32_t>(r2, MAXROW))};
}

// A null list leaves the document's current one in place. The document is given a clone, so the
// saved list stays with the action for the next undo.
void ListBack(TxDocument& rDoc, const TxDatabaseRangeList* pList) {
    if (pList) rDoc.SetDBCollection(pList->Clone());
}

void PaintTable(TxDocShellInterface& rShell, uint16_t nTab) {
    rShell.PostPaint(0, 0, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_TOP | PAINT_LEFT, 0);
}

}  // namespace

// The parameters are copied and the saved document and list are moved in, so the action owns all
// it needs after the caller's objects are gone.
TxUndoSort::TxUndoSort(TxDocShellInterface* pShell, uint16_t nTab, const TxSortParams& rParams, bool bRowInfo,
                       std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxDatabaseRangeList> pDBRanges)
    : TxUndoAction(pShell), nTab_(nTab), aParams_(rParams), bRowInfo_(bRowInfo), pUndoDoc_(std::move(pUndoDoc)),
      pDBRanges_(std::move(pDBRanges)) {}

TxUndoSort::~TxUndoSort() = default;

// Works on the area the sort wrote, which may lie on another table than the sorted range. Marking
// it first also brings that table into view.
void TxUndoSort::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    const WrittenArea a = AreaOf(aParams_, nTab_);
    aView->SetMarkArea(a.c1, a.r1, a.nTab, a.c2, a.r2, a.nTab);
    // Cleared before the copy, so that positions which were empty before the sort do not keep
    // sorted cells.
    rDoc.DeleteAreaTab(a.c1, a.r1, a.c2, a.r2, a.nTab, IDF_ALL);
    pUndoDoc_->CopyToDocument(a.c1, a.r1, a.nTab, a.c2, a.r2, a.nTab, IDF_ALL, false, rDoc);
    // With flags of 0 and the full width of the table the copy brings only the row information,
    // which puts the filtered rows back into their former state.
    if (bRowInfo_) pUndoDoc_->CopyToDocument(0, a.r1, a.nTab, MAXCOL, a.r2, a.nTab, 0, false, rDoc);
    ListBack(rDoc, pDBRanges_.get());
    rDoc.SetDirty();
    PaintTable(*pShell_, a.nTab);
    TxViewFunc::BroadcastDocChanged(*pShell_);
}

// Starts from the source table, not the output table that Undo shows. The marks kept in the undo
// document replace the current ones before the sort runs again, so old marks have to be reset
// first.
void TxUndoSort::Redo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    aView->ShowTableOf(nTab_, nTab_);
    aView->RestartMarking();
    rDoc.ResetMark();
    pUndoDoc_->CopyMarksTo(rDoc);
    aView->Sort(aParams_, false, true);
}

String TxUndoSort::GetComment() const { return GetStringResource(STR_UNDO_SORT); }

TxUndoQuery::TxUndoQuery(TxDocShellInterface* pShell, uint16_t nTab, const TxQueryParams& rParams,
                         std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxDatabaseRangeList> pDBRanges)
    : TxUndoAction(pShell), nTab_(nTab), aParams_(rParams), pUndoDoc_(std::move(pUndoDoc)),
      pDBRanges_(std::move(pDBRanges)) {}

TxUndoQuery::~TxUndoQuery() = default;

// Has two separate paths. A filter in place only hid rows, so row information is enough; a filter
// with an output position wrote cells, so those are replaced and the row information is left
// alone.
void TxUndoQuery::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    const WrittenArea a = AreaOf(aParams_, nTab_);
    aView->ShowTableOf(a.nTab, a.nTab);
    if (aParams_.bInplace) {
        // The rows the filter hid come back; the cells were not touched.
        pUndoDoc_->CopyToDocument(0, a.r1, a.nTab, MAXCOL, a.r2, a.nTab, 0, false, rDoc);
    } else {
        // Marking moves the cursor to the top left of the output. The mark itself is dropped again
        // before the copy, so the user ends with the cursor there and nothing marked.
        aView->SetMarkArea(a.c1, a.r1, a.nTab, a.c2, a.r2, a.nTab);
        rDoc.DeleteAreaTab(a.c1, a.r1, a.c2, a.r2, a.nTab, IDF_CONTENTS);
        aView->RestartMarking();
        rDoc.ResetMark();
        pUndoDoc_->CopyToDocument(a.c1, a.r1, a.nTab, a.c2, a.r2, a.nTab, IDF_CONTENTS, false, rDoc);
    }
    ListBack(rDoc, pDBRanges_.get());
    rDoc.SetDirty();
    // Rows that reappear push down everything below them, so the repaint in place runs to the last
    // row and includes the row headers. Written output moves nothing, and its own area is enough.
    if (aParams_.bInplace)
        pShell_->PostPaint(0, a.r1, a.nTab, MAXCOL, MAXROW, a.nTab, PAINT_GRID | PAINT_LEFT, 0);
    else
        pShell_->PostPaint(a.c1, a.r1, a.nTab, a.c2, a.r2, a.nTab, PAINT_GRID, 0);
    TxViewFunc::BroadcastDocChanged(*pShell_);
}

void TxUndoQuery::Redo() {
    ViewAccess aView(*pShell_);
    aView->ShowTableOf(nTab_, nTab_);
    aView->Query(aParams_, false);
}

String TxUndoQuery::GetComment() const { return GetStringResource(STR_UNDO_QUERY); }

TxUndoSubTotals::TxUndoSubTotals(TxDocShellInterface* pShell, uint16_t nTab, const TxSubTotalParams& rParams,
                                 uint16_t nEndRow, std::unique_ptr<TxDocument> pUndoDoc,
                                 std::unique_ptr<TxOutlineTable> pOutline, std::unique_ptr<TxNamedRangeList> pNames,
                                 std::unique_ptr<TxDatabaseRangeList> pDBRanges)
    : TxUndoAction(pShell), nTab_(nTab), aParams_(rParams), nEndRow_(nEndRow), pUndoDoc_(std::move(pUndoDoc)),
      pOutline_(std::move(pOutline)), pNames_(std::move(pNames)), pDBRanges_(std::move(pDBRanges)) {}

TxUndoSubTotals::~TxUndoSubTotals() = default;

// The order matters: the row count is corrected first, because the saved cells and row information
// are stored at their old positions and would land in the wrong rows otherwise.
void TxUndoSubTotals::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    // The restored cells start one row below the range's first row, which is left as it is.
    const uint16_t t = nTab_, r1 = uint16_t(aParams_.nRow1 + 1), r2 = aParams_.nRow2;
    aView->ShowTableOf(t, t);
    // The rows the subtotals added (or removed) go (or come back) first.
    if (nEndRow_ > r2) rDoc.DeleteRow(0, t, MAXCOL, t, uint16_t(r2 + 1), uint16_t(nEndRow_ - r2));
    // With a range ending at row 10, an end row of 13 deletes the 3 rows from 11 on, while an end
    // row of 8 inserts 2 rows at 9. Equal ends do neither.
    if (nEndRow_ < r2) rDoc.InsertRow(0, t, MAXCOL, t, uint16_t(nEndRow_ + 1), uint16_t(r2 - nEndRow_));
    // A null outline is passed on as well, for a table that had none before the command.
    rDoc.SetOutlineTable(t, pOutline_.get());
    if (pOutline_) {
        uint16_t c1 = 0, c2 = 0;
        pOutline_->GetColArray().GetRange(c1, c2);
        // Flags of 0 over full columns bring back the column information of the grouped columns
        // without touching cells.
        if (c1 <= c2) pUndoDoc_->CopyToDocument(c1, 0, t, c2, MAXROW, t, 0, false, rDoc);
    }
    // A range of one row gives r1 = r2 + 1 and has no cells to restore. Otherwise whole rows are
    // replaced, not just the range's columns.
    if (r1 <= r2) {
        rDoc.DeleteAreaTab(0, r1, MAXCOL, r2, t, IDF_ALL);
        pUndoDoc_->CopyToDocument(0, r1, t, MAXCOL, r2, t, IDF_ALL, false, rDoc);
    }
    // The names and ranges go in after the row shift, so that the saved lists are what remains.
    if (pNames_) rDoc.SetRangeName(pNames_->Clone());
    ListBack(rDoc, pDBRanges_.get());
    aView->SetMarkArea(aParams_.nCol1, aParams_.nRow1, t, aParams_.nCol2, aParams_.nRow2, t);
    if (TxTabView* pView = aView->GetViewState().GetTabView()) pView->UpdateOutlineWindows();
    rDoc.SetDirty();
    PaintTable(*pShell_, t);
    TxViewFunc::BroadcastDocChanged(*pShell_);
}

void TxUndoSubTotals::Redo() {
    ViewAccess aView(*pShell_);
    aView->ShowTableOf(nTab_, nTab_);
    aView->SetMarkArea(aParams_.nCol1, aParams_.nRow1, nTab_, aParams_.nCol2, aParams_.nRow2, nTab_);
    aView->DoSubTotals(aParams_, false);
}

String TxUndoSubTotals::GetComment() const { return GetStringResource(STR_UNDO_SUBTOTALS); }

TxUndoOutline::TxUndoOutline(TxDocShellInterface* pShell, uint16_t nKind, const TxAddress& rStart,
                             const TxAddress& rEnd, bool bColumns, uint16_t nLevel, uint16_t nEntry,
                             std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxOutlineTable> pSaved)
    : TxUndoAction(pShell), nKind_(nKind), aStart_(rStart), aEnd_(rEnd), bColumns_(bColumns), nLevel_(nLevel),
      nEntry_(nEntry), pUndoDoc_(std::move(pUndoDoc)), pSaved_(std::move(pSaved)) {}

TxUndoOutline::~TxUndoOutline() = default;

// Puts back the outline and the column and row information of the whole table. No cell is
// replaced, so nothing is set dirty and no document change is broadcast.
void TxUndoOutline::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    const uint16_t t = aStart_.GetTab();
    aView->ShowTableOf(t, t);
    rDoc.SetOutlineTable(t, pSaved_.get());
    pUndoDoc_->CopyToDocument(0, 0, t, MAXCOL, MAXROW, t, 0, false, rDoc);
    if (TxTabView* pView = aView->GetViewState().GetTabView()) {
        pView->UpdateOutlineWindows();
        pView->UpdateScrollBars();
    }
    PaintTable(*pShell_, t);
    pShell_->SetDocumentModified(true);
}

// Shared by Redo and Repeat, which differ only in whether a new undo action is recorded. The
// commands on a mark take their area from the view, so the caller must have it set; a single group
// is found by its stored level and entry instead.
void TxUndoOutline::Run(TxViewFunc& rView, bool bRecordUndo) {
    switch (nKind_) {
    case SHOW_ENTRY:
    case HIDE_ENTRY:
        if (nKind_ == SHOW_ENTRY)
            rView.ShowOutlineEntry(bColumns_, nLevel_, nEntry_, bRecordUndo, true);
        else
            rView.HideOutlineEntry(bColumns_, nLevel_, nEntry_, bRecordUndo, true);
        break;
    case MAKE:
        rView.MakeOutline(bColumns_, bRecordUndo);
        break;
    case REMOVE:
        rView.RemoveOutline(bColumns_, bRecordUndo);
        break;
    case LEVEL:
        rView.SelectOutlineLevel(bColumns_, nLevel_, bRecordUndo, true);
        break;
    case SHOW_BLOCK:
        rView.ShowMarkedOutlines(bRecordUndo);
        break;
    case HIDE_BLOCK:
        rView.HideMarkedOutlines(bRecordUndo);
        break;
    case REMOVE_ALL:
        rView.RemoveAllOutlines(bRecordUndo);
        break;
    // AUTO arrives here, as does a kind without a case of its own.
    default:
        rView.AutoOutline(bRecordUndo);
        break;
    }
}

// The mark of the original command is set first, because Run passes no area.
void TxUndoOutline::Redo() {
    ViewAccess aView(*pShell_);
    SetMarkArea(*aView, aStart_, aEnd_);
    Run(*aView, false);
}

void TxUndoOutline::RepeatOn(TxViewFunc& rView) { Run(rView, true); }

// The kind doubles as the number of the comment string and as the action's type, so its values
// must stay in step with the string list.
String TxUndoOutline::GetComment() const { return GetStringResource(nKind_); }

TxUndoDBRanges::TxUndoDBRanges(TxDocShellInterface* pShell, std::unique_ptr<TxDatabaseRangeList> pBefore,
                               std::unique_ptr<TxDatabaseRangeList> pAfter)
    : TxUndoAction(pShell), pBefore_(std::move(pBefore)), pAfter_(std::move(pAfter)) {}

TxUndoDBRanges::~TxUndoDBRanges() = default;

// Unlike the other actions here, both directions swap in a stored list, and no cells are cleared
// or repainted.
void TxUndoDBRanges::Undo() {
    ViewAccess aView(*pShell_);
    ListBack(aView->GetDocument(), pBefore_.get());
    pShell_->SetDocumentModified(true);
}

void TxUndoDBRanges::Redo() {
    ViewAccess aView(*pShell_);
    ListBack(aView->GetDocument(), pAfter_.get());
    pShell_->SetDocumentModified(true);
}

String TxUndoDBRanges::GetComment() const { return GetStringResource(36); }
