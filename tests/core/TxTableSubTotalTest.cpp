/*
 * Runs subtotals and the automatic outline over small tables and compares the resulting cells, row
 * flags and outline groups with results worked out by hand. A subtotal case fills the table,
 * builds its area and groups with MakeParams and passes them to DoSubTotals, which inserts total
 * rows and writes the new last row back into the parameters. Removal takes that same object, so it
 * has to come after the insertion. Row numbers in the calls count from 0 but those in formula
 * texts from 1: B2:B3 means rows 1 and 2.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTablesTestDocument.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxOutline.h"
#include "core/TxParams.h"
#include "core/TxStyleSheet.h"
#include "core/TxTable.h"
#include "formula/TxFormulaEngine.h"

namespace {

// A document with table 0, its standard styles (the subtotal style among
// them) and the formula engine, filled row by row from texts. A text that
// starts with "'" goes in as a text cell without the input parsing.
class TxSubTotalTest : public ::testing::Test {
protected:
    // The table has to exist before a test calls Table(), which dereferences it unchecked. The
    // standard styles are created here because the tests look for "Ergebnis" on the total rows.
    TxSubTotalTest() {
        TxInstallFormulaEngine();
        doc.MakeTable(0);
        doc.GetStyleSheetPool()->CreateStandardStyles();
    }

    TxTable& Table() { return *doc.GetTable(0); }

    // Element [r][c] goes to row r, column c, starting at the top left cell. Rows may differ in
    // length. Cells that the texts don't cover keep what they had, so a test that fills twice
    // deletes the old rows first.
    void Fill(const std::vector<std::vector<const char*>>& rows) {
        for (uint16_t r = 0; r < rows.size(); ++r)
            for (uint16_t c = 0; c < rows[r].size(); ++c) Put(c, r, rows[r][c]);
    }
    // An empty or null text returns early and leaves the cell as it is, so this can't be used to
    // clear one. The quote is dropped before storing: "'=B1" becomes a text cell reading =B1,
    // while "=B1" goes through the input parsing and becomes a formula.
    void Put(uint16_t col, uint16_t row, const char* text) {
        if (!text || !*text) return;
        if (text[0] == '\'')
            doc.PutCell(col, row, 0, ObNew<TxStringCell>(String(text + 1)));
        else
            doc.SetString(col, row, 0, String(text));
    }

    // The row as its cells read, joined by "|": a formula as its text, a
    // text or number as displayed.
    std::string Row(uint16_t row, uint16_t cols) {
        // Formulas are read as text so that a test can check the range a total covers and not just
        // its value. Empty cells add nothing between the bars: an empty row of two columns reads
        // "|", one of three "||".
        std::string s;
        for (uint16_t c = 0; c < cols; ++c) {
            if (c) s += "|";
            String text;
            if (doc.GetCellType(c, row, 0) == CELLTYPE_FORMULA)
                doc.GetFormula(c, row, 0, text);
            else
                doc.GetString(c, row, 0, text);
            s += text.GetStr();
        }
        return s;
    }
    // Both first and last are included, so Rows(0, 7, 2) returns eight strings.
    std::vector<std::string> Rows(uint16_t first, uint16_t last, uint16_t cols) {
        std::vector<std::string> out;
        for (uint16_t r = first; r <= last; ++r) out.push_back(Row(r, cols));
        return out;
    }

    // The cell type is checked before the cast, because GetSubTotal exists on formula cells. An
    // empty position or a text cell answers false.
    bool IsSubTotal(uint16_t col, uint16_t row) {
        TxCell* cell = doc.GetCell(col, row, 0);
        return cell && cell->GetCellType() == CELLTYPE_FORMULA && static_cast<TxFormulaCell*>(cell)->GetSubTotal();
    }
    // A cell without a style gives an empty string, so a comparison with a style name fails
    // cleanly instead of dereferencing null.
    std::string StyleName(uint16_t col, uint16_t row) {
        TxStyleSheet* style = doc.GetStyle(col, row, 0);
        return style ? std::string(style->GetName().GetStr()) : std::string();
    }

    TxDocument doc;
};

// The groups of one outline direction, level by level: "1-5;1-2,4-4".
std::string Groups(const TxOutlineArray& array) {
    // Semicolons part the levels, outermost first, and commas the groups within a level. An
    // outline without levels gives an empty string, which the automatic outline cases use to
    // expect no group.
    std::string s;
    for (uint16_t level = 0; level < array.GetDepth(); ++level) {
        if (level) s += ";";
        for (uint16_t i = 0; i < array.GetCount(level); ++i) {
            const TxOutlineEntry* e = array.GetEntry(level, i);
            if (i) s += ",";
            s += std::to_string(e->GetStart()) + "-" + std::to_string(e->GetEnd());
        }
    }
    return s;
}

// Subtotals over the area with one group per (field, columns, functions).
struct Group {
    // The key column: a new group starts where its value changes. The columns vector names the
    // columns to total, and functions holds the code for the column at the same index, so both
    // need the same length.
    uint16_t field;
    std::vector<uint16_t> columns;
    std::vector<uint16_t> functions;
};
TxSubTotalParams MakeParams(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                            const std::vector<Group>& groups) {
    // The area includes the header row, so data starts at row1 + 1. The groups are given outermost
    // first.
    TxSubTotalParams p;
    p.nCol1 = col1, p.nRow1 = row1, p.nCol2 = col2, p.nRow2 = row2;
    for (uint16_t g = 0; g < groups.size(); ++g) {
        p.bGroupActive[g] = true;
        p.nField[g] = groups[g].field;
        // The flag and field arrays are indexed from 0 but SetGroupColumns numbers groups from 1,
        // hence g + 1. The count comes from the columns vector, so a shorter functions vector
        // would be read past its end.
        p.SetGroupColumns(uint16_t(g + 1), groups[g].columns.data(), groups[g].functions.data(),
                          uint16_t(groups[g].columns.size()));
    }
    return p;
}

// Two keys give two total rows and the grand total adds a third, which moves the last row from 3
// to 6. The grand total's range B2:B6 also spans the totals of A and B; TEILERGEBNIS, the German
// SUBTOTAL, leaves nested subtotals out, so nothing counts twice.
TEST_F(TxSubTotalTest, OneGroupBelowEachKeyAndAGrandTotal) {
    Fill({{"Key", "Val"}, {"A", "1"}, {"A", "2"}, {"B", "4"}});
    TxSubTotalParams p = MakeParams(0, 0, 1, 3, {{0, {1}, {TX_SUBTOTAL_SUM}}});
    ASSERT_TRUE(doc.DoSubTotals(0, p));
    EXPECT_EQ(p.nRow2, 6);
    const std::vector<std::string> expected = {
        "Key|Val",
        "A|1",
        "A|2",
        "A Summe|=TEILERGEBNIS(9;B2:B3)",
        "B|4",
        "B Summe|=TEILERGEBNIS(9;B5:B5)",
        "Gesamtergebnis|=TEILERGEBNIS(9;B2:B6)",
        "|",
    };
    // Row 7 lies one past the new end and must read empty, which shows that nothing was written
    // below the grand total.
    EXPECT_EQ(Rows(0, 7, 2), expected);
    for (uint16_t row : {3, 5, 6}) {
        EXPECT_TRUE(IsSubTotal(1, row)) << "row " << row;
        EXPECT_EQ(doc.GetCellType(0, row, 0), CELLTYPE_STRING) << "row " << row;
        EXPECT_EQ(StyleName(0, row), "Ergebnis") << "label, row " << row;
        EXPECT_EQ(StyleName(1, row), "Ergebnis") << "formula, row " << row;
    }
    // The style belongs to the inserted rows; a data row must not pick it up.
    EXPECT_NE(StyleName(0, 1), "Ergebnis");
    // The outline: the grand total over everything, each key's group inside.
    ASSERT_NE(Table().GetOutlineTable(), nullptr);
    // A group spans the rows its total covers but not the total row itself. The grand total in row
    // 6 covers 1-5, A's total in row 3 covers 1-2 and B's in row 5 covers 4-4.
    EXPECT_EQ(Groups(Table().GetOutlineTable()->GetRowArray()), "1-5;1-2,4-4");
    EXPECT_EQ(Table().GetOutlineTable()->GetColArray().GetDepth(), 0);
}

// A label is the key followed by a word for the function. Codes 2 and 3 share a word, as do 7 and
// 8, and 10 and 11. With an unknown code, or more than one totalled column, the general word
// "Ergebnis" is used; two sums still read "A Ergebnis", not "A Summe".
TEST_F(TxSubTotalTest, LabelsByFunction) {
    struct Case {
        const char* name;
        std::vector<uint16_t> columns;
        std::vector<uint16_t> functions;
        const char* label;
    } cases[] = {
        {"average", {1}, {1}, "A Mittelwert"},
        {"count", {1}, {2}, "A Anzahl"},
        {"count all", {1}, {3}, "A Anzahl"},
        {"max", {1}, {4}, "A Max"},
        {"min", {1}, {5}, "A Min"},
        {"product", {1}, {6}, "A Produkt"},
        {"stddev", {1}, {7}, "A StAbw"},
        {"stddevp", {1}, {8}, "A StAbw"},
        {"sum", {1}, {9}, "A Summe"},
        {"var", {1}, {10}, "A Varianz"},
        {"varp", {1}, {11}, "A Varianz"},
        {"unknown code", {1}, {12}, "A Ergebnis"},
        {"two columns", {1, 2}, {9, 9}, "A Ergebnis"},
    };
    for (const Case& c : cases) {
        // The previous case left its data and totals in rows 0 to 3. Without this deletion the old
        // total rows would stay below the newly filled ones.
        Table().DeleteRow(0, TX_MAXCOL, 0, 20);
        Fill({{"Key", "V", "W"}, {"A", "1", "2"}});
        // The area ends at row 1, the single data row, so the total of A lands in row 2 and the
        // grand total in row 3.
        TxSubTotalParams p = MakeParams(0, 0, 2, 1, {{0, c.columns, c.functions}});
        ASSERT_TRUE(doc.DoSubTotals(0, p)) << c.name;
        EXPECT_EQ(Row(2, 1), c.label) << c.name;
        EXPECT_EQ(Row(3, 1), "Gesamtergebnis") << c.name;
    }
}

// The outer group keys on column 0 and the inner on column 1, both totalling column 2. Three inner
// totals, two outer ones and the grand total add six rows: 4 becomes 10. A label stands in its own
// group's key column, so the inner ones leave the first column empty.
TEST_F(TxSubTotalTest, NestedGroupsInnermostFirst) {
    Fill({{"K1", "K2", "Val"}, {"X", "a", "1"}, {"X", "a", "2"}, {"X", "b", "3"}, {"Y", "c", "4"}});
    TxSubTotalParams p = MakeParams(0, 0, 2, 4, {{0, {2}, {9}}, {1, {2}, {9}}});
    ASSERT_TRUE(doc.DoSubTotals(0, p));
    EXPECT_EQ(p.nRow2, 10);
    // The inner total of c moved down with its rows when the outer total of
    // X was inserted above it: its range followed.
    const std::vector<std::string> expected = {
        "K1|K2|Val",
        "X|a|1",
        "X|a|2",
        "|a Summe|=TEILERGEBNIS(9;C2:C3)",
        "X|b|3",
        "|b Summe|=TEILERGEBNIS(9;C5:C5)",
        "X Summe||=TEILERGEBNIS(9;C2:C6)",
        "Y|c|4",
        "|c Summe|=TEILERGEBNIS(9;C8:C8)",
        "Y Summe||=TEILERGEBNIS(9;C8:C9)",
        "Gesamtergebnis||=TEILERGEBNIS(9;C2:C10)",
    };
    EXPECT_EQ(Rows(0, 10, 3), expected);
    // From the outside in: the grand total over 1-9, X over 1-5 and Y over 7-8, then a, b and c.
    // The outer ranges include the inner total rows 3, 5 and 8.
    EXPECT_EQ(Groups(Table().GetOutlineTable()->GetRowArray()), "1-9;1-5,7-8;1-2,4-4,7-7");
}

// An empty key cell doesn't end a group. Row 2 has no key, yet rows 1 to 3 stay together as A and
// get one total in row 4; B moves to row 5 and its total follows in row 6.
TEST_F(TxSubTotalTest, EmptyKeyContinuesTheGroup) {
    Fill({{"Key", "Val"}, {"A", "1"}, {"", "2"}, {"A", "3"}, {"B", "4"}});
    TxSubTotalParams p = MakeParams(0, 0, 1, 4, {{0, {1}, {9}}});
    ASSERT_TRUE(doc.DoSubTotals(0, p));
    EXPECT_EQ(Row(4, 2), "A Summe|=TEILERGEBNIS(9;B2:B4)");
    EXPECT_EQ(Row(6, 2), "B Summe|=TEILERGEBNIS(9;B6:B6)");
}

// Having nothing to total counts as success: the call answers true, and both the rows and the last
// row in the parameters stay as they were.
TEST_F(TxSubTotalTest, NothingToDo) {
    struct Case {
        const char* name;
        bool active;
        // With 0 the area holds nothing but the header, although the table has data below it.
        uint16_t lastRow;
    } cases[] = {
        {"every group off", false, 2},
        {"header only", true, 0},
    };
    for (const Case& c : cases) {
        Table().DeleteRow(0, TX_MAXCOL, 0, 20);
        Fill({{"Key", "Val"}, {"A", "1"}, {"B", "2"}});
        TxSubTotalParams p = MakeParams(0, 0, 1, c.lastRow, {{0, {1}, {9}}});
        p.bGroupActive[0] = c.active;
        // Group 2 on behind an inactive group 1 does not take part.
        p.bGroupActive[1] = true;
        EXPECT_TRUE(doc.DoSubTotals(0, p)) << c.name;
        EXPECT_EQ(p.nRow2, c.lastRow) << c.name;
        EXPECT_EQ(Rows(0, 3, 2), (std::vector<std::string>{"Key|Val", "A|1", "B|2", "|"})) << c.name;
    }
}

TEST_F(TxSubTotalTest, LabelTakenFromTheDataStaysText) {
    // Keys that input parsing would turn into a date or a formula.
    Fill({{"Key", "Val"}, {"'1.2", "1"}, {"'=B1", "2"}});
    TxSubTotalParams p = MakeParams(0, 0, 1, 2, {{0, {1}, {9}}});
    ASSERT_TRUE(doc.DoSubTotals(0, p));
    // Each key is followed by its total, so the two labels land in rows 2 and 4. The type is
    // checked apart from the text because Row also returns a formula's text, and a label stored as
    // the formula "=B1 Summe" could read the same.
    struct Case {
        uint16_t row;
        const char* label;
    } cases[] = {{2, "1.2 Summe"}, {4, "=B1 Summe"}, {5, "Gesamtergebnis"}};
    for (const Case& c : cases) {
        EXPECT_EQ(doc.GetCellType(0, c.row, 0), CELLTYPE_STRING) << c.label;
        EXPECT_EQ(Row(c.row, 1), c.label);
    }
}

TEST_F(TxSubTotalTest, PageBreakBeforeEachGroupAndRemovalClearsIt) {
    Fill({{"Key", "Val"}, {"A", "1"}, {"B", "2"}, {"C", "3"}});
    TxSubTotalParams p = MakeParams(0, 0, 1, 3, {{0, {1}, {9}}});
    p.bPagebreak = true;
    ASSERT_TRUE(doc.DoSubTotals(0, p));
    // A, A total, B, B total, C, C total, grand total.
    EXPECT_EQ(p.nRow2, 7);
    for (uint16_t row = 0; row <= 8; ++row) {
        // Rows 3 and 5 hold B and C, the first rows of the second and third group. The first group
        // gets no break before it, nor does the grand total in row 7.
        const bool expected = row == 3 || row == 5;
        EXPECT_EQ((Table().GetRowFlags(row) & CR_MANUALBREAK) != 0, expected) << "row " << row;
    }
    // The parameters now carry the enlarged area ending at row 7. Removal takes the four total
    // rows out and sets the end back to 3.
    doc.RemoveSubTotals(0, p);
    EXPECT_EQ(p.nRow2, 3);
    for (uint16_t row = 0; row <= 8; ++row) EXPECT_EQ(Table().GetRowFlags(row) & CR_MANUALBREAK, 0) << "row " << row;
}

TEST_F(TxSubTotalTest, SubTotalRowOverFilteredRowsIsFiltered) {
    Fill({{"Key", "Val"}, {"A", "1"}, {"A", "2"}, {"B", "3"}});
    // The second argument says whether the row is shown, so false filters it out. Rows 1 and 3 go,
    // leaving row 2 as the visible row of A and none for B.
    Table().SetRowFiltered(1, false);
    Table().SetRowFiltered(3, false);
    TxSubTotalParams p = MakeParams(0, 0, 1, 3, {{0, {1}, {9}}});
    ASSERT_TRUE(doc.DoSubTotals(0, p));
    // Row 3 totals A (one row shown), row 5 totals B (all filtered).
    EXPECT_FALSE(Table().IsFiltered(3));
    // This is B's data row, moved from 3 to 4 by the total of A inserted above it. Its filtered
    // state has to move along.
    EXPECT_TRUE(Table().IsFiltered(4));
    EXPECT_TRUE(Table().IsFiltered(5));
    EXPECT_TRUE(Table().IsRowHidden(5));
    EXPECT_FALSE(Table().IsFiltered(6));
}

TEST_F(TxSubTotalTest, RemoveRestoresTheRows) {
    const std::vector<std::vector<const char*>> data = {
        {"K1", "K2", "Val"}, {"X", "a", "1"}, {"X", "a", "2"}, {"X", "b", "3"}, {"Y", "c", "4"}};
    Fill(data);
    Put(4, 20, "below");
    Put(4, 21, "=C4");
    // Rows 5 and 6 are empty here and belong to the comparison, so a total row left behind after
    // the removal would show up.
    const std::vector<std::string> before = Rows(0, 6, 3);
    TxSubTotalParams p = MakeParams(0, 0, 2, 4, {{0, {2}, {9}}, {1, {2}, {9}}});
    ASSERT_TRUE(doc.DoSubTotals(0, p));
    // Six rows were inserted above, which moves the text from row 20 to 26. The formula's C4 is
    // row 3, the one holding b; a single total row lands above it, so the reference becomes C5.
    EXPECT_EQ(Row(26, 5), "||||below");
    // A formula outside the area follows the rows it reads.
    EXPECT_EQ(Row(27, 5), "||||=C5");
    doc.RemoveSubTotals(0, p);
    EXPECT_EQ(p.nRow2, 4);
    EXPECT_EQ(Rows(0, 6, 3), before);
    EXPECT_EQ(Row(20, 5), "||||below");
    EXPECT_EQ(Row(21, 5), "||||=C4");
    // The check runs two rows past the largest extent the area had, row 10.
    for (uint16_t row = 0; row <= 12; ++row)
        for (uint16_t col = 0; col < 3; ++col) EXPECT_FALSE(IsSubTotal(col, row)) << col << "," << row;
}

// The question is whether cells outside the area share a row with a subtotal, since removing that
// row would take them along. After the insertion row 1 is data and row 2 the total of A, so "x"
// doesn't matter and "y" does. Table 7 doesn't exist and answers false.
TEST_F(TxSubTotalTest, HasSubTotalsOutsideTheArea) {
    Fill({{"Key", "Val"}, {"A", "1"}, {"B", "2"}});
    TxSubTotalParams p = MakeParams(0, 0, 1, 2, {{0, {1}, {9}}});
    EXPECT_FALSE(doc.HasSubTotals(0, p));
    ASSERT_TRUE(doc.DoSubTotals(0, p));
    EXPECT_FALSE(doc.HasSubTotals(0, p));
    // A cell beside a data row does not count, one beside a subtotal row does.
    Put(3, 1, "x");
    EXPECT_FALSE(doc.HasSubTotals(0, p));
    Put(3, 2, "y");
    EXPECT_TRUE(doc.HasSubTotals(0, p));
    EXPECT_FALSE(doc.HasSubTotals(7, p));
}

TEST_F(TxSubTotalTest, FullTableStopsWithFalse) {
    Fill({{"Key", "Val"}, {"A", "1"}, {"B", "2"}});
    // A cell in the last row would be pushed off the table by the first inserted row. The
    // insertion is refused and the area, its end and this cell stay unchanged.
    Put(5, TX_MAXROW, "last");
    TxSubTotalParams p = MakeParams(0, 0, 1, 2, {{0, {1}, {9}}});
    EXPECT_FALSE(doc.DoSubTotals(0, p));
    EXPECT_EQ(p.nRow2, 2);
    EXPECT_EQ(Rows(0, 3, 2), (std::vector<std::string>{"Key|Val", "A|1", "B|2", "|"}));
    EXPECT_EQ(Row(TX_MAXROW, 6), "|||||last");
}

// ---------------------------------------------------------------------------
// The automatic outline

TEST_F(TxSubTotalTest, AutoOutlineFromFormulas) {
    // A formula makes a group when it consists of one reference in its own table that lies wholly
    // above or below it in its column, or wholly to its left or right in its row. A reference that
    // contains the formula's own cell makes none. An empty string expects no group in that
    // direction.
    struct Case {
        const char* name;
        uint16_t col, row;
        const char* formula;
        const char* rowGroups;
        const char* colGroups;
    } cases[] = {
        {"sum above", 0, 4, "=SUMME(A1:A4)", "0-3", ""},
        {"sum below", 0, 0, "=SUMME(A2:A5)", "1-4", ""},
        {"single cell above", 0, 4, "=A2", "1-1", ""},
        {"range over its own row", 0, 2, "=SUMME(A1:A5)", "", ""},
        {"another column", 1, 4, "=SUMME(A1:A4)", "", ""},
        {"two references", 0, 4, "=A1+A2", "", ""},
        {"another table", 0, 4, "=SUMME(Tabelle2.A1:A4)", "", ""},
        {"sum to the left", 4, 0, "=SUMME(A1:D1)", "", "0-3"},
        {"sum to the right", 0, 0, "=SUMME(B1:D1)", "", "1-3"},
        {"row range across", 2, 0, "=SUMME(A1:D1)", "", ""},
    };
    // Gives the reference to Tabelle2 in the "another table" case a table to refer to.
    doc.InsertTable(1, String("Tabelle2"));
    for (const Case& c : cases) {
        Table().DeleteRow(0, TX_MAXCOL, 0, 20);
        // Drops the groups of the previous case. It also makes the null check below meaningful: an
        // outline table is there after the call even when no group was found.
        Table().SetOutlineTable(nullptr);
        Put(c.col, c.row, c.formula);
        // A text that failed to parse as a formula would also yield no groups, and the cases
        // expecting none would pass for the wrong reason.
        ASSERT_EQ(doc.GetCellType(c.col, c.row, 0), CELLTYPE_FORMULA) << c.name;
        doc.DoAutoOutline(0, 0, 10, 10, 0);
        ASSERT_NE(Table().GetOutlineTable(), nullptr) << c.name;
        EXPECT_EQ(Groups(Table().GetOutlineTable()->GetRowArray()), c.rowGroups) << c.name;
        EXPECT_EQ(Groups(Table().GetOutlineTable()->GetColArray()), c.colGroups) << c.name;
    }
}

TEST_F(TxSubTotalTest, AutoOutlineTriesTheNextColumnWhenAGroupDoesNotFit) {
    // Row 6's formula in column A would cross the group 2..4 of row 5; the
    // formula beside it in column B groups instead.
    Put(0, 5, "=SUMME(A3:A5)");  // rows 2-4
    Put(0, 6, "=SUMME(A4:A6)");  // rows 3-5: crosses 2-4
    Put(1, 6, "=SUMME(B1:B2)");  // rows 0-1: fits
    doc.DoAutoOutline(0, 0, 5, 10, 0);
    // The group 0-1 comes first although its formula stands lower, because groups in a level are
    // ordered by start. Both sit on one level since they don't overlap.
    EXPECT_EQ(Groups(Table().GetOutlineTable()->GetRowArray()), "0-1,2-4");
}

TEST_F(TxSubTotalTest, AutoOutlineStopsAtSevenLevels) {
    // Formula j (rows 11..18) totals rows 10 - j .. 9 + j: each group holds the
    // one before, so every new group pushes the others one level deeper.
    for (int j = 1; j <= 8; ++j) {
        // The text counts rows from 1, hence 11 - j and 10 + j for rows 10 - j and 9 + j. For j =
        // 1 this gives A10:A11, rows 9 and 10, written in row 11 just below.
        std::string f = "=SUMME(A" + std::to_string(11 - j) + ":A" + std::to_string(10 + j) + ")";
        Put(0, uint16_t(10 + j), f.c_str());
    }
    doc.DoAutoOutline(0, 0, 0, 20, 0);
    // The outermost group 3-16 comes from j = 7. The one for j = 8 would be 2-17 and is left out,
    // as it would need an eighth level.
    EXPECT_EQ(Groups(Table().GetOutlineTable()->GetRowArray()), "3-16;4-15;5-14;6-13;7-12;8-11;9-10");
}

}  // namespace

// A table of a cell document that is no full document moves its own rows
// and references.
TEST(TxSubTotalCellDocument, TableOfAnotherCellDocument) {
    TxInstallFormulaEngine();
    TxTablesTestDocument doc;
    TxTable& table = doc.MakeTable(0);
    const char* data[][3] = {{"K1", "K2", "V"}, {"X", "a", "1"}, {"X", "b", "2"}, {"Y", "c", "3"}};
    for (uint16_t r = 0; r < 4; ++r)
        for (uint16_t c = 0; c < 3; ++c) table.SetString(c, r, String(data[r][c]));
    TxSubTotalParams p = MakeParams(0, 0, 2, 3, {{0, {2}, {9}}, {1, {2}, {9}}});
    ASSERT_TRUE(table.DoSubTotals(p));
    EXPECT_EQ(p.nRow2, 9);
    struct Case {
        uint16_t row;
        const char* formula;
    } cases[] = {{2, "=TEILERGEBNIS(9;C2:C2)"}, {4, "=TEILERGEBNIS(9;C4:C4)"}, {5, "=TEILERGEBNIS(9;C2:C5)"},
                 {7, "=TEILERGEBNIS(9;C7:C7)"}, {8, "=TEILERGEBNIS(9;C7:C8)"}, {9, "=TEILERGEBNIS(9;C2:C9)"}};
    for (const Case& c : cases) {
        String text;
        table.GetFormula(2, c.row, text);
        EXPECT_STREQ(text.GetStr(), c.formula) << "row " << c.row;
    }
    EXPECT_FALSE(table.HasSubTotalsOutside(TxArea(0, 0, 0, 2, 9)));
    table.RemoveSubTotals(p);
    EXPECT_EQ(p.nRow2, 3);
    for (uint16_t r = 0; r < 4; ++r) {
        String text;
        table.GetString(2, r, text);
        EXPECT_STREQ(text.GetStr(), data[r][2]) << "row " << r;
    }
    // Four rows of three filled cells. A higher count would mean that total cells or labels
    // survived the removal.
    EXPECT_EQ(table.GetCellCount(), 12u);
}
