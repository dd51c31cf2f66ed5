/*
 * Walks over the stored cells of a document in a fixed order and hands them out one at a time as
 * cells, numbers or patterns. The walks keep a position of table, column and row plus an index
 * into the column's entries; a search moves it to the next hit, and the next call starts one row
 * further. The value iterators put a number filter on top of a range or query walk. The horizontal
 * iterator instead keeps the next filled row of each column and goes row by row. Tables and
 * columns are used in place, so they must not change during a walk.
 */
#include "core/TxDocumentIterator.h"

#include <algorithm>

#include "core/TxAttrRuns.h"
#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxColumn.h"
#include "core/TxFormulaCell.h"
#include "core/TxTable.h"
#include "numfmt/NumberFormatter.h"

namespace {

// A missing document counts like a missing table, so the walks need only one test.
const TxTable* TableOf(const TxCellDocument* doc, uint16_t tab) { return doc ? doc->GetTable(tab) : nullptr; }

void Order(uint16_t& a, uint16_t& b) {
    if (a > b) std::swap(a, b);
}

// Needs a cell, as it asks for the type without testing for null.
bool IsSubTotalFormula(const TxCell* cell) {
    return cell->GetCellType() == CELLTYPE_FORMULA && static_cast<const TxFormulaCell*>(cell)->GetSubTotal();
}

// Moves on from `cell` (the walk's current cell) past every cell that gives no number.
// Shared by the range and the query value iterators, hence the walk as a template parameter.
template <class Walk>
inline bool TakeNumber(Walk& walk, TxCell* cell, double& value, uint16_t& error) {
    // The walk moves only after a cell was refused. On success it still stands on the cell whose
    // number was given, and the next call goes on from there.
    for (; cell; cell = walk.Next()) {
        if (cell->GetCellType() == CELLTYPE_VALUE) {
            value = static_cast<TxValueCell*>(cell)->GetValue();
            return true;
        }
        if (cell->GetCellType() == CELLTYPE_FORMULA) {
            // Formulas that give no number are passed over like text. A value cell above leaves
            // error as the caller set it, which is 0.
            if (static_cast<TxFormulaCell*>(cell)->GetNumberResult(value, error)) return true;
        }
    }
    return false;
}

}  // namespace

// Ordering before limiting keeps each pair in order. A range wholly beyond the edge does not
// become empty but shrinks to the last column, row or table.
void TxNormalizeRange(uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2, uint16_t& tab2) {
    Order(col1, col2);
    Order(row1, row2);
    Order(tab1, tab2);
    col1 = std::min(col1, TX_MAXCOL);
    col2 = std::min(col2, TX_MAXCOL);
    row1 = std::min(row1, TX_MAXROW);
    row2 = std::min(row2, TX_MAXROW);
    tab1 = std::min(tab1, TX_MAXTAB);
    tab2 = std::min(tab2, TX_MAXTAB);
}

// A formula with an error counts as a number so that the error is not lost. The exception is
// TXERR_RANGERESULT with a text result, which counts as text.
bool TxFormulaHoldsNumber(TxFormulaCell& cell) {
    if (cell.IsValue()) return true;
    uint16_t error = cell.GetError();
    if (error == 0) return false;
    // 526 keeps the result it has; a text result has its text member.
    return error != TXERR_RANGERESULT || cell.GetText().IsEmpty();
}

// --- TxRangeWalk ---

TxRangeWalk::TxRangeWalk(const TxCellDocument* doc, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                         uint16_t row2, uint16_t tab2, bool subTotal)
    : doc_(doc), subTotal_(subTotal) {
    TxNormalizeRange(col1, row1, tab1, col2, row2, tab2);
    col1_ = col1;
    col2_ = col2;
    row1_ = row1;
    row2_ = row2;
    tab1_ = tab1;
    tab2_ = tab2;
    col_ = col1_;
    row_ = row1_;
    tab_ = tab1_;
}

// Starts over from the first corner, so a walk can be run again. The column found last stays
// cached, and index_ goes back to 0 to suit it.
TxCell* TxRangeWalk::First() {
    col_ = col1_;
    row_ = row1_;
    tab_ = tab1_;
    index_ = 0;
    done_ = false;
    return Search();
}

TxCell* TxRangeWalk::Next() {
    if (done_) return nullptr;
    // The step within a column: the next entry of the column of the last
    // hit, while it lies in the range, is what Search would find (entries
    // are in ascending rows). The subtotal rule and the change of column
    // take the full search.
    if (!subTotal_ && column_) {
        // Relies on index_ still being the entry of the last hit in column_.
        const uint16_t next = uint16_t(index_ + 1);
        if (next < column_->GetCount()) {
            const uint16_t row = column_->GetEntryRow(next);
            if (row <= row2_) {
                index_ = next;
                row_ = row;
                return column_->GetEntryCell(next);
            }
        }
    }
    // This may step past row2_, which Search takes as the sign to go to the next column.
    ++row_;
    return Search();
}

// Goes down a column, then to the next column, then to the next table. Whenever a column has
// nothing left, row_ is set one past the range and the top of the loop makes the change.
TxCell* TxRangeWalk::Search() {
    for (;;) {
        if (row_ > row2_) {
            row_ = row1_;
            // An index belongs to one column and would skip entries in the next if it were kept.
            index_ = 0;
            if (++col_ > col2_) {
                col_ = col1_;
                if (++tab_ > tab2_) {
                    // Stays at the last position of the range.
                    col_ = col2_;
                    row_ = row2_;
                    tab_ = tab2_;
                    done_ = true;
                    return nullptr;
                }
            }
        }
        // Table and column are fetched again only when the position has left them. The table must
        // come first, because the column is taken from it.
        if (tab_ != columnTab_ || col_ != columnCol_) {
            if (tab_ != columnTab_) table_ = TableOf(doc_, tab_);
            column_ = table_ ? table_->GetColumn(col_) : nullptr;
            columnTab_ = tab_;
            columnCol_ = col_;
            index_ = 0;
            // Jumps to the starting row instead of stepping through all entries above it. If the
            // first entry is already at or below that row, index 0 is right.
            if (column_ && column_->GetCount() != 0 && row_ > column_->GetEntryRow(0)) column_->Search(row_, index_);
        }
        if (!table_) {
            // A table that does not exist: on to the next table.
            col_ = col2_;
            // Last column and a row past the end together make the next turn leave this table at
            // once.
            row_ = uint16_t(row2_ + 1);
            continue;
        }
        uint16_t n = column_->GetCount();
        while (index_ < n && column_->GetEntryRow(index_) < row_) ++index_;
        if (index_ >= n || column_->GetEntryRow(index_) > row2_) {
            row_ = uint16_t(row2_ + 1);
            continue;
        }
        row_ = column_->GetEntryRow(index_);
        TxCell* cell = column_->GetEntryCell(index_);
        // Filtered rows and other subtotals are left out, so a sum over partial sums does not
        // count the same values twice.
        if (subTotal_ && (table_->IsFiltered(row_) || IsSubTotalFormula(cell))) {
            ++row_;
            continue;
        }
        return cell;
    }
}

// --- TxValueIterator ---

TxValueIterator::TxValueIterator(const TxCellDocument* doc, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                                 uint16_t row2, uint16_t tab2, bool subTotal)
    : walk_(doc, col1, row1, tab1, col2, row2, tab2, subTotal) {}

bool TxValueIterator::Take(TxCell* cell, double& value, uint16_t& error) {
    return TakeNumber(walk_, cell, value, error);
}

// Both results are cleared first, so they are 0 when the range has no number and false is
// returned.
bool TxValueIterator::GetFirst(double& value, uint16_t& error) {
    value = 0.0;
    error = 0;
    return Take(walk_.First(), value, error);
}

bool TxValueIterator::GetNext(double& value, uint16_t& error) {
    value = 0.0;
    error = 0;
    return Take(walk_.Next(), value, error);
}

// --- TxCellIterator ---

TxCellIterator::TxCellIterator(const TxCellDocument* doc, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2,
                               uint16_t row2, uint16_t tab2, bool subTotal)
    : walk_(doc, col1, row1, tab1, col2, row2, tab2, subTotal) {}

// --- The query iterators ---

TxQueryWalk::TxQueryWalk(const TxCellDocument* doc, uint16_t tab, const TxQueryParams& params, bool prepare)
    : table_(TableOf(doc, tab)), params_(params) {
    uint16_t c1 = params.nCol1, c2 = params.nCol2, r1 = params.nRow1, r2 = params.nRow2;
    Order(c1, c2);
    Order(r1, r2);
    col1_ = std::min(c1, TX_MAXCOL);
    col2_ = std::min(c2, TX_MAXCOL);
    row1_ = std::min(r1, TX_MAXROW);
    row2_ = std::min(r2, TX_MAXROW);
    if (params.bHasHeader) {
        // With a header the first row is never tested. A range of one row is then only the header
        // and has no hits.
        if (row1_ == row2_)
            done_ = true;  // nothing below the header
        else
            ++row1_;
    }
    col_ = col1_;
    row_ = row1_;
    NumberFormatter* formatter = doc ? doc->GetFormatter() : nullptr;
    if (prepare) {
        // The entries changed here are the walk's own copy; the caller's parameters keep their
        // text and flags.
        for (TxQueryEntry& e : params_.aEntry) {
            // The used entries stand at the front, and the first unused one ends the list.
            if (!e.bDoQuery) break;
            if (e.nOp == TX_QUERY_EMPTY || e.nOp == TX_QUERY_NOT_EMPTY) continue;  // no criterion text to read
            uint32_t key = 0;
            double value = 0.0;
            // Text the formatter reads as a number, such as 12, is compared by value, and anything
            // else as a string. Without a formatter all criteria stay strings.
            if (formatter && formatter->ParseNumber(e.aStr, key, value)) {
                e.fVal = value;
                e.bQueryByString = false;
            } else {
                e.bQueryByString = true;
            }
        }
    }
    // The matcher is made last because it works with the entries prepared above. Without a table
    // there is none, and done_ keeps Next from reaching it.
    if (!table_)
        done_ = true;
    else
        matcher_ = std::make_unique<TxQueryMatcher>(*table_, params_);
}

bool TxQueryWalk::HasPatternFault() const { return matcher_ && matcher_->HasPatternFault(); }

TxCell* TxQueryWalk::First() {
    // Clearing done_ below would undo what the constructor found, so a missing table and a lone
    // header row are tested again.
    if (!table_ || (params_.bHasHeader && params_.nRow1 == params_.nRow2)) return nullptr;
    col_ = col1_;
    row_ = row1_;
    index_ = 0;
    done_ = false;
    return Search();
}

TxCell* TxQueryWalk::Next() {
    if (done_) return nullptr;
    ++row_;
    return Search();
}

TxCell* TxQueryWalk::Search() {
    for (;;) {
        if (row_ > row2_) {
            row_ = row1_;
            index_ = 0;
            if (++col_ > col2_) {
                col_ = col2_;
                row_ = row2_;
                done_ = true;
                return nullptr;
            }
        }
        const TxColumn* column = table_->GetColumn(col_);
        uint16_t n = column->GetCount();
        // The jump is made only at the start of a column. Later the index is at the last hit and a
        // few steps are enough.
        if (index_ == 0 && n != 0 && row_ > column->GetEntryRow(0)) column->Search(row_, index_);
        while (index_ < n && column->GetEntryRow(index_) < row_) ++index_;
        if (index_ >= n || column->GetEntryRow(index_) > row2_) {
            row_ = uint16_t(row2_ + 1);
            continue;
        }
        row_ = column->GetEntryRow(index_);
        // The criteria are tested on the row, not on the cell. A row that matches gives its cell
        // in each column of the range, column after column.
        if (matcher_->Match(row_)) return column->GetEntryCell(index_);
        ++row_;
    }
}

// Criteria are always prepared here, while TxQueryCellIterator leaves this to its caller.
TxQueryValueIterator::TxQueryValueIterator(const TxCellDocument* doc, uint16_t tab, const TxQueryParams& params)
    : walk_(doc, tab, params, true) {}

bool TxQueryValueIterator::Take(TxCell* cell, double& value, uint16_t& error) {
    return TakeNumber(walk_, cell, value, error);
}

bool TxQueryValueIterator::GetFirst(double& value, uint16_t& error) {
    value = 0.0;
    error = 0;
    return Take(walk_.First(), value, error);
}

bool TxQueryValueIterator::GetNext(double& value, uint16_t& error) {
    value = 0.0;
    error = 0;
    return Take(walk_.Next(), value, error);
}

TxQueryCellIterator::TxQueryCellIterator(const TxCellDocument* doc, uint16_t tab, const TxQueryParams& params,
                                         bool convert)
    : walk_(doc, tab, params, convert) {}

// --- TxCellAttrIterator ---

TxCellAttrIterator::TxCellAttrIterator(const TxCellDocument* doc, uint16_t tab1, uint16_t tab2) : doc_(doc) {
    Order(tab1, tab2);
    tab1_ = std::min(tab1, TX_MAXTAB);
    tab2_ = std::min(tab2, TX_MAXTAB);
    tab_ = tab1_;
}

bool TxCellAttrIterator::GetFirst() {
    tab_ = tab1_;
    col_ = 0;
    row_ = 0;
    cellIndex_ = 0;
    runIndex_ = 0;
    done_ = false;
    return Search();
}

bool TxCellAttrIterator::GetNext() {
    if (done_) return false;
    ++row_;
    return Search();
}

// Stops at each row that has a cell or a pattern other than the default, over all columns of the
// tables. Either cell_ or pattern_ may be null at a stop, so both are cleared first.
bool TxCellAttrIterator::Search() {
    cell_ = nullptr;
    pattern_ = nullptr;
    for (;;) {
        if (row_ > TX_MAXROW) {
            row_ = 0;
            cellIndex_ = 0;
            runIndex_ = 0;
            if (++col_ > TX_MAXCOL) {
                col_ = 0;
                if (++tab_ > tab2_) {
                    col_ = TX_MAXCOL;
                    row_ = TX_MAXROW;
                    tab_ = tab2_;
                    done_ = true;
                    return false;
                }
            }
        }
        const TxTable* table = TableOf(doc_, tab_);
        if (!table) {
            col_ = TX_MAXCOL;
            row_ = TX_MAXROW + 1;
            continue;
        }
        const TxColumn* column = table->GetColumn(col_);
        uint16_t n = column->GetCount();
        while (cellIndex_ < n && column->GetEntryRow(cellIndex_) < row_) ++cellIndex_;
        // One past the last row stands for no further cell, which no row can equal.
        uint32_t cellRow = cellIndex_ < n ? column->GetEntryRow(cellIndex_) : TX_MAXROW + 1u;

        const TxAttrRuns* runs = column->GetAttrRuns();
        const TxAttrRun* run = nullptr;
        if (runs && runs->GetRunCount() != 0) {
            const TxAttrRun* all = runs->GetRuns();
            while (runIndex_ + 1u < runs->GetRunCount() && all[runIndex_].lastRow < row_) ++runIndex_;
            // Runs lie in ascending order and each reaches to its lastRow. A row beyond the last
            // run has no pattern.
            if (all[runIndex_].lastRow >= row_) run = &all[runIndex_];
        }
        const TxCellPattern* pattern = run ? run->pattern : nullptr;

        if (cellRow == row_) {
            cell_ = column->GetEntryCell(cellIndex_);
            pattern_ = pattern;
            return true;
        }
        // Such a run is given row by row, since GetNext moves on by one. A pattern exists only if
        // runs does, so runs can be used here.
        if (pattern && pattern != runs->GetDefaultPattern()) {
            pattern_ = pattern;
            return true;
        }
        // A default run without a cell here: on to the next cell or the row
        // after the run, whichever comes first.
        uint32_t runEnd = run ? run->lastRow + 1u : TX_MAXROW + 1u;
        // At row 0, with the next cell in row 40, a default run to row 99 leads to row 40, and one
        // to row 19 leads to row 20, where the next run is looked at.
        row_ = std::min(cellRow, runEnd);
    }
}

// --- TxHorizontalCellIterator ---

TxHorizontalCellIterator::TxHorizontalCellIterator(const TxCellDocument* doc, uint16_t tab, uint16_t col1,
                                                   uint16_t row1, uint16_t col2, uint16_t row2)
    : table_(TableOf(doc, tab)) {
    // Corners are put in order and clamped, so the work arrays always match
    // the area.
    Order(col1, col2);
    Order(row1, row2);
    col1_ = std::min(col1, TX_MAXCOL);
    col2_ = std::min(col2, TX_MAXCOL);
    row1_ = std::min(row1, TX_MAXROW);
    row2_ = std::min(row2, TX_MAXROW);
    col_ = col1_;
    row_ = row1_;
    uint16_t count = uint16_t(col2_ - col1_ + 1);
    nextRows_.reset(new (std::nothrow) uint16_t[count]);
    entryIndex_.reset(new (std::nothrow) uint16_t[count]);
    // Without a table or the work arrays the iterator is finished from the start, and GetNext
    // never touches them.
    if (!table_ || !nextRows_ || !entryIndex_) {
        done_ = true;
        return;
    }
    for (uint16_t i = 0; i < count; ++i) {
        entryIndex_[i] = 0;
        nextRows_[i] = NextRowOf(i, row1_);
    }
    // If the first column is filled in the first row, the position is already right. Otherwise the
    // nearest cell is looked for.
    if (nextRows_[0] != row1_) Advance();
}

TxHorizontalCellIterator::~TxHorizontalCellIterator() = default;

// Gives the first filled row of a column from row on, or one past the last row. The index only
// moves forward, so the rows asked for in one column must not go back.
uint16_t TxHorizontalCellIterator::NextRowOf(uint16_t i, uint16_t row) {
    const TxColumn* column = table_->GetColumn(uint16_t(col1_ + i));
    uint16_t n = column->GetCount();
    uint16_t& index = entryIndex_[i];
    if (index == 0 && n != 0 && row > column->GetEntryRow(0)) column->Search(row, index);
    while (index < n && column->GetEntryRow(index) < row) ++index;
    return index < n ? column->GetEntryRow(index) : uint16_t(TX_MAXROW + 1);
}

void TxHorizontalCellIterator::Advance() {
    uint16_t count = uint16_t(col2_ - col1_ + 1);
    // Cells further right in the same row come first.
    for (uint16_t i = uint16_t(col_ - col1_ + 1); i < count; ++i) {
        if (nextRows_[i] == row_) {
            col_ = uint16_t(col1_ + i);
            return;
        }
    }
    // Otherwise the smallest next row wins, the leftmost column on a tie. With next rows 7, 4 and
    // 4, the second column comes first, and the loop above then finds the third.
    uint16_t best = 0;
    for (uint16_t i = 1; i < count; ++i)
        if (nextRows_[i] < nextRows_[best]) best = i;
    if (nextRows_[best] > row2_) {
        done_ = true;
        return;
    }
    col_ = uint16_t(col1_ + best);
    row_ = nextRows_[best];
}

// Returns the cell at the current position and then moves ahead, so the iterator already stands on
// the next cell. At the end it gives null with column and row 0.
TxCell* TxHorizontalCellIterator::GetNext(uint16_t& col, uint16_t& row) {
    if (done_) {
        col = row = 0;
        return nullptr;
    }
    uint16_t i = uint16_t(col_ - col1_);
    const TxColumn* column = table_->GetColumn(col_);
    TxCell* cell = column->GetEntryCell(entryIndex_[i]);
    col = col_;
    row = row_;
    // This column's next row must be renewed before Advance compares the columns, or the same cell
    // would be found again.
    nextRows_[i] = row_ < TX_MAXROW ? NextRowOf(i, uint16_t(row_ + 1)) : uint16_t(TX_MAXROW + 1);
    Advance();
    return cell;
}
