// Consolidation by position and by labels, every function code, and the link
// mode that inserts rows of references.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxOutline.h"
#include "core/TxParams.h"
#include "core/TxTable.h"
#include "data/TxConsolidateData.h"

namespace {

using Values = std::vector<std::vector<double>>;
constexpr double kEmpty = -99999;  // no cell

class TxConsolidateTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.MakeTable(0);
        doc.InsertTable(TXTAB_APPEND, String("Tabelle2"));
        doc.InsertTable(TXTAB_APPEND, String("Tabelle3"));
    }
    void PutValues(uint16_t col, uint16_t row, uint16_t tab, const Values& v) {
        for (size_t r = 0; r < v.size(); ++r)
            for (size_t c = 0; c < v[r].size(); ++c)
                if (v[r][c] != kEmpty) doc.SetValue(uint16_t(col + c), uint16_t(row + r), tab, v[r][c]);
    }
    void PutTexts(uint16_t col, uint16_t row, uint16_t tab, const std::vector<std::vector<const char*>>& t) {
        for (size_t r = 0; r < t.size(); ++r)
            for (size_t c = 0; c < t[r].size(); ++c)
                if (*t[r][c]) doc.SetString(uint16_t(col + c), uint16_t(row + r), tab, String(t[r][c]));
    }
    void ExpectValues(uint16_t col, uint16_t row, uint16_t tab, const Values& v, const char* name) {
        for (size_t r = 0; r < v.size(); ++r)
            for (size_t c = 0; c < v[r].size(); ++c) {
                const uint16_t dc = uint16_t(col + c), dr = uint16_t(row + r);
                if (v[r][c] == kEmpty) {
                    EXPECT_EQ(doc.GetCellType(dc, dr, tab), CELLTYPE_NONE) << name << " " << c << "," << r;
                } else {
                    EXPECT_TRUE(doc.HasValueData(dc, dr, tab)) << name << " " << c << "," << r;
                    EXPECT_DOUBLE_EQ(doc.GetValue(dc, dr, tab), v[r][c]) << name << " " << c << "," << r;
                }
            }
    }
    std::string Text(uint16_t col, uint16_t row, uint16_t tab) {
        String s;
        doc.GetString(col, row, tab, s);
        return s.GetStr();
    }
    std::string Formula(uint16_t col, uint16_t row, uint16_t tab) {
        String s;
        doc.GetFormula(col, row, tab, s);
        return s.GetStr();
    }
    static TxConsolidateParams Params(uint16_t function, std::vector<TxArea> areas, bool top = false, bool left = false,
                                      bool link = false) {
        TxConsolidateParams p;
        p.nCol = 0;
        p.nRow = 0;
        p.nTab = 2;
        p.eFunction = function;
        p.bByCol = top;
        p.bByRow = left;
        p.bReferenceData = link;
        p.SetAreas(areas);
        return p;
    }
    TxDocument doc;
};

// Two areas of different sizes by position: the larger width and height;
// cells present in one area only take that area's values. Expected sums and
// counts: ssconvert, recomputing =SUM and =COUNT over the same cells.
TEST_F(TxConsolidateTest, ByPosition) {
    PutValues(0, 0, 0, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    PutValues(0, 0, 1, {{10, 20}, {30, 40}, {50, 60}, {70, 80}});
    const std::vector<TxArea> areas = {TxArea(0, 0, 0, 2, 2), TxArea(1, 1, 3, 0, 0)};  // corners in any order
    struct Case {
        const char* name;
        uint16_t function;
        Values expected;
    };
    const Case cases[] = {
        {"Sum", TX_SUBTOTAL_SUM, {{11, 22, 3}, {34, 45, 6}, {57, 68, 9}, {70, 80, kEmpty}}},
        {"Count", TX_SUBTOTAL_COUNT, {{2, 2, 1}, {2, 2, 1}, {2, 2, 1}, {1, 1, kEmpty}}},
        {"CountA", TX_SUBTOTAL_COUNTA, {{2, 2, 1}, {2, 2, 1}, {2, 2, 1}, {1, 1, kEmpty}}},
        // By hand.
        {"Max", TX_SUBTOTAL_MAX, {{10, 20, 3}, {30, 40, 6}, {50, 60, 9}, {70, 80, kEmpty}}},
        {"Min", TX_SUBTOTAL_MIN, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {70, 80, kEmpty}}},
        {"Product", TX_SUBTOTAL_PRODUCT, {{10, 40, 3}, {120, 200, 6}, {350, 480, 9}, {70, 80, kEmpty}}},
        {"Average", TX_SUBTOTAL_AVERAGE, {{5.5, 11, 3}, {17, 22.5, 6}, {28.5, 34, 9}, {70, 80, kEmpty}}},
    };
    for (const Case& c : cases) {
        doc.DeleteAreaTab(0, 0, 10, 10, 2, 0x3F);
        ASSERT_EQ(TxConsolidate(doc, Params(c.function, areas)), TX_CONSOLIDATE_OK) << c.name;
        ExpectValues(0, 0, 2, c.expected, c.name);
    }
}

// Average over 2, 4 (first area) and 6 (second area), and the deviations and
// variances, which are computed (python3 numpy: std and var, ddof 1 and 0).
// With a single number the sample forms have no value: the error text.
TEST_F(TxConsolidateTest, AverageDeviationsAndVariances) {
    PutValues(0, 0, 0, {{2}, {4}});
    PutValues(0, 0, 1, {{kEmpty}, {kEmpty}, {6}});
    PutValues(5, 0, 1, {{7}});
    const std::vector<TxArea> areas = {TxArea(0, 0, 0, 0, 1), TxArea(1, 0, 0, 0, 2)};
    struct Case {
        const char* name;
        uint16_t function;
        double value;  // the single result cell over 2, 4, 6 (rows 0..2 by position: one column)
    };
    // By position rows differ; consolidate all three into one cell through
    // three one-cell areas instead.
    const std::vector<TxArea> one = {TxArea(0, 0, 0, 0, 0), TxArea(0, 0, 1, 0, 1), TxArea(1, 0, 2, 0, 2)};
    const Case cases[] = {
        {"Average", TX_SUBTOTAL_AVERAGE, 4.0},
        {"StdDev", TX_SUBTOTAL_STDDEV, 2.0},
        {"StdDevP", TX_SUBTOTAL_STDDEVP, 1.632993161855452},
        {"Var", TX_SUBTOTAL_VAR, 4.0},
        {"VarP", TX_SUBTOTAL_VARP, 2.6666666666666665},
        {"Product", TX_SUBTOTAL_PRODUCT, 48.0},
    };
    for (const Case& c : cases) {
        doc.DeleteAreaTab(0, 0, 10, 10, 2, 0x3F);
        ASSERT_EQ(TxConsolidate(doc, Params(c.function, one)), TX_CONSOLIDATE_OK) << c.name;
        EXPECT_DOUBLE_EQ(doc.GetValue(0, 0, 2), c.value) << c.name;
        EXPECT_EQ(doc.GetCellType(0, 1, 2), CELLTYPE_NONE) << c.name;
    }
    doc.DeleteAreaTab(0, 0, 10, 10, 2, 0x3F);
    ASSERT_EQ(TxConsolidate(doc, Params(TX_SUBTOTAL_STDDEV, {TxArea(1, 5, 0, 5, 0)})), TX_CONSOLIDATE_OK);
    EXPECT_EQ(Text(0, 0, 2), "#WERT!");
    (void)areas;
}

// Labels in the top row and left column, in different orders in the two
// areas; an empty label is ignored. Expected: ssconvert over the same cells
// (=SUM, =COUNT, =AVERAGE).
TEST_F(TxConsolidateTest, ByLabels) {
    PutTexts(4, 0, 0, {{"Ware", "Jan", "Feb", ""}, {"Apfel"}, {"Birne"}});
    PutValues(5, 1, 0, {{1, 2, 99}, {3, 4, 99}});
    PutTexts(4, 0, 1, {{"Ware", "Feb", "M\xE4r"}, {"Birne"}, {"Kiwi"}, {"Apfel"}});
    PutValues(5, 1, 1, {{10, 100}, {20, 200}, {30, 300}});
    const std::vector<TxArea> areas = {TxArea(0, 4, 0, 7, 2), TxArea(1, 4, 0, 6, 3)};

    ASSERT_EQ(TxConsolidate(doc, Params(TX_SUBTOTAL_SUM, areas, true, true)), TX_CONSOLIDATE_OK);
    EXPECT_EQ(Text(0, 0, 2), "Ware");  // the same corner text in both areas
    EXPECT_EQ(Text(1, 0, 2), "Jan");
    EXPECT_EQ(Text(2, 0, 2), "Feb");
    EXPECT_EQ(Text(3, 0, 2), "M\xE4r");
    EXPECT_EQ(Text(0, 1, 2), "Apfel");
    EXPECT_EQ(Text(0, 2, 2), "Birne");
    EXPECT_EQ(Text(0, 3, 2), "Kiwi");
    ExpectValues(1, 1, 2, {{1, 32, 300, kEmpty}, {3, 14, 100, kEmpty}, {kEmpty, 20, 200, kEmpty}}, "Sum");

    doc.DeleteAreaTab(0, 0, 10, 10, 2, 0x3F);
    ASSERT_EQ(TxConsolidate(doc, Params(TX_SUBTOTAL_COUNT, areas, true, true)), TX_CONSOLIDATE_OK);
    ExpectValues(1, 1, 2, {{1, 2, 1}, {1, 2, 1}, {kEmpty, 1, 1}}, "Count");
    doc.DeleteAreaTab(0, 0, 10, 10, 2, 0x3F);
    ASSERT_EQ(TxConsolidate(doc, Params(TX_SUBTOTAL_AVERAGE, areas, true, true)), TX_CONSOLIDATE_OK);
    EXPECT_DOUBLE_EQ(doc.GetValue(2, 1, 2), 16);

    // Different corner texts leave the corner empty.
    doc.SetString(4, 0, 1, String("Artikel"));
    doc.DeleteAreaTab(0, 0, 10, 10, 2, 0x3F);
    ASSERT_EQ(TxConsolidate(doc, Params(TX_SUBTOTAL_SUM, areas, true, true)), TX_CONSOLIDATE_OK);
    EXPECT_EQ(doc.GetCellType(0, 0, 2), CELLTYPE_NONE);

    // Top-row labels only: the rows by position.
    doc.DeleteAreaTab(0, 0, 10, 10, 2, 0x3F);
    ASSERT_EQ(TxConsolidate(doc, Params(TX_SUBTOTAL_SUM, {TxArea(0, 5, 0, 6, 2), TxArea(1, 5, 0, 5, 3)}, true)),
              TX_CONSOLIDATE_OK);
    EXPECT_EQ(Text(0, 0, 2), "Jan");
    EXPECT_EQ(Text(1, 0, 2), "Feb");
    ExpectValues(0, 1, 2, {{1, 12}, {3, 24}, {kEmpty, 30}}, "TopOnly");
}

// Link mode: one hidden, grouped row per source cell with a reference, then
// the summary formula; the values follow after a recalculation.
TEST_F(TxConsolidateTest, LinkRowsOfReferences) {
    PutValues(0, 0, 0, {{1, 2}, {3, 4}});
    PutValues(0, 0, 1, {{10, 20}});
    ASSERT_EQ(
        TxConsolidate(doc, Params(TX_SUBTOTAL_SUM, {TxArea(0, 0, 0, 1, 1), TxArea(1, 0, 0, 1, 0)}, false, false, true)),
        TX_CONSOLIDATE_OK);
    EXPECT_EQ(Formula(0, 0, 2), "=$Tabelle1.$A$1");
    EXPECT_EQ(Formula(0, 1, 2), "=$Tabelle2.$A$1");
    EXPECT_EQ(Formula(1, 1, 2), "=$Tabelle2.$B$1");
    EXPECT_EQ(Formula(0, 2, 2), "=SUMME(A1:A2)");
    EXPECT_EQ(Formula(0, 3, 2), "=$Tabelle1.$A$2");
    EXPECT_EQ(Formula(1, 4, 2), "=SUMME(B4:B4)");
    doc.CalcAll();
    ExpectValues(0, 2, 2, {{11, 22}}, "FirstResult");
    ExpectValues(0, 4, 2, {{3, 4}}, "SecondResult");
    const TxTable* table = doc.GetTable(2);
    for (uint16_t r : {0, 1, 3}) EXPECT_TRUE(table->IsRowHidden(r)) << r;
    for (uint16_t r : {2, 4}) EXPECT_FALSE(table->IsRowHidden(r)) << r;
    const TxOutlineTable* outline = doc.GetOutlineTable(2);
    ASSERT_NE(outline, nullptr);
    uint16_t level = 0, index = 0;
    EXPECT_TRUE(outline->GetRowArray().FindEntry(1, level, index));
    EXPECT_FALSE(outline->GetRowArray().FindEntry(2, level, index));
}

// Row labels in link mode name the area on each area's first detail row;
// sources on the destination table below the result follow the inserted rows.
TEST_F(TxConsolidateTest, LinkLabelsAndSourcesOnTheDestinationTable) {
    PutTexts(0, 20, 2, {{"A"}, {"B"}});
    PutValues(1, 20, 2, {{5}, {6}});
    PutTexts(0, 0, 0, {{"B"}, {"A"}});
    PutValues(1, 0, 0, {{1}, {2}});
    ASSERT_EQ(TxConsolidate(
                  doc, Params(TX_SUBTOTAL_SUM, {TxArea(2, 0, 20, 1, 21), TxArea(0, 0, 0, 1, 1)}, false, true, true)),
              TX_CONSOLIDATE_OK);
    // Row "A": 5 (this table, row 21 before the two insertions of two rows
    // each above it, so row 25 now) and 2.
    EXPECT_EQ(Formula(1, 0, 2), "=$B$25");
    EXPECT_EQ(Formula(1, 1, 2), "=$Tabelle1.$B$2");
    EXPECT_EQ(Text(0, 2, 2), "A");
    EXPECT_EQ(Text(0, 0, 2).substr(0, 4), "A / ");
    EXPECT_EQ(Text(0, 1, 2).substr(0, 4), "A / ");
    doc.CalcAll();
    EXPECT_DOUBLE_EQ(doc.GetValue(1, 2, 2), 7);
    EXPECT_DOUBLE_EQ(doc.GetValue(1, 5, 2), 7);   // "B": 6 + 1
    EXPECT_DOUBLE_EQ(doc.GetValue(1, 24, 2), 5);  // the sources themselves, moved down
    EXPECT_DOUBLE_EQ(doc.GetValue(1, 25, 2), 6);
}

// A full destination table: the insertion is refused and nothing is
// overwritten.
TEST_F(TxConsolidateTest, LinkStopsWhenTheTableIsFull) {
    PutValues(0, 0, 0, {{1}});
    doc.SetValue(3, TX_MAXROW, 2, 42);
    doc.SetValue(0, 0, 2, 7);
    EXPECT_EQ(TxConsolidate(doc, Params(TX_SUBTOTAL_SUM, {TxArea(0, 0, 0, 0, 0)}, false, false, true)),
              TX_CONSOLIDATE_TABLE_FULL);
    EXPECT_EQ(doc.GetValue(0, 0, 2), 7);
    EXPECT_EQ(doc.GetValue(3, TX_MAXROW, 2), 42);
}

TEST_F(TxConsolidateTest, ResultPastTheTableIsRefused) {
    PutValues(0, 0, 0, {{1, 2, 3}});
    TxConsolidateParams p = Params(TX_SUBTOTAL_SUM, {TxArea(0, 0, 0, 2, 0)});
    p.nCol = 254;
    EXPECT_EQ(TxConsolidate(doc, p), TX_CONSOLIDATE_TOO_LARGE);
    EXPECT_EQ(doc.GetCellType(254, 0, 2), CELLTYPE_NONE);
    p.nCol = 253;
    EXPECT_EQ(TxConsolidate(doc, p), TX_CONSOLIDATE_OK);
    EXPECT_EQ(doc.GetValue(255, 0, 2), 3);
}

}  // namespace

namespace {

// Rows: (name, change, areas after). The change is that of
// TxDocument::UpdateReference for cells inserted or deleted; by hand.
TEST(TxConsolidateReference, AreasFollowInsertedAndDeletedCells) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.InsertTable(TXTAB_APPEND, String("Tabelle2"));
    struct Case {
        const char* name;
        uint16_t col1, row1, tab1, col2, row2, tab2;
        int16_t dx, dy;
        std::vector<TxArea> after;
        uint16_t destRow;
    };
    const std::vector<TxArea> before = {TxArea(0, 1, 2, 3, 5), TxArea(1, 1, 2, 3, 5)};
    const Case cases[] = {
        {"RowsInsertedAbove", 0, 0, 0, TX_MAXCOL, TX_MAXROW, 0, 0, 2, {TxArea(0, 1, 4, 3, 7), before[1]}, 12},
        {"RowsDeletedInside", 0, 5, 0, TX_MAXCOL, TX_MAXROW, 0, 0, -2, {TxArea(0, 1, 2, 3, 3), before[1]}, 8},
        {"AllRowsDeleted", 0, 6, 0, TX_MAXCOL, TX_MAXROW, 0, 0, -4, {before[1]}, 6},
        {"ColumnInserted", 2, 0, 1, TX_MAXCOL, TX_MAXROW, 1, 1, 0, {before[0], TxArea(1, 1, 2, 4, 5)}, 10},
    };
    for (const Case& c : cases) {
        TxConsolidateParams p;
        p.SetAreas(before);
        p.nCol = 0;
        p.nRow = 10;
        p.nTab = 0;
        TxUpdateConsolidateReference(p, &doc, 0, c.col1, c.row1, c.tab1, c.col2, c.row2, c.tab2, c.dx, c.dy, 0);
        EXPECT_EQ(p.GetAreas(), c.after) << c.name;
        EXPECT_EQ(p.nRow, c.destRow) << c.name;
    }
}

}  // namespace
