// The style commands of a document window: applying, making, changing and
// deleting cell and page styles, a new style by the example of the mark, and
// the fill-format mode. A request carries the family (5553) and the style's
// name under the slot's own id; without arguments every style slot opens the
// style catalogue (Format > Vorlagen...), which runs the same commands.
//
// Two rules keep the document sound: a new style by example under the name
// of an existing style takes that style's attributes in place (the cells
// that use it keep a living style), and the standard styles and the page
// style the document prints with are never deleted.
#include <memory>
#include <vector>

#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxFormatCommands.h"
#include "app/TxPrintCommands.h"
#include "app/TxTabViewShell.h"
#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "core/TxStyleSheet.h"
#include "dialogs/TxCellAttrDialog.h"
#include "dialogs/TxStyleCatalogDialog.h"
#include "obgui/MessageBox.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxShell.h"
#include "plxapp/PlxSlotItems.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"

namespace {

// The mask bit of the styles the user made; the standard styles lack it.
constexpr uint16_t STYLE_MASK_USER = 0x8000;

// The style the fill-format mode applies.
String& RememberedStyle() {
    // Holds a name and not a pointer, so deleting the style while the mode is on leaves nothing
    // dangling: ApplyFillStyle looks the name up each time. The one static value is shared by all
    // document windows.
    static String a;
    return a;
}

void Message(Window* pParent, uint16_t nString) {
    const String aText = TxStyleCatalogDialog::GetString(nString);
    MessBox(pParent, BOX_INFO, WB_OK, aText, String("Tabrix 3.0")).Execute();
}

void InvalidateAttributes() {
    if (PlxApplication* pApp = PlxApplication::Get()) {
        for (uint16_t n : {TX_SID_ATTR_FONT, TX_SID_ATTR_FONTHEIGHT, TX_SID_ATTR_BOLD, TX_SID_ATTR_ITALIC,
                           TX_SID_ATTR_UNDERLINE, TX_SID_CELLFORMAT_STYLE})
            pApp->GetBindings().Invalidate(n);
    }
}

// Runs the style dialog; true after OK (the style then holds the changes).
bool EditStyle(TxTabViewShell& rShell, TxStyleSheet& rStyle) {
    TxViewFunc& rView = *rShell.GetViewFunc();
    TxDocument& rDoc = rView.GetDocument();
    const bool bCell = rStyle.GetFamily() == TX_STYLE_FAMILY_CELL;
    // Declared outside the dialog's own data because aDeletedKeys is read from it after OK, when
    // the deleted number formats are taken out of the document.
    TxNumberFormatInfo aInfo = TxMakeNumberFormatInfo(rDoc, rView.GetViewState());
    TxStyleDialog aDialog(rShell.GetDialogParent(), bCell ? RID_TX_CELL_STYLE_DIALOG : RID_TX_PAGE_STYLE_DIALOG,
                          rStyle, aInfo);
    // Taken before the dialog runs, since afterwards the style may bear another name. If the
    // document prints with "A" and the style becomes "B", the old name still matches the
    // document's page style, which is then set to "B"; the next check sees "B" on both sides and
    // updates the breaks.
    const String aOldName = rStyle.GetName();
    if (aDialog.Execute() != RET_OK) return false;
    // Without an output set the attributes stay as they are, but a changed name is still followed
    // up below.
    if (const PlxItemSet* pOut = aDialog.GetOutputSet()) rStyle.GetItemSet().Put(*pOut);
    // The page style the document prints with follows its new name.
    if (!bCell && aOldName == rDoc.GetPageStyle() && rStyle.GetName() != aOldName) rDoc.SetPageStyle(rStyle.GetName());
    // The breaks follow the page style the document prints with.
    if (!bCell && rStyle.GetName() == rDoc.GetPageStyle()) TxUpdatePageBreaks(rShell.GetDocShell());
    if (bCell) {
        if (TxApplyDeletedNumberFormats(rDoc, aInfo.aDeletedKeys)) TxViewFunc::ForgetUndo(rShell.GetDocShell());
        rView.StyleSheetChanged(&rStyle);
        InvalidateAttributes();
    }
    // A style is no cell content: the older actions must not undo over it.
    TxViewFunc::ForgetUndo(rShell.GetDocShell());
    rShell.GetDocShell().SetDocumentModified(true);
    return true;
}

// Returns 1 after a deletion and 0 when there is no such style or it has to stay.
// TxExecuteStyleCommand hands this number back as the request's return value.
int DeleteStyle(TxTabViewShell& rShell, TxStyleSheet* pStyle) {
    if (!pStyle) return 0;
    TxDocument& rDoc = rShell.GetViewFunc()->GetDocument();
    // Styles made by the commands here get the mask 0x8000 | 0x7FFF = 0xFFFF and pass this test; a
    // mask of 0x7FFF would be refused.
    if (!(pStyle->GetMask() & STYLE_MASK_USER)) {
        Message(rShell.GetDialogParent(), TX_STYLE_STR_STANDARD_KEPT);
        return 0;
    }
    if (pStyle->GetFamily() == TX_STYLE_FAMILY_PAGE && pStyle->GetName() == rDoc.GetPageStyle()) {
        Message(rShell.GetDialogParent(), TX_STYLE_STR_PAGE_IN_USE);
        return 0;
    }
    if (pStyle->GetFamily() == TX_STYLE_FAMILY_CELL) {
        // The order matters: the older undo actions go and the view is told of the removal while
        // the style still exists. After Erase, pStyle must not be used any more.
        TxViewFunc::ForgetUndo(rShell.GetDocShell());
        rShell.GetViewFunc()->StyleSheetRemoved(pStyle);
        rDoc.GetStyleSheetPool()->Erase(pStyle);
        InvalidateAttributes();
    } else {
        rDoc.GetStyleSheetPool()->Erase(pStyle);
        if (PlxApplication* pApp = PlxApplication::Get()) pApp->GetBindings().Invalidate(TX_SID_PAGE_STYLE);
    }
    rShell.GetDocShell().SetDocumentModified(true);
    return 1;
}

// The mark's attributes as a new style, or as the attributes of the style of
// that name, which keeps living for the cells that use it.
void StyleByExample(TxTabViewShell& rShell, const String& rName, bool bUpdate) {
    TxViewFunc& rView = *rShell.GetViewFunc();
    TxStyleSheetPool& rPool = *rView.GetDocument().GetStyleSheetPool();
    const TxCellPattern* pPattern = rView.GetSelectionPattern();
    if (!pPattern) return;
    TxStyleSheet* pCurrent = rView.GetSelectionStyle();
    TxStyleSheet* pStyle = nullptr;
    // An update ignores rName and aims at the selection's own style; if there is none, the
    // function ends below without a change.
    if (bUpdate) {
        pStyle = pCurrent;
    } else {
        if (rName.IsEmpty()) return;
        pStyle = static_cast<TxStyleSheet*>(rPool.Find(rName, TX_STYLE_FAMILY_CELL));
        if (!pStyle) {
            pStyle = static_cast<TxStyleSheet*>(&rPool.Make(rName, TX_STYLE_FAMILY_CELL, STYLE_MASK_USER | 0x7FFF));
            // The selection's present style becomes the parent, so attributes that are not copied
            // from the mark can still come from it.
            if (pCurrent) pStyle->SetParent(pCurrent->GetName());
        } else {
            // Emptied first, so that attributes of the former definition do not mix with those of
            // the mark. The check below keeps a style from becoming its own parent.
            pStyle->GetItemSet().ClearItem();
            if (pCurrent && pCurrent != pStyle) pStyle->SetParent(pCurrent->GetName());
        }
    }
    if (!pStyle) return;
    // Only the attributes the mark's cells share go into the style.
    const PlxItemSet& rItems = pPattern->GetItemSet();
    // The two merge attributes are left out because they describe the joining of particular cells;
    // in a style they would reach every cell that uses it.
    for (uint16_t w = ATTR_PATTERN_START; w <= ATTR_PATTERN_END; ++w)
        if (w != ATTR_MERGE && w != ATTR_MERGE_FLAG && rItems.GetItemState(w, false) == PLX_ITEM_SET)
            pStyle->GetItemSet().Put(rItems.Get(w, false));
    rView.StyleSheetChanged(pStyle);
    rView.ApplyStyle(pStyle);
    InvalidateAttributes();
    rShell.GetDocShell().SetDocumentModified(true);
}

// The mode's flag belongs to the application and so holds for all windows, while the pointer is
// changed in this shell's view alone.
void SetFillMode(TxTabViewShell& rShell, bool bOn) {
    if (TxApplication* pApp = TxApplication::Get()) pApp->SetStyleFillMode(bOn);
    rShell.GetView().SetActivePointer(bOn ? POINTER_COPYDATA : POINTER_ARROW);
    if (PlxApplication* pApp = PlxApplication::Get()) pApp->GetBindings().Invalidate(TX_SID_STYLE_FILL_MODE);
}

bool IsFillMode() {
    TxApplication* pApp = TxApplication::Get();
    return pApp && pApp->IsStyleFillMode();
}

// Declared ahead because this function and TxExecuteStyleCommand call each other. The command
// opens the catalogue when it has no arguments; the catalogue calls back with arguments, so the
// recursion stops there.
void RunCatalog(PlxRequest& rRequest, TxTabViewShell& rShell);

}  // namespace

void TxExecuteStyleCommand(PlxRequest& rRequest, TxTabViewShell& rShell) {
    const uint16_t nSlot = rRequest.GetSlot();
    if (!rRequest.GetArgs()) {
        RunCatalog(rRequest, rShell);
        return;
    }
    TxViewFunc& rView = *rShell.GetViewFunc();
    TxDocument& rDoc = rView.GetDocument();
    TxStyleSheetPool* pPool = rDoc.GetStyleSheetPool();
    const auto* pFamily = rRequest.GetArgOf<PlxUInt16Item>(TX_SID_STYLE_FAMILY);
    // Leaving here, as in the default case below, skips Done. A known slot that merely finds no
    // style goes on to Done.
    if (!pPool || !pFamily || nSlot < TX_SID_NEW_STYLE) return;
    const uint16_t nFamily = pFamily->GetValue();
    const auto* pNameItem = rRequest.GetArgOf<PlxStringItem>(nSlot);
    const String aName = pNameItem ? pNameItem->GetValue() : String();
    auto Find = [&] { return static_cast<TxStyleSheet*>(pPool->Find(aName, nFamily)); };
    // -1 means that there is no value to return. An int is needed because a mask can be 0xFFFF,
    // that is 65535, which must stay distinct from -1.
    int nResult = -1;
    switch (nSlot) {
    case TX_SID_NEW_STYLE:
    case TX_SID_EDIT_STYLE: {
        const bool bNew = nSlot == TX_SID_NEW_STYLE;
        // A new style enters the pool nameless before the dialog runs, since the dialog works on a
        // living style. After a cancel it must therefore be erased again, or a style without a
        // name would remain.
        TxStyleSheet* pStyle =
            bNew ? static_cast<TxStyleSheet*>(&pPool->Make(String(), nFamily, STYLE_MASK_USER | 0x7FFF)) : Find();
        if (!pStyle) break;
        if (EditStyle(rShell, *pStyle))
            nResult = pStyle->GetMask();
        else if (bNew)
            pPool->Erase(pStyle);
        break;
    }
    case TX_SID_DELETE_STYLE:
        nResult = DeleteStyle(rShell, Find());
        break;
    case TX_SID_APPLY_STYLE:
        if (TxStyleSheet* pStyle = Find()) {
            // In fill mode applying just changes the remembered name; no cell or page is touched
            // until ApplyFillStyle runs.
            if (IsFillMode())
                RememberedStyle() = aName;
            else if (nFamily == TX_STYLE_FAMILY_CELL) {
                rView.ApplyStyle(pStyle);
                InvalidateAttributes();
            } else {
                // Set before the breaks are updated, because those follow the page style the
                // document prints with.
                rDoc.SetPageStyle(aName);
                rShell.GetDocShell().SetDocumentModified(true);
                TxUpdatePageBreaks(rShell.GetDocShell());
                if (PlxApplication* pApp = PlxApplication::Get()) pApp->GetBindings().Invalidate(TX_SID_PAGE_STYLE);
            }
        }
        break;
    case TX_SID_STYLE_FILL_MODE:
        // Works as a switch: it turns the mode on only if it is off and the named style exists. In
        // the other cases it turns the mode off, which also resets the pointer.
        if (!IsFillMode() && Find()) {
            RememberedStyle() = aName;
            SetFillMode(rShell, true);
        } else {
            SetFillMode(rShell, false);
        }
        break;
    case TX_SID_NEW_STYLE_BY_EXAMPLE:
        // The example is taken from cell attributes, so a request for the page family changes
        // nothing, yet still counts as done.
        if (nFamily == TX_STYLE_FAMILY_CELL) StyleByExample(rShell, aName, false);
        break;
    case TX_SID_UPDATE_STYLE_BY_EXAMPLE:
        if (nFamily == TX_STYLE_FAMILY_CELL) StyleByExample(rShell, aName, true);
        break;
    default:
        return;
    }
    if (nResult >= 0) rRequest.SetReturnValue(PlxUInt16Item(nSlot, uint16_t(nResult)));
    rRequest.Done();
}

void TxGetStyleState(PlxItemSet& rSet, TxTabViewShell& rShell) {
    TxViewFunc& rView = *rShell.GetViewFunc();
    TxDocument& rDoc = rView.GetDocument();
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        switch (n) {
        case TX_SID_CELLFORMAT_STYLE: {
            const TxStyleSheet* p = rView.GetSelectionStyle();
            rSet.Put(PlxStyleItem(n, p ? p->GetName() : String(), TX_STYLE_FAMILY_CELL));
            break;
        }
        case TX_SID_PAGE_STYLE: {
            TxStyleSheetPool* pPool = rDoc.GetStyleSheetPool();
            // The document keeps its page style by name. If the pool has no page style of that
            // name, the state is an empty name.
            const bool bThere = pPool && pPool->Find(rDoc.GetPageStyle(), TX_STYLE_FAMILY_PAGE);
            rSet.Put(PlxStyleItem(n, bThere ? rDoc.GetPageStyle() : String(), TX_STYLE_FAMILY_PAGE));
            break;
        }
        case TX_SID_APPLY_STYLE:
        case TX_SID_STYLE_CATALOG:
            if (!rDoc.GetStyleSheetPool()) rSet.DisableItem(n);
            break;
        case TX_SID_STYLE_FILL_MODE:
            rSet.Put(PlxBoolItem(n, IsFillMode()));
            break;
        default:
            break;
        }
    }
}

namespace {

// Shows the catalogue again after each action until a style is applied or the dialog is closed.
// nFamily and aSelected carry the user's choice into the next round, and the names are collected
// anew each time because an action may have added, renamed or deleted a style.
void RunCatalog(PlxRequest& rRequest, TxTabViewShell& rShell) {
    TxDocument& rDoc = rShell.GetViewFunc()->GetDocument();
    TxStyleSheetPool* pPool = rDoc.GetStyleSheetPool();
    if (!pPool) return;
    uint16_t nFamily = TX_STYLE_FAMILY_CELL;
    String aSelected;
    for (;;) {
        std::vector<String> aNames;
        for (uint16_t i = 0; i < pPool->Count(); ++i)
            if (PlxStyleSheet* p = pPool->GetSheet(i); p && p->GetFamily() == nFamily) aNames.push_back(p->GetName());
        TxStyleCatalogDialog aDialog(rShell.GetDialogParent(), nFamily, aNames, aSelected);
        const int16_t nAnswer = aDialog.Execute();
        nFamily = aDialog.GetFamily();
        aSelected = aDialog.GetSelected();
        uint16_t nSlot = 0;
        switch (nAnswer) {
        case TX_STYLE_CATALOG_APPLY:
            nSlot = TX_SID_APPLY_STYLE;
            break;
        case TX_STYLE_CATALOG_NEW:
            nSlot = TX_SID_NEW_STYLE;
            break;
        case TX_STYLE_CATALOG_EDIT:
            nSlot = TX_SID_EDIT_STYLE;
            break;
        case TX_STYLE_CATALOG_DELETE:
            nSlot = TX_SID_DELETE_STYLE;
            break;
        case TX_STYLE_CATALOG_BY_EXAMPLE:
            nSlot = TX_SID_NEW_STYLE_BY_EXAMPLE;
            // The new name replaces the selection here, so it serves as the command's argument and
            // is also the selected entry in the next round.
            aSelected = aDialog.GetNewName();
            break;
        case TX_STYLE_CATALOG_FAMILY:
            // Goes on with the for loop, so the next dialog lists the styles of the newly chosen
            // family without a command being run.
            continue;
        default:
            return;
        }
        PlxItemSet aArgs(*rShell.GetPool(), TX_SID_NEW_STYLE, TX_SID_UPDATE_STYLE_BY_EXAMPLE);
        aArgs.Put(PlxUInt16Item(TX_SID_STYLE_FAMILY, nFamily));
        aArgs.Put(PlxStringItem(nSlot, aSelected));
        PlxRequest aRequest(nSlot, rRequest.GetCallMode(), &aArgs);
        TxExecuteStyleCommand(aRequest, rShell);
        // Applying closes the catalogue and completes the outer request. Closing the dialog
        // without applying leaves that request without Done, even if styles were made or changed
        // before.
        if (nSlot == TX_SID_APPLY_STYLE) {
            rRequest.Done();
            return;
        }
    }
}

}  // namespace

// The result tells whether fill mode is on, not whether a style was applied: with no pool, or with
// a remembered style that is gone, it is true and nothing changes. The family is not remembered,
// so the cell styles are searched first; a name found in both families is applied as a cell style.
bool TxTabViewShell::ApplyFillStyle() {
    if (!IsFillMode()) return false;
    TxDocument& rDoc = pFunc_->GetDocument();
    TxStyleSheetPool* pPool = rDoc.GetStyleSheetPool();
    if (!pPool) return true;
    if (auto* pStyle = static_cast<TxStyleSheet*>(pPool->Find(RememberedStyle(), TX_STYLE_FAMILY_CELL))) {
        pFunc_->ApplyStyle(pStyle);
        InvalidateAttributes();
    } else if (pPool->Find(RememberedStyle(), TX_STYLE_FAMILY_PAGE)) {
        rDoc.SetPageStyle(RememberedStyle());
        rDocShell_.SetDocumentModified(true);
        TxUpdatePageBreaks(rDocShell_);
    }
    return true;
}
