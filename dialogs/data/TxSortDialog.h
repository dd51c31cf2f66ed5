// The sort dialog: up to three sort keys with their direction on the keys
// page, and the options (case, labels, formats, copying the result, a user
// list as order, the direction) on the options page. The two pages share the
// label flag and the direction: a change on one reaches the other when the
// user switches pages, and OK takes both from where the user left them.
//
// Control ids (each labelled control has its own id, its text in the
// dialog's resource list):
//   the tab control 40 with pages 1 (keys) and 2 (options)
//   keys page: group boxes 1-3, field lists 4-6, ascending 7-9, descending 10-12
//   options page: check boxes 21 copy results, 22 user-defined order,
//     23 case-sensitive, 24 range contains labels, 25 include formats;
//     radio buttons 26 sort rows, 27 sort columns; list boxes 31 named
//     areas for the copy-to position, 32 user lists; edit 33 copy-to
//     position; group boxes 34 (options), 38 (direction); fixed texts 35
//     (the word before the area), 36 (the area)
#pragma once

#include <cstdint>
#include <vector>

#include "core/TxAddress.h"
#include "core/TxParams.h"
#include "dialogs/TxModalDialog.h"

class TxDocument;
class TxNamedRange;

constexpr uint16_t RID_TX_SORT_DIALOG = 25605;

// Program strings the data dialogs share.
constexpr uint16_t RID_STR_NO_FIELD = 25108;    // the entry for no field or no named area
constexpr uint16_t RID_STR_UNNAMED = 25109;     // the name of an area that is no database range
constexpr uint16_t RID_STR_FIELD_NONE = 25110;  // the entry for no field in the filter field lists
constexpr uint16_t RID_STR_EMPTY_CELLS = 25111;
constexpr uint16_t RID_STR_NONEMPTY_CELLS = 25112;
constexpr uint16_t RID_STR_COLUMN_WORD = 25113;
constexpr uint16_t RID_STR_ROW_WORD = 25114;
// Entry of the string list: a text that is no valid reference.
constexpr uint16_t TXMSG_INVALID_REFERENCE = 105;

// The label of column c: "Spalte" and its letters (A..Z, AA..IV).
String TxColumnLabel(const String& rWord, uint16_t nCol);

class TxSortDialog : public TxModalDialog {
public:
    enum Page : uint16_t { PAGE_KEYS = 1, PAGE_OPTIONS = 2 };

    // pDoc may be null (the lists then hold only their fixed entries); nTab
    // is the view's current table. The dialog opens on nFirstPage.
    TxSortDialog(Window* pParent, const TxDocument* pDoc, uint16_t nTab, const TxSortParams& rParams,
                 uint16_t nFirstPage = PAGE_KEYS);
    ~TxSortDialog() override;

    uint16_t GetCurrentPage() const { return nPage_; }
    // Leaves the current page (false when it may not be left) and shows the
    // other one, as a click on its tab does.
    bool ShowPage(uint16_t nPage);
    TabControl& GetTabControl() { return aTabs_; }
    // After OK: the parameters the pages put together.
    const TxSortParams& GetOutputParams() const { return aOut_; }

private:
    // ---- keys page
    void FillFieldLists();
    void ResetKeys();
    void EnableKey(uint16_t nKey, bool bEnable);
    void FieldSelected(uint16_t nList);
    void ActivateKeys();
    void PutKeys(TxSortParams& r);
    // ---- options page
    void ResetOptions();
    void ActivateOptions();
    bool DeactivateOptions();
    void PutOptions(TxSortParams& r) const;
    void NamedAreaSelected();
    void CopyToModified();
    void UpdateHeaderLabel();

    void OkClicked();
    // The tab control shows nPage: the page left hands its bytes on, the
    // page shown takes them; false (the tab goes back) when the options
    // page may not be left.
    bool PageChanged(uint16_t nPage);

    const TxDocument* pDoc_;
    uint16_t nTab_;
    TxSortParams aParams_;  // as the dialog was opened
    TxSortParams aOut_;
    uint16_t nPage_ = PAGE_KEYS;
    // The shared label and direction bytes, and the keys page's own.
    bool bHeader_ = false;
    bool bByRow_ = true;
    bool bKeysHeader_ = false;
    bool bKeysByRow_ = true;
    // Field number by list position (position 0: no field).
    std::vector<uint16_t> aFields_;
    // The copy-to position the options page keeps.
    TxRefAddress aCopyTo_;
    std::vector<const TxNamedRange*> aAreas_;

    TabControl aTabs_;
    TabPage aKeysPage_;
    TabPage aOptionsPage_;
    GroupBox aKeyFrame1_, aKeyFrame2_, aKeyFrame3_;
    ListBox aField1_, aField2_, aField3_;
    RadioButton aAsc1_, aDesc1_, aAsc2_, aDesc2_, aAsc3_, aDesc3_;

    GroupBox aOptionsFrame_;
    CheckBox aCaseSens_;
    CheckBox aHeader_;
    CheckBox aFormats_;
    CheckBox aCopyResult_;
    ListBox aAreaList_;
    Edit aCopyTo_Edit_;
    CheckBox aUserDef_;
    ListBox aUserList_;
    GroupBox aDirFrame_;
    RadioButton aRows_;
    RadioButton aColumns_;
    FixedText aAreaLabel_;
    FixedText aAreaText_;
};
