// Filter criteria run against a small table: the first byte holds the
// options (regular expressions, case, duplicates, copy elsewhere), then up to
// eight criteria separated by 0 bytes, each starting with a byte that picks
// the field, the connector and whether it compares as text. The table A1:D9
// (a header, numbers, texts, empty cells, a formula) is filtered in place or
// copied; the count of matching rows must fit the block and the table stays
// readable.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/TxDocument.h"
#include "core/TxParams.h"
#include "formula/TxFormulaEngine.h"
#include "rtools/String.h"

namespace {

void Fill(TxDocument& doc) {
    doc.MakeTable(0);
    const char* const head[4] = {"Name", "Menge", "Preis", "Datum"};
    for (uint16_t c = 0; c < 4; ++c) doc.SetString(c, 0, 0, String(head[c]));
    const char* const names[8] = {"Apfel", "Birne", "apfel", "", "Ähre", "10", "Birne", "x*y"};
    for (uint16_t r = 1; r <= 8; ++r) {
        doc.SetString(0, r, 0, String(names[r - 1]));
        doc.SetValue(1, r, 0, double(r % 3) * 2.5 - 1);
        if (r != 4) doc.SetValue(2, r, 0, r * 100.0);
        doc.SetString(3, r, 0, r == 6 ? String("=B7*2") : String("01.02.2024"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1024) return 0;
    TxInstallFormulaEngine();
    TxDocument doc;
    Fill(doc);
    TxQueryParams params;
    params.nCol1 = 0;
    params.nRow1 = 0;
    params.nCol2 = 3;
    params.nRow2 = 8;
    params.bHasHeader = true;
    params.bRegExp = data[0] & 1;
    params.bCaseSens = data[0] & 2;
    params.bDuplicate = !(data[0] & 4);
    params.bInplace = !(data[0] & 8);
    params.nDestTab = 0;
    params.nDestCol = 6;
    params.nDestRow = uint16_t(data[0] & 0x10 ? 8185 : 2);
    size_t pos = 1;
    for (uint16_t n = 0; n < 8 && pos < size; ++n) {
        const uint8_t head = data[pos++];
        const void* zero = pos < size ? std::memchr(data + pos, 0, size - pos) : nullptr;
        const size_t end = zero ? size_t(static_cast<const uint8_t*>(zero) - data) : size;
        params.SetEntryText(String(reinterpret_cast<const char*>(data + pos), static_cast<uint16_t>(end - pos)), n);
        TxQueryEntry& entry = params.aEntry[n];
        entry.nField = head % 5;  // 4: outside the block
        entry.nConnect = head & 0x10 ? TX_QUERY_OR : TX_QUERY_AND;
        entry.bQueryByString = head & 0x20;
        entry.fVal = double(int8_t(head)) / 4;
        pos = end + 1;
    }
    const uint16_t count = doc.Query(0, params, false);
    if (count > 8) abort();
    doc.CalcAll();
    String text;
    for (uint16_t r = 0; r < 12; ++r)
        for (uint16_t c = 0; c < 10; ++c) doc.GetString(c, r, 0, text);
    return 0;
}
