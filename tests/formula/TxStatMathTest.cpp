// The numerical routines over their whole ranges, against the C library's
// error functions (erf, erfc), which are exact to the double.
#include <cerrno>
#include <cmath>

#include <gtest/gtest.h>

#include "formula/TxStatMath.h"

namespace {

using namespace TxStatMath;

double Phi(double x) { return 0.5 * std::erfc(-x / std::sqrt(2.0)); }

// The table-driven integral agrees with Phi - 0.5 to about 1E-9 everywhere.
TEST(TxStatMathTest, NormalIntegralOverTheAxis) {
    double worst = 0;
    for (double x = -12; x <= 12; x += 0.0009765625) {
        double e = std::fabs(NormalIntegral(x) - (Phi(x) - 0.5));
        if (e > worst) worst = e;
    }
    EXPECT_LT(worst, 1e-9);
}

// Where one polynomial hands over to the next the two sides join.
TEST(TxStatMathTest, NormalIntegralBranchLimits) {
    for (double limit : {1.0, 3.0, 5.0}) {
        double below = NormalIntegral(std::nextafter(limit, 0.0));
        double at = NormalIntegral(limit);
        EXPECT_NEAR(below, at, 1e-9) << limit;
        EXPECT_NEAR(NormalIntegral(limit - 1e-6), Phi(limit - 1e-6) - 0.5, 1e-9) << limit;
    }
}

// The quantile inverts Phi to the double over 1E-300 .. 1 - 1E-16.
TEST(TxStatMathTest, NormalQuantileInvertsPhi) {
    for (double p = 1e-300; p < 0.5; p *= 7.3) {
        double x = NormalQuantile(p);
        // Phi moves by |x| times the rounding of x, relative to itself.
        EXPECT_NEAR(Phi(x) / p, 1.0, 4e-16 * (1 + x * x)) << p;
        // The upper half mirrors the lower one: 1 - upper is exact.
        double upper = 1 - p;
        if (upper < 1) {
            EXPECT_NEAR(NormalQuantile(upper), -NormalQuantile(1 - upper), 1e-13 * std::fabs(x)) << p;
        }
    }
    for (double p = 0.01; p < 1; p += 0.01) EXPECT_NEAR(Phi(NormalQuantile(p)), p, 4e-16) << p;
}

// Every routine leaves errno as it was, also where exp underflows inside.
TEST(TxStatMathTest, NoErrnoFromUnderflow) {
    errno = 0;
    double sink = NormalDensity(39) + NormalQuantile(1e-300) + BinomialDensity(3, 2000, 0.3) +
                  PoissonDensity(10, 1000) + ExponentialDensity(700, 1.1) + ChiSquareUpperTail(2000, 10) +
                  FUpperTail(1e6, 3, 4) + StudentTUpperTail(1e5, 3);
    EXPECT_EQ(errno, 0);
    EXPECT_TRUE(std::isfinite(sink));
}

// The sums of the discrete densities, and the distribution functions that
// sum them from either end, agree.
TEST(TxStatMathTest, DiscreteDistributionsSumTheirDensities) {
    struct Case {
        double n, p;
    };
    for (const Case& c : {Case{10, 0.5}, Case{200, 0.03}, Case{2000, 0.7}}) {
        double sum = 0;
        for (double x = 0; x <= c.n; x += 1) {
            sum += BinomialDensity(x, c.n, c.p);
            EXPECT_NEAR(BinomialDistribution(x, c.n, c.p), sum, 1e-13) << c.n << " " << c.p << " " << x;
        }
    }
    for (double lambda : {0.5, 30.0, 700.0}) {
        double sum = 0;
        for (double x = 0; x < 3 * lambda + 20; x += 1) {
            sum += PoissonDensity(x, lambda);
            EXPECT_NEAR(PoissonDistribution(x, lambda), sum, 1e-13) << lambda << " " << x;
        }
    }
}

TEST(TxStatMathTest, FactorialAndCombinations) {
    double f = 0;
    EXPECT_TRUE(Factorial(20, f));
    EXPECT_EQ(f, 2432902008176640000.0);
    EXPECT_FALSE(Factorial(171, f));
    EXPECT_TRUE(Factorial(-3, f));
    EXPECT_EQ(f, 0);
    EXPECT_EQ(Combinations(52, 5), 2598960);
    EXPECT_EQ(Combinations(5, 7), 0);
    EXPECT_TRUE(std::isinf(Combinations(3000, 1500)));
}

}  // namespace
