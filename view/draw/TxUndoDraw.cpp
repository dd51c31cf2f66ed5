#include "view/draw/TxUndoDraw.h"

#include "core/TxDocShellLink.h"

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

void TxUndoDraw::Refresh() {
    // Every view of the document paints its cells, and with them the
    // objects, again; views drop marks of objects no longer on their page.
    if (!pShell_) return;
    pShell_->PostPaint(0, 0, 0, 255, 8191, 255, PAINT_GRID, 0);
    pShell_->SetDocumentModified(true);
}
