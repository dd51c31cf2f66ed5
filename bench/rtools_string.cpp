// String compare, append and search. Each case reports the bytes it walks
// through, so the output shows MB/s.
#include <vector>

#include <benchmark/benchmark.h>

#include "rtools/String.h"

namespace {

String Text(uint16_t len, char last) {
    String s;
    s.Fill(len, 'a');
    s.SetChar(static_cast<uint16_t>(len - 1), last);
    return s;
}

// Two equal-length texts that differ only in the last character, in separate
// blocks so that the shared-block shortcut does not apply.
void BM_StringCompareTo(benchmark::State& state) {
    const auto len = static_cast<uint16_t>(state.range(0));
    String a = Text(len, 'x'), b = Text(len, 'y');
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.CompareTo(b));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * len);
}
BENCHMARK(BM_StringCompareTo)->Arg(16)->Arg(256)->Arg(65535);

void BM_StringCompareIgnoreCase(benchmark::State& state) {
    const auto len = static_cast<uint16_t>(state.range(0));
    String a = Text(len, 'x'), b = Text(len, 'Y');
    b.ToUpper();
    for (auto _ : state) {
        benchmark::DoNotOptimize(a.CompareIgnoreCase(b));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * len);
}
BENCHMARK(BM_StringCompareIgnoreCase)->Arg(16)->Arg(256)->Arg(65535);

// Builds a text of 60000 characters from pieces of the given size.
void BM_StringAppend(benchmark::State& state) {
    const auto piece = static_cast<uint16_t>(state.range(0));
    String part;
    part.Fill(piece, 'p');
    const int64_t total = 60000;
    for (auto _ : state) {
        String s;
        for (int64_t n = 0; n < total; n += piece) {
            s.Append(part);
        }
        benchmark::DoNotOptimize(s.GetStr());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * total);
}
BENCHMARK(BM_StringAppend)->Arg(1)->Arg(8)->Arg(64)->Arg(1024);

void BM_StringAppendChar(benchmark::State& state) {
    for (auto _ : state) {
        String s;
        for (int n = 0; n < 60000; ++n) {
            s += 'c';
        }
        benchmark::DoNotOptimize(s.GetStr());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 60000);
}
BENCHMARK(BM_StringAppendChar);

// The character or word sits at the end of a 65535-character text.
void BM_StringSearchChar(benchmark::State& state) {
    String hay = Text(STRING_MAXLEN, 'z');
    for (auto _ : state) {
        benchmark::DoNotOptimize(hay.Search('z'));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * STRING_MAXLEN);
}
BENCHMARK(BM_StringSearchChar);

void BM_StringSearchString(benchmark::State& state) {
    String hay;
    // "ab" repeated: the first character of the word matches everywhere.
    while (hay.Len() < STRING_MAXLEN - 8) {
        hay.Append("ab");
    }
    hay.Append("abc");
    const String word("abc");
    for (auto _ : state) {
        benchmark::DoNotOptimize(hay.Search(word));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * hay.Len());
}
BENCHMARK(BM_StringSearchString);

void BM_StringSearchRareFirst(benchmark::State& state) {
    String hay = Text(STRING_MAXLEN - 8, 'a');
    hay.Append("Tabelle");
    const String word("Tabelle");
    for (auto _ : state) {
        benchmark::DoNotOptimize(hay.Search(word));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * hay.Len());
}
BENCHMARK(BM_StringSearchRareFirst);

}  // namespace
