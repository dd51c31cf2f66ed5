// The discrete densities follow Catherine Loader's saddle-point form
// ("Fast and accurate computation of binomial probabilities", 2000): a
// density is exp(-stirlerr - bd0 ...) / sqrt(2 pi x ...), where stirlerr is
// the error of Stirling's formula and bd0(x, m) = x ln(x/m) + m - x is
// formed without cancellation. Every factor stays near 1 in log space, so
// the density has full relative precision and underflows only when the
// result itself does. The cumulative sums start at the requested value and
// walk away from the mode, where the terms shrink; beyond the mean the
// complement's tail is summed instead.
//
// The incomplete gamma and beta functions use the power series and the
// continued fraction (modified Lentz), each on the side where it converges
// fast, with the prefactor x^a e^-x / Gamma(a) (or x^a y^b / B(a, b)) taken
// from the same saddle-point densities.
#include "formula/TxStatMath.h"

#include <cerrno>
#include <cmath>

namespace TxStatMath {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kLnSqrt2Pi = 0.91893853320467274;  // ln(sqrt(2 pi))
constexpr double kSqrt2 = 1.4142135623730951;

// Underflows inside a routine are answers, not errors: errno is put back as
// it was when the routine was entered.
class ErrnoKeeper {
public:
    ErrnoKeeper() : saved_(errno) {}
    ~ErrnoKeeper() { errno = saved_; }
    ErrnoKeeper(const ErrnoKeeper&) = delete;
    ErrnoKeeper& operator=(const ErrnoKeeper&) = delete;

private:
    int saved_;
};

// Coefficients in ascending powers. T0: G(x)/x in powers of x^2 for |x| < 1
// (the series alternates: the coefficient of x^18 is -1.1301172E-10; with
// a plus sign G would be 2.3E-10 too large near 1); T2, T4: Taylor
// expansions of G around 2 and 4; TA: the asymptotic series of the tail in
// powers of 1/x^2.
constexpr double kT0[12] = {
    0.3989422804014327,  -0.06649038006690546, 0.00997355701003582, -0.00118732821548045,
    0.00011543468761616, -9.4446562595e-06,    6.6596935163e-07,    -4.122667415e-08,
    2.27352982e-09,      -1.1301172e-10,       5.11243e-12,         -2.1218e-13,
};
constexpr double kT2[24] = {
    0.4772498680518208,   0.05399096651318805,  -0.05399096651318805, 0.02699548325659403,
    -0.00449924720943234, -0.00224962360471617, 0.0013497741628297,   -0.0001178374269137,
    -0.00011515930357476, 3.704737285544e-05,   2.82690796889e-06,    -3.54513195524e-06,
    3.7669563126e-07,     1.9202407921e-07,     -5.22690859e-08,      -4.91799345e-09,
    3.66377919e-09,       -1.5981997e-10,       -1.7381238e-10,       2.624031e-11,
    5.60919e-12,          -1.72127e-12,         -8.634e-14,           7.894e-14,
};
constexpr double kT4[21] = {
    0.4999683287581669,  0.00013383022576489, -0.00026766045152977, 0.00033457556441221, -0.00028996548915725,
    0.00018178605666397, -8.252863922168e-05, 2.551802519049e-05,   -3.91665839292e-06,  -7.4018205222e-07,
    6.4422023359e-07,    -1.737015534e-07,    9.09595465e-09,       9.44943118e-09,      -3.29957075e-09,
    2.9492075e-10,       1.1874477e-10,       -4.420396e-11,        3.61422e-12,         1.43638e-12,
    -4.5848e-13,
};
constexpr double kTA[5] = {-1, 1, -3, 15, -105};

// Abramowitz and Stegun 26.2.23.
constexpr double kC0 = 2.515517, kC1 = 0.802853, kC2 = 0.010328;
constexpr double kD1 = 1.432788, kD2 = 0.189269, kD3 = 0.001308;

// Phi(x) through the library's complementary error function: full relative
// precision in the lower tail.
double NormalLower(double x) { return 0.5 * std::erfc(-x / kSqrt2); }

// ln(n!) - ln(sqrt(2 pi n) (n/e)^n) at n = 0, 0.5, 1, ... 15 (mpmath, 20
// digits): the counts where the series below is not yet accurate and
// lgamma's difference loses digits.
constexpr double kStirlingHalves[31] = {
    0.0,
    0.15342640972002734529,
    0.08106146679532725822,
    0.054814121051917653896,
    0.041340695955409294094,
    0.033162873519936287485,
    0.027677925684998339149,
    0.023746163656297495971,
    0.020790672103765093112,
    0.018488450532673185231,
    0.016644691189821192163,
    0.015134973221917378874,
    0.013876128823070747999,
    0.012810465242920226924,
    0.011896709945891770095,
    0.011104559758206917327,
    0.010411265261972096497,
    0.0097994161261588032984,
    0.0092554621827127329177,
    0.008768700134139385463,
    0.0083305634333628712565,
    0.0079341145643140205472,
    0.007573675487951840795,
    0.0072445543013203831795,
    0.0069428401072095298657,
    0.0066652470327076824424,
    0.0064089941880042070684,
    0.0061717122630394576475,
    0.0059513701127588477356,
    0.005746216513010115682,
    0.005554733551962801371,
};

// ln(n!) - ln(sqrt(2 pi n) (n/e)^n), n > 0.
double StirlingError(double n) {
    constexpr double S0 = 1.0 / 12, S1 = 1.0 / 360, S2 = 1.0 / 1260, S3 = 1.0 / 1680, S4 = 1.0 / 1188;
    if (n <= 15.0) {
        double twice = n + n;
        if (twice == std::floor(twice)) return kStirlingHalves[int(twice)];
        return std::lgamma(n + 1.0) - (n + 0.5) * std::log(n) + n - kLnSqrt2Pi;
    }
    double nn = n * n;
    if (n > 500) return (S0 - S1 / nn) / n;
    if (n > 80) return (S0 - (S1 - S2 / nn) / nn) / n;
    if (n > 35) return (S0 - (S1 - (S2 - S3 / nn) / nn) / nn) / n;
    return (S0 - (S1 - (S2 - (S3 - S4 / nn) / nn) / nn) / nn) / n;
}

// x ln(x/m) + m - x, without the cancellation of its terms when x is near m.
double DevianceTerm(double x, double m) {
    if (std::fabs(x - m) < 0.1 * (x + m)) {
        double v = (x - m) / (x + m);
        double s = (x - m) * v;
        double ej = 2 * x * v;
        v *= v;
        // The series converges like v^j with v < 1/100.
        for (int j = 1; j < 1000; ++j) {
            ej *= v;
            double s1 = s + ej / (2 * j + 1);
            if (s1 == s) return s1;
            s = s1;
        }
        return s;
    }
    return x * std::log(x / m) + m - x;
}

// The binomial density for real x and n, with q = 1 - p given exactly.
double BinomialRaw(double x, double n, double p, double q) {
    if (p == 0) return x == 0 ? 1.0 : 0.0;
    if (q == 0) return x == n ? 1.0 : 0.0;
    if (x == 0) {
        if (n == 0) return 1.0;
        double lc = p < 0.1 ? -DevianceTerm(n, n * q) - n * p : n * std::log(q);
        return std::exp(lc);
    }
    if (x == n) {
        double lc = q < 0.1 ? -DevianceTerm(n, n * p) - n * q : n * std::log(p);
        return std::exp(lc);
    }
    if (x < 0 || x > n) return 0.0;
    double lc = StirlingError(n) - StirlingError(x) - StirlingError(n - x) - DevianceTerm(x, n * p) -
                DevianceTerm(n - x, n * q);
    // ln(2 pi x (n - x) / n); for x near n the difference n - x is exact
    // where 1 - x/n would round.
    double lf = std::log(2 * kPi) + std::log(x) + (x < 0.5 * n ? std::log1p(-x / n) : std::log((n - x) / n));
    return std::exp(lc - 0.5 * lf);
}

// The Poisson density for real x >= 0.
double PoissonRaw(double x, double lambda) {
    if (lambda == 0) return x == 0 ? 1.0 : 0.0;
    if (x == 0) return std::exp(-lambda);
    if (x < 0) return 0.0;
    return std::exp(-StirlingError(x) - DevianceTerm(x, lambda)) / std::sqrt(2 * kPi * x);
}

// Bounds of the series and continued fractions: each converges in about
// sqrt(a) steps; the bound only keeps a damaged argument from looping.
constexpr int kMaxIterations = 200000;
constexpr double kEpsilon = 1e-16;
constexpr double kTiny = 1e-300;

// P(a, x) by its power series; for x < a + 1.
double GammaPSeries(double a, double x) {
    double sum = 1.0, term = 1.0;
    for (int n = 1; n < kMaxIterations; ++n) {
        term *= x / (a + n);
        sum += term;
        if (term < sum * kEpsilon) break;
    }
    return PoissonRaw(a, x) * sum;
}

// Q(a, x) by its continued fraction; for x >= a + 1.
double GammaQFraction(double a, double x) {
    double b = x + 1 - a;
    double c = 1 / kTiny;
    double d = 1 / b;
    double h = d;
    for (int i = 1; i < kMaxIterations; ++i) {
        double an = -i * (i - a);
        b += 2;
        d = an * d + b;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = b + an / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < kEpsilon) break;
    }
    // The prefactor x^a e^-x / Gamma(a) is a times the Poisson density at a.
    return PoissonRaw(a, x) * a * h;
}

// The continued fraction of I_x(a, b), y = 1 - x; converges fast for
// x < (a+1)/(a+b+2). Its first denominator 1 - (a+b) x / (a+1) is formed
// from y: near that bound, for a much larger than b, the difference would
// lose the digits of a.
double BetaFraction(double x, double y, double a, double b) {
    double qab = a + b, qap = a + 1, qam = a - 1;
    double c = 1, d = ((1 - b) + qab * y) / qap;
    if (std::fabs(d) < kTiny) d = kTiny;
    d = 1 / d;
    double h = d;
    for (int m = 1; m < kMaxIterations; ++m) {
        int m2 = 2 * m;
        double aa = m * (b - m) * x / ((qam + m2) * (a + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        h *= d * c;
        aa = -(a + m) * (qab + m) * x / ((a + m2) * (qap + m2));
        d = 1 + aa * d;
        if (std::fabs(d) < kTiny) d = kTiny;
        c = 1 + aa / c;
        if (std::fabs(c) < kTiny) c = kTiny;
        d = 1 / d;
        double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1) < kEpsilon) break;
    }
    return h;
}

// x^a y^b / (a B(a, b)) through the binomial density at a of a + b trials.
double BetaPrefactor(double x, double y, double a, double b) { return BinomialRaw(a, a + b, x, y) * b / (a + b); }

}  // namespace

double PolyEval(const double* coefficient, int degree, double x) {
    double sum = coefficient[degree];
    for (int i = degree - 1; i >= 0; --i) sum = sum * x + coefficient[i];
    return sum;
}

// Beyond this distance from 0 the density is below the double range (and
// x * x would overflow for the largest x).
constexpr double kNormalLimit = 40;

double NormalDensity(double x) {
    ErrnoKeeper keep;
    if (std::fabs(x) > kNormalLimit) return 0.0;
    return std::exp(-0.5 * x * x) * kInvSqrt2Pi;
}

double NormalIntegral(double x) {
    double a = std::fabs(x);
    double g;
    if (a < 1)
        g = a * PolyEval(kT0, 11, a * a);
    else if (a < 3)
        g = PolyEval(kT2, 23, a - 2);
    else if (a < 5)
        g = PolyEval(kT4, 20, a - 4);
    else if (a > kNormalLimit)
        g = 0.5;
    else
        g = PolyEval(kTA, 4, 1 / (a * a)) * NormalDensity(a) / a + 0.5;
    return x < 0 ? -g : g;
}

double NormalDistribution(double x) {
    if (!(x < -1)) return NormalIntegral(x) + 0.5;
    ErrnoKeeper keep;
    return NormalLower(x);
}

double NormalQuantile(double p) {
    ErrnoKeeper keep;
    // The lower tail b = min(p, 1 - p); 1 - p is exact for p >= 0.5.
    double b = p < 0.5 ? p : 1 - p;
    // sqrt(-ln(b^2)), without b^2, which underflows below 1E-154.
    double t = std::sqrt(-2 * std::log(b));
    double z = t - (kC0 + kC1 * t + kC2 * t * t) / (1 + kD1 * t + kD2 * t * t + kD3 * t * t * t);
    double x = -z;
    // Halley's method converges cubically: from an error of 4.5E-4 two steps
    // reach the precision of a double, a third does no harm. Where the
    // density's reciprocal would overflow (b below about 1E-300) the start
    // value stays.
    for (int i = 0; i < 3 && 0.5 * x * x < 690; ++i) {
        double e = NormalLower(x) - b;
        double u = e * std::sqrt(2 * kPi) * std::exp(0.5 * x * x);
        x -= u / (1 + x * u / 2);
    }
    return p < 0.5 ? x : -x;
}

bool Factorial(double x, double& result) {
    double f = std::floor(x);
    result = 0.0;
    if (f < 0) return true;
    if (f > 170) return false;
    double r = 1.0;
    for (int i = int(f); i > 1; --i) r *= i;
    result = r;
    return true;
}

double Combinations(double n, double k) {
    k = std::floor(k);
    if (k > n) return 0.0;
    if (k <= 0) return 1.0;
    // For a whole n the smaller of k and n - k gives the same value in fewer
    // factors; every partial result is then itself a binomial coefficient,
    // exact while it stays below 2^53.
    if (n == std::floor(n) && n - k < k) k = n - k;
    double r = 1.0;
    for (double i = 0; i < k; i += 1) {
        r = r * (n - i) / (i + 1);
        if (std::isinf(r)) break;
    }
    return r;
}

double BinomialDensity(double x, double n, double p) {
    ErrnoKeeper keep;
    return BinomialRaw(x, n, p, 1 - p);
}

double BinomialDistribution(double x, double n, double p) {
    ErrnoKeeper keep;
    double q = 1 - p;
    if (x >= n || p == 0) return 1.0;
    if (q == 0) return 0.0;
    if (x <= n * p) {
        // Below the mean the terms shrink toward 0.
        double term = BinomialRaw(x, n, p, q);
        double sum = term;
        int terms = 0;
        for (double k = x; k >= 1 && term > sum * 1e-17; k -= 1) {
            if (++terms > kMaxSeriesTerms) return kNoValue;
            term *= k * q / ((n - k + 1) * p);
            sum += term;
        }
        return sum;
    }
    double term = BinomialRaw(x + 1, n, p, q);
    double tail = term;
    int terms = 0;
    for (double k = x + 1; k < n && term > tail * 1e-17; k += 1) {
        if (++terms > kMaxSeriesTerms) return kNoValue;
        term *= (n - k) * p / ((k + 1) * q);
        tail += term;
    }
    return 1 - tail;
}

double NegBinomialDensity(double f, double s, double p) {
    ErrnoKeeper keep;
    if (s == 0) return f == 0 ? 1.0 : 0.0;
    // p^s q^f Gamma(f + s) / (Gamma(s) f!) = s / (s + f) * b(s; s + f, p).
    return s / (s + f) * BinomialRaw(s, s + f, p, 1 - p);
}

double HypergeometricDensity(double x, double n, double M, double N) {
    ErrnoKeeper keep;
    // b(x; M, p) b(n - x; N - M, p) / b(n; N, p) with p = n / N: the powers
    // of p and q cancel, and each density is near its mode.
    double p = n / N;
    double q = (N - n) / N;
    double p1 = BinomialRaw(x, M, p, q);
    double p2 = BinomialRaw(n - x, N - M, p, q);
    double p3 = BinomialRaw(n, N, p, q);
    return p1 * p2 / p3;
}

double PoissonDensity(double x, double lambda) {
    ErrnoKeeper keep;
    return PoissonRaw(x, lambda);
}

double PoissonDistribution(double x, double lambda) {
    ErrnoKeeper keep;
    if (lambda == 0) return 1.0;
    if (x <= lambda) {
        double term = PoissonRaw(x, lambda);
        double sum = term;
        int terms = 0;
        for (double k = x; k >= 1 && term > sum * 1e-17; k -= 1) {
            if (++terms > kMaxSeriesTerms) return kNoValue;
            term *= k / lambda;
            sum += term;
        }
        return sum;
    }
    double term = PoissonRaw(x + 1, lambda);
    double tail = term;
    int terms = 0;
    for (double k = x + 1; term > tail * 1e-17; k += 1) {
        if (++terms > kMaxSeriesTerms) return kNoValue;
        term *= lambda / (k + 1);
        tail += term;
    }
    return 1 - tail;
}

double GammaP(double a, double x) {
    ErrnoKeeper keep;
    if (x <= 0) return 0.0;
    if (x < a + 1) return GammaPSeries(a, x);
    return 1 - GammaQFraction(a, x);
}

double GammaQ(double a, double x) {
    ErrnoKeeper keep;
    if (x <= 0) return 1.0;
    if (x < a + 1) return 1 - GammaPSeries(a, x);
    return GammaQFraction(a, x);
}

double BetaRegularized(double x, double y, double a, double b) {
    ErrnoKeeper keep;
    if (x <= 0) return 0.0;
    if (y <= 0) return 1.0;
    // The fraction knows only its own variable, and the prefactor must be
    // formed from the same one: for a large a, x^a moves by a times the
    // rounding of x, and a product of parts from x and from y would lose
    // those digits.
    if (x < (a + 1) / (a + b + 2)) {
        double y1 = 1 - x;
        return BetaPrefactor(x, y1, a, b) * BetaFraction(x, y1, a, b);
    }
    double x1 = 1 - y;
    return 1 - BetaPrefactor(y, x1, b, a) * BetaFraction(y, x1, b, a);
}

// Beyond this exponent e^-y is 0 in double precision; testing it first
// keeps a product such as lambda * x from overflowing on the way.
constexpr double kExpLimit = 746;

double ExponentialDensity(double x, double lambda) {
    ErrnoKeeper keep;
    if (x < 0 || x > kExpLimit / lambda) return 0.0;
    return lambda * std::exp(-lambda * x);
}

double ExponentialDistribution(double x, double lambda) {
    ErrnoKeeper keep;
    if (x <= 0) return 0.0;
    if (x > kExpLimit / lambda) return 1.0;
    return -std::expm1(-lambda * x);
}

double WeibullDensity(double x, double alpha, double beta) {
    ErrnoKeeper keep;
    if (x == 0) {
        if (alpha < 1) return HUGE_VAL;
        return alpha == 1 ? 1 / beta : 0.0;
    }
    double lu = std::log(x) - std::log(beta);
    if (alpha * lu > std::log(kExpLimit)) return 0.0;
    // alpha/beta (x/beta)^(alpha-1) e^-(x/beta)^alpha: the same as
    // x^(alpha-1) beta^-alpha alpha e^..., without a power of beta alone
    // that over- or underflows while the density does not. The quotient
    // x/beta itself is formed where it cannot overflow.
    if (std::fabs(lu) < 700) {
        double u = x / beta;
        return alpha / beta * std::pow(u, alpha - 1) * std::exp(-std::pow(u, alpha));
    }
    return alpha / beta * std::exp((alpha - 1) * lu - std::exp(alpha * lu));
}

double WeibullDistribution(double x, double alpha, double beta) {
    ErrnoKeeper keep;
    if (x <= 0) return 0.0;
    double lu = std::log(x) - std::log(beta);
    if (alpha * lu > std::log(kExpLimit)) return 1.0;
    return -std::expm1(-(std::fabs(lu) < 700 ? std::pow(x / beta, alpha) : std::exp(alpha * lu)));
}

double StudentTUpperTail(double t, double df) {
    ErrnoKeeper keep;
    double at = std::fabs(t);
    double upper;
    if (df >= 1e7 && at <= 8) {
        // Far beyond the range where the incomplete beta function's fraction
        // keeps its digits (its variable df/(df+t^2) lies within 1E-7 of 1):
        // the expansion in 1/df around the normal tail, whose next term is
        // below 1E-13 of the result here (checked against mpmath).
        double t2 = at * at;
        double g1 = (t2 * at + at) / 4;
        double g2 = (((3 * t2 - 7) * t2 - 5) * t2 - 3) * at / 96;
        upper = NormalLower(-at) + std::exp(-0.5 * t2) * kInvSqrt2Pi * (g1 / df + g2 / (df * df));
    } else {
        double t2 = at * at;
        // I_{df/(df+t^2)}(df/2, 1/2) is the two-sided tail beyond |t|.
        upper = 0.5 * BetaRegularized(df / (df + t2), t2 / (df + t2), 0.5 * df, 0.5);
    }
    return t >= 0 ? upper : 1 - upper;
}

double FUpperTail(double x, double df1, double df2) {
    if (x <= 0) return 1.0;
    double d = df2 + df1 * x;
    return BetaRegularized(df2 / d, df1 * x / d, 0.5 * df2, 0.5 * df1);
}

double ChiSquareUpperTail(double x, double df) { return GammaQ(0.5 * df, 0.5 * x); }

}  // namespace TxStatMath
