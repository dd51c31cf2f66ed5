/*
 * Fills a list with the caller's strings and preselects the first, so OK without a further click
 * returns that entry.
 */
#include "dialogs/TxSelectEntryDialog.h"

TxSelectEntryDialog::TxSelectEntryDialog(Window* pParent, const String& rTitle, const String& rLabel,
                                         const std::vector<String>& rList)
    : TxModalDialog(pParent, RID_TX_SELECT_ENTRY_DIALOG), aList_(this, 10), aLabel_(this, 110) {
    SetText(rTitle);
    aLabel_.SetText(rLabel);
    for (const String& r : rList) aList_.InsertEntry(r);
    // An empty list has no position 0 to select.
    if (aList_.GetEntryCount()) aList_.SelectEntryPos(0);
    aList_.SetDoubleClickHdl([this](ListBox&) { EndDialog(RET_OK); });
    Arrange(LayoutBox().Add(aLabel_).Add(aList_));
}
