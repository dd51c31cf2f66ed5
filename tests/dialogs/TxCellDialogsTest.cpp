// The small cell and table dialogs run through the scripted seam: the script
// sets the controls as a user would, presses a button, and the test reads
// what the dialog returns. Expected values are hand-derived from the
// dialogs' rules (radio order, flag bits, kept choices).
#include <vector>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "dialogs/TxContentsDialog.h"
#include "dialogs/TxGroupDialog.h"
#include "dialogs/TxInsertCellsDialog.h"
#include "dialogs/TxMoveTableDialog.h"
#include "dialogs/TxNewScenarioDialog.h"
#include "dialogs/TxNoteEditDialog.h"
#include "dialogs/TxSelectEntryDialog.h"
#include "dialogs/TxStringInputDialog.h"
#include "obgui/Controls.h"

// Runs the delete and the insert dialog with the same five cases, since both derive their result
// from the position of the checked button and differ just in the ids.
TEST(TxCellDialogsTest, DeleteAndInsertCellsReturnTheCheckedMode) {
    // The mode is the position of the checked radio button in the dialog's
    // order (ids 10, 13, 14, 15 and 11, 12, 16, 17); 4 when none is checked.
    const struct {
        const char* pName;
        uint16_t nDeleteId;  // 0: leave the start choice; else click it
        uint16_t nInsertId;
        bool bUncheck;  // take away the check of the start choice
        uint16_t nMode;
    } aRows[] = {
        {"start choice: shift", 0, 0, false, 0}, {"second: shift sideways", 13, 12, false, 1},
        {"whole rows", 14, 16, false, 2},        {"whole columns", 15, 17, false, 3},
        {"none checked", 0, 0, true, 4},
    };
    for (const auto& r : aRows) {
        // Builds the script step for one dialog. The two ids are captured by value because they
        // are parameters and gone when the inner function runs; the row is captured by reference
        // and lives through the loop pass.
        const auto fnFill = [&](uint16_t nStartId, uint16_t nId) {
            return [&r, nStartId, nId](ModalDialog& rDlg) {
                // Check(false) leaves the group without a checked button, which gives mode 4, one
                // past the last position.
                if (r.bUncheck) Get<RadioButton>(rDlg, nStartId).Check(false);
                if (nId) Get<RadioButton>(rDlg, nId).Click();
            };
        };
        TxDeleteCellsDialog aDelete(nullptr);
        // Read before the dialog runs: the constructor has already checked the first button, which
        // is why a row with id 0 gives mode 0.
        EXPECT_TRUE(Get<RadioButton>(aDelete, 10).IsChecked());
        EXPECT_EQ(RunScripted(aDelete, RET_OK, fnFill(10, r.nDeleteId)), RET_OK) << r.pName;
        // For "whole rows" the script clicks 14, third in 10, 13, 14, 15, and then 16, third in
        // 11, 12, 16, 17. Both give mode 2.
        EXPECT_EQ(aDelete.GetDeleteMode(), r.nMode) << r.pName;
        TxInsertCellsDialog aInsert(nullptr);
        EXPECT_TRUE(Get<RadioButton>(aInsert, 11).IsChecked());
        EXPECT_EQ(RunScripted(aInsert, RET_OK, fnFill(11, r.nInsertId)), RET_OK) << r.pName;
        EXPECT_EQ(aInsert.GetInsertMode(), r.nMode) << r.pName;
    }
    // A click moves the one check of the group.
    TxDeleteCellsDialog aDelete(nullptr);
    Get<RadioButton>(aDelete, 14).Click();
    EXPECT_FALSE(Get<RadioButton>(aDelete, 10).IsChecked());
    EXPECT_TRUE(Get<RadioButton>(aDelete, 14).IsChecked());
    EXPECT_EQ(RunScripted(aDelete, RET_CANCEL), RET_CANCEL);
}

// The choice outlives the dialog object, so the blocks below build on one another and their order
// matters: each new dialog starts from what the last OK kept. The reset at the start makes the
// test independent of choices kept by earlier ones.
TEST(TxCellDialogsTest, ContentsDialogsKeepTheirLastChoice) {
    TxContentsDialog::ResetKeptChoice();
    TxDeleteContentsDialog::ResetKeptChoice();
    // The order of these ids is also the order of the states compared below; notes (26) come
    // before formats (25).
    const uint16_t aPasteIds[] = {21, 22, 23, 24, 26, 25};  // texts, numbers, dates, formulas, notes, formats
    {
        // First time: everything but plain numbers, "all" unchecked.
        TxContentsDialog aDlg(nullptr, 0);
        EXPECT_FALSE(Get<CheckBox>(aDlg, 20).IsChecked());
        std::vector<bool> aChecked;
        for (uint16_t n : aPasteIds) aChecked.push_back(Get<CheckBox>(aDlg, n).IsChecked());
        EXPECT_EQ(aChecked, (std::vector<bool>{true, false, true, true, true, true}));
        EXPECT_EQ(RunScripted(aDlg, RET_OK), RET_OK);
        // The six kinds use the bits 0x01 to 0x20. Without numbers, 0x01, the sum is 0x02 + 0x04 +
        // 0x08 + 0x10 + 0x20 = 0x3E.
        EXPECT_EQ(aDlg.GetContentFlags(), 0x3E);
    }
    {
        // "All" checked disables the six at once and returns 63.
        TxContentsDialog aDlg(nullptr, 0);
        EXPECT_EQ(RunScripted(aDlg, RET_OK,
                              [](ModalDialog& r) {
                                  Get<CheckBox>(r, 20).Click();
                                  EXPECT_FALSE(Get<CheckBox>(r, 21).IsEnabled());
                              }),
                  RET_OK);
        EXPECT_EQ(aDlg.GetContentFlags(), 63);
    }
    {
        // Next time "all" is checked and the six are disabled.
        TxContentsDialog aDlg(nullptr, 0);
        EXPECT_TRUE(Get<CheckBox>(aDlg, 20).IsChecked());
        for (uint16_t n : aPasteIds) EXPECT_FALSE(Get<CheckBox>(aDlg, n).IsEnabled()) << n;
        // Unchecking "all" enables them again; numbers and formats only.
        EXPECT_EQ(RunScripted(aDlg, RET_OK,
                              [](ModalDialog& r) {
                                  Get<CheckBox>(r, 20).Click();
                                  EXPECT_TRUE(Get<CheckBox>(r, 21).IsEnabled());
                                  // Behind "all" the six boxes still hold the first choice, with
                                  // numbers unchecked. The four clicks take away texts, dates,
                                  // formulas and notes, the next one adds numbers, and formats
                                  // stay checked: 0x01 + 0x20 = 0x21.
                                  for (uint16_t n : {21, 23, 24, 26}) Get<CheckBox>(r, n).Click();
                                  Get<CheckBox>(r, 22).Click();
                              }),
                  RET_OK);
        EXPECT_EQ(aDlg.GetContentFlags(), 0x01 | 0x20);
    }
    {
        // Cancel keeps nothing: the next one shows numbers and formats.
        TxContentsDialog aDlg(nullptr, 0);
        // The click checks "all" before the cancel. Had it been kept, the next dialog would return
        // 63.
        EXPECT_EQ(RunScripted(aDlg, RET_CANCEL, [](ModalDialog& r) { Get<CheckBox>(r, 20).Click(); }), RET_CANCEL);
        TxContentsDialog aNext(nullptr, 0);
        // The flags can be read without running the dialog, as they come from the boxes the
        // constructor has set.
        EXPECT_EQ(aNext.GetContentFlags(), 0x21);
    }
    {
        // Flags given replace the kept ones; "all" becomes unchecked.
        TxContentsDialog aDlg(nullptr, 0x04 | 0x08);
        EXPECT_FALSE(Get<CheckBox>(aDlg, 20).IsChecked());
        // A second argument of 0 asks for the kept choice, any other value sets the boxes itself.
        // Here texts, 0x04, and notes, 0x08, give 0x0C.
        EXPECT_EQ(aDlg.GetContentFlags(), 0x0C);
    }
    // The delete dialog keeps its own choice: everything but formats.
    const struct {
        const char* pName;
        uint16_t nId;
        uint16_t nFlag;
    } aDeleteRows[] = {
        {"texts", 11, 0x04},    {"numbers", 12, 0x01}, {"dates and times", 13, 0x02},
        {"formulas", 14, 0x10}, {"notes", 16, 0x08},   {"formats", 15, 0x20},
    };
    for (const auto& r : aDeleteRows) {
        // Needed for each row, because the OK of the row before has kept its changed choice and
        // the click would start from there.
        TxDeleteContentsDialog::ResetKeptChoice();
        TxDeleteContentsDialog aDlg(nullptr, 0);
        EXPECT_EQ(RunScripted(aDlg, RET_OK, [&r](ModalDialog& rDlg) { Get<CheckBox>(rDlg, r.nId).Click(); }), RET_OK);
        // A click flips one bit of the first choice 0x1F, so the exclusive or covers both
        // directions: numbers are taken away, 0x1E, and formats are added, 0x3F.
        EXPECT_EQ(aDlg.GetContentFlags(), 0x1F ^ r.nFlag) << r.pName;
    }
}

TEST(TxCellDialogsTest, SelectEntryReturnsTheChosenEntry) {
    const std::vector<String> aTables = {String("Tabelle2"), String("Kosten"), String("Plan")};
    {
        TxSelectEntryDialog aDlg(nullptr, String("Tabelle einblenden"), String("Ausgeblendete Tabellen"), aTables);
        EXPECT_EQ(aDlg.GetText(), String("Tabelle einblenden"));
        EXPECT_EQ(Get<FixedText>(aDlg, 110).GetText(), String("Ausgeblendete Tabellen"));
        // The first entry is selected from the start, so OK without a choice returns it.
        EXPECT_EQ(aDlg.GetSelectEntryPos(), 0);
        EXPECT_EQ(RunScripted(aDlg, RET_OK, [](ModalDialog& r) { Get<ListBox>(r, 10).Select(2); }), RET_OK);
        EXPECT_EQ(aDlg.GetSelectEntry(), String("Plan"));
        EXPECT_EQ(aDlg.GetSelectEntryPos(), 2);
    }
    {
        // A double click chooses at once: the dialog ends with OK by itself.
        TxSelectEntryDialog aDlg(nullptr, String(), String(), aTables);
        // Works without Execute: the double click selects the entry and records the result, which
        // HasEnded and GetResult show.
        Get<ListBox>(aDlg, 10).DoubleClick(1);
        EXPECT_TRUE(aDlg.HasEnded());
        EXPECT_EQ(aDlg.GetResult(), RET_OK);
        EXPECT_EQ(aDlg.GetSelectEntry(), String("Kosten"));
    }
    {
        // An empty list selects nothing and returns an empty text.
        TxSelectEntryDialog aDlg(nullptr, String(), String(), {});
        EXPECT_EQ(RunScripted(aDlg, RET_OK), RET_OK);
        EXPECT_EQ(aDlg.GetSelectEntry(), String());
        // OK is accepted even with nothing to choose, so a caller has to check for this position
        // before using it as an index.
        EXPECT_EQ(aDlg.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
    }
}

// The dialog object keeps its text between runs, which lets a caller refuse an input and show the
// same dialog again without filling it anew.
TEST(TxCellDialogsTest, StringInputShowsItsTextAndCanRunAgain) {
    TxStringInputDialog aDlg(nullptr, String("Tabelle umbenennen"), String("Name"), String("Tabelle1"));
    EXPECT_EQ(aDlg.GetText(), String("Tabelle umbenennen"));
    EXPECT_EQ(Get<Edit>(aDlg, 10).GetText(), String("Tabelle1"));
    EXPECT_EQ(Get<FixedText>(aDlg, 110).GetText(), String("Name"));
    EXPECT_EQ(aDlg.GetInputString(), String("Tabelle1"));
    {
        // The command refuses the name and runs the same dialog again, which
        // shows the name as entered.
        ScriptedDialogs aScript;
        // Each expected dialog serves one Execute. The second step first checks that the earlier
        // input is still there and then replaces it.
        aScript.ExpectDialog(RID_TX_STRING_INPUT_DIALOG, RET_OK,
                             [](ModalDialog& r) { Get<Edit>(r, 10).Type(String("Kosten 2026")); });
        aScript.ExpectDialog(RID_TX_STRING_INPUT_DIALOG, RET_OK, [](ModalDialog& r) {
            EXPECT_EQ(Get<Edit>(r, 10).GetText(), String("Kosten 2026"));
            Get<Edit>(r, 10).Type(String("Kosten_2026"));
        });
        EXPECT_EQ(aDlg.Execute(), RET_OK);
        // Has to be read before the next Execute, which overwrites the text.
        EXPECT_EQ(aDlg.GetInputString(), String("Kosten 2026"));
        EXPECT_EQ(aDlg.Execute(), RET_OK);
        EXPECT_EQ(aDlg.GetInputString(), String("Kosten_2026"));
        EXPECT_TRUE(aScript.GetUnexpected().empty());
    }
    // A password: typed as dots, returned as typed.
    TxStringInputDialog aPassword(nullptr, String::FromUtf8("Tabelle schützen"), String("Kennwort"), String(), true);
    // The last constructor argument turns on the password style. It affects the display, and
    // GetInputString still gives plain text.
    EXPECT_TRUE(Get<Edit>(aPassword, 10).GetStyle() & WB_PASSWORD);
    EXPECT_EQ(RunScripted(aPassword, RET_OK, [](ModalDialog& r) { Get<Edit>(r, 10).Type(String("geheim")); }), RET_OK);
    EXPECT_EQ(aPassword.GetInputString(), String("geheim"));
}

TEST(TxCellDialogsTest, MoveTableListsDocumentsAndTheirTables) {
    TxDocument aFirst, aSecond;
    for (uint16_t n = 0; n < 3; ++n) aFirst.MakeTable(n);
    aSecond.MakeTable(0);
    ASSERT_TRUE(aSecond.RenameTable(0, String("Kosten")));
    // The entries hold pointers to the documents, which are declared before the dialog and so
    // outlive it.
    const std::vector<TxMoveTableDocument> aDocs = {{String("Plan.txd"), &aFirst}, {String("Kosten.txd"), &aSecond}};
    const String aEnd = String("- an das Ende stellen -");
    const String aNew = String("- neues Dokument -");

    TxMoveTableDialog aDlg(nullptr, aDocs);
    // The references stay valid while the script changes documents, because the list is refilled
    // and not replaced. The last check of this test relies on that.
    const ListBox& rDocs = Get<ListBox>(aDlg, 2);
    const ListBox& rTables = Get<ListBox>(aDlg, 4);
    // Two documents and the entry for a new one make three. In the same way, the three tables and
    // the end entry make four below.
    ASSERT_EQ(rDocs.GetEntryCount(), 3);
    EXPECT_EQ(rDocs.GetEntry(2), aNew);
    EXPECT_EQ(rDocs.GetSelectEntryPos(), 0);
    ASSERT_EQ(rTables.GetEntryCount(), 4);
    EXPECT_EQ(rTables.GetEntry(0), String("Tabelle1"));
    EXPECT_EQ(rTables.GetEntry(3), aEnd);
    EXPECT_FALSE(Get<CheckBox>(aDlg, 5).IsChecked());

    const struct {
        const char* pName;
        uint16_t nDoc, nTable;
        bool bCopy;
        // The expected results. -1 stands for the extra entry at the end of each list: position 3
        // of the four table entries is the end, and position 2 of the three documents is the new
        // one.
        int16_t nDocOut, nTableOut;
        // Tables of the chosen document plus the end entry: 3 + 1, 1 + 1, and for a new document 0
        // + 1.
        uint16_t nTablesListed;
    } aRows[] = {
        {"before the second table of the first document", 0, 1, false, 0, 1, 4},
        {"behind the last table", 0, 3, true, 0, -1, 4},
        {"the second document, before its table", 1, 0, false, 1, 0, 2},
        {"a new document lists only the end", 2, 0, true, -1, -1, 1},
    };
    // One dialog serves all rows, so each row starts from the choices of the one before. The
    // second row stays with document 0, where table 1 is still selected, and the first entry is
    // therefore expected just after a change.
    uint16_t nDocBefore = 0;
    for (const auto& r : aRows) {
        // A change of the document refills the tables and selects the first.
        const bool bRefilled = r.nDoc != nDocBefore;
        nDocBefore = r.nDoc;
        EXPECT_EQ(RunScripted(aDlg, RET_OK,
                              [&r, bRefilled](ModalDialog& rDlg) {
                                  Get<ListBox>(rDlg, 2).Select(r.nDoc);
                                  EXPECT_EQ(Get<ListBox>(rDlg, 4).GetEntryCount(), r.nTablesListed) << r.pName;
                                  if (bRefilled) {
                                      EXPECT_EQ(Get<ListBox>(rDlg, 4).GetSelectEntryPos(), 0) << r.pName;
                                  }
                                  // Comes after the document, since changing that refills this
                                  // list and would undo the choice.
                                  Get<ListBox>(rDlg, 4).Select(r.nTable);
                                  // The box still has the previous row's state, so it is clicked
                                  // just when it differs: the third row has to take away the check
                                  // set by the second.
                                  if (Get<CheckBox>(rDlg, 5).IsChecked() != r.bCopy) Get<CheckBox>(rDlg, 5).Click();
                              }),
                  RET_OK);
        EXPECT_EQ(aDlg.GetSelectedDocument(), r.nDocOut) << r.pName;
        EXPECT_EQ(aDlg.GetSelectedTable(), r.nTableOut) << r.pName;
        EXPECT_EQ(aDlg.GetCopyTable(), r.bCopy) << r.pName;
    }
    // After switching back, the first document's tables are listed again.
    Get<ListBox>(aDlg, 2).Select(0);
    // The new document had left a single entry in the list, so a third one proves that it was
    // filled again.
    EXPECT_EQ(rTables.GetEntry(2), String("Tabelle3"));
}

// Author and date are shown as fixed texts and come back unchanged. The note is the one value the
// user can edit: typing replaces "alt", and the line break survives.
TEST(TxCellDialogsTest, NoteEditorReturnsItsThreeValues) {
    TxNoteEditDialog aDlg(nullptr, String("Anna"), String("21.12.2026, 08:05:03"), String("alt"));
    EXPECT_EQ(Get<FixedText>(aDlg, 2).GetText(), String("Anna"));
    EXPECT_EQ(Get<FixedText>(aDlg, 4).GetText(), String("21.12.2026, 08:05:03"));
    EXPECT_EQ(
        RunScripted(aDlg, RET_OK, [](ModalDialog& r) { Get<MultiLineEdit>(r, 6).Type(String("Zeile 1\nZeile 2")); }),
        RET_OK);
    EXPECT_EQ(aDlg.GetNoteText(), String("Zeile 1\nZeile 2"));
    EXPECT_EQ(aDlg.GetAuthor(), String("Anna"));
    EXPECT_EQ(aDlg.GetDate(), String("21.12.2026, 08:05:03"));
}

TEST(TxCellDialogsTest, DialogsTakeTheirTextsFromTheResources) {
    TxDeleteCellsDialog aDelete(nullptr);
    EXPECT_EQ(aDelete.GetText(), String::FromUtf8("Zellen löschen"));
    // GetText returns the text with its tilde, so the expected string needs it too. Texts with
    // umlauts are built with FromUtf8.
    EXPECT_EQ(Get<RadioButton>(aDelete, 14).GetText(), String::FromUtf8("Ganze ~Zeilen löschen"));
    EXPECT_EQ(Get<GroupBox>(aDelete, 111).GetText(), String("Auswahl"));
    EXPECT_EQ(Get<PushButton>(aDelete, 102).GetText(), String("Abbrechen"));
    TxContentsDialog aPaste(nullptr, 0);
    EXPECT_EQ(Get<CheckBox>(aPaste, 26).GetText(), String("~Notizen"));
    // The caller may give the dialog another title ("FillTable").
    aPaste.SetText(String::FromUtf8("Tabellen füllen"));
    EXPECT_EQ(aPaste.GetText(), String::FromUtf8("Tabellen füllen"));
}

// Covers both captions, each with the start choice left alone and with the other button clicked.
// The caption follows bUngroup, the start choice follows bRowsFirst.
TEST(TxCellDialogsTest, GroupDialogAsksRowsOrColumns) {
    const struct {
        const char* pName;
        bool bUngroup, bRowsFirst;
        // Button 1 is columns and button 3 is rows. With 0 the start choice stands, so the result
        // is the opposite of bRowsFirst.
        uint16_t nClick;  // 0: none
        const char* pCaption;
        bool bColumns;
    } aRows[] = {
        {"grouping, rows first", false, true, 0, "Gruppieren", false},
        {"grouping, columns chosen", false, true, 1, "Gruppieren", true},
        {"ungrouping, columns first", true, false, 0, "Gruppierung aufheben", true},
        {"ungrouping, rows chosen", true, false, 3, "Gruppierung aufheben", false},
    };
    for (const auto& r : aRows) {
        TxGroupDialog aDlg(nullptr, r.bUngroup, r.bRowsFirst);
        EXPECT_EQ(Get<GroupBox>(aDlg, 111).GetText(), String(r.pCaption)) << r.pName;
        EXPECT_EQ(RunScripted(aDlg, RET_OK,
                              [&r](ModalDialog& rDlg) {
                                  if (r.nClick) Get<RadioButton>(rDlg, r.nClick).Click();
                              }),
                  RET_OK)
            << r.pName;
        EXPECT_EQ(aDlg.GetColumnsChecked(), r.bColumns) << r.pName;
    }
}

TEST(TxCellDialogsTest, NewScenarioRefusesInvalidAndTakenNames) {
    TxDocument aDoc;
    aDoc.MakeTable(0);  // "Tabelle1"
    const String aAuthorBefore = TxGetNoteAuthor();
    // Set before the dialog is built, because its constructor writes the author into the comment.
    // The old name is kept for the end of the test, as the author is stored outside the dialog and
    // would carry over.
    TxSetNoteAuthor(String("Anna"));
    TxNewScenarioDialog aDlg(nullptr, String("Tabelle1_Szenario_1"), &aDoc);
    const String aComment = Get<MultiLineEdit>(aDlg, 2).GetText();
    // A position of 0 means that the comment begins with this text. What follows is the current
    // date and time, so it is checked just by its parts.
    EXPECT_EQ(aComment.Search(String("Erstellt von Anna, am ")), 0) << aComment.ToUtf8();
    EXPECT_EQ(aComment.GetTokenCount(','), 3);  // author, date, time
    ScriptedDialogs aScript;
    // One Execute uses the whole script: two refused names, each followed by its error box and a
    // new showing, and then an accepted one. The first name is refused because of the blank inside
    // it.
    aScript.ExpectDialog(RID_TX_NEW_SCENARIO_DIALOG, RET_OK,
                         [](ModalDialog& r) { Get<Edit>(r, 1).Type(String("kein Name")); });
    aScript.ExpectBox(BOX_ERROR, String("kein g"), RET_OK);
    aScript.ExpectDialog(RID_TX_NEW_SCENARIO_DIALOG, RET_OK, [](ModalDialog& r) {
        // A refusal puts the focus back into the name field, ready for the next attempt.
        EXPECT_EQ(r.GetFocusControl(), FindControl<Edit>(r, 1));
        Get<Edit>(r, 1).Type(String("tabelle1"));  // taken, whatever the case
    });
    aScript.ExpectBox(BOX_ERROR, String("schon verwendet"), RET_OK);
    aScript.ExpectDialog(RID_TX_NEW_SCENARIO_DIALOG, RET_OK, [](ModalDialog& r) {
        // Blanks around a name are no reason to refuse it, unlike the one inside "kein Name"; they
        // are cut off.
        Get<Edit>(r, 1).Type(String("  Hoch  "));
        Get<MultiLineEdit>(r, 2).Type(String("Preise +10%"));
    });
    EXPECT_EQ(aDlg.Execute(), RET_OK);
    EXPECT_TRUE(aScript.GetUnexpected().empty());
    EXPECT_EQ(aScript.GetPending(), 0u);
    // Accepted trimmed, and the edit shows the trimmed name.
    EXPECT_EQ(Get<Edit>(aDlg, 1).GetText(), String("Hoch"));
    EXPECT_EQ(aDlg.GetScenarioName(), String("Hoch"));
    EXPECT_EQ(aDlg.GetComment(), String("Preise +10%"));
    // Reached even when an expectation above fails, since none of them leaves the test.
    TxSetNoteAuthor(aAuthorBefore);
}
