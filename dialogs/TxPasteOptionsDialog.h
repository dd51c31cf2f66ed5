// Paste special ("Inhalte einfügen"): which contents to paste (as the
// contents dialog), the arithmetic with the cells' former numbers (none,
// add, subtract, multiply, divide), and the options to skip empty cells,
// to transpose the block and to link to the copied cells instead of
// copying them. The choices are kept for the rest of the program's run;
// the first run starts with everything pasted, no arithmetic, no option.
#pragma once

#include <array>

#include "dialogs/TxContentsDialog.h"

constexpr uint16_t RID_TX_PASTE_SPECIAL_DIALOG = 25681;

// Operations as the dialog returns them (the view's paste operations).
constexpr uint16_t TX_PASTE_OPERATION_COUNT = 5;

class TxPasteOptionsDialog : public TxContentsDialogBase {
public:
    explicit TxPasteOptionsDialog(Window* pParent);
    // 0 none, 1 add, 2 subtract, 3 multiply, 4 divide.
    uint16_t GetOperation() const;
    bool IsSkipEmpty() const { return aSkipEmpty_.IsChecked(); }
    bool IsTranspose() const { return aTranspose_.IsChecked(); }
    bool IsLink() const { return aLink_.IsChecked(); }
    static void ResetKeptChoice();

private:
    void KeepChoice() override;
    GroupBox aOperationFrame_;
    std::array<RadioButton, TX_PASTE_OPERATION_COUNT> aOperations_;
    GroupBox aOptionFrame_;
    CheckBox aSkipEmpty_;
    CheckBox aTranspose_;
    CheckBox aLink_;
};
