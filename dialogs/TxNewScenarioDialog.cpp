/*
 * Asks for a scenario name and a comment. The constructor fills both edits, and OK ends the dialog
 * only when the document accepts the trimmed name as valid and unused; otherwise an error box
 * appears and the name edit regains the focus. The getters read the edits, so the dialog must
 * still exist when they are called.
 */
#include "dialogs/TxNewScenarioDialog.h"

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "rtools/Date.h"
#include "rtools/LocaleSettings.h"

namespace {

constexpr uint16_t STR_MADE_BY = 1;         // the comment's words before the author
constexpr uint16_t STR_MADE_ON = 2;         // and before the date
constexpr uint16_t STR_INVALID_NAME = 137;  // program strings
constexpr uint16_t STR_NAME_TAKEN = 123;

}  // namespace

TxNewScenarioDialog::TxNewScenarioDialog(Window* pParent, const String& rSuggestedName, const TxDocument* pDocument)
    : TxModalDialog(pParent, RID_TX_NEW_SCENARIO_DIALOG), pDocument_(pDocument), aSuggested_(rSuggestedName),
      aNameLabel_(this, 1), aName_(this, 1), aCommentLabel_(this, 2), aComment_(this, 2) {
    aName_.SetText(rSuggestedName);
    const LocaleSettings& rLocale = GetGlobalLocaleSettings();
    String aComment = GetDialogString(STR_MADE_BY);
    aComment.Append(' ').Append(TxGetNoteAuthor()).Append(", ").Append(GetDialogString(STR_MADE_ON)).Append(' ');
    aComment.Append(rLocale.GetDate(Date())).Append(", ").Append(rLocale.GetTime(Time(), true, false));
    aComment_.SetText(aComment);
    aOk_.SetClickHdl([this](PushButton&) { Ok(); });
    aName_.GrabFocus();
    Arrange(LayoutBox().Add(aNameLabel_).Add(aName_).Add(aCommentLabel_).Add(aComment_));
}

String TxNewScenarioDialog::GetScenarioName() const {
    return aName_.GetText().IsEmpty() ? aSuggested_ : aName_.GetText();
}

void TxNewScenarioDialog::Ok() {
    String aName = aName_.GetText();
    aName.EraseLeadingChars(' ').EraseTrailingChars(' ');
    // Written back so that GetScenarioName returns the trimmed name that is checked below.
    aName_.SetText(aName);
    uint16_t nMessage = 0;
    // Validity is asked first, so a name failing both tests gets the first message. A missing
    // document counts as an invalid name and keeps the dialog open.
    if (!pDocument_ || !pDocument_->IsValidTableName(aName))
        nMessage = STR_INVALID_NAME;
    else if (!pDocument_->IsNewTableName(aName))
        nMessage = STR_NAME_TAKEN;
    if (nMessage) {
        ShowError(GetStringResource(nMessage));
        aName_.GrabFocus();
        return;
    }
    EndDialog(RET_OK);
}
