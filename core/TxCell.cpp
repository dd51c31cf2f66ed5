#include "core/TxCell.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <pwd.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/TxFormulaCell.h"
#include "rtools/Date.h"
#include "rtools/LocaleSettings.h"
#include "rtools/Memory.h"
#include "rtools/ObStream.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"

// ---------------------------------------------------------------------------
// Cell block allocator.
//
// A sheet holds up to two million cells, most of them numbers; a general
// allocator spends 8 bytes of bookkeeping and 8 of rounding on each 24-byte
// cell. The simple kinds therefore come from 64 KiB chunks, aligned to their
// size so that a block finds its chunk by masking its address. Each chunk keeps
// its own free list and live count; a chunk that falls empty gives its pages
// back to the system, except the last one with room, which stays for the next
// cell.
//
// The chunks are cut from 4 MiB slabs mapped from the system: an aligned
// allocation of each 64 KiB chunk on its own costs the C allocator a mapping
// of about twice that, and resident memory follows. A slab stays mapped;
// the pages of its empty chunks are released and come back zeroed when the
// chunk is used again.
//
// Under AddressSanitizer every cell goes to the general allocator, so that use
// after free and leaks of single cells are still found.

namespace {

// clang (the fuzz build) has no __SANITIZE_ADDRESS__, only the feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TX_CELLS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TX_CELLS_UNDER_ASAN)
constexpr bool kUseBlocks = false;
#else
constexpr bool kUseBlocks = true;
#endif

constexpr size_t kBlockSize = 24;
constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kSlabSize = 64 * kChunkSize;
// The first page of an empty chunk holds its link and stays.
constexpr size_t kSystemPage = 4096;

struct FreeBlock {
    FreeBlock* next;
};

struct Chunk {
    Chunk* prev;  // list of chunks with room
    Chunk* next;
    FreeBlock* free;  // given-back blocks of this chunk
    uint32_t live;    // blocks handed out
    uint32_t bump;    // blocks never handed out start here
    bool listed;
};

constexpr size_t kHeader = (sizeof(Chunk) + 7) & ~size_t(7);
constexpr uint32_t kBlocksPerChunk = uint32_t((kChunkSize - kHeader) / kBlockSize);

class CellBlocks {
public:
    void* Alloc() {
        Lock lock(busy_);
        Chunk* c = room_;
        if (!c) {
            void* mem = TakeChunk();
            if (!mem) return nullptr;
            c = new (mem) Chunk{nullptr, nullptr, nullptr, 0, 0, false};
            Link(c);
            systemBytes_ += kChunkSize;
        }
        void* block;
        if (c->free) {
            block = c->free;
            c->free = c->free->next;
        } else {
            block = reinterpret_cast<char*>(c) + kHeader + size_t(c->bump) * kBlockSize;
            ++c->bump;
        }
        ++c->live;
        ++live_;
        if (c->live == kBlocksPerChunk) Unlink(c);
        return block;
    }

    void Free(void* block) {
        Lock lock(busy_);
        Chunk* c = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkSize - 1));
        FreeBlock* f = static_cast<FreeBlock*>(block);
        f->next = c->free;
        c->free = f;
        --c->live;
        --live_;
        if (!c->listed) Link(c);
        if (c->live == 0 && (c->prev || c->next)) {
            Unlink(c);
            c->~Chunk();
            GiveChunk(c);
            systemBytes_ -= kChunkSize;
        }
    }

    TxCellAllocStats Stats() {
        Lock lock(busy_);
        return {live_, systemBytes_};
    }

private:
    // The document model runs on one thread; the lock only guards against a
    // test or tool that makes cells on another.
    struct Lock {
        explicit Lock(std::atomic_flag& f) : flag(f) {
            while (flag.test_and_set(std::memory_order_acquire)) {
            }
        }
        ~Lock() { flag.clear(std::memory_order_release); }
        std::atomic_flag& flag;
    };

    // A chunk of the slabs: a given-back one first, else the next unused one
    // of the current slab, else one of a new slab. Null without memory.
    void* TakeChunk() {
        if (emptyChunks_) {
            EmptyChunk* e = emptyChunks_;
            emptyChunks_ = e->next;
            return e;
        }
        if (slabNext_ == slabEnd_) {
            // Mapped one chunk larger, then cut to the chunk alignment.
            const size_t mapped = kSlabSize + kChunkSize;
            void* mem = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (mem == MAP_FAILED) return nullptr;
            const uintptr_t start = reinterpret_cast<uintptr_t>(mem);
            const uintptr_t aligned = (start + kChunkSize - 1) & ~uintptr_t(kChunkSize - 1);
            if (aligned > start) munmap(mem, aligned - start);
            const uintptr_t tail = aligned + kSlabSize;
            if (start + mapped > tail) munmap(reinterpret_cast<void*>(tail), start + mapped - tail);
            slabNext_ = reinterpret_cast<char*>(aligned);
            slabEnd_ = slabNext_ + kSlabSize;
        }
        void* chunk = slabNext_;
        slabNext_ += kChunkSize;
        return chunk;
    }

    // An empty chunk's pages go back to the system; the chunk stays for reuse.
    void GiveChunk(void* chunk) {
        madvise(static_cast<char*>(chunk) + kSystemPage, kChunkSize - kSystemPage, MADV_DONTNEED);
        EmptyChunk* e = new (chunk) EmptyChunk{emptyChunks_};
        emptyChunks_ = e;
    }

    void Link(Chunk* c) {
        c->prev = nullptr;
        c->next = room_;
        if (room_) room_->prev = c;
        room_ = c;
        c->listed = true;
    }
    void Unlink(Chunk* c) {
        if (c->prev)
            c->prev->next = c->next;
        else
            room_ = c->next;
        if (c->next) c->next->prev = c->prev;
        c->prev = c->next = nullptr;
        c->listed = false;
    }

    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    Chunk* room_ = nullptr;
    struct EmptyChunk {
        EmptyChunk* next;
    };
    EmptyChunk* emptyChunks_ = nullptr;
    char* slabNext_ = nullptr;
    char* slabEnd_ = nullptr;
    size_t live_ = 0;
    size_t systemBytes_ = 0;
};

// Never destroyed: cells of static objects may outlive every other static.
CellBlocks& Blocks() {
    static CellBlocks* blocks = new CellBlocks;
    return *blocks;
}

std::atomic<size_t> g_looseLive{0};

// Until the application sets the user's name from its settings, notes are
// stamped with the login name.
String LoginName() {
    const char* name = nullptr;
    if (const passwd* entry = getpwuid(geteuid())) name = entry->pw_name;
    if (!name || !*name) name = getlogin();
    if (!name || !*name) name = std::getenv("USER");
    return name && *name ? String::FromUtf8(name) : String();
}

String& NoteAuthor() {
    static String* author = new String(LoginName());
    return *author;
}

}  // namespace

static_assert(sizeof(TxValueCell) <= kBlockSize);
static_assert(sizeof(TxStringCell) <= kBlockSize);
static_assert(sizeof(TxNoteCell) <= kBlockSize);
static_assert(sizeof(TxEditCell) <= kBlockSize);
static_assert(sizeof(FreeBlock) <= kBlockSize);

void* TxCell::operator new(size_t size, const std::nothrow_t&) noexcept {
    if (kUseBlocks && size <= kBlockSize) return Blocks().Alloc();
    void* p = ::operator new(size, std::nothrow);
    if (p) ++g_looseLive;
    return p;
}

void* TxCell::operator new(size_t size) {
    void* p = operator new(size, std::nothrow);
    if (!p) throw std::bad_alloc();
    return p;
}

void TxCell::operator delete(void* block, size_t size) noexcept {
    if (!block) return;
    if (kUseBlocks && size <= kBlockSize) {
        Blocks().Free(block);
    } else {
        --g_looseLive;
        ::operator delete(block);
    }
}

void TxCell::operator delete(void* block, const std::nothrow_t&) noexcept {
    // Only the simple kinds (all of block size) are made through TxCell's
    // own operator new; the formula cell has its own pair.
    operator delete(block, kBlockSize);
}

TxCellAllocStats TxGetCellAllocStats() {
    TxCellAllocStats s = Blocks().Stats();
    s.liveCells += g_looseLive.load();
    return s;
}

// ---------------------------------------------------------------------------
// Notes

void TxSetNoteAuthor(const String& author) { NoteAuthor() = author.IsEmpty() ? LoginName() : author; }
const String& TxGetNoteAuthor() { return NoteAuthor(); }

TxNote::TxNote(const String& text) { SetTextStamped(text); }

void TxNote::SetTextStamped(const String& text) {
    text_ = text;
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    date_ = locale.GetDate(Date());
    date_ += ", ";
    date_ += locale.GetTime(Time(), true, false);
    author_ = TxGetNoteAuthor();
}

void TxNote::Clear() {
    text_ = String();
    date_ = String();
    author_ = String();
}

bool TxNote::Load(ObStream& stream) {
    stream >> text_ >> date_ >> author_;
    return stream.GetError() == ERRCODE_NONE;
}

bool TxNote::Store(ObStream& stream) const {
    stream << text_ << date_ << author_;
    return stream.GetError() == ERRCODE_NONE;
}

// ---------------------------------------------------------------------------
// Base

TxCell::TxCell(const TxCell& other, uint16_t kind) : kind_(kind) {
    if (other.note_) note_ = ObNew<TxNote>(*other.note_);
}

TxCell::~TxCell() { DeleteNote(); }

void TxCell::SetNote(const TxNote& note) {
    if (note.GetText().IsEmpty()) {
        DeleteNote();
    } else if (note_) {
        *note_ = note;
    } else {
        note_ = ObNew<TxNote>(note);
    }
}

bool TxCell::GetNoteCopy(TxNote& out) const {
    if (note_) {
        out = *note_;
        return true;
    }
    out.Clear();
    return false;
}

void TxCell::DeleteNote() {
    delete note_;
    note_ = nullptr;
}

// ---------------------------------------------------------------------------
// Edit cells

TxEditCell::TxEditCell(const EditTextObject* data) : TxCell(CELLTYPE_EDIT) {
    if (data) data_ = data->Clone();
}

TxEditCell::TxEditCell(const String& text) : TxCell(CELLTYPE_EDIT) {
    EditEngine engine;
    engine.SetText(text);
    data_ = engine.CreateTextObject(34).release();
}

TxEditCell::TxEditCell(const TxEditCell& other) : TxCell(other, CELLTYPE_EDIT) {
    if (other.data_) data_ = other.data_->Clone();
}

TxEditCell::~TxEditCell() { delete data_; }

void TxEditCell::SetData(const EditTextObject* data) {
    delete data_;
    data_ = data ? data->Clone() : nullptr;
}

void TxEditCell::GetString(String& out) const {
    if (!data_) {
        out = String();
        return;
    }
    EditEngine engine;
    engine.SetText(*data_);
    out = engine.GetText(EE_LINEEND_LF);
}

// ---------------------------------------------------------------------------
// Free operations

TxCell* CloneCell(TxCellDocument* targetDoc, const TxCell& cell) {
    switch (cell.GetCellType()) {
    case CELLTYPE_VALUE:
        return ObNew<TxValueCell>(static_cast<const TxValueCell&>(cell));
    case CELLTYPE_STRING:
        return ObNew<TxStringCell>(static_cast<const TxStringCell&>(cell));
    case CELLTYPE_FORMULA:
        return ObNew<TxFormulaCell>(targetDoc, static_cast<const TxFormulaCell&>(cell));
    case CELLTYPE_NOTE:
        return ObNew<TxNoteCell>(static_cast<const TxNoteCell&>(cell));
    case CELLTYPE_EDIT:
        return ObNew<TxEditCell>(static_cast<const TxEditCell&>(cell));
    default:
        return nullptr;
    }
}

void DeleteCell(TxCell* cell) {
    if (!cell) return;
    switch (cell->GetCellType()) {
    case CELLTYPE_VALUE:
        cell->DeleteNote();
        delete static_cast<TxValueCell*>(cell);
        break;
    case CELLTYPE_STRING:
        cell->DeleteNote();
        delete static_cast<TxStringCell*>(cell);
        break;
    case CELLTYPE_FORMULA:
        cell->DeleteNote();
        delete static_cast<TxFormulaCell*>(cell);
        break;
    case CELLTYPE_NOTE:
        cell->DeleteNote();
        delete static_cast<TxNoteCell*>(cell);
        break;
    case CELLTYPE_EDIT:
        cell->DeleteNote();
        delete static_cast<TxEditCell*>(cell);
        break;
    default:
        break;
    }
}

TxCell* CreateStringOrEditCell(const String& text) {
    if (text.Search('\n') == STRING_NOTFOUND && text.Search('\r') == STRING_NOTFOUND) return ObNew<TxStringCell>(text);
    return ObNew<TxEditCell>(text);
}
