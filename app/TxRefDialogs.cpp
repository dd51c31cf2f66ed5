/*
 * Keeps the name, filter and database range dialogs open beside the table and connects them with
 * the application's registry of reference dialogs. Each wrapper owns its dialog and is itself
 * owned by a static pointer for the open one; opening creates it, registers it and shows it. While
 * it is registered, SetReference turns a range marked in a view into the dialog's input, and the
 * OK handler applies the result. A close from the dialog's own button moves the wrapper to a
 * second static pointer and deletes it later from the message loop, while Close deletes it at
 * once.
 */
#include "app/TxRefDialogs.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "app/TxApplication.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "app/TxDatabaseCommands.h"
#include "app/TxMessageItems.h"
#include "app/TxMessagePool.h"
#include "dialogs/data/TxDbNameDialog.h"
#include "dialogs/data/TxFilterDialog.h"
#include "dialogs/data/TxNameDialog.h"
#include "plxapp/PlxDispatcher.h"
#include "plxcore/PlxItemSet.h"
#include "obgui/Application.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// The name dialog beside the table. The shell is kept rather than the view, so that the document
// is still reached through it when OK comes later. The handlers capture this, which holds because
// the dialog is a member and goes together with the wrapper.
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
        // A mark made in another document is ignored, as the names belong to this one.
        if (pDoc != rShell_.GetDocument()) return;
        String aText;
        // A mark may be dragged in either direction: columns 4 to 1 and rows 9 to 2 are put in
        // order as columns 1 to 4, rows 2 to 9. The text names the first table; t2 does not enter
        // it.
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
        // The document gets a clone, so the dialog keeps its own list for further work. The
        // formulas are compiled after the new names are in place, because compiling resolves the
        // names they use; the broadcast follows when the document is complete.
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
    // Made on the first call and shared by the functions below; null means that no name dialog is
    // open.
    static std::unique_ptr<TxNameRefDialog> p;
    return p;
}
std::unique_ptr<TxNameRefDialog>& Closed() {
    static std::unique_ptr<TxNameRefDialog> p;
    return p;
}

// Clears the registration just when it still points to p, so that a late call cannot remove a
// dialog registered after it.
void Unregister(TxRefDialog* p) {
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetRefDialog(TXDLG_DEFINE_NAME) == p)
        pApp->SetDefineNameDialog(nullptr);
}

void TxNameRefDialog::CloseFromDialog() {
    Unregister(this);
    aDialog_.Hide();
    // A wrapper that was already moved away is not in Open() any more, so a second call ends here
    // and posts no second event.
    if (Open().get() != this) return;
    Closed() = std::move(Open());
    // The event captures nothing and looks at Closed() when it runs. If the pointer was emptied in
    // the meantime, by Close or by opening a new dialog, the reset does nothing.
    Application::PostUserEvent([] { Closed().reset(); });
}

void TxNameRefDialog::Close() {
    Unregister(this);
    Closed().reset();
    // Must stay the last statement: after the reset the members no longer exist.
    if (Open().get() == this) Open().reset();  // deletes this
}

// The standard and the special filter beside the table: a range marked in
// a view goes to its reference field; OK runs "Filter" with the parameters
// through the dispatcher, so that it is recorded and undoable.
template <class Dlg>
class TxFilterRefDialog final : public TxRefDialog {
public:
    TxFilterRefDialog(TxRefDialogKind eKind, TxViewFunc& rView, Window* pParent, const TxQueryParams& rParams)
        : eKind_(eKind), rShell_(rView.GetDocShell()), aDialog_(pParent, &rView.GetDocument(), rView.GetTable(), rParams) {
        // Nothing of the wrapper is captured; the application and its pool are looked up when OK
        // is pressed, and without them OK has no effect.
        aDialog_.SetOkHdl([](const TxQueryParams& r) {
            TxApplication* pApp = TxApplication::Get();
            TxMessagePool* pPool = pApp ? pApp->GetMessagePool() : nullptr;
            if (!pPool) return;
            PlxItemSet aArgs(*pPool, MSGPOOL_QUERY, MSGPOOL_QUERY);
            aArgs.Put(TxQueryItem(MSGPOOL_QUERY, nullptr, &r));
            // The synchronous call matters, as the arguments are a local set and the item is built
            // from the dialog's parameters by pointer; the command has to run before this handler
            // returns.
            pApp->GetDispatcher().Execute(TX_SID_FILTER, PLX_CALL_SYNCHRON, &aArgs);
        });
        aDialog_.SetCloseHdl([this] { CloseFromDialog(); });
    }
    Dlg& GetDialog() { return aDialog_; }
    void Show() { aDialog_.Show(); }

    bool IsRefInputMode() const override { return true; }
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t, TxDocument* pDoc,
                      bool) override {
        if (pDoc != rShell_.GetDocument()) return;
        String aArea, aCell;
        const uint16_t x = std::min(c1, c2), y = std::min(r1, r2);
        FormatAreaText(TxArea(t1, x, y, std::max(c1, c2), std::max(r1, r2)), aArea, pDoc, false);
        // The single cell is the upper left corner of the mark, where output would start: columns
        // 4 to 1, rows 9 to 2 give column 1, row 2.
        MakeRefText(aCell, pDoc, TX_ANYTAB, TxRefAddress(x, y, t1, false, false, false));
        // The standard filter takes a mark as its copy target alone; the special filter gets the
        // area and the cell and has to choose the field itself. With if constexpr the other branch
        // is not instantiated, so neither dialog class needs the other's method.
        if constexpr (std::is_same_v<Dlg, TxFilterDialog>)
            aDialog_.SetCopyToReference(aCell);
        else
            aDialog_.SetReference(aArea, aCell);
    }
    void Activate() override { aDialog_.GrabFocus(); }
    void Close() override;
    void CloseFromDialog();

private:
    TxRefDialogKind eKind_;
    TxDocShellInterface& rShell_;
    Dlg aDialog_;
};

// A template's static exists once for each Dlg, so the standard and the special filter have
// separate pointers, both here and in ClosedFilter.
template <class Dlg>
std::unique_ptr<TxFilterRefDialog<Dlg>>& OpenFilter() {
    static std::unique_ptr<TxFilterRefDialog<Dlg>> p;
    return p;
}
template <class Dlg>
std::unique_ptr<TxFilterRefDialog<Dlg>>& ClosedFilter() {
    static std::unique_ptr<TxFilterRefDialog<Dlg>> p;
    return p;
}

template <class Dlg>
void TxFilterRefDialog<Dlg>::CloseFromDialog() {
    // The comparison with this keeps a registration that has passed to another dialog of the same
    // kind.
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetRefDialog(eKind_) == this)
        pApp->SetRefDialog(eKind_, nullptr);
    aDialog_.Hide();
    if (OpenFilter<Dlg>().get() != this) return;
    // ClosedFilter is empty at this point, because OpenFilterDialog cleared it before making this
    // wrapper; the move therefore deletes nothing.
    ClosedFilter<Dlg>() = std::move(OpenFilter<Dlg>());
    Application::PostUserEvent([] { ClosedFilter<Dlg>().reset(); });
}

template <class Dlg>
void TxFilterRefDialog<Dlg>::Close() {
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetRefDialog(eKind_) == this)
        pApp->SetRefDialog(eKind_, nullptr);
    ClosedFilter<Dlg>().reset();
    if (OpenFilter<Dlg>().get() == this) OpenFilter<Dlg>().reset();  // deletes this
}

template <class Dlg>
bool OpenFilterDialog(TxRefDialogKind eKind, TxViewFunc& rView, Window* pParent, const TxQueryParams& rParams) {
    TxApplication* pApp = TxApplication::Get();
    // Asks for a filter dialog of either kind, not just for eKind, as the two share the "Filter"
    // command and must not be open side by side.
    if (!pApp || pApp->HasFilterDialog()) return false;
    // A wrapper closed a moment ago may still wait for its event; it is deleted now, so that the
    // closed pointer is free for the new one.
    ClosedFilter<Dlg>().reset();
    OpenFilter<Dlg>() = std::make_unique<TxFilterRefDialog<Dlg>>(eKind, rView, pParent, rParams);
    // Registered before it is shown, so that the registry already knows the dialog when it
    // appears.
    pApp->SetRefDialog(eKind, OpenFilter<Dlg>().get());
    OpenFilter<Dlg>()->Show();
    return true;
}

// The database range dialog beside the table: an area marked there becomes
// the area a name is given to.
class TxDbRangeRefDialog final : public TxRefDialog {
public:
    TxDbRangeRefDialog(TxViewFunc& rView, Window* pParent, const TxArea& rArea)
        : rShell_(rView.GetDocShell()), aDialog_(pParent, rView.GetDocument(), rArea) {
        // The view is looked up when OK is pressed, as the one that opened the dialog may be gone
        // by then; if the shell has no view, the ranges stay as they are. Removed areas are passed
        // beside the list because the new list no longer contains them.
        aDialog_.SetOkHdl([this](TxDbNameDialog& r) {
            if (TxViewFunc* pView = TxViewFunc::GetViewFor(&rShell_))
                pView->SetDatabaseRanges(r.GetList(), r.GetRemovedAreas());
        });
        aDialog_.SetCloseHdl([this] { CloseFromDialog(); });
    }
    TxDbNameDialog& GetDialog() { return aDialog_; }
    void Show() { aDialog_.Show(); }
    bool IsRefInputMode() const override { return true; }
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t, TxDocument* pDoc,
                      bool) override {
        if (pDoc != rShell_.GetDocument()) return;
        // The dialog takes the area itself, not a text as the name dialog does; the corners are
        // put in order first.
        aDialog_.SetArea(TxArea(t1, std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)));
    }
    void Activate() override { aDialog_.GrabFocus(); }
    void Close() override;
    void CloseFromDialog();

private:
    TxDocShellInterface& rShell_;
    TxDbNameDialog aDialog_;
};

// The same pair of pointers as for the name dialog: this one for the open wrapper, the next for
// one waiting to be deleted.
std::unique_ptr<TxDbRangeRefDialog>& OpenDbRange() {
    static std::unique_ptr<TxDbRangeRefDialog> p;
    return p;
}
std::unique_ptr<TxDbRangeRefDialog>& ClosedDbRange() {
    static std::unique_ptr<TxDbRangeRefDialog> p;
    return p;
}

void UnregisterDbRange(TxRefDialog* p) {
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetRefDialog(TXDLG_DBRANGE) == p)
        pApp->SetDbRangeDialog(nullptr);
}

// Runs inside the dialog's own handler, so the wrapper may be hidden and moved here but not
// deleted.
void TxDbRangeRefDialog::CloseFromDialog() {
    UnregisterDbRange(this);
    aDialog_.Hide();
    if (OpenDbRange().get() != this) return;
    ClosedDbRange() = std::move(OpenDbRange());
    Application::PostUserEvent([] { ClosedDbRange().reset(); });
}

void TxDbRangeRefDialog::Close() {
    UnregisterDbRange(this);
    ClosedDbRange().reset();
    if (OpenDbRange().get() == this) OpenDbRange().reset();  // deletes this
}

}  // namespace

bool TxOpenDbRangeDialog(TxViewFunc& rView, Window* pParent, const TxArea& rArea) {
    TxApplication* pApp = TxApplication::Get();
    // The registry decides whether a dialog is open, not OpenDbRange(); each way of closing must
    // therefore unregister, or no further dialog could be opened.
    if (!pApp || pApp->GetRefDialog(TXDLG_DBRANGE)) return false;
    ClosedDbRange().reset();
    OpenDbRange() = std::make_unique<TxDbRangeRefDialog>(rView, pParent, rArea);
    pApp->SetDbRangeDialog(OpenDbRange().get());
    OpenDbRange()->Show();
    return true;
}

// A wrapper that is closed but not yet deleted has left OpenDbRange(), so the answer is already
// null for it.
TxDbNameDialog* TxGetDbRangeDialog() { return OpenDbRange() ? &OpenDbRange()->GetDialog() : nullptr; }

bool TxOpenFilterDialog(TxViewFunc& rView, Window* pParent, const TxQueryParams& rParams, bool bSpecial) {
    return bSpecial ? OpenFilterDialog<TxSpecialFilterDialog>(TXDLG_SPECIAL_FILTER, rView, pParent, rParams)
                    : OpenFilterDialog<TxFilterDialog>(TXDLG_FILTER, rView, pParent, rParams);
}

TxFilterDialog* TxGetFilterDialog() {
    return OpenFilter<TxFilterDialog>() ? &OpenFilter<TxFilterDialog>()->GetDialog() : nullptr;
}

TxSpecialFilterDialog* TxGetSpecialFilterDialog() {
    return OpenFilter<TxSpecialFilterDialog>() ? &OpenFilter<TxSpecialFilterDialog>()->GetDialog() : nullptr;
}

bool TxOpenNameDialog(TxViewFunc& rView, Window* pParent) {
    TxApplication* pApp = TxApplication::Get();
    if (!pApp || pApp->GetRefDialog(TXDLG_DEFINE_NAME)) return false;
    Closed().reset();
    TxDocument& rDoc = rView.GetDocument();
    TxViewState& rState = rView.GetViewState();
    // Without a mark both corners are the cursor cell: column 2, row 4 gives an area of columns 2
    // to 2, rows 4 to 4.
    uint16_t c1 = rState.GetCurX(), r1 = rState.GetCurY(), t1 = rView.GetTable(), c2 = c1, r2 = r1, t2 = t1;
    if (rDoc.IsMarked()) rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
    // The table is the view's own, even if the mark reports others in t1 and t2.
    const TxArea aArea(rView.GetTable(), std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2));
    Open() = std::make_unique<TxNameRefDialog>(rView, pParent, aArea);
    pApp->SetDefineNameDialog(Open().get());
    Open()->Show();
    return true;
}

TxNameDialog* TxGetNameDialog() { return Open() ? &Open()->GetDialog() : nullptr; }
