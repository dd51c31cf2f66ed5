// The item pool of a document: every cell and page attribute under the
// which-ids 100..143 (100..122 cell attributes, 123 the cell pattern,
// 124..143 page-style attributes), with one default item per which-id.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/TxAttrItems.h"
#include "plxcore/PlxItemPool.h"

class TxCellPattern;
class TxStyleSheet;

class TxDocumentPool : public PlxItemPool {
public:
    static constexpr uint16_t DEFAULT_COUNT = ATTR_END - ATTR_START + 1;  // 44

    // Takes ownership of the secondary pool (null: none; a document's pool
    // has none).
    explicit TxDocumentPool(PlxItemPool* secondary = nullptr);
    TxDocumentPool(const TxDocumentPool&) = delete;
    TxDocumentPool& operator=(const TxDocumentPool&) = delete;
    ~TxDocumentPool() override;

    // A plain framework pool as a copy of this one, defaults included.
    PlxItemPool* Clone() const override;

    // The default pattern: an empty set over 100..122 naming the standard cell
    // style (family 2).
    const TxCellPattern& GetDefaultPattern() const;

    // Every pooled pattern that links the style gets its name instead
    // (TxCellPattern::StyleSheetRemoved); run before the style is erased.
    void StyleSheetRemoved(const TxStyleSheet* sheet);

    // The slot of each which-id 100..143 (0: none).
    static const PlxItemInfo* GetItemInfos();

private:
    std::array<std::unique_ptr<PlxPoolItem>, DEFAULT_COUNT> defaults_;
};

// Every pooled pattern of a pool that links the style gets its name instead.
void ReleaseStyleFromPatterns(PlxItemPool& pool, const TxStyleSheet* sheet);
