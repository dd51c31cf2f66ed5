// Opens arbitrary bytes as a dBase table (the first bytes, up to a split
// the input's first byte chooses, become the memo file) and reads every
// row, with and without deleted records, sorted and filtered.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzFolder.h"
#include "filters/dbase/TxDbfTableCursor.h"

namespace {

// The table, its memo file and the cursor's index files.
const std::string& Folder() {
    static FuzzFolder folder("fuzz-dbf");
    return folder.Path();
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x20000 || Folder().empty()) return 0;
    size_t memo = size_t(data[0]) * 16;
    if (memo > size - 1) memo = size - 1;
    std::string table = Folder() + "/t.dbf";
    Write(table, data + 1 + memo, size - 1 - memo);
    Write(Folder() + "/t.dbt", data + 1, memo);
    TxTableDriver driver(String("PWDBF"), String("DBF"), String("*.dbf"), String());
    for (int pass = 0; pass < 2; ++pass) {
        TxTableDef def(&driver, String("t"), String::FromUtf8(table));
        if (pass == 1) def.SetFlags(def.GetFlags() & ~TXTABLEDEF_DELETED);
        TxDbfTableCursor c(def, String::FromUtf8(Folder()), false);
        if (c.GetStatus() != TXTABLESTATUS_OK) continue;
        uint32_t rows = 0;
        for (const TxFieldList* r = c.First(); r && rows < 5000; r = c.Next()) ++rows;
        const TxFieldList* names = c.GetFieldNames();
        if (names && !names->empty()) {
            TxTableSortKeys keys;
            keys.keys[0] = TxTableCursor::GetFieldText(*names, 0);
            keys.mode = 1;
            c.SetSortKeys(keys);
            c.SetFilter(TxParseTableFilter(keys.keys[0] + " > 'M'"));
            c.Last();
        }
    }
    return 0;
}
