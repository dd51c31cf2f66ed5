/*
 * Holds the installed services and hands them out by reference, putting a null object in the place
 * of a missing one, so that callers need no test. It also keeps the optional log to which library
 * objects report their making and deletion.
 */
#include "app/TxServices.h"

#include "obgui/MessageBox.h"

namespace {

class NullDialogs final : public TxDialogService {
public:
    std::unique_ptr<ModalDialog> CreateDialog(uint16_t, Window*) override { return nullptr; }
    void CloseModelessDialogs() override {}
};

class NullBasic final : public TxBasicService {
public:
    // Sets the result as well, so that a caller reading it after false finds 0.
    bool RunMacro(const String&, const String&, const String&, int32_t& rResult) override {
        rResult = 0;
        return false;
    }
    bool ChooseMacro(String&, String&, String&) override { return false; }
};

class NullDatabase final : public TxDatabaseService {
public:
    String GetConnectionKey(const String&) override { return String(); }
    void DestroyQueryShell(uint16_t) override {}
};

NullDialogs aNullDialogs;
NullBasic aNullBasic;
NullDatabase aNullDatabase;
TxServices aServices;
std::vector<std::string>* pLifecycleLog = nullptr;

}  // namespace

// Copies the pointers, not the services; these must outlive their last use.
void TxInstallServices(const TxServices& r) { aServices = r; }
TxDialogService& TxGetDialogService() { return aServices.pDialogs ? *aServices.pDialogs : aNullDialogs; }
TxBasicService& TxGetBasicService() { return aServices.pBasic ? *aServices.pBasic : aNullBasic; }
TxDatabaseService& TxGetDatabaseService() { return aServices.pDatabase ? *aServices.pDatabase : aNullDatabase; }

void TxSetLifecycleLog(std::vector<std::string>* pLog) { pLifecycleLog = pLog; }

void TxLogLifecycle(const char* pWhat, const char* pName) {
    if (pLifecycleLog) pLifecycleLog->push_back(std::string(pWhat) + " " + pName);
}

// The name is kept as a pointer and read again by the destructor, so its text must live as long as
// the object.
TxLibraryObject::TxLibraryObject(const char* pName) : pName_(pName) { TxLogLifecycle("make", pName_); }
TxLibraryObject::~TxLibraryObject() { TxLogLifecycle("delete", pName_); }
