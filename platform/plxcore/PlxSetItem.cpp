/*
 * Wraps one owned item set as an item and passes comparison, storing and hashing on to the set.
 * Clone goes through the copying constructor, which decides whether the set stays in its pool or
 * is cloned into another.
 */
#include "plxcore/PlxSetItem.h"

#include <functional>

#include "plxcore/PlxItemPool.h"
#include "rtools/ObStream.h"

PLX_IMPL_TYPEINFO(PlxSetItem, PlxPoolItem)

PlxSetItem::PlxSetItem(uint16_t nWhich, PlxItemSet* pSet) : PlxPoolItem(nWhich), pSet_(pSet) {}

PlxSetItem::PlxSetItem(uint16_t nWhich, const PlxItemSet& rSet) : PlxPoolItem(nWhich), pSet_(new PlxItemSet(rSet)) {}

PlxSetItem::PlxSetItem(const PlxSetItem& rItem, PlxItemPool* pPool) : PlxPoolItem(rItem) {
    if (pPool && pPool != rItem.pSet_->GetPool())
        pSet_.reset(rItem.pSet_->Clone(true, pPool));
    else
        pSet_.reset(new PlxItemSet(*rItem.pSet_));
}

PlxSetItem::~PlxSetItem() = default;

bool PlxSetItem::operator==(const PlxPoolItem& rItem) const {
    return Type() == rItem.Type() && *pSet_ == *static_cast<const PlxSetItem&>(rItem).pSet_;
}

PlxPoolItem* PlxSetItem::Create(ObStream& rStream, uint16_t) const {
    // This item serves as the template: its own set supplies the pool and the ranges. The
    // unique_ptr frees the new set when Load fails.
    auto pSet = std::make_unique<PlxItemSet>(*pSet_->GetPool(), pSet_->GetRanges());
    if (!pSet->Load(rStream, false)) return nullptr;
    return new PlxSetItem(Which(), pSet.release());
}

ObStream& PlxSetItem::Store(ObStream& rStream) const {
    pSet_->Store(rStream, false);
    return rStream;
}

PlxPoolItem* PlxSetItem::Clone(PlxItemPool* pPool) const { return new PlxSetItem(*this, pPool); }

size_t PlxSetItem::HashCode() const { return PlxHashCombine(std::hash<const void*>()(Type()), pSet_->HashCode()); }
