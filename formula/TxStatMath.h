// The numerical routines of the statistical functions: plain functions on
// doubles, without the interpreter, shared by the normal family, the other
// distributions and tests, and the order statistics and moments.
//
// None of them reports through errno: an exponential that underflows to 0
// inside is a correct answer here, not a formula error, so each routine
// leaves errno as it found it. Arguments are taken as given; the handlers
// test the domains before they call. A result that cannot be represented
// (a factorial above 170, a binomial coefficient beyond 1.8E308) is told by
// the return value, never by a signal.
#pragma once

#include <limits>

namespace TxStatMath {

// 1/sqrt(2*pi): the first coefficient of the normal integral's table near 0
// and the constant of the density.
constexpr double kInvSqrt2Pi = 0.3989422804014327;

// The sum of coefficient[i] * x^i for i = 0 .. degree, by Horner's rule.
double PolyEval(const double* coefficient, int degree, double x);

// The standard normal density exp(-x^2/2) / sqrt(2 pi).
double NormalDensity(double x);

// Phi(x) - 0.5: the integral of the standard normal density from 0 to x.
// Table-driven (absolute error about 1E-9 over the whole axis, joined within
// 1E-9 at the branch limits 1, 3 and 5): a polynomial of degree 11 in x^2
// below 1, expansions of degree 23 and 20 around 2 and 4, the asymptotic
// series from 5 on.
double NormalIntegral(double x);

// Phi(x), the standard normal distribution function: NormalIntegral + 0.5
// from -1 up, where its absolute error is small beside the value; below -1
// through erfc, whose error is relative, so that the lower tail keeps its
// digits (at -6, at -8.3 and beyond, down to the smallest doubles).
double NormalDistribution(double x);

// The x with Phi(x) = p, for 0 < p < 1, to full double precision: the rational
// start value of Abramowitz and Stegun 26.2.23 (error below 4.5E-4) refined
// by Halley steps on Phi computed through erfc.
double NormalQuantile(double p);

// floor(x)! : 0 for a negative x, 1 for 0 <= x < 2. False (result 0) above
// 170, whose factorial exceeds the double range.
bool Factorial(double x, double& result);

// The binomial coefficient of n over floor(k), n not rounded: 0 for k > n, 1
// for k = 0, else n (n-1) ... (n-k+1) / k!, formed factor by factor so that
// no intermediate product overflows before the result does (a result beyond
// the double range is +infinity; the caller tests it).
double Combinations(double n, double k);

// --- Discrete distributions, computed in log space (Loader's saddle-point
// method), so that no factor such as q^n underflows on its own: the binomial
// probability of 500 successes in 1000 trials at p = 0.5 is 0.0252.

// Probability of x successes in n trials with success probability p
// (x and n whole, 0 <= x <= n, 0 <= p <= 1).
double BinomialDensity(double x, double n, double p);
// The sums of terms below stop after this many terms (about 3 ms): beyond
// it they answer kNoValue (a NaN), which their callers report as an error.
// That is reached only with a deviation above some 100000, where the
// counters of the terms (doubles) no longer count either.
constexpr int kMaxSeriesTerms = 1 << 20;
inline constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// Probability of at most x successes; kNoValue beyond kMaxSeriesTerms.
double BinomialDistribution(double x, double n, double p);
// Probability of exactly f failures before the s-th success (f whole, s > 0
// any real, 0 <= p <= 1).
double NegBinomialDensity(double f, double s, double p);
// Probability of x successes in a sample of n drawn without replacement
// from N items of which M are successes (all whole, the domain tested).
double HypergeometricDensity(double x, double n, double M, double N);
// Poisson probability of x (whole, >= 0) events at mean lambda >= 0, and of
// at most x events (kNoValue beyond kMaxSeriesTerms).
double PoissonDensity(double x, double lambda);
double PoissonDistribution(double x, double lambda);

// --- Continuous distributions

// The regularized incomplete gamma functions P(a, x) and Q(a, x) = 1 - P,
// a > 0, x >= 0; each computed directly (Q not as 1 - P), so that a tail
// keeps its relative precision.
double GammaP(double a, double x);
double GammaQ(double a, double x);
// The regularized incomplete beta function I_x(a, b), a, b > 0, with
// y = 1 - x given separately so that x near 1 keeps its precision.
double BetaRegularized(double x, double y, double a, double b);

// The exponential distribution with rate lambda > 0: the density (0 for a
// negative x) and the distribution function (0 for x <= 0).
double ExponentialDensity(double x, double lambda);
double ExponentialDistribution(double x, double lambda);
// The Weibull distribution with shape alpha > 0 and scale beta > 0, x >= 0.
// The density at x = 0 for a shape below 1 is infinite: +infinity.
double WeibullDensity(double x, double alpha, double beta);
double WeibullDistribution(double x, double alpha, double beta);

// P(T > t) of Student's t distribution with df > 0 degrees of freedom (any
// real df), through the incomplete beta function.
double StudentTUpperTail(double t, double df);
// P(F > x) of the F distribution with df1, df2 > 0 degrees of freedom.
double FUpperTail(double x, double df1, double df2);
// P(X > x) of the chi-square distribution with df > 0 degrees of freedom.
double ChiSquareUpperTail(double x, double df);

}  // namespace TxStatMath
