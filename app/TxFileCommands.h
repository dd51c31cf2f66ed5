// The file commands of the program on its open documents: Neu (5500),
// Öffnen… (5501), Schließen (5503), Speichern (5505) and Speichern unter…
// (5502), the Fenster menu (5620-5622) that switches between them, and the
// files named on the command line (tabrix3 FILE… opens each one). The file
// dialogs run through the dialog seam; names come from the system in UTF-8
// and must be names of code page 1252, or the user is told.
//
// The list owns the document shells; a shell whose open failed is thrown
// away at once, so no half-filled document is ever kept.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rtools/String.h"

class PlxApplication;
class PlxShell;
class TxDocShell;
class TxTabViewShell;
struct PlxFilter;

class TxDocumentList {
public:
    TxDocumentList();
    ~TxDocumentList();
    TxDocumentList(const TxDocumentList&) = delete;
    TxDocumentList& operator=(const TxDocumentList&) = delete;

    // Neu: a new, empty document; it becomes the current one.
    TxDocShell* NewDocument();
    // Öffnen…: asks for the file; null when cancelled or failed.
    TxDocShell* OpenWithDialog();
    // A file by its system name (UTF-8); null when it could not be opened
    // (the user was told). pFilter null: the detection chooses.
    TxDocShell* OpenFile(const std::string& rSystemName, const PlxFilter* pFilter = nullptr);
    // Every argument after argv[0]; answers the number of files opened. A
    // name of a file that does not exist yet starts a new document that
    // Speichern writes under that name (as "tabrix3 neu.txd" promises).
    uint16_t OpenCommandLine(int argc, char** argv);
    // Speichern: the current document into its file; without one, as
    // Speichern unter….
    bool Save();
    // Speichern unter…: asks for the name and the filter.
    bool SaveWithDialog();

    uint16_t GetCount() const { return uint16_t(aShells_.size()); }
    TxDocShell* GetDocument(uint16_t n) const { return n < aShells_.size() ? aShells_[n].get() : nullptr; }
    TxDocShell* GetCurrent() const { return pCurrent_; }
    void SetCurrent(TxDocShell* p) { pCurrent_ = p; }
    // Drops the document and its window without asking.
    void Close(TxDocShell& rShell);
    // Datei > Schließen: a text still typed is entered, a modified document
    // asks whether to save it (Ja saves, Nein drops the changes, Abbrechen
    // keeps it open: false); the window goes and the next one shows.
    bool QueryCloseDocument(TxDocShell& rShell);
    // Shows the document's window in the frame and makes it the current one.
    void Activate(TxDocShell& rShell);
    // Fenster > Nächstes / Vorheriges Fenster, in the order the documents
    // came; false with fewer than two.
    bool ActivateNext(bool bForward);
    // Fenster > Fenster wählen...: the documents by title.
    bool SelectWithDialog();
    // Before the program ends: asks for every modified document whether to
    // save it (Ja saves, Nein drops the changes); false when the user
    // cancelled or a save failed, and the program keeps running.
    bool QueryClose();
    // The window of a document while the application's frame shows (null
    // without a frame, as in tests of the commands alone).
    TxTabViewShell* GetViewShell(const TxDocShell& rShell) const;

    // Puts the shell that serves 5500, 5501, 5502 and 5505 on the
    // application's dispatcher (taken off again when the list dies).
    void Install(PlxApplication& rApp);
    // Closes every document and takes the command shell off the
    // dispatcher (the application's Exit, before the program-wide data go).
    void CloseAll();

private:
    // A document that came or was made: its window in the frame, made the
    // current one.
    void ShowDocument(TxDocShell& rShell);
    void HideOthers(const TxTabViewShell* pShown);
    bool CommitInput(const TxDocShell& rShell);

    std::vector<std::unique_ptr<TxDocShell>> aShells_;
    // Views die before their documents (declared after them).
    std::map<const TxDocShell*, std::unique_ptr<TxTabViewShell>> aViews_;
    // Names from the command line of files not there yet, per new document.
    std::map<const TxDocShell*, String> aPendingNames_;
    TxDocShell* pCurrent_ = nullptr;
    std::unique_ptr<PlxShell> pCommands_;
    PlxApplication* pApp_ = nullptr;
};

// The Fenster menu's commands.
constexpr uint16_t TX_SID_WINDOW_NEXT = 5620;
constexpr uint16_t TX_SID_WINDOW_PREV = 5621;
constexpr uint16_t TX_SID_WINDOW_SELECT = 5622;

// "Sollen die Änderungen in "%1" gespeichert werden?"
constexpr uint16_t STR_FILE_SAVE_CHANGES = 27420;

// The program's list (made on first use).
TxDocumentList& TxGetDocumentList();

// A system file name (UTF-8) as a String; false when it holds characters
// outside code page 1252.
bool TxFileNameFromSystem(const std::string& rSystemName, String& rName);
