// Extras > Optionen...: the program's options in a tab dialog (resource
// 25630) of five pages: "Allgemein" (the language, the undo steps kept per
// document), "Benutzerdaten" (the user's name and address; the name signs
// new notes), "Pfade" (the folder Öffnen and Speichern unter start in),
// "Ansicht" (the view options of the current window) and "Sortierlisten"
// (the user lists that sorting and filling follow).
//
// The view page has a check box per view option flag: 1 scroll bars (flag
// 4), 2 keep (5), 3 table tabs (6), 4 outline symbols (7), 5 column and row
// headers (8), 6 grid lines (9), 7 value highlighting (2), 8 formulas
// instead of values (0), 9 zero values (1), 10 note marks (3). The grid
// colour is chosen from the colour table (list box 1, enabled while the grid
// lines are shown); list box 2 names the three kinds of objects and the
// radio buttons 11, 12, 13 show, hide or put a placeholder for the selected
// kind.
//
// The user lists page shows the lists (list box 21) and the entries of the
// selected one, a line each (multi-line edit 22); Neu (23) empties the
// entries for a new list, Hinzufügen (24) adds the entries as a new list or,
// with a list selected and its entries changed, changes that list, Löschen
// (25) removes the selected list. The page works on a copy of the lists.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TxViewOptions.h"
#include "dialogs/TxModalDialog.h"

class TxUserListSet;

constexpr uint16_t RID_TX_OPTIONS_DIALOG = 25630;
constexpr uint16_t TX_OPTIONS_PAGE_GENERAL = 1;
constexpr uint16_t TX_OPTIONS_PAGE_USER = 2;
constexpr uint16_t TX_OPTIONS_PAGE_PATHS = 3;
constexpr uint16_t TX_OPTIONS_PAGE_VIEW = 4;
constexpr uint16_t TX_OPTIONS_PAGE_LISTS = 5;
constexpr uint16_t TX_VIEW_FLAG_COUNT = TxViewOptions::FLAG_COUNT;
constexpr uint16_t TX_USER_FIELD_COUNT = 6;

// The program-wide options of the general pages.
struct TxGeneralOptions {
    static constexpr uint16_t MIN_UNDO_STEPS = 1;
    static constexpr uint16_t MAX_UNDO_STEPS = 100;
    uint16_t nUndoSteps = 20;
    // Firma, Vorname, Name, Kürzel, Straße, PLZ/Ort.
    std::array<String, TX_USER_FIELD_COUNT> aUserData;
    String aDocumentFolder;  // empty: the current folder
    friend bool operator==(const TxGeneralOptions& a, const TxGeneralOptions& b) {
        return a.nUndoSteps == b.nUndoSteps && a.aUserData == b.aUserData && a.aDocumentFolder == b.aDocumentFolder;
    }
};

class TxOptionsDialog : public TxModalDialog {
public:
    TxOptionsDialog(Window* pParent, const TxGeneralOptions& rGeneral, const TxViewOptions& rView,
                    const TxUserListSet& rLists);
    ~TxOptionsDialog() override;

    TabControl& GetTabControl() { return aTabs_; }
    // After OK: what the pages hold, and whether it differs from what they
    // were given.
    const TxGeneralOptions& GetGeneralOptions();
    bool IsGeneralChanged() { return GetGeneralOptions() != aOldGeneral_; }
    const TxViewOptions& GetViewOptions();
    bool IsViewChanged() { return !(GetViewOptions() == aOldView_); }
    const TxUserListSet& GetUserLists() const { return *pLists_; }
    bool AreUserListsChanged() const;

private:
    void FillColors();
    void ShowObjectMode();
    void FillLists();
    void ShowEntries();
    String EntriesAsList() const;
    void AddOrModify();
    void DeleteList();

    TxGeneralOptions aGeneral_;
    const TxGeneralOptions aOldGeneral_;
    TxViewOptions aView_;
    const TxViewOptions aOldView_;
    const TxUserListSet& rOldLists_;
    std::unique_ptr<TxUserListSet> pLists_;
    TabControl aTabs_;
    TabPage aGeneralPage_;
    TabPage aUserPage_;
    TabPage aPathsPage_;
    TabPage aViewPage_;
    TabPage aListsPage_;
    // Allgemein.
    FixedText aLanguageLabel_;
    FixedText aLanguage_;
    FixedText aUndoLabel_;
    NumericField aUndoSteps_;
    // Benutzerdaten.
    std::array<std::unique_ptr<FixedText>, TX_USER_FIELD_COUNT> apUserLabels_;
    std::array<std::unique_ptr<Edit>, TX_USER_FIELD_COUNT> apUserFields_;
    // Pfade.
    FixedText aFolderLabel_;
    Edit aFolder_;
    // Ansicht.
    GroupBox aShowFrame_;
    GroupBox aWindowFrame_;
    GroupBox aObjectFrame_;
    std::array<std::unique_ptr<CheckBox>, TX_VIEW_FLAG_COUNT> apBoxes_;
    FixedText aColorLabel_;
    ListBox aColors_;
    std::vector<Color> aColorValues_;  // beside the colour list's entries
    ListBox aObjectKinds_;
    RadioButton aShow_;
    RadioButton aHide_;
    RadioButton aPlaceholder_;
    // Sortierlisten.
    FixedText aListsLabel_;
    ListBox aLists_;
    FixedText aEntriesLabel_;
    MultiLineEdit aEntries_;
    PushButton aNew_;
    PushButton aAdd_;
    PushButton aDelete_;
};
