#include "app/TxRefDialogs.h"

#include <algorithm>
#include <memory>

#include "app/TxApplication.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "dialogs/data/TxNameDialog.h"
#include "obgui/Application.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

class TxNameRefDialog final : public TxRefDialog {
public:
    TxNameRefDialog(TxViewFunc& rView, Window* pParent, const TxArea& rArea)
        : rShell_(rView.GetDocShell()),
          aDialog_(pParent, rView.GetDocument(),
                   TxAddress(rView.GetViewState().GetCurX(), rView.GetViewState().GetCurY(), rView.GetTable()), rArea) {
        aDialog_.SetOkHdl([this](const TxNamedRangeList& rList) { Apply(rList); });
        aDialog_.SetCloseHdl([this] { CloseFromDialog(); });
    }
    TxNameDialog& GetDialog() { return aDialog_; }
    void Show() { aDialog_.Show(); }

    bool IsRefInputMode() const override { return true; }
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2,
                      TxDocument* pDoc, bool) override {
        if (pDoc != rShell_.GetDocument()) return;
        String aText;
        FormatAreaText(TxArea(t1, std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)), aText,
                       pDoc, false);
        (void)t2;
        aDialog_.SetReferenceText(aText);
    }
    void Activate() override { aDialog_.GrabFocus(); }
    // The program ends: unregistered and deleted at once.
    void Close() override;
    // OK or Cancel: unregistered and out of sight; deleted from the message
    // loop, as its own button handler still runs.
    void CloseFromDialog();

private:
    void Apply(const TxNamedRangeList& rList) {
        TxDocument& rDoc = *rShell_.GetDocument();
        rDoc.SetRangeName(rList.Clone(rDoc.GetFormulaContext()));
        rDoc.CompileAll();
        rDoc.SetDirty();
        TxViewFunc::BroadcastDocChanged(rShell_);
        rShell_.SetDocumentModified(true);
    }

    TxDocShellInterface& rShell_;
    TxNameDialog aDialog_;
};

// The name dialog open now and the one closed last.
std::unique_ptr<TxNameRefDialog>& Open() {
    static std::unique_ptr<TxNameRefDialog> p;
    return p;
}
std::unique_ptr<TxNameRefDialog>& Closed() {
    static std::unique_ptr<TxNameRefDialog> p;
    return p;
}

void Unregister(TxRefDialog* p) {
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetRefDialog(TXDLG_DEFINE_NAME) == p)
        pApp->SetDefineNameDialog(nullptr);
}

void TxNameRefDialog::CloseFromDialog() {
    Unregister(this);
    aDialog_.Hide();
    if (Open().get() != this) return;
    Closed() = std::move(Open());
    Application::PostUserEvent([] { Closed().reset(); });
}

void TxNameRefDialog::Close() {
    Unregister(this);
    Closed().reset();
    if (Open().get() == this) Open().reset();  // deletes this
}

}  // namespace

bool TxOpenNameDialog(TxViewFunc& rView, Window* pParent) {
    TxApplication* pApp = TxApplication::Get();
    if (!pApp || pApp->GetRefDialog(TXDLG_DEFINE_NAME)) return false;
    Closed().reset();
    TxDocument& rDoc = rView.GetDocument();
    TxViewState& rState = rView.GetViewState();
    uint16_t c1 = rState.GetCurX(), r1 = rState.GetCurY(), t1 = rView.GetTable(), c2 = c1, r2 = r1, t2 = t1;
    if (rDoc.IsMarked()) rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    const TxArea aArea(rView.GetTable(), std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2));
    Open() = std::make_unique<TxNameRefDialog>(rView, pParent, aArea);
    pApp->SetDefineNameDialog(Open().get());
    Open()->Show();
    return true;
}

TxNameDialog* TxGetNameDialog() { return Open() ? &Open()->GetDialog() : nullptr; }
