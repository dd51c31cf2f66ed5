// Writes seeds of fuzz_txd_file beside fuzz_seed_generator's (named drawn-N):
// native files the program saves of a document with a pivot table, a chart
// range and drawing objects (FuzzDocument.h), so that the loads of the
// pivot and chart lists and of the drawing layer are reached. Usage:
// make_txd_file_seeds <folder>.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzDocument.h"
#include "FuzzFolder.h"
#include "SeedWriter.h"
#include "core/TxNativeFile.h"
#include "formula/TxFormulaEngine.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    TxInstallFormulaEngine();
    TxFuzzInstallDocumentLists();
    FuzzFolder folder("make-txd-file-seeds");
    std::vector<std::vector<uint8_t>> seeds;
    for (int variant = 0; variant < 2; ++variant) {
        TxDocument doc;
        doc.MakeTable(0);
        doc.MakeTable(1);
        TxFuzzAddDataAndDrawings(doc);
        if (variant == 1) {
            doc.SetString(1, 6, 0, String("=SUMME(B2:B5)"));
            doc.SetTableVisible(1, false);
        }
        doc.CalcAll();
        const std::string path = folder.Path() + "/seed.txd";
        uint32_t error = 0;
        if (!TxSaveNativeDocument(doc, String(path.c_str()), nullptr, &error)) {
            std::fprintf(stderr, "the document was not saved (%u)\n", unsigned(error));
            return 1;
        }
        std::ifstream in(path, std::ios::binary);
        seeds.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::remove(path.c_str());
    }
    return WriteSeeds(argv[1], seeds, "drawn-");
}
