// Loads a document's pivot list from arbitrary bytes. A failed load leaves
// the list empty; a loaded list stores to bytes that load again and store the
// same, and every pivot of it collects and writes its output over a small
// source table within the table's bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/TxDocument.h"
#include "data/TxPivot.h"
#include "rtools/ObStream.h"

namespace {

TxDocument& Document() {
    static TxDocument* doc = [] {
        auto* d = new TxDocument();
        d->MakeTable(0);
        d->MakeTable(1);
        const char* texts[] = {"Region", "Nord",
                               "S\xFC"
                               "d",
                               "", "Nord"};
        for (uint16_t r = 0; r < 5; ++r) {
            d->SetString(0, r, 0, String(texts[r]));
            d->SetValue(1, r, 0, r * 1.5);
            d->SetValue(2, r, 0, 2024 + r % 2);
        }
        return d;
    }();
    return *doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF) return 0;
    TxDocument& doc = Document();
    MemoryStream in(data, static_cast<uint32_t>(size));
    TxPivotList list(&doc);
    if (!list.Load(doc, in)) {
        if (list.GetCount() != 0) abort();
        return 0;
    }
    MemoryStream first;
    if (!list.Store(first)) abort();
    TxPivotList again(&doc);
    MemoryStream reread(first.GetData(), first.GetEndOfData());
    if (!again.Load(doc, reread)) abort();
    MemoryStream second;
    again.Store(second);
    if (first.GetEndOfData() != second.GetEndOfData() ||
        memcmp(first.GetData(), second.GetData(), first.GetEndOfData()) != 0)
        abort();
    for (uint16_t i = 0; i < list.GetCount() && i < 4; ++i) {
        TxPivot* pivot = list.GetPivot(i);
        if (pivot->CollectData()) {
            uint16_t c1, r1, c2, r2, t;
            pivot->GetDestArea(c1, r1, c2, r2, t);
            if (c2 > 254 || r2 > 8190 || c1 > c2 || r1 > r2) abort();
            pivot->WriteOutput();
            doc.DeleteAreaTab(c1, r1, c2, r2, t, 0x3F);
        }
        pivot->ReleaseData();
    }
    return 0;
}
