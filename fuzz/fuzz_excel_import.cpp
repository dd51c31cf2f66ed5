// Imports arbitrary bytes as an Excel file: as a compound file when they
// start with its signature (the "Book" stream is read), else as a raw BIFF
// record stream. The import must end with a result code and a document
// whose cells can all be read, never crash or read past a record.
#include <cstdint>
#include <cstring>

#include "core/TxDocument.h"
#include "filters/excel/TxExcelImport.h"
#include "formula/TxFormulaEngine.h"
#include "obstore/ObStorage.h"
#include "rtools/ObStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (TxInstallFormulaEngine(), true);
    (void)installed;
    if (size > (1u << 20)) return 0;
    static const uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    TxDocument doc;
    doc.MakeTable(0);
    if (size >= 8 && std::memcmp(data, kSignature, 8) == 0) {
        auto storage = ObStorage::OpenMemory(data, uint32_t(size));
        if (!storage || !storage->IsOpen() || !storage->IsStream(String("Book"))) return 0;
        auto stream = storage->OpenStream(String("Book"), STREAM_READ);
        if (stream->GetError() != ERRCODE_NONE) return 0;
        ImportExcelStream(*stream, doc, 1, 9);
    } else {
        MemoryStream stream(data, uint32_t(size));
        ImportExcelStream(stream, doc, 1, 9);
    }
    String s;
    for (uint16_t tab = 0; tab < doc.GetTableCount(); ++tab) {
        uint16_t col = 0, row = 0;
        doc.GetTableArea(tab, col, row);
        for (uint16_t c = 0; c <= col && c < 8; ++c)
            for (uint16_t r = 0; r <= row && r < 64; ++r) doc.GetString(c, r, tab, s);
    }
    return 0;
}
