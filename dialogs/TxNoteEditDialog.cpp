/*
 * Shows a note's author and date as fixed texts and its text in an edit that gets the focus; the
 * getters read these controls back.
 */
#include "dialogs/TxNoteEditDialog.h"

TxNoteEditDialog::TxNoteEditDialog(Window* pParent, const String& rAuthor, const String& rDate, const String& rText)
    : TxModalDialog(pParent, RID_TX_NOTE_EDIT_DIALOG), aAuthorLabel_(this, 1), aAuthor_(this, 2), aDateLabel_(this, 3),
      aDate_(this, 4), aTextLabel_(this, 5), aText_(this, 6) {
    // Arrange runs later and would overwrite author and date if the resource held texts for ids 2
    // and 4.
    aAuthor_.SetText(rAuthor);
    aDate_.SetText(rDate);
    aText_.SetText(rText);
    aText_.GrabFocus();
    LayoutBox aStamp(LayoutBox::FORM);
    aStamp.Add(aAuthorLabel_).Add(aAuthor_).Add(aDateLabel_).Add(aDate_);
    Arrange(LayoutBox().Add(std::move(aStamp)).Add(aTextLabel_).Add(aText_));
}
