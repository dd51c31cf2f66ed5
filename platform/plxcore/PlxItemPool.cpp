/*
 * Shares equal items: Put hands out one counted object for items that compare equal under a
 * which-id, and Remove frees it when the count reaches zero. A pool has one slot table per
 * which-id of its range and passes other ids down a chain of secondary pools. An item keeps its
 * slot index while it lives, so a stored reference can be just which-id and index. Store writes
 * the slots with their counts; Load reads the raw records first and then makes the items with
 * Create of the defaults, which must therefore be installed before loading.
 */
#include "plxcore/PlxItemPool.h"

#include <algorithm>
#include <memory>

#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxPoolItem.h"
#include "plxcore/PlxSetItem.h"
#include "rtools/ObStream.h"

namespace {

constexpr uint32_t POOL_MAGIC = 0x50584C50;  // "PLXP"
constexpr uint32_t POOL_END = 0x45584C50;    // "PLXE"
// LoadRecord accepts exactly this version, so raising it makes records stored earlier unreadable
// unless the check there changes too.
constexpr uint16_t POOL_RECORD_VERSION = 1;
// Indexes 0xFFFE and 0xFFFF are PLX_INDEX_DEFAULT and PLX_INDEX_NONE.
constexpr size_t MAX_SLOTS = 0xFFFE;
// Set items that refer to set items that refer to ...: deeper than this a
// loaded record counts as damaged.
constexpr uint32_t MAX_CREATE_DEPTH = 64;
// Secondary pools within secondary pools.
constexpr uint32_t MAX_POOL_DEPTH = 8;

// Stands in for a missing default so that GetDefaultItem can return a reference in every case. It
// has which-id 0, and one object serves all pools.
const PlxVoidItem& NoItem() {
    static const PlxVoidItem aNoItem(0);
    return aNoItem;
}

// Gives 0 instead of wrapping around when the position is at or past the end: size 10 at position
// 4 gives 6, at position 12 gives 0.
uint32_t Remaining(const ObStream& rStream) {
    const uint32_t nSize = rStream.GetStreamSize();
    const uint32_t nPos = rStream.Tell();
    return nPos < nSize ? nSize - nPos : 0;
}

}  // namespace

// The raw records of one load, read before any item is made, so that set
// items can refer to items of any which-id.
struct PlxItemPool::LoadState {
    // A record goes from PENDING to CREATING to DONE. FREE stays on indexes stored with count 0,
    // and meeting CREATING again means that an item refers to itself through others.
    enum : uint8_t { FREE = 0, PENDING = 1, CREATING = 2, DONE = 3 };
    struct Raw {
        uint16_t nRefCount = 0;
        uint8_t nStatus = FREE;
        std::vector<uint8_t> aData;
    };
    std::vector<std::vector<Raw>> aRaw;  // per which-id, index = which - first
    // Item version of each block, by the same index as aRaw; handed to Create.
    std::vector<uint16_t> aVersions;
    // Number of Create calls nested at the moment; LoadCreate limits it by MAX_CREATE_DEPTH.
    uint32_t nDepth = 0;
};

// The bounds may come in either order and both belong to the range: 100 and 103, or 103 and 100,
// give four tables. pItemInfos is kept as a pointer, so the array must outlive the pool and its
// clones, with one entry per which-id.
PlxItemPool::PlxItemPool(const String& rName, uint16_t nWhichFirst, uint16_t nWhichLast, const PlxItemInfo* pItemInfos)
    : aName_(rName), nFirst_(std::min(nWhichFirst, nWhichLast)), nLast_(std::max(nWhichFirst, nWhichLast)),
      pItemInfos_(pItemInfos) {
    aTables_.resize(size_t(nLast_) - nFirst_ + 1);
}

// Copies the setup but not the pooled items: the tables start empty, while the defaults and the
// whole secondary chain are cloned and owned by the new pool.
PlxItemPool::PlxItemPool(const PlxItemPool& rPool)
    : aName_(rPool.aName_), nFirst_(rPool.nFirst_), nLast_(rPool.nLast_), pItemInfos_(rPool.pItemInfos_) {
    aTables_.resize(size_t(nLast_) - nFirst_ + 1);
    if (rPool.pSecondary_) {
        SetSecondaryPool(rPool.pSecondary_->Clone());
        // Has to follow SetSecondaryPool, which resets the flag to false.
        bOwnSecondary_ = true;
    }
    if (!rPool.aDefaults_.empty()) {
        aDefaults_.resize(rPool.aDefaults_.size(), nullptr);
        for (size_t i = 0; i < aDefaults_.size(); ++i) {
            if (!rPool.aDefaults_[i]) continue;
            PlxPoolItem* pDefault = rPool.aDefaults_[i]->Clone(this);
            pDefault->nKind_ = PlxPoolItem::KIND_DEFAULT;
            aDefaults_[i] = pDefault;
        }
        bOwnDefaults_ = true;
    }
}

// Defaults that the pool does not own are left as they are, still marked as defaults; their owner
// frees them. The links to secondary and master are cut on both sides so that neither pool keeps a
// pointer to a destroyed one.
PlxItemPool::~PlxItemPool() {
    if (bOwnDefaults_) ReleaseDefaults();
    Delete();
    if (pSecondary_) {
        pSecondary_->pMaster_ = nullptr;
        if (bOwnSecondary_) delete pSecondary_;
        pSecondary_ = nullptr;
    }
    if (pMaster_ && pMaster_->pSecondary_ == this) pMaster_->pSecondary_ = nullptr;
}

PlxItemPool* PlxItemPool::Clone() const { return new PlxItemPool(*this); }

bool PlxItemPool::IsServed(uint16_t nWhich) const { return ServingPool(nWhich) != nullptr; }

// The first pool in the chain whose range holds the id wins, so an overlapping range further down
// is hidden.
PlxItemPool* PlxItemPool::ServingPool(uint16_t nWhich) {
    for (PlxItemPool* p = this; p; p = p->pSecondary_)
        if (p->IsInRange(nWhich)) return p;
    return nullptr;
}

const PlxItemPool* PlxItemPool::ServingPool(uint16_t nWhich) const {
    for (const PlxItemPool* p = this; p; p = p->pSecondary_)
        if (p->IsInRange(nWhich)) return p;
    return nullptr;
}

// Reads one pointer per which-id of the range, so the array must be that long; null entries are
// allowed. The pointers are copied but the items stay the caller's, hence bOwnDefaults_ is false.
void PlxItemPool::SetDefaults(PlxPoolItem** ppDefaults) {
    if (!aDefaults_.empty() || !ppDefaults) return;  // installed once
    aDefaults_.assign(ppDefaults, ppDefaults + aTables_.size());
    for (PlxPoolItem* p : aDefaults_)
        if (p) p->nKind_ = PlxPoolItem::KIND_DEFAULT;
    bOwnDefaults_ = false;
}

// Unowned defaults are only unmarked, so that their owner can delete them afterwards; owned ones
// are deleted here.
void PlxItemPool::ReleaseDefaults() {
    for (PlxPoolItem* p : aDefaults_) {
        if (!p) continue;
        p->nKind_ = PlxPoolItem::KIND_FREE;
        if (bOwnDefaults_) {
            p->nRefCount_ = 0;
            delete p;
        }
    }
    aDefaults_.clear();
    bOwnDefaults_ = false;
}

const PlxPoolItem* PlxItemPool::GetDefaultItemPtr(uint16_t nWhich) const {
    const PlxItemPool* pPool = ServingPool(nWhich);
    if (!pPool || pPool->aDefaults_.empty()) return nullptr;
    return pPool->aDefaults_[nWhich - pPool->nFirst_];
}

const PlxPoolItem& PlxItemPool::GetDefaultItem(uint16_t nWhich) const {
    const PlxPoolItem* pDefault = GetDefaultItemPtr(nWhich);
    return pDefault ? *pDefault : NoItem();
}

bool PlxItemPool::IsDefaultItem(const PlxPoolItem* pItem) const { return pItem && pItem->IsDefaultItem(); }

// Makes a copy that no table knows. It lives by its count alone, starting at the caller's one
// reference, and Remove deletes it at zero.
const PlxPoolItem& PlxItemPool::PutLoose(const PlxPoolItem& rItem, uint16_t nWhich) {
    PlxPoolItem* pNew = rItem.Clone(this);
    pNew->SetWhich(nWhich);
    pNew->nKind_ = PlxPoolItem::KIND_LOOSE;
    pNew->nRefCount_ = 1;
    return *pNew;
}

// The caller keeps rItem and gets one reference to the result, to be given back with Remove. A
// default comes back uncounted. Which-id 0 means the item's own.
const PlxPoolItem& PlxItemPool::Put(const PlxPoolItem& rItem, uint16_t nWhich) {
    if (nWhich == 0) nWhich = rItem.Which();
    if (!IsInRange(nWhich)) {
        // Ids above PLX_WHICH_MAX are slot ids and are not looked up in the secondary pools; they
        // end as loose copies.
        if (nWhich <= PLX_WHICH_MAX && pSecondary_ && pSecondary_->IsServed(nWhich))
            return pSecondary_->Put(rItem, nWhich);
        return PutLoose(rItem, nWhich);
    }
    const size_t nPos = nWhich - nFirst_;
    // Compares addresses, not values: an item that merely equals the default is pooled like
    // others.
    if (!aDefaults_.empty() && aDefaults_[nPos] == &rItem) return rItem;
    WhichTable& rTable = aTables_[nPos];
    // The kind alone does not prove that the item belongs here: it may sit in another pool or
    // under another which-id. Only its own address in this table's slot allows the short way of
    // counting it up.
    if (rItem.nKind_ == PlxPoolItem::KIND_POOLED && rItem.nPoolIndex_ < rTable.aSlots.size() &&
        rTable.aSlots[rItem.nPoolIndex_].pItem == &rItem) {
        const_cast<PlxPoolItem&>(rItem).AddRef();
        return rItem;
    }
    // A counted copy handed out past the index space, put again: one more
    // reference to it, as for a pooled item (a second copy would leave the
    // caller's reference on an item nobody counts).
    if (rItem.nKind_ == PlxPoolItem::KIND_LOOSE && rItem.Which() == nWhich) {
        if (rItem.nRefCount_ != PLX_REFCOUNT_MAX) const_cast<PlxPoolItem&>(rItem).AddRef();
        return rItem;
    }

    // An item put under another which-id is compared as the item it becomes.
    std::unique_ptr<PlxPoolItem> pRewhiched;
    const PlxPoolItem* pProbe = &rItem;
    if (rItem.Which() != nWhich) {
        pRewhiched.reset(rItem.Clone(this));
        pRewhiched->SetWhich(nWhich);
        pProbe = pRewhiched.get();
    }
    // The hash just narrows the search; different items can share one, so operator== decides
    // below.
    const size_t nHash = pProbe->HashCode();
    auto aRange = rTable.aHash.equal_range(nHash);
    for (auto it = aRange.first; it != aRange.second; ++it) {
        PlxPoolItem* pPooled = rTable.aSlots[it->second].pItem;
        if (*pPooled == *pProbe) {
            pPooled->AddRef();
            return *pPooled;
        }
    }

    uint16_t nIndex;
    // Reuses freed indexes before growing the table, which keeps the 16-bit index space from
    // running out through repeated Put and Remove.
    if (!rTable.aFree.empty()) {
        nIndex = rTable.aFree.back();
        rTable.aFree.pop_back();
    } else if (rTable.aSlots.size() < MAX_SLOTS) {
        nIndex = static_cast<uint16_t>(rTable.aSlots.size());
        rTable.aSlots.emplace_back();
    } else {
        return PutLoose(*pProbe, nWhich);  // no index left: a counted copy outside the table
    }
    // A copy already made for the comparison is taken over instead of cloning a second time.
    PlxPoolItem* pNew = pRewhiched ? pRewhiched.release() : rItem.Clone(this);
    pNew->SetWhich(nWhich);
    pNew->nKind_ = PlxPoolItem::KIND_POOLED;
    pNew->nPoolIndex_ = nIndex;
    pNew->nRefCount_ = 1;
    // The hash is kept in the slot so that Remove finds the entry in aHash without computing it
    // again.
    rTable.aSlots[nIndex] = Slot{pNew, nHash};
    rTable.aHash.emplace(nHash, nIndex);
    return *pNew;
}

// Gives back one reference; the item may be gone afterwards, so the caller must not use rItem
// again. Defaults are not counted and are left alone.
void PlxItemPool::Remove(const PlxPoolItem& rItem) {
    // Comes before the first look at rItem: while Delete runs, item destructors may give back
    // items that are already freed.
    if (bDeleting_) return;
    PlxPoolItem& rMutable = const_cast<PlxPoolItem&>(rItem);
    switch (rItem.nKind_) {
    case PlxPoolItem::KIND_DEFAULT:
    case PlxPoolItem::KIND_FREE:
        return;
    case PlxPoolItem::KIND_LOOSE:
        if (rItem.nRefCount_ != PLX_REFCOUNT_MAX && rMutable.ReleaseRef() == 0) delete &rItem;
        return;
    default:
        break;
    }
    PlxItemPool* pPool = ServingPool(rItem.Which());
    if (!pPool || pPool->bDeleting_) return;
    WhichTable& rTable = pPool->aTables_[rItem.Which() - pPool->nFirst_];
    const uint16_t nIndex = rItem.nPoolIndex_;
    if (nIndex >= rTable.aSlots.size() || rTable.aSlots[nIndex].pItem != &rItem) return;  // not ours
    // A count at PLX_REFCOUNT_MAX is treated as stuck: the true number of holders is no longer
    // known, so the item stays until the pool is emptied.
    if (rItem.nRefCount_ == PLX_REFCOUNT_MAX) return;
    if (rMutable.ReleaseRef() != 0) return;
    auto aRange = rTable.aHash.equal_range(rTable.aSlots[nIndex].nHash);
    for (auto it = aRange.first; it != aRange.second; ++it) {
        // Several entries can share the hash; the index picks the one that belongs to this item.
        if (it->second == nIndex) {
            rTable.aHash.erase(it);
            break;
        }
    }
    // The tables forget the item before it is deleted, so a Remove call from its destructor meets
    // no slot that points at a dying object.
    rTable.aSlots[nIndex] = Slot{};
    rTable.aFree.push_back(nIndex);
    // The map is keyed by address, and a later item could be allocated at the same one and inherit
    // a stale number of claims.
    pPool->aUnclaimed_.erase(&rItem);
    rMutable.nKind_ = PlxPoolItem::KIND_FREE;
    delete &rItem;
}

void PlxItemPool::AddRef(const PlxPoolItem& rItem) {
    if (rItem.nKind_ == PlxPoolItem::KIND_DEFAULT) return;
    const_cast<PlxPoolItem&>(rItem).AddRef();
}

// The index is meaningful only together with the item's which-id. Loose and foreign items give
// PLX_INDEX_NONE, since no slot here leads back to them.
uint16_t PlxItemPool::GetIndex(const PlxPoolItem& rItem) const {
    if (rItem.nKind_ == PlxPoolItem::KIND_DEFAULT) return PLX_INDEX_DEFAULT;
    if (rItem.nKind_ != PlxPoolItem::KIND_POOLED) return PLX_INDEX_NONE;
    const PlxItemPool* pPool = ServingPool(rItem.Which());
    if (!pPool) return PLX_INDEX_NONE;
    const WhichTable& rTable = pPool->aTables_[rItem.Which() - pPool->nFirst_];
    if (rItem.nPoolIndex_ >= rTable.aSlots.size() || rTable.aSlots[rItem.nPoolIndex_].pItem != &rItem)
        return PLX_INDEX_NONE;
    return rItem.nPoolIndex_;
}

// Gives null for a free slot or an index past the table. PLX_INDEX_NONE falls under the latter, as
// a table has at most 0xFFFE slots. No reference is added.
const PlxPoolItem* PlxItemPool::GetItem(uint16_t nWhich, uint16_t nIndex) const {
    if (nIndex == PLX_INDEX_DEFAULT) return GetDefaultItemPtr(nWhich);
    const PlxItemPool* pPool = ServingPool(nWhich);
    if (!pPool) return nullptr;
    const WhichTable& rTable = pPool->aTables_[nWhich - pPool->nFirst_];
    return nIndex < rTable.aSlots.size() ? rTable.aSlots[nIndex].pItem : nullptr;
}

// Counts slots including free ones, so it is the upper bound for a loop over GetItem, whose result
// must be checked for null.
uint16_t PlxItemPool::GetItemCount(uint16_t nWhich) const {
    const PlxItemPool* pPool = ServingPool(nWhich);
    if (!pPool) return 0;
    return static_cast<uint16_t>(pPool->aTables_[nWhich - pPool->nFirst_].aSlots.size());
}

// Turns a stored which-id and index back into an item. The loaded count already contains the
// stored holders' references, so without bTakeRef each call claims one of them instead of adding
// one. With a stored count of 3, three calls succeed and the fourth gets null, which stops more
// holders from releasing the item than its count covers.
const PlxPoolItem* PlxItemPool::LoadSurrogate(uint16_t nWhich, uint16_t nIndex, bool bTakeRef) {
    PlxItemPool* pPool = ServingPool(nWhich);
    if (!pPool) return nullptr;
    // During a load the wanted item may not exist yet; it is made now, out of turn, and the main
    // loop in LoadRecord later skips it as DONE.
    if (pPool->pLoad_ && nIndex != PLX_INDEX_DEFAULT && !pPool->LoadCreate(*pPool->pLoad_, nWhich, nIndex, 0))
        return nullptr;
    const PlxPoolItem* pItem = pPool->GetItem(nWhich, nIndex);
    if (!pItem || pItem->nKind_ != PlxPoolItem::KIND_POOLED) return pItem;
    if (bTakeRef) {
        AddRef(*pItem);
        return pItem;
    }
    if (pItem->GetRefCount() == PLX_REFCOUNT_MAX) return pItem;
    // Items put since the load share their count as the holder says.
    auto it = pPool->aUnclaimed_.find(pItem);
    if (it == pPool->aUnclaimed_.end()) return pItem;
    if (it->second == 0) return nullptr;
    --it->second;
    return pItem;
}

// Replaces the current secondary pool and deletes it if owned. The new one stays the caller's; it
// is unlinked again when either pool is destroyed.
void PlxItemPool::SetSecondaryPool(PlxItemPool* pPool) {
    if (pSecondary_) {
        pSecondary_->pMaster_ = nullptr;
        if (bOwnSecondary_) delete pSecondary_;
    }
    pSecondary_ = pPool;
    bOwnSecondary_ = false;
    if (pPool) pPool->pMaster_ = this;
}

// Values up to PLX_WHICH_MAX are which-ids already and come back unchanged. A slot id that is not
// found is also returned as it is, so a result above PLX_WHICH_MAX means no match.
uint16_t PlxItemPool::GetWhich(uint16_t nSlotId, bool bDeep) const {
    if (nSlotId <= PLX_WHICH_MAX) return nSlotId;
    if (pItemInfos_) {
        for (size_t i = 0; i < aTables_.size(); ++i)
            if (pItemInfos_[i].nSlotId == nSlotId) return static_cast<uint16_t>(nFirst_ + i);
    }
    if (bDeep && pSecondary_) return pSecondary_->GetWhich(nSlotId, bDeep);
    return nSlotId;
}

uint16_t PlxItemPool::GetSlotId(uint16_t nWhich, bool bDeep) const {
    if (!IsInRange(nWhich)) return bDeep && pSecondary_ ? pSecondary_->GetSlotId(nWhich, bDeep) : nWhich;
    if (!pItemInfos_) return nWhich;
    const uint16_t nSlot = pItemInfos_[nWhich - nFirst_].nSlotId;
    // A slot id of 0 in the table means that the which-id has none, and it then stands for itself.
    return nSlot ? nSlot : nWhich;
}

const PlxItemInfo* PlxItemPool::GetItemInfo(uint16_t nWhich) const {
    if (!IsInRange(nWhich)) return pSecondary_ ? pSecondary_->GetItemInfo(nWhich) : nullptr;
    return pItemInfos_ ? &pItemInfos_[nWhich - nFirst_] : nullptr;
}

// Deletes the pooled items whatever their counts, so no holder may use its pointers afterwards.
// The defaults and the secondary pool are not touched.
void PlxItemPool::Delete() {
    bDeleting_ = true;
    for (WhichTable& rTable : aTables_) {
        for (Slot& rSlot : rTable.aSlots) {
            if (!rSlot.pItem) continue;
            rSlot.pItem->nKind_ = PlxPoolItem::KIND_FREE;
            delete rSlot.pItem;
            rSlot.pItem = nullptr;
        }
    }
    ClearTables();
    bDeleting_ = false;
}

void PlxItemPool::ClearTables() {
    aUnclaimed_.clear();
    for (WhichTable& rTable : aTables_) {
        rTable.aSlots.clear();
        rTable.aFree.clear();
        rTable.aHash.clear();
    }
}

// Rebuilds the hash and free lists from the slots alone, as loading fills nothing but the slots.
// Walking downwards with free indexes 2 and 5 pushes 5, then 2, and Put takes from the back, so 2
// is used first.
void PlxItemPool::Rehash() {
    for (WhichTable& rTable : aTables_) {
        rTable.aHash.clear();
        rTable.aFree.clear();
        // Free indexes are handed out lowest first.
        for (size_t i = rTable.aSlots.size(); i-- > 0;) {
            Slot& rSlot = rTable.aSlots[i];
            if (!rSlot.pItem) {
                rTable.aFree.push_back(static_cast<uint16_t>(i));
                continue;
            }
            rSlot.nHash = rSlot.pItem->HashCode();
            rTable.aHash.emplace(rSlot.nHash, static_cast<uint16_t>(i));
        }
    }
}

// Slots are written in index order with count 0 for a free one, because references elsewhere name
// items by index. Slots holding A, free, B, free give three records, the middle one a bare 0.
bool PlxItemPool::Store(ObStream& rStream) const {
    rStream << POOL_MAGIC << POOL_RECORD_VERSION << aName_ << nFirst_ << nLast_;
    auto UsedCount = [](const WhichTable& rTable) {
        size_t n = rTable.aSlots.size();
        while (n > 0 && !rTable.aSlots[n - 1].pItem) --n;  // trailing free indexes are not kept
        return n;
    };
    uint16_t nBlocks = 0;
    for (const WhichTable& rTable : aTables_)
        if (UsedCount(rTable)) ++nBlocks;
    rStream << nBlocks;
    for (size_t i = 0; i < aTables_.size(); ++i) {
        const WhichTable& rTable = aTables_[i];
        const size_t nUsed = UsedCount(rTable);
        if (!nUsed) continue;
        const uint16_t nWhich = static_cast<uint16_t>(nFirst_ + i);
        const PlxPoolItem* pDefault = aDefaults_.empty() ? nullptr : aDefaults_[i];
        // One version is written for the whole block: that of the default or, without one, of the
        // first item present.
        uint16_t nVersion = 0;
        if (pDefault)
            nVersion = pDefault->GetVersion();
        else
            for (const Slot& rSlot : rTable.aSlots)
                if (rSlot.pItem) {
                    nVersion = rSlot.pItem->GetVersion();
                    break;
                }
        rStream << nWhich << nVersion << static_cast<uint16_t>(nUsed);
        for (size_t n = 0; n < nUsed; ++n) {
            const PlxPoolItem* pItem = rTable.aSlots[n].pItem;
            if (!pItem) {
                rStream << uint16_t(0);
                continue;
            }
            // The item goes to a buffer first because its length is written ahead of its data;
            // LoadRecord needs that length to take the bytes without understanding them.
            MemoryStream aItem;
            pItem->Store(aItem);
            // An item that could not be written fails the whole pool.
            if (aItem.GetError() != ERRCODE_NONE) {
                rStream.SetError(aItem.GetError());
                return false;
            }
            const uint32_t nLen = aItem.GetEndOfData();
            // A pooled item always counts at least the one reference it came in with.
            rStream << std::max<uint16_t>(pItem->GetRefCount(), 1) << nLen;
            if (nLen) rStream.Write(aItem.GetData(), nLen);
        }
    }
    rStream << uint8_t(pSecondary_ ? 1 : 0);
    if (pSecondary_ && !pSecondary_->Store(rStream)) return false;
    rStream << POOL_END;
    return rStream.GetError() == ERRCODE_NONE;
}

// A failure may leave items in this pool or in secondary pools that had already loaded, so the
// whole chain is emptied and no partly loaded state remains.
bool PlxItemPool::Load(ObStream& rStream, uint16_t) {
    if (LoadRecord(rStream, 0)) return true;
    for (PlxItemPool* p = this; p; p = p->pSecondary_) p->Delete();
    rStream.SetError(ERRCODE_IO_WRONGFORMAT);
    return false;
}

// Reads and checks the complete record, secondary pools included, before making this pool's items.
// The range must equal the pool's own, since table positions depend on it; the name is read but
// not compared.
bool PlxItemPool::LoadRecord(ObStream& rStream, uint32_t nDepth) {
    Delete();
    if (nDepth > MAX_POOL_DEPTH) return false;
    uint32_t nMagic = 0;
    uint16_t nRecordVersion = 0, nFirst = 0, nLast = 0, nBlocks = 0;
    String aName;
    rStream >> nMagic >> nRecordVersion;
    if (nMagic != POOL_MAGIC || nRecordVersion != POOL_RECORD_VERSION) return false;
    rStream >> aName >> nFirst >> nLast >> nBlocks;
    if (rStream.GetError() != ERRCODE_NONE || nFirst != nFirst_ || nLast != nLast_) return false;

    LoadState aState;
    aState.aRaw.resize(aTables_.size());
    aState.aVersions.resize(aTables_.size(), 0);
    std::vector<bool> aSeen(aTables_.size(), false);
    for (uint16_t b = 0; b < nBlocks; ++b) {
        uint16_t nWhich = 0, nVersion = 0, nCount = 0;
        rStream >> nWhich >> nVersion >> nCount;
        if (rStream.GetError() != ERRCODE_NONE || !IsInRange(nWhich) || nCount > MAX_SLOTS) return false;
        const size_t nPos = nWhich - nFirst_;
        // Each slot takes at least the two bytes of its count, so a larger nCount cannot be true.
        // With 10 bytes left, 5 slots pass and 6 are refused before memory is reserved for them. A
        // which-id may have one block only.
        if (aSeen[nPos] || uint64_t(nCount) * 2 > Remaining(rStream)) return false;
        aSeen[nPos] = true;
        aState.aVersions[nPos] = nVersion;
        auto& rRaws = aState.aRaw[nPos];
        rRaws.resize(nCount);
        for (auto& rRaw : rRaws) {
            rStream >> rRaw.nRefCount;
            if (rStream.GetError() != ERRCODE_NONE) return false;
            if (rRaw.nRefCount == 0) continue;
            uint32_t nLen = 0;
            rStream >> nLen;
            if (rStream.GetError() != ERRCODE_NONE || nLen > Remaining(rStream)) return false;
            rRaw.aData.resize(nLen);
            if (nLen && rStream.Read(rRaw.aData.data(), nLen) != nLen) return false;
            rRaw.nStatus = LoadState::PENDING;
        }
    }
    uint8_t nHasSecondary = 0;
    rStream >> nHasSecondary;
    if (rStream.GetError() != ERRCODE_NONE || (nHasSecondary != 0) != (pSecondary_ != nullptr)) return false;
    // The secondary pool finishes its items first, so items made here can already refer to them.
    if (pSecondary_ && !pSecondary_->LoadRecord(rStream, nDepth + 1)) return false;
    uint32_t nEnd = 0;
    rStream >> nEnd;
    if (rStream.GetError() != ERRCODE_NONE || nEnd != POOL_END) return false;

    // Every stored index gets its place before the first item is made.
    for (size_t i = 0; i < aTables_.size(); ++i) aTables_[i].aSlots.resize(aState.aRaw[i].size());
    // While this is set, LoadSurrogate can make items on demand. It points at a local variable, so
    // the loop below ends through bOk rather than returning, and the pointer is cleared on failure
    // as well.
    pLoad_ = &aState;
    bool bOk = true;
    for (size_t i = 0; bOk && i < aTables_.size(); ++i) {
        for (size_t n = 0; bOk && n < aState.aRaw[i].size(); ++n) {
            if (aState.aRaw[i][n].nStatus == LoadState::PENDING)
                bOk = LoadCreate(aState, static_cast<uint16_t>(nFirst_ + i), static_cast<uint16_t>(n), 0);
        }
    }
    pLoad_ = nullptr;
    if (!bOk || !CountsCoverSets()) return false;
    Rehash();
    return true;
}

// Counts, by item address, how many loaded set items of this pool hold each pooled item. An item
// stored with count 2 but found in three sets makes the load fail; extra references are fine, as
// holders outside the pool may claim them later.
bool PlxItemPool::CountsCoverSets() const {
    // A stored count below the number of loaded set items that hold the item
    // would free the item while those sets still point at it.
    std::unordered_map<const PlxPoolItem*, uint32_t> aHeld;
    for (const WhichTable& rTable : aTables_) {
        for (const Slot& rSlot : rTable.aSlots) {
            if (!rSlot.pItem || !rSlot.pItem->IsA(PlxSetItem::StaticType())) continue;
            PlxItemIter aIter(static_cast<const PlxSetItem*>(rSlot.pItem)->GetItemSet());
            for (const PlxPoolItem* p = aIter.FirstItem(); p; p = aIter.NextItem())
                if (p->IsPooled()) ++aHeld[p];
        }
    }
    for (const auto& [pItem, nCount] : aHeld)
        if (pItem->GetRefCount() != PLX_REFCOUNT_MAX && nCount > pItem->GetRefCount()) return false;
    return true;
}

// Makes one item from its raw bytes, or returns true at once if that has happened already. Create
// may come back here through LoadSurrogate for items it refers to, so the state is marked before
// the call. If A refers to B and B to A, the second request for A finds CREATING and fails instead
// of recursing without end.
bool PlxItemPool::LoadCreate(LoadState& rState, uint16_t nWhich, uint16_t nIndex, uint32_t) {
    if (!IsInRange(nWhich)) return false;
    const size_t nPos = nWhich - nFirst_;
    if (nIndex >= rState.aRaw[nPos].size()) return false;
    LoadState::Raw& rRaw = rState.aRaw[nPos][nIndex];
    if (rRaw.nStatus == LoadState::DONE) return true;
    if (rRaw.nStatus != LoadState::PENDING) return false;  // a free index, or a cycle
    if (rState.nDepth >= MAX_CREATE_DEPTH) return false;
    // The default is the factory because the record names no class; a which-id without a default
    // cannot be loaded.
    const PlxPoolItem* pFactory = aDefaults_.empty() ? nullptr : aDefaults_[nPos];
    if (!pFactory) return false;
    rRaw.nStatus = LoadState::CREATING;
    ++rState.nDepth;
    MemoryStream aItem(rRaw.aData.data(), static_cast<uint32_t>(rRaw.aData.size()));
    std::unique_ptr<PlxPoolItem> pNew(pFactory->Create(aItem, rState.aVersions[nPos]));
    --rState.nDepth;
    if (!pNew || aItem.GetError() != ERRCODE_NONE) return false;
    // Which-id, index and count come from the record's place in the pool, not from what Create
    // set.
    pNew->SetWhich(nWhich);
    pNew->nKind_ = PlxPoolItem::KIND_POOLED;
    pNew->nPoolIndex_ = nIndex;
    pNew->nRefCount_ = rRaw.nRefCount;
    // The full stored count starts out unclaimed, and LoadSurrogate takes from it. A stuck count
    // is not tracked, since it is never released.
    if (rRaw.nRefCount != PLX_REFCOUNT_MAX) aUnclaimed_[pNew.get()] = rRaw.nRefCount;
    aTables_[nPos].aSlots[nIndex].pItem = pNew.release();
    rRaw.nStatus = LoadState::DONE;
    // Frees the bytes now rather than at the end of the load, so raw data and finished items do
    // not both stay in memory; aItem is not read after this.
    rRaw.aData = std::vector<uint8_t>();
    return true;
}
