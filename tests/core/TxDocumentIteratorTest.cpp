/*
 * Runs the cell iterators over small documents and compares what they yield with strings of cell
 * positions. A fixture fills a document, a helper such as Values or Cells walks one range with a
 * new iterator, and each step appends a position, mostly with its value or cell type, so one
 * comparison checks content, order and end together. Value, cell and query iterators go down a
 * column before the next one, while the horizontal iterator goes along rows. GetFirst must come
 * before GetNext, except on the horizontal iterator, which has only GetNext.
 */
#include <string>

#include <gtest/gtest.h>

#include "TxTablesTestDocument.h"
#include "core/TxAttrItems.h"
#include "core/TxDocument.h"
#include "core/TxDocumentIterator.h"
#include "core/TxFormulaCell.h"

namespace {

// "B3" for column 1, row 2; "2.B3" on other tables than 0.
std::string Pos(uint16_t col, uint16_t row, uint16_t tab) {
    // Table 0 gets no prefix, so the other tables stand out in the expected strings.
    std::string s = tab ? std::to_string(tab) + "." : "";
    // The letter wraps after Z: the last column, 255, gives 255 % 26 = 21 and prints as V, which
    // is why IV1 of table 2 appears as "2.V1".
    s += char('A' + col % 26);
    return s + std::to_string(row + 1);
}

// GoogleTest builds a new fixture for each test, so a test may change doc without disturbing the
// others.
class TxDocumentIteratorTest : public ::testing::Test {
protected:
    TxDocumentIteratorTest() {
        doc.MakeTable(0);
        doc.MakeTable(2);  // slot 1 stays empty
        // Table 0: A1 5, A2 text, A3 note, A4 7, C2 1, C8192 2 (the last row).
        doc.Value(0, 0, 0, 5);
        doc.Text(0, 1, 0, "x");
        doc.Note(0, 2, 0);
        doc.Value(0, 3, 0, 7);
        doc.Value(2, 1, 0, 1);
        doc.Value(2, TX_MAXROW, 0, 2);
        // Table 2: B1 10, IV1 11 (the last column).
        doc.Value(1, 0, 2, 10);
        doc.Value(TX_MAXCOL, 0, 2, 11);
    }

    // Walks the range with a new TxValueIterator and returns entries such as "A1=5 A4=7". A
    // nonzero error code would be appended after "!", so an unexpected error also breaks the
    // comparison.
    std::string Values(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2,
                       bool subTotal = false) {
        TxValueIterator it(&doc, c1, r1, t1, c2, r2, t2, subTotal);
        std::string s;
        double v = 0;
        uint16_t err = 0;
        for (bool ok = it.GetFirst(v, err); ok; ok = it.GetNext(v, err)) {
            s += (s.empty() ? "" : " ") + Pos(it.GetCol(), it.GetRow(), it.GetTab()) + "=" + std::to_string(int(v));
            if (err) s += "!" + std::to_string(err);
        }
        // When it runs out, the iterator must set both outputs back to zero: after A4=7, v has to
        // be 0 again. For an empty range the initial zeros pass in either case.
        EXPECT_EQ(v, 0.0);
        EXPECT_EQ(err, 0);
        // The end is final.
        EXPECT_FALSE(it.GetNext(v, err));
        return s;
    }

    // Same walk as Values but over cells of each kind. The number after the colon is the cell
    // type: in this document 1 is a value, 2 a text, 3 a formula and 4 a note.
    std::string Cells(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2,
                      bool subTotal = false) {
        TxCellIterator it(&doc, c1, r1, t1, c2, r2, t2, subTotal);
        std::string s;
        for (TxCell* c = it.GetFirst(); c; c = it.GetNext())
            s += (s.empty() ? "" : " ") + Pos(it.GetCol(), it.GetRow(), it.GetTab()) + ":" +
                 std::to_string(c->GetCellType());
        return s;
    }

    TxTablesTestDocument doc;
};

TEST_F(TxDocumentIteratorTest, ValueIteratorRanges) {
    // The fields follow the argument order of Values: column, row and table of one corner, then of
    // the other.
    struct Row {
        const char* name;
        uint16_t c1, r1, t1, c2, r2, t2;
        const char* expected;
    } rows[] = {
        {"column A: texts and notes passed over", 0, 0, 0, 0, 9, 0, "A1=5 A4=7"},
        {"A2:A3 holds no number", 0, 1, 0, 0, 2, 0, ""},
        {"from A3", 0, 2, 0, 0, TX_MAXROW, 0, "A4=7"},
        {"empty column B between", 0, 0, 0, 2, 9, 0, "A1=5 A4=7 C2=1"},
        {"whole table", 0, 0, 0, TX_MAXCOL, TX_MAXROW, 0, "A1=5 A4=7 C2=1 C8192=2"},
        {"corners swapped", TX_MAXCOL, TX_MAXROW, 0, 0, 0, 0, "A1=5 A4=7 C2=1 C8192=2"},
        {"rows clamped at 8191", 2, 1, 0, 2, 10000, 0, "C2=1 C8192=2"},
        {"columns and tables clamped", 0, 0, 2, 300, 0, 400, "2.B1=10 2.V1=11"},
        {"over the empty slot 1", 0, 0, 0, TX_MAXCOL, 0, 2, "A1=5 2.B1=10 2.V1=11"},
        {"only the empty slot", 0, 0, 1, TX_MAXCOL, TX_MAXROW, 1, ""},
        {"single cell", 2, 1, 0, 2, 1, 0, "C2=1"},
    };
    // In the clamping case, columns 0 to 300 and tables 2 to 400 shrink to the existing limits,
    // which leaves B1 and the last column of table 2. The name is printed on failure, since the
    // loop runs through all rows of the table.
    for (const Row& r : rows) EXPECT_EQ(Values(r.c1, r.r1, r.t1, r.c2, r.r2, r.t2), r.expected) << r.name;
}

TEST_F(TxDocumentIteratorTest, CellIteratorYieldsEveryKind) {
    EXPECT_EQ(Cells(0, 0, 0, 2, 9, 0), "A1:1 A2:2 A3:4 A4:1 C2:1");
    // Corners are swapped and the row is too large at once: the range becomes A3 to C8192. C2 lies
    // one row above it and drops out, and column A still comes first.
    EXPECT_EQ(Cells(2, 10000, 0, 0, 2, 0), "A3:4 A4:1 C8192:1");
}

TEST_F(TxDocumentIteratorTest, FormulaCellsCountAsNumbers) {
    // A formula that has not computed yet holds the number 0.0.
    doc.PutCell(0, 4, 0,
                ObNew<TxFormulaCell>(&doc, uint16_t(0), uint16_t(4), uint16_t(0), String("=1"), uint8_t(MM_NONE),
                                     TxUncompiled{}));
    // A5 has to appear as 0 instead of being passed over like the text in A2.
    EXPECT_EQ(Values(0, 0, 0, 0, 9, 0), "A1=5 A4=7 A5=0");
    EXPECT_EQ(Cells(0, 3, 0, 0, 9, 0), "A4:1 A5:3");
}

TEST_F(TxDocumentIteratorTest, SubTotalLeavesOutFilteredRows) {
    // The flag tells whether the row passes the filter, so false hides row 4 and true brings it
    // back further down.
    doc.Table(0).SetRowFiltered(3, false);  // row 4 hidden by a filter
    EXPECT_EQ(Values(0, 0, 0, 2, 9, 0, true), "A1=5 C2=1");
    EXPECT_EQ(Values(0, 0, 0, 2, 9, 0, false), "A1=5 A4=7 C2=1");
    // The cell iterator drops A4 as well, but keeps the text and the note because their rows are
    // not filtered.
    EXPECT_EQ(Cells(0, 0, 0, 0, 9, 0, true), "A1:1 A2:2 A3:4");
    // A row hidden without a filter still counts.
    doc.Table(0).ShowRow(1, false);
    doc.Table(0).SetRowFiltered(3, true);
    // C2 is the witness here: it lies in the row hidden by ShowRow and must still be counted,
    // while A4 returns because its row passes the filter again.
    EXPECT_EQ(Values(0, 0, 0, 2, 9, 0, true), "A1=5 A4=7 C2=1");
}

TEST_F(TxDocumentIteratorTest, GetFirstRestarts) {
    TxValueIterator it(&doc, 0, 0, 0, 0, 9, 0);
    double v;
    uint16_t e;
    ASSERT_TRUE(it.GetFirst(v, e));
    ASSERT_TRUE(it.GetNext(v, e));
    EXPECT_EQ(v, 7.0);
    // The iterator is run to its end first, so the second GetFirst has to restart from the
    // finished state and not just from the middle.
    ASSERT_FALSE(it.GetNext(v, e));
    ASSERT_TRUE(it.GetFirst(v, e));
    EXPECT_EQ(v, 5.0);
}

// Walks areas row by row. In A1:D4 this puts C2 between A2 and A3, where a walk by columns would
// give it last.
TEST_F(TxDocumentIteratorTest, HorizontalIterator) {
    struct Row {
        const char* name;
        uint16_t c1, r1, c2, r2;
        const char* expected;
    } rows[] = {
        {"rows, then columns", 0, 0, 3, 3, "A1 A2 C2 A3 A4"},
        {"first cell not at the start", 1, 0, 2, 9, "C2"},
        {"corners swapped", 3, 3, 0, 0, "A1 A2 C2 A3 A4"},
        {"down to the last row", 2, 0, 2, TX_MAXROW, "C2 C8192"},
        {"empty area", 1, 0, 1, 100, ""},
    };
    for (const Row& r : rows) {
        TxHorizontalCellIterator it(&doc, 0, r.c1, r.r1, r.c2, r.r2);
        std::string s;
        uint16_t col, row;
        while (it.GetNext(col, row)) s += (s.empty() ? "" : " ") + Pos(col, row, 0);
        EXPECT_EQ(s, r.expected) << r.name;
    }
    // A1, B1, A2 in that order.
    TxTablesTestDocument d;
    // A second document with two neighbours in one row checks that the returned cell belongs to
    // the reported position, which the loop above does not look at.
    d.MakeTable(0);
    d.Value(0, 0, 0, 1);
    d.Value(1, 0, 0, 2);
    d.Value(0, 1, 0, 3);
    TxHorizontalCellIterator it(&d, 0, 0, 0, 1, 1);
    std::string s;
    uint16_t col, row;
    // The cast to TxValueCell holds because d contains value cells only.
    while (TxCell* c = it.GetNext(col, row))
        s += Pos(col, row, 0) + "=" + std::to_string(int(static_cast<TxValueCell*>(c)->GetValue())) + " ";
    EXPECT_EQ(s, "A1=1 B1=2 A2=3 ");
}

// The iterator must report a position if it has a cell or a pattern other than the default. Empty
// cells with the default pattern must stay out.
TEST(TxCellAttrIteratorTest, ReportsEmptyRowsOfPatternsOnly) {
    TxTablesTestDocument doc;
    doc.MakeTable(0);
    doc.MakeTable(1);
    TxColumn& b = *doc.Table(0).GetColumn(1);
    uint32_t dateKey = doc.formatter.GetStandardFormatKey(NUMBERFORMAT_DATE);
    for (uint16_t row = 10; row <= 20; ++row) b.ApplyPatternItem(row, TxNumberFormatItem(dateKey));
    // Patterns are compared by address below, so this relies on the rows of the run sharing one
    // pattern object, also after a value is put into row 15.
    const TxCellPattern* pattern = b.GetPattern(15);
    ASSERT_NE(pattern, b.GetPattern(9));
    doc.Value(1, 15, 0, 1);  // a cell inside the run
    doc.Value(3, 2, 0, 2);   // a cell with the default pattern
    doc.Value(0, 0, 1, 3);   // on the second table

    TxCellAttrIterator it(&doc, 1, 0);  // tables given the other way round
    std::string s;
    int withPattern = 0;
    for (bool ok = it.GetFirst(); ok; ok = it.GetNext()) {
        uint16_t col, row, tab;
        it.GetPos(col, row, tab);
        if (it.GetPattern() == pattern) {
            ++withPattern;
            // Rows 10 to 20 make 11 positions. Ten have a pattern but no cell, and only B16, row
            // index 15, has both.
            EXPECT_EQ(it.GetCell() != nullptr, row == 15) << Pos(col, row, tab);
        } else {
            // Outside the run a position may be reported only for its cell. The assertion ends the
            // test at the first empty one.
            ASSERT_NE(it.GetCell(), nullptr) << Pos(col, row, tab);
            s += Pos(col, row, tab) + " ";
        }
    }
    EXPECT_EQ(withPattern, 11);
    EXPECT_EQ(s, "D3 1.A1 ");
}

}  // namespace

namespace {

// A database in A1:B6 of table 0: names and values, header row 1.
class TxQueryIteratorTest : public ::testing::Test {
protected:
    TxQueryIteratorTest() {
        doc.MakeTable(0);
        const char* names[] = {"Name", "a", "b", "c", "d", "e"};
        for (uint16_t r = 0; r < 6; ++r) doc.Text(0, r, 0, names[r]);
        doc.Text(1, 0, 0, "Wert");
        doc.Value(1, 1, 0, 1);
        doc.Value(1, 2, 0, 5);
        doc.Text(1, 3, 0, "x");
        doc.Value(1, 4, 0, 7);
        // B6 stays empty; C3 lies outside the area.
        doc.Value(2, 2, 0, 100);
        params.nCol1 = 0;
        params.nRow1 = 0;
        params.nCol2 = 1;
        params.nRow2 = 5;
        params.bHasHeader = true;
    }
    // Sets the one criterion, on column B. A second call replaces operator and text, so a test can
    // go through several criteria with the same params.
    void Criterion(uint16_t op, const char* text) {
        params.aEntry[0].bDoQuery = true;
        params.aEntry[0].nField = 1;
        params.aEntry[0].nOp = op;
        params.aEntry[0].aStr = String(text);
        params.aEntry[0].bQueryByString = true;
    }
    // Lists the cells of the matching rows, column by column, so a match in row 3 gives both A3
    // and B3.
    std::string Cells(bool convert) {
        TxQueryCellIterator it(&doc, 0, params, convert);
        std::string s;
        for (TxCell* c = it.GetFirst(); c; c = it.GetNext()) s += Pos(it.GetCol(), it.GetRow(), 0) + " ";
        return s;
    }
    std::string Values() {
        TxQueryValueIterator it(&doc, 0, params);
        std::string s;
        double v;
        uint16_t e;
        for (bool ok = it.GetFirst(v, e); ok; ok = it.GetNext(v, e)) s += std::to_string(int(v)) + " ";
        return s;
    }

    TxTablesTestDocument doc;
    TxQueryParams params;
};

TEST_F(TxQueryIteratorTest, RowsThatMatch) {
    // No criterion: every row below the header.
    EXPECT_EQ(Cells(false), "A2 A3 A4 A5 A6 B2 B3 B4 B5 ");
    EXPECT_EQ(Values(), "1 5 7 ");
    // Wert > 2: the criterion text is compared as a number once prepared.
    Criterion(TX_QUERY_GREATER, "2");
    // Of column B only 5 and 7 pass. The value 1 is too small, and neither the text in B4 nor the
    // empty B6 counts as greater than 2.
    EXPECT_EQ(Cells(true), "A3 A5 B3 B5 ");
    EXPECT_EQ(Values(), "5 7 ");
    // Wert = x: a text criterion.
    Criterion(TX_QUERY_EQUAL, "x");
    EXPECT_EQ(Cells(true), "A4 B4 ");
    // Row 4 matches but holds two texts, so there is no number to return.
    EXPECT_EQ(Values(), "");
    // Without a header row the first row is tested too.
    params.bHasHeader = false;
    Criterion(TX_QUERY_EQUAL, "Wert");
    EXPECT_EQ(Cells(true), "A1 B1 ");
}

}  // namespace

namespace {

// Uses a TxDocument filled through SetValue and SetString. The text in A2 is passed over, and the
// walk goes on from table 0 to table 1.
TEST(TxDocumentIteratorOnDocument, ReadsTheDocumentsTables) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.MakeTable(1);
    doc.SetValue(0, 0, 0, 1);
    doc.SetString(0, 1, 0, String("x"));
    doc.SetValue(1, 5, 1, 2);
    TxValueIterator it(&doc, 0, 0, 0, 5, 10, 1);
    double v;
    uint16_t e;
    std::string s;
    for (bool ok = it.GetFirst(v, e); ok; ok = it.GetNext(v, e)) s += Pos(it.GetCol(), it.GetRow(), it.GetTab()) + " ";
    EXPECT_EQ(s, "A1 1.B6 ");
}

}  // namespace
