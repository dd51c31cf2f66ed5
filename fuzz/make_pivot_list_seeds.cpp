// Writes the seeds of fuzz_pivot_list: pivot lists stored by the program over
// the fuzz target's source table (A1:C5 of table 1), so that the fuzzer starts
// past the counts and field lists. Usage: make_pivot_list_seeds <folder>.
#include <cstdio>
#include <vector>

#include "SeedWriter.h"
#include "core/TxDocument.h"
#include "core/TxParams.h"
#include "data/TxPivot.h"
#include "rtools/ObStream.h"

namespace {

TxPivotField Field(uint16_t col, uint16_t mask = 0) { return TxPivotField{col, mask, 0}; }

TxPivot* Make(TxDocument& doc, std::vector<TxPivotField> rows, std::vector<TxPivotField> cols,
              std::vector<TxPivotField> data, uint16_t destCol, uint16_t destRow, uint16_t destTab) {
    auto* pivot = new TxPivot(&doc);
    pivot->SetHasHeader(true);
    pivot->SetSourceArea(0, 0, 2, 4, 0);
    pivot->SetDestination(destCol, destRow, destTab);
    pivot->SetRowFields(rows.data(), uint16_t(rows.size()));
    pivot->SetColFields(cols.data(), uint16_t(cols.size()));
    pivot->SetDataFields(data.data(), uint16_t(data.size()));
    return pivot;
}

std::vector<uint8_t> Stored(const TxPivotList& list) {
    MemoryStream out;
    if (!list.Store(out)) std::fprintf(stderr, "a pivot list did not store\n");
    return SeedBytes(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    TxDocument doc;
    doc.MakeTable(0);
    doc.MakeTable(1);
    std::vector<std::vector<uint8_t>> seeds;
    TxPivotList empty(&doc);
    seeds.push_back(Stored(empty));
    TxPivotList one(&doc);
    one.Insert(Make(doc, {Field(0)}, {}, {Field(1, TX_PIVOT_FUNC_SUM)}, 5, 0, 0));
    seeds.push_back(Stored(one));
    // Rows and columns with two data fields (the data pseudo-field among the
    // columns), and a second pivot on the other table.
    TxPivotList two(&doc);
    two.Insert(Make(doc, {Field(0)}, {Field(2), Field(TX_PIVOT_DATAFIELD)},
                    {Field(1, TX_PIVOT_FUNC_SUM), Field(1, TX_PIVOT_FUNC_COUNT)}, 0, 10, 0));
    two.Insert(Make(doc, {Field(2), Field(0)}, {}, {Field(1, TX_PIVOT_FUNC_AVERAGE | TX_PIVOT_FUNC_MAX)}, 0, 0, 1));
    seeds.push_back(Stored(two));
    return WriteSeeds(argv[1], seeds);
}
