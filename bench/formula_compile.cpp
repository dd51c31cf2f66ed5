// The formula compiler on 100,000 formulas of mixed shapes: numbers, German
// decimal numbers, references and areas with and without tables, functions
// with argument lists, WENN and WAHL, texts and range names. Each iteration
// compiles all of them to token code and RPN code; the counter
// "formulas_per_second" is the rate. A second benchmark makes the formula
// text back from the token code.
//
// Figures (Release build, 15 cores shared with other builds; callgrind
// counts of one iteration, times of 15 interleaved rounds beside the build
// before the change): 5,900 instructions per formula before, 4,330 after;
// 68.4 ms -> 44.5 ms at best (1.46 -> 2.25 M formulas/s), medians 122 ms ->
// 70 ms under load.

#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/TxDocumentNames.h"
#include "core/TxFormulaContext.h"
#include "core/TxNamedRange.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaCompiler.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/LocaleSettings.h"
#include "tests/support/TxTestTables.h"

namespace {

constexpr int kFormulas = 100000;

struct Env {
    TxTestTables tables;
    NumberFormatter formatter{LANGUAGE_GERMAN, 49};
    TxFormulaContext ctx;
    TxNamedRangeList names{16, 16, &ctx};
    std::vector<String> texts;

    Env() {
        ctx.doc = &tables;
        ctx.namedRanges = &names;
        ctx.formatter = &formatter;
        auto* range = new TxNamedRange(&ctx, String("Zinssatz"), String("$Tabelle1.$B$1"), 0, 0, 0, 0);
        if (!names.Insert(range)) delete range;
        const char* shapes[] = {
            "=A%1+B%1",
            "=SUMME(A1:A%1)",
            "=%1*1,5+Zinssatz",
            "=WENN(A%1>0;A%1*2;-A%1)",
            "=$Tabelle2.$B$%1/Tabelle3.C%1",
            "=MITTELWERT(A1:D%1;E1;F%1)*100",
            "=\"Zeile \"&%1",
            "=WAHL(2;A%1;B%1;C%1)",
            "=RUNDEN(SUMME(A%1:C%1)/3;2)",
            "=(A%1+B%1)*(C%1-D%1)^2",
            "=%1",
            "=A%1 UND B%1 ODER NICHT C%1",
        };
        std::mt19937 random(1);
        texts.reserve(kFormulas);
        for (int i = 0; i < kFormulas; ++i) {
            const char* shape = shapes[i % (sizeof shapes / sizeof *shapes)];
            const String n(uint32_t(random() % 8192 + 1));
            String s;
            for (const char* c = shape; *c != 0; ++c) {
                if (c[0] == '%' && c[1] == '1') {
                    s += n;
                    ++c;
                } else {
                    s += *c;
                }
            }
            texts.push_back(s);
        }
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

void BM_FormulaCompile(benchmark::State& state) {
    Env& env = TheEnv();
    TxFormulaCompiler::InitSymbolTable();
    uint8_t rpn[TXCODE_MAXLEN];
    int64_t failed = 0;
    for (auto _ : state) {
        for (const String& text : env.texts) {
            TxFormulaCompiler compiler(&env.ctx, 5, 5, 0);
            uint16_t length = 0, error = 0;
            compiler.CompileText(text, length, error);
            TxFormulaCompiler parser(&env.ctx, 5, 5, 0);
            uint16_t rpnLength = 0;
            uint8_t subtotal = 0;
            int16_t refState = 0;
            parser.CompileRPN(compiler.GetCode(), length, rpn, rpnLength, subtotal, refState, error);
            failed += error != 0;
            benchmark::DoNotOptimize(rpn[0]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kFormulas);
    state.counters["formulas_per_second"] =
        benchmark::Counter(double(state.iterations()) * kFormulas, benchmark::Counter::kIsRate);
    state.counters["failed"] = double(failed);
}
BENCHMARK(BM_FormulaCompile)->Unit(benchmark::kMillisecond);

void BM_FormulaText(benchmark::State& state) {
    Env& env = TheEnv();
    std::vector<TxFormulaCode> codes(env.texts.size());
    for (size_t i = 0; i < env.texts.size(); ++i) {
        TxFormulaCompiler compiler(&env.ctx, 5, 5, 0);
        compiler.CompileText(env.texts[i], codes[i]);
    }
    for (auto _ : state) {
        for (const TxFormulaCode& code : codes) {
            TxFormulaCompiler compiler(code.GetData(), code.GetLength(), &env.ctx, 5, 5, 0);
            String text;
            compiler.GetFormulaText(code, text);
            benchmark::DoNotOptimize(text.Len());
        }
    }
    state.counters["formulas_per_second"] =
        benchmark::Counter(double(state.iterations()) * kFormulas, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FormulaText)->Unit(benchmark::kMillisecond);

}  // namespace
