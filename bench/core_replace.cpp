// Replace all over a table of 2,000,000 text cells (250 columns of 8000
// rows), one cell in four holding the search text. Runs alternate between
// "Apfel" -> "Birne" and back, so each run replaces the same number of
// cells; the time is per command.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxDocumentPool.h"
#include "core/TxTable.h"
#include "numfmt/NumberFormatter.h"
#include "obitems/SearchItem.h"

namespace {

constexpr uint16_t kCols = 250;
constexpr uint16_t kRows = 8000;

class BenchDocument : public TxCellDocument {
public:
    BenchDocument() : formatter(1031, 49) { table = std::make_unique<TxTable>(this, 0, String("Tabelle1")); }
    ~BenchDocument() override { table.reset(); }
    uint16_t GetTableCount() const override { return 1; }
    bool GetTableName(uint16_t tab, String& name) const override {
        name = tab == 0 ? String("Tabelle1") : String();
        return tab == 0;
    }
    bool GetTableIndex(const String&, uint16_t& tab) const override {
        tab = 0;
        return true;
    }
    PlxItemPool* GetAttrPool() const override { return const_cast<TxDocumentPool*>(&pool); }
    NumberFormatter* GetFormatter() const override { return const_cast<NumberFormatter*>(&formatter); }
    bool IsComputing() const override { return true; }
    bool GetAutoCalc() const override { return true; }
    TxCell* GetCell(uint16_t col, uint16_t row, uint16_t tab) const override {
        return tab == 0 ? table->GetCell(col, row) : nullptr;
    }
    void PutCell(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell) override {
        if (tab == 0) table->PutCell(col, row, cell);
        else DeleteCell(cell);
    }
    void ExtendPendingChange(uint16_t, uint16_t, uint16_t, uint16_t) override {}

    TxDocumentPool pool;
    NumberFormatter formatter;
    std::unique_ptr<TxTable> table;
};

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
