// The style catalogue of Format > Vorlagen...: the styles of one family (the
// cell styles 1, the page styles 2 as radio buttons), the list of their
// names (3), and the buttons that end the dialog with what the user wants:
// apply (10), new (11), change (12), delete (13) the selected style, or a
// new cell style of the name in the edit 5 by the mark's example (14).
// Choosing the other family ends it too, so that the caller lists it.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_STYLE_CATALOG_DIALOG = 25662;

enum TxStyleCatalogAnswer : int16_t {
    TX_STYLE_CATALOG_APPLY = 10,
    TX_STYLE_CATALOG_NEW = 11,
    TX_STYLE_CATALOG_EDIT = 12,
    TX_STYLE_CATALOG_DELETE = 13,
    TX_STYLE_CATALOG_BY_EXAMPLE = 14,
    TX_STYLE_CATALOG_FAMILY = 15,
};

// Messages of the style commands (the catalogue's list).
constexpr uint16_t TX_STYLE_STR_STANDARD_KEPT = 1;
constexpr uint16_t TX_STYLE_STR_PAGE_IN_USE = 2;

class TxStyleCatalogDialog : public TxModalDialog {
public:
    // nFamily 2 cell styles, 8 page styles.
    TxStyleCatalogDialog(Window* pParent, uint16_t nFamily, const std::vector<String>& rNames, const String& rSelected);
    uint16_t GetFamily() const { return nFamily_; }
    String GetSelected() const { return aList_.GetSelectEntry(); }
    String GetNewName() const { return aNewName_.GetText(); }
    static String GetString(uint16_t nNumber);

private:
    void End(int16_t nCode);
    uint16_t nFamily_;
    RadioButton aCell_, aPage_;
    ListBox aList_;
    FixedText aNewLabel_;
    Edit aNewName_;
    PushButton aApply_, aNew_, aEdit_, aDelete_, aByExample_;
};
