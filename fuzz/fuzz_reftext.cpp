// Parses arbitrary text as cell references, areas and table ranges against a
// small document. Whatever parses must be inside the table, and an absolute
// text made from a parsed area must parse back to the same area.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/TxAddress.h"
#include "tests/support/TxTestTables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1000) return 0;
    const String text(reinterpret_cast<const char*>(data), static_cast<uint16_t>(size));
    const TxTestTables doc;
    TxRefAddress ref;
    if (ParseCellRefText(&doc, text, 1, ref) && !ref.IsValid()) abort();
    TxArea area;
    if (ParseRangeText(text, area, &doc, 1)) {
        if (!ValidColRow(area.nCol1, area.nRow1) || !ValidColRow(area.nCol2, area.nRow2) || area.nTab > 2) abort();
        String made;
        FormatAreaText(area, made, &doc, false);
        TxArea back;
        if (!ParseRangeText(made, back, &doc, 0) || !(back == area)) abort();
    }
    std::vector<TxArea> areas;
    if (ParseTabRangeText(text, &doc, &areas) && (areas.empty() || areas.size() > 3)) abort();
    return 0;
}
