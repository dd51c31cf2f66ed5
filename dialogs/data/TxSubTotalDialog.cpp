#include "dialogs/data/TxSubTotalDialog.h"

#include <algorithm>

#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxUserList.h"
#include "dialogs/data/TxSortDialog.h"
#include "rtools/ResourceManager.h"

namespace {

constexpr uint16_t MAX_FIELD = 200;
// Function codes by list position: none, sum, count, average, max, min,
// product, count of numbers, standard deviation (sample, population),
// variance (sample, population).
constexpr uint16_t FUNCTION_CODES[] = {0, 9, 3, 1, 4, 5, 6, 2, 7, 8, 10, 11};
constexpr uint16_t STR_FUNCTION_FIRST = 1000;  // the function list's texts, by position
constexpr uint16_t STR_TAB_FIRST = 1020;       // the tab texts of pages 1..4

String ProgramString(uint16_t nId) {
    static const ResourceManager aRes(String("tabrix3"));
    return aRes.GetString(nId);
}

}  // namespace

uint16_t TxSubTotalFunctionToPos(uint16_t nCode) {
    for (uint16_t i = 0; i < std::size(FUNCTION_CODES); ++i)
        if (FUNCTION_CODES[i] == nCode) return i;
    return 0;
}

uint16_t TxSubTotalPosToFunction(uint16_t nPos) { return nPos < std::size(FUNCTION_CODES) ? FUNCTION_CODES[nPos] : 0; }

// ---------------------------------------------------------------------------

TxCheckListBox::TxCheckListBox(Window* pParent, uint16_t nId) : ListBox(pParent, nId, WB_CHECKLIST) {}

uint16_t TxCheckListBox::InsertEntry(const String& rText, uint16_t nPos) {
    const uint16_t n = ListBox::InsertEntry(rText, nPos);
    if (n != LISTBOX_ENTRY_NOTFOUND) aData_.insert(aData_.begin() + n, 0);
    return n;
}

void TxCheckListBox::Clear() {
    ListBox::Clear();
    aData_.clear();
}

uint16_t TxCheckListBox::GetCheckedCount() const {
    uint16_t n = 0;
    for (uint16_t i = 0; i < GetEntryCount(); ++i) n += IsChecked(i);
    return n;
}

uint16_t TxCheckListBox::SetEntryData(uint16_t nPos, uint16_t nValue) {
    if (nPos >= aData_.size()) return 0;
    return std::exchange(aData_[nPos], nValue);
}

// ---------------------------------------------------------------------------

TxSubTotalDialog::GroupPage::GroupPage(TxSubTotalDialog& rDlg, uint16_t nGroup)
    : aPage(&rDlg), aGroupLabel(&aPage, uint16_t(100 * nGroup + 4)), aColumnsLabel(&aPage, uint16_t(100 * nGroup + 5)),
      aFunctionLabel(&aPage, uint16_t(100 * nGroup + 6)), aGroupBy(&aPage, uint16_t(100 * nGroup + 1), WB_DROPDOWN),
      aColumns(&aPage, uint16_t(100 * nGroup + 2)), aFunction(&aPage, uint16_t(100 * nGroup + 3)) {}

TxSubTotalDialog::TxSubTotalDialog(Window* pParent, const TxDocument* pDoc, uint16_t nTab,
                                   const TxSubTotalParams& rParams)
    : TxModalDialog(pParent, RID_TX_SUBTOTAL_DIALOG), pDoc_(pDoc), nTab_(nTab), aParams_(rParams), aOut_(rParams),
      aTabs_(this, 1), aOptionsPage_(this), aReplace_(&aOptionsPage_, 1), aPagebreak_(&aOptionsPage_, 2),
      aCaseSens_(&aOptionsPage_, 3), aSort_(&aOptionsPage_, 4), aFormats_(&aOptionsPage_, 5),
      aUserDef_(&aOptionsPage_, 6), aUserList_(&aOptionsPage_, 7, WB_DROPDOWN), aSortFrame_(&aOptionsPage_, 10),
      aAscending_(&aOptionsPage_, 8, WB_GROUP), aDescending_(&aOptionsPage_, 9), aRemove_(this, 70) {
    for (uint16_t g = 0; g < 3; ++g) {
        apGroups_[g] = std::make_unique<GroupPage>(*this, uint16_t(g + 1));
        GroupPage& r = *apGroups_[g];
        for (uint16_t i = 0; i < std::size(FUNCTION_CODES); ++i)
            r.aFunction.InsertEntry(GetDialogString(uint16_t(STR_FUNCTION_FIRST - TX_DIALOG_STRING_BASE + i)));
        ListColumns(r);
        r.aColumns.SetSelectHdl([this, &r](ListBox&) { ColumnChosen(r); });
        r.aColumns.SetCheckHdl([this, &r](ListBox&, uint16_t n) { ColumnChecked(r, n); });
        r.aFunction.SetSelectHdl([this, &r](ListBox&) { FunctionChosen(r); });
        ResetGroup(r, uint16_t(g + 1));
        r.aPage.SetLayout(LayoutBox()
                              .Add(r.aGroupLabel)
                              .Add(r.aGroupBy)
                              .Add(LayoutBox(LayoutBox::ROW)
                                       .Add(LayoutBox().Add(r.aColumnsLabel).Add(r.aColumns))
                                       .Add(LayoutBox().Add(r.aFunctionLabel).Add(r.aFunction))));
    }
    // Options.
    if (const TxUserListSet* pLists = GetUserListSet())
        for (uint16_t i = 0; i < pLists->GetCount(); ++i)
            if (const TxUserList* p = pLists->GetList(i)) aUserList_.InsertEntry(p->GetString());
    aReplace_.Check(rParams.bReplace);
    aPagebreak_.Check(rParams.bPagebreak);
    aCaseSens_.Check(rParams.bCaseSens);
    aSort_.Check(rParams.bDoSort);
    aFormats_.Check(rParams.bIncludePattern);
    (rParams.bAscending ? aAscending_ : aDescending_).Check();
    aUserDef_.Check(rParams.bUserDef);
    aUserList_.SelectEntryPos(rParams.bUserDef ? rParams.nUserIndex : 0);
    aSort_.SetClickHdl([this](CheckBox&) { EnableSortOptions(); });
    aUserDef_.SetClickHdl([this](CheckBox&) {
        EnableSortOptions();
        if (aUserDef_.IsChecked()) aUserList_.GrabFocus();
    });
    EnableSortOptions();
    aOptionsPage_.SetLayout(LayoutBox()
                                .Add(aReplace_)
                                .Add(aPagebreak_)
                                .Add(aCaseSens_)
                                .Add(aSort_)
                                .Add(aSortFrame_, LayoutBox()
                                                      .Add(aAscending_)
                                                      .Add(aDescending_)
                                                      .Add(aFormats_)
                                                      .Add(LayoutBox(LayoutBox::ROW).Add(aUserDef_).Add(aUserList_))));
    for (uint16_t g = 0; g < 3; ++g)
        aTabs_.InsertPage(uint16_t(g + 1), GetDialogString(uint16_t(STR_TAB_FIRST - TX_DIALOG_STRING_BASE + g)),
                          apGroups_[g]->aPage);
    aTabs_.InsertPage(4, GetDialogString(uint16_t(STR_TAB_FIRST - TX_DIALOG_STRING_BASE + 3)), aOptionsPage_);
    aTabs_.SetCurPageId(1);
    aRemove_.SetClickHdl([this](PushButton&) { EndDialog(TX_SUBTOTALS_REMOVE); });
    aOk_.SetClickHdl([this](PushButton&) {
        aOut_ = aParams_;
        for (uint16_t g = 0; g < 3; ++g) PutGroup(*apGroups_[g], uint16_t(g + 1), aOut_);
        aOut_.bReplace = aReplace_.IsChecked();
        aOut_.bPagebreak = aPagebreak_.IsChecked();
        aOut_.bCaseSens = aCaseSens_.IsChecked();
        aOut_.bDoSort = aSort_.IsChecked();
        aOut_.bIncludePattern = aFormats_.IsChecked();
        aOut_.bAscending = aAscending_.IsChecked();
        aOut_.bUserDef = aUserDef_.IsChecked();
        aOut_.nUserIndex = aOut_.bUserDef && aUserList_.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND
                               ? aUserList_.GetSelectEntryPos()
                               : 0;
        aOut_.bRemoveOnly = false;
        EndDialog(RET_OK);
    });
    Arrange(LayoutBox().Add(aTabs_).Add(LayoutBox(LayoutBox::ROW).AddStretch().Add(aRemove_)));
}

TxSubTotalDialog::~TxSubTotalDialog() = default;

void TxSubTotalDialog::ListColumns(GroupPage& r) {
    r.aGroupBy.Clear();
    r.aColumns.Clear();
    r.aGroupBy.InsertEntry(ProgramString(RID_STR_FIELD_NONE));
    aColumnTable_.clear();
    if (!pDoc_) return;
    const uint16_t nLast = std::min<uint16_t>(aParams_.nCol2, MAX_FIELD);
    for (uint32_t c = aParams_.nCol1; c <= nLast; ++c) {
        String aText;
        pDoc_->GetString(uint16_t(c), aParams_.nRow1, nTab_, aText);
        if (aText.IsEmpty()) aText = TxColumnLabel(ProgramString(RID_STR_COLUMN_WORD), uint16_t(c));
        r.aGroupBy.InsertEntry(aText);
        r.aColumns.InsertEntry(aText);
        aColumnTable_.push_back(uint16_t(c));
    }
}

void TxSubTotalDialog::ResetGroup(GroupPage& r, uint16_t nGroup) {
    const uint16_t i = uint16_t(nGroup - 1);
    if (!aParams_.bGroupActive[i]) {
        r.aGroupBy.SelectEntryPos(nGroup == 1 && r.aGroupBy.GetEntryCount() > 1 ? 1 : 0);
        r.aColumns.SelectEntryPos(0);
        r.aFunction.SelectEntryPos(0);
        return;
    }
    auto PosOf = [this](uint16_t nCol) {
        auto it = std::find(aColumnTable_.begin(), aColumnTable_.end(), nCol);
        return it == aColumnTable_.end() ? uint16_t(LISTBOX_ENTRY_NOTFOUND) : uint16_t(it - aColumnTable_.begin());
    };
    const uint16_t nGroupPos = PosOf(aParams_.nField[i]);
    r.aGroupBy.SelectEntryPos(nGroupPos == LISTBOX_ENTRY_NOTFOUND ? 0 : uint16_t(nGroupPos + 1));
    const uint16_t* pCols = aParams_.GetColumns(i);
    const uint16_t* pFuncs = aParams_.GetFunctions(i);
    for (uint16_t k = 0; k < aParams_.GetColumnCount(i); ++k) {
        const uint16_t nPos = PosOf(pCols[k]);
        if (nPos == LISTBOX_ENTRY_NOTFOUND) continue;
        r.aColumns.SetCheck(nPos, true);
        r.aColumns.SetEntryData(nPos, TxSubTotalFunctionToPos(pFuncs[k]));
        r.aColumns.SelectEntryPos(nPos);
        r.aFunction.SelectEntryPos(TxSubTotalFunctionToPos(pFuncs[k]));
    }
    if (r.aColumns.GetSelectEntryPos() == LISTBOX_ENTRY_NOTFOUND) r.aColumns.SelectEntryPos(0);
}

void TxSubTotalDialog::PutGroup(GroupPage& r, uint16_t nGroup, TxSubTotalParams& rOut) const {
    if (!r.aGroupBy.GetEntryCount() || !r.aColumns.GetEntryCount() || !r.aFunction.GetEntryCount()) return;
    const uint16_t i = uint16_t(nGroup - 1);
    const uint16_t p = r.aGroupBy.GetSelectEntryPos();
    const bool bField = p != 0 && p != LISTBOX_ENTRY_NOTFOUND && p - 1u < aColumnTable_.size();
    rOut.nField[i] = bField ? aColumnTable_[p - 1] : 0;
    std::vector<uint16_t> aCols, aFuncs;
    for (uint16_t k = 0; k < r.aColumns.GetEntryCount(); ++k)
        if (r.aColumns.IsChecked(k)) {
            aCols.push_back(aColumnTable_[k]);
            aFuncs.push_back(TxSubTotalPosToFunction(r.aColumns.GetEntryData(k)));
        }
    // A group without a column to total makes no subtotals: nothing
    // checked ends the group, whatever columns it had.
    rOut.bGroupActive[i] = bField && !aCols.empty();
    if (rOut.bGroupActive[i]) rOut.SetGroupColumns(nGroup, aCols.data(), aFuncs.data(), uint16_t(aCols.size()));
}

void TxSubTotalDialog::ColumnChosen(GroupPage& r) {
    const uint16_t nPos = r.aColumns.GetCurrentPos();
    if (nPos == LISTBOX_ENTRY_NOTFOUND) return;
    r.aFunction.SelectEntryPos(r.aColumns.GetEntryData(nPos));
}

void TxSubTotalDialog::ColumnChecked(GroupPage& r, uint16_t nPos) {
    r.aColumns.SelectEntryPos(nPos);
    // A column checked without a function is summed, the usual choice.
    if (r.aColumns.IsChecked(nPos) && r.aColumns.GetEntryData(nPos) == 0)
        r.aColumns.SetEntryData(nPos, TxSubTotalFunctionToPos(TX_SUBTOTAL_SUM));
    r.aFunction.SelectEntryPos(r.aColumns.GetEntryData(nPos));
}

void TxSubTotalDialog::FunctionChosen(GroupPage& r) {
    const uint16_t nPos = r.aColumns.GetCurrentPos();
    if (nPos == LISTBOX_ENTRY_NOTFOUND) return;
    const uint16_t nFunction = r.aFunction.GetSelectEntryPos();
    r.aColumns.SetEntryData(nPos, nFunction);
    r.aColumns.SetCheck(nPos, nFunction != 0);
}

void TxSubTotalDialog::EnableSortOptions() {
    const bool bSort = aSort_.IsChecked();
    for (Window* p : std::initializer_list<Window*>{&aSortFrame_, &aFormats_, &aUserDef_, &aAscending_, &aDescending_})
        p->Enable(bSort);
    aUserList_.Enable(bSort && aUserDef_.IsChecked());
}
