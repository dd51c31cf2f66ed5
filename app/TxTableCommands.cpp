/*
 * Carries out the commands on whole tables, protection, scenarios and view switches, and reports
 * their state. TxExecuteTableCommand picks a helper by slot; the helper asks its dialog, if it has
 * one, and lets the view function change the document. The helper's bool travels back and decides
 * whether the request is marked done. TxGetTableCommandState is the reading side: it puts a value,
 * disables the slot or leaves it alone. A command that runs needs a case in both switches, and one
 * that flips a value invalidates its slot so that the value is read again.
 */
#include "app/TxTableCommands.h"

#include <algorithm>
#include <vector>

#include "app/TxAppOptions.h"
#include "app/TxDocShell.h"
#include "app/TxFileCommands.h"
#include "app/TxStatusField.h"
#include "app/TxTabViewShell.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxUserList.h"
#include "dialogs/TxMoveTableDialog.h"
#include "dialogs/TxNewScenarioDialog.h"
#include "dialogs/TxOptionsDialog.h"
#include "dialogs/TxSelectEntryDialog.h"
#include "dialogs/TxStringInputDialog.h"
#include "obgui/DialogSeam.h"
#include "obgui/MessageBox.h"
#include "plxapp/PlxShell.h"
#include "plxapp/PlxSlotItems.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/ResourceManager.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

constexpr int16_t DIALOG_OK = 1;
constexpr uint16_t STR_NAME_REFUSED = 123;

String Res(uint16_t nId) { return ResourceManager(String("tabrix3")).GetString(nId); }

// Asks for a table's name until the view function takes it; a refused name
// says so and may be corrected in the dialog again. The default-name counter
// advances when the proposed name (in any letter case) was taken.
bool NameTable(uint16_t nSlot, TxViewFunc& rView, Window* pParent) {
    TxDocument& rDoc = rView.GetDocument();
    String aName;
    uint16_t nTitle = 25126;
    if (nSlot == TX_SID_RENAME_TABLE) {
        nTitle = 25128;
        rDoc.GetTableName(rView.GetTable(), aName);
    } else {
        if (nSlot == TX_SID_APPEND_TABLE) nTitle = 25127;
        aName = Res(25124);
        // A counter of 3 proposes the base text followed by 4. The counter itself does not move
        // until a name has been accepted, so a cancel uses up no number.
        aName.AppendNumber(uint32_t(rDoc.GetTableNameCounter() + 1));
    }
    const String aProposed = aName;
    TxStringInputDialog aDialog(pParent, Res(nTitle), Res(25125), aName);
    for (;;) {
        if (aDialog.Execute() != DIALOG_OK) return false;
        aName = aDialog.GetInputString();
        bool bOk = false;
        if (nSlot == TX_SID_INSERT_TABLE)
            bOk = rView.InsertTable(aName);
        else if (nSlot == TX_SID_APPEND_TABLE)
            bOk = rView.AppendTable(aName);
        else
            bOk = rView.RenameTable(aName);
        if (bOk) break;
        QueryBox aQuery(pParent, WB_RETRY_CANCEL | WB_DEF_RETRY, GetStringResource(STR_NAME_REFUSED));
        if (aQuery.Execute() != RET_RETRY) return false;
    }
    // For a new table: with the counter at 3 and the proposal ending in 4 accepted, the counter
    // becomes 4 and the next proposal ends in 5. Another name leaves it at 3, and 4 is proposed
    // again.
    if (aName.EqualsIgnoreCase(aProposed)) rDoc.SetTableNameCounter(uint16_t(rDoc.GetTableNameCounter() + 1));
    return true;
}

// Fills two lists in step, titles and documents for the dialog and the shells behind them, so that
// the index the dialog answers picks the shell. The view's own document is handled by MoveTable of
// the view function; a negative index asks for a new document, and it and the other targets go
// through TransferTableTo.
bool MoveTable(TxViewFunc& rView, Window* pParent) {
    TxDocumentList& rList = TxGetDocumentList();
    std::vector<TxMoveTableDocument> aDocs;
    std::vector<TxDocShellInterface*> aShells;
    for (uint16_t n = 0; n < rList.GetCount(); ++n) {
        TxDocShell* p = rList.GetDocument(n);
        aDocs.push_back({p->GetTitle(), p->GetDocument()});
        aShells.push_back(p);
    }
    // A window whose document the list does not hold (tests) offers itself.
    TxDocShellInterface& rOwn = rView.GetDocShell();
    // Both lists get the entry at the front; inserting into only one would shift the indices
    // against each other and send the table to the wrong document.
    if (std::find(aShells.begin(), aShells.end(), &rOwn) == aShells.end()) {
        aDocs.insert(aDocs.begin(), {rOwn.GetTitle(), &rView.GetDocument()});
        aShells.insert(aShells.begin(), &rOwn);
    }
    TxMoveTableDialog aDialog(pParent, aDocs);
    if (aDialog.Execute() != DIALOG_OK) return false;
    const int16_t nDoc = aDialog.GetSelectedDocument();
    const int32_t nPos = aDialog.GetSelectedTable();
    const bool bCopy = aDialog.GetCopyTable();
    if (nDoc >= 0 && size_t(nDoc) < aShells.size() && aShells[size_t(nDoc)] == &rOwn)
        return rView.MoveTable(nPos, bCopy);
    TxDocShellInterface* pTarget = nullptr;
    const TxTable* pPlaceholder = nullptr;
    if (nDoc < 0) {
        // The new document becomes the current one, as Datei > Neu makes it.
        TxDocShell* pNew = rList.NewDocument();
        if (!pNew || !pNew->GetDocument()) return false;
        pTarget = pNew;
        // The table the new document starts with, handed on so that TransferTableTo can tell it
        // from the one brought in; for an existing document the pointer stays null.
        pPlaceholder = pNew->GetDocument()->GetTable(0);
    } else if (size_t(nDoc) < aShells.size()) {
        pTarget = aShells[size_t(nDoc)];
    }
    // An index past the list leaves pTarget null, and the test in front keeps it from being
    // dereferenced.
    return pTarget && rView.TransferTableTo(*pTarget, nPos, bCopy, pPlaceholder);
}

// Offers the hidden tables in table order. The choice goes back as a name, not as an index,
// because a place in the filtered list is no table number: with tables 1 and 4 hidden, the entry
// at index 1 is table 4.
bool ShowTable(TxViewFunc& rView, Window* pParent) {
    const TxDocument& rDoc = rView.GetDocument();
    std::vector<String> aHidden;
    for (uint16_t t = 0; t < rDoc.GetTableCount(); ++t) {
        String aName;
        if (!rDoc.IsTableVisible(t) && rDoc.GetTableName(t, aName)) aHidden.push_back(aName);
    }
    TxSelectEntryDialog aDialog(pParent, Res(25120), Res(25121), aHidden);
    if (aDialog.Execute() != DIALOG_OK || aDialog.GetSelectEntry().IsEmpty()) return false;
    rView.ShowTable(aDialog.GetSelectEntry());
    return true;
}

// Extras > Schutz: protects, or removes the protection after asking for its
// password (none asked when it has none).
bool ToggleProtection(bool bDocument, TxViewFunc& rView, Window* pParent) {
    const TxDocument& rDoc = rView.GetDocument();
    // -1 stands for the document in HasProtectionPassword, Unprotect and Protect alike; the cast
    // back to a table number in the next line is reached only for a real table.
    const int32_t nTab = bDocument ? -1 : int32_t(rView.GetTable());
    const bool bProtected = bDocument ? rDoc.IsDocProtected() : rDoc.IsTabProtected(uint16_t(nTab));
    if (bProtected) {
        String aPassword;
        if (rView.HasProtectionPassword(nTab)) {
            TxStringInputDialog aDialog(pParent, Res(bDocument ? 25140 : 25142), Res(25143), String(), true);
            if (aDialog.Execute() != DIALOG_OK) return false;
            aPassword = aDialog.GetInputString();
        }
        // Unprotect's answer is passed on, so a refused removal leaves the request undone; after
        // Protect below the function simply reports success.
        return rView.Unprotect(nTab, aPassword);
    }
    TxStringInputDialog aDialog(pParent, Res(bDocument ? 25139 : 25141), Res(25144), String(), true);
    if (aDialog.Execute() != DIALOG_OK) return false;
    rView.Protect(nTab, aDialog.GetInputString());
    return true;
}

void RepaintAll(TxViewFunc& rView);

constexpr uint16_t STR_SCENARIO_MARK_QUERY = 119;
constexpr uint16_t STR_SCENARIO_NO_MARK = 120;
constexpr uint16_t STR_SCENARIO_TABLE_NO_MARK = 136;
constexpr uint16_t STR_SCENARIO = 138;
constexpr uint16_t STR_OPTIONS_NOT_STORED = 361;

// Extras > Szenarien...: on a normal table a new scenario of the marked
// cells, named by the dialog; on a scenario table the marked cells become
// scenario cells.
bool ScenarioManager(TxViewFunc& rView, Window* pParent) {
    TxDocument& rDoc = rView.GetDocument();
    rDoc.MarkToMulti();
    const uint16_t nTab = rView.GetTable();
    const bool bMarked = rDoc.IsMultiMarked();
    if (rDoc.IsScenario(nTab)) {
        if (!bMarked) {
            MessBox(pParent, BOX_INFO, WB_OK, GetStringResource(STR_SCENARIO_TABLE_NO_MARK)).Execute();
            return false;
        }
        if (QueryBox(pParent, WB_YES_NO, GetStringResource(STR_SCENARIO_MARK_QUERY)).Execute() != RET_YES) return false;
        rView.MarkScenarioCells();
        return true;
    }
    if (!bMarked) {
        MessBox(pParent, BOX_INFO, WB_OK, GetStringResource(STR_SCENARIO_NO_MARK)).Execute();
        return false;
    }
    // The table's name, "_Szenario_" and the first number after its
    // scenarios that no table has.
    String aTable;
    rDoc.GetTableName(nTab, aTable);
    // n starts one past the number of scenarios that directly follow: with table 2 current, 3 and
    // 4 its scenarios and 5 a normal table, the scan stops at 5 and the first name tried ends in
    // 3.
    uint32_t n = 1;
    for (uint16_t t = uint16_t(nTab + 1); t < rDoc.GetTableCount() && rDoc.IsScenario(t); ++t) ++n;
    String aName;
    // The number is raised after use, so a taken name leads to the next number. A search that
    // reaches 999 ends there, whether or not that name is free; the result is only what the dialog
    // proposes.
    do {
        aName = aTable;
        aName += "_";
        aName += GetStringResource(STR_SCENARIO);
        aName += "_";
        aName.AppendNumber(n++);
    } while (!rDoc.IsNewTableName(aName) && n < 1000);
    TxNewScenarioDialog aDialog(pParent, aName, &rDoc);
    if (aDialog.Execute() != DIALOG_OK) return false;
    rView.MakeScenario(aDialog.GetScenarioName(), aDialog.GetComment());
    return true;
}

// A scenario by its name, or, from the menu, chosen from the current
// table's scenarios.
bool SelectScenario(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    if (const auto* p = rRequest.GetArgOf<PlxStringItem>(TX_SID_SELECT_SCENARIO))
        return rView.UseScenario(p->GetValue());
    const std::vector<String> aNames = rView.GetScenarioNames();
    TxSelectEntryDialog aDialog(pParent, GetStringResource(STR_SCENARIO), GetStringResource(STR_SCENARIO), aNames);
    if (aDialog.Execute() != DIALOG_OK || aDialog.GetSelectEntry().IsEmpty()) return false;
    return rView.UseScenario(aDialog.GetSelectEntry());
}

// Extras > Optionen...: the program's general options, the view options of
// this window and the program's user lists; what changed is taken over, the
// window laid out and painted anew.
bool RunOptions(TxViewFunc& rView, Window* pParent) {
    TxViewState& rState = rView.GetViewState();
    const TxUserListSet* pLists = GetUserListSet();
    const TxUserListSet aDefault;
    TxOptionsDialog aDialog(pParent, TxGetGeneralOptions(), rState.GetViewOptions(), pLists ? *pLists : aDefault);
    if (aDialog.Execute() != DIALOG_OK) return false;
    // The setter runs only for changed options. If it fails the user is told, but the view options
    // and user lists below are still taken over and the command counts as done.
    if (aDialog.IsGeneralChanged() && !TxSetGeneralOptions(aDialog.GetGeneralOptions()))
        ErrorBox(pParent, WB_OK, GetStringResource(STR_OPTIONS_NOT_STORED)).Execute();
    if (aDialog.IsViewChanged()) {
        rState.SetViewOptions(aDialog.GetViewOptions());
        if (TxTabView* pView = rState.GetTabView()) pView->RepeatLayout();
        RepaintAll(rView);
    }
    if (aDialog.AreUserListsChanged()) SetUserListSet(&aDialog.GetUserLists());
    return true;
}

void RepaintAll(TxViewFunc& rView) {
    if (TxTabView* pView = rView.GetViewState().GetTabView()) {
        pView->InvalidateGridPanes();
        pView->InvalidateColumnHeaders();
        pView->InvalidateRowHeaders();
        pView->UpdateTableTabs();
    }
}

// Reaches the shell through the view state, the tab view and its input interface; if the view or
// the interface is absent, the call has no effect.
void Invalidate(TxViewFunc& rView, uint16_t nSlot) {
    if (TxTabView* pView = rView.GetViewState().GetTabView())
        if (TxViewInput* pInput = pView->GetInput()) pInput->InvalidateSlot(nSlot);
}

}  // namespace

bool TxExecuteTableCommand(PlxRequest& rRequest, TxViewFunc& rView, Window* pParent) {
    TxViewState& rState = rView.GetViewState();
    TxDocument& rDoc = rView.GetDocument();
    TxTabView* pTabView = rState.GetTabView();
    const uint16_t nSlot = rRequest.GetSlot();
    bool bDone = false;
    switch (nSlot) {
    case TX_SID_INSERT_TABLE:
    case TX_SID_APPEND_TABLE:
    case TX_SID_RENAME_TABLE:
        bDone = NameTable(nSlot, rView, pParent);
        break;
    case TX_SID_DELETE_TABLE:
        bDone = rView.DeleteTable();
        break;
    case TX_SID_MOVE_TABLE:
        bDone = MoveTable(rView, pParent);
        break;
    case TX_SID_HIDE_TABLE:
        rView.HideTable();
        bDone = true;
        break;
    case TX_SID_SHOW_TABLE:
        bDone = ShowTable(rView, pParent);
        break;
    case TX_SID_PROTECT_TABLE:
    case TX_SID_PROTECT_DOC:
        bDone = ToggleProtection(nSlot == TX_SID_PROTECT_DOC, rView, pParent);
        // Done whether or not the protection changed: the state is read from the document again,
        // so after a cancelled dialog the old value shows.
        Invalidate(rView, nSlot);
        break;
    case TX_SID_TOGGLE_INPUTLINE:
        // The switch is static and so shared by all windows, but only the active view shell is
        // laid out here.
        TxTabViewShell::SetInputLineShown(!TxTabViewShell::IsInputLineShown());
        if (TxTabViewShell* pShell = TxTabViewShell::GetActiveViewShell()) pShell->Resize();
        Invalidate(rView, nSlot);
        bDone = true;
        break;
    case TX_SID_TOGGLE_HEADERS:
        // Headers take room from the grid, so the view is laid out again; the syntax switch below
        // needs only the grid panes painted anew.
        rState.SetOptionFlag(TXVF_HEADERS, !rState.HasHeaders());
        if (pTabView) pTabView->RepeatLayout();
        Invalidate(rView, nSlot);
        bDone = true;
        break;
    case TX_SID_TOGGLE_SYNTAX:
        rState.SetOptionFlag(TXVF_SYNTAX, !rState.GetOptionFlag2());
        if (pTabView) pTabView->InvalidateGridPanes();
        Invalidate(rView, nSlot);
        bDone = true;
        break;
    case TX_SID_AUTO_CALC:
        rDoc.SetAutoCalc(!rDoc.GetAutoCalc());
        Invalidate(rView, nSlot);
        bDone = true;
        break;
    case TX_SID_RECALC:
        rDoc.CalcAll();
        // Formulas on every table may have new results, so the range runs over all columns, rows
        // and tables. Going through the document shell, the paint also reaches other windows that
        // listen to it.
        rView.GetDocShell().PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_GRID, 0);
        bDone = true;
        break;
    case TX_SID_SCENARIO_MANAGER:
        bDone = ScenarioManager(rView, pParent);
        break;
    case TX_SID_SELECT_SCENARIO:
        bDone = SelectScenario(rRequest, rView, pParent);
        break;
    case TX_SID_OPTIONS:
        // Only from the menu: a request with arguments is not for this dialog.
        if (!rRequest.GetArgs()) bDone = RunOptions(rView, pParent);
        break;
    case TX_SID_REPAINT:
        RepaintAll(rView);
        bDone = true;
        break;
    default:
        return false;
    }
    if (bDone) rRequest.Done();
    return true;
}

bool TxGetTableCommandState(uint16_t nSlot, PlxItemSet& rSet, TxViewFunc& rView) {
    const TxViewState& rState = rView.GetViewState();
    const TxDocument& rDoc = rView.GetDocument();
    const uint16_t nTab = rView.GetTable();
    switch (nSlot) {
    case TX_SID_STATUS_FIELD:
        rSet.Put(PlxStringItem(nSlot, TxGetStatusFieldText(rView)));
        return true;
    case TX_SID_TOGGLE_INPUTLINE:
        rSet.Put(PlxBoolItem(nSlot, TxTabViewShell::IsInputLineShown()));
        return true;
    case TX_SID_TOGGLE_HEADERS:
        rSet.Put(PlxBoolItem(nSlot, rState.HasHeaders()));
        return true;
    case TX_SID_TOGGLE_SYNTAX:
        rSet.Put(PlxBoolItem(nSlot, rState.GetOptionFlag2()));
        return true;
    case TX_SID_AUTO_CALC:
        rSet.Put(PlxBoolItem(nSlot, rDoc.GetAutoCalc()));
        return true;
    case TX_SID_PROTECT_TABLE:
        rSet.Put(PlxBoolItem(nSlot, rDoc.IsTabProtected(nTab)));
        return true;
    case TX_SID_PROTECT_DOC:
        rSet.Put(PlxBoolItem(nSlot, rDoc.IsDocProtected()));
        return true;
    case TX_SID_DELETE_TABLE:
        // The last table cannot be deleted: with one table the command is disabled, with two it is
        // free. No value is put in either case.
        if (rDoc.GetTableCount() < 2) rSet.DisableItem(nSlot);
        return true;
    case TX_SID_HIDE_TABLE: {
        // Counts visible tables, not all: three tables with two hidden leave one visible, and that
        // one may not be hidden too.
        uint16_t nVisible = 0;
        for (uint16_t t = 0; t < rDoc.GetTableCount(); ++t)
            if (rDoc.IsTableVisible(t)) ++nVisible;
        if (nVisible < 2) rSet.DisableItem(nSlot);
        return true;
    }
    // Known slots without a value of their own: the set stays untouched, nothing here disables
    // them, and true tells the caller that the slot was recognised.
    case TX_SID_INSERT_TABLE:
    case TX_SID_APPEND_TABLE:
    case TX_SID_RENAME_TABLE:
    case TX_SID_MOVE_TABLE:
    case TX_SID_SHOW_TABLE:
    case TX_SID_RECALC:
    case TX_SID_REPAINT:
    case TX_SID_OPTIONS:
    case TX_SID_SCENARIO_MANAGER:
        return true;
    case TX_SID_SELECT_SCENARIO: {
        // A scenario table offers its comment; another table the names and
        // comments of the scenario tables that follow it.
        std::vector<String> aList;
        aList.reserve(16);
        String aText;
        // The current table decides the shape of the list: a single string for a scenario,
        // otherwise name and comment in turn. With table 0 current, 1 and 2 scenarios and 3 a
        // normal table, the scan stops at 3 and the list holds four strings.
        if (rDoc.IsScenario(nTab)) {
            rDoc.GetScenarioComment(nTab, aText);
            aList.push_back(aText);
        } else {
            for (uint16_t t = uint16_t(nTab + 1); t < rDoc.GetTableCount() && rDoc.IsScenario(t); ++t) {
                rDoc.GetTableName(t, aText);
                aList.push_back(aText);
                rDoc.GetScenarioComment(t, aText);
                aList.push_back(aText);
            }
        }
        rSet.Put(PlxStringListItem(nSlot, std::move(aList)));
        return true;
    }
    default:
        return false;
    }
}
