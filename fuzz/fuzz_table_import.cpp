// The import of Datei > Öffnen with the text (CSV/SDF) and dBase filters: the
// first byte picks the kind, the separator and the tilde flag, the second
// how many of the following bytes (times 16) are the dBase memo file; the
// rest is the table file. The import runs into a fresh document as the
// document shell calls it. Whatever the bytes, it must end with a result
// and messages, keep within the table's rows and leave the cells readable;
// its own index folder is gone afterwards.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzFolder.h"
#include "core/TxDocument.h"
#include "filters/dbimport/TxTableImport.h"
#include "formula/TxFormulaEngine.h"
#include "rtools/String.h"

namespace {

struct Feedback final : TxImportFeedback {
    int messages = 0;
    int wait = 0;
    void ShowError(const String&) override { ++messages; }
    void SetWait(bool on) override { wait += on ? 1 : -1; }
};

void Write(const std::string& path, const uint8_t* data, size_t size) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x20000) return 0;
    static FuzzFolder folder("fuzz-import");
    if (folder.Path().empty()) return 0;
    TxInstallFormulaEngine();
    const uint8_t options = data[0];
    const bool dbase = options & 1;
    static const char kSeparators[] = {';', ',', '\t', ' ', '|', '"', '\n', 0};
    const char separator = kSeparators[(options >> 1) & 7];
    const bool tilde = options & 16;
    size_t memo = size_t(data[1]) * 16;
    data += 2, size -= 2;
    if (!dbase || memo > size) memo = dbase ? size : 0;
    const std::string base = folder.Path() + "/t";
    Write(base + (dbase ? ".dbf" : ".csv"), data + memo, size - memo);
    if (dbase) Write(base + ".dbt", data, memo);
    TxDocument doc;
    doc.MakeTable(0);
    Feedback feedback;
    const uint16_t result = TxImportTable(doc, String::FromUtf8(base + (dbase ? ".dbf" : ".csv")),
                                          dbase ? TXIMPORT_DBASE : TXIMPORT_TEXT, separator, tilde, feedback);
    if (feedback.wait != 0) abort();                              // the wait state ends
    if (result == TXIMPORT_FAILED && feedback.messages == 0) abort();  // a failure is told
    uint16_t cols = 0, rows = 0;
    doc.GetTableArea(0, cols, rows);
    String s;
    for (uint16_t c = 0; c <= cols && c < 16; ++c)
        for (uint16_t r = 0; r <= rows && r < 64; ++r) {
            doc.GetString(c, r, 0, s);
            doc.GetInputString(c, r, 0, s);
        }
    std::remove((base + ".csv").c_str());
    std::remove((base + ".dbf").c_str());
    std::remove((base + ".dbt").c_str());
    return 0;
}
