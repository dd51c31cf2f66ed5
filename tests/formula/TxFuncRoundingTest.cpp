// Rounding to digits and to steps, GERADE and UNGERADE, GGT and KGV.
//
// Values marked "formulajs" were computed with @formulajs/formulajs 4.6.1
// (ROUND, ROUNDUP, ROUNDDOWN, TRUNC, CEILING, FLOOR, EVEN, ODD, GCD, LCM);
// "hand" by hand. The column "differs" names where this program answers
// otherwise on purpose (the usual answer in brackets).
#include <gtest/gtest.h>

#include "FuncTestDocument.h"

namespace {

// Rounding, step and divisor formulas are evaluated as formula text against a small sheet that the
// constructor fills. The first three tests pass their tables to CheckRows, which hands each row to
// t.Check, while BadArguments runs its own loop because it must look at the compile result first.
// gtest builds a new fixture for each test, so no test sees another's cells. The A, B and C
// references in the tables depend on the values set here.
class TxFuncRoundingTest : public ::testing::Test {
protected:
    // Cells are addressed by column and then row, both counted from 0, so t.Value(1, 2, 6) fills
    // B3.
    TxFuncRoundingTest() {
        // A1:A3  12, 18, 30; A4 empty; A5 a text
        t.Value(0, 0, 12);
        t.Value(0, 1, 18);
        t.Value(0, 2, 30);
        // Row index 3 is skipped to leave A4 empty, and the rows with A4 need that: RUNDEN takes
        // it as 0, GGT refuses it. The text in A5 also turns A1:A5+1 into a matrix with one
        // element that is no number.
        t.Text(0, 4, "abc");
        // B1:B3  4, an error cell (503), 6
        t.Value(1, 0, 4);
        // The error stands between two numbers, so GGT(B1:B3) has to pass on an error that lies
        // inside a range.
        t.Set(1, 1, "=1/0");
        t.Value(1, 2, 6);
        // C1:C3 empty
    }

    // Protected, because TEST_F derives a class from the fixture and the test bodies reach t
    // through it.
    FuncTestDocument t;
};

// The loops read name, formula and expect; oracle and differs document where a value comes from
// and are not checked. The tables initialise the members by position, so a new member must not be
// put between these.
struct Row {
    const char* name;
    const char* formula;
    Expect expect;
    const char* oracle;
    const char* differs;
};

// The array arrives as a pointer, so the caller has to supply the row count. The loop has no early
// exit.
void CheckRows(FuncTestDocument& t, const Row* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) t.Check(rows[i].name, rows[i].formula, rows[i].expect);
}

TEST_F(TxFuncRoundingTest, ToDigits) {
    // The double nearest to 1,005 lies just below it, and times 100 it gives 100.49999999999999,
    // so plain scaling would yield 1 instead of 1.01. The correction must stay small:
    // 1249,999999995 scales to 12.49999999995 and still has to round down to 1200. A digit count
    // of 1,6 counts as 2, hence 3.14 and not 3.1. 2,9999999999999996 is the last double below 3,
    // and ABRUNDEN is expected to take it as 3.
    const Row rows[] = {
        {"2,675 to 2 digits, as typed", "=RUNDEN(2,675;2)", Expect::Num(2.68), "formulajs", ""},
        {"1,005 to 2 digits", "=RUNDEN(1,005;2)", Expect::Num(1.01), "formulajs", ""},
        {"half away from zero", "=RUNDEN(-2,5)", Expect::Num(-3), "formulajs", ""},
        {"2,5 without digits", "=RUNDEN(2,5)", Expect::Num(3), "formulajs", ""},
        {"negative digits", "=RUNDEN(1234,5;-2)", Expect::Num(1200), "formulajs", ""},
        {"nudge of the scaled value", "=RUNDEN(1249,999999995;-2)", Expect::Num(1200), "formulajs", ""},
        {"digits rounded themselves", "=RUNDEN(3,14159;1,6)", Expect::Num(3.14), "hand", ""},
        {"3 digits", "=RUNDEN(3,14159;3)", Expect::Num(3.142), "formulajs", ""},
        {"a large whole number stays", "=RUNDEN(100000000000000;0)", Expect::Num(1e14), "formulajs", ""},
        {"no digit left to round", "=RUNDEN(1E300;10)", Expect::Num(1e300), "hand", ""},
        {"more digits than a double has", "=RUNDEN(1,5;400)", Expect::Num(1.5), "hand", ""},
        {"beyond the largest power", "=RUNDEN(1,5;-400)", Expect::Num(0), "hand", ""},
        {"away from zero", "=AUFRUNDEN(3,2)", Expect::Num(4), "formulajs", ""},
        {"away from zero, negative", "=AUFRUNDEN(-3,2)", Expect::Num(-4), "formulajs", ""},
        {"away from zero to 1 digit", "=AUFRUNDEN(0,3;1)", Expect::Num(0.3), "formulajs", ""},
        {"away from zero to hundreds", "=AUFRUNDEN(1234,1;-2)", Expect::Num(1300), "formulajs", ""},
        {"toward zero", "=ABRUNDEN(-3,7)", Expect::Num(-3), "formulajs", ""},
        {"toward zero at the last bit", "=ABRUNDEN(2,9999999999999996)", Expect::Num(3), "hand", "3 [formulajs 2]"},
        {"toward zero to 2 digits", "=ABRUNDEN(1,15;2)", Expect::Num(1.15), "formulajs", ""},
        {"cut to 1 digit", "=K\xDCRZEN(8,97;1)", Expect::Num(8.9), "formulajs", ""},
        {"cut without digits", "=K\xDCRZEN(-8,97)", Expect::Num(-8), "formulajs", ""},
    };
    // std::size works because rows is still an array here, and new rows are counted without a
    // further edit.
    CheckRows(t, rows, std::size(rows));
}

TEST_F(TxFuncRoundingTest, ToSteps) {
    // 4,2 / 0,5 is 8.4 steps: up gives 9 steps or 4.5, down gives 8 steps or 4. In doubles 0.3 /
    // 0.1 is 2.9999999999999996, so a plain floor would stop at 0.2; the expected value is 3 *
    // 0.1, which is 0.30000000000000004. GERADE and UNGERADE move away from zero, not to the
    // nearest candidate: UNGERADE(1,5) is 3 although 1 is closer, and UNGERADE(-2) is -3.
    const Row rows[] = {
        {"up to a step", "=OBERGRENZE(4,2;0,5)", Expect::Num(4.5), "formulajs", ""},
        {"up, both negative", "=OBERGRENZE(-4,2;-0,5)", Expect::Num(-4.5), "formulajs", ""},
        {"up, signs differ", "=OBERGRENZE(-4,2;0,5)", Expect::Err(TXERR_BADVALUE), "hand", "502 [formulajs -4]"},
        {"up, positive number and negative step", "=OBERGRENZE(4,2;-0,5)", Expect::Err(TXERR_BADVALUE), "hand", "502"},
        {"up from a multiple held short", "=OBERGRENZE(0,3;0,1)", Expect::Num(0.30000000000000004), "formulajs", ""},
        {"up with step 0", "=OBERGRENZE(4,2;0)", Expect::Err(TXERR_FLOATINGPOINT), "hand", "503 [formulajs 0]"},
        {"down to a step", "=UNTERGRENZE(4,2;0,5)", Expect::Num(4), "formulajs", ""},
        {"down, both negative", "=UNTERGRENZE(-4,2;-0,5)", Expect::Num(-4), "formulajs", ""},
        {"down from a multiple held short", "=UNTERGRENZE(0,3;0,1)", Expect::Num(0.30000000000000004), "hand",
         "0,3 [formulajs 0,2]"},
        {"0 on any step", "=UNTERGRENZE(0;-2)", Expect::Num(0), "hand", ""},
        {"even of 3", "=GERADE(3)", Expect::Num(4), "formulajs", ""},
        {"even of -1", "=GERADE(-1)", Expect::Num(-2), "formulajs", ""},
        {"even of 2", "=GERADE(2)", Expect::Num(2), "formulajs", ""},
        {"even of 0", "=GERADE(0)", Expect::Num(0), "formulajs", ""},
        {"even of 1,5", "=GERADE(1,5)", Expect::Num(2), "formulajs", ""},
        {"even of a large number", "=GERADE(100000000000000)", Expect::Num(1e14), "hand", ""},
        {"odd of 0", "=UNGERADE(0)", Expect::Num(1), "formulajs", ""},
        {"odd of 1", "=UNGERADE(1)", Expect::Num(1), "formulajs", ""},
        {"odd of 2", "=UNGERADE(2)", Expect::Num(3), "formulajs", ""},
        {"odd of 1,5", "=UNGERADE(1,5)", Expect::Num(3), "formulajs", ""},
        {"odd of -1", "=UNGERADE(-1)", Expect::Num(-1), "formulajs", ""},
        {"odd of -2", "=UNGERADE(-2)", Expect::Num(-3), "formulajs", ""},
    };
    CheckRows(t, rows, std::size(rows));
}

TEST_F(TxFuncRoundingTest, DivisorsAndMultiples) {
    // The range holds 12, 18 and 30: their divisor is 6, doubled as a matrix it is 12, and a
    // further argument 4 brings it to 2. Their multiple grows from 36 to 180. One negative
    // argument makes the result negative, two cancel out. In the last row both arguments are exact
    // doubles, but their product is near 6E316, above the largest double of about 1.8E308.
    const Row rows[] = {
        {"gcd", "=GGT(12;18)", Expect::Num(6), "formulajs", ""},
        {"gcd of three", "=GGT(24;36;60)", Expect::Num(12), "formulajs", ""},
        {"gcd, one negative", "=GGT(-12;18)", Expect::Num(-6), "hand", "-6 [formulajs 6]"},
        {"gcd, two negative", "=GGT(-12;-18)", Expect::Num(6), "hand", ""},
        {"gcd with 0", "=GGT(0;5)", Expect::Err(TXERR_BADVALUE), "hand", "502 [formulajs 5]"},
        {"gcd of 0 alone", "=GGT(0)", Expect::Err(TXERR_BADVALUE), "hand", "502 [0]"},
        {"gcd of fractions", "=GGT(1,5;0,5)", Expect::Num(0.5), "formulajs", ""},
        {"gcd of a range", "=GGT(A1:A3)", Expect::Num(6), "formulajs", ""},
        {"gcd of a range and a number", "=GGT(A1:A3;4)", Expect::Num(2), "formulajs", ""},
        {"gcd of a matrix", "=GGT(A1:A3*2)", Expect::Num(12), "formulajs", ""},
        {"gcd of a text number", "=GGT(\"8\";12)", Expect::Num(4), "hand", ""},
        {"lcm", "=KGV(4;6)", Expect::Num(12), "formulajs", ""},
        {"lcm of four", "=KGV(2;3;4;5)", Expect::Num(60), "formulajs", ""},
        {"lcm, one negative", "=KGV(-4;6)", Expect::Num(-12), "hand", "-12 [formulajs 6]"},
        {"lcm of a range", "=KGV(A1:A3)", Expect::Num(180), "formulajs", ""},
        // 3^33 and 2^1000 have no common divisor: the multiple is their product.
        {"lcm beyond the doubles", "=KGV(5559060566555523;1,0715086071862673E301)", Expect::Err(TXERR_FLOATINGPOINT),
         "hand", "503, never infinity"},
    };
    CheckRows(t, rows, std::size(rows));
}

TEST_F(TxFuncRoundingTest, BadArguments) {
    // The kind of argument decides the error: a text cell gives 504, while a text literal or a
    // matrix element that is no number gives 502. The empty cell counts as 0, which RUNDEN accepts
    // and GGT refuses.
    const Row rows[] = {
        {"a text that is no number", "=RUNDEN(\"abc\";1)", Expect::Err(TXERR_BADVALUE), "hand", "502"},
        {"an empty cell", "=RUNDEN(A4;1)", Expect::Num(0), "hand", ""},
        {"an error cell", "=GERADE(B2)", Expect::Err(TXERR_FLOATINGPOINT), "hand", ""},
        {"gcd of an empty cell: 0", "=GGT(A4;2)", Expect::Err(TXERR_BADVALUE), "hand", "502 [2]"},
        {"gcd of a text cell", "=GGT(A5;2)", Expect::Err(TXERR_BADARG), "hand", "504"},
        {"gcd of a text that is no number", "=GGT(\"x\";2)", Expect::Err(TXERR_BADVALUE), "hand", "502"},
        {"gcd of an empty range", "=GGT(C1:C3;2)", Expect::Err(TXERR_BADVALUE), "hand", "502"},
        {"gcd of a range with an error cell", "=GGT(B1:B3)", Expect::Err(TXERR_FLOATINGPOINT), "hand", ""},
        {"gcd of a matrix with a text", "=GGT(A1:A5+1)", Expect::Err(TXERR_BADVALUE), "hand", "502"},
        {"round with three arguments", "=RUNDEN(1;2;3)", Expect::Err(TXERR_BADARG), "hand", ""},
        {"round without arguments", "=RUNDEN()", Expect::Err(TXERR_BADARG), "hand", ""},
        {"step with one argument", "=OBERGRENZE(4,2)", Expect::Err(TXERR_BADARG), "hand", "504 [step 1]"},
        {"gcd without arguments", "=GGT()", Expect::Err(TXERR_BADARG), "hand", ""},
    };
    for (const Row& r : rows) {
        // Evaluated ahead of Check so that a refusal by the compiler can be told from a wrong
        // result. A row that expects another error, or a number, gets no such allowance and goes
        // on to Check.
        FuncResult res = t.Eval(r.formula);
        // A wrong argument count may also be refused when compiling.
        if (res.compileError != 0 && r.expect.error == TXERR_BADARG) continue;
        t.Check(r.name, r.formula, r.expect);
    }
}

}  // namespace
