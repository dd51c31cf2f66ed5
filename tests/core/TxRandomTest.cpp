#include <gtest/gtest.h>

#include "core/TxRandom.h"

namespace {

TEST(TxRandomTest, FirstValuesFromStateOne) {
    // The C library's rand () after program start.
    const uint16_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    TxRandomGenerator g;
    EXPECT_EQ(g.GetState(), 1u);
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(g.Next(), expected[i]) << "value " << i;
}

TEST(TxRandomTest, ResultsStayFifteenBit) {
    // States whose bit 31 is set must not leak into the result.
    TxRandomGenerator g(0xFFFFFFFFu);
    for (int i = 0; i < 1000; ++i) EXPECT_LE(g.Next(), TX_RANDOM_MAX);
}

TEST(TxRandomTest, ProgramWideGeneratorIsShared) {
    TxRandomGenerator copy = TxGetRandomGenerator();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(TxRandom(), copy.Next()) << "value " << i;
    EXPECT_EQ(TxGetRandomGenerator().GetState(), copy.GetState());
}

}  // namespace
