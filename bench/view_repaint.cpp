// A full repaint of a 1920 x 1080 pane of 8-point text on the raster device:
// every cell filled, a third of them formulas; the output info is built
// anew for each paint, as the grid pane does. With TX_REPAINT_PNG set to a
// path the last picture is saved there, to compare the pixels of two builds.
//
// Figures (Release build, 15 cores under a load average of 20 to 50;
// 7 interleaved rounds beside the build before the change): median
// 19.5 ms -> 14.3 ms, best 11.4 ms -> 9.1 ms, the picture the same to the
// byte. The grid's lines were stroked by the toolkit (about 190,000
// instructions a line) and are now filled as one-pixel strips; the device
// keeps its painter open between calls. What remains is mostly the
// blending of the glyphs' coverage into the picture.
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "obgui/Application.h"
#include "obgui/OutputDevice.h"
#include "obitems/FontItem.h"
#include "view/paint/TxOutputInfo.h"
#include "view/paint/TxOutputPainter.h"

namespace {

void FullRepaint(benchmark::State& state) {
    Application::Init();
    InitGlobals();
    {
        TxDocument doc;
        doc.MakeTable(0);
        const double f = GetPixelFactor();
        // 8 point = 160 twips; rows of 200 twips (13 pixels), columns 64 pixels.
        TxCellPattern pattern(doc.GetPool());
        pattern.GetItemSet().Put(FontHeightItem(ATTR_FONT_HEIGHT, 160, 100));
        doc.ApplyPatternArea(0, 0, 255, 8191, 0, pattern);
        doc.SetRowHeightRange(0, 8191, 0, 200);
        const uint16_t nCols = uint16_t(1920 / int32_t(doc.GetColWidth(0, 0) * f) + 1);
        const uint16_t nRows = uint16_t(1080 / int32_t(200 * f) + 1);
        for (uint16_t c = 0; c < nCols; ++c)
            for (uint16_t r = 0; r < nRows; ++r) {
                if ((c + r) % 3 == 0) {
                    const std::string s = "=" + std::to_string(r) + "*2+" + std::to_string(c);
                    doc.SetString(c, r, 0, String(s.c_str()));
                } else if ((c + r) % 3 == 1) {
                    doc.SetValue(c, r, 0, c * 100.5 + r);
                } else {
                    doc.SetString(c, r, 0, String("Text"));
                }
            }
        doc.CalcAll();
        VirtualDevice dev;
        dev.SetOutputSizePixel(Size(1920, 1080));
        for (auto _ : state) {
            TxOutputInfo info;
            TxFillInfo(info, doc, 0, 0, nCols - 1, nRows - 1, 0, f, f);
            TxOutputPainter painter(dev, false, info, doc, 0, 0, 100);
            painter.DrawClear();
            painter.DrawBackground();
            painter.DrawGrid();
            painter.DrawFrame();
            painter.DrawStrings();
            benchmark::DoNotOptimize(painter.GetTotalWidth());
        }
        if (const char* png = std::getenv("TX_REPAINT_PNG")) dev.SaveAsPNG(png);
    }
    ExitGlobals();
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
