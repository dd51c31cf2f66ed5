// The pivot accumulator: every function of the mask table over a few sets of
// numbers, merging, texts, and overflow found without a trap.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxParams.h"
#include "data/TxPivotAccumulator.h"

namespace {

constexpr uint16_t kMasks[] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};

struct Case {
    const char* name;
    std::vector<double> values;
    // By mask in the order of kMasks. Source: python3 numpy (sum, mean, max,
    // min, prod, std and var with ddof 1 and 0); the counts by hand.
    double expected[11];
};

const Case kCases[] = {
    {"Mixed", {3.5, -2.0, 10.25, 0.0, 7.0}, {18.75, 5, 3.75, 10.25, -2.0, -0.0, 5, 5.0, 4.47213595499958, 25.0, 20.0}},
    // A large common offset: Q - S*S/n loses every digit here, two passes do not.
    {"LargeOffset",
     {1e9 + 1, 1e9 + 2, 1e9 + 3, 1e9 + 4},
     {4000000010.0, 4, 1000000002.5, 1000000004.0, 1000000001.0, 1.0000000100000001e+36, 4, 1.2909944487358056,
      1.118033988749895, 1.6666666666666667, 1.25}},
    {"Negatives",
     {-4.0, -8.0, -15.5},
     {-27.5, 3, -9.166666666666666, -4.0, -15.5, -496.0, 3, 5.838093296045665, 4.766783215358364, 34.083333333333336,
      22.722222222222225}},
    {"Two", {2.0, 4.0}, {6.0, 2, 3.0, 4.0, 2.0, 8.0, 2, 1.4142135623730951, 1.0, 2.0, 1.0}},
};

TEST(TxPivotAccumulator, EveryFunctionOverEachSet) {
    for (const Case& c : kCases) {
        TxPivotAccumulator acc;
        for (double v : c.values) acc.Add(v);
        for (size_t i = 0; i < std::size(kMasks); ++i) {
            EXPECT_EQ(acc.GetState(kMasks[i]), 1) << c.name << " mask " << kMasks[i];
            EXPECT_NEAR(acc.GetResult(kMasks[i]), c.expected[i], std::abs(c.expected[i]) * 1e-12 + 1e-12)
                << c.name << " mask " << kMasks[i];
        }
    }
}

TEST(TxPivotAccumulator, MergedHalvesAnswerAsTheWhole) {
    for (const Case& c : kCases) {
        TxPivotAccumulator a, b;
        for (size_t i = 0; i < c.values.size(); ++i) (i % 2 ? a : b).Add(c.values[i]);
        a.Merge(b);
        for (size_t i = 0; i < std::size(kMasks); ++i)
            EXPECT_NEAR(a.GetResult(kMasks[i]), c.expected[i], std::abs(c.expected[i]) * 1e-12 + 1e-12)
                << c.name << " mask " << kMasks[i];
    }
}

// Rows: (name, numbers added, texts counted, mask, state, result). By hand.
struct StateCase {
    const char* name;
    std::vector<double> values;
    int texts;
    uint16_t mask;
    int16_t state;
    double result;
};

const StateCase kStates[] = {
    {"TextsOnlyCount", {}, 2, TX_PIVOT_FUNC_COUNT, 1, 2},
    {"TextsOnlyCountNumbers", {}, 2, TX_PIVOT_FUNC_COUNTNUM, 1, 0},
    {"TextsOnlySum", {}, 2, TX_PIVOT_FUNC_SUM, -1, 0},
    {"TextsOnlyAverage", {}, 2, TX_PIVOT_FUNC_AVERAGE, -1, 0},
    {"TextsOnlyMax", {}, 2, TX_PIVOT_FUNC_MAX, -1, 0},
    {"TextsOnlyProduct", {}, 2, TX_PIVOT_FUNC_PRODUCT, -1, 0},
    {"OneNumberSampleDeviation", {5}, 0, TX_PIVOT_FUNC_STDDEV, -1, 0},
    {"OneNumberSampleVariance", {5}, 0, TX_PIVOT_FUNC_VAR, -1, 0},
    {"OneNumberPopulationDeviation", {5}, 0, TX_PIVOT_FUNC_STDDEVP, 1, 0},
    {"OneNumberPopulationVariance", {5}, 0, TX_PIVOT_FUNC_VARP, 1, 0},
    {"CountWithTexts", {1, 2}, 3, TX_PIVOT_FUNC_COUNT, 1, 5},
    {"CountNumbersWithTexts", {1, 2}, 3, TX_PIVOT_FUNC_COUNTNUM, 1, 2},
    // Maximum and minimum start from the first number, not from a bound.
    {"MaxOfHugeNegatives", {-1.5e308, -1e308}, 0, TX_PIVOT_FUNC_MAX, 1, -1e308},
    {"MinOfHugePositives", {1e308, 1.5e308}, 0, TX_PIVOT_FUNC_MIN, 1, 1e308},
    // Overflow: only the result that overflowed is invalid.
    {"SumOverflows", {1e308, 1e308}, 0, TX_PIVOT_FUNC_SUM, 0, 0},
    {"AverageOfOverflowedSum", {1e308, 1e308}, 0, TX_PIVOT_FUNC_AVERAGE, 0, 0},
    {"MaxAfterSumOverflow", {1e308, 1e308}, 0, TX_PIVOT_FUNC_MAX, 1, 1e308},
    {"ProductOverflows", {1e200, 1e200}, 0, TX_PIVOT_FUNC_PRODUCT, 0, 0},
    {"SumAfterProductOverflow", {1e200, 1e200}, 0, TX_PIVOT_FUNC_SUM, 1, 2e200},
    // One huge number deviates by nothing from its mean: the variance is 0.
    {"OneHugeNumberVariance", {1e200}, 0, TX_PIVOT_FUNC_VARP, 1, 0},
    {"HugeDeviationsOverflow", {1e200, -1e200}, 0, TX_PIVOT_FUNC_VARP, 0, 0},
    {"HugeDeviationsSample", {1e200, -1e200}, 0, TX_PIVOT_FUNC_STDDEV, 0, 0},
    {"HugeDeviationsSum", {1e200, -1e200}, 0, TX_PIVOT_FUNC_SUM, 1, 0},
    {"UnknownMask", {1, 2}, 0, 2048, 1, 0},
};

TEST(TxPivotAccumulator, StatesAndResults) {
    for (const StateCase& c : kStates) {
        TxPivotAccumulator acc;
        for (double v : c.values) acc.Add(v);
        for (int i = 0; i < c.texts; ++i) acc.Count();
        EXPECT_EQ(acc.GetState(c.mask), c.state) << c.name;
        if (c.state == 1) {
            EXPECT_EQ(acc.GetResult(c.mask), c.result) << c.name;
        }
    }
}

TEST(TxPivotAccumulator, MergingAnInvalidProductKeepsItInvalid) {
    TxPivotAccumulator overflowed, plain;
    overflowed.Add(1e200);
    overflowed.Add(1e200);
    plain.Add(2);
    plain.Merge(overflowed);
    EXPECT_EQ(plain.GetState(TX_PIVOT_FUNC_PRODUCT), 0);
    EXPECT_EQ(plain.GetState(TX_PIVOT_FUNC_SUM), 1);
    EXPECT_EQ(plain.GetResult(TX_PIVOT_FUNC_MAX), 1e200);
    EXPECT_EQ(plain.GetResult(TX_PIVOT_FUNC_COUNT), 3);
}

TEST(TxPivotAccumulator, MergingAnEmptyOneKeepsMaximumAndMinimum) {
    TxPivotAccumulator acc, empty;
    acc.Add(-3);
    empty.Count();
    acc.Merge(empty);
    EXPECT_EQ(acc.GetResult(TX_PIVOT_FUNC_MAX), -3);
    EXPECT_EQ(acc.GetResult(TX_PIVOT_FUNC_MIN), -3);
    EXPECT_EQ(acc.GetResult(TX_PIVOT_FUNC_COUNT), 2);
}

}  // namespace
