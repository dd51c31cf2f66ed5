// The values the subtotal rows compute: an outer total skips the inner
// totals inside its range, and rows hidden by a filter do not count.
#include <gtest/gtest.h>

#include "core/TxDocument.h"
#include "core/TxParams.h"
#include "core/TxTable.h"
#include "formula/TxFormulaEngine.h"

namespace {

TEST(TxSubTotalValues, NestedTotalsSkipInnerTotalsAndFilteredRows) {
    TxInstallFormulaEngine();
    TxDocument doc;
    doc.MakeTable(0);
    const char* data[][3] = {{"K1", "K2", "Val"}, {"X", "a", "1"}, {"X", "a", "2"},
                             {"X", "b", "3"},     {"Y", "c", "4"}, {"Y", "c", "8"}};
    for (uint16_t r = 0; r < 6; ++r)
        for (uint16_t c = 0; c < 3; ++c) doc.SetString(c, r, 0, String(data[r][c]));
    // The second Y row is filtered out.
    doc.GetTable(0)->SetRowFiltered(5, false);

    TxSubTotalParams p;
    p.nCol1 = 0, p.nRow1 = 0, p.nCol2 = 2, p.nRow2 = 5;
    const uint16_t cols[] = {2}, funcs[] = {TX_SUBTOTAL_SUM};
    for (uint16_t g = 0; g < 2; ++g) {
        p.bGroupActive[g] = true;
        p.nField[g] = g;
        p.SetGroupColumns(uint16_t(g + 1), cols, funcs, 1);
    }
    ASSERT_TRUE(doc.DoSubTotals(0, p));
    ASSERT_EQ(p.nRow2, 11);

    struct Case {
        uint16_t row;
        const char* label;
        double value;
    } cases[] = {
        {3, "a Summe", 3}, {5, "b Summe", 3},  {6, "X Summe", 6},
        {9, "c Summe", 4}, {10, "Y Summe", 4}, {11, "Gesamtergebnis", 10},
    };
    for (const Case& c : cases) {
        String label;
        doc.GetString(c.row == 6 || c.row >= 10 ? 0 : 1, c.row, 0, label);
        EXPECT_STREQ(label.GetStr(), c.label) << "row " << c.row;
        EXPECT_EQ(doc.GetValue(2, c.row, 0), c.value) << c.label;
    }
}

}  // namespace
