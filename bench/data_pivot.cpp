// Pivot tables and consolidation over sources of the sizes users build them
// from: a pivot of 8192 source rows x 5 columns (two row fields, one column
// field, SUMME and ANZAHL of one value column), and a consolidation of four
// 2000-row areas by their labels.
#include <benchmark/benchmark.h>

#include "core/TxDocument.h"
#include "core/TxParams.h"
#include "data/TxConsolidateData.h"
#include "data/TxPivot.h"

namespace {

// Fills source cells once and then times repeated evaluations that write into table 1: a pivot
// collected, written and released in every run, and a consolidation of four areas lying side by
// side in table 0. Labels are a prefix and a number, so the modulus in each call limits how many
// different ones occur. A failed evaluation marks the benchmark as skipped with an error.
String Numbered(const char* prefix, uint32_t n) {
    String text(prefix);
    text.AppendNumber(n);
    return text;
}

void BM_PivotCollectAndWrite(benchmark::State& state) {
    TxInstallPivotList();
    TxDocument doc;
    doc.MakeTable(0);
    doc.InsertTable(TXTAB_APPEND, String("Ausgabe"));
    const char* header[] = {"Region", "Produkt", "Jahr", "Menge", "Umsatz"};
    for (uint16_t c = 0; c < 5; ++c) doc.SetString(c, 0, 0, String(header[c]));
    for (uint32_t r = 1; r <= TX_MAXROW; ++r) {
        // Region, product and year all follow from r % 20, so only 20 combinations occur: r = 3
        // and r = 23 both give R3, P1 and 2023.
        doc.SetString(0, uint16_t(r), 0, Numbered("R", r % 20));
        doc.SetString(1, uint16_t(r), 0, Numbered("P", (r * 7) % 10));
        doc.SetValue(2, uint16_t(r), 0, 2020 + r % 5);
        doc.SetValue(3, uint16_t(r), 0, r % 13);
        // The modulus is taken in integers before the division, giving 0.0 to 99.9: r = 30 makes
        // 1110, then 110, then 11.0.
        doc.SetValue(4, uint16_t(r), 0, (r * 37) % 1000 / 10.0);
    }
    const TxPivotField rows[] = {{0, 0, 0}, {1, 0, 0}};
    // The second column field is no source column: it marks where the results of the data field
    // go, which has two functions joined in one mask.
    const TxPivotField cols[] = {{2, 0, 0}, {TX_PIVOT_DATAFIELD, 0, 0}};
    const TxPivotField data[] = {{4, TX_PIVOT_FUNC_SUM | TX_PIVOT_FUNC_COUNT, 0}};
    TxPivot pivot(&doc);
    pivot.SetHasHeader(true);
    pivot.SetSourceArea(0, 0, 4, TX_MAXROW, 0);
    pivot.SetDestination(0, 0, 1);
    pivot.SetRowFields(rows, 2);
    pivot.SetColFields(cols, 2);
    pivot.SetDataFields(data, 1);
    for (auto _ : state) {
        // Output is written only if collecting succeeded. The data is released either way, so the
        // next run collects afresh.
        if (!pivot.CollectData() || pivot.WriteOutput() != TX_PIVOT_WRITE_OK) state.SkipWithError("pivot failed");
        pivot.ReleaseData();
    }
}
BENCHMARK(BM_PivotCollectAndWrite)->Unit(benchmark::kMillisecond);

void BM_ConsolidateByLabels(benchmark::State& state) {
    TxDocument doc;
    doc.MakeTable(0);
    doc.InsertTable(TXTAB_APPEND, String("Ergebnis"));
    TxConsolidateParams params;
    std::vector<TxArea> areas;
    for (uint16_t a = 0; a < 4; ++a) {
        // Areas are four columns wide and start five apart, leaving one column empty between them:
        // area 2 covers columns 10 to 13.
        const uint16_t col = uint16_t(a * 5);
        doc.SetString(uint16_t(col + 1), 0, 0, String("Menge"));
        doc.SetString(uint16_t(col + 2), 0, 0, String("Umsatz"));
        // This heading differs per area while the other two are shared, so the four areas have six
        // column labels together.
        doc.SetString(uint16_t(col + 3), 0, 0, Numbered("Extra", a));
        // Labels can also repeat within an area: for a = 1, rows 1 and 1301 both give K314.
        for (uint32_t r = 1; r <= 2000; ++r) {
            // The areas share most of their row labels, in different orders.
            doc.SetString(col, uint16_t(r), 0, Numbered("K", (r * (a + 1) * 7 + a * 300) % 2600));
            for (uint16_t c = 1; c <= 3; ++c) doc.SetValue(uint16_t(col + c), uint16_t(r), 0, r + c + a);
        }
        // The area includes row 0 and its first column, which hold the labels to match by.
        areas.push_back(TxArea(0, col, 0, uint16_t(col + 3), 2000));
    }
    params.SetAreas(areas);
    params.nTab = 1;
    params.eFunction = TX_SUBTOTAL_SUM;
    params.bByCol = true;
    params.bByRow = true;
    for (auto _ : state) {
        if (TxConsolidate(doc, params) != TX_CONSOLIDATE_OK) state.SkipWithError("consolidation failed");
    }
}
BENCHMARK(BM_ConsolidateByLabels)->Unit(benchmark::kMillisecond);

}  // namespace
