// Where the current table is moved or copied ("MoveTable"): into which open
// document (or a new one) and before which of its tables (or behind the
// last).
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/TxModalDialog.h"

class TxDocument;

constexpr uint16_t RID_TX_MOVE_TABLE_DIALOG = 25615;

// An open spreadsheet document as the list shows it.
struct TxMoveTableDocument {
    String aTitle;
    const TxDocument* pDocument = nullptr;
};

class TxMoveTableDialog : public TxModalDialog {
public:
    // rDocuments: the open spreadsheet documents in the framework's order.
    TxMoveTableDialog(Window* pParent, const std::vector<TxMoveTableDocument>& rDocuments);

    // After OK: the document's position in the list given, -1 for a new
    // document; the table to insert before, -1 behind the last; the copy flag.
    int16_t GetSelectedDocument() const { return nDocument_; }
    int16_t GetSelectedTable() const { return nTable_; }
    bool GetCopyTable() const { return bCopy_; }

private:
    void FillTables();
    std::vector<TxMoveTableDocument> aDocuments_;
    FixedText aDocLabel_;
    ListBox aDocList_;
    FixedText aTableLabel_;
    ListBox aTableList_;
    CheckBox aCopy_;
    int16_t nDocument_ = 0;
    int16_t nTable_ = 0;
    bool bCopy_ = false;
};
