/*
 * Translates between a SearchItem and the controls, and hands the work to a run handler without
 * ending the dialog. The constructor shows the item's options; each command button goes through
 * Run, which passes the dialog and a command to the handler. The handler can then ask for
 * GetChoice, the options as shown, or GetItem, which builds on GetChoice and rewrites a whole cell
 * search as an anchored regular expression.
 */
#include "dialogs/TxSearchDialog.h"

#include "core/TxGlobal.h"

namespace {

constexpr uint16_t STR_FIND = 1;
constexpr uint16_t STR_CLOSE = 2;

// The text as a regular expression that matches it literally.
String Escaped(const String& r) {
    String aOut;
    for (uint16_t i = 0; i < r.Len(); ++i) {
        const char c = r.GetStr()[i];
        // Each character with a meaning in an expression gets a backslash in front: "a.b" becomes
        // "a\.b", so the dot matches only a dot.
        if (String("\\^$.|?*+()[]{}").Search(c) != STRING_NOTFOUND) aOut += '\\';
        aOut += c;
    }
    return aOut;
}

// A replace text without regular expressions, kept literal where the
// search has become one ("&" and "\t" would mean the match and a TAB).
String EscapedReplace(const String& r) {
    String aOut;
    for (uint16_t i = 0; i < r.Len(); ++i) {
        const char c = r.GetStr()[i];
        // "R&D" becomes "R\&D"; unescaped, the ampersand would insert the matched text.
        if (c == '&' || c == '\\') aOut += '\\';
        aOut += c;
    }
    return aOut;
}

}  // namespace

TxSearchDialog::TxSearchDialog(Window* pParent, const SearchItem& rItem)
    : TxModalDialog(pParent, RID_TX_SEARCH_DIALOG), aSearchFrame_(this, 10), aReplaceFrame_(this, 12),
      aWhereFrame_(this, 14), aSearch_(this, 11), aReplace_(this, 13), aFormulas_(this, 15), aValues_(this, 16),
      aNotes_(this, 17), aWhole_(this, 18), aCase_(this, 19), aRegExp_(this, 20), aAllTables_(this, 21),
      aBackward_(this, 25), aByRows_(this, 26), aReplaceOne_(this, 22), aReplaceAll_(this, 23), aFindAll_(this, 24) {
    aSearch_.SetText(rItem.GetSearchString());
    aReplace_.SetText(rItem.GetReplaceString());
    RadioButton* aWhere[] = {&aFormulas_, &aValues_, &aNotes_};
    // nWhere indexes aWhere, so the array must stay in the order of the cell type values. A type
    // beyond SEARCH_IN_NOTE is shown as formulas.
    const uint16_t nWhere =
        rItem.GetCellType() <= SEARCH_IN_NOTE ? uint16_t(rItem.GetCellType()) : uint16_t(SEARCH_IN_FORMULA);
    for (uint16_t i = 0; i < 3; ++i) {
        aWhere[i]->Check(i == nWhere);
        // The closure holds its own copy of the pointer array, since the local one is gone once
        // the constructor returns. It sets all three buttons itself, so exactly the clicked one
        // stays checked.
        aWhere[i]->SetClickHdl([aWhere, i](RadioButton&) {
            for (uint16_t j = 0; j < 3; ++j) aWhere[j]->Check(j == i);
        });
    }
    aCase_.Check(rItem.IsCaseSensitive());
    aRegExp_.Check(rItem.IsRegExp());
    aBackward_.Check(rItem.IsBackward());
    aByRows_.Check(rItem.IsRowDirection());
    aOk_.SetClickHdl([this](PushButton&) { Run(SEARCH_CMD_FIND); });
    aReplaceOne_.SetClickHdl([this](PushButton&) { Run(SEARCH_CMD_REPLACE); });
    aReplaceAll_.SetClickHdl([this](PushButton&) { Run(SEARCH_CMD_REPLACE_ALL); });
    aFindAll_.SetClickHdl([this](PushButton&) { Run(SEARCH_CMD_FIND_ALL); });
    // With a close handler set, closing is left entirely to it; EndDialog is called only without
    // one.
    aCancel_.SetClickHdl([this](PushButton&) {
        if (fnClose_)
            fnClose_();
        else
            EndDialog(RET_CANCEL);
    });
    Arrange(LayoutBox()
                .Add(aSearchFrame_, LayoutBox().Add(aSearch_))
                .Add(aReplaceFrame_, LayoutBox().Add(aReplace_))
                .Add(LayoutBox(LayoutBox::ROW)
                         .Add(aWhereFrame_, LayoutBox().Add(aFormulas_).Add(aValues_).Add(aNotes_))
                         .Add(LayoutBox().Add(aWhole_).Add(aCase_).Add(aRegExp_).Add(aAllTables_))
                         .Add(LayoutBox().Add(aBackward_).Add(aByRows_).AddStretch()))
                .Add(LayoutBox(LayoutBox::ROW).Add(aFindAll_).Add(aReplaceOne_).Add(aReplaceAll_).AddStretch()));
    aOk_.SetText(GetDialogString(STR_FIND));
    aCancel_.SetText(GetDialogString(STR_CLOSE));
    aSearch_.GrabFocus();
}

// With neither values nor notes checked, the search goes to formulas. Whole cells and all tables
// are not part of the item; the latter is read through IsAllTables.
SearchItem TxSearchDialog::GetChoice(uint16_t nCommand) const {
    SearchItem aItem(TXGLOBAL_SEARCH_WHICH);
    aItem.SetCommand(nCommand);
    aItem.SetAppFlag(SEARCH_APP_CALC);
    aItem.SetSearchString(aSearch_.GetText());
    aItem.SetReplaceString(aReplace_.GetText());
    aItem.SetCellType(aValues_.IsChecked() ? SEARCH_IN_VALUE : aNotes_.IsChecked() ? SEARCH_IN_NOTE : SEARCH_IN_FORMULA);
    aItem.SetCaseSensitive(aCase_.IsChecked());
    aItem.SetRegExp(aRegExp_.IsChecked());
    aItem.SetBackward(aBackward_.IsChecked());
    aItem.SetRowDirection(aByRows_.IsChecked());
    return aItem;
}

// Without whole cells this equals GetChoice. With it, the plain text "a.b" becomes "^(a\.b)$",
// while an expression "a|b" becomes "^(a|b)$". The parentheses are needed there: in "^a|b$" each
// anchor would bind just one alternative.
SearchItem TxSearchDialog::GetItem(uint16_t nCommand) const {
    SearchItem aItem = GetChoice(nCommand);
    if (!aWhole_.IsChecked()) return aItem;
    String aPattern("^(");
    aPattern += aItem.IsRegExp() ? aItem.GetSearchString() : Escaped(aItem.GetSearchString());
    aPattern += ")$";
    // This has to come before SetRegExp(true) below, because IsRegExp still tells here whether the
    // user typed plain text. An expression's own replace text keeps its special characters.
    if (!aItem.IsRegExp()) aItem.SetReplaceString(EscapedReplace(aItem.GetReplaceString()));
    aItem.SetSearchString(aPattern);
    aItem.SetRegExp(true);
    return aItem;
}

// An empty search text never reaches the handler; the focus goes back to the search edit instead.
void TxSearchDialog::Run(uint16_t nCommand) {
    if (aSearch_.GetText().IsEmpty()) {
        aSearch_.GrabFocus();
        return;
    }
    if (fnRun_) fnRun_(*this, nCommand);
}
