// Whether rows or columns are grouped or ungrouped ("MakeOutliner",
// "RemoveOutline") when the mark does not tell.
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_GROUP_DIALOG = 25621;

class TxGroupDialog : public TxModalDialog {
public:
    // bUngroup: the caption says ungrouping; bRowsFirst: rows start checked,
    // else columns.
    TxGroupDialog(Window* pParent, bool bUngroup, bool bRowsFirst);

    // After OK: true when columns are chosen.
    bool GetColumnsChecked() const { return aColumns_.IsChecked(); }

private:
    GroupBox aFrame_;
    RadioButton aRows_;
    RadioButton aColumns_;
};
