/*
 * Carries out the database and outline slots on a view: sorting, filtering, subtotals, database
 * ranges, data import and outlines, with other slots passed to the pivot commands. Given
 * arguments, the sort, filter and subtotal commands run the item they find without a dialog;
 * otherwise they start from the settings kept by the database range. Sorts, queries and subtotals
 * mark the request done only when the view reports success. The execute functions return whether
 * the slot is theirs, not whether it ran.
 */
#include "app/TxDatabaseCommands.h"

#include <algorithm>

#include "app/TxApplication.h"
#include "app/TxDatabaseImport.h"
#include "app/TxMessageItems.h"
#include "app/TxMessagePool.h"
#include "app/TxPivotCommands.h"
#include "app/TxRefDialogs.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxParams.h"
#include "dialogs/TxGroupDialog.h"
#include "dialogs/TxSelectEntryDialog.h"
#include "dialogs/data/TxDbNameDialog.h"
#include "dialogs/data/TxFilterDialog.h"
#include "dialogs/data/TxSortDialog.h"
#include "dialogs/data/TxSubTotalDialog.h"
#include "plxapp/PlxShell.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ResourceManager.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

constexpr int16_t DIALOG_OK = 1;
// The select-entry dialog's title and label for the database ranges.
constexpr uint16_t RID_STR_SELECT_DB_TITLE = 25122;
constexpr uint16_t RID_STR_SELECT_DB_LABEL = 25123;

// The range's area in a parameter record of its own.
template <class P>
void TakeArea(const TxDatabaseRange& rRange, P& r) {
    uint16_t t = 0;
    rRange.GetArea(t, r.nCol1, r.nRow1, r.nCol2, r.nRow2);
}

// "SortAscending", "SortDescending": rows of the range by its first column,
// without labels, whatever the range kept.
TxSortParams QuickSortParams(const TxDatabaseRange& rRange, bool bAscending) {
    TxSortParams a;
    // Fills in the area and the kept settings first; the lines below then override what a quick
    // sort fixes, so this call must stay ahead of them.
    rRange.GetSortParam(a);
    a.bHasHeader = false;
    a.bByRow = true;
    a.bCaseSens = false;
    a.bInplace = true;
    a.bDoSort[0] = true;
    a.bDoSort[1] = a.bDoSort[2] = false;
    // The key is a column of the table, not an offset into the range: with nCol1 = 2 the field is
    // 2, not 0.
    a.nField[0] = a.nCol1;
    a.bAscending[0] = bAscending;
    return a;
}

void SortCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    // Arguments without a sort item end here with nothing done; the dialog is not opened as a
    // fallback.
    if (rRequest.GetArgs()) {
        if (const auto* pItem = rRequest.GetArgOf<TxSortItem>(MSGPOOL_SORT))
            if (rView.Sort(pItem->GetSortData(), true, true)) rRequest.Done(*rRequest.GetArgs());
        return;
    }
    TxDatabaseRange* pRange = rView.GetDatabaseRange(true);
    if (!pRange) return;
    TxSortParams aParams;
    pRange->GetSortParam(aParams);
    TxSortDialog aDialog(pParent, &rView.GetDocument(), rView.GetTable(), aParams, TxSortDialog::PAGE_KEYS);
    if (aDialog.Execute() != DIALOG_OK) return;
    const TxSortParams aOut = aDialog.GetOutputParams();
    if (!rView.Sort(aOut, true, true)) return;
    TxApplication* pApp = TxApplication::Get();
    // The settings go back as an item of the kind the argument path reads, so the finished request
    // carries what was sorted. Without a message pool it is done without arguments.
    if (TxMessagePool* pPool = pApp ? pApp->GetMessagePool() : nullptr) {
        PlxItemSet aSet(*pPool, MSGPOOL_SORT, MSGPOOL_SORT);
        aSet.Put(TxSortItem(MSGPOOL_SORT, &rView.GetViewState(), &aOut));
        rRequest.Done(aSet);
    } else {
        rRequest.Done();
    }
}

void QuickSortCommand(PlxRequest& rRequest, TxViewFunc& rView, bool bAscending) {
    TxDatabaseRange* pRange = rView.GetDatabaseRange(true);
    if (!pRange) return;
    if (rView.Sort(QuickSortParams(*pRange, bAscending), true, true)) rRequest.Done();
}

// Shared by the filter, auto filter and unfilter slots. A missing item or a failed query leaves
// the request not done.
void QueryWithArgs(PlxRequest& rRequest, TxViewFunc& rView) {
    if (const auto* pItem = rRequest.GetArgOf<TxQueryItem>(MSGPOOL_QUERY))
        if (rView.Query(pItem->GetQueryData(), true)) rRequest.Done(*rRequest.GetArgs());
}

// Standardfilter... and Spezialfilter...: the range's filter in the dialog
// beside the table.
void FilterDialogCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent, bool bSpecial) {
    if (rRequest.GetArgs()) {
        QueryWithArgs(rRequest, rView);
        return;
    }
    TxDatabaseRange* pRange = rView.GetDatabaseRange(true);
    if (!pRange) return;
    TxQueryParams aParams;
    pRange->GetQueryParam(aParams);
    // The dialog stays open beside the table; its OK sends "Filter".
    if (TxOpenFilterDialog(rView, pParent, aParams, bSpecial)) rRequest.Done();
}

// Teilergebnisse...: OK runs the dialog's settings; Remove the range's own
// with remove only and replace set, which takes the subtotals away.
void SubTotalsCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    if (rRequest.GetArgs()) {
        if (const auto* pItem = rRequest.GetArgOf<TxSubTotalItem>(MSGPOOL_SUBTOTAL))
            if (rView.DoSubTotals(pItem->GetSubTotalData(), true)) rRequest.Done(*rRequest.GetArgs());
        return;
    }
    TxDatabaseRange* pRange = rView.GetDatabaseRange(true);
    if (!pRange) return;
    TxSubTotalParams aParams;
    pRange->GetSubTotalParam(aParams);
    TxSubTotalDialog aDialog(pParent, &rView.GetDocument(), rView.GetTable(), aParams);
    // Three outcomes: OK, the dialog's own remove result, and anything else, which leaves the
    // table as it is.
    const int16_t nResult = aDialog.Execute();
    TxSubTotalParams aOut;
    if (nResult == DIALOG_OK) {
        aOut = aDialog.GetOutputParams();
    } else if (nResult == TX_SUBTOTALS_REMOVE) {
        // Starts from the range's settings rather than the dialog's output, so edits made before
        // pressing Remove are dropped.
        aOut = aParams;
        aOut.bRemoveOnly = true;
        aOut.bReplace = true;
    } else {
        return;
    }
    if (!rView.DoSubTotals(aOut, true)) return;
    TxApplication* pApp = TxApplication::Get();
    if (TxMessagePool* pPool = pApp ? pApp->GetMessagePool() : nullptr) {
        PlxItemSet aSet(*pPool, MSGPOOL_SUBTOTAL, MSGPOOL_SUBTOTAL);
        aSet.Put(TxSubTotalItem(MSGPOOL_SUBTOTAL, &rView.GetViewState(), &aOut));
        rRequest.Done(aSet);
    } else {
        rRequest.Done();
    }
}

// Bereich festlegen...: the marked area (the data around the cursor when
// nothing is marked) named as a database range.
void DefineDBCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    TxDocument& rDoc = rView.GetDocument();
    TxViewState& rState = rView.GetViewState();
    const uint16_t nTab = rView.GetTable();
    // Both corners start at the cursor, which gives GetDataArea its starting cell when nothing is
    // marked.
    uint16_t c1 = rState.GetCurX(), r1 = rState.GetCurY(), t1 = nTab, c2 = c1, r2 = r1, t2 = nTab;
    if (rDoc.IsMarked()) {
        // The corners are put in order afterwards: columns 5 to 2 become 2 to 5. The area is taken
        // on the view's current table, whatever tables the mark gives.
        rDoc.GetMarkArea(c1, r1, t1, c2, r2, t2);
        if (c1 > c2) std::swap(c1, c2);
        if (r1 > r2) std::swap(r1, r2);
    } else {
        rDoc.GetDataArea(nTab, c1, r1, c2, r2, false);
        // Marks the area found, so that the table shows what the dialog is given.
        rView.SetMarkArea(c1, r1, nTab, c2, r2, nTab);
    }
    // The dialog stays open beside the table; its OK takes the list.
    if (TxOpenDbRangeDialog(rView, pParent, TxArea(nTab, c1, r1, c2, r2))) rRequest.Done();
}

// Bereich auswählen...: the named database ranges to choose from; the chosen
// one is marked on its table.
void SelectDBCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    const TxDatabaseRangeList* pList = rView.GetDocument().GetDBCollection();
    std::vector<String> aNames;
    const String& rUnnamed = GetStringResource(TXMSG_DBRANGE_UNNAMED);
    // A null list gives no names, and the dialog then opens empty. Unnamed ranges are left out by
    // comparing with the program's text for them.
    for (uint16_t i = 0; pList && i < pList->GetCount(); ++i)
        if (pList->GetRange(i)->GetName() != rUnnamed) aNames.push_back(pList->GetRange(i)->GetName());
    const ResourceManager aRes(String("tabrix3"));
    TxSelectEntryDialog aDialog(pParent, aRes.GetString(RID_STR_SELECT_DB_TITLE), aRes.GetString(RID_STR_SELECT_DB_LABEL),
                                aNames);
    if (aDialog.Execute() != DIALOG_OK) return;
    uint16_t nIndex = 0;
    // Looked up by name, since an entry's position differs from the list index once an unnamed
    // range is skipped: with unnamed, A, B in the list, A is entry 0 but index 1.
    if (!pList || !pList->SearchName(aDialog.GetSelectEntry(), nIndex)) return;
    uint16_t t, c1, r1, c2, r2;
    pList->GetRange(nIndex)->GetArea(t, c1, r1, c2, r2);
    rView.SetMarkArea(c1, r1, t, c2, r2, t);
    rRequest.Done();
}

void UnFilterCommand(PlxRequest& rRequest, TxViewFunc& rView) {
    // Asks with false where the other commands here ask with true; a null range ends the command
    // with the request not done.
    TxDatabaseRange* pRange = rView.GetDatabaseRange(false);
    if (!pRange) return;
    TxQueryParams aParams;
    pRange->GetQueryParam(aParams);
    // Switching off each entry leaves the query no condition to test rows by.
    for (TxQueryEntry& r : aParams.aEntry) r.bDoQuery = false;
    aParams.bDuplicate = true;
    if (rView.Query(aParams, true)) rRequest.Done();
}

// Must stay in step with the switch in TxExecuteDatabaseCommand: a slot added there but not here
// would run on request yet be shown disabled.
bool IsBuilt(uint16_t nSlot) {
    switch (nSlot) {
    case TX_SID_SORT:
    case TX_SID_SORT_ASCENDING:
    case TX_SID_SORT_DESCENDING:
    case TX_SID_FILTER:
    case TX_SID_OPEN_FILTER:
    case TX_SID_OPEN_SPECIAL_FILTER:
    case TX_SID_SUBTOTALS:
    case TX_SID_SELECT_DB:
    case TX_SID_DEFINE_DBNAME:
    case TX_SID_AUTOFILTER:
    case TX_SID_UNFILTER:
    case TX_SID_IMPORT_DATA:
    case TX_SID_REIMPORT_DATA:
        return true;
    default:
        return TxIsPivotCommand(nSlot);
    }
}

}  // namespace

// Returns true for a slot handled here even if the command was cancelled or failed; what became of
// it is in the request. Slots not listed get the pivot commands' answer.
bool TxExecuteDatabaseCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    const uint16_t nSlot = rRequest.GetSlot();
    switch (nSlot) {
    case TX_SID_SORT:
        SortCommand(rRequest, rView, pParent);
        return true;
    case TX_SID_SORT_ASCENDING:
    case TX_SID_SORT_DESCENDING:
        QuickSortCommand(rRequest, rView, nSlot == TX_SID_SORT_ASCENDING);
        return true;
    case TX_SID_FILTER:
        QueryWithArgs(rRequest, rView);
        return true;
    case TX_SID_SUBTOTALS:
        SubTotalsCommand(rRequest, rView, pParent);
        return true;
    case TX_SID_SELECT_DB:
        SelectDBCommand(rRequest, rView, pParent);
        return true;
    case TX_SID_DEFINE_DBNAME:
        DefineDBCommand(rRequest, rView, pParent);
        return true;
    case TX_SID_OPEN_FILTER:
    case TX_SID_OPEN_SPECIAL_FILTER:
        FilterDialogCommand(rRequest, rView, pParent, nSlot == TX_SID_OPEN_SPECIAL_FILTER);
        return true;
    case TX_SID_AUTOFILTER:
        // Arguments carry a query to run; without them the command toggles and is done at once.
        if (rRequest.GetArgs()) {
            QueryWithArgs(rRequest, rView);
        } else {
            rView.ToggleAutoFilter();
            rRequest.Done();
        }
        return true;
    case TX_SID_UNFILTER:
        if (rRequest.GetArgs())
            QueryWithArgs(rRequest, rView);
        else
            UnFilterCommand(rRequest, rView);
        return true;
    case TX_SID_IMPORT_DATA:
    case TX_SID_REIMPORT_DATA:
        if (nSlot == TX_SID_IMPORT_DATA ? TxImportDataCommand(rView, pParent) : TxReImportDataCommand(rView, pParent))
            rRequest.Done();
        return true;
    default:
        return TxExecutePivotCommand(rRequest, rView, pParent);
    }
}

void TxGetDatabaseCommandState(PlxItemSet& rSet, TxViewFunc& /*rView*/) {
    // A slot with an item of the application pool is asked under its
    // which-id too.
    const PlxItemPool* pPool = rSet.GetPool();
    PlxWhichIterator aIter(rSet);
    // An item is disabled only when neither n itself nor the slot id the pool gives for it is
    // built. Without a pool n is simply tested twice. The view plays no part: a built slot is left
    // as it is, even where the command would find nothing to do.
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich())
        if (!IsBuilt(n) && !IsBuilt(pPool ? pPool->GetSlotId(n) : n)) rSet.DisableItem(n);
}

bool TxIsOutlineCommand(uint16_t nSlot) {
    // Counts each number from TX_SID_OUTLINE_HIDE to TX_SID_OUTLINE_DELETEALL as an outline slot,
    // so a slot numbered in between must belong here.
    return (nSlot >= TX_SID_OUTLINE_HIDE && nSlot <= TX_SID_OUTLINE_DELETEALL) || nSlot == TX_SID_DEFINE_NAME;
}

bool TxExecuteOutlineCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    const uint16_t nSlot = rRequest.GetSlot();
    TxViewState& rState = rView.GetViewState();
    switch (nSlot) {
    case TX_SID_OUTLINE_MAKE:
    case TX_SID_OUTLINE_REMOVE: {
        const bool bMake = nSlot == TX_SID_OUTLINE_MAKE;
        bool bColumns = false;
        // A marking of whole columns or whole rows settles the direction without asking; columns
        // are tested first and win if both hold. Otherwise the dialog asks, and cancelling still
        // returns true, since the slot was handled.
        if (rState.IsWholeColumnArea()) {
            bColumns = true;
        } else if (!rState.IsWholeRowArea()) {
            TxGroupDialog aDialog(pParent, !bMake, true);
            if (aDialog.Execute() != DIALOG_OK) return true;
            bColumns = aDialog.GetColumnsChecked();
        }
        const bool bDone = bMake ? rView.MakeOutline(bColumns, true) : rView.RemoveOutline(bColumns, true);
        if (bDone) rRequest.Done();
        return true;
    }
    case TX_SID_DEFINE_NAME:
        if (TxOpenNameDialog(rView, pParent)) rRequest.Done();
        return true;
    case TX_SID_OUTLINE_AUTO:
        // Done without a look at any result, unlike making, removing, showing and hiding.
        rView.AutoOutline(true);
        rRequest.Done();
        return true;
    case TX_SID_OUTLINE_DELETEALL:
        rView.RemoveAllOutlines(true);
        rRequest.Done();
        return true;
    case TX_SID_OUTLINE_HIDE:
    case TX_SID_OUTLINE_SHOW:
        if (nSlot == TX_SID_OUTLINE_SHOW ? rView.ShowMarkedOutlines(true) : rView.HideMarkedOutlines(true))
            rRequest.Done();
        return true;
    default:
        return false;
    }
}
