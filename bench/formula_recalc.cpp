// Recalculation of a document of 8192 rows x 10 columns of formulas (81,920
// formula cells) in table 0, typed in as the input line does it:
//   A  the chain:         A1 =1, Ar =A(r-1)+1            (8192 dependent cells)
//   B  =Ar*2
//   C  =Br-Ar+Dr          (reads D, to its right: computed depth-first)
//   D  =WENN(Ar>4096;1;-1)
//   E  =SUMME(Cs:Cs+99)   (s = r, at most 8093: always 100 cells)
//   F  =(Ar+Br)/2
//   G  =WENN(Er>Fr;Er-Fr;Fr-Er)
//   H  =SUMME(Fs:Fs+99)/100
//   I  =Gr*0,5+Hr-Cr
//   J  =WENN(Dr>0;Ir+1;Ir-1)
//
// BM_FullRecalc runs the document's CalcAll, which marks every formula dirty
// itself: the full recalculation. BM_CalcAllClean runs the tables' pass over
// cells that are not dirty (what a recalculation costs where nothing
// changed: every formula cell is visited and none is computed). Counters:
// "cells/s" formula cells per second, "rpn_tokens/s" RPN elements per second,
// where every element of every cell's RPN code counts once (both branches of
// a WENN, the end opcode; an IF with its jump block is one element), so it
// is the code size passed per second, not the opcodes run.
//
// Every benchmark checks all 81,920 results against values computed here in
// the same order of operations, and fails when one differs.
//
// BM_ChainBottomUp reads the chain's last cell A8192 right after everything
// was marked dirty: each cell of the chain computes its predecessor in a
// nested run, and the 50th interpreter is refused with error 514. Its
// counters report the error code A8192 then holds, how many cells of the
// chain hold 514 afterwards, and whether a following CalcAll repairs them.
//
// Figures of BM_FullRecalc (Release build, 15 cores shared with other
// builds; callgrind counts of one CalcAll, times of 15 interleaved rounds
// beside the build before the change): 2,204 instructions per formula
// before, 1,905 after; 31.5 ms -> 22.3 ms at best, medians 47 ms -> 34 ms
// under load; gnumeric's recalculation of the same formulas took 549 ms in
// a run of compare_recalc.sh. Of the 1,905: the SUMME walks about 450 (under
// 20 instructions per range cell, 20 cells per formula on average), the
// fixed work around each formula about 440 (the cell's run, the engine
// call, the interpreter's saving and restoring of the error word, errno and
// floating-point flags, the result and the format merge), operand fetches
// (pops, cell look-ups) about 330, the opcode loop about 280, pushes about
// 150, the operators about 110. The time goes mostly to cache misses on the
// formula cells: the kind read of each referenced cell, the pass that marks
// every formula dirty and the pass that runs them.
//
// Later (same counts, 15 interleaved rounds beside the build before on a
// machine loaded 20 to 50 deep): 1,905 -> 1,608 instructions per formula;
// 19.0 ms -> 17.0 ms at best, medians 27.0 ms -> 19.1 ms. Pushes run without
// the opcode table, an ordinary number in a standard cell asks the formatter
// nothing, a range walk sums its run of numbers and current formulas in a
// tight loop (a formula's error and flags tested with one load), and a
// reference to a current number is popped without the other kinds' frame.
// Of the 1,608: the SUMME walks about 370 (15 instructions per formula cell
// of a range, the rest finding the range's entries), the fixed work around
// each formula about 375, the opcode loop about 250, pushes about 135,
// operand fetches about 205, the operators about 100. The dirty-marking
// pass is 9 of them (BM_CalcAllClean: the pass over clean cells takes well
// under a millisecond).
//
// Later again (same counts, 15 interleaved rounds beside the build before,
// machine loaded 8 to 9 deep): 1,608 -> 976 instructions per formula;
// 16.0 ms -> 10.2 ms at best, medians 21.2 ms -> 13.6 ms; in a run of
// compare_recalc.sh 12.1 ms beside gnumeric's 358 ms. A formula cell
// now runs on an interpreter kept per nesting depth (made once, with its
// own stack) that writes straight into the cell's result record. The loop
// keeps the code and stack positions in locals and runs pushes, + - * /,
// the comparisons, WENN and SUMME of one range of numbers itself, reading
// cells through the table it looked up last; an operand cell that is dirty
// is computed there, where the handler would compute it. Everything else
// goes to the handlers. Of the 976: the SUMME walks about 220 (10
// instructions per formula cell of a range, four cells at a time, and
// about 25 per SUMME to find the range's entries), the cell reads of the
// single references about 165 (60 per reference: the table, the column's
// row index, the cell's kind and state), the interpreter's set-up and
// tear-down about 135 (the error word, errno and floating-point flags
// saved and restored, the run's state reset), the cell's own part about
// 150 (its tests, the result record with its String and shared pointer,
// the engine call, the format test), the pushes about 95, the loop's head
// and dispatch about 95, the operators about 65, and the column passes
// (marking every formula dirty, then running the dirty ones) about 25.
//
// Later once more (same counts, 15 interleaved rounds beside the build
// before on a machine loaded 11 to 15 deep): 976 -> 899 instructions per
// formula; 9.1 ms -> 8.9 ms at best, medians 14.0 ms -> 13.3 ms (in a
// quieter set of rounds 9.7 -> 9.9 and 11.2 -> 10.9: the time goes to
// cache misses on the cells, which fewer instructions hardly change). A
// column's dirty formulas now run in one pass (TxFormulaCell::Pass): the
// document's and engine's tests, the result record and the saving of
// errno, error word and floating-point flags happen once per column, each
// formula still starting from a clean state; a run of the pass starts with
// the table the run before it looked up (unless a handler, a nested run or
// a pass came between); WENN decides its branch without the rounding call;
// a single reference reads its cell through the column's first probe in
// line. Of the 899: the SUMME walks about 220 (10 per range cell: the
// cell's kind, its state word and value, the add; about 25 per SUMME to
// find the range), the loop of the pass's runs about 355 (pushes, the
// loop's head and dispatch, the operators, and about 80 for the single
// references' cell reads), the interpreter's set-up, result and tear-down
// about 110 (20 of them the call's register saves), the cell's own part
// about 105 (its tests, its state and result, the call of the pass's run
// function), the nested runs about 75 (one formula in ten computes a cell
// to its right; those still go through the engine and save and restore
// everything) and the column passes about 25. What would reach 800: the
// nested runs through the pass as well (the outer run's flags must then
// be kept apart), fewer stores in the set-up of a run, and cells whose
// kind and state a range walk reads with one load.
//
// With the cell storage of 32-bit handles and 12-byte value cells beside
// it (the range walk decodes a handle per cell): 938 instructions per
// formula, 7.9 ms in the mean of 5 repetitions, three times over, on a
// quiet machine (Release build, load average about 4).

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchRecalcFormulas.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxFormulaGlobals.h"
#include "formula/TxFormulaInterpreter.h"

namespace {

using bench_recalc::FormulaText;

constexpr uint16_t kRows = 8192;
constexpr uint16_t kCols = 10;
constexpr int64_t kCells = int64_t(kRows) * kCols;
constexpr uint16_t kSumLen = 100;

// Column letters and 1-based row numbers, as typed.
std::string Ref(int col, int row) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%c%d", 'A' + col, row);
    return buf;
}

struct Env {
    // Lives to the end of the process, as the globals it uses do.
    TxDocument* doc = nullptr;
    // expected[col][row], rows 0-based.
    std::vector<double> expected[kCols];
    int64_t rpnTokens = 0;
    int64_t compileErrors = 0;

    Env() {
        RegisterFormulaGlobals();
        InitGlobals();
        TxInstallFormulaEngine();
        doc = new TxDocument;
        doc->MakeTable(0);
        for (int col = 0; col < kCols; ++col)
            for (int r = 1; r <= kRows; ++r)
                doc->SetString(uint16_t(col), uint16_t(r - 1), 0, String(FormulaText(col, r).c_str()));
        for (int col = 0; col < kCols; ++col) {
            for (uint16_t row = 0; row < kRows; ++row) {
                TxFormulaCell* f = Formula(col, row);
                if (!f || !f->GetRPN()) {
                    ++compileErrors;
                    continue;
                }
                const uint8_t* rpn = f->GetRPN();
                const uint16_t len = f->GetRPNLen();
                for (uint16_t pos = 0; pos < len;) {
                    const uint16_t n = TxFormulaCode::GetRPNElementLength(rpn, len, pos);
                    if (n == 0) break;
                    pos = uint16_t(pos + n);
                    ++rpnTokens;
                }
            }
        }
        Expect();
    }

    TxFormulaCell* Formula(int col, uint16_t row) const {
        TxCell* c = doc->GetCell(uint16_t(col), row, 0);
        return c && c->GetCellType() == CELLTYPE_FORMULA ? static_cast<TxFormulaCell*>(c) : nullptr;
    }

    // The results in the formulas' own order of operations.
    void Expect() {
        for (auto& e : expected) e.assign(kRows, 0.0);
        auto& A = expected[0];
        auto& B = expected[1];
        auto& C = expected[2];
        auto& D = expected[3];
        auto& E = expected[4];
        auto& F = expected[5];
        auto& G = expected[6];
        auto& H = expected[7];
        auto& I = expected[8];
        auto& J = expected[9];
        for (int i = 0; i < kRows; ++i) {
            A[i] = i == 0 ? 1.0 : A[i - 1] + 1;
            B[i] = A[i] * 2;
            D[i] = A[i] > 4096 ? 1.0 : -1.0;
            C[i] = B[i] - A[i] + D[i];
            F[i] = (A[i] + B[i]) / 2;
        }
        for (int i = 0; i < kRows; ++i) {
            const int s = std::min(i, kRows - kSumLen);
            double sc = 0, sf = 0;
            for (int k = s; k < s + kSumLen; ++k) {
                sc += C[k];
                sf += F[k];
            }
            E[i] = sc;
            H[i] = sf / 100;
            G[i] = E[i] > F[i] ? E[i] - F[i] : F[i] - E[i];
            I[i] = G[i] * 0.5 + H[i] - C[i];
            J[i] = D[i] > 0 ? I[i] + 1 : I[i] - 1;
        }
    }

    // The first cell whose result is wrong, as "J17: 3 (error 0), expected
    // 4"; empty when every result is right. Reading computes nothing: the
    // cells are clean after the recalculation.
    std::string Verify() const {
        for (int col = 0; col < kCols; ++col) {
            for (uint16_t row = 0; row < kRows; ++row) {
                TxFormulaCell* f = Formula(col, row);
                if (!f) return Ref(col, row + 1) + ": not a formula";
                const double v = f->GetValue();
                const uint16_t e = f->GetErrCode();
                const double x = expected[col][row];
                if (e != 0 || v != x) {
                    char buf[160];
                    std::snprintf(buf, sizeof buf, "%s: %.17g (error %u), expected %.17g", Ref(col, row + 1).c_str(), v,
                                  unsigned(e), x);
                    return buf;
                }
            }
        }
        return std::string();
    }
};

Env& TheEnv() {
    static Env env;
    return env;
}

bool Ready(benchmark::State& state, Env& env) {
    if (env.compileErrors != 0) {
        state.SkipWithError((std::to_string(env.compileErrors) + " formulas did not compile").c_str());
        return false;
    }
    return true;
}

void Report(benchmark::State& state, const Env& env) {
    const std::string wrong = env.Verify();
    if (!wrong.empty()) state.SkipWithError(("wrong result " + wrong).c_str());
    const double n = double(state.iterations());
    state.counters["cells/s"] = benchmark::Counter(n * double(kCells), benchmark::Counter::kIsRate);
    state.counters["rpn_tokens/s"] = benchmark::Counter(n * double(env.rpnTokens), benchmark::Counter::kIsRate);
    state.counters["rpn_tokens"] = double(env.rpnTokens);
    state.counters["chain_last"] = env.Formula(0, kRows - 1)->GetValue();
}

void BM_FullRecalc(benchmark::State& state) {
    Env& env = TheEnv();
    if (!Ready(state, env)) return;
    for (auto _ : state) env.doc->CalcAll();
    Report(state, env);
}
BENCHMARK(BM_FullRecalc)->Unit(benchmark::kMillisecond);

void BM_CalcAllClean(benchmark::State& state) {
    Env& env = TheEnv();
    if (!Ready(state, env)) return;
    env.doc->CalcAll();
    TxTable* table = env.doc->GetTable(0);
    for (auto _ : state) table->CalcAll();
    Report(state, env);
}
BENCHMARK(BM_CalcAllClean)->Unit(benchmark::kMillisecond);

void BM_ChainBottomUp(benchmark::State& state) {
    Env& env = TheEnv();
    if (!Ready(state, env)) return;
    uint16_t lastError = 0;
    double lastValue = 0;
    for (auto _ : state) {
        env.doc->SetDirty();
        TxFormulaCell* last = env.Formula(0, kRows - 1);
        lastError = last->GetErrCode();
        lastValue = last->GetValue();
    }
    // The chain as the request left it: how many cells hold 514 and how
    // many are still dirty, then whether a CalcAll makes it right again.
    int64_t full = 0, dirty = 0;
    for (uint16_t row = 0; row < kRows; ++row) {
        TxFormulaCell* f = env.Formula(0, row);
        dirty += f->GetDirty();
        full += !f->GetDirty() && f->GetError() == TXERR_STACKFULL;
    }
    const uint32_t openInterpreters = TxFormulaInterpreter::GetInterpreterCount();
    env.doc->CalcAll();
    const std::string wrong = env.Verify();
    static bool told = false;
    if (!told) {
        std::fprintf(stderr,
                     "bottom-up read of A%u after SetDirty: error %u, value %g; %lld chain cells hold 514, %lld "
                     "still dirty, %u interpreters left; after CalcAll: %s\n",
                     unsigned(kRows), unsigned(lastError), lastValue, static_cast<long long>(full),
                     static_cast<long long>(dirty), unsigned(openInterpreters),
                     wrong.empty() ? "all results right" : wrong.c_str());
        told = true;
    }
    if (!wrong.empty()) state.SkipWithError(("after CalcAll: wrong result " + wrong).c_str());
    state.counters["error"] = double(lastError);
    state.counters["cells_514"] = double(full);
    state.counters["still_dirty"] = double(dirty);
}
BENCHMARK(BM_ChainBottomUp)->Unit(benchmark::kMicrosecond);

}  // namespace
