#include "core/TxCell.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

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
// Cell arena.
//
// A sheet holds up to two million cells, most of them numbers; a general
// allocator spends 8 bytes of bookkeeping and some of rounding on each
// 12-byte value cell, and a column would have to keep 8-byte pointers. Every
// heap cell therefore comes from one range of address space reserved once
// (16 GiB, never more, so that an offset in 4-byte units fits 32 bits; less
// where the system will not give that much), and a cell's handle is that
// offset. The range is cut into 64 KiB chunks, aligned so that a block finds
// its chunk by masking its address; each chunk holds blocks of one size class
// and keeps its own free list and live count. The range is made usable in
// 4 MiB slabs as the chunks reach them. A chunk that falls empty gives its
// pages back to the system, except the last one of its class with room,
// which stays for the next cell; its address range stays for reuse by any
// class, and its pages come back zeroed.
//
// Under AddressSanitizer every cell goes to the general allocator instead,
// with a slot of the handle table in front of it (see TxCell.h).

namespace {

struct Lock {
    explicit Lock(std::atomic_flag& f) : flag(f) {
        while (flag.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Lock() { flag.clear(std::memory_order_release); }
    std::atomic_flag& flag;
};

// The largest cell kind, the formula cell, fits the largest class.
constexpr size_t kMaxBlock = 1024;

#ifndef TX_CELLS_UNDER_ASAN

constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kSlabSize = 64 * kChunkSize;
constexpr size_t kSystemPage = 4096;
constexpr size_t kMaxArena = size_t(16) << 30;
constexpr size_t kMinArena = size_t(64) << 20;

// Block sizes: 12 for value and note cells (4-byte alignment), multiples of
// 8 above for 8-byte alignment.
constexpr uint32_t kClassSizes[] = {12, 16, 24, 32, 48, 64, 80, 96, 112, 128, 160, 192, 256, 384, 512, 768, 1024};
constexpr size_t kClassCount = sizeof kClassSizes / sizeof kClassSizes[0];

struct ClassTable {
    uint8_t bySize[kMaxBlock / 4 + 1];  // index (size + 3) / 4
};
constexpr ClassTable MakeClassTable() {
    ClassTable t{};
    size_t cls = 0;
    for (size_t i = 0; i <= kMaxBlock / 4; ++i) {
        while (kClassSizes[cls] < i * 4) ++cls;
        t.bySize[i] = uint8_t(cls);
    }
    return t;
}
constexpr ClassTable kClassOf = MakeClassTable();

struct Chunk {
    Chunk* prev;  // list of the class's chunks with room
    Chunk* next;
    uint32_t free;      // offset of the first given-back block, 0 for none
    uint32_t live;      // blocks handed out
    uint32_t bump;      // blocks never handed out start here
    uint32_t capacity;  // blocks of the chunk
    uint16_t cls;
    bool listed;
};

constexpr size_t kHeader = (sizeof(Chunk) + 15) & ~size_t(15);

class CellArena {
public:
    CellArena() {
        for (size_t size = kMaxArena; size >= kMinArena; size /= 2) {
            void* mem = mmap(nullptr, size + kChunkSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            if (mem == MAP_FAILED) continue;
            const uintptr_t start = reinterpret_cast<uintptr_t>(mem);
            const uintptr_t aligned = (start + kChunkSize - 1) & ~uintptr_t(kChunkSize - 1);
            if (aligned > start) munmap(mem, aligned - start);
            const uintptr_t tail = aligned + size;
            if (start + size + kChunkSize > tail) munmap(reinterpret_cast<void*>(tail), start + size + kChunkSize - tail);
            base_ = next_ = committed_ = reinterpret_cast<char*>(aligned);
            end_ = base_ + size;
            txcell_detail::g_arenaBase = base_;
            break;
        }
    }

    void* Alloc(size_t size) {
        if (size > kMaxBlock) return nullptr;
        const uint8_t cls = kClassOf.bySize[(size + 3) / 4];
        Lock lock(busy_);
        Chunk* c = room_[cls];
        if (!c) {
            void* mem = TakeChunk();
            if (!mem) return nullptr;
            c = new (mem) Chunk{nullptr, nullptr, 0, 0, 0, uint32_t((kChunkSize - kHeader) / kClassSizes[cls]), cls, false};
            Link(c);
            systemBytes_ += kChunkSize;
        }
        char* block;
        if (c->free) {
            block = reinterpret_cast<char*>(c) + c->free;
            std::memcpy(&c->free, block, sizeof c->free);
        } else {
            block = reinterpret_cast<char*>(c) + kHeader + size_t(c->bump) * kClassSizes[cls];
            ++c->bump;
        }
        ++c->live;
        ++live_;
        if (c->live == c->capacity) Unlink(c);
        return block;
    }

    void Free(void* block) {
        Lock lock(busy_);
        Chunk* c = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kChunkSize - 1));
        std::memcpy(block, &c->free, sizeof c->free);
        c->free = uint32_t(static_cast<char*>(block) - reinterpret_cast<char*>(c));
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
    // A chunk: a given-back one first, else the next unused one of the
    // range (making the next slab usable when it is reached). Null when the
    // range is used up or the system refuses.
    void* TakeChunk() {
        if (emptyChunks_) {
            EmptyChunk* e = emptyChunks_;
            emptyChunks_ = e->next;
            return e;
        }
        if (next_ == committed_) {
            if (!base_ || size_t(end_ - committed_) < kSlabSize) return nullptr;
            if (mprotect(committed_, kSlabSize, PROT_READ | PROT_WRITE) != 0) return nullptr;
            committed_ += kSlabSize;
        }
        void* chunk = next_;
        next_ += kChunkSize;
        return chunk;
    }

    // An empty chunk's pages go back to the system; the chunk stays for reuse.
    void GiveChunk(void* chunk) {
        madvise(static_cast<char*>(chunk) + kSystemPage, kChunkSize - kSystemPage, MADV_DONTNEED);
        EmptyChunk* e = new (chunk) EmptyChunk{emptyChunks_};
        emptyChunks_ = e;
    }

    void Link(Chunk* c) {
        Chunk*& room = room_[c->cls];
        c->prev = nullptr;
        c->next = room;
        if (room) room->prev = c;
        room = c;
        c->listed = true;
    }
    void Unlink(Chunk* c) {
        if (c->prev)
            c->prev->next = c->next;
        else
            room_[c->cls] = c->next;
        if (c->next) c->next->prev = c->prev;
        c->prev = c->next = nullptr;
        c->listed = false;
    }

    // The document model runs on one thread; the lock only guards against a
    // test or tool that makes cells on another.
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    Chunk* room_[kClassCount] = {};
    struct EmptyChunk {
        EmptyChunk* next;
    };
    EmptyChunk* emptyChunks_ = nullptr;
    char* base_ = nullptr;
    char* next_ = nullptr;       // chunks never handed out start here
    char* committed_ = nullptr;  // the usable part of the range ends here
    char* end_ = nullptr;
    size_t live_ = 0;
    size_t systemBytes_ = 0;
};

static_assert(sizeof(TxValueCell) <= 12 && alignof(TxValueCell) <= 4);
static_assert(sizeof(TxNoteCell) <= 12 && alignof(TxNoteCell) <= 4);
static_assert(sizeof(TxStringCell) <= 16);
static_assert(sizeof(TxEditCell) <= 16);
static_assert(alignof(std::max_align_t) >= 8 && kHeader % 16 == 0);

#else  // TX_CELLS_UNDER_ASAN

class CellArena {
public:
    void* Alloc(size_t size) {
        using namespace txcell_detail;
        char* raw = static_cast<char*>(::operator new(size + kSlotPrefix, std::nothrow));
        if (!raw) return nullptr;
        Lock lock(busy_);
        uint32_t slot;
        if (!freeSlots_.empty()) {
            slot = freeSlots_.back();
            freeSlots_.pop_back();
        } else {
            uintptr_t*& page = g_slotPages[nextSlot_ >> kSlotPageBits];
            if (!page) page = static_cast<uintptr_t*>(std::calloc(size_t(1) << kSlotPageBits, sizeof(uintptr_t)));
            if (!page || nextSlot_ == UINT32_MAX) {
                ::operator delete(raw);
                return nullptr;
            }
            slot = nextSlot_++;
        }
        g_slotPages[slot >> kSlotPageBits][slot & ((uint32_t(1) << kSlotPageBits) - 1)] =
            reinterpret_cast<uintptr_t>(raw + kSlotPrefix);
        std::memcpy(raw, &slot, sizeof slot);
        ++live_;
        return raw + kSlotPrefix;
    }

    void Free(void* block) {
        using namespace txcell_detail;
        char* raw = static_cast<char*>(block) - kSlotPrefix;
        uint32_t slot;
        std::memcpy(&slot, raw, sizeof slot);
        {
            Lock lock(busy_);
            g_slotPages[slot >> kSlotPageBits][slot & ((uint32_t(1) << kSlotPageBits) - 1)] = 0;
            freeSlots_.push_back(slot);
            --live_;
        }
        ::operator delete(raw);
    }

    TxCellAllocStats Stats() {
        Lock lock(busy_);
        return {live_, 0};
    }

private:
    std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
    std::vector<uint32_t> freeSlots_;
    uint32_t nextSlot_ = 1;  // slot 0 is never a cell
    size_t live_ = 0;
};

static_assert(alignof(std::max_align_t) <= txcell_detail::kSlotPrefix);

#endif  // TX_CELLS_UNDER_ASAN

// Never destroyed: cells of static objects may outlive every other static.
CellArena& Arena() {
    static CellArena* arena = new CellArena;
    return *arena;
}

// The notes of all cells, by cell.
struct NoteTable {
    std::mutex lock;
    std::unordered_map<const TxCell*, std::unique_ptr<TxNote>> notes;
};

NoteTable& Notes() {
    static NoteTable* table = new NoteTable;
    return *table;
}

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

#ifndef TX_CELLS_UNDER_ASAN
char* txcell_detail::g_arenaBase = nullptr;
#else
uintptr_t* txcell_detail::g_slotPages[uint32_t(1) << (32 - kSlotPageBits)] = {};
#endif

static_assert(sizeof(TxFormulaCell) <= kMaxBlock);

void* TxCell::operator new(size_t size, const std::nothrow_t&) noexcept { return Arena().Alloc(size); }

void* TxCell::operator new(size_t size) {
    void* p = Arena().Alloc(size);
    if (!p) throw std::bad_alloc();
    return p;
}

void TxCell::operator delete(void* block, size_t) noexcept {
    if (block) Arena().Free(block);
}

void TxCell::operator delete(void* block, const std::nothrow_t&) noexcept {
    if (block) Arena().Free(block);
}

TxCellAllocStats TxGetCellAllocStats() { return Arena().Stats(); }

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
    if (!(other.flags_ & kHasNote)) return;
    NoteTable& table = Notes();
    std::lock_guard<std::mutex> lock(table.lock);
    auto found = table.notes.find(&other);
    if (found == table.notes.end()) return;
    // Without memory the copy has no note, as a note that cannot be made is
    // left out everywhere else.
    std::unique_ptr<TxNote> copy(ObNew<TxNote>(*found->second));
    if (!copy) return;
    table.notes[this] = std::move(copy);
    flags_ |= kHasNote;
}

TxNote* TxCell::FindNote() const {
    NoteTable& table = Notes();
    std::lock_guard<std::mutex> lock(table.lock);
    auto found = table.notes.find(this);
    return found == table.notes.end() ? nullptr : found->second.get();
}

void TxCell::EraseNote() {
    NoteTable& table = Notes();
    std::lock_guard<std::mutex> lock(table.lock);
    table.notes.erase(this);
    flags_ &= uint16_t(~kHasNote);
}

void TxCell::SetNote(const TxNote& note) {
    if (note.GetText().IsEmpty()) {
        DeleteNote();
        return;
    }
    NoteTable& table = Notes();
    std::lock_guard<std::mutex> lock(table.lock);
    if (auto found = table.notes.find(this); found != table.notes.end()) {
        *found->second = note;
        return;
    }
    std::unique_ptr<TxNote> made(ObNew<TxNote>(note));
    if (!made) return;
    table.notes[this] = std::move(made);
    flags_ |= kHasNote;
}

bool TxCell::GetNoteCopy(TxNote& out) const {
    if (const TxNote* note = GetNote()) {
        out = *note;
        return true;
    }
    out.Clear();
    return false;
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
