// Owning collections of pointers to TxDataObject.
//
// TxCollection keeps its items in insertion order in one contiguous array of
// pointers, so inserting and removing are single block moves. It owns its
// items: an item that leaves the collection is deleted, and destroying the
// collection deletes every item. Null entries are allowed and skipped when
// items are deleted.
//
// TxSortedCollection keeps its items in ascending order of the virtual
// Compare and finds them by bisection. TxStrCollection is the sorted
// collection of TxStringData entries.
//
// An insert that fails (the collection is full, the index is out of range,
// memory is exhausted, a sorted collection refuses a duplicate) returns false
// and changes nothing; the item then stays with the caller, who must delete it.
#pragma once

#include <cstdint>

#include "rtools/String.h"

// Most items a collection holds; the item array itself may grow past it.
constexpr uint16_t TXCOLL_MAXCOUNT = 16384;
// Largest growth step of the item array, in entries.
constexpr uint16_t TXCOLL_MAXDELTA = 1024;
// Index answered for "not held".
constexpr uint16_t TXCOLL_NOTFOUND = 0xFFFF;

// Base of collections and of their items.
class TxDataObject {
public:
    TxDataObject() = default;
    TxDataObject(const TxDataObject&) = default;
    TxDataObject& operator=(const TxDataObject&) = default;
    virtual ~TxDataObject() = default;

    // A new object that is a deep copy of this one; null when memory is
    // exhausted. The caller owns the result.
    virtual TxDataObject* Clone() const = 0;
};

class TxCollection : public TxDataObject {
public:
    // delta is clamped to 1..1024, then limit to delta..16384; the item array
    // of limit entries is allocated at once.
    TxCollection(uint16_t limit, uint16_t delta);
    // Same count, limit and delta; every item is cloned. When memory runs out
    // the copy is left empty and without an item array (HasArray is false).
    TxCollection(const TxCollection& other);
    TxCollection& operator=(const TxCollection&) = delete;
    ~TxCollection() override;

    TxCollection* Clone() const override;

    // Inserts item at index, moving the entries from index on up by one.
    virtual bool Insert(TxDataObject* item);  // at the end
    bool AtInsert(uint16_t index, TxDataObject* item);

    // The item at index; null when index >= count.
    TxDataObject* At(uint16_t index) const;
    // First index holding this very pointer; TXCOLL_NOTFOUND when absent.
    virtual uint16_t IndexOf(const TxDataObject* item) const;

    // Deletes the item at index and closes the gap; nothing when index >= count.
    void AtFree(uint16_t index);
    // AtFree (IndexOf (item)): a sorted collection frees the entry that
    // compares equal to item, which need not be item itself.
    void Free(const TxDataObject* item);
    // Deletes every item; the limit reached by growth stays.
    void FreeAll();

    uint16_t GetCount() const { return count_; }
    uint16_t GetLimit() const { return limit_; }
    uint16_t GetDelta() const { return delta_; }
    // False only when memory ran out while making the item array; such a
    // collection refuses every insert.
    bool HasArray() const { return items_ != nullptr; }

private:
    void DeleteItems();

    uint16_t count_ = 0;
    uint16_t limit_ = 0;
    uint16_t delta_ = 0;
    TxDataObject** items_ = nullptr;  // limit_ entries, null beyond count_
};

class TxSortedCollection : public TxCollection {
public:
    // duplicates false refuses an item that compares equal to a held one.
    TxSortedCollection(uint16_t limit, uint16_t delta, bool duplicates);
    TxSortedCollection(const TxSortedCollection& other) = default;

    // Every concrete sorted collection clones into its own kind.
    TxSortedCollection* Clone() const override = 0;

    // Inserts at the position Search gives; false for a refused duplicate.
    bool Insert(TxDataObject* item) override;
    // As Insert; pos receives the insert position, or the position of the
    // equal item when the insert is refused.
    virtual bool InsertPos(TxDataObject* item, uint16_t& pos);
    // Position of an entry that compares equal to item; TXCOLL_NOTFOUND when
    // there is none.
    uint16_t IndexOf(const TxDataObject* item) const override;

    // Negative when element sorts before key, 0 when equal, positive after.
    virtual int Compare(const TxDataObject* element, const TxDataObject* key) const = 0;

    // Bisection. Found: pos is an equal entry (any one of several). Not found:
    // pos is where key must be inserted to keep the order.
    bool Search(const TxDataObject* key, uint16_t& pos) const;

    bool AllowsDuplicates() const { return duplicates_; }

private:
    bool duplicates_;
};

// A collection entry holding one String.
class TxStringData : public TxDataObject {
public:
    TxStringData() = default;
    explicit TxStringData(const String& s) : string_(s) {}

    TxStringData* Clone() const override;

    const String& GetString() const { return string_; }

private:
    String string_;
};

// Older name of the string entry.
using TxStrData = TxStringData;

// Sorted collection of TxStringData entries, in ascending case-sensitive order
// of their Strings. A null entry sorts before every String.
class TxStrCollection : public TxSortedCollection {
public:
    TxStrCollection(uint16_t limit, uint16_t delta, bool duplicates) : TxSortedCollection(limit, delta, duplicates) {}
    TxStrCollection(const TxStrCollection& other) = default;

    TxStrCollection* Clone() const override;

    int Compare(const TxDataObject* element, const TxDataObject* key) const override;
};
