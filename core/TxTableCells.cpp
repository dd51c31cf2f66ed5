// The cell operations of the table: single cells and areas forwarded to the
// columns, rows and columns inserted and deleted, areas deleted and copied,
// the data-area searches and the reference updates.
#include <algorithm>

#include "core/TxAreaUpdate.h"
#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCellDocument.h"
#include "core/TxCellPattern.h"
#include "core/TxDrawLayerLink.h"
#include "core/TxFormulaCell.h"
#include "core/TxFormulaEngine.h"
#include "core/TxTable.h"

namespace {

// Both corners inside the table; then put in order.
bool OrderArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) {
    // If either corner lies outside the table, nothing is swapped and the caller gives up. Most
    // callers pass their own by-value parameters, but GetDataArea and ShrinkToData pass references
    // through, so there the outer caller sees the corners put in order.
    if (!ValidColRow(col1, row1) || !ValidColRow(col2, row2)) return false;
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    return true;
}

// The start tested, the end cut to the table, then put in order.
bool ClipArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) {
    // Unlike OrderArea, an end past the table is accepted: with a last column of 255, columns 5 to
    // 300 become 5 to 255. The cut comes before the swap, so both corners are valid once they are
    // in order.
    if (!ValidColRow(col1, row1)) return false;
    col2 = std::min(col2, TX_MAXCOL);
    row2 = std::min(row2, TX_MAXROW);
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    return true;
}

// Formula cells that came into the column from another one carry its number.
void SetFormulaColumn(TxColumn& column, uint16_t row1, uint16_t row2) {
    // The number is read from the receiving column itself, so this has to run after the cells have
    // been moved into it. The partial-row branches of InsertCol and DeleteCol call it right after
    // MoveRowsFrom.
    TxColumnIterator it(column, row1, row2);
    uint16_t row;
    TxCell* cell;
    while (it.Next(row, cell))
        if (cell->GetCellType() == CELLTYPE_FORMULA) static_cast<TxFormulaCell*>(cell)->SetCol(column.GetCol());
}

}  // namespace

// ---------------------------------------------------------------------------
// Single cells

void TxTable::PutCell(uint16_t col, uint16_t row, TxCell* cell) {
    if (!ValidColRow(col, row)) {
        // The table owns what it is handed, also when it cannot store it.
        DeleteCell(cell);
        return;
    }
    // A null cell is a request to clear the position. A real one passes into the TxCellPtr here,
    // so the caller must not delete it afterwards.
    if (cell)
        columns_[col].PutCell(row, TxCellPtr(cell));
    else
        columns_[col].DeleteCell(row);
}

// Ownership works as in PutCell: the cell belongs to the table from the call on, whether it is
// stored or not.
void TxTable::PutCellWithFormat(uint16_t col, uint16_t row, TxCell* cell, uint32_t formatKey) {
    if (!ValidColRow(col, row)) {
        DeleteCell(cell);
        return;
    }
    if (cell)
        columns_[col].PutCellWithFormat(row, TxCellPtr(cell), formatKey);
    else
        columns_[col].DeleteCell(row);
}

// Writes to a position outside the table are dropped without a message. A caller that must know
// has to test the position itself.
void TxTable::SetString(uint16_t col, uint16_t row, const String& text) {
    if (ValidColRow(col, row)) columns_[col].SetString(row, text);
}

void TxTable::SetValue(uint16_t col, uint16_t row, double value) {
    if (ValidColRow(col, row)) columns_[col].SetValue(row, value);
}

void TxTable::SetNote(uint16_t col, uint16_t row, const TxNote& note) {
    if (ValidColRow(col, row)) columns_[col].SetNote(row, note);
}

// For a position outside the table the output is still written, with an empty value, so a variable
// reused in a loop never carries over the text of the cell before.
void TxTable::GetString(uint16_t col, uint16_t row, String& out) const {
    if (ValidColRow(col, row))
        columns_[col].GetString(row, out);
    else
        out = String();
}

void TxTable::GetInputString(uint16_t col, uint16_t row, String& out) const {
    if (ValidColRow(col, row))
        columns_[col].GetInputString(row, out);
    else
        out = String();
}

void TxTable::GetValue(uint16_t col, uint16_t row, double& out) const {
    if (ValidColRow(col, row))
        columns_[col].GetValue(row, out);
    else
        out = 0.0;
}

// The result 0.0 is also what a position outside the table gives, so it does not prove that a cell
// is there.
double TxTable::GetValue(uint16_t col, uint16_t row) const {
    return ValidColRow(col, row) ? columns_[col].GetValue(row) : 0.0;
}

void TxTable::GetFormula(uint16_t col, uint16_t row, String& out, bool ownText) const {
    if (ValidColRow(col, row))
        columns_[col].GetFormula(row, out, ownText);
    else
        out = String();
}

// The return value tells whether a note was found. For a position outside the table the output is
// cleared too, not just reported as missing.
bool TxTable::GetNote(uint16_t col, uint16_t row, TxNote& out) const {
    if (ValidColRow(col, row)) return columns_[col].GetNote(row, out);
    out.Clear();
    return false;
}

void TxTable::GetCellType(uint16_t col, uint16_t row, uint16_t& kind) const { kind = GetCellType(col, row); }

uint16_t TxTable::GetCellType(uint16_t col, uint16_t row) const {
    return ValidColRow(col, row) ? columns_[col].GetCellType(row) : uint16_t(CELLTYPE_NONE);
}

void TxTable::GetCell(uint16_t col, uint16_t row, TxCell*& cell) const { cell = GetCell(col, row); }

bool TxTable::HasStringData(uint16_t col, uint16_t row) const {
    return ValidColRow(col, row) && columns_[col].HasStringData(row);
}

bool TxTable::HasValueData(uint16_t col, uint16_t row) const {
    return ValidColRow(col, row) && columns_[col].HasValueData(row);
}

void TxTable::GetErrCode(uint16_t col, uint16_t row, uint16_t& code) const {
    if (ValidColRow(col, row))
        columns_[col].GetErrCode(row, code);
    else
        code = 0;
}

// ---------------------------------------------------------------------------
// Attributes of single cells

const PlxPoolItem* TxTable::GetAttr(uint16_t col, uint16_t row, uint16_t which) const {
    // Null for a position outside the table, so callers that may go past the edge must test the
    // pointer before use.
    return ValidColRow(col, row) ? columns_[col].GetPatternItem(row, which) : nullptr;
}

const TxCellPattern* TxTable::GetPattern(uint16_t col, uint16_t row) const {
    return ValidColRow(col, row) ? columns_[col].GetPattern(row) : nullptr;
}

void TxTable::SetPattern(uint16_t col, uint16_t row, const TxCellPattern* pattern, bool put) {
    if (ValidColRow(col, row)) columns_[col].SetPattern(row, pattern, put);
}

void TxTable::ApplyAttr(uint16_t col, uint16_t row, const PlxPoolItem& item) {
    if (ValidColRow(col, row)) columns_[col].ApplyPatternItem(row, item);
}

void TxTable::ApplyPattern(uint16_t col, uint16_t row, const TxCellPattern& pattern) {
    if (ValidColRow(col, row)) columns_[col].ApplyPatternToRow(row, pattern);
}

void TxTable::ApplyStyle(uint16_t col, uint16_t row, TxStyleSheet* sheet) {
    if (ValidColRow(col, row)) columns_[col].ApplyStyleToRow(row, sheet);
}

TxStyleSheet* TxTable::GetStyle(uint16_t col, uint16_t row) const {
    return ValidColRow(col, row) ? columns_[col].GetStyle(row) : nullptr;
}

// ---------------------------------------------------------------------------
// Attributes of areas

void TxTable::ApplyPatternArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                               const TxCellPattern& pattern) {
    if (!OrderArea(col1, row1, col2, row2)) return;
    // The counter is wider than the uint16_t bounds, so stepping past col2 cannot wrap around to
    // 0.
    for (uint32_t c = col1; c <= col2; ++c) columns_[c].ApplyPatternArea(row1, row2, pattern);
}

void TxTable::ApplyFrameArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, const BoxItem& frame,
                             const BoxInfoItem& info) {
    if (!OrderArea(col1, row1, col2, row2)) return;
    // The last two arguments tell the column whether it is the left or the right edge of the area,
    // as opposed to an inner one. For an area one column wide both are true.
    for (uint32_t c = col1; c <= col2; ++c) columns_[c].ApplyBlockFrame(frame, info, row1, row2, c == col1, c == col2);
}

void TxTable::GetBlockFrameArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, BoxItem& frame,
                                BoxInfoItem& info, uint8_t seen[6]) const {
    // The frame, info and seen values are handed on from column to column, so the result builds up
    // across the area. Nothing is initialised here: the caller sets them up first, and with an
    // invalid corner they come back as they went in.
    if (!OrderArea(col1, row1, col2, row2)) return;
    for (uint32_t c = col1; c <= col2; ++c)
        columns_[c].GetBlockFrame(frame, info, seen, row1, row2, c == col1, c == col2);
}

void TxTable::ApplyStyleArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, TxStyleSheet* sheet) {
    if (!OrderArea(col1, row1, col2, row2)) return;
    for (uint32_t c = col1; c <= col2; ++c) columns_[c].ApplyStyleArea(row1, row2, sheet);
}

bool TxTable::ApplyMergeFlags(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t bits) {
    if (!OrderArea(col1, row1, col2, row2)) return false;
    bool changed = false;
    // There is no early exit: the flags have to be applied in all columns of the area, and changed
    // only records whether at least one of them reported a change.
    for (uint32_t c = col1; c <= col2; ++c)
        if (columns_[c].ApplyMergeFlags(row1, row2, bits)) changed = true;
    return changed;
}

bool TxTable::RemoveMergeFlags(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t bits) {
    if (!OrderArea(col1, row1, col2, row2)) return false;
    bool changed = false;
    for (uint32_t c = col1; c <= col2; ++c)
        if (columns_[c].RemoveMergeFlags(row1, row2, bits)) changed = true;
    return changed;
}

bool TxTable::HasAttrib(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t mask) const {
    if (!OrderArea(col1, row1, col2, row2)) return false;
    // A pure query, so unlike the two methods above it can stop at the first column that reports a
    // hit.
    for (uint32_t c = col1; c <= col2; ++c)
        if (columns_[c].HasAttrib(row1, row2, mask)) return true;
    return false;
}

bool TxTable::ExtendMerge(uint16_t col1, uint16_t row1, uint16_t& col2, uint16_t& row2, bool refresh) {
    // Works on copies, so col2 and row2 stay as they were when a corner is invalid.
    uint16_t c1 = col1, r1 = row1, c2 = col2, r2 = row2;
    if (!OrderArea(c1, r1, c2, r2)) return false;
    uint16_t lastCol = c2, lastRow = r2;
    bool found = false;
    // The columns push lastCol and lastRow outwards, while the loop bound and the row range stay
    // those of the area asked for. Columns reached only through a merge are therefore not searched
    // for further merges in the same call.
    for (uint32_t c = c1; c <= c2; ++c)
        if (columns_[c].ExtendMerge(uint16_t(c), r1, r2, lastCol, lastRow, refresh)) found = true;
    // A merge may report an end past the table, so the result is cut. Both ends are written even
    // when found stays false.
    col2 = std::min(lastCol, TX_MAXCOL);
    row2 = std::min(lastRow, TX_MAXROW);
    return found;
}

// A null result has two readings that found tells apart: false means that no column reported a
// style, true means that there is no single common one. Columns giving S, nothing, S yield S;
// columns giving S and T yield null with found set.
TxStyleSheet* TxTable::GetAreaStyle(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool& found) const {
    found = false;
    if (!OrderArea(col1, row1, col2, row2)) return nullptr;
    TxStyleSheet* result = nullptr;
    for (uint32_t c = col1; c <= col2; ++c) {
        bool met = false;
        TxStyleSheet* sheet = columns_[c].GetAreaStyle(row1, row2, met);
        // A column that met nothing must not count as a difference, so it is skipped before its
        // sheet is compared.
        if (!met) continue;
        if (!found) {
            result = sheet;
            found = true;
        } else if (sheet != result) {
            return nullptr;
        }
    }
    return result;
}

void TxTable::CollectPatterns(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                              std::unique_ptr<PlxItemSet>& set) const {
    // One set is passed through the columns in turn, by reference to its pointer, so what one
    // column leaves there is what the next one starts from. With an invalid corner it is left as
    // it came.
    if (!OrderArea(col1, row1, col2, row2)) return;
    for (uint32_t c = col1; c <= col2; ++c) columns_[c].MergePatternArea(row1, row2, set);
}

void TxTable::CollectPatterns(std::unique_ptr<PlxItemSet>& set) const {
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) columns_[c].MergeSelectionPattern(set);
}

// ---------------------------------------------------------------------------
// Whole-table loops

void TxTable::SetDirty() {
    for (TxColumn& column : columns_) column.SetDirtyAll();
}

void TxTable::CalcAll() {
    for (TxColumn& column : columns_) column.InterpretAll();
}

void TxTable::CompileAll() {
    for (TxColumn& column : columns_) column.CompileAll();
}

void TxTable::UpdateCompile() {
    for (TxColumn& column : columns_) column.RecompileIfChangedAll();
}

void TxTable::ApplySelectionPattern(PlxItemPoolCache& cache) {
    for (TxColumn& column : columns_) column.ApplyCacheToMarked(cache);
}

void TxTable::ApplySelectionStyle(TxStyleSheet* sheet) {
    for (TxColumn& column : columns_) column.ApplyStyleMarked(sheet);
}

bool TxTable::HasAttribInMarks(uint16_t mask) const {
    for (const TxColumn& column : columns_)
        if (column.HasAttribMarked(mask)) return true;
    return false;
}

// Follows the same rule as GetAreaStyle, but over the marked rows of the whole table: null with
// found set means that the marked cells share no single style.
TxStyleSheet* TxTable::GetSelectionStyle(bool& found) const {
    found = false;
    TxStyleSheet* result = nullptr;
    for (const TxColumn& column : columns_) {
        bool met = false;
        TxStyleSheet* sheet = column.GetSelectionStyle(met);
        if (!met) continue;
        if (!found) {
            result = sheet;
            found = true;
        } else if (sheet != result) {
            return nullptr;
        }
    }
    return result;
}

bool TxTable::IsStyleUsed(const TxStyleSheet* sheet) const {
    for (const TxColumn& column : columns_)
        if (column.IsStyleUsed(sheet)) return true;
    return false;
}

void TxTable::FillTestData() {
    for (TxColumn& column : columns_) column.FillTest();
}

uint32_t TxTable::GetCellCount() const {
    uint32_t n = 0;
    for (const TxColumn& column : columns_) n += column.GetCount();
    return n;
}

// ---------------------------------------------------------------------------
// Editing rights

bool TxTable::IsBlockEditable(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const {
    // Without protection the attributes are not even looked at. With it, one column that reports
    // the protected attribute is enough to refuse the whole block.
    return !protected_ || !HasAttrib(col1, row1, col2, row2, HASATTR_PROTECTED);
}

bool TxTable::IsMarkEditable() const { return !protected_ || !HasAttribInMarks(HASATTR_PROTECTED); }

// ---------------------------------------------------------------------------
// Rows and columns

bool TxTable::TestInsertRow(uint16_t col1, uint16_t col2, uint16_t count) const {
    // InsertRow does not repeat this test, so a caller that needs the answer must ask before it
    // inserts.
    if (col1 > col2) std::swap(col1, col2);
    if (col2 > TX_MAXCOL) return false;
    for (uint32_t c = col1; c <= col2; ++c)
        if (!columns_[c].TestInsertRows(count)) return false;
    // The outline is asked only when the full width is covered, the same condition under which
    // InsertRow changes it.
    if (col1 == 0 && col2 == TX_MAXCOL && outline_ && !outline_->TestInsertRow(count)) return false;
    return true;
}

void TxTable::InsertRow(uint16_t col1, uint16_t col2, uint16_t start, uint16_t count) {
    if (col1 > col2) std::swap(col1, col2);
    if (col2 > TX_MAXCOL || start > TX_MAXROW || count == 0) return;
    // Cuts the count to the rows from start to the end of the table, so that start + count cannot
    // point past the arrays below. The minimum is taken in 32 bits, before the cast back.
    count = uint16_t(std::min<uint32_t>(count, TX_ROWCOUNT - start));
    if (col1 == 0 && col2 == TX_MAXCOL) {
        // Heights and flags belong to whole rows, so they shift only when all columns take part.
        // rowFlags_ is used under the test of rowHeights_ alone: the two arrays have to exist
        // together.
        if (rowHeights_) {
            // Runs from the bottom up so that a row is read before it is overwritten. With start 5
            // and count 2 the last step copies row 5 to row 7. As count is at least 1, the lower
            // bound is at least 1 and the unsigned counter never steps below 0.
            for (uint32_t r = TX_MAXROW; r >= uint32_t(start) + count; --r) {
                rowHeights_[r] = rowHeights_[r - count];
                rowFlags_[r] = rowFlags_[r - count];
            }
            // The new rows keep the heights they had.
            std::fill(rowFlags_.get() + start, rowFlags_.get() + start + count, uint8_t(0));
        }
        if (outline_) outline_->InsertRow(start, count);
    }
    for (uint32_t c = col1; c <= col2; ++c) columns_[c].InsertRows(start, count);
}

// outlineChanged may be null, and it is only ever set to true, so the caller has to preset it to
// false.
void TxTable::DeleteRow(uint16_t col1, uint16_t col2, uint16_t start, uint16_t count, bool* outlineChanged) {
    if (col1 > col2) std::swap(col1, col2);
    if (col2 > TX_MAXCOL || start > TX_MAXROW || count == 0) return;
    count = uint16_t(std::min<uint32_t>(count, TX_ROWCOUNT - start));
    if (col1 == 0 && col2 == TX_MAXCOL) {
        if (rowHeights_) {
            // The last count rows keep their values.
            for (uint32_t r = start; r + count <= TX_MAXROW; ++r) {
                // Here the source lies below the target, so the loop runs from the top down: with
                // start 5 and count 2, row 5 takes row 7 before row 7 takes row 9.
                rowHeights_[r] = rowHeights_[r + count];
                rowFlags_[r] = rowFlags_[r + count];
            }
        }
        // The pointer test stands last on purpose: the outline must be updated even when the
        // caller does not want to know about it.
        if (outline_ && outline_->DeleteRow(start, count) && outlineChanged) *outlineChanged = true;
    }
    for (uint32_t c = col1; c <= col2; ++c) columns_[c].DeleteRows(start, count);
}

// Inserting columns pushes out the last ones, so those are the columns asked, within the given
// rows. For a count of 2 they are TX_MAXCOL and the one before it.
bool TxTable::TestInsertCol(uint16_t row1, uint16_t row2, uint16_t count) const {
    if (row1 > row2) std::swap(row1, row2);
    if (row2 > TX_MAXROW) return false;
    // Keeps TX_MAXCOL - i from going below 0 in the loop.
    if (count > TX_COLCOUNT) count = TX_COLCOUNT;
    for (uint32_t i = 0; i < count; ++i)
        if (!columns_[TX_MAXCOL - i].TestInsertCol(row1, row2)) return false;
    if (row1 == 0 && row2 == TX_MAXROW && outline_ && !outline_->TestInsertCol(count)) return false;
    return true;
}

void TxTable::FixColumnPosition(uint16_t col) {
    // The attribute runs are told their column and table number, so this is needed whenever a
    // column changes place or tab_ changes. It reads tab_, which must already have its new value.
    // Columns without runs are skipped.
    if (TxAttrRuns* runs = columns_[col].GetAttrRuns()) runs->SetPosition(col, tab_);
}

void TxTable::ReverseColumns(uint16_t first, uint16_t last) {
    // An empty or one-column range, with first not below last, is left alone. Since last is above
    // first inside the loop, the decrement cannot wrap.
    while (first < last) {
        columns_[first].Swap(columns_[last]);
        ++first;
        --last;
    }
}

void TxTable::RotateColumns(uint16_t first, uint16_t last, uint16_t shift) {
    // Needs first <= last, otherwise n is no column count and the modulo may divide by zero.
    uint32_t n = uint32_t(last) - first + 1;
    shift = uint16_t(shift % n);
    // A shift by the full length or a multiple of it changes nothing. Returning here also keeps
    // split below last, so both parts hold at least one column.
    if (shift == 0) return;
    // Three reversals: the last shift columns come to the front.
    uint16_t split = uint16_t(last - shift);
    // For columns 2 to 6 holding A B C D E and a shift of 2, split is 4. The steps give C B A D E,
    // then C B A E D, then D E A B C: the two last columns lead and the order within both parts is
    // kept.
    ReverseColumns(first, split);
    ReverseColumns(uint16_t(split + 1), last);
    ReverseColumns(first, last);
    for (uint32_t c = first; c <= last; ++c) FixColumnPosition(uint16_t(c));
}

void TxTable::InsertCol(uint16_t start, uint16_t row1, uint16_t row2, uint16_t count) {
    if (row1 > row2) std::swap(row1, row2);
    if (start > TX_MAXCOL || row2 > TX_MAXROW || count == 0) return;
    // Cuts the count to the columns from start to the end, so start + count is at most
    // TX_COLCOUNT.
    count = uint16_t(std::min<uint32_t>(count, TX_COLCOUNT - start));
    if (row1 == 0 && row2 == TX_MAXROW) {
        if (colWidths_) {
            // From right to left, so that a width is read before it is overwritten, as with the
            // heights in InsertRow.
            for (uint32_t c = TX_MAXCOL; c >= uint32_t(start) + count; --c) {
                colWidths_[c] = colWidths_[c - count];
                colFlags_[c] = colFlags_[c - count];
            }
            // A new column is neither hidden, marked nor broken; its width
            // stays.
            std::fill(colFlags_.get() + start, colFlags_.get() + start + count, uint8_t(0));
        }
        if (outline_) outline_->InsertCol(start, count);
        // What is pushed past the last column falls off the table.
        for (uint32_t c = TX_COLCOUNT - count; c <= TX_MAXCOL; ++c) {
            // Has to happen before the rotation: these are the very columns that come round to
            // start and serve as the new ones, so anything left in them, marks included, would
            // show up there.
            columns_[c].DeleteArea(0, TX_MAXROW, IDF_ALL);
            columns_[c].ResetMarks();
        }
        // When count reaches to the end of the table, the range is exactly count long and the
        // rotation does nothing; the columns emptied above already stand in place.
        RotateColumns(start, TX_MAXCOL, count);
    } else {
        // Only some rows move, so the columns cannot be swapped as wholes and keep their widths
        // and outline. Again from the right: with start 3 and count 2, column 5 takes the rows of
        // column 3 last, after its own have gone to column 7.
        for (uint32_t k = TX_MAXCOL; k >= uint32_t(start) + count; --k) {
            columns_[k].DeleteArea(row1, row2, IDF_CONTENTS);
            columns_[k].MoveRowsFrom(row1, row2, columns_[k - count]);
            SetFormulaColumn(columns_[k], row1, row2);
        }
    }
    // The new columns take over the attributes of the column to their left, which the shift above
    // has not touched. At start 0 there is no such column.
    if (start != 0) {
        const TxAttrRuns* source = columns_[start - 1].GetAttrRuns();
        for (uint32_t c = start; c < uint32_t(start) + count; ++c) {
            TxAttrRuns* target = columns_[c].GetAttrRuns();
            // Merge flags stay behind: the new column is covered by no merge.
            if (source && target) source->CopyTo(row1, row2, 0, *target, true);
        }
    }
}

void TxTable::DeleteCol(uint16_t row1, uint16_t row2, uint16_t start, uint16_t count, bool* outlineChanged) {
    if (row1 > row2) std::swap(row1, row2);
    if (start > TX_MAXCOL || row2 > TX_MAXROW || count == 0) return;
    count = uint16_t(std::min<uint32_t>(count, TX_COLCOUNT - start));
    // Only when all rows are covered do the columns really go, with widths, flags, outline and
    // marks. Otherwise the cells to the right close up within row1 to row2 and the columns stay.
    bool whole = row1 == 0 && row2 == TX_MAXROW;
    if (whole) {
        if (colWidths_) {
            for (uint32_t c = start; c + count <= TX_MAXCOL; ++c) {
                colWidths_[c] = colWidths_[c + count];
                colFlags_[c] = colFlags_[c + count];
            }
        }
        // As in DeleteRow, the outline is updated whether or not the caller passed outlineChanged.
        if (outline_ && outline_->DeleteCol(start, count) && outlineChanged) *outlineChanged = true;
    }
    // In the whole-column case this must come before the rotation, which carries the emptied
    // columns to the end of the table instead of creating new ones.
    for (uint32_t c = start; c < uint32_t(start) + count; ++c) columns_[c].DeleteArea(row1, row2, IDF_ALL);
    if (whole) {
        // With 256 columns, start 250 and count 2, the rotation below covers six columns with a
        // shift of 4: columns 252 to 255 come to 250 to 253, and the two emptied ones end at 254
        // and 255.
        for (uint32_t c = start; c < uint32_t(start) + count; ++c) columns_[c].ResetMarks();
        // Column start moves up to 255, count times.
        RotateColumns(start, TX_MAXCOL, uint16_t(TX_COLCOUNT - start - count));
    } else {
        // From left to right, because the source lies to the right: with start 3 and count 2,
        // column 3 takes column 5 first. The loop ends when the source would pass the last column.
        for (uint32_t i = 0; uint32_t(start) + count + i <= TX_MAXCOL; ++i) {
            columns_[start + i].MoveRowsFrom(row1, row2, columns_[start + count + i]);
            SetFormulaColumn(columns_[start + i], row1, row2);
        }
    }
}

// ---------------------------------------------------------------------------
// Deleting

void TxTable::UnprotectArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) {
    // Without a document or its pool no pattern can be built, so the call does nothing. The area
    // is not checked or ordered here; DeleteArea and CopyFromClip pass one that ClipArea has
    // already put right.
    if (!doc_ || !doc_->GetAttrPool()) return;
    TxCellPattern pattern(doc_->GetAttrPool());
    pattern.GetItemSet().Put(TxProtectionItem(false, false, false, false));
    for (uint32_t c = col1; c <= col2; ++c) columns_[c].ApplyPatternArea(row1, row2, pattern);
}

void TxTable::UnprotectMarked() {
    if (!doc_ || !doc_->GetAttrPool()) return;
    TxCellPattern pattern(doc_->GetAttrPool());
    pattern.GetItemSet().Put(TxProtectionItem(false, false, false, false));
    for (TxColumn& column : columns_) {
        // The marks of a column come as runs of rows, and the pattern is applied run by run, so
        // unmarked rows between them keep their protection.
        TxMarkRunIterator it(column.GetMarks());
        uint16_t first, last;
        while (it.Next(first, last)) column.ApplyPatternArea(first, last, pattern);
    }
}

void TxTable::DeleteArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t flags) {
    // An end past the table is cut, not refused, so a caller may pass a generous lower right
    // corner.
    if (!ClipArea(col1, row1, col2, row2)) return;
    for (uint32_t c = col1; c <= col2; ++c) columns_[c].DeleteArea(row1, row2, flags);
    // The cells whose attributes went must stay editable.
    if (protected_ && (flags & IDF_ATTRIB)) UnprotectArea(col1, row1, col2, row2);
}

void TxTable::DeleteSelection(uint16_t flags) {
    for (TxColumn& column : columns_) column.DeleteMarked(flags);
    // Has to follow the deletion: done first, the new protection item would go away with the other
    // attributes.
    if (protected_ && (flags & IDF_ATTRIB)) UnprotectMarked();
}

// ---------------------------------------------------------------------------
// Copying between tables

void TxTable::CopyToTable(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, TxTable& dest) const {
    // Cells land at the same column and row as in the source; there is no offset. Copying a table
    // onto itself is refused.
    if (&dest == this || !OrderArea(col1, row1, col2, row2)) return;
    for (uint32_t c = col1; c <= col2; ++c) columns_[c].CopyToColumn(row1, row2, dest.columns_[c]);
    // Widths are taken over even when only some of the rows are copied, unlike in CopyToDocument.
    // The + 1 is there because std::copy wants the end past the last element.
    if (colWidths_ && dest.colWidths_)
        std::copy(colWidths_.get() + col1, colWidths_.get() + col2 + 1, dest.colWidths_.get() + col1);
    if (rowHeights_ && dest.rowHeights_)
        std::copy(rowHeights_.get() + row1, rowHeights_.get() + row2 + 1, dest.rowHeights_.get() + row1);
    // Works on the destination, so it must come after the cells have arrived there. It is the
    // protection of this table, the source, that decides.
    if (protected_)
        for (uint32_t c = col1; c <= col2; ++c) dest.columns_[c].RemoveHiddenContent(row1, row2);
}

void TxTable::CopyFromClip(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, int16_t colOffset,
                           uint16_t flags, int16_t rowOffset, const TxTable& clip) {
    if (&clip == this || !ClipArea(col1, row1, col2, row2)) return;
    for (uint32_t c = col1; c <= col2; ++c) {
        // The area is given in destination columns and the offset is destination minus source:
        // column 5 with an offset of 2 reads clip column 3. The signed type lets a source left of
        // column 0 show as negative, and such columns are skipped.
        int32_t src = int32_t(c) - colOffset;
        if (src < 0 || src > TX_MAXCOL) continue;
        columns_[c].CopyFromColumn(row1, row2, rowOffset, flags, clip.columns_[src]);
    }
    if (flags & IDF_ATTRIB) {
        // Widths describe whole columns and heights whole rows, so each is taken over only if the
        // area spans the other direction completely, and only when attributes are copied at all.
        if (row1 == 0 && row2 == TX_MAXROW && colWidths_ && clip.colWidths_) {
            for (uint32_t c = col1; c <= col2; ++c) {
                int32_t src = int32_t(c) - colOffset;
                if (src >= 0 && src <= TX_MAXCOL) colWidths_[c] = clip.colWidths_[src];
            }
        }
        if (col1 == 0 && col2 == TX_MAXCOL && rowHeights_ && clip.rowHeights_) {
            for (uint32_t r = row1; r <= row2; ++r) {
                int32_t src = int32_t(r) - rowOffset;
                if (src >= 0 && src <= TX_MAXROW) rowHeights_[r] = clip.rowHeights_[src];
            }
        }
        // Comes last because the attributes just copied can bring protection along, which would
        // lock the pasted cells in this protected table.
        if (protected_) UnprotectArea(col1, row1, col2, row2);
    }
}

namespace {

// Both first and last are included. Sizes and flags are copied as a pair, so a hidden or marked
// state travels with its width or height.
void CopyGeometry(const uint16_t* sizes, const uint8_t* flags, uint16_t* destSizes, uint8_t* destFlags, uint16_t first,
                  uint16_t last) {
    std::copy(sizes + first, sizes + last + 1, destSizes + first);
    std::copy(flags + first, flags + last + 1, destFlags + first);
}

}  // namespace

void TxTable::CopyToDocument(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t flags, bool /*flag*/,
                             TxTable& dest) const {
    if (&dest == this || !OrderArea(col1, row1, col2, row2)) return;
    // The flags limit what is copied per cell, but not the geometry below, which depends only on
    // whether full columns or full rows are covered.
    for (uint32_t c = col1; c <= col2; ++c) columns_[c].CopyToColumnFlags(row1, row2, flags, dest.columns_[c]);
    if (row1 == 0 && row2 == TX_MAXROW && colWidths_ && dest.colWidths_)
        CopyGeometry(colWidths_.get(), colFlags_.get(), dest.colWidths_.get(), dest.colFlags_.get(), col1, col2);
    if (col1 == 0 && col2 == TX_MAXCOL && rowHeights_ && dest.rowHeights_)
        CopyGeometry(rowHeights_.get(), rowFlags_.get(), dest.rowHeights_.get(), dest.rowFlags_.get(), row1, row2);
}

void TxTable::UndoToDocument(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t flags, bool /*flag*/,
                             TxTable& dest) const {
    if (&dest == this || !OrderArea(col1, row1, col2, row2)) return;
    // Goes over all columns, not just the area: within it the requested flags count, while
    // everywhere else only what IDF_FORMULA selects is copied.
    for (uint32_t c = 0; c <= TX_MAXCOL; ++c) {
        const TxColumn& column = columns_[c];
        TxColumn& target = dest.columns_[c];
        if (c < col1 || c > col2) {
            column.CopyToColumnFlags(0, TX_MAXROW, IDF_FORMULA, target);
            continue;
        }
        column.CopyToColumnFlags(row1, row2, flags, target);
        // Columns of the area are split into up to three strips. For rows 10 to 20, rows 0 to 9
        // and those from 21 on get the formula treatment. The guards keep row1 - 1 from wrapping
        // at row 0 and row2 + 1 from passing the last row.
        if (row1 > 0) column.CopyToColumnFlags(0, uint16_t(row1 - 1), IDF_FORMULA, target);
        if (row2 < TX_MAXROW) column.CopyToColumnFlags(uint16_t(row2 + 1), TX_MAXROW, IDF_FORMULA, target);
    }
    if (row1 == 0 && row2 == TX_MAXROW && colWidths_ && dest.colWidths_)
        CopyGeometry(colWidths_.get(), colFlags_.get(), dest.colWidths_.get(), dest.colFlags_.get(), col1, col2);
    if (col1 == 0 && col2 == TX_MAXCOL && rowHeights_ && dest.rowHeights_)
        CopyGeometry(rowHeights_.get(), rowFlags_.get(), dest.rowHeights_.get(), dest.rowFlags_.get(), row1, row2);
}

void TxTable::CopyScenarioFrom(TxTable& source) {
    if (&source == this) return;
    // This table is the destination. It does not check its protection here; TestScenarioProtection
    // answers that and has to be asked beforehand.
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) columns_[c].CopyFlaggedRanges(source.columns_[c]);
}

bool TxTable::TestScenarioProtection(const TxTable& source) const {
    if (!protected_) return true;
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c)
        if (!columns_[c].TestCopyFlaggedRanges(source.columns_[c])) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Data areas

bool TxTable::GetTableArea(uint16_t& col, uint16_t& row) const {
    // The corner comes back as 0, 0 both for an empty table and for one that uses only its first
    // cell, so the return value has to be tested.
    bool found = false;
    col = 0;
    row = 0;
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        if (columns_[c].IsBlank()) continue;
        found = true;
        // The columns are visited in ascending order, so the last assignment is the rightmost used
        // column, while the row needs a maximum.
        col = c;
        row = std::max(row, columns_[c].GetLastUsedRow());
    }
    return found;
}

bool TxTable::GetPrintArea(uint16_t& col, uint16_t& row) const {
    // Two passes: first the extent of the attributes, then that of the cells.
    bool found = false;
    col = 0;
    row = 0;
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        if (columns_[c].IsAttrDefault()) continue;
        found = true;
        col = c;
        row = std::max(row, columns_[c].GetLastAttrRow());
    }
    // Attributes given to whole rows reach the last column: the print area
    // ends where the columns stop differing.
    if (found && col == TX_MAXCOL)
        while (col > 0 && columns_[col].IsAttrEqual(columns_[col - 1])) --col;
    // Runs after the trimming, because a cell may lie to the right of where the attributes stopped
    // differing; the maximum then moves the edge out again.
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        if (columns_[c].IsEmpty()) continue;
        found = true;
        col = std::max(col, c);
        row = std::max(row, columns_[c].GetLastRow());
    }
    return found;
}

void TxTable::GetDataArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, bool keepEdges) const {
    if (!OrderArea(col1, row1, col2, row2)) return;
    // The bounds are captured by reference, so the test follows the area as it grows and is
    // trimmed.
    auto rowHasCell = [&](uint16_t row) {
        for (uint32_t c = col1; c <= col2; ++c)
            if (columns_[c].HasCell(row)) return true;
        return false;
    };
    // Remember which edges moved, because only those that never did are candidates for trimming at
    // the end.
    bool grewLeft = false, grewRight = false, grewTop = false, grewBottom = false;
    bool changed;
    do {
        changed = false;
        // The neighbouring columns are tested one row beyond the area at both ends, so that a cell
        // touching only at a corner counts. From the single cell 1, 1 with data at 2, 2, column 2
        // is tested over rows 0 to 2 and joins; then row 2 has a cell within the new width and
        // joins too.
        uint16_t r1 = row1 > 0 ? uint16_t(row1 - 1) : 0;
        uint16_t r2 = std::min<uint16_t>(uint16_t(row2 + 1), TX_MAXROW);
        if (col2 < TX_MAXCOL && !columns_[col2 + 1].IsBlockEmpty(r1, r2)) {
            ++col2;
            changed = grewRight = true;
        }
        if (col1 > 0 && !columns_[col1 - 1].IsBlockEmpty(r1, r2)) {
            --col1;
            changed = grewLeft = true;
        }
        if (row2 < TX_MAXROW && rowHasCell(uint16_t(row2 + 1))) {
            ++row2;
            changed = grewBottom = true;
        }
        if (row1 > 0 && rowHasCell(uint16_t(row1 - 1))) {
            --row1;
            changed = grewTop = true;
        }
    } while (changed);
    // The caller's own edges may be empty. Unless they are to be kept, each edge that did not grow
    // gives up at most one empty row or column, and the area never shrinks below one cell.
    if (keepEdges) return;
    if (!grewLeft && col1 < col2 && columns_[col1].IsBlockEmpty(row1, row2)) ++col1;
    if (!grewRight && col1 < col2 && columns_[col2].IsBlockEmpty(row1, row2)) --col2;
    if (!grewTop && row1 < row2 && !rowHasCell(row1)) ++row1;
    if (!grewBottom && row1 < row2 && !rowHasCell(row2)) --row2;
}

void TxTable::ShrinkToData(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const {
    // Unlike the trimming in GetDataArea, the loops below go on as long as the edge is empty. One
    // column and one row remain in any case, so an area without cells ends up as its lower right
    // cell.
    if (!OrderArea(col1, row1, col2, row2)) return;
    while (col1 < col2 && columns_[col1].IsBlockEmpty(row1, row2)) ++col1;
    while (col1 < col2 && columns_[col2].IsBlockEmpty(row1, row2)) --col2;
    auto rowEmpty = [&](uint16_t row) {
        for (uint32_t c = col1; c <= col2; ++c)
            if (columns_[c].HasCell(row)) return false;
        return true;
    };
    while (row1 < row2 && rowEmpty(row1)) ++row1;
    while (row1 < row2 && rowEmpty(row2)) --row2;
}

uint16_t TxTable::GetEmptyLinesInBlock(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                                       uint16_t direction) const {
    if (!OrderArea(col1, row1, col2, row2)) return 0;
    if (direction == DIR_BOTTOM || direction == DIR_TOP) {
        // The count starts at one less than the number of rows, so rows 10 to 14 give 4 at the
        // most, even if all are empty. The column with the fewest empty lines decides.
        uint16_t count = uint16_t(row2 - row1);
        for (uint32_t c = col1; c <= col2; ++c)
            count = std::min(count, columns_[c].GetEmptyLinesInBlock(row1, row2, direction));
        return count;
    }
    uint16_t count = 0;
    // Columns are counted from the right edge here, and for the remaining direction values from
    // the left. A wholly empty block gives its full width. The signed counter lets the loop end
    // below column 0.
    if (direction == 1) {
        for (int32_t c = col2; c >= col1 && columns_[c].IsBlockEmpty(row1, row2); --c) ++count;
    } else {
        for (uint32_t c = col1; c <= col2 && columns_[c].IsBlockEmpty(row1, row2); ++c) ++count;
    }
    return count;
}

void TxTable::GetNextDataPos(uint16_t& col, uint16_t& row, int16_t colStep, int16_t rowStep) const {
    if (!ValidColRow(col, row)) return;
    if (colStep != 0) {
        int32_t step = colStep > 0 ? 1 : -1;
        // Positions outside the table count as empty, which lets the loops below probe past the
        // edge. Only the sign of colStep matters, not its size.
        auto has = [&](int32_t c) { return c >= 0 && c <= TX_MAXCOL && columns_[c].HasCell(row); };
        int32_t c = int32_t(col) + step;
        // Inside a block the jump goes to its last filled cell; from its end or from an empty cell
        // it goes to the next filled one. With cells in columns 2, 3, 4 and 8, going right leads
        // from 2 to 4, from 4 to 8 and from 8 to the last column of the table.
        if (has(col) && has(c)) {
            while (has(c + step)) c += step;
        } else {
            while (c >= 0 && c <= TX_MAXCOL && !has(c)) c += step;
            c = std::clamp<int32_t>(c, 0, TX_MAXCOL);
        }
        col = uint16_t(c);
    }
    // Uses the column just found, so when both steps are given the horizontal move comes first.
    if (rowStep != 0) columns_[col].FindDataAreaEdge(row, rowStep > 0 ? 1 : -1);
}

// ---------------------------------------------------------------------------
// References and table numbers

void TxTable::UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                              uint16_t tab2, int16_t dx, int16_t dy, int16_t dz, TxCellDocument* undoDoc) {
    for (TxColumn& column : columns_)
        column.UpdateReference(mode, col1, row1, tab1, col2, row2, tab2, dx, dy, dz, undoDoc);
    // The references are updated in any case, but objects of the drawing layer stay put when cells
    // are copied or when nothing shifts within the table.
    if (mode == TX_UPDATE_COPY || !drawLayer_ || (dx == 0 && dy == 0)) return;
    // Signed and wider than the parameters, because taking off the deltas may lead below 0.
    int32_t c1 = col1, r1 = row1, t1 = tab1, c2 = col2, r2 = row2, t2 = tab2;
    // With a destination starting at column 10 and a dx of 3, the source starts at column 7, which
    // is where the objects are looked for.
    if (mode == TX_UPDATE_MOVE) {
        // The objects lie at the source block: the destination minus the
        // deltas.
        c1 -= dx, c2 -= dx, r1 -= dy, r2 -= dy, t1 -= dz, t2 -= dz;
    }
    if (t1 > t2) std::swap(t1, t2);
    // Only the objects of the tables the change covers move.
    if (int32_t(tab_) < t1 || int32_t(tab_) > t2) return;
    // The source block may stick out of the table after the subtraction. It is cut before the
    // casts, where a negative value would turn into a large one.
    if (c1 < 0 || r1 < 0 || c2 > TX_MAXCOL || r2 > TX_MAXROW) {
        c1 = std::clamp<int32_t>(c1, 0, TX_MAXCOL), c2 = std::clamp<int32_t>(c2, 0, TX_MAXCOL);
        r1 = std::clamp<int32_t>(r1, 0, TX_MAXROW), r2 = std::clamp<int32_t>(r2, 0, TX_MAXROW);
    }
    drawLayer_->MoveArea(tab_, uint16_t(c1), uint16_t(r1), uint16_t(c2), uint16_t(r2), dx, dy);
}

void TxTable::UpdateInsertTab(uint16_t tab) {
    // A table at the insert position moves up as well: inserting at 2 turns table 2 into 3. The
    // number changes before the loop because FixColumnPosition hands tab_ on to the attribute
    // runs.
    if (tab_ >= tab) ++tab_;
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        columns_[c].UpdateInsertTab(tab);
        FixColumnPosition(c);
    }
}

void TxTable::UpdateMoveTab(uint16_t from, uint16_t to) {
    // The new number has to be in place before the loop, for the same reason as in
    // UpdateInsertTab.
    tab_ = TxMovedTab(tab_, from, to);
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        columns_[c].UpdateMoveTab(from, to);
        FixColumnPosition(c);
    }
}

void TxTable::UpdateDeleteTab(uint16_t tab) {
    // Only tables behind the deleted one move down: deleting 2 turns 3 into 2, while table 2
    // itself keeps its number. This also rules out going below 0.
    if (tab_ > tab) --tab_;
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        columns_[c].UpdateDeleteTab(tab);
        FixColumnPosition(c);
    }
}
