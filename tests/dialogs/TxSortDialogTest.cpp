// The sort dialog through the dialog seam: what its field lists offer, what
// its pages show of the parameters, the record OK hands back (also after a
// change of direction or labels on the options page), and a copy-to text
// that is no reference. A picture of both pages goes to the dialog picture
// folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "core/TxParams.h"
#include "dialogs/data/TxSortDialog.h"
#include "obgui/Timer.h"

namespace {

// A table with the labels Name, Ort, Betrag in A1:C1 and three records.
struct SortFixture {
    // The dialogs take a pointer to this document, so the fixture must be declared before the
    // dialog and outlive it.
    TxDocument aDoc;
    SortFixture() {
        aDoc.MakeTable(0);
        const char* aRows[][3] = {{"Name", "Ort", "Betrag"}, {"Berta", "Bonn", "3"}, {"Anna", "Aachen", "1"},
                                  {"Carl", "Celle", "2"}};
        // The array is indexed row first, while SetString takes the column first. The bounds 4 and
        // 3 must match the array and the range end that Params sets, row 3 and column 2.
        for (uint16_t r = 0; r < 4; ++r)
            for (uint16_t c = 0; c < 3; ++c) aDoc.SetString(c, r, 0, String(aRows[r][c]));
    }
    // The range is A1:C4 as inclusive, zero-based indices. With bByRow the fields to sort by are
    // the columns; without it they are the rows. The keys stay as TxSortParams makes them, which
    // the dialog treats as no stored keys.
    TxSortParams Params(bool bHeader, bool bByRow = true) const {
        TxSortParams a;
        a.nCol1 = 0, a.nRow1 = 0, a.nCol2 = 2, a.nRow2 = 3;
        a.bHasHeader = bHeader;
        a.bByRow = bByRow;
        return a;
    }
};

// Joins the entries in list order with a bar between them, so "- keine -" and "Name" give "- keine
// -|Name". An empty list gives an empty string.
std::string Entries(ListBox& r) {
    std::string a;
    for (uint16_t i = 0; i < r.GetEntryCount(); ++i) a += (i ? "|" : "") + r.GetEntry(i).ToUtf8();
    return a;
}

std::filesystem::path PictureFolder() {
    const char* p = std::getenv("TABRIX_DIALOG_PICTURES");
    // The slash binds tighter than the conditional, so the subfolder is added to the temporary
    // folder only. A folder from the variable is used as it is, and an empty variable counts as
    // unset.
    std::filesystem::path a =
        p && *p ? std::filesystem::path(p) : std::filesystem::temp_directory_path() / "tabrix-dialogs";
    // An existing folder is no error here; one that can't be created throws and ends the test.
    std::filesystem::create_directories(a);
    return a;
}

}  // namespace

TEST(TxSortDialogTest, FieldListsNameTheColumnsOrRows) {
    SortFixture f;
    TxSortParams aWide = f.Params(false);
    // Index 25 is the last single letter, Z; 26 and 27 go on with AA and AB.
    aWide.nCol1 = 25, aWide.nCol2 = 27;
    TxSortParams aPast = f.Params(false);
    // 198 is 7 * 26 + 16, hence GQ. The list stops at index 200, GS, although the range goes on to
    // 210.
    aPast.nCol1 = 198, aPast.nCol2 = 210;
    TxSortParams aAfter = f.Params(false);
    aAfter.nCol1 = 201, aAfter.nCol2 = 210;
    TxSortParams aAZ = f.Params(false);
    // 51 is 26 + 25, hence AZ, and 52 is 2 * 26, hence BA: the step where the first letter moves
    // on.
    aAZ.nCol1 = 51, aAZ.nCol2 = 52;
    const struct {
        const char* pName;
        TxSortParams aParams;
        const char* pEntries;
    } aRows[] = {
        {"labels from the first row", f.Params(true), "- keine -|Name|Ort|Betrag"},
        {"without labels the column letters", f.Params(false), "- keine -|Spalte A|Spalte B|Spalte C"},
        {"two letters from column 26 on", aWide, "- keine -|Spalte Z|Spalte AA|Spalte AB"},
        {"AZ and BA", aAZ, "- keine -|Spalte AZ|Spalte BA"},
        {"a range past column 200 ends there", aPast, "- keine -|Spalte GQ|Spalte GR|Spalte GS"},
        {"a range after column 200 offers none", aAfter, "- keine -"},
        {"by columns without labels the row numbers", f.Params(false, false),
         "- keine -|Zeile 1|Zeile 2|Zeile 3|Zeile 4"},
        {"by columns with labels the first column", f.Params(true, false), "- keine -|Name|Berta|Anna|Carl"},
    };
    for (const auto& r : aRows) {
        TxSortDialog aDlg(nullptr, &f.aDoc, 0, r.aParams);
        // All three key lists offer the same fields. "- keine -" takes position 0, so the field at
        // position n lies n - 1 after the start of the range.
        for (uint16_t nId : {4, 5, 6}) EXPECT_EQ(Entries(Get<ListBox>(aDlg, nId)), r.pEntries) << r.pName << nId;
    }
}

TEST(TxSortDialogTest, OpeningShowsTheKeysOrTheFirstField) {
    SortFixture f;
    // Key 1 is field 2 descending and key 2 is field 0. Key 2 gets no direction here, so the check
    // of button 8 below relies on ascending being the default.
    TxSortParams aKept = f.Params(true);
    aKept.bDoSort[0] = aKept.bDoSort[1] = true;
    aKept.nField[0] = 2, aKept.nField[1] = 0;
    aKept.bAscending[0] = false;
    {
        // No stored keys: the first field ascending, key 3 off.
        TxSortDialog aDlg(nullptr, &f.aDoc, 0, f.Params(true));
        EXPECT_EQ(Get<ListBox>(aDlg, 4).GetSelectEntryPos(), 1);
        EXPECT_EQ(Get<ListBox>(aDlg, 5).GetSelectEntryPos(), 0);
        EXPECT_TRUE(Get<RadioButton>(aDlg, 7).IsChecked());
        // A key's controls are enabled only while the key before it has a field. Key 1 has one, so
        // list 5 is on; key 2 has none, so list 6 and button 12 are off.
        EXPECT_TRUE(Get<ListBox>(aDlg, 5).IsEnabled());
        EXPECT_FALSE(Get<ListBox>(aDlg, 6).IsEnabled());
        EXPECT_FALSE(Get<RadioButton>(aDlg, 12).IsEnabled());
    }
    {
        TxSortDialog aDlg(nullptr, &f.aDoc, 0, aKept);
        EXPECT_EQ(Get<ListBox>(aDlg, 4).GetSelectEntry().ToUtf8(), "Betrag");
        EXPECT_TRUE(Get<RadioButton>(aDlg, 10).IsChecked());
        EXPECT_EQ(Get<ListBox>(aDlg, 5).GetSelectEntry().ToUtf8(), "Name");
        EXPECT_TRUE(Get<RadioButton>(aDlg, 8).IsChecked());
        // Key 3 has no field itself, but key 2 now has one, and that is enough to enable its list.
        EXPECT_TRUE(Get<ListBox>(aDlg, 6).IsEnabled());
        // Boxes 24 and 26 show bHasHeader and bByRow. They are filled as soon as the dialog is
        // built, without a call of ShowPage.
        EXPECT_TRUE(Get<CheckBox>(aDlg, 24).IsChecked());
        EXPECT_TRUE(Get<RadioButton>(aDlg, 26).IsChecked());
    }
}

TEST(TxSortDialogTest, OkHandsBackTheKeysAndOptions) {
    SortFixture f;
    const struct {
        const char* pName;
        // Runs on the open dialog before it is answered with OK. The fills capture nothing and
        // reach the dialog through their argument, which is why some cast it back to TxSortDialog.
        DialogFill fnFill;
        bool bDo[3];
        // Fields are list positions less one: position 2 gives field 1. A key that is off comes
        // back as field 0, ascending.
        uint16_t nField[3];
        bool bAsc[3];
        bool bHeader, bByRow, bCase, bInplace;
        uint16_t nDestCol, nDestRow;
    } aRows[] = {
        {"the second column descending",
         [](ModalDialog& r) {
             Get<ListBox>(r, 4).Select(2);
             Get<RadioButton>(r, 10).Click();
         },
         {true, false, false}, {1, 0, 0}, {false, true, true}, true, true, false, true, 0, 0},
        {"three keys",
         [](ModalDialog& r) {
             // Key 3 starts disabled and opens once key 2 has a field, so the keys are filled in
             // order. Positions 3, 1 and 2 give fields 2, 0 and 1.
             Get<ListBox>(r, 4).Select(3);
             Get<ListBox>(r, 5).Select(1);
             Get<ListBox>(r, 6).Select(2);
             Get<RadioButton>(r, 12).Click();
         },
         {true, true, true}, {2, 0, 1}, {true, true, false}, true, true, false, true, 0, 0},
        {"no field in key 1: no key at all",
         [](ModalDialog& r) { Get<ListBox>(r, 4).Select(0); },
         {false, false, false}, {0, 0, 0}, {true, true, true}, true, true, false, true, 0, 0},
        {"case and a copy-to position typed on the options page",
         [](ModalDialog& r) {
             auto& rDlg = static_cast<TxSortDialog&>(r);
             rDlg.ShowPage(TxSortDialog::PAGE_OPTIONS);
             Get<CheckBox>(r, 23).Click();
             Get<CheckBox>(r, 21).Click();
             // E2 is column 4 and row 1 counted from zero. Box 21, clicked before, is what turns
             // bInplace off.
             Get<Edit>(r, 33).Type(String("E2"));
         },
         {true, false, false}, {0, 0, 0}, {true, true, true}, true, true, true, false, 4, 1},
        // A change of direction on the options page, OK without visiting
        // the keys page: the fields are those of the new direction at the
        // positions chosen, not the absolute field 0.
        {"the direction changed on the options page",
         [](ModalDialog& r) {
             // Position 3 is "Betrag" among the columns and "Anna" among the rows. Both are field
             // 2, so nField stays 2 while bByRow turns false.
             Get<ListBox>(r, 4).Select(3);
             static_cast<TxSortDialog&>(r).ShowPage(TxSortDialog::PAGE_OPTIONS);
             Get<RadioButton>(r, 27).Click();
         },
         {true, false, false}, {2, 0, 0}, {true, true, true}, true, false, false, true, 0, 0},
        // The label box unchecked on the options page reaches the record.
        {"the labels turned off on the options page",
         [](ModalDialog& r) {
             static_cast<TxSortDialog&>(r).ShowPage(TxSortDialog::PAGE_OPTIONS);
             Get<CheckBox>(r, 24).Click();
         },
         {true, false, false}, {0, 0, 0}, {true, true, true}, false, true, false, true, 0, 0},
    };
    for (const auto& r : aRows) {
        TxSortDialog aDlg(nullptr, &f.aDoc, 0, f.Params(true));
        // A wrong result ends the whole test, not just this row, because the record below is only
        // worth comparing after OK.
        ASSERT_EQ(RunScripted(aDlg, RET_OK, r.fnFill), RET_OK) << r.pName;
        const TxSortParams& o = aDlg.GetOutputParams();
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(o.bDoSort[k], r.bDo[k]) << r.pName << k;
            EXPECT_EQ(o.nField[k], r.nField[k]) << r.pName << k;
            EXPECT_EQ(o.bAscending[k], r.bAsc[k]) << r.pName << k;
        }
        EXPECT_EQ(o.bHasHeader, r.bHeader) << r.pName;
        EXPECT_EQ(o.bByRow, r.bByRow) << r.pName;
        EXPECT_EQ(o.bCaseSens, r.bCase) << r.pName;
        EXPECT_EQ(o.bInplace, r.bInplace) << r.pName;
        EXPECT_EQ(o.nDestCol, r.nDestCol) << r.pName;
        EXPECT_EQ(o.nDestRow, r.nDestRow) << r.pName;
        // The end of the sorted range must come back as it went in, whatever was chosen, even
        // after a change of direction.
        EXPECT_EQ(o.nCol2, 2) << r.pName;
        EXPECT_EQ(o.nRow2, 3) << r.pName;
    }
}

TEST(TxSortDialogTest, AKeysPageVisitRefillsItsListsAndKeepsThePositions) {
    SortFixture f;
    TxSortDialog aDlg(nullptr, &f.aDoc, 0, f.Params(true));
    Get<ListBox>(aDlg, 4).Select(2);
    ASSERT_TRUE(aDlg.ShowPage(TxSortDialog::PAGE_OPTIONS));
    // Turns the labels off. The wording of the box depends on the direction alone, so it changes
    // only with the click on 27.
    Get<CheckBox>(aDlg, 24).Click();
    EXPECT_EQ(Get<CheckBox>(aDlg, 24).GetText().ToUtf8(), "Bereich enthält ~Spaltenbeschriftungen");
    Get<RadioButton>(aDlg, 27).Click();
    EXPECT_EQ(Get<CheckBox>(aDlg, 24).GetText().ToUtf8(), "Bereich enthält ~Zeilenbeschriftungen");
    ASSERT_TRUE(aDlg.ShowPage(TxSortDialog::PAGE_KEYS));
    EXPECT_EQ(Entries(Get<ListBox>(aDlg, 4)), "- keine -|Zeile 1|Zeile 2|Zeile 3|Zeile 4");
    // The position is kept, not the field's name: 2 stood for "Ort" and now stands for "Zeile 2".
    EXPECT_EQ(Get<ListBox>(aDlg, 4).GetSelectEntryPos(), 2);
}

TEST(TxSortDialogTest, ACopyToTextThatIsNoReferenceKeepsTheDialogOpen) {
    SortFixture f;
    // The first run presses OK straight away; the second tries to change the page before that.
    for (bool bFromKeysPage : {false, true}) {
        TxSortDialog aDlg(nullptr, &f.aDoc, 0, f.Params(true));
        ScriptedDialogs aScript;
        // The steps are queued in the order in which the windows appear, and all of them must be
        // queued before Execute. The fill uses aDlg by reference, so the dialog has to outlive the
        // script.
        aScript.ExpectDialog(RID_TX_SORT_DIALOG, RET_OK, [&](ModalDialog& r) {
            aDlg.ShowPage(TxSortDialog::PAGE_OPTIONS);
            Get<CheckBox>(r, 21).Click();
            // A column letter without a row number is no cell reference.
            Get<Edit>(r, 33).Type(String("Q"));
            if (bFromKeysPage) {
                // Leaving the page is refused the same way.
                EXPECT_FALSE(aDlg.ShowPage(TxSortDialog::PAGE_KEYS));
            }
        });
        // The refused page change brings its own error box while the fill is still running, so it
        // must be queued before the box that OK brings. The second run thus sees two boxes, the
        // first run one.
        if (bFromKeysPage) aScript.ExpectBox(BOX_ERROR, String::FromUtf8("Ungültige Bereichsangabe"), RET_OK);
        aScript.ExpectBox(BOX_ERROR, String::FromUtf8("Ungültige Bereichsangabe"), RET_OK);
        // The dialog stays open; the next answer cancels it.
        aScript.ExpectDialog(RID_TX_SORT_DIALOG, RET_CANCEL, [&](ModalDialog& r) {
            // After the error the focus is on the edit with the wrong text, and its page is still
            // the current one.
            EXPECT_EQ(r.GetFocusControl(), &Get<Edit>(r, 33));
            EXPECT_EQ(aDlg.GetCurrentPage(), TxSortDialog::PAGE_OPTIONS);
        });
        EXPECT_EQ(aDlg.Execute(), RET_CANCEL);
        for (const String& r : aScript.GetUnexpected()) ADD_FAILURE() << r.ToUtf8();
        // A box that never came would leave its step in the script, and nothing else would report
        // it.
        EXPECT_EQ(aScript.GetPending(), 0u) << bFromKeysPage;
    }
}

TEST(TxSortDialogTest, ANamedCopyToAreaGivesItsFirstCell) {
    SortFixture f;
    // The named area lies on the second table, so that table is made before the name refers to it.
    f.aDoc.MakeTable(1);
    auto* pName = new TxNamedRange(f.aDoc.GetFormulaContext(), String("Ziel"), String("$Tabelle2.$B$3:$D$9"), 0, 0, 0, 32);
    ASSERT_TRUE(f.aDoc.GetRangeName()->Insert(pName));
    // List 31 is filled while the dialog is built, so the name must be inserted first. The last
    // argument opens the options page directly.
    TxSortDialog aDlg(nullptr, &f.aDoc, 0, f.Params(true), TxSortDialog::PAGE_OPTIONS);
    EXPECT_EQ(Entries(Get<ListBox>(aDlg, 31)), "- keine -|Ziel");
    Get<CheckBox>(aDlg, 21).Click();
    Get<ListBox>(aDlg, 31).Select(1);
    EXPECT_EQ(Get<Edit>(aDlg, 33).GetText().ToUtf8(), "$Tabelle2.$B$3");
    // Typing the area's text selects it again.
    Get<ListBox>(aDlg, 31).Select(0);
    // Position 0 was chosen just before, so the selection checked next can only come from the
    // typing. The full area text finds the name, though choosing the name writes only its first
    // cell.
    Get<Edit>(aDlg, 33).Type(String("$Tabelle2.$B$3:$D$9"));
    EXPECT_EQ(Get<ListBox>(aDlg, 31).GetSelectEntryPos(), 1);
}

TEST(TxSortDialogTest, BothPagesShown) {
    SortFixture f;
    TxSortDialog aDlg(nullptr, &f.aDoc, 0, f.Params(true));
    const std::filesystem::path aFolder = PictureFolder();
    Timer aStep, aGuard;
    int nStep = 0;
    aStep.SetTimeout(100);
    // The handler runs inside Execute and starts the timer again for as long as it needs another
    // turn: first until the dialog is visible, then once more so that the options page is shown
    // before its picture is taken.
    aStep.SetTimeoutHdl([&](Timer& r) {
        if (!aDlg.IsVisible()) {
            r.Start();
            return;
        }
        if (nStep == 0) {
            EXPECT_TRUE(SaveWindowImage(aDlg, String((aFolder / "sort-keys.png").string().c_str())));
            aDlg.ShowPage(TxSortDialog::PAGE_OPTIONS);
            ++nStep;
            r.Start();
            return;
        }
        EXPECT_TRUE(SaveWindowImage(aDlg, String((aFolder / "sort-options.png").string().c_str())));
        Get<PushButton>(aDlg, 102).Click();
    });
    aGuard.SetTimeout(5000);
    // Ends the dialog after five seconds if the steps do not, so that Execute can't block the test
    // run.
    aGuard.SetTimeoutHdl([&](Timer&) { aDlg.EndDialog(RET_CANCEL); });
    aStep.Start();
    aGuard.Start();
    EXPECT_EQ(aDlg.Execute(), RET_CANCEL);
    // The guard returns RET_CANCEL as well, so this count is what shows that the first picture and
    // the page change took place.
    EXPECT_EQ(nStep, 1);
}
