// The mathematical and trigonometric functions.
//
// Values marked "python" were computed with python3's math module (the
// same C library functions, or the function's definition where the library
// has none: acot(x) = pi/2 - atan(x)); "formulajs" with
// @formulajs/formulajs 4.6.1; "hand" by hand. The column "differs" names
// where this program answers otherwise on purpose (the usual answer in
// brackets).
#include <cmath>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"
#include "core/TxGlobal.h"

namespace {

// Runs spreadsheet formulas for trigonometric, hyperbolic, exponential, root and sign functions
// and compares the number or error code that comes back with a known one. The tables in the tests
// go row by row through CheckRows to the document's Check. BadArguments loops by itself because it
// must look at the compile error first, and ErrorInACell puts formulas into cells and reads the
// codes from there. The fixture fills column A before each test; the formulas use German names, a
// decimal comma and semicolons between arguments.
constexpr double kPi = 3.141592653589793;

class TxFuncMathTest : public ::testing::Test {
protected:
    // Column and row count from 0, so (0, 4) is A5. A3 stays unset because BadArguments needs it
    // as an empty cell that reads as 0. gtest builds a new fixture for each test, so the formulas
    // ErrorInACell writes to column C are not seen by the others.
    TxFuncMathTest() {
        t.Value(0, 0, 1);      // A1  1
        t.Text(0, 1, "abc");   // A2  a text
        t.Set(0, 3, "=1/0");   // A4  error 503
        t.Value(0, 4, -0.25);  // A5  -0,25
    }

    FuncTestDocument t;
};

// The initialisers are positional, so oracle and differs, both strings, can be swapped without a
// compiler error. The loops hand the first four fields to Check; the last two are notes for the
// reader and do not affect the result.
struct Row {
    const char* name;
    const char* formula;
    Expect expect;
    double tolerance;
    const char* oracle;
    const char* differs;
};

// Needs the count because the array arrives as a pointer; callers take std::size of the array
// itself. The loop does not look at a row's outcome, so the rows after a failing one still run.
void CheckRows(FuncTestDocument& t, const Row* rows, size_t n) {
    for (size_t i = 0; i < n; ++i) t.Check(rows[i].name, rows[i].formula, rows[i].expect, rows[i].tolerance);
}

TEST_F(TxFuncMathTest, Trigonometry) {
    // ARCCOT must follow pi/2 - atan(x): for -2 that is 1.5708 + 1.1071 = 2.6779, while atan(1/x)
    // would give -0.4636. ARCTAN2 takes x before y, the reverse of C's atan2. The pair (1; 1)
    // cannot show the order, but (-1; 0) can: atan2(0, -1) is pi, the swapped call gives -pi/2.
    const Row rows[] = {
        {"degrees of pi", "=GRAD(PI())", Expect::Num(180), 0, "formulajs", ""},
        {"radians of 180", "=BOGENMASS(180)", Expect::Num(kPi), 0, "formulajs", ""},
        {"sine", "=SIN(1)", Expect::Num(0.8414709848078965), 0, "formulajs", ""},
        {"cosine", "=COS(1)", Expect::Num(0.5403023058681398), 0, "formulajs", ""},
        {"tangent", "=TAN(1)", Expect::Num(1.5574077246549023), 0, "formulajs", ""},
        {"cotangent", "=COT(1)", Expect::Num(0.6420926159343306), 1e-16, "formulajs", ""},
        {"arcsine", "=ARCSIN(0,5)", Expect::Num(0.5235987755982989), 0, "formulajs", ""},
        {"arccosine", "=ARCCOS(0,5)", Expect::Num(1.0471975511965979), 0, "formulajs", ""},
        {"arctangent", "=ARCTAN(1)", Expect::Num(0.7853981633974483), 0, "formulajs", ""},
        {"arc cotangent", "=ARCCOT(2)", Expect::Num(0.4636476090008061), 1e-16, "formulajs", ""},
        {"arc cotangent of a negative number", "=ARCCOT(-2)", Expect::Num(2.677945044588987), 1e-15, "python",
         "0..pi [formulajs -0,4636]"},
        {"arctan2 of (1; 1)", "=ARCTAN2(1;1)", Expect::Num(kPi / 4), 0, "python atan2(1, 1)", ""},
        {"arctan2 of (-1; 0)", "=ARCTAN2(-1;0)", Expect::Num(kPi), 0, "python atan2(0, -1)",
         "x first [formulajs swaps]"},
        {"arctan2 of (1; -2)", "=ARCTAN2(1;-2)", Expect::Num(-1.1071487177940904), 0, "python atan2(-2, 1)", ""},
        {"a text read as a number", "=SIN(\"1\")", Expect::Num(0.8414709848078965), 0, "formulajs", ""},
        {"a cell", "=COS(A1)", Expect::Num(0.5403023058681398), 0, "formulajs", ""},
    };
    CheckRows(t, rows, std::size(rows));
}

TEST_F(TxFuncMathTest, Hyperbolic) {
    // The large negative asinh rules out the plain ln(x + sqrt(x^2 + 1)): at -1E10 the root rounds
    // to 1E10, the sum is 0 and the logarithm infinite. By symmetry the value is -ln(2E10) =
    // -23.719. The acoth rows follow atanh(1/x), so acoth of 2 equals atanh of 0.5. Arguments
    // outside the domain give 502 here, not the domain code that ARCSIN and ARCCOS give.
    const Row rows[] = {
        {"sinh", "=SINHYP(1)", Expect::Num(1.1752011936438014), 0, "formulajs", ""},
        {"cosh", "=COSHYP(1)", Expect::Num(1.5430806348152437), 0, "formulajs", ""},
        {"tanh", "=TANHYP(0,5)", Expect::Num(0.46211715726000974), 0, "formulajs", ""},
        {"coth", "=COTHYP(2)", Expect::Num(1.0373147207275482), 1e-15, "formulajs", ""},
        {"asinh", "=ARCSINHYP(1)", Expect::Num(0.881373587019543), 0, "python", ""},
        {"asinh of a large negative number", "=ARCSINHYP(-1E10)", Expect::Num(-23.7189981105004), 1e-13, "python",
         "[formulajs -Infinity]"},
        {"acosh", "=ARCCOSHYP(2)", Expect::Num(1.3169578969248166), 0, "formulajs", ""},
        {"acosh below 1", "=ARCCOSHYP(0,5)", Expect::Err(TXERR_BADVALUE), 0, "formulajs #NUM!", "502"},
        {"atanh of 0,5", "=ARCTANHYP(0,5)", Expect::Num(0.5493061443340548), 1e-15, "formulajs", ""},
        {"atanh of 1", "=ARCTANHYP(1)", Expect::Err(TXERR_BADVALUE), 0, "formulajs #NUM!", "502"},
        {"acoth of 2", "=ARCCOTHYP(2)", Expect::Num(0.5493061443340548), 1e-15, "formulajs", ""},
        {"acoth of -3", "=ARCCOTHYP(-3)", Expect::Num(-0.34657359027997264), 1e-15, "formulajs", ""},
        {"acoth of 1", "=ARCCOTHYP(1)", Expect::Err(TXERR_BADVALUE), 0, "formulajs #NUM!", "502"},
        {"acoth of 0,5", "=ARCCOTHYP(0,5)", Expect::Err(TXERR_BADVALUE), 0, "formulajs #NUM!", "502"},
        {"sinh overflows", "=SINHYP(1000)", Expect::Err(TXERR_MATH_OVERFLOW), 0, "formulajs Infinity",
         "overflow 3 [Infinity]"},
    };
    CheckRows(t, rows, std::size(rows));
}

TEST_F(TxFuncMathTest, ExponentialRootsAndParts) {
    // Overflow and underflow are treated differently: EXP(1000) is an error, EXP(-1000) a plain 0.
    // LOG10(1000) must be exactly 3, which the quotient ln(1000)/ln(10) misses by a rounding. Base
    // 1 has the logarithm 0 and would divide by 0, yet the code is 502, not 503. GANZZAHL goes
    // towards minus infinity, so -2.5 becomes -3. A5 holds -0.25, so its sign would be lost if the
    // value were cut to an integer first.
    const Row rows[] = {
        {"e", "=EXP(1)", Expect::Num(2.718281828459045), 0, "formulajs", ""},
        {"exp overflows", "=EXP(1000)", Expect::Err(TXERR_MATH_OVERFLOW), 0, "formulajs Infinity",
         "overflow 3 [Infinity]"},
        {"exp below the doubles is 0", "=EXP(-1000)", Expect::Num(0), 0, "formulajs", ""},
        {"ln", "=LN(EXP(2))", Expect::Num(2), 0, "formulajs", ""},
        {"ln of 0", "=LN(0)", Expect::Err(TXERR_BADVALUE), 0, "formulajs #NUM!", "502"},
        {"ln of a negative number", "=LN(-1)", Expect::Err(TXERR_BADVALUE), 0, "formulajs #NUM!", "502"},
        {"log10", "=LOG10(1000)", Expect::Num(3), 0, "python", "[formulajs 2,9999999999999996]"},
        {"log10 of 0", "=LOG10(0)", Expect::Err(TXERR_BADVALUE), 0, "formulajs #NUM!", "502"},
        {"log to base 2", "=LOG(8;2)", Expect::Num(3), 0, "formulajs", ""},
        {"log to base 1", "=LOG(8;1)", Expect::Err(TXERR_BADVALUE), 0, "hand", "502 [formulajs Infinity]"},
        {"log of a negative number", "=LOG(-8;2)", Expect::Err(TXERR_BADVALUE), 0, "formulajs #NUM!", "502"},
        {"log to base 0", "=LOG(8;0)", Expect::Err(TXERR_BADVALUE), 0, "hand", "502"},
        {"square root", "=WURZEL(2)", Expect::Num(1.4142135623730951), 0, "formulajs", ""},
        {"square root of 0", "=WURZEL(0)", Expect::Num(0), 0, "formulajs", ""},
        {"square root of -1", "=WURZEL(-1)", Expect::Err(TXERR_BADVALUE), 0, "formulajs #NUM!", "502"},
        {"sign of -2,5", "=VORZEICHEN(-2,5)", Expect::Num(-1), 0, "formulajs", ""},
        {"sign of -0", "=VORZEICHEN(-0)", Expect::Num(0), 0, "hand", ""},
        {"sign of a cell", "=VORZEICHEN(A5)", Expect::Num(-1), 0, "hand", ""},
        {"absolute value", "=ABS(-2,5)", Expect::Num(2.5), 0, "formulajs", ""},
        {"integer part rounds down", "=GANZZAHL(-2,5)", Expect::Num(-3), 0, "formulajs", ""},
        {"integer part of a positive number", "=GANZZAHL(2,9)", Expect::Num(2), 0, "formulajs", ""},
    };
    CheckRows(t, rows, std::size(rows));
}

// What the library leaves open is an error code here, never an infinity or
// a NaN in a cell.
TEST_F(TxFuncMathTest, OutsideTheDomain) {
    // No double is exactly pi/2, so the C tangent returns 1.633E16 there and the pole has to be
    // recognised separately. That test must stay narrow: 1.5707963267948 lies about 1E-13 beside
    // the pole and still has to give its large but finite tangent, near 1E13. COT at pi is the
    // same case, reported as 503 instead of pole 2. For ARCTAN2(0;0) the C library would answer 0,
    // but an error is expected.
    const Row rows[] = {
        {"arcsine of 2", "=ARCSIN(2)", Expect::Err(TXERR_MATH_DOMAIN), 0, "formulajs #NUM!", "domain 1"},
        {"arccosine of -1,5", "=ARCCOS(-1,5)", Expect::Err(TXERR_MATH_DOMAIN), 0, "formulajs #NUM!", "domain 1"},
        {"arcsine of 1", "=ARCSIN(1)", Expect::Num(kPi / 2), 0, "formulajs", ""},
        {"tangent at pi/2", "=TAN(PI()/2)", Expect::Err(TXERR_MATH_SINGULARITY), 0, "hand",
         "pole 2 [formulajs 1,633E16]"},
        {"tangent at -3pi/2", "=TAN(-3*PI()/2)", Expect::Err(TXERR_MATH_SINGULARITY), 0, "hand", "pole 2"},
        {"tangent beside pi/2", "=TAN(1,5707963267948)", Expect::Num(std::tan(1.5707963267948)), 0, "C library", ""},
        {"cotangent at 0", "=COT(0)", Expect::Err(TXERR_FLOATINGPOINT), 0, "formulajs #DIV/0!", "503"},
        {"cotangent at pi", "=COT(PI())", Expect::Err(TXERR_FLOATINGPOINT), 0, "hand", "503 [-8,2E15]"},
        {"hyperbolic cotangent at 0", "=COTHYP(0)", Expect::Err(TXERR_FLOATINGPOINT), 0, "formulajs #DIV/0!", "503"},
        {"arctan2 of the origin", "=ARCTAN2(0;0)", Expect::Err(TXERR_MATH_DOMAIN), 0, "hand", "domain 1 [formulajs 0]"},
    };
    CheckRows(t, rows, std::size(rows));
}

TEST_F(TxFuncMathTest, BadArguments) {
    // The code depends on where a text comes from: a constant that cannot be converted gives 502,
    // a reference to a text cell 504. An error in a referenced cell passes through unchanged, so
    // EXP(A4) reports the 503 of 1/0.
    const Row rows[] = {
        {"a text that is no number", "=SIN(\"abc\")", Expect::Err(TXERR_BADVALUE), 0, "hand", "502"},
        {"a reference to a text", "=SIN(A2)", Expect::Err(TXERR_BADARG), 0, "hand", "504"},
        {"an empty cell", "=SIN(A3)", Expect::Num(0), 0, "hand", ""},
        {"a cell with an error", "=EXP(A4)", Expect::Err(TXERR_FLOATINGPOINT), 0, "hand", ""},
        {"a range", "=ABS(A1:A2)", Expect::Err(TXERR_BADARG), 0, "hand", "504"},
        {"arctan2 with one argument", "=ARCTAN2(1)", Expect::Err(TXERR_BADARG), 0, "hand", ""},
        {"arctan2 with three arguments", "=ARCTAN2(1;2;3)", Expect::Err(TXERR_BADARG), 0, "hand", ""},
        {"log with one argument", "=LOG(8)", Expect::Err(TXERR_BADARG), 0, "hand", "504 [base 10]"},
    };
    for (const Row& r : rows) {
        // Evaluated here for its compile error alone; Check below gets the formula, not this
        // result. Rows that expect another code than TXERR_BADARG go on to Check even if compiling
        // fails.
        FuncResult res = t.Eval(r.formula);
        // A wrong argument count may also be refused when compiling.
        if (res.compileError != 0 && r.expect.error == TXERR_BADARG) continue;
        t.Check(r.name, r.formula, r.expect, r.tolerance);
    }
    // A function of one argument takes no second one: refused when compiled.
    EXPECT_EQ(t.Eval("=SIN(1;2)").compileError, TXERR_PARENTHESIS);
    // A missing argument is reported with a different code than a surplus one.
    EXPECT_EQ(t.Eval("=WURZEL()").compileError, TXERR_CLOSEEXPECTED);
}

// A formula outside its domain keeps the error in its cell, which shows the
// error's text; cells reading it pass the error on, the others compute on.
TEST_F(TxFuncMathTest, ErrorInACell) {
    // C1 to C4: an error, a cell that reads it, a second error with another code, and a formula
    // that touches neither.
    t.Set(2, 0, "=WURZEL(-1)");
    t.Set(2, 1, "=C1+1");
    t.Set(2, 2, "=ARCSIN(2)");
    t.Set(2, 3, "=A1+1");
    // Stops the test here on a null pointer, before the next line uses it.
    ASSERT_NE(t.Formula(2, 0), nullptr);
    EXPECT_EQ(t.Formula(2, 0)->GetErrCode(), TXERR_BADVALUE);
    EXPECT_EQ(t.Formula(2, 1)->GetErrCode(), TXERR_BADVALUE);
    // ARCSIN reports the domain code, so this cell also shows that the 502 of C1 has not spread to
    // a cell that does not read it.
    EXPECT_EQ(t.Formula(2, 2)->GetErrCode(), TXERR_MATH_DOMAIN);
    EXPECT_EQ(t.Formula(2, 3)->GetErrCode(), 0);
    EXPECT_EQ(t.Formula(2, 3)->GetValue(), 2);
    String shown, text;
    t.doc.Table(0).GetString(2, 0, shown);
    GetErrorText(TXERR_BADVALUE, text);
    // Without this check two empty strings would compare equal below and the test would pass with
    // no error text shown.
    EXPECT_FALSE(text.IsEmpty());
    // Built with explicit lengths, so the comparison covers the full strings and does not end at a
    // zero byte.
    EXPECT_EQ(std::string(shown.GetStr(), shown.Len()), std::string(text.GetStr(), text.Len()));
}

}  // namespace
