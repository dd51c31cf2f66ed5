// Recalculation of 100,000 formula cells of one numeric function family in
// one document, next to the same number of =Ar+1 and =SUMME(Ar):
//   plain        =Ar+1
//   sum          =SUMME(Ar)
//   math         =SIN(Ar)
//   rounding     =RUNDEN(Ar;2)
//   information  =ISTZAHL(Ar)
//   datetime     =DATUM(JAHR(Ar);MONAT(Ar)+1;1)
// Column A holds 8192 serial dates with a time of day (36526 + 1,37 r);
// the formulas fill columns B.. row by row, each reading A of its own row.
// The counter "per_formula" is the time of one formula cell within the
// document's CalcAll (which marks every formula dirty itself). Every
// benchmark fails when a cell ends with an error.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxFormulaGlobals.h"

namespace {

constexpr uint16_t kRows = 8192;
constexpr int64_t kFormulas = 100000;

struct Family {
    const char* name;
    // The formula of a row (1-based); %d is the row.
    const char* pattern;
};

constexpr Family kFamilies[] = {
    {"plain", "=A%d+1"},
    {"sum", "=SUMME(A%d)"},
    {"math", "=SIN(A%d)"},
    {"rounding", "=RUNDEN(A%d;2)"},
    {"information", "=ISTZAHL(A%d)"},
    {"datetime", "=DATUM(JAHR(A%d);MONAT(A%d)+1;1)"},
};

void InitOnce() {
    static bool done = false;
    if (done) return;
    RegisterFormulaGlobals();
    InitGlobals();
    TxInstallFormulaEngine();
    done = true;
}

// One document per family, made on first use and kept to the end of the
// process, as the globals it uses are.
struct FamilyDocument {
    TxDocument* doc = nullptr;
    int64_t compileErrors = 0;

    explicit FamilyDocument(const Family& family) {
        InitOnce();
        doc = new TxDocument;
        doc->MakeTable(0);
        for (uint16_t row = 0; row < kRows; ++row) doc->SetValue(0, row, 0, 36526 + 1.37 * row);
        char buf[96];
        for (int64_t i = 0; i < kFormulas; ++i) {
            const uint16_t col = uint16_t(1 + i / kRows);
            const uint16_t row = uint16_t(i % kRows);
            std::snprintf(buf, sizeof buf, family.pattern, row + 1, row + 1);
            doc->SetString(col, row, 0, String(buf));
            TxCell* c = doc->GetCell(col, row, 0);
            if (!c || c->GetCellType() != CELLTYPE_FORMULA || !static_cast<TxFormulaCell*>(c)->GetRPN())
                ++compileErrors;
        }
    }

    // The first cell that ends with an error, as "C17: error 504"; empty
    // when none does.
    std::string FirstError() const {
        for (int64_t i = 0; i < kFormulas; ++i) {
            const uint16_t col = uint16_t(1 + i / kRows);
            const uint16_t row = uint16_t(i % kRows);
            auto* f = static_cast<TxFormulaCell*>(doc->GetCell(col, row, 0));
            if (f->GetErrCode() != 0) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%c%u: error %u", 'A' + col, unsigned(row + 1),
                              unsigned(f->GetErrCode()));
                return buf;
            }
        }
        return std::string();
    }
};

FamilyDocument& DocumentOf(size_t family) {
    static std::unique_ptr<FamilyDocument> docs[std::size(kFamilies)];
    if (!docs[family]) docs[family] = std::make_unique<FamilyDocument>(kFamilies[family]);
    return *docs[family];
}

void BM_Recalc(benchmark::State& state) {
    const size_t family = size_t(state.range(0));
    state.SetLabel(kFamilies[family].name);
    FamilyDocument& d = DocumentOf(family);
    if (d.compileErrors != 0) {
        state.SkipWithError((std::to_string(d.compileErrors) + " formulas did not compile").c_str());
        return;
    }
    for (auto _ : state) d.doc->CalcAll();
    const std::string error = d.FirstError();
    if (!error.empty()) state.SkipWithError(error.c_str());
    state.counters["per_formula"] = benchmark::Counter(
        double(kFormulas), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Recalc)->DenseRange(0, int(std::size(kFamilies)) - 1)->Unit(benchmark::kMillisecond);

}  // namespace
