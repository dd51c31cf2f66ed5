// NBW and INTZINS.
//
// Expected values marked "formulajs" were computed with @formulajs/formulajs
// 4.6.1 (NPV, IRR); the others by hand. The tolerance column is absolute.
// The column "differs" names where this program answers otherwise on
// purpose (the alternative in brackets).
#include <string>

#include <gtest/gtest.h>

#include "FuncRpnCall.h"
#include "FuncTestDocument.h"

namespace {

// One case of a table. CheckRows hands tolerance to t.Check but compares formatType only where a
// number is expected, so the error rows leave both at 0.
struct Row {
    const char* name;
    const char* formula;
    Expect expect;
    double tolerance;
    uint16_t formatType;  // of a number result
    const char* differs;
};

// Googletest builds the fixture anew for each TEST_F, so the cells below are the same at the start
// of every test. Column and row indexes count from 0: t.Value(5, 2, 121) fills F3.
class TxFuncInvestmentTest : public ::testing::Test {
protected:
    TxFuncInvestmentTest() {
        // A1:A6  -70000, 12000, 15000, 18000, 21000, 26000
        const double a[] = {-70000, 12000, 15000, 18000, 21000, 26000};
        for (uint16_t i = 0; i < 6; ++i) t.Value(0, i, a[i]);
        // B1:B3  -100, 50, 60; C1:C2  -100, 110; D1:D3  100, 110, 120
        t.Value(1, 0, -100);
        t.Value(1, 1, 50);
        t.Value(1, 2, 60);
        t.Value(2, 0, -100);
        t.Value(2, 1, 110);
        // All three amounts are positive, so no rate above -1 brings their present value to zero.
        // The INTZINS row without a change of sign depends on that.
        for (uint16_t i = 0; i < 3; ++i) t.Value(3, i, 100 + 10 * i);
        // F1:F3  110, (empty), 121; F4 a text; G1 5; H1:H3 -100, an error cell
        // (503), 110
        t.Value(5, 0, 110);
        // F2 stays unset on purpose. An empty cell must not use up a period: 110/1.1 + 121/1.1^2 =
        // 200, while counting F2 would discount 121 by 1.1^3 and give about 190.9.
        t.Value(5, 2, 121);
        t.Text(5, 3, "x");
        t.Value(6, 0, 5);
        t.Value(7, 0, -100);
        t.Set(7, 1, "=1/0");
        t.Value(7, 2, 110);
    }
    void CheckRows(const Row* rows, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            const Row& r = rows[i];
            t.Check(r.name, r.formula, r.expect, r.tolerance);
            // Each number formula is evaluated a second time here, since the check above covers
            // the value and this one the format of the result.
            if (r.expect.kind == Expect::kNumber) {
                EXPECT_EQ(t.Eval(r.formula).formatType, r.formatType) << r.name;
            }
        }
    }
    FuncTestDocument t;
};

constexpr uint16_t kCur = TXFMT_CURRENCY;
constexpr uint16_t kPct = TXFMT_PERCENT;

// The first payment is already discounted by one period, so rate 5 from G1 turns the payment 5
// into 5/6. An empty rate cell counts as 0 and leaves 5 + 5 = 10; rate -1 makes the divisor 0 and
// ends in an error. A text cell is passed over inside a range but is an error as a single
// reference.
TEST_F(TxFuncInvestmentTest, NetPresentValue) {
    const Row rows[] = {
        {"two payments", "=NBW(0,1;110;121)", Expect::Num(200), 1e-12, kCur, ""},
        {"mixed arguments (formulajs)", "=NBW(0,1;-10000;3000;4200;6800)", Expect::Num(1188.4434123352207), 1e-9, kCur,
         ""},
        {"a range (formulajs)", "=NBW(0,1;A1:A6)", Expect::Num(-2439.3740887274125), 1e-9, kCur, ""},
        {"an empty cell in a range uses no period", "=NBW(0,1;F1:F3)", Expect::Num(200), 1e-12, kCur, ""},
        {"a text cell in a range is passed over", "=NBW(0,1;F1:F4)", Expect::Num(200), 1e-12, kCur, ""},
        {"references and a range", "=NBW(0,1;F1;F3:F3)", Expect::Num(200), 1e-12, kCur, ""},
        {"the rate from a cell", "=NBW(G1;5)", Expect::Num(5.0 / 6), 1e-15, kCur, ""},
        {"a reference to an empty cell uses no period", "=NBW(0,1;F1;F2;F3)", Expect::Num(200), 1e-12, kCur, ""},
        {"the rate from an empty cell", "=NBW(F2;5;5)", Expect::Num(10), 0, kCur, ""},
        {"a reference to a text cell", "=NBW(0,1;F4)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"a text argument", "=NBW(0,1;\"1\")", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"a range as the rate", "=NBW(F1:F3;1)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"an error cell in a range", "=NBW(0,1;H1:H3)", Expect::Err(TXERR_FLOATINGPOINT), 0, 0, ""},
        {"rate -1", "=NBW(-1;1)", Expect::Err(TXERR_FLOATINGPOINT), 0, 0, ""},
    };
    CheckRows(rows, std::size(rows));
}

// The work area holds 1024 bytes of arguments: the rate and 112 numbers
// (113 x 9 bytes) fit, one number more does not.
TEST_F(TxFuncInvestmentTest, NetPresentValueWorkArea) {
    // With rate 0 nothing is discounted, so 112 payments of 1 must add up to 112. The closing
    // bracket is left off so that both checks can extend the same text: 113 entries take 1017
    // bytes, 114 would take 1026.
    std::string fits = "=NBW(0";
    for (int i = 0; i < 112; ++i) fits += ";1";
    t.Check("113 entries", fits + ")", Expect::Num(112));
    t.Check("114 entries", fits + ";1)", Expect::Err(TXERR_BADARG));
    // The handler is called directly with the rate alone, to test its own check of the argument
    // count.
    EXPECT_EQ(CallHandler(t, TXOP_NPV, {0.1}).error, TXERR_BADARG) << "one argument";
}

// The result is the rate at which the payments cancel out: -100 + 110/1.1 = 0 gives 0.1 for C1:C2.
// G1:G1 and G1 name the same cell but fail differently, because a range with one value gets as far
// as the calculation while a single reference is refused as an argument.
TEST_F(TxFuncInvestmentTest, InternalRate) {
    const Row rows[] = {
        {"two payments", "=INTZINS(C1:C2)", Expect::Num(0.1), 1e-9, kPct, ""},
        {"three payments (formulajs)", "=INTZINS(B1:B3)", Expect::Num(0.063941029881522546), 1e-9, kPct, ""},
        {"six payments (formulajs)", "=INTZINS(A1:A6)", Expect::Num(0.086630948059522206), 1e-9, kPct, ""},
        {"a negative rate with a guess (formulajs)", "=INTZINS(A1:A5;-0,1)", Expect::Num(-0.021244848249121512), 1e-9,
         kPct, ""},
        {"guess -1 is taken as 0.1", "=INTZINS(A1:A6;-1)", Expect::Num(0.086630948059522206), 1e-9, kPct, ""},
        {"guess 0", "=INTZINS(C1:C2;0)", Expect::Num(0.1), 1e-9, kPct, ""},
        {"no change of sign", "=INTZINS(D1:D3)", Expect::Err(TXERR_NOCONVERGENCE), 0, 0, "523 [503: overflow]"},
        {"a single value", "=INTZINS(G1:G1)", Expect::Err(TXERR_FLOATINGPOINT), 0, 0, ""},
        {"an error cell", "=INTZINS(H1:H3)", Expect::Err(TXERR_FLOATINGPOINT), 0, 0, ""},
        {"a single reference", "=INTZINS(G1)", Expect::Err(TXERR_BADARG), 0, 0, ""},
        {"a number", "=INTZINS(5)", Expect::Err(TXERR_BADARG), 0, 0, ""},
    };
    CheckRows(rows, std::size(rows));
    // As with NBW above, the count of arguments is tested at the handler itself, here with one
    // more than the two that the formulas above use.
    EXPECT_EQ(CallHandler(t, TXOP_IRR, {1, 2, 3}).error, TXERR_BADARG) << "three arguments";
}

}  // namespace
