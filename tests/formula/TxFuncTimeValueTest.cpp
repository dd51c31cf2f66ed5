// The time-value-of-money functions.
//
// Expected values marked "formulajs" were computed with @formulajs/formulajs
// 4.6.1 (PV, FV, PMT, NPER, RATE, IPMT, PPMT, CUMIPMT, CUMPRINC, EFFECT,
// NOMINAL), "mpmath" with python3-mpmath 1.2 at 40 digits where formulajs
// loses digits; the others by hand. The tolerance column is absolute; the format
// column is the result's format type (8 currency, 128 percent, 16 none).
// The column "differs" names where this program answers otherwise on
// purpose (the alternative in brackets).
#include <gtest/gtest.h>

#include "FuncRpnCall.h"
#include "FuncTestDocument.h"

namespace {

// Annuity, interest and loan formulas are checked for value and for the number format they give
// their result. Three tests feed tables of Row to the fixture's CheckRows, and ArgumentCounts
// bypasses formula text and calls the handlers directly. The format type is compared for numeric
// results alone, so error rows carry 0 there, and differs is not read. The tolerance fits the size
// of each result, for example 1e-7 for a sum of 237080 and 1e-15 for a rate.
struct Row {
    const char* name;
    const char* formula;
    Expect expect;
    double tolerance;
    uint16_t formatType;
    const char* differs;
};

// Short names for the format column: amounts of money expect currency, rates percent, and the
// period counts of ZZR and CTERM a plain number.
constexpr uint16_t kCur = TXFMT_CURRENCY;
constexpr uint16_t kPct = TXFMT_PERCENT;
constexpr uint16_t kNum = TXFMT_NUMBER;

class TxFuncTimeValueTest : public ::testing::Test {
protected:
    // A member and not a free function because it works on the fixture's t. It goes through all
    // rows without stopping at one that fails.
    void CheckRows(const Row* rows, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const Row& r = rows[i];
            t.Check(r.name, r.formula, r.expect, r.tolerance);
            // An error has no format worth comparing, so those rows end with Check.
            if (r.expect.kind == Expect::kNumber) {
                // The formula is evaluated again here, as nothing from Check is used; that is
                // harmless because these formulas depend on nothing but their own constants. The
                // row name is added to tell which row failed.
                EXPECT_EQ(t.Eval(r.formula).formatType, r.formatType) << r.name;
            }
        }
    }
    // No cells are filled in, since each formula brings its own numbers.
    FuncTestDocument t;
};

TEST_F(TxFuncTimeValueTest, PresentFutureValueAndPayment) {
    // Money paid and money received have opposite signs, so payments of 100 give a present value
    // of -772.17; paid in advance it is 1.05 times that, -810.78. At rate 0 the annuity formula
    // would divide by zero, and the plain sum applies: -(50 + 12 * 100) = -1250. In the two limit
    // rows 1.1^-10000 underflows to 0 and 100 / 0.1 = 1000 remains. At 1E-9, forming 1 + r first
    // loses digits, which the tolerance of 1e-10 would reveal. The quotient of two ZW results
    // still expects the currency format.
    const Row rows[] = {
        {"BW end of period (formulajs)", "=BW(0,05;10;100)", Expect::Num(-772.17349291848188), 1e-9, kCur, ""},
        {"BW start of period (formulajs)", "=BW(0,05;10;100;0;1)", Expect::Num(-810.78216756440588), 1e-9, kCur, ""},
        {"BW negative type is the end", "=BW(0,05;10;100;0;-1)", Expect::Num(-772.17349291848188), 1e-9, kCur, ""},
        {"BW with a future value (formulajs)", "=BW(0,08/12;240;-500;10000;0)", Expect::Num(57747.431964679476), 1e-8,
         kCur, ""},
        {"BW at rate 0 (formulajs)", "=BW(0;12;100;50)", Expect::Num(-1250), 0, kCur, ""},
        {"ZW start of period (formulajs)", "=ZW(0,06/12;10;-200;-500;1)", Expect::Num(2581.4033740601362), 1e-9, kCur,
         ""},
        {"ZW end of period (formulajs)", "=ZW(0,06/12;10;-200;-500)", Expect::Num(2571.1753476519789), 1e-9, kCur, ""},
        {"ZW at rate 0 (formulajs)", "=ZW(0;10;-200;-500)", Expect::Num(2500), 0, kCur, ""},
        {"BW at its limit: the discount underflows", "=BW(0,1;10000;100)", Expect::Num(-1000), 1e-9, kCur, ""},
        {"ZW at its limit: the growth underflows", "=ZW(0,1;-10000;100)", Expect::Num(1000), 1e-9, kCur, ""},
        {"ZW payments in advance earn one period more", "=ZW(0,05;10;-100;0;1)/ZW(0,05;10;-100)", Expect::Num(1.05),
         1e-15, kCur, ""},
        {"RMZ (formulajs)", "=RMZ(0,08/12;10;10000)", Expect::Num(-1037.0320893591643), 1e-9, kCur, ""},
        {"RMZ savings, start of period (formulajs)", "=RMZ(0,06/12;18*12;0;50000;1)", Expect::Num(-128.43896603780638),
         1e-9, kCur, ""},
        {"RMZ at rate 0", "=RMZ(0;12;1200)", Expect::Num(-100), 0, kCur, ""},
        {"RMZ at a tiny rate (mpmath)", "=RMZ(1E-9;360;100000)", Expect::Num(-277.77782791666965), 1e-10, kCur,
         "exact [formulajs -277.7778049: 1 + r rounds]"},
        {"RMZ rate 0 and no periods", "=RMZ(0;0;1200)", Expect::Err(TXERR_FLOATINGPOINT), 0, 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

TEST_F(TxFuncTimeValueTest, PeriodsAndRate) {
    // ZZR(0,1;-10;1000) has no answer because the interest of 100 per period exceeds the payment
    // of 10. ZINS(10;100;800) has none because all amounts share one sign and cannot balance. ZINS
    // must reach the same rate from the guesses 0 and 0,5, and it takes a negative type as start
    // of period, where BW takes it as the end. RATE is (121 / 100)^(1/2) - 1 = 0.1, and CTERM is
    // ln 1.21 / ln 1.1 = 2, so a negative quotient has no logarithm.
    const Row rows[] = {
        {"ZZR start of period (formulajs)", "=ZZR(0,12/12;-100;-1000;10000;1)", Expect::Num(59.673865674294568), 1e-9,
         kNum, ""},
        {"ZZR three arguments (formulajs)", "=ZZR(0,12/12;-100;1000)", Expect::Num(10.588644459423231), 1e-9, kNum, ""},
        {"ZZR four arguments (formulajs)", "=ZZR(0,12/12;-100;-1000;10000)", Expect::Num(60.082122853761661), 1e-9,
         kNum, ""},
        {"ZZR at rate 0 (formulajs)", "=ZZR(0;-100;1000)", Expect::Num(10), 0, kNum, ""},
        {"ZZR that never pays off", "=ZZR(0,1;-10;1000)", Expect::Err(TXERR_MATH_DOMAIN), 0, 0, ""},
        {"ZINS (formulajs)", "=ZINS(10;-100;800)", Expect::Num(0.042774978035111259), 1e-9, kPct, ""},
        {"ZINS 48 periods (formulajs)", "=ZINS(48;-200;8000)", Expect::Num(0.0077014724882020708), 1e-9, kPct, ""},
        {"ZINS start of period (formulajs)", "=ZINS(48;-200;8000;0;1)", Expect::Num(0.0080529819239059663), 1e-9, kPct,
         ""},
        {"ZINS a negative type is 1", "=ZINS(48;-200;8000;0;-1)", Expect::Num(0.0080529819239059663), 1e-9, kPct, ""},
        {"ZINS without payments (formulajs)", "=ZINS(10;0;-1000;2000)", Expect::Num(0.071773462536293242), 1e-9, kPct,
         ""},
        {"ZINS guess 0 starts at 0.1", "=ZINS(10;-100;800;0;0;0)", Expect::Num(0.042774978035111259), 1e-9, kPct, ""},
        {"ZINS with a guess", "=ZINS(10;-100;800;0;0;0,5)", Expect::Num(0.042774978035111259), 1e-9, kPct, ""},
        {"ZINS negative guess", "=ZINS(10;-100;800;0;0;-0,1)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"ZINS without a solution", "=ZINS(10;100;800)", Expect::Err(TXERR_NOCONVERGENCE), 0, 0, ""},
        {"ZINS where Newton's steps fail (mpmath)", "=ZINS(360;-1000;100000)", Expect::Num(0.0096892458225819313), 1e-12, kPct, ""},
        {"EFFEKTIV (formulajs)", "=EFFEKTIV(0,0525;4)", Expect::Num(0.05354266737075819), 1e-15, kPct, ""},
        {"EFFEKTIV periods rounded down (mpmath, 12)", "=EFFEKTIV(0,06;12,9)", Expect::Num(0.06167781186449957), 1e-16,
         kPct, "[formulajs 1.3E-15 off]"},
        {"EFFEKTIV rate 0", "=EFFEKTIV(0;12)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"EFFEKTIV periods below 1", "=EFFEKTIV(0,06;0,5)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"NOMINAL (formulajs)", "=NOMINAL(0,053543;4)", Expect::Num(0.052500319868356016), 1e-15, kPct, ""},
        {"NOMINAL undoes EFFEKTIV", "=NOMINAL(EFFEKTIV(0,06;12);12)", Expect::Num(0.06), 1e-15, kPct, ""},
        {"RATE", "=RATE(2;100;121)", Expect::Num(0.1), 1e-15, kPct, ""},
        {"CTERM", "=CTERM(0,1;100;121)", Expect::Num(2), 1e-14, kNum, ""},
        {"CTERM of a negative quotient", "=CTERM(0,1;-100;121)", Expect::Err(TXERR_MATH_DOMAIN), 0, 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

TEST_F(TxFuncTimeValueTest, PaymentParts) {
    // The first interest part is the loan times the rate: 8000 * 0.1 / 12 = 66.67, or 0 when
    // paying in advance, as no time has passed. For the loan of 125000 the first period has 937.5
    // interest and 68.28 principal, together the payment of 1005.78. The rows that subtract ZINSZ
    // or KAPZ tie the sums to the single periods without an outside value. Fractional periods are
    // cut before use: 360,9, 13,5 and 24,9 give the second-year result again. ZINSZ however
    // refuses period 3,5 of 3.
    const Row rows[] = {
        {"ZINSZ first payment is -pv r (formulajs)", "=ZINSZ(0,1/12;1;36;8000)", Expect::Num(-66.666666666666671), 1e-9,
         kCur, ""},
        {"ZINSZ third payment (formulajs)", "=ZINSZ(0,1/12;3;36;8000)", Expect::Num(-63.462189566454725), 1e-9, kCur,
         ""},
        {"ZINSZ start of period (formulajs)", "=ZINSZ(0,1/12;3;36;8000;0;1)", Expect::Num(-62.937708660946818), 1e-9,
         kCur, ""},
        {"ZINSZ first payment in advance", "=ZINSZ(0,1/12;1;36;8000;0;1)", Expect::Num(0), 0, kCur, ""},
        {"ZINSZ with a future value (formulajs)", "=ZINSZ(0,1;3;3;8000;1000)", Expect::Num(-229.00302114803654), 1e-9,
         kCur, ""},
        {"ZINSZ period 0", "=ZINSZ(0,1;0;3;8000)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"ZINSZ period beyond n", "=ZINSZ(0,1;3,5;3;8000)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"KAPZ (formulajs)", "=KAPZ(0,1/12;1;24;2000)", Expect::Num(-75.623186008366673), 1e-9, kCur, ""},
        {"KAPZ start of period (formulajs)", "=KAPZ(0,08;5;10;200000;0;1)", Expect::Num(-17391.455053114041), 1e-8,
         kCur, ""},
        {"KUMZINSZ second year (formulajs)", "=KUMZINSZ(0,09/12;30*12;125000;13;24;0)",
         Expect::Num(-11135.232130750845), 1e-8, kCur, ""},
        {"KUMZINSZ first period (formulajs)", "=KUMZINSZ(0,09/12;30*12;125000;1;1;0)", Expect::Num(-937.5), 1e-9, kCur,
         ""},
        {"KUMZINSZ start of period (formulajs)", "=KUMZINSZ(0,09/12;30*12;125000;1;12;1)",
         Expect::Num(-10201.332884494608), 1e-8, kCur, ""},
        {"KUMZINSZ whole life (formulajs)", "=KUMZINSZ(0,09/12;30*12;125000;1;360;0)", Expect::Num(-237080.1776251524),
         1e-7, kCur, ""},
        {"KUMZINSZ one period equals ZINSZ", "=KUMZINSZ(0,09/12;360;125000;7;7;1)-ZINSZ(0,09/12;7;360;125000;0;1)",
         Expect::Num(0), 1e-10, kCur, ""},
        {"KUMKAPITAL second year (formulajs)", "=KUMKAPITAL(0,09/12;30*12;125000;13;24;0)",
         Expect::Num(-934.10712342087811), 1e-8, kCur, ""},
        {"KUMKAPITAL start of period (formulajs)", "=KUMKAPITAL(0,09/12;30*12;125000;1;12;1)",
         Expect::Num(-1778.1601717552392), 1e-8, kCur, ""},
        {"KUMKAPITAL first period (formulajs)", "=KUMKAPITAL(0,09/12;30*12;125000;1;1;0)",
         Expect::Num(-68.278271180976844), 1e-9, kCur, ""},
        {"KUMKAPITAL whole life repays the loan", "=KUMKAPITAL(0,09/12;360;125000;1;360;0)", Expect::Num(-125000), 1e-7,
         kCur, ""},
        {"KUMKAPITAL one period equals KAPZ", "=KUMKAPITAL(0,09/12;360;125000;7;7;0)-KAPZ(0,09/12;7;360;125000)",
         Expect::Num(0), 1e-10, kCur, ""},
        {"KUMKAPITAL 100000 periods", "=KUMKAPITAL(0,001;1E5;1000;1;1E5;0)", Expect::Num(-1000), 1e-9, kCur,
         "at once [a loop of 10^5 periods]"},
        {"KUMZINSZ periods rounded down", "=KUMZINSZ(0,09/12;360,9;125000;13,5;24,9;0)",
         Expect::Num(-11135.232130750845), 1e-8, kCur, ""},
        {"KUMZINSZ first above last", "=KUMZINSZ(0,09/12;360;125000;24;13;0)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"KUMZINSZ rate 0", "=KUMZINSZ(0;360;125000;1;12;0)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"KUMZINSZ last beyond n", "=KUMZINSZ(0,01;12;125000;1;13;0)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"KUMZINSZ present value 0", "=KUMZINSZ(0,01;12;0;1;12;0)", Expect::Err(TXERR_BADARG), 0, 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

// Counts outside each function's range, as RPN code built by hand so that
// the handler's own check answers: 504 for all.
TEST_F(TxFuncTimeValueTest, ArgumentCounts) {
    // args refers to an array that lives as long as rows in this function. Copying a CountRow does
    // not copy the numbers, so a row must not be kept beyond the test.
    struct CountRow {
        const char* name;
        uint16_t op;
        std::initializer_list<double> args;
    };
    // Each row has one argument fewer than the smallest count, or one more than the largest, that
    // the tables above use for that function: BW appears there with 3 to 5 and is called here with
    // 2. One side is tested per function.
    const CountRow rows[] = {
        {"BW with 2", TXOP_PV, {0.1, 1}},
        {"ZW with 6", TXOP_FV, {0.1, 1, 1, 1, 1, 1}},
        {"RMZ with 2", TXOP_PMT, {0.1, 1}},
        {"ZZR with 6", TXOP_NPER, {0.1, 1, 1, 1, 1, 1}},
        {"ZINS with 7", TXOP_RATEANNUITY, {10, -100, 800, 0, 0, 0.1, 1}},
        {"ZINSZ with 3", TXOP_IPMT, {0.1, 1, 3}},
        {"KAPZ with 7", TXOP_PPMT, {0.1, 1, 3, 1, 1, 1, 1}},
        {"KUMZINSZ with 5", TXOP_CUMIPMT, {0.1, 3, 100, 1, 2}},
        {"KUMKAPITAL with 7", TXOP_CUMPRINC, {0.1, 3, 100, 1, 2, 0, 0}},
        {"EFFEKTIV with 3", TXOP_EFFECT, {0.1, 3, 1}},
        {"NOMINAL with 1", TXOP_NOMINAL, {0.1}},
        {"RATE with 2", TXOP_RATE, {2, 100}},
        {"CTERM with 4", TXOP_CTERM, {0.1, 100, 121, 1}},
    };
    // The opcode goes straight to its handler with the numbers as arguments, so a compiler that
    // refuses the count cannot hide a missing check in the handler.
    for (const CountRow& r : rows) EXPECT_EQ(CallHandler(t, r.op, r.args).error, TXERR_BADARG) << r.name;
}

}  // namespace
