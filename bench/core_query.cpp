// The filter over a full-height database area: 8192 rows (a header and 8191
// records) of four columns -- a name, a number, a place and a note -- with
// three conditions (number >= 500 AND place = "Berlin" OR a regular
// expression on the note). In place the rows are hidden and shown; as a
// copy the matching rows go to a second table. Times are per filter run.

#include <cstdint>
#include <memory>

#include <benchmark/benchmark.h>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxDocumentPool.h"
#include "core/TxParams.h"
#include "core/TxTable.h"
#include "numfmt/NumberFormatter.h"

namespace {

// Times one filter over generated records in three variants that differ only in a few query
// parameters. Each benchmark builds its own document and fills table 0 before the timed loop, then
// makes fresh parameters and calls Query in every run. The document class owns both tables and
// answers table and cell lookups from them; table 1 stays empty unless the copying variant names
// it as the destination.
class BenchDocument : public TxCellDocument {
public:
    BenchDocument() : formatter(1031, 49) {
        for (uint16_t t = 0; t < 2; ++t) tables[t] = std::make_unique<TxTable>(this, t, String("Tabelle"));
    }
    ~BenchDocument() override {
        // Each table was built with a pointer to this document, so the tables go here in the body,
        // while the pool, the formatter and the overrides can still be used.
        for (auto& t : tables) t.reset();
    }
    uint16_t GetTableCount() const override { return 2; }
    bool GetTableName(uint16_t tab, String& name) const override {
        name = tab < 2 ? String("Tabelle") : String();
        return tab < 2;
    }
    // No name is ever found: the index is set to 0 and the result is false.
    bool GetTableIndex(const String&, uint16_t& tab) const override {
        tab = 0;
        return false;
    }
    PlxItemPool* GetAttrPool() const override { return const_cast<TxDocumentPool*>(&pool); }
    NumberFormatter* GetFormatter() const override { return const_cast<NumberFormatter*>(&formatter); }
    bool IsComputing() const override { return true; }
    bool GetAutoCalc() const override { return true; }
    TxCell* GetCell(uint16_t col, uint16_t row, uint16_t tab) const override {
        return tab < 2 ? tables[tab]->GetCell(col, row) : nullptr;
    }
    // The caller gives the cell away in either case: a table number below 2 hands it to that
    // table, and another number deletes it, so that it does not leak.
    void PutCell(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell) override {
        if (tab < 2)
            tables[tab]->PutCell(col, row, cell);
        else
            DeleteCell(cell);
    }
    void ExtendPendingChange(uint16_t, uint16_t, uint16_t, uint16_t) override {}

    // The order of the members counts: the pool and the formatter come before the tables, so they
    // exist when the constructor makes the tables.
    TxDocumentPool pool;
    NumberFormatter formatter;
    std::unique_ptr<TxTable> tables[2];
};

// The generator starts at 1 in each call, so all benchmarks filter the same records. Row 1 gives
// state 2745024 and r = 41: number 41, place 41 % 7 = 6 (Bremen) and, as 41 % 3 is 2, the note
// "Nr. 41".
void Fill(TxTable& t) {
    const char* places[] = {"Berlin", "Bonn", "K\xF6ln", "M\xFCnchen", "Hamburg", "Ulm", "Bremen"};
    const char* headers[] = {"Name", "Wert", "Ort", "Notiz"};
    for (uint16_t c = 0; c < 4; ++c) t.PutCell(c, 0, new TxStringCell(String(headers[c])));
    uint32_t state = 1;
    for (uint16_t row = 1; row <= TX_MAXROW; ++row) {
        state = state * 214013u + 2531011u;
        // Takes bits 16 to 30, a value of 0 to 32767, because the low bits of such a generator
        // repeat after short periods. The multiplication may wrap, as it is unsigned.
        const uint32_t r = (state >> 16) & 0x7FFF;
        String name("Kunde ");
        name.AppendNumber(uint32_t(row));
        t.PutCell(0, row, new TxStringCell(name));
        t.PutCell(1, row, new TxValueCell(double(r % 1000)));
        t.PutCell(2, row, new TxStringCell(String(places[r % 7])));
        // Multiples of three get no note, so column 3 has gaps.
        if (r % 3) {
            String note("Nr. ");
            note.AppendNumber(r);
            t.PutCell(3, row, new TxStringCell(note));
        }
    }
}

// A record with r = 1003 has number 3 and fails the first condition, but its note "Nr. 1003"
// satisfies the expression, which takes 1000 to 1999.
TxQueryParams ThreeConditions() {
    TxQueryParams p;
    p.nCol2 = 3;
    p.nRow2 = TX_MAXROW;
    p.bHasHeader = true;
    p.bRegExp = true;
    TxQueryEntry* e = p.aEntry;
    e[0].bDoQuery = true;
    e[0].nField = 1;
    e[0].nOp = TX_QUERY_GREATER_EQUAL;
    e[0].fVal = 500;
    e[1].bDoQuery = true;
    e[1].nField = 2;
    e[1].bQueryByString = true;
    // The cells hold "Berlin", so this condition depends on a comparison without regard to case.
    e[1].aStr = String("berlin");
    e[1].nConnect = TX_QUERY_AND;
    e[2].bDoQuery = true;
    e[2].nField = 3;
    e[2].bQueryByString = true;
    e[2].aStr = String("^Nr\\. 1\\d{3}$");
    e[2].nConnect = TX_QUERY_OR;
    return p;
}

void BM_QueryInPlace(benchmark::State& state) {
    BenchDocument doc;
    Fill(*doc.tables[0]);
    for (auto _ : state) {
        TxQueryParams p = ThreeConditions();
        benchmark::DoNotOptimize(doc.tables[0]->Query(p, false));
    }
}
BENCHMARK(BM_QueryInPlace)->Unit(benchmark::kMillisecond);

void BM_QueryCopy(benchmark::State& state) {
    BenchDocument doc;
    Fill(*doc.tables[0]);
    for (auto _ : state) {
        // The destination is not cleared between runs, so later runs copy onto the cells of the
        // earlier ones.
        TxQueryParams p = ThreeConditions();
        p.bInplace = false;
        p.nDestTab = 1;
        benchmark::DoNotOptimize(doc.tables[0]->Query(p, false));
    }
}
BENCHMARK(BM_QueryCopy)->Unit(benchmark::kMillisecond);

void BM_QueryNoDuplicates(benchmark::State& state) {
    BenchDocument doc;
    Fill(*doc.tables[0]);
    for (auto _ : state) {
        TxQueryParams p = ThreeConditions();
        // The names in column 0 all differ, so no two records are equal in full.
        p.bDuplicate = false;
        benchmark::DoNotOptimize(doc.tables[0]->Query(p, false));
    }
}
BENCHMARK(BM_QueryNoDuplicates)->Unit(benchmark::kMillisecond);

}  // namespace
