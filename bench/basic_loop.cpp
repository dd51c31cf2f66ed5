// The interpreter's dispatch loop: For i = 1 To 10000000: s = s + 1: Next
// as the compiler emits it (a statement marker per pass), run through a
// module's method as the spreadsheet runs a macro. compare_basic_loop.sh sets
// it beside bwbasic's same loop.
#include <benchmark/benchmark.h>

#include <memory>

#include "basic/BasicDll.h"
#include "basic/MdAssembler.h"
#include "basic/MdModule.h"
#include "basic/Mondrel.h"

namespace {

const char* const kLoop = R"(.src Sub Main
.src   For i = 1 To 10000000: s = s + 1: Next
.src End Sub
.public Main
    STMNT 2 3
    CONST 0
    STORE M0 Long
    LOAD L0 Long
    CONST 1
    NUMBER "10000000"
    CONST 1
    INITFOR
top:
    TESTFOR done
    STMNT 2 30
    LOAD M0 Long
    CONST 1
    PLUS
    STORE M0 Long
    NEXT
    JUMP top
done:
    LEAVE
)";

void BM_BasicIntegerLoop(benchmark::State& state) {
    BASICDLL dll;
    MDXREF<MONDREL> library(new MONDREL);
    auto image = std::make_unique<MDIMAGE>();
    String error;
    if (!MdAssemble(kLoop, *image, error)) {
        state.SkipWithError(error.GetStr());
        return;
    }
    MDMODULE* module = library->MAKEMODULE(String("Schleife"), image->GetSource());
    module->SETIMAGE(std::move(image));
    MDXREF<MDXVARIABLE> main(library->FIND(String("Main"), MDXCLASS_METHOD));
    for (auto _ : state) {
        MDXREF<MDXVARIABLE> result(new MDXVARIABLE(*main));
        benchmark::DoNotOptimize(result.get());
    }
    if (module->GetVariables().Get(0)->GETLONG() != 10000000) state.SkipWithError("wrong sum");
    state.SetItemsProcessed(state.iterations() * 10000000);
}
BENCHMARK(BM_BasicIntegerLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
