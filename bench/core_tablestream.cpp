// Storing and loading a full table: 256 x 8192 = 2,097,152 value cells, and
// a table of 100,000 string cells and 100,000 formula cells (token code).
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/TxCell.h"
#include "core/TxFormulaCell.h"
#include "core/TxTable.h"
#include "rtools/ObStream.h"
#include "tests/support/TxTestDocument.h"

namespace {

// "=1": the number constant 1.0 and the end token.
const uint8_t kCode[] = {0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x02, 0x00};

// Rows are appended in ascending order, each column from top to bottom. The document must outlive
// the table, which is given its address.
std::unique_ptr<TxTable> ValueTable(TxTestDocument& doc) {
    auto table = std::make_unique<TxTable>(&doc, 0, String("Tabelle1"));
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c)
        for (uint32_t r = 0; r <= TX_MAXROW; ++r)
            table->GetColumn(c)->Append(uint16_t(r), TxCellPtr(ObNew<TxValueCell>(r * 0.5)));
    return table;
}

std::unique_ptr<TxTable> TextTable(TxTestDocument& doc) {
    auto table = std::make_unique<TxTable>(&doc, 0, String("Tabelle1"));
    // Columns 0..12 strings, 13..25 formulas: 100,000 of each.
    uint32_t strings = 0, formulas = 0;
    // Twelve full columns take 12 x 8192 = 98,304 cells, so the last column of each kind, 12 and
    // 25, gets the remaining 1,696. After that the loop passes over the rows without adding
    // anything.
    for (uint16_t c = 0; c < 26; ++c) {
        for (uint32_t r = 0; r <= TX_MAXROW; ++r) {
            if (c < 13 && strings < 100000) {
                table->GetColumn(c)->Append(uint16_t(r), TxCellPtr(ObNew<TxStringCell>(String("Zelltext"))));
                ++strings;
            } else if (c >= 13 && formulas < 100000) {
                // Each formula cell is given its own position, and all are made from the same 13
                // bytes of code.
                table->GetColumn(c)->Append(uint16_t(r),
                                            TxCellPtr(ObNew<TxFormulaCell>(&doc, c, uint16_t(r), uint16_t(0), kCode,
                                                                           uint16_t(sizeof kCode), uint8_t(MM_NONE))));
                ++formulas;
            }
        }
    }
    return table;
}

// Stores the table once and returns the bytes as a copy, since the stream's buffer does not
// outlive this function. The copy ends at the end of the data, because the buffer itself may be
// larger.
std::vector<uint8_t> Stored(const TxTable& table) {
    MemoryStream out(1 << 20, 1 << 20);
    table.Store(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetEndOfData());
}

// The table is made once by the given function, outside the timing. Every run starts with a new
// stream, so growing its buffer is part of the measured time. The size is the same in each run, so
// the last one times the iterations gives the total.
void Store(benchmark::State& state, std::unique_ptr<TxTable> (*make)(TxTestDocument&)) {
    TxTestDocument doc;
    auto table = make(doc);
    size_t bytes = 0;
    for (auto _ : state) {
        MemoryStream out(1 << 20, 1 << 20);
        table->Store(out);
        bytes = out.GetEndOfData();
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(int64_t(bytes) * state.iterations());
    state.counters["file_bytes"] = double(bytes);
}

void Load(benchmark::State& state, std::unique_ptr<TxTable> (*make)(TxTestDocument&)) {
    TxTestDocument doc;
    // The source table is a temporary that lives until Stored returns; the loop then needs only
    // its bytes.
    const std::vector<uint8_t> bytes = Stored(*make(doc));
    for (auto _ : state) {
        // A new table for each run keeps cells of the previous load out of it; making and
        // destroying the table is timed as well.
        TxTable table(&doc, 0, String("Tabelle1"));
        MemoryStream in(bytes.data(), uint32_t(bytes.size()));
        if (!table.Load(in)) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(int64_t(bytes.size()) * state.iterations());
    state.counters["file_bytes"] = double(bytes.size());
}

// The four benchmarks differ only in the direction and in the function that builds the table.
void BM_StoreValueTable(benchmark::State& state) { Store(state, ValueTable); }
void BM_LoadValueTable(benchmark::State& state) { Load(state, ValueTable); }
void BM_StoreTextTable(benchmark::State& state) { Store(state, TextTable); }
void BM_LoadTextTable(benchmark::State& state) { Load(state, TextTable); }

BENCHMARK(BM_StoreValueTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadValueTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreTextTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextTable)->Unit(benchmark::kMillisecond);

}  // namespace
