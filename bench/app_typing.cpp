// Typing a value into A1 of the recalculation benchmark's document (8192
// rows x 10 columns of formulas, every one depending on column A) through a
// document window of the running application, and pressing Enter, with
// automatic recalculation on: the whole way of a key (the view shell's key
// table, the input controller, "InputLineEnter" through the dispatcher, the
// undo action with its copy of the old cell, the recalculation) up to the
// repainted pane.
#include <memory>

#include <benchmark/benchmark.h>

#include "BenchRecalcFormulas.h"
#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"
#include "core/TxDocument.h"
#include "obgui/DialogSeam.h"
#include "obgui/Window.h"
#include "view/TxGridPane.h"

namespace {

KeyEvent Key(uint16_t nCode, char c = 0) {
    KeyEvent e;
    e.nCode = nCode;
    e.cCharCode = c;
    return e;
}

void TypeIntoChainHeadThroughTheWindow(benchmark::State& state) {
    ScriptedDialogs boxes;  // any box would be a fault of the run
    TxApplication app;
    app.Init();
    {
        TxDocShell docShell;
        docShell.InitNew();
        TxDocument& doc = *docShell.GetDocument();
        doc.SetAutoCalc(true);
        for (int r = 1; r <= bench_recalc::kFormulaRows; ++r)
            for (int c = 0; c < 10; ++c)
                doc.SetString(uint16_t(c), uint16_t(r - 1), 0, String(bench_recalc::FormulaText(c, r).c_str()));
        doc.CalcAll();
        auto shell = std::make_unique<TxTabViewShell>(docShell, nullptr);
        shell->GetWindow().SetSizePixel(Size(1024, 700));
        shell->GetWindow().Show();
        shell->Resize();
        shell->SetActive(true);
        int n = 0;
        for (auto _ : state) {
            shell->GetView().SetCursor(0, 0);
            const char c = char('1' + (n++ % 8));
            shell->KeyInput(Key(uint16_t(KEY_0 + (c - '0')), c));
            shell->KeyInput(Key(KEY_RETURN));
            if (TxGridPane* pane = shell->GetView().GetActivePane()) pane->Update();
        }
        // A visible cell of the last column after the last entry: the
        // repaint computed through the chain's head.
        state.counters["A1"] = doc.GetValue(0, 0, 0);
        state.counters["J20"] = doc.GetValue(9, 19, 0);
        state.counters["boxes"] = double(boxes.GetUnexpected().size());
        shell->SetActive(false);
    }
    app.Exit();
}

}  // namespace

BENCHMARK(TypeIntoChainHeadThroughTheWindow)->Unit(benchmark::kMillisecond);
