// Loads a document's pool stream (item pool, then style sheets) from
// arbitrary bytes, links the patterns to their styles as a document load
// does, stores both again, and tears everything down. A damaged stream must
// fail cleanly; whatever loads must store and die without touching freed
// items.
#include <cstdint>
#include <cstdlib>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocumentPool.h"
#include "core/TxStyleSheet.h"
#include "rtools/ObStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000) return 0;
    MemoryStream in(data, static_cast<uint32_t>(size));
    TxDocumentPool pool;
    TxStyleSheetPool styles(pool, nullptr);
    if (!pool.Load(in, 1)) {
        if (in.GetError() == ERRCODE_NONE) abort();
        return 0;
    }
    if (!styles.Load(in)) return 0;
    for (uint16_t i = 0; i < pool.GetItemCount(ATTR_PATTERN); ++i)
        if (auto* p = dynamic_cast<const TxCellPattern*>(pool.GetItem(ATTR_PATTERN, i)))
            const_cast<TxCellPattern*>(p)->UpdateStyleSheetFromName(styles);
    MemoryStream out;
    pool.Store(out);
    styles.Store(out);
    return 0;
}
