/*
 * Lets the user pick a style and an action, and reports the action as the dialog's end code; the
 * styles themselves are not touched here. The caller reads GetFamily, GetSelected or GetNewName
 * after the end, and has to build a new dialog with the other names when the code is
 * TX_STYLE_CATALOG_FAMILY. Actions on an existing style go through End, which demands a selection.
 */
#include "dialogs/TxStyleCatalogDialog.h"

#include "rtools/ResourceManager.h"

namespace {
constexpr uint16_t FAMILY_CELL = 2;
constexpr uint16_t FAMILY_PAGE = 8;
}  // namespace

TxStyleCatalogDialog::TxStyleCatalogDialog(Window* pParent, uint16_t nFamily, const std::vector<String>& rNames,
                                           const String& rSelected)
    : TxModalDialog(pParent, RID_TX_STYLE_CATALOG_DIALOG), nFamily_(nFamily), aCell_(this, 1, WB_GROUP),
      aPage_(this, 2), aList_(this, 3), aNewLabel_(this, 4), aNewName_(this, 5), aApply_(this, 10), aNew_(this, 11),
      aEdit_(this, 12), aDelete_(this, 13), aByExample_(this, 14) {
    (nFamily == FAMILY_PAGE ? aPage_ : aCell_).Check();
    for (const String& r : rNames) aList_.InsertEntry(r);
    const uint16_t n = aList_.GetEntryPos(rSelected);
    // A name that is not in the list, such as one of the other family, falls back to the first
    // entry.
    aList_.SelectEntryPos(n != LISTBOX_ENTRY_NOTFOUND ? n : 0);
    // A new style by example exists for cell styles only, so its name edit and button are disabled
    // for page styles.
    const bool bCell = nFamily != FAMILY_PAGE;
    aNewLabel_.Enable(bCell);
    aNewName_.Enable(bCell);
    aByExample_.Enable(bCell);
    // nFamily_ changes before the dialog ends, so GetFamily already returns the new family. A
    // click on the family shown does nothing.
    aCell_.SetClickHdl([this](RadioButton&) {
        if (nFamily_ != FAMILY_CELL) nFamily_ = FAMILY_CELL, EndDialog(TX_STYLE_CATALOG_FAMILY);
    });
    aPage_.SetClickHdl([this](RadioButton&) {
        if (nFamily_ != FAMILY_PAGE) nFamily_ = FAMILY_PAGE, EndDialog(TX_STYLE_CATALOG_FAMILY);
    });
    aList_.SetDoubleClickHdl([this](ListBox&) { End(TX_STYLE_CATALOG_APPLY); });
    aApply_.SetClickHdl([this](PushButton&) { End(TX_STYLE_CATALOG_APPLY); });
    aNew_.SetClickHdl([this](PushButton&) { EndDialog(TX_STYLE_CATALOG_NEW); });
    aEdit_.SetClickHdl([this](PushButton&) { End(TX_STYLE_CATALOG_EDIT); });
    aDelete_.SetClickHdl([this](PushButton&) { End(TX_STYLE_CATALOG_DELETE); });
    // This needs a typed name rather than a selected style, so it checks the edit and bypasses
    // End.
    aByExample_.SetClickHdl([this](PushButton&) {
        if (!aNewName_.GetText().IsEmpty()) EndDialog(TX_STYLE_CATALOG_BY_EXAMPLE);
    });
    aOk_.SetClickHdl([this](PushButton&) { End(TX_STYLE_CATALOG_APPLY); });
    LayoutBox aFamilies(LayoutBox::ROW);
    aFamilies.Add(aCell_).Add(aPage_);
    LayoutBox aButtons;
    aButtons.Add(aApply_).Add(aNew_).Add(aEdit_).Add(aDelete_).Add(aByExample_).AddStretch();
    LayoutBox aRow(LayoutBox::ROW);
    aRow.Add(aList_).Add(std::move(aButtons));
    LayoutBox aNew(LayoutBox::FORM);
    aNew.Add(aNewLabel_).Add(aNewName_);
    Arrange(LayoutBox().Add(std::move(aFamilies)).Add(std::move(aRow)).Add(std::move(aNew)));
}

// Without a selected entry the dialog simply stays open.
void TxStyleCatalogDialog::End(int16_t nCode) {
    if (aList_.GetSelectEntryPos() != LISTBOX_ENTRY_NOTFOUND) EndDialog(nCode);
}

// Static, so messages can be fetched without a dialog; number 1 is read at TX_DIALOG_STRING_BASE +
// 1.
String TxStyleCatalogDialog::GetString(uint16_t nNumber) {
    const ResourceManager aRes(String("tabrix3"));
    return aRes.GetListString(RID_TX_STYLE_CATALOG_DIALOG, uint16_t(TX_DIALOG_STRING_BASE + nNumber));
}
