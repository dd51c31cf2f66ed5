// Bold on a mark of the whole table (256 x 8192 cells) through a document
// window of the running application: the toggle's exec through the
// dispatcher, the undo action with its copy of the area's former attributes,
// the new pattern on every column, the row heights and the repaint. The
// table holds numbers in A1:J8192 and, in column B, a bold run every hundred
// rows, so that the former attributes are not one run per column.
#include <memory>

#include <benchmark/benchmark.h>

#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxFormatCommands.h"
#include "app/TxTabViewShell.h"
#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "obgui/DialogSeam.h"
#include "obgui/Window.h"
#include "obitems/FontItem.h"
#include "plxapp/PlxUndoManager.h"
#include "view/TxGridPane.h"

namespace {

void BoldOverTheWholeTable(benchmark::State& state) {
    ScriptedDialogs boxes;  // any box would be a fault of the run
    TxApplication app;
    app.Init();
    {
        TxDocShell docShell;
        docShell.InitNew();
        TxDocument& doc = *docShell.GetDocument();
        for (uint16_t r = 0; r < 8192; ++r)
            for (uint16_t c = 0; c < 10; ++c) doc.SetValue(c, r, 0, r + c);
        for (uint16_t r = 0; r < 8192; r += 100)
            doc.ApplyPatternArea(1, r, 1, uint16_t(r + 9), 0, [&] {
                TxCellPattern p(doc.GetPool());
                p.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
                return p;
            }());
        auto shell = std::make_unique<TxTabViewShell>(docShell, nullptr);
        shell->GetWindow().SetSizePixel(Size(1024, 700));
        shell->GetWindow().Show();
        shell->Resize();
        shell->SetActive(true);
        PlxUndoManager& undo = *docShell.GetUndoManager();
        for (auto _ : state) {
            state.PauseTiming();
            undo.Clear();
            doc.SetMarkArea(0, 0, 0, 255, 8191, 0);
            state.ResumeTiming();
            app.GetDispatcher().Execute(TX_SID_ATTR_BOLD, PLX_CALL_SYNCHRON, nullptr);
            if (TxGridPane* pane = shell->GetView().GetActivePane()) pane->Update();
        }
        state.counters["undo_actions"] = double(undo.GetUndoActionCount());
        state.counters["A1_weight"] = static_cast<const WeightItem*>(doc.GetAttr(0, 0, 0, ATTR_FONT_WEIGHT))->GetWeight();
        state.counters["boxes"] = double(boxes.GetUnexpected().size());
        shell->SetActive(false);
    }
    app.Exit();
}

}  // namespace

BENCHMARK(BoldOverTheWholeTable)->Unit(benchmark::kMillisecond);
