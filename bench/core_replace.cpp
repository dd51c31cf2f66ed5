// Replace all over a table of 2,000,000 text cells (250 columns of 8000
// rows), one cell in four holding the search text. Runs alternate between
// "Apfel" -> "Birne" and back, so each run replaces the same number of
// cells; the time is per command.

#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "bench/BenchTableDocument.h"
#include "core/TxCell.h"
#include "core/TxTable.h"
#include "obitems/SearchItem.h"

namespace {

constexpr uint16_t kCols = 250;
constexpr uint16_t kRows = 8000;

void BM_ReplaceAll(benchmark::State& state) {
    BenchDocument doc;
    TxTable& t = *doc.table;
    const String hit("Apfelkuchen mit Sahne");
    const String miss("Zwetschgenkuchen mit Sahne");
    for (uint16_t c = 0; c < kCols; ++c)
        for (uint16_t r = 0; r < kRows; ++r) t.PutCell(c, r, new TxStringCell((r + c) % 4 == 0 ? hit : miss));
    SearchItem item(1102);
    item.SetCommand(SEARCH_CMD_REPLACE_ALL);
    item.SetCellType(SEARCH_IN_VALUE);
    bool forth = true;
    for (auto _ : state) {
        item.SetSearchString(String(forth ? "Apfel" : "Birne"));
        item.SetReplaceString(String(forth ? "Birne" : "Apfel"));
        forth = !forth;
        uint16_t col = 0, row = 0;
        String found;
        benchmark::DoNotOptimize(t.SearchAndReplace(item, col, row, found, nullptr));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCols * kRows);
}
BENCHMARK(BM_ReplaceAll)->Unit(benchmark::kMillisecond);

}  // namespace
