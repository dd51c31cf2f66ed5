// Lookups and criteria over 8192 rows of table 0:
//   A  0, 2, 4, ... (sorted keys)        B  the key + 1
//   C  the keys of A shuffled            D  the key + 1
//   E  texts "abc", "abd", "xyz", "qabc" in turn
//   F  the keys of A in descending order
//   G:I  a database with the header row Art / Menge / Preis: Art cycles
//        through four texts, Menge and Preis are numbers; K1:M2 criteria of
//        three conditions on it.
//
// BM_VLookupSorted and BM_VLookupUnsorted run one compiled VVERWEIS formula
// for 10,000 keys (its key cell changes before each run), BM_MatchDescending
// VERGLEICH of type -1 over F the same way; the counter
// "s/formula" is the time of one lookup. BM_ReadKeyBaseline runs =Z1+1 the
// same way: the part of that time that is no lookup. BM_CountIf* and BM_DSum run one
// formula over 8192 cells or rows. Every benchmark checks its results and
// fails on the first wrong one.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/TxDocument.h"
#include "core/TxFormulaContext.h"
#include "core/TxGlobal.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxFormulaGlobals.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxMatrix.h"

namespace {

constexpr uint16_t kRows = 8192;
constexpr int kKeys = 10000;
// The cell of the looked-up key: Z1.
constexpr uint16_t kKeyCol = 25;

struct Env {
    TxDocument* doc = nullptr;  // lives to the end of the process, as the globals do
    std::vector<double> shuffled;

    Env() {
        RegisterFormulaGlobals();
        InitGlobals();
        TxInstallFormulaEngine();
        doc = new TxDocument;
        doc->MakeTable(0);
        shuffled.resize(kRows);
        for (uint16_t r = 0; r < kRows; ++r) shuffled[r] = 2.0 * r;
        std::mt19937 gen(7);
        std::shuffle(shuffled.begin(), shuffled.end(), gen);
        const char* texts[] = {"abc", "abd", "xyz", "qabc"};
        const char* kinds[] = {"Apfel", "Birne", "Kirsche", "Pflaume"};
        for (uint16_t r = 0; r < kRows; ++r) {
            doc->SetValue(0, r, 0, 2.0 * r);
            doc->SetValue(1, r, 0, 2.0 * r + 1);
            doc->SetValue(2, r, 0, shuffled[r]);
            doc->SetValue(3, r, 0, shuffled[r] + 1);
            doc->SetString(4, r, 0, String(texts[r % 4]));
            doc->SetValue(5, r, 0, 2.0 * (kRows - 1 - r));
        }
        doc->SetString(6, 0, 0, String("Art"));
        doc->SetString(7, 0, 0, String("Menge"));
        doc->SetString(8, 0, 0, String("Preis"));
        for (uint16_t r = 1; r <= kRows - 1; ++r) {
            doc->SetString(6, r, 0, String(kinds[r % 4]));
            doc->SetValue(7, r, 0, r % 100);
            doc->SetValue(8, r, 0, r % 7);
        }
        doc->SetString(10, 0, 0, String("Art"));
        doc->SetString(11, 0, 0, String("Menge"));
        doc->SetString(12, 0, 0, String("Preis"));
        doc->SetString(10, 1, 0, String("Birne"));
        doc->SetString(11, 1, 0, String(">=50"));
        doc->SetString(12, 1, 0, String("<3"));
    }
};

Env& GetEnv() {
    static Env env;
    return env;
}

// One formula compiled for the cell AA1 and run as often as asked.
class Formula {
public:
    explicit Formula(const char* text) {
        Env& env = GetEnv();
        TxFormulaCode tokens;
        {
            TxFormulaCompiler scanner(env.doc->GetFormulaContext(), 26, 0, 0);
            error_ = scanner.CompileText(String(text), tokens);
        }
        if (error_ == 0) {
            TxFormulaCompiler parser(env.doc->GetFormulaContext(), 26, 0, 0);
            error_ = parser.CompileRPN(tokens, rpn_);
        }
    }
    bool Ok() const { return error_ == 0; }
    // The number result, or -1 with an error.
    double Run() {
        Env& env = GetEnv();
        String text;
        double number = 0;
        uint32_t key = 0;
        uint16_t error = 0;
        std::unique_ptr<TxMatrix> matrix;
        TxFormulaInterpreter in(env.doc, rpn_.GetData(), rpn_.GetLength());
        in.Interpret(26, 0, 0, text, number, key, error, matrix);
        return error ? -1 : number;
    }

private:
    uint16_t error_ = 0;
    TxFormulaCode rpn_;
};

// What the VVERWEIS formulas give for a key.
double KeyPlusOne(double key) { return key + 1; }

// expected: the result for a key.
void Lookups(benchmark::State& state, const char* text, bool sorted, double (*expected)(double) = KeyPlusOne) {
    Env& env = GetEnv();
    Formula f(text);
    if (!f.Ok()) {
        state.SkipWithError("compile error");
        return;
    }
    std::mt19937 gen(11);
    std::vector<double> keys(kKeys);
    for (double& k : keys) k = 2.0 * std::uniform_int_distribution<int>(0, kRows - 1)(gen);
    for (auto _ : state) {
        for (double k : keys) {
            env.doc->SetValue(kKeyCol, 0, 0, k);
            double got = f.Run();
            if (got != expected(k)) {
                state.SkipWithError(sorted ? "wrong sorted lookup" : "wrong lookup");
                return;
            }
        }
    }
    state.counters["s/formula"] =
        benchmark::Counter(kKeys, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same runs of a formula that only reads the key: what the lookups cost
// beyond setting the key cell and running a formula.
void BM_ReadKeyBaseline(benchmark::State& state) { Lookups(state, "=Z1+1", true); }
void BM_VLookupSorted(benchmark::State& state) { Lookups(state, "=VVERWEIS(Z1;A1:B8192;2)", true); }
void BM_VLookupUnsorted(benchmark::State& state) { Lookups(state, "=VVERWEIS(Z1;C1:D8192;2;0)", false); }
// The last of F's descending keys not below the key: row 8192 - key / 2.
void BM_MatchDescending(benchmark::State& state) {
    Lookups(state, "=VERGLEICH(Z1;F1:F8192;-1)", true, [](double key) { return kRows - key / 2; });
}

void OneFormula(benchmark::State& state, const char* text, double expected) {
    GetEnv();
    Formula f(text);
    if (!f.Ok()) {
        state.SkipWithError("compile error");
        return;
    }
    for (auto _ : state) {
        if (f.Run() != expected) {
            state.SkipWithError("wrong result");
            return;
        }
    }
    state.counters["s/formula"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A plain text criterion is a pattern too: "abc" is found in abc and qabc.
void BM_CountIfText(benchmark::State& state) { OneFormula(state, "=Z\xC4HLENWENN(E1:E8192;\"abc\")", 4096); }
void BM_CountIfPattern(benchmark::State& state) { OneFormula(state, "=Z\xC4HLENWENN(E1:E8192;\"^a.[cd]$\")", 4096); }

// Birne rows (r % 4 == 1) with Menge (r % 100) >= 50 and Preis (r % 7) < 3.
double DSumExpected() {
    double sum = 0;
    for (int r = 1; r <= kRows - 1; ++r)
        if (r % 4 == 1 && r % 100 >= 50 && r % 7 < 3) sum += r % 100;
    return sum;
}

void BM_DSum(benchmark::State& state) { OneFormula(state, "=DBSUMME(G1:I8192;\"Menge\";K1:M2)", DSumExpected()); }

}  // namespace

BENCHMARK(BM_ReadKeyBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VLookupSorted)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VLookupUnsorted)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_MatchDescending)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CountIfText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CountIfPattern)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DSum)->Unit(benchmark::kMicrosecond);
