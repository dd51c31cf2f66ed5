// Order statistics over the sorted numbers of the arguments: MEDIAN,
// QUANTIL, QUARTILE, MODALWERT, KGRÖSSTE, KKLEINSTE, QUANTILSRANG,
// GESTUTZTMITTEL; and RANG, which walks its values without sorting them.
//
// All but RANG gather their values with GatherSortedValues (at most 10000;
// no number at all is error 519). The parameter of a two-argument function
// is the last argument and is popped before the values are gathered.
// KGRÖSSTE and KKLEINSTE count distinct values: of 5, 5, 4 the second
// largest is 4. MODALWERT answers the smallest of the values that occur most
// often, and error 519 when no value occurs twice.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/TxDocumentIterator.h"
#include "core/TxErrorCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxMatrix.h"
#include "formula/TxSortedValues.h"

namespace {

void Median(TxFormulaInterpreter& in);
void Percentile(TxFormulaInterpreter& in);
void Quartile(TxFormulaInterpreter& in);
void Mode(TxFormulaInterpreter& in);
void Large(TxFormulaInterpreter& in);
void Small(TxFormulaInterpreter& in);
void PercentRank(TxFormulaInterpreter& in);
void TrimMean(TxFormulaInterpreter& in);
void Rank(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_MEDIAN, &Median},
    {TXOP_PERCENTILE, &Percentile},
    {TXOP_QUARTILE, &Quartile},
    {TXOP_MODE, &Mode},
    {TXOP_LARGE, &Large},
    {TXOP_SMALL, &Small},
    {TXOP_PERCENTRANK, &PercentRank},
    {TXOP_TRIMMEAN, &TrimMean},
    {TXOP_RANK, &Rank},
};

// The values of argCount arguments; false (error 519 pushed after any error
// of the gathering) when there are none.
bool Gather(TxFormulaInterpreter& in, uint8_t argCount, TxSortedValues& a) {
    if (GatherSortedValues(in, argCount, a)) return true;
    in.PushError(TXERR_NORESULT);
    return false;
}

// The count of a function of one or more value arguments; 0 (error 504
// pushed) for none.
uint8_t PopValueCount(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return 0;
    if (count == 0) in.PushError(TXERR_BADARG);
    return count;
}

// The parameter of a function of exactly two arguments; false when the
// count is another (error 504) or the fetch failed.
bool PopParameter(TxFormulaInterpreter& in, double& parameter) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return false;
    if (count != 2) {
        in.PushError(TXERR_BADARG);
        return false;
    }
    parameter = in.PopNumber();
    return !in.HasError();
}

double MedianOf(const TxSortedValues& a) {
    const uint32_t n = a.GetCount();
    if (n % 2 == 1) return a[(n - 1) / 2];
    return (a[n / 2 - 1] + a[n / 2]) * 0.5;
}

// Linear interpolation between the two values that enclose rank (n - 1) p.
double PercentileOf(const TxSortedValues& a, double p) {
    const uint32_t n = a.GetCount();
    if (n == 1) return a[0];
    double h = double(n - 1) * p;
    double j = std::floor(h);
    double d = h - j;
    uint32_t k = uint32_t(j);
    if (d == 0.0) return a[k];
    return a[k] + (a[k + 1] - a[k]) * d;
}

void Median(TxFormulaInterpreter& in) {
    uint8_t count = PopValueCount(in);
    TxSortedValues a;
    if (count == 0 || !Gather(in, count, a)) return;
    in.PushDouble(MedianOf(a));
}

void Percentile(TxFormulaInterpreter& in) {
    double p;
    if (!PopParameter(in, p)) return;
    if (p < 0.0 || p > 1.0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    TxSortedValues a;
    if (Gather(in, 1, a)) in.PushDouble(PercentileOf(a, p));
}

void Quartile(TxFormulaInterpreter& in) {
    double q;
    if (!PopParameter(in, q)) return;
    q = std::floor(q);
    if (q < 0.0 || q > 4.0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    TxSortedValues a;
    if (!Gather(in, 1, a)) return;
    const uint32_t n = a.GetCount();
    double result;
    switch (int(q)) {
    case 0:
        result = a[0];
        break;
    case 1:
        result = PercentileOf(a, 0.25);
        break;
    case 2:
        result = MedianOf(a);
        break;
    case 3:
        result = PercentileOf(a, 0.75);
        break;
    default:
        result = a[n - 1];
        break;
    }
    in.PushDouble(n == 1 ? a[0] : result);
}

void Mode(TxFormulaInterpreter& in) {
    uint8_t count = PopValueCount(in);
    TxSortedValues a;
    if (count == 0 || !Gather(in, count, a)) return;
    const uint32_t n = a.GetCount();
    uint32_t best = 1, run = 1;
    double bestValue = a[0];
    for (uint32_t i = 1; i < n; ++i) {
        run = a[i] == a[i - 1] ? run + 1 : 1;
        // Only a strictly longer run wins: of equal counts the smallest value.
        if (run > best) {
            best = run;
            bestValue = a[i];
        }
    }
    if (best == 1)
        in.PushError(TXERR_NORESULT);
    else
        in.PushDouble(bestValue);
}

// The k-th distinct value from the top (fromTop) or from the bottom.
void KthDistinct(TxFormulaInterpreter& in, bool fromTop) {
    double k;
    if (!PopParameter(in, k)) return;
    k = std::floor(k);
    if (k == 0.0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    TxSortedValues a;
    if (!Gather(in, 1, a)) return;
    const uint32_t n = a.GetCount();
    // A negative k counts as larger than any count.
    if (k < 0.0 || double(n) < k) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    const uint32_t wanted = uint32_t(k);
    uint32_t seen = 0;
    for (uint32_t step = 0; step < n; ++step) {
        uint32_t i = fromTop ? n - 1 - step : step;
        uint32_t previous = fromTop ? i + 1 : i - 1;
        if (step == 0 || a[i] != a[previous]) {
            if (++seen == wanted) {
                in.PushDouble(a[i]);
                return;
            }
        }
    }
    in.PushError(TXERR_NORESULT);
}

void Large(TxFormulaInterpreter& in) { KthDistinct(in, true); }
void Small(TxFormulaInterpreter& in) { KthDistinct(in, false); }

// The share of the values below x, interpolated between the two values that
// enclose x. One value alone divides by n - 1 = 0 (error 503).
void PercentRank(TxFormulaInterpreter& in) {
    double x;
    if (!PopParameter(in, x)) return;
    TxSortedValues a;
    if (!Gather(in, 1, a)) return;
    const uint32_t n = a.GetCount();
    if (x < a[0] || x > a[n - 1]) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    const uint32_t s = uint32_t(std::lower_bound(a.GetData(), a.GetData() + n, x) - a.GetData());
    const double last = double(n - 1);
    if (a[s] == x)
        in.PushDouble(double(s) / last);
    else
        in.PushDouble(((x - a[s - 1]) / (a[s] - a[s - 1]) + double(s - 1)) / last);
}

// The mean without floor(n * fraction) values, made even, half of them at
// each end.
void TrimMean(TxFormulaInterpreter& in) {
    double fraction;
    if (!PopParameter(in, fraction)) return;
    if (fraction < 0.0 || fraction >= 1.0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    TxSortedValues a;
    if (!Gather(in, 1, a)) return;
    const uint32_t n = a.GetCount();
    uint32_t t = uint32_t(std::floor(double(n) * fraction));
    if (t % 2 == 1) --t;
    const uint32_t h = t / 2;
    long double sum = 0;
    for (uint32_t i = h; i < n - h; ++i) sum += a[i];
    in.PushDouble(double(sum / (n - 2 * h)));
}

// RANG: 1 plus the number of values greater than x (order 0) or smaller
// (any other order); error 519 when x is not among the values.
struct TxRankCounter {
    double x = 0;
    bool descending = true;
    bool found = false;
    uint32_t rank = 1;
    void Add(double v) {
        if (v == x)
            found = true;
        else if (descending ? v > x : v < x)
            ++rank;
    }
};

void Rank(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count != 2 && count != 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    TxRankCounter counter;
    if (count == 3) counter.descending = in.PopNumber() == 0.0;
    if (in.HasError()) return;
    // The values lie above x: each kind pops them, then x.
    switch (in.GetTopType()) {
    case TXSTACK_NUMBER: {
        double v = in.PopDouble();
        counter.x = in.PopNumber();
        counter.Add(v);
        break;
    }
    case TXSTACK_SINGLEREF: {
        uint16_t col, row, tab;
        in.PopSingleRef(col, row, tab);
        counter.x = in.PopNumber();
        if (!in.HasError() && in.HasCellNumber(col, row, tab)) counter.Add(in.GetCellValue(col, row, tab));
        break;
    }
    case TXSTACK_DOUBLEREF: {
        uint16_t c1, r1, t1, c2, r2, t2;
        in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
        counter.x = in.PopNumber();
        if (in.HasError()) return;
        TxValueIterator it(in.GetDocument(), c1, r1, t1, c2, r2, t2, in.GetSubTotal());
        double v;
        uint16_t error;
        for (bool more = it.GetFirst(v, error); more; more = it.GetNext(v, error)) {
            counter.Add(v);
            if (error != 0) {
                in.SetError(error);
                break;
            }
        }
        break;
    }
    case TXSTACK_MATRIX: {
        const TxMatrix* m = in.PopMatrix();
        counter.x = in.PopNumber();
        if (!m || in.HasError()) break;
        const uint32_t n = m->GetCount();
        for (uint32_t k = 0; k < n; ++k)
            if (m->IsNumber(k)) counter.Add(m->GetValueAt(k));
        break;
    }
    default:
        in.PushError(TXERR_BADARG);
        return;
    }
    if (in.HasError()) return;
    if (counter.found)
        in.PushDouble(double(counter.rank));
    else
        in.PushError(TXERR_NORESULT);
}

}  // namespace

void TxRegisterFunctionsOrderStatistics(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }
