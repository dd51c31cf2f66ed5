/*
 * Runs one function autopilot at a time and sends its finished formula either into the input line
 * or into the cell where it was opened. Opening gives the application an owner object, stores the
 * dialog in Open() and registers it for reference picking. When the user closes it, the dialog
 * moves from Open() to Closed(), and a posted event deletes it there. At the program's end the
 * application's Close call or the owner's destructor empties Open() directly.
 */
#include "app/TxAutopilotRefDialog.h"

#include <algorithm>
#include <memory>

#include "app/TxApplication.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "dialogs/TxFunctionAutopilot.h"
#include "obgui/Application.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"
#include "view/input/TxInputController.h"

namespace {

class TxAutopilotRefDialog final : public TxRefDialog {
public:
    TxAutopilotRefDialog(TxViewFunc& rView, Window* pParent, const TxAddress& rBase)
        : rShell_(rView.GetDocShell()), aDialog_(pParent, rView.GetDocument(), rBase) {
        aDialog_.SetOkHdl([this](const String& rFormula) { Apply(rFormula); });
        aDialog_.SetCloseHdl([this] { CloseFromDialog(); });
    }
    TxFunctionAutopilot& GetDialog() { return aDialog_; }
    void Show() { aDialog_.Show(); }

    bool IsRefInputMode() const override { return true; }
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t, TxDocument* pDoc,
                      bool) override {
        // References from another document are ignored. The corners may come in any order: columns
        // 5 and 2 with rows 9 and 3 become columns 2 to 5, rows 3 to 9, on the first corner's
        // table.
        if (pDoc != rShell_.GetDocument()) return;
        aDialog_.SetReference(TxArea(t1, std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)));
    }
    void Activate() override { aDialog_.GrabFocus(); }
    void Close() override;
    void CloseFromDialog();

private:
    void Apply(const String& rFormula) {
        TxApplication* pApp = TxApplication::Get();
        const TxInputController* pInput = pApp ? pApp->GetInputController() : nullptr;
        if (pInput && (pInput->IsEditMode() || pInput->IsInputStarted())) {
            // A formula being typed takes the call at its selection; any
            // other input becomes the formula.
            const String aInput = pApp->InputGetText();
            // With "=1+" typed and "=SUM(A1)" built, the call loses its "=" and the line becomes
            // "=1+SUM(A1)". A lone "=" is too short for this and is replaced by the whole formula.
            if (aInput.Len() > 1 && aInput[0] == '=') {
                String aCall = rFormula;
                aCall.Erase(0, 1);
                // Nothing goes before the "=": a cursor there (an input
                // typed into the cell, not the line) means its end.
                uint16_t nStart = 0, nEnd = 0;
                pApp->InputGetSelection(nStart, nEnd);
                if (nStart == 0 && nEnd == 0) pApp->InputSetSelection(aInput.Len(), aInput.Len());
                pApp->InputInsertText(aCall);
            } else {
                pApp->InputEnterText(&rFormula);
            }
            return;
        }
        // The base was fixed at opening, so moving the cursor since then does not change the
        // target cell.
        const TxAddress& rBase = aDialog_.GetBase();
        if (TxViewFunc* pView = TxViewFunc::GetViewFor(&rShell_))
            pView->EnterData(rBase.GetCol(), rBase.GetRow(), rBase.GetTab(), rFormula);
    }

    TxDocShellInterface& rShell_;
    TxFunctionAutopilot aDialog_;
};

std::unique_ptr<TxAutopilotRefDialog>& Open() {
    static std::unique_ptr<TxAutopilotRefDialog> p;
    return p;
}
std::unique_ptr<TxAutopilotRefDialog>& Closed() {
    static std::unique_ptr<TxAutopilotRefDialog> p;
    return p;
}

// What the application owns for the program's end: deleting it closes an
// autopilot still open.
class TxAutopilotOwner final : public TxModelessDialog {
public:
    ~TxAutopilotOwner() override { Open().reset(); }
    void Close() override { Open().reset(); }
};

void Unregister(TxRefDialog* p) {
    // The entry is cleared only while it still names this dialog, so another one registered since
    // stays.
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetRefDialog(TXDLG_AUTOPILOT) == p)
        pApp->SetFunctionAutoPilot(nullptr);
}

void TxAutopilotRefDialog::CloseFromDialog() {
    Unregister(this);
    aDialog_.Hide();
    if (Open().get() != this) return;
    // Deleted from the message loop: its own button handler still runs.
    Closed() = std::move(Open());
    // This destroys the owner, whose destructor resets Open(). The dialog must already have moved
    // to Closed(), or it would be deleted inside its own handler.
    if (TxApplication* pApp = TxApplication::Get()) pApp->SetFunctionDialog(nullptr);
    Application::PostUserEvent([] { Closed().reset(); });
}

void TxAutopilotRefDialog::Close() {
    Unregister(this);
    Closed().reset();
    if (Open().get() == this) Open().reset();  // deletes this
}

}  // namespace

bool TxOpenFunctionAutopilot(TxViewFunc& rView, Window* pParent) {
    TxApplication* pApp = TxApplication::Get();
    if (!pApp || pApp->GetRefDialog(TXDLG_AUTOPILOT)) return false;
    Closed().reset();
    // The base is the cursor cell of this run, wherever an earlier run was.
    TxViewState& rState = rView.GetViewState();
    const TxAddress aBase(rState.GetCurX(), rState.GetCurY(), rView.GetTable());
    // The owner goes in before Open() is filled: replacing an earlier owner runs its destructor,
    // which would delete the new dialog.
    pApp->SetFunctionDialog(std::make_unique<TxAutopilotOwner>());
    Open() = std::make_unique<TxAutopilotRefDialog>(rView, pParent, aBase);
    TxAutopilotRefDialog* p = Open().get();
    pApp->SetFunctionAutoPilot(p);
    p->Show();
    return true;
}

TxFunctionAutopilot* TxGetFunctionAutopilot() { return Open() ? &Open()->GetDialog() : nullptr; }
