/*
 * Implements the undo actions for cell, attribute, size and structure changes in a document. Undo
 * either copies saved cells back from an undo document or runs the opposite command; Redo runs the
 * command again or copies from a redo document. Both reach the document through ViewAccess, which
 * supplies a view function object even when no view is open, and put marks or cursor back where a
 * command depends on them. Repeat needs an open view and applies the same change to whatever is
 * marked there. Moves of drawing objects are recorded during a redo and played back by the next
 * undo.
 */
#include "view/TxUndo.h"

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxOutline.h"
#include "obgui/Application.h"
#include "obitems/BoxItem.h"
#include "plxcore/PlxItemPool.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {
// The last valid column and row, counted from 0; they stand for "to the end of the table" in
// copies and repaints.
constexpr uint16_t MAXCOL = 255;
constexpr uint16_t MAXROW = 8191;
}  // namespace

// Gives an empty document prepared for the tables nTab1 to nTab2, with column or row information
// if asked for. It is handed the pool of rDoc. No cells are copied here; the caller fills it
// before the change.
std::unique_ptr<TxDocument> TxMakeUndoDocument(const TxDocument& rDoc, uint16_t nTab1, uint16_t nTab2, bool bColInfo,
                                               bool bRowInfo) {
    auto pUndo = std::make_unique<TxDocument>(TXDOC_UNDO);
    pUndo->InitUndo(rDoc.GetPool(), nTab1, nTab2, bColInfo, bRowInfo);
    return pUndo;
}

// ---------------------------------------------------------------------------
// The frame

TxUndoAction::ViewAccess::ViewAccess(TxDocShellInterface& rShell) {
    // An open view of the shell is used as it is. Without one a view state and a view function
    // object are made for this access alone and go away with it, so nothing may keep a pointer
    // from it beyond the current undo or redo.
    pFunc_ = TxViewFunc::GetViewFor(&rShell);
    if (pFunc_) return;
    pState_ = std::make_unique<TxViewState>(rShell.GetDocument());
    // The function object is built on the state, so the state has to exist first.
    pOwned_ = std::make_unique<TxViewFunc>(*pState_, rShell);
    pFunc_ = pOwned_.get();
}

TxUndoAction::ViewAccess::~ViewAccess() = default;

TxUndoAction::TxUndoAction(TxDocShellInterface* pShell) : pShell_(pShell) {}

TxUndoAction::~TxUndoAction() = default;

void TxUndoAction::SetDrawUndo(std::unique_ptr<DrawUndoGroup> p) { pDrawUndo_ = std::move(p); }

// Used where undoing the cells would itself shift drawing objects. With the moves held, fnCells
// changes the cells alone, and the recorded group then puts the objects back. Were both to act, an
// object would move twice.
void TxUndoAction::UndoWithDrawing(TxDocument& rDoc, const std::function<void()>& fnCells) {
    TxDrawLayer* pLayer = rDoc.GetDrawLayer();
    // Nothing the change did not move moves now either.
    if (pLayer) pLayer->SetMovesHeld(true);
    fnCells();
    if (pLayer) pLayer->SetMovesHeld(false);
    // Played back after the hold is released. Without a recorded group the objects stay where they
    // are.
    if (pDrawUndo_) pDrawUndo_->Undo();
}

// Runs the change with recording on and replaces the old group by the new one, so that the next
// undo reverses the moves of this redo. The action owns the group taken from the layer.
void TxUndoAction::RedoWithDrawing(TxDocument& rDoc, const std::function<void()>& fnCells) {
    TxDrawLayer* pLayer = rDoc.GetDrawLayer();
    if (pLayer) pLayer->BeginUndoRecording();
    fnCells();
    if (pLayer) pDrawUndo_.reset(pLayer->TakeUndoRecording());
}

// Unlike Undo and Redo this makes no temporary view: a repeat acts on the user's present mark or
// cursor, which exists just in an open view.
void TxUndoAction::Repeat() {
    TxViewFunc* pView = pShell_ ? TxViewFunc::GetViewFor(pShell_) : nullptr;
    if (!pView || !CanRepeat()) {
        Sound::Beep();
        return;
    }
    RepeatOn(*pView);
}

void TxUndoAction::SetMarkArea(TxViewFunc& rView, const TxAddress& rStart, const TxAddress& rEnd) {
    rView.SetMarkArea(rStart.GetCol(), rStart.GetRow(), rStart.GetTab(), rEnd.GetCol(), rEnd.GetRow(), rEnd.GetTab());
}

// ---------------------------------------------------------------------------
// A typed entry

TxUndoEnterData::TxUndoEnterData(TxDocShellInterface* pShell, uint16_t nCol, uint16_t nRow, std::vector<uint16_t> aTabs,
                                 std::unique_ptr<TxDocument> pUndoDoc, const String& rNewText)
    : TxUndoAction(pShell), nCol_(nCol), nRow_(nRow), aTabs_(std::move(aTabs)), pUndoDoc_(std::move(pUndoDoc)),
      aNewText_(rNewText) {}

TxUndoEnterData::~TxUndoEnterData() = default;

void TxUndoEnterData::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    for (uint16_t t : aTabs_) {
        // The cell is cleared before the saved one is copied back, so that nothing of the typed
        // entry remains, even if the cell was empty before.
        rDoc.DeleteAreaTab(nCol_, nRow_, nCol_, nRow_, t, IDF_ALL);
        pUndoDoc_->CopyToDocument(nCol_, nRow_, t, nCol_, nRow_, t, IDF_ALL, false, rDoc);
        pShell_->PostPaint(nCol_, nRow_, t, nCol_, nRow_, t, PAINT_GRID, 0);
    }
    // The first and last entries are read without a check, so the list of tables must not be
    // empty.
    aView->ShowTableOf(aTabs_.front(), aTabs_.back());
    aView->ShowCell(nCol_, nRow_);
    rDoc.SetDirty();
    TxViewFunc::BroadcastDocChanged(*pShell_);
}

void TxUndoEnterData::Redo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    rDoc.SetDirty();
    for (uint16_t t : aTabs_) {
        // The text is entered again instead of a result being copied, so the document interprets
        // it anew. This needs no second saved document.
        rDoc.SetString(nCol_, nRow_, t, aNewText_);
        pShell_->PostPaint(nCol_, nRow_, t, nCol_, nRow_, t, PAINT_GRID, 0);
    }
    aView->ShowTableOf(aTabs_.front(), aTabs_.back());
    TxViewFunc::BroadcastDocChanged(*pShell_);
}

// Goes to the cursor of the given view; the recorded cell and tables play no part.
void TxUndoEnterData::RepeatOn(TxViewFunc& rView) { rView.EnterDataAtCursor(aNewText_); }

String TxUndoEnterData::GetComment() const { return GetStringResource(STR_UNDO_ENTERDATA); }

// ---------------------------------------------------------------------------
// Manual page breaks

TxUndoPageBreak::TxUndoPageBreak(TxDocShellInterface* pShell, uint16_t nCol, uint16_t nRow, uint16_t nTab,
                                 bool bColumns, bool bInsert)
    : TxUndoAction(pShell), nCol_(nCol), nRow_(nRow), nTab_(nTab), bColumns_(bColumns), bInsert_(bInsert) {}

// Shared by both directions. The recorded cell is marked first because the break commands receive
// no position and work from the view's own. They get false here and true from RepeatOn, since a
// replay must not add an action of its own.
void TxUndoPageBreak::Apply(bool bInsert) {
    ViewAccess aView(*pShell_);
    aView->SetMarkArea(nCol_, nRow_, nTab_, nCol_, nRow_, nTab_);
    if (bInsert)
        aView->InsertPageBreak(bColumns_, false);
    else
        aView->RemovePageBreak(bColumns_, false);
}

// The opposite of the recorded command: undoing an insertion removes the break, undoing a removal
// inserts it.
void TxUndoPageBreak::Undo() { Apply(!bInsert_); }
void TxUndoPageBreak::Redo() { Apply(bInsert_); }

void TxUndoPageBreak::RepeatOn(TxViewFunc& rView) {
    if (bInsert_)
        rView.InsertPageBreak(bColumns_, true);
    else
        rView.RemovePageBreak(bColumns_, true);
}

String TxUndoPageBreak::GetComment() const {
    // The four texts must have consecutive ids in this order: column break inserted, column break
    // removed, row break inserted, row break removed. A removed row break thus gets the base + 2 +
    // 1.
    uint16_t nId = uint16_t(STR_UNDO_INSCOLBREAK + (bColumns_ ? 0 : 2) + (bInsert_ ? 0 : 1));
    return GetStringResource(nId);
}

// ---------------------------------------------------------------------------
// Widths and heights

TxUndoWidthOrHeight::TxUndoWidthOrHeight(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                                         std::unique_ptr<TxDocument> pUndoDoc, std::vector<TxMarkRange> aRanges,
                                         uint16_t nSize, uint16_t nMode, bool bColumns,
                                         std::unique_ptr<TxOutlineTable> pOutline)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), pUndoDoc_(std::move(pUndoDoc)), aRanges_(std::move(aRanges)),
      nSize_(nSize), nMode_(nMode), bColumns_(bColumns), pOutline_(std::move(pOutline)) {}

TxUndoWidthOrHeight::~TxUndoWidthOrHeight() = default;

// Puts the stored sizes back, then the outline, if one was kept, and last the drawing objects.
// Page breaks are computed again after the copy because they depend on the sizes.
void TxUndoWidthOrHeight::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    uint16_t nTab = aStart_.GetTab();
    uint16_t nFirst = aStart_.GetCol(), nLast = aEnd_.GetCol();
    aView->ShowTableOf(nTab, nTab);
    if (nMode_ == SIZE_OPTIMAL) {
        // The optimal sizes were measured over the marked cells: mark them again.
        aView->RestartMarking();
        rDoc.ResetMark();
        pUndoDoc_->CopyMarksTo(rDoc);
    }
    if (pOutline_) rDoc.SetOutlineTable(nTab, pOutline_.get());
    if (bColumns_) {
        // No content flag is set, so cell contents and attributes stay as they are and the sizes
        // alone return.
        pUndoDoc_->CopyToDocument(nFirst, 0, nTab, nLast, MAXROW, nTab, 0, false, rDoc);
        rDoc.UpdatePageBreaks(nTab);
        // Painted to the last column and row, since a changed width shifts everything to its
        // right. The header at the top is included for columns, the one at the left for rows.
        pShell_->PostPaint(nFirst, 0, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_TOP, 0);
    } else {
        pUndoDoc_->CopyToDocument(0, nFirst, nTab, MAXCOL, nLast, nTab, 0, false, rDoc);
        rDoc.UpdatePageBreaks(nTab);
        pShell_->PostPaint(0, nFirst, nTab, MAXCOL, MAXROW, nTab, PAINT_GRID | PAINT_LEFT, 0);
    }
    // The widths and heights came back as stored, without moving the drawing
    // objects: they go back themselves.
    if (pDrawUndo_) pDrawUndo_->Undo();
    // There may be no table view, as with a temporary view state, and then there are no scroll
    // bars to adjust.
    if (TxTabView* p = aView->GetViewState().GetTabView()) p->UpdateScrollBars();
}

void TxUndoWidthOrHeight::Redo() {
    ViewAccess aView(*pShell_);
    aView->ShowTableOf(aStart_.GetTab(), aStart_.GetTab());
    // SetWidthOrHeight receives no table number and works on the table shown. If the recorded
    // table could not be brought up, the redo stops before it changes another one.
    if (aView->GetTable() != aStart_.GetTab()) return;
    TxDocument& rDoc = aView->GetDocument();
    // An optimal size is measured over the marked cells, so the marks of the original change have
    // to be back before it is computed. Fixed sizes need just the recorded ranges.
    if (nMode_ == SIZE_OPTIMAL) {
        aView->RestartMarking();
        rDoc.ResetMark();
        pUndoDoc_->CopyMarksTo(rDoc);
    }
    // The objects move again with the sizes; their moves are recorded anew
    // for the next undo.
    RedoWithDrawing(rDoc, [&] { aView->SetWidthOrHeight(bColumns_, aRanges_, nMode_, nSize_, false, true); });
}

void TxUndoWidthOrHeight::RepeatOn(TxViewFunc& rView) {
    rView.SetMarkedWidthOrHeight(bColumns_, nMode_, nSize_, true, true);
}

String TxUndoWidthOrHeight::GetComment() const {
    uint16_t nId = bColumns_ ? (nMode_ == SIZE_OPTIMAL ? STR_UNDO_OPTCOLWIDTH : STR_UNDO_COLWIDTH)
                             : (nMode_ == SIZE_OPTIMAL ? STR_UNDO_OPTROWHEIGHT : STR_UNDO_ROWHEIGHT);
    return GetStringResource(nId);
}

// ---------------------------------------------------------------------------
// Inserting cells

TxUndoInsertCells::TxUndoInsertCells(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                                     uint16_t nMode)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), nMode_(nMode) {}

// Deleting the same area with the same mode reverses the insertion. Nothing is saved for this, as
// the inserted cells held nothing at the time of the change.
void TxUndoInsertCells::Undo() {
    ViewAccess aView(*pShell_);
    SetMarkArea(*aView, aStart_, aEnd_);
    UndoWithDrawing(aView->GetDocument(), [&] { aView->DeleteCells(nMode_, false); });
}

void TxUndoInsertCells::Redo() {
    ViewAccess aView(*pShell_);
    SetMarkArea(*aView, aStart_, aEnd_);
    RedoWithDrawing(aView->GetDocument(), [&] { aView->InsertCells(nMode_, false); });
}

void TxUndoInsertCells::RepeatOn(TxViewFunc& rView) { rView.InsertCells(nMode_, true); }

String TxUndoInsertCells::GetComment() const { return GetStringResource(STR_UNDO_INSERTCELLS); }

// ---------------------------------------------------------------------------
// Deleting cells

TxUndoDeleteCells::TxUndoDeleteCells(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                                     std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxOutlineTable> pOutline,
                                     uint16_t nMode, std::unique_ptr<TxNamedRangeList> pNames,
                                     std::unique_ptr<TxDatabaseRangeList> pDBRanges)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), pUndoDoc_(std::move(pUndoDoc)),
      pOutline_(std::move(pOutline)), nMode_(nMode), pNames_(std::move(pNames)), pDBRanges_(std::move(pDBRanges)) {}

TxUndoDeleteCells::~TxUndoDeleteCells() = default;

// Works in a fixed order: first room is made where the cells were, then names and database ranges
// return, then the cells, the outline and the merges. The mark is set at the end, after the
// structure is complete again.
void TxUndoDeleteCells::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    bool bDone = false;
    UndoWithDrawing(rDoc, [&] {
        // The insertion mirrors the deletion mode, with the count taken from both ends inclusive:
        // rows 3 to 5 give 5 - 3 + 1 = 3 rows inserted at 3. The default branch inserts whole
        // columns.
        switch (nMode_) {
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
    });
    // The deleted cells left room at the end, so the insertion has it too.
    (void)bDone;
    // The area to restore is wider than the mark for whole rows or columns. With a mark on columns
    // 2 to 4 and rows 3 to 5, INSDEL_ROWS restores columns 0 to 255 of rows 3 to 5, and
    // INSDEL_COLS restores rows 0 to 8191 of columns 2 to 4.
    uint16_t u1 = nMode_ == INSDEL_ROWS ? 0 : c1, u2 = nMode_ == INSDEL_ROWS ? MAXCOL : c2;
    uint16_t v1 = nMode_ == INSDEL_COLS ? 0 : r1, v2 = nMode_ == INSDEL_COLS ? MAXROW : r2;
    // The lists the deletion shrank come back as they were, before the
    // cells: a formula over a name is built from the name as it is when the
    // formula comes back. The kept copies stay for a later undo after redo.
    if (pNames_) rDoc.SetRangeName(pNames_->Clone());
    if (pDBRanges_) rDoc.SetDBCollection(pDBRanges_->Clone());
    pUndoDoc_->UndoToDocument(u1, v1, t1, u2, v2, t2, IDF_ALL, false, rDoc);
    uint16_t nParts = PAINT_GRID;
    if (pOutline_ && rDoc.SetOutlineTable(t1, pOutline_.get())) {
        nParts |= 0x80;
        // The outline windows beside the headers of every table follow.
        const bool bRows = nMode_ == INSDEL_CELLS_DOWN || nMode_ == INSDEL_ROWS;
        pShell_->PostPaint(0, 0, 0, MAXCOL, MAXROW, 255, bRows ? PAINT_LEFT : PAINT_TOP, 0);
    }
    // The end values start afresh for every table, because ExtendMerge can change them. The
    // counter is wider than t2 so that it cannot wrap round at the largest table number.
    for (uint32_t t = t1; t <= t2; ++t) {
        uint16_t e2 = MAXCOL, f2 = MAXROW;
        rDoc.ExtendMerge(u1, v1, e2, f2, uint16_t(t), true);
    }
    SetMarkArea(*aView, aStart_, aEnd_);
    rDoc.SetDirty();
    // Everything from the restored area to the end of the table has shifted, so the paint reaches
    // the last column and row, headers included.
    pShell_->PostPaint(u1, v1, t1, MAXCOL, MAXROW, t2, nParts | PAINT_TOP | PAINT_LEFT, 0);
    TxViewFunc::BroadcastDocChanged(*pShell_);
}

// Deletes again through the view and records the object moves anew. The saved cells and lists are
// not taken afresh; they still describe the state that the next undo has to restore.
void TxUndoDeleteCells::Redo() {
    ViewAccess aView(*pShell_);
    SetMarkArea(*aView, aStart_, aEnd_);
    RedoWithDrawing(aView->GetDocument(), [&] { aView->DeleteCells(nMode_, false); });
}

void TxUndoDeleteCells::RepeatOn(TxViewFunc& rView) { rView.DeleteCells(nMode_, true); }

String TxUndoDeleteCells::GetComment() const { return GetStringResource(STR_UNDO_DELETECELLS); }

// ---------------------------------------------------------------------------
// Deleting contents

TxUndoDeleteContents::TxUndoDeleteContents(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                                           std::unique_ptr<TxDocument> pUndoDoc, bool bMulti, uint16_t nFlags)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), pUndoDoc_(std::move(pUndoDoc)), bMulti_(bMulti),
      nFlags_(nFlags) {}

TxUndoDeleteContents::~TxUndoDeleteContents() = default;

// Clears the area with the flags of the original deletion before copying with the same flags.
// Kinds of content outside nFlags_ are touched by neither step.
void TxUndoDeleteContents::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    SetMarkArea(*aView, aStart_, aEnd_);
    for (uint32_t t = t1; t <= t2; ++t) rDoc.DeleteAreaTab(c1, r1, c2, r2, uint16_t(t), nFlags_);
    pUndoDoc_->CopyToDocument(c1, r1, t1, c2, r2, t2, nFlags_, bMulti_, rDoc);
    // Attributes alone do not alter values, so the document is marked dirty and the change
    // broadcast just when contents were among the flags.
    if (nFlags_ & IDF_CONTENTS) rDoc.SetDirty();
    pShell_->PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, 1);
    if (nFlags_ & IDF_CONTENTS) TxViewFunc::BroadcastDocChanged(*pShell_);
}

void TxUndoDeleteContents::Redo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    SetMarkArea(*aView, aStart_, aEnd_);
    // A multiple selection is more than the rectangle from aStart_ to aEnd_. Its marks are laid
    // over the simple area, as otherwise the redo would delete the cells between them too.
    if (bMulti_) pUndoDoc_->CopyMarksTo(rDoc);
    aView->DeleteContents(nFlags_, false);
}

void TxUndoDeleteContents::RepeatOn(TxViewFunc& rView) { rView.DeleteContents(nFlags_, true); }

String TxUndoDeleteContents::GetComment() const { return GetStringResource(STR_UNDO_DELETECONTENTS); }

// ---------------------------------------------------------------------------
// Attributes of a mark

namespace {

// The recorded marks become the document's again (the caller has begun a
// fresh marking of the view).
void MarksFrom(TxDocument& rUndoDoc, TxDocument& rDoc) {
    rDoc.ResetMark();
    rUndoDoc.CopyMarksTo(rDoc);
}

// Gives the action its own hold on an item that outlives the caller's. With a pool the reference
// returned by Put is kept, which need not be the object passed in; without one a clone is made.
// Null stays null. The result must be given back through RemoveFrom with the same pool.
template <typename T>
const T* PutInto(PlxItemPool* pPool, const T* pItem) {
    if (!pItem) return nullptr;
    if (!pPool) return static_cast<const T*>(pItem->Clone());
    return &static_cast<const T&>(pPool->Put(*pItem));
}

// The counterpart of PutInto. The pool argument decides between handing the item back and deleting
// it, so a different pool, or null for a pooled item, would release it the wrong way.
template <typename T>
void RemoveFrom(PlxItemPool* pPool, const T* pItem) {
    if (!pItem) return;
    if (pPool)
        pPool->Remove(*pItem);
    else
        delete pItem;
}

}  // namespace

// The inner lines are kept just together with outer ones, and pOuter_ therefore tells a line
// change from a plain attribute change. Members are initialised in the order of their declaration,
// so pPool_ must stay declared before the three items that use it.
TxUndoSelectionAttr::TxUndoSelectionAttr(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                                         std::unique_ptr<TxDocument> pUndoDoc, bool bMulti,
                                         const TxCellPattern& rPattern, const BoxItem* pOuter,
                                         const BoxInfoItem* pInner)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), pUndoDoc_(std::move(pUndoDoc)), bMulti_(bMulti),
      pPool_(pShell->GetDocument()->GetPool()), pPattern_(PutInto(pPool_, &rPattern)), pOuter_(PutInto(pPool_, pOuter)),
      pInner_(PutInto(pPool_, pOuter ? pInner : nullptr)) {}

// The items go back to the pool they came from, which must therefore still exist when the action
// is destroyed.
TxUndoSelectionAttr::~TxUndoSelectionAttr() {
    RemoveFrom(pPool_, pInner_);
    RemoveFrom(pPool_, pOuter_);
    RemoveFrom(pPool_, pPattern_);
}

// The table is shown before marking starts again, and the marks are copied last, because a fresh
// start would discard them. Both directions use the marks saved with the undo document.
void TxUndoSelectionAttr::MarksBack(TxViewFunc& rView) {
    rView.ShowTableOf(aStart_.GetTab(), aEnd_.GetTab());
    rView.RestartMarking();
    MarksFrom(*pUndoDoc_, rView.GetDocument());
}

void TxUndoSelectionAttr::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    MarksBack(*aView);
    uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    // The extended end serves the line test and the repaint, so that merged cells reaching out of
    // the area are drawn whole. The copy below keeps to the recorded area.
    uint16_t e2 = c2, f2 = r2;
    rDoc.ExtendMerge(c1, r1, e2, f2, t1, false);
    // Asked before the copy, while the present lines are still there; afterwards the old ones
    // could no longer be found.
    bool bHadLines = rDoc.HasLines(c1, r1, t1, e2, f2, t2);
    pUndoDoc_->CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ATTRIB, bMulti_, rDoc);
    pShell_->PostPaint(c1, r1, t1, e2, f2, t2, PAINT_GRID, bHadLines ? 1 : 0);
}

void TxUndoSelectionAttr::Redo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    MarksBack(*aView);
    uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    // Here the recorded end itself is widened over merged cells, since the pattern goes to the
    // marks and not to these coordinates. They serve the line test and the repaint.
    rDoc.ExtendMerge(c1, r1, c2, r2, t1, false);
    bool bHadLines = rDoc.HasLines(c1, r1, t1, c2, r2, t2);
    // The pattern is applied to the marks in their multiple form, after which they are turned
    // back. The frame follows the pattern, so its lines are set on top of it.
    rDoc.MarkToMulti();
    rDoc.ApplySelectionPattern(*pPattern_);
    rDoc.MarkToSimple();
    if (pOuter_ && pInner_) rDoc.ApplySelectionFrame(*pOuter_, *pInner_);
    pShell_->PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, bHadLines ? 1 : 0);
}

// Outer lines select the command that also draws lines; the inner ones passed with them may be
// null.
void TxUndoSelectionAttr::RepeatOn(TxViewFunc& rView) {
    if (pOuter_)
        rView.ApplyPatternLines(*pPattern_, pOuter_, pInner_, true);
    else
        rView.ApplySelectionPattern(*pPattern_, true);
}

String TxUndoSelectionAttr::GetComment() const {
    return GetStringResource(pOuter_ ? STR_UNDO_SELECTIONLINES : STR_UNDO_SELECTIONATTR);
}

// ---------------------------------------------------------------------------
// Attributes of the cursor cell

TxUndoCursorAttr::TxUndoCursorAttr(TxDocShellInterface* pShell, uint16_t nCol, uint16_t nRow, uint16_t nTab,
                                   const TxCellPattern& rOld, const TxCellPattern& rNew, const TxCellPattern& rApplied)
    : TxUndoAction(pShell), nCol_(nCol), nRow_(nRow), nTab_(nTab), pPool_(pShell->GetDocument()->GetPool()),
      pOld_(PutInto(pPool_, &rOld)), pNew_(PutInto(pPool_, &rNew)), pApplied_(PutInto(pPool_, &rApplied)) {}

TxUndoCursorAttr::~TxUndoCursorAttr() {
    RemoveFrom(pPool_, pApplied_);
    RemoveFrom(pPool_, pNew_);
    RemoveFrom(pPool_, pOld_);
}

// Both directions replace the whole pattern of the cell, not the changed attributes alone. The
// cell is marked afterwards, which leaves the cursor on it.
void TxUndoCursorAttr::Set(const TxCellPattern* pPattern) {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    // A cell that had no attributes of its own gets the default pattern
    // back, not an equal copy, so that its run joins its neighbours again.
    if (const TxCellPattern* pDefault = rDoc.GetDefPattern(); pDefault && *pPattern == static_cast<const PlxPoolItem&>(*pDefault)) pPattern = pDefault;
    rDoc.SetPattern(nCol_, nRow_, nTab_, pPattern, true);
    aView->SetMarkArea(nCol_, nRow_, nTab_, nCol_, nRow_, nTab_);
    pShell_->PostPaint(nCol_, nRow_, nTab_, nCol_, nRow_, nTab_, PAINT_GRID, 0);
}

void TxUndoCursorAttr::Undo() { Set(pOld_); }
void TxUndoCursorAttr::Redo() { Set(pNew_); }
// Uses the attributes that were applied, not pNew_: the full pattern would also carry over
// everything else the first cell had.
void TxUndoCursorAttr::RepeatOn(TxViewFunc& rView) { rView.ApplySelectionPattern(*pApplied_, true); }
String TxUndoCursorAttr::GetComment() const { return GetStringResource(STR_UNDO_CURSORATTR); }

// ---------------------------------------------------------------------------
// Fills

TxUndoFill::TxUndoFill(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                       std::unique_ptr<TxDocument> pUndoDoc, uint16_t nDirection, uint16_t nCommand, uint16_t nDateUnit,
                       double fStep, double fMax, bool bSeries, uint16_t nDragCount)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), pUndoDoc_(std::move(pUndoDoc)), nDirection_(nDirection),
      nCommand_(nCommand), nDateUnit_(nDateUnit), fStep_(fStep), fMax_(fMax), bSeries_(bSeries),
      nDragCount_(nDragCount) {}

TxUndoFill::~TxUndoFill() = default;

// Clears the whole filled area, source cells included, and copies all of it back from the undo
// document.
void TxUndoFill::Undo() {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    SetMarkArea(*aView, aStart_, aEnd_);
    uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    // Asked before the cells are cleared, as their lines go with them; the answer is needed for
    // the repaint.
    bool bHadLines = rDoc.HasLines(c1, r1, t1, c2, r2, t2);
    for (uint32_t t = t1; t <= t2; ++t) rDoc.DeleteAreaTab(c1, r1, c2, r2, uint16_t(t), IDF_ALL);
    pUndoDoc_->CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ALL, false, rDoc);
    rDoc.SetDirty();
    pShell_->PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, bHadLines ? 1 : 0);
    TxViewFunc::BroadcastDocChanged(*pShell_);
}

// Repeat records an undo action, a redo does not. The fill works on the current mark, so Redo
// marks the recorded area before calling this.
void TxUndoFill::Run(TxViewFunc& rView, bool bRecordUndo) {
    if (bSeries_)
        rView.FillSeries(nDirection_, nCommand_, nDateUnit_, fStep_, fMax_, bRecordUndo);
    else
        rView.FillSimple(nDirection_, bRecordUndo);
}

void TxUndoFill::Redo() {
    ViewAccess aView(*pShell_);
    SetMarkArea(*aView, aStart_, aEnd_);
    if (nDragCount_) {
        // The drag again from its source: over filled cells the mark alone
        // would not tell which of them the source was.
        const bool bDown = nDirection_ == FILL_DOWN;
        // The recorded end includes the cells filled by the drag, so the count is taken off in the
        // direction of the fill. For a fill down that ends at row 9 with a count of 5, the source
        // ends at row 4 and the columns stay. In the other case the columns shrink instead.
        const uint16_t c2 = bDown ? aEnd_.GetCol() : uint16_t(aEnd_.GetCol() - nDragCount_);
        const uint16_t r2 = bDown ? uint16_t(aEnd_.GetRow() - nDragCount_) : aEnd_.GetRow();
        aView->FillAuto(nDirection_, aStart_.GetCol(), aStart_.GetRow(), c2, r2, nDragCount_, false);
        return;
    }
    Run(*aView, false);
}

void TxUndoFill::RepeatOn(TxViewFunc& rView) { Run(rView, true); }
String TxUndoFill::GetComment() const { return GetStringResource(STR_UNDO_FILL); }

// ---------------------------------------------------------------------------
// Merging

TxUndoMerge::TxUndoMerge(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd, bool bMerge)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), bMerge_(bMerge) {}

// The two commands reverse each other, so one flag is enough for undo and redo and no cells are
// saved.
void TxUndoMerge::Apply(bool bMerge) {
    ViewAccess aView(*pShell_);
    // The cursor goes to the merge's origin, where RemoveMerge looks.
    SetMarkArea(*aView, aStart_, aEnd_);
    if (bMerge)
        aView->MergeCells(false);
    else
        aView->RemoveMerge(false);
}

void TxUndoMerge::Undo() { Apply(!bMerge_); }
void TxUndoMerge::Redo() { Apply(bMerge_); }

void TxUndoMerge::RepeatOn(TxViewFunc& rView) {
    if (bMerge_)
        rView.MergeCells(true);
    else
        rView.RemoveMerge(true);
}

String TxUndoMerge::GetComment() const { return GetStringResource(bMerge_ ? STR_UNDO_MERGE : STR_UNDO_REMOVEMERGE); }

// ---------------------------------------------------------------------------
// Rich texts and array formulas

TxUndoEnterBlock::TxUndoEnterBlock(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                                   std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxDocument> pRedoDoc,
                                   const String& rMatrixText)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), pUndoDoc_(std::move(pUndoDoc)),
      pRedoDoc_(std::move(pRedoDoc)), aMatrixText_(rMatrixText) {}

TxUndoEnterBlock::~TxUndoEnterBlock() = default;

// Serves undo and redo, which differ just in the document they copy from. Contents are replaced
// while attributes stay. Row heights are adjusted for an entry without an array formula; with a
// formula they are left alone.
void TxUndoEnterBlock::CopyBack(const TxDocument& rFrom) {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    SetMarkArea(*aView, aStart_, aEnd_);
    // The target is emptied over all tables before the copy, so that cells empty in the source end
    // up empty here as well.
    for (uint32_t t = t1; t <= t2; ++t) rDoc.DeleteAreaTab(c1, r1, c2, r2, uint16_t(t), IDF_CONTENTS);
    rFrom.CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_CONTENTS, false, rDoc);
    rDoc.SetDirty();
    // The rows fit the text as the entry made them, or as before it.
    if (aMatrixText_.Len() == 0)
        for (uint32_t r = r1; r <= r2; ++r) aView->AdjustRowHeight(uint16_t(r), true);
    pShell_->PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, 0);
    TxViewFunc::BroadcastDocChanged(*pShell_);
}

void TxUndoEnterBlock::Undo() { CopyBack(*pUndoDoc_); }
void TxUndoEnterBlock::Redo() { CopyBack(*pRedoDoc_); }
void TxUndoEnterBlock::RepeatOn(TxViewFunc& rView) { rView.EnterMatrixFormula(aMatrixText_); }
String TxUndoEnterBlock::GetComment() const { return GetStringResource(STR_UNDO_ENTERDATA); }

// ---------------------------------------------------------------------------
// A cell style applied

TxUndoApplyStyle::TxUndoApplyStyle(TxDocShellInterface* pShell, const TxAddress& rStart, const TxAddress& rEnd,
                                   std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxDocument> pRedoDoc,
                                   bool bMulti)
    : TxUndoAction(pShell), aStart_(rStart), aEnd_(rEnd), pUndoDoc_(std::move(pUndoDoc)),
      pRedoDoc_(std::move(pRedoDoc)), bMulti_(bMulti) {}

TxUndoApplyStyle::~TxUndoApplyStyle() = default;

// Undo and redo differ in the source of the attributes, but the marks come from the undo document
// in both cases.
void TxUndoApplyStyle::CopyBack(TxDocument& rFrom) {
    ViewAccess aView(*pShell_);
    TxDocument& rDoc = aView->GetDocument();
    const uint16_t c1 = aStart_.GetCol(), r1 = aStart_.GetRow(), t1 = aStart_.GetTab();
    const uint16_t c2 = aEnd_.GetCol(), r2 = aEnd_.GetRow(), t2 = aEnd_.GetTab();
    // A multiple selection needs its exact marks; a simple one is fully described by its corners.
    if (bMulti_) {
        aView->ShowTableOf(t1, t2);
        aView->RestartMarking();
        MarksFrom(*pUndoDoc_, rDoc);
    } else {
        SetMarkArea(*aView, aStart_, aEnd_);
    }
    // The multiple flag goes with the marks set above and keeps the copy to the marked cells.
    rFrom.CopyToDocument(c1, r1, t1, c2, r2, t2, IDF_ATTRIB, bMulti_, rDoc);
    // The new attributes can ask for other row heights. This comes after the copy and relies on
    // the marks, which name the rows to measure.
    aView->AdjustMarkedRowHeights(true);
    pShell_->PostPaint(c1, r1, t1, c2, r2, t2, PAINT_GRID, 1);
}

void TxUndoApplyStyle::Undo() { CopyBack(*pUndoDoc_); }
void TxUndoApplyStyle::Redo() { CopyBack(*pRedoDoc_); }
String TxUndoApplyStyle::GetComment() const { return GetStringResource(STR_UNDO_APPLYSTYLE); }
