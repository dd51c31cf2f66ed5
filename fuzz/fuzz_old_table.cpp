// Imports arbitrary bytes as a file of the older table format. The input
// gets the format's header prepended when it lacks the magic, so that the
// fuzzer starts past it.
#include <cstdint>
#include <cstring>
#include <string>

#include "core/TxDocument.h"
#include "filters/oldformat/TxOldTableImport.h"
#include "rtools/ObStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (size < 14 || std::memcmp(data, "Quarne-Tabelle", 14) != 0) {
        std::string head(64 + 960 + 64 + 19 + 1 + 6 + 4 * 64, '\0');
        std::memcpy(head.data(), "Quarne-Tabelle\x0A\x0D", 16);
        head[30] = 101;
        bytes = head + bytes;
    }
    TxDocument doc;
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    ImportOldTable(in, doc, CHARSET_ANSI, CHARSET_SYSTEM);
    return 0;
}
