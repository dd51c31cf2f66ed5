#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TxTableTestUtil.h"
#include "TxTestDocument.h"
#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCellPattern.h"
#include "core/TxFormulaCell.h"
#include "core/TxTable.h"

namespace {

using Cells = std::vector<std::pair<uint16_t, uint16_t>>;  // (col, row)

// The value cells of the table as "col,row=value" in column order.
std::string Dump(const TxTable& t) {
    // A value cell appears as "0,11=10", cut to a whole number. Cells of other types appear by
    // position only, so a leftover formula or text would still make a comparison fail.
    std::string s;
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        TxColumnIterator it(*t.GetColumn(c));
        uint16_t row;
        TxCell* cell;
        while (it.Next(row, cell)) {
            s += (s.empty() ? "" : " ") + std::to_string(c) + "," + std::to_string(row);
            if (cell->GetCellType() == CELLTYPE_VALUE)
                s += "=" + std::to_string(int(static_cast<TxValueCell*>(cell)->GetValue()));
        }
    }
    return s;
}

// Every cell gets value = its row (rowValues) or its column.
void Fill(TxTable& t, const Cells& cells, bool rowValues = true) {
    // The value remembers the starting place: after a row insert, "0,11=10" is the cell that used
    // to be in row 10. Column tests pass false to get the column instead.
    for (auto [c, r] : cells) t.SetValue(c, r, rowValues ? r : c);
}

class CellsTest : public ::testing::Test {
protected:
    // The calls recorded so far are cleared, so a test sees only those it causes. TearDown drops
    // the table while the document and the drawing layer it was given still exist.
    void SetUp() override {
        table = std::make_unique<TxTable>(&doc, 0, String("Tabelle1"), true, true, &draw);
        draw.Clear();
    }
    void TearDown() override { table.reset(); }

    TxTestDocument doc;
    RecordingDrawLayer draw;
    std::unique_ptr<TxTable> table;
};

// Writing outside columns 0 to 255 and rows 0 to 8191 does nothing, and reading there gives zero,
// no type or null.
TEST_F(CellsTest, PutAndReadWithinBounds) {
    struct Case {
        uint16_t col, row;
        bool valid;
    } cases[] = {{0, 0, true}, {255, 8191, true}, {256, 0, false}, {0, 8192, false}, {65535, 65535, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
        table->SetValue(c.col, c.row, 4.5);
        EXPECT_EQ(table->GetValue(c.col, c.row), c.valid ? 4.5 : 0.0);
        EXPECT_EQ(table->GetCellType(c.col, c.row), c.valid ? CELLTYPE_VALUE : CELLTYPE_NONE);
        EXPECT_EQ(table->HasValueData(c.col, c.row), c.valid);
        EXPECT_EQ(table->GetCell(c.col, c.row) != nullptr, c.valid);
        // The table takes the cell also where it cannot store it.
        table->PutCell(c.col, c.row, new TxStringCell(String("Text")));
        EXPECT_EQ(table->HasStringData(c.col, c.row), c.valid);
        // The old text makes sure that a read outside the table empties the String instead of
        // leaving it alone. The note below is filled beforehand for the same reason.
        String text("old");
        table->GetString(c.col, c.row, text);
        EXPECT_EQ(text == "Text", c.valid);
        EXPECT_EQ(text.Len() == 0, !c.valid);
        table->SetNote(c.col, c.row, TxNote(String("Notiz"), String("1.1.1995"), String("Ich")));
        TxNote note(String("x"), String("y"), String("z"));
        EXPECT_EQ(table->GetNote(c.col, c.row, note), c.valid);
        EXPECT_EQ(note.GetText() == "Notiz", c.valid);
        EXPECT_EQ(note.GetAuthor().Len() == 0, !c.valid);
        table->PutCell(c.col, c.row, nullptr);
        EXPECT_EQ(table->GetCellType(c.col, c.row), CELLTYPE_NONE);
        // Starts at 7 so that the call must really write the 0, also outside the table.
        uint16_t code = 7;
        table->GetErrCode(c.col, c.row, code);
        EXPECT_EQ(code, 0);
    }
    EXPECT_EQ(table->GetCellCount(), 0u);
}

// Rows move down only within the given columns, and what passes row 8191 is lost. With 2 rows at
// 10, cell 10 goes to 12, while 8190 and 8191 fall off. A count beyond the end, such as 100 at
// 8190, just clears the rest. A start row of 8192 or a count of 0 changes nothing.
TEST(TxTableRows, InsertAtTheEdges) {
    const Cells start = {{0, 0}, {0, 10}, {0, 8190}, {0, 8191}, {5, 8191}};
    struct Case {
        uint16_t col1, col2, row, count;
        const char* cells;
    } cases[] = {
        {0, 255, 0, 1, "0,1=0 0,11=10 0,8191=8190"},
        {0, 255, 8191, 1, "0,0=0 0,10=10 0,8190=8190"},
        {0, 255, 8190, 100, "0,0=0 0,10=10"},
        {0, 255, 10, 2, "0,0=0 0,12=10"},
        {0, 255, 0, 65535, ""},
        {1, 255, 0, 1, "0,0=0 0,10=10 0,8190=8190 0,8191=8191"},
        {0, 4, 8191, 1, "0,0=0 0,10=10 0,8190=8190 5,8191=8191"},
        {0, 255, 8192, 1, "0,0=0 0,10=10 0,8190=8190 0,8191=8191 5,8191=8191"},
        {0, 255, 5, 0, "0,0=0 0,10=10 0,8190=8190 0,8191=8191 5,8191=8191"},
    };
    TxTestDocument doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col1) + ".." + std::to_string(c.col2) + " at " + std::to_string(c.row) + " x" +
                     std::to_string(c.count));
        TxTable t(&doc, 0, String("Tabelle1"));
        Fill(t, start);
        t.InsertRow(c.col1, c.col2, c.row, c.count);
        EXPECT_EQ(Dump(t), c.cells);
    }
}

// Heights and flags move along only when the insert spans all columns. Hiding a row keeps its
// stored height, so row 12 reports 0 but still stores 500.
TEST(TxTableRows, InsertShiftsHeightsAndClearsFlags) {
    TxTestDocument doc;
    TxTable t(&doc, 0, String("Tabelle1"));
    t.SetRowHeight(10, 500);
    t.SetRowHeight(11, 600);
    t.ShowRow(10, false);
    t.SetRowHeight(8191, 900);
    t.InsertRow(0, 255, 10, 2);
    EXPECT_EQ(t.GetRowHeight(12), 0);  // hidden
    EXPECT_EQ(t.GetStoredRowHeight(12), 500);
    EXPECT_EQ(t.GetRowFlags(12), CR_HIDDEN);
    EXPECT_EQ(t.GetRowHeight(13), 600);
    // The new rows: flags cleared, heights as they were.
    EXPECT_EQ(t.GetRowFlags(10), 0);
    EXPECT_EQ(t.GetRowFlags(11), 0);
    EXPECT_EQ(t.GetRowHeight(10), 500);
    EXPECT_EQ(t.GetRowHeight(11), 600);
    // Row 8189's height moved to 8191; 8191's own fell off.
    EXPECT_EQ(t.GetRowHeight(8191), 256);

    // Not all columns: geometry stays.
    t.InsertRow(0, 254, 0, 5);
    // Had the geometry moved by 5 rows, the hidden flag would now be at row 17.
    EXPECT_EQ(t.GetRowFlags(12), CR_HIDDEN);
}

// The mirror image of the insert: cells inside the deleted rows vanish and those below move up.
// Ten rows from 5 remove cell 10 and bring 8190 to 8180. Too large a count is cut at the last row.
TEST(TxTableRows, DeleteAtTheEdges) {
    const Cells start = {{0, 0}, {0, 10}, {0, 8190}, {0, 8191}};
    struct Case {
        uint16_t col1, col2, row, count;
        const char* cells;
    } cases[] = {
        {0, 255, 0, 1, "0,9=10 0,8189=8190 0,8190=8191"},
        {0, 255, 8191, 1, "0,0=0 0,10=10 0,8190=8190"},
        {0, 255, 8190, 100, "0,0=0 0,10=10"},
        {0, 255, 5, 10, "0,0=0 0,8180=8190 0,8181=8191"},
        {0, 255, 0, 65535, ""},
        {1, 255, 0, 1, "0,0=0 0,10=10 0,8190=8190 0,8191=8191"},
        {0, 255, 8192, 1, "0,0=0 0,10=10 0,8190=8190 0,8191=8191"},
    };
    TxTestDocument doc;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col1) + ".." + std::to_string(c.col2) + " at " + std::to_string(c.row) + " x" +
                     std::to_string(c.count));
        TxTable t(&doc, 0, String("Tabelle1"));
        Fill(t, start);
        t.DeleteRow(c.col1, c.col2, c.row, c.count);
        EXPECT_EQ(Dump(t), c.cells);
    }
}

// The last row has no row below to take its height from, so it keeps its own. That is why 700
// stands in both 8190 and 8191 afterwards.
TEST(TxTableRows, DeleteMovesHeightsUpAndKeepsTheLast) {
    TxTestDocument doc;
    TxTable t(&doc, 0, String("Tabelle1"));
    t.SetRowHeight(1, 400);
    t.SetRowHeight(8191, 700);
    // False marks the row as filtered, as it marks a row hidden in ShowRow.
    t.SetRowFiltered(2, false);
    t.DeleteRow(0, 255, 0, 1);
    EXPECT_EQ(t.GetRowHeight(0), 400);
    EXPECT_TRUE(t.IsFiltered(1));
    EXPECT_FALSE(t.IsFiltered(2));
    EXPECT_EQ(t.GetRowHeight(8190), 700);
    EXPECT_EQ(t.GetRowHeight(8191), 700);
}

// Columns move right only within the given rows. For row 0 alone, the cells of row 100 stay where
// they are and the one in 255,0 is lost. Two columns at 3 for rows 50 to 200 push out only
// 255,100, because 0,100 lies before the insert.
TEST(TxTableCols, InsertAtTheEdges) {
    const Cells start = {{0, 0}, {3, 0}, {254, 0}, {255, 0}, {0, 100}, {255, 100}};
    struct Case {
        uint16_t col, row1, row2, count;
        const char* cells;
    } cases[] = {
        {0, 0, 8191, 1, "1,0=0 1,100=0 4,0=3 255,0=254"},
        {255, 0, 8191, 1, "0,0=0 0,100=0 3,0=3 254,0=254"},
        {250, 0, 8191, 100, "0,0=0 0,100=0 3,0=3"},
        {0, 0, 8191, 256, ""},
        {0, 0, 0, 1, "0,100=0 1,0=0 4,0=3 255,0=254 255,100=255"},
        {3, 50, 200, 2, "0,0=0 0,100=0 3,0=3 254,0=254 255,0=255"},
        {256, 0, 8191, 1, "0,0=0 0,100=0 3,0=3 254,0=254 255,0=255 255,100=255"},
    };
    TxTestDocument doc;
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.col) + " rows " + std::to_string(c.row1) + ".." + std::to_string(c.row2) +
                     " x" + std::to_string(c.count));
        TxTable t(&doc, 0, String("Tabelle1"));
        // False stores the column as the value, since here the cells move sideways.
        Fill(t, start, false);
        t.InsertCol(c.col, c.row1, c.row2, c.count);
        EXPECT_EQ(Dump(t), c.cells);
        // Each column must still report its own position after the move, including the ones that
        // have become new, empty columns.
        for (uint16_t col = 0; col <= 255; ++col) ASSERT_EQ(t.GetColumn(col)->GetCol(), col);
    }
}

// Deleting 255 columns from row 100 alone removes columns 0 to 254 there and brings 255 to 0,
// while row 0 does not change.
TEST(TxTableCols, DeleteAtTheEdges) {
    const Cells start = {{0, 0}, {3, 0}, {254, 0}, {255, 0}, {0, 100}, {255, 100}};
    struct Case {
        uint16_t col, row1, row2, count;
        const char* cells;
    } cases[] = {
        {0, 0, 8191, 1, "2,0=3 253,0=254 254,0=255 254,100=255"},
        {255, 0, 8191, 1, "0,0=0 0,100=0 3,0=3 254,0=254"},
        {250, 0, 8191, 100, "0,0=0 0,100=0 3,0=3"},
        {0, 0, 8191, 256, ""},
        {3, 0, 0, 1, "0,0=0 0,100=0 253,0=254 254,0=255 255,100=255"},
        {0, 100, 100, 255, "0,0=0 0,100=255 3,0=3 254,0=254 255,0=255"},
    };
    TxTestDocument doc;
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.col) + " rows " + std::to_string(c.row1) + ".." + std::to_string(c.row2) +
                     " x" + std::to_string(c.count));
        TxTable t(&doc, 0, String("Tabelle1"));
        Fill(t, start, false);
        // The argument order differs from InsertCol: here the rows come first and the column after
        // them. All are plain numbers, so the compiler would not notice a mix-up.
        t.DeleteCol(c.row1, c.row2, c.col, c.count);
        EXPECT_EQ(Dump(t), c.cells);
        for (uint16_t col = 0; col <= 255; ++col) ASSERT_EQ(t.GetColumn(col)->GetCol(), col);
    }
}

// The new column 3 takes the number format of column 2 in row 5. A column inserted at 0 has none
// before it and gets the defaults, while the old column 0 moves to 1 with its format. The width
// 3000 falls off the end, so 255 now has the default width that column 254 had.
TEST(TxTableCols, InsertMovesWidthsAndCopiesAttributesOfTheColumnBefore) {
    TxTestDocument doc;
    TxTable t(&doc, 0, String("Tabelle1"));
    t.SetColWidth(3, 2000);
    t.ShowColumn(3, false);
    t.SetColWidth(255, 3000);
    t.ApplyAttr(2, 5, TxNumberFormatItem(14));
    t.ApplyAttr(0, 5, TxNumberFormatItem(14));
    t.InsertCol(3, 0, 8191, 1);
    EXPECT_EQ(t.GetStoredColWidth(4), 2000);
    EXPECT_EQ(t.GetColFlags(4), CR_HIDDEN);
    EXPECT_EQ(t.GetColFlags(3), 0);  // the new column is shown
    EXPECT_EQ(t.GetColWidth(255), 1138);
    EXPECT_EQ(t.GetColumn(3)->GetNumberFormatKey(5), 14u);
    EXPECT_EQ(t.GetColumn(3)->GetNumberFormatKey(6), 0u);
    t.InsertCol(0, 0, 8191, 1);
    EXPECT_EQ(t.GetColumn(0)->GetNumberFormatKey(5), 0u);
    EXPECT_EQ(t.GetColumn(1)->GetNumberFormatKey(5), 14u);
}

// Column 255 gets an attribute and a mark, which the insert pushes out. Neither may turn up in the
// new column 0. The formula cell and the attribute runs hold their own column number, which must
// follow the move.
TEST(TxTableCols, WhatIsPushedPastTheLastColumnDoesNotComeBack) {
    TxTestDocument doc;
    TxTable t(&doc, 0, String("Tabelle1"));
    t.ApplyAttr(255, 7, TxNumberFormatItem(14));
    t.SetMarkArea(255, 7, 255, 7, true);
    t.SetString(3, 2, String("=A1"));
    t.InsertCol(0, 0, 8191, 1);
    EXPECT_TRUE(t.GetColumn(0)->IsBlank());
    EXPECT_FALSE(t.GetColumn(0)->HasMarks());
    EXPECT_EQ(t.GetColumn(255)->GetNumberFormatKey(7), 0u);
    ASSERT_EQ(t.GetCellType(4, 2), CELLTYPE_FORMULA);
    EXPECT_EQ(static_cast<TxFormulaCell*>(t.GetCell(4, 2))->GetCol(), 4);
    for (uint16_t c = 0; c <= 255; ++c) {
        // A column without attributes may have no runs at all.
        if (TxAttrRuns* runs = t.GetColumn(c)->GetAttrRuns()) {
            ASSERT_EQ(runs->GetCol(), c);
        }
    }

    // The other direction: the attribute goes with the deleted column 0, and the column freed at
    // the right end must not bring it back.
    t.ApplyAttr(0, 7, TxNumberFormatItem(14));
    t.DeleteCol(0, 8191, 0, 1);
    EXPECT_EQ(static_cast<TxFormulaCell*>(t.GetCell(3, 2))->GetCol(), 3);
    EXPECT_TRUE(t.GetColumn(255)->IsBlank());
    for (uint16_t c = 0; c <= 255; ++c) ASSERT_EQ(t.GetColumn(c)->GetNumberFormatKey(7), 0u) << c;
}

// Widths and flags move left with their columns. The last column keeps its own width, just as the
// last row keeps its height when rows are deleted.
TEST(TxTableCols, DeleteMovesWidthsLeft) {
    TxTestDocument doc;
    TxTable t(&doc, 0, String("Tabelle1"));
    t.SetColWidth(1, 500);
    t.ShowColumn(2, false);
    t.SetColWidth(255, 3000);
    t.DeleteCol(0, 8191, 0, 1);
    EXPECT_EQ(t.GetColWidth(0), 500);
    EXPECT_EQ(t.GetColFlags(1), CR_HIDDEN);
    EXPECT_EQ(t.GetColWidth(254), 3000);
    EXPECT_EQ(t.GetColWidth(255), 3000);
}

// Tells beforehand whether an insert would push a cell off the table. From row 8000, 191 rows end
// exactly at 8191, and 192 are one too many. Only cells in the given columns or rows count, so two
// columns fit when row 10 with its cell in 254 is left out. A column range reaching 256 is
// refused.
TEST_F(CellsTest, TestInsertRowAndColumn) {
    EXPECT_TRUE(table->TestInsertRow(0, 255, 8191));
    table->SetValue(0, 8191, 1);
    EXPECT_FALSE(table->TestInsertRow(0, 0, 1));
    EXPECT_TRUE(table->TestInsertRow(1, 255, 1));
    table->SetValue(3, 8000, 1);
    EXPECT_TRUE(table->TestInsertRow(3, 3, 191));
    EXPECT_FALSE(table->TestInsertRow(3, 3, 192));
    EXPECT_FALSE(table->TestInsertRow(0, 256, 1));

    table->SetValue(254, 10, 1);
    EXPECT_TRUE(table->TestInsertCol(0, 8191, 1));
    EXPECT_FALSE(table->TestInsertCol(0, 8191, 2));
    EXPECT_TRUE(table->TestInsertCol(11, 8191, 2));
    EXPECT_FALSE(table->TestInsertCol(8191, 0, 300));
}

// --- Deleting, copying

bool CellProtected(const TxTable& t, uint16_t col, uint16_t row) {
    // Reads the protection attribute of the cell itself, whatever the state of the table's own
    // protection.
    return static_cast<const TxProtectionItem*>(t.GetAttr(col, row, ATTR_PROTECTION))->GetProtect();
}

// An end beyond the table is cut to the last cell, but a start at column 256 deletes nothing.
// Cells are protected by default. Deleting attributes in a protected table therefore leaves the
// area unprotected, so it stays editable, whereas deleting contents alone leaves the protection as
// it was.
TEST_F(CellsTest, DeleteAreaClipsTheEndAndUnprotectsInAProtectedTable) {
    Fill(*table, {{1, 1}, {2, 2}, {255, 8191}});
    table->DeleteArea(2, 2, 300, 9000, IDF_ALL);
    EXPECT_EQ(Dump(*table), "1,1=1");
    table->DeleteArea(256, 0, 256, 0, IDF_ALL);
    EXPECT_EQ(Dump(*table), "1,1=1");
    EXPECT_TRUE(CellProtected(*table, 1, 1));

    struct Case {
        bool tableProtected;
        uint16_t flags;
        bool cellProtected;
    } cases[] = {{false, IDF_ALL, true}, {true, IDF_ALL, false}, {true, IDF_CONTENTS, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tableProtected) + " " + std::to_string(c.flags));
        TxTable t(&doc, 0, String("Tabelle1"));
        t.SetProtection(c.tableProtected, String("geheim"));
        EXPECT_EQ(t.IsBlockEditable(0, 0, 1, 1), !c.tableProtected);
        t.DeleteArea(0, 0, 1, 1, c.flags);
        EXPECT_EQ(CellProtected(t, 0, 0), c.cellProtected);
        EXPECT_EQ(CellProtected(t, 1, 1), c.cellProtected);
        EXPECT_TRUE(CellProtected(t, 2, 2));
        EXPECT_EQ(t.IsBlockEditable(0, 0, 1, 1), !c.tableProtected || !c.cellProtected);
        // This block reaches cell 2,2, which was not deleted and is still protected, so only the
        // state of the table decides.
        EXPECT_EQ(t.IsBlockEditable(0, 0, 2, 2), !c.tableProtected);
    }
}

// The rows are given in reverse order, and the mark must still cover all three cells.
TEST_F(CellsTest, DeleteSelectionDeletesTheMarkedCells) {
    Fill(*table, {{1, 1}, {1, 2}, {2, 1}});
    table->SetMarkArea(1, 2, 2, 1, true);
    table->DeleteSelection(IDF_CONTENTS);
    EXPECT_EQ(Dump(*table), "");
}

// Hiding takes effect only while the table is protected. The third flag of the protection item
// then keeps the cell out of the copy altogether, and the second lets only a formula's result
// through. Widths and heights are copied in either case.
TEST_F(CellsTest, CopyToTableHidesWhatTheProtectionHides) {
    Fill(*table, {{0, 0}, {1, 0}}, false);
    table->ApplyAttr(0, 0, TxProtectionItem(true, false, true, false));
    table->SetColWidth(1, 2222);
    table->SetRowHeight(0, 333);
    for (bool prot : {false, true}) {
        SCOPED_TRACE(prot);
        table->SetProtection(prot, String());
        TxTable clip(&doc, 0, String("Clip"));
        table->CopyToTable(0, 0, 1, 0, clip);
        EXPECT_EQ(Dump(clip), prot ? "1,0=1" : "0,0=0 1,0=1");
        EXPECT_EQ(clip.GetColWidth(1), 2222);
        EXPECT_EQ(clip.GetRowHeight(0), 333);
        EXPECT_EQ(clip.GetRowHeight(1), 256);
    }
    // A hidden formula leaves as its value.
    table->SetString(2, 0, String("=1+2"));
    // The loop above left the table protected, which the copy below depends on.
    table->ApplyAttr(2, 0, TxProtectionItem(true, true, false, false));
    ASSERT_EQ(table->GetCellType(2, 0), CELLTYPE_FORMULA);
    TxTable clip(&doc, 0, String("Clip"));
    table->CopyToTable(2, 0, 2, 0, clip);
    EXPECT_EQ(clip.GetCellType(2, 0), CELLTYPE_VALUE);
    table->SetProtection(false, String());
    table->CopyToTable(2, 0, 2, 0, clip);
    EXPECT_EQ(clip.GetCellType(2, 0), CELLTYPE_FORMULA);
    table->SetProtection(true, String());
    table->PutCell(2, 0, nullptr);
    // Into a clip table without geometry.
    TxTable bare(&doc, 0, String("Clip"), false, false);
    // The target has no widths or heights, so the copy must leave geometry out and still bring the
    // cells.
    table->CopyToTable(0, 0, 1, 0, bare);
    EXPECT_EQ(Dump(bare), "1,0=1");
}

// The area names the destination, and the source is the destination minus the offset: with 5 and
// 10, cell 6,11 comes from 1,1 in the clip. Destination cells whose source would lie before column
// or row 0 stay empty. The flags stand between the two offsets in the call.
TEST_F(CellsTest, CopyFromClipWithOffsets) {
    TxTable clip(&doc, 0, String("Clip"));
    Fill(clip, {{0, 0}, {1, 1}, {0, 8191}});
    // Replaces the 1 from Fill with 2, so that this cell cannot be taken for another.
    clip.SetValue(1, 1, 2);
    clip.SetColWidth(0, 2000);
    clip.SetRowHeight(1, 500);
    struct Case {
        uint16_t col1, row1, col2, row2;
        int16_t dCol, dRow;
        uint16_t flags;
        const char* cells;
    } cases[] = {
        {5, 10, 6, 11, 5, 10, IDF_ALL, "5,10=0 6,11=2"},
        // The area overlaps the clip's own coordinates.
        {1, 1, 2, 2, 1, 1, IDF_ALL, "1,1=0 2,2=2"},
        {0, 0, 1, 1, 1, 1, IDF_ALL, "1,1=0"},
        {0, 0, 3, 3, -1, -1, IDF_ALL, "0,0=2"},
        {250, 8190, 300, 9000, 250, 0, IDF_ALL, "250,8191=8191"},
        {5, 10, 6, 11, 5, 10, IDF_STRING, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.col1) + "," + std::to_string(c.row1) + " by " + std::to_string(c.dCol) + "," +
                     std::to_string(c.dRow));
        TxTable t(&doc, 0, String("Tabelle1"));
        t.CopyFromClip(c.col1, c.row1, c.col2, c.row2, c.dCol, c.flags, c.dRow, clip);
        EXPECT_EQ(Dump(t), c.cells);
        // None of these areas spans whole columns, so the default width has to stay.
        EXPECT_EQ(t.GetColWidth(c.col1), 1138);
    }
    // Whole columns take the widths, whole rows the heights, with attributes.
    TxTable t(&doc, 0, String("Tabelle1"));
    t.CopyFromClip(5, 0, 5, 8191, 5, IDF_CONTENTS, 0, clip);
    EXPECT_EQ(t.GetColWidth(5), 1138);
    // The same whole column copied before with contents only kept its width; the attributes in
    // IDF_ALL bring it along.
    t.CopyFromClip(5, 0, 5, 8191, 5, IDF_ALL, 0, clip);
    EXPECT_EQ(t.GetColWidth(5), 2000);
    // With an offset of 2, row 3 takes its height from row 1 of the clip and row 4 from row 2,
    // which has the default.
    t.CopyFromClip(0, 3, 255, 4, 0, IDF_ALL, 2, clip);
    EXPECT_EQ(t.GetRowHeight(3), 500);
    EXPECT_EQ(t.GetRowHeight(4), 256);
}

// Both calls copy to the same positions, without an offset. Widths and flags come along only for
// whole columns, and heights only for whole rows.
TEST_F(CellsTest, CopyToDocumentAndUndoToDocument) {
    Fill(*table, {{0, 0}, {1, 5}, {2, 9}, {9, 100}});
    table->SetColWidth(1, 1500);
    table->ShowColumn(2, false);
    table->SetRowHeight(5, 700);
    table->ApplyAttr(1, 5, TxNumberFormatItem(14));

    TxTable part(&doc, 0, String("Undo"));
    table->CopyToDocument(1, 5, 2, 9, IDF_ALL, false, part);
    EXPECT_EQ(Dump(part), "1,5=5 2,9=9");
    EXPECT_EQ(part.GetColumn(1)->GetNumberFormatKey(5), 14u);
    EXPECT_EQ(part.GetColWidth(1), 1138);  // not whole columns
    EXPECT_EQ(part.GetRowHeight(5), 256);

    TxTable cols(&doc, 0, String("Undo"));
    table->CopyToDocument(1, 0, 2, 8191, IDF_ALL, false, cols);
    EXPECT_EQ(cols.GetColWidth(1), 1500);
    EXPECT_EQ(cols.GetColFlags(2), CR_HIDDEN);
    TxTable rows(&doc, 0, String("Undo"));
    table->CopyToDocument(0, 5, 255, 5, IDF_ALL, false, rows);
    EXPECT_EQ(rows.GetRowHeight(5), 700);
    EXPECT_EQ(Dump(rows), "1,5=5");

    TxTable undo(&doc, 0, String("Undo"));
    // Cell 1,5 lies inside the area, where only attributes were asked for, so its value must be
    // absent from the copy.
    table->UndoToDocument(1, 5, 1, 5, IDF_ATTRIB, false, undo);
    // Outside the area every cell, without attributes; inside only what the
    // flags ask for.
    EXPECT_EQ(Dump(undo), "0,0=0 2,9=9 9,100=100");
    EXPECT_EQ(undo.GetColumn(1)->GetNumberFormatKey(5), 14u);
}

// --- Data areas

TEST_F(CellsTest, DataAreaGrowsOverNeighboursAndTrims) {
    // The area grows while neighbouring cells, diagonal ones included, hold data: 3,3 reaches 5,5
    // over two steps. Without keep, an empty border gives way by a single line, so 2,2 becomes 1,1
    // although the data ends at 0,0. With keep, the given area is never made smaller. An empty
    // start without neighbours stays as it is.
    struct Case {
        Cells cells;
        uint16_t c1, r1, c2, r2;
        bool keep;
        std::vector<uint16_t> area;
    } cases[] = {
        {{{0, 0}, {1, 0}, {0, 1}}, 0, 0, 0, 0, false, {0, 0, 1, 1}},
        {{{0, 0}}, 0, 0, 2, 2, false, {0, 0, 1, 1}},
        {{{0, 0}}, 0, 0, 2, 2, true, {0, 0, 2, 2}},
        {{{3, 3}, {4, 4}, {5, 5}}, 3, 3, 3, 3, false, {3, 3, 5, 5}},
        {{{254, 8190}, {255, 8191}}, 254, 8190, 254, 8190, false, {254, 8190, 255, 8191}},
        {{{1, 1}}, 5, 5, 5, 5, false, {5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.c1) + "," + std::to_string(c.r1) + ":" + std::to_string(c.c2) + "," +
                     std::to_string(c.r2));
        TxTable t(&doc, 0, String("Tabelle1"));
        Fill(t, c.cells);
        // GetDataArea writes its result into its arguments, so it gets copies of the case's
        // values.
        uint16_t a = c.c1, b = c.r1, d = c.c2, e = c.r2;
        t.GetDataArea(a, b, d, e, c.keep);
        EXPECT_EQ(std::vector<uint16_t>({a, b, d, e}), c.area);
    }
}

// The last argument picks the side from which empty lines are counted. Rows 0 to 9 with data in 3
// to 5 give 4 from below (0) and 3 from above (2); columns 0 to 9 with data in 2 to 4 give 5 from
// the right (1) and 2 from the left (3). A block without data counts in full.
TEST_F(CellsTest, ShrinkEmptyLinesAndNextDataPosition) {
    Fill(*table, {{2, 3}, {4, 5}});
    uint16_t a = 0, b = 0, d = 10, e = 10;
    table->ShrinkToData(a, b, d, e);
    EXPECT_EQ(std::vector<uint16_t>({a, b, d, e}), std::vector<uint16_t>({2, 3, 4, 5}));

    EXPECT_EQ(table->GetEmptyLinesInBlock(2, 0, 4, 9, 0), 4);
    EXPECT_EQ(table->GetEmptyLinesInBlock(2, 0, 4, 9, 2), 3);
    EXPECT_EQ(table->GetEmptyLinesInBlock(0, 0, 9, 9, 1), 5);
    EXPECT_EQ(table->GetEmptyLinesInBlock(0, 0, 9, 9, 3), 2);
    EXPECT_EQ(table->GetEmptyLinesInBlock(5, 0, 9, 9, 3), 5);

    TxTable t(&doc, 0, String("Tabelle1"));
    Fill(t, {{2, 0}, {3, 0}, {4, 0}, {10, 0}, {10, 1}, {10, 2}, {10, 7}});
    // Within a run of data the step goes to the end of the run, so 2 leads to 4. From there it
    // jumps to the next data at 10, and with nothing further on it goes to the edge of the table.
    struct Case {
        uint16_t col, row;
        int16_t dc, dr;
        uint16_t toCol, toRow;
    } cases[] = {
        {0, 0, 1, 0, 2, 0},  {2, 0, 1, 0, 4, 0},   {4, 0, 1, 0, 10, 0},  {10, 0, 1, 0, 255, 0},   {3, 0, -1, 0, 2, 0},
        {2, 0, -1, 0, 0, 0}, {10, 0, 0, 1, 10, 2}, {10, 2, 0, 1, 10, 7}, {10, 7, 0, 1, 10, 8191}, {10, 7, 0, -1, 10, 2},
    };
    for (const Case& c : cases) {
        uint16_t col = c.col, row = c.row;
        t.GetNextDataPos(col, row, c.dc, c.dr);
        EXPECT_EQ(std::make_pair(col, row), std::make_pair(c.toCol, c.toRow))
            << c.col << "," << c.row << " step " << c.dc << "," << c.dr;
    }
}

// An empty table gives false and sets both results to 0. Attributes count as well as cells, so the
// column comes from the attribute at 7,5 and the row from the value at 3,100.
TEST_F(CellsTest, TableAndPrintArea) {
    uint16_t col = 9, row = 9;
    EXPECT_FALSE(table->GetTableArea(col, row));
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(uint16_t(0), uint16_t(0)));
    EXPECT_FALSE(table->GetPrintArea(col, row));
    table->SetValue(3, 100, 1);
    table->ApplyAttr(7, 5, TxNumberFormatItem(14));
    EXPECT_TRUE(table->GetTableArea(col, row));
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(uint16_t(7), uint16_t(100)));
    EXPECT_TRUE(table->GetPrintArea(col, row));
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(uint16_t(7), uint16_t(100)));
    // Attributes over whole rows reach column 255; the print area stops at
    // the last column that differs.
    TxCellPattern pattern(doc.GetAttrPool());
    pattern.GetItemSet().Put(TxNumberFormatItem(14));
    table->ApplyPatternArea(0, 20, 255, 20, pattern);
    // Column 7 differs from its neighbour by the attribute in row 5. Columns 8 to 255 are all
    // alike, and the area keeps only the first of them, which gives 8.
    EXPECT_TRUE(table->GetPrintArea(col, row));
    EXPECT_EQ(std::make_pair(col, row), std::make_pair(uint16_t(8), uint16_t(100)));
}

// --- Reference updates and the drawing layer

TEST_F(CellsTest, ReferenceUpdateMovesTheObjectsExceptForCopies) {
    // The expected call lists the table, the area, and the shift in columns and rows. In mode 2
    // the area names the destination, so the source is found by subtracting the shift: 3 to 5 less
    // 1 gives 2 to 4. The table number is shifted in the same way, so in the last case table 1
    // less 1 is this table and its objects do move.
    struct Case {
        uint16_t mode, c1, r1, t1, c2, r2, t2;
        int16_t dx, dy, dz;
        const char* calls;
    } cases[] = {
        {0, 0, 5, 0, 255, 8191, 0, 0, 2, 0, "area 0 0 5 255 8191 0 2"},
        {0, 3, 0, 0, 255, 8191, 0, -1, 0, 0, "area 0 3 0 255 8191 -1 0"},
        {1, 3, 3, 0, 5, 5, 0, 1, 1, 0, ""},
        // A move: the objects lie at the source, which overlaps the
        // destination.
        {2, 3, 3, 0, 5, 5, 0, 1, 1, 0, "area 0 2 2 4 4 1 1"},
        {2, 0, 0, 0, 2, 2, 0, -3, 0, 0, "area 0 3 0 5 2 -3 0"},
        // Another table's change, or only tables shifted: nothing moves here.
        {0, 0, 5, 1, 255, 8191, 2, 0, 2, 0, ""},
        {0, 0, 0, 0, 255, 8191, 0, 0, 0, 1, ""},
        {2, 3, 3, 1, 5, 5, 1, 1, 1, 1, "area 0 2 2 4 4 1 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " " + std::to_string(c.c1) + "," + std::to_string(c.r1));
        draw.Clear();
        table->UpdateReference(c.mode, c.c1, c.r1, c.t1, c.c2, c.r2, c.t2, c.dx, c.dy, c.dz, nullptr);
        EXPECT_EQ(draw.Calls(), c.calls);
    }
}

// Without a drawing layer, changes to the geometry and reference updates must work without calling
// one. Row 0 lies in the range that gets height 300 but is hidden, so it still reports 0.
TEST(TxTableNoDrawLayer, GeometryWorksWithoutDrawingLayer) {
    TxTestDocument doc;
    TxTable t(&doc, 0, String("Clip"));
    t.SetColWidth(0, 100);
    t.ShowRow(0, false);
    EXPECT_TRUE(t.SetRowHeightRange(0, 100, 300));
    t.UpdateReference(0, 0, 0, 0, 255, 8191, 0, 0, 1, 0, nullptr);
    EXPECT_EQ(t.GetColWidth(0), 100);
    EXPECT_EQ(t.GetRowHeight(0), 0);
    EXPECT_EQ(t.GetRowHeight(1), 300);
}

}  // namespace
