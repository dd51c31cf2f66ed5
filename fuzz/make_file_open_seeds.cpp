// Writes the seeds of fuzz_file_open: files the document shell saves itself
// (native, Lotus and CSV) from a small document of every cell kind, so that
// the detection and each loader are reached from the first run. Usage:
// make_file_open_seeds <folder>.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "SeedWriter.h"
#include "app/TxDocShell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "formula/TxFormulaEngine.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxApplication.h"
#include "rtools/String.h"

namespace {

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
    return WriteSeeds(argv[1], seeds);
}
