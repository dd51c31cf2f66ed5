// Aggregates over argument lists: MIN, MAX, SUMME, QUADRATESUMME, PRODUKT,
// MITTELWERT, ANZAHL, ANZAHL2, VARIANZ, VARIANZEN, STABW, STABWN, and
// TEILERGEBNIS, which runs one of them over a range without the rows a filter
// hides and without the cells that are subtotals themselves.
//
// Each argument is a number, a cell reference, a range or a matrix. Cells
// and elements without a number are passed over; a text or count argument
// is error 504. A cell whose value carries an error code passes the code on
// (the value has been used by then; the error ends the run).
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "core/TxCell.h"
#include "core/TxDocumentIterator.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncArgs.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxMatrix.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/String.h"

namespace {

void Min(TxFormulaInterpreter& in);
void Max(TxFormulaInterpreter& in);
void Sum(TxFormulaInterpreter& in);
void SumSq(TxFormulaInterpreter& in);
void Product(TxFormulaInterpreter& in);
void Average(TxFormulaInterpreter& in);
void Count(TxFormulaInterpreter& in);
void CountA(TxFormulaInterpreter& in);
void Var(TxFormulaInterpreter& in);
void VarP(TxFormulaInterpreter& in);
void StDev(TxFormulaInterpreter& in);
void StDevP(TxFormulaInterpreter& in);
void SubTotal(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_MIN, &Min},        {TXOP_MAX, &Max},         {TXOP_SUM, &Sum},         {TXOP_SUMSQ, &SumSq},
    {TXOP_PRODUCT, &Product}, {TXOP_AVERAGE, &Average}, {TXOP_COUNT, &Count},     {TXOP_COUNTA, &CountA},
    {TXOP_VAR, &Var},        {TXOP_VARP, &VarP},       {TXOP_STDEV, &StDev},     {TXOP_STDEVP, &StDevP},
    {TXOP_SUBTOTAL, &SubTotal},
};

// The handlers TEILERGEBNIS runs, by its function number 1..11 (the function
// codes of subtotals and consolidation).
constexpr uint16_t kSubTotalOps[] = {
    TXOP_AVERAGE, TXOP_COUNT, TXOP_COUNTA, TXOP_MAX,  TXOP_MIN, TXOP_PRODUCT,
    TXOP_STDEV,   TXOP_STDEVP, TXOP_SUM,   TXOP_VAR, TXOP_VARP,
};

// The extremes start from the first value seen, not from a bound such as
// +-1.7E307 (which would make MIN(1,7E307) fail); of equal values the first
// stays.
struct MinAcc {
    double value = 0.0;
    bool seen = false;
    void Add(double x) {
        if (!seen || x < value)
            value = x;
        seen = true;
    }
};

struct MaxAcc {
    double value = 0.0;
    bool seen = false;
    void Add(double x) {
        if (!seen || x > value)
            value = x;
        seen = true;
    }
};

struct SumAcc {
    double value = 0.0;
    void Add(double x) { value += x; }
};

struct SumSqAcc {
    double value = 0.0;
    void Add(double x) { value += x * x; }
};

struct ProductAcc {
    double value = 1.0;
    void Add(double x) { value *= x; }
};

struct AverageAcc {
    double sum = 0.0;
    uint32_t count = 0;
    void Add(double x) {
        sum += x;
        ++count;
    }
};

// Mean and sum of squared deviations updated per value (Welford): stable
// where the sums of x and x*x cancel, so VARIANZ(1E9+1;1E9+2;1E9+3) is 1.
struct VarianceAcc {
    double n = 0.0;
    double mean = 0.0;
    double m2 = 0.0;
    void Add(double x) {
        n += 1.0;
        double delta = x - mean;
        mean += delta / n;
        m2 += delta * (x - mean);
    }
};

template <class Acc>
void PushExtreme(TxFormulaInterpreter& in) {
    Acc acc;
    TxWalkNumbers(in, acc);
    if (in.HasError())
        return;
    if (!acc.seen) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(acc.value);
}

void Min(TxFormulaInterpreter& in) { PushExtreme<MinAcc>(in); }
void Max(TxFormulaInterpreter& in) { PushExtreme<MaxAcc>(in); }

template <class Acc>
void PushFold(TxFormulaInterpreter& in) {
    Acc acc;
    TxWalkNumbers(in, acc);
    if (!in.HasError())
        in.PushDouble(acc.value);
}

void Sum(TxFormulaInterpreter& in) { PushFold<SumAcc>(in); }
void SumSq(TxFormulaInterpreter& in) { PushFold<SumSqAcc>(in); }
void Product(TxFormulaInterpreter& in) { PushFold<ProductAcc>(in); }

// Dividing by no values is the floating-point fault it always was: 503.
void Average(TxFormulaInterpreter& in) {
    AverageAcc acc;
    TxWalkNumbers(in, acc);
    if (in.HasError())
        return;
    if (acc.count == 0) {
        in.SetError(TXERR_FLOATINGPOINT);
        return;
    }
    in.PushDouble(acc.sum / acc.count);
}

// The variance of the sample (divisor n - 1) or of the population (n); too
// few values divide by zero: 503.
void PushVariance(TxFormulaInterpreter& in, bool sample, bool root) {
    VarianceAcc acc;
    TxWalkNumbers(in, acc);
    if (in.HasError())
        return;
    double divisor = sample ? acc.n - 1.0 : acc.n;
    if (divisor <= 0.0) {
        in.SetError(TXERR_FLOATINGPOINT);
        return;
    }
    double v = acc.m2 / divisor;
    in.PushDouble(root ? std::sqrt(v) : v);
}

void Var(TxFormulaInterpreter& in) { PushVariance(in, true, false); }
void VarP(TxFormulaInterpreter& in) { PushVariance(in, false, false); }
void StDev(TxFormulaInterpreter& in) { PushVariance(in, true, true); }
void StDevP(TxFormulaInterpreter& in) { PushVariance(in, false, true); }

// Whether the document's number formatter reads the text as a number.
bool IsNumberText(TxFormulaInterpreter& in, const char* text, uint16_t len) {
    NumberFormatter* f = in.GetFormatter();
    if (!f)
        return false;
    // A range error of the conversion inside is no error of the formula.
    int savedErrno = errno;
    uint32_t key = 0;
    double v = 0.0;
    bool ok = f->ParseNumber(String(text, len), key, v);
    errno = savedErrno;
    return ok;
}

// ANZAHL: numbers, texts that read as numbers, cells holding numbers, the
// values of ranges without an error code (errors are passed over, not
// reported) and the numbers of matrices.
void Count(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    double n = 0.0;
    for (uint16_t i = 0; i < count && !in.HasError(); ++i) {
        switch (in.GetTopType()) {
        case TXSTACK_NUMBER:
            in.PopDouble();
            n += 1.0;
            break;
        case TXSTACK_STRING: {
            uint16_t len = 0;
            const char* text = in.PopStringEntry(&len);
            if (text && IsNumberText(in, text, len))
                n += 1.0;
            break;
        }
        case TXSTACK_SINGLEREF: {
            uint16_t col, row, tab;
            in.PopSingleRef(col, row, tab);
            if (in.HasCellNumber(col, row, tab))
                n += 1.0;
            break;
        }
        case TXSTACK_DOUBLEREF: {
            uint16_t c1, r1, t1, c2, r2, t2;
            in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
            TxValueIterator it(in.GetDocument(), c1, r1, t1, c2, r2, t2, in.GetSubTotal());
            double v;
            uint16_t error;
            for (bool more = it.GetFirst(v, error); more; more = it.GetNext(v, error))
                if (error == 0)
                    n += 1.0;
            break;
        }
        case TXSTACK_MATRIX: {
            const TxMatrix* m = in.PopMatrix();
            if (!m)
                break;
            uint32_t cells = m->GetCount();
            if (!m->HasTextFlags()) {
                n += cells;
            } else {
                for (uint32_t k = 0; k < cells; ++k)
                    if (m->IsNumber(k))
                        n += 1.0;
            }
            break;
        }
        default:
            in.SetError(TXERR_BADARG);
            return;
        }
    }
    if (!in.HasError())
        in.PushDouble(n);
}

// ANZAHL2: every number and text, every cell but notes without content, and
// every element of a matrix.
void CountA(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    double n = 0.0;
    for (uint16_t i = 0; i < count && !in.HasError(); ++i) {
        switch (in.GetTopType()) {
        case TXSTACK_NUMBER:
            in.PopDouble();
            n += 1.0;
            break;
        case TXSTACK_STRING:
            in.PopStringEntry();
            n += 1.0;
            break;
        case TXSTACK_SINGLEREF: {
            uint16_t col, row, tab;
            in.PopSingleRef(col, row, tab);
            uint16_t type = in.GetCellType(col, row, tab);
            if (type != CELLTYPE_NONE && type != CELLTYPE_NOTE)
                n += 1.0;
            break;
        }
        case TXSTACK_DOUBLEREF: {
            uint16_t c1, r1, t1, c2, r2, t2;
            in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
            TxCellIterator it(in.GetDocument(), c1, r1, t1, c2, r2, t2, in.GetSubTotal());
            for (TxCell* cell = it.GetFirst(); cell; cell = it.GetNext())
                if (cell->GetCellType() != CELLTYPE_NOTE)
                    n += 1.0;
            break;
        }
        case TXSTACK_MATRIX: {
            const TxMatrix* m = in.PopMatrix();
            if (m)
                n += m->GetCount();
            break;
        }
        default:
            in.SetError(TXERR_BADARG);
            return;
        }
    }
    if (!in.HasError())
        in.PushDouble(n);
}

// TEILERGEBNIS (function number; argument): the argument is a range, or a
// number or single reference taken as a number. The aggregate runs with the
// subtotal flag set, so the iterators leave out filtered rows and formula
// cells that hold a subtotal themselves.
void SubTotal(TxFormulaInterpreter& in) {
    if (in.PopCount() != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    bool range = false;
    double number = 0.0;
    uint16_t c1 = 0, r1 = 0, t1 = 0, c2 = 0, r2 = 0, t2 = 0;
    switch (in.GetTopType()) {
    case TXSTACK_NUMBER:
    case TXSTACK_SINGLEREF:
        number = in.PopNumber();
        break;
    case TXSTACK_DOUBLEREF:
        in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
        range = true;
        break;
    default:
        in.PushError(TXERR_BADARG);
        return;
    }
    double function = std::floor(in.PopNumber());
    if (in.HasError())
        return;
    if (!(function >= 1 && function <= double(std::size(kSubTotalOps)))) {
        in.PushError(TXERR_BADARG);
        return;
    }
    if (range)
        in.PushDoubleRef(c1, r1, t1, c2, r2, t2);
    else
        in.PushDouble(number);
    in.PushByte(1);
    if (in.HasError())
        return;
    in.SetSubTotal(true);
    in.RunHandler(kSubTotalOps[int(function) - 1]);
    in.SetSubTotal(false);
}

}  // namespace

void TxRegisterFunctionsAggregate(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }
