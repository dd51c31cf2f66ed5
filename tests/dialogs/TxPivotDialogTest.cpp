// The pivot layout and consolidation dialogs on their own: the output list
// with its named areas, the scroll bar of more than 16 fields, the
// consolidation's function positions and its source areas of tables that
// no longer exist.
#include <vector>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "core/TxParams.h"
#include "dialogs/data/TxConsolidateDialog.h"
#include "dialogs/data/TxPivotDialog.h"

namespace {

// Two named ranges: "Quelle" an area, "Zelle" a single cell (not listed).
struct NamedDocument {
    TxDocument aDoc;
    NamedDocument() {
        aDoc.MakeTable(0);
        if (!aDoc.GetRangeName()) aDoc.SetRangeName(new TxNamedRangeList(4, 4, aDoc.GetFormulaContext()));
        aDoc.GetRangeName()->Insert(new TxNamedRange(aDoc.GetFormulaContext(), String("Quelle"),
                                                     String("$Tabelle1.$D$5:$E$9"), 0, 0, 0, TXNAME_AREA));
        aDoc.GetRangeName()->Insert(new TxNamedRange(aDoc.GetFormulaContext(), String("Zelle"),
                                                     String("$Tabelle1.$A$1"), 0, 0, 0, TXNAME_SINGLEREF));
    }
};

TxPivotParams Labels(uint16_t n) {
    TxPivotParams a;
    std::vector<TxPivotFieldLabel> aLabels;
    for (uint16_t i = 0; i < n; ++i) aLabels.push_back(TxPivotFieldLabel{String("F").AppendNumber(uint32_t(i)), i, 1, 0});
    a.SetLabels(aLabels);
    return a;
}

}  // namespace

TEST(TxPivotDialogTest, TheOutputListOffersNoneANewTableAndTheNamedAreas) {
    NamedDocument d;
    TxPivotDialog aDialog(nullptr, d.aDoc, 0, Labels(3));
    ListBox& rList = Get<ListBox>(aDialog, 1);
    Edit& rEdit = Get<Edit>(aDialog, 1);
    ASSERT_EQ(rList.GetEntryCount(), 3);
    EXPECT_EQ(rList.GetEntry(0).ToUtf8(), "- keine -");
    EXPECT_EQ(rList.GetEntry(1).ToUtf8(), "- neue Tabelle -");
    EXPECT_EQ(rList.GetEntry(2).ToUtf8(), "Quelle");
    // The last named area fills the edit with its start; a reference typed
    // there selects no name.
    rList.Select(2);
    EXPECT_EQ(rEdit.GetText().ToUtf8(), "$Tabelle1.$D$5");
    rEdit.Type(String("$Tabelle1.$B$2"));
    EXPECT_EQ(rList.GetSelectEntryPos(), 0);
    // A new table: the edit is emptied, and OK makes the output table 256.
    rList.Select(1);
    EXPECT_EQ(rEdit.GetText().ToUtf8(), "");
    Get<OKButton>(aDialog, 100).Click();
    EXPECT_EQ(aDialog.GetResult().nTab, TX_PIVOT_NEWTABLE);
}

TEST(TxPivotDialogTest, SeventeenFieldsShowTheScrollBarThatPagesByEight) {
    NamedDocument d;
    TxPivotDialog aDialog(nullptr, d.aDoc, 0, Labels(17));
    ScrollBar& rBar = aDialog.GetScrollBar();
    EXPECT_EQ(rBar.GetRangeMax(), 24);
    EXPECT_EQ(aDialog.GetArea(PIVOT_AREA_SELECT).GetButtonCount(), 16);
    rBar.DoScroll(SCROLL_PAGEDOWN);
    EXPECT_EQ(aDialog.GetArea(PIVOT_AREA_SELECT).GetButtonText(0).ToUtf8(), "F8");
    EXPECT_EQ(aDialog.GetArea(PIVOT_AREA_SELECT).GetButtonCount(), 9);
}

TEST(TxPivotDialogTest, ConsolidationFunctionsByPosition) {
    const uint16_t aCodes[] = {9, 3, 1, 4, 5, 6, 2, 7, 8, 10, 11};
    for (uint16_t i = 0; i < 11; ++i) {
        EXPECT_EQ(TxConsolidateDialog::CodeOfPos(i), aCodes[i]);
        EXPECT_EQ(TxConsolidateDialog::PosOfCode(aCodes[i]), i);
    }
    EXPECT_EQ(TxConsolidateDialog::CodeOfPos(11), 9);
    EXPECT_EQ(TxConsolidateDialog::PosOfCode(0), 0);
    EXPECT_EQ(TxConsolidateDialog::PosOfCode(12), 0);
}

TEST(TxPivotDialogTest, ConsolidationDropsAreasOfMissingTablesAndOffersNamedAreas) {
    NamedDocument d;
    TxConsolidateParams aParams;
    aParams.SetAreas(std::vector<TxArea>{TxArea(0, 0, 0, 1, 3), TxArea(4, 0, 0, 1, 3)});
    TxConsolidateDialog aDialog(nullptr, d.aDoc, 0, aParams);
    ListBox& rAreas = Get<ListBox>(aDialog, 2);
    ASSERT_EQ(rAreas.GetEntryCount(), 1);
    EXPECT_EQ(rAreas.GetEntry(0).ToUtf8(), "$Tabelle1.$A$1:$B$4");
    // Add is on once the source edit holds a text; a named area fills it.
    PushButton& rAdd = Get<PushButton>(aDialog, 5);
    EXPECT_FALSE(rAdd.IsEnabled());
    Get<ListBox>(aDialog, 3).Select(1);
    EXPECT_EQ(Get<Edit>(aDialog, 3).GetText().ToUtf8(), "$Tabelle1.$D$5:$E$9");
    EXPECT_TRUE(rAdd.IsEnabled());
    rAdd.Click();
    EXPECT_EQ(rAreas.GetEntryCount(), 2);
    // The destination's list gives the start cell; Remove takes the chosen
    // area away.
    Get<ListBox>(aDialog, 4).Select(1);
    EXPECT_EQ(Get<Edit>(aDialog, 4).GetText().ToUtf8(), "$Tabelle1.$D$5");
    rAreas.Select(0);
    Get<PushButton>(aDialog, 6).Click();
    ASSERT_EQ(rAreas.GetEntryCount(), 1);
    EXPECT_EQ(rAreas.GetEntry(0).ToUtf8(), "$Tabelle1.$D$5:$E$9");
    // OK: the record of what the dialog shows.
    Get<ListBox>(aDialog, 1).Select(3);
    Get<CheckBox>(aDialog, 3).Check(true);
    Get<OKButton>(aDialog, 100).Click();
    const TxConsolidateParams& r = aDialog.GetResult();
    EXPECT_EQ(r.eFunction, 4);
    EXPECT_TRUE(r.bReferenceData);
    EXPECT_EQ(r.nCol, 3);
    EXPECT_EQ(r.nRow, 4);
    ASSERT_EQ(r.GetAreaCount(), 1);
    EXPECT_TRUE(*r.GetArea(0) == TxArea(0, 3, 4, 4, 8));
}
