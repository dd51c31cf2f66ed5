// The normal family, the Fisher transform, the factorial and the counting
// functions, computed as formulas.
//
// Expected values marked "scipy" come from python3-scipy 1.10 (scipy.stats
// norm, lognorm), "mpmath" from python3-mpmath 1.2 at 40 digits (ncdf,
// erfinv, binomial, factorial); the others by hand. The tolerance column is
// absolute; 0 asks for the exact double. The column "differs" names where
// this program answers otherwise on purpose (the alternative in brackets).
#include <gtest/gtest.h>

#include "FuncRpnCall.h"
#include "FuncTestDocument.h"

namespace {

using Row = FuncRow;

// The formulas contain constants only, so the document needs no cells filled. Most tests send
// their tables through CheckRows, which compiles and evaluates text. ArgumentCounts takes another
// way: it hands an opcode and numbers to CallHandler, because a call with a wrong count might not
// get past the compiler.
class TxFuncNormalTest : public ::testing::Test {
protected:
    // Hands four fields of each row to Check; the differs text stays a note for the reader. A row
    // that fails does not end the loop.
    void CheckRows(const Row* rows, size_t n) {
        for (size_t i = 0; i < n; ++i) t.Check(rows[i].name, rows[i].formula, rows[i].expect, rows[i].tolerance);
    }
    FuncTestDocument t;
};

// GAUSS is the distribution minus one half: 0.3413 at 1 belongs to 0.8413. GAUSS(-1)+GAUSS(1) must
// be exactly 0, so both signs have to give the same magnitude to the last bit. The density at 50
// is about e^-1250, below the double range, and counts as 0 instead of an error.
TEST_F(TxFuncNormalTest, DensityAndIntegral) {
    // The pairs around 1, 3 and 5 watch for a jump where the approximation changes. The lower tail
    // must be computed directly: 1 minus the upper value carries an error near 1E-16, far over the
    // 1E-22 allowed at -6, and would be 0 at -37. NORMVERT(0;12;2;1) reduces to (0 - 12) / 2 = -6
    // and LOGNORMVERT(EXP(-10);0;1) to -10, so both need the same precision.
    const Row rows[] = {
        {"PHI at 0", "=PHI(0)", Expect::Num(0.3989422804014327), 1e-16, ""},
        {"PHI at 1.5 (scipy)", "=PHI(1,5)", Expect::Num(0.12951759566589174), 1e-16, ""},
        {"PHI far out underflows to 0", "=PHI(50)", Expect::Num(0), 0, "0 [error 4: underflow]"},
        {"GAUSS at 1 (mpmath)", "=GAUSS(1)", Expect::Num(0.3413447460685429), 1e-9, ""},
        {"GAUSS is odd", "=GAUSS(-1)+GAUSS(1)", Expect::Num(0), 0, ""},
        {"STANDNORMVERT at 0", "=STANDNORMVERT(0)", Expect::Num(0.5), 0, ""},
        {"STANDNORMVERT at 1.96 (mpmath)", "=STANDNORMVERT(1,96)", Expect::Num(0.9750021048517795), 1e-9, ""},
        {"STANDNORMVERT at -1 (mpmath)", "=STANDNORMVERT(-1)", Expect::Num(0.15865525393145705), 1e-9, ""},
        {"complement at -1", "=STANDNORMVERT(-1)+STANDNORMVERT(1)", Expect::Num(1), 1e-15, ""},
        {"asymptotic branch at 6 (mpmath)", "=STANDNORMVERT(6)", Expect::Num(0.9999999990134123), 1e-9, ""},
        {"below the limit 1 (mpmath)", "=STANDNORMVERT(0,999999)", Expect::Num(0.8413445040976975), 1e-9, ""},
        {"at the limit 1 (mpmath)", "=STANDNORMVERT(1)", Expect::Num(0.8413447460685429), 1e-9, ""},
        {"below the limit 3 (mpmath)", "=STANDNORMVERT(2,999999)", Expect::Num(0.9986500975365148), 1e-9, ""},
        {"at the limit 3 (mpmath)", "=STANDNORMVERT(3)", Expect::Num(0.9986501019683699), 1e-9, ""},
        {"below the limit 5 (mpmath)", "=STANDNORMVERT(4,999999)", Expect::Num(0.9999997133469414), 1e-9, ""},
        {"at the limit 5 (mpmath)", "=STANDNORMVERT(5)", Expect::Num(0.9999997133484281), 1e-9, ""},
        {"very far out", "=STANDNORMVERT(1E300)", Expect::Num(1), 0, ""},
        // The lower tail keeps its relative precision, to 1E-13 (mpmath).
        {"lower tail at -1.5", "=STANDNORMVERT(-1,5)", Expect::Num(0.066807201268858066), 1e-16, ""},
        {"lower tail at -6", "=STANDNORMVERT(-6)", Expect::Num(9.8658764503769814e-10), 1e-22, ""},
        {"lower tail at -8.3", "=STANDNORMVERT(-8,3)", Expect::Num(5.205569744890254e-17), 1e-29, ""},
        {"lower tail at -37", "=STANDNORMVERT(-37)", Expect::Num(5.7255712225245768e-300), 1e-312, ""},
        {"NORMVERT six deviations below", "=NORMVERT(0;12;2;1)", Expect::Num(9.8658764503769814e-10), 1e-22, ""},
        {"LOGNORMVERT far below", "=LOGNORMVERT(EXP(-10);0;1)", Expect::Num(7.6198530241605261e-24), 1e-36, ""},
        {"NORMVERT distribution (mpmath)", "=NORMVERT(42;40;1,5;1)", Expect::Num(0.9087887802741321), 1e-9, ""},
        {"NORMVERT density (scipy)", "=NORMVERT(42;40;1,5;0)", Expect::Num(0.10934004978399577), 1e-15, ""},
        {"NORMVERT any flag but 0 cumulates", "=NORMVERT(42;40;1,5;-2)", Expect::Num(0.9087887802741321), 1e-9, ""},
        {"NORMVERT deviation 0", "=NORMVERT(42;40;0;1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"NORMVERT negative deviation", "=NORMVERT(42;40;-1;0)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"LOGNORMVERT (mpmath)", "=LOGNORMVERT(4;3,5;1,2)", Expect::Num(0.039083555706800464), 1e-9, ""},
        {"LOGNORMVERT at 0", "=LOGNORMVERT(0;3,5;1,2)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"LOGNORMVERT deviation 0", "=LOGNORMVERT(4;3,5;0)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"STANDARDISIERUNG", "=STANDARDISIERUNG(42;40;1,5)", Expect::Num(4.0 / 3), 1e-15, ""},
        {"STANDARDISIERUNG deviation 0", "=STANDARDISIERUNG(42;40;0)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"a text that is no number", "=PHI(\"x\")", Expect::Err(TXERR_BADVALUE), 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

// The quantile is exact to the double: the rational start value of the
// approximation alone is off by up to 4.5E-4 (1.960395 at 0.975), which a
// cell shows in its fourth decimal.
TEST_F(TxFuncNormalTest, Quantiles) {
    // Shared text for the differs column; it does not take part in the comparison.
    const char* accurate = "accurate [start value alone: error up to 4.5E-4]";
    // At 0 and 1 the quantile is infinite and gives 519, while a probability outside that range
    // gives 502. The argument 1-1E-12 is rounded when stored, to a tail of about 9.99978E-13,
    // which moves the quantile in its sixth decimal; the expected value belongs to the stored
    // number. KONFIDENZ is the quantile at 1 - alpha/2 times deviation over root of size: 1.95996
    // * 2.5 / 7.0711 = 0.69295. The last row may be off by 1E-8 because an error of 1E-9 in the
    // distribution grows about sixfold at 1.3.
    const Row rows[] = {
        {"STANDNORMINV at 0.975 (mpmath)", "=STANDNORMINV(0,975)", Expect::Num(1.9599639845400538), 1e-14, accurate},
        {"STANDNORMINV at 0.5", "=STANDNORMINV(0,5)", Expect::Num(0), 1e-15, accurate},
        {"STANDNORMINV at 0.05 (mpmath)", "=STANDNORMINV(0,05)", Expect::Num(-1.6448536269514726), 1e-14, accurate},
        {"STANDNORMINV at 0.3 (mpmath)", "=STANDNORMINV(0,3)", Expect::Num(-0.5244005127080408), 1e-14, accurate},
        {"STANDNORMINV at 0.9999 (mpmath)", "=STANDNORMINV(0,9999)", Expect::Num(3.7190164854557084), 1e-13, accurate},
        {"STANDNORMINV at 1E-10 (mpmath)", "=STANDNORMINV(1E-10)", Expect::Num(-6.361340902404057), 1e-12, accurate},
        {"STANDNORMINV at 1E-300 (mpmath)", "=STANDNORMINV(1E-300)", Expect::Num(-37.0470962993612), 1e-12,
         "a value [error: b^2 underflows to 0]"},
        {"STANDNORMINV at 1 - 1E-12 (mpmath)", "=STANDNORMINV(1-1E-12)", Expect::Num(7.0344869100478356), 1e-7,
         accurate},
        {"STANDNORMINV at 0", "=STANDNORMINV(0)", Expect::Err(TXERR_NORESULT), 0, ""},
        {"STANDNORMINV at 1", "=STANDNORMINV(1)", Expect::Err(TXERR_NORESULT), 0, ""},
        {"STANDNORMINV at 1.5", "=STANDNORMINV(1,5)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"STANDNORMINV below 0", "=STANDNORMINV(-0,1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"NORMINV (scipy)", "=NORMINV(0,908789;40;1,5)", Expect::Num(42.00000200956616), 1e-12, accurate},
        {"NORMINV deviation 0", "=NORMINV(0,5;40;0)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"NORMINV at 0", "=NORMINV(0;40;1)", Expect::Err(TXERR_NORESULT), 0, ""},
        {"NORMINV at 2", "=NORMINV(2;40;1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"KONFIDENZ (mpmath)", "=KONFIDENZ(0,05;2,5;50)", Expect::Num(0.6929519121748389), 1e-14, accurate},
        {"KONFIDENZ size rounded down", "=KONFIDENZ(0,05;2,5;50,9)", Expect::Num(0.6929519121748389), 1e-14, ""},
        {"KONFIDENZ alpha 1", "=KONFIDENZ(1;2,5;50)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"KONFIDENZ alpha 0", "=KONFIDENZ(0;2,5;50)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"KONFIDENZ size below 1", "=KONFIDENZ(0,05;2,5;0,5)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"KONFIDENZ deviation 0", "=KONFIDENZ(0,05;0;50)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"quantile of the distribution", "=STANDNORMINV(STANDNORMVERT(1,3))", Expect::Num(1.3), 1e-8, ""},
    };
    CheckRows(rows, std::size(rows));
}

TEST_F(TxFuncNormalTest, FisherAndFactorial) {
    // FISHER(0,75) is half of ln(1.75 / 0.25), half of ln 7. FISHERINV(400) must reach 1 without
    // forming e^800, which no double can hold. The name is written with the single byte \xC4 for
    // its umlaut; the T after it is no hex digit, so the escape ends there. The argument of
    // FAKULTÄT is cut to an integer, 5.9 to 5, and 170 is the last one whose factorial fits a
    // double.
    const Row rows[] = {
        {"FISHER (python atanh)", "=FISHER(0,75)", Expect::Num(0.9729550745276566), 1e-15, ""},
        {"FISHER at 1", "=FISHER(1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"FISHER at -1", "=FISHER(-1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"FISHERINV undoes FISHER", "=FISHERINV(FISHER(0,75))", Expect::Num(0.75), 1e-15, ""},
        {"FISHERINV of a large y", "=FISHERINV(400)", Expect::Num(1), 0, "1 [503: e^800 overflows]"},
        {"FISHERINV of a large negative y", "=FISHERINV(-400)", Expect::Num(-1), 0, ""},
        {"FAKULTÄT of 5.9", "=FAKULT\xC4T(5,9)", Expect::Num(120), 0, ""},
        {"FAKULTÄT of 0", "=FAKULT\xC4T(0)", Expect::Num(1), 0, ""},
        {"FAKULTÄT of 0.5", "=FAKULT\xC4T(0,5)", Expect::Num(1), 0, ""},
        {"FAKULTÄT of 170 (mpmath)", "=FAKULT\xC4T(170)", Expect::Num(7.257415615307999e+306), 1e293, ""},
        {"FAKULTÄT of 171", "=FAKULT\xC4T(171)", Expect::Err(TXERR_NORESULT), 0, ""},
        {"FAKULTÄT of -1", "=FAKULT\xC4T(-1)", Expect::Err(TXERR_BADVALUE), 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

TEST_F(TxFuncNormalTest, Counting) {
    // KOMBINATIONEN cuts k but keeps a fractional n: 2.5 over 2 is 2.5 * 1.5 / 2 = 1.875.
    // VARIATIONEN cuts both, so 5.9 and 2.9 give 5 * 4 = 20. 1000 over 500 fits a double although
    // 1000!/500! does not, so multiplying and dividing must alternate or be done in logarithms. 60
    // over 30 is above 2^53 but a multiple of 16, so it is still an exact double. KOMBINATIONEN2
    // is n + k - 1 over k, which allows k > n: 7 over 5 is 21. Results beyond the range give 503,
    // unlike the 519 of FAKULTÄT.
    const Row rows[] = {
        {"KOMBINATIONEN 8 over 2", "=KOMBINATIONEN(8;2)", Expect::Num(28), 0, ""},
        {"KOMBINATIONEN k rounded down", "=KOMBINATIONEN(8;2,7)", Expect::Num(28), 0, ""},
        {"KOMBINATIONEN k = 0", "=KOMBINATIONEN(8;0)", Expect::Num(1), 0, ""},
        {"KOMBINATIONEN k = n", "=KOMBINATIONEN(8;8)", Expect::Num(1), 0, ""},
        {"KOMBINATIONEN n not rounded (mpmath)", "=KOMBINATIONEN(2,5;2)", Expect::Num(1.875), 0, ""},
        {"KOMBINATIONEN k > n", "=KOMBINATIONEN(8;9)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"KOMBINATIONEN negative k", "=KOMBINATIONEN(8;-1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"KOMBINATIONEN 1000 over 500 (mpmath)", "=KOMBINATIONEN(1000;500)", Expect::Num(2.7028824094543655e+299),
         1e286, "a value [503: n!/(k!) overflows on the way]"},
        {"KOMBINATIONEN 60 over 30 is exact", "=KOMBINATIONEN(60;30)", Expect::Num(118264581564861424.0), 0, ""},
        {"KOMBINATIONEN beyond the double range", "=KOMBINATIONEN(2000;1000)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
        {"KOMBINATIONEN2 3 and 2", "=KOMBINATIONEN2(3;2)", Expect::Num(6), 0, ""},
        {"KOMBINATIONEN2 k > n", "=KOMBINATIONEN2(3;5)", Expect::Num(21), 0, "21 [502]"},
        {"KOMBINATIONEN2 k = 0", "=KOMBINATIONEN2(3;0)", Expect::Num(1), 0, ""},
        {"KOMBINATIONEN2 negative n", "=KOMBINATIONEN2(-3;2)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"VARIATIONEN 5 and 2", "=VARIATIONEN(5;2)", Expect::Num(20), 0, ""},
        {"VARIATIONEN k = 0", "=VARIATIONEN(5;0)", Expect::Num(1), 0, "1 [5! = 120]"},
        {"VARIATIONEN rounded down", "=VARIATIONEN(5,9;2,9)", Expect::Num(20), 0, ""},
        {"VARIATIONEN k > n", "=VARIATIONEN(5;6)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"VARIATIONEN beyond the double range", "=VARIATIONEN(1E9;1E9)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
        {"VARIATIONEN2 3 and 2", "=VARIATIONEN2(3;2)", Expect::Num(9), 0, ""},
        {"VARIATIONEN2 k > n", "=VARIATIONEN2(2;10)", Expect::Num(1024), 0, "1024 [502]"},
        {"VARIATIONEN2 0 and 0", "=VARIATIONEN2(0;0)", Expect::Num(1), 0, ""},
        {"VARIATIONEN2 negative k", "=VARIATIONEN2(3;-1)", Expect::Err(TXERR_BADVALUE), 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

// Calls with a count the function does not take, run as RPN code built by
// hand so that the handler's own check answers. The counting functions say
// 502, the others 504.
TEST_F(TxFuncNormalTest, ArgumentCounts) {
    struct CountRow {
        const char* name;
        uint16_t op;
        // An initializer_list does not own its numbers. The braces in the table below keep them
        // alive as long as rows itself; assigning a list to this field later would leave it
        // pointing at numbers that are gone.
        std::initializer_list<double> args;
        uint16_t error;
    };
    // The counts are one too few or one too many: NORMVERT takes four arguments, the other
    // distribution functions here three, the counting functions two. The numbers themselves are
    // within the usual ranges, so the code can be put down to the count.
    const CountRow rows[] = {
        {"NORMVERT with 3", TXOP_NORMDIST, {1, 0, 1}, TXERR_BADARG},
        {"NORMINV with 4", TXOP_NORMINV, {0.5, 0, 1, 1}, TXERR_BADARG},
        {"KONFIDENZ with 2", TXOP_CONFIDENCE, {0.05, 1}, TXERR_BADARG},
        {"LOGNORMVERT with 2", TXOP_LOGNORMDIST, {1, 1}, TXERR_BADARG},
        {"STANDARDISIERUNG with 2", TXOP_STANDARDIZE, {1, 1}, TXERR_BADARG},
        {"KOMBINATIONEN with 3", TXOP_COMBIN, {8, 2, 1}, TXERR_BADVALUE},
        {"KOMBINATIONEN2 with 1", TXOP_COMBINA, {8}, TXERR_BADVALUE},
        {"VARIATIONEN with 3", TXOP_PERMUT, {8, 2, 1}, TXERR_BADVALUE},
        {"VARIATIONEN2 with 1", TXOP_PERMUTA, {8}, TXERR_BADVALUE},
    };
    for (const CountRow& r : rows) {
        FuncResult res = CallHandler(t, r.op, r.args);
        EXPECT_EQ(res.error, r.error) << r.name;
    }
    // The counterpart to the table: the right count through the same CallHandler gives 8 over 2 =
    // 28, so the errors above do not come from this way of calling.
    FuncResult ok = CallHandler(t, TXOP_COMBIN, {8, 2});
    EXPECT_EQ(ok.error, 0);
    EXPECT_EQ(ok.number, 28);
}

}  // namespace
