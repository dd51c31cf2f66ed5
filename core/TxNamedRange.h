// Named ranges: a name given to a formula expression, usually a reference or
// an area, that formulas use by name.
//
// A named range keeps the token code of its expression and the cell it was
// defined for (its base position), so that its relative references keep
// their offsets wherever it is used. Formulas refer to it by its index
// number (the word of token opcode 4), which stays fixed while other names
// come and go. A document keeps its ranges in one TxNamedRangeList, sorted by
// name without regard to case, without two equal names.
//
// Stream form of a range: name (String); column, row, table; type; index;
// code length n (16 bits each); then n bytes of code when n > 0. Of the list:
// next index number, count (16 bits each), then the ranges.
//
// The operations that compile or rewrite the code (the constructor from an
// expression text, GetSymbol, GetSymbolAt, UpdateReference) go through the
// installed formula engine (core/TxFormulaEngine.h); without one a range made
// from a text has no code and its symbol is empty.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TxCollection.h"
#include "core/TxFormulaContext.h"
#include "rtools/String.h"

class ObStream;

// Type flags, set by the name dialog.
constexpr uint16_t TXNAME_OPTION1 = 0x02;
constexpr uint16_t TXNAME_OPTION2 = 0x04;
constexpr uint16_t TXNAME_OPTION3 = 0x08;
constexpr uint16_t TXNAME_OPTION4 = 0x10;
constexpr uint16_t TXNAME_AREA = 0x20;       // the expression is an area
constexpr uint16_t TXNAME_SINGLEREF = 0x80;  // the expression is one cell reference

class TxNamedRange : public TxDataObject {
public:
    // The expression compiled for the base position; an empty text or one
    // that does not compile leaves the range without code.
    TxNamedRange(const TxFormulaContext* doc, const String& name, const String& text, uint16_t col, uint16_t row,
                 uint16_t tab, uint16_t type);
    // A copy of the given token code (the import filters'); null or length 0
    // for none. Code of 2048 bytes or more is not taken.
    TxNamedRange(const TxFormulaContext* doc, const String& name, const uint8_t* code, uint16_t length, uint16_t col,
                 uint16_t row, uint16_t tab, uint16_t type);
    // Reads the stream form; a damaged record sets the stream's error and
    // leaves a range without code.
    explicit TxNamedRange(ObStream& stream);
    TxNamedRange(const TxNamedRange& other);
    TxNamedRange& operator=(const TxNamedRange&) = delete;
    ~TxNamedRange() override;

    TxNamedRange* Clone() const override;
    bool Store(ObStream& stream) const;

    const String& GetName() const { return name_; }
    uint16_t GetIndex() const { return index_; }
    void SetIndex(uint16_t index) { index_ = index; }
    const TxFormulaContext* GetDocument() const { return doc_; }
    void SetDocument(const TxFormulaContext* doc) { doc_ = doc; }
    uint16_t GetType() const { return type_; }
    uint16_t GetCol() const { return col_; }
    uint16_t GetRow() const { return row_; }
    uint16_t GetTab() const { return tab_; }

    // Token code with its end token; null and 0 when the range has none.
    const uint8_t* GetCode() const { return code_.get(); }
    uint16_t GetCodeLength() const { return codeLength_; }
    bool HasCode() const { return codeLength_ != 0; }

    // The expression text for the base position, without "=".
    void GetSymbol(String& text) const;
    // The expression text at the given position: the relative parts of the
    // references moved by the distance from the base position. The range
    // itself does not change.
    void GetSymbolAt(String& text, uint16_t col, uint16_t row, uint16_t tab) const;
    // The base position and the references follow an inserted or deleted
    // table (tableCount: the count before the deletion).
    void UpdateInsertTab(uint16_t tab);
    void UpdateDeleteTab(uint16_t tab, uint16_t tableCount);
    void UpdateMoveTab(uint16_t from, uint16_t to);
    // Makes the all-absolute references follow inserted, deleted (mode 0) or
    // moved (mode 2) cells; the area is the shifted band or the destination.
    void UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                         uint16_t tab2, int16_t dx, int16_t dy, int16_t dz);

private:
    void SetCode(const uint8_t* code, uint16_t length);

    String name_;
    std::unique_ptr<uint8_t[]> code_;
    uint16_t codeLength_ = 0;
    uint16_t col_ = 0;
    uint16_t row_ = 0;
    uint16_t tab_ = 0;
    uint16_t type_ = 0;
    const TxFormulaContext* doc_ = nullptr;
    uint16_t index_ = 0;
};

class TxNamedRangeList : public TxSortedCollection {
public:
    TxNamedRangeList(uint16_t limit, uint16_t delta, const TxFormulaContext* doc);
    TxNamedRangeList(const TxNamedRangeList& other) = default;

    // A copy for the same document.
    TxNamedRangeList* Clone() const override;
    // A copy for another document: every range cloned with that document and
    // its index kept; the next index number is copied. Null when memory runs
    // out.
    TxNamedRangeList* Clone(const TxFormulaContext* doc) const;

    // A range with index 0 gets the next index number, which then counts up
    // (also when the insert is refused); false, the range staying with the
    // caller, when a range of the same name is in the list.
    bool Insert(TxDataObject* item) override;
    // By name without regard to case.
    int Compare(const TxDataObject* element, const TxDataObject* key) const override;

    TxNamedRange* GetRange(uint16_t pos) const { return static_cast<TxNamedRange*>(At(pos)); }
    // Binary search by name; true and the position when found.
    bool SearchName(const String& name, uint16_t& pos) const;
    // The range with this index number; null when none has it.
    TxNamedRange* FindIndex(uint16_t index) const;

    uint16_t GetNextIndex() const { return nextIndex_; }
    const TxFormulaContext* GetDocument() const { return doc_; }
    void SetDocument(const TxFormulaContext* doc);

    // Empties the list, reads the next index number, the count and the
    // ranges, each given the list's document and its stored index. True
    // unless the stream failed.
    bool Load(ObStream& stream);
    // Next index number, count, ranges; stops at the first range that fails
    // and answers the last result.
    bool Store(ObStream& stream) const;

    // TxNamedRange::UpdateReference for every range in list order.
    void UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                         uint16_t tab2, int16_t dx, int16_t dy, int16_t dz);
    // TxNamedRange::UpdateInsertTab / UpdateDeleteTab for every range.
    void UpdateInsertTab(uint16_t tab);
    void UpdateDeleteTab(uint16_t tab, uint16_t tableCount);
    void UpdateMoveTab(uint16_t from, uint16_t to);

private:
    const TxFormulaContext* doc_;
    uint16_t nextIndex_ = 1;
};
