/*
 * Runs a windowed program from start to end: it builds the frame with its menus, tool bars and
 * status bar, ties their slots to shell states, and enters the message loop. A command comes in
 * through ExecuteSlot or a context menu, goes to the dispatcher's stack of shells, and is followed
 * by an invalidation of the bindings, so new states flow back through FrameState and StatusState.
 * The application lies at the bottom of that stack; the document shell, view shell and sub-shell
 * go above it, and the tool bars follow them. StartFrame has to run before anything can be shown,
 * and EndFrame unbinds the state clients before it destroys them.
 */
#include "plxapp/PlxApplication.h"

#include <algorithm>
#include <map>

#include "obgui/Application.h"
#include "obgui/PopupMenu.h"
#include "obgui/StatusBar.h"
#include "obgui/Timer.h"
#include "plxapp/PlxProgress.h"
#include "plxapp/PlxUndoManager.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/Date.h"
#include "rtools/LocaleSettings.h"
#include "rtools/ResourceManager.h"

namespace {

// Not an owner. The constructor sets it, and the destructor clears it only while it still points
// at the dying object.
PlxApplication* pTheApp = nullptr;

// The cast relies on the handler being reached through the application's own slot table, the only
// one that lists it. The request is marked done before Quit runs, so a refusal by QueryExit does
// not show in the request.
void ExecQuit(PlxRequest& rReq, PlxShell& rShell) {
    rReq.Done();
    static_cast<PlxApplication&>(rShell).Quit();
}

void ExecStartupDone(PlxRequest& rReq, PlxShell& rShell) {
    rReq.Done();
    static_cast<PlxApplication&>(rShell).OnStartupDone();
}

// Puts no item and disables nothing, for commands that have no state to report.
void StateNothing(PlxItemSet&, PlxShell&) {}

// Undo, Redo and Repeat act on the undo manager of the document the user
// works on (PlxApplication::GetCurrentUndoManager).
void ExecUndo(PlxRequest& rReq, PlxShell& rShell) {
    // Has to come before the manager is looked up: ending an edit in place can add the very step
    // that Undo should take back.
    static_cast<PlxApplication&>(rShell).EndOpenEditing();
    PlxUndoManager* pManager = static_cast<PlxApplication&>(rShell).GetCurrentUndoManager();
    if (!pManager) return;
    bool bDone = false;
    switch (rReq.GetSlot()) {
    case PLX_SID_UNDO:
        bDone = pManager->Undo();
        break;
    case PLX_SID_REDO:
        bDone = pManager->Redo();
        break;
    case PLX_SID_REPEAT:
        bDone = pManager->Repeat();
        break;
    default:
        break;
    }
    // A missing manager or a call that returns false leaves the request not done.
    if (bDone) rReq.Done();
}

// The state names the action that would run: the framework's text for the
// command (string resource of the slot's id, "Rückgängig: ") and the
// action's comment. Nothing to run disables the slot.
void StateUndo(PlxItemSet& rSet, PlxShell& rShell) {
    PlxUndoManager* pManager = static_cast<PlxApplication&>(rShell).GetCurrentUndoManager();
    // The set may ask for just some of the three slots, so only the ids it holds are answered; id
    // 0 ends the walk.
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        if (n != PLX_SID_UNDO && n != PLX_SID_REDO && n != PLX_SID_REPEAT) continue;
        // The null test stands first, so a missing manager counts as nothing to run, and the code
        // after the disable branch can use pManager freely.
        const bool bCan = pManager && (n == PLX_SID_UNDO   ? pManager->GetUndoActionCount() > 0
                                       : n == PLX_SID_REDO ? pManager->GetRedoActionCount() > 0
                                                           : pManager->CanRepeat());
        if (!bCan) {
            rSet.DisableItem(n);
            continue;
        }
        String aText = PlxApplication::GetUndoCommandText(n);
        aText += n == PLX_SID_UNDO   ? pManager->GetUndoActionComment()
                 : n == PLX_SID_REDO ? pManager->GetRedoActionComment()
                                     : pManager->GetRepeatActionComment();
        rSet.Put(PlxStringItem(n, aText));
    }
}

// The clock fields of the status bar: the time with seconds, the date.
void StateClock(PlxItemSet& rSet, PlxShell&) {
    // Both fields share this function, so each one is formatted only if the set asks for it.
    const LocaleSettings aLocale;
    if (rSet.IsInRange(PLX_SID_STATUS_TIME))
        rSet.Put(PlxStringItem(PLX_SID_STATUS_TIME, aLocale.GetTime(Time(), true, false)));
    if (rSet.IsInRange(PLX_SID_STATUS_DATE)) rSet.Put(PlxStringItem(PLX_SID_STATUS_DATE, aLocale.GetDate(Date())));
}

// Each row ties a slot id to its execute and state functions. The two clock fields have no execute
// function because they only display; the undo rows share one pair of functions that branches on
// the slot id.
const PlxSlot aAppSlots[] = {
    {PLX_SID_QUITAPP, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecQuit, StateNothing, nullptr, "Quit", 0, 0},
    {PLX_SID_STARTUP_DONE, 0x7FBC, 0x4411, PLX_NO_MASTER, 0, ExecStartupDone, StateNothing, nullptr, "StartupDone", 0,
     0},
    {PLX_SID_STATUS_TIME, 0x7FC0, 0x1411, PLX_NO_MASTER, 0, nullptr, StateClock, nullptr, "StatusTime", 0, 0},
    {PLX_SID_STATUS_DATE, 0x7FC0, 0x1411, PLX_NO_MASTER, 0, nullptr, StateClock, nullptr, "StatusDate", 0, 0},
    {PLX_SID_UNDO, 0x7FBC, 0x4411, PLX_NO_MASTER, 0, ExecUndo, StateUndo, nullptr, "Undo", 0, 0},
    {PLX_SID_REDO, 0x7FBC, 0x4411, PLX_NO_MASTER, 0, ExecUndo, StateUndo, nullptr, "Redo", 0, 0},
    {PLX_SID_REPEAT, 0x7FBC, 0x4411, PLX_NO_MASTER, 0, ExecUndo, StateUndo, nullptr, "Repeat", 0, 0},
};

// The document and view commands of the framework are served by the
// program's shells (they name these interfaces as parents); the framework's
// own tables are empty.
const PlxSlot aNoSlots[] = {{}};

// Hands the reference back so that Init can run inside the initializer of a function-local static,
// which C++ executes exactly once, on the first call.
PlxInterface& MakeInit(PlxInterface& r) {
    r.Init();
    return r;
}

}  // namespace

namespace {

// What a menu entry of the slot shows for its state; the frame's menus and
// the context menus read it alike. Only the undo entries take their text
// from the state: they name the action they would run.
PopupSlotState MenuState(uint16_t nSlot, const PlxStateAnswer& r) {
    PopupSlotState a;
    a.bEnabled = r.IsEnabled();
    // Only a bool item makes an entry checkable. A slot with a string item or no item at all stays
    // without a check mark, whatever IsChecked would say.
    a.bCheckable = r.pItem && r.pItem->IsA(PlxBoolItem::StaticType());
    a.bChecked = a.bCheckable && r.IsChecked();
    if ((nSlot == PLX_SID_UNDO || nSlot == PLX_SID_REDO || nSlot == PLX_SID_REPEAT) && r.pItem &&
        r.pItem->IsA(PlxStringItem::StaticType()))
        a.aText = static_cast<const PlxStringItem&>(*r.pItem).GetValue();
    return a;
}

}  // namespace

// Shows each bound slot's state in the frame.
class PlxApplication::FrameState final : public PlxStateClient {
public:
    explicit FrameState(FrameWindow& rFrame) : rFrame_(rFrame) {}
    void StateChanged(uint16_t nSlot, const PlxStateAnswer& r) override {
        const PopupSlotState a = MenuState(nSlot, r);
        rFrame_.SetSlotEnabled(nSlot, a.bEnabled);
        // The mark is touched only for bool states; for other items the frame keeps what it had.
        if (a.bCheckable) rFrame_.SetSlotChecked(nSlot, a.bChecked);
        if (nSlot == PLX_SID_UNDO || nSlot == PLX_SID_REDO || nSlot == PLX_SID_REPEAT)
            rFrame_.SetSlotText(nSlot, a.aText);
    }

private:
    // Not owned. EndFrame destroys this client before the frame.
    FrameWindow& rFrame_;
};

// Shows the text items of the status-bar fields.
class PlxApplication::StatusState final : public PlxStateClient {
public:
    explicit StatusState(StatusBar& rBar) : rBar_(rBar) {}
    void StateChanged(uint16_t nSlot, const PlxStateAnswer& r) override {
        // Starts empty, so a state without an item, or with an item of another type, blanks the
        // field instead of leaving old text in it.
        String aText;
        if (r.pItem && r.pItem->IsA(PlxStringItem::StaticType()))
            aText = static_cast<const PlxStringItem&>(*r.pItem).GetValue();
        else if (r.pItem && r.pItem->IsA(PlxUInt16Item::StaticType()))
            aText = r.pItem->GetValueText();
        rBar_.SetItemText(nSlot, aText);
    }

private:
    StatusBar& rBar_;
};

// Passes the progress of long operations on to the status bar. StartFrame registers it with
// PlxProgress, and EndFrame takes it out again before deleting it.
class PlxApplication::StatusProgress final : public PlxProgressDisplay {
public:
    explicit StatusProgress(StatusBar& rBar) : rBar_(rBar) {}
    void Start(const String& rText) override { rBar_.StartProgressMode(rText); }
    void Show(uint16_t nPercent) override { rBar_.SetProgressValue(nPercent); }
    void Stop() override { rBar_.EndProgressMode(); }

private:
    StatusBar& rBar_;
};

PLX_IMPL_TYPEINFO(PlxApplication, PlxShell)

PlxApplication::PlxApplication(const String& rProductName) : aProduct_(rProductName), aBindings_(aDispatcher_) {
    pTheApp = this;
    // Pushed before any other shell, so the application stays at the bottom and the shells of the
    // active view come before it.
    aDispatcher_.Push(*this);
    // Message boxes without a title of their own name the product.
    Application::SetDisplayName(rProductName);
}

// Covers callers that used StartFrame without EndFrame; after a normal RunLoop the frame is
// already gone and EndFrame returns early.
PlxApplication::~PlxApplication() {
    EndFrame();
    if (pTheApp == this) pTheApp = nullptr;
}

PlxApplication* PlxApplication::Get() { return pTheApp; }

const PlxInterface& PlxApplication::GetApplicationInterface() {
    static PlxInterface aInterface("PlxApplication", 0, PLX_INTERFACE_APPLICATION, nullptr, nullptr, aAppSlots,
                                   uint16_t(std::size(aAppSlots)));
    static PlxInterface& r = MakeInit(aInterface);
    return r;
}

// Serves as a parent in the interface chain and carries no slots: the count passed is 0, although
// aNoSlots holds one empty element because C++ has no arrays of length zero.
const PlxInterface& PlxApplication::GetObjectShellInterface() {
    static PlxInterface aInterface("PlxObjectShell", 0, PLX_INTERFACE_OBJECTSHELL, nullptr, nullptr, aNoSlots, 0);
    static PlxInterface& r = MakeInit(aInterface);
    return r;
}

const PlxInterface& PlxApplication::GetViewShellInterface() {
    static PlxInterface aInterface("PlxViewShell", 0, PLX_INTERFACE_VIEWSHELL, nullptr, nullptr, aNoSlots, 0);
    static PlxInterface& r = MakeInit(aInterface);
    return r;
}

const PlxInterface* PlxApplication::GetInterface() const { return &GetApplicationInterface(); }

int PlxApplication::Main(int argc, char** argv) { return RunLoop(argc, argv); }

// Index 0 is the top of the stack, so the shell nearest to the user wins. The application itself
// is skipped, and null makes StateUndo disable all three slots.
PlxUndoManager* PlxApplication::GetCurrentUndoManager() {
    for (uint16_t i = 0; i < aDispatcher_.GetShellCount(); ++i) {
        PlxShell* p = aDispatcher_.GetShell(i);
        if (p == this) continue;
        if (PlxUndoManager* pManager = p->GetUndoManager()) return pManager;
    }
    return nullptr;
}

// Without a resource manager or a string for the slot, the menu entry consists of the action's
// comment alone.
String PlxApplication::GetUndoCommandText(uint16_t nSlot) {
    const ResourceManager* pRes = Application::GetResManager();
    if (pRes && pRes->HasString(nSlot)) return pRes->GetString(nSlot);
    return String();
}
void PlxApplication::Init() {}
void PlxApplication::Exit() {}
void PlxApplication::Started() {}
void PlxApplication::OnStartupDone() {}
bool PlxApplication::QueryExit() { return true; }

// The arguments are stored before Init so that it can read them. If the frame cannot start,
// Started and the loop are skipped and the code is 1, but Exit and EndFrame still run. Exit comes
// before EndFrame, so it still finds the frame.
int PlxApplication::RunLoop(int argc, char** argv) {
    nArgc_ = argc;
    ppArgv_ = argv;
    Init();
    int nCode = 0;
    if (StartFrame()) {
        Started();
        nCode = Application::Execute();
    } else {
        nCode = 1;
    }
    Exit();
    EndFrame();
    return nCode;
}

std::unique_ptr<ResourceManager> PlxApplication::CreateResManager(const String& rPrefix) {
    // The compiled resources are registered under the module's name; the
    // prefix names the program whose table that is.
    auto p = std::make_unique<ResourceManager>(rPrefix);
    // When nothing is registered under the prefix, the application's own name is tried instead;
    // the result of that second attempt is not checked here.
    if (!p->IsAvailable()) p = std::make_unique<ResourceManager>(Application::GetAppName());
    return p;
}

bool PlxApplication::StartFrame() {
    // A second call keeps the existing frame and reports success.
    if (pFrame_) return true;
    if (!Application::IsInitialized() && !Application::Init()) return false;
    const ResourceManager* pRes = Application::GetResManager();
    if (!pRes) {
        // Kept as a member because AddObjectBars, ShowObjectBars and ExecutePopup fall back on it
        // later.
        pFrameResources_ = std::make_unique<ResourceManager>(Application::GetAppName());
        pRes = pFrameResources_.get();
    }
    pFrame_ = std::make_unique<FrameWindow>(this);
    pFrame_->SetText(aProduct_);
    pFrame_->SetAccelerators(*pRes, PLX_RID_ACCELERATORS);
    pFrame_->SetMenuBar(*pRes, PLX_RID_MENUBAR);
    // Goes from the bottom of the stack to the top, so the application's bars are added first. The
    // test comes before the decrement, which keeps the unsigned index from wrapping: with 3 shells
    // it visits 2, 1, 0.
    for (uint16_t i = aDispatcher_.GetShellCount(); i-- > 0;) {
        const PlxInterface* pInterface = aDispatcher_.GetShell(i)->GetInterface();
        for (const PlxInterface* p = pInterface; p; p = p->GetParent())
            for (const PlxInterfaceResource& r : p->GetResources())
                if (r.eKind == PlxInterfaceResource::OBJECT_BAR) pFrame_->AddToolBox(*pRes, r.nId, r.nPosition);
    }
    Application::SetAppWindow(pFrame_.get());
    pStatusBar_ = CreateStatusBar(pFrame_.get());
    pFrameState_ = std::make_unique<FrameState>(*pFrame_);
    // Comes after the menu and tool bars are loaded, since the frame can only list the slots of
    // what it already holds. Bars added later are bound where they are added.
    for (uint16_t n : pFrame_->GetBoundSlots()) aBindings_.Bind(n, *pFrameState_);
    if (pStatusBar_) {
        pStatusState_ = std::make_unique<StatusState>(*pStatusBar_);
        // The id of a status-bar field is also the slot whose state it shows.
        for (uint16_t i = 0; i < pStatusBar_->GetItemCount(); ++i)
            aBindings_.Bind(pStatusBar_->GetItemId(i), *pStatusState_);
        pProgress_ = std::make_unique<StatusProgress>(*pStatusBar_);
        PlxProgress::SetDisplay(pProgress_.get());
        // The clock fields are asked again every second.
        pClock_ = std::make_unique<Timer>();
        pClock_->SetTimeout(1000);
        pClock_->SetTimeoutHdl([this](Timer& r) {
            aBindings_.Invalidate(PLX_SID_STATUS_TIME);
            aBindings_.Invalidate(PLX_SID_STATUS_DATE);
            // The handler starts the timer again itself for the next second.
            r.Start();
        });
        pClock_->Start();
    }
    // States are fetched before the window shows, so it does not first appear with outdated ones.
    aBindings_.Update();
    pFrame_->Show();
    return true;
}

void PlxApplication::EndFrame() {
    // Also run by the destructor, which for the program's static object runs
    // after the GUI library's own statics are gone: nothing to do then.
    ClosePopupWindow();
    // Follows the closing of the pop-up, which one of these controllers made, and stands before
    // the frame test, so the controllers go even when there is no frame.
    aToolBoxControls_.clear();
    if (!pFrame_) return;
    // The timer's handler uses the bindings, so it stops first. After it, each client is detached
    // from PlxProgress or the bindings before it is deleted, because those would otherwise keep
    // pointing at it; the bar and the frame that the clients refer to go last.
    pClock_.reset();
    if (pProgress_) PlxProgress::SetDisplay(nullptr);
    pProgress_.reset();
    if (pStatusState_) aBindings_.Unbind(*pStatusState_);
    if (pFrameState_) aBindings_.Unbind(*pFrameState_);
    pStatusState_.reset();
    pFrameState_.reset();
    pStatusBar_.reset();
    if (Application::GetAppWindow() == pFrame_.get()) Application::SetAppWindow(nullptr);
    pFrame_.reset();
}

// Returns false if QueryExit refuses or a quit is already running. The flag covers hiding the
// frame and ending the loop, so a close request arriving in between neither asks again nor starts
// a second quit. It is reset afterwards so that a later frame can be closed too. The frame is only
// hidden here; EndFrame destroys it.
bool PlxApplication::Quit() {
    if (bQuitting_) return false;
    if (!QueryExit()) return false;
    bQuitting_ = true;
    if (pFrame_) pFrame_->Hide();
    Application::Quit(0);
    bQuitting_ = false;
    return true;
}

std::unique_ptr<StatusBar> PlxApplication::CreateStatusBar(Window*) { return nullptr; }

// The first registration of an id wins; a later interface with the same id is destroyed on return.
// The order is kept separately because the map sorts by id, and FindToolBoxController searches in
// order of registration.
void PlxApplication::RegisterInterface(std::unique_ptr<PlxInterface> pInterface) {
    if (!pInterface) return;
    const uint16_t nId = pInterface->GetInterfaceId();
    if (aInterfaces_.count(nId)) return;  // registered once
    aInterfaceOrder_.push_back(nId);
    aInterfaces_.emplace(nId, std::move(pInterface));
}

const PlxInterface* PlxApplication::GetInterfaceById(uint16_t nId) const {
    auto it = aInterfaces_.find(nId);
    return it == aInterfaces_.end() ? nullptr : it->second.get();
}

void PlxApplication::RegisterFactory(std::unique_ptr<PlxObjectFactory> pFactory) {
    if (pFactory) aFactories_.push_back(std::move(pFactory));
}

// Names are not checked for duplicates on registration, so the factory registered first answers.
const PlxObjectFactory* PlxApplication::GetFactory(const String& rName) const {
    for (const auto& p : aFactories_)
        if (p->GetName() == rName) return p.get();
    return nullptr;
}

const PlxObjectFactory* PlxApplication::GetFactory(uint16_t nPos) const {
    return nPos < aFactories_.size() ? aFactories_[nPos].get() : nullptr;
}

const PlxFilter* PlxApplication::GetFilter(const String& rName) const {
    for (const auto& p : aFactories_)
        if (const PlxFilter* pFilter = p->GetFilter(rName)) return pFilter;
    return nullptr;
}

// Takes the old shells off from the top down, then pushes the document shell before the view shell
// so that it ends up right beneath it: view, document, application. Without a view shell the
// document shell is ignored as well. All states are invalidated because any slot may now be served
// by a different shell.
void PlxApplication::SetViewShell(PlxShell* pShell, PlxShell* pObjectShell) {
    if (pSubShell_) aDispatcher_.Remove(*pSubShell_);
    if (pViewShell_) aDispatcher_.Remove(*pViewShell_);
    if (pObjectShell_) aDispatcher_.Remove(*pObjectShell_);
    pSubShell_ = nullptr;
    pViewShell_ = pShell;
    pObjectShell_ = pShell ? pObjectShell : nullptr;
    if (pObjectShell_) aDispatcher_.Push(*pObjectShell_);
    if (pShell) aDispatcher_.Push(*pShell);
    if (pShell) AddObjectBars(*pShell);
    ShowObjectBars();
    aBindings_.InvalidateAll();
}

void PlxApplication::AddObjectBars(const PlxShell& rShell) {
    // Before StartFrame there is nothing to add to; StartFrame later collects the bars of all
    // shells then on the dispatcher.
    if (!pFrame_ || !pFrameState_) return;
    const ResourceManager* pRes = Application::GetResManager();
    if (!pRes) pRes = pFrameResources_.get();
    if (!pRes) return;
    bool bAdded = false;
    for (const PlxInterface* p = rShell.GetInterface(); p; p = p->GetParent())
        for (const PlxInterfaceResource& r : p->GetResources())
            if (r.eKind == PlxInterfaceResource::OBJECT_BAR && !pFrame_->HasToolBox(r.nId))
                bAdded |= pFrame_->AddToolBox(*pRes, r.nId, r.nPosition);
    if (!bAdded) return;
    // New bars often repeat slots that a menu already has, so only the slots not yet bound are
    // added.
    for (uint16_t n : pFrame_->GetBoundSlots())
        if (!aBindings_.IsBound(n)) aBindings_.Bind(n, *pFrameState_);
}

void PlxApplication::ShowObjectBars() {
    if (!pFrame_ || !pFrameState_) return;
    // The view shell's bars by position.
    std::map<uint16_t, uint16_t> aViewBars;
    // The walk runs from the shell's own interface to its parents, and emplace keeps the first
    // entry, so a shell's own bar beats a parent's bar at the same position.
    if (pViewShell_)
        for (const PlxInterface* p = pViewShell_->GetInterface(); p; p = p->GetParent())
            for (const PlxInterfaceResource& r : p->GetResources())
                if (r.eKind == PlxInterfaceResource::OBJECT_BAR) aViewBars.emplace(r.nPosition, r.nId);
    std::vector<const PlxInterfaceResource*> aSubBars;
    // Only the sub-shell's own interface is read, not its parents. Without a sub-shell the list
    // stays empty, which brings back all the view's bars and hides all the sub-shells' bars.
    if (const PlxInterface* pSub = pSubShell_ ? pSubShell_->GetInterface() : nullptr)
        for (const PlxInterfaceResource& r : pSub->GetResources())
            if (r.eKind == PlxInterfaceResource::OBJECT_BAR) aSubBars.push_back(&r);
    const auto shown = [&aSubBars](uint16_t nId) {
        return std::any_of(aSubBars.begin(), aSubBars.end(), [nId](const auto* p) { return p->nId == nId; });
    };
    // Bars change places within their rows, so the window below keeps its
    // place while the marks change under the mouse: the new bars first,
    // then the old ones go.
    const ResourceManager* pRes = Application::GetResManager();
    if (!pRes) pRes = pFrameResources_.get();
    bool bAdded = false;
    std::vector<uint16_t> aTaken;
    for (const PlxInterfaceResource* r : aSubBars) {
        // For example, with view bar 10 and sub-shell bar 20 both at position 1, bar 20 is added
        // with 10 as its reference bar and shown, position 1 counts as taken, and the last loop
        // hides 10.
        const auto it = aViewBars.find(r->nPosition);
        if (!pFrame_->HasToolBox(r->nId)) {
            // A bar that cannot be added skips the rest, so its position is not taken and the
            // view's bar there stays visible.
            if (!pRes || !pFrame_->AddToolBox(*pRes, r->nId, r->nPosition, it != aViewBars.end() ? it->second : 0))
                continue;
            aSubShellBars_.push_back(r->nId);
            bAdded = true;
        }
        pFrame_->ShowToolBox(r->nId, true);
        aTaken.push_back(r->nPosition);
    }
    for (const auto& [nPosition, nId] : aViewBars)
        if (std::find(aTaken.begin(), aTaken.end(), nPosition) == aTaken.end()) pFrame_->ShowToolBox(nId, true);
    // The list holds every sub-shell bar added here so far, so bars left over from an earlier
    // sub-shell are hidden too.
    for (uint16_t n : aSubShellBars_)
        if (!shown(n)) pFrame_->ShowToolBox(n, false);
    for (const auto& [nPosition, nId] : aViewBars)
        if (std::find(aTaken.begin(), aTaken.end(), nPosition) != aTaken.end()) pFrame_->ShowToolBox(nId, false);
    if (bAdded)
        for (uint16_t n : pFrame_->GetBoundSlots())
            if (!aBindings_.IsBound(n)) aBindings_.Bind(n, *pFrameState_);
}

// The stored pointer is not enough: the shell may have left the dispatcher without SetViewShell,
// and then null is returned.
PlxShell* PlxApplication::GetViewShell() const {
    return pViewShell_ && aDispatcher_.IsActive(*pViewShell_) ? pViewShell_ : nullptr;
}

void PlxApplication::SetSubShell(PlxShell* pShell) {
    if (pSubShell_) aDispatcher_.Remove(*pSubShell_);
    pSubShell_ = nullptr;
    // A sub-shell needs an active view shell to stand on; without one the request is dropped and
    // no sub-shell is set.
    if (pShell && GetViewShell()) {
        pSubShell_ = pShell;
        aDispatcher_.PushAbove(*pShell, *pViewShell_);
    }
    ShowObjectBars();
    aBindings_.InvalidateAll();
}

PlxShell* PlxApplication::GetSubShell() const {
    return GetViewShell() && pSubShell_ && aDispatcher_.IsActive(*pSubShell_) ? pSubShell_ : nullptr;
}

// A surplus call to switch off is ignored. The counter is unsigned, so going below 0 would give
// 65535 and leave the application busy.
void PlxApplication::SetBusy(bool bOn) {
    if (bOn)
        ++nBusy_;
    else if (nBusy_ > 0)
        --nBusy_;
}

bool PlxApplication::IsBusy() const {
    return nBusy_ > 0 || PlxProgress::IsRunning() || Application::GetModalCount() > 0;
}

// The call is synchronous, so the states are invalidated only after the command has had its
// effect. All of them are, since a command can change more than its own slot.
void PlxApplication::ExecuteSlot(uint16_t nSlot) {
    aDispatcher_.Execute(nSlot, PLX_CALL_SYNCHRON);
    aBindings_.InvalidateAll();
}

// A shell's whole interface chain is searched before the next shell down the stack, so a menu
// inherited by the top shell comes before one that a lower shell registered itself.
uint16_t PlxApplication::GetCurrentPopupId() const {
    for (uint16_t i = 0; i < aDispatcher_.GetShellCount(); ++i) {
        const PlxShell* pShell = aDispatcher_.GetShell(i);
        for (const PlxInterface* p = pShell ? pShell->GetInterface() : nullptr; p; p = p->GetParent())
            for (const PlxInterfaceResource& r : p->GetResources())
                if (r.eKind == PlxInterfaceResource::POPUP_MENU) return r.nId;
    }
    return 0;
}

uint16_t PlxApplication::ExecutePopup(uint16_t nResId, Window* pWindow, const Point& rPos) {
    if (nResId == 0) nResId = GetCurrentPopupId();
    if (nResId == 0) return 0;
    const ResourceManager* pRes = Application::GetResManager();
    // Declared outside the branch so that a manager made just for this call lives until the menu
    // is finished.
    std::unique_ptr<ResourceManager> pOwn;
    if (!pRes) pRes = pFrameResources_.get();
    if (!pRes) {
        pOwn = std::make_unique<ResourceManager>(Application::GetAppName());
        pRes = pOwn.get();
    }
    PopupMenu aMenu;
    if (!aMenu.Load(*pRes, nResId)) return 0;
    // Asks the dispatcher directly, so the entries show the states at the moment of opening and
    // need no bindings.
    aMenu.UpdateStates([this](uint16_t nSlot) { return MenuState(nSlot, aDispatcher_.QueryState(nSlot)); });
    const uint16_t nSlot = aMenu.Execute(pWindow, rPos);
    if (nSlot) ExecuteSlot(nSlot);
    return nSlot;
}

const PlxControllerRecord* PlxApplication::FindToolBoxController(uint16_t nSlot) const {
    // The item type comes from the first registered interface that knows the slot. It stays null
    // if none does, and then only a record naming the slot itself can match.
    PlxType pType = nullptr;
    for (uint16_t nId : aInterfaceOrder_)
        if (const PlxInterface* p = GetInterfaceById(nId))
            if (const PlxSlot* pSlot = p->GetSlot(nSlot)) {
                pType = pSlot->pType;
                break;
            }
    for (const PlxControllerRecord& r : aControllers_) {
        if (r.eKind != PlxControllerRecord::TOOLBOX || !r.fnCreate) continue;
        // The first matching record wins, so a type-wide record (slot 0) registered earlier comes
        // before a later one for the exact slot. Testing pItemType for null keeps a record without
        // a type from matching a slot whose type is unknown.
        if (r.nSlot == nSlot || (r.nSlot == 0 && r.pItemType && r.pItemType == pType)) return &r;
    }
    return nullptr;
}

bool PlxApplication::HasSlotPopup(uint16_t nSlot) const { return FindToolBoxController(nSlot) != nullptr; }

void PlxApplication::OpenSlotPopup(uint16_t nSlot, const Point& rScreenPos, uint16_t nAlign) {
    ClosePopupWindow();
    const PlxControllerRecord* pRecord = FindToolBoxController(nSlot);
    if (!pRecord) return;
    // The controller is kept per slot and used again at the next opening. If fnCreate returns
    // null, the entry stays null and the next call tries again.
    std::unique_ptr<PlxToolBoxControl>& rControl = aToolBoxControls_[nSlot];
    if (!rControl) rControl = pRecord->fnCreate(nSlot);
    if (!rControl) return;
    PlxToolBoxItem aItem;
    aItem.aScreenPos = rScreenPos;
    aItem.nAlign = nAlign;
    pPopup_ = rControl->CreatePopupWindow(aItem);
    if (!pPopup_) return;
    // A closed pop-up goes from the message loop: it may close from inside
    // one of its own handlers.
    pPopup_->SetCloseHdl([this](PopupWindow& rClosed) {
        // The posted event can run after the application is gone, so it holds a weak pointer to
        // pAlive_ and tests that before touching any member. By then another pop-up may also be
        // open, or this one shown again; comparing the address and asking IsInPopupMode leaves
        // those alone. The address is only compared, not followed.
        const std::weak_ptr<bool> xAlive = pAlive_;
        PopupWindow* pClosed = &rClosed;
        Application::PostUserEvent([this, xAlive, pClosed] {
            if (!xAlive.expired() && pPopup_.get() == pClosed && !pPopup_->IsInPopupMode()) pPopup_.reset();
        });
    });
}

void PlxApplication::ClosePopupWindow() {
    if (!pPopup_) return;
    // The handler is removed first so that ending the pop-up mode posts no event for a window that
    // is destroyed right here.
    pPopup_->SetCloseHdl(nullptr);
    pPopup_->EndPopupMode();
    pPopup_.reset();
}

void PlxApplication::UpdateSlots() {
    for (uint16_t n : aBindings_.GetBoundSlots()) aBindings_.Update(n);
}

// While Quit runs, the question has already been answered, so closing is allowed; calling Quit
// again would return false and refuse it. At other times the answer is Quit's own, so a refusal in
// QueryExit keeps the window open.
bool PlxApplication::QueryClose() {
    // The window's close box is the Quit command.
    if (bQuitting_) return true;
    return Quit();
}
