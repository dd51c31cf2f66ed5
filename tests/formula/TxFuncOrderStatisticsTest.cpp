// MEDIAN, QUANTIL, QUARTILE, MODALWERT, KGRÖSSTE, KKLEINSTE, QUANTILSRANG,
// GESTUTZTMITTEL and RANG.
//
// Values marked "numpy" were computed with numpy 1.24 (median, percentile
// with linear interpolation), "scipy" with scipy 1.10 (stats.mode,
// stats.trim_mean); the others by hand. The column "differs" names where
// this program answers otherwise on purpose (the usual answer in brackets).
#include <vector>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"
#include "core/TxRandom.h"

namespace {

// Checks functions that depend on the order of their values, over columns of numbers placed once
// per test. The tables go through CheckRows with a tolerance for each row, where 0 asks for the
// exact double. The last test looks at a side effect instead: gathering values advances the
// program's random generator, so it compares generator states before and after a formula.
class TxFuncOrderStatisticsTest : public ::testing::Test {
protected:
    // Column Z stays unwritten for the row that finds no numbers. G3 is left out as well, which is
    // why column G is filled cell by cell and not through Column.
    TxFuncOrderStatisticsTest() {
        Column(0, {3, 4, 5, 2, 3, 4, 5, 6, 4, 7});   // A1:A10
        Column(1, {1, 2, 3, 4, 5});                  // B1:B5
        Column(2, {1, 2, 3, 4, 5, 6, 7, 8});         // C1:C8
        Column(3, {1, 3, 3, 7});                     // D1:D4
        Column(4, {5, 5, 4, 3});                     // E1:E4
        Column(5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});  // F1:F10
        // G1:G5  1, abc, (empty), 2, an error cell (503)
        t.Value(6, 0, 1);
        t.Text(6, 1, "abc");
        t.Value(6, 3, 2);
        t.Set(6, 4, "=1/0");
        Column(8, {1, 2, 5});  // I1:I3
        // K1:K8192 and L1:L1809: 1 .. 10001
        for (uint16_t r = 0; r < 8192; ++r) t.Value(10, r, r + 1);
        // Goes on where column K stops: L1 is 8193 and L1809 is 8193+1808 = 10001. Ending the
        // range at L1808 gives 10000 values, the most that the median row accepts; one cell more
        // gives TXERR_STACKFULL.
        for (uint16_t r = 0; r < 1809; ++r) t.Value(11, r, 8193 + r);
    }

    // Fills a column downwards from row 1 without gaps, so v[0] lands in row 1. A list that needs
    // an empty cell or a text has to be set cell by cell.
    void Column(uint16_t col, const std::vector<double>& v) {
        for (size_t i = 0; i < v.size(); ++i) t.Value(col, uint16_t(i), v[i]);
    }

    FuncTestDocument t;
};

using Row = FuncRow;

// Percentiles interpolate at the place p*(n-1) of the sorted values, counted from 0. For B1:B5 and
// 0,3 that is 1,2, so the result is 2+0,2*(3-2) = 2,2; for C1:C8 the first quartile lies at 0,25*7
// = 1,75 and gives 2,75. A quartile number is cut to a whole one first, so 3,9 acts as 3. Texts
// inside a range are skipped, but a text given as an argument is an error, and so is an error cell
// in the range.
TEST_F(TxFuncOrderStatisticsTest, MedianPercentileQuartile) {
    const Row rows[] = {
        {"median of four", "=MEDIAN(1;2;3;4)", Expect::Num(2.5), 0, "numpy"},
        {"median of one", "=MEDIAN(5)", Expect::Num(5), 0, ""},
        {"median of a range", "=MEDIAN(A1:A10)", Expect::Num(4), 0, "numpy"},
        {"a constant after a range", "=MEDIAN(F1:F10;5)", Expect::Num(5), 0, "numpy: 11 values"},
        {"texts and gaps skipped", "=MEDIAN(G1:G4)", Expect::Num(1.5), 0, ""},
        {"a matrix", "=MEDIAN(A1:A3*1)", Expect::Num(4), 0, ""},
        {"an error cell", "=MEDIAN(G1:G5)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
        {"no numbers", "=MEDIAN(Z1:Z9)", Expect::Err(TXERR_NORESULT), 0, "519 [#NUM!]"},
        {"a text constant", "=MEDIAN(\"x\")", Expect::Err(TXERR_BADARG), 0, "504"},
        {"10000 values", "=MEDIAN(K1:K8192;L1:L1808)", Expect::Num(5000.5), 0, ""},
        {"10001 values", "=MEDIAN(K1:K8192;L1:L1809)", Expect::Err(TXERR_STACKFULL), 0, "514 [5001]"},
        {"percentile 0,3", "=QUANTIL(B1:B5;0,3)", Expect::Num(2.2), 1e-15, "numpy"},
        {"percentile 1", "=QUANTIL(B1:B5;1)", Expect::Num(5), 0, "numpy"},
        {"percentile 0", "=QUANTIL(B1:B5;0)", Expect::Num(1), 0, "numpy"},
        {"percentile 0,3 of ten", "=QUANTIL(A1:A10;0,3)", Expect::Num(3.6999999999999997), 1e-15, "numpy"},
        {"percentile 0,1 of ten", "=QUANTIL(A1:A10;0,1)", Expect::Num(2.9), 1e-15, "numpy"},
        {"percentile 0,9 of ten", "=QUANTIL(A1:A10;0,9)", Expect::Num(6.1), 1e-15, "numpy"},
        {"percentile of one value", "=QUANTIL(5;0,5)", Expect::Num(5), 0, ""},
        {"percentile above 1", "=QUANTIL(B1:B5;1,1)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"percentile below 0", "=QUANTIL(B1:B5;-0,1)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"percentile, one argument", "=QUANTIL(B1:B5)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"quartile 1 of 1..8", "=QUARTILE(C1:C8;1)", Expect::Num(2.75), 0, "numpy"},
        {"quartile 3,9 counts as 3", "=QUARTILE(C1:C8;3,9)", Expect::Num(6.25), 0, "numpy"},
        {"quartile 0", "=QUARTILE(C1:C8;0)", Expect::Num(1), 0, ""},
        {"quartile 2", "=QUARTILE(C1:C8;2)", Expect::Num(4.5), 0, "numpy"},
        {"quartile 4", "=QUARTILE(C1:C8;4)", Expect::Num(8), 0, ""},
        {"quartile 5", "=QUARTILE(C1:C8;5)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"quartile -1", "=QUARTILE(C1:C8;-1)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"quartile of one value", "=QUARTILE(7;1)", Expect::Num(7), 0, ""},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncOrderStatisticsTest, ModeAndDistinctRanks) {
    // The ranking functions count distinct values: E1:E4 holds 5, 5, 4, 3, so there are three
    // ranks, the second largest is 4, and a fourth gives TXERR_NORESULT even though there are four
    // cells. A k of 0 and a negative k give different errors. In the names, \xD6 is the single
    // Latin-1 byte for Ö; the escape ends there because S is no hex digit, and a following letter
    // from A to F would be taken into it.
    const Row rows[] = {
        {"mode: the smaller of two", "=MODALWERT(1;2;2;3;3)", Expect::Num(2), 0, "scipy"},
        {"mode of a range", "=MODALWERT(A1:A10)", Expect::Num(4), 0, "scipy"},
        {"mode: no value twice", "=MODALWERT(1;2;3)", Expect::Err(TXERR_NORESULT), 0, "519 [#NV; scipy 1]"},
        {"mode of one value", "=MODALWERT(4)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"mode, no arguments", "=MODALWERT()", Expect::Err(TXERR_BADARG), 0, "504"},
        {"2nd largest distinct", "=KGR\xD6SSTE(E1:E4;2)", Expect::Num(4), 0, "distinct values [5]"},
        {"largest", "=KGR\xD6SSTE(E1:E4;1)", Expect::Num(5), 0, ""},
        {"k rounded down", "=KGR\xD6SSTE(E1:E4;2,9)", Expect::Num(4), 0, "distinct values [5]"},
        {"distinct values run out", "=KGR\xD6SSTE(E1:E4;4)", Expect::Err(TXERR_NORESULT), 0, "519 [3]"},
        {"k beyond the count", "=KGR\xD6SSTE(E1:E4;5)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"k = 0", "=KGR\xD6SSTE(E1:E4;0)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"negative k", "=KGR\xD6SSTE(E1:E4;-1)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"2nd smallest distinct", "=KKLEINSTE(E1:E4;2)", Expect::Num(4), 0, ""},
        {"3rd smallest distinct", "=KKLEINSTE(E1:E4;3)", Expect::Num(5), 0, "distinct values [5]"},
        {"smallest of a list", "=KKLEINSTE(D1:D4;2)", Expect::Num(3), 0, ""},
        {"smallest, distinct run out", "=KKLEINSTE(D1:D4;4)", Expect::Err(TXERR_NORESULT), 0, "519 [7]"},
    };
    t.CheckRows(rows);
}

// The percent rank is the interpolated place divided by n-1: in 1, 2, 5 the value 3 lies a third
// of the way from place 1 to place 2, so (1+1/3)/2 = 2/3. With one value the divisor is 0, hence
// the floating-point error. The trimmed mean removes the same number from both ends, so 0,3 of ten
// values means 3, made even to 2, and drops the 2 and the 7: 34/8 = 4,25. Equal values share a
// rank, so both 3s in D1:D4 are second in either direction.
TEST_F(TxFuncOrderStatisticsTest, PercentRankTrimMeanRank) {
    const Row rows[] = {
        {"percent rank of 2", "=QUANTILSRANG(B1:B5;2)", Expect::Num(0.25), 0, ""},
        {"percent rank of the smallest", "=QUANTILSRANG(I1:I3;1)", Expect::Num(0), 0, ""},
        {"percent rank between values", "=QUANTILSRANG(I1:I3;3)", Expect::Num(2.0 / 3), 1e-15, "unrounded [0,666]"},
        {"percent rank of the largest", "=QUANTILSRANG(I1:I3;5)", Expect::Num(1), 0, ""},
        {"percent rank above", "=QUANTILSRANG(I1:I3;6)", Expect::Err(TXERR_NORESULT), 0, "519 [#NV]"},
        {"percent rank below", "=QUANTILSRANG(I1:I3;0,5)", Expect::Err(TXERR_NORESULT), 0, "519 [#NV]"},
        {"percent rank of one value", "=QUANTILSRANG(5;5)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [1]"},
        {"trimmed mean 0,2 of 1..10", "=GESTUTZTMITTEL(F1:F10;0,2)", Expect::Num(5.5), 0, "scipy"},
        {"trimmed mean 0,2 of ten", "=GESTUTZTMITTEL(A1:A10;0,2)", Expect::Num(4.25), 0, "scipy"},
        {"trimmed mean 0,3: t made even", "=GESTUTZTMITTEL(A1:A10;0,3)", Expect::Num(4.25), 0, ""},
        {"trimmed mean 0", "=GESTUTZTMITTEL(A1:A10;0)", Expect::Num(4.3), 1e-15, ""},
        {"fraction 1", "=GESTUTZTMITTEL(A1:A10;1)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"fraction below 0", "=GESTUTZTMITTEL(A1:A10;-0,1)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"rank, descending", "=RANG(3;D1:D4)", Expect::Num(2), 0, ""},
        {"rank, ascending", "=RANG(3;D1:D4;1)", Expect::Num(2), 0, ""},
        {"rank of the largest", "=RANG(7;D1:D4)", Expect::Num(1), 0, ""},
        {"rank of the largest, ascending", "=RANG(7;D1:D4;1)", Expect::Num(4), 0, ""},
        {"rank of a missing value", "=RANG(4;D1:D4)", Expect::Err(TXERR_NORESULT), 0, "519 [#NV]"},
        {"rank in a number", "=RANG(3;3)", Expect::Num(1), 0, ""},
        {"rank in a cell", "=RANG(1;D1)", Expect::Num(1), 0, ""},
        {"rank in a matrix", "=RANG(3;A1:A3*1)", Expect::Num(3), 0, ""},
        {"rank over an error cell", "=RANG(1;G1:G5)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
        {"rank in a text", "=RANG(3;\"x\")", Expect::Err(TXERR_BADARG), 0, "504"},
        {"rank, one argument", "=RANG(3)", Expect::Err(TXERR_BADARG), 0, "504"},
    };
    t.CheckRows(rows);
}

// The gathering draws one random number for every fourth value before it
// sorts; the random-number function goes on from there. Nine values: the
// places 0 and 4.
TEST_F(TxFuncOrderStatisticsTest, GatheringDrawsFromTheRandomGenerator) {
    // Built from the state before the formula runs and then moved on by two draws, one for each
    // place named above. Place 8 is the last of the nine and draws nothing.
    TxRandomGenerator expected(TxGetRandomGenerator().GetState());
    expected.Next();
    expected.Next();
    FuncResult r = t.Eval("=MEDIAN(F1:F9)");
    EXPECT_EQ(r.number, 5);
    // Comparing states checks the number of draws, which the median itself would not show.
    EXPECT_EQ(TxGetRandomGenerator().GetState(), expected.GetState());
    // Four values draw nothing.
    uint32_t before = TxGetRandomGenerator().GetState();
    // The result is dropped on purpose; the row is run for its effect on the generator.
    t.Eval("=MEDIAN(F1:F4)");
    EXPECT_EQ(TxGetRandomGenerator().GetState(), before);
}

}  // namespace
