// Allocation that answers null instead of throwing: callers test the answer.
//
// The program's rule for running out of memory (docs/ARCHITECTURE.md): where
// a size comes from the user or from a file, it is checked against its limit
// before anything is allocated, and the allocation answers null (these
// functions, ObNew, new (std::nothrow)), which the caller reports as its
// failure. Everywhere else -- standard containers, strings, make_unique --
// std::bad_alloc is not caught: it ends the program with a clear message
// (ObInstallOutOfMemoryRule, called first thing by every program).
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

// Makes an std::bad_alloc that nothing caught end the program with the
// message "<program>: kein Speicher mehr frei; das Programm wird beendet."
// on stderr (any other escaping exception ends it with its own message).
// The nothrow allocations above keep answering null.
void ObInstallOutOfMemoryRule(const char* program);
