#include "rtools/Memory.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Larger requests cannot be met by any allocator; refusing them here keeps a
// sanitizer build from treating them as a fault.
constexpr size_t MAX_BLOCK = size_t(PTRDIFF_MAX);

}  // namespace

void* ObAlloc(size_t size) {
    if (size > MAX_BLOCK) return nullptr;
    return std::malloc(size > 0 ? size : 1);
}

void* ObAllocZero(size_t size) {
    if (size > MAX_BLOCK) return nullptr;
    return std::calloc(size > 0 ? size : 1, 1);
}

void ObFree(void* block) { std::free(block); }

void* ObAllocLarge(uint32_t size) { return ObAlloc(size); }

void ObFreeLarge(void* block) { ObFree(block); }
