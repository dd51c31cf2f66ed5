// The subtotals dialog through the dialog seam: what its group pages propose
// and show of stored groups, the record OK hands back, the column and
// function handlers of its check list, the options' enabling and the Remove
// button. A picture of its first page goes to the dialog picture folder.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxDocument.h"
#include "core/TxParams.h"
#include "dialogs/data/TxSubTotalDialog.h"
#include "obgui/Timer.h"

namespace {

struct SubTotalFixture {
    TxDocument aDoc;
    SubTotalFixture() {
        // Only the label row is filled. The rows below it stay empty, since the tests look at the
        // groups chosen and not at computed totals.
        aDoc.MakeTable(0);
        const char* aLabels[] = {"Ort", "Menge", "Preis"};
        for (uint16_t c = 0; c < 3; ++c) aDoc.SetString(c, 0, 0, String(aLabels[c]));
    }
    // The last column is inclusive: 2 gives A1:C6 and 0 gives the single column A1:A6. No group is
    // active in the result.
    TxSubTotalParams Params(uint16_t nLastCol = 2) const {
        TxSubTotalParams p;
        p.nCol1 = 0, p.nRow1 = 0, p.nCol2 = nLastCol, p.nRow2 = 5;
        return p;
    }
};

// The group's active flag, field and column:function pairs.
std::string Group(const TxSubTotalParams& p, uint16_t i) {
    // An inactive group ends here, before its columns are read. An active one with field 0 and the
    // average of column 1 gives "0 1:1". The index counts from 0.
    if (!p.bGroupActive[i]) return "off";
    std::string a = std::to_string(p.nField[i]);
    for (uint16_t k = 0; k < p.GetColumnCount(i); ++k)
        a += " " + std::to_string(p.GetColumns(i)[k]) + ":" + std::to_string(p.GetFunctions(i)[k]);
    return a;
}

}  // namespace

TEST(TxSubTotalDialogTest, FunctionPositionsAndCodes) {
    // The index is the position in the function list and the value is the function's code:
    // position 1 is code 9, position 3 is code 1. The two conversions must undo each other for
    // every pair.
    const uint16_t aCodes[] = {0, 9, 3, 1, 4, 5, 6, 2, 7, 8, 10, 11};
    for (uint16_t nPos = 0; nPos < 12; ++nPos) {
        EXPECT_EQ(TxSubTotalPosToFunction(nPos), aCodes[nPos]) << nPos;
        EXPECT_EQ(TxSubTotalFunctionToPos(aCodes[nPos]), nPos) << nPos;
    }
    // 12 is one past both the last position and the highest code; either way the answer falls back
    // to 0, no function.
    EXPECT_EQ(TxSubTotalPosToFunction(12), 0);
    EXPECT_EQ(TxSubTotalFunctionToPos(12), 0);
}

TEST(TxSubTotalDialogTest, NewGroupsAndStoredGroups) {
    SubTotalFixture f;
    TxSubTotalParams p = f.Params();
    {
        TxSubTotalDialog aDlg(nullptr, &f.aDoc, 0, p);
        // Control numbers are the group times 100 plus the control, so 101, 201 and 301 are the
        // group-by lists. Only the first group is proposed a column; the others start on no field.
        EXPECT_EQ(Get<ListBox>(aDlg, 101).GetSelectEntry().ToUtf8(), "Ort");
        EXPECT_EQ(Get<ListBox>(aDlg, 201).GetSelectEntryPos(), 0);
        EXPECT_EQ(Get<ListBox>(aDlg, 301).GetSelectEntryPos(), 0);
        // The check list has no entry for none, so its positions are the column offsets
        // themselves, unlike those of list 101.
        EXPECT_EQ(Get<ListBox>(aDlg, 102).GetEntryCount(), 3);
    }
    p.bGroupActive[0] = true;
    p.nField[0] = 0;
    const uint16_t aCols[] = {1, 2}, aFuncs[] = {1, 4};  // average, max
    // The group number counts from 1 here, while bGroupActive and nField count from 0. Both mean
    // the same first group.
    p.SetGroupColumns(1, aCols, aFuncs, 2);
    TxSubTotalDialog aDlg(nullptr, &f.aDoc, 0, p);
    auto& rColumns = static_cast<TxCheckListBox&>(Get<ListBox>(aDlg, 102));
    EXPECT_FALSE(rColumns.IsChecked(0));
    EXPECT_TRUE(rColumns.IsChecked(1));
    // The entry keeps the function's list position, not its code: code 1 is stored as 3. Code 4
    // happens to sit at position 4.
    EXPECT_EQ(rColumns.GetEntryData(1), 3);
    EXPECT_EQ(rColumns.GetEntryData(2), 4);
    // The function list ends on the last column's function.
    EXPECT_EQ(Get<ListBox>(aDlg, 103).GetSelectEntryPos(), 4);
    // Choosing a column brings its own function into list 103, here position 3 for the average.
    rColumns.Select(1);
    EXPECT_EQ(Get<ListBox>(aDlg, 103).GetSelectEntryPos(), 3);
}

TEST(TxSubTotalDialogTest, OkHandsBackTheGroups) {
    SubTotalFixture f;
    TxSubTotalParams aKept = f.Params();
    aKept.bGroupActive[0] = true;
    // Code 9 is the sum, which a checked column also gets when no function is chosen.
    const uint16_t aCols[] = {1, 2}, aFuncs[] = {9, 9};
    aKept.SetGroupColumns(1, aCols, aFuncs, 2);
    const struct {
        const char* pName;
        TxSubTotalParams aParams;
        DialogFill fnFill;
        const char* pGroup1;
        const char* pGroup2;
    } aRows[] = {
        {"a column checked and averaged", f.Params(),
         [](ModalDialog& r) {
             Get<ListBox>(r, 102).ClickCheck(1);
             // The function goes to the column clicked last. Position 3 is code 1, hence "0 1:1".
             Get<ListBox>(r, 103).Select(3);
         },
         "0 1:1", "off"},
        {"a checked column without a function is summed", f.Params(),
         [](ModalDialog& r) { Get<ListBox>(r, 102).ClickCheck(2); }, "0 2:9", "off"},
        {"function none unchecks the column", aKept,
         [](ModalDialog& r) {
             // Select only moves to the column and leaves its check alone. Choosing function
             // position 0 then takes the check away, and column 1 keeps its sum.
             Get<ListBox>(r, 102).Select(2);
             Get<ListBox>(r, 103).Select(0);
         },
         "0 1:9", "off"},
        // Unchecking every column ends the group instead of keeping the
        // columns it had.
        {"every column unchecked", aKept,
         [](ModalDialog& r) {
             Get<ListBox>(r, 102).ClickCheck(1);
             Get<ListBox>(r, 102).ClickCheck(2);
         },
         "off", "off"},
        {"a second group by the second column", f.Params(),
         [](ModalDialog& r) {
             Get<ListBox>(r, 102).ClickCheck(2);
             static_cast<TxSubTotalDialog&>(r).GetTabControl().SelectPage(2);
             // Position 0 is no field, so position 2 groups by column 1. In list 202 the same
             // number means column 2, as that list starts with the first column.
             Get<ListBox>(r, 201).Select(2);
             Get<ListBox>(r, 202).ClickCheck(2);
             Get<ListBox>(r, 203).Select(4);
         },
         "0 2:9", "1 2:4"},
    };
    for (const auto& r : aRows) {
        TxSubTotalDialog aDlg(nullptr, &f.aDoc, 0, r.aParams);
        ASSERT_EQ(RunScripted(aDlg, RET_OK, r.fnFill), RET_OK) << r.pName;
        EXPECT_EQ(Group(aDlg.GetOutputParams(), 0), r.pGroup1) << r.pName;
        EXPECT_EQ(Group(aDlg.GetOutputParams(), 1), r.pGroup2) << r.pName;
    }
}

TEST(TxSubTotalDialogTest, AOneColumnRangeGetsItsFunction) {
    SubTotalFixture f;
    TxSubTotalDialog aDlg(nullptr, &f.aDoc, 0, f.Params(0));
    ASSERT_EQ(RunScripted(aDlg, RET_OK,
                          [](ModalDialog& r) {
                              // The only column is both the group field and the one calculated.
                              // Function position 2 is code 3, hence "0 0:3".
                              Get<ListBox>(r, 102).ClickCheck(0);
                              Get<ListBox>(r, 103).Select(2);
                          }),
              RET_OK);
    EXPECT_EQ(Group(aDlg.GetOutputParams(), 0), "0 0:3");
}

TEST(TxSubTotalDialogTest, TheSortOptionsFollowTheSortBox) {
    SubTotalFixture f;
    TxSubTotalParams p = f.Params();
    // Enables list 7 from the start, so that its being disabled later can only come from the sort
    // box.
    p.bUserDef = true;
    TxSubTotalDialog aDlg(nullptr, &f.aDoc, 0, p);
    EXPECT_TRUE(Get<CheckBox>(aDlg, 4).IsChecked());
    EXPECT_TRUE(Get<ListBox>(aDlg, 7).IsEnabled());
    Get<CheckBox>(aDlg, 4).Click();
    for (uint16_t nId : {5, 6}) EXPECT_FALSE(Get<CheckBox>(aDlg, nId).IsEnabled()) << nId;
    EXPECT_FALSE(Get<RadioButton>(aDlg, 8).IsEnabled());
    EXPECT_FALSE(Get<ListBox>(aDlg, 7).IsEnabled());
    // The Remove button ends the dialog with a result of its own, by which a caller can tell it
    // from OK and Cancel.
    EXPECT_EQ(RunScripted(aDlg, TX_SUBTOTALS_REMOVE), TX_SUBTOTALS_REMOVE);
}

TEST(TxSubTotalDialogTest, Shown) {
    SubTotalFixture f;
    TxSubTotalDialog aDlg(nullptr, &f.aDoc, 0, f.Params());
    const char* p = std::getenv("TABRIX_DIALOG_PICTURES");
    std::filesystem::path aFolder =
        p && *p ? std::filesystem::path(p) : std::filesystem::temp_directory_path() / "tabrix-dialogs";
    std::filesystem::create_directories(aFolder);
    Timer aStep, aGuard;
    aStep.SetTimeout(100);
    aStep.SetTimeoutHdl([&](Timer& r) {
        // The timer is started again until the dialog is visible; after the picture it isn't, as
        // the click below ends the dialog.
        if (!aDlg.IsVisible()) {
            r.Start();
            return;
        }
        Get<ListBox>(aDlg, 102).ClickCheck(1);
        EXPECT_TRUE(SaveWindowImage(aDlg, String((aFolder / "subtotals.png").string().c_str())));
        // A list box and a push button share the number 102, so the type given to Get decides
        // which one is meant.
        Get<PushButton>(aDlg, 102).Click();
    });
    aGuard.SetTimeout(5000);
    // Without this, a dialog that never becomes visible would keep the step timer polling and
    // Execute would not return.
    aGuard.SetTimeoutHdl([&](Timer&) { aDlg.EndDialog(RET_CANCEL); });
    aStep.Start();
    aGuard.Start();
    EXPECT_EQ(aDlg.Execute(), RET_CANCEL);
}
