/*
 * Carries out the search, goal-seek, consolidation, autoformat and trace commands of a document
 * window, chosen by slot in TxExecuteAnalysisCommand. The three dialogs that stay open are owned
 * by holders, each kind with two static pointers: one for the open holder, one for a holder that
 * is closed but not yet deleted. The application object gets the raw pointer of the open holder,
 * so a holder must be unregistered there before it is deleted. The holders keep the document shell
 * and look the view up anew when a button is pressed. The last consolidation's parameters lie in
 * the application object and count only for the document they were run on.
 */
#include "app/TxAnalysisCommands.h"

#include <algorithm>
#include <memory>

#include "app/TxApplication.h"
#include "app/TxMessageItems.h"
#include "app/TxMessagePool.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "data/TxAutoFormat.h"
#include "data/TxConsolidateData.h"
#include "data/TxDetective.h"
#include "dialogs/TxAutoFormatDialog.h"
#include "dialogs/TxSearchDialog.h"
#include "dialogs/data/TxConsolidateDialog.h"
#include "dialogs/data/TxSolveDialog.h"
#include "obgui/Application.h"
#include "obitems/SearchItem.h"
#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxShell.h"
#include "plxcore/PlxItemSet.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// The search dialog beside the table: each of its buttons searches the
// document of the window it was opened from.
class TxSearchHolder final : public TxModelessDialog {
public:
    // The holder keeps a reference to the document shell, not to the view, so the shell must
    // outlive it. Both handlers capture this, which holds because the dialog is a member and dies
    // with the holder.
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
            // Two items come from the dialog: this choice is copied field by field into the kept
            // item, while the search below runs with GetItem.
            const SearchItem aChoice = r.GetChoice(nCommand);
            pKept->SetSearchString(aChoice.GetSearchString());
            pKept->SetReplaceString(aChoice.GetReplaceString());
            pKept->SetCellType(aChoice.GetCellType());
            pKept->SetCaseSensitive(aChoice.IsCaseSensitive());
            pKept->SetRegExp(aChoice.IsRegExp());
            pKept->SetBackward(aChoice.IsBackward());
            pKept->SetRowDirection(aChoice.IsRowDirection());
            pKept->SetCommand(nCommand);
        }
        // When no view shows the document at this moment the press only stores the options.
        if (TxViewFunc* pView = TxViewFunc::GetViewFor(&rShell_))
            pView->SearchAndReplace(r.GetItem(nCommand), r.IsAllTables(), true);
    }
    TxDocShellInterface& rShell_;
    TxSearchDialog aDialog_;
};

// Owns the holder while its dialog is open. It is a function-local static, made at the first call
// and null whenever no search dialog is open.
std::unique_ptr<TxSearchHolder>& OpenSearch() {
    static std::unique_ptr<TxSearchHolder> p;
    return p;
}
// Owns a holder between the closing of its dialog and its deletion by the posted event.
std::unique_ptr<TxSearchHolder>& ClosedSearch() {
    static std::unique_ptr<TxSearchHolder> p;
    return p;
}

// Clears the entry without asking whose it is, unlike the goal-seek and consolidation versions,
// which compare the pointer first.
void UnregisterSearch() {
    if (TxApplication* pApp = TxApplication::Get()) pApp->SetSearchDialog(nullptr);
}

// The way out when the dialog closes itself. A second call finds the holder no longer in the open
// pointer and returns early, so it is not moved or posted for deletion twice.
void TxSearchHolder::CloseFromDialog() {
    UnregisterSearch();
    aDialog_.Hide();
    if (OpenSearch().get() != this) return;
    // Deleted from the message loop: its own button handler still runs.
    ClosedSearch() = std::move(OpenSearch());
    // The event captures nothing and only empties the pointer. If Close or a new opening has
    // emptied it earlier, the reset does nothing.
    Application::PostUserEvent([] { ClosedSearch().reset(); });
}

// Closes from outside the dialog and deletes at once instead of through the message loop. It must
// not be called from one of the dialog's own handlers, and nothing may use a member after the last
// line.
void TxSearchHolder::Close() {
    UnregisterSearch();
    ClosedSearch().reset();
    if (OpenSearch().get() == this) OpenSearch().reset();  // deletes this
}

// Returns false when there is no application object or a search dialog is already registered, and
// the request is then not marked done. The holder has to be stored before it is registered, since
// the application gets only its raw pointer.
bool OpenSearchDialog(TxViewFunc& rView, Window* pParent) {
    TxApplication* pApp = TxApplication::Get();
    if (!pApp || pApp->HasSearchDialog()) return false;
    // A holder whose deletion event has not run yet goes now, so at most the new one remains.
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
    // The dialog starts from the cursor cell of the view's current table.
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
    // Only the first corner of a picked area counts, because the focused edit takes a single cell:
    // columns 1 to 3 and rows 1 to 4 give column 1, row 1. A pick in another document is ignored.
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

// Clears the application's entry only if it still points to this holder, so a late close cannot
// unregister a newer dialog.
void UnregisterSolve(TxRefDialog* p) {
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetRefDialog(TXDLG_SOLVE) == p)
        pApp->SetSolveDialog(nullptr);
}

// Same steps as for the search dialog: unregister, hide, move to the closed pointer, delete from
// the message loop. The move keeps the object alive while its button handler returns.
void TxSolveHolder::CloseFromDialog() {
    UnregisterSolve(this);
    aDialog_.Hide();
    if (OpenSolve().get() != this) return;
    ClosedSolve() = std::move(OpenSolve());
    Application::PostUserEvent([] { ClosedSolve().reset(); });
}

// Immediate deletion, with the same limits as TxSearchHolder::Close.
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

// The consolidation dialog beside the table: a range picked there goes into
// the source or destination edit; OK runs "Consolidate" through the
// dispatcher.
class TxConsolidateHolder final : public TxRefDialog {
public:
    TxConsolidateHolder(TxViewFunc& rView, Window* pParent, const TxConsolidateParams& rParams)
        : rShell_(rView.GetDocShell()), aDialog_(pParent, rView.GetDocument(), rView.GetTable(), rParams) {
        // The dialog does not consolidate by itself: it packs the parameters into an item and
        // sends the slot, so a run from here and one from a macro both end in the
        // TX_SID_CONSOLIDATE branch, which also keeps the parameters. Without an application
        // object or message pool OK does nothing.
        aDialog_.SetOkHdl([](const TxConsolidateParams& r) {
            TxApplication* pApp = TxApplication::Get();
            TxMessagePool* pPool = pApp ? pApp->GetMessagePool() : nullptr;
            if (!pPool) return;
            PlxItemSet aArgs(*pPool, MSGPOOL_CONSOLIDATE, MSGPOOL_CONSOLIDATE);
            aArgs.Put(TxConsolidateItem(MSGPOOL_CONSOLIDATE, &r));
            // The call is synchronous, so the argument set on this stack frame still exists while
            // the command runs.
            pApp->GetDispatcher().Execute(TX_SID_CONSOLIDATE, PLX_CALL_SYNCHRON, &aArgs);
        });
        aDialog_.SetCloseHdl([this] { CloseFromDialog(); });
    }
    TxConsolidateDialog& GetDialog() { return aDialog_; }
    void Show() { aDialog_.Show(); }
    bool IsRefInputMode() const override { return true; }
    // Unlike the goal-seek dialog this one takes both corners of the picked area, again only from
    // its own document.
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2, TxDocument* pDoc,
                      bool) override {
        if (pDoc == rShell_.GetDocument()) aDialog_.SetReference(c1, r1, t1, c2, r2, t2);
    }
    void Activate() override { aDialog_.GrabFocus(); }
    void Close() override;
    void CloseFromDialog();

private:
    TxDocShellInterface& rShell_;
    TxConsolidateDialog aDialog_;
};

std::unique_ptr<TxConsolidateHolder>& OpenConsolidate() {
    static std::unique_ptr<TxConsolidateHolder> p;
    return p;
}
std::unique_ptr<TxConsolidateHolder>& ClosedConsolidate() {
    static std::unique_ptr<TxConsolidateHolder> p;
    return p;
}

void UnregisterConsolidate(TxRefDialog* p) {
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetRefDialog(TXDLG_CONSOLIDATE) == p)
        pApp->SetConsolidateDialog(nullptr);
}

// Deferred deletion as in the other two holders; the early return covers a holder that was already
// moved out.
void TxConsolidateHolder::CloseFromDialog() {
    UnregisterConsolidate(this);
    aDialog_.Hide();
    if (OpenConsolidate().get() != this) return;
    ClosedConsolidate() = std::move(OpenConsolidate());
    Application::PostUserEvent([] { ClosedConsolidate().reset(); });
}

void TxConsolidateHolder::Close() {
    UnregisterConsolidate(this);
    ClosedConsolidate().reset();
    if (OpenConsolidate().get() == this) OpenConsolidate().reset();  // deletes this
}

// The document the kept consolidation parameters name areas of: its
// inserted, deleted and moved cells move them too.
const TxDocument* gConsolidateDoc = nullptr;

class TxKeptConsolidation final : public TxReferenceListener {
public:
    // Called for cell changes in a document; others than the kept one are passed over by comparing
    // addresses. The areas are shifted in a copy, which is then set back as a whole.
    void ReferenceUpdated(const TxDocument& rDoc, uint16_t nMode, uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2,
                          uint16_t r2, uint16_t t2, int16_t dx, int16_t dy, int16_t dz) override {
        TxApplication* pApp = TxApplication::Get();
        if (&rDoc != gConsolidateDoc || !pApp || !pApp->GetConsolidateParams()) return;
        TxConsolidateParams aParams = *pApp->GetConsolidateParams();
        TxUpdateConsolidateReference(aParams, &rDoc, nMode, c1, r1, t1, c2, r2, t2, dx, dy, dz);
        pApp->SetConsolidateParams(&aParams);
    }
};

// Called after each consolidation. The listener is static because it must outlive this call;
// setting it again on later runs passes the same object. The document's address is stored beside
// the parameters, which do not tell by themselves which document they belong to.
void KeepConsolidation(const TxDocument& rDoc, const TxConsolidateParams& rParams) {
    static TxKeptConsolidation aListener;
    TxSetReferenceListener(&aListener);
    gConsolidateDoc = &rDoc;
    if (TxApplication* pApp = TxApplication::Get()) pApp->SetConsolidateParams(&rParams);
}

bool OpenConsolidateDialog(TxViewFunc& rView, Window* pParent) {
    TxApplication* pApp = TxApplication::Get();
    if (!pApp || pApp->HasConsolidateDialog()) return false;
    TxConsolidateParams aParams;
    // Kept parameters are proposed only in the document they came from, as their column, row and
    // table numbers mean nothing in another one.
    if (const TxConsolidateParams* pKept = pApp->GetConsolidateParams();
        pKept && gConsolidateDoc == &rView.GetDocument()) {
        aParams = *pKept;
    } else {
        // The top-left cell of the mark (or the cursor) is the destination.
        const TxDocument& rDoc = rView.GetDocument();
        // Both corners start at the cursor, so without a mark the minimum below is the cursor
        // itself. A mark running from column 5, row 9 to column 2, row 3 gives column 2, row 3.
        uint16_t c1 = rView.GetViewState().GetCurX(), r1 = rView.GetViewState().GetCurY(), t1 = rView.GetTable();
        uint16_t c2 = c1, r2 = r1, t2 = t1;
        if (rDoc.IsMarked()) rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
        aParams.nCol = std::min(c1, c2);
        aParams.nRow = std::min(r1, r2);
        aParams.nTab = std::min(t1, t2);
    }
    ClosedConsolidate().reset();
    OpenConsolidate() = std::make_unique<TxConsolidateHolder>(rView, pParent, aParams);
    pApp->SetConsolidateDialog(OpenConsolidate().get());
    OpenConsolidate()->Show();
    return true;
}

// Extras > Detektiv: one trace operation at the cursor of the current table;
// nothing to do beeps.
bool Trace(TxViewFunc& rView, uint16_t nSlot) {
    TxDocument& rDoc = rView.GetDocument();
    const uint16_t nTab = rView.GetTable(), nCol = rView.GetViewState().GetCurX(), nRow = rView.GetViewState().GetCurY();
    TxDetective aTrace(&rDoc, nTab);
    bool bDone = false;
    switch (nSlot) {
    case TX_SID_TRACE_PRED: bDone = aTrace.ShowPred(nCol, nRow); break;
    case TX_SID_REMOVE_PRED: bDone = aTrace.RemovePred(nCol, nRow); break;
    case TX_SID_TRACE_SUCC: bDone = aTrace.ShowSucc(nCol, nRow); break;
    case TX_SID_REMOVE_SUCC: bDone = aTrace.RemoveSucc(nCol, nRow); break;
    case TX_SID_TRACE_ERROR: bDone = aTrace.ShowError(nCol, nRow); break;
    // TX_SID_REMOVE_TRACES comes here: it is the only remaining slot for which
    // TxExecuteAnalysisCommand calls Trace.
    default: bDone = aTrace.RemoveAll(); break;
    }
    // Nothing was drawn or removed, so the document is neither repainted nor set modified, and the
    // caller leaves the request undone.
    if (!bDone) {
        Sound::Beep();
        return false;
    }
    TxDocShellInterface& rShell = rView.GetDocShell();
    // Arrows can cross any part of the table, so its whole grid is repainted, not just the cursor
    // cell.
    rShell.PostPaint(0, 0, nTab, TX_MAXCOL, TX_MAXROW, nTab, PAINT_GRID, 0);
    rShell.SetDocumentModified(true);
    return true;
}

}  // namespace

// Null as soon as the dialog has closed, even while its holder still waits for deletion in the
// closed pointer.
TxConsolidateDialog* TxGetConsolidateDialog() { return OpenConsolidate() ? &OpenConsolidate()->GetDialog() : nullptr; }

TxSolveDialog* TxGetSolveDialog() { return OpenSolve() ? &OpenSolve()->GetDialog() : nullptr; }

TxSearchDialog* TxGetSearchDialog() { return OpenSearch() ? &OpenSearch()->GetDialog() : nullptr; }

// Must name the same slots as the switch in TxExecuteAnalysisCommand. The trace slots are tested
// as a range and so have to stay consecutive: 20458 lies within 20456 to 20461, 20462 does not.
bool TxIsAnalysisCommand(uint16_t nSlot) {
    switch (nSlot) {
    case TX_SID_OPEN_SEARCH:
    case TX_SID_DO_SEARCH:
    case TX_SID_SEARCH_OFF:
    case TX_SID_OPEN_SOLVE:
    case TX_SID_SOLVE:
    case TX_SID_AUTOFORMAT:
    case TX_SID_OPEN_CONSOLIDATE:
    case TX_SID_CONSOLIDATE:
        return true;
    default:
        return nSlot >= TX_SID_TRACE_PRED && nSlot <= TX_SID_REMOVE_TRACES;
    }
}

// Returns true for a slot it knows even when nothing came of it; whether the command took effect
// shows only in the request's Done. Slots that need an item do nothing when the request carries
// none.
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
        // The dialog gets only a raw pointer to the marked formats. pMarked is declared before it
        // and therefore destroyed after it.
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
    case TX_SID_OPEN_CONSOLIDATE:
        if (OpenConsolidateDialog(rView, pParent)) rRequest.Done();
        return true;
    case TX_SID_CONSOLIDATE:
        if (const auto* pItem = rRequest.GetArgOf<TxConsolidateItem>(MSGPOOL_CONSOLIDATE)) {
            rView.Consolidate(pItem->GetData());
            // Both the dialog's OK and a macro pass here, so either one sets what the next opening
            // proposes.
            KeepConsolidation(rView.GetDocument(), pItem->GetData());
            rRequest.Done(*rRequest.GetArgs());
        }
        return true;
    case TX_SID_TRACE_PRED:
    case TX_SID_REMOVE_PRED:
    case TX_SID_TRACE_SUCC:
    case TX_SID_REMOVE_SUCC:
    case TX_SID_TRACE_ERROR:
    case TX_SID_REMOVE_TRACES:
        if (Trace(rView, rRequest.GetSlot())) rRequest.Done();
        return true;
    default:
        return false;
    }
}
