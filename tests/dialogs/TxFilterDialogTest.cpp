// The standard, special and pivot filter dialogs through the dialog seam
// (and pictures of the range and name dialogs beside them):
// what the condition rows offer and show of a filter, the record OK hands
// back, the options, and the texts that keep a dialog open with its message
// and the field at fault focused. A picture of each dialog goes to the
// dialog picture folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "core/TxParams.h"
#include "dialogs/data/TxDbNameDialog.h"
#include "dialogs/data/TxFilterDialog.h"
#include "dialogs/data/TxNameDialog.h"
#include "obgui/Timer.h"

namespace {

// Labels Name, Ort, Menge in A1:C1 and four records; the database range
// "Liste" over A1:C5 with labels.
struct FilterFixture {
    TxDocument aDoc;
    FilterFixture() {
        aDoc.MakeTable(0);
        const char* aRows[][3] = {
            {"Name", "Ort", "Menge"}, {"Berta", "Bonn", "3"}, {"Anna", "Aachen", "1"}, {"Carl", "Bonn", ""},
            {"Dora", "Celle", "2"}};
        // Columns and rows count from 0. Empty strings are skipped, so Carl's Menge (C4) stays a
        // truly empty cell, and the value list of that column later shows 1, 2 and 3 with no blank
        // among them.
        for (uint16_t r = 0; r < 5; ++r)
            for (uint16_t c = 0; c < 3; ++c)
                if (*aRows[r][c]) aDoc.SetString(c, r, 0, String(aRows[r][c]));
        // The numbers are the table, the first column and row, then the last column and row: 0, 0,
        // 0, 2, 4 is A1:C5 on the first table. Params() must keep naming the same area, since the
        // standard dialog is expected to show "Liste" beside it.
        aDoc.GetDBCollection()->Insert(new TxDatabaseRange(String("Liste"), 0, 0, 0, 2, 4, true, true));
    }
    // Returns a fresh record by value, so a test can add conditions to its copy without touching
    // the next one. It carries no condition yet, just the area A1:C5 and the header flag.
    TxQueryParams Params() const {
        TxQueryParams q;
        q.nCol1 = 0, q.nRow1 = 0, q.nCol2 = 2, q.nRow2 = 4;
        q.bHasHeader = true;
        return q;
    }
};

// Joins the entries with "|" in list order, so one comparison checks texts, order and count
// together. The separator goes before every entry but the first, and an empty list gives an empty
// string.
std::string Entries(ListBox& r) {
    std::string a;
    for (uint16_t i = 0; i < r.GetEntryCount(); ++i) a += (i ? "|" : "") + r.GetEntry(i).ToUtf8();
    return a;
}

// Builds an active condition that compares by text. The default nOp of 0 is "=", the first
// spelling in the operator table further down. A condition for empty cells needs more: the caller
// passes TX_QUERY_EMPTY and then switches bQueryByString off.
TxQueryEntry Entry(uint16_t nField, const char* pText, uint16_t nConnect = TX_QUERY_AND, uint16_t nOp = 0) {
    TxQueryEntry e;
    e.bDoQuery = true;
    e.nField = nField;
    e.nOp = nOp;
    e.bQueryByString = true;
    e.aStr = String(pText);
    e.nConnect = nConnect;
    return e;
}

// An unset and an empty variable both lead to the folder below the system's temporary directory.
// create_directories accepts a folder that is already there, so it can run again for each picture.
std::filesystem::path PictureFolder() {
    const char* p = std::getenv("TABRIX_DIALOG_PICTURES");
    std::filesystem::path a =
        p && *p ? std::filesystem::path(p) : std::filesystem::temp_directory_path() / "tabrix-dialogs";
    std::filesystem::create_directories(a);
    return a;
}

// Shows the dialog with the toolkit, saves its picture and cancels it.
void Picture(ModalDialog& rDlg, const char* pName) {
    // Execute() blocks until the dialog ends, so the work is done from two timers that are started
    // before it. aStep takes the picture and leaves; aGuard ends the dialog after 5000 ms, so a
    // window that never becomes visible cannot hang the test run.
    Timer aStep, aGuard;
    aStep.SetTimeout(100);
    aStep.SetTimeoutHdl([&](Timer& r) {
        // Not visible yet: start the timer again and look once more after another 100 ms. Without
        // this the picture could be taken of a window that is not on the screen.
        if (!rDlg.IsVisible()) {
            r.Start();
            return;
        }
        EXPECT_TRUE(SaveWindowImage(rDlg, String((PictureFolder() / pName).string().c_str())));
        // The click is what lets Execute() return, so it has to come after the picture is saved.
        Get<PushButton>(rDlg, 102).Click();
    });
    aGuard.SetTimeout(5000);
    aGuard.SetTimeoutHdl([&](Timer&) { rDlg.EndDialog(RET_CANCEL); });
    aStep.Start();
    aGuard.Start();
    EXPECT_EQ(rDlg.Execute(), RET_CANCEL);
}

}  // namespace

// The condition rows use runs of three ids: 24 to 26 for the fields, 32 to 34 for the texts and 42
// to 44 for the value lists. The connectors are 27 and 28, because the first row has nothing
// before it to connect to.
TEST(TxFilterDialogTest, TheRowsShowTheFilter) {
    FilterFixture f;
    TxQueryParams q = f.Params();
    q.aEntry[0] = Entry(1, "Bonn");
    // The connector belongs to the entry it stands before: this OR is shown in box 27, between the
    // first and the second row, and the AND of the third entry in box 28.
    q.aEntry[1] = Entry(2, "2", TX_QUERY_OR, TX_QUERY_GREATER);
    q.aEntry[2] = Entry(0, "", TX_QUERY_AND, TX_QUERY_EMPTY);
    q.aEntry[2].bQueryByString = false;
    TxFilterDialog aDlg(nullptr, &f.aDoc, 0, q);
    EXPECT_EQ(Entries(Get<ListBox>(aDlg, 24)), "- keine -|Name|Ort|Menge");
    // nField counts columns from 0, while the list starts with "- keine -". Field 1 therefore sits
    // at position 2, which is "Ort".
    EXPECT_EQ(Get<ListBox>(aDlg, 24).GetSelectEntry().ToUtf8(), "Ort");
    EXPECT_EQ(Get<Edit>(aDlg, 32).GetText().ToUtf8(), "Bonn");
    EXPECT_EQ(Get<ListBox>(aDlg, 27).GetSelectEntry().ToUtf8(), "ODER");
    EXPECT_EQ(Get<ListBox>(aDlg, 30).GetSelectEntry().ToUtf8(), ">");
    EXPECT_EQ(Get<ListBox>(aDlg, 28).GetSelectEntry().ToUtf8(), "UND");
    EXPECT_EQ(Get<Edit>(aDlg, 34).GetText().ToUtf8(), "- leer -");
    // Every row's list holds its column's entries after the two special ones.
    EXPECT_EQ(Entries(Get<ListBox>(aDlg, 42)), "- nicht leer -|- leer -|Aachen|Bonn|Celle");
    // The values come out sorted, each once and without the label: column C holds 3, 1, nothing
    // and 2 below "Menge", and the list reads 1, 2, 3. In the column before it "Bonn" occurs twice
    // and is listed once.
    EXPECT_EQ(Entries(Get<ListBox>(aDlg, 43)), "- nicht leer -|- leer -|1|2|3");
    EXPECT_EQ(Entries(Get<ListBox>(aDlg, 44)), "- nicht leer -|- leer -|Anna|Berta|Carl|Dora");
    EXPECT_TRUE(Get<ListBox>(aDlg, 26).IsEnabled());
    // The labels belong to the named range: the box is off limits.
    EXPECT_FALSE(Get<CheckBox>(aDlg, 4).IsEnabled());
    EXPECT_EQ(Get<FixedText>(aDlg, 10).GetText().ToUtf8(), "$Tabelle1.$A$1:$C$5 (Liste)");
}

// A row opens when the one before it is in use and a connector is chosen. With two conditions box
// 28 is open, but field box 26 stays closed until box 28 gets a choice.
TEST(TxFilterDialogTest, NoFieldInTheFirstRowClosesTheOthers) {
    FilterFixture f;
    TxQueryParams q = f.Params();
    q.aEntry[0] = Entry(1, "Bonn");
    q.aEntry[1] = Entry(2, "2");
    TxFilterDialog aDlg(nullptr, &f.aDoc, 0, q);
    EXPECT_TRUE(Get<ListBox>(aDlg, 25).IsEnabled());
    EXPECT_FALSE(Get<ListBox>(aDlg, 26).IsEnabled());  // no connector 3 chosen
    EXPECT_TRUE(Get<ListBox>(aDlg, 28).IsEnabled());
    // Position 0 is "- keine -". Taking the field away from the first row must close the rows
    // after it and also clear what they held, or the "2" of the second row would remain as a
    // hidden condition.
    Get<ListBox>(aDlg, 24).Select(0);
    for (uint16_t nId : {25, 26, 27, 28, 30, 31}) EXPECT_FALSE(Get<ListBox>(aDlg, nId).IsEnabled()) << nId;
    EXPECT_EQ(Get<ListBox>(aDlg, 25).GetSelectEntryPos(), 0);
    EXPECT_EQ(Get<Edit>(aDlg, 33).GetText().ToUtf8(), "");
}

// Each row fills a new dialog by script, answers it with OK and compares the returned conditions
// as one short text. "1=Bonn& 2>=2|" reads: field 1 equals Bonn, joined by AND; field 2 is at
// least 2, joined by OR.
TEST(TxFilterDialogTest, OkHandsBackTheConditionsAndOptions) {
    FilterFixture f;
    const struct {
        const char* pName;
        DialogFill fnFill;
        const char* pEntries;  // field op text connector, per active entry
        bool bInplace;
        uint16_t nDestCol, nDestRow;
        bool bCase, bDuplicate;
    } aRows[] = {
        {"one condition typed",
         [](ModalDialog& r) {
             Get<ListBox>(r, 24).Select(2);
             Get<Edit>(r, 32).Type(String("Bonn"));
         },
         "1=Bonn&", true, 0, 0, false, true},
        {"a value picked from the column's entries, then an OR row",
         [](ModalDialog& r) {
             Get<ListBox>(r, 24).Select(2);
             // Position 3 is "Bonn": the two special entries take 0 and 1, and "Aachen" takes 2.
             // Choosing from the list has to give the same condition as typing the text in the row
             // above.
             Get<ListBox>(r, 42).Select(3);
             Get<ListBox>(r, 27).Select(1);
             Get<ListBox>(r, 25).Select(3);
             // Position 4 is ">=", which matches index 4 of aOps below. The operator list and the
             // nOp values run in the same order.
             Get<ListBox>(r, 30).Select(4);
             Get<Edit>(r, 33).Type(String("2"));
         },
         "1=Bonn& 2>=2|", true, 0, 0, false, true},
        {"the empty-cells entry tests for empty cells, not for its text",
         [](ModalDialog& r) {
             Get<ListBox>(r, 24).Select(3);
             // Position 1 is "- leer -". The result must be the empty-cell operator with
             // bQueryByString off; if the flag were still on, the text built below would end in
             // "!" and fail the comparison.
             Get<ListBox>(r, 42).Select(1);
         },
         "2(empty)&", true, 0, 0, false, true},
        {"options and a copy-to position",
         [](ModalDialog& r) {
             Get<ListBox>(r, 24).Select(1);
             Get<Edit>(r, 32).Type(String("Anna"));
             // Button 60 is clicked before the option boxes are used, here and in the scripts of
             // the next test. Box 5 then goes before edit 7, which takes the copy-to position.
             Get<PushButton>(r, 60).Click();
             Get<CheckBox>(r, 2).Click();
             Get<CheckBox>(r, 1).Click();
             Get<CheckBox>(r, 5).Click();
             // "E7" comes back as column 4 and row 6, both counted from 0, with bInplace false.
             // The rows without a copy-to position expect 0, 0 and true.
             Get<Edit>(r, 7).Type(String("E7"));
         },
         "0=Anna&", false, 4, 6, true, false},
    };
    for (const auto& r : aRows) {
        // A new dialog on new parameters for each row keeps the conditions of one case out of the
        // next. The document is shared, and the scripts just select and type in the dialog.
        TxFilterDialog aDlg(nullptr, &f.aDoc, 0, f.Params());
        ASSERT_EQ(RunScripted(aDlg, RET_OK, r.fnFill), RET_OK) << r.pName;
        const TxQueryParams& o = aDlg.GetOutputParams();
        std::string a;
        const char* aOps[] = {"=", "<", ">", "<=", ">=", "<>"};
        for (uint16_t i = 0; i < o.GetEntryCount(); ++i) {
            const TxQueryEntry& e = o.aEntry[i];
            a += (i ? " " : "") + std::to_string(e.nField);
            // The empty test has no spelling in aOps, so it must be caught before nOp is used as
            // an index into the six texts.
            if (e.nOp == TX_QUERY_EMPTY)
                a += std::string("(empty)") + (e.bQueryByString ? "!" : "");
            else
                a += aOps[e.nOp] + e.aStr.ToUtf8();
            a += e.nConnect == TX_QUERY_OR ? "|" : "&";
        }
        EXPECT_EQ(a, r.pEntries) << r.pName;
        EXPECT_EQ(o.bInplace, r.bInplace) << r.pName;
        EXPECT_EQ(o.nDestCol, r.nDestCol) << r.pName;
        EXPECT_EQ(o.nDestRow, r.nDestRow) << r.pName;
        EXPECT_EQ(o.bCaseSens, r.bCase) << r.pName;
        EXPECT_EQ(o.bDuplicate, r.bDuplicate) << r.pName;
    }
}

// Each row is answered three times: OK with the bad input, the error box, then cancel on the
// dialog that stayed open. If OK had closed the dialog, the last step would remain pending and
// Execute() would return RET_OK.
TEST(TxFilterDialogTest, TextsThatCannotBeUsedKeepTheDialogOpen) {
    FilterFixture f;
    const struct {
        const char* pName;
        uint16_t nDialog;
        DialogFill fnFill;
        const char* pMessage;
        uint16_t nFocus;  // the edit that has the focus after it
    } aRows[] = {
        {"a copy-to text that is no reference", RID_TX_FILTER_DIALOG,
         [](ModalDialog& r) {
             Get<ListBox>(r, 24).Select(1);
             Get<PushButton>(r, 60).Click();
             Get<CheckBox>(r, 5).Click();
             Get<Edit>(r, 7).Type(String("Q"));
         },
         "Ungültige Bereichsangabe", 7},
        {"a condition that is no regular expression", RID_TX_FILTER_DIALOG,
         [](ModalDialog& r) {
             Get<ListBox>(r, 24).Select(1);
             Get<Edit>(r, 32).Type(String("(An"));
             Get<PushButton>(r, 60).Click();
             // "(An" is plain text until this box turns regular expressions on. Then the
             // parenthesis that is never closed makes it invalid, so the order of typing and
             // ticking does not matter: the check comes with OK.
             Get<CheckBox>(r, 3).Click();
         },
         "kein gültiger regulärer Ausdruck", 32},
        {"a criteria text that is no area", RID_TX_SPECIAL_FILTER_DIALOG,
         [](ModalDialog& r) { Get<Edit>(r, 52).Type(String("Bonn")); }, "Ungültige Bereichsangabe", 52},
        {"a criteria area without conditions", RID_TX_SPECIAL_FILTER_DIALOG,
         [](ModalDialog& r) { Get<Edit>(r, 52).Type(String("$Tabelle1.$E$1:$F$3")); },
         "keine gültigen Bedingungen", 52},
    };
    for (const auto& r : aRows) {
        std::unique_ptr<ModalDialog> pDlg;
        if (r.nDialog == RID_TX_FILTER_DIALOG)
            pDlg = std::make_unique<TxFilterDialog>(nullptr, &f.aDoc, 0, f.Params());
        else
            pDlg = std::make_unique<TxSpecialFilterDialog>(nullptr, &f.aDoc, 0, f.Params());
        // The script has to exist before Execute(), which blocks until the scripted answers have
        // ended the dialog. It is made anew for each row, so steps left over from a failed row
        // cannot answer the next one.
        ScriptedDialogs aScript;
        aScript.ExpectDialog(r.nDialog, RET_OK, r.fnFill);
        aScript.ExpectBox(BOX_ERROR, String::FromUtf8(r.pMessage), RET_OK);
        // The focus is checked on the second showing, after the box is gone. Comparing addresses
        // asks for that very edit, not just one with the same text.
        aScript.ExpectDialog(r.nDialog, RET_CANCEL,
                             [&](ModalDialog& rDlg) { EXPECT_EQ(rDlg.GetFocusControl(), &Get<Edit>(rDlg, r.nFocus)); });
        EXPECT_EQ(pDlg->Execute(), RET_CANCEL) << r.pName;
        // The two checks complement each other: an unexpected window names itself here, and a
        // window that never came leaves a pending step below.
        for (const String& s : aScript.GetUnexpected()) ADD_FAILURE() << r.pName << ": " << s.ToUtf8();
        EXPECT_EQ(aScript.GetPending(), 0u) << r.pName;
    }
}

// The label in E1 is matched with the labels of the filtered area: "Ort" is its second column, so
// the condition comes back with nField 1 and the text from E2.
TEST(TxFilterDialogTest, TheSpecialFilterReadsItsCriteriaArea) {
    FilterFixture f;
    // Criteria in E1:E2: Ort = Bonn; a named criteria area lists it.
    f.aDoc.SetString(4, 0, 0, String("Ort"));
    f.aDoc.SetString(4, 1, 0, String("Bonn"));
    ASSERT_TRUE(f.aDoc.GetRangeName()->Insert(new TxNamedRange(f.aDoc.GetFormulaContext(), String("Kriterien"),
                                                               String("$Tabelle1.$E$1:$E$2"), 0, 0, 0, 2 | 32)));
    TxSpecialFilterDialog aDlg(nullptr, &f.aDoc, 0, f.Params());
    EXPECT_EQ(Entries(Get<ListBox>(aDlg, 51)), "- keine -|Kriterien");
    // Choosing the name at position 1, after "- keine -", is the whole input. The script types
    // nothing into edit 52, so the area must come from the list choice.
    EXPECT_EQ(RunScripted(aDlg, RET_OK, [](ModalDialog& r) { Get<ListBox>(r, 51).Select(1); }), RET_OK);
    const TxQueryParams& o = aDlg.GetOutputParams();
    ASSERT_EQ(o.GetEntryCount(), 1);
    EXPECT_EQ(o.aEntry[0].nField, 1);
    EXPECT_EQ(o.aEntry[0].aStr.ToUtf8(), "Bonn");
    EXPECT_TRUE(o.bInplace);
}

// Here nothing is touched before OK. The edit shows "- leer -", and the risk is that this display
// text is read back as a text to compare with; operator and bQueryByString must return as they
// went in.
TEST(TxFilterDialogTest, ThePivotFilterKeepsTheEmptyCellsCondition) {
    FilterFixture f;
    TxQueryParams q = f.Params();
    q.aEntry[0] = Entry(2, "", TX_QUERY_AND, TX_QUERY_EMPTY);
    q.aEntry[0].bQueryByString = false;
    q.aEntry[0].fVal = TX_QUERY_VALUE_EMPTY;
    TxPivotFilterDialog aDlg(nullptr, &f.aDoc, 0, q);
    EXPECT_EQ(Get<Edit>(aDlg, 32).GetText().ToUtf8(), "- leer -");
    EXPECT_EQ(RunScripted(aDlg, RET_OK), RET_OK);
    const TxQueryParams& o = aDlg.GetOutputParams();
    ASSERT_EQ(o.GetEntryCount(), 1);
    EXPECT_EQ(o.aEntry[0].nOp, TX_QUERY_EMPTY);
    EXPECT_FALSE(o.aEntry[0].bQueryByString);
    EXPECT_EQ(o.aEntry[0].nField, 2);
}

TEST(TxFilterDialogTest, TheDialogsShown) {
    FilterFixture f;
    TxQueryParams q = f.Params();
    q.aEntry[0] = Entry(1, "Bonn");
    // Gives the standard and pivot pictures a copy-to position in column G (index 6) in addition
    // to the condition on Ort.
    q.bInplace = false;
    q.nDestCol = 6;
    {
        TxFilterDialog aDlg(nullptr, &f.aDoc, 0, q);
        Picture(aDlg, "standard-filter.png");
    }
    {
        TxSpecialFilterDialog aDlg(nullptr, &f.aDoc, 0, f.Params());
        Picture(aDlg, "special-filter.png");
    }
    {
        TxPivotFilterDialog aDlg(nullptr, &f.aDoc, 0, q);
        Picture(aDlg, "pivot-filter.png");
    }
    {
        TxDbNameDialog aDlg(nullptr, f.aDoc, TxArea(0, 0, 0, 2, 4));
        Picture(aDlg, "define-db-range.png");
    }
    {
        // The area 0, 1, 1, 1, 4 is B2:B5, the four Ort values without their label. Each dialog
        // lives in its own block and is gone before the next one is shown.
        TxNameDialog aDlg(nullptr, f.aDoc, TxAddress(0, 0, 0), TxArea(0, 1, 1, 1, 4));
        Picture(aDlg, "define-name.png");
    }
}
