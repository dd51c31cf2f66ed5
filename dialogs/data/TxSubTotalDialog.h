// The subtotals dialog: pages 1 to 3 set up the three groups (the column
// whose change starts a group, the columns to total, each with its
// function), page 4 the options (replace, page breaks, case, sorting first
// with its order and a user list, formats). Besides OK and Cancel it has a
// Remove button, which ends it with TX_SUBTOTALS_REMOVE.
//
// Control ids: the tab control 1; group page n (1..3): list 100n+1 (group
// by), check list 100n+2 (the columns), list 100n+3 (the function), fixed
// texts 100n+4..100n+6; the options page: check boxes 1 replace, 2 page
// breaks, 3 case-sensitive, 4 sort first, 5 include formats, 6 user-defined
// order; list 7 (user lists); radio buttons 8 ascending, 9 descending;
// group box 10; the Remove button 70.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TxParams.h"
#include "dialogs/TxModalDialog.h"

class TxDocument;

constexpr uint16_t RID_TX_SUBTOTAL_DIALOG = 25627;
constexpr int16_t TX_SUBTOTALS_REMOVE = 66;

// The function list's positions for the function codes of the parameters.
uint16_t TxSubTotalFunctionToPos(uint16_t nCode);
uint16_t TxSubTotalPosToFunction(uint16_t nPos);

// A list box with a check box before each entry and a number kept with
// each entry.
class TxCheckListBox : public ListBox {
public:
    TxCheckListBox(Window* pParent, uint16_t nId);
    uint16_t InsertEntry(const String& rText, uint16_t nPos = LISTBOX_APPEND);
    void Clear();
    uint16_t GetCurrentPos() const { return GetSelectEntryPos(); }
    uint16_t GetCheckedCount() const;
    // 0 past the end; SetEntryData answers the previous value.
    uint16_t GetEntryData(uint16_t nPos) const { return nPos < aData_.size() ? aData_[nPos] : 0; }
    uint16_t SetEntryData(uint16_t nPos, uint16_t nValue);

private:
    std::vector<uint16_t> aData_;
};

class TxSubTotalDialog : public TxModalDialog {
public:
    TxSubTotalDialog(Window* pParent, const TxDocument* pDoc, uint16_t nTab, const TxSubTotalParams& rParams);
    ~TxSubTotalDialog() override;
    // After OK.
    const TxSubTotalParams& GetOutputParams() const { return aOut_; }
    TabControl& GetTabControl() { return aTabs_; }

private:
    struct GroupPage {
        GroupPage(TxSubTotalDialog& rDlg, uint16_t nGroup);
        TabPage aPage;
        FixedText aGroupLabel, aColumnsLabel, aFunctionLabel;
        ListBox aGroupBy;
        TxCheckListBox aColumns;
        ListBox aFunction;
    };
    void ListColumns(GroupPage& r);
    void ResetGroup(GroupPage& r, uint16_t nGroup);
    void PutGroup(GroupPage& r, uint16_t nGroup, TxSubTotalParams& rOut) const;
    void ColumnChosen(GroupPage& r);
    void FunctionChosen(GroupPage& r);
    void ColumnChecked(GroupPage& r, uint16_t nPos);
    void EnableSortOptions();

    const TxDocument* pDoc_;
    uint16_t nTab_;
    TxSubTotalParams aParams_;
    TxSubTotalParams aOut_;
    std::vector<uint16_t> aColumnTable_;  // column by check-list position
    TabControl aTabs_;
    std::unique_ptr<GroupPage> apGroups_[3];
    TabPage aOptionsPage_;
    CheckBox aReplace_, aPagebreak_, aCaseSens_, aSort_, aFormats_, aUserDef_;
    ListBox aUserList_;
    GroupBox aSortFrame_;
    RadioButton aAscending_, aDescending_;
    PushButton aRemove_;
};
