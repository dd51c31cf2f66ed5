/*
 * Runs the pivot commands and owns the layout dialog that stays open beside the table. Opening it
 * collects the source area and its column labels and shows a TxPivotHolder. OK does not build the
 * pivot directly but executes the "PivotTable" slot with the parameters as an item, so that dialog
 * and macro share PivotTableCommand. The open holder is kept in OpenPivot and registered with the
 * application; one closed by its own dialog is parked in ClosedPivot until a posted event deletes
 * it.
 */
#include "app/TxPivotCommands.h"

#include <algorithm>
#include <memory>

#include "app/TxApplication.h"
#include "app/TxMessageItems.h"
#include "app/TxMessagePool.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "data/TxPivot.h"
#include "dialogs/data/TxFilterDialog.h"
#include "dialogs/data/TxPivotDialog.h"
#include "obgui/Application.h"
#include "obgui/MessageBox.h"
#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxShell.h"
#include "plxcore/PlxItemSet.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

constexpr uint16_t TXMSG_PIVOT_ONE_ROW = 97;
constexpr uint16_t TXMSG_PIVOT_OVERWRITE = 86;

// The layout dialog beside the table: a cell picked there becomes the
// output position; OK runs "PivotTable" through the dispatcher.
class TxPivotHolder final : public TxRefDialog {
public:
    TxPivotHolder(TxViewFunc& rView, Window* pParent, const TxPivotParams& rParams, const TxArea& rSource)
        : rShell_(rView.GetDocShell()), aSource_(rSource), nTab_(rView.GetTable()), aDialog_(pParent, rView.GetDocument(), rView.GetTable(), rParams) {
        // Captures nothing: the parameters come with the call, and PivotTableCommand takes the
        // source area from the open holder.
        aDialog_.SetOkHdl([](const TxPivotParams& r) {
            TxApplication* pApp = TxApplication::Get();
            TxMessagePool* pPool = pApp ? pApp->GetMessagePool() : nullptr;
            if (!pPool) return;
            PlxItemSet aArgs(*pPool, MSGPOOL_PIVOT, MSGPOOL_PIVOT);
            aArgs.Put(TxPivotItem(MSGPOOL_PIVOT, &r));
            // Synchronous, because the item set lives on this stack frame and must last until the
            // command has run.
            pApp->GetDispatcher().Execute(TX_SID_PIVOT_TABLE, PLX_CALL_SYNCHRON, &aArgs);
        });
        aDialog_.SetCloseHdl([this] { CloseFromDialog(); });
    }
    TxPivotDialog& GetDialog() { return aDialog_; }
    const TxArea& GetSource() const { return aSource_; }
    uint16_t GetTable() const { return nTab_; }
    TxDocShellInterface& GetShell() const { return rShell_; }
    void Show() { aDialog_.Show(); }
    bool IsRefInputMode() const override { return true; }
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t, TxDocument* pDoc,
                      bool) override {
        // The upper left corner of the picked block counts, whichever way it was dragged: columns
        // 3 to 1 and rows 6 to 2 give column 1, row 2. A pick in another document is ignored.
        if (pDoc == rShell_.GetDocument()) aDialog_.SetReferenceCell(std::min(c1, c2), std::min(r1, r2), t1);
    }
    void Activate() override { aDialog_.GrabFocus(); }
    void Close() override;
    void CloseFromDialog();

private:
    TxDocShellInterface& rShell_;
    TxArea aSource_;
    uint16_t nTab_;  // the table current when the dialog opened
    TxPivotDialog aDialog_;
};

// Null means that no dialog is open. Taking the pointer out or resetting it ends the holder's time
// as the open one.
std::unique_ptr<TxPivotHolder>& OpenPivot() {
    static std::unique_ptr<TxPivotHolder> p;
    return p;
}
std::unique_ptr<TxPivotHolder>& ClosedPivot() {
    static std::unique_ptr<TxPivotHolder> p;
    return p;
}

// The application's pointer is cleared only while it still names this holder, so closing an old
// one does not unregister a newer one.
void UnregisterPivot(TxRefDialog* p) {
    if (TxApplication* pApp = TxApplication::Get(); pApp && pApp->GetRefDialog(TXDLG_PIVOT) == p)
        pApp->SetPivotDialog(nullptr);
}

// Runs inside a handler of aDialog_, so deleting the holder here would destroy the dialog while
// its own code is still on the stack. It is unregistered and hidden at once, but deleted later.
void TxPivotHolder::CloseFromDialog() {
    UnregisterPivot(this);
    aDialog_.Hide();
    if (OpenPivot().get() != this) return;
    ClosedPivot() = std::move(OpenPivot());
    // The event captures no pointer and empties whatever is parked by then. If Close or a newly
    // opened dialog has already emptied ClosedPivot, it does nothing.
    Application::PostUserEvent([] { ClosedPivot().reset(); });
}

// Deletes at once, unlike CloseFromDialog, so it must not be called from the dialog's own
// handlers. No member may be touched after the last statement.
void TxPivotHolder::Close() {
    UnregisterPivot(this);
    ClosedPivot().reset();
    if (OpenPivot().get() == this) OpenPivot().reset();  // deletes this
}

// One label per source column: the header text, the column, and whether no
// cell below the header holds text (then the data function is the sum).
std::vector<TxPivotFieldLabel> MakeLabels(const TxDocument& rDoc, const TxArea& a) {
    std::vector<TxPivotFieldLabel> aLabels;
    // Columns beyond TX_PIVOT_MAXLABEL labels are left out.
    for (uint16_t c = a.nCol1; c <= a.nCol2 && aLabels.size() < TX_PIVOT_MAXLABEL; ++c) {
        TxPivotFieldLabel r;
        rDoc.GetString(c, a.nRow1, a.nTab, r.aName);
        r.nCol = c;
        bool bText = false;
        // The counter is 32 bits wide so that it can pass a last row of 65535 instead of wrapping
        // to 0. One text cell settles the column: 12, 7 and a word give flag 0, numbers alone give
        // 1.
        for (uint32_t y = a.nRow1 + 1u; y <= a.nRow2 && !bText; ++y) bText = rDoc.HasStringData(c, uint16_t(y), a.nTab);
        r.nFlag = bText ? 0 : 1;
        aLabels.push_back(r);
        if (c == TX_MAXCOL) break;
    }
    return aLabels;
}

void OpenPivotDialog(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    TxApplication* pApp = TxApplication::Get();
    // A second call while a dialog is registered does nothing, so its parameters are not lost.
    if (!pApp || pApp->GetRefDialog(TXDLG_PIVOT)) return;
    TxDocument& rDoc = rView.GetDocument();
    TxPivotParams aParams;
    TxArea aSource;
    // An existing pivot brings its own source and settings, so the header and row checks of the
    // other branch do not apply; its source is marked to show what it covers.
    if (TxPivot* pPivot = rView.GetPivotAtCursor()) {
        pPivot->GetSourceArea(aSource.nCol1, aSource.nRow1, aSource.nCol2, aSource.nRow2, aSource.nTab);
        pPivot->GetParams(aParams);
        rView.SetMarkArea(aSource.nCol1, aSource.nRow1, aSource.nTab, aSource.nCol2, aSource.nRow2, aSource.nTab);
    } else {
        TxDatabaseRange* pRange = rView.GetDatabaseRange(true);
        if (!pRange) return;
        pRange->GetArea(aSource.nTab, aSource.nCol1, aSource.nRow1, aSource.nCol2, aSource.nRow2);
        // A header and at least one row of data are needed: rows 4 to 4 are refused, 4 to 5 will
        // do.
        if (aSource.nRow2 <= aSource.nRow1) {
            TxViewFunc::ShowMessage(TXMSG_PIVOT_ONE_ROW);
            return;
        }
        if (!pRange->HasHeader()) {
            QueryBox aBox(pParent, WB_YES_NO | WB_DEF_YES, GetStringResource(TXMSG_NO_HEADER_QUERY));
            if (aBox.Execute() != RET_YES) return;
            // The answer is stored in the range, so the question does not come again for it.
            pRange->SetHeader(true);
        }
        aParams.nCol = aSource.nCol1;
        // Proposes the output below the source with one row left free: a source ending in row 9
        // gives row 11. At the end of the table the row is held to TX_MAXROW.
        aParams.nRow = uint16_t(std::min<uint32_t>(aSource.nRow2 + 2u, TX_MAXROW));
        aParams.nTab = aSource.nTab;
    }
    aParams.SetLabels(MakeLabels(rDoc, aSource));
    // A holder closed just before may still be waiting for its event; it goes before the new one
    // is built.
    ClosedPivot().reset();
    OpenPivot() = std::make_unique<TxPivotHolder>(rView, pParent, aParams, aSource);
    pApp->SetPivotDialog(OpenPivot().get());
    OpenPivot()->Show();
    rRequest.Done();
}

void PivotTableCommand(PlxRequest& rRequest, TxViewFunc& rView) {
    const auto* pItem = rRequest.GetArgOf<TxPivotItem>(MSGPOOL_PIVOT);
    if (!pItem) return;
    // From the open dialog: the source it was opened over, and back to the
    // table that was current then.
    const TxArea* pSource = nullptr;
    // The open dialog's source is used only for a request on the same document; otherwise pSource
    // stays null.
    if (OpenPivot() && &OpenPivot()->GetShell() == &rView.GetDocShell()) {
        pSource = &OpenPivot()->GetSource();
        const uint16_t nTab = OpenPivot()->GetTable();
        // The dialog does not block the program, so the table may have been removed since it
        // opened; a number past the end is not selected.
        if (nTab != rView.GetTable() && nTab < rView.GetDocument().GetTableCount())
            if (TxTabView* pView = rView.GetViewState().GetTabView()) {
                pView->SetTable(nTab, false);
                pView->UpdateTableTabs();
            }
    }
    if (rView.MakePivot(pItem->GetData(), pSource)) rRequest.Done(*rRequest.GetArgs());
}

class TxPivotQuery final : public TxPivotOverwriteQuery {
public:
    bool MayOverwrite(const TxDocument&, uint16_t, uint16_t, uint16_t, uint16_t, uint16_t) override {
        QueryBox aBox(nullptr, WB_YES_NO | WB_DEF_NO, GetStringResource(TXMSG_PIVOT_OVERWRITE));
        return aBox.Execute() == RET_YES;
    }
};

}  // namespace

TxPivotDialog* TxGetPivotDialog() { return OpenPivot() ? &OpenPivot()->GetDialog() : nullptr; }

bool TxIsPivotCommand(uint16_t nSlot) {
    return nSlot == TX_SID_OPEN_PIVOT || nSlot == TX_SID_PIVOT_TABLE || nSlot == TX_SID_RECALC_PIVOT ||
           nSlot == TX_SID_DELETE_PIVOT;
}

bool TxExecutePivotCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    switch (rRequest.GetSlot()) {
    case TX_SID_OPEN_PIVOT:
        OpenPivotDialog(rRequest, rView, pParent);
        return true;
    case TX_SID_PIVOT_TABLE:
        PivotTableCommand(rRequest, rView);
        return true;
    case TX_SID_RECALC_PIVOT:
        rView.RecalcPivot();
        return true;
    case TX_SID_DELETE_PIVOT:
        rView.DeletePivot();
        return true;
    default:
        return false;
    }
}

bool TxRunPivotFilterDialog(Window* pParent, const TxDocument& rDoc, uint16_t nTab, TxQueryParams& rFilter) {
    TxPivotFilterDialog aDialog(pParent, &rDoc, nTab, rFilter);
    if (aDialog.Execute() != RET_OK) return false;
    rFilter = aDialog.GetOutputParams();
    return true;
}

void TxInstallPivotOverwriteQuery() {
    // Static because its address is handed over and used long after this function has returned.
    static TxPivotQuery aQuery;
    TxSetPivotOverwriteQuery(&aQuery);
}
