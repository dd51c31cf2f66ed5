// A whole native document file opened by its path: the bytes are written to
// a file and loaded as a user's File Open does (the compound storage, its
// pool stream and its content stream). A damaged file must fail cleanly and
// leave a usable document; one that loads must compute, save to a second
// file and load from there again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "core/TxDocument.h"
#include "core/TxNativeFile.h"
#include "FuzzDocument.h"
#include "formula/TxFormulaEngine.h"
#include "rtools/String.h"

namespace {

std::string TempPath(const char* what) { return "/tmp/fuzz_txd_" + std::to_string(getpid()) + "_" + what + ".txd"; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    TxInstallFormulaEngine();
    TxFuzzInstallDocumentLists();  // as the program does before its first document
    const std::string in = TempPath("in"), out = TempPath("out");
    if (FILE* f = std::fopen(in.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }
    TxDocument doc;
    uint32_t error = 0;
    if (!TxLoadNativeDocument(String(in.c_str()), doc, nullptr, &error)) {
        if (error == 0) abort();
        doc.MakeTable(0);
        doc.SetValue(0, 0, 0, 1.0);
        doc.SetString(1, 0, 0, String("=A1*2"));
        doc.CalcAll();
        if (doc.GetValue(1, 0, 0) != 2.0) abort();
        std::remove(in.c_str());
        return 0;
    }
    doc.CalcAll();
    if (!TxSaveNativeDocument(doc, String(out.c_str()), nullptr, &error)) abort();
    TxDocument again;
    if (!TxLoadNativeDocument(String(out.c_str()), again, nullptr, &error)) abort();
    if (again.GetTableCount() != doc.GetTableCount()) abort();
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
