// The shell classes of the spreadsheet, as the framework sees them (the
// document shell has a file of its own, app/TxDocShell.h): each
// publishes its interface (app/TxSlotMaps.h) with the exec and state
// function of every function group, and carries the same members for the
// framework (type identity, GetStaticInterface, GetInterface, CallExec,
// CallState, RegisterInterface, InitInterface).
//
// The commands behind the groups come with the document shell, the views
// and the dialogs. Until a group's commands exist, its state function
// disables every slot it is asked about, so that menus and tool bars show
// those commands disabled, and its exec function does nothing.
#pragma once

#include <cstdint>

#include "plxapp/PlxObjectShell.h"
#include "plxapp/PlxShell.h"

class EditView;
class PlxApplication;
class PlxInterface;
class PlxItemSet;
class PlxRequest;

#define TX_DECLARE_SHELL_MEMBERS(Class)                  \
    PLX_TYPEINFO()                                       \
public:                                                  \
    static uint16_t GetInterfaceId();                    \
    static const PlxInterface* GetStaticInterface();     \
    const PlxInterface* GetInterface() const override;   \
    static void RegisterInterface(PlxApplication& rApp); \
    static void InitInterface(PlxInterface& rInterface);

// A state function for commands that are not there yet: every which-id the
// set asks about is disabled.
void TxStateNotAvailable(PlxItemSet& rSet, PlxShell& rShell);
// The exec function that belongs to it: nothing runs, the request stays not done.
void TxExecNotAvailable(PlxRequest& rRequest, PlxShell& rShell);

// The table view shell has a file of its own.
#include "app/TxTabViewShell.h"

// The sub-shells the table view shell stacks over itself (it owns them); each
// serves its interface on the shell's item pool.
class TxTabPopShell : public PlxShell {
    TX_DECLARE_SHELL_MEMBERS(TxTabPopShell)
};

// Current while a cell's text is edited in place: its commands act on the
// edit view of the active pane.
class TxEditShell : public PlxShell {
    TX_DECLARE_SHELL_MEMBERS(TxEditShell)
public:
    explicit TxEditShell(EditView* pView = nullptr) : pView_(pView) {}
    void SetEditView(EditView* pView) { pView_ = pView; }
    EditView* GetEditView() const { return pView_; }

private:
    EditView* pView_;
};

class TxDrawShell : public PlxShell {
    TX_DECLARE_SHELL_MEMBERS(TxDrawShell)
};

class TxDrawTextObjectBar : public PlxShell {
    TX_DECLARE_SHELL_MEMBERS(TxDrawTextObjectBar)
};

class TxPreviewShell : public PlxShell {
    TX_DECLARE_SHELL_MEMBERS(TxPreviewShell)
};

class TxPivotShell : public PlxShell {
    TX_DECLARE_SHELL_MEMBERS(TxPivotShell)
};

// Builds and registers one interface from its table, the functions of its
// groups and its InitInterface (the steps every RegisterInterface runs).
void TxRegisterInterface(PlxApplication& rApp, uint16_t nInterfaceId, const struct TxSlotFuncs* pFuncs, size_t nFuncs,
                         void (*fnInit)(PlxInterface&));
