// The filter dialogs of a database range: the standard filter (three
// conditions chosen from lists), the special filter (the conditions stand in
// a criteria area of the table) and the filter of a pivot table (three
// conditions, no copy-to position, no labels option). The options of the
// first two (case, regular expressions, labels, duplicates, copying the
// result elsewhere) are run by the filter options manager.
//
// Control ids (each labelled control has its own id, its text in the
// dialog's resource list):
//   conditions: connector lists 27, 28 (rows 2, 3); field lists 24-26;
//     condition lists 29-31; value edits 32-34 with the lists of the
//     column's entries 42-44 beside them; fixed texts 20-23; group box 35
//   options: the more button 60; check boxes 1 no duplicates, 2
//     case-sensitive, 3 regular expressions, 4 range contains column labels,
//     5 copy results; list 6 named areas and edit 7 for the copy-to
//     position; fixed texts 9 (the word before the area), 10 (the area);
//     group box 8
//   special filter: list 51 (named criteria areas), edit 52 (the criteria
//     area), fixed text 50
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/TxParams.h"
#include "dialogs/TxModalDialog.h"

class TxDocument;
class TxNamedRange;

constexpr uint16_t RID_TX_FILTER_DIALOG = 25608;
constexpr uint16_t RID_TX_SPECIAL_FILTER_DIALOG = 25609;
constexpr uint16_t RID_TX_PIVOT_FILTER_DIALOG = 25633;
// Entries of the string list: a criteria area without usable conditions,
// a condition that is no regular expression.
constexpr uint16_t TXMSG_NO_CRITERIA = 106;
constexpr uint16_t TXMSG_BAD_PATTERN = 158;

// The option controls of a filter dialog.
class TxFilterOptionsManager {
public:
    TxFilterOptionsManager(TxModalDialog& rDialog, const TxDocument* pDoc, uint16_t nTab, TxQueryParams& rParams,
                           PushButton& rMore, CheckBox& rCaseSens, CheckBox& rRegExp, CheckBox& rHeader,
                           CheckBox& rNoDuplicates, CheckBox& rCopyResult, ListBox& rAreaList, Edit& rCopyTo,
                           FixedText& rAreaWord, FixedText& rArea, GroupBox& rFrame);
    // The text before its first ":" is one cell reference.
    bool IsCopyToValid(const String& rText) const;
    // Shows the options (expanded) or hides them.
    void Expand(bool bExpand);
    bool IsExpanded() const { return bExpanded_; }

private:
    void NamedAreaSelected();
    void CopyToModified();

    TxModalDialog& rDialog_;
    const TxDocument* pDoc_;
    uint16_t nTab_;
    TxQueryParams& rParams_;
    PushButton& rMore_;
    CheckBox& rCopyResult_;
    ListBox& rAreaList_;
    Edit& rCopyTo_;
    std::vector<Window*> aOptions_;
    std::vector<const TxNamedRange*> aCandidates_;
    bool bExpanded_ = true;
};

// The three condition rows of the standard and the pivot filter dialog.
class TxFilterConditions {
public:
    TxFilterConditions(TxModalDialog& rDialog, const TxDocument* pDoc, uint16_t nTab, const TxQueryParams& rParams);
    // The field lists name the columns by their labels (bHeader) or letters.
    void FillFieldLists(bool bHeader);
    // The rows take the parameters' first three entries.
    void Reset(const TxQueryParams& rParams);
    // The first three entries and their connectors from the rows.
    void Put(TxQueryParams& r) const;
    // The labels option changed: fields and values stay as chosen.
    void HeaderChanged(bool bHeader);
    Edit& GetValueEdit(uint16_t nRow) { return *apValue_[nRow]; }
    void LayoutInto(LayoutBox& rBox, GroupBox& rFrame);

    FixedText aConnectLabel_, aFieldLabel_, aCondLabel_, aValueLabel_;
    ListBox aConnect2_, aConnect3_;
    ListBox aField1_, aField2_, aField3_;
    ListBox aCond1_, aCond2_, aCond3_;
    Edit aValue1_, aValue2_, aValue3_;
    ListBox aValues1_, aValues2_, aValues3_;

private:
    void FillValueList(uint16_t nRow);
    void ClearValueList(uint16_t nRow);
    void EnableRow(uint16_t nRow, bool bConnect, bool bRest);
    void ListSelected(ListBox& rList);
    uint16_t FieldPos(uint16_t nCol) const;

    TxModalDialog& rDialog_;
    const TxDocument* pDoc_;
    uint16_t nTab_;
    TxQueryParams aArea_;  // the range's area
    bool bHeader_ = false;
    std::vector<uint16_t> aColumns_;  // column by field-list position (0: none)
    ListBox* apConnect_[3];
    ListBox* apField_[3];
    ListBox* apCond_[3];
    Edit* apValue_[3];
    ListBox* apValues_[3];
};

// Run modally, OK ends the dialog; shown beside the table with an OK
// handler, OK hands the parameters to it and then the close handler runs
// (Cancel runs it too).
class TxFilterDialog : public TxModalDialog {
public:
    TxFilterDialog(Window* pParent, const TxDocument* pDoc, uint16_t nTab, const TxQueryParams& rParams);
    ~TxFilterDialog() override;
    const TxQueryParams& GetOutputParams() const { return aOut_; }
    TxFilterOptionsManager& GetOptions() { return *pOptions_; }
    void SetOkHdl(std::function<void(const TxQueryParams&)> fn) { fnOk_ = std::move(fn); }
    void SetCloseHdl(std::function<void()> fn);
    // A cell picked in the table: the result goes there.
    void SetCopyToReference(const String& rCell);

private:
    void OkClicked();
    std::function<void(const TxQueryParams&)> fnOk_;
    std::function<void()> fnClose_;

    const TxDocument* pDoc_;
    uint16_t nTab_;
    TxQueryParams aParams_;
    TxQueryParams aOut_;
    GroupBox aFrame_;
    TxFilterConditions aRows_;
    PushButton aMore_;
    GroupBox aOptionsFrame_;
    CheckBox aNoDuplicates_, aCaseSens_, aRegExp_, aHeader_, aCopyResult_;
    ListBox aAreaList_;
    Edit aCopyTo_;
    FixedText aAreaWord_, aArea_;
    std::unique_ptr<TxFilterOptionsManager> pOptions_;
};

class TxSpecialFilterDialog : public TxModalDialog {
public:
    TxSpecialFilterDialog(Window* pParent, const TxDocument* pDoc, uint16_t nTab, const TxQueryParams& rParams);
    ~TxSpecialFilterDialog() override;
    const TxQueryParams& GetOutputParams() const { return aOut_; }
    void SetOkHdl(std::function<void(const TxQueryParams&)> fn) { fnOk_ = std::move(fn); }
    void SetCloseHdl(std::function<void()> fn);
    // A range picked in the table: the criteria area, or, while the copy-to
    // edit has the focus, its first cell as the copy-to position.
    void SetReference(const String& rArea, const String& rStartCell);

private:
    void OkClicked();
    std::function<void(const TxQueryParams&)> fnOk_;
    std::function<void()> fnClose_;
    void CriteriaSelected();
    void CriteriaModified();

    const TxDocument* pDoc_;
    uint16_t nTab_;
    TxQueryParams aParams_;
    TxQueryParams aOut_;
    std::vector<const TxNamedRange*> aCriteria_;
    FixedText aCriteriaLabel_;
    ListBox aCriteriaList_;
    Edit aCriteriaEdit_;
    PushButton aMore_;
    GroupBox aOptionsFrame_;
    CheckBox aNoDuplicates_, aCaseSens_, aRegExp_, aHeader_, aCopyResult_;
    ListBox aAreaList_;
    Edit aCopyTo_;
    FixedText aAreaWord_, aArea_;
    std::unique_ptr<TxFilterOptionsManager> pOptions_;
};

class TxPivotFilterDialog : public TxModalDialog {
public:
    TxPivotFilterDialog(Window* pParent, const TxDocument* pDoc, uint16_t nTab, const TxQueryParams& rParams);
    const TxQueryParams& GetOutputParams() const { return aOut_; }

private:
    void OkClicked();

    const TxDocument* pDoc_;
    uint16_t nTab_;
    TxQueryParams aParams_;
    TxQueryParams aOut_;
    GroupBox aFrame_;
    TxFilterConditions aRows_;
    PushButton aMore_;
    GroupBox aOptionsFrame_;
    CheckBox aNoDuplicates_, aCaseSens_, aRegExp_;
    FixedText aAreaWord_, aArea_;
    bool bExpanded_ = false;
};
