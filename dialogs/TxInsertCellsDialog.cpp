/*
 * Offers four radio buttons and reports the checked one by its index. Both dialogs only hand their
 * resource and control ids to the shared base constructor, which builds and arranges everything.
 */
#include "dialogs/TxInsertCellsDialog.h"

TxCellsModeDialog::TxCellsModeDialog(Window* pParent, uint16_t nResId, const std::array<uint16_t, 4>& rIds)
    : TxModalDialog(pParent, nResId),
      aFrame_(this, 111), aModes_{RadioButton(this, rIds[0], WB_GROUP), RadioButton(this, rIds[1]),
                                  RadioButton(this, rIds[2]), RadioButton(this, rIds[3])} {
    aModes_[0].Check();
    LayoutBox aChoices;
    for (RadioButton& r : aModes_) aChoices.Add(r);
    Arrange(LayoutBox().Add(aFrame_, std::move(aChoices)));
}

uint16_t TxCellsModeDialog::GetMode() const {
    for (uint16_t i = 0; i < aModes_.size(); ++i)
        if (aModes_[i].IsChecked()) return i;
    return TX_CELLS_MODE_NONE;
}

// The order of the ids sets the mode numbers: button 14 stands third, so GetMode returns 2, whole
// rows.
TxDeleteCellsDialog::TxDeleteCellsDialog(Window* pParent)
    : TxCellsModeDialog(pParent, RID_TX_DELETE_CELLS_DIALOG, {10, 13, 14, 15}) {}

TxInsertCellsDialog::TxInsertCellsDialog(Window* pParent)
    : TxCellsModeDialog(pParent, RID_TX_INSERT_CELLS_DIALOG, {11, 12, 16, 17}) {}
