/*
 * Restores cells changed by a replace or a goal seek, and the formats changed by an autoformat. A
 * replace holds both states and exchanges them cell by cell through one method. An autoformat
 * holds only the former attributes; its redo marks the area and applies the format again by its
 * index.
 */
#include "view/TxUndoSearch.h"

#include <utility>
#include <vector>

#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxDocumentIterator.h"
#include "core/TxGlobal.h"
#include "view/TxViewFunc.h"

TxUndoReplace::TxUndoReplace(TxDocShellInterface* pShell, std::unique_ptr<TxDocument> pBefore,
                             std::unique_ptr<TxDocument> pAfter, uint16_t nComment)
    : TxUndoAction(pShell), pBefore_(std::move(pBefore)), pAfter_(std::move(pAfter)), nComment_(nComment) {}

TxUndoReplace::~TxUndoReplace() = default;

// Every position that either document holds gets rFrom's cell (or none).
void TxUndoReplace::Put(const TxDocument& rFrom, const TxDocument& rOther) {
    // The positions are gathered from both documents first and changed afterwards. One that both
    // hold is listed twice and simply gets the same cell again.
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    std::vector<TxAddress> aCells;
    for (const TxDocument* pDoc : {&rFrom, &rOther}) {
        TxCellIterator aIter(pDoc, 0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB);
        for (TxCell* p = aIter.GetFirst(); p; p = aIter.GetNext())
            aCells.emplace_back(aIter.GetCol(), aIter.GetRow(), aIter.GetTab());
    }
    for (const TxAddress& a : aCells) {
        const uint16_t c = a.GetCol(), r = a.GetRow(), t = a.GetTab();
        // The position is emptied first, so it stays empty when rFrom has no cell there. Otherwise
        // the document gets a clone, and the saved cell remains for the next undo or redo.
        rDoc.DeleteAreaTab(c, r, c, r, t, IDF_CONTENTS);
        if (const TxCell* p = rFrom.GetCell(c, r, t)) rDoc.PutCell(c, r, t, CloneCell(&rDoc, *p));
        pShell_->PostPaint(c, r, t, c, r, t, PAINT_GRID, 0);
    }
    // The view goes to the first cell of rFrom, or of rOther when rFrom holds none.
    if (!aCells.empty()) {
        aView->ShowTableOf(aCells.front().GetTab(), aCells.front().GetTab());
        aView->ShowCell(aCells.front().GetCol(), aCells.front().GetRow());
    }
    rDoc.SetDirty();
    TxViewFunc::BroadcastDocChanged(*pShell_);
    pShell_->SetDocumentModified(true);
}

void TxUndoReplace::Undo() { Put(*pBefore_, *pAfter_); }
void TxUndoReplace::Redo() { Put(*pAfter_, *pBefore_); }
String TxUndoReplace::GetComment() const { return GetStringResource(nComment_); }

// ---------------------------------------------------------------------------
// Autoformat

TxUndoAutoFormat::TxUndoAutoFormat(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                                   std::unique_ptr<TxDocument> pUndoDoc, uint16_t nIndex, bool bSizes)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), pUndoDoc_(std::move(pUndoDoc)), nIndex_(nIndex),
      bSizes_(bSizes) {}

TxUndoAutoFormat::~TxUndoAutoFormat() = default;

// Clears the attributes on each table before copying the old ones, so that no new format remains
// where there was none. The 32-bit counter cannot wrap at the highest table number.
void TxUndoAutoFormat::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    const uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    const uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    for (uint32_t t = t1; t <= t2; ++t) rDoc.DeleteAreaTab(c1, r1, c2, r2, uint16_t(t), IDF_ATTRIB);
    pUndoDoc_->CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ATTRIB, false, rDoc);
    // Changed sizes shift everything beyond the area, so this case repaints the tables with their
    // headers; otherwise the area is enough.
    if (bSizes_) {
        // Whole columns and rows carry their widths and heights along.
        pUndoDoc_->CopyToDocument(c1, 0, t1, c2, TX_MAXROW, t2, 0, false, rDoc);
        pUndoDoc_->CopyToDocument(0, r1, t1, TX_MAXCOL, r2, t2, 0, false, rDoc);
        pShell_->PostPaint(0, 0, t1, TX_MAXCOL, TX_MAXROW, t2, PAINT_GRID | PAINT_TOP | PAINT_LEFT, 0);
    } else {
        pShell_->PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, 1);
    }
    SetMarkArea(*aView, aStart_, aEnd_);
    pShell_->SetDocumentModified(true);
}

// AutoFormat is given no area and works on the mark, which therefore has to be set first.
void TxUndoAutoFormat::Redo() {
    ViewAccess aView(*pShell_);
    SetMarkArea(*aView, aStart_, aEnd_);
    aView->AutoFormat(nIndex_, false);
}

// Repeats on the mark of the given view, not on the stored area.
void TxUndoAutoFormat::RepeatOn(TxViewFunc& rView) { rView.AutoFormat(nIndex_, true); }
String TxUndoAutoFormat::GetComment() const { return GetStringResource(STR_UNDO_AUTOFORMAT); }
