// The cells of a table: small objects, each owned by one column entry.
//
// Every cell starts with its kind word and a word of flags; the kind decides
// everything else. There is no virtual table: whatever depends on the kind
// switches on the kind word, and cells are deleted only through DeleteCell,
// which destroys them by their kind.
//
// Notes are rare, so a cell does not carry a pointer to one: a flag says that
// the cell has a note, and the note lives in a table beside the cells, found
// by the cell's address. A cell never moves (columns move their pointers), so
// its note goes wherever the cell goes.
//
// Cells are made with ObNew (null when there is no memory). Every cell made on
// the heap, of any kind, comes from one cell arena (core/TxCell.cpp): blocks
// of a few size classes in one range of address space reserved at the start,
// so that a cell is also known by a 32-bit handle (TxCellToHandle), which is
// what a column keeps. A value cell is 12 bytes: kind, flags and the number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "rtools/Memory.h"
#include "rtools/String.h"

class EditTextObject;
class ObStream;
class TxCellDocument;

// Cell kinds.
enum TxCellKind : uint16_t {
    CELLTYPE_NONE = 0,  // the answer for a missing cell
    CELLTYPE_VALUE = 1,
    CELLTYPE_STRING = 2,
    CELLTYPE_FORMULA = 3,
    CELLTYPE_NOTE = 4,
    CELLTYPE_EDIT = 5,
};

// A cell's note.
class TxNote {
public:
    TxNote() = default;
    TxNote(const String& text, const String& date, const String& author) : text_(text), date_(date), author_(author) {}
    // The text, stamped with now and the user (SetTextStamped).
    explicit TxNote(const String& text);
    TxNote(const TxNote& other) = default;
    TxNote& operator=(const TxNote& other) = default;

    const String& GetText() const { return text_; }
    const String& GetDate() const { return date_; }
    const String& GetAuthor() const { return author_; }
    void SetText(const String& text) { text_ = text; }
    void SetDate(const String& date) { date_ = date; }
    void SetAuthor(const String& author) { author_ = author; }

    // Sets the text; the date becomes today and now ("21.12.2026, 08:05:03")
    // and the author the user name (TxSetNoteAuthor).
    void SetTextStamped(const String& text);
    void Clear();

    // The three Strings in the order text, date, author.
    bool Load(ObStream& stream);
    bool Store(ObStream& stream) const;

    friend bool operator==(const TxNote&, const TxNote&) = default;

private:
    String text_;
    String date_;
    String author_;
};

// The user name that stamped notes carry: the application sets it from its
// settings (the name the page headers use too); the login name until then
// and for an empty name.
void TxSetNoteAuthor(const String& author);
const String& TxGetNoteAuthor();

class TxCell {
public:
    TxCell(const TxCell&) = delete;
    TxCell& operator=(const TxCell&) = delete;

    uint16_t GetCellType() const { return kind_; }
    // The cell's note, or null; valid until the note changes or goes.
    TxNote* GetNote() const { return (flags_ & kHasNote) ? FindNote() : nullptr; }
    // A note with text becomes the cell's note (a copy); an empty text
    // removes the note, whatever date and author say.
    void SetNote(const TxNote& note);
    // Copies the note; without one, empties out and answers false.
    bool GetNoteCopy(TxNote& out) const;
    void DeleteNote() {
        if (flags_ & kHasNote) EraseNote();
    }

    // Every kind comes from the cell arena.
    static void* operator new(size_t size);
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, size_t size) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

protected:
    explicit TxCell(uint16_t kind) : kind_(kind) {}
    // Copies the kind and makes a copy of the source's note.
    TxCell(const TxCell& other, uint16_t kind);
    ~TxCell() { DeleteNote(); }

private:
    static constexpr uint16_t kHasNote = 0x0001;
    TxNote* FindNote() const;
    void EraseNote();

    uint16_t kind_;
    uint16_t flags_ = 0;
};

// A number of a cell, kept at 4-byte alignment so that a value cell is 12
// bytes; read and written whole through memcpy.
class TxCellNumber {
public:
    TxCellNumber(double value = 0.0) { Set(value); }
    operator double() const {
        double value;
        std::memcpy(&value, bytes_, sizeof value);
        return value;
    }
    void Set(double value) { std::memcpy(bytes_, &value, sizeof value); }

private:
    uint32_t bytes_[2];
};

class TxValueCell : public TxCell {
public:
    explicit TxValueCell(double value = 0.0) : TxCell(CELLTYPE_VALUE), value_(value) {}
    TxValueCell(const TxValueCell& other) : TxCell(other, CELLTYPE_VALUE), value_(other.value_) {}
    // Stream constructors read the body of a stored cell record (see
    // TxColumn::StoreCells), the note too when hasNote; a damaged body sets
    // the stream's error, which the caller tests.
    TxValueCell(ObStream& stream, bool hasNote);
    // Writes the body: the double, then the note when there is one.
    bool Store(ObStream& stream) const;

    double GetValue() const { return value_; }
    void SetValue(double value) { value_.Set(value); }

private:
    TxCellNumber value_;
};

class TxStringCell : public TxCell {
public:
    TxStringCell() : TxCell(CELLTYPE_STRING) {}
    explicit TxStringCell(const String& text) : TxCell(CELLTYPE_STRING), text_(text) {}
    TxStringCell(const TxStringCell& other) : TxCell(other, CELLTYPE_STRING), text_(other.text_) {}
    TxStringCell(ObStream& stream, bool hasNote);
    // The text, then the note when there is one.
    bool Store(ObStream& stream) const;

    void GetString(String& out) const { out = text_; }
    const String& GetString() const { return text_; }
    void SetString(const String& text) { text_ = text; }

private:
    String text_;
};

// A cell that holds nothing but its note. Made only with a note, so that in a
// column its note is never null.
class TxNoteCell : public TxCell {
public:
    explicit TxNoteCell(const TxNote& note) : TxCell(CELLTYPE_NOTE) { SetNote(note); }
    TxNoteCell(const TxNoteCell& other) : TxCell(other, CELLTYPE_NOTE) {}
    // The note is always stored; a record without one (or with an empty
    // text) is damaged.
    TxNoteCell(ObStream& stream, bool hasNote);
    bool Store(ObStream& stream) const;
};

// A text of several lines or with character attributes: a text object of the
// text engine, owned by the cell (null allowed).
class TxEditCell : public TxCell {
public:
    TxEditCell() : TxCell(CELLTYPE_EDIT) {}
    // A clone of the object, or null.
    explicit TxEditCell(const EditTextObject* data);
    // A text object made from the text by the engine.
    explicit TxEditCell(const String& text);
    TxEditCell(const TxEditCell& other);
    TxEditCell(ObStream& stream, bool hasNote);
    ~TxEditCell();

    // The text object as the text engine writes it (an empty one when the
    // cell has none), then the note when there is one.
    bool Store(ObStream& stream) const;

    // The cell keeps the object.
    void GetData(EditTextObject*& out) const { out = data_; }
    const EditTextObject* GetData() const { return data_; }
    // Deletes the old object, then keeps a clone of the new one.
    void SetData(const EditTextObject* data);
    // The text as one String, lines joined by LF; empty without an object.
    void GetString(String& out) const;

private:
    EditTextObject* data_ = nullptr;
};

// A deep copy of any kind into the target document (formula cells are
// copied for that document); the note is copied too. Null for an unknown kind
// or when there is no memory.
TxCell* CloneCell(TxCellDocument* targetDoc, const TxCell& cell);
// Destroys a cell of any kind with its note. Null is allowed; an unknown kind
// frees nothing.
void DeleteCell(TxCell* cell);

// A cell on its way into a column: owned until the column takes it, and
// destroyed by DeleteCell (by its kind) when it is not taken.
struct TxCellDeleter {
    void operator()(TxCell* cell) const { DeleteCell(cell); }
};
using TxCellPtr = std::unique_ptr<TxCell, TxCellDeleter>;
// A string cell, or an edit cell when the text holds a line break (LF or CR).
// Null when there is no memory.
TxCell* CreateStringOrEditCell(const String& text);

// Counters of the cell arena, for tests and benchmarks: cells made on the
// heap and not yet deleted, and bytes of the arena in use by their chunks.
struct TxCellAllocStats {
    size_t liveCells;
    size_t systemBytes;
};
TxCellAllocStats TxGetCellAllocStats();

// ---------------------------------------------------------------------------
// Cell handles: a heap cell (one made by operator new) as 32 bits, never 0.
// A handle stays valid while its cell lives.

// clang (the fuzz build) has no __SANITIZE_ADDRESS__, only the feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TX_CELLS_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(TX_CELLS_UNDER_ASAN)
#define TX_CELLS_UNDER_ASAN 1
#endif

using TxCellHandle = uint32_t;

namespace txcell_detail {
#ifndef TX_CELLS_UNDER_ASAN
// The start of the arena: a cell's handle is its offset in 4-byte units.
extern char* g_arenaBase;
#else
// Under AddressSanitizer every cell is a block of the general allocator, so
// that use after free and overruns of single cells are found. The handle is
// a slot of a table of the cells' addresses, and the slot is kept in front of
// the cell. The table keeps every live cell reachable for the leak checker
// (a column holds only handles), so a leaked document is found by its other
// blocks, not by its cells.
constexpr uint32_t kSlotPageBits = 16;
extern uintptr_t* g_slotPages[uint32_t(1) << (32 - kSlotPageBits)];
constexpr size_t kSlotPrefix = 16;
#endif
}  // namespace txcell_detail

inline TxCell* TxCellFromHandle(TxCellHandle handle) {
#ifndef TX_CELLS_UNDER_ASAN
    return reinterpret_cast<TxCell*>(txcell_detail::g_arenaBase + (uintptr_t(handle) << 2));
#else
    using namespace txcell_detail;
    return reinterpret_cast<TxCell*>(
        g_slotPages[handle >> kSlotPageBits][handle & ((uint32_t(1) << kSlotPageBits) - 1)]);
#endif
}

inline TxCellHandle TxCellToHandle(const TxCell* cell) {
#ifndef TX_CELLS_UNDER_ASAN
    return TxCellHandle((reinterpret_cast<const char*>(cell) - txcell_detail::g_arenaBase) >> 2);
#else
    TxCellHandle handle;
    std::memcpy(&handle, reinterpret_cast<const char*>(cell) - txcell_detail::kSlotPrefix, sizeof handle);
    return handle;
#endif
}
