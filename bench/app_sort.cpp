// Sorting 8192 rows of 20 columns by three keys from the sort dialog of a
// document window: the command "Sort" through the dispatcher, the dialog
// answered by the script (three keys chosen, OK), the undo action with its
// copy of the block, the sort and the repaint request; and the undo of it.
// The block is refilled with freshly shuffled rows before each run (not
// timed); the keys are those of the table sort's own benchmark (few
// distinct numbers, German words, numbers and words mixed).
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/TxApplication.h"
#include "app/TxDatabaseCommands.h"
#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxRandom.h"
#include "dialogs/data/TxSortDialog.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxUndoManager.h"

namespace {

constexpr uint16_t kCols = 20;
constexpr uint16_t kRows = 8192;

std::vector<String> Words() {
    const char* stems[] = {"Apfel", "\xC4rger", "apfel", "Birne", "B\xFC" "cher", "Zwiebel", "\xD6l", "Ofen",
                           "Stra\xDF" "e", "Strasse", "M\xFCller", "Mueller", "kiwi", "Kiwi", "Zoo", "\xFC" "ber"};
    std::vector<String> words;
    for (const char* s : stems)
        for (int i = 0; i < 64; ++i) words.push_back(String(s) + String(uint16_t(i)));
    return words;
}

void Fill(TxDocument& doc, TxRandomGenerator& gen, const std::vector<String>& words) {
    for (uint16_t r = 0; r < kRows; ++r) {
        doc.PutCell(0, r, 0, new TxValueCell(double(gen.Next() % 1000)));
        doc.PutCell(1, r, 0, new TxStringCell(words[gen.Next() % words.size()]));
        if (gen.Next() % 2)
            doc.PutCell(2, r, 0, new TxValueCell(double(gen.Next() % 100)));
        else
            doc.PutCell(2, r, 0, new TxStringCell(words[gen.Next() % words.size()]));
        for (uint16_t c = 3; c < kCols; ++c) doc.PutCell(c, r, 0, new TxValueCell(double(r * kCols + c)));
    }
}

template <class T>
T* Find(ModalDialog& r, uint16_t nId) {
    return FindControl<T>(r, nId);
}

void ChooseThreeKeys(ModalDialog& r) {
    for (uint16_t k = 0; k < 3; ++k)
        if (ListBox* p = Find<ListBox>(r, uint16_t(4 + k))) p->Select(uint16_t(k + 1));
}

struct SortWindow {
    ScriptedDialogs boxes;  // the sort dialog answered; any other box is a fault of the run
    TxApplication app;
    std::unique_ptr<TxDocShell> docShell;
    std::unique_ptr<TxTabViewShell> shell;
    TxRandomGenerator gen{7};
    std::vector<String> words = Words();

    SortWindow() {
        app.Init();
        docShell = std::make_unique<TxDocShell>();
        docShell->InitNew();
        shell = std::make_unique<TxTabViewShell>(*docShell, nullptr);
        shell->GetWindow().SetSizePixel(Size(1024, 700));
        shell->Resize();
        PlxDispatcher& d = app.GetDispatcher();
        if (!d.IsActive(*docShell)) d.Push(*docShell);
        shell->SetActive(true);
        if (!d.IsActive(*shell)) d.Push(*shell);
    }
    ~SortWindow() {
        shell->SetActive(false);
        if (app.GetDispatcher().IsActive(*docShell)) app.GetDispatcher().Pop(*docShell);
        shell.reset();
        docShell.reset();
        app.Exit();
    }
    TxDocument& Doc() { return *docShell->GetDocument(); }
    void Refill() {
        docShell->GetUndoManager()->Clear();
        Fill(Doc(), gen, words);
        Doc().ResetMark();
        shell->GetView().SetCursor(0, 0);
    }
    bool Sort() {
        boxes.ExpectDialog(RID_TX_SORT_DIALOG, RET_OK, ChooseThreeKeys);
        return app.GetDispatcher().Execute(TX_SID_SORT, PLX_CALL_SYNCHRON).bDone;
    }
};

void BM_SortThreeKeysFromTheDialog(benchmark::State& state) {
    SortWindow w;
    int done = 0;
    for (auto _ : state) {
        state.PauseTiming();
        w.Refill();
        state.ResumeTiming();
        done += w.Sort();
    }
    state.counters["done"] = done == int(state.iterations()) ? 1 : 0;
    state.counters["boxes"] = double(w.boxes.GetUnexpected().size() + w.boxes.GetPending());
}
BENCHMARK(BM_SortThreeKeysFromTheDialog)->Unit(benchmark::kMillisecond);

void BM_UndoOfTheSort(benchmark::State& state) {
    SortWindow w;
    for (auto _ : state) {
        state.PauseTiming();
        w.Refill();
        w.Sort();
        state.ResumeTiming();
        w.app.GetDispatcher().Execute(PLX_SID_UNDO, PLX_CALL_SYNCHRON);
    }
    state.counters["boxes"] = double(w.boxes.GetUnexpected().size() + w.boxes.GetPending());
}
BENCHMARK(BM_UndoOfTheSort)->Unit(benchmark::kMillisecond);

}  // namespace
