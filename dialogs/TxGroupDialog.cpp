#include "dialogs/TxGroupDialog.h"

namespace {

constexpr uint16_t STR_GROUP = 1;
constexpr uint16_t STR_UNGROUP = 2;

}  // namespace

TxGroupDialog::TxGroupDialog(Window* pParent, bool bUngroup, bool bRowsFirst)
    : TxModalDialog(pParent, RID_TX_GROUP_DIALOG), aFrame_(this, 111), aRows_(this, 3, WB_GROUP), aColumns_(this, 1) {
    (bRowsFirst ? aRows_ : aColumns_).Check();
    Arrange(LayoutBox().Add(aFrame_, LayoutBox().Add(aRows_).Add(aColumns_)));
    // The caption is the dialog's own string, not a control text.
    aFrame_.SetText(GetDialogString(bUngroup ? STR_UNGROUP : STR_GROUP));
}
