// A cell's note ("InsertNote"): its author and date shown, its text edited.
// The command fills it from the cell's note (or a fresh, stamped one) and
// takes the three values back after OK.
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"

constexpr uint16_t RID_TX_NOTE_EDIT_DIALOG = 25660;

class TxNoteEditDialog : public TxModalDialog {
public:
    TxNoteEditDialog(Window* pParent, const String& rAuthor, const String& rDate, const String& rText);

    // After OK.
    const String& GetAuthor() const { return aAuthor_.GetText(); }
    const String& GetDate() const { return aDate_.GetText(); }
    const String& GetNoteText() const { return aText_.GetText(); }

private:
    FixedText aAuthorLabel_;
    FixedText aAuthor_;
    FixedText aDateLabel_;
    FixedText aDate_;
    FixedText aTextLabel_;
    MultiLineEdit aText_;
};
