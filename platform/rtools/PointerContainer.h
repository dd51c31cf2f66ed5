// Lists of untyped pointers. They never delete what they point to.
//
// PointerContainer keeps its pointers in blocks (1024 entries by default), so
// that inserting and removing in the middle of a long list stays cheap, and
// has a current position for First/Next walks and for the operations
// without a position.
//
// PointerTable maps 32-bit keys to pointers, in key order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

constexpr uint32_t CONTAINER_APPEND = 0xFFFFFFFF;
constexpr uint32_t CONTAINER_ENTRY_NOTFOUND = 0xFFFFFFFF;

class PointerContainer {
public:
    // blockSize: entries per block; initSize: room of the first block;
    // step: the least growth of a block that is not yet full.
    explicit PointerContainer(uint16_t blockSize = 1024, uint16_t initSize = 16, uint16_t step = 16);

    // Inserts before the current entry, which becomes the new one; into an
    // empty container as its first entry. False when there is no memory.
    bool Insert(void* p);
    // Inserts at pos (CONTAINER_APPEND or any pos past the end: at the end).
    // The current entry stays the same.
    bool Insert(void* p, uint32_t pos);

    // Remove answers the removed pointer, or null when there was none. After
    // removing the current entry the next one is current (the last one when
    // the current was the last).
    void* Remove();
    void* Remove(uint32_t pos);
    void* Remove(int32_t pos) { return pos < 0 ? nullptr : Remove(uint32_t(pos)); }
    // Removes the first entry holding p.
    void* Remove(void* p);

    // Replace answers the old pointer, or null when there was none (then
    // nothing changes).
    void* Replace(void* p);
    void* Replace(void* p, uint32_t pos);
    void* Replace(void* p, int32_t pos) { return pos < 0 ? nullptr : Replace(p, uint32_t(pos)); }
    void* Replace(void* p, void* old);

    uint32_t Count() const { return count_; }
    // Null past the end.
    void* GetObject(uint32_t pos) const;
    // CONTAINER_ENTRY_NOTFOUND when p is not in the list.
    uint32_t GetPos(const void* p) const;

    // The walk: null at the end (the current entry then stays).
    void* First();
    void* Last();
    void* Next();
    void* Prev();
    // Makes pos the current entry; null (and no change) past the end.
    void* Seek(uint32_t pos);
    void* GetCurObject() const { return GetObject(cur_); }
    // CONTAINER_ENTRY_NOTFOUND when the container is empty.
    uint32_t GetCurPos() const { return cur_; }

    void Clear();

private:
    using Block = std::vector<void*>;

    // The block of pos and pos's index in it; pos == Count() gives the end of
    // the last block.
    std::pair<size_t, uint32_t> Locate(uint32_t pos) const;
    void* RemoveAt(uint32_t pos);

    std::vector<Block> blocks_;
    uint32_t count_ = 0;
    uint32_t cur_ = CONTAINER_ENTRY_NOTFOUND;
    uint16_t blockSize_;
    uint16_t initSize_;
    uint16_t step_;
    // The block last found and the position of its first entry: a walk in
    // either direction finds its block at once.
    mutable size_t cacheBlock_ = 0;
    mutable uint32_t cacheStart_ = 0;
};

class PointerTable {
public:
    // False when the key is there already, or when there is no memory.
    bool Insert(uint32_t key, void* p);
    // The removed pointer, null when the key was absent.
    void* Remove(uint32_t key);
    // The old pointer, null (and nothing inserted) when the key is absent.
    void* Replace(uint32_t key, void* p);
    // Null when the key is absent.
    void* Get(uint32_t key) const;
    bool IsKeyValid(uint32_t key) const;

    uint32_t Count() const { return uint32_t(entries_.size()); }
    // By position in key order; null (key 0) past the end.
    void* GetObject(uint32_t pos) const;
    uint32_t GetKey(uint32_t pos) const;
    // CONTAINER_ENTRY_NOTFOUND when the key is absent.
    uint32_t GetPos(uint32_t key) const;

    // The walk in key order: null at the end (the current entry then stays).
    void* First();
    void* Last();
    void* Next();
    void* Prev();
    void* GetCurObject() const { return GetObject(cur_); }
    // The key of the current entry; 0 when there is none.
    uint32_t GetCurKey() const { return GetKey(cur_); }

    void Clear();

private:
    using Entry = std::pair<uint32_t, void*>;
    std::vector<Entry>::const_iterator Find(uint32_t key) const;

    std::vector<Entry> entries_;
    uint32_t cur_ = CONTAINER_ENTRY_NOTFOUND;
};
