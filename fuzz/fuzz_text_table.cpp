// Parses arbitrary bytes as a delimited text table: every record directly,
// and the whole file through a cursor with and without the names line.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzFolder.h"
#include "filters/dbase/TxTextTableCursor.h"

// The first input byte becomes the delimiter and the rest the table text, so ";a;b" is the text
// "a;b" split at semicolons. That text is parsed record by record from memory, then written to a
// file that a cursor reads twice. The values read are not compared with anything: a run fails by a
// crash or by the trap on a parser that stands still.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x20000) return 0;
    char delimiter = char(data[0]);
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    size_t pos = 0;
    while (pos < text.size()) {
        TxFieldList values;
        bool valid;
        size_t next = TxTextTableCursor::ParseRecord(text, pos, delimiter, CHARSET_IBMPC, &values, valid);
        // ParseRecord returns where the next record starts; a result at or before pos would keep
        // this loop running for ever.
        if (next <= pos) __builtin_trap();
        pos = next;
    }
    // Static, so one folder serves all inputs of the process, and each input overwrites t.csv in
    // it.
    static FuzzFolder folder("fuzz-sdf");
    if (folder.Path().empty()) return 0;
    const std::string path = folder.Path() + "/t.csv";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    TxTableDriver driver(String("PWSDF"), String("SDF"), String("*.sdf"), String());
    for (int pass = 0; pass < 2; ++pass) {
        TxTableDef def(&driver, String("t"), String::FromUtf8(path));
        def.SetDelimiter(delimiter);
        if (pass) def.SetFlags(def.GetFlags() & ~TXTABLEDEF_NAMES);
        TxTextTableCursor c(def);
        for (const TxFieldList* r = c.First(); r; r = c.Next()) {
        }
        // Set after the walk, so the records above are read without this filter.
        c.SetFilter(TxParseTableFilter(String("F0 = 'a*'")));
    }
    return 0;
}
