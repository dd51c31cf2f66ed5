// The cost of one formula cell of the statistical and financial functions:
// each benchmark interprets 100,000 formulas per iteration, 100 variants of
// the function's arguments (compiled once) 1,000 times each, as a cell's
// formula is interpreted:
//   BM_NormDist     NORMVERT(x;40;1,5;c), x from 35 on, density and cumulative
//   BM_NormSInv     STANDNORMINV(p), p = 0.005 .. 0.995
//   BM_TDist        TVERT(x;nu;2), x up to 5, nu 1 .. 40
//   BM_BinomDist    BINOMVERT(k;100;0,3;c), k 0 .. 99, density and cumulative
//   BM_Payment      RMZ(r;120;100000), r = 0.1 % .. 10 %
//   BM_Irr          INTZINS over a range of 10 cash flows (A1:A10)
// The counter "s_per_cell" is the time of one formula. Every benchmark
// fails when a formula ends with an error.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxFormulaGlobals.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxMatrix.h"

namespace {

constexpr int kVariants = 100;
constexpr int kRepeats = 1000;
constexpr int64_t kCells = int64_t(kVariants) * kRepeats;

struct Env {
    // Lives to the end of the process, as the globals it uses do.
    TxDocument* doc = nullptr;

    Env() {
        RegisterFormulaGlobals();
        InitGlobals();
        TxInstallFormulaEngine();
        doc = new TxDocument;
        doc->MakeTable(0);
        const double flows[10] = {-1000, 150, 200, 180, 210, 190, 220, 170, 160, 300};
        for (uint16_t r = 0; r < 10; ++r) doc->SetValue(0, r, 0, flows[r]);
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

// The formula of variant i = 0 .. 99.
using Pattern = std::string (*)(int i);

// The printf pattern with its numbers, in German decimal commas.
std::string Text(const char* format, double a, double b = 0) {
    char buf[96];
    std::snprintf(buf, sizeof buf, format, a, b);
    std::string s(buf);
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

void Run(benchmark::State& state, Pattern pattern) {
    Env& env = TheEnv();
    std::vector<TxFormulaCode> codes(kVariants);
    for (int i = 0; i < kVariants; ++i) {
        TxFormulaCode tokens;
        std::string formula = pattern(i);
        uint16_t error = 0;
        {
            TxFormulaCompiler scanner(env.doc->GetFormulaContext(), 100, 0, 0);
            error = scanner.CompileText(String(formula.c_str()), tokens);
        }
        if (error == 0) {
            TxFormulaCompiler parser(env.doc->GetFormulaContext(), 100, 0, 0);
            error = parser.CompileRPN(tokens, codes[i]);
        }
        if (error != 0) {
            state.SkipWithError(("compile error " + std::to_string(error) + " in " + formula).c_str());
            return;
        }
    }
    uint16_t failed = 0;
    for (auto _ : state) {
        for (int rep = 0; rep < kRepeats; ++rep) {
            for (const TxFormulaCode& code : codes) {
                String text;
                double number = 0;
                uint32_t key = 0;
                uint16_t error = 0;
                std::unique_ptr<TxMatrix> matrix;
                TxFormulaInterpreter in(env.doc, code.GetData(), code.GetLength());
                in.Interpret(100, 0, 0, text, number, key, error, matrix);
                benchmark::DoNotOptimize(number);
                if (error != 0) failed = error;
            }
        }
    }
    if (failed != 0) {
        state.SkipWithError(("formula error " + std::to_string(failed)).c_str());
        return;
    }
    state.SetItemsProcessed(state.iterations() * kCells);
    // Seconds per cell, printed with an SI prefix (1.2u is 1.2 microseconds).
    state.counters["s_per_cell"] = benchmark::Counter(double(state.iterations()) * kCells,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NormDist(benchmark::State& state) {
    Run(state, [](int i) { return Text("=NORMVERT(%.1f;40;1.5;%.0f)", 35 + 0.1 * i, i % 2); });
}
void BM_NormSInv(benchmark::State& state) {
    Run(state, [](int i) { return Text("=STANDNORMINV(%.3f)", 0.005 + 0.01 * i); });
}
void BM_TDist(benchmark::State& state) {
    Run(state, [](int i) { return Text("=TVERT(%.2f;%.0f;2)", 0.05 * i, 1 + i % 40); });
}
void BM_BinomDist(benchmark::State& state) {
    Run(state, [](int i) { return Text("=BINOMVERT(%.0f;100;0.3;%.0f)", i, i % 2); });
}
void BM_Payment(benchmark::State& state) {
    Run(state, [](int i) { return Text("=RMZ(%.3f;120;100000)", 0.001 * (i + 1)); });
}
void BM_Irr(benchmark::State& state) {
    Run(state, [](int i) { return Text("=INTZINS(A1:A10;%.3f)", 0.05 + 0.001 * i); });
}

BENCHMARK(BM_NormDist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormSInv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TDist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BinomDist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Payment)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Irr)->Unit(benchmark::kMillisecond);

}  // namespace
