// The table view's part of the drawing objects: its draw view, the current
// tool and draw mode.
#include <vector>

#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "view/TxTabView.h"
#include "view/draw/TxDrawTool.h"
#include "view/draw/TxDrawView.h"

struct TxTabViewDraw {
    std::unique_ptr<TxDrawView> pView;
    std::unique_ptr<TxDrawTool> pTool;
    // Tools replaced meanwhile (perhaps during an event of their own, whose
    // handler still runs): they go when the event ends.
    std::vector<std::unique_ptr<TxDrawTool>> aRetired;
    bool bDrawMode = false;
};

void TxTabViewDrawDeleter::operator()(TxTabViewDraw* p) const { delete p; }

TxDrawView* TxTabView::GetDrawView() {
    if (!pDraw_) {
        TxDocument* pDoc = GetDocument();
        if (!pDoc || !pDoc->GetDrawLayer()) return nullptr;
        pDraw_.reset(new TxTabViewDraw);
        pDraw_->pView = std::make_unique<TxDrawView>(aViewState_, this);
        // The layer "hinten" is locked while draw mode is off.
        uint8_t nId = 0;
        if (pDoc->GetDrawLayer()->GetLayerIdByName(String("hinten"), nId)) pDraw_->pView->SetLayerLocked(nId, true);
        pDraw_->pTool = TxMakeDrawTool(*this, *pDraw_->pView, TXSLOT_DRAW_SELECT);
        pDraw_->pTool->Activate();
    }
    return pDraw_->pView.get();
}

TxDrawTool* TxTabView::GetDrawTool() { return GetDrawView() ? pDraw_->pTool.get() : nullptr; }

void TxTabView::SetDrawTool(std::unique_ptr<TxDrawTool> pTool) {
    TxDrawView* pView = GetDrawView();
    if (!pView) return;
    if (!pTool) pTool = TxMakeDrawTool(*this, *pView, TXSLOT_DRAW_SELECT);
    pDraw_->pTool->Deactivate();
    pDraw_->aRetired.push_back(std::move(pDraw_->pTool));
    pDraw_->pTool = std::move(pTool);
    pDraw_->pTool->Activate();
}

void TxTabView::DrawEventDone() {
    if (pDraw_) pDraw_->aRetired.clear();
}

bool TxTabView::IsDrawMode() const { return pDraw_ && pDraw_->bDrawMode; }

void TxTabView::SetDrawMode(bool bOn) {
    TxDrawView* pView = GetDrawView();
    if (!pView || pDraw_->bDrawMode == bOn) return;
    pDraw_->bDrawMode = bOn;
    uint8_t nId = 0;
    if (GetDocument()->GetDrawLayer()->GetLayerIdByName(String("hinten"), nId)) pView->SetLayerLocked(nId, !bOn);
    if (!bOn) {
        pView->BrkAction();
        pView->EndTextEdit();
        SetDrawTool(nullptr);
    }
}
