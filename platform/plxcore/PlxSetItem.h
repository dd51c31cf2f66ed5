// A pool item that owns one item set (the base of the cell pattern and of the
// header and footer attribute items).
//
// Equal: same type and equal sets (PlxItemSet::operator==, the parent
// included). Hash: the set's. Stream form (version 0): the set in its stored
// form with pooled items by index (PlxItemSet::Store, bDirect false); Create
// builds a set over the same ranges in the same pool and loads it without
// taking references (see PlxItemSet.h), which is what a pool load needs.
#pragma once

#include <memory>

#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxPoolItem.h"

class PlxSetItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    // Takes ownership of pSet.
    PlxSetItem(uint16_t nWhich, PlxItemSet* pSet);
    // Holds a copy of rSet.
    PlxSetItem(uint16_t nWhich, const PlxItemSet& rSet);
    // Copies the set; into pPool when given and different from the set's own
    // pool (items put there, no parent), else a plain copy.
    PlxSetItem(const PlxSetItem& rItem, PlxItemPool* pPool = nullptr);
    ~PlxSetItem() override;

    PlxItemSet& GetItemSet() { return *pSet_; }
    const PlxItemSet& GetItemSet() const { return *pSet_; }

    bool operator==(const PlxPoolItem& rItem) const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    std::unique_ptr<PlxItemSet> pSet_;
};
