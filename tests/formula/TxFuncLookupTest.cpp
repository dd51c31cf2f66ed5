// Lookup and reference functions.
//
// Expected values by hand unless marked "formulajs" (@formulajs/formulajs
// 4.6.1: MATCH, VLOOKUP, HLOOKUP, LOOKUP, COUNTIF, SUMIF, COUNTBLANK,
// INDEX). The column "differs" names where this program answers
// otherwise on purpose (the usual answer in brackets): texts are looked up
// as regular expressions found anywhere in the cell and without regard to
// case, and INDIREKT gives the cell's value, not a reference.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"
#include "core/TxParams.h"
#include "core/TxTable.h"

namespace {

// Cells for all tests of this file, in separate blocks so that one test's data does not disturb
// another's. Several expected values count or add up whole blocks, so a new cell belongs in a free
// column; X, Y and U are filled by single tests below.
class TxFuncLookupTest : public ::testing::Test {
protected:
    TxFuncLookupTest() {
        // A1:A4 1, 3, 5, 7; B1:B4 10, 20, 30, 40; C1:C5 a, b, c, d, e
        const double a[] = {1, 3, 5, 7};
        for (uint16_t i = 0; i < 4; ++i) {
            t.Value(0, i, a[i]);
            t.Value(1, i, (i + 1) * 10.0);
        }
        const char* c[] = {"a", "b", "c", "d", "e"};
        for (uint16_t i = 0; i < 5; ++i) t.Text(2, i, c[i]);
        // D1:D5 9, 5, 2, 5, 8 (unsorted, 5 twice); A5 9 under A1:A4
        const double d[] = {9, 5, 2, 5, 8};
        // The two 5s in D2 and D4 make an exact search for 5 ambiguous, which VERGLEICH answers
        // with an error instead of the first position.
        for (uint16_t i = 0; i < 5; ++i) t.Value(3, i, d[i]);
        // E1:E4 5, 10, 15, (empty); F1:F3 xaby, AB, b; G1:G3 -1, 2, 3
        t.Value(4, 0, 5);
        t.Value(4, 1, 10);
        // E4 stays empty. "<>10" over E1:E4 must count only 5 and 15, and E4 also serves as an
        // empty criterion.
        t.Value(4, 2, 15);
        // The three texts tell the kinds of match apart: "ab" is found in xaby and AB, "^ab$" only
        // in AB, and "b" in all three.
        t.Text(5, 0, "xaby");
        t.Text(5, 1, "AB");
        t.Text(5, 2, "b");
        t.Value(6, 0, -1);
        t.Value(6, 1, 2);
        t.Value(6, 2, 3);
        // H1:J3 four filled cells and a note
        t.Value(7, 0, 1);
        t.Text(8, 1, "x");
        t.Value(9, 2, 3);
        t.Set(7, 2, "=1+1");
        // The note leaves I3 blank for ANZAHLLEEREZELLEN. Of the nine cells in H1:J3 only H1, I2,
        // J3 and H3 are filled, so five count as blank.
        t.Note(8, 2);
        // K1:N2 a row for HVERWEIS: 10, 20, 30, 40 over p, q, r, s
        const char* k[] = {"p", "q", "r", "s"};
        for (uint16_t i = 0; i < 4; ++i) {
            // Columns 10 to 13 are K to N. The numbers ascend from left to right, as a sorted
            // HVERWEIS needs, and the letters below them are the answers.
            t.Value(uint16_t(10 + i), 0, (i + 1) * 10.0);
            t.Text(uint16_t(10 + i), 1, k[i]);
        }
        // O1:O3 Apfel, Birne, Kirsche (texts sorted)
        t.Text(14, 0, "Apfel");
        t.Text(14, 1, "Birne");
        t.Text(14, 2, "Kirsche");
        // P1:Q3 1, 9, 2 (unsorted) beside x, y, z
        const double pv[] = {1, 9, 2};
        const char* qv[] = {"x", "y", "z"};
        for (uint16_t i = 0; i < 3; ++i) {
            t.Value(15, i, pv[i]);
            t.Text(16, i, qv[i]);
        }
        // Tabelle2: B3 42, C3 "zwei"
        t.Value(1, 2, 42, 1);
        t.Text(2, 2, "zwei", 1);
    }

    FuncTestDocument t;
};

using Row = FuncExactRow;

// Type 1 answers the last cell not greater than the key: 6 in 1, 3, 5, 7 gives position 3. Type -1
// answers the last cell not below it: 4 in 9, 5, 2, 5, 8 gives position 5. VERWEIS needs two
// vectors of equal length but not of equal direction, so the fourth cell of B1:B4 leads to the
// fourth of K2:N2. A key below the first cell is error 502, and an index outside the block is 504.
TEST_F(TxFuncLookupTest, MatchAndTableLookups) {
    const Row rows[] = {
        {"match sorted", "=VERGLEICH(5;A1:A4;1)", Expect::Num(3), "formulajs"},
        {"match exact", "=VERGLEICH(5;A1:A4;0)", Expect::Num(3), "formulajs"},
        {"match between", "=VERGLEICH(6;A1:A4)", Expect::Num(3), "formulajs"},
        {"match below the first", "=VERGLEICH(0;A1:A4;1)", Expect::Err(TXERR_BADVALUE), "502 [#N/A]"},
        {"match twice equal", "=VERGLEICH(5;D1:D5;0)", Expect::Err(TXERR_BADVALUE), "502 [2]"},
        {"match descending", "=VERGLEICH(4;D2:D3;-1)", Expect::Num(1), ""},
        {"match descending run", "=VERGLEICH(4;D1:D3;-1)", Expect::Num(2), ""},
        {"match descending, a later match", "=VERGLEICH(4;D1:D5;-1)", Expect::Num(5), "the last not below [2]"},
        {"match in a row", "=VERGLEICH(30;K1:N1;0)", Expect::Num(3), "formulajs"},
        {"match sorted in a row", "=VERGLEICH(35;K1:N1)", Expect::Num(3), "formulajs"},
        {"match a text", "=VERGLEICH(\"C\";C1:C5;0)", Expect::Num(3), "case [formulajs 3]"},
        {"match a pattern", "=VERGLEICH(\"^K\";O1:O3;0)", Expect::Num(3), "pattern [#N/A]"},
        {"match in a block", "=VERGLEICH(5;A1:B4)", Expect::Err(TXERR_BADARG), ""},
        {"match over two tables", "=VERGLEICH(5;Tabelle1.A1:Tabelle2.A4)", Expect::Err(TXERR_BADARG), ""},
        {"vlookup exact in row 5", "=VVERWEIS(8;D1:E5;1;0)", Expect::Num(8), ""},
        {"vlookup exact, 2nd column", "=VVERWEIS(3;A1:C4;3;0)", Expect::Text("b"), "formulajs"},
        {"vlookup sorted between", "=VVERWEIS(25;B1:C4;2)", Expect::Text("b"), "formulajs"},
        {"vlookup sorted past the end", "=VVERWEIS(99;B1:C4;2;1)", Expect::Text("d"), "formulajs"},
        {"vlookup sorted below", "=VVERWEIS(5;B1:C4;2)", Expect::Err(TXERR_BADVALUE), "502 [#N/A]"},
        {"vlookup not found", "=VVERWEIS(4;A1:C4;2;0)", Expect::Err(TXERR_BADVALUE), "502 [#N/A]"},
        {"vlookup index 0", "=VVERWEIS(3;A1:C4;0)", Expect::Err(TXERR_BADARG), ""},
        {"vlookup index past", "=VVERWEIS(3;A1:C4;4)", Expect::Err(TXERR_BADARG), ""},
        {"vlookup sorted texts", "=VVERWEIS(\"Banane\";O1:O3;1)", Expect::Text("Apfel"), ""},
        {"vlookup text case", "=VVERWEIS(\"birne\";O1:O3;1;0)", Expect::Text("Birne"), "formulajs"},
        {"vlookup on another table", "=VVERWEIS(42;Tabelle2.B1:C5;2;0)", Expect::Text("zwei"), ""},
        {"hlookup exact", "=HVERWEIS(30;K1:N2;2;0)", Expect::Text("r"), "formulajs"},
        {"hlookup sorted", "=HVERWEIS(35;K1:N2;2)", Expect::Text("r"), "formulajs"},
        {"hlookup below", "=HVERWEIS(5;K1:N2;2)", Expect::Err(TXERR_BADVALUE), "502 [#N/A]"},
        {"hlookup row past", "=HVERWEIS(30;K1:N2;3)", Expect::Err(TXERR_BADARG), ""},
        {"lookup column to column", "=VERWEIS(6;A1:A4;C1:C4)", Expect::Text("c"), "formulajs"},
        {"lookup column to row", "=VERWEIS(40;B1:B4;K2:N2)", Expect::Text("s"), ""},
        {"lookup row", "=VERWEIS(20;K1:N1;K2:N2)", Expect::Text("q"), "formulajs"},
        {"lookup lengths differ", "=VERWEIS(6;A1:A4;C1:C5)", Expect::Err(TXERR_BADARG), ""},
        {"lookup bad pattern", "=VVERWEIS(\"(\";C1:C5;1;0)", Expect::Err(TXERR_BADARG), ""},
        // Sorted searches over unsorted data: the last cell not greater.
        {"match sorted, unsorted data", "=VERGLEICH(5;P1:P3;1)", Expect::Num(3), ""},
        {"match sorted, unsorted data, equal", "=VERGLEICH(9;P1:P3)", Expect::Num(3), ""},
        {"match sorted, unsorted, below the rest", "=VERGLEICH(1,5;P1:P3)", Expect::Num(1), ""},
        {"vlookup sorted, unsorted data", "=VVERWEIS(5;P1:Q3;2)", Expect::Text("z"), ""},
        {"lookup, unsorted data", "=VERWEIS(5;P1:P3;Q1:Q3)", Expect::Text("z"), ""},
    };
    t.CheckRows(rows);
}

// A criterion may be a number, a text with an operator, a pattern or a single cell, but not a
// range. SUMMEWENN adds the cells of the sum range at the matching positions: ">2" meets 3, 5 and
// 7 in A1:A4 and so adds 20 + 30 + 40 = 90. A1:H8192 has 8 x 8192 = 65536 cells, one more than 16
// bits can count. The 29 taken off are the filled cells of columns A to H in the fixture, so
// filling another cell there changes this row.
TEST_F(TxFuncLookupTest, Criteria) {
    const Row rows[] = {
        {"countif >=10", "=Z\xC4HLENWENN(E1:E4;\">=10\")", Expect::Num(2), "formulajs"},
        {"countif number", "=Z\xC4HLENWENN(E1:E4;10)", Expect::Num(1), "formulajs"},
        {"countif text as number", "=Z\xC4HLENWENN(E1:E4;\"10\")", Expect::Num(1), "formulajs"},
        {"countif pattern ab", "=Z\xC4HLENWENN(F1:F3;\"ab\")", Expect::Num(2), "found inside [1]"},
        {"countif anchored", "=Z\xC4HLENWENN(F1:F3;\"^ab$\")", Expect::Num(1), ""},
        {"countif <>", "=Z\xC4HLENWENN(E1:E4;\"<>10\")", Expect::Num(2), "empty cells never [3]"},
        {"countif a cell", "=Z\xC4HLENWENN(A1:B4;A3)", Expect::Num(1), ""},
        {"countif empty cell", "=Z\xC4HLENWENN(G1:G3;E4)", Expect::Num(0), ""},
        {"countif bad pattern", "=Z\xC4HLENWENN(F1:F3;\"a(\")", Expect::Err(TXERR_BADARG), ""},
        {"countif range criterion", "=Z\xC4HLENWENN(F1:F3;A1:A2)", Expect::Err(TXERR_BADARG), ""},
        {"countif over columns", "=Z\xC4HLENWENN(A1:B4;\">4\")", Expect::Num(6), "formulajs"},
        {"sumif >0", "=SUMMEWENN(G1:G3;\">0\")", Expect::Num(5), "formulajs"},
        {"sumif with sum range", "=SUMMEWENN(A1:A4;\">2\";B1:B4)", Expect::Num(90), "formulajs"},
        {"sumif by text", "=SUMMEWENN(C1:C4;\"b\";B1:B4)", Expect::Num(20), "formulajs"},
        {"sumif sizes differ", "=SUMMEWENN(A1:A4;\">2\";B1:B3)", Expect::Err(TXERR_BADARG), "504 [90]"},
        {"countblank", "=ANZAHLLEEREZELLEN(H1:J3)", Expect::Num(5), "formulajs"},
        {"countblank of a cell", "=ANZAHLLEEREZELLEN(I3)", Expect::Num(1), ""},
        {"countblank 65536 cells", "=ANZAHLLEEREZELLEN(A1:H8192)", Expect::Num(65536 - 29), "32 bits"},
        {"countblank of a number", "=ANZAHLLEEREZELLEN(5)", Expect::Err(TXERR_BADARG), ""},
    };
    t.CheckRows(rows);
}

// A sorted search answers from the column's numbers as they are after every
// kind of change, also where the search before saw them in order: X1:X5
// holds 1..5 and is searched with type 1, Y1:Y5 holds 5..1 and is searched
// with type -1, each once before each change.
TEST_F(TxFuncLookupTest, SortedSearchSeesEveryChange) {
    // One change is written once and applied to both columns. It has to put a match into the last
    // row, beyond the place where a search that still relied on the old order would stop.
    struct Case {
        const char* name;
        // Changes the column; descending tells which of the two it is.
        std::function<void(TxTable&, uint16_t col, bool descending)> change;
        double ascending;   // VERGLEICH(3,5;X1:X5) afterwards
        double descending;  // VERGLEICH(2,5;Y1:Y5;-1) afterwards
    };
    // Column indexes from 0, so that the names agree with the column letters in the formulas.
    constexpr uint16_t X = 23, Y = 24;
    const Case cases[] = {
        {"none", [](TxTable&, uint16_t, bool) {}, 3, 3},
        {"number put", [](TxTable& t, uint16_t col, bool descending) { t.SetValue(col, 4, descending ? 9 : 0); }, 5, 5},
        {"rows 2 to 5 sorted the other way",
         [](TxTable& t, uint16_t col, bool descending) {
             // The sort is limited to one column, which is also its key, so the other column keeps
             // its order. Rows count from 0, so 1 to 4 are the second to fifth cells and the first
             // one stays in place.
             TxSortParams p;
             p.nCol1 = p.nCol2 = p.nField[0] = col;
             p.nRow1 = 1;
             p.nRow2 = 4;
             p.bByRow = true;
             p.bDoSort[0] = true;
             // The flag turns the order round: X, which ascends, becomes 1, 5, 4, 3, 2, and Y,
             // which descends, becomes 5, 1, 2, 3, 4. In both the last cell now satisfies the
             // search, hence position 5.
             p.bAscending[0] = descending;
             t.Sort(p, false);
         },
         5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one document, so both columns are emptied first and no case starts with
        // cells left by the one before.
        t.doc.Table(0).DeleteArea(X, 0, Y, 20, IDF_ALL);
        for (uint16_t r = 0; r < 5; ++r) {
            t.Value(X, r, r + 1.0);
            t.Value(Y, r, 5.0 - r);
        }
        // These two searches are part of the test, not just a check of the data: they run while
        // the columns are in order, so that anything remembered from them would be out of date
        // after the change.
        t.Check("before", "=VERGLEICH(3,5;X1:X5)", Expect::Num(3));
        t.Check("before, descending", "=VERGLEICH(2,5;Y1:Y5;-1)", Expect::Num(3));
        // The last argument must agree with the way the column was filled above, ascending for X
        // and descending for Y, since the changes choose their value or direction by it.
        c.change(t.doc.Table(0), X, false);
        c.change(t.doc.Table(0), Y, true);
        t.Check("after", "=VERGLEICH(3,5;X1:X5)", Expect::Num(c.ascending));
        t.Check("after, descending", "=VERGLEICH(2,5;Y1:Y5;-1)", Expect::Num(c.descending));
    }
}

// A pattern that backtracks without end gives up at the search limit: error,
// no hang, and the document stays usable.
TEST_F(TxFuncLookupTest, CatastrophicPatternFromACell) {
    // The "!" at the end keeps "$" from matching after the run of a's. The nested repeats of the
    // pattern can split 250 letters in a vast number of ways, and a backtracking search would try
    // them one after another before it failed.
    t.Text(20, 0, (std::string(250, 'a') + "!").c_str());
    t.Text(20, 1, "(a+)+$");
    // The pattern is read from U2 by both a criterion and an exact lookup, so each of the two ways
    // into the text search has to report the limit as an error.
    t.Check("countif", "=Z\xC4HLENWENN(U1:U1;U2)", Expect::Err(TXERR_BADARG));
    t.Check("vlookup", "=VVERWEIS(U2;U1:U1;1;0)", Expect::Err(TXERR_BADARG));
    // An ordinary pattern must still work after the two aborted searches; "b" is found in xaby, AB
    // and b.
    t.Check("afterwards", "=Z\xC4HLENWENN(F1:F3;\"b\")", Expect::Num(3));
}

// ADRESSE takes the row before the column. VERSCHIEBUNG keeps the size of its reference, so A1:B2
// moved by one row and one column is B2:C3, where SUMME adds 20 + 30 and passes over the texts.
// Moving A1:A2 down by 8191 rows fails because only its first row would still lie within the 8192.
// In INDEX a row or column of 0, or one left out, takes the whole extent: row 2 of A1:B4 adds to 3
// + 20 = 23. An index outside is error 504 for a range but 502 for a matrix.
TEST_F(TxFuncLookupTest, References) {
    const Row rows[] = {
        {"address", "=ADRESSE(3;2)", Expect::Text("$B$3"), "hand"},
        {"address kind 4", "=ADRESSE(3;2;4)", Expect::Text("B3"), "hand"},
        {"address kind 2", "=ADRESSE(3;2;2)", Expect::Text("B$3"), "hand"},
        {"address kind 3", "=ADRESSE(3;2;3)", Expect::Text("$B3"), "hand"},
        {"address with a table", "=ADRESSE(3;2;1;\"Tabelle2\")", Expect::Text("Tabelle2.$B$3"), "point [!]"},
        {"address last cell", "=ADRESSE(8192;256)", Expect::Text("$IV$8192"), ""},
        {"address column 257", "=ADRESSE(1;257)", Expect::Err(TXERR_BADARG), ""},
        {"address row 0", "=ADRESSE(0;1)", Expect::Err(TXERR_BADARG), ""},
        {"indirect", "=INDIREKT(\"B2\")", Expect::Num(20), ""},
        {"indirect text cell", "=INDIREKT(\"C3\")", Expect::Text("c"), ""},
        {"indirect other table", "=INDIREKT(\"Tabelle2.C3\")", Expect::Text("zwei"), ""},
        {"indirect missing table", "=INDIREKT(\"Tabelle9.C3\")", Expect::Err(TXERR_BADVALUE), ""},
        {"indirect no reference", "=INDIREKT(\"xyz\")", Expect::Err(TXERR_BADVALUE), ""},
        {"indirect gives a value", "=INDIREKT(\"B1\")+1", Expect::Num(11), ""},
        {"offset cell", "=VERSCHIEBUNG(A1;1;1)", Expect::Num(20), "hand"},
        {"offset keeps size", "=SUMME(VERSCHIEBUNG(A1:B2;1;1))", Expect::Num(50), ""},
        {"offset resized", "=SUMME(VERSCHIEBUNG(A1;0;0;4;2))", Expect::Num(16 + 100), ""},
        {"offset height 0", "=VERSCHIEBUNG(A1;0;0;0)", Expect::Err(TXERR_BADARG), "504 [#REF!]"},
        {"offset outside", "=VERSCHIEBUNG(A1;-1;0)", Expect::Err(TXERR_BADARG), ""},
        {"offset past the last row", "=VERSCHIEBUNG(A1:A2;8191;0)", Expect::Err(TXERR_BADARG), ""},
        {"index cell", "=INDEX(A1:C4;2;3)", Expect::Text("b"), "formulajs"},
        {"index row", "=SUMME(INDEX(A1:B4;2))", Expect::Num(23), ""},
        {"index column", "=SUMME(INDEX(A1:B4;0;2))", Expect::Num(100), ""},
        {"index in a column", "=INDEX(A1:A4;3)", Expect::Num(5), "formulajs"},
        {"index whole", "=SUMME(INDEX(A1:B4))", Expect::Num(116), ""},
        {"index outside", "=INDEX(A1:B4;5;1)", Expect::Err(TXERR_BADARG), "504 [#REF!]"},
        {"index of a cell", "=INDEX(B2;1;1)", Expect::Num(20), ""},
        {"index of a cell, row 2", "=INDEX(B2;2)", Expect::Err(TXERR_BADARG), ""},
        {"index area 2", "=INDEX(A1:B4;1;1;2)", Expect::Err(TXERR_BADARG), ""},
        {"index matrix element", "=INDEX(A1:B4*2;2;2)", Expect::Num(40), ""},
        {"index matrix past", "=INDEX(A1:B4*2;5;1)", Expect::Err(TXERR_BADVALUE), ""},
        {"index of a number", "=INDEX(5;1)", Expect::Err(TXERR_BADARG), ""},
    };
    t.CheckRows(rows);
}

// Multiplying by 1 or appending an empty text turns the range into a matrix, so INDEX has to copy
// out a row or column instead of narrowing a reference. An index of 0 selects the whole row or
// column, and the result keeps its direction.
TEST_F(TxFuncLookupTest, IndexOfAMatrixGivesMatrices) {
    // A1:B3 * 1 is the 3 x 2 matrix 1 10 / 3 20 / 5 30.
    FuncResult row = t.Eval("=INDEX(A1:B3*1;2;0)");
    ASSERT_EQ(row.error, 0);
    // ASSERT rather than EXPECT, because the lines below dereference the matrix and must not run
    // without one.
    ASSERT_TRUE(row.matrix);
    EXPECT_EQ(row.matrix->GetRows(), 1);
    EXPECT_EQ(row.matrix->GetCols(), 2);
    EXPECT_EQ(row.matrix->GetValue(0, 0), 3);
    // Matrix elements are addressed by row, then column, both from 0, and the extracted row starts
    // again at row 0.
    EXPECT_EQ(row.matrix->GetValue(0, 1), 20);

    // The appended empty text makes every element a text, so this part covers the copying of
    // strings where the one above covers numbers.
    FuncResult col = t.Eval("=INDEX(A1:C3&\"\";0;3)");
    ASSERT_EQ(col.error, 0);
    ASSERT_TRUE(col.matrix);
    EXPECT_EQ(col.matrix->GetRows(), 3);
    EXPECT_EQ(col.matrix->GetCols(), 1);
    EXPECT_EQ(std::string(col.matrix->GetString(2, 0).GetStr()), "c");

    // Without any index the matrix comes back whole, with all three of its rows.
    FuncResult whole = t.Eval("=INDEX(A1:B3*1)");
    ASSERT_TRUE(whole.matrix);
    EXPECT_EQ(whole.matrix->GetRows(), 3);
}

}  // namespace
