// Moments, deviations and special means of the numbers of the arguments:
// KURT, SCHIEFE, MITTELABW, SUMQUADABW, HARMITTEL, GEOMITTEL.
//
// The deviations are taken from the mean in two passes: the arguments are
// walked once into an array, the mean is formed (and corrected by the mean
// of the residuals), and the sums of the deviations' powers follow from the
// array. Sums of powers of the raw values (S2 - S1^2/n) lose every digit
// when the values lie far from zero, so they are never used.
//
// Too few values for a formula's denominators (fewer than 4 for KURT, 3 for
// SCHIEFE, none for the others) and a variance of 0 are a division by zero:
// error 503. HARMITTEL and GEOMITTEL take positive values only (error 502);
// the geometric mean is summed in logarithms, so many large values do not
// overflow.
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "core/TxErrorCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncArgs.h"
#include "formula/TxFuncFamilies.h"

namespace {

void Kurtosis(TxFormulaInterpreter& in);
void Skewness(TxFormulaInterpreter& in);
void MeanDeviation(TxFormulaInterpreter& in);
void SquaredDeviations(TxFormulaInterpreter& in);
void HarmonicMean(TxFormulaInterpreter& in);
void GeometricMean(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_KURT, &Kurtosis},           {TXOP_SKEW, &Skewness},        {TXOP_AVEDEV, &MeanDeviation},
    {TXOP_DEVSQ, &SquaredDeviations}, {TXOP_HARMEAN, &HarmonicMean}, {TXOP_GEOMEAN, &GeometricMean},
};

// Pops the count and walks the arguments with the families' value walk,
// which pops a count byte itself. A count of 0 pushes error 504. False when
// an error is set.
template <class Acc>
bool WalkValues(TxFormulaInterpreter& in, Acc& acc) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return false;
    if (count == 0) {
        in.PushError(TXERR_BADARG);
        return false;
    }
    in.PushByte(count);
    if (!in.HasError()) TxWalkNumbers(in, acc);
    return !in.HasError();
}

struct TxValueArray {
    std::vector<double> values;
    bool outOfMemory = false;
    void Add(double v) {
        if (outOfMemory) return;
        try {
            values.push_back(v);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    }
};

// The deviations of the values from their mean.
struct TxDeviations {
    double n = 0;
    double mean = 0;
    long double sum2 = 0;    // sum of (x - m)^2
    long double sumAbs = 0;  // sum of |x - m|
    // The sums of the powers of (x - m) / scale, scale the largest |x - m|:
    // the shape measures do not depend on the scale, and their powers of
    // 1E80 or 1E-100 would leave the range of the numbers.
    long double scaled2 = 0;
    long double scaled3 = 0;
    long double scaled4 = 0;
};

// The values of the arguments and their deviations; false when an error is
// set (the function then pushes 0, the error standing).
bool Deviations(TxFormulaInterpreter& in, TxDeviations& d) {
    TxValueArray a;
    if (!WalkValues(in, a) || a.outOfMemory) {
        in.PushError(TXERR_STACKFULL);
        return false;
    }
    const std::vector<double>& v = a.values;
    d.n = double(v.size());
    if (v.empty()) return true;
    long double sum = 0;
    for (double x : v) sum += x;
    // The mean as a sum of two parts: the mean of the residuals corrects the
    // rounding of the first, and x - mean stays exact for values near it.
    const long double mean = sum / v.size();
    long double residual = 0;
    for (double x : v) residual += x - mean;
    const long double correction = residual / v.size();
    d.mean = double(mean + correction);
    long double scale = 0;
    for (double x : v) {
        long double e = ((long double)x - mean) - correction;
        long double a = e < 0 ? -e : e;
        d.sum2 += e * e;
        d.sumAbs += a;
        if (a > scale) scale = a;
    }
    if (scale == 0) return true;
    for (double x : v) {
        long double e = (((long double)x - mean) - correction) / scale;
        long double e2 = e * e;
        d.scaled2 += e2;
        d.scaled3 += e2 * e;
        d.scaled4 += e2 * e2;
    }
    return true;
}

void Kurtosis(TxFormulaInterpreter& in) {
    TxDeviations d;
    if (!Deviations(in, d)) return;
    const double n = d.n;
    const long double v = n > 1 ? d.scaled2 / (n - 1) : 0.0L;
    if (n < 4 || v == 0.0L) {
        in.PushError(TXERR_FLOATINGPOINT);
        return;
    }
    in.PushDouble(double(n * (n + 1) / ((n - 1) * (n - 2) * (n - 3) * v * v) * d.scaled4 -
                         3 * (n - 1) * (n - 1) / ((n - 2) * (n - 3))));
}

void Skewness(TxFormulaInterpreter& in) {
    TxDeviations d;
    if (!Deviations(in, d)) return;
    const double n = d.n;
    const long double v = n > 1 ? d.scaled2 / (n - 1) : 0.0L;
    if (n < 3 || v == 0.0L) {
        in.PushError(TXERR_FLOATINGPOINT);
        return;
    }
    in.PushDouble(double(n / ((n - 1) * (n - 2) * v * std::sqrt(v)) * d.scaled3));
}

void MeanDeviation(TxFormulaInterpreter& in) {
    TxDeviations d;
    if (!Deviations(in, d)) return;
    if (d.n == 0) {
        in.PushError(TXERR_FLOATINGPOINT);
        return;
    }
    in.PushDouble(double(d.sumAbs / d.n));
}

void SquaredDeviations(TxFormulaInterpreter& in) {
    TxDeviations d;
    if (!Deviations(in, d)) return;
    if (d.n == 0) {
        in.PushError(TXERR_FLOATINGPOINT);
        return;
    }
    in.PushDouble(double(d.sum2));
}

// The sum of 1/x or of ln x over positive values; the first value of 0 or
// below is error 502 and ends the sum.
struct TxPositiveSum {
    TxFormulaInterpreter& in;
    bool logarithms;
    double n = 0;
    long double sum = 0;
    void Add(double x) {
        if (in.HasError()) return;
        if (x <= 0.0) {
            in.SetError(TXERR_BADVALUE);
            return;
        }
        n += 1;
        sum += logarithms ? std::log((long double)x) : 1.0L / x;
    }
};

void HarmonicMean(TxFormulaInterpreter& in) {
    TxPositiveSum s{in, false};
    if (!WalkValues(in, s)) return;
    if (s.n == 0) {
        in.PushError(TXERR_FLOATINGPOINT);
        return;
    }
    in.PushDouble(double(s.n / s.sum));
}

void GeometricMean(TxFormulaInterpreter& in) {
    TxPositiveSum s{in, true};
    if (!WalkValues(in, s)) return;
    if (s.n == 0) {
        in.PushError(TXERR_FLOATINGPOINT);
        return;
    }
    in.PushDouble(double(std::exp(s.sum / s.n)));
}

}  // namespace

void TxRegisterFunctionsMoments(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }
