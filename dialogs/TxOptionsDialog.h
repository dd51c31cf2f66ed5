// Extras > Optionen...: the program's options in a tab dialog (resource
// 25630) of two pages, the view options of the current window ("Ansicht")
// and the user lists that sorting and filling follow ("Sortierlisten").
//
// The view page has a check box per view option flag: 1 scroll bars (flag
// 4), 2 keep (5), 3 table tabs (6), 4 outline symbols (7), 5 column and row
// headers (8), 6 grid lines (9), 7 value highlighting (2), 8 formulas
// instead of values (0), 9 zero values (1), 10 note marks (3).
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

#include "dialogs/TxModalDialog.h"

class TxUserListSet;

constexpr uint16_t RID_TX_OPTIONS_DIALOG = 25630;
constexpr uint16_t TX_OPTIONS_PAGE_VIEW = 4;
constexpr uint16_t TX_OPTIONS_PAGE_LISTS = 5;
constexpr uint16_t TX_VIEW_FLAG_COUNT = 10;

class TxOptionsDialog : public TxModalDialog {
public:
    using Flags = std::array<bool, TX_VIEW_FLAG_COUNT>;
    TxOptionsDialog(Window* pParent, const Flags& rViewFlags, const TxUserListSet& rLists);
    ~TxOptionsDialog() override;

    TabControl& GetTabControl() { return aTabs_; }
    // After OK: what the pages hold, and whether it differs from what they
    // were given.
    const Flags& GetViewFlags() const { return aFlags_; }
    bool IsViewChanged() const { return aFlags_ != aOldFlags_; }
    const TxUserListSet& GetUserLists() const { return *pLists_; }
    bool AreUserListsChanged() const;

private:
    void FillLists();
    void ShowEntries();
    String EntriesAsList() const;
    void AddOrModify();
    void DeleteList();

    Flags aFlags_;
    const Flags aOldFlags_;
    const TxUserListSet& rOldLists_;
    std::unique_ptr<TxUserListSet> pLists_;
    TabControl aTabs_;
    TabPage aViewPage_;
    TabPage aListsPage_;
    GroupBox aShowFrame_;
    GroupBox aWindowFrame_;
    std::array<std::unique_ptr<CheckBox>, TX_VIEW_FLAG_COUNT> apBoxes_;
    FixedText aListsLabel_;
    ListBox aLists_;
    FixedText aEntriesLabel_;
    MultiLineEdit aEntries_;
    PushButton aNew_;
    PushButton aAdd_;
    PushButton aDelete_;
};
