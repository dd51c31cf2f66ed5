// Writing and reading values through MemoryStream: the floor of every load
// and save.
#include <benchmark/benchmark.h>

#include "rtools/ObStream.h"

namespace {

constexpr int VALUE_COUNT = 1000000;

// One round of the mixed record: 1 + 2 + 4 + 8 + (2 + 6) bytes.
constexpr int64_t MIXED_RECORD_BYTES = 23;
// A record holds five values, so one pass makes 1,000,000 / 5 = 200,000 records, or 200,000 * 23 =
// 4,600,000 bytes.
constexpr int MIXED_RECORDS = VALUE_COUNT / 5;

// The casts pick the width each value is stored in, and the narrow ones wrap: i = 70000 goes out
// as 112, 4464, 70000 and 35000.0, then the text. BM_StreamReadMixed reads in this order, so a
// change here needs the same change there.
void WriteMixed(ObStream& s, const String& text) {
    for (int i = 0; i < MIXED_RECORDS; ++i) s << uint8_t(i) << uint16_t(i) << uint32_t(i) << double(i) * 0.5 << text;
}

void BM_StreamWriteMixed(benchmark::State& state) {
    String text("Zeile1");
    for (auto _ : state) {
        MemoryStream s;
        WriteMixed(s, text);
        benchmark::DoNotOptimize(s.GetEndOfData());
    }
    state.SetBytesProcessed(state.iterations() * MIXED_RECORDS * MIXED_RECORD_BYTES);
}
BENCHMARK(BM_StreamWriteMixed)->Unit(benchmark::kMillisecond);

void BM_StreamReadMixed(benchmark::State& state) {
    MemoryStream src;
    WriteMixed(src, String("Zeile1"));
    // data points into src, so src has to outlive the timed loop and take no more writes from here
    // on.
    const uint8_t* data = src.GetData();
    uint32_t size = src.GetEndOfData();
    for (auto _ : state) {
        MemoryStream s(data, size);
        uint8_t u8;
        uint16_t u16;
        uint32_t u32;
        double d;
        String text;
        for (int i = 0; i < MIXED_RECORDS; ++i) {
            // The variable types stand for the stored widths; reading one value with another width
            // would shift the values after it.
            s >> u8 >> u16 >> u32 >> d >> text;
            benchmark::DoNotOptimize(u32);
        }
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * MIXED_RECORDS * MIXED_RECORD_BYTES);
}
BENCHMARK(BM_StreamReadMixed)->Unit(benchmark::kMillisecond);

void BM_StreamWriteDoubles(benchmark::State& state) {
    for (auto _ : state) {
        MemoryStream s;
        for (int i = 0; i < VALUE_COUNT; ++i) s << double(i);
        benchmark::DoNotOptimize(s.GetEndOfData());
    }
    // One pass moves 1,000,000 * 8 = 8,000,000 bytes.
    state.SetBytesProcessed(state.iterations() * VALUE_COUNT * int64_t(sizeof(double)));
}
BENCHMARK(BM_StreamWriteDoubles)->Unit(benchmark::kMillisecond);

void BM_StreamReadDoubles(benchmark::State& state) {
    MemoryStream src;
    for (int i = 0; i < VALUE_COUNT; ++i) src << double(i);
    const uint8_t* data = src.GetData();
    uint32_t size = src.GetEndOfData();
    for (auto _ : state) {
        // Each iteration needs a reader of its own, since the one before has already consumed all
        // the values.
        MemoryStream s(data, size);
        double d = 0;
        for (int i = 0; i < VALUE_COUNT; ++i) {
            s >> d;
            benchmark::DoNotOptimize(d);
        }
    }
    state.SetBytesProcessed(state.iterations() * VALUE_COUNT * int64_t(sizeof(double)));
}
BENCHMARK(BM_StreamReadDoubles)->Unit(benchmark::kMillisecond);

}  // namespace
