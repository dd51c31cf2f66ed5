#include "app/TxTabViewShell.h"

#include <algorithm>

#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "plxcore/PlxHint.h"
#include "textengine/EditView.h"
#include "view/TxGridPane.h"
#include "view/TxViewFunc.h"
#include "view/input/TxInputLine.h"

// The window a document is shown in: the input line on top, the table view
// below; its size changes lay both out again.
class TxDocumentWindow : public Window {
public:
    TxDocumentWindow(Window* pParent, TxTabViewShell& rShell) : Window(pParent), rShell_(rShell) {}
    void Resize() override { rShell_.Resize(); }

private:
    TxTabViewShell& rShell_;
};

namespace {
TxTabViewShell* pActiveShell = nullptr;
}  // namespace

TxTabViewShell::TxTabViewShell(TxDocShell& rDocShell, Window* pParent) : rDocShell_(rDocShell) {
    if (PlxApplication* pApp = PlxApplication::Get()) SetPool(pApp->GetPool());
    pWindow_ = std::make_unique<TxDocumentWindow>(pParent, *this);
    pView_ = std::make_unique<TxTabView>(pWindow_.get(), rDocShell.GetDocument());
    pView_->PlaceHeaders();
    pView_->SetInput(this);
    pFunc_ = std::make_unique<TxViewFunc>(pView_->GetViewState(), rDocShell_);
    pInput_ = std::make_unique<TxInputController>(pWindow_.get());
    pInput_->SetHost(this);
    StartListening(rDocShell_);
    pWindow_->Show();
    Resize();
    CursorChanged();
}

TxTabViewShell::~TxTabViewShell() {
    EndListeningAll();
    SetActive(false);
    // The controller must not commit into a view that is going.
    pInput_->SetBusy(true);
    pInput_->SetHost(nullptr);
    pInput_.reset();
    pView_->SetInput(nullptr);
    pFunc_.reset();
    pView_.reset();
}

Window& TxTabViewShell::GetWindow() { return *pWindow_; }

TxTabViewShell* TxTabViewShell::GetActiveViewShell() { return pActiveShell; }

void TxTabViewShell::SetActive(bool bActive) {
    TxApplication* pApp = TxApplication::Get();
    if (bActive) {
        pActiveShell = this;
        if (pApp) pApp->SetDefaultInputController(pInput_.get());
        pView_->SetActive(true, true);
        if (TxGridPane* pPane = pView_->GetActivePane()) pPane->GrabFocus();
    } else if (pActiveShell == this) {
        pActiveShell = nullptr;
        if (pApp) pApp->ResetDefaultInputController(pInput_.get());
    }
}

Window* TxTabViewShell::GetDialogParent() {
    PlxApplication* pApp = PlxApplication::Get();
    return pApp && pApp->GetFrame() ? static_cast<Window*>(pApp->GetFrame()) : pWindow_.get();
}

void TxTabViewShell::Resize() {
    if (!pView_ || !pInput_) return;
    const Size aSize = pWindow_->GetOutputSizePixel();
    int32_t nTop = 0;
    if (TxInputLine* pLine = pInput_->GetInputLine()) {
        nTop = TxInputLine::HEIGHT;
        pLine->SetPosSizePixel(Point(0, 0), Size(aSize.width, nTop));
        pLine->Show();
    }
    int32_t aBorder[4] = {0, 0, 0, 0};
    pView_->GetBorderSpace(aBorder);
    // The border (headers) lies inside the rectangle the view is given.
    pView_->LayoutWindows(Point(0, nTop), Size(aSize.width, std::max<int32_t>(0, aSize.height - nTop)));
}

TxDocument* TxTabViewShell::GetDocument() { return rDocShell_.GetDocument(); }

void TxTabViewShell::CursorChanged() {
    TxViewState& rState = pView_->GetViewState();
    const TxAddress aPos(rState.GetCurX(), rState.GetCurY(), rState.GetTableNo());
    String aText;
    if (TxDocument* pDoc = GetDocument()) {
        // A formula is edited as its text, never as its result.
        if (pDoc->GetCellType(aPos.GetCol(), aPos.GetRow(), aPos.GetTab()) == CELLTYPE_FORMULA)
            pDoc->GetFormula(aPos.GetCol(), aPos.GetRow(), aPos.GetTab(), aText);
        else
            pDoc->GetInputString(aPos.GetCol(), aPos.GetRow(), aPos.GetTab(), aText);
    }
    const TxInputState aState(aPos, aPos, aPos, aText);
    pInput_->StateChanged(&aState);
}

void TxTabViewShell::FollowCursor() {
    TxViewState& rState = pView_->GetViewState();
    const uint16_t nPane = rState.GetActivePane();
    const uint16_t nPartX = (nPane == 1 || nPane == 3) ? 1 : 0;
    const uint16_t nPartY = nPane >= 2 ? 1 : 0;
    const int32_t nCol = rState.GetCurX(), nRow = rState.GetCurY();
    const int32_t nFirstCol = rState.GetFirstVisibleCol(nPartX), nFirstRow = rState.GetFirstVisibleRow(nPartY);
    // The last cell that is only partly visible does not count as shown.
    const int32_t nCols = std::max<int32_t>(1, rState.VisibleCellsX(nPartX));
    const int32_t nRows = std::max<int32_t>(1, rState.VisibleCellsY(nPartY));
    if (nCol < nFirstCol)
        pView_->ScrollX(nCol - nFirstCol, nPartX);
    else if (nCol >= nFirstCol + nCols)
        pView_->ScrollX(nCol - (nFirstCol + nCols) + 1, nPartX);
    if (nRow < nFirstRow)
        pView_->ScrollY(nRow - nFirstRow, nPartY);
    else if (nRow >= nFirstRow + nRows)
        pView_->ScrollY(nRow - (nFirstRow + nRows) + 1, nPartY);
}

void TxTabViewShell::MoveCursorTo(uint16_t nCol, uint16_t nRow) {
    pView_->SetCursor(nCol, nRow);
    FollowCursor();
    CursorChanged();
}

void TxTabViewShell::MoveCursorRel(int32_t nDX, int32_t nDY) {
    TxViewState& rState = pView_->GetViewState();
    const int32_t nCol = std::clamp<int32_t>(rState.GetCurX() + nDX, 0, TXVIEW_MAXCOL);
    const int32_t nRow = std::clamp<int32_t>(rState.GetCurY() + nDY, 0, TXVIEW_MAXROW);
    MoveCursorTo(uint16_t(nCol), uint16_t(nRow));
}

bool TxTabViewShell::KeyInput(const KeyEvent& rEvt) {
    const uint16_t nKey = rEvt.GetKeyCode();
    const uint16_t nMod = rEvt.GetModifier();
    // While the user edits inside the text, every key belongs to the input.
    if (pInput_->IsEditMode()) {
        const bool bUsed = pInput_->KeyInput(rEvt);
        if (pInput_->IsInputStarted()) ShowCellInput();
        return bUsed;
    }
    int32_t nDX = 0, nDY = 0;
    switch (nKey) {
    case KEY_DOWN:
        nDY = 1;
        break;
    case KEY_UP:
        nDY = -1;
        break;
    case KEY_LEFT:
        nDX = -1;
        break;
    case KEY_RIGHT:
        nDX = 1;
        break;
    case KEY_HOME:
        if (pInput_->IsInputStarted() && !pInput_->Enter(false)) return true;
        MoveCursorTo(0, (nMod & KEY_MOD1) ? 0 : pView_->GetViewState().GetCurY());
        return true;
    case KEY_TAB:
        if (nMod & (KEY_MOD1 | KEY_MOD2)) return false;
        if (pInput_->IsInputStarted()) return pInput_->KeyInput(rEvt);
        return ShellKeyInput(rEvt);
    default: {
        const bool bUsed = pInput_->KeyInput(rEvt);
        if (pInput_->IsInputStarted()) ShowCellInput();
        return bUsed;
    }
    }
    if (nMod & (KEY_MOD1 | KEY_MOD2)) return false;
    // A typed input is entered before the cursor leaves its cell; an input
    // that cannot be entered keeps the cursor where it is.
    if (pInput_->IsInputStarted() && !pInput_->Enter(false)) return true;
    MoveCursorRel(nDX, nDY);
    return true;
}

void TxTabViewShell::StartEdit(uint16_t nCol, uint16_t nRow) {
    TxViewState& rState = pView_->GetViewState();
    if (rState.GetCurX() != nCol || rState.GetCurY() != nRow) MoveCursorTo(nCol, nRow);
    pInput_->SetMode(2);
}

void TxTabViewShell::ExecuteEnter(bool /*bMatrix*/, const TxInputState& rState) {
    const TxAddress& p = rState.aCursor;
    const bool bOk = rState.pObject ? pView_->EnterEditCell(p.GetCol(), p.GetRow(), p.GetTab(), *rState.pObject)
                                    : pView_->EnterData(p.GetCol(), p.GetRow(), p.GetTab(), rState.aText);
    if (!bOk) return;
    // A value can change every formula that reads it, anywhere in the document.
    rDocShell_.PostPaintGridAll();
    rDocShell_.SetDocumentModified(true);
}

void TxTabViewShell::MoveCursorEnter(bool bShift) { MoveCursorRel(0, bShift ? -1 : 1); }

bool TxTabViewShell::ShellKeyInput(const KeyEvent& rEvt) {
    if (rEvt.GetKeyCode() != KEY_TAB) return false;
    MoveCursorRel((rEvt.GetModifier() & KEY_SHIFT) ? -1 : 1, 0);
    return true;
}

void TxTabViewShell::Broadcast(uint16_t nHint) {
    if (PlxApplication* pApp = PlxApplication::Get()) pApp->Broadcast(PlxIdHint(nHint));
    if (nHint == TXHINT_INPUT_ENDED) HideCellInput();
}

void TxTabViewShell::NotifyInputStatus(const TxAddress& rPos, const String&) {
    ::NotifyInputStatus(&pInput_->GetEditEngine(), rPos, rDocShell_);
    ShowCellInput();
}

void TxTabViewShell::ShowCellInput() {
    EditView* pEdit = pInput_->GetCellView();
    TxGridPane* pPane = pView_->GetActivePane();
    if (!pEdit || !pPane || pEdit->GetWindow() != pPane) return;
    // Inside the cursor's frame, which stays visible around the text.
    Rectangle r = pPane->GetCursorRect();
    r = Rectangle(r.Left() + 2, r.Top() + 2, r.Right() - 2, r.Bottom() - 2);
    pEdit->SetOutputArea(r);
    pView_->SetEditView(pEdit);
    pPane->InvalidateRect(r);
}

void TxTabViewShell::HideCellInput() {
    if (!pView_->GetEditView()) return;
    pView_->SetEditView(nullptr);
    pView_->InvalidateGridPanes();
}

void TxTabViewShell::Notify(PlxBroadcaster&, const PlxHint& rHint) {
    if (rHint.IsA(PlxIdHint::StaticType())) {
        const uint32_t nId = static_cast<const PlxIdHint&>(rHint).GetId();
        if (nId >> 16) return;
        switch (nId) {
        case 20103:
            pView_->RepaintAllPanes();
            break;
        default:
            break;
        }
        return;
    }
    if (rHint.IsA(TxPaintHint::StaticType())) {
        const TxPaintHint& r = static_cast<const TxPaintHint&>(rHint);
        const uint16_t nTab = pView_->GetViewState().GetTableNo();
        if (nTab < r.GetStart().GetTab() || nTab > r.GetEnd().GetTab()) return;
        const uint16_t c1 = r.GetStart().GetCol(), r1 = r.GetStart().GetRow();
        const uint16_t c2 = r.GetEnd().GetCol(), r2 = r.GetEnd().GetRow();
        const uint16_t nParts = r.GetParts();
        if (nParts & 0x80) pView_->RepeatLayout();
        if (nParts & 0x01) pView_->InvalidateArea(c1, r1, c2, r2, 0);
        if (nParts & 0x20) pView_->InvalidateArea(c1, r1, c2, r2, 2);
        if (nParts & 0x04) pView_->InvalidateRowHeaderRange(r1, r2);
        if (nParts & 0x02) pView_->InvalidateColumnHeaderRange(c1, c2);
        if (nParts & 0x08) pView_->UpdateTableTabs();
    }
}
