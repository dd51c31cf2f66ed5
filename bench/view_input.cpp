// Typing a value into a cell of the recalculation benchmark's document
// (8192 rows x 10 columns of formulas, every one depending on column A) and
// pressing Enter, with automatic recalculation on: the time from the first
// key to the repainted cell. A1 heads the chain of column A, so the entry
// makes every formula of the document dirty and the repaint of the visible
// cells computes what it shows.
#include <algorithm>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "BenchRecalcFormulas.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "obgui/Application.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/input/TxInputController.h"

namespace {

constexpr int kRows = 8192;

using bench_recalc::FormulaText;

// The view shell's part of Enter: the text into the cell, the pane
// repainted at once.
class BenchHost : public TxInputHost {
public:
    explicit BenchHost(TxTabView& rView) : rView_(rView) {}
    TxDocument* GetDocument() override { return rView_.GetDocument(); }
    TxTabView* GetTabView() override { return &rView_; }
    void ExecuteEnter(bool, const TxInputState& rState) override {
        const TxAddress& p = rState.aCursor;
        rView_.EnterData(p.GetCol(), p.GetRow(), p.GetTab(), rState.aText);
    }
    void MoveCursorEnter(bool) override {}
    bool ShellKeyInput(const KeyEvent&) override { return true; }

private:
    TxTabView& rView_;
};

void TypeIntoChainHead(benchmark::State& state) {
    Application::Init();
    InitGlobals();
    {
        TxDocument doc;
        doc.MakeTable(0);
        doc.SetAutoCalc(true);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < 10; ++c)
                doc.SetString(uint16_t(c), uint16_t(r - 1), 0, String(FormulaText(c, r).c_str()));
        doc.CalcAll();
        Window frame(nullptr);
        frame.SetSizePixel(Size(1024, 700));
        frame.Show();
        TxTabView view(&frame, &doc);
        view.LayoutWindows(Point(0, 0), Size(1024, 700));
        BenchHost host(view);
        TxInputController input(nullptr);
        input.SetHost(&host);
        int n = 0;
        for (auto _ : state) {
            const TxInputState cursor(TxAddress(0, 0, 0), TxAddress(0, 0, 0), TxAddress(0, 0, 0), String("1"));
            input.StateChanged(&cursor);
            KeyEvent key;
            key.nCode = uint16_t(KEY_0 + 1 + (n++ % 8));
            key.cCharCode = char('1' + (n % 8));
            input.KeyInput(key);
            KeyEvent ret;
            ret.nCode = KEY_RETURN;
            input.KeyInput(ret);
            if (TxGridPane* pane = view.GetActivePane()) pane->Update();
        }
        // A visible cell of the last column, after the last entry (checks
        // that the repaint computed through the chain's head).
        state.counters["A1"] = doc.GetValue(0, 0, 0);
        state.counters["J20"] = doc.GetValue(9, 19, 0);
        input.SetHost(nullptr);
    }
    ExitGlobals();
}

}  // namespace

BENCHMARK(TypeIntoChainHead)->Unit(benchmark::kMillisecond);
