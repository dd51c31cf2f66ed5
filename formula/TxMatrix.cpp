/*
 * Keeps a rectangular matrix in one row-by-row block of unions and, once a text has been stored, a
 * parallel array of flag bytes saying which slots are owned String pointers. Coordinate calls
 * check the row and column, turn them into a slot index and pass it to the index versions. The
 * three Assign methods check the shapes, let PrepareFlagsFor drop the old texts and match the
 * source's flags, then copy slot by slot through CopyElement. A slot may be read as a pointer only
 * while its flag is 1, so flag and slot change together.
 */
#include "formula/TxMatrix.h"

#include <cstring>
#include <new>

namespace {

// Getters return references, so the empty answer has to be an object that outlives the call.
const String& EmptyText() {
    static const String empty;
    return empty;
}

}  // namespace

std::unique_ptr<TxMatrix> TxMatrix::Make(uint16_t rows, uint16_t cols) {
    if (!IsValidSize(rows, cols)) return nullptr;
    std::unique_ptr<TxMatrix> m(new (std::nothrow) TxMatrix(rows, cols));
    // The constructor cannot report failure and falls back to 0 x 0, so a difference from the
    // requested dimensions means that the slots could not be allocated.
    if (!m || m->rows_ != rows || m->cols_ != cols) return nullptr;
    return m;
}

TxMatrix::TxMatrix(uint16_t rows, uint16_t cols) {
    if (!IsValidSize(rows, cols)) return;
    if (rows == 0 || cols == 0) {
        rows_ = rows;
        cols_ = cols;
        return;
    }
    uint32_t n = uint32_t(rows) * cols;
    slots_.reset(new (std::nothrow) TxMatrixSlot[n]);
    if (!slots_) return;
    // new[] leaves the union elements uninitialised, hence the explicit zeros.
    for (uint32_t i = 0; i < n; ++i) slots_[i].fValue = 0.0;
    // The dimensions are set only once the slots exist; GetCount therefore never promises slots
    // that were not allocated.
    rows_ = rows;
    cols_ = cols;
}

TxMatrix::TxMatrix(const TxMatrix* shape) : TxMatrix(shape ? shape->rows_ : 0, shape ? shape->cols_ : 0) {}

// The union slots do not delete their Strings, so the texts must go before the arrays do.
TxMatrix::~TxMatrix() { ClearFlags(); }

std::unique_ptr<TxMatrix> TxMatrix::Clone() const {
    std::unique_ptr<TxMatrix> m = Make(rows_, cols_);
    if (!m) return nullptr;
    // SetTextSlot writes to the flag array without testing it, so the copy needs its flags before
    // the first text.
    if (flags_ && !m->MakeFlags()) return nullptr;
    uint32_t n = GetCount();
    for (uint32_t i = 0; i < n; ++i) {
        if (flags_ && flags_[i]) {
            m->SetTextSlot(i, *slots_[i].pText);
            // A flag still 0 shows that the String could not be allocated; the partial copy is
            // dropped.
            if (!m->flags_[i]) return nullptr;
        } else {
            m->slots_[i].fValue = slots_[i].fValue;
        }
    }
    return m;
}

void TxMatrix::ClearFlags() {
    if (!flags_) return;
    uint32_t n = GetCount();
    for (uint32_t i = 0; i < n; ++i) {
        if (flags_[i]) {
            delete slots_[i].pText;
            // Overwrites the dangling pointer, so that the slot reads 0.0 once the flags are gone.
            slots_[i].fValue = 0.0;
        }
    }
    flags_.reset();
}

bool TxMatrix::MakeFlags() {
    ClearFlags();
    uint32_t n = GetCount();
    if (n == 0) return false;
    flags_.reset(new (std::nothrow) uint8_t[n]);
    if (!flags_) return false;
    std::memset(flags_.get(), 0, n);
    return true;
}

// Needs an existing flag array and an index within range. A slot that already holds a text reuses
// its String; otherwise pointer and flag are set only after the allocation succeeded.
void TxMatrix::SetTextSlot(uint32_t index, const String& text) {
    if (flags_[index]) {
        *slots_[index].pText = text;
        return;
    }
    String* s = new (std::nothrow) String(text);
    if (!s) return;  // no memory: the element stays the number it was
    slots_[index].pText = s;
    flags_[index] = 1;
}

void TxMatrix::SetValueAt(double value, uint32_t index) {
    if (index >= GetCount()) return;
    if (flags_ && flags_[index]) {
        delete slots_[index].pText;
        flags_[index] = 0;
    }
    slots_[index].fValue = value;
}

void TxMatrix::SetValue(double value, uint16_t r, uint16_t c) {
    if (IsInside(r, c)) SetValueAt(value, uint32_t(r) * cols_ + c);
}

void TxMatrix::SetStringAt(const String& text, uint32_t index) {
    if (index >= GetCount()) return;
    if (!flags_ && !MakeFlags()) return;
    SetTextSlot(index, text);
}

void TxMatrix::SetString(const String& text, uint16_t r, uint16_t c) {
    if (IsInside(r, c)) SetStringAt(text, uint32_t(r) * cols_ + c);
}

double TxMatrix::GetValueAt(uint32_t index) const {
    // The bits of a text slot are a pointer and would make a meaningless double.
    if (index >= GetCount() || (flags_ && flags_[index])) return 0.0;
    return slots_[index].fValue;
}

double TxMatrix::GetValue(uint16_t r, uint16_t c) const {
    return IsInside(r, c) ? GetValueAt(uint32_t(r) * cols_ + c) : 0.0;
}

const String& TxMatrix::GetStringAt(uint32_t index) const {
    if (IsStringAt(index)) return *slots_[index].pText;
    return EmptyText();
}

const String& TxMatrix::GetString(uint16_t r, uint16_t c) const {
    return IsInside(r, c) ? GetStringAt(uint32_t(r) * cols_ + c) : EmptyText();
}

const TxMatrixSlot* TxMatrix::GetElement(uint16_t r, uint16_t c, bool& isText) const {
    isText = false;
    if (!IsInside(r, c)) return nullptr;
    uint32_t i = uint32_t(r) * cols_ + c;
    isText = IsStringAt(i);
    // Points into the matrix's own storage; for a text, the String still belongs to the matrix.
    return &slots_[i];
}

bool TxMatrix::IsString(uint16_t r, uint16_t c) const { return IsInside(r, c) && IsStringAt(uint32_t(r) * cols_ + c); }

bool TxMatrix::PrepareFlagsFor(const TxMatrix& other) {
    // The receiver's old texts go in either case: without source flags the
    // slots are copied as numbers, and a text pointer left flagged over a
    // number would be freed as a String later.
    if (other.flags_) return MakeFlags();
    ClearFlags();
    return true;
}

void TxMatrix::CopyElement(const TxMatrix& other, uint32_t from, uint32_t to) {
    if (other.flags_ && other.flags_[from]) {
        // Without flags here, because their allocation failed, a text cannot be marked as one and
        // becomes 0.0.
        if (flags_)
            SetTextSlot(to, *other.slots_[from].pText);
        else
            slots_[to].fValue = 0.0;
    } else {
        slots_[to].fValue = other.slots_[from].fValue;
    }
}

void TxMatrix::Assign(const TxMatrix& other) {
    if (&other == this || rows_ != other.rows_ || cols_ != other.cols_) return;
    PrepareFlagsFor(other);
    uint32_t n = GetCount();
    for (uint32_t i = 0; i < n; ++i) CopyElement(other, i, i);
}

void TxMatrix::AssignTransposed(const TxMatrix& other) {
    if (rows_ != other.cols_ || cols_ != other.rows_) return;
    // In place, PrepareFlagsFor would free the very texts about to be copied.
    if (&other == this) {
        // Square and transposed onto itself: through a copy.
        std::unique_ptr<TxMatrix> copy = Clone();
        if (copy) AssignTransposed(*copy);
        return;
    }
    PrepareFlagsFor(other);
    // Each side uses its own column count: with other 2 x 3 and this 3 x 2, element (1, 0) here is
    // slot 2 and comes from other's (0, 1), slot 1.
    for (uint16_t r = 0; r < rows_; ++r)
        for (uint16_t c = 0; c < cols_; ++c) CopyElement(other, uint32_t(c) * other.cols_ + r, uint32_t(r) * cols_ + c);
}

void TxMatrix::AssignTopLeft(const TxMatrix& other) {
    if (&other == this || other.rows_ < rows_ || other.cols_ < cols_) return;
    PrepareFlagsFor(other);
    // The row strides may differ: taking 2 x 3 out of 4 x 5, element (1, 2) moves from slot 7 to
    // slot 5.
    for (uint16_t r = 0; r < rows_; ++r)
        for (uint16_t c = 0; c < cols_; ++c) CopyElement(other, uint32_t(r) * other.cols_ + c, uint32_t(r) * cols_ + c);
}
