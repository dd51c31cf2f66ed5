// Growable arrays of plain elements (pointers or small numbers) in one block
// that grows and shrinks in whole steps, so that repeated single inserts do
// not reallocate each time.
//
// The block always has count + free places; free and step are 8-bit, so a
// step is at most 255 elements. The array does not own what pointer elements
// point to, except through DeleteAndDestroy.
//
// Blocks are made with new[] and freed with delete[]; a block handed to
// SetData must be made the same way.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

#include "rtools/String.h"

// Position answered for "not held"; as an insert position it means "append".
constexpr uint16_t TXPTRARRAY_NOTFOUND = 0xFFFF;

template <typename T>
class TxPtrArray {
    static_assert(std::is_trivially_copyable_v<T>, "elements are moved as raw bytes");

public:
    // Called by ForEach with the address of one element; false stops the walk.
    using ForEachFunction = bool (*)(T* element, void* user);

    // A block of initial places (none when initial is 0); step 0 means a step
    // of initial.
    TxPtrArray(uint8_t initial, uint8_t step) : step_(step != 0 ? step : initial) {
        if (initial != 0) {
            data_ = new (std::nothrow) T[initial];
            if (data_) free_ = initial;
        }
    }
    TxPtrArray(const TxPtrArray&) = delete;
    TxPtrArray& operator=(const TxPtrArray&) = delete;
    ~TxPtrArray() { delete[] data_; }

    // Inserts one element at pos; pos TXPTRARRAY_NOTFOUND or any position at
    // or past the count appends. False (nothing changed) when the count would
    // pass 65535 or memory is exhausted.
    bool Insert(T element, uint16_t pos) {
        if (count_ == UINT16_MAX) return false;
        if (free_ == 0 && !Resize(Step() * (count_ / Step() + 1u))) return false;
        if (pos > count_) pos = count_;
        if (pos < count_) std::memmove(data_ + pos + 1, data_ + pos, (count_ - pos) * sizeof(T));
        data_[pos] = element;
        ++count_;
        --free_;
        return true;
    }

    // Inserts n elements at pos, copied from source; a null source leaves the
    // new places as they are. Positions and failures as for one element. The
    // source may lie in this array's own block.
    bool Insert(const T* source, uint16_t n, uint16_t pos) {
        if (n > UINT16_MAX - count_) return false;
        if (pos > count_) pos = count_;
        // A source inside the block would move or be freed under our feet.
        T* own = nullptr;
        if (source && n != 0 && data_ && std::less_equal<const T*>()(data_, source) &&
            std::less<const T*>()(source, data_ + count_ + free_)) {
            own = new (std::nothrow) T[n];
            if (!own) return false;
            std::memcpy(own, source, n * sizeof(T));
            source = own;
        }
        if (free_ < n) {
            const uint16_t oldCount = count_;
            const uint32_t size = Step() * ((n + count_ - 1u) / Step() + 1u);
            if (!Resize(size)) {
                delete[] own;
                return false;
            }
            // size lies in n + count .. n + count + step - 1.
            free_ = static_cast<uint8_t>(size - n - oldCount);
        } else {
            free_ = static_cast<uint8_t>(free_ - n);
        }
        if (pos < count_) std::memmove(data_ + pos + n, data_ + pos, (count_ - pos) * sizeof(T));
        if (source && n != 0) std::memcpy(data_ + pos, source, n * sizeof(T));
        count_ = static_cast<uint16_t>(count_ + n);
        delete[] own;
        return true;
    }

    // Removes n elements from pos; the part past the count is ignored. The
    // block shrinks to the next multiple of the step above the count once
    // more than a step would stand free.
    void Remove(uint16_t pos, uint16_t n) {
        if (pos >= count_) return;
        if (n > count_ - pos) n = static_cast<uint16_t>(count_ - pos);
        if (n == 0) return;
        if (pos + n < count_) std::memmove(data_ + pos, data_ + pos + n, (count_ - pos - n) * sizeof(T));
        count_ = static_cast<uint16_t>(count_ - n);
        if (static_cast<int>(Step()) - free_ < n) {
            // On exhausted memory the larger block stays. Its spare places
            // may then pass what the 8-bit free count holds; counting fewer
            // than there are is harmless, the block is freed whole.
            if (!Resize(Step() * (count_ / Step() + 1u)))
                free_ = static_cast<uint8_t>(free_ + n > UINT8_MAX ? UINT8_MAX : free_ + n);
        } else {
            free_ = static_cast<uint8_t>(free_ + n);
        }
    }

    // Deletes what each non-null entry of the n from pos points to, then
    // removes the entries.
    void DeleteAndDestroy(uint16_t pos, uint16_t n) requires std::is_pointer_v<T> {
        if (pos >= count_) return;
        if (n > count_ - pos) n = static_cast<uint16_t>(count_ - pos);
        for (uint16_t i = pos; i < pos + n; ++i) {
            delete data_[i];
            data_[i] = nullptr;
        }
        Remove(pos, n);
    }

    // Calls fn for the elements start .. end - 1 until it returns false;
    // answers the last result, false when start >= end or end > count.
    bool ForEach(uint16_t start, uint16_t end, ForEachFunction fn, void* user) {
        if (!fn || start >= end || end > count_) return false;
        bool result = false;
        for (uint16_t i = start; i < end; ++i) {
            result = fn(data_ + i, user);
            if (!result) break;
        }
        return result;
    }

    // Takes block (made with new[]) as the storage, holding n elements and no
    // free places; the old block is freed.
    void SetData(T* block, uint16_t n) {
        if (block != data_) delete[] data_;
        data_ = block;
        count_ = block ? n : 0;
        free_ = 0;
    }

    // First index holding ptr; TXPTRARRAY_NOTFOUND when absent.
    uint16_t GetPos(T ptr) const requires std::is_pointer_v<T> {
        for (uint16_t i = 0; i < count_; ++i)
            if (data_[i] == ptr) return i;
        return TXPTRARRAY_NOTFOUND;
    }

    // Address of entry n; null when n >= count.
    T* GetEntry(uint16_t n) const { return n < count_ ? data_ + n : nullptr; }
    uint16_t GetCount() const { return count_; }
    // Unused places at the end of the block.
    uint8_t GetFree() const { return free_; }

private:
    // An array made with initial size 0 and step 0 is not meant for inserting;
    // it grows by one place so that it stays sound.
    uint32_t Step() const { return step_ != 0 ? step_ : 1u; }

    // A block of n places holding the count elements; false (unchanged) when
    // memory is exhausted. The free count it sets is only right when n - count
    // is at most one step; the block insert sets its own.
    bool Resize(uint32_t n) {
        T* block = new (std::nothrow) T[n];
        if (!block) return false;
        if (data_) std::memcpy(block, data_, count_ * sizeof(T));
        delete[] data_;
        data_ = block;
        free_ = static_cast<uint8_t>(n - count_);
        return true;
    }

    T* data_ = nullptr;
    uint8_t free_ = 0;
    uint8_t step_;
    uint16_t count_ = 0;
};

// Pointers to Strings; DeleteAndDestroy deletes the Strings.
using TxStringPtrArray = TxPtrArray<String*>;
// 16-bit values of the dBase table access.
using TxUShortArray = TxPtrArray<uint16_t>;
using TxShortArray = TxPtrArray<int16_t>;
