// The discrete and continuous distributions and the tests, computed as
// formulas.
//
// Expected values marked "scipy" come from python3-scipy 1.10 (scipy.stats
// binom, nbinom, hypergeom, poisson, expon, weibull_min, t, f, chi2, norm,
// ttest_rel, ttest_ind), "mpmath" from python3-mpmath 1.2 at 50 digits
// (where the two differ beyond 1E-14, mpmath is taken: scipy's own Poisson
// and negative binomial densities are off there); the others by hand. The tolerance column is absolute. The column
// "differs" names where this program answers otherwise on purpose (the alternative in brackets).
#include <gtest/gtest.h>

#include "FuncRpnCall.h"
#include "FuncTestDocument.h"

namespace {

using Row = FuncRow;

// Fills a sheet with small samples, then checks tables of formulas against it. Most tables pass
// plain numbers; only the GTEST, TTEST and FTEST rows read the cells. Every test gets its own
// freshly filled document, so a cell changed in one test cannot reach another.
class TxFuncDistributionTest : public ::testing::Test {
protected:
    // The expected values of the Tests table are computed from exactly these numbers. Changing a
    // sample or its length means computing them again. The document member is built before this
    // body runs, so it can be filled here.
    TxFuncDistributionTest() {
        // A1:A10  a sample: 3, 6, 7, 8, 6, 5, 4, 2, 1, 9
        const double a[] = {3, 6, 7, 8, 6, 5, 4, 2, 1, 9};
        // The column comes first and the row second, both counted from 0: (0, 9) is A10.
        for (uint16_t i = 0; i < 10; ++i) t.Value(0, i, a[i]);
        // B1:B9 and C1:C9  two samples of nine
        const double b[] = {3, 4, 5, 8, 9, 1, 2, 4, 5};
        const double c[] = {6, 19, 3, 2, 14, 4, 5, 17, 1};
        // One loop fills both columns because the paired TTEST needs equal lengths. The row with
        // differing lengths shortens its range to C1:C8 instead of using other data.
        for (uint16_t i = 0; i < 9; ++i) {
            t.Value(1, i, b[i]);
            t.Value(2, i, c[i]);
        }
        // D1:D4  1E9 + 1 .. 1E9 + 4: a large common part
        for (uint16_t i = 0; i < 4; ++i) t.Value(3, i, 1e9 + 1 + i);
        // E1 a text, E2 5, E3 5, E4 an error cell (503)
        t.Text(4, 0, "x");
        // Two equal numbers give a sample without spread, and E2 alone gives a sample of one
        // value. Both cases have their own expected errors in the Tests table.
        t.Value(4, 1, 5);
        t.Value(4, 2, 5);
        t.Set(4, 3, "=1/0");
    }
    // Compares value or error only, without a format type. Since tolerances are absolute, they
    // must shrink with the result: 1.6E-302 is checked to 1E-314, as a usual 1E-15 would accept 0
    // as well.
    void CheckRows(const Row* rows, size_t n) {
        for (size_t i = 0; i < n; ++i) t.Check(rows[i].name, rows[i].formula, rows[i].expect, rows[i].tolerance);
    }
    FuncTestDocument t;
};

TEST_F(TxFuncDistributionTest, Binomial) {
    // Shared note for rows where a product started from q^n can fail. For 2000 trials at 0,5 that
    // start is about 1E-602, far below the smallest double, and every term multiplied up from it
    // would stay 0.
    const char* logSpace = "a value [0: q^n underflows]";
    // Six of ten at 0,5 is 210 / 1024 = 0.2051, and up to six 848 / 1024 = 0.828125; 6,9 and 10,5
    // round down to the same case. KRITBINOM gives the smallest count whose distribution reaches
    // alpha: for six trials 42 / 64 = 0.656 at 3 misses 0,75 and 57 / 64 = 0.891 at 4 reaches it.
    // NEGBINOMVERT rounds its failures up instead, so 2,5 counts as 3. With p = 0 or 1 the whole
    // mass sits on one count, which must come out exactly.
    const Row rows[] = {
        {"density (scipy)", "=BINOMVERT(6;10;0,5;0)", Expect::Num(0.2050781249999999), 1e-15, ""},
        {"distribution (scipy)", "=BINOMVERT(6;10;0,5;1)", Expect::Num(0.828125), 1e-15, ""},
        {"rounded down", "=BINOMVERT(6,9;10,5;0,5;1)", Expect::Num(0.828125), 1e-15, ""},
        {"density of 500 in 1000 (scipy)", "=BINOMVERT(500;1000;0,5;0)", Expect::Num(0.025225018178360804), 1e-15,
         logSpace},
        {"distribution of 500 in 1000 (scipy)", "=BINOMVERT(500;1000;0,5;1)", Expect::Num(0.5126125090891801), 1e-14,
         logSpace},
        {"density of half a million in a million (mpmath)", "=BINOMVERT(500000;1000000;0,5;0)",
         Expect::Num(0.0007978843613317501), 1e-16, logSpace},
        {"tiny density (scipy)", "=BINOMVERT(3;2000;0,3;0)", Expect::Num(1.6460260190930055e-302), 1e-314, logSpace},
        {"tiny distribution (scipy)", "=BINOMVERT(3;2000;0,3;1)", Expect::Num(1.6518063554574016e-302), 1e-314,
         logSpace},
        {"above the mean (scipy)", "=BINOMVERT(1900;2000;0,95;1)", Expect::Num(0.5143254915923787), 1e-13, ""},
        {"no successes (scipy)", "=BINOMVERT(0;10;0,2;0)", Expect::Num(0.10737418240000006), 1e-16, ""},
        {"p = 1, all successes", "=BINOMVERT(10;10;1;0)", Expect::Num(1), 0, "1 [503: divides by q = 0]"},
        {"p = 1, fewer successes", "=BINOMVERT(4;10;1;1)", Expect::Num(0), 0, "0 [503]"},
        {"p = 0", "=BINOMVERT(0;10;0;0)", Expect::Num(1), 0, ""},
        {"x > n", "=BINOMVERT(11;10;0,5;0)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"negative x", "=BINOMVERT(-1;10;0,5;0)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"p above 1", "=BINOMVERT(1;10;1,5;0)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"KRITBINOM (scipy)", "=KRITBINOM(6;0,5;0,75)", Expect::Num(4), 0, ""},
        {"KRITBINOM of 1000 trials (scipy)", "=KRITBINOM(1000;0,3;0,9)", Expect::Num(319), 0, logSpace},
        {"KRITBINOM at the median (scipy)", "=KRITBINOM(2000;0,5;0,5)", Expect::Num(1000), 0, logSpace},
        {"KRITBINOM alpha 0", "=KRITBINOM(6;0,5;0)", Expect::Num(0), 0, ""},
        {"KRITBINOM alpha 1", "=KRITBINOM(100;0,5;1)", Expect::Num(100), 0, ""},
        {"KRITBINOM no trials", "=KRITBINOM(0;0,5;0,5)", Expect::Num(0), 0, ""},
        {"KRITBINOM alpha above 1", "=KRITBINOM(6;0,5;1,5)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"KRITBINOM negative n", "=KRITBINOM(-1;0,5;0,5)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"NEGBINOMVERT (scipy)", "=NEGBINOMVERT(10;5;0,25)", Expect::Num(0.05504866037517788), 1e-15, ""},
        {"NEGBINOMVERT fraction counts up (scipy at 3)", "=NEGBINOMVERT(2,5;5;0,25)", Expect::Num(0.014419555664062493),
         1e-16, "f up [f down, 2]"},
        {"NEGBINOMVERT large (mpmath)", "=NEGBINOMVERT(5000;2000;0,3)", Expect::Num(9.73525832828477e-05), 1e-18,
         logSpace},
        {"NEGBINOMVERT no failures", "=NEGBINOMVERT(0;3;0,5)", Expect::Num(0.125), 1e-16, ""},
        {"NEGBINOMVERT negative f", "=NEGBINOMVERT(-1;3;0,5)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"NEGBINOMVERT p above 1", "=NEGBINOMVERT(1;3;2)", Expect::Err(TXERR_BADVALUE), 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

// Arguments whose loops once counted past 2^53 (where a double counter no
// longer moves) and never ended: every loop now ends, beyond its bound with
// the function's error for arguments it cannot take.
TEST_F(TxFuncDistributionTest, EveryLoopEnds) {
    // Near 1E17 doubles lie 16 apart, so adding 1 changes nothing. Close to the mean such a sum is
    // refused, but far above it the answer is simply 1: 6E16 of 1E17 trials is over 60 million
    // standard deviations out. A billion trials must still work, and give 0.5 plus half the
    // density at the mean, about 0.0000126. The VDB rows are refused with 504 rather than 502. Its
    // thousand periods without switch give 1000 * (1 - 0.998^1000) = 864.94, as a salvage of 0 is
    // never reached.
    const Row rows[] = {
        {"binomial sum over 1E17 trials", "=BINOMVERT(5E16;1E17;0,5;1)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"binomial tail over 1E17 trials", "=BINOMVERT(6E16;1E17;0,5;1)", Expect::Num(1), 0, ""},
        {"binomial sum of a billion trials", "=BINOMVERT(5E8;1E9;0,5;1)", Expect::Num(0.50001261566), 1e-9, ""},
        {"Poisson sum at 1E16", "=POISSON(1E16;1E16;1)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"Poisson tail above 1E16", "=POISSON(2E16;1E16;1)", Expect::Num(1), 0, ""},
        {"smallest count of 1E17 trials", "=KRITBINOM(1E17;0,5;0,5)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"smallest count of a billion trials", "=KRITBINOM(1E9;0,5;0,5)", Expect::Num(5e8), 0, ""},
        {"VDB near 1E17 periods", "=VDB(1000;0;1E17;1E17-100;1E17;2;1)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"VDB with the switch over 1E17 periods", "=VDB(1000;0;1E17;0;1E17)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"VDB over a thousand periods (python)", "=VDB(1000;0;1000;0;1000;2;1)", Expect::Num(864.9354775533167), 1e-9,
         ""},
    };
    // This is the helper of the document, which takes the array without a count, not the one of
    // the fixture.
    t.CheckRows(rows);
}

TEST_F(TxFuncDistributionTest, NormalApproximation) {
    const Row rows[] = {
        {"B of one count (scipy norm)", "=B(10;0,5;4)", Expect::Num(0.20657661898691132), 1e-9, ""},
        {"B of a range around the mean (scipy norm)", "=B(10;0,5;3;7)", Expect::Num(0.7940967892679316), 1e-9,
         "the mass between [0: both ends at distance 2]"},
        {"B of a range above the mean (scipy norm)", "=B(10;0,5;6;8)", Expect::Num(0.23465484287097038), 1e-9, ""},
        {"B ends in either order", "=B(10;0,5;8;6)", Expect::Num(0.23465484287097038), 1e-9, ""},
        {"B with x = n", "=B(10;0,5;10)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"B with p = 1", "=B(10;1;4)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"B with p = 0", "=B(10;0;4)", Expect::Err(TXERR_BADVALUE), 0, "502 [503: divides by 0]"},
    };
    CheckRows(rows, std::size(rows));
}

TEST_F(TxFuncDistributionTest, HypergeometricAndPoisson) {
    // The arguments of HYPGEOMVERT are hits, draws, marked items and total: C(8, 1) * C(12, 3) /
    // C(20, 4) = 1760 / 4845 = 0.3633. Drawing 5 of 10 with 8 marked must hit at least 5 + 8 - 10
    // = 3, so asking for 1 is an error rather than 0. For POISSON the limit of 170 comes from the
    // factorial, as 171! no longer fits a double. A density of about 1E-411 is a true underflow
    // and must return 0 without an error. With mean 0 the whole mass lies at count 0.
    const Row rows[] = {
        {"HYPGEOMVERT (mpmath)", "=HYPGEOMVERT(1;4;8;20)", Expect::Num(0.3632610939112487), 1e-15, ""},
        {"HYPGEOMVERT all but one drawn (scipy)", "=HYPGEOMVERT(4;5;8;10)", Expect::Num(0.5555555555555556), 1e-15, ""},
        {"HYPGEOMVERT large (scipy)", "=HYPGEOMVERT(500;1000;2000;5000)", Expect::Num(2.052174830254586e-13), 1e-25,
         "a value [503: C(5000, 1000) overflows]"},
        {"HYPGEOMVERT x > M", "=HYPGEOMVERT(9;10;8;20)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"HYPGEOMVERT x below n + M - N", "=HYPGEOMVERT(1;5;8;10)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"HYPGEOMVERT n > N", "=HYPGEOMVERT(1;21;8;20)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"POISSON density (scipy)", "=POISSON(2;5;0)", Expect::Num(0.08422433748856832), 1e-16, ""},
        {"POISSON distribution (scipy)", "=POISSON(2;5;1)", Expect::Num(0.12465201948308108), 1e-16, ""},
        {"POISSON rounded down", "=POISSON(2,9;5;1)", Expect::Num(0.12465201948308108), 1e-16, ""},
        {"POISSON density beyond 170 (mpmath)", "=POISSON(200;180;0)", Expect::Num(0.009651740527381398), 1e-17,
         "a value [519: 200! overflows]"},
        {"POISSON distribution beyond 170 (scipy)", "=POISSON(200;180;1)", Expect::Num(0.9347937055432217), 1e-14,
         "a value [503]"},
        {"POISSON distribution, large mean (scipy)", "=POISSON(1000;800;1)", Expect::Num(0.99999999999562), 1e-14,
         "a value [503: e^-800 underflows]"},
        {"POISSON density far below the mean", "=POISSON(10;1000;0)", Expect::Num(0), 0, ""},
        {"POISSON mean 0, count 0", "=POISSON(0;0;0)", Expect::Num(1), 0, "1 [0]"},
        {"POISSON mean 0, count 2", "=POISSON(2;0;0)", Expect::Num(0), 0, ""},
        {"POISSON mean 0 cumulative", "=POISSON(2;0;1)", Expect::Num(1), 0, ""},
        {"POISSON negative mean", "=POISSON(2;-1;0)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"POISSON negative x", "=POISSON(-1;1;0)", Expect::Err(TXERR_BADVALUE), 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

// EXPONVERT and WEIBULL give the area below x, while TVERT, FVERT and CHIVERT give the area above
// it. One tail at -1 is therefore 0.83, more than a half, while two tails depend only on the size
// of x and give 0.34.
TEST_F(TxFuncDistributionTest, Continuous) {
    // Far tails must be computed directly: CHIVERT(100;10) is 5.4E-17, and 1 minus the lower area
    // would round to 0. At x = 0 the WEIBULL density has three regimes; shape 1 gives 1 / beta =
    // 0.25, a shape below 1 grows without bound and is an error. Degrees of freedom are tested on
    // both sides of limits: 65535 and 100000 around the 16-bit range for TVERT, and 99999 accepted
    // against 100000 refused for CHIVERT.
    const Row rows[] = {
        {"EXPONVERT density (scipy)", "=EXPONVERT(0,2;10;0)", Expect::Num(1.353352832366127), 1e-15, ""},
        {"EXPONVERT distribution (scipy)", "=EXPONVERT(0,2;10;1)", Expect::Num(0.8646647167633873), 1e-15, ""},
        {"EXPONVERT below 0", "=EXPONVERT(-1;10;1)", Expect::Num(0), 0, ""},
        {"EXPONVERT far out", "=EXPONVERT(1E5;10;0)", Expect::Num(0), 0, "0 [error 4: underflow]"},
        {"EXPONVERT lambda 0", "=EXPONVERT(1;0;1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"WEIBULL density (scipy)", "=WEIBULL(105;20;100;0)", Expect::Num(0.035588864024504334), 1e-15, ""},
        {"WEIBULL distribution (mpmath)", "=WEIBULL(105;20;100;1)", Expect::Num(0.9295813900692768), 1e-15, ""},
        {"WEIBULL shape below 1 (scipy)", "=WEIBULL(0,5;0,5;1;0)", Expect::Num(0.34865221527635115), 1e-15, ""},
        {"WEIBULL density at 0, shape below 1", "=WEIBULL(0;0,5;1;0)", Expect::Err(TXERR_NORESULT), 0,
         "519 [503: x^(alpha-1) infinite]"},
        {"WEIBULL density at 0, shape 1", "=WEIBULL(0;1;4;0)", Expect::Num(0.25), 0, ""},
        {"WEIBULL far out", "=WEIBULL(1E200;3;1;1)", Expect::Num(1), 0, ""},
        {"WEIBULL negative x", "=WEIBULL(-1;1;1;1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"WEIBULL beta 0", "=WEIBULL(1;1;0;1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"TVERT two tails (scipy)", "=TVERT(1,96;60;2)", Expect::Num(0.05464492973652926), 1e-15, ""},
        {"TVERT one tail (scipy)", "=TVERT(1,96;60;1)", Expect::Num(0.02732246486826463), 1e-15, ""},
        {"TVERT one degree (scipy)", "=TVERT(2,5;1;1)", Expect::Num(0.12111894159084335), 1e-15, ""},
        {"TVERT two degrees (scipy)", "=TVERT(1;2;1)", Expect::Num(0.21132486540518713), 1e-15, ""},
        {"TVERT three degrees (scipy)", "=TVERT(2;3;1)", Expect::Num(0.06966298427942155), 1e-15, ""},
        {"TVERT far tail (scipy)", "=TVERT(10;5;1)", Expect::Num(8.547378787148179e-05), 1e-15, ""},
        {"TVERT negative x, one tail (scipy)", "=TVERT(-1;10;1)", Expect::Num(0.82955343384897), 1e-15, ""},
        {"TVERT negative x, two tails (scipy)", "=TVERT(-1;10;2)", Expect::Num(0.3408931323020601), 1e-15,
         "0.341 [1.659, not a probability]"},
        {"TVERT 65535 degrees (scipy)", "=TVERT(3;65535;1)", Expect::Num(0.0013504052748616604), 1e-14, ""},
        {"TVERT 100000 degrees (mpmath)", "=TVERT(2;100000;1)", Expect::Num(0.022751481728753232), 1e-13,
         "exact [16-bit count wraps]"},
        {"TVERT 1E9 degrees (mpmath)", "=TVERT(2;1E9;2)", Expect::Num(2 * 0.022750132083156624), 1e-16, ""},
        {"TVERT tails 3", "=TVERT(1,96;60;3)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"TVERT no degrees", "=TVERT(1,96;0,5;1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"FVERT (scipy)", "=FVERT(15,207;6;4)", Expect::Num(0.009999834619189067), 1e-13,
         "exact 0.0100 [Paulson's approximation: 0.0126]"},
        {"FVERT (scipy)", "=FVERT(2,5;10;20)", Expect::Num(0.03890363634185957), 1e-13, "exact [approximation]"},
        {"FVERT below the mean (scipy)", "=FVERT(0,5;3;7)", Expect::Num(0.6940363875688136), 1e-13,
         "exact [approximation]"},
        {"FVERT at 0", "=FVERT(0;3;7)", Expect::Num(1), 0, ""},
        {"FVERT negative x", "=FVERT(-1;3;7)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"FVERT 1E10 degrees", "=FVERT(1;1E10;7)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"CHIVERT (scipy)", "=CHIVERT(18,307;10)", Expect::Num(0.05000058909139812), 1e-14, ""},
        {"CHIVERT one degree (scipy)", "=CHIVERT(3;1)", Expect::Num(0.08326451666355042), 1e-14, ""},
        {"CHIVERT far tail (scipy)", "=CHIVERT(100;10)", Expect::Num(5.4497019829205215e-17), 1e-28,
         "a value [0 or below: 1 - S H]"},
        {"CHIVERT large (scipy)", "=CHIVERT(2000;1000)", Expect::Num(4.1436785914539184e-69), 1e-80,
         "a value [503: x^500 overflows]"},
        {"CHIVERT 99999 degrees (scipy)", "=CHIVERT(99000;99999)", Expect::Num(0.9874491341820352), 1e-12, ""},
        {"CHIVERT 100000 degrees", "=CHIVERT(99000;100000)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"CHIVERT negative x", "=CHIVERT(-1;10)", Expect::Err(TXERR_BADVALUE), 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

// GTEST returns the area above z. A1:A10 has mean 5.1, and the third argument is a variance, not a
// deviation: with 4 the deviation is 2 and z = 1.1 / (2 / sqrt(10)) = 1.739, which gives 0.041.
// Without it the sample variance 60.9 / 9 = 6.77 is used.
TEST_F(TxFuncDistributionTest, Tests) {
    // In D1:D4 the squares are near 1E18, where doubles lie 128 apart, so the variance of 1.67
    // must come from differences to the mean. No spread has separate errors: 503 from the sample
    // in GTEST, 502 for a variance given as 0, 519 in FTEST. The last argument of TTEST selects
    // paired (1), equal variances (2) or Welch (3), and one tail is half of two. FTEST must not
    // depend on the order of its samples.
    const Row rows[] = {
        {"GTEST (scipy norm)", "=GTEST(A1:A10;4)", Expect::Num(0.09057419685136381), 1e-9, ""},
        {"GTEST with a variance (scipy norm)", "=GTEST(A1:A10;4;4)", Expect::Num(0.04099516050019152), 1e-9, ""},
        {"GTEST variance = sample variance", "=GTEST(A1:A10;4;VARIANZ(A1:A10))-GTEST(A1:A10;4)", Expect::Num(0), 1e-15,
         ""},
        {"GTEST large common part (scipy norm)", "=GTEST(D1:D4;1000000002)", Expect::Num(0.2192890130404999), 1e-9,
         "stable variance [sums of squares cancel]"},
        {"GTEST over a matrix", "=GTEST(A1:A10*1;4)", Expect::Num(0.09057419685136381), 1e-9, ""},
        {"GTEST one value", "=GTEST(E2;4)", Expect::Err(TXERR_NORESULT), 0, ""},
        {"GTEST text cell skipped", "=GTEST(E1:E3;4)", Expect::Err(TXERR_FLOATINGPOINT), 0, "no spread: 503"},
        {"GTEST variance 0", "=GTEST(A1:A10;4;0)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"GTEST text argument", "=GTEST(\"x\";4)", Expect::Err(TXERR_BADARG), 0, ""},
        {"GTEST error cell", "=GTEST(E2:E4;4)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
        {"TTEST paired (scipy ttest_rel)", "=TTEST(B1:B9;C1:C9;2;1)", Expect::Num(0.19601578492528215), 1e-12, ""},
        {"TTEST equal variances (scipy ttest_ind)", "=TTEST(B1:B9;C1:C9;2;2)", Expect::Num(0.19199588676039628), 1e-12,
         ""},
        {"TTEST Welch (scipy ttest_ind)", "=TTEST(B1:B9;C1:C9;2;3)", Expect::Num(0.2022939233686779), 1e-12, ""},
        {"TTEST one tail", "=TTEST(B1:B9;C1:C9;1;3)", Expect::Num(0.2022939233686779 / 2), 1e-12, ""},
        {"TTEST paired, lengths differ", "=TTEST(B1:B9;C1:C8;2;1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"TTEST type 4", "=TTEST(B1:B9;C1:C9;2;4)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"TTEST tails 3", "=TTEST(B1:B9;C1:C9;3;1)", Expect::Err(TXERR_BADVALUE), 0, ""},
        {"TTEST one value", "=TTEST(E2;C1:C9;2;2)", Expect::Err(TXERR_NORESULT), 0, ""},
        {"FTEST (scipy f)", "=FTEST(B1:B9;C1:C9)", Expect::Num(0.0127634047517474), 1e-12, ""},
        {"FTEST symmetric", "=FTEST(C1:C9;B1:B9)", Expect::Num(0.0127634047517474), 1e-12, ""},
        {"FTEST no spread", "=FTEST(E2:E3;C1:C9)", Expect::Err(TXERR_NORESULT), 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

// Calls with a count the function does not take, as RPN code built by
// hand, so that the handler's own check answers: 504 for all.
TEST_F(TxFuncDistributionTest, ArgumentCounts) {
    struct CountRow {
        const char* name;
        uint16_t op;
        std::initializer_list<double> args;
    };
    // Each count is one below or one above what the function takes, so B, with three or four
    // arguments, is tried with 2 and 5. The expected code is 504, unlike the 502 that most bad
    // values in the tables above give, so a handler that skipped its count check and judged the
    // values would be noticed.
    const CountRow rows[] = {
        {"BINOMVERT with 3", TXOP_BINOMDIST, {1, 2, 0.5}},
        {"KRITBINOM with 2", TXOP_CRITBINOM, {1, 0.5}},
        {"NEGBINOMVERT with 4", TXOP_NEGBINOMDIST, {1, 2, 0.5, 1}},
        {"B with 2", TXOP_B, {10, 0.5}},
        {"B with 5", TXOP_B, {10, 0.5, 1, 2, 3}},
        {"HYPGEOMVERT with 3", TXOP_HYPGEOMDIST, {1, 2, 3}},
        {"POISSON with 2", TXOP_POISSON, {1, 2}},
        {"EXPONVERT with 2", TXOP_EXPONDIST, {1, 2}},
        {"WEIBULL with 3", TXOP_WEIBULL, {1, 2, 3}},
        {"TVERT with 2", TXOP_TDIST, {1, 2}},
        {"FVERT with 2", TXOP_FDIST, {1, 2}},
        {"CHIVERT with 3", TXOP_CHIDIST, {1, 2, 3}},
        {"GTEST with 1", TXOP_ZTEST, {1}},
        {"GTEST with 4", TXOP_ZTEST, {1, 2, 3, 4}},
        {"TTEST with 3", TXOP_TTEST, {1, 2, 3}},
        {"FTEST with 1", TXOP_FTEST, {1}},
    };
    // Only the error is compared, and EXPECT lets the remaining rows run after a failure, with the
    // row name in the message.
    for (const CountRow& r : rows) EXPECT_EQ(CallHandler(t, r.op, r.args).error, TXERR_BADARG) << r.name;
}

}  // namespace
