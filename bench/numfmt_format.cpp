// Speed of the number formatter: 1,000,000 values formatted with "Standard",
// "#.##0,00", a date and a time code, and 1,000,000 typed inputs of mixed
// kinds parsed. Each case runs snprintf("%.2f") over the same values in the
// same way and reports both, per value, and their ratio (x_snprintf: how many
// times the snprintf time the formatter takes).
#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "numfmt/NumberFormatter.h"

namespace {

constexpr size_t COUNT = 1000000;

std::vector<double> Values(int kind) {
    std::vector<double> v(COUNT);
    uint32_t x = 12345;
    for (size_t i = 0; i < COUNT; ++i) {
        x = x * 1103515245u + 12345u;
        double r = double(x >> 8) / double(1u << 24);  // 0..1
        switch (kind) {
        case 0:
            v[i] = (r - 0.3) * (i % 7 == 0 ? 1e12 : 20000.0);
            break;  // numbers
        case 1:
            v[i] = 20000 + r * 30000;
            break;  // dates
        default:
            v[i] = r;
            break;  // times
        }
    }
    return v;
}

double SnprintfNs(const std::vector<double>& values) {
    char buf[64];
    auto t0 = std::chrono::steady_clock::now();
    size_t sum = 0;
    for (double v : values) sum += size_t(std::snprintf(buf, sizeof buf, "%.2f", v));
    auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / double(values.size());
}

void RunFormat(benchmark::State& state, uint32_t key, int kind) {
    NumberFormatter fmt(1031, 49);
    const std::vector<double> values = Values(kind);
    String out;
    FormatColor color;
    double ns = 0, base = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (double v : values) {
            fmt.FormatNumber(v, key, out, color);
            benchmark::DoNotOptimize(out.GetStr());
        }
        auto t1 = std::chrono::steady_clock::now();
        ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / double(COUNT);
        base = SnprintfNs(values);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(COUNT));
    state.counters["ns_per_value"] = ns;
    state.counters["snprintf_ns"] = base;
    state.counters["x_snprintf"] = base > 0 ? ns / base : 0;
}

void BM_FormatStandard(benchmark::State& state) { RunFormat(state, NF_KEY_STANDARD, 0); }
void BM_FormatThousandsDec2(benchmark::State& state) { RunFormat(state, NF_KEY_NUMBER_1000DEC2, 0); }
void BM_FormatDate(benchmark::State& state) { RunFormat(state, NF_KEY_DATE_LONGYEAR, 1); }
void BM_FormatTime(benchmark::State& state) { RunFormat(state, NF_KEY_TIME_HHMMSS, 2); }

// The snprintf baseline as a row of its own.
void BM_Snprintf2f(benchmark::State& state) {
    const std::vector<double> values = Values(0);
    char buf[64];
    for (auto _ : state) {
        for (double v : values) {
            std::snprintf(buf, sizeof buf, "%.2f", v);
            benchmark::DoNotOptimize(buf);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(COUNT));
}

void BM_ParseMixed(benchmark::State& state) {
    NumberFormatter fmt(1031, 49);
    // Numbers, thousands, percentages, currency, exponents, dates, times,
    // date and time, logical words and a few texts that are no number.
    const char* samples[] = {
        "1234",  "-12",      "1.234,5",          "12,5%", "1,5E3", "1.234 DM", "21.12.26", "21.12.2026",
        "12:30", "12:30:15", "21.12.2026 12:30", "WAHR",  "abc",   "0,000125"};
    std::vector<String> texts;
    std::vector<double> values;
    texts.reserve(COUNT);
    for (size_t i = 0; i < COUNT; ++i) texts.emplace_back(samples[i % (sizeof samples / sizeof *samples)]);
    // The values the texts stand for, for the snprintf comparison.
    for (const String& t : texts) {
        uint32_t key = 0;
        double v = 0;
        fmt.ParseNumber(t, key, v);
        values.push_back(v);
    }
    double ns = 0, base = 0;
    for (auto _ : state) {
        size_t numbers = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (const String& t : texts) {
            uint32_t key = 0;
            double v = 0;
            numbers += fmt.ParseNumber(t, key, v);
            benchmark::DoNotOptimize(v);
        }
        auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(numbers);
        ns = std::chrono::duration<double, std::nano>(t1 - t0).count() / double(COUNT);
        base = SnprintfNs(values);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(COUNT));
    state.counters["ns_per_value"] = ns;
    state.counters["snprintf_ns"] = base;
    state.counters["x_snprintf"] = base > 0 ? ns / base : 0;
}

}  // namespace

BENCHMARK(BM_FormatStandard)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormatThousandsDec2)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormatDate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FormatTime)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Snprintf2f)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ParseMixed)->Unit(benchmark::kMillisecond)->Iterations(3);
