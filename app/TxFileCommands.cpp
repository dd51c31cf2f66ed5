/*
 * Carries the file and window commands from a dispatched slot to the open documents, their views
 * and the frame window. The command shell hands a slot to ExecFile, which calls the matching list
 * method, while StateFile disables slots that have nothing to act on. The list owns the documents;
 * views and pending names are kept beside them under the document's address. pCurrent_ is the
 * shared state: Save works on it, so code that saves another document sets it first. New and
 * opened documents both end in ShowDocument, later switches in Activate. Views have to go before
 * the documents they refer to.
 */
#include "app/TxFileCommands.h"

#include "app/TxAppOptions.h"

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxPrintCommands.h"
#include "app/TxTabViewShell.h"
#include "core/TxGlobal.h"
#include "dialogs/TxSelectEntryDialog.h"
#include "obgui/DialogSeam.h"
#include "obgui/MessageBox.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxSlot.h"
#include "plxcore/PlxItemSet.h"
#include "view/TxGridPane.h"

namespace {

// Dialogs and message boxes hang on the frame; without an application this is null, and the
// callers pass that on.
Window* Parent() {
    PlxApplication* p = PlxApplication::Get();
    return p ? p->GetFrame() : nullptr;
}

// The file dialog's list: every filter of the factory the direction allows.
std::vector<const PlxFilter*> DialogFilters(bool bSave) {
    // The pointers stay owned by the factory, so the list is valid after the return as long as
    // that factory lives; the fallback is static for this reason.
    std::vector<const PlxFilter*> a;
    const PlxObjectFactory* pFactory = TxDocShell::GetFactory();
    // Without the application (tests) the records of a factory of our own,
    // kept for the run.
    static const std::unique_ptr<PlxObjectFactory> pOwn = TxDocShell::CreateFactory();
    if (!pFactory) pFactory = pOwn.get();
    for (uint16_t i = 0; i < pFactory->GetFilterCount(); ++i) {
        const PlxFilter* p = pFactory->GetFilter(i);
        if (p->nFlags & (bSave ? PLX_FILTER_EXPORT : PLX_FILTER_IMPORT)) a.push_back(p);
    }
    return a;
}

// The filters keep their order, because the answer comes back as a position that the callers look
// up in the same rFilters. With five filters "Alle Dateien" stands at position 5, one past the
// end, and the callers turn that into a null filter.
FileDialogRequest MakeRequest(bool bSave, const std::vector<const PlxFilter*>& rFilters) {
    FileDialogRequest r;
    r.bSave = bSave;
    r.aDirectory = TxGetGeneralOptions().aDocumentFolder;
    r.aTitle = bSave ? String("Speichern unter")
                     : String(
                           "\xD6"
                           "ffnen");
    for (const PlxFilter* p : rFilters) r.aFilters.push_back({p->aUIName, p->aWildcard});
    // Past the filters' own entries, so that a file of any name can be
    // chosen (the detection or the native format takes it then).
    r.aFilters.push_back({String("Alle Dateien"), String("*")});
    return r;
}

// The frame's title names the document shown, then the program, between
// them an en dash (code page 1252).
void ShowTitle(const TxDocShell& rShell) {
    PlxApplication* pApp = PlxApplication::Get();
    if (!pApp || !pApp->GetFrame()) return;
    pApp->GetFrame()->SetText(rShell.GetTitle() + " \x96 " + pApp->GetProductName());
}

}  // namespace

// The test is a round trip: a character that code page 1252 cannot hold does not come back as the
// same UTF-8 bytes. An empty name fails as well. rName is overwritten even when the answer is
// false.
bool TxFileNameFromSystem(const std::string& rSystemName, String& rName) {
    rName = String::FromUtf8(rSystemName);
    return !rSystemName.empty() && rName.ToUtf8() == rSystemName;
}

// The shell of the file commands: the list's commands as slots.
class TxFileCommandShell final : public PlxShell {
public:
    // Holds a plain reference: the list owns this shell in pCommands_, so the list outlives it.
    explicit TxFileCommandShell(TxDocumentList& rList) : rList_(rList) {}
    const PlxInterface* GetInterface() const override;
    TxDocumentList& GetList() const { return rList_; }

private:
    TxDocumentList& rList_;
};

namespace {

// One execute function serves the whole slot table. The request is marked done only when the list
// method reports success, so a cancelled dialog or a failed save leaves it undone.
void ExecFile(PlxRequest& rRequest, PlxShell& rShell) {
    TxDocumentList& rList = static_cast<TxFileCommandShell&>(rShell).GetList();
    bool bDone = false;
    switch (rRequest.GetSlot()) {
    case PLX_SID_NEWDOC:
        bDone = rList.NewDocument() != nullptr;
        break;
    case PLX_SID_OPENDOC:
        bDone = rList.OpenWithDialog() != nullptr;
        break;
    case PLX_SID_SAVEDOC:
        bDone = rList.Save();
        break;
    case PLX_SID_SAVEASDOC:
        bDone = rList.SaveWithDialog();
        break;
    case PLX_SID_PRINTDOC:
        // The current document is tested first because it is dereferenced for the call; with no
        // document open the request just stays undone.
        bDone = rList.GetCurrent() && TxPrintDocument(*rList.GetCurrent(), Parent());
        break;
    case PLX_SID_CLOSEDOC:
        bDone = rList.GetCurrent() && rList.QueryCloseDocument(*rList.GetCurrent());
        break;
    case TX_SID_WINDOW_NEXT:
    case TX_SID_WINDOW_PREV:
        bDone = rList.ActivateNext(rRequest.GetSlot() == TX_SID_WINDOW_NEXT);
        break;
    case TX_SID_WINDOW_SELECT:
        bDone = rList.SelectWithDialog();
        break;
    default:
        break;
    }
    if (bDone) rRequest.Done();
}

// Saving and printing need a document.
void StateFile(PlxItemSet& rSet, PlxShell& rShell) {
    // The cast holds because this function is entered only in aFileSlots, the table of
    // TxFileCommandShell.
    TxDocumentList& rList = static_cast<TxFileCommandShell&>(rShell).GetList();
    // Walks the ids asked for in rSet; a which-id of 0 ends the walk. Neu and Öffnen are in
    // neither condition, so they stay enabled with an empty list.
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich())
        if ((n == PLX_SID_SAVEDOC || n == PLX_SID_SAVEASDOC || n == PLX_SID_PRINTDOC || n == PLX_SID_CLOSEDOC ||
             n == TX_SID_WINDOW_SELECT) &&
            !rList.GetCurrent())
            rSet.DisableItem(n);
        else if ((n == TX_SID_WINDOW_NEXT || n == TX_SID_WINDOW_PREV) && rList.GetCount() < 2)
            rSet.DisableItem(n);
}

// A new command needs an entry here and a case in ExecFile, and also a condition in StateFile if
// it can be unavailable. The last field but two is the command's name.
const PlxSlot aFileSlots[] = {
    {PLX_SID_NEWDOC, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecFile, StateFile, nullptr, "NewDoc", 0, 0},
    {PLX_SID_OPENDOC, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecFile, StateFile, nullptr, "OpenDoc", 0, 0},
    {PLX_SID_SAVEASDOC, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecFile, StateFile, nullptr, "SaveAsDoc", 0, 0},
    {PLX_SID_CLOSEDOC, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecFile, StateFile, nullptr, "CloseDoc", 0, 0},
    {PLX_SID_PRINTDOC, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecFile, StateFile, nullptr, "PrintDoc", 0, 0},
    {PLX_SID_SAVEDOC, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecFile, StateFile, nullptr, "SaveDoc", 0, 0},
    {TX_SID_WINDOW_NEXT, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecFile, StateFile, nullptr, "NextWindow", 0, 0},
    {TX_SID_WINDOW_PREV, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecFile, StateFile, nullptr, "PrevWindow", 0, 0},
    {TX_SID_WINDOW_SELECT, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, ExecFile, StateFile, nullptr, "SelectWindow", 0, 0},
};

}  // namespace

const PlxInterface* TxFileCommandShell::GetInterface() const {
    // Both statics are made at the first call, in this order, so Init runs once on a finished
    // interface and later calls just return its address.
    static PlxInterface aInterface("TxFileCommands", 0, 0, nullptr, nullptr, aFileSlots,
                                   uint16_t(std::size(aFileSlots)));
    static const bool bInit = (aInterface.Init(), true);
    (void)bInit;
    return &aInterface;
}

TxDocumentList::TxDocumentList() = default;

// Harmless after an earlier CloseAll at the application's exit: the pointers are null and the
// containers empty by then.
TxDocumentList::~TxDocumentList() { CloseAll(); }

void TxDocumentList::CloseAll() {
    // The command shell leaves the dispatcher before it is destroyed, or the dispatcher would keep
    // a dangling reference. The comparison with the running application covers a list that
    // outlives it: pApp_ is then compared but not dereferenced.
    if (pApp_ && pCommands_ && PlxApplication::Get() == pApp_) pApp_->GetDispatcher().Pop(*pCommands_);
    pCommands_.reset();
    pApp_ = nullptr;
    pCurrent_ = nullptr;
    // Views refer to their documents, so they are cleared first; the documents themselves go last.
    aViews_.clear();
    aPendingNames_.clear();
    aShells_.clear();
}

// The key is the document's address. Null is a normal answer for a document that was made while
// there was no frame.
TxTabViewShell* TxDocumentList::GetViewShell(const TxDocShell& rShell) const {
    auto it = aViews_.find(&rShell);
    return it == aViews_.end() ? nullptr : it->second.get();
}

void TxDocumentList::ShowDocument(TxDocShell& rShell) {
    PlxApplication* pApp = PlxApplication::Get();
    FrameWindow* pFrame = pApp ? pApp->GetFrame() : nullptr;
    // Without a frame no view is made; the document is still in the list and current, and commands
    // can work on it.
    if (!pFrame) return;
    for (auto& [pDoc, pView] : aViews_) pView->SetActive(false);
    auto pView = std::make_unique<TxTabViewShell>(rShell, pFrame);
    pFrame->SetClientWindow(&pView->GetWindow());
    // The new view is not in aViews_ yet, so this hides the window of each document shown before.
    HideOthers(pView.get());
    pView->SetActive(true);
    // The move leaves pView empty, which is why the calls through it come first.
    aViews_[&rShell] = std::move(pView);
    ShowTitle(rShell);
}

TxDocumentList& TxGetDocumentList() {
    static TxDocumentList aList;
    return aList;
}

void TxDocumentList::Install(PlxApplication& rApp) {
    // A second call changes nothing while a command shell exists; after CloseAll has reset it the
    // list can be installed again.
    if (pCommands_) return;
    pCommands_ = std::make_unique<TxFileCommandShell>(*this);
    // State sets are built over the application's pool.
    pCommands_->SetPool(rApp.GetPool());
    pApp_ = &rApp;
    rApp.GetDispatcher().Push(*pCommands_);
}

TxDocShell* TxDocumentList::NewDocument() {
    auto pShell = std::make_unique<TxDocShell>();
    pShell->InitNew();
    String aTitle("Unbenannt");
    // Counts the documents now in the list, opened files included: with two open the new one is
    // called "Unbenannt3".
    aTitle.AppendNumber(uint32_t(aShells_.size() + 1));
    pShell->SetTitle(aTitle);
    // The address is taken before the move. It stays good when the vector grows, since only the
    // owning pointers move and not the documents.
    pCurrent_ = pShell.get();
    aShells_.push_back(std::move(pShell));
    ShowDocument(*pCurrent_);
    return pCurrent_;
}

TxDocShell* TxDocumentList::OpenFile(const std::string& rSystemName, const PlxFilter* pFilter) {
    String aName;
    // The name is checked before a shell is made. The message shows the converted form, in which
    // characters may be missing or replaced.
    if (!TxFileNameFromSystem(rSystemName, aName)) {
        String aShown = String::FromUtf8(rSystemName);
        ErrorBox(Parent(), WB_OK, TxFileMessage(STR_FILE_BAD_NAME, aShown)).Execute();
        return nullptr;
    }
    auto pShell = std::make_unique<TxDocShell>();
    // The list and pCurrent_ are touched only after a successful open, so a failure leaves the
    // shown document as it was.
    if (!pShell->OpenFile(aName, pFilter)) return nullptr;
    pCurrent_ = pShell.get();
    aShells_.push_back(std::move(pShell));
    ShowDocument(*pCurrent_);
    return pCurrent_;
}

TxDocShell* TxDocumentList::OpenWithDialog() {
    std::vector<const PlxFilter*> aFilters = DialogFilters(false);
    FileDialogAnswer a = GetDialogHandler().RunFileDialog(MakeRequest(false, aFilters), Parent());
    if (!a.bOk) return nullptr;
    // The first entry (the native format) lets the detection choose; the
    // others name the filter the user picked.
    const PlxFilter* pFilter = a.nFilter > 0 && a.nFilter < aFilters.size() ? aFilters[a.nFilter] : nullptr;
    // The path goes on as raw bytes with its length; OpenFile does the conversion from UTF-8 and
    // the message if it fails.
    return OpenFile(std::string(a.aPath.GetStr(), a.aPath.Len()), pFilter);
}

uint16_t TxDocumentList::OpenCommandLine(int argc, char** argv) {
    uint16_t n = 0;
    for (int i = 1; i < argc; ++i) {
        // Null and empty arguments are passed over without a message and are not counted.
        if (!argv[i] || !*argv[i]) continue;
        std::error_code e;
        String aName;
        const std::filesystem::path aPath(argv[i]);
        // A bare name such as "neu.txd" has no parent path, so the current folder is the one
        // tested.
        const std::filesystem::path aFolder = aPath.has_parent_path() ? aPath.parent_path() : ".";
        // The error_code forms do not throw. If the existence of the file cannot be determined, e
        // is set and the argument goes to OpenFile instead of becoming a new document. A name
        // outside code page 1252 goes the same way and gets its message there.
        if (!std::filesystem::exists(aPath, e) && !e && std::filesystem::is_directory(aFolder, e) &&
            TxFileNameFromSystem(argv[i], aName)) {
            // Not there yet, but its folder is: a new document that is saved
            // under that name. A missing folder goes on to the open, which
            // tells the user.
            TxDocShell* pShell = NewDocument();
            // Replaces the numbered title by the bare file name: "daten/neu.txd" shows "neu.txd".
            // NewDocument has already put the old title on the frame, so ShowTitle has to run
            // again.
            pShell->SetTitle(String::FromUtf8(aPath.filename().string()));
            ShowTitle(*pShell);
            // The entry is keyed by address, so Close must remove it with the document; otherwise
            // a later document at the same address could inherit the name.
            aPendingNames_[pShell] = aName;
            ++n;
        } else if (OpenFile(argv[i])) {
            ++n;
        }
    }
    return n;
}

// A text still being typed into a cell belongs to what is saved (Strg+S
// while typing); an input that cannot be entered stops the save.
bool TxDocumentList::CommitInput(const TxDocShell& rShell) {
    TxTabViewShell* pView = GetViewShell(rShell);
    TxInputController* pInput = pView ? pView->GetInputController() : nullptr;
    // Nothing being typed counts as success, and so does a document without a view.
    if (!pInput || !pInput->IsInputStarted()) return true;
    if (!pInput->Enter(false)) return false;
    pView->CursorChanged();
    return true;
}

bool TxDocumentList::Save() {
    if (!pCurrent_) return false;
    if (!CommitInput(*pCurrent_)) return false;
    // A document without a file name takes the name promised on the command line if there is one,
    // else it asks through the dialog.
    if (pCurrent_->GetFileName().IsEmpty()) {
        auto it = aPendingNames_.find(pCurrent_);
        if (it == aPendingNames_.end()) return SaveWithDialog();
        // The pending name is erased only after the save worked, so a failed save can be tried
        // again under the same name.
        if (!pCurrent_->SaveFileAs(it->second, nullptr)) return false;
        aPendingNames_.erase(it);
        ShowTitle(*pCurrent_);
        return true;
    }
    return pCurrent_->SaveFile();
}

bool TxDocumentList::SaveWithDialog() {
    if (!pCurrent_) return false;
    // The input is entered before the dialog opens, so a refused input stops the command before
    // the user chooses a name.
    if (!CommitInput(*pCurrent_)) return false;
    std::vector<const PlxFilter*> aFilters = DialogFilters(true);
    FileDialogAnswer a = GetDialogHandler().RunFileDialog(MakeRequest(true, aFilters), Parent());
    if (!a.bOk) return false;
    String aName;
    std::string aSystem(a.aPath.GetStr(), a.aPath.Len());
    if (!TxFileNameFromSystem(aSystem, aName)) {
        ErrorBox(Parent(), WB_OK, TxFileMessage(STR_FILE_BAD_NAME, String::FromUtf8(aSystem))).Execute();
        return false;
    }
    // Position 0 is a real choice here, unlike in OpenWithDialog, where it means detection. "Alle
    // Dateien" lies past the end and gives null.
    const PlxFilter* pFilter = a.nFilter < aFilters.size() ? aFilters[a.nFilter] : nullptr;
    if (!pCurrent_->SaveFileAs(aName, pFilter)) return false;
    ShowTitle(*pCurrent_);
    return true;
}

// Goes through the documents in list order and stops at the first cancel or failed save. Documents
// saved before that point stay saved, and none is closed here.
bool TxDocumentList::QueryClose() {
    for (const auto& p : aShells_) {
        if (!CommitInput(*p)) return false;
        if (!p->IsModified()) continue;
        switch (QueryBox(Parent(), WB_YES_NO_CANCEL, TxFileMessage(STR_FILE_SAVE_CHANGES, p->GetTitle())).Execute()) {
        case RET_YES:
            // Save works on pCurrent_, so the document asked about is made current first. Its
            // window is not brought to the front.
            pCurrent_ = p.get();
            if (!Save()) return false;
            break;
        case RET_NO:
            break;
        // An answer other than Ja or Nein counts as cancel.
        default:
            return false;
        }
    }
    return true;
}

// The windows of the documents not shown leave the screen: taken out of the
// frame, they would stand as windows of their own.
void TxDocumentList::HideOthers(const TxTabViewShell* pShown) {
    for (auto& [pDoc, p] : aViews_)
        if (p.get() != pShown) p->GetWindow().Hide();
}

void TxDocumentList::Activate(TxDocShell& rShell) {
    TxTabViewShell* pView = GetViewShell(rShell);
    PlxApplication* pApp = PlxApplication::Get();
    FrameWindow* pFrame = pApp ? pApp->GetFrame() : nullptr;
    // Set before the test for view and frame, so the current document changes even where nothing
    // can be shown.
    pCurrent_ = &rShell;
    if (!pView || !pFrame) return;
    // The other views are deactivated before the frame changes its client window, and the chosen
    // one is activated after it is shown and resized.
    for (auto& [pDoc, p] : aViews_)
        if (p.get() != pView) p->SetActive(false);
    pFrame->SetClientWindow(&pView->GetWindow());
    HideOthers(pView);
    pView->GetWindow().Show();
    pView->Resize();
    pView->SetActive(true);
    if (TxGridPane* pPane = pView->GetView().GetActivePane()) pPane->GrabFocus();
    ShowTitle(rShell);
}

bool TxDocumentList::ActivateNext(bool bForward) {
    if (aShells_.size() < 2) return false;
    size_t n = 0;
    while (n < aShells_.size() && aShells_[n].get() != pCurrent_) ++n;
    // Going back adds the size less one, because n is unsigned and n - 1 would wrap at 0: with
    // three documents, position 0 gives (0 + 3 - 1) % 3 = 2, the last one.
    n = bForward ? (n + 1) % aShells_.size() : (n + aShells_.size() - 1) % aShells_.size();
    Activate(*aShells_[n]);
    return true;
}

bool TxDocumentList::SelectWithDialog() {
    std::vector<String> aTitles;
    // The titles are in the order of aShells_, so the position chosen is an index into it.
    for (const auto& p : aShells_) aTitles.push_back(p->GetTitle());
    TxSelectEntryDialog aDialog(Parent(), String("Fenster"), String("Dokumente"), aTitles);
    if (aDialog.Execute() != RET_OK) return false;
    const uint16_t n = aDialog.GetSelectEntryPos();
    // A position that names no document is refused before it is used as an index.
    if (n >= aShells_.size()) return false;
    Activate(*aShells_[n]);
    return true;
}

bool TxDocumentList::QueryCloseDocument(TxDocShell& rShell) {
    if (!CommitInput(rShell)) return false;
    if (rShell.IsModified()) {
        switch (
            QueryBox(Parent(), WB_YES_NO_CANCEL, TxFileMessage(STR_FILE_SAVE_CHANGES, rShell.GetTitle())).Execute()) {
        case RET_YES:
            // Makes Save act on this document; Close below then chooses a successor, as the closed
            // one is current.
            pCurrent_ = &rShell;
            if (!Save()) return false;
            break;
        case RET_NO:
            break;
        default:
            return false;
        }
    }
    // rShell is destroyed by this call and must not be used below it.
    Close(rShell);
    if (pCurrent_) {
        // Close has chosen a successor if the current document was the one closed; this brings its
        // window into the frame.
        Activate(*pCurrent_);
    } else if (PlxApplication* pApp = PlxApplication::Get(); pApp && pApp->GetFrame()) {
        // With the last document gone the frame has no client window and shows the bare product
        // name.
        pApp->GetFrame()->SetClientWindow(nullptr);
        pApp->GetFrame()->SetText(pApp->GetProductName());
    }
    return true;
}

void TxDocumentList::Close(TxDocShell& rShell) {
    // Searches by address; a document that the list does not own is left alone.
    auto it = std::find_if(aShells_.begin(), aShells_.end(), [&](const auto& p) { return p.get() == &rShell; });
    if (it == aShells_.end()) return;
    // A reference dialog left open beside a table holds its document and
    // shell; it closes before they go.
    if (TxApplication* pApp = TxApplication::Get()) pApp->CloseModelessDialogs();
    if (pCurrent_ == &rShell) pCurrent_ = nullptr;
    // rShell stays alive until its owner is erased from aShells_, so its address can still serve
    // as key in both maps. The view goes first because it refers to the document.
    aViews_.erase(&rShell);
    aPendingNames_.erase(&rShell);
    aShells_.erase(it);
    // The successor is the last document in the list, the one that came latest, not the one used
    // before.
    if (!pCurrent_ && !aShells_.empty()) pCurrent_ = aShells_.back().get();
}
