// KURT, SCHIEFE, MITTELABW, SUMQUADABW, HARMITTEL and GEOMITTEL.
//
// Values marked "scipy" were computed with scipy 1.10 (stats.kurtosis and
// stats.skew with bias=False, stats.hmean, stats.gmean) and numpy 1.24 (the
// mean absolute deviation and the sum of squared deviations); the others by
// hand. The column "differs" names where this program answers otherwise on
// purpose (the usual answer in brackets).
#include <vector>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"

namespace {

// Checks kurtosis, skewness, the deviation measures and the harmonic and geometric means through
// formulas in two tables. The fixture fills columns A to H with data sets that strain the
// arithmetic: values far from 0, values near the top of the double range, equal values, and a mix
// of numbers, a text, a gap and an error. The tables then use these ranges, lists of constants and
// empty ranges, and hand the rows to the document's CheckRows.
class TxFuncMomentsTest : public ::testing::Test {
protected:
    TxFuncMomentsTest() {
        const std::vector<double> d = {3, 4, 5, 2, 3, 4, 5, 6, 4, 7};
        const std::vector<double> b = {4, 5, 8, 7, 11, 4, 3};
        for (uint16_t i = 0; i < d.size(); ++i) {
            t.Value(0, i, d[i]);        // A1:A10
            // Adding 1E9 leaves the deviations unchanged, and these integers stay exact as
            // doubles, so the results must match column A. Squares of such values are near 1E18,
            // where doubles lie 128 apart, so the mean has to be taken off before squaring.
            t.Value(3, i, d[i] + 1e9);  // D1:D10  the same, far from 0
        }
        for (uint16_t i = 0; i < b.size(); ++i) {
            t.Value(1, i, b[i]);        // B1:B7
            t.Value(7, i, b[i] + 1e9);  // H1:H7
        }
        const std::vector<double> c = {4, 5, 6, 7, 5, 4, 3};
        for (uint16_t i = 0; i < c.size(); ++i) t.Value(2, i, c[i]);  // C1:C7
        // E1:E5  2, abc, (empty), 8, an error cell (503)
        t.Value(4, 0, 2);
        // E3 stays empty. From E1:E4 just 2 and 8 count, with mean 5, so the squared deviations
        // are 9 + 9 = 18.
        t.Text(4, 1, "abc");
        t.Value(4, 3, 8);
        t.Set(4, 4, "=1/0");
        for (uint16_t i = 0; i < 3; ++i) {
            // The product of two of these already overflows, so the geometric mean cannot be a
            // root of the plain product.
            t.Value(5, i, 1e300);  // F1:F3
            // In doubles 0.1 + 0.1 + 0.1 divided by 3 is not 0.1 but slightly more. The plain mean
            // would leave tiny deviations, where MITTELABW must give exactly 0 and SCHIEFE must
            // see zero variance.
            t.Value(6, i, 0.1);    // G1:G3  one value three times
        }
    }

    FuncTestDocument t;
};

using Row = FuncRow;

TEST_F(TxFuncMomentsTest, MomentsAndDeviations) {
    // The fourth power of 1E80 overflows and that of 1E-100 underflows to 0, so deviations must be
    // scaled before they are raised. Kurtosis needs four values and skewness three, as their
    // formulas divide by n - 3 and n - 2. In KURT(E1:E5;1;2;3) five numbers are present, so the
    // 503 comes from E5 and not from a short count.
    const Row rows[] = {
        {"kurtosis", "=KURT(A1:A10)", Expect::Num(-0.15179963720841405), 1e-14, "scipy"},
        {"kurtosis far from 0", "=KURT(D1:D10)", Expect::Num(-0.15179963720841405), 1e-12,
         "exact [scipy -0.1517995651: digits lost]"},
        {"kurtosis of a list", "=KURT(3;4;5;2;3;4;5;6;4;7)", Expect::Num(-0.15179963720841405), 1e-14, "scipy"},
        {"skewness", "=SCHIEFE(A1:A10)", Expect::Num(0.35954307140679753), 1e-14, "scipy"},
        {"skewness far from 0", "=SCHIEFE(D1:D10)", Expect::Num(0.35954307140679753), 1e-12,
         "exact [scipy 0.3595431911: digits lost]"},
        {"mean deviation", "=MITTELABW(C1:C7)", Expect::Num(1.0204081632653061), 1e-15, "numpy"},
        {"mean deviation, one value thrice", "=MITTELABW(G1:G3)", Expect::Num(0), 0, ""},
        {"squared deviations", "=SUMQUADABW(B1:B7)", Expect::Num(48), 1e-13, "numpy"},
        {"squared deviations far from 0", "=SUMQUADABW(H1:H7)", Expect::Num(48), 0, "numpy [one pass: 0 or 64]"},
        {"squared deviations of a matrix", "=SUMQUADABW(B1:B7*1)", Expect::Num(48), 1e-13, ""},
        {"texts walked past", "=SUMQUADABW(E1:E4)", Expect::Num(18), 0, ""},
        {"kurtosis at 1E80", "=KURT(3E80;4E80;5E80;2E80;3E80;4E80;5E80;6E80;4E80;7E80)",
         Expect::Num(-0.15179963720841405), 1e-13, "scipy"},
        {"kurtosis at 1E-100", "=KURT(3E-100;4E-100;5E-100;2E-100;3E-100;4E-100;5E-100;6E-100;4E-100;7E-100)",
         Expect::Num(-0.15179963720841405), 1e-13, "scipy"},
        {"skewness at 1E80", "=SCHIEFE(3E80;4E80;5E80;2E80;3E80;4E80;5E80;6E80;4E80;7E80)",
         Expect::Num(0.35954307140679753), 1e-13, "scipy"},
        {"skewness at 1E-100", "=SCHIEFE(3E-100;4E-100;5E-100;2E-100;3E-100;4E-100;5E-100;6E-100;4E-100;7E-100)",
         Expect::Num(0.35954307140679753), 1e-13, "scipy"},
        {"kurtosis of three values", "=KURT(1;2;3)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [#DIV/0!]"},
        {"skewness of two values", "=SCHIEFE(1;2)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [#DIV/0!]"},
        {"skewness, zero variance", "=SCHIEFE(G1:G3)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [#DIV/0!]"},
        {"kurtosis over an error cell", "=KURT(E1:E5;1;2;3)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
        {"mean deviation of nothing", "=MITTELABW(Z1:Z3)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [#NUM!]"},
        {"a text constant", "=SCHIEFE(\"x\")", Expect::Err(TXERR_BADARG), 0, "504"},
        {"no arguments", "=KURT()", Expect::Err(TXERR_BADARG), 0, "504"},
        {"no arguments, squared deviations", "=SUMQUADABW()", Expect::Err(TXERR_BADARG), 0, "504"},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncMomentsTest, HarmonicAndGeometricMean) {
    // For 2 and 8 the harmonic mean is 2 / (1/2 + 1/8) = 3.2 and the geometric mean the root of
    // 16. An error cell gives 502 here, whereas KURT passes on its 503.
    const Row rows[] = {
        {"harmonic mean", "=HARMITTEL(B1:B7)", Expect::Num(5.028375962061728), 1e-14, "scipy"},
        {"geometric mean", "=GEOMITTEL(B1:B7)", Expect::Num(5.476986969656962), 1e-14, "scipy"},
        {"geometric mean of large values", "=GEOMITTEL(F1:F3)", Expect::Num(1e300), 1e287, "no overflow"},
        {"texts walked past, harmonic", "=HARMITTEL(E1:E4)", Expect::Num(3.2), 1e-15, ""},
        {"texts walked past, geometric", "=GEOMITTEL(E1:E4)", Expect::Num(4), 1e-15, ""},
        {"harmonic mean of 0", "=HARMITTEL(1;0)", Expect::Err(TXERR_BADVALUE), 0, "502 [#NUM!]"},
        {"geometric mean of a negative", "=GEOMITTEL(2;-1)", Expect::Err(TXERR_BADVALUE), 0, "502 [#NUM!]"},
        {"non-positive in a range", "=GEOMITTEL(A1:A10;Z1;-3)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"an error cell", "=HARMITTEL(E1:E5)", Expect::Err(TXERR_BADVALUE), 0, "502: its value 0 comes first [503]"},
        {"no values", "=GEOMITTEL(Z1:Z3)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [#NUM!]"},
        {"no arguments", "=HARMITTEL()", Expect::Err(TXERR_BADARG), 0, "504"},
    };
    t.CheckRows(rows);
}

}  // namespace
