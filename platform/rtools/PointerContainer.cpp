/*
 * Implements two pointer lists that share the idea of a current entry, whose index is corrected
 * whenever an insertion or removal shifts it. The first spreads its entries over a vector of
 * blocks: a position is translated to a block and an index by walking from the block found last,
 * and full blocks are split or followed by a new one. The second keeps key and pointer pairs in
 * one vector sorted by key and finds them by binary search. In both, running out of memory while
 * inserting is answered with false.
 */
#include "rtools/PointerContainer.h"

#include <algorithm>
#include <new>

// ------------------------------------------------------- PointerContainer

PointerContainer::PointerContainer(uint16_t blockSize, uint16_t initSize, uint16_t step)
    // Splitting a full block needs room for at least two halves.
    : blockSize_(std::max<uint16_t>(blockSize, 4)),
      initSize_(std::clamp<uint16_t>(initSize, 1, std::max<uint16_t>(blockSize, 4))),
      step_(std::max<uint16_t>(step, 1)) {}

// Walks from the cached block to the one holding pos and caches that. With blocks of 4 and 3
// entries and the cache on block 1 (start 4), pos 2 steps back to block 0 and answers {0, 2}; pos
// 4 answers {1, 0}, not the end of block 0.
std::pair<size_t, uint32_t> PointerContainer::Locate(uint32_t pos) const {
    size_t b = cacheBlock_;
    uint32_t start = cacheStart_;
    if (b >= blocks_.size()) b = 0, start = 0;
    while (pos < start) {
        --b;
        start -= uint32_t(blocks_[b].size());
    }
    // The last block is never left, so pos == count_ yields its end, where an append goes.
    while (b + 1 < blocks_.size() && pos - start >= blocks_[b].size()) {
        start += uint32_t(blocks_[b].size());
        ++b;
    }
    cacheBlock_ = b;
    cacheStart_ = start;
    return {b, pos - start};
}

bool PointerContainer::Insert(void* p, uint32_t pos) {
    // Keeps every valid position below 0xFFFFFFFF, which stands for both "append" and "not found".
    if (count_ == CONTAINER_APPEND - 1) return false;
    if (pos > count_) pos = count_;
    try {
        if (blocks_.empty()) {
            blocks_.emplace_back();
            blocks_.back().reserve(initSize_);
            cacheBlock_ = 0;
            cacheStart_ = 0;
        }
        auto [b, i] = Locate(pos);
        Block* block = &blocks_[b];
        if (block->size() >= blockSize_) {
            // Splitting here would leave half-filled blocks behind when a list is filled from
            // front to back.
            if (b + 1 == blocks_.size() && i == block->size()) {
                // Appending: start a new block and leave this one full.
                uint32_t full = uint32_t(block->size());
                blocks_.emplace_back();
                blocks_.back().reserve(std::min<size_t>(blockSize_, std::max<size_t>(initSize_, step_)));
                // Locate left cacheStart_ at the start of block b, so adding that block's length
                // gives the start of the new one.
                cacheBlock_ = b + 1;
                cacheStart_ += full;
                b = b + 1;
                i = 0;
            } else {
                // The upper half moves to a new block behind this one. With a block size of 4 and
                // i = 3, half is 2, so the pointer goes to index 1 of the new block.
                size_t half = block->size() / 2;
                Block tail(block->begin() + ptrdiff_t(half), block->end());
                tail.reserve(blockSize_);
                blocks_.insert(blocks_.begin() + ptrdiff_t(b) + 1, std::move(tail));
                // Inserting into blocks_ can move the Block objects, so the pointer is fetched
                // again.
                block = &blocks_[b];
                block->resize(half);
                // i == half stays in the lower block: its end is the same list position as the
                // start of the upper one.
                if (i > half) {
                    i -= uint32_t(half);
                    cacheStart_ += uint32_t(half);
                    ++b;
                }
                cacheBlock_ = b;
            }
            block = &blocks_[b];
        }
        // Grows by at least step_ and at least twofold, but asks for no more than blockSize_; with
        // the defaults 16, 32, 64 and so on up to 1024.
        if (block->size() == block->capacity()) {
            size_t cap = block->capacity();
            block->reserve(std::min<size_t>(blockSize_, std::max<size_t>(cap + step_, cap * 2)));
        }
        block->insert(block->begin() + i, p);
    } catch (const std::bad_alloc&) {
        // Block 0 at position 0 is a correct cache pair whatever the blocks look like, so the next
        // Locate can start from it.
        cacheBlock_ = 0;
        cacheStart_ = 0;
        return false;
    }
    ++count_;
    // The first entry becomes current; later, an insertion at or before the current entry pushes
    // it up by one.
    if (cur_ == CONTAINER_ENTRY_NOTFOUND)
        cur_ = 0;
    else if (pos <= cur_)
        ++cur_;
    return true;
}

bool PointerContainer::Insert(void* p) {
    if (cur_ == CONTAINER_ENTRY_NOTFOUND) return Insert(p, uint32_t(0));
    uint32_t pos = cur_;
    if (!Insert(p, pos)) return false;
    // The positional Insert moved cur_ on to keep the old entry current; setting it back selects
    // the new one.
    cur_ = pos;
    return true;
}

// Needs pos < count_, which the callers check.
void* PointerContainer::RemoveAt(uint32_t pos) {
    auto [b, i] = Locate(pos);
    Block& block = blocks_[b];
    void* p = block[i];
    block.erase(block.begin() + i);
    // Empty blocks are dropped, and the cache is reset because it points at the block just erased.
    if (block.empty()) {
        blocks_.erase(blocks_.begin() + ptrdiff_t(b));
        cacheBlock_ = 0;
        cacheStart_ = 0;
    }
    --count_;
    // An entry removed before the current one shifts it down. Removing the current one leaves cur_
    // on its successor, unless it was the last: with 3 entries and cur_ = 2, count_ becomes 2 and
    // cur_ 1.
    if (count_ == 0)
        cur_ = CONTAINER_ENTRY_NOTFOUND;
    else if (pos < cur_ || cur_ == count_)
        --cur_;
    return p;
}

void* PointerContainer::Remove() { return cur_ == CONTAINER_ENTRY_NOTFOUND ? nullptr : RemoveAt(cur_); }

void* PointerContainer::Remove(uint32_t pos) { return pos < count_ ? RemoveAt(pos) : nullptr; }

void* PointerContainer::Remove(void* p) {
    uint32_t pos = GetPos(p);
    return pos == CONTAINER_ENTRY_NOTFOUND ? nullptr : RemoveAt(pos);
}

void* PointerContainer::Replace(void* p, uint32_t pos) {
    if (pos >= count_) return nullptr;
    auto [b, i] = Locate(pos);
    void* old = blocks_[b][i];
    blocks_[b][i] = p;
    return old;
}

void* PointerContainer::Replace(void* p) { return cur_ == CONTAINER_ENTRY_NOTFOUND ? nullptr : Replace(p, cur_); }

void* PointerContainer::Replace(void* p, void* old) {
    uint32_t pos = GetPos(old);
    if (pos == CONTAINER_ENTRY_NOTFOUND) return nullptr;
    Replace(p, pos);
    return old;
}

void* PointerContainer::GetObject(uint32_t pos) const {
    if (pos >= count_) return nullptr;
    auto [b, i] = Locate(pos);
    return blocks_[b][i];
}

// A linear search through the blocks in list order, so the first of several equal pointers is
// found; the cache is neither used nor changed.
uint32_t PointerContainer::GetPos(const void* p) const {
    uint32_t start = 0;
    for (const Block& block : blocks_) {
        auto it = std::find(block.begin(), block.end(), p);
        if (it != block.end()) return start + uint32_t(it - block.begin());
        start += uint32_t(block.size());
    }
    return CONTAINER_ENTRY_NOTFOUND;
}

void* PointerContainer::Seek(uint32_t pos) {
    if (pos >= count_) return nullptr;
    cur_ = pos;
    return GetObject(pos);
}

void* PointerContainer::First() { return Seek(0); }

void* PointerContainer::Last() { return count_ ? Seek(count_ - 1) : nullptr; }

// The check also keeps cur_ + 1 from wrapping round to 0 in an empty container.
void* PointerContainer::Next() { return cur_ == CONTAINER_ENTRY_NOTFOUND ? nullptr : Seek(cur_ + 1); }

void* PointerContainer::Prev() { return cur_ == CONTAINER_ENTRY_NOTFOUND || cur_ == 0 ? nullptr : Seek(cur_ - 1); }

void PointerContainer::Clear() {
    blocks_.clear();
    count_ = 0;
    cur_ = CONTAINER_ENTRY_NOTFOUND;
    cacheBlock_ = 0;
    cacheStart_ = 0;
}

// ----------------------------------------------------------- PointerTable

std::vector<PointerTable::Entry>::const_iterator PointerTable::Find(uint32_t key) const {
    // lower_bound gives the first entry whose key is not below the one sought, so equality must
    // still be checked.
    auto it =
        std::lower_bound(entries_.begin(), entries_.end(), key, [](const Entry& e, uint32_t k) { return e.first < k; });
    return it != entries_.end() && it->first == key ? it : entries_.end();
}

bool PointerTable::Insert(uint32_t key, void* p) {
    auto it =
        std::lower_bound(entries_.begin(), entries_.end(), key, [](const Entry& e, uint32_t k) { return e.first < k; });
    // Keys stay unique; otherwise it is the place that keeps entries_ sorted.
    if (it != entries_.end() && it->first == key) return false;
    uint32_t pos = uint32_t(it - entries_.begin());
    try {
        entries_.insert(it, Entry(key, p));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (cur_ == CONTAINER_ENTRY_NOTFOUND)
        cur_ = 0;
    else if (pos <= cur_)
        ++cur_;
    return true;
}

void* PointerTable::Remove(uint32_t key) {
    auto it = Find(key);
    if (it == entries_.end()) return nullptr;
    void* p = it->second;
    // Taken before the erase, which invalidates the iterator.
    uint32_t pos = uint32_t(it - entries_.cbegin());
    entries_.erase(it);
    if (entries_.empty())
        cur_ = CONTAINER_ENTRY_NOTFOUND;
    else if (pos < cur_ || cur_ == entries_.size())
        --cur_;
    return p;
}

void* PointerTable::Replace(uint32_t key, void* p) {
    auto it = Find(key);
    if (it == entries_.end()) return nullptr;
    // Find answers a const_iterator, so the entry is reached by index to be changed.
    auto& entry = entries_[size_t(it - entries_.cbegin())];
    void* old = entry.second;
    entry.second = p;
    return old;
}

void* PointerTable::Get(uint32_t key) const {
    auto it = Find(key);
    return it == entries_.end() ? nullptr : it->second;
}

bool PointerTable::IsKeyValid(uint32_t key) const { return Find(key) != entries_.end(); }

void* PointerTable::GetObject(uint32_t pos) const { return pos < entries_.size() ? entries_[pos].second : nullptr; }

// 0 can also be a real key; IsKeyValid or Count tells the cases apart.
uint32_t PointerTable::GetKey(uint32_t pos) const { return pos < entries_.size() ? entries_[pos].first : 0; }

uint32_t PointerTable::GetPos(uint32_t key) const {
    auto it = Find(key);
    return it == entries_.end() ? CONTAINER_ENTRY_NOTFOUND : uint32_t(it - entries_.begin());
}

void* PointerTable::First() {
    if (entries_.empty()) return nullptr;
    cur_ = 0;
    return entries_[0].second;
}

void* PointerTable::Last() {
    if (entries_.empty()) return nullptr;
    cur_ = uint32_t(entries_.size() - 1);
    return entries_[cur_].second;
}

void* PointerTable::Next() {
    // The first test must stay: cur_ + 1 would wrap to 0 for the "not found" value.
    if (cur_ == CONTAINER_ENTRY_NOTFOUND || cur_ + 1 >= entries_.size()) return nullptr;
    return entries_[++cur_].second;
}

void* PointerTable::Prev() {
    if (cur_ == CONTAINER_ENTRY_NOTFOUND || cur_ == 0) return nullptr;
    return entries_[--cur_].second;
}

void PointerTable::Clear() {
    entries_.clear();
    cur_ = CONTAINER_ENTRY_NOTFOUND;
}
