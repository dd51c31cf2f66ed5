// The column as the spreadsheet's hot path: a full table of value cells
// (256 columns x 8192 rows = 2,097,152 cells) put in row order and in random
// order, looked up, iterated and deleted; string cells entered as typed text.
// Times are per cell. The memory benchmark reports the bytes the C allocator
// holds per value cell, entries and cell blocks included, and the resident
// bytes per value cell.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxColumn.h"
#include "core/TxDocumentPool.h"
#include "numfmt/NumberFormatter.h"

namespace {

constexpr uint16_t kCols = 256;
constexpr uint32_t kRows = 8192;
constexpr uint32_t kCells = kCols * kRows;

class BenchDocument : public TxCellDocument {
public:
    BenchDocument() : formatter(1031, 49) {}
    uint16_t GetTableCount() const override { return 1; }
    bool GetTableName(uint16_t, String& name) const override {
        name = String("Tabelle1");
        return true;
    }
    bool GetTableIndex(const String&, uint16_t& tab) const override {
        tab = 0;
        return true;
    }
    PlxItemPool* GetAttrPool() const override { return const_cast<TxDocumentPool*>(&pool); }
    NumberFormatter* GetFormatter() const override { return const_cast<NumberFormatter*>(&formatter); }
    bool IsComputing() const override { return true; }
    bool GetAutoCalc() const override { return true; }
    TxCell* GetCell(uint16_t, uint16_t, uint16_t) const override { return nullptr; }
    void PutCell(uint16_t, uint16_t, uint16_t, TxCell* cell) override { DeleteCell(cell); }
    void ExtendPendingChange(uint16_t, uint16_t, uint16_t, uint16_t) override {}

    TxDocumentPool pool;
    NumberFormatter formatter;
};

struct Table {
    explicit Table(BenchDocument& doc) : columns(new TxColumn[kCols]) {
        for (uint16_t c = 0; c < kCols; ++c) columns[c].Init(c, 0, &doc);
    }
    void Clear() {
        for (uint16_t c = 0; c < kCols; ++c) columns[c].FreeAll();
    }
    void FillRowOrder() {
        for (uint16_t c = 0; c < kCols; ++c)
            for (uint32_t r = 0; r < kRows; ++r) columns[c].SetValue(uint16_t(r), r);
    }
    std::unique_ptr<TxColumn[]> columns;
};

// Every (column, row) once, in a fixed random order.
const std::vector<uint32_t>& RandomCells() {
    static const std::vector<uint32_t> order = [] {
        std::vector<uint32_t> v(kCells);
        for (uint32_t i = 0; i < kCells; ++i) v[i] = i;
        std::mt19937 rng(12345);
        std::shuffle(v.begin(), v.end(), rng);
        return v;
    }();
    return order;
}

// Resident bytes of the process (/proc/self/statm), 0 where unknown.
size_t ResidentBytes() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    return n == 2 ? size_t(resident) * size_t(sysconf(_SC_PAGESIZE)) : 0;
}

size_t HeapInUse() {
    struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

void BM_PutValueRowOrder(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    for (auto _ : state) {
        table.FillRowOrder();
        state.PauseTiming();
        table.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PutValueRowOrder)->Unit(benchmark::kMillisecond);

void BM_PutValueRandomOrder(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    const auto& order = RandomCells();
    for (auto _ : state) {
        for (uint32_t cell : order) table.columns[cell / kRows].SetValue(uint16_t(cell % kRows), cell);
        state.PauseTiming();
        table.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PutValueRandomOrder)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LookupRandom(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    table.FillRowOrder();
    const auto& order = RandomCells();
    for (auto _ : state) {
        double sum = 0;
        for (uint32_t cell : order) {
            TxCell* p;
            if (table.columns[cell / kRows].GetCellPtr(uint16_t(cell % kRows), p))
                sum += static_cast<TxValueCell*>(p)->GetValue();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookupRandom)->Unit(benchmark::kMillisecond);

void BM_LookupRowOrder(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    table.FillRowOrder();
    for (auto _ : state) {
        double sum = 0;
        for (uint16_t c = 0; c < kCols; ++c)
            for (uint32_t r = 0; r < kRows; ++r) {
                TxCell* p;
                if (table.columns[c].GetCellPtr(uint16_t(r), p)) sum += static_cast<TxValueCell*>(p)->GetValue();
            }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LookupRowOrder)->Unit(benchmark::kMillisecond);

// Random lookups that only find the entry, without reading the cell.
void BM_SearchRandom(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    table.FillRowOrder();
    const auto& order = RandomCells();
    for (auto _ : state) {
        uint32_t found = 0;
        for (uint32_t cell : order) {
            uint16_t index;
            found += table.columns[cell / kRows].Search(uint16_t(cell % kRows), index);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SearchRandom)->Unit(benchmark::kMillisecond);

// The same over columns that hold every other row, where each search runs
// the bisection.
void BM_SearchRandomSparse(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    for (uint16_t c = 0; c < kCols; ++c)
        for (uint32_t r = 1; r < kRows; r += 2) table.columns[c].SetValue(uint16_t(r), r);
    const auto& order = RandomCells();
    for (auto _ : state) {
        uint32_t found = 0;
        for (uint32_t cell : order) {
            uint16_t index;
            found += table.columns[cell / kRows].Search(uint16_t(cell % kRows), index);
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SearchRandomSparse)->Unit(benchmark::kMillisecond);

void BM_Iterate(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    table.FillRowOrder();
    for (auto _ : state) {
        double sum = 0;
        for (uint16_t c = 0; c < kCols; ++c) {
            TxColumnIterator it(table.columns[c]);
            uint16_t row;
            TxCell* p;
            while (it.Next(row, p)) sum += static_cast<TxValueCell*>(p)->GetValue();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Iterate)->Unit(benchmark::kMillisecond);

// The contents of every column deleted as a block (what deleting a marked
// area does), and each cell deleted one by one from the end of its column.
void BM_DeleteArea(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    for (auto _ : state) {
        state.PauseTiming();
        table.FillRowOrder();
        state.ResumeTiming();
        for (uint16_t c = 0; c < kCols; ++c) table.columns[c].DeleteArea(0, TX_MAXROW, IDF_CONTENTS);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeleteArea)->Unit(benchmark::kMillisecond);

void BM_DeleteCellsFromTheEnd(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    for (auto _ : state) {
        state.PauseTiming();
        table.FillRowOrder();
        state.ResumeTiming();
        for (uint16_t c = 0; c < kCols; ++c)
            for (int32_t r = kRows - 1; r >= 0; --r) table.columns[c].DeleteCell(uint16_t(r));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DeleteCellsFromTheEnd)->Unit(benchmark::kMillisecond);

// Typed texts through the classification of SetString: plain texts that the
// number formatter refuses, and numbers it reads.
void BM_SetStringText(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    const String texts[4] = {String("Umsatz"), String("Kosten Nord"), String("Januar"), String("Summe")};
    for (auto _ : state) {
        for (uint16_t c = 0; c < kCols; ++c)
            for (uint32_t r = 0; r < kRows; ++r) table.columns[c].SetString(uint16_t(r), texts[r & 3]);
        state.PauseTiming();
        table.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetStringText)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SetStringNumber(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    // Plain numbers: the row's format stays, so this measures the reading.
    const String texts[4] = {String("1234,5"), String("-12"), String("0,25"), String("42")};
    for (auto _ : state) {
        for (uint16_t c = 0; c < kCols; ++c)
            for (uint32_t r = 0; r < kRows; ++r) table.columns[c].SetString(uint16_t(r), texts[r & 3]);
        state.PauseTiming();
        table.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCells);
    state.counters["ns_per_cell"] = benchmark::Counter(double(kCells) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SetStringNumber)->Unit(benchmark::kMillisecond)->Iterations(2);

// Bytes of heap per value cell of a full table: cell blocks, entry arrays
// and everything else the cells cost, measured as the C allocator's bytes in
// use before and after the fill plus the cell blocks' chunks (their slabs
// are mapped outside it), and as the resident bytes of the process
// (rss_bytes_per_cell): what the fill costs in memory. Now 18 B (was 34 B
// with a note pointer in each cell and 8-byte cell pointers in the entries):
// a 12 B cell block (kind, flags, value) and a 6 B entry (cell handle, row).
void BM_MemoryPerValueCell(benchmark::State& state) {
    BenchDocument doc;
    Table table(doc);
    double perCell = 0, cellBytes = 0, residentPerCell = 0;
    for (auto _ : state) {
        table.Clear();
        malloc_trim(0);
        const size_t before = HeapInUse();
        const size_t residentBefore = ResidentBytes();
        const TxCellAllocStats statsBefore = TxGetCellAllocStats();
        table.FillRowOrder();
        const size_t after = HeapInUse();
        const size_t residentAfter = ResidentBytes();
        const TxCellAllocStats statsAfter = TxGetCellAllocStats();
        cellBytes = double(statsAfter.systemBytes - statsBefore.systemBytes) / kCells;
        perCell = double(after - before) / kCells + cellBytes;
        residentPerCell = double(residentAfter - residentBefore) / kCells;
    }
    state.counters["bytes_per_cell"] = perCell;
    state.counters["cell_block_bytes_per_cell"] = cellBytes;
    state.counters["rss_bytes_per_cell"] = residentPerCell;
    table.Clear();
}
BENCHMARK(BM_MemoryPerValueCell)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
