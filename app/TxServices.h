// What the application asks of the parts of the program that are not built
// into it yet: the dialogs, the BASIC interpreter with its IDE, and the
// database front end. Each is one narrow interface; the program installs an
// implementation at start (TxInstallServices), and until a real one exists
// the null implementation answers "not available", which every caller
// handles like a cancelled dialog or a failed lookup. Callers never test
// which implementation runs.
//
// The outside libraries whose objects Main and Init make (dialog, chart and
// image libraries, the BASIC IDE, the GUI service object) are
// TxLibraryObjects: named objects that do nothing yet besides existing for
// the time the program keeps them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rtools/String.h"

class ModalDialog;
class Window;

class TxDialogService {
public:
    virtual ~TxDialogService() = default;
    // The modal dialog of the resource id, made with its parent; null when the
    // dialog is not available.
    virtual std::unique_ptr<ModalDialog> CreateDialog(uint16_t nResId, Window* pParent) = 0;
    // Closes every open modeless dialog (the application's Exit).
    virtual void CloseModelessDialogs() = 0;
};

class TxBasicService {
public:
    virtual ~TxBasicService() = default;
    // Runs library.module.method; false when it cannot be found or run.
    virtual bool RunMacro(const String& rLibrary, const String& rModule, const String& rMethod, int32_t& rResult) = 0;
    // Lets the user choose a macro; false when cancelled or not available.
    virtual bool ChooseMacro(String& rLibrary, String& rModule, String& rMethod) = 0;
};

class TxDatabaseService {
public:
    virtual ~TxDatabaseService() = default;
    // The connection key the user composed; empty for cancel.
    virtual String GetConnectionKey(const String& rCurrentKey) = 0;
    // Frees the query shell of the id (list position + 1); nothing when none.
    virtual void DestroyQueryShell(uint16_t nId) = 0;
};

struct TxServices {
    TxDialogService* pDialogs = nullptr;
    TxBasicService* pBasic = nullptr;
    TxDatabaseService* pDatabase = nullptr;
};

// Installs the services (not owned); a null member takes the null one.
void TxInstallServices(const TxServices& rServices);
TxDialogService& TxGetDialogService();
TxBasicService& TxGetBasicService();
TxDatabaseService& TxGetDatabaseService();

// A record of which objects the start and the end make and delete, in
// order ("make dlgkit", "delete dlgkit", ...), for tests; null: none kept.
void TxSetLifecycleLog(std::vector<std::string>* pLog);
void TxLogLifecycle(const char* pWhat, const char* pName);

class TxLibraryObject {
public:
    explicit TxLibraryObject(const char* pName);
    ~TxLibraryObject();
    TxLibraryObject(const TxLibraryObject&) = delete;
    TxLibraryObject& operator=(const TxLibraryObject&) = delete;
    const char* GetName() const { return pName_; }

private:
    const char* pName_;
};
