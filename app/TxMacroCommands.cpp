/*
 * Finds, runs and edits BASIC macros kept in two places: one manager for the application, loaded
 * from the user's library file on first use, and one for each document shell, built from the
 * document's storage on first use. The command handler shows the chooser and passes the selection
 * to TxRunMacro or to the module editor. TxRunMacroByName resolves a dotted name and ends in the
 * same TxRunMacro, which keeps compilation, consent and error reporting together. Changed
 * application libraries are stored at once, while a changed document is only marked modified and
 * writes its libraries through SaveBasicLibraries.
 */
#include "app/TxMacroCommands.h"

#include <filesystem>
#include <memory>
#include <string>

#include "app/TxDocShell.h"
#include "basic/MdBasicManager.h"
#include "basic/MdModule.h"
#include "basic/Mondrel.h"
#include "formide/MacroChooser.h"
#include "formide/MacroEditor.h"
#include "obgui/Application.h"
#include "obgui/MessageBox.h"
#include "obstore/ObStorage.h"
#include "plxapp/PlxShell.h"

namespace {

constexpr uint16_t STR_MACRO_OUTSIDE = 26732;
constexpr uint16_t STR_MACRO_ERROR = 26733;

// The one holder of the application's manager, empty until TxGetAppBasicManager fills it. Going
// through this function lets the store and reset functions see whether anything was loaded without
// loading it.
std::unique_ptr<BASICMANAGER>& AppManager() {
    static std::unique_ptr<BASICMANAGER> pManager;
    return pManager;
}

String AppLibraryFile() { return BASICMANAGER::UserLibraryFolder() + String("/tabrix.sbl"); }

// Reports a run-time error of the macro in an error box: the text and the
// line.
class TxMacroErrorLink final : public MDERRORLINK {
public:
    explicit TxMacroErrorLink(Window* pParent) : pParent_(pParent) {}
    bool OnError(MONDREL& rLibrary) override {
        String aText = TxFileMessage(STR_MACRO_ERROR, rLibrary.GetErrorText());
        aText.SearchAndReplaceAll(String("%2"), String::FromUtf8(std::to_string(rLibrary.GetErrorLine())));
        ErrorBox(pParent_, WB_OK, aText).Execute();
        return false;
    }

private:
    Window* pParent_;
};

}  // namespace

BASICMANAGER& TxGetAppBasicManager() {
    std::unique_ptr<BASICMANAGER>& rp = AppManager();
    if (!rp) {
        const String aFile = AppLibraryFile();
        std::error_code e;
        // The overload with an error code does not throw. A check that fails counts as no file,
        // and the storage is then opened for writing as well.
        if (std::filesystem::is_regular_file(aFile.ToUtf8(), e)) {
            ObStorage aStorage(aFile, STREAM_READ);
            rp = std::make_unique<BASICMANAGER>(aStorage);
        } else {
            ObStorage aStorage(aFile, STREAM_READWRITE);
            rp = std::make_unique<BASICMANAGER>(aStorage);
        }
    }
    return *rp;
}

bool TxStoreAppBasicManager() {
    // Libraries that were never loaded cannot have changed, so the file stays untouched and this
    // counts as success.
    if (!AppManager()) return true;
    std::error_code e;
    // The folder must exist before the storage is opened in it; one that is already there is no
    // error.
    std::filesystem::create_directories(BASICMANAGER::UserLibraryFolder().ToUtf8(), e);
    ObStorage aStorage(AppLibraryFile(), STREAM_READWRITE | STREAM_TRUNC);
    AppManager()->STORE(aStorage);
    return aStorage.Commit();
}

// Drops the manager without storing it, so changes not yet written are lost and references from
// TxGetAppBasicManager become invalid. The next call of that function reads the file again.
void TxResetAppBasicManager() { AppManager().reset(); }

bool TxRunMacro(TxDocShell& rShell, BASICMANAGER& rManager, const String& rLibrary, const String& rModule,
                const String& rMethod, Window* pParent) {
    MONDREL* pLib = rManager.GETLIB(rLibrary);
    MDMODULE* pModule = pLib ? pLib->FINDMODULE(rModule) : nullptr;
    // A module kept without code is compiled first; its errors show.
    if (pModule && !pModule->GetImage() && !pModule->GetSource().IsEmpty()) {
        TxMacroErrorLink aLink(pParent);
        // The link is a local object, so it must be taken out of the library before this block
        // ends.
        pLib->SetErrorLink(&aLink);
        pLib->COMPILE(pModule);
        pLib->SetErrorLink(nullptr);
    }
    // The lookup comes after the compilation so that it sees the compiled module. A missing
    // library or module also ends here with an empty reference, so from the next test on pLib is
    // known to be set.
    MDXREF<MDXVARIABLE> pMethod(pModule ? pModule->FIND(rMethod, MDXCLASS_METHOD) : nullptr);
    if (!pMethod) return false;
    // The manager is told apart by its address: anything but the application's needs consent. The
    // question comes after the lookup, so a macro that does not exist never raises it.
    if (&rManager != &TxGetAppBasicManager() && !rShell.AskMacroConsent(pParent)) return false;
    TxMacroErrorLink aLink(pParent);
    pLib->SetErrorLink(&aLink);
    // Asking the method for its value is what runs it; the value itself is not used.
    pMethod->GETINTEGER();
    pLib->SetErrorLink(nullptr);
    // True says that the macro was started. A run-time error has been shown by the link and does
    // not change the result.
    return true;
}

bool TxRunMacroByName(TxDocShell& rShell, const String& rName, Window* pParent) {
    const uint16_t nParts = rName.GetTokenCount('.');
    if (nParts > 3) return false;
    // The parts are counted from the end: "Standard.Modul1.Main" gives the method Main and the
    // module Modul1, while plain "Main" leaves the module empty, which lets modules of any name
    // match.
    const String aMethod = rName.GetToken(nParts - 1, '.');
    const String aModule = nParts >= 2 ? rName.GetToken(nParts - 2, '.') : String();
    for (BASICMANAGER* pManager : {&rShell.GetBasicManager(), &TxGetAppBasicManager()}) {
        // Library 0 is the standard library, used unless the name has three parts.
        MONDREL* pLib = pManager->GETLIB(uint16_t(0));
        if (nParts == 3) {
            const String aLibrary = rName.GetToken(0, '.');
            pLib = pManager->GETLIB(aLibrary);
            // The name as written is tried first; only the standard library is then also compared
            // without regard to case.
            if (!pLib && aLibrary.EqualsIgnoreCase(pManager->GETLIB(uint16_t(0))->GetName()))
                pLib = pManager->GETLIB(uint16_t(0));
        }
        if (!pLib) continue;
        MDXARRAY& rModules = pLib->GetModules();
        for (uint32_t i = 0; i < rModules.Count(); ++i) {
            auto* pModule = dynamic_cast<MDMODULE*>(rModules.Get(i));
            if (!pModule || (nParts >= 2 && !pModule->GetName().EqualsIgnoreCase(aModule))) continue;
            if (!pModule->GetImage() && pModule->GetSource().IsEmpty()) continue;
            // Only a module that has code can be asked for the method. One with nothing but source
            // passes, and TxRunMacro compiles it before looking.
            if (pModule->GetImage() && !pModule->FIND(aMethod, MDXCLASS_METHOD)) continue;
            return TxRunMacro(rShell, *pManager, pLib->GetName(), pModule->GetName(), aMethod, pParent);
        }
    }
    return false;
}

namespace {

// EditMacro and BasicIDEAppear: the editor of the document's first module
// (a new "Modul1" when its standard library has none).
void EditDocumentMacros(TxDocShell& rShell, Window* pParent) {
    MONDREL* pLib = rShell.GetBasicManager().GETLIB(uint16_t(0));
    MDXREF<MDMODULE> pModule(pLib->GetModules().Count() ? dynamic_cast<MDMODULE*>(pLib->GetModules().Get(0)) : nullptr);
    const bool bNew = !pModule;
    if (bNew) pModule = pLib->MAKEMODULE(String("Modul1"), String("Sub Main\n\nEnd Sub\n"));
    MacroEditor aEditor(pParent, *pLib, *pModule);
    // A new module is already in the library when the editor opens, so the document counts as
    // changed even if the editor is not confirmed.
    if (aEditor.Execute() == 1 || bNew) rShell.SetDocumentModified(true);
}

}  // namespace

void TxExecuteMacroCommand(PlxRequest& rRequest, TxDocShell& rShell) {
    Window* pParent = Application::GetAppWindow();
    if (rRequest.GetSlot() == TX_SID_EDIT_MACRO || rRequest.GetSlot() == TX_SID_BASIC_IDE_APPEAR) {
        EditDocumentMacros(rShell, pParent);
        rRequest.Done();
        return;
    }
    if (rRequest.GetSlot() != TX_SID_MACRO_CHOOSER) return;
    MacroChooser aChooser(pParent, {{String("Tabrix"), &TxGetAppBasicManager()},
                                    {rShell.GetTitle(), &rShell.GetBasicManager()}});
    aChooser.EnableEditing(true);
    const bool bChosen = aChooser.Execute() != 0 && aChooser.GetMode() != MACRO_NONE;
    // Read even when nothing was chosen, because with editing enabled the chooser can change
    // libraries by itself.
    BASICMANAGER* pChanged = aChooser.GetChangedManager();
    String aLibrary, aModule, aMethod;
    BASICMANAGER* pManager = bChosen ? aChooser.GetSelection(aLibrary, aModule, aMethod) : nullptr;
    if (pManager && aChooser.GetMode() == MACRO_RUN) {
        TxRunMacro(rShell, *pManager, aLibrary, aModule, aMethod, pParent);
    } else if (pManager && (aChooser.GetMode() == MACRO_EDIT || aChooser.GetMode() == MACRO_NEW)) {
        MONDREL* pLib = pManager->GETLIB(aLibrary);
        MDXREF<MDMODULE> pModule(pLib ? pLib->FINDMODULE(aModule) : nullptr);
        if (pLib && aChooser.GetMode() == MACRO_NEW) {
            // A new module, "Modul1", "Modul2" ..., with a procedure of the
            // name typed (Main without one).
            String aName;
            // The empty name forces the first pass. With Modul1 and Modul2 present, the loop ends
            // with Modul3.
            for (uint32_t n = 1; aName.IsEmpty() || pLib->FINDMODULE(aName); ++n)
                aName = String::FromUtf8("Modul" + std::to_string(n));
            const String aSub = aMethod.IsEmpty() ? String("Main") : aMethod;
            pModule = pLib->MAKEMODULE(aName, String("Sub ") + aSub + String("\n\nEnd Sub\n"));
            // Set before the editor opens, so that the new module is kept whatever the editor
            // returns.
            pChanged = pManager;
        }
        if (pLib && pModule) {
            MacroEditor aEditor(pParent, *pLib, *pModule);
            if (aEditor.Execute() == 1) pChanged = pManager;
        }
    }
    // The application's libraries have no later save of their own to wait for, unlike a
    // document's.
    if (pChanged == &TxGetAppBasicManager()) TxStoreAppBasicManager();
    else if (pChanged) rShell.SetDocumentModified(true);
    if (bChosen) rRequest.Done();
}

bool TxIsMacroCommandEnabled(uint16_t nSlot) {
    return nSlot == TX_SID_MACRO_CHOOSER || nSlot == TX_SID_EDIT_MACRO || nSlot == TX_SID_BASIC_IDE_APPEAR;
}

// Builds the manager on the first call and returns the same one afterwards, so the error box below
// can appear only once for each manager built.
BASICMANAGER& TxDocShell::GetBasicManager() {
    if (!pBasicManager_) {
        if (pStorage_) {
            pBasicManager_ = std::make_unique<BASICMANAGER>(*pStorage_);
        } else {
            ObStorage aEmpty(String(), STREAM_READWRITE);
            pBasicManager_ = std::make_unique<BASICMANAGER>(aEmpty);
        }
        // A library list that points outside the document's folder and the
        // user's library folder is neither read nor written.
        const BASICERRORMANAGER& rErrors = pBasicManager_->GetErrors();
        for (size_t i = 0; i < rErrors.Count(); ++i) {
            if (rErrors.Get(i).reason == BASICERR_REASON_OUTSIDE) {
                ShowError(TxFileMessage(STR_MACRO_OUTSIDE, rErrors.Get(i).text));
                // One box is enough, however many entries were refused.
                break;
            }
        }
    }
    return *pBasicManager_;
}

void TxDocShell::SaveBasicLibraries(ObStorage& rStorage) {
    // Saved under a new name, the libraries come from the old file first.
    if (!pBasicManager_ && pStorage_ && pStorage_.get() != &rStorage &&
        pStorage_->IsContained(String("BasicManager")))
        GetBasicManager();
    // No manager at this point means the libraries were not used and none had to be fetched from
    // another storage, so nothing is written.
    if (pBasicManager_) pBasicManager_->STORE(rStorage);
}
