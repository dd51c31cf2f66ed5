// The table sort over a full-height block: 8192 rows of 20 columns, sorted
// by three keys -- a column of numbers, a column of German words (German
// collation without regard to case) and a column of numbers and texts mixed
// -- with the cell patterns moving along. Each run sorts freshly shuffled
// rows; the time is per sort.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/BenchTableDocument.h"
#include "core/TxCell.h"
#include "core/TxParams.h"
#include "core/TxRandom.h"
#include "core/TxTable.h"

namespace {

constexpr uint16_t kCols = 20;
constexpr uint16_t kRows = 8192;

// Words with umlauts, ß and both cases, so that the collation has work.
std::vector<String> Words() {
    const char* stems[] = {"Apfel",
                           "\xC4rger",
                           "apfel",
                           "Birne",
                           "B\xFC"
                           "cher",
                           "Zwiebel",
                           "\xD6l",
                           "Ofen",
                           "Stra\xDF"
                           "e",
                           "Strasse",
                           "M\xFCller",
                           "Mueller",
                           "kiwi",
                           "Kiwi",
                           "Zoo",
                           "\xFC"
                           "ber"};
    std::vector<String> words;
    for (const char* s : stems)
        for (int i = 0; i < 64; ++i) words.push_back(String(s) + String(uint16_t(i)));
    return words;
}

void FillTable(TxTable& t, TxRandomGenerator& gen, const std::vector<String>& words) {
    for (uint16_t r = 0; r < kRows; ++r) {
        t.PutCell(0, r, new TxValueCell(double(gen.Next() % 1000)));
        t.PutCell(1, r, new TxStringCell(words[gen.Next() % words.size()]));
        if (gen.Next() % 2)
            t.PutCell(2, r, new TxValueCell(double(gen.Next() % 100)));
        else
            t.PutCell(2, r, new TxStringCell(words[gen.Next() % words.size()]));
        for (uint16_t c = 3; c < kCols; ++c) t.PutCell(c, r, new TxValueCell(double(r * kCols + c)));
    }
}

void BM_SortThreeKeys(benchmark::State& state) {
    BenchDocument doc;
    TxRandomGenerator gen(7);
    const std::vector<String> words = Words();
    TxSortParams p;
    p.nCol1 = 0;
    p.nRow1 = 0;
    p.nCol2 = kCols - 1;
    p.nRow2 = kRows - 1;
    p.bByRow = true;
    p.bIncludePattern = true;
    for (uint16_t k = 0; k < 3; ++k) {
        p.bDoSort[k] = true;
        p.bAscending[k] = true;
    }
    // Few distinct numbers in key 1, so keys 2 and 3 decide often.
    p.nField[0] = 0;
    p.nField[1] = 1;
    p.nField[2] = 2;
    for (auto _ : state) {
        state.PauseTiming();
        FillTable(*doc.table, gen, words);
        state.ResumeTiming();
        doc.table->Sort(p, true);
    }
}
BENCHMARK(BM_SortThreeKeys)->Unit(benchmark::kMillisecond);

void BM_SortTextKey(benchmark::State& state) {
    BenchDocument doc;
    TxRandomGenerator gen(11);
    const std::vector<String> words = Words();
    TxSortParams p;
    p.nCol1 = 0;
    p.nRow1 = 0;
    p.nCol2 = kCols - 1;
    p.nRow2 = kRows - 1;
    p.bByRow = true;
    p.bDoSort[0] = true;
    p.nField[0] = 1;
    for (auto _ : state) {
        state.PauseTiming();
        FillTable(*doc.table, gen, words);
        state.ResumeTiming();
        doc.table->Sort(p, true);
    }
}
BENCHMARK(BM_SortTextKey)->Unit(benchmark::kMillisecond);

}  // namespace
