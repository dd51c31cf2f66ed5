// Allocation that answers null instead of throwing: callers test the answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// A block of size bytes or null. Size 0 still gives a block of its own, so
// null always means "no memory".
void* ObAlloc(size_t size);
// The same, filled with zeros.
void* ObAllocZero(size_t size);
// Takes null.
void ObFree(void* block);

// Large blocks (over 64 KB allowed) by a 32-bit size; null when exhausted.
void* ObAllocLarge(uint32_t size);
void ObFreeLarge(void* block);

// An object made with new(std::nothrow): null when there is no memory.
// A constructor that throws is a fault of that class; nothing here catches.
template <typename T, typename... Args>
T* ObNew(Args&&... args) {
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

template <typename T>
void ObDelete(T* object) {
    delete object;
}
