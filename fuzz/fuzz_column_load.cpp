// Loads arbitrary bytes as a column record, a table record or a document's
// content stream. The first byte picks what: 0 a column; 1 a table; 2 a table
// whose fields up to the columns are those of a fresh table, so that the
// bytes reach the columns; 3 a document's content stream after its id; 4 a
// column of a document whose pool was loaded with patterns 0..5 (so that
// pooled runs and their stored counts are reached).
// A load that fails must leave an empty column (table); one that succeeds
// must store back to bytes that load again and store the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxTable.h"
#include "rtools/ObStream.h"
#include "tests/support/TxTestDocument.h"

namespace {

std::vector<uint8_t> Bytes(MemoryStream& stream) {
    const uint8_t* p = stream.GetData();
    return p ? std::vector<uint8_t>(p, p + stream.GetEndOfData()) : std::vector<uint8_t>();
}

template <class T>
std::vector<uint8_t> Stored(const T& object) {
    MemoryStream out;
    if (!object.Store(out)) abort();
    return Bytes(out);
}

// Stores what was loaded, loads that into a second object and compares.
template <class T>
void CheckRoundTrip(const T& loaded, T& again) {
    const std::vector<uint8_t> first = Stored(loaded);
    MemoryStream in(first.data(), static_cast<uint32_t>(first.size()));
    if (!again.Load(in)) abort();
    if (Stored(again) != first) abort();
}

// The pool stream of a document whose column A has six patterns (number
// formats 1..5 and a protection), some used by several runs.
std::vector<uint8_t> FilledPool() {
    TxDocument doc;
    doc.MakeTable(0);
    for (uint16_t i = 0; i < 12; ++i) {
        TxCellPattern pattern(doc.GetPool());
        pattern.GetItemSet().Put(TxNumberFormatItem(1 + i % 5));
        doc.ApplyPatternArea(0, uint16_t(i * 3), 0, uint16_t(i * 3 + 1), 0, pattern);
    }
    TxCellPattern locked(doc.GetPool());
    locked.GetItemSet().Put(TxProtectionItem(false, true, false, false));
    doc.ApplyPatternArea(0, 100, 0, 8191, 0, locked);
    MemoryStream out;
    if (!doc.SavePool(out)) abort();
    return Bytes(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 0x100000) return 0;
    const uint8_t mode = data[0] % 5;
    ++data, --size;
    if (mode == 4) {
        static const std::vector<uint8_t> pool = FilledPool();
        TxDocument doc;
        doc.MakeTable(0);
        MemoryStream poolIn(pool.data(), static_cast<uint32_t>(pool.size()));
        if (!doc.LoadPool(poolIn)) abort();
        TxColumn column;
        column.Init(0, 0, &doc);
        MemoryStream in(data, static_cast<uint32_t>(size));
        if (!column.Load(in)) {
            if (in.GetError() == ERRCODE_NONE || !column.IsEmpty() || !column.IsAttrDefault()) abort();
            return 0;
        }
        // The stored form read again by a second document with the same
        // pool: the loaded counts cover one set of holders.
        TxDocument second;
        second.MakeTable(0);
        MemoryStream poolAgain(pool.data(), static_cast<uint32_t>(pool.size()));
        if (!second.LoadPool(poolAgain)) abort();
        TxColumn again;
        again.Init(0, 0, &second);
        const std::vector<uint8_t> first = Stored(column);
        MemoryStream reread(first.data(), static_cast<uint32_t>(first.size()));
        if (!again.Load(reread) || Stored(again) != first) abort();
        return 0;
    }
    if (mode == 3) {
        std::vector<uint8_t> input = {42, 0, 0, 0};
        input.insert(input.end(), data, data + size);
        TxDocument doc;
        MemoryStream in(input.data(), static_cast<uint32_t>(input.size()));
        if (!doc.Load(in)) {
            if (in.GetError() == ERRCODE_NONE || doc.GetTableCount() != 0) abort();
            doc.MakeTable(0);
            doc.SetValue(0, 0, 0, 1.0);
            return 0;
        }
        MemoryStream first;
        if (!doc.Save(first)) abort();
        TxDocument again;
        MemoryStream reread(first.GetData(), first.GetEndOfData());
        if (!again.Load(reread)) abort();
        return 0;
    }
    TxTestDocument doc;
    if (mode == 0) {
        TxColumn column, again;
        column.Init(0, 0, &doc);
        again.Init(0, 0, &doc);
        MemoryStream in(data, static_cast<uint32_t>(size));
        if (!column.Load(in)) {
            if (in.GetError() == ERRCODE_NONE || !column.IsEmpty() || !column.IsAttrDefault()) abort();
            return 0;
        }
        CheckRoundTrip(column, again);
        return 0;
    }
    auto table = std::make_unique<TxTable>(&doc, 0, String("Tabelle1"));
    auto again = std::make_unique<TxTable>(&doc, 0, String("Tabelle1"));
    std::vector<uint8_t> input;
    if (mode == 2) {
        // A fresh table's record up to its columns.
        input = Stored(*again);
        input.resize(7 + 3 * 256 + 3 * 8192);
    }
    input.insert(input.end(), data, data + size);
    MemoryStream in(input.data(), static_cast<uint32_t>(input.size()));
    if (!table->Load(in)) {
        if (in.GetError() == ERRCODE_NONE || table->GetCellCount() != 0 || table->GetOutlineTable()) abort();
        return 0;
    }
    CheckRoundTrip(*table, *again);
    return 0;
}
