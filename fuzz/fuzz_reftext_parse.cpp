// The reference texts of the dialogs: ParseRefText, ParseRefRangeText and
// GetFirstRefText on arbitrary text against a document of three tables. A
// parsed reference or area must be inside the tables, and the text it gives
// back must parse again to the same place.
#include <cstdint>
#include <cstdlib>

#include "core/TxAddress.h"
#include "core/TxDocument.h"
#include "rtools/String.h"

namespace {

bool Inside(const TxRefAddress& r, uint16_t tables) {
    return r.IsValid() && r.GetCol() <= TX_MAXCOL && r.GetRow() <= TX_MAXROW && r.GetTab() < tables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 512) return 0;
    static TxDocument* doc = [] {
        auto* d = new TxDocument;
        d->MakeTable(0);
        d->MakeTable(1);
        d->MakeTable(2);
        return d;
    }();
    const uint16_t defTab = data[0] % 3;
    const String text(reinterpret_cast<const char*>(data + 1), static_cast<uint16_t>(size - 1));
    const uint16_t tables = doc->GetTableCount();

    String made;
    TxRefAddress ref;
    if (ParseRefText(text, doc, defTab, &made, &ref)) {
        if (!Inside(ref, tables)) abort();
        TxRefAddress back;
        if (!ParseRefText(made, doc, 0, nullptr, &back) || back.GetCol() != ref.GetCol() ||
            back.GetRow() != ref.GetRow() || back.GetTab() != ref.GetTab())
            abort();
    }
    TxRefAddress start, end;
    made = String();
    if (ParseRefRangeText(text, doc, defTab, &made, &start, &end)) {
        if (!Inside(start, tables) || !Inside(end, tables)) abort();
        TxRefAddress s2, e2;
        if (!ParseRefRangeText(made, doc, defTab, nullptr, &s2, &e2) || s2.GetCol() != start.GetCol() ||
            s2.GetRow() != start.GetRow() || e2.GetCol() != end.GetCol() || e2.GetRow() != end.GetRow())
            abort();
    }
    const String first = GetFirstRefText(text);
    if (first.Len() > text.Len()) abort();
    return 0;
}
