// Bearbeiten > Suchen & Ersetzen...: the search text and the replace text,
// where to look (formulas, values or notes), whole cells only, case,
// regular expressions, every table, backwards, row by row; Suchen (the OK
// button) finds the next cell, Alle suchen marks every cell that matches,
// Ersetzen replaces in the next cell and Alle ersetzen in every cell that
// matches. The dialog stays open beside the table: each button hands the
// search options to the run handler, Schließen to the close handler.
//
// Control ids: group boxes 10, 12 and 14; edits 11 (search text) and 13
// (replace text); radio buttons 15 (formulas), 16 (values), 17 (notes);
// check boxes 18 (whole cells), 19 (case), 20 (regular expressions), 21
// (all tables), 25 (backwards), 26 (by rows); push buttons 22 (Ersetzen),
// 23 (Alle ersetzen) and 24 (Alle suchen).
#pragma once

#include <cstdint>
#include <functional>

#include "dialogs/TxModalDialog.h"
#include "obitems/SearchItem.h"

constexpr uint16_t RID_TX_SEARCH_DIALOG = 25650;

class TxSearchDialog : public TxModalDialog {
public:
    // rItem: the options shown first.
    TxSearchDialog(Window* pParent, const SearchItem& rItem);
    // The options for a command (SearchCommand) as the document's search
    // takes them: whole cells become a regular expression bound to both
    // ends of the text.
    SearchItem GetItem(uint16_t nCommand) const;
    // The options as the user set them (for the next opening).
    SearchItem GetChoice(uint16_t nCommand) const;
    bool IsAllTables() const { return aAllTables_.IsChecked(); }
    void SetRunHdl(std::function<void(TxSearchDialog&, uint16_t)> fn) { fnRun_ = std::move(fn); }
    void SetCloseHdl(std::function<void()> fn) { fnClose_ = std::move(fn); }

private:
    void Run(uint16_t nCommand);

    std::function<void(TxSearchDialog&, uint16_t)> fnRun_;
    std::function<void()> fnClose_;
    GroupBox aSearchFrame_, aReplaceFrame_, aWhereFrame_;
    Edit aSearch_, aReplace_;
    RadioButton aFormulas_, aValues_, aNotes_;
    CheckBox aWhole_, aCase_, aRegExp_, aAllTables_, aBackward_, aByRows_;
    PushButton aReplaceOne_, aReplaceAll_, aFindAll_;
};
