// German comparison as the table sort uses it, and the capitals mapping of
// the formula scanner.
#include <algorithm>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "rtools/LocaleSettings.h"

namespace {

// Times locale-dependent comparison, sorting and normalizing of strings over random words of 3 to
// 16 letters. The benchmarks build their words here before the timed loop and use the global
// locale settings. The fixed seed lets runs with the same library work on the same words.
std::vector<String> MakeWords(size_t count) {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ\xE4\xF6\xFC\xC4\xD6\xDC\xDF";
    std::mt19937 rng(42);
    // Both bounds are inclusive: sizeof counts the closing null, so the last letter is at sizeof
    // letters - 2.
    std::uniform_int_distribution<size_t> len(3, 16), pick(0, sizeof letters - 2);
    std::vector<String> words;
    words.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        String w;
        for (size_t n = len(rng); n > 0; --n) w.Append(letters[pick(rng)]);
        words.push_back(w);
    }
    return words;
}

void BM_CompareGerman(benchmark::State& state) {
    const std::vector<String> words = MakeWords(1024);
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    const auto flags = static_cast<uint16_t>(state.range(0));
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because 1024 is a power of two: i = 1023 compares word 1023
        // with word 0.
        benchmark::DoNotOptimize(locale.Compare(words[i & 1023], words[(i + 1) & 1023], flags));
        ++i;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_CompareGerman)->Arg(LOCALE_CAPITALS)->Arg(LOCALE_NATIONAL)->Arg(0);

void BM_SortGerman(benchmark::State& state) {
    const std::vector<String> words = MakeWords(10000);
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    for (auto _ : state) {
        // A fresh copy makes every iteration sort the unsorted order; the copying is part of the
        // measured time.
        std::vector<String> v = words;
        // Equal words give false in both directions, as the strict ordering of std::sort requires.
        std::sort(v.begin(), v.end(),
                  [&](const String& a, const String& b) { return locale.Compare(a, b) == LOCALE_COMPARE_FIRST; });
        benchmark::DoNotOptimize(v.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.size()));
}
BENCHMARK(BM_SortGerman)->Unit(benchmark::kMillisecond);

void BM_NormalizeCapitals(benchmark::State& state) {
    const std::vector<String> words = MakeWords(1024);
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    size_t i = 0, bytes = 0;
    for (auto _ : state) {
        // NormalizeString changes its argument, so it gets a copy and the word list stays as
        // built.
        String s = words[i & 1023];
        locale.NormalizeString(s, LOCALE_CAPITALS);
        bytes += s.Len();
        benchmark::DoNotOptimize(s.GetStr());
        ++i;
    }
    // The sum already spans all iterations, so it is not multiplied by their number.
    state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(BM_NormalizeCapitals);

}  // namespace
