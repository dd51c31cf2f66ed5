// Discrete and continuous distributions and the tests: BINOMVERT,
// KRITBINOM, NEGBINOMVERT, B, HYPGEOMVERT, POISSON, EXPONVERT, WEIBULL,
// TVERT, FVERT, CHIVERT, GTEST, TTEST and FTEST.
//
// Each takes a fixed list of numbers, or value lists for the tests. An
// argument outside the distribution's domain is 502, a test with too few
// values 519. The probabilities come from TxStatMath: the discrete ones in
// log space (a probability underflows only when it is itself below the
// double range), the F and chi-square tails exactly through the incomplete
// beta and gamma functions. TVERT keeps its exact finite series for whole
// degrees of freedom below 65536; above, the incomplete beta function.
// Variances of the tests are formed around the running mean, not from the
// sums of x and x*x, so that values with a large common part (1E9 + 1, ...)
// keep their spread.
#include <cmath>
#include <cstdint>
#include <vector>

#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncArgs.h"
#include "formula/TxFuncFamilies.h"
#include "formula/TxFuncNumberArgs.h"
#include "formula/TxStatMath.h"

namespace {

void BinomDist(TxFormulaInterpreter& in);
void CritBinom(TxFormulaInterpreter& in);
void NegBinomDist(TxFormulaInterpreter& in);
void BinomNormal(TxFormulaInterpreter& in);
void HypGeomDist(TxFormulaInterpreter& in);
void Poisson(TxFormulaInterpreter& in);
void ExponDist(TxFormulaInterpreter& in);
void Weibull(TxFormulaInterpreter& in);
void TDist(TxFormulaInterpreter& in);
void FDist(TxFormulaInterpreter& in);
void ChiDist(TxFormulaInterpreter& in);
void ZTest(TxFormulaInterpreter& in);
void TTest(TxFormulaInterpreter& in);
void FTest(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_BINOMDIST, &BinomDist},
    {TXOP_CRITBINOM, &CritBinom},
    {TXOP_NEGBINOMDIST, &NegBinomDist},
    {TXOP_B, &BinomNormal},
    {TXOP_HYPGEOMDIST, &HypGeomDist},
    {TXOP_POISSON, &Poisson},
    {TXOP_EXPONDIST, &ExponDist},
    {TXOP_WEIBULL, &Weibull},
    {TXOP_TDIST, &TDist},
    {TXOP_FDIST, &FDist},
    {TXOP_CHIDIST, &ChiDist},
    {TXOP_ZTEST, &ZTest},
    {TXOP_TTEST, &TTest},
    {TXOP_FTEST, &FTest},
};

using namespace TxStatMath;

constexpr double kPi = 3.141592653589793;
// Degrees of freedom from which TVERT leaves its series (a 16-bit count once).
constexpr double kTSeriesLimit = 65536;
// FVERT's and CHIVERT's bounds of the degrees of freedom.
constexpr double kFDegreesLimit = 1e10;
constexpr double kChiDegreesLimit = 100000;

bool OutsideUnit(double p) { return p < 0 || p > 1; }

// A probability, or error 502 where its sum of terms gave up (arguments too
// large to count their terms).
void PushProbability(TxFormulaInterpreter& in, double p) {
    if (std::isnan(p))
        in.PushError(TXERR_BADVALUE);
    else
        in.PushDouble(p);
}

// BINOMVERT(x; n; p; cumulative): x and n rounded down.
void BinomDist(TxFormulaInterpreter& in) {
    double a[4];
    if (!TxPopNumberList(in, 4, 4, a)) return;
    double x = std::floor(a[0]), n = std::floor(a[1]), p = a[2];
    if (n < 0 || x < 0 || x > n || OutsideUnit(p)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    PushProbability(in, a[3] != 0 ? BinomialDistribution(x, n, p) : BinomialDensity(x, n, p));
}

// KRITBINOM(n; p; alpha): the smallest k (at most n) whose cumulative
// binomial probability reaches alpha. The distribution function is monotone
// in k, so a bisection finds k in log2(n) steps; alpha = 1 is reached only
// at n itself (or at 0 when p = 0), even where the computed sum rounds to 1
// earlier.
void CritBinom(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    double n = std::floor(a[0]), p = a[1], alpha = a[2];
    if (n < 0 || OutsideUnit(alpha) || OutsideUnit(p)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    if (n == 0 || BinomialDistribution(0, n, p) >= alpha) {
        in.PushDouble(0);
        return;
    }
    if (alpha >= 1) {
        in.PushDouble(n);
        return;
    }
    double lo = 0, hi = n;  // below alpha at lo, reached at hi
    // Each step halves the interval until it is 1 wide; beyond 2^53 the
    // midpoint may equal an end, so the steps are counted too.
    for (int step = 0; hi - lo > 1 && step < 64; ++step) {
        double mid = std::floor((lo + hi) / 2);
        double c = BinomialDistribution(mid, n, p);
        if (std::isnan(c)) {
            in.PushError(TXERR_BADVALUE);
            return;
        }
        if (c >= alpha)
            hi = mid;
        else
            lo = mid;
    }
    in.PushDouble(hi);
}

// NEGBINOMVERT(f; s; p): f failures before the s-th success. Nothing is
// rounded: a fractional f counts as the next whole number (the factors
// run while their index is below f), s may be any positive real.
void NegBinomDist(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    double f = a[0], s = a[1], p = a[2];
    if (f < 0 || s < 0 || OutsideUnit(p)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(NegBinomialDensity(std::ceil(f), s, p));
}

// B(n; p; x) and B(n; p; x1; x2): the binomial probability of x, or of x1
// to x2, by the normal approximation with mean n p and deviation
// sqrt(n p (1 - p)) (no continuity correction). The range's probability is
// the difference of the normal integral at the signed distances of its ends
// from the mean, so that a range around the mean has its whole mass.
void BinomNormal(TxFormulaInterpreter& in) {
    double a[4];
    uint8_t count = TxPopNumberList(in, 3, 4, a);
    if (!count) return;
    double n = a[0], p = a[1];
    // p <= 0 and n <= 0 leave no deviation to divide by.
    bool bad = n <= a[2] || p >= 1 || p <= 0 || n <= 0;
    if (count == 4) bad = bad || n <= a[3];
    if (bad) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    double m = n * p;
    double d = std::sqrt(n * p * (1 - p));
    if (count == 3)
        in.PushDouble(NormalDensity(std::fabs(a[2] - m) / d) / d);
    else
        in.PushDouble(std::fabs(NormalIntegral((a[3] - m) / d) - NormalIntegral((a[2] - m) / d)));
}

// HYPGEOMVERT(x; n; M; N): x successes in a sample of n from N items holding
// M successes; all four rounded down.
void HypGeomDist(TxFormulaInterpreter& in) {
    double a[4];
    if (!TxPopNumberList(in, 4, 4, a)) return;
    double x = std::floor(a[0]), n = std::floor(a[1]), M = std::floor(a[2]), N = std::floor(a[3]);
    if (x < 0 || x > n || x > M || n > N || M > N || x < n + M - N) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(HypergeometricDensity(x, n, M, N));
}

// POISSON(x; lambda; cumulative): x rounded down. At lambda = 0 the one
// possible count is 0: density 1 there and 0 elsewhere, distribution 1.
void Poisson(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    double x = std::floor(a[0]), lambda = a[1];
    if (lambda < 0 || x < 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    PushProbability(in, a[2] != 0 ? PoissonDistribution(x, lambda) : PoissonDensity(x, lambda));
}

// EXPONVERT(x; lambda; cumulative).
void ExponDist(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    if (a[1] <= 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(a[2] != 0 ? ExponentialDistribution(a[0], a[1]) : ExponentialDensity(a[0], a[1]));
}

// WEIBULL(x; alpha; beta; cumulative). The density at 0 for a shape below 1
// is infinite: no valid result (519).
void Weibull(TxFormulaInterpreter& in) {
    double a[4];
    if (!TxPopNumberList(in, 4, 4, a)) return;
    double x = a[0], alpha = a[1], beta = a[2];
    if (alpha <= 0 || beta <= 0 || x < 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    if (a[3] != 0) {
        in.PushDouble(WeibullDistribution(x, alpha, beta));
        return;
    }
    double d = WeibullDensity(x, alpha, beta);
    if (std::isinf(d))
        in.PushError(TXERR_NORESULT);
    else
        in.PushDouble(d);
}

// The distribution function of Student's t with whole nu < 65536 degrees of
// freedom by its finite series (Abramowitz and Stegun 26.7.3 and 26.7.4).
double StudentTSeries(double x, uint32_t nu) {
    double t = x / std::sqrt(double(nu));
    // Beyond this t*t would overflow; the distribution is 0 or 1 there.
    if (std::fabs(t) > 1e150) return t > 0 ? 1.0 : 0.0;
    double w = 1 + t * t;
    double a;
    if (nu == 1) {
        a = std::atan(t) / kPi;
    } else if (nu % 2 == 1) {
        double g = t / (w * kPi);
        a = g;
        for (uint32_t i = 3; i + 2 <= nu; i += 2) {
            g = g * (1 - 1.0 / i) / w;
            a += g;
        }
        a += std::atan(t) / kPi;
    } else {
        double g = t / (2 * std::sqrt(w));
        a = g;
        for (uint32_t i = 2; i + 2 <= nu; i += 2) {
            g = g * (1 - 1.0 / i) / w;
            a += g;
        }
    }
    return a + 0.5;
}

// TVERT(x; nu; tails): the probability beyond x (one tail) or beyond |x| on
// both sides (two tails); nu and tails rounded down. The two-tailed
// probability is formed at |x|, so that it stays a probability for a
// negative x.
void TDist(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    double x = a[0], nu = std::floor(a[1]), tails = std::floor(a[2]);
    if (nu < 1 || (tails != 1 && tails != 2)) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    if (tails == 2) x = std::fabs(x);
    double upper = nu < kTSeriesLimit ? 1 - StudentTSeries(x, uint32_t(nu)) : StudentTUpperTail(x, nu);
    in.PushDouble(tails * upper);
}

// FVERT(x; nu1; nu2): the upper tail of the F distribution; nu1 and nu2
// rounded down.
void FDist(TxFormulaInterpreter& in) {
    double a[3];
    if (!TxPopNumberList(in, 3, 3, a)) return;
    double x = a[0], nu1 = std::floor(a[1]), nu2 = std::floor(a[2]);
    if (x < 0 || nu1 < 1 || nu2 < 1 || nu1 >= kFDegreesLimit || nu2 >= kFDegreesLimit) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(FUpperTail(x, nu1, nu2));
}

// CHIVERT(x; nu): the upper tail of the chi-square distribution; nu rounded
// down.
void ChiDist(TxFormulaInterpreter& in) {
    double a[2];
    if (!TxPopNumberList(in, 2, 2, a)) return;
    double x = a[0], nu = std::floor(a[1]);
    if (nu < 1 || nu >= kChiDegreesLimit || x < 0) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    in.PushDouble(ChiSquareUpperTail(x, nu));
}

// Count, mean and sum of squared deviations of a list of values.
struct MomentAcc {
    double n = 0;
    double mean = 0;
    double m2 = 0;
    double Variance() const { return m2 / (n - 1); }
};

// The values of one argument in walk order.
struct ListAcc {
    std::vector<double> values;
    void Add(double x) { values.push_back(x); }
};

// Walks the argument on top of the stack (a number, a cell, a range or a
// matrix) as a list of its own.
template <class Acc>
bool WalkOneArgument(TxFormulaInterpreter& in, Acc& acc) {
    in.PushByte(1);
    if (in.HasError()) return false;
    TxWalkNumbers(in, acc);
    return !in.HasError();
}

// In two passes: the mean, then the squared deviations from it.
MomentAcc Moments(const std::vector<double>& values) {
    MomentAcc m;
    m.n = double(values.size());
    m.m2 = TxSumSquaredDeviations(values, m.mean);
    return m;
}

// GTEST(values; mean [; variance]): the one-sided probability of the
// z-test, 0.5 - G(z) with z = (average - mean) / sqrt(variance / n). The
// third argument stands for the variance, not the deviation; without it
// the sample variance is used. A sample without spread divides by zero
// (503).
void ZTest(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count != 2 && count != 3) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double v = 0;
    if (count == 3) {
        v = in.PopNumber();
        if (in.HasError()) return;
        if (v <= 0) {
            in.PushError(TXERR_BADVALUE);
            return;
        }
    }
    double mu = in.PopNumber();
    if (in.HasError()) return;
    ListAcc list;
    if (!WalkOneArgument(in, list)) return;
    MomentAcc acc = Moments(list.values);
    if (acc.n <= 1) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    if (count == 2) v = acc.Variance();
    if (v <= 0) {
        in.SetError(TXERR_FLOATINGPOINT);
        return;
    }
    double z = (acc.mean - mu) / std::sqrt(v / acc.n);
    in.PushDouble(0.5 - NormalIntegral(z));
}

// TTEST(values1; values2; tails; type): the probability of Student's t-test
// that two samples have the same mean. Type 1 pairs the values in walk order
// (both lists equally long), type 2 assumes equal variances, type 3 unequal
// ones (Welch's degrees of freedom). Tails 1 or 2, both arguments rounded
// down. A sample of fewer than two values, or one without spread, gives no
// result (519).
void TTest(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count != 4) {
        in.PushError(TXERR_BADARG);
        return;
    }
    double type = std::floor(in.PopNumber());
    double tails = std::floor(in.PopNumber());
    if (in.HasError()) return;
    if ((tails != 1 && tails != 2) || type < 1 || type > 3) {
        in.PushError(TXERR_BADVALUE);
        return;
    }
    ListAcc second, first;
    if (!WalkOneArgument(in, second) || !WalkOneArgument(in, first)) return;
    const std::vector<double>& x = first.values;
    const std::vector<double>& y = second.values;
    double t = 0, df = 0, se = 0;
    if (type == 1) {
        if (x.size() != y.size()) {
            in.PushError(TXERR_BADVALUE);
            return;
        }
        std::vector<double> differences(x.size());
        for (size_t i = 0; i < x.size(); ++i) differences[i] = x[i] - y[i];
        MomentAcc d = Moments(differences);
        if (d.n < 2) {
            in.PushError(TXERR_NORESULT);
            return;
        }
        se = std::sqrt(d.Variance() / d.n);
        t = d.mean;
        df = d.n - 1;
    } else {
        MomentAcc m1 = Moments(x), m2 = Moments(y);
        if (m1.n < 2 || m2.n < 2) {
            in.PushError(TXERR_NORESULT);
            return;
        }
        double v1 = m1.Variance(), v2 = m2.Variance();
        if (type == 2) {
            df = m1.n + m2.n - 2;
            double pooled = (m1.m2 + m2.m2) / df;
            se = std::sqrt(pooled * (1 / m1.n + 1 / m2.n));
        } else {
            double a1 = v1 / m1.n, a2 = v2 / m2.n;
            se = std::sqrt(a1 + a2);
            double denom = a1 * a1 / (m1.n - 1) + a2 * a2 / (m2.n - 1);
            df = denom > 0 ? (a1 + a2) * (a1 + a2) / denom : 0;
        }
        t = m1.mean - m2.mean;
    }
    if (!(se > 0) || !(df > 0)) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    in.PushDouble(tails * StudentTUpperTail(std::fabs(t / se), df));
}

// FTEST(values1; values2): the two-sided probability of the F-test that the
// two samples have the same variance. Fewer than two values in a sample, or
// a sample without spread, give no result (519).
void FTest(TxFormulaInterpreter& in) {
    uint8_t count = in.PopCount();
    if (in.HasError()) return;
    if (count != 2) {
        in.PushError(TXERR_BADARG);
        return;
    }
    ListAcc secondValues, firstValues;
    if (!WalkOneArgument(in, secondValues) || !WalkOneArgument(in, firstValues)) return;
    MomentAcc first = Moments(firstValues.values), second = Moments(secondValues.values);
    if (first.n < 2 || second.n < 2 || !(first.m2 > 0) || !(second.m2 > 0)) {
        in.PushError(TXERR_NORESULT);
        return;
    }
    double f = first.Variance() / second.Variance();
    double upper = FUpperTail(f, first.n - 1, second.n - 1);
    in.PushDouble(2 * std::fmin(upper, 1 - upper));
}

}  // namespace

void TxRegisterFunctionsDistribution(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }
