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

#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "obgui/Application.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/input/TxInputController.h"

namespace {

constexpr int kRows = 8192;
constexpr int kSumLen = 100;

std::string FormulaText(int col, int r) {
    const int s = std::min(r, kRows - kSumLen + 1);
    const int t = s + kSumLen - 1;
    char buf[96];
    switch (col) {
    case 0:
        if (r == 1)
            std::snprintf(buf, sizeof buf, "=1");
        else
            std::snprintf(buf, sizeof buf, "=A%d+1", r - 1);
        break;
    case 1:
        std::snprintf(buf, sizeof buf, "=A%d*2", r);
        break;
    case 2:
        std::snprintf(buf, sizeof buf, "=B%d-A%d+D%d", r, r, r);
        break;
    case 3:
        std::snprintf(buf, sizeof buf, "=WENN(A%d>4096;1;-1)", r);
        break;
    case 4:
        std::snprintf(buf, sizeof buf, "=SUMME(C%d:C%d)", s, t);
        break;
    case 5:
        std::snprintf(buf, sizeof buf, "=(A%d+B%d)/2", r, r);
        break;
    case 6:
        std::snprintf(buf, sizeof buf, "=WENN(E%d>F%d;E%d-F%d;F%d-E%d)", r, r, r, r, r, r);
        break;
    case 7:
        std::snprintf(buf, sizeof buf, "=SUMME(F%d:F%d)/100", s, t);
        break;
    case 8:
        std::snprintf(buf, sizeof buf, "=G%d*0,5+H%d-C%d", r, r, r);
        break;
    default:
        std::snprintf(buf, sizeof buf, "=WENN(D%d>0;I%d+1;I%d-1)", r, r, r);
        break;
    }
    return buf;
}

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
