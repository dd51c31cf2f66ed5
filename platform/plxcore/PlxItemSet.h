// A set of pooled items over which-id ranges of one item pool.
//
// Every item the set holds is a pooled item of its pool (or of a secondary
// pool of it) and the set holds one reference to it: Put puts a copy into the
// pool, ClearItem and the destructor remove it again. An item that the pool
// hands back as its default (putting the default item itself) is held
// without a reference.
//
// Besides set items a which-id can be "don't care" (several values met, see
// MergeValues) or disabled (a command state that is switched off).
//
// Stored form (Store / Load), ours:
//   u16 number of entries
//   per entry: u16 which-id, u8 kind, then by kind
//     1 pooled item:   u16 index of the item in the pool (PlxItemPool::GetIndex)
//     2 item by value: u16 version, u32 byte count n, n bytes of the item's Store
//     3 don't care, 4 disabled, 5 the pool's default item: nothing more
// Store writes kind 1 for pooled items unless bDirect asks for kind 2; items
// that are not pooled (slot items) are always written by value.
//
// References of a loaded set: an entry of kind 1 takes NO reference by
// default (bTakeRefs false): the pool record that was stored together with the
// set keeps each item's reference count as it was when stored, which already
// counts this set. Pass bTakeRefs true for a set whose pool was not loaded
// with it. Entries of kind 2 are put into the pool (one new reference each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ObStream;
class PlxItemPool;
class PlxPoolItem;

// Answers of PlxItemSet::GetItemState.
enum PlxItemState : uint16_t {
    PLX_ITEM_UNKNOWN = 0,   // the which-id lies outside the set's ranges
    PLX_ITEM_DISABLED = 1,  // disabled (command states)
    PLX_ITEM_DONTCARE = 2,  // several values (after MergeValues)
    PLX_ITEM_DEFAULT = 3,   // not set: the pool default applies
    PLX_ITEM_SET = 4,       // the set (or, searching parents, a parent) holds it
};

class PlxItemSet {
public:
    // One range nWhichFirst..nWhichLast.
    PlxItemSet(PlxItemPool& rPool, uint16_t nWhichFirst, uint16_t nWhichLast);
    // Ranges as pairs (first, last), the list ended by 0.
    PlxItemSet(PlxItemPool& rPool, const uint16_t* pWhichPairs);
    // Same pool, ranges, parent and items (one more reference each).
    PlxItemSet(const PlxItemSet& rSet);
    PlxItemSet& operator=(const PlxItemSet&) = delete;
    virtual ~PlxItemSet();

    // A new set over the same ranges: in pToPool (null: this set's pool), with
    // this set's items when bItems (put into that pool). The parent is kept
    // only within the same pool.
    PlxItemSet* Clone(bool bItems = true, PlxItemPool* pToPool = nullptr) const;

    PlxItemPool* GetPool() const { return pPool_; }
    // The ranges as pairs, ended by 0.
    const uint16_t* GetRanges() const { return aRanges_.data(); }
    bool IsInRange(uint16_t nWhich) const;
    // Number of which-ids of all ranges.
    uint32_t TotalCount() const;
    // Number of entries the set holds itself (set, don't care or disabled).
    uint16_t Count() const { return static_cast<uint16_t>(aEntries_.size()); }

    const PlxItemSet* GetParent() const { return pParent_; }
    void SetParent(const PlxItemSet* pParent) { pParent_ = pParent; }

    // The item of the set; searching parents, the nearest parent's; else the
    // pool default (also for don't care and disabled entries). A which-id
    // that no pool knows gives an empty PlxVoidItem.
    virtual const PlxPoolItem& Get(uint16_t nWhich, bool bSrchInParent = true) const;
    // The item the set itself holds, or null.
    const PlxPoolItem* GetItem(uint16_t nWhich) const;
    // The state of a which-id (PlxItemState); *ppItem gets the item for
    // PLX_ITEM_SET and null otherwise. Searching parents, a which-id that the
    // set does not hold answers the parent's state.
    virtual PlxItemState GetItemState(uint16_t nWhich, bool bSrchInParent = true,
                                      const PlxPoolItem** ppItem = nullptr) const;
    // Puts a pooled copy of the item under nWhich (0: the item's which-id) and
    // answers it; null when the which-id lies outside the ranges. An equal
    // item already held stays (no new reference).
    virtual const PlxPoolItem* Put(const PlxPoolItem& rItem, uint16_t nWhich = 0);
    // Puts every item that rSet holds itself; don't care entries of rSet make
    // the which-id don't care here too unless bInvalidAsDefault, which clears
    // it instead. Answers whether anything changed.
    virtual bool Put(const PlxItemSet& rSet, bool bInvalidAsDefault = true);
    // Removes the entry of nWhich, or all entries when nWhich is 0; answers
    // the number of entries removed.
    virtual uint16_t ClearItem(uint16_t nWhich = 0);
    // Makes the which-id don't care / disabled.
    void InvalidateItem(uint16_t nWhich);
    void DisableItem(uint16_t nWhich);
    // Merges rSet into this set, which-id by which-id over this set's ranges,
    // both without searching parents: equal values stay; a value met on one
    // side only or with different values becomes don't care. With
    // bIgnoreDefaults, a side that only has the default does not count.
    virtual void MergeValues(const PlxItemSet& rSet, bool bIgnoreDefaults = false);
    void Merge(const PlxItemSet& rSet) { MergeValues(rSet, false); }

    // Equal: same parent and the same entries (same which-ids, states and
    // equal items).
    bool operator==(const PlxItemSet& rSet) const;
    bool operator!=(const PlxItemSet& rSet) const { return !(*this == rSet); }
    // Hash of the entries (not of the parent), consistent with operator==.
    size_t HashCode() const;

    // See the stored form above. Load first clears the set; on a damaged
    // stream it answers false, sets the stream's error and leaves the set
    // with what it could read.
    virtual bool Store(ObStream& rStream, bool bDirect = false) const;
    virtual bool Load(ObStream& rStream, bool bTakeRefs = false);

    // Entry access in which-id order, for iteration (PlxItemIter); the item
    // is null for don't care and disabled entries.
    uint16_t GetEntryWhich(uint16_t nPos) const { return aEntries_[nPos].nWhich; }
    PlxItemState GetEntryState(uint16_t nPos) const { return static_cast<PlxItemState>(aEntries_[nPos].nState); }
    const PlxPoolItem* GetEntryItem(uint16_t nPos) const { return aEntries_[nPos].pItem; }

private:
    struct Entry {
        uint16_t nWhich;
        uint16_t nState;  // PLX_ITEM_SET, PLX_ITEM_DONTCARE or PLX_ITEM_DISABLED
        const PlxPoolItem* pItem;
    };
    // Index of the entry for nWhich, or the insertion position (bFound false).
    size_t Find(uint16_t nWhich, bool& bFound) const;
    void ReleaseEntry(Entry& rEntry);
    void SetState(uint16_t nWhich, uint16_t nState);
    const PlxPoolItem& GetDefault(uint16_t nWhich) const;

    PlxItemPool* pPool_;
    const PlxItemSet* pParent_ = nullptr;
    std::vector<uint16_t> aRanges_;  // pairs, then 0
    std::vector<Entry> aEntries_;    // sorted by which-id
};

// Walks the items a set holds itself, in which-id order (don't care and
// disabled entries are skipped).
class PlxItemIter {
public:
    explicit PlxItemIter(const PlxItemSet& rSet);
    const PlxPoolItem* FirstItem();
    const PlxPoolItem* NextItem();
    const PlxPoolItem* GetCurItem() const;
    bool IsAtEnd() const;

private:
    const PlxItemSet& rSet_;
    uint16_t nPos_ = 0;
};

// Walks the which-ids of a set's ranges between nFrom and nTo; 0 at the end.
class PlxWhichIterator {
public:
    explicit PlxWhichIterator(const PlxItemSet& rSet, uint16_t nFrom = 0, uint16_t nTo = 0xFFFF);
    uint16_t FirstWhich();
    uint16_t NextWhich();
    uint16_t GetCurWhich() const { return nCur_; }

private:
    const uint16_t* pRanges_;
    uint16_t nFrom_;
    uint16_t nTo_;
    const uint16_t* pRange_ = nullptr;  // current pair
    uint16_t nCur_ = 0;
};
