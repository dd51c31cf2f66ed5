/*
 * Keeps a private copy of the document's named ranges and edits that, so the changes leave the
 * dialog only when OK hands the list to its handler. Typing, choosing a listed name and marking
 * cells all lead to NameModified, which sets the buttons by whether the typed name is already in
 * the copy. Add and Remove change the copy, refill the list box from it and clear the name. OK
 * first adds a name still standing in the edit and stays open if that fails; the close handler
 * runs last.
 */
#include "dialogs/data/TxNameDialog.h"

#include "core/TxDocument.h"
#include "core/TxNamedRange.h"

namespace {

constexpr uint16_t STR_ADD = 1;
constexpr uint16_t STR_CHANGE = 2;
constexpr uint16_t STR_INVALID = 3;
// The use bits of a named range from the check boxes, and its kind.
constexpr uint16_t TYPE_BITS[] = {2, 4, 8, 16};
// Add sets one of these two kinds from how the text parses, not from a check box.
constexpr uint16_t TYPE_AREA = 32;
constexpr uint16_t TYPE_CELL = 128;

}  // namespace

TxNameDialog::TxNameDialog(Window* pParent, TxDocument& rDoc, const TxAddress& rBase, const TxArea& rArea)
    : TxModalDialog(pParent, RID_TX_NAME_DIALOG), rDoc_(rDoc), aBase_(rBase),
      pList_(rDoc.GetRangeName() ? rDoc.GetRangeName()->Clone() : nullptr), aNameFrame_(this, 11),
      aRefFrame_(this, 13), aTypeFrame_(this, 25), aName_(this, 20), aNames_(this, 10), aRef_(this, 12),
      aCriteria_(this, 21), aPrint_(this, 22), aColRepeat_(this, 23), aRowRepeat_(this, 24), aMore_(this, 6),
      aAdd_(this, 3), aRemove_(this, 4) {
    // A document without names gives a null list; an empty one takes its place, so the other
    // methods use pList_ without a test.
    if (!pList_) pList_.reset(new TxNamedRangeList(4, 4, rDoc.GetFormulaContext()));
    aName_.SetModifyHdl([this](Edit&) { NameModified(); });
    aRef_.SetModifyHdl([this](Edit&) { NameModified(); });
    aNames_.SetSelectHdl([this](ListBox&) { NameSelected(); });
    aAdd_.SetClickHdl([this](PushButton&) { Add(); });
    aRemove_.SetClickHdl([this](PushButton&) { Remove(); });
    aMore_.SetClickHdl([this](PushButton&) { ExpandTypes(!bExpanded_); });
    aOk_.SetClickHdl([this](PushButton&) {
        if (!aName_.GetText().IsEmpty() && !Add()) return;
        if (fnOk_) fnOk_(*pList_);
        if (fnClose_) fnClose_();
    });
    aCancel_.SetClickHdl([this](PushButton&) {
        if (fnClose_) fnClose_();
    });
    Arrange(LayoutBox()
                .Add(aNameFrame_, LayoutBox().Add(aName_).Add(aNames_))
                .Add(aRefFrame_, LayoutBox().Add(aRef_))
                .Add(LayoutBox(LayoutBox::ROW).Add(aAdd_).Add(aRemove_).Add(aMore_).AddStretch())
                .Add(aTypeFrame_,
                     LayoutBox().Add(aCriteria_).Add(aPrint_).Add(aColRepeat_).Add(aRowRepeat_)));
    ExpandTypes(false);
    FillNames();
    // The mark, absolute with its table, is what a new name stands for.
    String aText;
    FormatAreaText(rArea, aText, &rDoc_, false);
    aRef_.SetText(aText);
    NameModified();
    aName_.GrabFocus();
}

TxNameDialog::~TxNameDialog() = default;

void TxNameDialog::ExpandTypes(bool bExpand) {
    bExpanded_ = bExpand;
    for (Window* p : std::initializer_list<Window*>{&aTypeFrame_, &aCriteria_, &aPrint_, &aColRepeat_, &aRowRepeat_})
        p->Show(bExpand);
}

void TxNameDialog::FillNames() {
    aNames_.Clear();
    for (uint16_t i = 0; i < pList_->GetCount(); ++i) aNames_.InsertEntry(pList_->GetRange(i)->GetName());
}

void TxNameDialog::SetReferenceText(const String& rText) {
    aRef_.SetText(rText);
    NameModified();
}

void TxNameDialog::NameModified() {
    uint16_t nIndex = 0;
    const bool bKnown = pList_->SearchName(aName_.GetText(), nIndex);
    aAdd_.SetText(GetDialogString(bKnown ? STR_CHANGE : STR_ADD));
    aAdd_.Enable(!aName_.GetText().IsEmpty() && !aRef_.GetText().IsEmpty());
    aRemove_.Enable(bKnown);
}

void TxNameDialog::NameSelected() {
    uint16_t nIndex = 0;
    if (!pList_->SearchName(aNames_.GetSelectEntry(), nIndex)) return;
    const TxNamedRange* p = pList_->GetRange(nIndex);
    aName_.SetText(p->GetName());
    String aText;
    // The text is written for the same base cell that Add passes to a new range, so relative
    // references are read and written from one position.
    p->GetSymbolAt(aText, aBase_.GetCol(), aBase_.GetRow(), aBase_.GetTab());
    aRef_.SetText(aText);
    CheckBox* aBoxes[] = {&aCriteria_, &aPrint_, &aColRepeat_, &aRowRepeat_};
    // The boxes stand in the order of TYPE_BITS: a type of 36 is 32 + 4, an area with only the
    // second box checked.
    for (uint16_t i = 0; i < 4; ++i) aBoxes[i]->Check(p->GetType() & TYPE_BITS[i]);
    NameModified();
}

bool TxNameDialog::Add() {
    String aName = aName_.GetText();
    aName.EraseAllChars(' ');
    // The blanks are gone by now, so a name of nothing but blanks ends here without a message.
    if (aName.IsEmpty()) return false;
    // A reference or an area is kept in its absolute form; any other
    // formula text as typed.
    String aText = aRef_.GetText();
    uint16_t nType = 0;
    String aNormal;
    const uint16_t nTab = aBase_.GetTab();
    if (ParseRefRangeText(aText, &rDoc_, nTab, &aNormal)) {
        aText = aNormal, nType = TYPE_AREA;
    } else if (ParseRefText(aText, &rDoc_, nTab, &aNormal)) {
        aText = aNormal, nType = TYPE_CELL;
    }
    // Only an area or a single cell can carry use bits; any other formula keeps type 0 whatever
    // the boxes say. An area with the first and last box checked gets 32 + 2 + 16 = 50.
    if (nType) {
        CheckBox* aBoxes[] = {&aCriteria_, &aPrint_, &aColRepeat_, &aRowRepeat_};
        for (uint16_t i = 0; i < 4; ++i)
            if (aBoxes[i]->IsChecked()) nType |= TYPE_BITS[i];
    }
    auto pNew = std::make_unique<TxNamedRange>(rDoc_.GetFormulaContext(), aName, aText, aBase_.GetCol(),
                                               aBase_.GetRow(), nTab, nType);
    // Tested before the list is touched, so an expression that gives no code leaves an existing
    // entry of that name as it was.
    if (!pNew->HasCode()) {
        ShowError(GetDialogString(STR_INVALID));
        aRef_.GrabFocus();
        return false;
    }
    uint16_t nIndex = 0;
    if (pList_->SearchName(aName, nIndex)) {
        // A changed name keeps its index. It has to be read before AtFree takes the old entry out
        // of the list.
        pNew->SetIndex(pList_->GetRange(nIndex)->GetIndex());
        pList_->AtFree(nIndex);
    }
    if (!pList_->Insert(pNew.release())) return false;
    FillNames();
    aName_.SetText(String());
    // With both edits empty NameModified disables the add button, and a following OK has nothing
    // left to add.
    aRef_.SetText(String());
    NameModified();
    aName_.GrabFocus();
    return true;
}

void TxNameDialog::Remove() {
    uint16_t nIndex = 0;
    if (!pList_->SearchName(aName_.GetText(), nIndex)) return;
    pList_->AtFree(nIndex);
    FillNames();
    // The reference text stays, so it can be given another name.
    aName_.SetText(String());
    NameModified();
}
