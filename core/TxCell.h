// The cells of a table: small heap objects, each owned by one column entry.
//
// Every cell starts with its kind word and a pointer to its note; the kind
// decides everything else. There is no virtual table: whatever depends on the
// kind switches on the kind word, and cells are deleted only through
// DeleteCell, which destroys them by their kind.
//
// Cells are made with ObNew (null when there is no memory). The simple kinds
// are all 24 bytes and come from a block allocator of their own, so that a
// column of numbers costs little more than its numbers.
#pragma once

#include <cstddef>
#include <cstdint>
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
    TxNote* GetNote() const { return note_; }
    // A note with text becomes the cell's note (a copy); an empty text
    // removes the note, whatever date and author say.
    void SetNote(const TxNote& note);
    // Copies the note; without one, empties out and answers false.
    bool GetNoteCopy(TxNote& out) const;
    void DeleteNote();

    // The simple kinds are taken from the cell block allocator.
    static void* operator new(size_t size);
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, size_t size) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

protected:
    explicit TxCell(uint16_t kind) : kind_(kind) {}
    // Copies the kind and makes a copy of the source's note (null when there
    // is no memory for it).
    TxCell(const TxCell& other, uint16_t kind);
    ~TxCell();

private:
    uint16_t kind_;
    TxNote* note_ = nullptr;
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
    void SetValue(double value) { value_ = value; }

private:
    double value_;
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

// Counters of the cell block allocator, for tests and benchmarks: blocks
// handed out and not yet given back, and bytes taken from the system.
struct TxCellAllocStats {
    size_t liveCells;
    size_t systemBytes;
};
TxCellAllocStats TxGetCellAllocStats();
