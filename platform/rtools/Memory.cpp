#include "rtools/Memory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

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

namespace {

const char* gProgram = "tabrix";

[[noreturn]] void Terminate() {
    // The message is written without allocating: memory may be gone.
    const char* what = "unbekannte Ausnahme";
    bool outOfMemory = false;
    if (std::exception_ptr e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
    }
    if (outOfMemory)
        std::fprintf(stderr, "%s: kein Speicher mehr frei; das Programm wird beendet.\n", gProgram);
    else
        std::fprintf(stderr, "%s: interner Fehler (%s); das Programm wird beendet.\n", gProgram, what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

void ObInstallOutOfMemoryRule(const char* program) {
    if (program) gProgram = program;
    std::set_terminate(&Terminate);
}
