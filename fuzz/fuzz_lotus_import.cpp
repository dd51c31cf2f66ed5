// Imports arbitrary bytes as a Lotus worksheet, then writes the document
// as WK1 and imports that again: the export of anything the import made
// must read back.
#include <cstdint>
#include <cstdlib>

#include "core/TxDocument.h"
#include "filters/lotus/TxLotusFilter.h"
#include "rtools/ObStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    TxDocument doc;
    MemoryStream in(data, uint32_t(size));
    ImportLotus(in, doc, CHARSET_IBMPC, CHARSET_SYSTEM);
    MemoryStream out;
    if (ExportLotus(out, doc, 0, CHARSET_IBMPC, CHARSET_SYSTEM) != 0) abort();
    TxDocument back;
    MemoryStream again(out.GetData(), out.GetEndOfData());
    if (ImportLotus(again, back, CHARSET_IBMPC, CHARSET_SYSTEM) != 0) abort();
    return 0;
}
