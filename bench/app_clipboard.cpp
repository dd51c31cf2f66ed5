// Copy and paste of a whole table of numbers (256 x 8192 = 2,097,152 value
// cells) through a document window's view functions, each way with its
// undo record: the copy into the clip document and onto the clipboard, the
// text another program reads of it, the paste of the clip document into the
// second table, and the paste of that text as typed. The aim is 200 ms for
// the copy and for the paste.
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "app/TxDocShell.h"
#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxTable.h"
#include "obgui/Application.h"
#include "obgui/Clipboard.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxUndoManager.h"
#include "view/TxClipboardData.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

struct Window1 {
    ScriptedDialogs aBoxes;
    TxDocShell aShell;
    std::unique_ptr<TxViewState> pState;
    std::unique_ptr<TxViewFunc> pView;
    Window1() {
        Application::Init();
        aShell.InitNew();
        TxDocument& rDoc = *aShell.GetDocument();
        rDoc.MakeTable(1);
        TxTable* pValues = rDoc.GetTable(0);
        for (uint16_t c = 0; c <= TX_MAXCOL; ++c)
            for (uint32_t r = 0; r <= TX_MAXROW; ++r)
                pValues->GetColumn(c)->Append(uint16_t(r), TxCellPtr(ObNew<TxValueCell>(r * 0.5 + c)));
        pState = std::make_unique<TxViewState>(&rDoc);
        pView = std::make_unique<TxViewFunc>(*pState, aShell);
        pView->Activate();
    }
    TxDocument& Doc() { return *aShell.GetDocument(); }
    void MarkAll(uint16_t nTab) {
        Doc().ResetMark();
        pState->SetTable(nTab);
        for (uint16_t t = 0; t < 2; ++t) Doc().SetTableSelected(t, t == nTab);
        Doc().SetMarkArea(0, 0, nTab, TX_MAXCOL, TX_MAXROW, nTab);
    }
    void CursorA1(uint16_t nTab) {
        Doc().ResetMark();
        pState->SetTable(nTab);
        for (uint16_t t = 0; t < 2; ++t) Doc().SetTableSelected(t, t == nTab);
        pState->SetCurX(0);
        pState->SetCurY(0);
    }
};

Window1& Shared() {
    static Window1 w;
    return w;
}

void CopyWholeTable(benchmark::State& state) {
    Window1& w = Shared();
    for (auto _ : state) {
        w.MarkAll(0);
        w.pView->CopyToClipboard(nullptr, false);
    }
    state.counters["cells"] = 2097152;
}
BENCHMARK(CopyWholeTable)->Unit(benchmark::kMillisecond);

void CopiedTextOfWholeTable(benchmark::State& state) {
    Window1& w = Shared();
    std::string s;
    for (auto _ : state) {
        TxClipboardData::GetText(s, w.Doc(), 0, 0, 0, TX_MAXCOL, TX_MAXROW);
        benchmark::DoNotOptimize(s.data());
    }
    state.counters["bytes"] = double(s.size());
}
BENCHMARK(CopiedTextOfWholeTable)->Unit(benchmark::kMillisecond);

void PasteWholeTable(benchmark::State& state) {
    Window1& w = Shared();
    w.MarkAll(0);
    w.pView->CopyToClipboard(nullptr, false);
    for (auto _ : state) {
        w.CursorA1(1);
        w.pView->PasteFromClipboard();
        state.PauseTiming();
        w.aShell.GetUndoManager()->Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(PasteWholeTable)->Unit(benchmark::kMillisecond);

void PasteTextOfWholeTable(benchmark::State& state) {
    Window1& w = Shared();
    std::string s;
    TxClipboardData::GetText(s, w.Doc(), 0, 0, 0, TX_MAXCOL, TX_MAXROW);
    for (auto _ : state) {
        w.CursorA1(1);
        w.pView->PasteText(s, 0, 0);
        state.PauseTiming();
        w.aShell.GetUndoManager()->Clear();
        state.ResumeTiming();
    }
}
BENCHMARK(PasteTextOfWholeTable)->Unit(benchmark::kMillisecond);

}  // namespace
