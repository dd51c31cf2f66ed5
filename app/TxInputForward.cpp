// The application's forwarders to the current input controller, and the
// record of a drag that started in this program. Dialogs, the input line
// and the table views reach the input through these, never through a
// global of their own.
#include "app/TxApplication.h"
#include "textengine/EditView.h"
#include "view/input/TxInputController.h"
#include "view/input/TxInputLine.h"

TxInputController* TxApplication::GetInputController() const {
    // The active main view shell's own controller comes with the table view
    // shell; until then the default one serves every view.
    return pInputController_;
}

void TxApplication::ResetDefaultInputController(TxInputController* p) {
    if (p == pInputController_) pInputController_ = nullptr;
}

void TxApplication::InputSetMode(uint16_t nMode) {
    if (TxInputController* p = GetInputController()) p->SetMode(nMode);
}

bool TxApplication::IsInputModeActive() const {
    const TxInputController* p = GetInputController();
    return p && p->IsEditMode();
}

bool TxApplication::InputKeyInput(const KeyEvent& rEvt) {
    TxInputController* p = GetInputController();
    return p && p->KeyInput(rEvt);
}

void TxApplication::InputEnter(bool bMatrix) {
    if (TxInputController* p = GetInputController()) p->Enter(bMatrix);
}

void TxApplication::InputCancel() {
    if (TxInputController* p = GetInputController()) p->Cancel();
}

void TxApplication::InputScanAttributes(EditView* pView) {
    if (TxInputController* p = GetInputController()) p->SyncSelection(pView);
}

void TxApplication::InputTextChanged(EditView* pView) {
    if (TxInputController* p = GetInputController()) p->InputLineChanged(pView);
}

void TxApplication::InputGetSelection(uint16_t& nStart, uint16_t& nEnd) {
    if (TxInputController* p = GetInputController()) p->GetInputSelection(nStart, nEnd);
}

void TxApplication::InputSetSelection(uint16_t nStart, uint16_t nEnd) {
    if (TxInputController* p = GetInputController()) p->SetInputSelection(nStart, nEnd);
}

void TxApplication::InputInsertText(const String& rText) {
    if (TxInputController* p = GetInputController()) p->InsertText(rText);
}

String TxApplication::InputGetText() {
    TxInputController* p = GetInputController();
    return p ? p->GetInputText() : String();
}

void TxApplication::InputEnterText(const String* pText) {
    TxInputController* p = GetInputController();
    if (!p) return;
    TxInputLine* pLine = p->GetInputLine();
    if (pText) {
        if (pLine) {
            TxInputTextWindow& rWin = pLine->GetTextWindow();
            if (EditView* pView = rWin.MakeEditView()) {
                pView->SetSelection(ESelection(0, 0, 0xFFFF, 0xFFFF));
                pView->InsertText(*pText);
                p->InputLineChanged(pView);
            }
        }
        p->Enter(false);
        return;
    }
    if (pLine) {
        pLine->GetTextWindow().SetText(String());
        pLine->ShowNormalButtons();
    }
    p->Cancel();
}

bool TxApplication::IsRefInputMode() const {
    const TxInputController* p = pInputController_;
    return p && p->IsReferenceMode();
}

void TxApplication::SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2,
                                 TxDocument* pDoc, bool bAppend) {
    if (pInputController_) pInputController_->SetReference(c1, r1, t1, c2, r2, t2, pDoc, bAppend);
}

void TxApplication::SetDragSource(uint16_t nCol, uint16_t nRow, uint16_t nTab, uint16_t nCols, uint16_t nRows,
                                  uint16_t nDX, uint16_t nDY, TxDocument* pDoc) {
    aDragSource_.aValues = {nCol, nRow, nTab, nCols, nRows, nDX, nDY};
    aDragSource_.pObject = pDoc;
}

void TxApplication::GetDragSource(uint16_t& nCol, uint16_t& nRow, uint16_t& nTab, uint16_t& nCols, uint16_t& nRows,
                                  uint16_t& nDX, uint16_t& nDY) const {
    const auto& v = aDragSource_.aValues;
    nCol = v[0];
    nRow = v[1];
    nTab = v[2];
    nCols = v[3];
    nRows = v[4];
    nDX = v[5];
    nDY = v[6];
}
