// The framework's application: the registry of interfaces, factories and
// controllers, the dispatcher with its bindings, the item pool, and the
// program's frame (menu bar, tool bars, status bar) around the message loop.
//
// RunLoop (argc, argv) runs Init, makes and shows the frame, runs Started,
// then the message loop until the frame closes, and Exit after it. The
// program derives its application object from this class; only one exists.
//
// The framework serves its own interface ("PlxApplication", id 1): slot 5300
// "Quit" closes the frame (the application may refuse in QueryExit), slot
// 5537 "StartupDone" runs OnStartupDone once the frame shows; the status-bar
// fields 5311 and 5312 show the time and the date; 5701 "Undo", 5700 "Redo"
// and 5702 "Repeat" run on the current document's undo manager.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "obgui/FrameWindow.h"
#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxObjectShell.h"
#include "plxapp/PlxShell.h"
#include "plxapp/PlxToolBoxControl.h"
#include "plxcore/PlxBroadcaster.h"
#include "rtools/String.h"

class PlxItemPool;
class ResourceManager;
class StatusBar;
class Timer;

constexpr uint16_t PLX_INTERFACE_APPLICATION = 1;
constexpr uint16_t PLX_INTERFACE_OBJECTSHELL = 2;
constexpr uint16_t PLX_INTERFACE_VIEWSHELL = 3;

// Slots of the framework.
constexpr uint16_t PLX_SID_QUITAPP = 5300;
constexpr uint16_t PLX_SID_STARTUP_DONE = 5537;
constexpr uint16_t PLX_SID_STATUS_TIME = 5311;  // status-bar fields the framework fills
constexpr uint16_t PLX_SID_STATUS_DATE = 5312;
constexpr uint16_t PLX_SID_NEWDOC = 5500;
constexpr uint16_t PLX_SID_OPENDOC = 5501;
constexpr uint16_t PLX_SID_SAVEASDOC = 5502;
constexpr uint16_t PLX_SID_CLOSEDOC = 5503;
constexpr uint16_t PLX_SID_PRINTDOC = 5504;
constexpr uint16_t PLX_SID_SAVEDOC = 5505;
constexpr uint16_t PLX_SID_UNDO = 5701;
constexpr uint16_t PLX_SID_REDO = 5700;
constexpr uint16_t PLX_SID_REPEAT = 5702;

// Resources of the frame.
constexpr uint16_t PLX_RID_MENUBAR = 25100;
constexpr uint16_t PLX_RID_ACCELERATORS = 25101;

// A kind of view of a document (1 the table view, 2 the page preview); the
// view shells that the views bring are made through it.
struct PlxViewFactoryRecord {
    uint16_t nId;
    String aName;
};

// A tool-box or status-bar controller registered by slot id (0: every slot
// whose item type is pItemType). fnCreate makes the controller of a button;
// a record without one stands for a controller of another library.
struct PlxControllerRecord {
    enum Kind : uint8_t { TOOLBOX, STATUSBAR } eKind;
    uint16_t nSlot;
    String aLibrary;  // who supplies it ("ctlkit", "tabrix3", "formide")
    PlxType pItemType = nullptr;
    std::unique_ptr<PlxToolBoxControl> (*fnCreate)(uint16_t nSlot) = nullptr;
};

class PlxApplication : public PlxShell, public PlxBroadcaster, public FrameClient {
    PLX_TYPEINFO()
public:
    explicit PlxApplication(const String& rProductName);
    ~PlxApplication() override;

    // The application object; null before it is made and after it died.
    static PlxApplication* Get();
    const String& GetProductName() const { return aProduct_; }

    virtual int Main(int argc, char** argv);
    virtual void Init();
    virtual void Exit();
    // Runs Init, the frame and its message loop, and Exit; the loop's code.
    int RunLoop(int argc, char** argv);
    // The steps of RunLoop, for callers that run the loop themselves (tests).
    bool StartFrame();
    void EndFrame();
    // The framework's step after start (the frame shows); the base executes
    // nothing.
    virtual void Started();
    // Slot 5537.
    virtual void OnStartupDone();
    // Asked before the frame closes; the base agrees.
    virtual bool QueryExit();
    // Closes the frame (through QueryExit) and ends the loop.
    bool Quit();

    // The undo manager that Undo, Redo and Repeat (5701, 5700, 5702) act on:
    // the base takes the topmost active shell that has one.
    virtual PlxUndoManager* GetCurrentUndoManager();
    // Called before Undo, Redo or Repeat runs, so that work still open in
    // the window (an object edited in place) becomes its undo step first;
    // the base has nothing open.
    virtual void EndOpenEditing() {}
    // The text their menu entries begin with ("Rückgängig: "), string
    // resource nSlot; empty without one.
    static String GetUndoCommandText(uint16_t nSlot);

    int GetArgc() const { return nArgc_; }
    char** GetArgv() const { return ppArgv_; }

    // The resource manager for a module prefix; owned by the caller.
    static std::unique_ptr<ResourceManager> CreateResManager(const String& rPrefix);

    // Interfaces by id. The application owns what it registers.
    void RegisterInterface(std::unique_ptr<PlxInterface> pInterface);
    const PlxInterface* GetInterfaceById(uint16_t nId) const;
    const std::vector<uint16_t>& GetInterfaceOrder() const { return aInterfaceOrder_; }
    // The framework's own interfaces (parents of the program's).
    static const PlxInterface& GetApplicationInterface();
    static const PlxInterface& GetObjectShellInterface();
    static const PlxInterface& GetViewShellInterface();

    void RegisterFactory(std::unique_ptr<PlxObjectFactory> pFactory);
    const PlxObjectFactory* GetFactory(const String& rName) const;
    uint16_t GetFactoryCount() const { return uint16_t(aFactories_.size()); }
    const PlxObjectFactory* GetFactory(uint16_t nPos) const;
    // The filter of that name in any factory, or null.
    const PlxFilter* GetFilter(const String& rName) const;

    void RegisterViewFactory(const PlxViewFactoryRecord& rRecord) { aViewFactories_.push_back(rRecord); }
    const std::vector<PlxViewFactoryRecord>& GetViewFactories() const { return aViewFactories_; }

    void RegisterController(const PlxControllerRecord& rRecord) { aControllers_.push_back(rRecord); }
    const std::vector<PlxControllerRecord>& GetControllers() const { return aControllers_; }
    // The record whose controller serves the tool-box button of the slot,
    // or null.
    const PlxControllerRecord* FindToolBoxController(uint16_t nSlot) const;
    // The pop-up open at a tool-box button (null: none), and closing it.
    PlxPopupWindow* GetPopupWindow() const { return pPopup_.get(); }
    void ClosePopupWindow();

    PlxDispatcher& GetDispatcher() { return aDispatcher_; }
    PlxBindings& GetBindings() { return aBindings_; }

    // A context menu at a point of the window (null: the frame). Menu id 0
    // is the one the topmost active shell registered with its interface
    // (PlxInterface::RegisterPopupMenu, its parents asked after it). Each
    // entry shows its slot's state as the menu bar does (a slot no active
    // shell serves is disabled); the chosen slot runs through the dispatcher
    // as a menu-bar entry does, before this returns. Answers the slot chosen,
    // 0 when the menu was cancelled or does not exist.
    uint16_t ExecutePopup(uint16_t nResId, Window* pWindow, const Point& rPos);
    // The menu id 0 stands for now (0: no active shell registered one).
    uint16_t GetCurrentPopupId() const;

    // The view shell of the active window (null: none) and its current
    // sub-shell (a drawing object, a text object, a pivot table or an in-cell
    // edit is active; null: none). The view shell stands on the dispatcher
    // over the shells below it, the sub-shell right over the view shell.
    // Every call re-stacks and has every bound slot asked again, as menus and
    // tool bars follow the shells; callers compare first. A new view shell
    // drops the old one's sub-shell. A shell that left the dispatcher
    // otherwise is no longer answered. The view's document shell (null:
    // none) stands right under the view shell, so that its slots are
    // answered while the view is active.
    void SetViewShell(PlxShell* pShell, PlxShell* pObjectShell = nullptr);
    PlxShell* GetViewShell() const;
    void SetSubShell(PlxShell* pShell);
    PlxShell* GetSubShell() const;

    // Busy: a modal dialog or box runs, or a long operation holds the
    // document (its progress, or SetBusy around it; calls nest). Input that
    // arrives meanwhile must not act on the document.
    void SetBusy(bool bOn);
    bool IsBusy() const;

    const PlxInterface* GetInterface() const override;

    FrameWindow* GetFrame() const { return pFrame_.get(); }
    StatusBar* GetStatusBar() const { return pStatusBar_.get(); }

protected:
    // Makes the status bar of the frame; the base makes none.
    virtual std::unique_ptr<StatusBar> CreateStatusBar(Window* pParent);

public:
    // FrameClient: the frame's menus, buttons and close box.
    void ExecuteSlot(uint16_t nSlot) override;
    void UpdateSlots() override;
    bool QueryClose() override;
    bool HasSlotPopup(uint16_t nSlot) const override;
    void OpenSlotPopup(uint16_t nSlot, const Point& rScreenPos, uint16_t nAlign) override;

private:
    // The object bars of the shell's interfaces that the frame lacks yet,
    // their buttons bound to show the slots' states.
    void AddObjectBars(const PlxShell& rShell);
    // The current sub-shell's object bars show in the places of the view
    // shell's bars of their positions; other sub-shells' bars are hidden.
    void ShowObjectBars();
    class FrameState;
    class StatusState;
    class StatusProgress;

    String aProduct_;
    int nArgc_ = 0;
    char** ppArgv_ = nullptr;
    PlxDispatcher aDispatcher_;
    PlxBindings aBindings_;
    std::map<uint16_t, std::unique_ptr<PlxInterface>> aInterfaces_;
    std::vector<uint16_t> aInterfaceOrder_;
    std::vector<std::unique_ptr<PlxObjectFactory>> aFactories_;
    std::vector<PlxViewFactoryRecord> aViewFactories_;
    std::vector<PlxControllerRecord> aControllers_;
    std::map<uint16_t, std::unique_ptr<PlxToolBoxControl>> aToolBoxControls_;  // by slot, made on first use
    std::unique_ptr<PlxPopupWindow> pPopup_;
    std::shared_ptr<bool> pAlive_ = std::make_shared<bool>(true);  // for posted events
    std::unique_ptr<FrameWindow> pFrame_;
    std::unique_ptr<StatusBar> pStatusBar_;
    std::unique_ptr<FrameState> pFrameState_;
    std::unique_ptr<StatusState> pStatusState_;
    std::unique_ptr<StatusProgress> pProgress_;
    std::unique_ptr<ResourceManager> pFrameResources_;
    std::unique_ptr<Timer> pClock_;
    bool bQuitting_ = false;
    PlxShell* pViewShell_ = nullptr;
    PlxShell* pObjectShell_ = nullptr;
    PlxShell* pSubShell_ = nullptr;
    std::vector<uint16_t> aSubShellBars_;  // the frame's bars of sub-shells
    uint16_t nBusy_ = 0;
};
