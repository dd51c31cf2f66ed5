// Saving and loading a native document file (.txd): table 1 holds
// 256 x 8192 = 2,097,152 value cells, table 2 100,000 string cells and
// 100,000 formula cells. Counters: bytes_per_second over the file's size,
// file_MB the size of the file. BM_DiskWriteSynced writes as many bytes into
// a new file and syncs it: what the disk does at all.
//
// Figures (Release build, 15 cores shared by three builds, load average
// 7-13; medians of 9 interleaved rounds beside the build before the change,
// file of 26.5 MB): save 154 ms -> 86 ms (172 -> 308 MB/s; 56 ms, 470 MB/s,
// in the quietest round), the disk's own synced write of as many bytes 65 ms
// (408 MB/s); load 159 ms -> 146 ms (167 -> 182 MB/s); the streams alone save
// in 61 -> 33 ms and load in 149 -> 133 ms. callgrind: a load 509 M -> 447 M
// instructions. The save writes its streams straight into the new file
// (ObStorageWriter) in writes of 1 MB (they were 8 KB), the disk set to work
// every 4 MB; a storage's stream grows without copying and is read without
// zeroing (opening the file's storage 12 -> 6 ms); repeated texts of a
// column share one block; formulas compile into one buffer.
//
// Then the load (load average 9-15, medians of 9 interleaved rounds): 106 ->
// 91 ms (250 -> 293 MB/s; 87 ms, 305 MB/s, in the quietest round), the
// streams alone 89 -> 76 ms (7 rounds at load average 7-11: 98 -> 85 ms,
// 270 -> 312 MB/s, the streams 82 -> 71 ms); callgrind: 447 M -> 394 M
// instructions. The walks after the load (compiling and marking the
// formulas) pass over the columns that never held a formula; the RPN code
// is made by one compiler kept for the thread, reading the token code where
// it is; a formula record is taken straight from the stream's buffer.
//
// What stands in the way of 400 MB/s:
// - save: the disk. The new file must be on the disk before it replaces the
//   old one; encoding takes 30 ms of the save, and the sync then waits some
//   35 ms for the disk, so the save ends a few ms after the disk's own synced
//   write of 26.5 MB, which takes 60-85 ms here (310-440 MB/s). A durable
//   save at 400 MB/s is just possible on this disk, in a quiet moment.
// - load: of the 394 M instructions, the cells take most: 2.3 M cells made
//   one by one, 97 M in the cell allocator (with a page fault per 4 KB of
//   new cells: a fifth of the wall time is the kernel's, mapping pages), and
//   107 M in the column's reading loop around them. The 100,000 formulas
//   take 144 M: 420 instructions each parsing "=1" into RPN code (the
//   descent through the operator levels, the tokens read and put), 140 in
//   the engine around it, 360 in the cell (the RPN code's block of malloc
//   takes 180 of them), 320 reading the record (its code's block another
//   180) and 200 for the cell's own block. Copying the file's stream into
//   the reader's buffer takes 26 M (the 26.5 MB copied once more). One
//   block for a formula's two codes and a cell arena would take most of the
//   rest; the parse itself is near what a descent of six levels costs.
//
// With the cell arena beside it (Release build, a quiet machine, three runs
// of 3 iterations): save 44-45 ms (557-569 MB/s; the disk's own synced
// write 46-53 ms), load 77-80 ms (315-327 MB/s), the streams alone 25-30 ms
// to save and 63-64 ms to load; callgrind, one load 411 M instructions. The
// arena makes each cell with fewer page faults but about as many
// instructions; the load's remaining time is the cells' making, the
// formulas' two code blocks and the copy of the stream into the reader's
// buffer.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxNativeFile.h"
#include "core/TxTable.h"
#include "obstore/ObStorage.h"

namespace {

// "=1": the number constant 1.0 and the end token.
const uint8_t kCode[] = {0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0x02, 0x00};

constexpr uint32_t kCells = 2097152 + 100000 + 100000;

std::unique_ptr<TxDocument> MakeDocument() {
    auto doc = std::make_unique<TxDocument>();
    doc->GetStyleSheetPool()->CreateStandardStyles();
    doc->UpdateStyleLinks();
    doc->MakeTable(0);
    doc->MakeTable(1);
    TxTable* values = doc->GetTable(0);
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c)
        for (uint32_t r = 0; r <= TX_MAXROW; ++r)
            values->GetColumn(c)->Append(uint16_t(r), TxCellPtr(ObNew<TxValueCell>(r * 0.5 + c)));
    TxTable* mixed = doc->GetTable(1);
    // Columns 0..12 strings, 13..25 formulas: 100,000 of each.
    uint32_t strings = 0, formulas = 0;
    for (uint16_t c = 0; c < 26; ++c) {
        for (uint32_t r = 0; r <= TX_MAXROW; ++r) {
            if (c < 13 && strings < 100000) {
                mixed->GetColumn(c)->Append(uint16_t(r), TxCellPtr(ObNew<TxStringCell>(String("Zelltext"))));
                ++strings;
            } else if (c >= 13 && formulas < 100000) {
                mixed->GetColumn(c)->Append(
                    uint16_t(r), TxCellPtr(ObNew<TxFormulaCell>(doc.get(), c, uint16_t(r), uint16_t(1), kCode,
                                                                uint16_t(sizeof kCode), uint8_t(MM_NONE))));
                ++formulas;
            }
        }
    }
    return doc;
}

struct BenchFile {
    BenchFile() {
        char templ[] = "/tmp/txd-bench-XXXXXX";
        if (mkdtemp(templ)) dir = templ;
        path = dir + "/bench.txd";
    }
    ~BenchFile() {
        std::remove(path.c_str());
        rmdir(dir.c_str());
    }
    double Size() const {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 ? double(st.st_size) : 0.0;
    }
    std::string dir, path;
};

void BM_SaveNativeFile(benchmark::State& state) {
    auto doc = MakeDocument();
    if (doc->GetCellCount() != kCells) state.SkipWithError("the document lacks cells");
    BenchFile file;
    const String path = String::FromUtf8(file.path);
    for (auto _ : state) {
        if (!TxSaveNativeDocument(*doc, path)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations() * file.Size()));
    state.counters["file_MB"] = file.Size() / 1e6;
}
BENCHMARK(BM_SaveNativeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LoadNativeFile(benchmark::State& state) {
    BenchFile file;
    const String path = String::FromUtf8(file.path);
    {
        auto doc = MakeDocument();
        if (!TxSaveNativeDocument(*doc, path)) state.SkipWithError("save failed");
    }
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<TxDocument>();
        state.ResumeTiming();
        if (!TxLoadNativeDocument(path, *doc)) state.SkipWithError("load failed");
        state.PauseTiming();
        if (doc->GetCellCount() != kCells) state.SkipWithError("cells missing after the load");
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * file.Size()));
    state.counters["file_MB"] = file.Size() / 1e6;
}
BENCHMARK(BM_LoadNativeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// What the disk itself does: as many bytes as the saved file holds, written
// in blocks of 1 MB into a new file and synced (as dd with conv=fsync). A
// save that keeps the old file until the new one is on the disk cannot be
// faster than this.
void BM_DiskWriteSynced(benchmark::State& state) {
    BenchFile file;
    {
        auto doc = MakeDocument();
        if (!TxSaveNativeDocument(*doc, String::FromUtf8(file.path))) state.SkipWithError("save failed");
    }
    const size_t size = size_t(file.Size());
    const std::string path = file.dir + "/disk.bin";
    std::vector<char> block(size_t(1) << 20, 'x');
    for (auto _ : state) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) state.SkipWithError("no file");
        for (size_t done = 0; fd >= 0 && done < size;) {
            const size_t n = std::min(block.size(), size - done);
            if (write(fd, block.data(), n) != ssize_t(n)) state.SkipWithError("write failed");
            done += n;
        }
        if (fd >= 0 && fsync(fd) != 0) state.SkipWithError("sync failed");
        if (fd >= 0) close(fd);
    }
    std::remove(path.c_str());
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}
BENCHMARK(BM_DiskWriteSynced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The streams alone, into and out of a storage in memory: the document's
// own work without the compound file and the disk.
void BM_SaveNativeStreams(benchmark::State& state) {
    auto doc = MakeDocument();
    double size = 0;
    for (auto _ : state) {
        ObStorage storage(String(), STREAM_READWRITE);
        if (!TxSaveNativeStreams(*doc, storage)) state.SkipWithError("save failed");
        state.PauseTiming();
        for (const ObStorageInfo& info : storage.GetElementList()) size += info.size;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(size));
}
BENCHMARK(BM_SaveNativeStreams)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LoadNativeStreams(benchmark::State& state) {
    BenchFile file;
    const String path = String::FromUtf8(file.path);
    {
        auto doc = MakeDocument();
        if (!TxSaveNativeDocument(*doc, path)) state.SkipWithError("save failed");
    }
    ObStorage storage(path, STREAM_READ);
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<TxDocument>();
        state.ResumeTiming();
        if (!TxLoadNativeStreams(storage, *doc)) state.SkipWithError("load failed");
        state.PauseTiming();
        if (doc->GetCellCount() != kCells) state.SkipWithError("cells missing after the load");
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * file.Size()));
}
BENCHMARK(BM_LoadNativeStreams)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
