// Opening and saving the native benchmark document (table 1: 256 x 8192 =
// 2,097,152 value cells; table 2: 100,000 strings and 100,000 formulas)
// through the document shell, beside the bare document load and save. The
// shell's open is detection + load + the first recalculation; it may add at
// most 10 % to the bare load and recalculation.
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/TxDocShell.h"
#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxNativeFile.h"
#include "core/TxTable.h"
#include "obgui/DialogSeam.h"

namespace {

// "=1": the number constant 1.0 and the end token.
const uint8_t kCode[] = {0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x02, 0x00};

// 2,297,152 cells, the sum of what Fill appends; the load benchmarks compare against it to catch
// an incomplete load.
constexpr uint32_t kCells = 2097152 + 100000 + 100000;

void Fill(TxDocument& doc) {
    doc.MakeTable(0);
    doc.MakeTable(1);
    TxTable* values = doc.GetTable(0);
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c)
        for (uint32_t r = 0; r <= TX_MAXROW; ++r)
            values->GetColumn(c)->Append(uint16_t(r), TxCellPtr(ObNew<TxValueCell>(r * 0.5 + c)));
    TxTable* mixed = doc.GetTable(1);
    uint32_t strings = 0, formulas = 0;
    // Columns 0 to 12 take strings and 13 to 25 formulas. 100,000 cells fill twelve columns of
    // 8192 (98,304) and 1696 rows of the thirteenth, so each half is just wide enough.
    for (uint16_t c = 0; c < 26; ++c) {
        for (uint32_t r = 0; r <= TX_MAXROW; ++r) {
            if (c < 13 && strings < 100000) {
                mixed->GetColumn(c)->Append(uint16_t(r), TxCellPtr(ObNew<TxStringCell>(String("Zelltext"))));
                ++strings;
            } else if (c >= 13 && formulas < 100000) {
                mixed->GetColumn(c)->Append(uint16_t(r),
                                            TxCellPtr(ObNew<TxFormulaCell>(&doc, c, uint16_t(r), uint16_t(1), kCode,
                                                                           uint16_t(sizeof kCode), uint8_t(MM_NONE))));
                ++formulas;
            }
        }
    }
}

struct BenchFile {
    BenchFile() {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array.
        char templ[] = "/tmp/txshell-bench-XXXXXX";
        if (mkdtemp(templ)) dir = templ;
        path = dir + "/bench.txd";
    }
    ~BenchFile() {
        // rmdir removes only an empty folder, so the file goes first.
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
    std::string dir, path;
};

// The file every load reads, written once.
const std::string& LoadFile() {
    // Both statics are set up once, in this order, since the lambda needs the path. The folder is
    // removed when the program ends.
    static BenchFile file;
    static bool written = [] {
        TxDocument doc;
        doc.GetStyleSheetPool()->CreateStandardStyles();
        doc.UpdateStyleLinks();
        Fill(doc);
        return TxSaveNativeDocument(doc, String::FromUtf8(file.path));
    }();
    // After a failed save the folder's path is returned, which is no document, so the failure
    // shows up in the benchmarks' own load checks.
    return written ? file.path : file.dir;
}

void BM_BareLoadAndCalc(benchmark::State& state) {
    const String path = String::FromUtf8(LoadFile());
    for (auto _ : state) {
        // Building, checking and destroying the document stay outside the measured time; load and
        // recalculation are inside.
        state.PauseTiming();
        auto doc = std::make_unique<TxDocument>();
        state.ResumeTiming();
        // SkipWithError marks the run as failed but does not leave the function, so the rest of
        // this round still runs.
        if (!TxLoadNativeDocument(path, *doc)) state.SkipWithError("load failed");
        doc->CalcAll();
        state.PauseTiming();
        if (doc->GetCellCount() != kCells) state.SkipWithError("cells missing after the load");
        doc.reset();
        state.ResumeTiming();
    }
}
// Real time also counts waiting for the disk, which processor time would leave out.
BENCHMARK(BM_BareLoadAndCalc)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ShellOpen(benchmark::State& state) {
    ScriptedDialogs noBoxes;
    const String path = String::FromUtf8(LoadFile());
    for (auto _ : state) {
        state.PauseTiming();
        auto shell = std::make_unique<TxDocShell>();
        state.ResumeTiming();
        // Counterpart of the load and CalcAll in BM_BareLoadAndCalc, on the same file, so the two
        // times can be compared.
        if (!shell->OpenFile(path)) state.SkipWithError("open failed");
        state.PauseTiming();
        if (shell->GetDocument()->GetCellCount() != kCells) state.SkipWithError("cells missing after the open");
        shell.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShellOpen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_BareSave(benchmark::State& state) {
    TxDocument doc;
    doc.GetStyleSheetPool()->CreateStandardStyles();
    doc.UpdateStyleLinks();
    Fill(doc);
    // A file of its own, so the one that the load benchmarks read is not overwritten; each round
    // saves to the same path.
    BenchFile file;
    const String path = String::FromUtf8(file.path);
    for (auto _ : state)
        if (!TxSaveNativeDocument(doc, path)) state.SkipWithError("save failed");
}
BENCHMARK(BM_BareSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ShellSave(benchmark::State& state) {
    ScriptedDialogs noBoxes;
    TxDocShell shell;
    // InitNew comes first because Fill works on the shell's document. Filling happens before the
    // loop, so only the save is timed.
    shell.InitNew();
    Fill(*shell.GetDocument());
    BenchFile file;
    const String path = String::FromUtf8(file.path);
    for (auto _ : state)
        if (!shell.SaveFileAs(path)) state.SkipWithError("save failed");
}
BENCHMARK(BM_ShellSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
