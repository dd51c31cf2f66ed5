// Matrix values of formulas: a rectangular block of elements, each a number
// or a text, stored row by row (element (r, c) is slot c + r * columns).
//
// A slot holds a double, or, when its text flag is 1, a pointer to a String
// that the matrix owns. The text flags are made when the first text is
// stored; a matrix without flags holds numbers only, so loops over whole
// matrices may skip the per-element test (HasTextFlags).
//
// The slots of a matrix were one 64 KB block in the stored format's days:
// rows * columns * 8 stays below 65536, so a matrix has at most 8191
// elements. Stored results and the functions' own limits rely on it.
#pragma once

#include <cstdint>
#include <memory>

#include "rtools/String.h"

// Most elements a matrix holds.
constexpr uint32_t TXMATRIX_MAXELEMENTS = 8191;

// One element slot.
union TxMatrixSlot {
    double fValue;
    String* pText;  // when the element's text flag is 1
};

class TxMatrix {
public:
    // Whether a matrix of these dimensions can be made at all.
    static bool IsValidSize(uint32_t rows, uint32_t cols) { return uint64_t(rows) * cols <= TXMATRIX_MAXELEMENTS; }
    // A matrix of rows x cols numbers 0.0; null when the size exceeds 8191
    // elements or memory runs out.
    static std::unique_ptr<TxMatrix> Make(uint16_t rows, uint16_t cols);

    // rows x cols numbers 0.0 (no slots when a dimension is 0). A size beyond
    // 8191 elements, or no memory, gives a 0 x 0 matrix: use Make to tell.
    TxMatrix(uint16_t rows, uint16_t cols);
    // An empty matrix (numbers 0.0) of the shape's dimensions; 0 x 0 for null.
    explicit TxMatrix(const TxMatrix* shape);
    TxMatrix(const TxMatrix&) = delete;
    TxMatrix& operator=(const TxMatrix&) = delete;
    ~TxMatrix();

    // Same dimensions, texts copied; null when memory runs out.
    std::unique_ptr<TxMatrix> Clone() const;

    void GetSize(uint16_t& rows, uint16_t& cols) const {
        rows = rows_;
        cols = cols_;
    }
    uint16_t GetRows() const { return rows_; }
    uint16_t GetCols() const { return cols_; }
    // rows * columns.
    uint32_t GetCount() const { return uint32_t(rows_) * cols_; }
    bool IsInside(uint16_t r, uint16_t c) const { return r < rows_ && c < cols_; }
    // False as long as no element has ever held a text.
    bool HasTextFlags() const { return flags_ != nullptr; }

    // Setters do nothing outside the dimensions. A number over a text frees
    // the text.
    void SetValue(double value, uint16_t r, uint16_t c);
    void SetValueAt(double value, uint32_t index);
    void SetString(const String& text, uint16_t r, uint16_t c);
    void SetStringAt(const String& text, uint32_t index);

    // 0.0 for a text element and outside.
    double GetValue(uint16_t r, uint16_t c) const;
    double GetValueAt(uint32_t index) const;
    // The text; an empty text for a number element and outside.
    const String& GetString(uint16_t r, uint16_t c) const;
    const String& GetStringAt(uint32_t index) const;
    // The slot and whether it holds a text; null outside.
    const TxMatrixSlot* GetElement(uint16_t r, uint16_t c, bool& isText) const;

    bool IsString(uint16_t r, uint16_t c) const;
    bool IsStringAt(uint32_t index) const { return flags_ && index < GetCount() && flags_[index]; }
    // True outside the dimensions too (there is no text there).
    bool IsNumber(uint32_t index) const { return !IsStringAt(index); }

    // Copies all elements (texts deeply) when both have the same dimensions;
    // otherwise nothing changes.
    void Assign(const TxMatrix& other);
    // (r, c) := other (c, r), when this matrix is other's size transposed.
    void AssignTransposed(const TxMatrix& other);
    // The top-left block of this matrix's size, when other is at least as
    // large in both dimensions.
    void AssignTopLeft(const TxMatrix& other);

private:
    // Frees every text and the flags; a fresh block of zero flags follows.
    // False when memory runs out (the matrix then holds numbers only).
    bool MakeFlags();
    // Frees every text and the flags: all elements become numbers (a freed
    // text reads 0.0).
    void ClearFlags();
    void SetTextSlot(uint32_t index, const String& text);
    // Copies other's slot from to this matrix's slot to; PrepareFlagsFor ran
    // before.
    void CopyElement(const TxMatrix& other, uint32_t from, uint32_t to);
    // Before copying from other: the receiver's flags follow the source's.
    bool PrepareFlagsFor(const TxMatrix& other);

    uint16_t rows_ = 0;
    uint16_t cols_ = 0;
    std::unique_ptr<TxMatrixSlot[]> slots_;
    std::unique_ptr<uint8_t[]> flags_;
};
