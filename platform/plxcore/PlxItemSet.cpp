/*
 * Keeps a vector of entries sorted by which-id, one for each id that is set, don't care or
 * disabled; an id without an entry means the pool default. Changes check the ranges, locate the
 * entry by binary search and trade references with the pool: Put obtains one, ReleaseEntry gives
 * it back, and Load may claim one that was already counted. Reads go from the own entries through
 * the parent chain to the default. Pool and parents are held as plain pointers, so they must
 * outlive the set, and the iterators at the end depend on the set in the same way.
 */
#include "plxcore/PlxItemSet.h"

#include <algorithm>
#include <memory>

#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxPoolItem.h"
#include "rtools/ObStream.h"

namespace {

// Entry kinds of the stored form (see PlxItemSet.h).
enum : uint8_t {
    // These numbers go into the stream, so changing one makes stored sets unreadable. They differ
    // from PlxItemState: disabled is 4 here but 1 there.
    KIND_POOLED = 1,
    KIND_VALUE = 2,
    KIND_DONTCARE = 3,
    KIND_DISABLED = 4,
    KIND_DEFAULT = 5,
};

// Get answers a reference and so needs an object even when there is no default; the static one
// stays valid after the call.
const PlxVoidItem& NoItem() {
    static const PlxVoidItem aNoItem(0);
    return aNoItem;
}

}  // namespace

PlxItemSet::PlxItemSet(PlxItemPool& rPool, uint16_t nWhichFirst, uint16_t nWhichLast) : pPool_(&rPool) {
    if (nWhichFirst > nWhichLast) std::swap(nWhichFirst, nWhichLast);
    aRanges_ = {nWhichFirst, nWhichLast, 0};
}

// Each pair is put in ascending order: 10, 5, 20, 25, 0 gives the ranges 5..10 and 20..25. A null
// list gives a set without ranges, which accepts no item.
PlxItemSet::PlxItemSet(PlxItemPool& rPool, const uint16_t* pWhichPairs) : pPool_(&rPool) {
    for (const uint16_t* p = pWhichPairs; p && p[0] != 0; p += 2) {
        uint16_t nFirst = p[0], nLast = p[1];
        if (nLast == 0) break;  // a list cut short after a first value
        if (nFirst > nLast) std::swap(nFirst, nLast);
        aRanges_.push_back(nFirst);
        aRanges_.push_back(nLast);
    }
    aRanges_.push_back(0);
}

PlxItemSet::PlxItemSet(const PlxItemSet& rSet)
    : pPool_(rSet.pPool_), pParent_(rSet.pParent_), aRanges_(rSet.aRanges_), aEntries_(rSet.aEntries_) {
    // The vector copy duplicated only the pointers. Without a reference for each, both destructors
    // would give back the same one.
    for (const Entry& rEntry : aEntries_)
        if (rEntry.nState == PLX_ITEM_SET) pPool_->AddRef(*rEntry.pItem);
}

PlxItemSet::~PlxItemSet() {
    for (Entry& rEntry : aEntries_) ReleaseEntry(rEntry);
}

PlxItemSet* PlxItemSet::Clone(bool bItems, PlxItemPool* pToPool) const {
    PlxItemPool* pTo = pToPool ? pToPool : pPool_;
    // Within one pool the copy constructor just adds references. For another pool each item has to
    // go through Put, because the entries may only point to items of the set's own pool.
    if (pTo == pPool_ && bItems) return new PlxItemSet(*this);
    auto* pNew = new PlxItemSet(*pTo, aRanges_.data());
    if (pTo == pPool_) pNew->SetParent(pParent_);
    if (bItems) {
        for (const Entry& rEntry : aEntries_) {
            if (rEntry.nState == PLX_ITEM_SET)
                pNew->Put(*rEntry.pItem, rEntry.nWhich);
            else
                pNew->SetState(rEntry.nWhich, rEntry.nState);
        }
    }
    return pNew;
}

// The walk ends at a first value of 0, so which-id 0 is never in range. Callers rely on this,
// since 0 has a special meaning in Put and ClearItem.
bool PlxItemSet::IsInRange(uint16_t nWhich) const {
    for (const uint16_t* p = aRanges_.data(); *p; p += 2)
        if (nWhich >= p[0] && nWhich <= p[1]) return true;
    return false;
}

uint32_t PlxItemSet::TotalCount() const {
    uint32_t n = 0;
    // Widened to 32 bits before the sum: 5..10 and 20..25 give 6 + 6 = 12. Ranges that overlap are
    // counted twice.
    for (const uint16_t* p = aRanges_.data(); *p; p += 2) n += uint32_t(p[1]) - p[0] + 1;
    return n;
}

// With entries 10, 20, 30, looking for 20 gives position 1 and bFound true; 25 gives 2 and false,
// which is where it must be inserted to keep the order. Any insert or erase makes the position
// stale.
size_t PlxItemSet::Find(uint16_t nWhich, bool& bFound) const {
    auto it = std::lower_bound(aEntries_.begin(), aEntries_.end(), nWhich,
                               [](const Entry& r, uint16_t n) { return r.nWhich < n; });
    bFound = it != aEntries_.end() && it->nWhich == nWhich;
    return size_t(it - aEntries_.begin());
}

// While the pool deletes its items, the item behind the pointer may be gone already, so the pool
// is asked before the pointer is followed. The state is left as it was; the caller must set a new
// one or drop the entry.
void PlxItemSet::ReleaseEntry(Entry& rEntry) {
    if (rEntry.nState == PLX_ITEM_SET && rEntry.pItem && !pPool_->IsDeleting()) pPool_->Remove(*rEntry.pItem);
    rEntry.pItem = nullptr;
}

void PlxItemSet::SetState(uint16_t nWhich, uint16_t nState) {
    if (!IsInRange(nWhich)) return;
    bool bFound;
    size_t nPos = Find(nWhich, bFound);
    if (bFound) {
        ReleaseEntry(aEntries_[nPos]);
        aEntries_[nPos].nState = nState;
    } else {
        aEntries_.insert(aEntries_.begin() + nPos, Entry{nWhich, nState, nullptr});
    }
}

const PlxPoolItem& PlxItemSet::GetDefault(uint16_t nWhich) const {
    const PlxPoolItem* pDefault = pPool_->GetDefaultItemPtr(nWhich);
    return pDefault ? *pDefault : NoItem();
}

const PlxPoolItem& PlxItemSet::Get(uint16_t nWhich, bool bSrchInParent) const {
    for (const PlxItemSet* pSet = this; pSet; pSet = bSrchInParent ? pSet->pParent_ : nullptr) {
        bool bFound;
        const size_t nPos = pSet->Find(nWhich, bFound);
        // In this loop, continue moves on to the parent. The ranges are not checked, so a parent
        // can supply an item for a which-id that this set could not hold itself.
        if (!bFound) continue;
        const Entry& rEntry = pSet->aEntries_[nPos];
        if (rEntry.nState != PLX_ITEM_SET) break;  // don't care and disabled end the search
        return *rEntry.pItem;
    }
    return GetDefault(nWhich);
}

const PlxPoolItem* PlxItemSet::GetItem(uint16_t nWhich) const {
    bool bFound;
    size_t nPos = Find(nWhich, bFound);
    if (bFound && aEntries_[nPos].nState == PLX_ITEM_SET) return aEntries_[nPos].pItem;
    return nullptr;
}

PlxItemState PlxItemSet::GetItemState(uint16_t nWhich, bool bSrchInParent, const PlxPoolItem** ppItem) const {
    if (ppItem) *ppItem = nullptr;
    const bool bInRange = IsInRange(nWhich);
    if (bInRange) {
        bool bFound;
        size_t nPos = Find(nWhich, bFound);
        if (bFound) {
            const Entry& rEntry = aEntries_[nPos];
            if (rEntry.nState == PLX_ITEM_SET && ppItem) *ppItem = rEntry.pItem;
            return static_cast<PlxItemState>(rEntry.nState);
        }
    }
    if (bSrchInParent && pParent_) {
        // Only an unknown answer from the parents falls back to the own ranges. An id outside this
        // set but inside a parent's ranges therefore answers PLX_ITEM_DEFAULT when nobody holds
        // it.
        PlxItemState eState = pParent_->GetItemState(nWhich, true, ppItem);
        if (eState != PLX_ITEM_UNKNOWN) return eState;
    }
    return bInRange ? PLX_ITEM_DEFAULT : PLX_ITEM_UNKNOWN;
}

const PlxPoolItem* PlxItemSet::Put(const PlxPoolItem& rItem, uint16_t nWhich) {
    if (nWhich == 0) nWhich = rItem.Which();
    if (!IsInRange(nWhich)) return nullptr;
    bool bFound;
    size_t nPos = Find(nWhich, bFound);
    if (bFound && aEntries_[nPos].nState == PLX_ITEM_SET &&
        (aEntries_[nPos].pItem == &rItem || *aEntries_[nPos].pItem == rItem))
        return aEntries_[nPos].pItem;
    // The new item is pooled before the old one is released, so rItem can still be read if it
    // lives inside the old item.
    const PlxPoolItem& rNew = pPool_->Put(rItem, nWhich);
    if (bFound) {
        Entry& rEntry = aEntries_[nPos];
        if (rEntry.nState == PLX_ITEM_SET && rEntry.pItem == &rNew) {
            pPool_->Remove(rNew);  // already held: keep the one reference
            return &rNew;
        }
        ReleaseEntry(rEntry);
        rEntry.nState = PLX_ITEM_SET;
        rEntry.pItem = &rNew;
    } else {
        aEntries_.insert(aEntries_.begin() + nPos, Entry{nWhich, PLX_ITEM_SET, &rNew});
    }
    return &rNew;
}

bool PlxItemSet::Put(const PlxItemSet& rSet, bool bInvalidAsDefault) {
    bool bChanged = false;
    for (const Entry& rOther : rSet.aEntries_) {
        if (!IsInRange(rOther.nWhich)) continue;
        bool bFound;
        size_t nPos = Find(rOther.nWhich, bFound);
        // State and pointer are saved first because the calls below overwrite the entry. The old
        // pointer may be dangling afterwards and is only compared, never followed; an equal item
        // keeps its pointer and so counts as no change.
        const uint16_t nOldState = bFound ? aEntries_[nPos].nState : uint16_t(PLX_ITEM_DEFAULT);
        const PlxPoolItem* pOld = bFound ? aEntries_[nPos].pItem : nullptr;
        if (rOther.nState == PLX_ITEM_SET) {
            const PlxPoolItem* pNew = Put(*rOther.pItem, rOther.nWhich);
            bChanged |= nOldState != PLX_ITEM_SET || pNew != pOld;
        } else if (rOther.nState == PLX_ITEM_DONTCARE && bInvalidAsDefault) {
            // The range check above has ruled out 0, which would make ClearItem empty the whole
            // set.
            bChanged |= ClearItem(rOther.nWhich) != 0;
        } else {
            SetState(rOther.nWhich, rOther.nState);
            bChanged |= nOldState != rOther.nState;
        }
    }
    return bChanged;
}

uint16_t PlxItemSet::ClearItem(uint16_t nWhich) {
    if (nWhich == 0) {
        const uint16_t nCount = Count();
        for (Entry& rEntry : aEntries_) ReleaseEntry(rEntry);
        aEntries_.clear();
        return nCount;
    }
    bool bFound;
    size_t nPos = Find(nWhich, bFound);
    if (!bFound) return 0;
    ReleaseEntry(aEntries_[nPos]);
    aEntries_.erase(aEntries_.begin() + nPos);
    return 1;
}

void PlxItemSet::InvalidateItem(uint16_t nWhich) { SetState(nWhich, PLX_ITEM_DONTCARE); }

void PlxItemSet::DisableItem(uint16_t nWhich) { SetState(nWhich, PLX_ITEM_DISABLED); }

// The other side is seen through its parents, this side only by its own entries. Take a default of
// 10. Own unset, other 12: don't care, or 12 is taken over with bIgnoreDefaults. Own 12, other
// unset: don't care, or 12 stays with bIgnoreDefaults. Two different items give don't care in both
// modes. A disabled entry on the other side brings no item and counts as unset.
void PlxItemSet::MergeValues(const PlxItemSet& rSet, bool bIgnoreDefaults) {
    // Only which-ids held here or somewhere in rSet's parent chain can change.
    std::vector<uint16_t> aWhich;
    // The ids are collected up front because the loop below inserts into aEntries_, which would
    // break a walk over it. Sorting and unique drop the ids that occur on both sides or in several
    // parents.
    for (const Entry& r : aEntries_) aWhich.push_back(r.nWhich);
    for (const PlxItemSet* p = &rSet; p; p = p->pParent_)
        for (const Entry& r : p->aEntries_)
            if (IsInRange(r.nWhich)) aWhich.push_back(r.nWhich);
    std::sort(aWhich.begin(), aWhich.end());
    aWhich.erase(std::unique(aWhich.begin(), aWhich.end()), aWhich.end());

    for (uint16_t nWhich : aWhich) {
        const PlxPoolItem* pOther = nullptr;
        const PlxItemState eOther = rSet.GetItemState(nWhich, true, &pOther);
        const bool bOtherInvalid = eOther == PLX_ITEM_DONTCARE;
        bool bFound;
        size_t nPos = Find(nWhich, bFound);
        const uint16_t nOwn = bFound ? aEntries_[nPos].nState : uint16_t(PLX_ITEM_DEFAULT);
        // Don't care is final, so merging many sets in a row keeps it; a disabled entry is left
        // alone as well.
        if (nOwn == PLX_ITEM_DONTCARE || nOwn == PLX_ITEM_DISABLED) continue;
        const PlxPoolItem& rDefault = GetDefault(nWhich);
        if (nOwn != PLX_ITEM_SET) {
            // Don't care on the other side wins over an unset id even with bIgnoreDefaults.
            if (bOtherInvalid)
                InvalidateItem(nWhich);
            else if (pOther && !bIgnoreDefaults && *pOther != rDefault)
                InvalidateItem(nWhich);
            else if (pOther && bIgnoreDefaults)
                Put(*pOther, nWhich);
        } else {
            const PlxPoolItem& rOwn = *aEntries_[nPos].pItem;
            if (bOtherInvalid) {
                if (!bIgnoreDefaults || rOwn != rDefault) InvalidateItem(nWhich);
            } else if (!pOther) {
                if (!bIgnoreDefaults && rOwn != rDefault) InvalidateItem(nWhich);
            } else if (&rOwn != pOther && rOwn != *pOther) {
                InvalidateItem(nWhich);
            }
        }
    }
}

bool PlxItemSet::operator==(const PlxItemSet& rSet) const {
    if (this == &rSet) return true;
    // Parents must be the same object, not just equal. Since both vectors are sorted, equal sets
    // have their entries at the same positions and one pass is enough.
    if (pParent_ != rSet.pParent_ || aEntries_.size() != rSet.aEntries_.size()) return false;
    for (size_t i = 0; i < aEntries_.size(); ++i) {
        const Entry& a = aEntries_[i];
        const Entry& b = rSet.aEntries_[i];
        if (a.nWhich != b.nWhich || a.nState != b.nState) return false;
        // Don't care and disabled entries have null on both sides and pass the pointer test;
        // pooled items are compared by value only when the pointers differ.
        if (a.pItem != b.pItem && (!a.pItem || !b.pItem || *a.pItem != *b.pItem)) return false;
    }
    return true;
}

size_t PlxItemSet::HashCode() const {
    size_t nHash = aEntries_.size();
    for (const Entry& r : aEntries_) {
        // The state fits into the low 8 bits, so id and state cannot mix: id 100 with state 4
        // gives 25604. Sets that differ only in their parent share a hash, which is allowed
        // although they are unequal.
        nHash = PlxHashCombine(nHash, (size_t(r.nWhich) << 8) | r.nState);
        if (r.pItem) nHash = PlxHashCombine(nHash, r.pItem->HashCode());
    }
    return nHash;
}

bool PlxItemSet::Store(ObStream& rStream, bool bDirect) const {
    rStream << uint16_t(aEntries_.size());
    for (const Entry& r : aEntries_) {
        rStream << r.nWhich;
        // These two states must be handled first, because their entries have no item and the tests
        // below follow pItem.
        if (r.nState == PLX_ITEM_DONTCARE) {
            rStream << uint8_t(KIND_DONTCARE);
        } else if (r.nState == PLX_ITEM_DISABLED) {
            rStream << uint8_t(KIND_DISABLED);
        } else if (r.pItem->IsDefaultItem()) {
            rStream << uint8_t(KIND_DEFAULT);
        } else if (!bDirect && r.pItem->IsPooled()) {
            rStream << uint8_t(KIND_POOLED) << pPool_->GetIndex(*r.pItem);
        } else {
            // The byte count stands before the bytes, so the item is written to a buffer first to
            // learn its length.
            MemoryStream aItem;
            r.pItem->Store(aItem);
            // An item that could not be written fails the whole set.
            if (aItem.GetError() != ERRCODE_NONE) {
                rStream.SetError(aItem.GetError());
                return false;
            }
            const uint32_t nLen = aItem.GetEndOfData();
            rStream << uint8_t(KIND_VALUE) << r.pItem->GetVersion() << nLen;
            if (nLen) rStream.Write(aItem.GetData(), nLen);
        }
    }
    return rStream.GetError() == ERRCODE_NONE;
}

bool PlxItemSet::Load(ObStream& rStream, bool bTakeRefs) {
    ClearItem(0);
    // Items read by index without a reference: a failed load drops them
    // without giving back references it never took.
    std::vector<uint16_t> aUncounted;
    // Erases the entries directly instead of through ClearItem, which would call Remove for them.
    // Entries that own a reference stay in the set. Used alone when the stream already carries an
    // error; Fail sets one first.
    auto Drop = [this, &aUncounted]() {
        for (uint16_t nWhich : aUncounted) {
            bool bFound;
            const size_t nPos = Find(nWhich, bFound);
            if (bFound) aEntries_.erase(aEntries_.begin() + nPos);
        }
        return false;
    };
    auto Fail = [&rStream, &Drop]() {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return Drop();
    };
    uint16_t nCount = 0;
    rStream >> nCount;
    for (uint16_t i = 0; i < nCount; ++i) {
        uint16_t nWhich = 0;
        uint8_t nKind = 0;
        rStream >> nWhich >> nKind;
        if (rStream.GetError() != ERRCODE_NONE) return Drop();
        // An entry outside the ranges is still read to its end, so that the next one starts at the
        // right place; it is just not kept.
        const bool bUse = IsInRange(nWhich);
        bool bTwice;
        Find(nWhich, bTwice);
        // A second pooled entry would be inserted beside the first and break the rule of one entry
        // per which-id that Find depends on.
        if (bUse && bTwice) return Fail();  // a which-id stored twice
        switch (nKind) {
        case KIND_DONTCARE:
        case KIND_DISABLED:
            if (bUse) SetState(nWhich, nKind == KIND_DONTCARE ? PLX_ITEM_DONTCARE : PLX_ITEM_DISABLED);
            break;
        case KIND_DEFAULT: {
            if (!bUse) break;
            const PlxPoolItem* pDefault = pPool_->GetDefaultItemPtr(nWhich);
            if (!pDefault) return Fail();
            Put(*pDefault, nWhich);
            break;
        }
        case KIND_POOLED: {
            uint16_t nIndex = 0;
            rStream >> nIndex;
            if (rStream.GetError() != ERRCODE_NONE) return Drop();
            if (!bUse) break;
            // The entry is inserted directly because Put would take a further reference. Without
            // bTakeRefs the pool hands out the references of the stored count: with a count of 3,
            // a fourth claim gets null and the load fails. Once loaded, the entry is released like
            // any other.
            const PlxPoolItem* pItem = pPool_->LoadSurrogate(nWhich, nIndex, bTakeRefs);
            if (!pItem) return Fail();
            bool bFound;
            const size_t nPos = Find(nWhich, bFound);
            aEntries_.insert(aEntries_.begin() + nPos, Entry{nWhich, PLX_ITEM_SET, pItem});
            if (!bTakeRefs) aUncounted.push_back(nWhich);
            break;
        }
        case KIND_VALUE: {
            uint16_t nVersion = 0;
            uint32_t nLen = 0;
            rStream >> nVersion >> nLen;
            if (rStream.GetError() != ERRCODE_NONE) return Drop();
            const uint32_t nPos = rStream.Tell();
            const uint32_t nSize = rStream.GetStreamSize();
            // Checked before allocating, so a damaged length cannot ask for more than the stream
            // holds: at position 90 of 100, a length of 11 fails. Testing nPos first keeps the
            // subtraction from wrapping around.
            if (nPos > nSize || nLen > nSize - nPos) return Fail();
            std::unique_ptr<uint8_t[]> pData(new uint8_t[nLen ? nLen : 1]);
            if (rStream.Read(pData.get(), nLen) != nLen) return Drop();
            if (!bUse) break;
            const PlxPoolItem* pFactory = pPool_->GetDefaultItemPtr(nWhich);
            if (!pFactory) return Fail();
            // The item reads from a stream of its own with just its bytes, so a Create that reads
            // too little cannot shift the entries after it. The default item serves as the factory
            // for its type.
            MemoryStream aItem(pData.get(), nLen);
            std::unique_ptr<PlxPoolItem> pNew(pFactory->Create(aItem, nVersion));
            if (!pNew || aItem.GetError() != ERRCODE_NONE) return Fail();
            pNew->SetWhich(nWhich);
            Put(*pNew, nWhich);
            break;
        }
        default:
            return Fail();
        }
    }
    return rStream.GetError() == ERRCODE_NONE || Drop();
}

PlxItemIter::PlxItemIter(const PlxItemSet& rSet) : rSet_(rSet) {}

const PlxPoolItem* PlxItemIter::FirstItem() {
    nPos_ = 0;
    while (nPos_ < rSet_.Count() && rSet_.GetEntryState(nPos_) != PLX_ITEM_SET) ++nPos_;
    return GetCurItem();
}

// At the end the position stays put and the answer stays null. Positions are plain indexes, so
// inserting or clearing entries during the walk can skip or repeat items.
const PlxPoolItem* PlxItemIter::NextItem() {
    if (nPos_ < rSet_.Count()) ++nPos_;
    while (nPos_ < rSet_.Count() && rSet_.GetEntryState(nPos_) != PLX_ITEM_SET) ++nPos_;
    return GetCurItem();
}

const PlxPoolItem* PlxItemIter::GetCurItem() const {
    return nPos_ < rSet_.Count() ? rSet_.GetEntryItem(nPos_) : nullptr;
}

bool PlxItemIter::IsAtEnd() const { return nPos_ >= rSet_.Count(); }

PlxWhichIterator::PlxWhichIterator(const PlxItemSet& rSet, uint16_t nFrom, uint16_t nTo)
    : pRanges_(rSet.GetRanges()), nFrom_(nFrom), nTo_(nTo) {}

// With ranges 5..10 and 20..25, nFrom 8 and nTo 21, the walk gives 8, 9, 10, 20, 21 and then 0.
// Ranges are visited in list order, which need not be ascending.
uint16_t PlxWhichIterator::FirstWhich() {
    for (pRange_ = pRanges_; *pRange_; pRange_ += 2) {
        if (pRange_[1] < nFrom_ || pRange_[0] > nTo_) continue;
        nCur_ = std::max(pRange_[0], nFrom_);
        return nCur_;
    }
    nCur_ = 0;
    return 0;
}

uint16_t PlxWhichIterator::NextWhich() {
    // Answers 0 before FirstWhich has run and again on each call after the end.
    if (!pRange_ || !*pRange_) return nCur_ = 0;
    if (nCur_ < pRange_[1] && nCur_ < nTo_) return ++nCur_;
    for (pRange_ += 2; *pRange_; pRange_ += 2) {
        if (pRange_[1] < nFrom_ || pRange_[0] > nTo_) continue;
        nCur_ = std::max(pRange_[0], nFrom_);
        return nCur_;
    }
    return nCur_ = 0;
}
