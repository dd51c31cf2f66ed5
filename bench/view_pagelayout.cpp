// Laying out and counting the pages of a full 256 x 8192 table: print range
// with the texts running over the edge, breaks and page count, at 100 % and
// fitted to one page (the scale searched down to 10 %). And printing ten
// pages of numbers into a PDF file, also with drawing objects over them.
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "core/TxGlobal.h"
#include "core/TxPageItems.h"
#include "core/TxStyleSheet.h"
#include "drawmodel/DrawModel.h"
#include "obgui/Application.h"
#include "obgui/Printer.h"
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

void PrintTenPages(benchmark::State& state, uint16_t nObjects) {
    Application::Init();
    InitGlobals();
    TxDocument doc;
    doc.GetStyleSheetPool()->CreateStandardStyles();
    doc.MakeTable(0);
    // Ten A4 pages: 2 column strips of 8 columns, 5 row strips of 50 rows.
    for (uint16_t c = 0; c < 16; ++c)
        for (uint16_t r = 0; r < 250; ++r) doc.SetValue(c, r, 0, r * 100.25 + c);
    // Filled rectangles spread over the pages' cells.
    TxDrawPage* pPage = doc.GetDrawLayer()->GetPage(0);
    for (uint16_t i = 0; i < nObjects; ++i) {
        const int32_t x = (i * 977) % 30000, y = (i * 3511) % 110000;
        pPage->InsertObject(std::make_unique<DrawObject>(DRAWOBJ_RECT, Rectangle(x, y, x + 2000, y + 1000)));
    }
    const std::string aPath = "/tmp/tabrix-bench-print.pdf";
    int32_t nPages = 0;
    for (auto _ : state) {
        Printer aPrinter;
        aPrinter.SetOutputFile(String(aPath.c_str()));
        TxPagePrinter aPages(doc, &aPrinter, String("bench"));
        aPrinter.SetPaper(aPages.GetPaperSize(), aPages.IsLandscape());
        aPrinter.StartJob(String("bench"));
        aPages.SetNewPageHook([](void* p) { static_cast<Printer*>(p)->NewPage(); }, &aPrinter);
        nPages = aPages.Print(0, 0x7FFFFFFF);
        aPrinter.EndJob();
    }
    state.counters["pages"] = nPages;
    std::remove(aPath.c_str());
}

void BM_PrintTenPagesToPdf(benchmark::State& state) { PrintTenPages(state, 0); }
// The same with 200 drawing objects over the pages.
void BM_PrintTenPagesWithObjectsToPdf(benchmark::State& state) { PrintTenPages(state, 200); }

}  // namespace

BENCHMARK(BM_PrintTenPagesToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintTenPagesWithObjectsToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayout256x8192)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageLayout256x8192FitToOnePage)->Unit(benchmark::kMillisecond);
