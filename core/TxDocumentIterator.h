// Walks over the cells of a document: the formula functions, the trace
// arrows, the writers of foreign formats and the document's bulk operations
// read ranges through these instead of indexing tables themselves.
//
// Each iterator keeps a pointer to the document (not owned; any
// TxCellDocument, whose GetTable hands out the tables), its bounds and its
// position, and reads the columns' entry arrays directly. An iterator
// never changes the document, and the document must not change while one is
// in use -- with one exception the value iterators allow for: reading a
// formula's result may compute that formula first, which changes only the
// formula cell itself.
//
// TxValueIterator and TxCellIterator put each coordinate's two corner values
// in order, then clamp columns and tables to 255 and rows to 8191. Tables
// that do not exist are passed over.
#pragma once

#include <cstdint>
#include <memory>

#include "core/TxParams.h"
#include "core/TxTableQuery.h"

class TxCell;
class TxCellDocument;
class TxCellPattern;
class TxColumn;
class TxFormulaCell;
class TxTable;

// Puts each coordinate's two corner values in order, then clamps columns and
// tables to 255 and rows to 8191: the bounds every range walk keeps.
void TxNormalizeRange(uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2, uint16_t& tab2);

// Whether a formula cell's result counts as a number for the functions: a
// number result, or any error (its value is then 0.0 and its error is passed
// on), except that a result taken from a range's first cell (526) stays the
// number or the text it was. Computes a dirty cell first when the document
// calculates automatically.
bool TxFormulaHoldsNumber(TxFormulaCell& cell);

// The walk shared by TxValueIterator and TxCellIterator: per table, per
// column, rows downwards, with the subtotal rule (filtered rows and formulas
// that call the subtotal function are left out).
class TxRangeWalk {
public:
    TxRangeWalk(const TxCellDocument* doc, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                uint16_t tab2, bool subTotal);

    // From the first corner / from the row after the last hit; null at the
    // end.
    TxCell* First();
    TxCell* Next();

    // The position of the last hit.
    uint16_t GetCol() const { return col_; }
    uint16_t GetRow() const { return row_; }
    uint16_t GetTab() const { return tab_; }

private:
    TxCell* Search();

    const TxCellDocument* doc_;
    uint16_t col1_, row1_, tab1_, col2_, row2_, tab2_;
    uint16_t col_, row_, tab_;
    uint16_t index_ = 0;
    bool subTotal_;
    bool done_ = false;
    // The table and column of the position, looked up once per column.
    const TxTable* table_ = nullptr;
    const TxColumn* column_ = nullptr;
    uint16_t columnCol_ = 0xFFFF;
    uint16_t columnTab_ = 0xFFFF;
};

// The numbers of a range: value cells (error 0) and formula cells whose
// result is a number (with their error code). Text, note and edit cells and
// formulas with a text result are passed over.
class TxValueIterator {
public:
    TxValueIterator(const TxCellDocument* doc, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                    uint16_t row2, uint16_t tab2, bool subTotal = false);

    // Restart at the first corner / continue after the last hit. False at
    // the end; value and error are 0.0 and 0 then, and before each search.
    bool GetFirst(double& value, uint16_t& error);
    bool GetNext(double& value, uint16_t& error);

    uint16_t GetCol() const { return walk_.GetCol(); }
    uint16_t GetRow() const { return walk_.GetRow(); }
    uint16_t GetTab() const { return walk_.GetTab(); }

private:
    bool Take(TxCell* cell, double& value, uint16_t& error);

    TxRangeWalk walk_;
};

// The cells of every kind of a range.
class TxCellIterator {
public:
    TxCellIterator(const TxCellDocument* doc, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                   uint16_t tab2, bool subTotal = false);

    TxCell* GetFirst() { return walk_.First(); }
    TxCell* GetNext() { return walk_.Next(); }

    uint16_t GetCol() const { return walk_.GetCol(); }
    uint16_t GetRow() const { return walk_.GetRow(); }
    uint16_t GetTab() const { return walk_.GetTab(); }

private:
    TxRangeWalk walk_;
};

// The walk shared by the query iterators: the columns of the parameters'
// area left to right, in each the rows downwards from the area's first row
// (the row after it with a header row) to its last; rows for which the
// table's query test fails are passed over. The iterators work on a copy of
// the parameters; with prepare, every used entry whose text the document's
// number formatter reads as a number is compared by that number, the
// others by their text.
class TxQueryWalk {
public:
    TxQueryWalk(const TxCellDocument* doc, uint16_t tab, const TxQueryParams& params, bool prepare);

    TxCell* First();
    TxCell* Next();

    uint16_t GetCol() const { return col_; }
    uint16_t GetRow() const { return row_; }
    const TxQueryParams& GetParams() const { return params_; }
    // A criterion's regular expression did not compile or a search hit its
    // limit: the walk's answers are not to be trusted.
    bool HasPatternFault() const;

private:
    TxCell* Search();

    const TxTable* table_;
    TxQueryParams params_;
    // Made once for the walk, so a pattern is compiled once, not per row.
    std::unique_ptr<TxQueryMatcher> matcher_;
    uint16_t col1_, row1_, col2_, row2_;
    uint16_t col_, row_;
    uint16_t index_ = 0;
    bool done_ = false;
};

// The numbers of the rows that match a query: value cells and formula cells
// whose result is a number, as TxValueIterator gives them.
class TxQueryValueIterator {
public:
    TxQueryValueIterator(const TxCellDocument* doc, uint16_t tab, const TxQueryParams& params);

    bool GetFirst(double& value, uint16_t& error);
    bool GetNext(double& value, uint16_t& error);

    uint16_t GetCol() const { return walk_.GetCol(); }
    uint16_t GetRow() const { return walk_.GetRow(); }
    bool HasPatternFault() const { return walk_.HasPatternFault(); }

private:
    bool Take(TxCell* cell, double& value, uint16_t& error);

    TxQueryWalk walk_;
};

// The cells of every kind of the rows that match a query; convert prepares
// the criteria as numbers where they read as numbers.
class TxQueryCellIterator {
public:
    TxQueryCellIterator(const TxCellDocument* doc, uint16_t tab, const TxQueryParams& params, bool convert);

    TxCell* GetFirst() { return walk_.First(); }
    TxCell* GetNext() { return walk_.Next(); }

    uint16_t GetCol() const { return walk_.GetCol(); }
    uint16_t GetRow() const { return walk_.GetRow(); }
    bool HasPatternFault() const { return walk_.HasPatternFault(); }

private:
    TxQueryWalk walk_;
};

// Pairs (cell or null, pattern) of tables first..last: per table, per column
// 0..255, rows downwards. A row with a cell gives (cell, its run's pattern);
// an empty row gives (null, pattern) when its run's pattern is not the
// document's default pattern. Rows of default runs without cells are passed
// over.
class TxCellAttrIterator {
public:
    TxCellAttrIterator(const TxCellDocument* doc, uint16_t tab1, uint16_t tab2);

    bool GetFirst();
    bool GetNext();
    TxCell* GetCell() const { return cell_; }
    const TxCellPattern* GetPattern() const { return pattern_; }
    void GetPos(uint16_t& col, uint16_t& row, uint16_t& tab) const {
        col = col_;
        row = row_;
        tab = tab_;
    }

private:
    bool Search();

    const TxCellDocument* doc_;
    uint16_t tab1_, tab2_;
    uint16_t col_ = 0;
    uint32_t row_ = 0;  // reaches 8192 at the end of a column
    uint16_t tab_ = 0;
    uint16_t cellIndex_ = 0;
    uint16_t runIndex_ = 0;
    TxCell* cell_ = nullptr;
    const TxCellPattern* pattern_ = nullptr;
    bool done_ = false;
};

// The cells of one table's area row by row, each row's cells left to right.
class TxHorizontalCellIterator {
public:
    TxHorizontalCellIterator(const TxCellDocument* doc, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2,
                             uint16_t row2);
    ~TxHorizontalCellIterator();

    // The next cell and its position; null at the end.
    TxCell* GetNext(uint16_t& col, uint16_t& row);

private:
    // Row of the column's first cell at or below row, 8192 when none; its
    // entry index goes to entryIndex_.
    uint16_t NextRowOf(uint16_t i, uint16_t row);
    void Advance();

    const TxTable* table_;
    uint16_t col1_, row1_, col2_, row2_;
    uint16_t col_, row_;
    // Per column of the area: the row of its next cell (8192 when none) and
    // that cell's entry index.
    std::unique_ptr<uint16_t[]> nextRows_;
    std::unique_ptr<uint16_t[]> entryIndex_;
    bool done_ = false;
};
