// The matrix functions and the order statistics over full-size arguments,
// each formula compiled once and interpreted per iteration as a cell's
// formula is:
//   BM_MatrixProduct   MMULT of two 60 x 60 ranges
//   BM_MatrixInverse   MINV of a 60 x 60 range
//   BM_Median          MEDIAN over 8192 cells
//   BM_Percentile      QUANTIL over 8192 cells
//   BM_Frequency       HÄUFIGKEIT of 8192 values into 100 classes
// The 60 x 60 matrix (A1:BH60) is diagonally dominant, so it is well
// conditioned; the 8192 values (BK1:BK8192) and the 100 class limits
// (BL1:BL100) are drawn from a fixed seed. Every benchmark fails when its
// formula ends with an error.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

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

constexpr uint16_t kOrder = 60;
constexpr uint16_t kValueCol = 62;  // BK
constexpr uint16_t kLimitCol = 63;  // BL
constexpr uint16_t kValues = 8192;
constexpr uint16_t kClasses = 100;

struct Env {
    // Lives to the end of the process, as the globals it uses do.
    TxDocument* doc = nullptr;

    Env() {
        RegisterFormulaGlobals();
        InitGlobals();
        TxInstallFormulaEngine();
        doc = new TxDocument;
        doc->MakeTable(0);
        std::mt19937 gen(19);
        std::uniform_real_distribution<double> unit(-1.0, 1.0);
        for (uint16_t r = 0; r < kOrder; ++r)
            for (uint16_t c = 0; c < kOrder; ++c) doc->SetValue(c, r, 0, unit(gen) + (r == c ? kOrder : 0));
        std::normal_distribution<double> normal(100.0, 15.0);
        for (uint16_t r = 0; r < kValues; ++r) doc->SetValue(kValueCol, r, 0, normal(gen));
        for (uint16_t r = 0; r < kClasses; ++r) doc->SetValue(kLimitCol, r, 0, 40.0 + 1.2 * r);
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void Run(benchmark::State& state, const char* formula) {
    Env& env = TheEnv();
    TxFormulaCode tokens, rpn;
    uint16_t error = 0;
    {
        TxFormulaCompiler scanner(env.doc->GetFormulaContext(), 100, 0, 0);
        error = scanner.CompileText(String(formula), tokens);
    }
    if (error == 0) {
        TxFormulaCompiler parser(env.doc->GetFormulaContext(), 100, 0, 0);
        error = parser.CompileRPN(tokens, rpn);
    }
    if (error != 0) {
        state.SkipWithError(("compile error " + std::to_string(error)).c_str());
        return;
    }
    for (auto _ : state) {
        String text;
        double number = 0;
        uint32_t key = 0;
        std::unique_ptr<TxMatrix> matrix;
        TxFormulaInterpreter in(env.doc, rpn.GetData(), rpn.GetLength());
        in.Interpret(100, 0, 0, text, number, key, error, matrix);
        benchmark::DoNotOptimize(number);
        if (error != 0) {
            state.SkipWithError(("formula error " + std::to_string(error)).c_str());
            return;
        }
    }
}

void BM_MatrixProduct(benchmark::State& state) { Run(state, "=MMULT(A1:BH60;A1:BH60)"); }
void BM_MatrixInverse(benchmark::State& state) { Run(state, "=MINV(A1:BH60)"); }
void BM_Median(benchmark::State& state) { Run(state, "=MEDIAN(BK1:BK8192)"); }
void BM_Percentile(benchmark::State& state) { Run(state, "=QUANTIL(BK1:BK8192;0,3)"); }
void BM_Frequency(benchmark::State& state) { Run(state, "=H\xC4UFIGKEIT(BK1:BK8192;BL1:BL100)"); }

BENCHMARK(BM_MatrixProduct)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MatrixInverse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Median)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Percentile)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frequency)->Unit(benchmark::kMicrosecond);

}  // namespace
