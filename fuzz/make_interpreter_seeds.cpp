// Writes the seeds of fuzz_interpreter and its dictionary: every function of
// the program's name table called with arguments of the filled table (four
// calls a seed, the target's 0-separated formulas), the functions that read
// a text as a reference, a date or a time given such texts, and a libFuzzer
// dictionary of the function names with their bracket. The seeds are named
// call-N beside fuzz_seed_generator's. Usage:
// make_interpreter_seeds <folder> [<dictionary>].
#include <cstdio>
#include <string>
#include <vector>

#include "SeedWriter.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxOpCode.h"
#include "formula/TxSymbolTable.h"
#include "rtools/String.h"

namespace {

std::string Name(uint16_t op) {
    const String& s = TxSymbolTable::Program().GetText(op);
    return std::string(s.GetStr(), s.Len());
}

// A call with arguments of the target's table (A1:A5 numbers and a text,
// B1:B4 the formulas themselves), as many as the function takes at least.
std::string Call(uint16_t op) {
    const TxOpCodeInfo& info = TxGetOpCodeInfo(op);
    static const char* const kArgs[] = {"A1", "A2", "A1:A5", "2", "A4", "0,5", "1", "A3"};
    std::string s = Name(op) + "(";
    const uint16_t n = info.opClass == TXOC_FUNC0 ? 0 : std::max<uint16_t>(info.minArgs, 1);
    for (uint16_t i = 0; i < n; ++i) {
        if (i) s += ';';
        s += kArgs[i % (sizeof kArgs / sizeof kArgs[0])];
    }
    return s + ")";
}

std::string DictEntry(const std::string& word) {
    std::string out = "\"";
    for (unsigned char c : word) {
        if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <folder> [<dictionary>]\n", argv[0]);
        return 2;
    }
    TxInstallFormulaEngine();
    if (!TxFormulaCompiler::InitSymbolTable()) return 1;
    std::vector<std::string> calls, words;
    for (uint16_t op = 0; op < TX_OPCODE_COUNT; ++op) {
        if (!TxIsOpCodeDefined(op) || !TxIsFunctionOpCode(op) || op == TXOP_UNKNOWN || Name(op).empty()) continue;
        calls.push_back(Call(op));
        words.push_back(Name(op) + "(");
    }
    // Texts read as references, dates and times.
    calls.push_back("INDIREKT(\"Tabelle2.A1\")+INDIREKT(\"B\"&1)");
    calls.push_back("DATWERT(\"12.03.2024\")-DATWERT(\"1.1.00\")");
    calls.push_back("ZEITWERT(\"12:30:15\")+ZEITWERT(\"23:59\")");
    calls.push_back("WERT(\"1.234,5\")&TEXT(A1;\"#.##0,00\")");
    std::vector<std::vector<uint8_t>> seeds;
    for (size_t i = 0; i < calls.size(); i += 4) {
        std::vector<uint8_t> seed;
        for (size_t k = i; k < calls.size() && k < i + 4; ++k) {
            if (k > i) seed.push_back(0);
            seed.insert(seed.end(), calls[k].begin(), calls[k].end());
        }
        seeds.push_back(std::move(seed));
    }
    if (argc == 3) {
        FILE* f = std::fopen(argv[2], "w");
        if (!f) return 1;
        std::fprintf(f, "# Function names of the formula language (make_interpreter_seeds).\n");
        for (const std::string& w : words) std::fprintf(f, "%s\n", DictEntry(w).c_str());
        for (const char* w : {"\";\"", "\":\"", "\"$\"", "\"Tabelle2.\"", "\"1E308\"", "\"<>\"", "\"&\""})
            std::fprintf(f, "%s\n", w);
        std::fclose(f);
    }
    return WriteSeeds(argv[1], seeds, "call-");
}
