// MDET, MINV, MMULT, MTRANS, EINHEITSMATRIX and MATRIXELEMENT.
//
// Values marked "numpy" were computed with numpy 1.24 (numpy.linalg.det,
// numpy.linalg.inv, the @ product; scipy.linalg.hilbert for the Hilbert
// matrices); matrix results are compared element by element. The others by
// hand. The column "differs" names where this program answers otherwise on
// purpose (the usual answer in brackets).
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"
#include "core/TxFormulaCell.h"

namespace {

// Checks the matrix functions on small matrices that the fixture writes into one sheet: regular,
// singular, badly conditioned, non-square and text-bearing ones. Scalar results and error codes go
// through tables to the document's CheckRows, while whole matrices go through CheckMatrix, which
// compares shape and elements. Further tests read the matrix kept by a formula cell and count the
// temporary matrices of one run. The formulas name fixed ranges, so moving a block in the
// constructor means changing the formulas that read it.
class TxFuncMatrixFunctionsTest : public ::testing::Test {
protected:
    // The blocks must not overlap, because a later write would change a matrix that the expected
    // values rely on. Column and row count from 0, so (15, 29) is P30.
    TxFuncMatrixFunctionsTest() {
        Block(0, 0, 2, {1, 2, 3, 4});                                                                  // A1:B2
        Block(3, 0, 2, {0, 1, 1, 0});                                                                  // D1:E2
        // The second row is twice the first, so the determinant 1 * 4 - 2 * 2 is exactly 0.
        Block(6, 0, 2, {1, 2, 2, 4});                                                                  // G1:H2 singular
        Block(0, 3, 3, {2, -1, 0, -1, 2, -1, 0, -1, 2});                                               // A4:C6
        Block(0, 7, 2, {4, 7, 2, 6});                                                                  // A8:B9
        Block(0, 10, 5, {2, 3, 1, 5, 7, 4, 1, 6, 2, 3, 8, 5, 2, 9, 1, 3, 7, 4, 1, 6, 5, 2, 8, 3, 4});  // A11:E15
        // The entries are 1E-6 times those of A1:B2, so the determinant is 1E-12 times -2. A fixed
        // lower limit for pivots would take this regular matrix for singular; the size of a pivot
        // has to be judged against the matrix.
        Block(6, 3, 2, {1e-6, 2e-6, 3e-6, 4e-6});   // G4:H5 well-conditioned, small
        // The determinant is what is left of 1 + 1E-10 after storing it as a double, minus 1:
        // 1.00000008274E-10 rather than 1E-10. The expected values use that stored number.
        Block(6, 6, 2, {1, 1, 1, 1 + 1e-10});       // G7:H8 nearly singular
        Block(9, 0, 2, {1e-8, 0, 0, 1e-8});         // J1:K2
        Block(15, 0, 3, {1, 2, 3, 4, 5, 6});        // P1:R2 2 x 3
        Block(19, 0, 2, {10, 20, 30, 40, 50, 60});  // T1:U3 3 x 2
        t.Value(12, 0, 1);                          // M1:O1  1, x, 3
        t.Text(13, 0, "x");
        t.Value(14, 0, 3);
        Block(16, 3, 2, {1, 0, 3, 4});  // Q4:R5 with a text at R4
        // Must come after the Block above, which puts a 0 into R4. In the other order the number
        // would replace the text, and MDET and MINV would find a regular matrix with determinant 4
        // instead of reporting 519.
        t.Text(17, 3, "a");
        Hilbert(0, 19, 8);               // A20:H27
        // The upper left 4 x 4 corner, J20:M23, is itself the Hilbert matrix of order 4; the tests
        // use it under that name.
        Hilbert(9, 19, 6);               // J20:O25
        // The middle row is the mean of the other two. Elimination in doubles can leave a tiny
        // last pivot instead of 0, and MINV must still report the matrix as singular.
        Block(15, 29, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});  // P30:R32 singular, rounding left in its last pivot
        // Z1 to Z5 are the kinds of cell MATRIXELEMENT must tell apart: a matrix result, a plain
        // value, a formula without a matrix, an error, and a matrix with a text in it.
        t.Set(25, 0, "=MINV(A8:B9)");    // Z1
        t.Value(25, 1, 5);               // Z2
        t.Set(25, 2, "=1+1");            // Z3
        t.Set(25, 3, "=1/0");            // Z4
        t.Set(25, 4, "=MTRANS(M1:O1)");  // Z5
    }

    // A block of width columns from (col, row), row by row.
    void Block(uint16_t col, uint16_t row, uint16_t width, const std::vector<double>& v) {
        // The element i lands at column i % width and row i / width: with width 3 at P1, element 4
        // goes to Q2. The casts bring the size_t sums back to the 16-bit cell indices.
        for (size_t i = 0; i < v.size(); ++i) t.Value(uint16_t(col + i % width), uint16_t(row + i / width), v[i]);
    }
    // Element (i, j) is 1 / (i + j + 1) with i and j from 0, so the corner is 1 and (1, 2) is 1/4.
    // The divisions by 3, 5 and so on are rounded, which is why even the exact fractions need a
    // tolerance.
    void Hilbert(uint16_t col, uint16_t row, uint16_t n) {
        for (uint16_t i = 0; i < n; ++i)
            for (uint16_t j = 0; j < n; ++j) t.Value(uint16_t(col + j), uint16_t(row + i), 1.0 / (i + j + 1));
    }

    FuncTestDocument t;
};

using Row = FuncRow;

TEST_F(TxFuncMatrixFunctionsTest, Determinant) {
    // The exchange matrix has a 0 in its first pivot place, so rows must be swapped and the sign
    // turned, giving -1. A single cell counts as a 1 x 1 matrix, but the number 5 is refused. The
    // range A1:BM65 contains texts and an error cell as well, yet 504 is expected, so the size has
    // to be refused before the contents are judged. The square of Hilbert 4 has the square of its
    // determinant.
    const Row rows[] = {
        {"2 x 2", "=MDET(A1:B2)", Expect::Num(-2), 1e-15, "numpy"},
        {"one exchange", "=MDET(D1:E2)", Expect::Num(-1), 0, ""},
        {"singular", "=MDET(G1:H2)", Expect::Num(0), 0, ""},
        {"3 x 3", "=MDET(A4:C6)", Expect::Num(4), 1e-14, "numpy"},
        {"5 x 5", "=MDET(A11:E15)", Expect::Num(1569), 1e-11, "numpy"},
        {"a single cell", "=MDET(Z2)", Expect::Num(5), 0, ""},
        {"of a matrix", "=MDET(A1:B2*2)", Expect::Num(-8), 1e-14, ""},
        {"entries of 1E-6", "=MDET(G4:H5)", Expect::Num(-2e-12), 1e-26, "numpy; mended [0: absolute pivot limit]"},
        {"diagonal of 1E-8", "=MDET(J1:K2)", Expect::Num(1e-16), 1e-30, "numpy; mended [0]"},
        {"nearly singular: regular", "=MDET(G7:H8)", Expect::Num(1.000000082740371e-10), 1e-22, "hand"},
        {"Hilbert 6", "=MDET(J20:O25)", Expect::Num(5.367299886816827e-18), 1e-26, "numpy"},
        {"Hilbert 8: condition 1.5E10", "=MDET(A20:H27)", Expect::Num(2.737050113791513e-33), 3e-38, "exact fractions"},
        {"square of Hilbert 4: condition 2.4E8", "=MDET(MMULT(J20:M23;J20:M23))", Expect::Num(2.7338610341255842e-14),
         3e-20, "exact fractions"},
        {"not square", "=MDET(P1:R2)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"a text", "=MDET(Q4:R5)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"65 x 65", "=MDET(A1:BM65)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"a number", "=MDET(5)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"two arguments", "=MDET(A1:B2;A1:B2)", Expect::Err(TXERR_BADARG), 0, "504"},
    };
    t.CheckRows(rows);
}

// CheckMatrix reads elements by index without a bounds check, so the list must hold rows * cols
// numbers. The text in differs is not read by the code.
struct MatrixRow {
    const char* name;
    const char* formula;
    uint16_t rows, cols;
    std::vector<double> elements;  // row by row
    double tolerance;              // relative to the largest element
    const char* differs;
};

// The ASSERTs on the pointer and the shape guard the element access below. They leave this
// function only, so the caller's loop goes on with its next row.
void CheckMatrix(FuncTestDocument& t, const MatrixRow& r) {
    FuncResult res = t.Eval(r.formula);
    EXPECT_EQ(res.error, 0) << r.name;
    ASSERT_NE(res.matrix, nullptr) << r.name;
    ASSERT_EQ(res.matrix->GetRows(), r.rows) << r.name;
    ASSERT_EQ(res.matrix->GetCols(), r.cols) << r.name;
    double scale = 0;
    // One tolerance serves the whole matrix, zeros included: for the diagonal of 1E8 with 1E-15 it
    // is 1E-7 for each element. A tolerance of 0 asks for equality.
    for (double e : r.elements) scale = std::max(scale, std::fabs(e));
    for (uint16_t i = 0; i < r.rows; ++i)
        for (uint16_t j = 0; j < r.cols; ++j) {
            // A text in a numeric result is a failure by itself, whatever number GetValue gives
            // for that place.
            EXPECT_FALSE(res.matrix->IsString(i, j)) << r.name;
            EXPECT_NEAR(res.matrix->GetValue(i, j), r.elements[i * r.cols + j], r.tolerance * scale)
                << r.name << " (" << i << ", " << j << ")";
        }
}

TEST_F(TxFuncMatrixFunctionsTest, InverseProductUnit) {
    // The argument 3,7 is one number with a decimal comma, cut to 3. The products can be followed
    // by hand: the first element of 2x3 by 3x2 is 1*10 + 2*30 + 3*50 = 220. Swapping the factors
    // changes the shape to 3 x 3.
    const MatrixRow rows[] = {
        {"inverse 2 x 2", "=MINV(A8:B9)", 2, 2, {0.6, -0.7, -0.2, 0.4}, 1e-15, "numpy"},
        {"inverse 3 x 3", "=MINV(A4:C6)", 3, 3, {0.75, 0.5, 0.25, 0.5, 1, 0.5, 0.25, 0.5, 0.75}, 1e-15, "numpy"},
        {"inverse 5 x 5",
         "=MINV(A11:E15)",
         5,
         5,
         {-0.06118546845124289, 1.676864244741873,   0.09114085404716377,  0.0994263862332696,   -1.3224984066284253,
          -0.07648183556405351, -0.6539196940726574, 0.03059273422562142,  0.124282982791587,    0.43021032504780093,
          -0.04397705544933076, -0.8260038240917777, -0.04907584448693434, -0.05353728489483749, 0.7890376035691521,
          0.09177820267686428,  -1.0152963671128101, 0.02995538559592099,  -0.1491395793499044,  0.8170809432759717,
          0.13384321223709367,  0.6443594646271507,  -0.05353728489483749, 0.03250478011472276,  -0.5028680688336518},
         1e-14,
         "numpy"},
        {"inverse of an exchange", "=MINV(D1:E2)", 2, 2, {0, 1, 1, 0}, 0, ""},
        {"inverse, entries of 1E-6", "=MINV(G4:H5)", 2, 2, {-2e6, 1e6, 1.5e6, -0.5e6}, 1e-14, "numpy; mended [519]"},
        {"inverse, diagonal of 1E-8", "=MINV(J1:K2)", 2, 2, {1e8, 0, 0, 1e8}, 1e-15, "mended [519]"},
        {"inverse of Hilbert 6 (first row)",
         "=MINV(J20:O25)",
         1,
         6,
         {36, -630, 3360, -7560, 7560, -2772},
         1e-8,
         "exact"},
        {"product 2x3 by 3x2", "=MMULT(P1:R2;T1:U3)", 2, 2, {220, 280, 490, 640}, 0, "numpy"},
        {"product 3x2 by 2x3", "=MMULT(T1:U3;P1:R2)", 3, 3, {90, 120, 150, 190, 260, 330, 290, 400, 510}, 0, "numpy"},
        {"product with the inverse",
         "=MMULT(A11:E15;MINV(A11:E15))",
         5,
         5,
         {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1},
         1e-14,
         ""},
        {"unit matrix of 3,7", "=EINHEITSMATRIX(3,7)", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, ""},
        {"transpose of 2 x 3", "=MTRANS(P1:R2)", 3, 2, {1, 4, 2, 5, 3, 6}, 0, ""},
    };
    for (const MatrixRow& r : rows) {
        // The row is picked out by its name, so renaming it sends it to CheckMatrix, which then
        // fails because the result has 6 rows and the table says 1.
        if (std::string(r.name) == "inverse of Hilbert 6 (first row)") {
            // Row 0 of the 6 x 6 inverse: the exact integers of the
            // Hilbert inverse.
            FuncResult res = t.Eval(r.formula);
            EXPECT_EQ(res.error, 0) << r.name;
            // Here the ASSERT stands in the test body, so a null matrix ends the test and leaves
            // the remaining rows unchecked.
            ASSERT_NE(res.matrix, nullptr) << r.name;
            // The scale is written out: 7560 is the largest absolute value in this row, so the
            // limit is 1E-8 * 7560 = 7.56E-5.
            for (uint16_t j = 0; j < 6; ++j)
                EXPECT_NEAR(res.matrix->GetValue(0, j), r.elements[j], r.tolerance * 7560) << r.name << j;
            continue;
        }
        CheckMatrix(t, r);
    }
}

TEST_F(TxFuncMatrixFunctionsTest, Errors) {
    // A wrong shape gives 504, a text or a singular matrix 519. M1:O1 fits T1:U3 in shape, so its
    // 519 comes from the text alone. INDEX counts from 1, unlike MATRIXELEMENT. The inverse of a
    // square is the square of the inverse, so 91856 is the sum of squares of the first row of the
    // Hilbert 4 inverse: 16^2 + 120^2 + 240^2 + 140^2. Order 64 is the largest unit matrix
    // accepted, 65 is refused.
    const Row rows[] = {
        {"inverse of a singular matrix", "=MINV(G1:H2)", Expect::Err(TXERR_NORESULT), 0, "519 [#NUM!]"},
        {"inverse, nearly singular: regular", "=INDEX(MINV(G7:H8);2;2)", Expect::Num(9999999172.59636), 1e-3, "hand"},
        {"inverse of the square of Hilbert 4", "=INDEX(MINV(MMULT(J20:M23;J20:M23));1;1)", Expect::Num(91856), 0.5,
         "exact fractions"},
        {"inverse of a singular 3 x 3", "=MINV(P30:R32)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"inverse not square", "=MINV(P1:R2)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"inverse of a text", "=MINV(Q4:R5)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"product of mismatched shapes", "=MMULT(P1:R2;P1:R2)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"product with a text", "=MMULT(M1:O1;T1:U3)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"product with a number", "=MMULT(5;A1:B2)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"product, one argument", "=MMULT(A1:B2)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"product of 200 x 50 ranges", "=MMULT(A1:AX200;A1:AX200)", Expect::Err(TXERR_BADARG), 0,
         "504: over 8191 elements"},
        {"unit matrix of 65", "=EINHEITSMATRIX(65)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"unit matrix of -1", "=EINHEITSMATRIX(-1)", Expect::Err(TXERR_BADVALUE), 0, "502"},
        {"unit matrix of 64", "=SUMME(EINHEITSMATRIX(64))", Expect::Num(64), 0, ""},
        {"unit matrix of 0: empty", "=ANZAHL2(EINHEITSMATRIX(0))", Expect::Num(0), 0, ""},
        {"transpose of a number", "=MTRANS(5)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"first element of the inverse", "=MINV(A8:B9)", Expect::Num(0.6), 1e-15, ""},
        {"first element of a product", "=MMULT(P1:R2;T1:U3)", Expect::Num(220), 0, ""},
    };
    t.CheckRows(rows);
}

// Texts keep their places in the transpose.
TEST_F(TxFuncMatrixFunctionsTest, TransposeKeepsTexts) {
    FuncResult r = t.Eval("=MTRANS(M1:O1)");
    EXPECT_EQ(r.error, 0);
    ASSERT_NE(r.matrix, nullptr);
    // The shape is settled before elements are read: one row of three must become three rows of
    // one.
    ASSERT_EQ(r.matrix->GetRows(), 3);
    ASSERT_EQ(r.matrix->GetCols(), 1);
    EXPECT_EQ(r.matrix->GetValue(0, 0), 1);
    EXPECT_TRUE(r.matrix->IsString(1, 0));
    EXPECT_STREQ(r.matrix->GetString(1, 0).GetStr(), "x");
    EXPECT_EQ(r.matrix->GetValue(2, 0), 3);
}

// The cell of a matrix function keeps its result matrix: the work matrices
// of the decomposition are gone, the result is not.
TEST_F(TxFuncMatrixFunctionsTest, CellKeepsResult) {
    TxFormulaCell* z1 = t.Formula(25, 0);
    ASSERT_NE(z1, nullptr);
    EXPECT_EQ(z1->GetErrCode(), 0);
    EXPECT_NEAR(z1->GetValue(), 0.6, 1e-15);
    // Starts as null so that the ASSERT notices if GetMatrix does not set it.
    TxMatrix* m = nullptr;
    z1->GetMatrix(m);
    ASSERT_NE(m, nullptr);
    // The last element is looked at because the cell's own value, checked above, is just the first
    // one.
    EXPECT_NEAR(m->GetValue(1, 1), 0.4, 1e-15);
}

// A run holds 150 temporary matrices. The copy MDET makes of its range is
// gone when MDET is done, so it does not count against the operators'
// matrices: the range and the 148 sums make 149, the last sum the 150th.
TEST_F(TxFuncMatrixFunctionsTest, ArgumentCopiesLeaveTheTable) {
    std::string formula = "=A1:A2";
    for (int i = 0; i < 148; ++i) formula += "+1";
    FuncResult r = t.Eval(formula + "+MDET(A1:B2)");
    EXPECT_EQ(r.compileError, 0);
    EXPECT_EQ(r.error, 0);
    // The first element of the range is 1, and MDET adds -2, which makes 147. Comparing exactly is
    // sound although the determinant may be off by 1E-15: doubles near 147 lie 2.8E-14 apart, so
    // the sum rounds that away.
    EXPECT_EQ(r.number, 1 + 148 - 2);
    // One more sum fills the 150th place, so the sum that adds MDET would be the 151st.
    FuncResult full = t.Eval(formula + "+1+MDET(A1:B2)");
    EXPECT_EQ(full.error, TXERR_CODETOOLONG);
}

TEST_F(TxFuncMatrixFunctionsTest, MatrixElement) {
    // Offsets are row before column, counted from 0 and cut to integers: (1;0) is A2, and 1,9
    // counts as 1. A plain value cell gives 504, a formula cell without a matrix 519, and a
    // formula cell in error passes on its own code.
    const Row rows[] = {
        {"range, first cell", "=MATRIXELEMENT(A1:B2;0;0)", Expect::Num(1), 0, ""},
        {"range, row 1 column 0", "=MATRIXELEMENT(A1:B2;1;0)", Expect::Num(3), 0, ""},
        {"range, offsets rounded down", "=MATRIXELEMENT(A1:B2;1,9;1,9)", Expect::Num(4), 0, ""},
        {"range, a text cell", "=MATRIXELEMENT(M1:O1;0;1)", Expect::Text("x"), 0, ""},
        {"range, beyond", "=MATRIXELEMENT(A1:B2;2;0)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"range, negative", "=MATRIXELEMENT(A1:B2;0;-1)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"origin cell's matrix", "=MATRIXELEMENT(Z1;1;1)", Expect::Num(0.4), 1e-15, ""},
        {"origin cell's matrix, beyond", "=MATRIXELEMENT(Z1;2;0)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"origin with a text element", "=MATRIXELEMENT(Z5;1;0)", Expect::Text("x"), 0, ""},
        {"not a formula cell", "=MATRIXELEMENT(Z2;0;0)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"a formula without a matrix", "=MATRIXELEMENT(Z3;0;0)", Expect::Err(TXERR_NORESULT), 0, "519"},
        {"a formula with an error", "=MATRIXELEMENT(Z4;0;0)", Expect::Err(TXERR_FLOATINGPOINT), 0, ""},
        {"a number", "=MATRIXELEMENT(5;0;0)", Expect::Err(TXERR_BADARG), 0, "504"},
        {"two arguments", "=MATRIXELEMENT(A1:B2;0)", Expect::Err(TXERR_BADARG), 0, "504"},
    };
    t.CheckRows(rows);
}

}  // namespace
