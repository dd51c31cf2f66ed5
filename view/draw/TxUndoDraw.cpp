/*
 * Plays a drawing model's undo group backwards or forwards, then has the shell repaint and marks
 * the document modified. Repeating takes another path: the draw view is looked up anew from the
 * view at hand, and GetDrawView may create it on the way.
 */
#include "view/draw/TxUndoDraw.h"

#include "core/TxDocShellLink.h"
#include "obgui/Application.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"
#include "view/draw/TxDrawView.h"

TxUndoDraw::TxUndoDraw(TxDocShellInterface* pShell, std::unique_ptr<DrawUndoGroup> pGroup)
    : TxUndoAction(pShell), pGroup_(std::move(pGroup)) {}

TxUndoDraw::~TxUndoDraw() = default;

void TxUndoDraw::Undo() {
    if (pGroup_) pGroup_->Undo();
    Refresh();
}

void TxUndoDraw::Redo() {
    if (pGroup_) pGroup_->Redo();
    Refresh();
}

String TxUndoDraw::GetComment() const { return pGroup_ ? pGroup_->GetComment() : String(); }

namespace {

TxDrawView* DrawViewOf(TxViewFunc* pView) {
    TxTabView* pTabView = pView ? pView->GetViewState().GetTabView() : nullptr;
    return pTabView ? pTabView->GetDrawView() : nullptr;
}

}  // namespace

bool TxUndoDraw::CanRepeat() const {
    const TxDrawView* pDraw = pShell_ && pGroup_ ? DrawViewOf(TxViewFunc::GetViewFor(pShell_)) : nullptr;
    return pDraw && pDraw->CanRepeat(pGroup_->GetRepeat());
}

void TxUndoDraw::RepeatOn(TxViewFunc& rView) {
    // The tests run left to right, so neither a missing draw view nor an empty group is
    // dereferenced; these and a declined repeat all end in the beep.
    if (TxDrawView* pDraw = DrawViewOf(&rView); !pDraw || !pGroup_ || !pDraw->Repeat(pGroup_->GetRepeat()))
        Sound::Beep();
}

void TxUndoDraw::Refresh() {
    // Every view of the document paints its cells, and with them the
    // objects, again; views drop marks of objects no longer on their page.
    if (!pShell_) return;
    pShell_->PostPaint(0, 0, 0, 255, 8191, 255, PAINT_GRID, 0);
    // An undo sets the flag too, never clears it.
    pShell_->SetDocumentModified(true);
}
