// The application's forwarders to the current input controller, the
// registry of the modeless dialogs that pick references, and the record of a
// drag that started in this program. Dialogs, the input line and the table
// views reach the input through these, never through a global of their own.
#include <algorithm>

#include "app/TxApplication.h"
#include "app/TxTabViewShell.h"
#include "core/TxDocument.h"
#include "core/TxParams.h"
#include "textengine/EditView.h"
#include "view/input/TxInputController.h"
#include "view/input/TxInputLine.h"

namespace {

// The order in which the reference dialogs are asked.
constexpr TxRefDialogKind QUERY_ORDER[] = {TXDLG_DEFINE_NAME, TXDLG_DBRANGE, TXDLG_FILTER, TXDLG_SPECIAL_FILTER,
                                           TXDLG_CONSOLIDATE, TXDLG_PIVOT,   TXDLG_SOLVE,  TXDLG_AUTOPILOT};
// This order differs from QUERY_ORDER in one place: the special filter comes after the pivot
// dialog, not before the consolidation. With both the special filter and the consolidation
// registered, the queries answer for the special filter while SetReference serves the
// consolidation.
constexpr TxRefDialogKind SET_ORDER[] = {TXDLG_DEFINE_NAME, TXDLG_DBRANGE,        TXDLG_FILTER, TXDLG_CONSOLIDATE,
                                         TXDLG_PIVOT,       TXDLG_SPECIAL_FILTER, TXDLG_SOLVE,  TXDLG_AUTOPILOT};

// The define-name and the consolidation dialog take references whenever
// they are open.
bool TakesReferences(TxRefDialogKind eKind, const TxRefDialog& rDialog) {
    // The other kinds decide for themselves, and their answer may change while they stay open.
    return eKind == TXDLG_DEFINE_NAME || eKind == TXDLG_CONSOLIDATE || rDialog.IsRefInputMode();
}

}  // namespace

// The active view shell's controller wins over the application's own. The result is null when
// neither exists, so the forwarders below test it before use.
TxInputController* TxApplication::GetInputController() const {
    if (TxTabViewShell* pShell = TxTabViewShell::GetActiveViewShell())
        if (TxInputController* p = pShell->GetInputController()) return p;
    return pInputController_;
}

// The first controller fills the application's slot. While that slot is taken, a further one goes
// to the active view shell instead, and is dropped when no shell is active.
void TxApplication::SetDefaultInputController(TxInputController* p) {
    if (!pInputController_) {
        pInputController_ = p;
        return;
    }
    if (TxTabViewShell* pShell = TxTabViewShell::GetActiveViewShell()) pShell->SetInputController(p);
}

// Undoes SetDefaultInputController. A p that is not in the application's slot is taken for a view
// shell's controller, and the active shell loses its entry; p itself is not compared there.
void TxApplication::ResetDefaultInputController(TxInputController* p) {
    if (p == pInputController_) {
        pInputController_ = nullptr;
        return;
    }
    if (TxTabViewShell* pShell = TxTabViewShell::GetActiveViewShell()) pShell->SetInputController(nullptr);
}

void TxApplication::InputSetMode(uint16_t nMode) {
    if (TxInputController* p = GetInputController()) p->SetMode(nMode);
}

bool TxApplication::IsInputModeActive() const {
    const TxInputController* p = GetInputController();
    return p && p->IsEditMode();
}

// False without a controller, so the caller can treat the key as not consumed.
bool TxApplication::InputKeyInput(const KeyEvent& rEvt) {
    TxInputController* p = GetInputController();
    return p && p->KeyInput(rEvt);
}

void TxApplication::InputEnter(bool bMatrix) {
    // While the application is busy the request is dropped, not kept for later.
    if (IsBusy()) return;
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

// Without a controller both arguments keep the values they came with, so the caller should set
// them beforehand.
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

// Null and an empty string differ here: a null pText clears the line and cancels the input, while
// a pointer to an empty string replaces the text with nothing and enters that.
void TxApplication::InputEnterText(const String* pText) {
    TxInputController* p = GetInputController();
    if (!p) return;
    TxInputLine* pLine = p->GetInputLine();
    if (pText) {
        if (pLine) {
            TxInputTextWindow& rWin = pLine->GetTextWindow();
            if (EditView* pView = rWin.MakeEditView()) {
                // The selection runs from the first position to the largest 16-bit values, so it
                // covers the whole text and the insertion replaces it instead of adding to it.
                pView->SetSelection(ESelection(0, 0, 0xFFFF, 0xFFFF));
                pView->InsertText(*pText);
                // The controller has to learn of the new text before Enter takes it over.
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

// ---- the modeless-dialog registry

TxRefDialog* TxApplication::SetRefDialog(TxRefDialogKind eKind, TxRefDialog* p) {
    // A null p takes the entry out again. The table only points at the dialogs and does not own
    // them; a kind outside it is ignored, and p comes back in either case.
    if (eKind < TXDLG_REF_COUNT) aRefDialogs_[eKind] = p;
    return p;
}

TxModelessDialog* TxApplication::SetFunctionDialog(std::unique_ptr<TxModelessDialog> p) {
    // The application owns this dialog, and the one held before is destroyed here. The returned
    // pointer is good only until the next call or CloseModelessDialogs.
    pFunctionDialog_ = std::move(p);
    return pFunctionDialog_.get();
}

void TxApplication::SetConsolidateParams(const TxConsolidateParams* pParams) {
    // The old record is freed before the new one is copied, so pParams must not point into the
    // stored record. Null just clears it.
    pConsolidateParams_.reset();
    if (pParams) pConsolidateParams_ = std::make_unique<TxConsolidateParams>(*pParams);
}

bool TxApplication::IsRefInputMode() const {
    // The first registered dialog settles the answer, even when it is no. With a filter dialog not
    // in reference mode and a consolidation dialog both open, the result is false and the
    // consolidation is not asked.
    for (TxRefDialogKind e : QUERY_ORDER)
        if (const TxRefDialog* p = aRefDialogs_[e]) return TakesReferences(e, *p);
    // Reached only without a registered dialog. This asks the application's own controller, not
    // the active shell's.
    return pInputController_ && pInputController_->IsReferenceMode();
}

// The exact opposite of IsRefInputMode while a dialog is registered; without one it is false,
// whatever the controller does.
bool TxApplication::IsRefDialogBusy() const {
    for (TxRefDialogKind e : QUERY_ORDER)
        if (const TxRefDialog* p = aRefDialogs_[e]) return !TakesReferences(e, *p);
    return false;
}

void TxApplication::SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2,
                                 TxDocument* pDoc, bool bAppend) {
    for (TxRefDialogKind e : SET_ORDER) {
        TxRefDialog* p = aRefDialogs_[e];
        if (!p) continue;
        if (e == TXDLG_CONSOLIDATE && pDoc && pDoc->GetSelectedTableCount() > 1) {
            // Several selected tables: the range spans them.
            uint16_t nFirst = 0xFFFF, nLast = 0;
            // With tables 1, 2 and 4 selected, t1 becomes 1 and t2 becomes 4, so table 3 lies in
            // the span too. The loop rises, so the last hit is the largest.
            for (uint16_t t = 0; t < 256; ++t)
                if (pDoc->IsTableSelected(t)) {
                    nFirst = std::min(nFirst, t);
                    nLast = t;
                }
            t1 = nFirst;
            t2 = nLast;
        }
        // This dialog takes a single cell: the first corner is passed on, and the second corner
        // and bAppend are dropped.
        if (e == TXDLG_SOLVE)
            p->SetReferenceCell(TxRefAddress(c1, r1, t1, false, false, false), pDoc);
        else
            p->SetReference(c1, r1, t1, c2, r2, t2, pDoc, bAppend);
        return;
    }
    if (pInputController_) pInputController_->SetReference(c1, r1, t1, c2, r2, t2, pDoc, bAppend);
}

void TxApplication::ActivateRefDialog() {
    for (TxRefDialogKind e : QUERY_ORDER)
        if (TxRefDialog* p = aRefDialogs_[e]) {
            p->Activate();
            return;
        }
}

void TxApplication::CloseModelessDialogs() {
    // The autopilot's kind is left out of this list because its entry must go together with the
    // function dialog below.
    for (TxRefDialogKind e : {TXDLG_DEFINE_NAME, TXDLG_DBRANGE, TXDLG_FILTER, TXDLG_SPECIAL_FILTER, TXDLG_CONSOLIDATE,
                              TXDLG_PIVOT, TXDLG_SOLVE}) {
        // Closing may clear the entry itself; it is cleared either way.
        if (TxRefDialog* p = aRefDialogs_[e]) p->Close();
        aRefDialogs_[e] = nullptr;
    }
    if (TxModelessDialog* p = pSearchDialog_) p->Close();
    pSearchDialog_ = nullptr;
    pFunctionDialog_.reset();
    // The autopilot lived in the function dialog.
    aRefDialogs_[TXDLG_AUTOPILOT] = nullptr;
}

// ---- the drag source

void TxApplication::SetDragSource(uint16_t nCol, uint16_t nRow, uint16_t nTab, uint16_t nCols, uint16_t nRows,
                                  uint16_t nDX, uint16_t nDY, TxDocument* pDoc) {
    // The order of these seven values is a contract with GetDragSource, which reads them back by
    // index; a change here needs the same change there.
    aDragSource_.aValues = {nCol, nRow, nTab, nCols, nRows, nDX, nDY};
    aDragSource_.pObject = pDoc;
}

void TxApplication::GetDragSource(uint16_t& nCol, uint16_t& nRow, uint16_t& nTab, uint16_t& nCols, uint16_t& nRows,
                                  uint16_t& nDX, uint16_t& nDY) const {
    // Only the numbers are handed out, not the document stored beside them.
    const auto& v = aDragSource_.aValues;
    nCol = v[0];
    nRow = v[1];
    nTab = v[2];
    nCols = v[3];
    nRows = v[4];
    nDX = v[5];
    nDY = v[6];
}
