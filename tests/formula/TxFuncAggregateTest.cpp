// Aggregates over argument lists, ranges and matrices, and TEILERGEBNIS.
//
// Statistics values marked "formulajs" were computed with
// @formulajs/formulajs 4.6.1 (VAR.S, VAR.P, STDEV.S, STDEV.P, AVERAGE,
// PRODUCT, SUMSQ); the others by hand. The column "differs" names where
// this program answers otherwise on purpose (the usual answer in brackets).
#include <gtest/gtest.h>

#include "FuncTestDocument.h"

namespace {

// Evaluates German-named aggregate functions against one small sheet that the constructor fills
// before each test. Each test holds a table of formulas with the expected number or error and
// hands it to CheckRows. The columns of the sheet are kinds of input: gaps and texts, errors,
// plain numbers, a filtered list with its own subtotal, and formula results. A changed cell
// therefore moves the expected values of several tests at once.
class TxFuncAggregateTest : public ::testing::Test {
protected:
    // Cells are addressed by column first and row second, both from 0, so (1, 2) is B3. Formulas
    // and typed input use German notation: a comma is the decimal sign and a semicolon separates
    // arguments.
    TxFuncAggregateTest() {
        // A1:A6  1, 2, abc, (empty), 4, a note
        t.Value(0, 0, 1);
        t.Value(0, 1, 2);
        // A text inside a range is skipped: SUMME(A1:A6) is 1+2+4 = 7. The same kind of value
        // written as a constant in the formula is an error instead.
        t.Text(0, 2, "abc");
        t.Value(0, 4, 4);
        // The cell in A6 has a note but no content, so ANZAHL2 must give 0 for it although
        // something is stored there.
        t.Note(0, 5);
        // B1:B3  10, an error cell (503), 30
        t.Value(1, 0, 10);
        // One error cell makes SUMME over B1:B3 fail with 503, while ANZAHL leaves it out and
        // ANZAHL2 counts it.
        t.Set(1, 1, "=1/0");
        t.Value(1, 2, 30);
        // C1:C3 empty. G1:G3  1, 2, 3
        for (int i = 0; i < 3; ++i) t.Value(6, uint16_t(i), i + 1);
        // H1:H6  1, a, 2, b, 3, 4
        const char* h[] = {"1", "a", "2", "b", "3", "4"};
        // Mixing texts with numbers lets H1:H6+0 give a matrix of six elements of which four are
        // numbers, which is where ANZAHL (4) and ANZAHL2 (6) part.
        for (uint16_t i = 0; i < 6; ++i) t.Set(7, i, h[i]);
        // I1:I4  1,5; 2; -3,25; 10
        const double v[] = {1.5, 2, -3.25, 10};
        for (uint16_t i = 0; i < 4; ++i) t.Value(8, i, v[i]);
        // J1:J5  1, 2, 3 (row filtered), a subtotal of J1:J3, 10
        t.Value(9, 0, 1);
        t.Value(9, 1, 2);
        t.Value(9, 2, 3);
        // J4 lies inside J1:J5, so an outer TEILERGEBNIS over that range would count J1 and J2
        // twice if it did not leave this cell out.
        t.Set(9, 3, "=TEILERGEBNIS(9;J1:J3)");
        t.Value(9, 4, 10);
        // Index 2 is row 3, and the filter belongs to the row and not to column J. A3, I3 and K3
        // are filtered too, yet the plain functions still use them: PRODUKT(I1:I4) is
        // 1.5*2*-3.25*10 = -97.5.
        t.doc.Table(0).SetRowFiltered(2, false);
        // K1:K3 a formula with a number, one with a text result, one with a
        // logical value
        t.Set(10, 0, "=2*3");
        t.Set(10, 1, "=\"t\"");
        // A logical result counts as the number 1, so SUMME(K1:K3) is 6+1 = 7 with the text of K2
        // skipped.
        t.Set(10, 2, "=1<2");
    }

    // googletest builds a new fixture object for each test, so cells set in one test are not seen
    // by the next.
    FuncTestDocument t;
};

TEST_F(TxFuncAggregateTest, SumProductAverage) {
    // The fourth column is the tolerance; 0 is used where the result is exact in binary. A text
    // constant fails with 504 while a reference to a text adds nothing. Matrix arguments are
    // worked out first: A1:A2*2 is {2, 4}, sum 6, and in A1:A3+1 only 2 and 3 are numbers, sum 5.
    // 1E308+1E308 passes the largest double of about 1.8E308 and gives 503. With no values a sum
    // is 0 and a product is 1, but an average would divide by a count of 0 and gives 503.
    const FuncRow rows[] = {
        {"list", "=SUMME(1;2;3)", Expect::Num(6), 0, ""},
        {"no arguments", "=SUMME()", Expect::Num(0), 0, ""},
        {"range: numbers only", "=SUMME(A1:A6)", Expect::Num(7), 0, ""},
        {"reference to a text", "=SUMME(A3)", Expect::Num(0), 0, ""},
        {"reference to an empty cell", "=SUMME(C1)", Expect::Num(0), 0, ""},
        {"text constant", "=SUMME(\"2\")", Expect::Err(TXERR_BADARG), 0, "504 [2]"},
        {"empty range", "=SUMME(C1:C3)", Expect::Num(0), 0, ""},
        {"range with an error cell", "=SUMME(B1:B3)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
        {"reference to an error cell", "=SUMME(B2)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
        {"formula results", "=SUMME(K1:K2)", Expect::Num(6), 0, ""},
        {"mixed arguments", "=SUMME(A1:A2;A5;10)", Expect::Num(17), 0, ""},
        {"logical value as an argument", "=SUMME(WAHR();1)", Expect::Num(2), 0, ""},
        {"logical value of a cell", "=SUMME(K3)", Expect::Num(1), 0, "a number [0]"},
        {"logical value in a range", "=SUMME(K1:K3)", Expect::Num(7), 0, "a number [6]"},
        {"matrix", "=SUMME(A1:A2*2)", Expect::Num(6), 0, ""},
        {"matrix: text elements skipped", "=SUMME(A1:A3+1)", Expect::Num(5), 0, ""},
        {"overflow", "=SUMME(1E308;1E308)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [#NUM!]"},
        {"sum of squares", "=QUADRATESUMME(I1:I4)", Expect::Num(116.8125), 0, "formulajs"},
        {"product", "=PRODUKT(I1:I4)", Expect::Num(-97.5), 0, "formulajs"},
        {"product of a range", "=PRODUKT(A1:A6)", Expect::Num(8), 0, ""},
        {"product of nothing", "=PRODUKT(C1:C3)", Expect::Num(1), 0, "1 [0]"},
        {"average", "=MITTELWERT(I1:I4)", Expect::Num(2.5625), 0, "formulajs"},
        {"average of a range", "=MITTELWERT(A1:A6)", Expect::Num(7.0 / 3), 1e-15, ""},
        {"average of a matrix", "=MITTELWERT(G1:G3*1)", Expect::Num(2), 0, ""},
        {"average of nothing", "=MITTELWERT(C1:C3)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [#DIV/0!]"},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncAggregateTest, MinMax) {
    // With no number at all the result is 502, so the functions must know whether they have met a
    // value and cannot tell it from the size of the result: 1.7E307 and -1.7E307 have to come back
    // as themselves. MAX(-5) fails if the search starts from 0. The comma in 1,7E307 is a decimal
    // sign, so that call has one argument. Text elements of H1:H6+0 are skipped, but a text
    // constant gives 504.
    const FuncRow rows[] = {
        {"min of a range", "=MIN(A1:A6)", Expect::Num(1), 0, ""},
        {"max of a range", "=MAX(A1:A6)", Expect::Num(4), 0, ""},
        {"min of empty cells", "=MIN(C1:C3)", Expect::Err(TXERR_BADVALUE), 0, "502 [0]"},
        {"max of nothing", "=MAX()", Expect::Err(TXERR_BADVALUE), 0, "502 [0]"},
        {"max of -5", "=MAX(-5)", Expect::Num(-5), 0, ""},
        {"min at the old bound", "=MIN(1,7E307)", Expect::Num(1.7e307), 0, ""},
        {"max at the old bound", "=MAX(-1,7E307)", Expect::Num(-1.7e307), 0, ""},
        {"min of a list", "=MIN(3;-2;A5)", Expect::Num(-2), 0, ""},
        {"min of a matrix", "=MIN(H1:H6+0)", Expect::Num(1), 0, ""},
        {"max with a text", "=MAX(1;\"x\")", Expect::Err(TXERR_BADARG), 0, "504"},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncAggregateTest, VarianceAndDeviation) {
    // For 1;2;3;4 the mean is 2.5 and the squared deviations add up to 5, so the sample variance
    // is 5/3 and the population variance 5/4. The large offset needs a method working with
    // differences: squares near 1E18 no longer fit the 53 bits of a double, and subtracting such
    // sums would lose the result 1. In A1:A6 the values 1, 2, 4 give 14/3 over 3. A single value
    // leaves a sample divisor of 0, hence 503, while the population form gives 0.
    const FuncRow rows[] = {
        {"sample variance", "=VARIANZ(1;2;3;4)", Expect::Num(1.6666666666666667), 1e-15, "formulajs"},
        {"population variance", "=VARIANZEN(1;2;3;4)", Expect::Num(1.25), 1e-15, "formulajs"},
        {"sample deviation", "=STABW(1;2;3;4)", Expect::Num(1.2909944487358056), 1e-15, "formulajs"},
        {"population deviation", "=STABWN(1;2;3;4)", Expect::Num(1.1180339887498949), 1e-15, "formulajs"},
        {"large offset", "=VARIANZ(1000000001;1000000002;1000000003)", Expect::Num(1), 1e-9, "formulajs"},
        {"eight values", "=VARIANZ(2;4;4;4;5;5;7;9)", Expect::Num(4.5714285714285712), 1e-14, "formulajs"},
        {"eight values, population", "=STABWN(2;4;4;4;5;5;7;9)", Expect::Num(2), 1e-15, "formulajs"},
        {"range", "=STABW(I1:I4)", Expect::Num(5.4938412487681756), 1e-14, "formulajs"},
        {"range, population", "=VARIANZEN(I1:I4)", Expect::Num(22.63671875), 1e-13, "formulajs"},
        {"range with texts and gaps", "=VARIANZEN(A1:A6)", Expect::Num(14.0 / 9), 1e-15, ""},
        {"one value, sample", "=VARIANZ(5)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [#DIV/0!]"},
        {"one value, population", "=VARIANZEN(5)", Expect::Num(0), 0, ""},
        {"no value, population", "=STABWN(C1:C3)", Expect::Err(TXERR_FLOATINGPOINT), 0, "503 [#DIV/0!]"},
    };
    t.CheckRows(rows);
}

TEST_F(TxFuncAggregateTest, Counts) {
    // ANZAHL reads a text constant as a number where it can, so "2" counts and "x" is passed over
    // without an error, but a text cell is not counted. ANZAHL2 asks only whether there is
    // content: A1:A6 gives 4 for 1, 2, abc and 4, leaving out the empty cell and the note. Its
    // count of a matrix includes the elements that are not numbers.
    const FuncRow rows[] = {
        {"numbers of a range", "=ANZAHL(A1:A6)", Expect::Num(3), 0, ""},
        {"error cell not counted", "=ANZAHL(B1:B3)", Expect::Num(2), 0, ""},
        {"texts that read as numbers", "=ANZAHL(1;\"2\";\"x\")", Expect::Num(2), 0, "text \"2\" counts [1]"},
        {"reference to a text", "=ANZAHL(A3)", Expect::Num(0), 0, ""},
        {"reference to a number", "=ANZAHL(A1)", Expect::Num(1), 0, ""},
        {"formula results", "=ANZAHL(K1:K2)", Expect::Num(1), 0, ""},
        {"logical value in a range", "=ANZAHL(K1:K3)", Expect::Num(2), 0, "a number [1]"},
        {"matrix: numbers", "=ANZAHL(H1:H6+0)", Expect::Num(4), 0, ""},
        {"non-empty of a range", "=ANZAHL2(A1:A6)", Expect::Num(4), 0, ""},
        {"non-empty: a note", "=ANZAHL2(A6)", Expect::Num(0), 0, ""},
        {"non-empty: a text cell", "=ANZAHL2(A3)", Expect::Num(1), 0, ""},
        {"non-empty: an empty cell", "=ANZAHL2(C1)", Expect::Num(0), 0, ""},
        {"non-empty: constants", "=ANZAHL2(1;\"x\")", Expect::Num(2), 0, ""},
        {"non-empty: error cells count", "=ANZAHL2(B1:B3)", Expect::Num(3), 0, ""},
        {"non-empty: matrix elements", "=ANZAHL2(H1:H6+0)", Expect::Num(6), 0, ""},
        {"non-empty: empty range", "=ANZAHL2(C1:C3)", Expect::Num(0), 0, ""},
    };
    t.CheckRows(rows);
}

// J3 is hidden by a filter, J4 is a subtotal itself: TEILERGEBNIS leaves out
// both, the plain functions do not.
TEST_F(TxFuncAggregateTest, SubTotal) {
    // ASSERT ends the test here when J4 holds no formula; the next line would otherwise go through
    // a null pointer.
    ASSERT_NE(t.Formula(9, 3), nullptr);
    // Checked apart from the rows below, so that a missing mark on the cell can be told from a
    // wrong sum.
    EXPECT_TRUE(t.Formula(9, 3)->GetSubTotal());
    // Of J1:J5 the values 1, 2 and 10 remain, so the sum is 13 and the product 20, while SUMME
    // gives 1+2+3+3+10 = 19. The function number is cut to a whole number, 9,9 being 9, and must
    // lie in 1 to 11. The last row adds both forms in one formula, 13+19 = 32; if the leaving out
    // went on after TEILERGEBNIS, SUMME would also give 13 and the total would be 26.
    const FuncRow rows[] = {
        {"the nested subtotal itself", "=J4", Expect::Num(3), 0, ""},
        {"sum", "=TEILERGEBNIS(9;J1:J5)", Expect::Num(13), 0, ""},
        {"plain sum counts everything", "=SUMME(J1:J5)", Expect::Num(19), 0, ""},
        {"average", "=TEILERGEBNIS(1;J1:J5)", Expect::Num(13.0 / 3), 1e-15, ""},
        {"count of numbers", "=TEILERGEBNIS(2;J1:J5)", Expect::Num(3), 0, ""},
        {"count of non-empty", "=TEILERGEBNIS(3;J1:J5)", Expect::Num(3), 0, ""},
        {"maximum", "=TEILERGEBNIS(4;J1:J5)", Expect::Num(10), 0, ""},
        {"minimum", "=TEILERGEBNIS(5;J1:J3)", Expect::Num(1), 0, ""},
        {"product", "=TEILERGEBNIS(6;J1:J5)", Expect::Num(20), 0, ""},
        {"sample deviation", "=TEILERGEBNIS(7;J1:J2)", Expect::Num(0.70710678118654757), 1e-15, ""},
        {"population deviation", "=TEILERGEBNIS(8;J1:J2)", Expect::Num(0.5), 1e-15, ""},
        {"sample variance", "=TEILERGEBNIS(10;J1:J2)", Expect::Num(0.5), 1e-15, ""},
        {"population variance", "=TEILERGEBNIS(11;J1:J2)", Expect::Num(0.25), 1e-15, ""},
        {"function number rounded down", "=TEILERGEBNIS(9,9;J1:J2)", Expect::Num(3), 0, ""},
        {"a number", "=TEILERGEBNIS(9;5)", Expect::Num(5), 0, ""},
        {"a reference to a number", "=TEILERGEBNIS(9;J2)", Expect::Num(2), 0, ""},
        {"a reference to an empty cell", "=TEILERGEBNIS(9;C1)", Expect::Num(0), 0, ""},
        {"a text", "=TEILERGEBNIS(9;\"x\")", Expect::Err(TXERR_BADARG), 0, "504"},
        {"function 0", "=TEILERGEBNIS(0;J1:J5)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"function 12", "=TEILERGEBNIS(12;J1:J5)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"the flag ends with the function", "=TEILERGEBNIS(9;J1:J5)+SUMME(J1:J5)", Expect::Num(32), 0, ""},
    };
    t.CheckRows(rows);
}

}  // namespace
