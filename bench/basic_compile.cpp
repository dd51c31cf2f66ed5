// The whole BASIC compile: 10,000 lines of source to p-code images (the aim
// is above 1 million lines per minute), as ten modules of 1,000 lines,
// since a module's source and code stay within 64 KB each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "basic/BasicDll.h"
#include "basic/MdImage.h"
#include "basic/MdParser.h"
#include "basic/Mondrel.h"

namespace {

std::string Module() {
    std::string text = "Option Base 0\nConst Grenze = 100\nDim Tabelle(Grenze)\n";
    // The size test runs before a function is added, so the text could pass 60000 by one function
    // of about 300 bytes and still fit the 16-bit length given to String. Here the count ends the
    // loop first: 100 functions of ten lines plus three header lines make 1003 lines.
    for (int i = 0; text.size() < 60000 && i < 100; ++i) {
        const std::string n = std::to_string(i);
        text += "Function Proc" + n + "(ByVal n As Integer, Optional t)\n";
        text += "  Dim s As String, x#\n";
        text += "  For x = 1 To n Step 2: s = s & Chr$(65 + x Mod 26): Next\n";
        text += "  Select Case Len(s)\n";
        text += "  Case 0, 1: Proc" + n + " = -1\n";
        text += "  Case 2 To Grenze: Tabelle(x Mod Grenze) = s\n";
        text += "  Case Else\n";
        text += "    Do While x > 0: x = x \\ 2: Loop\n";
        text += "  End Select\n";
        text += "End Function\n";
    }
    return text;
}

void BM_CompileTenThousandLines(benchmark::State& state) {
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    const std::string module = Module();
    const String source(module.data(), uint16_t(module.size()));
    size_t lines = 0;
    for (char c : module) lines += c == '\n';
    size_t code = 0;
    for (auto _ : state) {
        // Steps by whole modules: with 1003 lines, done runs 0, 1003 and so on up to 9027, so one
        // iteration compiles ten modules, 10030 lines.
        for (size_t done = 0; done < 10000; done += lines) {
            std::unique_ptr<MDIMAGE> image = MdCompile(lib.get(), source);
            if (!image) {
                state.SkipWithError("the module does not compile");
                return;
            }
            code += image->GetCodeSize();
        }
    }
    benchmark::DoNotOptimize(code);
    // Rounds 10000 up to whole modules as the loop does, (10000 + 1002) / 1003 * 1003 = 10030; the
    // counter's rate is per second, hence the factor 60.
    state.counters["lines_per_minute"] =
        benchmark::Counter(double((10000 + lines - 1) / lines * lines) * 60, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CompileTenThousandLines)->Unit(benchmark::kMillisecond);

}  // namespace
