// Aggregates over argument lists: MIN, MAX, SUMME, QUADRATESUMME, PRODUKT,
// MITTELWERT, ANZAHL, ANZAHL2, VARIANZ, VARIANZEN, STABW, STABWN, and
// TEILERGEBNIS, which runs one of them over a range without the rows a filter
// hides and without the cells that are subtotals themselves.
//
// Each argument is a number, a cell reference, a range or a matrix. Cells
// and elements without a number are passed over; a text or count argument
// is error 504. A cell whose value carries an error code passes the code on
// (the value has been used by then; the error ends the run).
#include <cmath>
#include <cstdint>
#include <iterator>

#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncArgs.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxMatrix.h"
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
    {TXOP_MIN, &Min},           {TXOP_MAX, &Max},         {TXOP_SUM, &Sum},     {TXOP_SUMSQ, &SumSq},
    {TXOP_PRODUCT, &Product},   {TXOP_AVERAGE, &Average}, {TXOP_COUNT, &Count}, {TXOP_COUNTA, &CountA},
    {TXOP_VAR, &Var},           {TXOP_VARP, &VarP},       {TXOP_STDEV, &StDev}, {TXOP_STDEVP, &StDevP},
    {TXOP_SUBTOTAL, &SubTotal},
};

// The handlers TEILERGEBNIS runs, by its function number 1..11 (the function
// codes of subtotals and consolidation).
constexpr uint16_t kSubTotalOps[] = {
    TXOP_AVERAGE, TXOP_COUNT,  TXOP_COUNTA, TXOP_MAX, TXOP_MIN,  TXOP_PRODUCT,
    TXOP_STDEV,   TXOP_STDEVP, TXOP_SUM,    TXOP_VAR, TXOP_VARP,
};

// The extremes start from the first value seen, not from a bound such as
// +-1.7E307 (which would make MIN(1,7E307) fail); of equal values the first
// stays.
struct MinAcc {
    double value = 0.0;
    bool seen = false;
    void Add(double x) {
        if (!seen || x < value) value = x;
        seen = true;
    }
};

struct MaxAcc {
    double value = 0.0;
    bool seen = false;
    void Add(double x) {
        if (!seen || x > value) value = x;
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

// Counts what a walk hands over (ANZAHL, ANZAHL2).
struct CountAcc {
    double value = 0.0;
    void Add(double) { value += 1.0; }
};

template <class Acc>
void PushExtreme(TxFormulaInterpreter& in) {
    Acc acc;
    TxWalkNumbers(in, acc);
    if (in.HasError()) return;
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
    if (!in.HasError()) in.PushDouble(acc.value);
}

void Sum(TxFormulaInterpreter& in) { PushFold<SumAcc>(in); }
void SumSq(TxFormulaInterpreter& in) { PushFold<SumSqAcc>(in); }
void Product(TxFormulaInterpreter& in) { PushFold<ProductAcc>(in); }

// Dividing by no values is the floating-point fault it always was: 503.
void Average(TxFormulaInterpreter& in) {
    AverageAcc acc;
    TxWalkNumbers(in, acc);
    if (in.HasError()) return;
    if (acc.count == 0) {
        in.SetError(TXERR_FLOATINGPOINT);
        return;
    }
    in.PushDouble(acc.sum / acc.count);
}

// The variance of the sample (divisor n - 1) or of the population (n), in
// two passes over the values (TxSumSquaredDeviations); too few values divide
// by zero: 503.
void PushVariance(TxFormulaInterpreter& in, bool sample, bool root) {
    TxValueList list;
    TxWalkNumbers(in, list);
    if (in.HasError()) return;
    const double n = double(list.values.size());
    double divisor = sample ? n - 1.0 : n;
    if (divisor <= 0.0) {
        in.SetError(TXERR_FLOATINGPOINT);
        return;
    }
    double mean = 0.0;
    double v = TxSumSquaredDeviations(list.values, mean) / divisor;
    in.PushDouble(root ? std::sqrt(v) : v);
}

void Var(TxFormulaInterpreter& in) { PushVariance(in, true, false); }
void VarP(TxFormulaInterpreter& in) { PushVariance(in, false, false); }
void StDev(TxFormulaInterpreter& in) { PushVariance(in, true, true); }
void StDevP(TxFormulaInterpreter& in) { PushVariance(in, false, true); }

// ANZAHL: numbers, texts that read as numbers, cells holding numbers (a
// single cell with an error code counts), the values of ranges without an
// error code (errors are passed over, not reported) and the numbers of
// matrices.
void Count(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    CountAcc acc;
    TxCollectArgs(in, TXCOLLECT_COERCE_TEXT | TXCOLLECT_SKIP_ERRORS, acc);
    if (!in.HasError()) in.PushDouble(acc.value);
}

// ANZAHL2: every number and text, every cell but notes without content, and
// every element of a matrix.
void CountA(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    CountAcc acc;
    TxCollectArgs(in, TXCOLLECT_COUNT_ENTRIES, acc);
    if (!in.HasError()) in.PushDouble(acc.value);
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
    if (in.HasError()) return;
    if (!(function >= 1 && function <= double(std::size(kSubTotalOps)))) {
        in.PushError(TXERR_BADARG);
        return;
    }
    if (range)
        in.PushDoubleRef(c1, r1, t1, c2, r2, t2);
    else
        in.PushDouble(number);
    in.PushByte(1);
    if (in.HasError()) return;
    in.SetSubTotal(true);
    in.RunHandler(kSubTotalOps[int(function) - 1]);
    in.SetSubTotal(false);
}

}  // namespace

void TxRegisterFunctionsAggregate(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }
