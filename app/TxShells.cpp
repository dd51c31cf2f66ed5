/*
 * Registers the command interfaces of the application's shells and connects their slots with the
 * functions that execute them or give their state. A shell's RegisterInterface builds an array of
 * function pairs, one for each function group, and passes it to TxRegisterInterface. That takes
 * the shell's table by its id, fills the slot and argument records, makes the interface and hands
 * it to the application. Afterwards the shells find their interface again by id, so registration
 * has to come before its first use.
 */
#include "app/TxShells.h"

#include <deque>
#include <iterator>
#include <memory>
#include <vector>

#include "app/TxDatabaseCommands.h"
#include "app/TxPivotCommands.h"
#include "app/TxEditShellCommands.h"
#include "app/TxDrawCommands.h"
#include "app/TxFormatCommands.h"
#include "app/TxObjectCommands.h"
#include "app/TxSlotMaps.h"
#include "plxapp/PlxApplication.h"
#include "plxcore/PlxItemSet.h"

namespace {

// The records and arguments of every registered interface; they live for the
// whole run, as the interfaces read them until the end.
struct FilledTables {
    // The interface is given the data pointers of both vectors, so they must not grow or shrink
    // once it is made.
    std::vector<PlxSlot> aSlots;
    std::vector<PlxFormalArg> aArgs;
};
std::deque<FilledTables>& Filled() {
    // Appending to a deque leaves references to its present elements valid, which a vector would
    // not promise; records handed out earlier stay in place when the next interface is added.
    static std::deque<FilledTables> a;
    return a;
}

// TXPARENT_NONE and unlisted values give null, an interface without a parent.
const PlxInterface* ParentOf(TxInterfaceParent e) {
    switch (e) {
    case TXPARENT_APPLICATION:
        return &PlxApplication::GetApplicationInterface();
    case TXPARENT_OBJECTSHELL:
        return &PlxApplication::GetObjectShellInterface();
    case TXPARENT_VIEWSHELL:
        return &PlxApplication::GetViewShellInterface();
    case TXPARENT_NONE:
        break;
    }
    return nullptr;
}

// Looks the interface up anew at each call; null while there is no application or the id is not
// registered.
const PlxInterface* Registered(uint16_t nId) {
    PlxApplication* p = PlxApplication::Get();
    return p ? p->GetInterfaceById(nId) : nullptr;
}

// Function groups whose commands are not built: all the same pair.
constexpr TxSlotFuncs NOT_AVAILABLE{TxExecNotAvailable, TxStateNotAvailable};

}  // namespace

void TxStateNotAvailable(PlxItemSet& rSet, PlxShell&) {
    PlxWhichIterator aIter(rSet);
    // The iterator gives 0 after the last id, which ends the loop; the ids met on the way are
    // disabled, so their commands cannot be chosen.
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) rSet.DisableItem(n);
}

// Does nothing and does not mark the request as done; it is the partner of TxStateNotAvailable,
// which disables the commands anyway.
void TxExecNotAvailable(PlxRequest&, PlxShell&) {}

// pFuncs is read during this call. The callers pass arrays from their own stack, so the filled
// slots must hold the function pointers themselves and not addresses inside the array.
void TxRegisterInterface(PlxApplication& rApp, uint16_t nInterfaceId, const TxSlotFuncs* pFuncs, size_t nFuncs,
                         void (*fnInit)(PlxInterface&)) {
    // A repeated registration ends before the records are filled, so the first interface and its
    // records remain as they are.
    if (rApp.GetInterfaceById(nInterfaceId)) return;
    const TxInterfaceTable* pTable = TxGetInterfaceTable(nInterfaceId);
    if (!pTable) return;
    FilledTables& r = Filled().emplace_back();
    // The order of pFuncs is part of the contract: the table refers to a function group by its
    // position in the array, and nFuncs says how many there are.
    r.aSlots = TxFillSlots(*pTable, pFuncs, nFuncs);
    r.aArgs = TxFillArgs(*pTable);
    auto pInterface = std::make_unique<PlxInterface>(
        pTable->pName, pTable->nResId, pTable->nInterfaceId, ParentOf(pTable->eParent), pTable->pHeader,
        r.aSlots.data(), uint16_t(r.aSlots.size()), r.aArgs.data(), uint16_t(r.aArgs.size()));
    // Taken before the move, since pInterface is null afterwards; the object itself stays where it
    // is and belongs to the application from then on.
    PlxInterface& rInterface = *pInterface;
    rApp.RegisterInterface(std::move(pInterface));
    // Bars, menus and child windows are added before Init, so that Init finds the interface
    // complete. A null fnInit skips that step.
    if (fnInit) fnInit(rInterface);
    rInterface.Init();
}

// Gives a shell class its type information and its way to the registered interface. The virtual
// GetInterface goes through the static function, so an object and its class give the same answer,
// which is null until RegisterInterface has run.
#define TX_IMPLEMENT_SHELL_MEMBERS(Class, Base, Id)                            \
    PLX_IMPL_TYPEINFO(Class, Base)                                             \
    uint16_t Class::GetInterfaceId() { return Id; }                            \
    const PlxInterface* Class::GetStaticInterface() { return Registered(Id); } \
    const PlxInterface* Class::GetInterface() const { return GetStaticInterface(); }

TX_IMPLEMENT_SHELL_MEMBERS(TxTabViewShell, PlxShell, TXIF_TABVIEWSHELL)
TX_IMPLEMENT_SHELL_MEMBERS(TxTabPopShell, PlxShell, TXIF_TABPOPSHELL)
TX_IMPLEMENT_SHELL_MEMBERS(TxEditShell, PlxShell, TXIF_EDITSHELL)
TX_IMPLEMENT_SHELL_MEMBERS(TxDrawShell, PlxShell, TXIF_DRAWSHELL)
TX_IMPLEMENT_SHELL_MEMBERS(TxDrawTextObjectBar, PlxShell, TXIF_DRAWTEXTOBJECTBAR)
TX_IMPLEMENT_SHELL_MEMBERS(TxPreviewShell, PlxShell, TXIF_PREVIEWSHELL)
TX_IMPLEMENT_SHELL_MEMBERS(TxPivotShell, PlxShell, TXIF_PIVOTSHELL)

#undef TX_IMPLEMENT_SHELL_MEMBERS

// ---- the table view shell: nine function groups
void TxTabViewShell::RegisterInterface(PlxApplication& rApp) {
    TxSlotFuncs aFuncs[TABVIEW_FUNC_COUNT];
    // Starts the groups with the not-available pair, so that one without functions of its own
    // below still has two valid pointers and shows its commands as disabled.
    for (TxSlotFuncs& r : aFuncs) r = NOT_AVAILABLE;
    // The lambdas capture nothing and so convert to plain function pointers, which is what the
    // slots store. The cast to TxTabViewShell is unchecked; it holds because this interface is
    // registered for that shell class. The empty state function disables nothing, so the cursor
    // commands stay available.
    aFuncs[TABVIEW_CURSOR] = {
        [](PlxRequest& rReq, PlxShell& rShell) { static_cast<TxTabViewShell&>(rShell).ExecuteCursor(rReq); },
        [](PlxItemSet&, PlxShell&) {}};
    // The commands this program does not offer stay enabled and say so when
    // chosen.
    aFuncs[TABVIEW_NOTAVAIL] = {
        [](PlxRequest& rReq, PlxShell& rShell) { static_cast<TxTabViewShell&>(rShell).ExecuteNotAvailable(rReq); },
        [](PlxItemSet&, PlxShell&) {}};
    // Here both halves go to methods of the shell, so the state can disable single commands,
    // unlike in the two groups above.
    aFuncs[TABVIEW_CELL] = {
        [](PlxRequest& rReq, PlxShell& rShell) { static_cast<TxTabViewShell&>(rShell).ExecuteCell(rReq); },
        [](PlxItemSet& rSet, PlxShell& rShell) { static_cast<TxTabViewShell&>(rShell).GetStateCell(rSet); }};
    // The database commands (app/TxDatabaseCommands.cpp).
    aFuncs[TABVIEW_DATABASE] = {
        [](PlxRequest& rReq, PlxShell& rShell) {
            auto& r = static_cast<TxTabViewShell&>(rShell);
            // Without a view function object the command does nothing, and the state function
            // below likewise leaves the set untouched.
            if (TxViewFunc* p = r.GetViewFunc()) TxExecuteDatabaseCommand(rReq, *p, r.GetDialogParent());
        },
        [](PlxItemSet& rSet, PlxShell& rShell) {
            if (TxViewFunc* p = static_cast<TxTabViewShell&>(rShell).GetViewFunc()) TxGetDatabaseCommandState(rSet, *p);
        }};
    // The attribute and toggle groups (app/TxFormatCommands.cpp).
    aFuncs[TABVIEW_ATTR] = {
        [](PlxRequest& rReq, PlxShell& rShell) { TxExecuteAttrCommand(rReq, static_cast<TxTabViewShell&>(rShell)); },
        [](PlxItemSet& rSet, PlxShell& rShell) { TxGetAttrState(rSet, static_cast<TxTabViewShell&>(rShell)); }};
    // A group separate from the attributes, with a state function of its own; both get the shell
    // itself and not just its view.
    aFuncs[TABVIEW_TOGGLE] = {
        [](PlxRequest& rReq, PlxShell& rShell) { TxExecuteToggleCommand(rReq, static_cast<TxTabViewShell&>(rShell)); },
        [](PlxItemSet& rSet, PlxShell& rShell) { TxGetToggleState(rSet, static_cast<TxTabViewShell&>(rShell)); }};
    aFuncs[TABVIEW_STYLE] = {
        [](PlxRequest& rReq, PlxShell& rShell) { TxExecuteStyleCommand(rReq, static_cast<TxTabViewShell&>(rShell)); },
        [](PlxItemSet& rSet, PlxShell& rShell) { TxGetStyleState(rSet, static_cast<TxTabViewShell&>(rShell)); }};
    // Choosing the drawing tools (app/TxDrawCommands.cpp).
    aFuncs[TABVIEW_DRAW] = {
        [](PlxRequest& rReq, PlxShell& rShell) { static_cast<TxTabViewShell&>(rShell).ExecuteDraw(rReq); },
        [](PlxItemSet& rSet, PlxShell& rShell) { static_cast<TxTabViewShell&>(rShell).GetDrawState(rSet); }};
    // Pictures, charts and objects at the cursor (app/TxObjectCommands.cpp).
    aFuncs[TABVIEW_OBJECT] = {
        [](PlxRequest& rReq, PlxShell& rShell) { TxExecuteObjectCommand(rReq, static_cast<TxTabViewShell&>(rShell)); },
        [](PlxItemSet& rSet, PlxShell& rShell) { TxGetObjectCommandState(rSet, static_cast<TxTabViewShell&>(rShell)); }};
    TxRegisterInterface(rApp, TXIF_TABVIEWSHELL, aFuncs, std::size(aFuncs), InitInterface);
}
// Called by TxRegisterInterface before Init. The numbers are resource and slot ids and must match
// the resources of the program; the first argument of an object bar is its position.
void TxTabViewShell::InitInterface(PlxInterface& r) {
    r.RegisterObjectBar(1, 25001);
    r.RegisterChildWindow(20100, 363);  // the input line
    r.RegisterChildWindow(0, 0);        // the framework's own child window
    r.RegisterPopupMenu(25003);
    r.RegisterSlotResource(5780, 25017);
    // The tool box at the bottom with the pop-ups of drawing and scenarios.
    r.RegisterObjectBar(2, 25002);
}

// ---- the table tab pop-up shell: one empty record that does nothing
namespace {
// Unlike the not-available pair, these leave the state set alone: a command using them is not
// disabled, it just has no effect.
void ExecNothing(PlxRequest&, PlxShell&) {}
void StateNothing(PlxItemSet&, PlxShell&) {}
}  // namespace
void TxTabPopShell::RegisterInterface(PlxApplication& rApp) {
    // The array has a single group, so the table of this shell may refer to position 0 and no
    // other.
    const TxSlotFuncs aFuncs[] = {{ExecNothing, StateNothing}};
    TxRegisterInterface(rApp, TXIF_TABPOPSHELL, aFuncs, std::size(aFuncs), InitInterface);
}
void TxTabPopShell::InitInterface(PlxInterface& r) { r.RegisterPopupMenu(20345); }

void TxEditShell::RegisterInterface(PlxApplication& rApp) {
    // The edit text's commands (app/TxEditShellCommands.cpp).
    const TxSlotFuncs aFuncs[] = {{TxExecuteEditShell, StateNothing}, {TxExecuteEditAttr, TxGetEditAttrState}};
    TxRegisterInterface(rApp, TXIF_EDITSHELL, aFuncs, std::size(aFuncs), InitInterface);
}
void TxEditShell::InitInterface(PlxInterface&) {}

void TxDrawShell::RegisterInterface(PlxApplication& rApp) {
    // Both groups share one pair, which therefore has to tell the commands apart by their slot.
    const TxSlotFuncs aFuncs[] = {{TxExecuteDrawShell, TxGetDrawShellState}, {TxExecuteDrawShell, TxGetDrawShellState}};
    TxRegisterInterface(rApp, TXIF_DRAWSHELL, aFuncs, std::size(aFuncs), InitInterface);
}
void TxDrawShell::InitInterface(PlxInterface& r) {
    r.RegisterObjectBar(1, 20436);
    r.RegisterPopupMenu(25004);
    r.RegisterSlotResource(5780, 25018);
}

void TxDrawTextObjectBar::RegisterInterface(PlxApplication& rApp) {
    // The first group has no effect here; the text commands of drawing objects are in the second.
    const TxSlotFuncs aFuncs[] = {{ExecNothing, StateNothing}, {TxExecuteDrawText, TxGetDrawTextState}};
    TxRegisterInterface(rApp, TXIF_DRAWTEXTOBJECTBAR, aFuncs, std::size(aFuncs), InitInterface);
}
void TxDrawTextObjectBar::InitInterface(PlxInterface& r) {
    // The object bar is its own, while the pop-up menu and the slot resource are those of
    // TxDrawShell, so a change of these ids concerns both shells.
    r.RegisterObjectBar(1, 25005);
    r.RegisterPopupMenu(25004);
    r.RegisterSlotResource(5780, 25018);
}

void TxPreviewShell::RegisterInterface(PlxApplication& rApp) {
    // The commands of this one group are shown disabled, as its state function disables the ids it
    // is asked for.
    const TxSlotFuncs aFuncs[] = {NOT_AVAILABLE};
    TxRegisterInterface(rApp, TXIF_PREVIEWSHELL, aFuncs, std::size(aFuncs), InitInterface);
}
void TxPreviewShell::InitInterface(PlxInterface&) {}

void TxPivotShell::RegisterInterface(PlxApplication& rApp) {
    // Aktualisieren and Löschen act on the view shell's view; other slots do
    // nothing, and the request is not reported done.
    const TxSlotFuncs aFuncs[] = {{[](PlxRequest& rReq, PlxShell&) {
                                       const uint16_t n = rReq.GetSlot();
                                       // Filtered here, before the view is looked up, so other
                                       // slots of the group end without touching the request.
                                       if (n != TX_SID_RECALC_PIVOT && n != TX_SID_DELETE_PIVOT) return;
                                       // The pivot shell has no view of its own, so the
                                       // application's current view shell is asked. dynamic_cast
                                       // gives null for none or for one of another class, and the
                                       // command then does nothing.
                                       auto* pShell = dynamic_cast<TxTabViewShell*>(PlxApplication::Get()->GetViewShell());
                                       if (TxViewFunc* p = pShell ? pShell->GetViewFunc() : nullptr)
                                           TxExecutePivotCommand(rReq, *p, pShell->GetDialogParent());
                                   },
                                   StateNothing}};
    TxRegisterInterface(rApp, TXIF_PIVOTSHELL, aFuncs, std::size(aFuncs), InitInterface);
}
// The pop-up menu is the one thing this shell adds; it registers no object bar.
void TxPivotShell::InitInterface(PlxInterface& r) { r.RegisterPopupMenu(25021); }
