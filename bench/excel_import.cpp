// Import of the recalculation workload as a BIFF5 workbook: 8192 rows of two
// values and ten formulas (C..L, the formulas of formula_recalc.cpp written
// for gnumeric), about 3.6 MB. gnumeric's ssconvert writes the file once
// into TABRIX_BENCH_FILES (or /tmp) from a generated gnumeric source; the
// benchmark times ImportExcel of it into a fresh document, the final
// recompilation and recalculation included. compare_excel_import.sh runs
// it next to ssconvert to CSV and python3-xlrd on the same file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include "core/TxDocument.h"
#include "filters/excel/TxExcelImport.h"
#include "obstore/ObMedium.h"

namespace {

constexpr int kRows = 8192;

std::string Formula(int col, int r) {
    const int s = std::min(r, kRows - 99), t = s + 99;
    char buf[96];
    switch (col) {
    case 2:
        std::snprintf(buf, sizeof buf, "=A%d*2", r);
        break;
    case 3:
        std::snprintf(buf, sizeof buf, "=C%d-A%d+E%d", r, r, r);
        break;
    case 4:
        std::snprintf(buf, sizeof buf, "=IF(A%d&gt;4096,1,-1)", r);
        break;
    case 5:
        std::snprintf(buf, sizeof buf, "=SUM(D%d:D%d)", s, t);
        break;
    case 6:
        std::snprintf(buf, sizeof buf, "=(A%d+C%d)/2", r, r);
        break;
    case 7:
        std::snprintf(buf, sizeof buf, "=IF(F%d&gt;G%d,F%d-G%d,G%d-F%d)", r, r, r, r, r, r);
        break;
    case 8:
        std::snprintf(buf, sizeof buf, "=SUM(G%d:G%d)/100", s, t);
        break;
    case 9:
        std::snprintf(buf, sizeof buf, "=H%d*0.5+I%d-D%d", r, r, r);
        break;
    case 10:
        std::snprintf(buf, sizeof buf, "=IF(E%d&gt;0,J%d+1,J%d-1)", r, r, r);
        break;
    default:
        std::snprintf(buf, sizeof buf, "=B%d+K%d", r, r);
        break;
    }
    return buf;
}

// The workbook's path; made on first use.
const std::string& WorkloadFile() {
    static std::string path;
    if (!path.empty()) return path;
    const char* dir = std::getenv("TABRIX_BENCH_FILES");
    const std::string base = std::string(dir ? dir : "/tmp") + "/tabrix_excel_recalc";
    path = base + ".xls";
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && st.st_size > 0) return path;
    {
        std::ofstream out(base + ".gnumeric");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<gnm:Workbook xmlns:gnm=\"http://www.gnumeric.org/v10.dtd\"><gnm:SheetNameIndex>"
               "<gnm:SheetName>Rechnung</gnm:SheetName></gnm:SheetNameIndex><gnm:Sheets><gnm:Sheet>"
               "<gnm:Name>Rechnung</gnm:Name><gnm:Cells>\n";
        for (int r = 1; r <= kRows; ++r) {
            out << "<gnm:Cell Row=\"" << r - 1 << "\" Col=\"0\" ValueType=\"40\">" << r << "</gnm:Cell>";
            out << "<gnm:Cell Row=\"" << r - 1 << "\" Col=\"1\" ValueType=\"40\">" << r * 0.25 << "</gnm:Cell>";
            for (int c = 2; c < 12; ++c)
                out << "<gnm:Cell Row=\"" << r - 1 << "\" Col=\"" << c << "\">" << Formula(c, r) << "</gnm:Cell>";
            out << "\n";
        }
        out << "</gnm:Cells></gnm:Sheet></gnm:Sheets></gnm:Workbook>\n";
    }
    const std::string cmd =
        "ssconvert -T Gnumeric_Excel:excel_biff7 '" + base + ".gnumeric' '" + path + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) path.clear();
    return path;
}

void BM_ImportExcelRecalcWorkload(benchmark::State& state) {
    const std::string& path = WorkloadFile();
    if (path.empty()) {
        state.SkipWithError("ssconvert could not write the workbook");
        return;
    }
    struct stat st;
    stat(path.c_str(), &st);
    double check = 0;
    for (auto _ : state) {
        TxDocument doc;
        doc.MakeTable(0);
        ObMedium medium(String::FromUtf8(path), 0x0801);
        if (ImportExcel(medium, doc, 1, 9) != 0) {
            state.SkipWithError("import failed");
            return;
        }
        check = doc.GetValue(11, kRows - 1, 0);
        benchmark::DoNotOptimize(check);
    }
    state.counters["MB/s"] =
        benchmark::Counter(double(st.st_size) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["L8192"] = check;
}
BENCHMARK(BM_ImportExcelRecalcWorkload)->Unit(benchmark::kMillisecond);

}  // namespace
