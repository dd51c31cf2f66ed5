/*
 * Lets the user choose a target document, a table position in it and whether to copy. Choosing a
 * document refills the table list, and OK turns both selections into the numbers the getters
 * return. The document pointers are read again at each refill, so they must stay valid while the
 * dialog runs.
 */
#include "dialogs/TxMoveTableDialog.h"

#include "core/TxDocument.h"
#include "core/TxGlobal.h"

namespace {

constexpr uint16_t STR_NEW_DOCUMENT = 6;   // the dialog's string for the new document
constexpr uint16_t STR_END_POSITION = 72;  // program string: behind the last table

// The position of a list, -1 for its last entry (the new document, the end).
int16_t PositionOf(const ListBox& r) {
    // No selection counts as the first entry. With three documents the list has four entries:
    // position 2 gives 2, and position 3, the new document, gives -1.
    const uint16_t n = r.GetSelectEntryPos();
    if (n == LISTBOX_ENTRY_NOTFOUND) return 0;
    return n + 1 == r.GetEntryCount() ? int16_t(-1) : int16_t(n);
}

}  // namespace

TxMoveTableDialog::TxMoveTableDialog(Window* pParent, const std::vector<TxMoveTableDocument>& rDocuments)
    : TxModalDialog(pParent, RID_TX_MOVE_TABLE_DIALOG), aDocuments_(rDocuments), aDocLabel_(this, 1),
      aDocList_(this, 2), aTableLabel_(this, 3), aTableList_(this, 4), aCopy_(this, 5) {
    for (const TxMoveTableDocument& r : aDocuments_) aDocList_.InsertEntry(r.aTitle);
    aDocList_.InsertEntry(GetDialogString(STR_NEW_DOCUMENT));
    aDocList_.SelectEntryPos(0);
    FillTables();
    aDocList_.SetSelectHdl([this](ListBox&) { FillTables(); });
    aOk_.SetClickHdl([this](PushButton&) {
        nDocument_ = PositionOf(aDocList_);
        nTable_ = PositionOf(aTableList_);
        bCopy_ = aCopy_.IsChecked();
        EndDialog(RET_OK);
    });
    Arrange(LayoutBox().Add(aDocLabel_).Add(aDocList_).Add(aTableLabel_).Add(aTableList_).Add(aCopy_));
}

void TxMoveTableDialog::FillTables() {
    aTableList_.Clear();
    const uint16_t nPos = aDocList_.GetSelectEntryPos();
    // The new document's position equals the size of aDocuments_ and fails this test, as does a
    // null pointer; the list then holds just the end entry, which PositionOf reports as -1.
    if (nPos < aDocuments_.size() && aDocuments_[nPos].pDocument) {
        const TxDocument& rDoc = *aDocuments_[nPos].pDocument;
        for (uint16_t nTab = 0; nTab < rDoc.GetTableCount(); ++nTab) {
            String aName;
            rDoc.GetTableName(nTab, aName);
            aTableList_.InsertEntry(aName);
        }
    }
    aTableList_.InsertEntry(GetStringResource(STR_END_POSITION));
    aTableList_.SelectEntryPos(0);
}
