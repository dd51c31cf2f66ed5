// The compiler's front: 10,000 lines of BASIC source cut into tokens (the
// whole compile aims above 1 million lines per minute, so this part must be
// far quicker), and the editor's highlighting of one line.
#include <benchmark/benchmark.h>

#include <string>

#include "basic/BasicDll.h"
#include "basic/MdParser.h"
#include "basic/MdTextPortions.h"
#include "basic/MdTokens.h"
#include "basic/Mondrel.h"

namespace {

// About 10,000 lines within a String's 64 KB hold fewer; the source is cut
// into modules of 1,000 lines that are scanned one after the other.
std::string Module() {
    std::string text;
    for (int i = 0; i < 100; ++i) {
        text += "Sub Proc" + std::to_string(i) + "(ByVal n As Integer)\n";
        text += "  Dim s As String, x#\n";
        text += "  For x = 1 To n Step 2: s = s & Chr$(65 + x Mod 26)\n";
        text += "  Next\n";
        text += "  If Len(s) > 10 Then\n";
        text += "    Print \"long\"; s ' a comment\n";
        text += "  ElseIf s = \"\" Then x = &HFF Else x = 1.5E3\n";
        text += "  End If\n";
        text += "End Sub\n\n";
    }
    return text;
}

void BM_TokenizeTenThousandLines(benchmark::State& state) {
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    const std::string module = Module();
    const String source(module.data(), uint16_t(module.size()));
    size_t tokens = 0;
    for (auto _ : state) {
        for (int m = 0; m < 10; ++m) {
            MDPARSER context(lib.get(), false);
            MDTOKENS scan(source, &context);
            while (!(scan.NEXT() == MDTK_EOL && scan.AtEndOfInput())) ++tokens;
        }
    }
    benchmark::DoNotOptimize(tokens);
    // Lines per minute (the counter shows it as a rate "/s").
    state.counters["lines_per_minute"] =
        benchmark::Counter(10000.0 * 60, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TokenizeTenThousandLines)->Unit(benchmark::kMillisecond);

void BM_HighlightOneLine(benchmark::State& state) {
    BASICDLL dll;
    MDXREF<MONDREL> lib(new MONDREL);
    const String line("  ElseIf s = \"\" Then x = &HFF Else x = 1.5E3 ' note");
    for (auto _ : state) {
        MDTEXTPORTIONS portions;
        lib->HIGHLIGHT(line, portions);
        benchmark::DoNotOptimize(portions.Count());
    }
}
BENCHMARK(BM_HighlightOneLine);

}  // namespace
