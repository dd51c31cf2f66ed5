/*
 * Keeps owned objects in a growing pointer array, in insertion order or sorted by a virtual
 * Compare. Inserts in both kinds end in AtInsert and removals of single items in AtFree, so
 * growth, gap handling and the count live there. The sorted kind adds only a bisection that picks
 * the index. Slots beyond the count are kept null, and running out of memory for the array shows
 * as a null array instead of an exception.
 */
#include "core/TxCollection.h"

#include <cstring>
#include <new>

namespace {

// A zeroed array of n entries, or null when memory is exhausted.
TxDataObject** NewItemArray(uint32_t n) { return new (std::nothrow) TxDataObject*[n](); }

}  // namespace

TxCollection::TxCollection(uint16_t limit, uint16_t delta) {
    // The step is settled first because the limit is then raised to it. A step of 0 becomes 1,
    // since growing by nothing would leave AtInsert no room. For example, limit 10 with delta 5000
    // gives 1024 for both.
    if (delta > TXCOLL_MAXDELTA)
        delta = TXCOLL_MAXDELTA;
    else if (delta == 0)
        delta = 1;
    if (limit > TXCOLL_MAXCOUNT)
        limit = TXCOLL_MAXCOUNT;
    else if (limit < delta)
        limit = delta;
    limit_ = limit;
    delta_ = delta;
    items_ = NewItemArray(limit_);
}

TxCollection::TxCollection(const TxCollection& other)
    : TxDataObject(other), count_(other.count_), limit_(other.limit_), delta_(other.delta_) {
    items_ = NewItemArray(limit_);
    if (!items_) {
        // The count was already copied, so it must be reset: At and IndexOf trust it and would
        // otherwise index a null array.
        count_ = 0;
        return;
    }
    for (uint16_t i = 0; i < count_; ++i) {
        const TxDataObject* source = other.items_[i];
        if (!source) continue;
        items_[i] = source->Clone();
        if (!items_[i]) {
            // Slots not yet filled are still null from the zeroed allocation, so deleting over the
            // full count frees just the clones made so far.
            DeleteItems();
            delete[] items_;
            items_ = nullptr;
            count_ = 0;
            return;
        }
    }
}

TxCollection::~TxCollection() {
    DeleteItems();
    delete[] items_;
}

void TxCollection::DeleteItems() {
    if (!items_) return;
    for (uint16_t i = 0; i < count_; ++i) {
        delete items_[i];
        items_[i] = nullptr;
    }
}

TxCollection* TxCollection::Clone() const {
    TxCollection* copy = new (std::nothrow) TxCollection(*this);
    // A constructor cannot return failure, so the missing array is the sign that copying ran out
    // of memory.
    if (copy && !copy->HasArray()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

bool TxCollection::Insert(TxDataObject* item) { return AtInsert(count_, item); }

bool TxCollection::AtInsert(uint16_t index, TxDataObject* item) {
    // An index equal to the count is allowed and appends.
    if (count_ >= TXCOLL_MAXCOUNT || index > count_ || !items_) return false;
    if (count_ == limit_) {
        // count_ < 16384 here, so the grown limit stays below 17408.
        const uint16_t newLimit = static_cast<uint16_t>(limit_ + delta_);
        TxDataObject** grown = NewItemArray(newLimit);
        if (!grown) return false;
        // The old array is released only after the new one exists, so a failed allocation leaves
        // the collection as it was. Only the pointers move; the objects stay where they are.
        std::memcpy(grown, items_, count_ * sizeof(TxDataObject*));
        delete[] items_;
        items_ = grown;
        limit_ = newLimit;
    }
    // With 3 entries and index 1, entries 1 and 2 move to 2 and 3. The ranges overlap, which
    // memmove permits and memcpy does not.
    std::memmove(items_ + index + 1, items_ + index, (count_ - index) * sizeof(TxDataObject*));
    items_[index] = item;
    ++count_;
    return true;
}

TxDataObject* TxCollection::At(uint16_t index) const { return index < count_ ? items_[index] : nullptr; }

uint16_t TxCollection::IndexOf(const TxDataObject* item) const {
    for (uint16_t i = 0; i < count_; ++i)
        if (items_[i] == item) return i;
    return TXCOLL_NOTFOUND;
}

void TxCollection::AtFree(uint16_t index) {
    if (!items_ || index >= count_) return;
    delete items_[index];
    // With 4 entries and index 1, two pointers move down. For the last entry the length is 0 and
    // nothing moves.
    std::memmove(items_ + index, items_ + index + 1, (count_ - index - 1) * sizeof(TxDataObject*));
    --count_;
    // The move leaves a second copy of the last pointer behind; clearing it keeps the unused slots
    // null.
    items_[count_] = nullptr;
}

// For an item that is not held, IndexOf gives 0xFFFF, which is above any possible count, so AtFree
// does nothing.
void TxCollection::Free(const TxDataObject* item) { AtFree(IndexOf(item)); }

void TxCollection::FreeAll() {
    // The emptied array already has limit_ places, so it is kept rather than
    // exchanged for a new one of the same size; only a missing array is made.
    DeleteItems();
    count_ = 0;
    if (!items_) items_ = NewItemArray(limit_);
}

TxSortedCollection::TxSortedCollection(uint16_t limit, uint16_t delta, bool duplicates)
    : TxCollection(limit, delta), duplicates_(duplicates) {}

// Needs the entries to be in Compare order already. Searching A, C, E for D tests C, then E, and
// ends with pos 2, the place between them.
bool TxSortedCollection::Search(const TxDataObject* key, uint16_t& pos) const {
    // Signed bounds: hi starts at -1 for an empty collection.
    int lo = 0;
    int hi = static_cast<int>(GetCount()) - 1;
    bool found = false;
    while (hi >= lo) {
        const int mid = (lo + hi) / 2;
        const int c = Compare(At(static_cast<uint16_t>(mid)), key);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                // With hi now at mid - 1, setting lo to mid ends the loop at the first match and
                // makes pos that entry.
                lo = mid;
                found = true;
            }
        }
    }
    pos = static_cast<uint16_t>(lo);
    return found;
}

bool TxSortedCollection::Insert(TxDataObject* item) {
    uint16_t pos;
    // An allowed duplicate goes in front of the equal entry that was found. Search runs first in
    // the condition because pos is needed on both paths.
    if (Search(item, pos) && !duplicates_) return false;
    return AtInsert(pos, item);
}

bool TxSortedCollection::InsertPos(TxDataObject* item, uint16_t& pos) {
    if (Search(item, pos) && !duplicates_) return false;
    return AtInsert(pos, item);
}

// Matches by Compare rather than by pointer, so a temporary key object is enough to look up an
// entry.
uint16_t TxSortedCollection::IndexOf(const TxDataObject* item) const {
    uint16_t pos;
    return Search(item, pos) ? pos : TXCOLL_NOTFOUND;
}

TxStringData* TxStringData::Clone() const { return new (std::nothrow) TxStringData(*this); }

// Repeats the base version with its own type, because the copy must keep this class's Compare.
TxStrCollection* TxStrCollection::Clone() const {
    TxStrCollection* copy = new (std::nothrow) TxStrCollection(*this);
    if (copy && !copy->HasArray()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

int TxStrCollection::Compare(const TxDataObject* element, const TxDataObject* key) const {
    // Handles nulls before the casts are dereferenced: a null element against a real key gives 0 -
    // 1 = -1, and two nulls give 0, so they count as duplicates.
    if (!element || !key) return (element ? 1 : 0) - (key ? 1 : 0);
    const String& a = static_cast<const TxStringData*>(element)->GetString();
    const String& b = static_cast<const TxStringData*>(key)->GetString();
    switch (a.CompareTo(b)) {
    case COMPARE_EQUAL:
        return 0;
    case COMPARE_LESS:  // b sorts before a
        return 1;
    default:
        return -1;
    }
}
