// Choosing one entry of a list ("ShowTable": a hidden table; "SelectDB": a
// database range). A double click on an entry chooses it at once.
#pragma once

#include <cstdint>
#include <vector>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_SELECT_ENTRY_DIALOG = 25618;

class TxSelectEntryDialog : public TxModalDialog {
public:
    TxSelectEntryDialog(Window* pParent, const String& rTitle, const String& rLabel, const std::vector<String>& rList);

    // The chosen entry's text (empty when none is selected) and its position
    // (LISTBOX_ENTRY_NOTFOUND then).
    String GetSelectEntry() const { return aList_.GetSelectEntry(); }
    uint16_t GetSelectEntryPos() const { return aList_.GetSelectEntryPos(); }

private:
    ListBox aList_;
    FixedText aLabel_;
};
