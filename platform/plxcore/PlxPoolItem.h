// The base of every attribute item and every command argument: a value with
// a which-id, shared through an item pool (PlxItemPool) under a 16-bit
// reference count.
//
// A derived class supplies at least Clone and operator== (same type and
// value); a class that is stored supplies Create and Store and, when its
// stored form changes, GetVersion. A class whose items are pooled in numbers
// should supply HashCode (equal items must give equal codes) so that the pool
// finds an equal item at once; the base code keeps all items of a which-id in
// one bucket.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plxcore/PlxType.h"
#include "rtools/String.h"

class ObStream;
class PlxItemPool;

// Mixes a value into a hash (for HashCode implementations).
inline size_t PlxHashCombine(size_t nSeed, size_t nValue) {
    return nSeed ^ (nValue + 0x9E3779B97F4A7C15ull + (nSeed << 6) + (nSeed >> 2));
}

// Which-ids above this are slot ids: such items are never pooled, a pool hands
// out counted copies of them.
constexpr uint16_t PLX_WHICH_MAX = 4999;

// A reference count that reached this value stays there: the item then lives
// until its pool dies (16 bits cannot count further).
constexpr uint16_t PLX_REFCOUNT_MAX = 0xFFFF;

class PlxPoolItem {
    PLX_TYPEINFO_ROOT()
public:
    explicit PlxPoolItem(uint16_t nWhich = 0);
    // A copy has the which-id and value of the original but no references and
    // belongs to no pool.
    PlxPoolItem(const PlxPoolItem& rItem);
    // Copies the which-id only; the reference count and pool membership stay.
    PlxPoolItem& operator=(const PlxPoolItem& rItem);
    virtual ~PlxPoolItem();

    // Same type (and, in derived classes, same value). The base compares the
    // types only; the which-id is left to the derived class.
    virtual bool operator==(const PlxPoolItem& rItem) const;
    bool operator!=(const PlxPoolItem& rItem) const { return !(*this == rItem); }

    virtual String GetValueText() const;
    // The stream version that Store writes for this class (0 in the base).
    virtual uint16_t GetVersion() const;
    // A new item of this item's class and which-id, read from the stream as
    // Store wrote it under the given version; null when the stream is damaged
    // (then the stream's error is set). The base reads nothing and answers a
    // clone.
    virtual PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const;
    // Writes the item's value (no which-id, no version); answers the stream.
    virtual ObStream& Store(ObStream& rStream) const;
    // A new copy; items that hold items of a pool put them into pPool (or
    // their own pool when pPool is null).
    virtual PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const = 0;
    // Hash of the value, consistent with operator==. Items that may change
    // while pooled must hash only the parts that do not change.
    virtual size_t HashCode() const;

    uint16_t Which() const { return nWhich_; }
    void SetWhich(uint16_t nWhich) { nWhich_ = nWhich; }

    uint16_t GetRefCount() const { return nRefCount_; }
    // For pools and their owners only (a pool that dies sets its defaults to 0).
    void SetRefCount(uint16_t nCount) { nRefCount_ = nCount; }
    // Saturating at PLX_REFCOUNT_MAX; ReleaseRef never goes below 0 and does
    // not count down from PLX_REFCOUNT_MAX. Both answer the new count.
    uint16_t AddRef();
    uint16_t ReleaseRef();

    // True while the item is held in a pool's item table (not for defaults).
    bool IsPooled() const { return nKind_ == KIND_POOLED; }
    // True for an item that a pool uses as its default.
    bool IsDefaultItem() const { return nKind_ == KIND_DEFAULT; }

private:
    friend class PlxItemPool;
    enum : uint8_t { KIND_FREE = 0, KIND_POOLED = 1, KIND_DEFAULT = 2, KIND_LOOSE = 3 };
    uint16_t nRefCount_ = 0;
    uint16_t nWhich_ = 0;
    uint16_t nPoolIndex_ = 0xFFFF;  // slot within the pool's table of the which-id
    uint8_t nKind_ = KIND_FREE;
};

// An item without value (most command slots).
class PlxVoidItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit PlxVoidItem(uint16_t nWhich = 0) : PlxPoolItem(nWhich) {}
    bool operator==(const PlxPoolItem& rItem) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};
