// Sums over paired matrices (SUMMENPRODUKT, SUMMEX2MY2, SUMMEX2PY2,
// SUMMEXMY2), the frequency distribution HÄUFIGKEIT and the range
// probability WAHRSCHBEREICH.
//
// The arguments are taken as matrices (ranges of one table, at most 8191
// cells). The paired sums need equal shapes (error 519 otherwise) and add
// only the positions where every element is a number; a text anywhere in a
// position leaves it out, as the element-wise operators would give it a
// text. Sums are formed in extended precision.
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "core/TxErrorCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxMatrix.h"
#include "formula/TxMatrixArg.h"
#include "formula/TxSortedValues.h"

namespace {

void SumProduct(TxFormulaInterpreter& in);
void SumX2MinusY2(TxFormulaInterpreter& in);
void SumX2PlusY2(TxFormulaInterpreter& in);
void SumXMinusY2(TxFormulaInterpreter& in);
void Frequency(TxFormulaInterpreter& in);
void Probability(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_SUMPRODUCT, &SumProduct}, {TXOP_SUMX2MY2, &SumX2MinusY2}, {TXOP_SUMX2PY2, &SumX2PlusY2},
    {TXOP_SUMXMY2, &SumXMinusY2},   {TXOP_FREQUENCY, &Frequency},   {TXOP_PROB, &Probability},
};

// Most matrices SUMMENPRODUKT multiplies.
constexpr uint8_t kMaxProductArgs = 30;
// WAHRSCHBEREICH: how far the probabilities may sum from 1.
constexpr double kProbabilityTolerance = 1e-7;

bool SameShape(const TxMatrix& a, const TxMatrix& b) {
    return a.GetRows() == b.GetRows() && a.GetCols() == b.GetCols();
}

// The last argument is the working product; each argument before it must
// have its shape and multiplies into it.
void SumProduct(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count < 1 || count > kMaxProductArgs) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxMatrixArg last(in);
    if (!last) {
        in.PushError(TXERR_BADARG);
        return;
    }
    const uint32_t n = last->GetCount();
    std::unique_ptr<long double[]> product(new (std::nothrow) long double[n ? n : 1]);
    std::unique_ptr<bool[]> isText(new (std::nothrow) bool[n ? n : 1]);
    if (!product || !isText) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    for (uint32_t k = 0; k < n; ++k) {
        isText[k] = last->IsStringAt(k);
        product[k] = isText[k] ? 0.0L : last->GetValueAt(k);
    }
    for (uint8_t i = 1; i < count; ++i) {
        TxMatrixArg m(in);
        if (!m) {
            in.PushError(TXERR_BADARG);
            return;
        }
        if (!SameShape(*m.Get(), *last.Get())) {
            in.PushError(TXERR_NORESULT);
            return;
        }
        for (uint32_t k = 0; k < n; ++k) {
            if (m->IsStringAt(k))
                isText[k] = true;
            else if (!isText[k])
                product[k] *= m->GetValueAt(k);
        }
    }
    long double sum = 0;
    for (uint32_t k = 0; k < n; ++k)
        if (!isText[k]) sum += product[k];
    in.PushDouble(double(sum));
}

enum class TxPairedSum { kDifferenceOfSquares, kSumOfSquares, kSquaredDifference };

void PairedSum(TxFormulaInterpreter& in, TxPairedSum kind) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxMatrixArg y(in);
    if (!y) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxMatrixArg x(in);
    if (!x) {
        in.PushError(TXERR_BADARG);
        return;
    }
    if (!SameShape(*x.Get(), *y.Get())) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    long double sum = 0;
    const uint32_t n = x->GetCount();
    for (uint32_t k = 0; k < n; ++k) {
        if (!x->IsNumber(k) || !y->IsNumber(k)) continue;
        const long double a = x->GetValueAt(k), b = y->GetValueAt(k);
        switch (kind) {
        case TxPairedSum::kDifferenceOfSquares:
            sum += a * a;
            sum -= b * b;
            break;
        case TxPairedSum::kSumOfSquares:
            sum += a * a;
            sum += b * b;
            break;
        case TxPairedSum::kSquaredDifference: {
            // The difference is rounded to a double, as the element-wise
            // subtraction gives it.
            const long double d = double(a - b);
            sum += d * d;
            break;
        }
        }
    }
    in.PushDouble(double(sum));
}

void SumX2MinusY2(TxFormulaInterpreter& in) { PairedSum(in, TxPairedSum::kDifferenceOfSquares); }
void SumX2PlusY2(TxFormulaInterpreter& in) { PairedSum(in, TxPairedSum::kSumOfSquares); }
void SumXMinusY2(TxFormulaInterpreter& in) { PairedSum(in, TxPairedSum::kSquaredDifference); }

// HÄUFIGKEIT (data; class limits): a column of k + 1 counts for k limits.
// Count j is the number of data values above limit j - 1 and at most limit
// j, in the ascending order of the limits whatever their order in the
// argument; the last count takes the values above the largest limit.
void Frequency(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxSortedValues limits, data;
    if (!GatherSortedValues(in, 1, limits) || !GatherSortedValues(in, 1, data)) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    const uint32_t k = limits.GetCount(), n = data.GetCount();
    uint16_t slot;
    TxMatrix* m = k + 1 <= TXMATRIX_MAXELEMENTS ? in.NewTempMatrix(uint16_t(k + 1), 1, slot) : nullptr;
    if (!m) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    uint32_t i = 0;
    for (uint32_t j = 0; j < k; ++j) {
        uint32_t counted = 0;
        while (i < n && data[i] <= limits[j]) {
            ++i;
            ++counted;
        }
        m->SetValue(double(counted), uint16_t(j), 0);
    }
    m->SetValue(double(n - i), uint16_t(k), 0);
    in.PushMatrix(m);
}

// WAHRSCHBEREICH (values; probabilities; lower; [upper]): the sum of the
// probabilities of the values from lower to upper (the limits exchanged when
// lower is the larger). Every probability must lie in 0 .. 1 and all must sum
// to 1 within 1E-7 (error 519); the two matrices must have one shape that is
// not empty (error 0x7fff).
void Probability(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count != 3 && count != 4) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double upper = in.PopNumber();
    double lower = count == 4 ? in.PopNumber() : upper;
    if (in.HasError()) return;
    if (lower > upper) std::swap(lower, upper);
    TxMatrixArg probabilities(in);
    if (!probabilities) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    TxMatrixArg values(in);
    if (!values || !probabilities.HoldsOnlyNumbers() || !values.HoldsOnlyNumbers()) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    if (!SameShape(*values.Get(), *probabilities.Get()) || values->GetCount() == 0) {
        in.PushError(TXERR_NOTAVAILABLE);
        return;
    }
    long double total = 0, result = 0;
    const uint32_t n = values->GetCount();
    for (uint32_t k = 0; k < n; ++k) {
        const double p = probabilities->GetValueAt(k);
        if (p < 0.0 || p > 1.0) {
            in.PushError(TXERR_NORESULT);
            return;
        }
        total += p;
        const double v = values->GetValueAt(k);
        if (lower <= v && v <= upper) result += p;
    }
    if (std::fabs(double(total - 1.0L)) > kProbabilityTolerance) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    in.PushDouble(double(result));
}

}  // namespace

void TxRegisterFunctionsPairedSums(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }
