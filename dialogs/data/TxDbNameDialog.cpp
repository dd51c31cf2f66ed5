/*
 * Names, changes and removes database ranges on a private copy of the document's list. Picking a
 * name loads its range into the edit, the area text and the labels box, and adding writes these
 * back to the range of that name or to a new one. The buttons depend on whether the name in the
 * edit is found in the copy. OK first adds a name still standing in the edit, then either ends the
 * dialog or runs the OK handler and after it the close handler.
 */
#include "dialogs/data/TxDbNameDialog.h"

#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"

namespace {

constexpr uint16_t STR_ADD = 1;
constexpr uint16_t STR_CHANGE = 2;
constexpr uint16_t STR_INVALID_NAME = 3;
constexpr uint16_t UNNAMED = 39;  // the program's string: the unnamed range

// A name of letters, digits and "_" that begins with a letter or "_".
bool IsValidName(const String& r) {
    if (r.IsEmpty()) return false;
    for (uint16_t i = 0; i < r.Len(); ++i) {
        // "Liste_1" passes and "1Liste" fails, since a digit counts only from the second character
        // on. Without the cast, umlauts would be negative where char is signed and fail the test
        // against 0xC0.
        const unsigned char c = static_cast<unsigned char>(r.GetStr()[i]);
        const bool bLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0xC0 || c == '_';
        if (!bLetter && !(i > 0 && c >= '0' && c <= '9')) return false;
    }
    return true;
}

}  // namespace

// The list is cloned, so Cancel leaves the document's own list as it was. A document without a
// list starts the dialog with an empty one.
TxDbNameDialog::TxDbNameDialog(Window* pParent, const TxDocument& rDoc, const TxArea& rArea)
    : TxModalDialog(pParent, RID_TX_DBNAME_DIALOG), rDoc_(rDoc), aArea_(rArea),
      pList_(rDoc.GetDBCollection() ? rDoc.GetDBCollection()->Clone() : new TxDatabaseRangeList(&rDoc)),
      aNameFrame_(this, 15), aAreaFrame_(this, 14), aName_(this, 20), aNames_(this, 10), aAreaText_(this, 12),
      aHeader_(this, 13), aAdd_(this, 3), aRemove_(this, 4) {
    aName_.SetModifyHdl([this](Edit&) { NameModified(); });
    aNames_.SetSelectHdl([this](ListBox&) { NameSelected(); });
    aAdd_.SetClickHdl([this](PushButton&) { Add(); });
    aRemove_.SetClickHdl([this](PushButton&) { Remove(); });
    aOk_.SetClickHdl([this](PushButton&) {
        // A name typed and not yet added is added with OK.
        if (!aName_.GetText().IsEmpty() && !Add()) return;
        if (!fnOk_) {
            EndDialog(RET_OK);
            return;
        }
        fnOk_(*this);
        if (fnClose_) fnClose_();
    });
    Arrange(LayoutBox()
                .Add(aNameFrame_, LayoutBox().Add(aName_).Add(aNames_))
                .Add(aAreaFrame_, LayoutBox().Add(aAreaText_).Add(aHeader_))
                .Add(LayoutBox(LayoutBox::ROW).Add(aAdd_).Add(aRemove_).AddStretch()));
    FillNames();
    ShowArea(aArea_);
    // The range that has exactly the marked area shows its name.
    if (const TxDatabaseRange* p =
            pList_->GetDBAtArea(rArea.nTab, rArea.nCol1, rArea.nRow1, rArea.nCol2, rArea.nRow2)) {
        aHeader_.Check(p->HasHeader());
        // The unnamed range passes on its labels flag, but its reserved name stays out of the edit
        // because Add refuses it.
        if (p->GetName() != GetStringResource(UNNAMED)) aName_.SetText(p->GetName());
    } else {
        aHeader_.Check(rDoc.HasColHeader(rArea.nCol1, rArea.nRow1, rArea.nCol2, rArea.nRow2, rArea.nTab));
    }
    NameModified();
    aName_.GrabFocus();
}

// Defined here because the header only forward declares TxDatabaseRangeList, and the unique_ptr
// needs the full type to delete it.
TxDbNameDialog::~TxDbNameDialog() = default;

void TxDbNameDialog::FillNames() {
    aNames_.Clear();
    const String& rUnnamed = GetStringResource(UNNAMED);
    for (uint16_t i = 0; i < pList_->GetCount(); ++i)
        if (pList_->GetRange(i)->GetName() != rUnnamed) aNames_.InsertEntry(pList_->GetRange(i)->GetName());
}

void TxDbNameDialog::ShowArea(const TxArea& rArea) {
    String aText;
    FormatAreaText(rArea, aText, &rDoc_, false);
    aAreaText_.SetText(aText);
}

void TxDbNameDialog::NameModified() {
    uint16_t nIndex = 0;
    const bool bKnown = pList_->SearchName(aName_.GetText(), nIndex);
    aAdd_.SetText(GetDialogString(bKnown ? STR_CHANGE : STR_ADD));
    aAdd_.Enable(!aName_.GetText().IsEmpty());
    aRemove_.Enable(bKnown);
}

void TxDbNameDialog::NameSelected() {
    uint16_t nIndex = 0;
    if (!pList_->SearchName(aNames_.GetSelectEntry(), nIndex)) return;
    const TxDatabaseRange* p = pList_->GetRange(nIndex);
    aName_.SetText(p->GetName());
    // Overwrites the marked area, so a following Add stores the chosen range's own area unless
    // SetArea brings another one first.
    p->GetArea(aArea_.nTab, aArea_.nCol1, aArea_.nRow1, aArea_.nCol2, aArea_.nRow2);
    ShowArea(aArea_);
    aHeader_.Check(p->HasHeader());
    NameModified();
}

bool TxDbNameDialog::Add() {
    String aName = aName_.GetText();
    // Spaces are dropped, not rejected: "Meine Liste" is stored as "MeineListe".
    aName.EraseAllChars(' ');
    if (!IsValidName(aName) || aName == GetStringResource(UNNAMED)) {
        ShowError(GetDialogString(STR_INVALID_NAME));
        aName_.GrabFocus();
        return false;
    }
    uint16_t nIndex = 0;
    // A known name keeps its range object and gets the new area and labels flag. On false the OK
    // handler leaves the dialog open.
    if (pList_->SearchName(aName, nIndex)) {
        TxDatabaseRange* p = pList_->GetRange(nIndex);
        p->MoveArea(aArea_.nTab, aArea_.nCol1, aArea_.nRow1, aArea_.nCol2, aArea_.nRow2);
        p->SetHeader(aHeader_.IsChecked());
    } else if (!pList_->Insert(new TxDatabaseRange(aName, aArea_.nTab, aArea_.nCol1, aArea_.nRow1, aArea_.nCol2,
                                                   aArea_.nRow2, true, aHeader_.IsChecked()))) {
        return false;
    }
    FillNames();
    aName_.SetText(String());
    NameModified();
    aName_.GrabFocus();
    return true;
}

void TxDbNameDialog::Remove() {
    uint16_t nIndex = 0;
    if (!pList_->SearchName(aName_.GetText(), nIndex)) return;
    TxArea a;
    pList_->GetRange(nIndex)->GetArea(a.nTab, a.nCol1, a.nRow1, a.nCol2, a.nRow2);
    // The area is read before AtFree takes the range off the list; afterwards nIndex no longer
    // stands for it.
    aRemoved_.push_back(a);
    pList_->AtFree(nIndex);
    FillNames();
    aName_.SetText(String());
    NameModified();
}

void TxDbNameDialog::SetArea(const TxArea& rArea) {
    aArea_ = rArea;
    ShowArea(aArea_);
}

void TxDbNameDialog::SetCloseHdl(std::function<void()> fn) {
    fnClose_ = std::move(fn);
    aCancel_.SetClickHdl([this](PushButton&) {
        if (fnClose_) fnClose_();
    });
}
