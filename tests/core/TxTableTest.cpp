/*
 * Checks a single table's column and row state: sizes, hidden and filtered flags, page breaks,
 * outline groups, marks and the table number. Most size tests hand the table a recording drawing
 * layer, whose call list shows which objects were asked to move and by how much; Clear drops the
 * calls made so far, so it runs between setup and the step under test. Valid columns are 0 to 255
 * and rows 0 to 8191, and a column is 1138 wide and a row 256 high by default.
 */
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TxTableTestUtil.h"
#include "TxTestDocument.h"
#include "core/TxTable.h"

namespace {

// Gives a test table 0 with both size arrays and a recording drawing layer. The table calls the
// layer even while being destroyed, so the layer has to outlive it; TearDown and the member order
// both see to that.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Construction itself records an insert and a name call. Clearing them lets a test compare
        // the whole call list with what it caused.
        table = std::make_unique<TxTable>(&doc, 0, String("Tabelle1"), true, true, &draw);
        draw.Clear();
    }
    void TearDown() override { table.reset(); }

    TxTestDocument doc;
    RecordingDrawLayer draw;
    std::unique_ptr<TxTable> table;
};

// The inner block ends the table's life before the last check, so that the removal its destructor
// asks for is already recorded.
TEST(TxTableLifecycle, PageMadeNamedAndRemoved) {
    TxTestDocument doc;
    RecordingDrawLayer draw;
    {
        TxTable t(&doc, 3, String("Tabelle4"), true, true, &draw);
        EXPECT_EQ(draw.Calls(), "insert 3; name 3 Tabelle4");
        draw.Clear();
    }
    EXPECT_EQ(draw.Calls(), "remove 3");
}

TEST(TxTableLifecycle, NewTableDefaults) {
    TxTestDocument doc;
    // Built without a drawing layer and with the last two flags left to their defaults; the table
    // must still answer for every column and row.
    TxTable t(&doc, 0, String("Tabelle1"));
    EXPECT_TRUE(t.IsVisible());
    EXPECT_FALSE(t.IsSelected());
    EXPECT_FALSE(t.IsProtected());
    EXPECT_EQ(t.GetOutlineTable(), nullptr);
    for (uint16_t c = 0; c <= 255; ++c) {
        ASSERT_EQ(t.GetColWidth(c), 1138) << c;
        ASSERT_EQ(t.GetColFlags(c), 0) << c;
        ASSERT_EQ(t.GetColumn(c)->GetCol(), c);
    }
    for (uint16_t r = 0; r <= 8191; ++r) {
        ASSERT_EQ(t.GetRowHeight(r), 256) << r;
        ASSERT_EQ(t.GetRowFlags(r), 0) << r;
    }
}

// The two flags decide whether the table has its column and row arrays. Without one, setters for
// that direction do nothing and getters answer the defaults: width 1138, height 256, no flags. The
// other direction keeps working.
TEST(TxTableLifecycle, MissingArraysAnswerDefaultsAndIgnoreSetters) {
    TxTestDocument doc;
    struct Case {
        bool cols, rows;
    } cases[] = {{false, true}, {true, false}, {false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cols) + "/" + std::to_string(c.rows));
        TxTable t(&doc, 0, String("Clip"), c.cols, c.rows);
        t.SetColWidth(4, 500);
        t.ShowColumn(4, false);
        t.SetRowHeight(4, 500);
        t.ShowRow(5, false);
        t.SetRowFiltered(6, false);
        // With the array present the answer is 0 and not 500, because the column was hidden after
        // its width was set.
        EXPECT_EQ(t.GetColWidth(4), c.cols ? 0 : 1138);
        EXPECT_EQ(t.GetColFlags(4), c.cols ? CR_HIDDEN : 0);
        EXPECT_EQ(t.GetRowHeight(4), c.rows ? 500 : 256);
        EXPECT_EQ(t.GetRowFlags(5), c.rows ? CR_HIDDEN : 0);
        EXPECT_EQ(t.IsFiltered(6), c.rows);
        // Comes last because it changes row 4, whose height is checked above. The result tells
        // whether any height changed, so without a row array it is false.
        EXPECT_EQ(t.SetRowHeightRange(0, 10, 300), c.rows);
    }
}

// Uses 256 and 8192, the first indexes past the end. Setters must drop them and getters answer as
// for an untouched column or row.
TEST_F(TableTest, OutOfRangeIsIgnoredAndAnsweredWithDefaults) {
    table->SetColWidth(256, 10);
    table->SetRowHeight(8192, 10);
    table->SetColFlags(256, 0xFF);
    table->SetRowFlags(8192, 0xFF);
    table->ShowColumn(256, false);
    table->ShowRow(8192, false);
    EXPECT_EQ(table->GetColWidth(256), 1138);
    EXPECT_EQ(table->GetRowHeight(8192), 256);
    EXPECT_EQ(table->GetColFlags(256), 0);
    EXPECT_EQ(table->GetRowFlags(8192), 0);
    EXPECT_FALSE(table->IsFiltered(8192));
    // The range starts at a valid row but ends one past the last. It is refused as a whole, and
    // the empty call list below shows that the drawing layer wasn't even asked about objects.
    EXPECT_FALSE(table->SetRowHeightRange(8000, 8192, 300));
    EXPECT_EQ(draw.Calls(), "");
}

// Each step on a fresh table: what it stores and what it asks of the drawing
// layer (objects move before the size changes; a hidden column or row takes
// no room).
TEST(TxTableGeometry, SizesAndHiddenStatesMoveTheObjects) {
    // A recorded call reads direction, table, index and difference: widening column 3 from 1138 to
    // 2000 gives "right 0 3 862". An empty list means that nothing moved. The remaining fields are
    // the effective sizes and flags after the step, where a hidden column or row has size 0.
    struct Step {
        const char* name;
        void (*run)(TxTable&);
        const char* calls;
        uint16_t col3Width, row5Height;
        uint8_t col3Flags, row5Flags;
    } steps[] = {
        {"width", [](TxTable& t) { t.SetColWidth(3, 2000); }, "right 0 3 862", 2000, 256, 0, 0},
        {"same width", [](TxTable& t) { t.SetColWidth(3, 1138); }, "", 1138, 256, 0, 0},
        {"narrower", [](TxTable& t) { t.SetColWidth(3, 1000); }, "right 0 3 -138", 1000, 256, 0, 0},
        {"height", [](TxTable& t) { t.SetRowHeight(5, 400); }, "below 0 5 144", 1138, 400, 0, 0},
        {"height 0 is 256", [](TxTable& t) { t.SetRowHeight(5, 0); }, "", 1138, 256, 0, 0},
        {"hide column", [](TxTable& t) { t.ShowColumn(3, false); }, "right 0 3 -1138", 0, 256, CR_HIDDEN, 0},
        {"hide and show column",
         [](TxTable& t) {
             t.ShowColumn(3, false);
             t.ShowColumn(3, true);
         },
         "right 0 3 -1138; right 0 3 1138", 1138, 256, 0, 0},
        {"show a shown column", [](TxTable& t) { t.ShowColumn(3, true); }, "", 1138, 256, 0, 0},
        {"width of a hidden column",
         [](TxTable& t) {
             // Setting the width while the column is hidden stores it without moving anything,
             // since the column takes no room. Showing it then moves the objects by the full new
             // width, 2000, not by the old 1138.
             t.ShowColumn(3, false);
             t.SetColWidth(3, 2000);
             t.ShowColumn(3, true);
         },
         "right 0 3 -1138; right 0 3 2000", 2000, 256, 0, 0},
        {"hide row", [](TxTable& t) { t.ShowRow(5, false); }, "below 0 5 -256", 1138, 0, 0, CR_HIDDEN},
        {"filter row", [](TxTable& t) { t.SetRowFiltered(5, false); }, "below 0 5 -256", 1138, 0, 0,
         CR_HIDDEN | CR_FILTERED},
        {"filter a hidden row",
         [](TxTable& t) {
             // The row has already given up its 256 when it is filtered, so the filter adds its
             // flag without a second move.
             t.ShowRow(5, false);
             t.SetRowFiltered(5, false);
         },
         "below 0 5 -256", 1138, 0, 0, CR_HIDDEN | CR_FILTERED},
        {"show a filtered row",
         [](TxTable& t) {
             // Showing a filtered row clears the filtered flag together with the hidden one, so no
             // row is left visible but still marked as filtered.
             t.SetRowFiltered(5, false);
             t.ShowRow(5, true);
         },
         "below 0 5 -256; below 0 5 256", 1138, 256, 0, 0},
        {"unfilter a row",
         [](TxTable& t) {
             // Filtering sets both flags and lifting the filter clears both, so the row is visible
             // again and the two moves cancel out.
             t.SetRowFiltered(5, false);
             t.SetRowFiltered(5, true);
         },
         "below 0 5 -256; below 0 5 256", 1138, 256, 0, 0},
        {"height of a hidden row",
         [](TxTable& t) {
             t.ShowRow(5, false);
             t.SetRowHeight(5, 300);
         },
         "below 0 5 -256", 1138, 0, 0, CR_HIDDEN},
    };
    TxTestDocument doc;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        RecordingDrawLayer draw;
        TxTable t(&doc, 0, String("Tabelle1"), true, true, &draw);
        // Every step gets a new layer and table, and the calls from construction are dropped so
        // that the list holds the step's own.
        draw.Clear();
        s.run(t);
        EXPECT_EQ(draw.Calls(), s.calls);
        EXPECT_EQ(t.GetColWidth(3), s.col3Width);
        EXPECT_EQ(t.GetRowHeight(5), s.row5Height);
        EXPECT_EQ(t.GetColFlags(3), s.col3Flags);
        EXPECT_EQ(t.GetRowFlags(5), s.row5Flags);
        EXPECT_EQ(t.IsFiltered(5), (s.row5Flags & CR_FILTERED) != 0);
    }
}

// Hiding sets a flag and leaves the stored width alone. GetColWidth answers 0 for layout, while
// GetStoredColWidth still answers 1500, which is the width the column returns with.
TEST_F(TableTest, HiddenColumnKeepsItsWidth) {
    table->SetColWidth(3, 1500);
    table->ShowColumn(3, false);
    EXPECT_EQ(table->GetColWidth(3), 0);
    EXPECT_EQ(table->GetStoredColWidth(3), 1500);
    table->ShowColumn(3, true);
    EXPECT_EQ(table->GetColWidth(3), 1500);
}

TEST_F(TableTest, RowHeightRangeWithoutObjectsMovesOnce) {
    table->SetRowHeight(2, 300);
    table->ShowRow(3, false);
    draw.Clear();
    // Rows 0..4 to 500: +244 +244 +200, hidden row 3 takes no room, +244.
    EXPECT_TRUE(table->SetRowHeightRange(0, 4, 500));
    // The layer is first asked whether objects lie in rows 0 to 4. As there are none, one move
    // below row 4 by the sum of the differences does the work of five.
    EXPECT_EQ(draw.Calls(), "has 0 0 4; below 0 4 932");
    // Reads the stored height because row 3 is hidden and its effective height would be 0. The
    // range call does give it the new height for when it is shown.
    for (uint16_t r = 0; r <= 4; ++r) EXPECT_EQ(table->GetStoredRowHeight(r), 500) << r;
    draw.Clear();
    // The bounds come reversed and are put in order, as the recorded question shows. The rows
    // already have this height, so the answer is false and nothing moves.
    EXPECT_FALSE(table->SetRowHeightRange(4, 0, 500));
    EXPECT_EQ(draw.Calls(), "has 0 0 4");
    draw.Clear();
    // Height 0 means 256.
    EXPECT_FALSE(table->SetRowHeightRange(10, 10, 0));
    EXPECT_EQ(table->GetRowHeight(10), 256);
}

// Objects inside a block have to move by the heights changed above them, so a block holding some
// can't be moved in one go. Halving large blocks confines the row by row work to the part that has
// objects. With 44 more per row, 15..29 moves once by 660 and 30..59 once by 1320.
TEST_F(TableTest, RowHeightRangeWithObjectsGoesRowByRowInSmallBlocks) {
    draw.objectRows = {5};
    // 0..59 spans 20 rows or more: halves 0..29 and 30..59; 0..29 halves
    // again into 0..14 and 15..29; only 0..14 holds the object and goes row
    // by row.
    EXPECT_TRUE(table->SetRowHeightRange(0, 59, 300));
    std::string expect = "has 0 0 59; has 0 0 29; has 0 0 14";
    for (int r = 0; r <= 14; ++r) expect += "; below 0 " + std::to_string(r) + " 44";
    expect += "; has 0 15 29; below 0 29 660; has 0 30 59; below 0 59 1320";
    EXPECT_EQ(draw.Calls(), expect);
    for (uint16_t r = 0; r <= 59; ++r) EXPECT_EQ(table->GetRowHeight(r), 300) << r;
    draw.Clear();
    // 0..19 is below the split size.
    EXPECT_TRUE(table->SetRowHeightRange(0, 19, 400));
    // One question about objects plus one move for each of the 20 rows. A split would have added
    // further questions.
    EXPECT_EQ(draw.calls.size(), 21u);
    EXPECT_EQ(table->GetRowHeight(60), 256);
}

TEST_F(TableTest, ManualHeightFlag) {
    // The bounds are reversed on purpose: rows 3 to 5 get the flag and row 2 stays without it.
    table->SetManualHeight(5, 3, true);
    EXPECT_EQ(table->GetRowFlags(2), 0);
    for (uint16_t r = 3; r <= 5; ++r) EXPECT_EQ(table->GetRowFlags(r), CR_MANUALSIZE) << r;
    table->SetManualHeight(4, 4, false);
    EXPECT_EQ(table->GetRowFlags(4), 0);
}

// Rows with a manual height are skipped unless the call is forced. Neighbouring rows with equal
// measured heights are written as one run, which keeps the calls to the drawing layer few, and a
// skipped row ends a run.
TEST_F(TableTest, OptimalHeightKeepsManualRowsAndWritesRuns) {
    FixedMeasure measure;
    measure.heights = {{0, 300}, {1, 300}, {2, 300}, {3, 500}, {4, 500}, {5, 400}, {6, 400}};
    table->SetRowHeight(3, 700);
    // Row 4 becomes manual while still at 256, so its measured 500 must not be applied either.
    table->SetManualHeight(3, 4, true);
    draw.Clear();
    EXPECT_TRUE(table->SetOptimalHeight(0, 9, 0, measure, false));
    // Runs 0..2 (300), 5..6 (400), 7..9 (0: the default 256, unchanged).
    EXPECT_EQ(draw.Calls(), "has 0 0 2; below 0 2 132; has 0 5 6; below 0 6 288; has 0 7 9");
    uint16_t expect[] = {300, 300, 300, 700, 256, 400, 400, 256, 256, 256};
    for (uint16_t r = 0; r <= 9; ++r) EXPECT_EQ(table->GetRowHeight(r), expect[r]) << r;
    EXPECT_EQ(table->GetRowFlags(3), CR_MANUALSIZE);
    EXPECT_EQ(table->GetRowFlags(0), 0);

    // Forced, with extra space: every row is written and marked manual.
    EXPECT_TRUE(table->SetOptimalHeight(0, 9, 10, measure, true));
    // Measured height plus 10. Rows 7 to 9 measure 0 and end up at 10, not at 266: the default
    // replaces a height of 0 after the extra space is added, not before.
    uint16_t forced[] = {310, 310, 310, 510, 510, 410, 410, 10, 10, 10};
    for (uint16_t r = 0; r <= 9; ++r) {
        EXPECT_EQ(table->GetRowHeight(r), forced[r]) << r;
        EXPECT_EQ(table->GetRowFlags(r), CR_MANUALSIZE) << r;
    }
    // Repeating the forced call changes no height, so it answers false.
    EXPECT_FALSE(table->SetOptimalHeight(0, 9, 10, measure, true));
}

// ExtendHidden moves the edges of an area outwards over adjoining hidden columns and rows, and
// StripHidden moves them inwards past hidden ones. From columns 3 to 5, extending reaches 1 to 6,
// because 1, 2 and 6 are hidden. An area that is hidden throughout, such as columns 1 to 2, isn't
// stripped to nothing but keeps its first column.
TEST_F(TableTest, ExtendAndStripHidden) {
    for (uint16_t c : {1, 2, 6}) table->ShowColumn(c, false);
    for (uint16_t r : {0, 9, 10, 8191}) table->ShowRow(r, false);
    struct Case {
        uint16_t c1, r1, c2, r2;
        uint16_t ec1, er1, ec2, er2;  // ExtendHidden
        uint16_t sc1, sr1, sc2, sr2;  // StripHidden
    } cases[] = {
        {3, 1, 5, 8, 1, 0, 6, 10, 3, 1, 5, 8},
        {2, 9, 6, 8191, 1, 9, 6, 8191, 3, 11, 5, 8190},
        {1, 0, 2, 0, 1, 0, 2, 0, 1, 0, 1, 0},
        {0, 8190, 255, 8190, 0, 8190, 255, 8191, 0, 8190, 255, 8190},
    };
    for (const Case& c : cases) {
        // Both calls change their arguments in place, so they work on copies, which are set again
        // before stripping.
        uint16_t a = c.c1, b = c.r1, d = c.c2, e = c.r2;
        table->ExtendHidden(a, b, d, e);
        EXPECT_EQ(std::vector<uint16_t>({a, b, d, e}), std::vector<uint16_t>({c.ec1, c.er1, c.ec2, c.er2}))
            << "extend " << c.c1 << "," << c.r1 << "," << c.c2 << "," << c.r2;
        a = c.c1, b = c.r1, d = c.c2, e = c.r2;
        table->StripHidden(a, b, d, e);
        EXPECT_EQ(std::vector<uint16_t>({a, b, d, e}), std::vector<uint16_t>({c.sc1, c.sr1, c.sc2, c.sr2}))
            << "strip " << c.c1 << "," << c.r1 << "," << c.c2 << "," << c.r2;
    }
}

std::vector<uint16_t> ColBreaks(const TxTable& t) {
    std::vector<uint16_t> v;
    // Tests the page break bit alone, so a manual break counts here once UpdatePageBreaks has
    // turned it into a page break.
    for (uint16_t c = 0; c <= 255; ++c)
        if (t.GetColFlags(c) & CR_PAGEBREAK) v.push_back(c);
    return v;
}

// A break sits on the first column of a page. Four columns of 1138 make 4552 and a fifth no longer
// fits into 5000, which gives 4, 8, 12. A manual break restarts the count and a hidden column
// takes no room. With columns 0 and 1 repeated, later pages have 2724 left, enough for two. A
// column wider than the page gets one to itself.
TEST(TxTablePageBreaks, Columns) {
    struct Case {
        const char* name;
        void (*prepare)(TxTable&);
        int32_t width;
        int32_t repStart, repEnd;
        uint16_t startCol;
        std::vector<uint16_t> first;  // the first breaks
    } cases[] = {
        {"plain", [](TxTable&) {}, 5000, -1, -1, 0, {4, 8, 12, 16}},
        {"manual break", [](TxTable& t) { t.SetColFlags(2, CR_MANUALBREAK); }, 5000, -1, -1, 0, {2, 6, 10, 14}},
        {"hidden column", [](TxTable& t) { t.ShowColumn(1, false); }, 5000, -1, -1, 0, {5, 9, 13, 17}},
        {"start column", [](TxTable&) {}, 5000, -1, -1, 3, {3, 7, 11, 15}},
        {"old breaks go",
         [](TxTable& t) {
             t.SetColFlags(1, CR_PAGEBREAK);
             t.SetColFlags(5, CR_PAGEBREAK);
         },
         5000,
         -1,
         -1,
         0,
         {4, 8, 12, 16}},
        // Columns 0..1 are printed again: later pages hold 5000 - 2276.
        {"repeated columns", [](TxTable&) {}, 5000, 0, 1, 0, {4, 6, 8, 10}},
        {"wide column", [](TxTable& t) { t.SetColWidth(1, 6000); }, 5000, -1, -1, 0, {1, 2, 6, 10}},
    };
    TxTestDocument doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TxTable t(&doc, 0, String("Tabelle1"));
        c.prepare(t);
        // The page height has no bearing on the columns compared here. A repeat range of -1, -1
        // means that nothing is repeated.
        t.UpdatePageBreaks(c.width, 100000, c.repStart, c.repEnd, -1, -1, c.startCol, 0);
        std::vector<uint16_t> breaks = ColBreaks(t);
        // Cuts the list to the expected length, as the table goes on to column 255. Taking the
        // smaller size avoids padding a short list with zeros, so too few breaks still fail the
        // comparison.
        breaks.resize(std::min(breaks.size(), c.first.size()));
        EXPECT_EQ(breaks, c.first);
    }
}

TEST(TxTablePageBreaks, RowsToTheLastRow) {
    TxTestDocument doc;
    TxTable t(&doc, 0, String("Tabelle1"));
    // Row 8191 wouldn't start a page by itself, since breaks fall on multiples of 10. The manual
    // break there checks that the last row is still handled.
    t.SetRowFlags(8191, CR_MANUALBREAK);
    // 10 rows of 256 per page.
    t.UpdatePageBreaks(100000, 2560, -1, -1, -1, -1, 0, 0);
    for (uint16_t r = 0; r <= 8191; ++r) {
        // Ten rows fill 2560 exactly and still fit, so the break comes at row 10 and not at 9. Row
        // 0 starts the first page without one.
        bool expect = (r % 10 == 0 && r > 0) || r == 8191;
        ASSERT_EQ((t.GetRowFlags(r) & CR_PAGEBREAK) != 0, expect) << r;
    }
}

// --- Outline kept in step

std::string Groups(const TxOutlineArray& a) {
    // Writes a group as level:start-end, with an h at the end when it is hidden, and puts a space
    // between groups.
    std::string s;
    for (uint16_t l = 0; l < a.GetDepth(); ++l)
        for (uint16_t i = 0; i < a.GetCount(l); ++i) {
            const TxOutlineEntry* e = a.GetEntry(l, i);
            s += (s.empty() ? "" : " ") + std::to_string(l) + ":" + std::to_string(e->GetStart()) + "-" +
                 std::to_string(e->GetEnd()) + (e->IsHidden() ? "h" : "");
        }
    return s;
}

// Inserting or deleting whole rows or columns shifts the groups behind them, while an insertion
// across part of the width or height leaves them in place. The changed flag reports that a group
// lost some of its own rows, not that it moved.
TEST_F(TableTest, OutlineFollowsInsertedAndDeletedRowsAndColumns) {
    TxOutlineTable* o = table->MakeOutlineTable();
    ASSERT_NE(o, nullptr);
    // A second call returns the outline that is already there, so the pointer held in o stays
    // good.
    EXPECT_EQ(table->MakeOutlineTable(), o);
    bool depth = false;
    ASSERT_TRUE(o->GetRowArray().Insert(10, 19, depth));
    ASSERT_TRUE(o->GetColArray().Insert(3, 5, depth));

    table->InsertRow(0, 255, 5, 2);
    EXPECT_EQ(Groups(o->GetRowArray()), "0:12-21");
    // A partial insertion leaves the outline alone.
    table->InsertRow(0, 10, 0, 3);
    EXPECT_EQ(Groups(o->GetRowArray()), "0:12-21");
    bool changed = false;
    table->DeleteRow(0, 255, 0, 2, &changed);
    EXPECT_EQ(Groups(o->GetRowArray()), "0:10-19");
    EXPECT_FALSE(changed);
    // Deletes rows 8 to 12. Two lie before the group 10-19 and three inside it, so it starts at 8
    // and shrinks from ten rows to seven: 8-14.
    table->DeleteRow(0, 255, 8, 5, &changed);
    EXPECT_EQ(Groups(o->GetRowArray()), "0:8-14");
    EXPECT_TRUE(changed);

    table->InsertCol(0, 0, 8191, 1);
    EXPECT_EQ(Groups(o->GetColArray()), "0:4-6");
    table->InsertCol(0, 0, 100, 1);
    EXPECT_EQ(Groups(o->GetColArray()), "0:4-6");
    // Reset because the deletion of rows above left it true.
    changed = false;
    table->DeleteCol(0, 8191, 0, 2, &changed);
    EXPECT_EQ(Groups(o->GetColArray()), "0:2-4");
    EXPECT_FALSE(changed);
}

// The row group ends at 8190 and the column group at 254, one before the last index. One inserted
// row or column still fits, two would push the end off the table.
TEST_F(TableTest, OutlineRefusesInsertionPushingAGroupPastTheEnd) {
    bool depth = false;
    ASSERT_TRUE(table->MakeOutlineTable()->GetRowArray().Insert(8000, 8190, depth));
    ASSERT_TRUE(table->GetOutlineTable()->GetColArray().Insert(250, 254, depth));
    EXPECT_TRUE(table->TestInsertRow(0, 255, 1));
    EXPECT_FALSE(table->TestInsertRow(0, 255, 2));
    EXPECT_TRUE(table->TestInsertRow(0, 254, 2));  // not all columns: no outline test
    EXPECT_TRUE(table->TestInsertCol(0, 8191, 1));
    EXPECT_FALSE(table->TestInsertCol(0, 8191, 2));
    EXPECT_TRUE(table->TestInsertCol(0, 8190, 2));
}

// The update answers whether a group's hidden state changed. Hiding columns 3 to 5 hides the
// group, showing column 4 alone isn't enough to open it again, and showing all three is. The
// columns are switched first, then the outline is told.
TEST_F(TableTest, OutlineFollowsShownAndHiddenColumns) {
    EXPECT_FALSE(table->UpdateOutlineCol(3, 5, false));  // no outline
    bool depth = false;
    ASSERT_TRUE(table->MakeOutlineTable()->GetColArray().Insert(3, 5, depth));
    for (uint16_t c = 3; c <= 5; ++c) table->ShowColumn(c, false);
    EXPECT_TRUE(table->UpdateOutlineCol(3, 5, false));
    EXPECT_EQ(Groups(table->GetOutlineTable()->GetColArray()), "0:3-5h");
    table->ShowColumn(4, true);
    EXPECT_FALSE(table->UpdateOutlineCol(4, 4, true));
    EXPECT_EQ(Groups(table->GetOutlineTable()->GetColArray()), "0:3-5h");
    table->ShowColumn(3, true);
    table->ShowColumn(5, true);
    EXPECT_TRUE(table->UpdateOutlineCol(3, 5, true));
    EXPECT_EQ(Groups(table->GetOutlineTable()->GetColArray()), "0:3-5");

    ASSERT_TRUE(table->GetOutlineTable()->GetRowArray().Insert(100, 101, depth));
    table->ShowRow(100, false);
    table->ShowRow(101, false);
    EXPECT_TRUE(table->UpdateOutlineRow(100, 101, false));
    EXPECT_EQ(Groups(table->GetOutlineTable()->GetRowArray()), "0:100-101h");
}

// The result says whether the depth differs from before, and having no outline counts as depth 0.
// Replacing none with an empty one therefore answers false, although an outline table is present
// afterwards. Going to one level and back to none answers true both times.
TEST_F(TableTest, SetOutlineTableAnswersDepthChange) {
    TxOutlineTable empty;
    EXPECT_FALSE(table->SetOutlineTable(nullptr));
    EXPECT_FALSE(table->SetOutlineTable(&empty));
    ASSERT_NE(table->GetOutlineTable(), nullptr);
    EXPECT_FALSE(table->SetOutlineTable(nullptr));
    EXPECT_EQ(table->GetOutlineTable(), nullptr);

    TxOutlineTable one;
    bool depth = false;
    ASSERT_TRUE(one.GetRowArray().Insert(1, 4, depth));
    EXPECT_TRUE(table->SetOutlineTable(&one));
    EXPECT_EQ(Groups(table->GetOutlineTable()->GetRowArray()), "0:1-4");
    EXPECT_FALSE(table->SetOutlineTable(&one));
    EXPECT_TRUE(table->SetOutlineTable(&empty));
}

// --- Marks

TEST_F(TableTest, WholeColumnAndRowMarksSetTheFlags) {
    // The columns are given in reverse, 3 before 2. The marked flag goes to a column when all its
    // rows are marked, so row 0, marked in two columns, gets none.
    table->SetMarkArea(3, 0, 2, 8191, true);
    EXPECT_EQ(table->GetColFlags(2), CR_MARKED);
    EXPECT_EQ(table->GetColFlags(3), CR_MARKED);
    EXPECT_EQ(table->GetColFlags(4), 0);
    EXPECT_EQ(table->GetRowFlags(0), 0);
    EXPECT_TRUE(table->IsAreaMarked(2, 100, 3, 200));
    table->SetMarkArea(0, 7, 255, 8, true);
    EXPECT_EQ(table->GetRowFlags(7), CR_MARKED);
    EXPECT_EQ(table->GetRowFlags(8), CR_MARKED);

    std::vector<TxMarkRange> ranges;
    // Rows 7 and 8 are marked across the table, so every column holds a mark and there is one
    // range, 0 to 255. Columns 2 and 3 do the same for the rows.
    EXPECT_EQ(table->GetMarkedColumnRanges(ranges), 1);
    EXPECT_EQ(ranges, std::vector<TxMarkRange>({{0, 255}}));
    EXPECT_EQ(table->GetMarkedRowRanges(ranges), 1);
    EXPECT_EQ(ranges, std::vector<TxMarkRange>({{0, 8191}}));

    TxTable other(&doc, 1, String("Tabelle2"));
    table->CopyMarksTo(other);
    EXPECT_TRUE(other.IsAreaMarked(2, 0, 3, 8191));
    EXPECT_TRUE(other.IsAreaMarked(0, 7, 255, 8));

    table->SetMarkArea(2, 0, 2, 8191, false);
    EXPECT_EQ(table->GetColFlags(2), 0);
    table->ResetMark();
    EXPECT_EQ(table->GetColFlags(3), 0);
    EXPECT_EQ(table->GetRowFlags(7), 0);
    EXPECT_FALSE(table->IsAreaMarked(3, 0, 3, 0));
    EXPECT_EQ(table->GetMarkedColumnRanges(ranges), 0);
}

TEST_F(TableTest, MarkedRangesAndSplitRuns) {
    table->SetMarkArea(1, 10, 2, 20, true);
    table->SetMarkArea(5, 22, 5, 30, true);
    // Unmarks a single cell inside the first block. Row 15 is still marked in column 1, so the row
    // range 10-20 stays in one piece, whereas row 21 has no mark and separates the two ranges.
    table->SetMarkArea(2, 15, 2, 15, false);
    std::vector<TxMarkRange> ranges;
    EXPECT_EQ(table->GetMarkedColumnRanges(ranges), 2);
    EXPECT_EQ(ranges, std::vector<TxMarkRange>({{1, 2}, {5, 5}}));
    EXPECT_EQ(table->GetMarkedRowRanges(ranges), 2);
    EXPECT_EQ(ranges, std::vector<TxMarkRange>({{10, 20}, {22, 30}}));
    EXPECT_TRUE(table->IsAreaMarked(1, 10, 1, 20));
    // Every cell has to be marked for a true answer, and the hole at column 2, row 15 breaks that.
    // The next line expects false for a column past the end.
    EXPECT_FALSE(table->IsAreaMarked(1, 10, 2, 20));
    EXPECT_FALSE(table->IsAreaMarked(1, 10, 256, 20));
    EXPECT_EQ(table->GetColFlags(1), 0);  // not the whole column
}

// The number has to reach the columns and their attribute runs too. Inserting a table at or before
// this one's number raises it, so 7 becomes 8, and inserting at 9 doesn't matter. Deleting an
// earlier table lowers it; deleting number 8 itself leaves it unchanged.
TEST_F(TableTest, TableNumberReachesTheColumns) {
    table->SetTableNumber(7);
    EXPECT_EQ(table->GetTableNumber(), 7);
    EXPECT_EQ(table->GetColumn(0)->GetTab(), 7);
    EXPECT_EQ(table->GetColumn(255)->GetTab(), 7);
    table->UpdateInsertTab(7);
    EXPECT_EQ(table->GetTableNumber(), 8);
    EXPECT_EQ(table->GetColumn(100)->GetTab(), 8);
    table->UpdateInsertTab(9);
    EXPECT_EQ(table->GetTableNumber(), 8);
    table->UpdateDeleteTab(8);
    EXPECT_EQ(table->GetTableNumber(), 8);
    table->UpdateDeleteTab(3);
    EXPECT_EQ(table->GetTableNumber(), 7);
    EXPECT_EQ(table->GetColumn(100)->GetTab(), 7);
    EXPECT_EQ(table->GetColumn(100)->GetAttrRuns()->GetTab(), 7);
}

}  // namespace
