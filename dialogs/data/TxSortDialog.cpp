#include "dialogs/data/TxSortDialog.h"

#include <algorithm>

#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxUserList.h"
#include "rtools/ResourceManager.h"

namespace {

constexpr uint16_t MAX_FIELD = 200;   // the last column (row) a field list offers
constexpr uint16_t TYPE_AREA = 32;    // a named range that stands for an area
constexpr uint16_t STR_LABELS_ROWS = 14;
constexpr uint16_t STR_LABELS_COLS = 15;
constexpr uint16_t STR_TAB_KEYS = 16;
constexpr uint16_t STR_TAB_OPTIONS = 17;

String ProgramString(uint16_t nId) {
    static const ResourceManager aRes(String("tabrix3"));
    return aRes.GetString(nId);
}

// The named ranges whose type marks an area, in list order.
std::vector<const TxNamedRange*> NamedAreas(const TxDocument* pDoc) {
    std::vector<const TxNamedRange*> a;
    if (!pDoc || !pDoc->GetRangeName()) return a;
    const TxNamedRangeList& rList = *pDoc->GetRangeName();
    for (uint16_t i = 0; i < rList.GetCount(); ++i)
        if (const TxNamedRange* p = rList.GetRange(i); p && (p->GetType() & TYPE_AREA)) a.push_back(p);
    return a;
}

String SymbolOf(const TxNamedRange& r) {
    String a;
    r.GetSymbol(a);
    return a;
}

}  // namespace

String TxColumnLabel(const String& rWord, uint16_t nCol) {
    String a = rWord;
    a += ' ';
    if (nCol >= 26) a += char(64 + nCol / 26);
    a += char(65 + nCol % 26);
    return a;
}

TxSortDialog::TxSortDialog(Window* pParent, const TxDocument* pDoc, uint16_t nTab, const TxSortParams& rParams,
                           uint16_t nFirstPage)
    : TxModalDialog(pParent, RID_TX_SORT_DIALOG), pDoc_(pDoc), nTab_(nTab), aParams_(rParams), aOut_(rParams),
      aTabs_(this, 40), aKeysPage_(this), aOptionsPage_(this), aKeyFrame1_(&aKeysPage_, 1),
      aKeyFrame2_(&aKeysPage_, 2), aKeyFrame3_(&aKeysPage_, 3), aField1_(&aKeysPage_, 4, WB_DROPDOWN),
      aField2_(&aKeysPage_, 5, WB_DROPDOWN), aField3_(&aKeysPage_, 6, WB_DROPDOWN), aAsc1_(&aKeysPage_, 7, WB_GROUP),
      aDesc1_(&aKeysPage_, 10), aAsc2_(&aKeysPage_, 8, WB_GROUP), aDesc2_(&aKeysPage_, 11),
      aAsc3_(&aKeysPage_, 9, WB_GROUP), aDesc3_(&aKeysPage_, 12), aOptionsFrame_(&aOptionsPage_, 34),
      aCaseSens_(&aOptionsPage_, 23), aHeader_(&aOptionsPage_, 24), aFormats_(&aOptionsPage_, 25),
      aCopyResult_(&aOptionsPage_, 21), aAreaList_(&aOptionsPage_, 31, WB_DROPDOWN), aCopyTo_Edit_(&aOptionsPage_, 33),
      aUserDef_(&aOptionsPage_, 22), aUserList_(&aOptionsPage_, 32, WB_DROPDOWN), aDirFrame_(&aOptionsPage_, 38),
      aRows_(&aOptionsPage_, 26, WB_GROUP), aColumns_(&aOptionsPage_, 27), aAreaLabel_(&aOptionsPage_, 35),
      aAreaText_(&aOptionsPage_, 36) {
    aFields_.push_back(0);
    aField1_.SetSelectHdl([this](ListBox&) { FieldSelected(1); });
    aField2_.SetSelectHdl([this](ListBox&) { FieldSelected(2); });
    aTabs_.SetActivatePageHdl([this](TabControl& r) { PageChanged(r.GetCurPageId()); });

    // Options page: the named areas, the area, the user lists.
    aAreaList_.SetSelectHdl([this](ListBox&) { NamedAreaSelected(); });
    aCopyTo_Edit_.SetModifyHdl([this](Edit&) { CopyToModified(); });
    aCopyResult_.SetClickHdl([this](CheckBox& r) {
        aCopyTo_Edit_.Enable(r.IsChecked());
        aAreaList_.Enable(r.IsChecked());
        if (r.IsChecked()) aCopyTo_Edit_.GrabFocus();
    });
    aUserDef_.SetClickHdl([this](CheckBox& r) {
        aUserList_.Enable(r.IsChecked());
        if (r.IsChecked()) aUserList_.GrabFocus();
    });
    aRows_.SetClickHdl([this](RadioButton&) { UpdateHeaderLabel(); });
    aColumns_.SetClickHdl([this](RadioButton&) { UpdateHeaderLabel(); });
    aOk_.SetClickHdl([this](PushButton&) { OkClicked(); });

    aAreaList_.InsertEntry(ProgramString(RID_STR_NO_FIELD));
    aAreas_ = NamedAreas(pDoc_);
    for (const TxNamedRange* p : aAreas_) aAreaList_.InsertEntry(p->GetName());
    aAreaList_.SelectEntryPos(0);
    if (pDoc_) {
        String aText;
        FormatAreaText(TxArea(nTab_, rParams.nCol1, rParams.nRow1, rParams.nCol2, rParams.nRow2), aText, pDoc_, false);
        const TxDatabaseRange* pRange =
            pDoc_->GetDBAtArea(rParams.nCol1, rParams.nRow1, rParams.nCol2, rParams.nRow2, nTab_);
        String aName = ProgramString(RID_STR_UNNAMED);
        if (pRange && pRange->GetName() != GetStringResource(39 /* the unnamed range */)) aName = pRange->GetName();
        aText += " (";
        aText += aName;
        aText += ")";
        aAreaText_.SetText(aText);
    }
    if (const TxUserListSet* pLists = GetUserListSet())
        for (uint16_t i = 0; i < pLists->GetCount(); ++i)
            if (const TxUserList* p = pLists->GetList(i)) aUserList_.InsertEntry(p->GetString());

    aKeysPage_.SetLayout(
        LayoutBox()
            .Add(aKeyFrame1_, LayoutBox(LayoutBox::ROW).Add(aField1_).Add(LayoutBox().Add(aAsc1_).Add(aDesc1_)))
            .Add(aKeyFrame2_, LayoutBox(LayoutBox::ROW).Add(aField2_).Add(LayoutBox().Add(aAsc2_).Add(aDesc2_)))
            .Add(aKeyFrame3_, LayoutBox(LayoutBox::ROW).Add(aField3_).Add(LayoutBox().Add(aAsc3_).Add(aDesc3_))));
    aOptionsPage_.SetLayout(
        LayoutBox()
            .Add(aOptionsFrame_, LayoutBox()
                                     .Add(aCaseSens_)
                                     .Add(aHeader_)
                                     .Add(aFormats_)
                                     .Add(LayoutBox(LayoutBox::ROW).Add(aCopyResult_).Add(aAreaList_).Add(aCopyTo_Edit_))
                                     .Add(LayoutBox(LayoutBox::ROW).Add(aUserDef_).Add(aUserList_)))
            .Add(aDirFrame_, LayoutBox().Add(aRows_).Add(aColumns_))
            .Add(LayoutBox(LayoutBox::ROW).Add(aAreaLabel_).Add(aAreaText_).AddStretch()));
    aTabs_.InsertPage(PAGE_KEYS, GetDialogString(STR_TAB_KEYS), aKeysPage_);
    aTabs_.InsertPage(PAGE_OPTIONS, GetDialogString(STR_TAB_OPTIONS), aOptionsPage_);
    Arrange(LayoutBox().Add(aTabs_));

    // Both pages take the parameters; then the first one shows.
    ResetKeys();
    ResetOptions();
    nPage_ = nFirstPage == PAGE_OPTIONS ? PAGE_OPTIONS : PAGE_KEYS;
    aTabs_.SetCurPageId(nPage_);
    // The first key's field is what the user comes to choose.
    if (nPage_ == PAGE_KEYS) aField1_.GrabFocus();
}

TxSortDialog::~TxSortDialog() {
    // The pages go before the tab control; switching to what remains must
    // not reach the pages' controls any more.
    aTabs_.SetActivatePageHdl({});
}

bool TxSortDialog::ShowPage(uint16_t nPage) {
    if (nPage == nPage_) return true;
    aTabs_.SelectPage(nPage);
    return nPage_ == nPage;
}

bool TxSortDialog::PageChanged(uint16_t nPage) {
    if (nPage == nPage_) return true;
    if (nPage_ == PAGE_KEYS) {
        // The keys page may always be left; it hands its bytes on.
        bHeader_ = bKeysHeader_;
        bByRow_ = bKeysByRow_;
    } else if (!DeactivateOptions()) {
        aTabs_.SetCurPageId(nPage_);
        return false;
    }
    nPage_ = nPage;
    if (nPage_ == PAGE_KEYS)
        ActivateKeys();
    else
        ActivateOptions();
    return true;
}

// ---------------------------------------------------------------------------
// Keys page

void TxSortDialog::FillFieldLists() {
    ListBox* aLists[] = {&aField1_, &aField2_, &aField3_};
    for (ListBox* p : aLists) {
        p->Clear();
        p->InsertEntry(ProgramString(RID_STR_NO_FIELD));
    }
    aFields_.assign(1, 0);
    if (!pDoc_) return;
    const uint16_t nFirst = bKeysByRow_ ? aParams_.nCol1 : aParams_.nRow1;
    const uint16_t nLast = std::min<uint16_t>(bKeysByRow_ ? aParams_.nCol2 : aParams_.nRow2, MAX_FIELD);
    for (uint32_t n = nFirst; n <= nLast; ++n) {
        String aText;
        if (bKeysHeader_) {
            if (bKeysByRow_)
                pDoc_->GetString(uint16_t(n), aParams_.nRow1, nTab_, aText);
            else
                pDoc_->GetString(aParams_.nCol1, uint16_t(n), nTab_, aText);
        }
        if (aText.IsEmpty()) {
            if (bKeysByRow_) {
                aText = TxColumnLabel(ProgramString(RID_STR_COLUMN_WORD), uint16_t(n));
            } else {
                aText = ProgramString(RID_STR_ROW_WORD);
                aText += ' ';
                aText.AppendNumber(uint32_t(n + 1));
            }
        }
        for (ListBox* p : aLists) p->InsertEntry(aText);
        aFields_.push_back(uint16_t(n));
    }
}

void TxSortDialog::EnableKey(uint16_t nKey, bool bEnable) {
    GroupBox* aFrames[] = {&aKeyFrame1_, &aKeyFrame2_, &aKeyFrame3_};
    ListBox* aLists[] = {&aField1_, &aField2_, &aField3_};
    RadioButton* aAsc[] = {&aAsc1_, &aAsc2_, &aAsc3_};
    RadioButton* aDesc[] = {&aDesc1_, &aDesc2_, &aDesc3_};
    const uint16_t i = uint16_t(nKey - 1);
    aFrames[i]->Enable(bEnable);
    aLists[i]->Enable(bEnable);
    aAsc[i]->Enable(bEnable);
    aDesc[i]->Enable(bEnable);
}

void TxSortDialog::ResetKeys() {
    bKeysHeader_ = aParams_.bHasHeader;
    bKeysByRow_ = aParams_.bByRow;
    FillFieldLists();
    ListBox* aLists[] = {&aField1_, &aField2_, &aField3_};
    RadioButton* aAsc[] = {&aAsc1_, &aAsc2_, &aAsc3_};
    RadioButton* aDesc[] = {&aDesc1_, &aDesc2_, &aDesc3_};
    if (aParams_.bDoSort[0]) {
        for (uint16_t k = 0; k < TX_MAXSORT; ++k) {
            uint16_t nPos = 0;
            if (aParams_.bDoSort[k]) {
                auto it = std::find(aFields_.begin() + 1, aFields_.end(), aParams_.nField[k]);
                if (it != aFields_.end()) nPos = uint16_t(it - aFields_.begin());
            }
            aLists[k]->SelectEntryPos(nPos);
            if (aParams_.bDoSort[k] && !aParams_.bAscending[k])
                aDesc[k]->Check();
            else
                aAsc[k]->Check();
        }
        for (uint16_t k = 1; k <= TX_MAXSORT; ++k) EnableKey(k, true);
        if (aField1_.GetSelectEntryPos() == 0) EnableKey(2, false);
        if (aField2_.GetSelectEntryPos() == 0) EnableKey(3, false);
    } else {
        aField1_.SelectEntryPos(aFields_.size() > 1 ? 1 : 0);
        aField2_.SelectEntryPos(0);
        aField3_.SelectEntryPos(0);
        for (RadioButton* p : aAsc) p->Check();
        EnableKey(1, true);
        EnableKey(2, true);
        EnableKey(3, false);
    }
    bHeader_ = bKeysHeader_;
    bByRow_ = bKeysByRow_;
}

void TxSortDialog::FieldSelected(uint16_t nList) {
    const String aNone = ProgramString(RID_STR_NO_FIELD);
    if (nList == 1) {
        if (aField1_.GetSelectEntry() == aNone || aField1_.GetSelectEntryPos() == 0) {
            aField2_.SelectEntryPos(0);
            aField3_.SelectEntryPos(0);
            EnableKey(2, false);
            EnableKey(3, false);
        } else {
            EnableKey(2, true);
        }
    } else if (nList == 2) {
        if (aField2_.GetSelectEntry() == aNone || aField2_.GetSelectEntryPos() == 0) {
            aField3_.SelectEntryPos(0);
            EnableKey(3, false);
        } else {
            EnableKey(3, true);
        }
    }
}

void TxSortDialog::ActivateKeys() {
    if (bHeader_ == bKeysHeader_ && bByRow_ == bKeysByRow_) return;
    // The lists follow the other page's label and direction; the positions stay.
    const uint16_t aPos[] = {aField1_.GetSelectEntryPos(), aField2_.GetSelectEntryPos(), aField3_.GetSelectEntryPos()};
    bKeysHeader_ = bHeader_;
    bKeysByRow_ = bByRow_;
    FillFieldLists();
    ListBox* aLists[] = {&aField1_, &aField2_, &aField3_};
    for (uint16_t k = 0; k < TX_MAXSORT; ++k)
        aLists[k]->SelectEntryPos(aPos[k] < aLists[k]->GetEntryCount() ? aPos[k] : 0);
}

void TxSortDialog::PutKeys(TxSortParams& r) {
    // The direction or the labels changed on the options page: the lists
    // are refilled first, so that the fields are those of the direction
    // the sort runs in.
    ActivateKeys();
    const uint16_t aPos[] = {aField1_.GetSelectEntryPos(), aField2_.GetSelectEntryPos(), aField3_.GetSelectEntryPos()};
    RadioButton* aAsc[] = {&aAsc1_, &aAsc2_, &aAsc3_};
    r.nCol1 = aParams_.nCol1, r.nRow1 = aParams_.nRow1, r.nCol2 = aParams_.nCol2, r.nRow2 = aParams_.nRow2;
    const bool bFirst = aPos[0] != 0 && aPos[0] < aFields_.size();
    for (uint16_t k = 0; k < TX_MAXSORT; ++k) {
        const bool bOn = bFirst && aPos[k] != 0 && aPos[k] < aFields_.size() && (k == 0 || r.bDoSort[k - 1]);
        r.bDoSort[k] = bOn;
        r.nField[k] = bOn ? aFields_[aPos[k]] : 0;
        r.bAscending[k] = aAsc[k]->IsChecked();
    }
    r.bHasHeader = bKeysHeader_;
}

// ---------------------------------------------------------------------------
// Options page

void TxSortDialog::UpdateHeaderLabel() {
    aHeader_.SetText(GetDialogString(aRows_.IsChecked() ? STR_LABELS_ROWS : STR_LABELS_COLS));
}

void TxSortDialog::ResetOptions() {
    aUserDef_.Check(aParams_.bUserDef);
    aUserList_.Enable(aParams_.bUserDef);
    aUserList_.SelectEntryPos(aParams_.bUserDef ? aParams_.nUserIndex : 0);
    aCaseSens_.Check(aParams_.bCaseSens);
    aFormats_.Check(aParams_.bIncludePattern);
    aHeader_.Check(aParams_.bHasHeader);
    if (aParams_.bByRow)
        aRows_.Check();
    else
        aColumns_.Check();
    UpdateHeaderLabel();
    if (pDoc_ && !aParams_.bInplace) {
        aCopyTo_ = TxRefAddress(aParams_.nDestCol, aParams_.nDestRow, aParams_.nDestTab, false, false, false);
        aCopyResult_.Check(true);
        aCopyTo_Edit_.Enable(true);
        aAreaList_.Enable(true);
        String aText;
        MakeRefText(aText, pDoc_, TX_ANYTAB, aCopyTo_);
        aCopyTo_Edit_.SetText(aText);
    } else {
        aCopyTo_ = TxRefAddress();
        aCopyResult_.Check(false);
        aCopyTo_Edit_.Enable(false);
        aAreaList_.Enable(false);
        aCopyTo_Edit_.SetText(String());
    }
}

void TxSortDialog::ActivateOptions() {
    if (aHeader_.IsChecked() != bHeader_) aHeader_.Check(bHeader_);
    if (aRows_.IsChecked() != bByRow_) (bByRow_ ? aRows_ : aColumns_).Check();
    UpdateHeaderLabel();
}

bool TxSortDialog::DeactivateOptions() {
    if (aCopyResult_.IsChecked()) {
        String aText;
        TxRefAddress aRef;
        if (!ParseRefText(aCopyTo_Edit_.GetText(), pDoc_, nTab_, &aText, &aRef)) {
            aCopyTo_ = TxRefAddress();
            ShowError(GetStringResource(TXMSG_INVALID_REFERENCE));
            aCopyTo_Edit_.GrabFocus();
            return false;
        }
        aCopyTo_Edit_.SetText(aText);
        aCopyTo_ = aRef;
    }
    bHeader_ = aHeader_.IsChecked();
    bByRow_ = aRows_.IsChecked();
    return true;
}

void TxSortDialog::PutOptions(TxSortParams& r) const {
    r.bByRow = aRows_.IsChecked();
    r.bCaseSens = aCaseSens_.IsChecked();
    r.bIncludePattern = aFormats_.IsChecked();
    r.bInplace = !aCopyResult_.IsChecked();
    r.nDestCol = r.bInplace ? 0 : aCopyTo_.GetCol();
    r.nDestRow = r.bInplace ? 0 : aCopyTo_.GetRow();
    r.nDestTab = r.bInplace ? 0 : aCopyTo_.GetTab();
    r.bUserDef = aUserDef_.IsChecked();
    r.nUserIndex = r.bUserDef && aUserList_.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND ? aUserList_.GetSelectEntryPos() : 0;
}

void TxSortDialog::NamedAreaSelected() {
    const uint16_t nPos = aAreaList_.GetSelectEntryPos();
    if (nPos >= 1 && nPos <= aAreas_.size()) {
        String aSymbol = SymbolOf(*aAreas_[nPos - 1]);
        // Only the area's first cell is the target.
        const uint16_t nColon = aSymbol.Search(':');
        if (nColon != STRING_NOTFOUND) aSymbol.Erase(nColon);
        aCopyTo_Edit_.SetText(aSymbol);
    } else {
        aCopyTo_Edit_.SetText(String());
    }
}

void TxSortDialog::CopyToModified() {
    if (aAreas_.empty()) {
        aAreaList_.SelectEntryPos(0);
        return;
    }
    const String& rText = aCopyTo_Edit_.GetText();
    if (!ParseRefRangeText(rText, pDoc_, nTab_) && !ParseRefText(rText, pDoc_, nTab_)) return;
    uint16_t nPos = 0;
    for (size_t i = 0; i < aAreas_.size() && !nPos; ++i) {
        String aSymbol = SymbolOf(*aAreas_[i]);
        if (aSymbol == rText) nPos = uint16_t(i + 1);
    }
    aAreaList_.SelectEntryPos(nPos);
}

void TxSortDialog::OkClicked() {
    // The page shown is left as by a page switch: a copy-to text that is no
    // reference keeps the dialog open.
    if (nPage_ == PAGE_OPTIONS) {
        if (!DeactivateOptions()) return;
    } else {
        bHeader_ = bKeysHeader_;
        bByRow_ = bKeysByRow_;
        if (aCopyResult_.IsChecked() && !DeactivateOptions()) {
            ShowPage(PAGE_OPTIONS);
            aCopyTo_Edit_.GrabFocus();
            return;
        }
        // The keys page's own label flag stays what it was.
        bHeader_ = bKeysHeader_;
        bByRow_ = bKeysByRow_;
    }
    aOut_ = aParams_;
    PutKeys(aOut_);
    PutOptions(aOut_);
    EndDialog(RET_OK);
}
