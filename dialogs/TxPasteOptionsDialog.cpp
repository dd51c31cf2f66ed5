/*
 * Presets its controls from aKept, one record shared by all instances for the rest of the run.
 * KeepChoice writes operation and options back into it, so the next dialog opens with them; the
 * contents part goes to the base class through the constructor. ResetKeptChoice restores the
 * defaults.
 */
#include "dialogs/TxPasteOptionsDialog.h"

namespace {

struct Kept {
    TxContentsChoice aContents{true, TX_CONTENTS_ALL};
    uint16_t nOperation = 0;
    bool bSkipEmpty = false;
    bool bTranspose = false;
    bool bLink = false;
};
Kept aKept;

}  // namespace

TxPasteOptionsDialog::TxPasteOptionsDialog(Window* pParent)
    : TxContentsDialogBase(pParent, RID_TX_PASTE_SPECIAL_DIALOG, {20, 21, 22, 23, 24, 26, 25}, aKept.aContents, 0,
                           false),
      aOperationFrame_(this, 112),
      aOperations_{RadioButton(this, 30, WB_GROUP), RadioButton(this, 31), RadioButton(this, 32),
                   RadioButton(this, 33), RadioButton(this, 34)},
      aOptionFrame_(this, 113), aSkipEmpty_(this, 40), aTranspose_(this, 41), aLink_(this, 42) {
    // aOperations_ has the slots 0..4, so a kept operation of 5 or more falls back to 0 instead of
    // indexing past the array.
    aOperations_[aKept.nOperation < TX_PASTE_OPERATION_COUNT ? aKept.nOperation : 0].Check();
    aSkipEmpty_.Check(aKept.bSkipEmpty);
    aTranspose_.Check(aKept.bTranspose);
    aLink_.Check(aKept.bLink);
    LayoutBox aOps;
    for (RadioButton& r : aOperations_) aOps.Add(r);
    LayoutBox aOptions;
    aOptions.Add(aSkipEmpty_).Add(aTranspose_).Add(aLink_);
    LayoutBox aRight;
    aRight.Add(aOperationFrame_, std::move(aOps)).Add(aOptionFrame_, std::move(aOptions));
    Arrange(LayoutBox(LayoutBox::ROW).Add(ContentsLayout()).Add(std::move(aRight)));
}

void TxPasteOptionsDialog::KeepChoice() {
    aKept.nOperation = GetOperation();
    aKept.bSkipEmpty = IsSkipEmpty();
    aKept.bTranspose = IsTranspose();
    aKept.bLink = IsLink();
}

// The operation is the index of the first checked button; with none checked it is 0, the same as
// no arithmetic.
uint16_t TxPasteOptionsDialog::GetOperation() const {
    for (uint16_t i = 0; i < aOperations_.size(); ++i)
        if (aOperations_[i].IsChecked()) return i;
    return 0;
}

void TxPasteOptionsDialog::ResetKeptChoice() { aKept = Kept(); }
