/*
 * Sets up a labelled edit with the caller's text and gives it the focus; bHideInput only adds the
 * password style, and GetInputString still returns plain text.
 */
#include "dialogs/TxStringInputDialog.h"

TxStringInputDialog::TxStringInputDialog(Window* pParent, const String& rTitle, const String& rLabel,
                                         const String& rText, bool bHideInput)
    : TxModalDialog(pParent, RID_TX_STRING_INPUT_DIALOG), aEdit_(this, 10, bHideInput ? WB_PASSWORD : 0),
      aLabel_(this, 110) {
    SetText(rTitle);
    aLabel_.SetText(rLabel);
    aEdit_.SetText(rText);
    aEdit_.GrabFocus();
    Arrange(LayoutBox().Add(aLabel_).Add(aEdit_).AddStretch());
}
