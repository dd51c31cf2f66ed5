// The base of the program's small modal dialogs.
//
// A dialog's texts live in the program's resources (resources/tabrix3/
// dialogs.txt) under its resource id: the string of that id is its title,
// and the list of that id holds the texts of its controls by control id and
// its own strings at 1000 + their number (so that a control and a string of
// the same number do not clash). Each dialog has OK (100), Cancel (102) and
// Help (103).
#pragma once

#include <cstdint>

#include "obgui/Controls.h"
#include "obgui/MessageBox.h"
#include "rtools/String.h"

constexpr uint16_t TX_DIALOG_STRING_BASE = 1000;

class TxModalDialog : public ModalDialog {
public:
    TxModalDialog(Window* pParent, uint16_t nResId);

    // Texts of the dialog's resource; empty when it has none.
    String GetControlText(uint16_t nControlId) const;
    String GetDialogString(uint16_t nNumber) const;

protected:
    // Gives every labelled control made so far its resource text and lays
    // the dialog out: rContents at the left, the buttons at the right.
    void Arrange(const LayoutBox& rContents);
    // The error box of the dialogs: a stop box over the dialog titled with
    // the program's name.
    void ShowError(const String& rText);

    OKButton aOk_;
    CancelButton aCancel_;
    HelpButton aHelp_;
};
