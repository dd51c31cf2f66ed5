// Writes the seeds of fuzz_table_import: a document written by the CSV
// export (standard quoting, and the older tilde convention), and dBase tables
// the table cursor creates and fills (numbers with decimals, dates, texts, a
// deleted record), each behind the target's two option bytes. Usage:
// make_table_import_seeds <folder>.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzFolder.h"
#include "SeedWriter.h"
#include "app/TxCsvWriter.h"
#include "core/TxDocument.h"
#include "filters/dbase/TxDbfTableCursor.h"
#include "formula/TxFormulaEngine.h"
#include "rtools/ObStream.h"

namespace {

// Puts the two option bytes in front, so the file's own bytes begin at index 2 of the seed. A
// 5-byte file gives a seed of 7 bytes.
std::vector<uint8_t> Options(uint8_t kind, uint8_t memo, const std::vector<uint8_t>& file) {
    std::vector<uint8_t> seed = {kind, memo};
    seed.insert(seed.end(), file.begin(), file.end());
    return seed;
}

// Binary mode keeps the bytes as they are on disk, with no line-end translation. A file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    TxInstallFormulaEngine();
    std::vector<std::vector<uint8_t>> seeds;
    {
        TxDocument doc;
        doc.MakeTable(0);
        doc.SetString(0, 0, 0, String("Name"));
        doc.SetString(1, 0, 0, String("Wert"));
        doc.SetString(2, 0, 0, String("Tag"));
        // Holds both the quote character and the ';' passed to TxWriteCsv below, so that standard
        // quoting has something to protect.
        doc.SetString(0, 1, 0, String("er sagte \"ja\"; dann"));
        doc.SetValue(1, 1, 0, 1.5);
        doc.SetString(2, 1, 0, String("24.12.2026"));
        // Begins and ends with the character of the tilde convention and carries three bytes above
        // 0x7F, so neither case is left to plain ASCII text.
        doc.SetString(0, 2, 0, String("~Tilde~ \xE4\xF6\xFC"));
        // The arguments run column, row, table: this is cell B3, and B2 is the 1.5 set above at
        // (1, 1).
        doc.SetString(1, 2, 0, String("=B2*2"));
        // One document is written twice, first with standard quoting behind kind 0, then with
        // tildes behind kind 16.
        for (const bool tilde : {false, true}) {
            MemoryStream out;
            TxWriteCsv(out, doc, ';', tilde);
            seeds.push_back(Options(tilde ? 16 : 0, 0, SeedBytes(out)));
        }
    }
    FuzzFolder folder("make-table-import-seeds");
    const std::string path = folder.Path() + "/t.dbf";
    {
        TxTableDriver driver(String("PWDBF"), String("DBF"), String("*.dbf"), String());
        TxTableDef def(&driver, String("t"), String::FromUtf8(path));
        // The cursor lives only in this block. It is destroyed before ReadFile opens the same
        // path, so the table is not read while the cursor still exists.
        TxDbfTableCursor c(def, String::FromUtf8(folder.Path()), true);
        c.Create({{String("NAME"), 'C', 12}, {String("BETRAG"), 'N', 8}, {String("TAG"), 'D', 8}});
        // Values follow the field order given to Create, and the first letter of each one repeats
        // the field's type: S for the C field, N and D for the others. The third record's bare "D"
        // is a date without digits.
        c.Append({String("SMeier"), String("N12.50"), String("D24.12.2026")});
        c.Append({String("SSchulz \xFC"), String("N-7"), String("D01.01.2027")});
        c.Append({String("SAlt"), String("N0"), String("D")});
        c.Delete(2);
    }
    seeds.push_back(Options(1, 0, ReadFile(path)));
    return WriteSeeds(argv[1], seeds);
}
