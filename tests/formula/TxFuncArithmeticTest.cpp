// Arithmetic over numbers, texts, ranges and matrices; POTENZ, REST and the
// intersection of references.
//
// Values checked by hand; the column "differs" names where this program
// answers otherwise on purpose (the usual answer in brackets). REST(5;-3)
// is -1 as in the usual spreadsheets (formulajs 4.6.1 answers -2, wrongly).
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"
#include "core/TxFormulaCell.h"

namespace {

// Evaluates operators and arithmetic functions on single values, on ranges worked element by
// element, and on intersections of references. The constructor lays out small blocks of numbers
// and texts, and most tests walk a table of formulas through Check, or through Eval and Show where
// a whole matrix is compared. Further tests probe the limits on text length, matrix size and
// temporary matrices, and a cell whose formula yields a matrix.
class TxFuncArithmeticTest : public ::testing::Test {
protected:
    // Columns count from 0 and come before the row. The blocks are filled by formula: P1:R2 holds
    // 1+c+3*r, so R2 with c = 2 and r = 1 is 6, and U3 is 10*(1+1+2*2) = 60. C1 and column X stay
    // empty because tests read them as empty cells.
    TxFuncArithmeticTest() {
        t.Value(0, 0, 2);     // A1 2
        t.Value(0, 1, 1.5);   // A2 1,5
        t.Text(1, 0, "abc");  // B1 abc
        // P1:R2, 2 x 3:  1 2 3 / 4 5 6
        for (uint16_t r = 0; r < 2; ++r)
            for (uint16_t c = 0; c < 3; ++c) t.Value(uint16_t(15 + c), r, 1 + c + 3 * r);
        // T1:U3, 3 x 2:  10 20 / 30 40 / 50 60
        for (uint16_t r = 0; r < 3; ++r)
            for (uint16_t c = 0; c < 2; ++c) t.Value(uint16_t(19 + c), r, 10 * (1 + c + 2 * r));
        // V1:V3  1, x, (empty)
        t.Value(21, 0, 1);
        // V1:V3 has a number, a text and an empty cell, so one formula over it shows how each kind
        // is treated.
        t.Text(21, 1, "x");
        // W1:W2  ab, cd
        t.Text(22, 0, "ab");
        // W1:W2 is as tall as P1:R2 but one column wide, which makes the joined result 2x1.
        t.Text(22, 1, "cd");
        // Y1 200 characters
        t.Text(24, 0, std::string(200, 'y').c_str());
    }

    FuncTestDocument t;
};

// The formula is a std::string because some rows are put together at run time; a pointer into such
// a temporary would be left dangling once the table is built.
struct Row {
    const char* name;
    std::string formula;
    Expect expect;
    // For the reader only; the loops over these tables do not use it.
    const char* differs;
};

TEST_F(TxFuncArithmeticTest, Scalars) {
    // A text that is no number gives 502 as a constant and 504 from a cell, and an empty cell
    // counts as 0. Powers report errors 1 to 3 where the other operators report 503, and a result
    // too small for a double is 0 without an error: 2^-1075 is half the smallest double and rounds
    // to 0. REST takes the sign of the divisor through rounding the quotient down: 5/-3 becomes
    // -2, and 5-(-3*-2) = -1.
    const Row rows[] = {
        {"add", "=1+2", Expect::Num(3), ""},
        {"subtract", "=5-7", Expect::Num(-2), ""},
        {"multiply", "=2*3", Expect::Num(6), ""},
        {"divide", "=7/2", Expect::Num(3.5), ""},
        {"power", "=2^10", Expect::Num(1024), ""},
        {"reference plus a text number", "=A1+\"2\"", Expect::Num(4), ""},
        {"text that is no number", "=\"x\"+1", Expect::Err(TXERR_BADVALUE), "502 [#WERT!]"},
        {"empty cell", "=C1+1", Expect::Num(1), ""},
        {"text cell", "=B1+1", Expect::Err(TXERR_BADARG), "504 [#WERT!]"},
        {"division by zero", "=1/0", Expect::Err(TXERR_FLOATINGPOINT), "503 [#DIV/0!]"},
        {"overflow", "=1E300*1E300", Expect::Err(TXERR_FLOATINGPOINT), "503 [#NUM!]"},
        {"overflow of a subtraction", "=-1E308-1E308", Expect::Err(TXERR_FLOATINGPOINT), "503 [#NUM!]"},
        {"power outside the domain", "=(-1)^0,5", Expect::Err(TXERR_MATH_DOMAIN), "1 [#NUM!]"},
        {"power overflows", "=10^400", Expect::Err(TXERR_MATH_OVERFLOW), "3 [#NUM!]"},
        {"power of zero below 0", "=0^-1", Expect::Err(TXERR_MATH_SINGULARITY), "2 [#DIV/0!]"},
        {"power function", "=POTENZ(2;10)", Expect::Num(1024), ""},
        {"power function overflows", "=POTENZ(10;400)", Expect::Err(TXERR_MATH_OVERFLOW), "3 [#NUM!]"},
        {"power underflows to 0", "=0,5^2000", Expect::Num(0), ""},
        {"power of ten underflows to 0", "=10^-400", Expect::Num(0), ""},
        {"power function underflows to 0", "=POTENZ(2;-1075)", Expect::Num(0), ""},
        {"exp underflows to 0", "=EXP(-746)", Expect::Num(0), ""},
        {"modulo of fractions", "=REST(5,5;2)", Expect::Num(1.5), ""},
        {"modulo of a negative", "=REST(-5;3)", Expect::Num(1), ""},
        {"modulo: sign of the divisor", "=REST(5;-3)", Expect::Num(-1), ""},
        {"modulo by zero", "=REST(5;0)", Expect::Err(TXERR_FLOATINGPOINT), "503 [#DIV/0!]"},
        {"concatenate texts", "=\"ab\"&\"cd\"", Expect::Text("abcd"), ""},
        {"concatenate numbers", "=1&2", Expect::Text("12"), ""},
        {"concatenate references", "=A2&B1&C1", Expect::Text("1,5abc"), ""},
        {"255 characters", "=Y1&\"" + std::string(55, 'z') + "\"", Expect::Text(""), ""},
        {"256 characters", "=Y1&\"" + std::string(56, 'z') + "\"", Expect::Err(TXERR_TEXTTOOLONG), "513"},
        {"two 200-character texts", "=Y1&Y1", Expect::Err(TXERR_TEXTTOOLONG), "513"},
    };
    for (const Row& r : rows) {
        // An empty expected text is a marker and not a real expectation, so a formula that should
        // truly give an empty text cannot be put in this table. The kind is tested first, so the
        // text pointer is read for text rows only.
        if (r.expect.kind == Expect::kText && *r.expect.text == 0) {
            // The 255-character row: length only.
            FuncResult res = t.Eval(r.formula);
            EXPECT_EQ(res.error, 0) << r.name;
            // 200 characters of Y1 and 55 more just reach the limit of 255; the next row adds one
            // character and must fail with 513.
            EXPECT_EQ(res.text.size(), 255u) << r.name;
            continue;
        }
        // Reached by the rows without the marker, which are compared in full.
        t.Check(r.name, r.formula, r.expect);
    }
}

// "r c: elements row by row", numbers as %g, texts in quotes, rows split by
// " / ".
std::string Show(const TxMatrix* m) {
    // A formula that gives a single value has no matrix; the word makes the comparison fail with a
    // readable text instead of a crash.
    if (!m) return "none";
    // For example "2x2: 11 22 / 34 45", with the rows first in the size.
    std::string s = std::to_string(m->GetRows()) + "x" + std::to_string(m->GetCols()) + ":";
    for (uint16_t r = 0; r < m->GetRows(); ++r) {
        if (r) s += " /";
        for (uint16_t c = 0; c < m->GetCols(); ++c) {
            s += ' ';
            // The matrix getters take the row first, unlike the cell helpers of the fixture, which
            // take the column first.
            if (m->IsString(r, c)) {
                // The quotes keep a text "2" apart from the number 2.
                s += "'" + std::string(m->GetString(r, c).GetStr()) + "'";
            } else {
                char buf[32];
                // %g writes at most six significant digits, so the expected matrices must be made
                // of short numbers; a smaller difference would not be seen.
                std::snprintf(buf, sizeof buf, "%g", m->GetValue(r, c));
                s += buf;
            }
        }
    }
    return s;
}

TEST_F(TxFuncArithmeticTest, Matrices) {
    const struct {
        const char* name;
        const char* formula;
        const char* matrix;
    } rows[] = {
        {"2x3 plus 3x2", "=P1:R2+T1:U3", "2x2: 11 22 / 34 45"},
        {"3x2 times 2x3", "=T1:U3*P1:R2", "2x2: 10 40 / 120 200"},
        {"number minus range", "=10-P1:R2", "2x3: 9 8 7 / 6 5 4"},
        {"range minus number", "=P1:R2-10", "2x3: -9 -8 -7 / -6 -5 -4"},
        {"range divided", "=T1:U3/2", "3x2: 5 10 / 15 20 / 25 30"},
        {"number to the powers of a row", "=2^P1:R1", "1x3: 2 4 8"},
        {"reference times a range", "=A1*P1:R1", "1x3: 2 4 6"},
        {"texts and empty cells", "=V1:V3+1", "3x1: 2 / '#WERT!' / '#WERT!'"},
        {"matrix of a matrix", "=(P1:R2+1)*2", "2x3: 4 6 8 / 10 12 14"},
        {"range and text", "=V1:V3&\"!\"", "3x1: '#WERT!' / 'x!' / '!'"},
        {"text and range", "=\"<\"&W1:W2", "2x1: '<ab' / '<cd'"},
        {"two text ranges", "=W1:W2&W1:W2", "2x1: 'abab' / 'cdcd'"},
        {"numbers joined with texts", "=P1:R2&W1:W2", "2x1: '#WERT!' / '#WERT!'"},
    };
    for (const auto& r : rows) {
        FuncResult res = t.Eval(r.formula);
        // The error stays 0 even where elements are '#WERT!', because those live in the matrix and
        // do not stop the formula.
        EXPECT_EQ(res.error, 0) << r.name;
        EXPECT_EQ(Show(res.matrix.get()), r.matrix) << r.name;
    }
}

TEST_F(TxFuncArithmeticTest, MatrixLimitsAndResults) {
    // Where one value is wanted, the first element stands for the matrix. 65 x 65 is 4225
    // elements, well under 8191, and is still refused, so the element count is not the only limit.
    // Division by zero and overflow stop the whole formula, unlike the '#WERT!' elements: 1*1E308
    // fits, but 2*1E308 does not. In the last row 2+200 characters pass and the next 200 do not.
    const Row rows[] = {
        {"first element is the value", "=P1:R2*3", Expect::Num(3), ""},
        {"first element a text", "=W1:W2&\"x\"", Expect::Text("abx"), ""},
        {"65 x 65 range", "=A1:BM65+1", Expect::Err(TXERR_BADARG), "504"},
        {"200 x 50 range: over 8191 elements", "=A1:AX200+1", Expect::Err(TXERR_BADARG), "504"},
        {"range over two tables", "=A1:Tabelle2.B2+1", Expect::Err(TXERR_BADARG), "504"},
        {"element divided by zero", "=P1:R2/0", Expect::Err(TXERR_FLOATINGPOINT), "503 [#DIV/0! per element]"},
        {"element overflow", "=P1:R2*1E308", Expect::Err(TXERR_FLOATINGPOINT), "503 [#NUM! per element]"},
        {"element text too long", "=W1:W2&Y1&Y1", Expect::Err(TXERR_TEXTTOOLONG), "513"},
    };
    for (const Row& r : rows) t.Check(r.name, r.formula, r.expect);

    // 100 rows pass here although 65 x 65 does not, so a tall narrow range must not be refused for
    // its number of rows alone.
    FuncResult tall = t.Eval("=X1:X100+0");
    EXPECT_EQ(tall.error, 0);
    // Ends the test if there is no matrix, since the lines below read through the pointer.
    ASSERT_NE(tall.matrix, nullptr);
    EXPECT_EQ(tall.matrix->GetRows(), 100);
    EXPECT_EQ(tall.matrix->GetCols(), 1);
}

// Every matrix operation makes a temporary matrix; a run holds 150.
TEST_F(TxFuncArithmeticTest, TemporaryMatrixTable) {
    std::string many = "=A1:A2";
    // Each added "+1" is one more matrix operation; 149 still fit, and one more must fail.
    for (int i = 0; i < 149; ++i) many += "+1";
    FuncResult ok = t.Eval(many);
    EXPECT_EQ(ok.error, 0);
    // The first element is A1 = 2, raised by 1 in each of 149 steps.
    EXPECT_EQ(ok.number, 151);
    FuncResult full = t.Eval(many + "+1");
    // The longer formula still compiles, which shows that the error below arises while it runs.
    EXPECT_EQ(full.compileError, 0);
    EXPECT_EQ(full.error, TXERR_CODETOOLONG);
}

// A formula cell keeps the matrix its formula made; references to it read
// the first element.
TEST_F(TxFuncArithmeticTest, FormulaCellHoldsMatrix) {
    // Row index 10 is row 11, so this is A11. Its matrix starts with 1+10 = 11, and A11*2 in B11
    // is therefore 22.
    t.Set(0, 10, "=P1:R2+T1:U3");
    t.Set(1, 10, "=A11*2");
    ASSERT_NE(t.Formula(1, 10), nullptr);
    EXPECT_EQ(t.Formula(1, 10)->GetValue(), 22);
    EXPECT_EQ(t.Formula(1, 10)->GetErrCode(), 0);
}

TEST_F(TxFuncArithmeticTest, Intersection) {
    // The ! operator gives the cells both sides share: P1:R2 and Q1:R5 share Q1:R2, whose sum is
    // 2+3+5+6 = 16. Sides without a common cell, or a side that is no reference, give 524.
    const Row rows[] = {
        {"two ranges", "=SUMME(P1:R2!Q1:R5)", Expect::Num(16), ""},
        {"range and a cell", "=P1:R2!Q2", Expect::Num(5), ""},
        {"a cell and a range", "=Q2!P1:R2", Expect::Num(5), ""},
        {"disjoint", "=SUMME(P1:P2!R1:R2)", Expect::Err(TXERR_BADTABLE), "524 [#NULL!]"},
        {"a number", "=1!A1", Expect::Err(TXERR_BADTABLE), "524"},
    };
    for (const Row& r : rows) t.Check(r.name, r.formula, r.expect);
    // A1:C3 ! B2:D4 is B2:C3, a range: its first cell, with 526.
    t.Value(1, 1, 7);
    FuncResult r = t.Eval("=A1:C3!B2:D4");
    // The error and the value are both set here, so an error code does not mean that the number is
    // left at 0.
    EXPECT_EQ(r.error, TXERR_RANGERESULT);
    EXPECT_EQ(r.number, 7);
}

}  // namespace
