// The per-sheet buffers of the Excel import: outline groups from levels, the
// growth of the format-run columns, sizes applied at the flush. Expected
// values are worked out by hand from the level and row lists.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxDocument.h"
#include "core/TxOutline.h"
#include "core/TxTable.h"
#include "filters/excel/TxExcelXfTable.h"
#include "filters/excel/TxSheetGeometry.h"

namespace {

// The groups of an outline array as "level:start-end" in level order.
std::string Groups(const TxOutlineArray& a) {
    // Levels are printed from 1 although the array counts them from 0, and the outer level comes
    // first, so one group at rows 1 to 4 with an inner one at 3 to 4 gives "1:1-4 2:3-4". An array
    // without groups gives an empty string.
    std::string s;
    for (uint16_t level = 0; level < a.GetDepth(); ++level)
        for (uint16_t i = 0; i < a.GetCount(level); ++i) {
            const TxOutlineEntry* e = a.GetEntry(level, i);
            if (!s.empty()) s += " ";
            s += std::to_string(level + 1) + ":" + std::to_string(e->GetStart()) + "-" + std::to_string(e->GetEnd());
        }
    return s;
}

// A row of level 2 also belongs to the level 1 group around it. In 0, 1, 1, 2, 2, 0 the level 1
// group therefore runs on from index 1 to 4, while the level 2 group covers only 3 and 4.
TEST(TxSheetGeometryTest, OutlineGroupsFromLevels) {
    struct Case {
        const char* name;
        std::vector<uint8_t> levels;  // from index 0
        const char* groups;
    } cases[] = {
        {"nested groups", {0, 1, 1, 2, 2, 0}, "1:1-4 2:3-4"},
        {"two groups side by side", {1, 1, 0, 1}, "1:0-1 1:3-3"},
        {"groups still open at the end are closed", {0, 1, 2, 2}, "1:1-3 2:2-3"},
        {"a jump by two levels opens both", {0, 2, 0}, "1:1-1 2:1-1"},
        {"no levels", {0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TxOutlineBuffer buffer(8192);
        for (size_t i = 0; i < c.levels.size(); ++i) buffer.SetLevel(uint16_t(i), c.levels[i], false);
        TxOutlineArray array;
        buffer.Flush(array);
        EXPECT_EQ(Groups(array), c.groups);
        // The second flush goes into a fresh array, so a group found there could only come from
        // levels left in the buffer.
        TxOutlineArray again;
        buffer.Flush(again);
        EXPECT_EQ(Groups(again), "") << "the flush clears the buffer";
    }
}

TEST(TxSheetGeometryTest, ColumnRangeLevels) {
    TxOutlineBuffer buffer(256);
    buffer.SetLevels(2, 4, 1, false);
    buffer.SetLevels(9, 3, 1, false);  // first > last: nothing
    // The buffer has 256 places, so the range 250 to 300 is cut to end at 255.
    buffer.SetLevels(250, 300, 1, false);
    TxOutlineArray array;
    buffer.Flush(array);
    EXPECT_EQ(Groups(array), "1:2-4 1:250-255");
}

// The cases share column 0 and depend on their order, because each starts from the capacity the
// one before it left. Row 600 does not fit into twice 256, so the size follows the row instead:
// 600 + 6 = 606.
TEST(TxSheetGeometryTest, FormatRunColumnsGrow) {
    TxDocument doc;
    doc.MakeTable(0);
    TxExcelFontList fonts;
    TxExcelPalette palette;
    TxExcelXfTable xfs(doc, fonts, palette);
    struct Case {
        const char* name;
        uint16_t row;
        uint32_t capacity;
    } cases[] = {
        {"first use", 0, 128},
        {"row 127 fits", 127, 128},
        {"row 128 doubles", 128, 256},
        {"row 600: row + 6, even", 600, 606},
        {"row 7371 and more: all rows", 7371, 8192},
        {"row 8191", 8191, 8192},
    };
    TxXfRuns runs(doc, xfs);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runs.Set(0, c.row, 15);
        EXPECT_EQ(runs.GetCapacity(0), c.capacity);
    }
    runs.Set(0, 8192, 15);  // past the last row: ignored
    EXPECT_EQ(runs.GetCapacity(0), 8192u);
    EXPECT_EQ(runs.GetCapacity(1), 0u) << "no array for a column without formats";
    // A first use far down goes straight to all rows, without passing through 128.
    runs.Set(1, 8000, 15);
    EXPECT_EQ(runs.GetCapacity(1), 8192u);
}

TEST(TxSheetGeometryTest, FlushAppliesSizesToUsedColumnsAndRows) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.MakeTable(1);
    // The 1138 comes back below as the width of column 0, which has a marked cell but no width of
    // its own.
    TxSheetGeometry g(doc, 1138, 256);
    g.Reset(1);
    g.SetColWidths(2, 3, 2000);
    g.HideCol(4);
    g.MarkCell(0, 7);
    g.SetRowHeight(9, 400);
    g.HideRow(10);
    // The default is set after the height of row 9 and must not replace it: row 9 keeps 400, while
    // row 7, only marked as used, gets 300.
    g.SetDefaultRowHeight(300);
    g.Flush();
    EXPECT_EQ(doc.GetColWidth(2, 1), 2000);
    EXPECT_EQ(doc.GetColWidth(3, 1), 2000);
    EXPECT_EQ(doc.GetColFlags(4, 1) & CR_HIDDEN, CR_HIDDEN);
    EXPECT_EQ(doc.GetColWidth(0, 1), 1138);
    EXPECT_EQ(doc.GetRowHeight(7, 1), 300);
    EXPECT_EQ(doc.GetRowHeight(9, 1), 400);
    EXPECT_EQ(doc.GetRowFlags(10, 1) & CR_HIDDEN, CR_HIDDEN);
    EXPECT_EQ(doc.GetColFlags(4, 0) & CR_HIDDEN, 0) << "only the sheet's table";
}

}  // namespace
