// Laying out and counting the pages of a full 256 x 8192 table: print range
// with the texts running over the edge, breaks and page count, at 100 % and
// fitted to one page (the scale searched down to 10 %).
#include <benchmark/benchmark.h>

#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxPageItems.h"
#include "core/TxStyleSheet.h"
#include "obgui/Application.h"
#include "plxcore/PlxItemSet.h"
#include "view/print/TxPagePrinter.h"

namespace {

void LayoutFullTable(benchmark::State& state, bool bFit) {
    Application::Init();
    InitGlobals();
    TxDocument doc;
    doc.GetStyleSheetPool()->CreateStandardStyles();
    doc.MakeTable(0);
    for (uint16_t c = 0; c <= 255; ++c)
        for (uint16_t r = 0; r <= 8191; r += 1) doc.SetValue(c, r, 0, r + c);
    if (bFit) {
        TxPageTableParam aParam;
        aParam.aOptions[PAGEOPT_FITTOPAGES] = 1;
        aParam.nPages = 1;
        doc.GetStyleSheetPool()->Find(doc.GetPageStyle(), TX_STYLE_PAGE)->GetItemSet().Put(
            TxPageTableItem(ATTR_PAGE_TABLE, &aParam));
    }
    for (auto _ : state) {
        TxPagePrinter aPrinter(doc, nullptr, String());
        benchmark::DoNotOptimize(aPrinter.GetTotalPages());
    }
}

void BM_PageLayout256x8192(benchmark::State& state) { LayoutFullTable(state, false); }
void BM_PageLayout256x8192FitToOnePage(benchmark::State& state) { LayoutFullTable(state, true); }

}  // namespace

BENCHMARK(BM_PageLayout256x8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayout256x8192FitToOnePage)->Unit(benchmark::kMillisecond);
