// The native file of the document shell: a compound storage with the
// streams "PlxStyleSheets" (the pool and style sheets, always read and
// written first) and "TabrixDocument" (the content). Load and InitNew keep
// both streams open so that Save writes into them; SaveAs writes into a new
// storage and SaveCompleted moves the kept streams there.
//
// The file operations of the menu (OpenFile, SaveFile, SaveFileAs) never
// write into the file being replaced: a save goes into a new storage whose
// Commit writes the file beside the old one and renames it over it, so a
// failed save leaves the old file byte for byte and the document modified.
#include <algorithm>

#include "app/TxDocShell.h"
#include "app/TxObjectCommands.h"
#include "app/TxFileDetect.h"
#include "core/TxGlobal.h"
#include "core/TxNativeFile.h"
#include "core/TxStyleSheet.h"
#include "obgui/Application.h"
#include "obstore/ObMedium.h"
#include "obstore/ObStorage.h"
#include "rtools/ResourceManager.h"

namespace {

// Streams of the native file open for reading and writing; a missing one is
// made in a writable storage.
constexpr uint16_t STREAM_OPEN_MODE = 0x0803;
constexpr uint16_t STREAM_OPEN_OPTIONS = 1;

bool StreamOk(const std::unique_ptr<ObStorageStream>& p) { return p && p->GetError() == ERRCODE_NONE; }

// The wait pointer for the length of a load or save.
class WaitGuard {
public:
    WaitGuard() { Application::Wait(true); }
    ~WaitGuard() { Application::Wait(false); }
    WaitGuard(const WaitGuard&) = delete;
    WaitGuard& operator=(const WaitGuard&) = delete;
};

// The last part of a path, the title of a document.
String FileTitle(const String& rPath) {
    uint16_t n = rPath.Len();
    while (n > 0 && rPath[uint16_t(n - 1)] != '/') --n;
    return rPath.Copy(n);
}

}  // namespace

String TxFileMessage(uint16_t nId, const String& rPath) {
    String s = ResourceManager(String("tabrix3")).GetString(nId);
    s.SearchAndReplaceAll(String("%1"), rPath);
    return s;
}

namespace {
// The message of a file that cannot be opened for reading.
String OpenErrorMessage(uint32_t nError, const String& rPath) {
    switch (nError) {
    case ERRCODE_IO_NOTEXISTS:
        return TxFileMessage(STR_FILE_NOT_FOUND, rPath);
    case ERRCODE_IO_ACCESSDENIED:
        return TxFileMessage(STR_FILE_ACCESS_DENIED, rPath);
    default:
        return TxFileMessage(STR_FILE_DAMAGED, rPath);
    }
}
}  // namespace

// ---- the framework's operations

bool TxDocShell::InitNew() {
    bool bOk = PlxObjectShell::InitNew();
    aDocument_.MakeTable(0);
    // A new document has no file yet: its streams come with the first
    // SaveAs (SaveCompleted).
    if (TxStyleSheetPool* pStyles = aDocument_.GetStyleSheetPool()) pStyles->CreateStandardStyles(&aPrinter_);
    SetDocumentModified(false);
    return bOk;
}

bool TxDocShell::Load(ObStorage& rStorage) {
    WaitGuard aWait;
    bool bOk = LoadFromStorage(rStorage);
    if (bOk) SetDocumentModified(false);
    return bOk;
}

bool TxDocShell::LoadFromStorage(ObStorage& rStorage) {
    pStyleStream_ = rStorage.OpenStream(String(TX_STREAM_STYLES), STREAM_OPEN_MODE, STREAM_OPEN_OPTIONS);
    pDocStream_ = rStorage.OpenStream(String(TX_STREAM_DOCUMENT), STREAM_OPEN_MODE, STREAM_OPEN_OPTIONS);
    if (!StreamOk(pStyleStream_) || !StreamOk(pDocStream_)) return false;
    pStyleStream_->Seek(0);
    aDocument_.LoadPool(*pStyleStream_);
    if (pStyleStream_->GetError() != ERRCODE_NONE) return false;
    if (nCreationMode_ == 3) return true;
    pDocStream_->Seek(0);
    bool bOk = aDocument_.Load(*pDocStream_);
    return bOk && pDocStream_->GetError() == ERRCODE_NONE;
}

bool TxDocShell::LoadStyles(ObStorage& rStorage) {
    WaitGuard aWait;
    pStyleStream_ = rStorage.OpenStream(String(TX_STREAM_STYLES), STREAM_OPEN_MODE, STREAM_OPEN_OPTIONS);
    if (StreamOk(pStyleStream_)) aDocument_.LoadPool(*pStyleStream_);
    return StreamOk(pStyleStream_);
}

bool TxDocShell::Save(ObStorage& rStorage) {
    WaitGuard aWait;
    bool bOk = false;
    if (StreamOk(pStyleStream_) && pStyleStream_->SetSize(0)) {
        pStyleStream_->Seek(0);
        bOk = aDocument_.SavePool(*pStyleStream_) && StreamOk(pStyleStream_);
    }
    if (bOk && nCreationMode_ != 3) {
        bOk = false;
        if (StreamOk(pDocStream_) && pDocStream_->SetSize(0)) {
            pDocStream_->Seek(0);
            bOk = aDocument_.Save(*pDocStream_) && StreamOk(pDocStream_);
        }
    }
    if (bOk && nCreationMode_ != 3) SaveBasicLibraries(rStorage);
    if (bOk) SetDocumentModified(false);
    return bOk;
}

bool TxDocShell::SaveAs(ObStorage& rStorage) {
    WaitGuard aWait;
    auto pStream = rStorage.OpenStream(String(TX_STREAM_STYLES), STREAM_OPEN_MODE, STREAM_OPEN_OPTIONS);
    bool bOk = StreamOk(pStream) && pStream->SetSize(0) && aDocument_.SavePool(*pStream) && StreamOk(pStream);
    if (bOk && nCreationMode_ != 3) {
        pStream = rStorage.OpenStream(String(TX_STREAM_DOCUMENT), STREAM_OPEN_MODE, STREAM_OPEN_OPTIONS);
        bOk = StreamOk(pStream) && pStream->SetSize(0) && aDocument_.Save(*pStream) && StreamOk(pStream);
    }
    pStream.reset();
    if (bOk && nCreationMode_ != 3) SaveBasicLibraries(rStorage);
    if (bOk) SetDocumentModified(false);
    return bOk;
}

bool TxDocShell::SaveCompleted(ObStorage* pStorage) {
    if (!pStorage) return true;
    HandsOff();
    pDocStream_ = pStorage->OpenStream(String(TX_STREAM_DOCUMENT), STREAM_OPEN_MODE, STREAM_OPEN_OPTIONS);
    pStyleStream_ = pStorage->OpenStream(String(TX_STREAM_STYLES), STREAM_OPEN_MODE, STREAM_OPEN_OPTIONS);
    return StreamOk(pDocStream_) && StreamOk(pStyleStream_);
}

void TxDocShell::HandsOff() {
    pDocStream_.reset();
    pStyleStream_.reset();
}

// ---- the file menu's operations

bool TxDocShell::OpenFile(const String& rPath, const PlxFilter* pFilter) {
    bool bCompound = false;
    {
        ObMedium aProbe(rPath, STREAM_READ);
        if (aProbe.GetError() != ERRCODE_NONE) {
            ShowError(OpenErrorMessage(aProbe.GetError(), rPath));
            return false;
        }
        bCompound = aProbe.IsStorage();
    }
    PlxFilter aDetected;
    if (!pFilter) {
        uint16_t nString = TxDetectFilterString(rPath);
        if (!nString) {
            // A compound file that cannot be read as one is damaged rather
            // than of an unknown kind.
            if (bCompound && !ObStorage(rPath, STREAM_READ).IsOpen())
                ShowError(OpenErrorMessage(ERRCODE_IO_WRONGFORMAT, rPath));
            else
                ShowError(TxFileMessage(STR_FILE_UNKNOWN_FORMAT, rPath));
            return false;
        }
        const PlxObjectFactory* pFactory = GetFactory();
        pFilter = pFactory ? pFactory->GetFilter(GetStringResource(nString)) : nullptr;
        if (!pFilter) {
            aDetected.aFilterName = GetStringResource(nString);
            pFilter = &aDetected;
        }
    }
    SetTitle(FileTitle(rPath));
    if (pFilter->aFilterName == GetStringResource(STR_FILTER_NATIVE)) {
        auto pStorage = std::make_unique<ObStorage>(rPath, STREAM_READ);
        // Only an error of the open itself says why the file cannot be had;
        // one of the load says the file is damaged.
        const uint32_t nError = pStorage->GetError();
        bool bOk = nError == ERRCODE_NONE && Load(*pStorage);
        if (!bOk) {
            HandsOff();
            // Nothing half read stays in the document.
            aDocument_.DeleteAllTables();
            ShowError(OpenErrorMessage(
                nError == ERRCODE_IO_NOTEXISTS || nError == ERRCODE_IO_ACCESSDENIED ? nError : ERRCODE_IO_WRONGFORMAT,
                rPath));
            return false;
        }
        pStorage_ = std::move(pStorage);
        aFileName_ = rPath;
        aDocument_.CalcAll();
        if (TxHasDamagedCharts(aDocument_)) ShowError(TxDamagedChartsMessage());
        return true;
    }
    ObMedium aMedium(rPath, STREAM_READ);
    if (aMedium.GetError() != ERRCODE_NONE) {
        ShowError(OpenErrorMessage(aMedium.GetError(), rPath));
        return false;
    }
    // The importers fill a new document: table 0 and the standard styles
    // are there.
    InitNew();
    bUserTold_ = false;
    if (!ConvertFrom(aMedium, *pFilter)) {
        aDocument_.DeleteAllTables();
        if (!bUserTold_) ShowError(TxFileMessage(STR_FILE_IMPORT_FAILED, rPath));
        return false;
    }
    // A converted file has no native file: Save asks for a name.
    aFileName_ = String();
    SetDocumentModified(false);
    return true;
}

bool TxDocShell::SaveFile() {
    if (aFileName_.IsEmpty()) return false;
    return SaveFileAs(aFileName_, nullptr);
}

bool TxDocShell::SaveFileAs(const String& rPath, const PlxFilter* pFilter) {
    bool bWasModified = IsModified();
    if (pFilter && !(pFilter->nFlags & PLX_FILTER_OWN) &&
        !(pFilter->aFilterName == GetStringResource(STR_FILTER_NATIVE))) {
        ObMedium aMedium(rPath, STREAM_READWRITE);
        bUserTold_ = false;
        bool bOk = aMedium.GetError() == ERRCODE_NONE && ConvertTo(aMedium, *pFilter);
        if (!bOk && !bUserTold_) ShowError(TxFileMessage(STR_FILE_EXPORT_FAILED, rPath));
        return bOk;
    }
    // A new storage over the path: nothing reaches the disk before Commit,
    // which writes beside the old file and renames over it.
    auto pStorage = std::make_unique<ObStorage>(rPath, STREAM_READWRITE | STREAM_TRUNC);
    bool bOk = pStorage->GetError() == ERRCODE_NONE && SaveAs(*pStorage) && pStorage->Commit();
    if (!bOk) {
        SetDocumentModified(bWasModified);
        ShowError(TxFileMessage(STR_FILE_SAVE_FAILED, rPath));
        return false;
    }
    SaveCompleted(pStorage.get());
    pStorage_ = std::move(pStorage);
    aFileName_ = rPath;
    SetTitle(FileTitle(rPath));
    SetDocumentModified(false);
    return true;
}
