// SUMMENPRODUKT, SUMMEX2MY2, SUMMEX2PY2, SUMMEXMY2, HÄUFIGKEIT and
// WAHRSCHBEREICH.
//
// Values marked "formulajs" were computed with @formulajs/formulajs 4.6.1
// (SUMPRODUCT, SUMX2MY2, SUMX2PY2, SUMXMY2, FREQUENCY); the others by hand.
// The column "differs" names where this program answers otherwise on
// purpose (the usual answer in brackets).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"

namespace {

// Checks functions that walk two or more ranges of equal shape side by side, and the class counts
// that come back as a matrix. The constructor lays out small columns, each made for a certain case
// such as a text in a pair or probabilities with a wrong sum. Scalar results go through CheckRows
// with a tolerance for each row; the frequency test first reads the matrix element by element.
class TxFuncPairedSumsTest : public ::testing::Test {
protected:
    // One row in PairedSums adds up everything in A1:AX100, so a number added or changed within
    // that range also changes its expected 1515.9.
    TxFuncPairedSumsTest() {
        Column(0, {1, 2, 3});   // A1:A3
        Column(1, {4, 5, 6});   // B1:B3
        Column(2, {2, 3, 9});   // C1:C3
        Column(3, {6, 5, 11});  // D1:D3
        Column(4, {1, 0, 3});   // E1:E3  1, x, 3
        // Must come after the Column call, since it replaces the 0 written to E2.
        t.Text(4, 1, "x");
        Column(5, {1, 2});                                // F1:F2
        Column(6, {79, 85, 78, 85, 50, 81, 95, 88, 97});  // G1:G9
        Column(7, {70, 79, 89});                          // H1:H3
        Column(8, {89, 70, 79});                          // I1:I3
        Column(9, {0, 1, 2, 3});                          // J1:J4
        Column(10, {0.2, 0.3, 0.1, 0.4});                 // K1:K4
        Column(11, {0.2, 0.3, 0.1, 0.3});                 // L1:L4  sum 0,9
        // These add up to 1 on purpose, so the negative value alone can make the row fail.
        Column(12, {0.5, 0.6, -0.1, 0});                  // M1:M4  a negative
        Column(13, {70, 70, 89});                         // N1:N3  a limit twice
    }

    void Column(uint16_t col, const std::vector<double>& v) {
        for (size_t i = 0; i < v.size(); ++i) t.Value(col, uint16_t(i), v[i]);
    }

    FuncTestDocument t;
};

using Row = FuncRow;

TEST_F(TxFuncPairedSumsTest, PairedSums) {
    // A text drops its whole pair and does not count as 0: SUMMEXMY2 over E1:E3 and B1:B3 is 9+9 =
    // 18, where a 0 in E2 would add another 25. The two large ranges lie on either side of the
    // size limit, 200*50 = 10000 elements being over 8191 and 100*50 = 5000 under it.
    const Row rows[] = {
        {"sum of products", "=SUMMENPRODUKT(A1:A3;B1:B3)", Expect::Num(32), 0, "formulajs"},
        {"a text adds nothing", "=SUMMENPRODUKT(E1:E3;B1:B3)", Expect::Num(22), 0, ""},
        {"one argument", "=SUMMENPRODUKT(A1:A3)", Expect::Num(6), 0, ""},
        {"three arguments", "=SUMMENPRODUKT(A1:A3;B1:B3;C1:C3)", Expect::Num(200), 0, "formulajs"},
        {"of matrices", "=SUMMENPRODUKT(A1:A3*2;B1:B3)", Expect::Num(64), 0, ""},
        {"shapes differ", "=SUMMENPRODUKT(A1:A3;F1:F2)", Expect::Err(TXERR_NORESULT), 0, "519 [#WERT!]"},
        {"a number", "=SUMMENPRODUKT(5)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"200 x 50 range", "=SUMMENPRODUKT(A1:AX200)", Expect::Err(TXERR_BADARG), 0, "504: over 8191 elements"},
        {"100 x 50 range: the fixture's numbers", "=SUMMENPRODUKT(A1:AX100)", Expect::Num(1515.9), 1e-12, ""},
        {"differences of squares", "=SUMMEX2MY2(C1:C3;D1:D3)", Expect::Num(-88), 0, "formulajs"},
        {"sums of squares", "=SUMMEX2PY2(C1:C3;D1:D3)", Expect::Num(276), 0, "formulajs"},
        {"squared differences", "=SUMMEXMY2(C1:C3;D1:D3)", Expect::Num(24), 0, "formulajs"},
        {"squared differences past a text", "=SUMMEXMY2(E1:E3;B1:B3)", Expect::Num(18), 0, ""},
        {"sums of squares past a text", "=SUMMEX2PY2(E1:E3;A1:A3)", Expect::Num(20), 0, ""},
        {"pair of shapes differ", "=SUMMEX2MY2(A1:A3;F1:F2)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"squared differences, shapes differ", "=SUMMEXMY2(A1:A3;F1:F2)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"pair, one argument", "=SUMMEX2PY2(A1:A3)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"pair with a number", "=SUMMEXMY2(A1:A3;5)", Expect::Err(TXERR_BADARG), 0, "504"},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncPairedSumsTest, Frequency) {
    // Limits are sorted first, and n limits give n+1 counts. A value equal to a limit belongs to
    // the class below it: with 70, 79, 89 the classes hold 50, then 79 and 78, then four values up
    // to 89, then 95 and 97. A repeated limit makes an empty class, so 70, 70, 89 gives 1, 0, 6,
    // 2.
    const struct {
        const char* name;
        const char* formula;
        std::vector<double> counts;
        const char* differs;
    } rows[] = {
        {"classes", "=H\xC4UFIGKEIT(G1:G9;H1:H3)", {1, 2, 4, 2}, "formulajs"},
        {"unsorted limits",
         "=H\xC4UFIGKEIT(G1:G9;I1:I3)",
         {1, 2, 4, 2},
         "in the order of the sorted limits [formulajs 7, 0, 2, 6]"},
        {"a limit twice", "=H\xC4UFIGKEIT(G1:G9;N1:N3)", {1, 0, 6, 2}, ""},
        {"one limit", "=H\xC4UFIGKEIT(G1:G9;85)", {6, 3}, ""},
    };
    for (const auto& r : rows) {
        FuncResult res = t.Eval(r.formula);
        EXPECT_EQ(res.error, 0) << r.name;
        // The assertions stop the test here, because the lines below dereference the matrix and
        // read as many rows as were expected.
        ASSERT_NE(res.matrix, nullptr) << r.name;
        ASSERT_EQ(res.matrix->GetRows(), r.counts.size()) << r.name;
        ASSERT_EQ(res.matrix->GetCols(), 1) << r.name;
        for (uint16_t i = 0; i < r.counts.size(); ++i)
            EXPECT_EQ(res.matrix->GetValue(i, 0), r.counts[i]) << r.name << " " << i;
    }
    // The first row is no error: it shows that the cell itself takes the first count of the matrix
    // as its number.
    const Row errors[] = {
        {"first count in the cell", "=H\xC4UFIGKEIT(G1:G9;H1:H3)", Expect::Num(1), 0, ""},
        {"no limits", "=H\xC4UFIGKEIT(G1:G9;Z1:Z3)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"no data", "=H\xC4UFIGKEIT(Z1:Z3;H1:H3)", Expect::Err(TXERR_NORESULT), 0, "519 [0, 0, 0, 0]"},
        {"one argument", "=H\xC4UFIGKEIT(G1:G9)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"a text", "=H\xC4UFIGKEIT(G1:G9;\"x\")", Expect::Err(TXERR_BADARG), 0, "504"},
    };
    t.CheckRows(errors);
}

TEST_F(TxFuncPairedSumsTest, RangeProbability) {
    // Both limits are included and may come in either order: 1 to 3 adds 0,3+0,1+0,4 = 0,8. The
    // shapes are compared before the probabilities are added up, since K1:K3 sums to 0,6 and still
    // gives TXERR_NOTAVAILABLE and not TXERR_NORESULT.
    const Row rows[] = {
        {"one limit", "=WAHRSCHBEREICH(J1:J4;K1:K4;2)", Expect::Num(0.1), 1e-16, ""},
        {"two limits", "=WAHRSCHBEREICH(J1:J4;K1:K4;1;3)", Expect::Num(0.8), 1e-15, ""},
        {"limits exchanged", "=WAHRSCHBEREICH(J1:J4;K1:K4;3;1)", Expect::Num(0.8), 1e-15, ""},
        {"no value inside", "=WAHRSCHBEREICH(J1:J4;K1:K4;1,5)", Expect::Num(0), 0, ""},
        {"probabilities sum to 0,9", "=WAHRSCHBEREICH(J1:J4;L1:L4;2)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"a negative probability", "=WAHRSCHBEREICH(J1:J4;M1:M4;2)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"shapes differ", "=WAHRSCHBEREICH(J1:J4;K1:K3;2)", Expect::Err(TXERR_NOTAVAILABLE), 0, "#NV"},
        {"a text among the values", "=WAHRSCHBEREICH(E1:E3;K1:K3;2)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"two arguments", "=WAHRSCHBEREICH(J1:J4;K1:K4)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"a number as probabilities", "=WAHRSCHBEREICH(J1:J4;1;2)", Expect::Err(TXERR_BADARG), 0, "504"},
    };
    t.CheckRows(rows);
}

}  // namespace
