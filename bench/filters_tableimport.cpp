// Import of a dBase table of 8000 records x 20 fields and of a CSV file of
// about 5 MB into a fresh document, in MB/s of the file.
// bench/compare_table_import.sh times gnumeric's ssconvert on the same files.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "core/TxDocument.h"
#include "filters/dbimport/TxTableImport.h"

namespace {

// Answers the importer's callbacks with nothing, so no message or wait display enters the timing;
// a failure shows only in the return code that Run checks.
struct QuietFeedback : TxImportFeedback {
    void ShowError(const String&) override {}
    void SetWait(bool) override {}
};

// The static is filled once, so both generated files land in the same folder. A non-empty
// TABRIX_BENCH_FILES wins; otherwise mkdtemp replaces the X's in t in place, with /tmp as the
// fallback.
std::string Folder() {
    static std::string dir = [] {
        const char* keep = std::getenv("TABRIX_BENCH_FILES");
        if (keep && *keep) return std::string(keep);
        char t[] = "/tmp/bench-import-XXXXXX";
        return std::string(mkdtemp(t) ? t : "/tmp");
    }();
    return dir;
}

// Writes v low byte first over two existing bytes, so s must already hold at least at + 2 bytes:
// 673 (0x02A1) becomes A1 02.
void Put16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}

// 8000 records: 10 text fields of 12, 8 numbers of 10 with 2 decimals, 2 dates.
std::string MakeDbf() {
    std::string path = Folder() + "/bench.dbf";
    const int fields = 20, records = 8000;
    std::string out(32, '\0');
    out[0] = 3;
    uint32_t n = records;
    // The record count goes low byte first into bytes 4 to 7: 8000 (0x1F40) becomes 40 1F 00 00.
    for (int i = 0; i < 4; ++i) out[4 + i] = char(n >> (8 * i));
    // Starts at 1 for the deletion flag ahead of each record; with the fields it reaches 1 + 10 *
    // 12 + 8 * 10 + 2 * 8 = 217.
    uint16_t recordLength = 1;
    for (int f = 0; f < fields; ++f) {
        std::string d(32, '\0');
        std::string name = "F" + std::to_string(f);
        d.replace(0, name.size(), name);
        char type = f < 10 ? 'C' : (f < 18 ? 'N' : 'D');
        uint8_t len = type == 'C' ? 12 : (type == 'N' ? 10 : 8);
        d[11] = type;
        d[16] = char(len);
        d[17] = type == 'N' ? 2 : 0;
        recordLength += len;
        out += d;
    }
    // The header length counts the 0x0D terminator too: 32 + 640 + 1 = 673, the offset of the
    // first record.
    Put16(out, 8, uint16_t(32 + 32 * fields + 1));
    Put16(out, 10, recordLength);
    out += '\x0D';
    char buf[32];
    for (int r = 0; r < records; ++r) {
        // A blank flag marks the record as not deleted.
        out += ' ';
        for (int f = 0; f < 10; ++f) {
            // Padded and cut to exactly 12 characters, because records have no separators and one
            // wrong width would shift all that follows.
            std::snprintf(buf, sizeof buf, "%-12.12s", ("Text " + std::to_string(r * 7 + f)).c_str());
            out += buf;
        }
        for (int f = 0; f < 8; ++f) {
            // The largest value, 103994 / 7 = 14856.29, takes 8 characters and so fits the width
            // of 10.
            std::snprintf(buf, sizeof buf, "%10.2f", (r * 13 + f) / 7.0);
            out += buf;
        }
        for (int f = 0; f < 2; ++f) {
            // Days stop at 28, so the date is valid in every month.
            std::snprintf(buf, sizeof buf, "%04d%02d%02d", 1990 + r % 30, 1 + r % 12, 1 + r % 28);
            out += buf;
        }
    }
    out += '\x1A';
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
    return path;
}

// About 5 MB: 8191 records of 20 fields, texts, numbers with a decimal
// comma, dates and quoted texts holding the delimiter.
std::string MakeCsv() {
    std::string path = Folder() + "/bench.csv";
    std::string out;
    // With this header line the file has 8192 lines.
    for (int f = 0; f < 20; ++f) out += (f ? ";" : "") + std::string("Spalte") + std::to_string(f);
    out += "\r\n";
    char buf[64];
    for (int r = 0; r < 8191; ++r) {
        for (int f = 0; f < 20; ++f) {
            if (f) out += ';';
            switch (f % 4) {
            case 0:
                out += "\"Name; " + std::to_string(r * 31 + f) + " und etwas mehr Text\"";
                break;
            case 1:
                // Record 0, field 1 gives 1,01.
                std::snprintf(buf, sizeof buf, "%d,%02d", r * 3 + f, (r + f) % 100);
                out += buf;
                break;
            case 2:
                std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", 1 + r % 28, 1 + r % 12, 1990 + r % 30);
                out += buf;
                break;
            default:
                out += "Wert" + std::to_string(r) + "x" + std::to_string(f) + "langer Inhalt";
                break;
            }
        }
        out += "\r\n";
    }
    FILE* file = std::fopen(path.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), file);
    std::fclose(file);
    return path;
}

// Takes the file size once, before timing, for the throughput figure.
void Run(benchmark::State& state, const std::string& path, uint16_t kind) {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    long bytes = std::ftell(f);
    std::fclose(f);
    QuietFeedback feedback;
    // Making and freeing the document are not part of the import.
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<TxDocument>();
        state.ResumeTiming();
        uint16_t r = TxImportTable(*doc, String::FromUtf8(path), kind, ';', true, feedback);
        if (r != TXIMPORT_OK) state.SkipWithError("import failed");
        // Reads a cell below the header row, so the import's result counts as used.
        benchmark::DoNotOptimize(doc->GetCellType(0, 1, 0));
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}

void BM_ImportDbf(benchmark::State& state) {
    // Static, because the library may call this function several times while it settles the
    // iteration count; the file is written only once.
    static std::string path = MakeDbf();
    Run(state, path, TXIMPORT_DBASE);
}
BENCHMARK(BM_ImportDbf)->Unit(benchmark::kMillisecond);

void BM_ImportCsv(benchmark::State& state) {
    static std::string path = MakeCsv();
    Run(state, path, TXIMPORT_TEXT);
}
BENCHMARK(BM_ImportCsv)->Unit(benchmark::kMillisecond);

}  // namespace
