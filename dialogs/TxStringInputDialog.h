// Typing one text: a table's name ("InsertTable", "AppendTable",
// "RenameTable") or a protection password. The caller may run the same
// dialog again after refusing the text; it shows the text as entered.
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_STRING_INPUT_DIALOG = 25616;

class TxStringInputDialog : public TxModalDialog {
public:
    // bHideInput: the edit shows dots for what is typed (passwords).
    TxStringInputDialog(Window* pParent, const String& rTitle, const String& rLabel, const String& rText,
                        bool bHideInput = false);

    String GetInputString() const { return aEdit_.GetText(); }

private:
    Edit aEdit_;
    FixedText aLabel_;
};
