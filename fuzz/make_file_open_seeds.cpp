// Writes the seeds of fuzz_file_open: files the document shell saves itself
// (native, Lotus and CSV) from a small document of every cell kind, with a
// pivot table, a chart range and drawing objects, so that the detection and
// each loader are reached from the first run; and small BIFF3 and BIFF4
// worksheets and a BIFF4 workbook with the six-byte BOF the detection looks
// for (no writer here makes those versions). Usage: make_file_open_seeds
// <folder>.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "FuzzDocument.h"
#include "SeedWriter.h"
#include "app/TxDocShell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "formula/TxFormulaEngine.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxApplication.h"
#include "rtools/String.h"

namespace {

// A BIFF record: id, length, data.
void Record(std::vector<uint8_t>& out, uint16_t id, std::vector<uint8_t> data) {
    out.push_back(uint8_t(id)), out.push_back(uint8_t(id >> 8));
    out.push_back(uint8_t(data.size())), out.push_back(uint8_t(data.size() >> 8));
    out.insert(out.end(), data.begin(), data.end());
}

// BOF (version, substream type, build), NUMBER A1 = 1.5, LABEL B1, a FORMULA
// =A1*2 with its cached 3 and EOF, in the layouts of BIFF3 (0x02xx) or BIFF4.
std::vector<uint8_t> Sheet(uint16_t bof, uint16_t type) {
    const bool biff4 = bof == 0x0409;
    std::vector<uint8_t> out;
    Record(out, bof, {0, 0, uint8_t(type), uint8_t(type >> 8), 0, 0});
    Record(out, 0x0203, {0, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
    Record(out, 0x0204, {0, 0, 1, 0, 15, 0, 3, 0, 'a', 'b', 'c'});
    Record(out, biff4 ? 0x0406 : 0x0206,
           {1, 0, 0, 0, 15, 0, 0, 0, 0, 0, 0, 0, 8, 0x40, 0, 0, 8, 0, 0x44, 0, 0xC0, 0, 0x1E, 2, 0, 0x05});
    Record(out, 0x000A, {});
    return out;
}

std::vector<uint8_t> ReadBack(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    if (bytes.empty()) std::fprintf(stderr, "%s was not written\n", path.c_str());
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    TxInstallFormulaEngine();
    TxFuzzInstallDocumentLists();
    ScriptedDialogs boxes;  // the Lotus save tells of the second table
    TxDocShell shell;
    if (!shell.InitNew()) return 1;
    TxDocument& doc = *shell.GetDocument();
    doc.MakeTable(1);
    doc.SetValue(0, 0, 0, 4.0);
    doc.SetValue(0, 1, 0, 0.1);
    doc.SetString(1, 0, 0, String("Text \xE4\xF6\xFC\xDF"));
    doc.SetString(1, 1, 0, String("=A1*2"));
    doc.SetString(1, 2, 0, String("=SUMME(A1:A2)+Tabelle2.A1"));
    doc.SetString(2, 0, 0, String("er sagte \"ja\"; dann"));
    doc.SetValue(0, 0, 1, 7.0);
    TxFuzzAddDataAndDrawings(doc);
    doc.CalcAll();

    std::unique_ptr<PlxObjectFactory> factory = TxDocShell::CreateFactory();
    const std::string base = "/tmp/make_file_open_seeds_" + std::to_string(getpid());
    std::vector<std::vector<uint8_t>> seeds;
    shell.SaveFileAs(String((base + ".txd").c_str()));
    seeds.push_back(ReadBack(base + ".txd"));
    if (const PlxFilter* lotus = factory->GetFilter(String(GetStringResource(STR_FILTER_LOTUS).GetStr()))) {
        shell.SaveFileAs(String((base + ".wk1").c_str()), lotus);
        seeds.push_back(ReadBack(base + ".wk1"));
    }
    if (const PlxFilter* csv = factory->GetFilter(String(TX_FILTER_CSV))) {
        shell.SaveFileAs(String((base + ".csv").c_str()), csv);
        seeds.push_back(ReadBack(base + ".csv"));
    }
    seeds.push_back(Sheet(0x0209, 0x0010));
    seeds.push_back(Sheet(0x0409, 0x0010));
    {
        // A BIFF4 workbook: globals, one worksheet, the globals' EOF.
        std::vector<uint8_t> book;
        Record(book, 0x0409, {0, 0, 0x00, 0x01, 0, 0});
        Record(book, 0x0085, {4, 'E', 'i', 'n', 's'});
        const std::vector<uint8_t> sheet = Sheet(0x0409, 0x0010);
        book.insert(book.end(), sheet.begin(), sheet.end());
        Record(book, 0x000A, {});
        seeds.push_back(book);
    }
    return WriteSeeds(argv[1], seeds);
}
