// Writes the seeds of fuzz_input_keys: what the input line shows for cells
// of every kind (numbers, dates, percentages, texts, formulas with
// references) typed key by key and ended with Enter; an edit with F2, the
// cursor keys and Backspace; a reference picked into a formula; an input
// cancelled with Escape. Usage: make_input_keys_seeds <folder>.
#include <cstdio>
#include <string>
#include <vector>

#include "SeedWriter.h"
#include "core/TxDocument.h"
#include "formula/TxFormulaEngine.h"
#include "rtools/String.h"

namespace {

// The target's steps: a character, and actions by their first byte.
void Type(std::vector<uint8_t>& s, const String& text) {
    for (uint16_t i = 0; i < text.Len(); ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c < 0x20 || c >= 0x80) continue;
        s.push_back(c);
        s.push_back(0);
    }
}
void Action(std::vector<uint8_t>& s, uint8_t a, uint8_t b) {
    s.push_back(a);
    s.push_back(b);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    TxInstallFormulaEngine();
    TxDocument doc;
    doc.MakeTable(0);
    doc.SetString(0, 0, 0, String("1,5"));
    doc.SetString(0, 1, 0, String("24.12.2026"));
    doc.SetString(0, 2, 0, String("50%"));
    doc.SetString(0, 3, 0, String("Text mit Leerzeichen"));
    doc.SetString(0, 4, 0, String("=SUMME(A1:A3)*2"));
    doc.SetString(0, 5, 0, String("=WENN(A1>1;\"ja\";\"nein\")"));
    std::vector<std::vector<uint8_t>> seeds;
    std::vector<uint8_t> all;
    for (uint16_t r = 0; r < 6; ++r) {
        String input;
        doc.GetFormula(0, r, 0, input);
        if (input.IsEmpty()) doc.GetInputString(0, r, 0, input);
        std::vector<uint8_t> s;
        Action(s, 0x83, uint8_t(r << 3));  // the cursor on (0, r)
        Type(s, input);
        Action(s, 0x80, 0);                // Enter
        all.insert(all.end(), s.begin(), s.end());
        seeds.push_back(std::move(s));
    }
    seeds.push_back(all);
    {
        // F2 (key 14), left twice (key 8), Backspace (key 3), a character, Enter.
        std::vector<uint8_t> s;
        Action(s, 0x87 | 0x70, 0);  // index (7 | 14 << 3) % 24 = 14: F2
        Action(s, 0x80 | 0x07 | 0x10, 0);
        Type(s, String("9"));
        Action(s, 0x80, 0);
        seeds.push_back(std::move(s));
    }
    {
        // "=" then a picked reference and another, matrix Enter.
        std::vector<uint8_t> s;
        Type(s, String("=1+"));
        Action(s, 0x84, 0x23);
        Type(s, String("*"));
        Action(s, 0x84, 0x8A);
        Action(s, 0x80, 1);
        seeds.push_back(std::move(s));
    }
    {
        std::vector<uint8_t> s;
        Type(s, String("abgebrochen"));
        Action(s, 0x81, 0);  // Cancel
        Action(s, 0x85, 0);  // "=SUMME(" inserted
        Action(s, 0x86, 0x31);
        Action(s, 0x82, 3);  // editing in the input line
        Type(s, String("A1)"));
        Action(s, 0x80, 0);
        seeds.push_back(std::move(s));
    }
    return WriteSeeds(argv[1], seeds);
}
