// The matrix functions: MDET, MINV, MMULT, MTRANS, EINHEITSMATRIX and
// MATRIXELEMENT, the formula of the member cells of a matrix formula.
//
// Determinant and inverse rest on one LUP decomposition A = L U P (L lower
// triangular with unit diagonal, U upper triangular, P a permutation of the
// columns), made by Gaussian elimination row by row with partial pivoting:
// each row takes as its pivot the element of largest magnitude among its
// remaining columns. A pivot counts as zero, and the matrix as singular,
// when it is no larger than the rounding of the elimination: the order times
// the precision of a double times the largest magnitude of the argument. The
// test follows the scale of the data: a matrix whose entries are all small
// is not singular for that alone, a row that is a combination of the rows
// above it leaves only rounding and is found, and a regular matrix of a
// large condition (the square of the 4 x 4 Hilbert matrix, 2.4E+8) keeps
// its pivots. Singular: MDET answers 0, MINV error 519.
//
// Matrices of up to 64 x 64 are taken; the work matrices of the
// decomposition are local blocks of the handler, not temporary matrices of
// the run, so they never take a slot of the table nor free the result.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "core/TxCell.h"
#include "core/TxErrorCode.h"
#include "core/TxFormulaCell.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxMatrix.h"
#include "formula/TxMatrixArg.h"

namespace {

void Determinant(TxFormulaInterpreter& in);
void Inverse(TxFormulaInterpreter& in);
void Product(TxFormulaInterpreter& in);
void Transpose(TxFormulaInterpreter& in);
void UnitMatrix(TxFormulaInterpreter& in);
void MatrixElement(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_MDETERM, &Determinant}, {TXOP_MINVERSE, &Inverse}, {TXOP_MMULT, &Product},
    {TXOP_TRANSPOSE, &Transpose}, {TXOP_MUNIT, &UnitMatrix}, {TXOP_MATRIXELEMENT, &MatrixElement},
};

// Largest square matrix MDET and MINV take, and largest unit matrix.
constexpr uint16_t kMaxOrder = 64;

// A square block of doubles, row by row; null when memory ran out.
std::unique_ptr<double[]> NewBlock(uint32_t n) { return std::unique_ptr<double[]>(new (std::nothrow) double[n]); }

// SetUnitMatrix: the n x n unit matrix into m.
void SetUnitMatrix(double* m, int n) {
    std::fill(m, m + n * n, 0.0);
    for (int i = 0; i < n; ++i) m[i * n + i] = 1.0;
}

// MatrixProduct: c = a b for a of r x k and b of k x c; every element summed
// in extended precision from 0.
void MatrixProduct(const double* a, const double* b, double* out, int r, int k, int c) {
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < c; ++j) {
            long double sum = 0;
            for (int p = 0; p < k; ++p) sum += (long double)a[i * k + p] * b[p * c + j];
            out[i * c + j] = double(sum);
        }
}

// The decomposition of an n x n matrix: A Q = L U, Q the column permutation
// (column j of L U is column perm[j] of A), so A = L U P with P the
// transpose of Q.
struct TxLUP {
    int n = 0;
    std::unique_ptr<double[]> lu;  // L below the diagonal, U on and above
    std::unique_ptr<int[]> perm;
    double rounding = 0;  // what a pivot must exceed (IsZeroPivot)
    int swaps = 0;
    bool nonsingular = true;
};

// rounding: that of the elimination, order x precision x magnitude (0 for
// the zero matrix, whose every pivot is zero).
bool IsZeroPivot(double pivot, double rounding) { return rounding == 0.0 || !(std::fabs(pivot) > rounding); }

// DecomposeLUP: false when memory ran out. A singular matrix clears
// nonsingular and ends the elimination.
bool DecomposeLUP(const TxMatrix& a, int n, TxLUP& d) {
    d.n = n;
    d.lu = NewBlock(uint32_t(n * n));
    d.perm.reset(new (std::nothrow) int[n]);
    if (!d.lu || !d.perm) return false;
    double* w = d.lu.get();
    double scale = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double v = a.GetValueAt(uint32_t(i * n + j));
            w[i * n + j] = v;
            scale = std::max(scale, std::fabs(v));
        }
        d.perm[i] = i;
    }
    d.rounding = scale * n * std::numeric_limits<double>::epsilon();
    const double rounding = d.rounding;
    for (int i = 0; i < n; ++i) {
        int r = i;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(w[i * n + j]) > std::fabs(w[i * n + r])) r = j;
        if (IsZeroPivot(w[i * n + r], rounding)) {
            d.nonsingular = false;
            return true;
        }
        if (r != i) {
            for (int k = 0; k < n; ++k) std::swap(w[k * n + i], w[k * n + r]);
            std::swap(d.perm[i], d.perm[r]);
            ++d.swaps;
        }
        const double pivot = w[i * n + i];
        for (int k = i + 1; k < n; ++k) {
            double l = w[k * n + i] / pivot;
            w[k * n + i] = l;
            if (l == 0.0) continue;
            for (int j = i + 1; j < n; ++j) w[k * n + j] -= l * w[i * n + j];
        }
    }
    return true;
}

// TriangularInverse of the decomposition's U (upper) by back substitution,
// or of its L with unit diagonal by forward substitution, into the n x n
// block out. The upper inverse fails on a diagonal element that counts as
// zero; the lower one cannot fail.
bool TriangularInverse(const TxLUP& d, double* out, bool upper) {
    const int n = d.n;
    const double* t = d.lu.get();
    SetUnitMatrix(out, n);
    if (upper) {
        for (int i = 0; i < n; ++i)
            if (IsZeroPivot(t[i * n + i], d.rounding)) return false;
        // Column p of the inverse solves U x = e_p, from the last row up.
        for (int p = 0; p < n; ++p) {
            for (int i = p; i >= 0; --i) {
                long double sum = i == p ? 1.0L : 0.0L;
                for (int j = i + 1; j <= p; ++j) sum -= (long double)t[i * n + j] * out[j * n + p];
                out[i * n + p] = double(sum / t[i * n + i]);
            }
        }
        return true;
    }
    for (int i = 1; i < n; ++i)
        for (int p = 0; p < i; ++p) {
            long double sum = 0;
            for (int j = p; j < i; ++j) sum += (long double)out[j * n + p] * t[i * n + j];
            out[i * n + p] = double(-sum);
        }
    return true;
}

// The square matrix of MDET and MINV; null with the error pushed: 504 for no
// matrix, a matrix not square or larger than 64 x 64, 519 for a text.
bool TakeSquare(TxFormulaInterpreter& in, TxMatrixArg& a) {
    if (!a) {
        in.PushError(TXERR_BADARG);
        return false;
    }
    if (!a.HoldsOnlyNumbers()) {
        in.PushError(TXERR_NORESULT);
        return false;
    }
    if (a->GetRows() != a->GetCols() || a->GetRows() == 0 || a->GetRows() > kMaxOrder) {
        in.PushError(TXERR_BADARG);
        return false;
    }
    return true;
}

// The count of a function of exactly count arguments; false (error 504)
// for another.
bool CheckCount(TxFormulaInterpreter& in, uint8_t count) {
    uint8_t given = in.PopCount();
    if (in.HasError()) return false;
    if (given != count) {
        in.PushError(TXERR_BADARG);
        return false;
    }
    return true;
}

void Determinant(TxFormulaInterpreter& in) {
    if (!CheckCount(in, 1)) return;
    TxMatrixArg a(in);
    if (!TakeSquare(in, a)) return;
    TxLUP d;
    if (!DecomposeLUP(*a.Get(), a->GetRows(), d)) {
        in.SetError(TXERR_CODETOOLONG);
        in.PushDouble(0.0);
        return;
    }
    if (!d.nonsingular) {
        in.PushDouble(0.0);
        return;
    }
    // Extended precision keeps a product of 64 pivots from overflowing or
    // underflowing on the way when the determinant itself fits.
    long double det = d.swaps % 2 ? -1.0L : 1.0L;
    for (int i = 0; i < d.n; ++i) det *= d.lu[i * d.n + i];
    in.PushDouble(double(det));
}

void Inverse(TxFormulaInterpreter& in) {
    if (!CheckCount(in, 1)) return;
    TxMatrixArg a(in);
    if (!TakeSquare(in, a)) return;
    const int n = a->GetRows();
    TxLUP d;
    std::unique_ptr<double[]> upperInv, lowerInv, product;
    if (DecomposeLUP(*a.Get(), n, d)) {
        upperInv = NewBlock(uint32_t(n * n));
        lowerInv = NewBlock(uint32_t(n * n));
        product = NewBlock(uint32_t(n * n));
    }
    if (!product || !upperInv || !lowerInv) {
        in.SetError(TXERR_CODETOOLONG);
        in.PushDouble(0.0);
        return;
    }
    if (!d.nonsingular || !TriangularInverse(d, upperInv.get(), true)) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    TriangularInverse(d, lowerInv.get(), false);
    MatrixProduct(upperInv.get(), lowerInv.get(), product.get(), n, n, n);
    // A^-1 = Q U^-1 L^-1: row i of U^-1 L^-1 is row perm[i] of the inverse.
    // The argument's matrix receives it and is the result.
    TxMatrix* result = a.Keep();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) result->SetValue(product[i * n + j], uint16_t(d.perm[i]), uint16_t(j));
    in.PushMatrix(result);
}

void Product(TxFormulaInterpreter& in) {
    if (!CheckCount(in, 2)) return;
    TxMatrixArg b(in);
    if (!b) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxMatrixArg a(in);
    if (!a) {
        in.PushError(TXERR_BADARG);
        return;
    }
    if (!a.HoldsOnlyNumbers() || !b.HoldsOnlyNumbers()) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    const uint16_t rows = a->GetRows(), inner = a->GetCols(), cols = b->GetCols();
    if (inner != b->GetRows()) {
        in.PushError(TXERR_BADARG);
        return;
    }
    uint16_t slot;
    TxMatrix* c = in.NewTempMatrix(rows, cols, slot);
    // Plain blocks of the factors: the product reads each element many times.
    std::unique_ptr<double[]> left = NewBlock(a->GetCount() + 1), right = NewBlock(b->GetCount() + 1),
                              out = NewBlock(uint32_t(rows) * cols + 1);
    if (!c || !left || !right || !out) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    for (uint32_t k = 0; k < a->GetCount(); ++k) left[k] = a->GetValueAt(k);
    for (uint32_t k = 0; k < b->GetCount(); ++k) right[k] = b->GetValueAt(k);
    MatrixProduct(left.get(), right.get(), out.get(), rows, inner, cols);
    for (uint32_t k = 0; k < uint32_t(rows) * cols; ++k) c->SetValueAt(out[k], k);
    in.PushMatrix(c);
}

// Texts keep their places.
void Transpose(TxFormulaInterpreter& in) {
    if (!CheckCount(in, 1)) return;
    TxMatrixArg a(in);
    if (!a) {
        in.PushError(TXERR_BADARG);
        return;
    }
    uint16_t slot;
    TxMatrix* t = in.NewTempMatrix(a->GetCols(), a->GetRows(), slot);
    if (!t) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    t->AssignTransposed(*a.Get());
    in.PushMatrix(t);
}

void UnitMatrix(TxFormulaInterpreter& in) {
    if (!CheckCount(in, 1)) return;
    double n = std::floor(in.PopNumber());
    if (in.HasError()) return;
    if (n < 0.0 || n > kMaxOrder) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    const uint16_t order = uint16_t(n);
    uint16_t slot;
    TxMatrix* m = in.NewTempMatrix(order, order, slot);
    if (!m) {
        in.PushError(TXERR_STACKFULL);
        return;
    }
    for (uint16_t i = 0; i < order; ++i) m->SetValue(1.0, i, i);
    in.PushMatrix(m);
}

// An offset inside 0 .. size - 1.
bool IsInside(double offset, uint16_t size) { return offset >= 0.0 && offset < double(size); }

// MATRIXELEMENT (origin; row offset; column offset): element of the origin
// cell's result matrix, or the cell at the offsets of a range. Offsets are
// zero-based and rounded down; outside the matrix or range: error 519.
void MatrixElement(TxFormulaInterpreter& in) {
    if (!CheckCount(in, 3)) return;
    double colOffset = std::floor(in.PopNumber());
    double rowOffset = std::floor(in.PopNumber());
    if (in.HasError()) return;
    switch (in.GetTopType()) {
    case TXSTACK_SINGLEREF: {
        uint16_t col, row, tab;
        in.PopSingleRef(col, row, tab);
        TxCell* cell = in.GetCell(col, row, tab);
        if (!cell || cell->GetCellType() != CELLTYPE_FORMULA) {
            in.PushError(TXERR_BADARG);
            return;
        }
        TxFormulaCell* origin = static_cast<TxFormulaCell*>(cell);
        uint16_t error = origin->GetErrCode();
        if (error != 0) {
            in.PushError(error);
            return;
        }
        TxMatrix* m = nullptr;
        origin->GetMatrix(m);
        if (!m || !IsInside(rowOffset, m->GetRows()) || !IsInside(colOffset, m->GetCols())) {
            in.PushError(TXERR_NORESULT);
            return;
        }
        const uint16_t r = uint16_t(rowOffset), c = uint16_t(colOffset);
        if (m->IsString(r, c))
            in.PushString(m->GetString(r, c));
        else
            in.PushDouble(m->GetValue(r, c));
        return;
    }
    case TXSTACK_DOUBLEREF: {
        uint16_t c1, r1, t1, c2, r2, t2;
        in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
        if (t1 != t2) {
            in.PushError(TXERR_BADARG);
            return;
        }
        if (c1 > c2) std::swap(c1, c2);
        if (r1 > r2) std::swap(r1, r2);
        if (!IsInside(rowOffset, uint16_t(r2 - r1 + 1)) || !IsInside(colOffset, uint16_t(c2 - c1 + 1))) {
            in.PushError(TXERR_NORESULT);
            return;
        }
        const uint16_t col = uint16_t(c1 + colOffset), row = uint16_t(r1 + rowOffset);
        if (in.HasCellNumber(col, row, t1)) {
            in.PushDouble(in.GetCellValue(col, row, t1));
        } else {
            uint16_t len = 0;
            const char* text = in.GetCellText(col, row, t1, &len);
            in.PushString(text, len);
        }
        return;
    }
    default:
        in.PushError(TXERR_BADARG);
        return;
    }
}

}  // namespace

void TxRegisterFunctionsMatrixFunctions(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }
