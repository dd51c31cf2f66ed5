// Applies one item, or the items of one set, to many pooled set items (cell
// patterns) at once, remembering each result so that a pattern met again
// costs a lookup.
//
// ApplyTo answers the pooled result with one reference for the caller (give
// it back with PlxItemPool::Remove); when the change makes no difference the
// result is the pattern itself (again with one more reference). The cache
// holds references of its own to the patterns it remembers and gives them
// back when it dies.
#pragma once

#include <memory>
#include <vector>

class PlxItemPool;
class PlxItemSet;
class PlxPoolItem;
class PlxSetItem;

class PlxItemPoolCache {
public:
    // The item is copied; it is put into the results' sets.
    PlxItemPoolCache(PlxItemPool* pPool, const PlxPoolItem* pPutItem);
    // The set's own items are put into the results' sets.
    PlxItemPoolCache(PlxItemPool* pPool, const PlxItemSet* pPutSet);
    PlxItemPoolCache(const PlxItemPoolCache&) = delete;
    PlxItemPoolCache& operator=(const PlxItemPoolCache&) = delete;
    ~PlxItemPoolCache();

    // rOrigItem must be a set item pooled in the cache's pool.
    const PlxSetItem& ApplyTo(const PlxSetItem& rOrigItem);

private:
    struct Entry {
        const PlxSetItem* pOrig;
        const PlxSetItem* pResult;
    };
    PlxItemPool* pPool_;
    std::unique_ptr<PlxPoolItem> pItem_;
    std::unique_ptr<PlxItemSet> pSet_;
    std::vector<Entry> aCache_;
};
