// The view functions on whole tables: inserting, appending, deleting,
// renaming, moving and copying, hiding and showing them; scenarios; the
// protection of a table or the document. No undo action covers a change of
// the tables: the actions recorded before it are forgotten, since they name
// tables by their positions.
#include <memory>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocShellLink.h"
#include "core/TxDocument.h"
#include "core/TxTable.h"
#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/PasswordHash.h"
#include "rtools/ResourceManager.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// Looked up in the tabrix3 resources by Unprotect, unlike the other messages, which come through
// GetStringResource or ShowMessage.
constexpr uint16_t RID_STR_WRONG_PASSWORD = 25145;
// The flag that MakeScenario and MarkScenarioCells put on the cells belonging to a scenario.
constexpr uint16_t TX_MERGE_SCENARIO = 0x10;

void Beep() { Sound::Beep(); }

}  // namespace

// The closing step after the list of tables has changed. The document comes first, then rState_,
// then this call, because SetTable needs view data that already matches. nShow is a position in
// the changed list.
void TxViewFunc::TablesChanged(uint16_t nShow, bool bBroadcast) {
    ForgetUndo(rShell_);
    if (TxTabView* pView = rState_.GetTabView()) {
        pView->SetTable(nShow, true);
        pView->UpdateTableTabs();
    } else {
        rState_.SetTable(nShow);
    }
    rShell_.PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_ALL, 0);
    if (bBroadcast) BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
}

// The new table takes the position of the current one, which moves up: with table 2 current, the
// new table is 2 and the former one 3.
bool TxViewFunc::InsertTable(const String& rName) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    if (!rDoc.InsertTable(nTab, rName)) return false;
    rState_.InsertTable(nTab);
    TablesChanged(nTab, true);
    return true;
}

bool TxViewFunc::AppendTable(const String& rName) {
    TxDocument& rDoc = GetDocument();
    if (!rDoc.InsertTable(TXTAB_APPEND, rName)) return false;
    // TXTAB_APPEND does not say where the table went, so its position comes from the new count:
    // four tables make it 3.
    const uint16_t nTab = uint16_t(rDoc.GetTableCount() - 1);
    rState_.InsertTable(nTab);
    TablesChanged(nTab, true);
    return true;
}

bool TxViewFunc::DeleteTable() {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    if (!rDoc.DeleteTable(nTab)) return false;
    rState_.DeleteTable(nTab);
    const uint16_t nCount = rDoc.GetTableCount();
    // The table behind the deleted one has moved into its position and is shown. After the last of
    // three is deleted, nTab is 2 and nCount 2, so table 1 is shown.
    TablesChanged(nTab < nCount ? nTab : uint16_t(nCount - 1), true);
    return true;
}

// Does not go through TablesChanged: no position changes, so the recorded undo steps stay usable.
bool TxViewFunc::RenameTable(const String& rName) {
    TxDocument& rDoc = GetDocument();
    if (!rDoc.RenameTable(GetTable(), rName, true)) return false;
    if (TxTabView* pView = rState_.GetTabView()) pView->UpdateTableTabs();
    rShell_.PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_GRID | PAINT_EXTRAS, 0);
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
    return true;
}

bool TxViewFunc::MoveTable(int32_t nPos, bool bCopy) {
    const uint16_t nCount = GetDocument().GetTableCount();
    // A negative position or one past the end means behind the last table.
    const uint16_t nBefore = nPos < 0 || nPos > nCount ? nCount : uint16_t(nPos);
    return DropTable(GetTable(), nBefore, bCopy);
}

// Copies the current table into another document and, for a move, deletes it here afterwards. With
// a placeholder given, that table is renamed first and deleted once the new one has arrived, so
// the target has a table at every moment.
bool TxViewFunc::TransferTableTo(TxDocShellInterface& rTarget, int32_t nPos, bool bCopy, const TxTable* pPlaceholder) {
    TxDocument& rDoc = GetDocument();
    TxDocument* pTargetDoc = rTarget.GetDocument();
    const uint16_t nTab = GetTable();
    String aName;
    // A move within one document is refused here; MoveTable does that.
    if (!pTargetDoc || pTargetDoc == &rDoc || !rDoc.GetTableName(nTab, aName)) return false;
    // The placeholder of a new document steps aside, so that the table keeps
    // its own name there; it is found again by identity, not by position.
    if (pPlaceholder) {
        uint16_t nOld = 0;
        String aAside("xxxx");
        // The name set aside must not be the one the arriving table needs. The comparison ignores
        // case, so a table named XXXX makes it xxxx_.
        if (aAside.EqualsIgnoreCase(aName)) aAside = String("xxxx_");
        pTargetDoc->MakeUniqueTableName(aAside);
        for (uint16_t t = 0; t < pTargetDoc->GetTableCount(); ++t)
            if (pTargetDoc->GetTable(t) == pPlaceholder) nOld = t;
        pTargetDoc->RenameTable(nOld, aAside, false);
    }
    const uint16_t nTargetCount = pTargetDoc->GetTableCount();
    const uint16_t nDest = nPos < 0 || nPos >= nTargetCount ? nTargetCount : uint16_t(nPos);
    if (!pTargetDoc->TransferTable(rDoc, nTab, nDest)) return false;
    TxViewFunc* pTargetView = GetViewFor(&rTarget);
    // Only the target's view state is adjusted here; TablesChanged waits until the placeholder is
    // gone as well.
    if (pTargetView) pTargetView->rState_.InsertTable(nDest);
    uint16_t nShow = nDest;
    if (pPlaceholder) {
        for (uint16_t t = 0; t < pTargetDoc->GetTableCount(); ++t) {
            if (pTargetDoc->GetTable(t) != pPlaceholder) continue;
            if (pTargetDoc->DeleteTable(t)) {
                if (pTargetView) pTargetView->rState_.DeleteTable(t);
                // Deleting a table in front moves the new one down: with the placeholder at 0 and
                // the new table at 1, the table to show becomes 0.
                if (t < nShow) --nShow;
            }
            // The placeholder may have been destroyed by now, so its address must not be compared
            // again.
            break;
        }
    }
    if (pTargetView)
        pTargetView->TablesChanged(nShow, true);
    else {
        // Without a view on the target there is no TablesChanged to call, so the same steps are
        // done on its shell, except for showing the table.
        ForgetUndo(rTarget);
        rTarget.PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_ALL, 0);
        BroadcastDocChanged(rTarget);
        rTarget.SetDocumentModified(true);
    }
    // Comes last, so a failed transfer leaves the source table in place.
    if (!bCopy) DeleteTable();
    return true;
}

// An unknown name only beeps. Showing a table moves none, so undo is kept, and HideTable keeps it
// for the same reason.
void TxViewFunc::ShowTable(const String& rName) {
    TxDocument& rDoc = GetDocument();
    bool bFound = false;
    uint16_t nFound = 0;
    for (uint16_t t = 0; t < rDoc.GetTableCount(); ++t) {
        String aName;
        if (rDoc.GetTableName(t, aName) && aName == rName) bFound = true, nFound = t;
    }
    if (!bFound) {
        Beep();
        return;
    }
    rDoc.SetTableVisible(nFound, true);
    if (TxTabView* pView = rState_.GetTabView()) {
        pView->SetTable(nFound, true);
        pView->UpdateTableTabs();
    } else {
        rState_.SetTable(nFound);
    }
    BroadcastDocChanged(rShell_);
    // Whether a table is hidden is kept in the file.
    rShell_.SetDocumentModified(true);
}

void TxViewFunc::HideTable() {
    TxDocument& rDoc = GetDocument();
    uint16_t nVisible = 0;
    for (uint16_t t = 0; t < rDoc.GetTableCount(); ++t)
        if (rDoc.IsTableVisible(t)) ++nVisible;
    // At least one table has to stay visible, so hiding the last one is refused.
    if (nVisible < 2) {
        Beep();
        return;
    }
    const uint16_t nTab = GetTable();
    rDoc.SetTableVisible(nTab, false);
    if (TxTabView* pView = rState_.GetTabView()) {
        pView->SetTable(nTab, true);
        pView->UpdateTableTabs();
    }
    BroadcastDocChanged(rShell_);
    rShell_.SetDocumentModified(true);
}

// ---- scenarios

void TxViewFunc::MakeScenario(const String& rName, const String& rComment) {
    TxDocument& rDoc = GetDocument();
    // A simple block becomes part of the multiple marks, so the one test below covers both kinds;
    // with nothing marked, no table is created.
    rDoc.MarkToMulti();
    if (!rDoc.IsMultiMarked()) return;
    const uint16_t nTab = GetTable();
    // The new scenario goes behind those the table already has: with table 1 current and scenarios
    // at 2 and 3, it becomes 4. GetScenarioNames and UseScenario rely on this unbroken run.
    uint16_t nDest = uint16_t(nTab + 1);
    while (nDest < rDoc.GetTableCount() && rDoc.IsScenario(nDest)) ++nDest;
    if (!rDoc.CopyTable(nTab, nDest)) return;
    String aName = rName;
    rDoc.MakeUniqueTableName(aName);
    rDoc.RenameTable(nDest, aName, false);
    rDoc.SetScenario(nDest, true);
    rDoc.SetScenarioComment(nDest, rComment);
    // The marks can only be copied to a selected table, so nDest is selected first. Deselecting
    // nTab afterwards keeps the pattern applied to the selection off the source table.
    rDoc.SetTableSelected(nDest, true);
    rDoc.CopyMarksToSelectedTables(nTab);
    rDoc.SetTableSelected(nTab, false);
    const TxProtectionItem aProtect(true, false, false, false);
    TxCellPattern aWhole(rDoc.GetPool());
    aWhole.GetItemSet().Put(aProtect);
    // The whole scenario table gets the protection item; the marked cells then get it again
    // together with the scenario flag.
    rDoc.ApplyPatternArea(0, 0, TX_MAXCOL, TX_MAXROW, nDest, aWhole);
    TxCellPattern aCells(rDoc.GetPool());
    aCells.GetItemSet().Put(TxMergeFlagItem(TX_MERGE_SCENARIO));
    aCells.GetItemSet().Put(aProtect);
    rDoc.ApplySelectionPattern(aCells);
    rState_.InsertTable(nDest);
    TablesChanged(nDest, true);
}

// Gives marked cells the same two items as MakeScenario does, but on the tables selected now and
// only if the marks are editable.
void TxViewFunc::MarkScenarioCells() {
    if (!IsMarkEditable()) {
        ShowMessage(TXMSG_NOT_EDITABLE);
        return;
    }
    TxCellPattern aPattern(GetDocument().GetPool());
    aPattern.GetItemSet().Put(TxMergeFlagItem(TX_MERGE_SCENARIO));
    aPattern.GetItemSet().Put(TxProtectionItem(true, false, false, false));
    ApplySelectionPattern(aPattern, true);
}

// The scenarios of a table are those directly behind it, up to the first ordinary table. For Base,
// S1, S2, Other, S3 with Base current, the result is S1 and S2. A scenario has none of its own.
std::vector<String> TxViewFunc::GetScenarioNames() const {
    std::vector<String> aNames;
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    if (rDoc.IsScenario(nTab)) return aNames;
    for (uint16_t t = uint16_t(nTab + 1); t < rDoc.GetTableCount() && rDoc.IsScenario(t); ++t) {
        String aName;
        rDoc.GetTableName(t, aName);
        aNames.push_back(aName);
    }
    return aNames;
}

bool TxViewFunc::UseScenario(const String& rName) {
    TxDocument& rDoc = GetDocument();
    const uint16_t nTab = GetTable();
    // A scenario cannot take in another one; the copy goes from a scenario into the table it
    // stands behind.
    if (rDoc.IsScenario(nTab)) return false;
    for (uint16_t t = uint16_t(nTab + 1); t < rDoc.GetTableCount() && rDoc.IsScenario(t); ++t) {
        String aName;
        if (!rDoc.GetTableName(t, aName) || !(aName == rName)) continue;
        // Tested before ForgetUndo, so a refused copy does not cost the user the undo steps.
        if (!rDoc.TestCopyScenario(t, nTab)) {
            ShowMessage(TXMSG_NOT_EDITABLE);
            return false;
        }
        // The cells it replaces are no longer what older actions saved.
        ForgetUndo(rShell_);
        rDoc.CopyScenario(t, nTab);
        rDoc.SetDirty();
        rShell_.PostPaint(0, 0, nTab, TX_MAXCOL, TX_MAXROW, nTab, PAINT_GRID, 0);
        BroadcastDocChanged(rShell_);
        rShell_.SetDocumentModified(true);
        return true;
    }
    // No scenario of that name behind this table: false without a message, unlike the refused copy
    // above.
    return false;
}

// ---- protection

void TxViewFunc::Protect(int32_t nTab, const String& rPassword) {
    TxDocument& rDoc = GetDocument();
    // Only the result of HashPassword is stored, for the document when nTab is negative and for
    // that table otherwise. Unprotect compares a typed text with it through VerifyPassword.
    const String aStored = HashPassword(rPassword);
    if (nTab < 0)
        rDoc.SetDocProtection(true, aStored);
    else
        rDoc.SetTabProtection(uint16_t(nTab), true, aStored);
    rShell_.PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_GRID, 0);
    rShell_.SetDocumentModified(true);
}

// Looks at the stored password alone, not at whether protection is switched on. A negative nTab
// asks about the document.
bool TxViewFunc::HasProtectionPassword(int32_t nTab) const {
    TxDocument& rDoc = GetDocument();
    String aStored;
    if (nTab < 0)
        aStored = rDoc.GetDocPassword();
    else
        rDoc.GetTabPassword(uint16_t(nTab), aStored);
    return !aStored.IsEmpty();
}

bool TxViewFunc::Unprotect(int32_t nTab, const String& rPassword) {
    TxDocument& rDoc = GetDocument();
    // Where protection is off no password is asked for, and the call goes on to true.
    const bool bProtected = nTab < 0 ? rDoc.IsDocProtected() : rDoc.IsTabProtected(uint16_t(nTab));
    String aStored;
    if (nTab < 0)
        aStored = rDoc.GetDocPassword();
    else
        rDoc.GetTabPassword(uint16_t(nTab), aStored);
    // Protection without a password goes without one; a password set is
    // matched only by its own text (never by an empty one).
    if (bProtected && !aStored.IsEmpty() && !VerifyPassword(aStored, rPassword)) {
        BoxRequest aBox;
        aBox.eKind = BOX_INFO;
        aBox.aText = ResourceManager(String("tabrix3")).GetString(RID_STR_WRONG_PASSWORD);
        GetDialogHandler().RunBox(aBox, GetAppWindow());
        return false;
    }
    // The stored password is cleared together with the protection, so HasProtectionPassword finds
    // none afterwards.
    if (nTab < 0)
        rDoc.SetDocProtection(false, String());
    else
        rDoc.SetTabProtection(uint16_t(nTab), false, String());
    rShell_.PostPaint(0, 0, 0, TX_MAXCOL, TX_MAXROW, TX_MAXTAB, PAINT_GRID, 0);
    rShell_.SetDocumentModified(true);
    return true;
}
