// Reads an autoformat file from arbitrary bytes, and a document's chart list.
// A file that is not taken must leave only the built-in entry; one that is
// taken must store back to bytes that read again to the same bytes. A chart
// list that loads holds only areas inside the bounds and in order.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/TxAddress.h"
#include "core/TxDocument.h"
#include "data/TxAutoFormat.h"
#include "data/TxChartRange.h"
#include "rtools/ObStream.h"

namespace {

bool SameBytes(MemoryStream& a, MemoryStream& b) {
    return a.GetEndOfData() == b.GetEndOfData() &&
           (a.GetEndOfData() == 0 || memcmp(a.GetData(), b.GetData(), a.GetEndOfData()) == 0);
}

void CheckAutoFormat(const uint8_t* data, size_t size) {
    MemoryStream in(data, static_cast<uint32_t>(size));
    TxAutoFormat list(4, 4, false, String("/nonexistent/fuzz.afv"));
    if (list.LoadFrom(in) != TXAF_LOAD_OK) {
        if (list.GetCount() != 1) abort();
        return;
    }
    MemoryStream first;
    if (!list.StoreTo(first)) abort();
    TxAutoFormat again(4, 4, false, String("/nonexistent/fuzz.afv"));
    MemoryStream reread(first.GetData(), first.GetEndOfData());
    if (again.LoadFrom(reread) != TXAF_LOAD_OK || again.GetCount() != list.GetCount()) abort();
    MemoryStream second;
    again.StoreTo(second);
    if (!SameBytes(first, second)) abort();
}

void CheckChartList(const uint8_t* data, size_t size) {
    static TxDocument* doc = [] {
        auto* d = new TxDocument;
        d->MakeTable(0);
        return d;
    }();
    MemoryStream in(data, static_cast<uint32_t>(size));
    TxChartList list;
    if (!list.Load(*doc, in)) {
        if (list.GetCount() != 0) abort();
        return;
    }
    for (uint16_t i = 0; i < list.GetCount(); ++i) {
        const TxChartRange* range = list.GetRange(i);
        uint16_t c1, r1, c2, r2;
        range->GetArea(c1, r1, c2, r2);
        if (c1 > c2 || r1 > r2 || !ValidColRow(c2, r2) || range->GetTab() > TX_MAXTAB ||
            range->GetColumnCount() != c2 - c1 + 1)
            abort();
    }
    MemoryStream out;
    if (!list.Store(out)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    CheckAutoFormat(data, size);
    CheckChartList(data, size);
    return 0;
}
