// Cell addresses, references, areas and ranges, and their texts.
//
// A table has columns 0..255 and rows 0..8191; a document has table slots
// 0..255. Whether a table index names an existing table is the document's
// business, not these records'.
//
// Reference texts: column letters A..IV, row numbers 1..8192, an optional
// table part "Name." in front, and "$" before each absolute part, e.g.
// $Tabelle1.$A$1, A1:B5 or Tabelle1.A1:Tabelle3.B5. Parsing is
// case-insensitive (the text is upper-cased first) and rejects blanks outside
// a table name; a table name ends at the first ".".
#pragma once

#include <cstdint>
#include <vector>

#include "core/TxDocumentNames.h"
#include "rtools/ObStream.h"
#include "rtools/String.h"

constexpr uint16_t TX_MAXCOL = 255;
constexpr uint16_t TX_MAXROW = 8191;
constexpr uint16_t TX_MAXTAB = 255;
// Current table that differs from every table: reference texts made against it
// always carry the table name.
constexpr uint16_t TX_ANYTAB = 256;

// True when the cell lies inside a table (column <= 255, row <= 8191).
constexpr bool ValidColRow(uint16_t col, uint16_t row) { return col <= TX_MAXCOL && row <= TX_MAXROW; }

// The bounds test as a 16-bit word, for code that keeps the old word form:
// 4097 (0x1001) for a cell inside the table, 4096 (0x1000) outside. Only the
// low byte carries the answer.
constexpr uint16_t TX_BOUNDS_VALID = 0x1001;
constexpr uint16_t TX_BOUNDS_INVALID = 0x1000;
constexpr uint16_t ValidColRowWord(uint16_t col, uint16_t row) {
    return ValidColRow(col, row) ? TX_BOUNDS_VALID : TX_BOUNDS_INVALID;
}

class TxAddress {
public:
    constexpr TxAddress() = default;
    constexpr TxAddress(uint16_t col, uint16_t row, uint16_t tab) : col_(col), row_(row), tab_(tab) {}

    constexpr uint16_t GetCol() const { return col_; }
    constexpr uint16_t GetRow() const { return row_; }
    constexpr uint16_t GetTab() const { return tab_; }
    void SetCol(uint16_t col) { col_ = col; }
    void SetRow(uint16_t row) { row_ = row; }
    void SetTab(uint16_t tab) { tab_ = tab; }

    // Column and row inside the table; the table index is not tested.
    constexpr bool IsValid() const { return ValidColRow(col_, row_); }

    friend constexpr bool operator==(const TxAddress& a, const TxAddress& b) {
        return a.col_ == b.col_ && a.row_ == b.row_ && a.tab_ == b.tab_;
    }

private:
    uint16_t col_ = 0;
    uint16_t row_ = 0;
    uint16_t tab_ = 0;
};

// An address with one flag per part: true relative, false absolute (written
// with "$").
class TxRefAddress : public TxAddress {
public:
    constexpr TxRefAddress() = default;
    constexpr TxRefAddress(uint16_t col, uint16_t row, uint16_t tab, bool colRel, bool rowRel, bool tabRel)
        : TxAddress(col, row, tab), colRel_(colRel), rowRel_(rowRel), tabRel_(tabRel) {}

    constexpr bool IsColRel() const { return colRel_ != 0; }
    constexpr bool IsRowRel() const { return rowRel_ != 0; }
    constexpr bool IsTabRel() const { return tabRel_ != 0; }
    void SetColRel(bool rel) { colRel_ = rel; }
    void SetRowRel(bool rel) { rowRel_ = rel; }
    void SetTabRel(bool rel) { tabRel_ = rel; }
    // All three parts relative (true) or absolute (false).
    void SetRelative(bool rel) { colRel_ = rowRel_ = tabRel_ = rel; }

    friend constexpr bool operator==(const TxRefAddress& a, const TxRefAddress& b) {
        return static_cast<const TxAddress&>(a) == static_cast<const TxAddress&>(b) && a.colRel_ == b.colRel_ &&
               a.rowRel_ == b.rowRel_ && a.tabRel_ == b.tabRel_;
    }

private:
    uint8_t colRel_ = 0;
    uint8_t rowRel_ = 0;
    uint8_t tabRel_ = 0;
};

// An area on one table. The corners stay in the order they were given; users
// that need first <= last order them themselves.
class TxArea {
public:
    constexpr TxArea() = default;
    constexpr TxArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2)
        : nTab(tab), nCol1(col1), nRow1(row1), nCol2(col2), nRow2(row2) {}

    friend constexpr bool operator==(const TxArea& a, const TxArea& b) {
        return a.nTab == b.nTab && a.nCol1 == b.nCol1 && a.nRow1 == b.nRow1 && a.nCol2 == b.nCol2 && a.nRow2 == b.nRow2;
    }

    // Stored form: table, first column, first row, last column, last row,
    // 16 bits each (10 bytes). A failed read leaves zeros and the stream's error.
    ObStream& Load(ObStream& stream);
    ObStream& Store(ObStream& stream) const;

    uint16_t nTab = 0;
    uint16_t nCol1 = 0;
    uint16_t nRow1 = 0;
    uint16_t nCol2 = 0;
    uint16_t nRow2 = 0;
};

// Two addresses; unlike TxArea it may span several tables.
class TxRange {
public:
    constexpr TxRange() = default;
    constexpr TxRange(const TxAddress& start_, const TxAddress& end_) : start(start_), end(end_) {}

    friend constexpr bool operator==(const TxRange& a, const TxRange& b) {
        return a.start == b.start && a.end == b.end;
    }

    TxAddress start;
    TxAddress end;
};

// Reference texts. A document pointer may be null; the operations then answer
// as noted.

// "$" (absolute), column letters, "$" (absolute), row + 1; no table part.
void MakeCellRefText(String& text, bool absolute, uint16_t col, uint16_t row);

// The reference as text, with "$" for its absolute parts. The table part
// ("$" when absolute, the name, ".") is written when the reference's table
// differs from curTab (TX_ANYTAB always differs). A table at or past the
// document's table count gives the program's error text for a bad reference
// (string 103) alone. Empty without a document.
void MakeRefText(String& text, const TxDocumentNames* doc, uint16_t curTab, const TxRefAddress& ref);

// First corner with its table name; ":" and the last corner without a table
// name when the area has more than one cell. relative false writes "$" before
// every part. Without a document text is left as it was.
void FormatAreaText(const TxArea& area, String& text, const TxDocumentNames* doc, bool relative);

// FormatAreaText in absolute form when both lie on one table; otherwise both
// absolute and with table names, joined by ":". Without a document text is
// left as it was.
void FormatRangeText(const TxAddress& start, const TxAddress& end, String& text, const TxDocumentNames* doc);

// One cell reference; a text without a table part is on defTab. Parts are
// relative unless preceded by "$". ref is written only when the text is valid.
bool ParseCellRefText(const TxDocumentNames* doc, const String& text, uint16_t defTab, TxRefAddress& ref);

// Two references joined by ":"; the second defaults to the first one's table.
// start and end are written only when both are valid.
bool ParseAreaText(const TxDocumentNames* doc, const String& text, uint16_t defTab, TxRefAddress& start,
                   TxRefAddress& end);

// ParseCellRefText, made absolute. On success outRef (when given) receives the
// reference and outText (when given) its text with table name and "$" marks.
bool ParseRefText(const String& text, const TxDocumentNames* doc, uint16_t defTab, String* outText = nullptr,
                  TxRefAddress* outRef = nullptr);

// ParseAreaText, both corners made absolute. On success outText (when given)
// becomes the start with its table name, ":", and the end with its table name
// only when its table differs from defTab; the corners are copied out only
// when both outStart and outEnd are given.
bool ParseRefRangeText(const String& text, const TxDocumentNames* doc, uint16_t defTab, String* outText = nullptr,
                       TxRefAddress* outStart = nullptr, TxRefAddress* outEnd = nullptr);

// An area "A1:B5" or "Tabelle1.B3" (a one-cell area); a bare "B3" is refused.
// area takes the start's table and both corners' columns and rows.
bool ParseRangeText(const String& text, TxArea& area, const TxDocumentNames* doc, uint16_t defTab);

// Two references joined by ":", each naming its table. On success areas (when
// given) is filled with one area per table from the lower to the higher of
// the two tables, each with the corners' columns and rows. Fails without a
// document.
bool ParseTabRangeText(const String& text, const TxDocumentNames* doc, std::vector<TxArea>* areas = nullptr);

// The part of a range text before its first ":" (the whole text without ":").
String GetFirstRefText(const String& text);
