// The out-of-memory rule: an std::bad_alloc that nothing catches ends the
// program with a clear message.
#include <exception>
#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "rtools/Memory.h"

namespace {

TEST(MemoryDeathTest, UncaughtBadAllocEndsTheProgramWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ObInstallOutOfMemoryRule("tabrix3");
            try {
                throw std::bad_alloc();
            } catch (...) {
                std::terminate();  // as for an exception that nothing catches
            }
        },
        "tabrix3: kein Speicher mehr frei; das Programm wird beendet\\.");
    // Any other exception that escapes is no memory shortage.
    EXPECT_DEATH(
        {
            ObInstallOutOfMemoryRule("tabrix3");
            try {
                throw std::length_error("zu lang");
            } catch (...) {
                std::terminate();
            }
        },
        "tabrix3: interner Fehler \\(zu lang\\)");
}

}  // namespace
