// An item pool: shares equal items of the which-ids first..last under
// reference counts, and holds one default item per which-id.
//
// Put (item) answers the pooled item with one more reference: an equal item
// already pooled is found through a hash index (PlxPoolItem::HashCode) and
// given out again; otherwise a clone is pooled with count 1. Remove gives one
// reference back and deletes the item at 0. Putting a default item itself
// answers the default and counts nothing; removing it does nothing.
//
// Each pooled item has a 16-bit index within its which-id, stable while the
// item lives; freed indexes are used again. GetItem (which, index) answers
// the item (no reference taken), null for a free index or past the last;
// GetItemCount counts the indexes in use or free, so a walk over all items
// runs `for (i = 0; i < GetItemCount(w); ++i) if (auto* p = GetItem(w, i)) ...`.
// GetIndex of a default item answers PLX_INDEX_DEFAULT, and GetItem with it
// answers the default, so stored indexes cover the defaults too.
//
// Which-ids outside the range go to the secondary pool when there is one.
// Items with a slot id (above PLX_WHICH_MAX) or a which-id no pool serves are
// not pooled: Put answers a new counted copy, Remove deletes it at 0.
//
// Defaults: SetDefaults installs an array of one item per which-id (not
// owned, installed once); ReleaseDefaults must run before the defaults die.
// A copy of a pool owns clones of the defaults (and a copy of the
// secondary pool); it starts without pooled items.
//
// Pool record (Store / Load), ours; all values little-endian:
//   u32 0x50584C50 ("PLXP"), u16 record version 1
//   String name, u16 first which-id, u16 last which-id
//   u16 number b of which-id blocks (only which-ids with indexes in use)
//   b blocks: u16 which-id, u16 item version (GetVersion of the default),
//             u16 index count n, then n slots:
//               u16 reference count; 0 = free index, nothing more;
//               else u32 byte count m and m bytes of the item's Store
//   u8 1 when the secondary pool's record follows (then it does), else 0
//   u32 0x45584C50 ("PLXE")
// Load reads the items back with the same indexes and the SAME REFERENCE
// COUNTS: whoever held a reference when the pool was stored and is read back
// afterwards (attribute runs through GetItem, sets through PlxItemSet::Load)
// takes no reference of its own. Items that hold sets (set items) may refer to
// items of any which-id of the record; Load creates those first.
// A damaged or truncated record, or one whose count of an item is below the
// number of loaded set items holding it, makes Load answer false with the
// stream's error set (ERRCODE_IO_WRONGFORMAT unless a read error came first)
// and leaves the pool empty and usable (defaults kept).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "rtools/String.h"

class ObStream;
class PlxPoolItem;

constexpr uint16_t PLX_INDEX_DEFAULT = 0xFFFE;  // GetIndex of a default item
constexpr uint16_t PLX_INDEX_NONE = 0xFFFF;     // not an item of the pool

// One entry per which-id: the command slot that carries the attribute
// (0 = none) and flags for the owner's use.
struct PlxItemInfo {
    uint16_t nSlotId;
    uint16_t nFlags = 0;
};

class PlxItemPool {
public:
    // pItemInfos: one entry per which-id first..last, or null (no slots).
    // The table must outlive the pool.
    PlxItemPool(const String& rName, uint16_t nWhichFirst, uint16_t nWhichLast,
                const PlxItemInfo* pItemInfos = nullptr);
    PlxItemPool(const PlxItemPool& rPool);
    PlxItemPool& operator=(const PlxItemPool&) = delete;
    // Deletes every pooled item, whatever its count; removes done by items
    // while the pool dies are ignored.
    virtual ~PlxItemPool();

    // A copy of this pool (see above).
    virtual PlxItemPool* Clone() const;

    const String& GetName() const { return aName_; }
    uint16_t GetFirstWhich() const { return nFirst_; }
    uint16_t GetLastWhich() const { return nLast_; }
    bool IsInRange(uint16_t nWhich) const { return nWhich >= nFirst_ && nWhich <= nLast_; }
    // True when this pool or a secondary pool serves the which-id.
    bool IsServed(uint16_t nWhich) const;

    // Installs the defaults: ppDefaults[w - first] for each which-id w. The
    // array is copied; the items are marked as defaults and not owned.
    void SetDefaults(PlxPoolItem** ppDefaults);
    // Forgets the defaults (and deletes them when the pool owns them).
    void ReleaseDefaults();
    virtual const PlxPoolItem& GetDefaultItem(uint16_t nWhich) const;
    // Null when no pool has a default for the which-id.
    const PlxPoolItem* GetDefaultItemPtr(uint16_t nWhich) const;
    bool IsDefaultItem(const PlxPoolItem* pItem) const;

    virtual const PlxPoolItem& Put(const PlxPoolItem& rItem, uint16_t nWhich = 0);
    virtual void Remove(const PlxPoolItem& rItem);
    // One more reference to an item this pool (or its secondary) gave out.
    void AddRef(const PlxPoolItem& rItem);

    uint16_t GetIndex(const PlxPoolItem& rItem) const;
    const PlxPoolItem* GetItem(uint16_t nWhich, uint16_t nIndex) const;
    uint16_t GetItemCount(uint16_t nWhich) const;
    // The item of a stored index for a loading holder: GetItem, and with
    // bTakeRef one more reference. Without bTakeRef a holder of a loaded
    // item claims one of the references its stored count brought; past that
    // count (a damaged count, which would free the item while it is held)
    // there is no item. Null when there is none.
    const PlxPoolItem* LoadSurrogate(uint16_t nWhich, uint16_t nIndex, bool bTakeRef);

    void SetSecondaryPool(PlxItemPool* pPool);
    PlxItemPool* GetSecondaryPool() const { return pSecondary_; }
    PlxItemPool* GetMasterPool() const { return pMaster_; }

    // Slot ids: the which-id of a slot id (searching secondary pools when
    // bDeep); a which-id that is no slot of the table answers itself.
    uint16_t GetWhich(uint16_t nSlotId, bool bDeep = true) const;
    // The slot id of a which-id; which-ids without slot (0 in the table)
    // answer themselves.
    uint16_t GetSlotId(uint16_t nWhich, bool bDeep = true) const;
    const PlxItemInfo* GetItemInfo(uint16_t nWhich) const;

    // See the pool record above. nFlags is kept for callers that pass the
    // framework's load flag (1); the record itself says what it holds.
    virtual bool Store(ObStream& rStream) const;
    virtual bool Load(ObStream& rStream, uint16_t nFlags = 1);

    // Deletes every pooled item (whatever its count); defaults stay.
    void Delete();
    // True while the pool deletes its items (removes are ignored then).
    bool IsDeleting() const { return bDeleting_; }

    // Recomputes the hash index (after pooled items changed in place in a
    // way that their HashCode sees).
    void Rehash();

private:
    struct Slot {
        PlxPoolItem* pItem = nullptr;
        size_t nHash = 0;
    };
    struct WhichTable {
        std::vector<Slot> aSlots;
        std::vector<uint16_t> aFree;                      // free indexes
        std::unordered_multimap<size_t, uint16_t> aHash;  // hash -> index
    };
    struct LoadState;

    PlxItemPool* ServingPool(uint16_t nWhich);
    const PlxItemPool* ServingPool(uint16_t nWhich) const;
    const PlxPoolItem& PutLoose(const PlxPoolItem& rItem, uint16_t nWhich);
    bool LoadRecord(ObStream& rStream, uint32_t nDepth);
    bool LoadCreate(LoadState& rState, uint16_t nWhich, uint16_t nIndex, uint32_t nDepth);
    void ClearTables();
    bool CountsCoverSets() const;

    String aName_;
    uint16_t nFirst_;
    uint16_t nLast_;
    const PlxItemInfo* pItemInfos_;
    std::vector<PlxPoolItem*> aDefaults_;  // empty until SetDefaults
    bool bOwnDefaults_ = false;
    std::vector<WhichTable> aTables_;  // per which-id, index = which - first
    PlxItemPool* pSecondary_ = nullptr;
    PlxItemPool* pMaster_ = nullptr;
    bool bOwnSecondary_ = false;
    bool bDeleting_ = false;
    LoadState* pLoad_ = nullptr;  // while Load creates items
    // Loaded items' stored references not yet claimed by a holder.
    std::unordered_map<const PlxPoolItem*, uint32_t> aUnclaimed_;
};
