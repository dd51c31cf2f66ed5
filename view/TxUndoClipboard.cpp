/*
 * Undoes and redoes cutting, pasting and dragging of cell blocks by copying cells between the live
 * document and saved undo documents. Because such a change can reach beyond its own area, a paste
 * or drag may also carry snapshots of the range names, the database ranges and the formulas of all
 * tables. A restore runs in a fixed order: clear the area, put back names and database ranges,
 * then all formulas, then the area's own cells, and finally merges and repainting. Paste captures
 * its redo state at the first undo, whereas cut and drag redo by carrying out the operation again.
 */
#include "view/TxUndoClipboard.h"

#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "view/TxViewFunc.h"

namespace {

// Both limits are zero-based and inclusive, so 0 to 255 spans a whole row and 0 to 8191 a whole
// column.
constexpr uint16_t MAXCOL = 255;
constexpr uint16_t MAXROW = 8191;

// Three tables give 2; the zero test keeps an empty document from wrapping round to 65535.
uint16_t LastTable(const TxDocument& rDoc) { return rDoc.GetTableCount() ? uint16_t(rDoc.GetTableCount() - 1) : 0; }

}  // namespace

// An empty or absent list stays null, and the restoring code leaves the document's list alone for
// a null. bSaved tells a snapshot that found nothing from one that was not taken.
TxUndoPaste::Lists TxSaveLists(const TxDocument& rDoc, bool bFormulas) {
    TxUndoPaste::Lists a;
    if (const TxNamedRangeList* p = rDoc.GetRangeName(); p && p->GetCount() > 0) a.pNames.reset(p->Clone());
    if (const TxDatabaseRangeList* p = rDoc.GetDBCollection(); p && p->GetCount() > 0) a.pDBRanges.reset(p->Clone());
    if (bFormulas) a.pFormulas = TxSaveAllFormulas(rDoc);
    a.bSaved = true;
    return a;
}

std::unique_ptr<TxDocument> TxSaveAllFormulas(const TxDocument& rDoc) {
    auto p = TxMakeUndoDocument(rDoc, 0, LastTable(rDoc), false, false);
    rDoc.CopyToDocument(0, 0, 0, MAXCOL, MAXROW, LastTable(rDoc), IDF_FORMULA, false, *p);
    return p;
}

// Formulas are cleared first so that those added since the snapshot do not survive it. Tables the
// snapshot lacks keep their formulas; values and texts are untouched, as both steps are limited to
// IDF_FORMULA.
void TxRestoreAllFormulas(const TxDocument& rSaved, TxDocument& rDoc) {
    for (uint16_t t = 0; t < rDoc.GetTableCount(); ++t)
        if (rSaved.HasTable(t)) rDoc.DeleteAreaTab(0, 0, MAXCOL, MAXROW, t, IDF_FORMULA);
    rSaved.CopyToDocument(0, 0, 0, MAXCOL, MAXROW, LastTable(rDoc), IDF_FORMULA, false, rDoc);
}

// ---------------------------------------------------------------------------
// Cut

TxUndoCut::TxUndoCut(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                     std::unique_ptr<TxDocument> pUndoDoc)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), pUndoDoc_(std::move(pUndoDoc)) {}

// Defined here, where TxDocument is a complete type, as unique_ptr needs to delete it.
TxUndoCut::~TxUndoCut() = default;

void TxUndoCut::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    SetMarkArea(*aView, aStart_, aEnd_);
    const uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    const uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    if (pUndoDoc_) pUndoDoc_->CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ALL, false, rDoc);
    rDoc.SetDirty();
    pShell_->PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, 1);
    TxViewFunc::BroadcastDocChanged(*pShell_);
    aView->ShowTableOf(t1, t2);
}

void TxUndoCut::Redo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    SetMarkArea(*aView, aStart_, aEnd_);
    const uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    const uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    // Asked before the deletion, since the lines go with the cells and the repaint below still has
    // to cover them.
    const bool bHadLines = rDoc.HasLines(c1, r1, t1, c2, r2, t2);
    rDoc.MarkToMulti();
    rDoc.DeleteSelection(IDF_ALL);
    rDoc.MarkToSimple();
    rDoc.SetDirty();
    pShell_->PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, bHadLines ? 1 : 0);
    TxViewFunc::BroadcastDocChanged(*pShell_);
    aView->ShowTableOf(t1, t2);
}

// A repeated cut is a cut of the user's: it is undone as one.
void TxUndoCut::RepeatOn(TxViewFunc& rView) { rView.CutToClipboard(nullptr, true); }

String TxUndoCut::GetComment() const { return GetStringResource(STR_UNDO_CUT); }

// ---------------------------------------------------------------------------
// Paste

TxUndoPaste::TxUndoPaste(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                         std::unique_ptr<TxDocument> pUndoDoc, uint16_t nFlags, Lists aBefore)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), pUndoDoc_(std::move(pUndoDoc)), nFlags_(nFlags),
      aBefore_(std::move(aBefore)) {}

TxUndoPaste::~TxUndoPaste() = default;

// Serves both directions: Undo passes the state before the paste, Redo the one after. The lists
// are cloned into the document so that the action keeps its own for the next run.
void TxUndoPaste::Apply(const TxDocument& rFrom, const Lists& rLists) {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    SetMarkArea(*aView, aStart_, aEnd_);
    const uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    const uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    const bool bHadLines = rDoc.HasLines(c1, r1, t1, c2, r2, t2);
    // The counter is wider than the table number, so the loop also ends when t2 is 65535.
    for (uint32_t t = t1; t <= t2; ++t) rDoc.DeleteAreaTab(c1, r1, c2, r2, uint16_t(t), nFlags_);
    // Names first: a formula coming back is built over the names it had.
    if (rLists.pNames) rDoc.SetRangeName(rLists.pNames->Clone());
    if (rLists.pDBRanges) rDoc.SetDBCollection(rLists.pDBRanges->Clone());
    if (rLists.pFormulas) TxRestoreAllFormulas(*rLists.pFormulas, rDoc);
    // Comes after the formulas of all tables, so that within the area the saved cells have the
    // last word.
    rFrom.CopyToDocument(c1, r1, t1, c2, r2, t2, nFlags_, false, rDoc);
    for (uint32_t t = t1; t <= t2; ++t) {
        // Fresh copies for each table, so that an end moved by one call does not carry over to the
        // next table.
        uint16_t e2 = c2, f2 = r2;
        rDoc.ExtendMerge(c1, r1, e2, f2, uint16_t(t), true);
    }
    rDoc.SetDirty();
    // Whole rows or columns may bring back other heights or widths, which shifts all that follows.
    // Undoing a paste over rows 5 to 7 therefore repaints the row headers too, and the grid down
    // to row 8191.
    const bool bRows = c1 == 0 && c2 == MAXCOL, bCols = r1 == 0 && r2 == MAXROW;
    uint16_t nParts = PAINT_GRID;
    uint16_t e2 = c2, f2 = r2;
    if (bRows) nParts |= PAINT_LEFT, f2 = MAXROW;
    if (bCols) nParts |= PAINT_TOP, e2 = MAXCOL;
    pShell_->PostPaint(c1, r1, t1, e2, f2, t2, nParts, bHadLines ? 1 : 0);
    TxViewFunc::BroadcastDocChanged(*pShell_);
    pShell_->SetDocumentModified(true);
    aView->ShowTableOf(t1, t2);
}

void TxUndoPaste::Undo() {
    if (!pUndoDoc_) return;
    // The pasted state is read from the document just before the first undo wipes it; later undos
    // reuse that copy.
    if (!pRedoDoc_)
        if (TxDocument* pDoc = pShell_->GetDocument()) {
            const uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
            const uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
            pRedoDoc_ = TxMakeUndoDocument(*pDoc, t1, t2, r1 == 0 && r2 == MAXROW, c1 == 0 && c2 == MAXCOL);
            pDoc->CopyToDocument(c1, r1, t1, c2, r2, t2, nFlags_, false, *pRedoDoc_);
            // Formulas are saved again only if the paste saved them before, so both directions
            // restore the same kinds of data.
            if (aBefore_.bSaved) aAfter_ = TxSaveLists(*pDoc, aBefore_.pFormulas != nullptr);
        }
    Apply(*pUndoDoc_, aBefore_);
}

void TxUndoPaste::Redo() {
    // Without a preceding Undo there is no redo document, and nothing happens.
    if (pRedoDoc_) Apply(*pRedoDoc_, aAfter_);
}

void TxUndoPaste::RepeatOn(TxViewFunc& rView) { rView.PasteFromDocument(nFlags_, nullptr); }

String TxUndoPaste::GetComment() const { return GetStringResource(STR_UNDO_PASTE); }

// ---------------------------------------------------------------------------
// Dragging

TxUndoDragDrop::TxUndoDragDrop(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                               const TxAddress& rDest, std::unique_ptr<TxDocument> pUndoDoc, bool bMove,
                               TxUndoPaste::Lists aBefore)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), aDest_(rDest), pUndoDoc_(std::move(pUndoDoc)),
      bMove_(bMove), aBefore_(std::move(aBefore)) {}

TxUndoDragDrop::~TxUndoDragDrop() = default;

void TxUndoDragDrop::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    const uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t = aStart_.GetTab();
    const uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow();
    const uint16_t dc = aDest_.GetCol(), dr = aDest_.GetRow(), dt = aDest_.GetTab();
    // The target has the size of the source: columns 2 to 4 dropped at column 10 end at 10 + (4 -
    // 2) = 12.
    const uint16_t ec = uint16_t(dc + (c2 - c1)), er = uint16_t(dr + (r2 - r1));
    // Both areas are cleared before either is filled, because they may overlap. With columns 0 to
    // 2 moved to 1 to 3, clearing the source after restoring the target would wipe columns 1 and 2
    // again.
    rDoc.DeleteAreaTab(dc, dr, ec, er, dt, IDF_ALL);
    if (bMove_) rDoc.DeleteAreaTab(c1, r1, c2, r2, t, IDF_ALL);
    if (aBefore_.pNames) rDoc.SetRangeName(aBefore_.pNames->Clone());
    if (aBefore_.pDBRanges) rDoc.SetDBCollection(aBefore_.pDBRanges->Clone());
    if (aBefore_.pFormulas) TxRestoreAllFormulas(*aBefore_.pFormulas, rDoc);
    if (pUndoDoc_) {
        pUndoDoc_->CopyToDocument(dc, dr, dt, ec, er, dt, IDF_ALL, false, rDoc);
        if (bMove_) pUndoDoc_->CopyToDocument(c1, r1, t, c2, r2, t, IDF_ALL, false, rDoc);
    }
    uint16_t e2 = ec, f2 = er;
    rDoc.ExtendMerge(dc, dr, e2, f2, dt, true);
    e2 = c2, f2 = r2;
    rDoc.ExtendMerge(c1, r1, e2, f2, t, true);
    SetMarkArea(*aView, aStart_, TxAddress(c2, r2, t));
    rDoc.SetDirty();
    // Repaints every table from the lower to the higher of the two in full, as formulas outside
    // both areas may have changed.
    pShell_->PostPaint(0, 0, std::min(t, dt), MAXCOL, MAXROW, std::max(t, dt), PAINT_GRID, 1);
    TxViewFunc::BroadcastDocChanged(*pShell_);
    pShell_->SetDocumentModified(true);
}

// Moves or copies the block anew from the source cells that Undo put back; the mark has to be set
// first, since MoveBlockTo is given only the destination.
void TxUndoDragDrop::Redo() {
    ViewAccess aView(*pShell_);
    SetMarkArea(*aView, aStart_, aEnd_);
    aView->MoveBlockTo(aDest_.GetCol(), aDest_.GetRow(), aDest_.GetTab(), bMove_, false, true);
}

String TxUndoDragDrop::GetComment() const { return GetStringResource(bMove_ ? STR_UNDO_DRAGMOVE : STR_UNDO_DRAGCOPY); }
