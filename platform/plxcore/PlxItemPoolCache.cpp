/*
 * Finds a pattern by its address in a linear list and, when it is new, edits a clone and pools
 * that. The references kept on both items of an entry stop a remembered address from being reused,
 * and the pool must outlive the cache.
 */
#include "plxcore/PlxItemPoolCache.h"

#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"

PlxItemPoolCache::PlxItemPoolCache(PlxItemPool* pPool, const PlxPoolItem* pPutItem)
    : pPool_(pPool), pItem_(pPutItem ? pPutItem->Clone() : nullptr) {}

PlxItemPoolCache::PlxItemPoolCache(PlxItemPool* pPool, const PlxItemSet* pPutSet)
    : pPool_(pPool), pSet_(pPutSet ? pPutSet->Clone(true, pPool) : nullptr) {}

PlxItemPoolCache::~PlxItemPoolCache() {
    for (const Entry& rEntry : aCache_) {
        pPool_->Remove(*rEntry.pOrig);
        pPool_->Remove(*rEntry.pResult);
    }
}

const PlxSetItem& PlxItemPoolCache::ApplyTo(const PlxSetItem& rOrigItem) {
    for (const Entry& rEntry : aCache_) {
        if (rEntry.pOrig == &rOrigItem) {
            pPool_->AddRef(*rEntry.pResult);
            return *rEntry.pResult;
        }
    }
    std::unique_ptr<PlxSetItem> pNew(static_cast<PlxSetItem*>(rOrigItem.Clone()));
    if (pItem_)
        pNew->GetItemSet().Put(*pItem_);
    else if (pSet_)
        pNew->GetItemSet().Put(*pSet_);

    // The cache keeps one reference to the original and one to the result.
    const PlxSetItem* pResult = &rOrigItem;
    // An unchanged pattern gains three references here: one as result, one as original, one for
    // the caller; the destructor gives back the first two. A changed one gains one on the original
    // and two on the result.
    if (static_cast<const PlxSetItem&>(*pNew) == static_cast<const PlxPoolItem&>(rOrigItem))
        pPool_->Put(rOrigItem);
    else
        pResult = static_cast<const PlxSetItem*>(&pPool_->Put(*pNew));
    pPool_->Put(rOrigItem);
    aCache_.push_back(Entry{&rOrigItem, pResult});
    pPool_->Put(*pResult);  // the caller's reference
    return *pResult;
}
