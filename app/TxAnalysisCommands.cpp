#include "app/TxAnalysisCommands.h"

#include <memory>

#include "app/TxApplication.h"
#include "app/TxMessageItems.h"
#include "app/TxMessagePool.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "data/TxAutoFormat.h"
#include "dialogs/TxAutoFormatDialog.h"
#include "dialogs/TxSearchDialog.h"
#include "dialogs/data/TxSolveDialog.h"
#include "obgui/Application.h"
#include "obitems/SearchItem.h"
#include "plxapp/PlxShell.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// The search dialog beside the table: each of its buttons searches the
// document of the window it was opened from.
class TxSearchHolder final : public TxModelessDialog {
public:
    TxSearchHolder(TxViewFunc& rView, Window* pParent)
        : rShell_(rView.GetDocShell()), aDialog_(pParent, *GetSearchItem()) {
        aDialog_.SetRunHdl([this](TxSearchDialog& r, uint16_t nCommand) { Run(r, nCommand); });
        aDialog_.SetCloseHdl([this] { CloseFromDialog(); });
    }
    TxSearchDialog& GetDialog() { return aDialog_; }
    void Show() { aDialog_.Show(); }
    void Close() override;
    void CloseFromDialog();

private:
    void Run(TxSearchDialog& r, uint16_t nCommand) {
        // The options as chosen are kept for the next opening.
        if (SearchItem* pKept = GetSearchItem()) {
            const SearchItem aChoice = r.GetChoice(nCommand);
            pKept->SetSearchString(aChoice.GetSearchString());
            pKept->SetReplaceString(aChoice.GetReplaceString());
            pKept->SetCellType(aChoice.GetCellType());
            pKept->SetCaseSensitive(aChoice.IsCaseSensitive());
            pKept->SetRegExp(aChoice.IsRegExp());
            pKept->SetCommand(nCommand);
        }
        if (TxViewFunc* pView = TxViewFunc::GetViewFor(&rShell_))
            pView->SearchAndReplace(r.GetItem(nCommand), r.IsAllTables(), true);
    }
    TxDocShellInterface& rShell_;
    TxSearchDialog aDialog_;
};

std::unique_ptr<TxSearchHolder>& OpenSearch() {
    static std::unique_ptr<TxSearchHolder> p;
    return p;
}
std::unique_ptr<TxSearchHolder>& ClosedSearch() {
    static std::unique_ptr<TxSearchHolder> p;
    return p;
}

void UnregisterSearch() {
    if (TxApplication* pApp = TxApplication::Get()) pApp->SetSearchDialog(nullptr);
}

void TxSearchHolder::CloseFromDialog() {
    UnregisterSearch();
    aDialog_.Hide();
    if (OpenSearch().get() != this) return;
    // Deleted from the message loop: its own button handler still runs.
    ClosedSearch() = std::move(OpenSearch());
    Application::PostUserEvent([] { ClosedSearch().reset(); });
}

void TxSearchHolder::Close() {
    UnregisterSearch();
    ClosedSearch().reset();
    if (OpenSearch().get() == this) OpenSearch().reset();  // deletes this
}

bool OpenSearchDialog(TxViewFunc& rView, Window* pParent) {
    TxApplication* pApp = TxApplication::Get();
    if (!pApp || pApp->HasSearchDialog()) return false;
    ClosedSearch().reset();
    OpenSearch() = std::make_unique<TxSearchHolder>(rView, pParent);
    pApp->SetSearchDialog(OpenSearch().get());
    OpenSearch()->Show();
    return true;
}

// The goal-seek dialog beside the table: a cell picked there goes into its
// reference edit of the focus; OK seeks on the window it was opened from.
class TxSolveHolder final : public TxRefDialog {
public:
    TxSolveHolder(TxViewFunc& rView, Window* pParent)
        : rShell_(rView.GetDocShell()),
          aDialog_(pParent, rView.GetDocument(),
                   TxRefAddress(rView.GetViewState().GetCurX(), rView.GetViewState().GetCurY(), rView.GetTable(), false,
                                false, false)) {
        aDialog_.SetOkHdl([this](const TxSolveParams& rParams) {
            if (TxViewFunc* pView = TxViewFunc::GetViewFor(&rShell_)) pView->Solve(rParams);
        });
        aDialog_.SetCloseHdl([this] { CloseFromDialog(); });
    }
    TxSolveDialog& GetDialog() { return aDialog_; }
    void Show() { aDialog_.Show(); }
    bool IsRefInputMode() const override { return true; }
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t, uint16_t, uint16_t, TxDocument* pDoc,
                      bool) override {
        if (pDoc == rShell_.GetDocument()) aDialog_.SetReferenceCell(TxRefAddress(c1, r1, t1, false, false, false));
    }
    void Activate() override { aDialog_.GrabFocus(); }
    void Close() override;
    void CloseFromDialog();

private:
    TxDocShellInterface& rShell_;
    TxSolveDialog aDialog_;
};

std::unique_ptr<TxSolveHolder>& OpenSolve() {
    static std::unique_ptr<TxSolveHolder> p;
    return p;
}
std::unique_ptr<TxSolveHolder>& ClosedSolve() {
    static std::unique_ptr<TxSolveHolder> p;
    return p;
}

void UnregisterSolve(TxRefDialog* p) {
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetRefDialog(TXDLG_SOLVE) == p)
        pApp->SetSolveDialog(nullptr);
}

void TxSolveHolder::CloseFromDialog() {
    UnregisterSolve(this);
    aDialog_.Hide();
    if (OpenSolve().get() != this) return;
    ClosedSolve() = std::move(OpenSolve());
    Application::PostUserEvent([] { ClosedSolve().reset(); });
}

void TxSolveHolder::Close() {
    UnregisterSolve(this);
    ClosedSolve().reset();
    if (OpenSolve().get() == this) OpenSolve().reset();  // deletes this
}

bool OpenSolveDialog(TxViewFunc& rView, Window* pParent) {
    TxApplication* pApp = TxApplication::Get();
    if (!pApp || pApp->GetRefDialog(TXDLG_SOLVE)) return false;
    ClosedSolve().reset();
    OpenSolve() = std::make_unique<TxSolveHolder>(rView, pParent);
    pApp->SetSolveDialog(OpenSolve().get());
    OpenSolve()->Show();
    return true;
}

}  // namespace

TxSolveDialog* TxGetSolveDialog() { return OpenSolve() ? &OpenSolve()->GetDialog() : nullptr; }

TxSearchDialog* TxGetSearchDialog() { return OpenSearch() ? &OpenSearch()->GetDialog() : nullptr; }

bool TxIsAnalysisCommand(uint16_t nSlot) {
    switch (nSlot) {
    case TX_SID_OPEN_SEARCH:
    case TX_SID_DO_SEARCH:
    case TX_SID_SEARCH_OFF:
    case TX_SID_OPEN_SOLVE:
    case TX_SID_SOLVE:
    case TX_SID_AUTOFORMAT:
        return true;
    default:
        return false;
    }
}

bool TxExecuteAnalysisCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    switch (rRequest.GetSlot()) {
    case TX_SID_OPEN_SEARCH:
        if (OpenSearchDialog(rView, pParent)) rRequest.Done();
        return true;
    case TX_SID_DO_SEARCH:
        // A macro's search: the options of its item over the selected tables.
        if (const auto* pItem = rRequest.GetArgOf<SearchItem>(TXGLOBAL_SEARCH_WHICH)) {
            rView.SearchAndReplace(*pItem, false, true);
            rRequest.Done(*rRequest.GetArgs());
        }
        return true;
    case TX_SID_SEARCH_OFF:
        if (TxApplication* pApp = TxApplication::Get()) pApp->SetSearchDialog(nullptr);
        rRequest.Done();
        return true;
    case TX_SID_OPEN_SOLVE:
        if (OpenSolveDialog(rView, pParent)) rRequest.Done();
        return true;
    case TX_SID_AUTOFORMAT: {
        TxAutoFormat* pList = GetAutoFormat();
        if (!pList) return true;
        // The marked area's formats, for Add.
        std::unique_ptr<TxAutoFormatData> pMarked(rView.CreateAutoFormatData());
        TxAutoFormatDialog aDialog(pParent, *pList, pMarked.get());
        if (aDialog.Execute() == RET_OK && rView.AutoFormat(aDialog.GetIndex(), true)) rRequest.Done();
        return true;
    }
    case TX_SID_SOLVE:
        if (const auto* pItem = rRequest.GetArgOf<TxSolveItem>(MSGPOOL_SOLVE)) {
            rView.Solve(pItem->GetData());
            rRequest.Done(*rRequest.GetArgs());
        }
        return true;
    default:
        return false;
    }
}
