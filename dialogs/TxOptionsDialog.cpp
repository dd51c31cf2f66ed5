#include "dialogs/TxOptionsDialog.h"

#include "core/TxUserList.h"

namespace {

// The flag of each check box (box n at index n - 1).
constexpr uint16_t kBoxFlag[TX_VIEW_FLAG_COUNT] = {4, 5, 6, 7, 8, 9, 2, 0, 1, 3};
constexpr uint16_t STR_VIEW_TAB = 1;
constexpr uint16_t STR_LISTS_TAB = 2;

}  // namespace

TxOptionsDialog::TxOptionsDialog(Window* pParent, const Flags& rViewFlags, const TxUserListSet& rLists)
    : TxModalDialog(pParent, RID_TX_OPTIONS_DIALOG), aFlags_(rViewFlags), aOldFlags_(rViewFlags), rOldLists_(rLists),
      pLists_(rLists.Clone()), aTabs_(this, 30), aViewPage_(this), aListsPage_(this), aShowFrame_(this, 31),
      aWindowFrame_(this, 32), aListsLabel_(this, 21), aLists_(this, 21), aEntriesLabel_(this, 22), aEntries_(this, 22),
      aNew_(this, 23), aAdd_(this, 24), aDelete_(this, 25) {
    if (!pLists_) pLists_ = std::make_unique<TxUserListSet>(rLists);
    for (uint16_t i = 0; i < TX_VIEW_FLAG_COUNT; ++i) {
        apBoxes_[i] = std::make_unique<CheckBox>(this, uint16_t(i + 1));
        const uint16_t nFlag = kBoxFlag[i];
        apBoxes_[i]->Check(aFlags_[nFlag]);
        apBoxes_[i]->SetClickHdl([this, nFlag](CheckBox& r) { aFlags_[nFlag] = r.IsChecked(); });
    }
    LayoutBox aShow;
    for (uint16_t n : {8, 9, 10, 7, 6}) aShow.Add(*apBoxes_[n - 1]);
    LayoutBox aWindow;
    for (uint16_t n : {5, 1, 3, 4, 2}) aWindow.Add(*apBoxes_[n - 1]);
    aViewPage_.SetLayout(
        LayoutBox(LayoutBox::ROW).Add(aShowFrame_, std::move(aShow)).Add(aWindowFrame_, std::move(aWindow)));

    aLists_.SetSelectHdl([this](ListBox&) { ShowEntries(); });
    aNew_.SetClickHdl([this](PushButton&) {
        aLists_.SelectEntryPos(aLists_.GetSelectEntryPos(), false);
        aEntries_.SetText(String());
        aEntries_.GrabFocus();
    });
    aAdd_.SetClickHdl([this](PushButton&) { AddOrModify(); });
    aDelete_.SetClickHdl([this](PushButton&) { DeleteList(); });
    aListsPage_.SetLayout(LayoutBox(LayoutBox::ROW)
                              .Add(LayoutBox().Add(aListsLabel_).Add(aLists_))
                              .Add(LayoutBox().Add(aEntriesLabel_).Add(aEntries_))
                              .Add(LayoutBox().Add(aNew_).Add(aAdd_).Add(aDelete_).AddStretch()));
    FillLists();

    aTabs_.InsertPage(TX_OPTIONS_PAGE_VIEW, GetDialogString(STR_VIEW_TAB), aViewPage_);
    aTabs_.InsertPage(TX_OPTIONS_PAGE_LISTS, GetDialogString(STR_LISTS_TAB), aListsPage_);
    aTabs_.SetCurPageId(TX_OPTIONS_PAGE_VIEW);
    Arrange(LayoutBox().Add(aTabs_));
}

TxOptionsDialog::~TxOptionsDialog() = default;

bool TxOptionsDialog::AreUserListsChanged() const { return *pLists_ != rOldLists_; }

void TxOptionsDialog::FillLists() {
    aLists_.Clear();
    for (uint16_t i = 0; i < pLists_->GetCount(); ++i) aLists_.InsertEntry(pLists_->GetList(i)->GetString());
    if (aLists_.GetEntryCount()) aLists_.SelectEntryPos(0);
    ShowEntries();
}

void TxOptionsDialog::ShowEntries() {
    const uint16_t nPos = aLists_.GetSelectEntryPos();
    String aText;
    if (nPos < pLists_->GetCount()) {
        const TxUserList& rList = *pLists_->GetList(nPos);
        for (uint16_t i = 0; i < rList.GetCount(); ++i) {
            if (i) aText += "\n";
            aText += rList.GetSubStr(i);
        }
    }
    aEntries_.SetText(aText);
    aDelete_.Enable(nPos < pLists_->GetCount());
}

// The lines of the edit, blanks around them and empty lines dropped, joined
// by the list's separator.
String TxOptionsDialog::EntriesAsList() const {
    const String& rText = aEntries_.GetText();
    String aList, aEntry;
    auto Flush = [&] {
        aEntry.EraseLeadingChars(' ');
        aEntry.EraseTrailingChars(' ');
        aEntry.EraseAllChars('\r');
        aEntry.EraseAllChars(',');
        if (aEntry.IsEmpty()) return;
        if (!aList.IsEmpty()) aList += ",";
        aList += aEntry;
        aEntry = String();
    };
    for (uint16_t i = 0; i < rText.Len(); ++i) {
        const char c = rText[i];
        if (c == '\n')
            Flush();
        else
            aEntry += String(&c, 1);
    }
    Flush();
    return aList;
}

void TxOptionsDialog::AddOrModify() {
    const String aList = EntriesAsList();
    if (aList.IsEmpty()) return;
    const uint16_t nPos = aLists_.GetSelectEntryPos();
    uint16_t nShow = pLists_->GetCount();
    if (nPos < pLists_->GetCount()) {
        if (pLists_->GetList(nPos)->GetString() == aList) return;
        pLists_->GetList(nPos)->SetString(aList);
        nShow = nPos;
    } else {
        pLists_->Insert(new TxUserList(aList));
    }
    FillLists();
    aLists_.SelectEntryPos(nShow);
    ShowEntries();
}

void TxOptionsDialog::DeleteList() {
    const uint16_t nPos = aLists_.GetSelectEntryPos();
    if (nPos >= pLists_->GetCount()) return;
    pLists_->AtFree(nPos);
    FillLists();
}
