// Loads a table outline from arbitrary bytes. A load that succeeds must leave
// a consistent outline that stores back to a stream that loads again to the
// same bytes; a failed load must leave the outline empty.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/TxOutline.h"
#include "rtools/ObStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFF) return 0;
    MemoryStream in(data, static_cast<uint32_t>(size));
    TxOutlineTable outline;
    if (!outline.Load(in)) {
        if (outline.GetColArray().GetDepth() != 0 || outline.GetRowArray().GetDepth() != 0) abort();
        return 0;
    }
    MemoryStream first;
    if (!outline.Store(first)) abort();
    TxOutlineTable again;
    MemoryStream reread(first.GetData(), first.GetEndOfData());
    if (!again.Load(reread)) abort();
    MemoryStream second;
    again.Store(second);
    if (first.GetEndOfData() != second.GetEndOfData() ||
        memcmp(first.GetData(), second.GetData(), first.GetEndOfData()) != 0)
        abort();
    // The operations of a loaded outline stay within its bounds.
    bool depthChanged;
    outline.GetRowArray().Insert(0, 8191, depthChanged);
    outline.InsertRow(0, 100);
    outline.DeleteRow(8000, 500);
    outline.GetColArray().Remove(0, 255, depthChanged);
    return 0;
}
