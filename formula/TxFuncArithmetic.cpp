// The arithmetic operators + - * / ^ and the concatenation &, over numbers
// and, element by element, over matrices and cell ranges; POTENZ, REST and
// the intersection of two references.
//
// A range operand becomes a matrix with one row per range row (at most one
// of its two dimensions above 64; error 504 otherwise or over two tables).
// Two matrices give a matrix of the smaller row count and the smaller
// column count; a matrix and a number give a matrix of the matrix's size.
// An element that cannot be computed (a text where a number is needed, a
// number where a text is needed) holds the text "#WERT!".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "core/TxGlobal.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxMatrix.h"
#include "rtools/String.h"

namespace {

void Add(TxFormulaInterpreter& in);
void Subtract(TxFormulaInterpreter& in);
void Multiply(TxFormulaInterpreter& in);
void Divide(TxFormulaInterpreter& in);
void Power(TxFormulaInterpreter& in);
void Concat(TxFormulaInterpreter& in);
void PowerFunction(TxFormulaInterpreter& in);
void Mod(TxFormulaInterpreter& in);
void Intersect(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_ADD, &Add},
    {TXOP_SUB, &Subtract},
    {TXOP_MUL, &Multiply},
    {TXOP_DIV, &Divide},
    {TXOP_POW, &Power},
    {TXOP_CONCAT, &Concat},
    {TXOP_POWER, &PowerFunction},
    {TXOP_MOD, &Mod},
    {TXOP_INTERSECT, &Intersect},
};

// Entry of the string list that marks an element without a value.
constexpr uint16_t kNoValueTextId = 118;

const String& NoValueText() { return GetStringResource(kNoValueTextId); }

enum class TxArith { kAdd, kSubtract, kMultiply, kDivide, kPower };

double Apply(TxArith op, double left, double right) {
    switch (op) {
    case TxArith::kAdd:
        return left + right;
    case TxArith::kSubtract:
        return left - right;
    case TxArith::kMultiply:
        return left * right;
    case TxArith::kDivide:
        return left / right;
    case TxArith::kPower:
        return std::pow(left, right);
    }
    return 0.0;
}

// One operand: a matrix (a range made into one, or a matrix entry), or a
// number / a text.
struct TxOperand {
    TxMatrix* matrix = nullptr;
    double number = 0.0;
    String text;
};

// A number operand: a matrix (a range made into one, or a matrix entry), or
// a number.
struct TxNumberOperand {
    TxMatrix* matrix = nullptr;
    double number = 0.0;
};

// A range or a matrix becomes a matrix; anything else a number. False when
// an error is set.
bool TakeNumberOperand(TxFormulaInterpreter& in, TxNumberOperand& op) {
    uint8_t kind = in.GetTopType();
    if (kind == TXSTACK_DOUBLEREF || kind == TXSTACK_MATRIX) {
        uint16_t slot;
        op.matrix = in.MatrixArgument(slot);
        if (!op.matrix) in.PushError(TXERR_NORESULT);
    } else {
        op.number = in.PopNumber();
    }
    return !in.HasError();
}

bool TakeTextOperand(TxFormulaInterpreter& in, TxOperand& op) {
    uint8_t kind = in.GetTopType();
    if (kind == TXSTACK_DOUBLEREF || kind == TXSTACK_MATRIX) {
        uint16_t slot;
        op.matrix = in.MatrixArgument(slot);
        if (!op.matrix) in.PushError(TXERR_NORESULT);
    } else {
        op.text = in.PopTextString();
    }
    return !in.HasError();
}

// A new temporary matrix; error 519 when none can be made (after 512 when
// the table is full, which stays the error).
TxMatrix* NewResult(TxFormulaInterpreter& in, uint16_t rows, uint16_t cols) {
    uint16_t slot;
    TxMatrix* m = in.NewTempMatrix(rows, cols, slot);
    if (!m) in.PushError(TXERR_NORESULT);
    return m;
}

// A text built from elements: at most 255 characters.
bool PutText(TxFormulaInterpreter& in, TxMatrix& m, uint32_t index, const String& text) {
    if (text.Len() > TXINTERP_MAXTEXT) {
        in.SetError(TXERR_TEXTTOOLONG);
        return false;
    }
    m.SetStringAt(text, index);
    return true;
}

void ArithMatrices(TxFormulaInterpreter& in, TxArith op, const TxMatrix& left, const TxMatrix& right) {
    uint16_t rows = std::min(left.GetRows(), right.GetRows());
    uint16_t cols = std::min(left.GetCols(), right.GetCols());
    TxMatrix* m = NewResult(in, rows, cols);
    if (!m) return;
    uint32_t k = 0;
    for (uint16_t r = 0; r < rows; ++r) {
        for (uint16_t c = 0; c < cols; ++c, ++k) {
            if (left.IsString(r, c) || right.IsString(r, c))
                m->SetStringAt(NoValueText(), k);
            else
                m->SetValueAt(Apply(op, left.GetValue(r, c), right.GetValue(r, c)), k);
        }
    }
    in.PushMatrix(m);
}

void ArithMatrixNumber(TxFormulaInterpreter& in, TxArith op, const TxMatrix& matrix, double number, bool matrixLeft) {
    TxMatrix* m = NewResult(in, matrix.GetRows(), matrix.GetCols());
    if (!m) return;
    uint32_t n = matrix.GetCount();
    for (uint32_t k = 0; k < n; ++k) {
        if (!matrix.IsNumber(k)) {
            m->SetStringAt(NoValueText(), k);
            continue;
        }
        double e = matrix.GetValueAt(k);
        m->SetValueAt(matrixLeft ? Apply(op, e, number) : Apply(op, number, e), k);
    }
    in.PushMatrix(m);
}

void Arith(TxFormulaInterpreter& in, TxArith op) {
    TxNumberOperand right, left;
    if (!TakeNumberOperand(in, right) || !TakeNumberOperand(in, left)) return;
    if (left.matrix && right.matrix)
        ArithMatrices(in, op, *left.matrix, *right.matrix);
    else if (left.matrix)
        ArithMatrixNumber(in, op, *left.matrix, right.number, true);
    else if (right.matrix)
        ArithMatrixNumber(in, op, *right.matrix, left.number, false);
    else
        in.PushDouble(Apply(op, left.number, right.number));
}

void Add(TxFormulaInterpreter& in) { Arith(in, TxArith::kAdd); }
void Subtract(TxFormulaInterpreter& in) { Arith(in, TxArith::kSubtract); }
void Multiply(TxFormulaInterpreter& in) { Arith(in, TxArith::kMultiply); }
void Divide(TxFormulaInterpreter& in) { Arith(in, TxArith::kDivide); }
void Power(TxFormulaInterpreter& in) { Arith(in, TxArith::kPower); }

void ConcatMatrices(TxFormulaInterpreter& in, const TxMatrix& left, const TxMatrix& right) {
    uint16_t rows = std::min(left.GetRows(), right.GetRows());
    uint16_t cols = std::min(left.GetCols(), right.GetCols());
    TxMatrix* m = NewResult(in, rows, cols);
    if (!m) return;
    uint32_t k = 0;
    for (uint16_t r = 0; r < rows; ++r) {
        for (uint16_t c = 0; c < cols; ++c, ++k) {
            if (!left.IsString(r, c) || !right.IsString(r, c))
                m->SetStringAt(NoValueText(), k);
            else if (!PutText(in, *m, k, left.GetString(r, c) + right.GetString(r, c)))
                return;
        }
    }
    in.PushMatrix(m);
}

void ConcatMatrixText(TxFormulaInterpreter& in, const TxMatrix& matrix, const String& text, bool matrixLeft) {
    TxMatrix* m = NewResult(in, matrix.GetRows(), matrix.GetCols());
    if (!m) return;
    uint32_t n = matrix.GetCount();
    for (uint32_t k = 0; k < n; ++k) {
        if (!matrix.IsStringAt(k)) {
            m->SetStringAt(NoValueText(), k);
            continue;
        }
        const String& e = matrix.GetStringAt(k);
        if (!PutText(in, *m, k, matrixLeft ? e + text : text + e)) return;
    }
    in.PushMatrix(m);
}

// Numbers are joined as the standard format shows them, references as their
// cells' texts.
void Concat(TxFormulaInterpreter& in) {
    TxOperand right, left;
    if (!TakeTextOperand(in, right) || !TakeTextOperand(in, left)) return;
    if (left.matrix && right.matrix) {
        ConcatMatrices(in, *left.matrix, *right.matrix);
    } else if (left.matrix) {
        ConcatMatrixText(in, *left.matrix, right.text, true);
    } else if (right.matrix) {
        ConcatMatrixText(in, *right.matrix, left.text, false);
    } else {
        if (uint32_t(left.text.Len()) + right.text.Len() > TXINTERP_MAXTEXT) {
            in.SetError(TXERR_TEXTTOOLONG);
            return;
        }
        left.text += right.text;
        in.PushString(left.text);
    }
}

// The two numbers of a two-argument function; false when the count is not 2
// (error 504) or a fetch failed.
bool PopTwoNumbers(TxFormulaInterpreter& in, double& first, double& second) {
    if (in.PopCount() != 2) {
        in.PushError(TXERR_BADARG);
        return false;
    }
    second = in.PopNumber();
    first = in.PopNumber();
    return !in.HasError();
}

void PowerFunction(TxFormulaInterpreter& in) {
    double base, exponent;
    if (PopTwoNumbers(in, base, exponent)) in.PushDouble(std::pow(base, exponent));
}

// The result has the sign of the divisor: REST(5;-3) is -1, REST(-5;3) is 1.
// A divisor 0 divides by zero (503).
void Mod(TxFormulaInterpreter& in) {
    double a, b;
    if (PopTwoNumbers(in, a, b)) in.PushDouble(a - std::floor(a / b) * b);
}

// A reference operand of the intersection, corners in order; a single
// reference is a range of one cell. False (error 524) for anything else.
bool TakeArea(TxFormulaInterpreter& in, uint16_t lo[3], uint16_t hi[3]) {
    switch (in.GetTopType()) {
    case TXSTACK_DOUBLEREF:
        in.PopDoubleRef(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
        break;
    case TXSTACK_SINGLEREF:
        in.PopSingleRef(lo[0], lo[1], lo[2]);
        hi[0] = lo[0];
        hi[1] = lo[1];
        hi[2] = lo[2];
        break;
    default:
        in.PushError(TXERR_BADTABLE);
        return false;
    }
    for (int i = 0; i < 3; ++i)
        if (lo[i] > hi[i]) std::swap(lo[i], hi[i]);
    return !in.HasError();
}

void Intersect(TxFormulaInterpreter& in) {
    uint16_t rlo[3], rhi[3], llo[3], lhi[3];
    if (!TakeArea(in, rlo, rhi) || !TakeArea(in, llo, lhi)) return;
    uint16_t lo[3], hi[3];
    bool single = true;
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::max(llo[i], rlo[i]);
        hi[i] = std::min(lhi[i], rhi[i]);
        if (lo[i] > hi[i]) {
            in.PushError(TXERR_BADTABLE);
            return;
        }
        if (lo[i] != hi[i]) single = false;
    }
    if (single)
        in.PushSingleRef(lo[0], lo[1], lo[2]);
    else
        in.PushDoubleRef(lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
}

}  // namespace

void TxRegisterFunctionsArithmetic(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }
