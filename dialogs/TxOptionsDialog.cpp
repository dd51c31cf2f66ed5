/*
 * Edits general options, view options and sort lists on five tab pages, working on copies so that
 * the caller decides what to take over. View flags and object modes go into the copy as soon as a
 * button is clicked, while undo steps, user data, folder and grid colour stay in their controls
 * until the getters collect them. The sort lists are changed in their own copy through the Add and
 * Delete buttons, and the list box is rebuilt from it after each change.
 */
#include "dialogs/TxOptionsDialog.h"

#include <algorithm>

#include "core/TxUserList.h"
#include "dialogs/TxCellAttrPages.h"

namespace {

// The flag of each check box (box n at index n - 1).
constexpr uint16_t kBoxFlag[TX_VIEW_FLAG_COUNT] = {4, 5, 6, 7, 8, 9, 2, 0, 1, 3};
constexpr uint16_t STR_VIEW_TAB = 1;
constexpr uint16_t STR_LISTS_TAB = 2;
constexpr uint16_t STR_GENERAL_TAB = 3;
constexpr uint16_t STR_USER_TAB = 4;
constexpr uint16_t STR_PATHS_TAB = 5;
constexpr uint16_t STR_OBJECT_KINDS = 6;  // the kinds of objects, by ";"
constexpr uint16_t STR_OWN_COLOR = 7;     // a grid colour outside the table without a name
// A box number counted from 1: its flag is kBoxFlag[5], which is 9.
constexpr uint16_t BOX_GRID = 6;

// Empty pieces are kept, so positions stay true: "a;;b" gives three strings, and an empty text
// gives one empty string.
std::vector<String> Split(const String& r) {
    std::vector<String> a(1);
    for (uint16_t i = 0; i < r.Len(); ++i) {
        const char c = r[i];
        if (c == ';')
            a.emplace_back();
        else
            a.back() += String(&c, 1);
    }
    return a;
}

}  // namespace

TxOptionsDialog::TxOptionsDialog(Window* pParent, const TxGeneralOptions& rGeneral, const TxViewOptions& rView,
                                 const TxUserListSet& rLists)
    : TxModalDialog(pParent, RID_TX_OPTIONS_DIALOG), aGeneral_(rGeneral), aOldGeneral_(rGeneral), aView_(rView),
      aOldView_(rView), rOldLists_(rLists), pLists_(rLists.Clone()), aTabs_(this, 30), aGeneralPage_(this),
      aUserPage_(this), aPathsPage_(this), aViewPage_(this), aListsPage_(this), aLanguageLabel_(this, 41),
      aLanguage_(this, 42), aUndoLabel_(this, 43), aUndoSteps_(this, 43), aFolderLabel_(this, 61),
      aFolder_(this, 61), aShowFrame_(this, 31), aWindowFrame_(this, 32), aObjectFrame_(this, 33),
      aColorLabel_(this, 34), aColors_(this, 1, WB_DROPDOWN), aObjectKinds_(this, 2, WB_DROPDOWN),
      aShow_(this, 11, WB_GROUP), aHide_(this, 12), aPlaceholder_(this, 13), aListsLabel_(this, 21),
      aLists_(this, 21), aEntriesLabel_(this, 22), aEntries_(this, 22), aNew_(this, 23), aAdd_(this, 24),
      aDelete_(this, 25) {
    // Clone may yield null; copying the set directly then makes sure that the methods below can
    // use pLists_ untested.
    if (!pLists_) pLists_ = std::make_unique<TxUserListSet>(rLists);

    // Allgemein: the program speaks German; the undo steps of a document.
    aUndoSteps_.SetMin(TxGeneralOptions::MIN_UNDO_STEPS);
    aUndoSteps_.SetMax(TxGeneralOptions::MAX_UNDO_STEPS);
    aUndoSteps_.SetFirst(TxGeneralOptions::MIN_UNDO_STEPS);
    aUndoSteps_.SetLast(TxGeneralOptions::MAX_UNDO_STEPS);
    aUndoSteps_.SetValue(aGeneral_.nUndoSteps);
    aGeneralPage_.SetLayout(LayoutBox()
                                .Add(LayoutBox(LayoutBox::ROW)
                                         .Add(LayoutBox(LayoutBox::FORM)
                                                  .Add(aLanguageLabel_)
                                                  .Add(aLanguage_)
                                                  .Add(aUndoLabel_)
                                                  .Add(aUndoSteps_))
                                         .AddStretch())
                                .AddStretch());
    // Benutzerdaten.
    LayoutBox aUser(LayoutBox::FORM);
    for (uint16_t i = 0; i < TX_USER_FIELD_COUNT; ++i) {
        // Label and edit share an id, 51 for the first pair. Arrange later gives the resource text
        // to the label only, so the user data set here survives.
        apUserLabels_[i] = std::make_unique<FixedText>(this, uint16_t(51 + i));
        apUserFields_[i] = std::make_unique<Edit>(this, uint16_t(51 + i));
        apUserFields_[i]->SetText(aGeneral_.aUserData[i]);
        aUser.Add(*apUserLabels_[i]).Add(*apUserFields_[i]);
    }
    aUserPage_.SetLayout(LayoutBox().Add(std::move(aUser)).AddStretch());
    // Pfade.
    aFolder_.SetText(aGeneral_.aDocumentFolder);
    aPathsPage_.SetLayout(LayoutBox().Add(LayoutBox(LayoutBox::FORM).Add(aFolderLabel_).Add(aFolder_)).AddStretch());

    // Ansicht.
    for (uint16_t i = 0; i < TX_VIEW_FLAG_COUNT; ++i) {
        apBoxes_[i] = std::make_unique<CheckBox>(this, uint16_t(i + 1));
        const uint16_t nFlag = kBoxFlag[i];
        apBoxes_[i]->Check(aView_.GetFlag(nFlag));
        // The lambda holds its own copies of flag and index, since both loop variables are gone
        // when the click comes. The grid box also switches the colour list and its label.
        apBoxes_[i]->SetClickHdl([this, nFlag, i](CheckBox& r) {
            aView_.SetFlag(nFlag, r.IsChecked());
            if (i + 1 == BOX_GRID) {
                aColors_.Enable(r.IsChecked());
                aColorLabel_.Enable(r.IsChecked());
            }
        });
    }
    FillColors();
    // The click handler has not run yet, so the state that it keeps up later is set once by hand.
    const bool bGrid = aView_.GetFlag(kBoxFlag[BOX_GRID - 1]);
    aColors_.Enable(bGrid);
    aColorLabel_.Enable(bGrid);
    // An entry's position serves as the kind number for GetObjectMode and SetObjectMode, so the
    // resource string must name the kinds in that order.
    for (const String& r : Split(GetDialogString(STR_OBJECT_KINDS))) aObjectKinds_.InsertEntry(r);
    aObjectKinds_.SelectEntryPos(0);
    aObjectKinds_.SetSelectHdl([this](ListBox&) { ShowObjectMode(); });
    // Each handler captures the counter by value: show gets 0, hide 1, placeholder 2. This order
    // has to agree with the TX_OBJECTS_ constants that ShowObjectMode compares with.
    uint16_t nMode = 0;
    for (RadioButton* p : {&aShow_, &aHide_, &aPlaceholder_}) {
        p->SetClickHdl([this, nMode](RadioButton&) {
            const uint16_t nKind = aObjectKinds_.GetSelectEntryPos();
            if (nKind != LISTBOX_ENTRY_NOTFOUND) aView_.SetObjectMode(nKind, nMode);
        });
        ++nMode;
    }
    ShowObjectMode();
    LayoutBox aShow;
    // These are box numbers in display order, counted from 1, hence the index n - 1.
    for (uint16_t n : {8, 9, 10, 7, 6}) aShow.Add(*apBoxes_[n - 1]);
    aShow.Add(LayoutBox(LayoutBox::FORM).Add(aColorLabel_).Add(aColors_));
    LayoutBox aWindow;
    for (uint16_t n : {5, 1, 3, 4, 2}) aWindow.Add(*apBoxes_[n - 1]);
    LayoutBox aObjects;
    aObjects.Add(aObjectKinds_).Add(aShow_).Add(aHide_).Add(aPlaceholder_);
    aViewPage_.SetLayout(LayoutBox(LayoutBox::ROW)
                             .Add(aShowFrame_, std::move(aShow))
                             .Add(aWindowFrame_, std::move(aWindow))
                             .Add(aObjectFrame_, std::move(aObjects)));

    // Sortierlisten.
    aLists_.SetSelectHdl([this](ListBox&) { ShowEntries(); });
    aNew_.SetClickHdl([this](PushButton&) {
        // With no list selected, AddOrModify inserts a new list instead of changing the one shown
        // before.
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

    aTabs_.InsertPage(TX_OPTIONS_PAGE_GENERAL, GetDialogString(STR_GENERAL_TAB), aGeneralPage_);
    aTabs_.InsertPage(TX_OPTIONS_PAGE_USER, GetDialogString(STR_USER_TAB), aUserPage_);
    aTabs_.InsertPage(TX_OPTIONS_PAGE_PATHS, GetDialogString(STR_PATHS_TAB), aPathsPage_);
    aTabs_.InsertPage(TX_OPTIONS_PAGE_VIEW, GetDialogString(STR_VIEW_TAB), aViewPage_);
    aTabs_.InsertPage(TX_OPTIONS_PAGE_LISTS, GetDialogString(STR_LISTS_TAB), aListsPage_);
    aTabs_.SetCurPageId(TX_OPTIONS_PAGE_VIEW);
    // Stands last because Arrange labels the controls found at this moment, including those made
    // in the loops above.
    Arrange(LayoutBox().Add(aTabs_));
}

// The colour table, and the grid colour at the end when the table lacks it;
// the grid colour selected.
void TxOptionsDialog::FillColors() {
    // aColorValues_ runs parallel to the rows of the list box: each insertion needs its push_back,
    // or GetViewOptions would pair a name with the wrong colour.
    for (uint16_t i = 0; i < TxColorCount(); ++i) {
        aColors_.InsertEntry(TxColorName(i));
        aColorValues_.push_back(Color(ColorName(i)));
    }
    const Color aGrid = aView_.GetGridColor();
    auto it = std::find(aColorValues_.begin(), aColorValues_.end(), aGrid);
    if (it == aColorValues_.end()) {
        const String& rName = aView_.GetGridColorName();
        aColors_.InsertEntry(rName.IsEmpty() ? GetDialogString(STR_OWN_COLOR) : rName);
        aColorValues_.push_back(aGrid);
        // The push_back may have moved the vector's storage, so the iterator is taken anew; it
        // points at the row just added.
        it = aColorValues_.end() - 1;
    }
    aColors_.SelectEntryPos(uint16_t(it - aColorValues_.begin()));
}

// Brings the three buttons in line with the selected kind of object. It runs at the start and
// whenever another kind is selected; without a selection mode 0 is assumed.
void TxOptionsDialog::ShowObjectMode() {
    const uint16_t nKind = aObjectKinds_.GetSelectEntryPos();
    const uint16_t nMode = nKind == LISTBOX_ENTRY_NOTFOUND ? 0 : aView_.GetObjectMode(nKind);
    aShow_.Check(nMode == TX_OBJECTS_SHOW);
    aHide_.Check(nMode == TX_OBJECTS_HIDE);
    aPlaceholder_.Check(nMode == TX_OBJECTS_PLACEHOLDER);
}

// Collects the controls into the working copy at the time of the call. The reference returned
// points into the dialog and ends with it. User data lose their outer blanks, while the folder is
// taken as typed.
const TxGeneralOptions& TxOptionsDialog::GetGeneralOptions() {
    aGeneral_.nUndoSteps = uint16_t(aUndoSteps_.GetValue());
    for (uint16_t i = 0; i < TX_USER_FIELD_COUNT; ++i) {
        String a = apUserFields_[i]->GetText();
        a.EraseLeadingChars(' ');
        a.EraseTrailingChars(' ');
        aGeneral_.aUserData[i] = a;
    }
    aGeneral_.aDocumentFolder = aFolder_.GetText();
    return aGeneral_;
}

// The selected colour with its name; the name given stays while the colour
// is the one given.
const TxViewOptions& TxOptionsDialog::GetViewOptions() {
    const uint16_t nPos = aColors_.GetSelectEntryPos();
    // Comparing by colour means that picking a table entry equal to the old colour keeps the old
    // name. A missing selection fails the range test and also leaves the old colour.
    if (nPos < aColorValues_.size() && !(aColorValues_[nPos] == aOldView_.GetGridColor()))
        aView_.SetGridColor(aColorValues_[nPos], aColors_.GetEntry(nPos));
    else
        aView_.SetGridColor(aOldView_.GetGridColor(), aOldView_.GetGridColorName());
    return aView_;
}

// Deleting pLists_ needs the complete type, which core/TxUserList.h supplies here.
TxOptionsDialog::~TxOptionsDialog() = default;

bool TxOptionsDialog::AreUserListsChanged() const { return *pLists_ != rOldLists_; }

// Rebuilds the rows in the order of pLists_, so a row number is also an index into it. The first
// list is selected and its entries are shown; an empty set leaves the edit empty and Delete
// disabled.
void TxOptionsDialog::FillLists() {
    aLists_.Clear();
    for (uint16_t i = 0; i < pLists_->GetCount(); ++i) aLists_.InsertEntry(pLists_->GetList(i)->GetString());
    if (aLists_.GetEntryCount()) aLists_.SelectEntryPos(0);
    ShowEntries();
}

void TxOptionsDialog::ShowEntries() {
    const uint16_t nPos = aLists_.GetSelectEntryPos();
    String aText;
    // The range test also covers the case of no selection, where the position lies beyond the
    // lists.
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
    // Ends one line of the edit. Commas inside an entry are erased because the comma separates
    // entries: "a,b" becomes "ab". Clearing aEntry afterwards lets the next line start afresh.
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
    // The last line has no line break behind it and would be lost without this call. "Mo", an
    // empty line and "Di" come out as "Mo,Di".
    Flush();
    return aList;
}

// Changes the selected list, or inserts a new one when none is selected. An edit without entries,
// or one equal to the selected list, changes nothing.
void TxOptionsDialog::AddOrModify() {
    const String aList = EntriesAsList();
    if (aList.IsEmpty()) return;
    const uint16_t nPos = aLists_.GetSelectEntryPos();
    // The count before inserting is the row of a list added at the end: with four lists, row 4.
    uint16_t nShow = pLists_->GetCount();
    if (nPos < pLists_->GetCount()) {
        if (pLists_->GetList(nPos)->GetString() == aList) return;
        pLists_->GetList(nPos)->SetString(aList);
        nShow = nPos;
    } else {
        pLists_->Insert(new TxUserList(aList));
    }
    FillLists();
    // FillLists has selected the first row and shown its entries, so the list just edited is
    // selected again and the edit refilled from it.
    aLists_.SelectEntryPos(nShow);
    ShowEntries();
}

void TxOptionsDialog::DeleteList() {
    const uint16_t nPos = aLists_.GetSelectEntryPos();
    if (nPos >= pLists_->GetCount()) return;
    pLists_->AtFree(nPos);
    // Later lists move up by one index, so the rows are rebuilt to match; the selection returns to
    // the first list.
    FillLists();
}
