// The table object, its geometry (sizes, hidden and filtered flags, page
// breaks, optimal heights), its outline slot and its marks. The cell
// operations are in TxTableCells.cpp.
#include "core/TxTable.h"

#include <algorithm>
#include <new>
#include <span>

#include "core/TxCellDocument.h"
#include "core/TxDrawLayerLink.h"

namespace {

// Above this many rows a block of heights with drawing objects inside is
// split in halves, so that the objects are moved row by row only in small
// blocks.
constexpr uint16_t kRowBlockSplit = 20;

// Answers null instead of throwing when memory is short, so the constructor can treat the array as
// one that was never asked for.
template <class T>
std::unique_ptr<T[]> AllocFilled(size_t n, T value) {
    std::unique_ptr<T[]> p(new (std::nothrow) T[n]);
    if (p) std::fill(p.get(), p.get() + n, value);
    return p;
}

}  // namespace

// A table whose arrays could not be allocated ends up like one made without them, so callers learn
// of it only through HasColData and HasRowData. With a drawing layer, the table's page is created
// and named before the columns are set up.
TxTable::TxTable(TxCellDocument* doc, uint16_t tab, const String& name, bool withColData, bool withRowData,
                 TxDrawLayerInterface* drawLayer)
    : name_(name), tab_(tab), doc_(doc), drawLayer_(drawLayer) {
    if (withColData) {
        colWidths_ = AllocFilled<uint16_t>(TX_COLCOUNT, TX_STD_COLWIDTH);
        colFlags_ = AllocFilled<uint8_t>(TX_COLCOUNT, 0);
        // Both or neither: the operations test the widths only.
        if (!colWidths_ || !colFlags_) colWidths_.reset(), colFlags_.reset();
    }
    if (withRowData) {
        rowHeights_ = AllocFilled<uint16_t>(TX_ROWCOUNT, TX_STD_ROWHEIGHT);
        rowFlags_ = AllocFilled<uint8_t>(TX_ROWCOUNT, 0);
        // The same rule holds for rows: UpdatePageBreaks and SetOptimalHeight test only the
        // heights and then use the flags.
        if (!rowHeights_ || !rowFlags_) rowHeights_.reset(), rowFlags_.reset();
    }
    if (drawLayer_) {
        drawLayer_->InsertTablePage(tab_);
        drawLayer_->SetTablePageName(tab_, name_);
    }
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) columns_[c].Init(c, tab_, doc_);
}

// The drawing layer must outlive the table, and tab_ must still be the number of its page there.
TxTable::~TxTable() {
    if (drawLayer_) drawLayer_->RemoveTablePage(tab_);
}

// Each column and its attribute runs keep their own copy of the number, so both are updated; a
// column may have no runs. The drawing layer is not told about the new number here.
void TxTable::SetTableNumber(uint16_t tab) {
    tab_ = tab;
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) {
        columns_[c].SetTab(tab);
        if (TxAttrRuns* runs = columns_[c].GetAttrRuns()) runs->SetPosition(c, tab);
    }
}

// ---------------------------------------------------------------------------
// Sizes and flags

void TxTable::MoveObjectsRight(uint16_t col, int32_t delta) {
    // A positive delta moves objects to the right, a negative one back to the left.
    if (drawLayer_ && delta != 0) drawLayer_->MoveObjectsRightOfColumn(tab_, col, delta);
}

void TxTable::MoveObjectsBelow(uint16_t row, int32_t delta) {
    if (drawLayer_ && delta != 0) drawLayer_->MoveObjectsBelowRow(tab_, row, delta);
}

// Widening a visible column from 1138 to 1500 moves the objects right of it by 362. The objects
// are moved first and the new width is stored afterwards, the order used by all size and
// visibility changes here.
void TxTable::SetColWidth(uint16_t col, uint16_t width) {
    if (col > TX_MAXCOL || !colWidths_) return;
    uint16_t old = colWidths_[col];
    if (old == width) return;
    // A hidden column takes no room, so the objects right of it stay; they
    // move by the new width when it is shown.
    if (!(colFlags_[col] & CR_HIDDEN)) MoveObjectsRight(col, int32_t(width) - int32_t(old));
    colWidths_[col] = width;
}

void TxTable::SetRowHeight(uint16_t row, uint16_t height) {
    if (row > TX_MAXROW || !rowHeights_) return;
    // Replaced before the comparison, so a row that already has 256 is left alone and moves
    // nothing.
    if (height == 0) height = TX_STD_ROWHEIGHT;
    uint16_t old = rowHeights_[row];
    if (old == height) return;
    if (!(rowFlags_[row] & CR_HIDDEN)) MoveObjectsBelow(row, int32_t(height) - int32_t(old));
    rowHeights_[row] = height;
}

// The corners may come in either order. SetRowHeightRangeImpl relies on the checks made here:
// existing heights, rows inside the table, start not above end, and a height other than 0.
bool TxTable::SetRowHeightRange(uint16_t start, uint16_t end, uint16_t height) {
    if (start > TX_MAXROW || end > TX_MAXROW || !rowHeights_) return false;
    if (start > end) std::swap(start, end);
    if (height == 0) height = TX_STD_ROWHEIGHT;
    return SetRowHeightRangeImpl(start, end, height);
}

bool TxTable::SetRowHeightRangeImpl(uint16_t start, uint16_t end, uint16_t height) {
    if (drawLayer_ && drawLayer_->HasObjectsInRows(tab_, start, end)) {
        // Objects inside the rows: each row moves them by its own change.
        if (end - start >= kRowBlockSplit) {
            uint16_t mid = uint16_t((uint32_t(start) + end) / 2);
            bool changed = SetRowHeightRangeImpl(start, mid, height);
            // The call stands left of the || because it must run even when the first half has
            // already changed something.
            return SetRowHeightRangeImpl(uint16_t(mid + 1), end, height) || changed;
        }
        bool changed = false;
        for (uint32_t r = start; r <= end; ++r) {
            // Compared beforehand, since SetRowHeight reports nothing back.
            if (rowHeights_[r] != height) changed = true;
            SetRowHeight(uint16_t(r), height);
        }
        return changed;
    }
    bool changed = false;
    int32_t delta = 0;
    for (uint32_t r = start; r <= end; ++r) {
        if (rowHeights_[r] == height) continue;
        changed = true;
        // Hidden rows get the new height but add nothing to the move. If three rows of 256 become
        // 300 and one is hidden, the delta is 2 * 44 = 88.
        if (!(rowFlags_[r] & CR_HIDDEN)) delta += int32_t(height) - int32_t(rowHeights_[r]);
    }
    // No object lies inside the rows, so a single move of everything below the last row is enough.
    MoveObjectsBelow(end, delta);
    std::fill(rowHeights_.get() + start, rowHeights_.get() + end + 1, height);
    return changed;
}

// Changes only the flag, not the heights. SetOptimalHeight skips the rows marked here unless it is
// forced.
void TxTable::SetManualHeight(uint16_t start, uint16_t end, bool manual) {
    if (start > TX_MAXROW || end > TX_MAXROW || !rowFlags_) return;
    if (start > end) std::swap(start, end);
    for (uint32_t r = start; r <= end; ++r) {
        if (manual)
            rowFlags_[r] |= CR_MANUALSIZE;
        else
            rowFlags_[r] &= uint8_t(~CR_MANUALSIZE);
    }
}

uint16_t TxTable::GetColWidth(uint16_t col) const {
    if (col > TX_MAXCOL || !colWidths_) return TX_STD_COLWIDTH;
    return (colFlags_[col] & CR_HIDDEN) ? 0 : colWidths_[col];
}

uint16_t TxTable::GetRowHeight(uint16_t row) const {
    if (row > TX_MAXROW || !rowHeights_) return TX_STD_ROWHEIGHT;
    return (rowFlags_[row] & CR_HIDDEN) ? 0 : rowHeights_[row];
}

uint16_t TxTable::GetStoredColWidth(uint16_t col) const {
    return col > TX_MAXCOL || !colWidths_ ? TX_STD_COLWIDTH : colWidths_[col];
}

uint16_t TxTable::GetStoredRowHeight(uint16_t row) const {
    return row > TX_MAXROW || !rowHeights_ ? TX_STD_ROWHEIGHT : rowHeights_[row];
}

void TxTable::ShowColumn(uint16_t col, bool show) {
    if (col > TX_MAXCOL || !colFlags_) return;
    bool hidden = (colFlags_[col] & CR_HIDDEN) != 0;
    // hidden == show holds exactly when the state changes: a hidden column is shown, or a visible
    // one is hidden. A repeated call therefore moves no objects a second time.
    if (hidden == show) MoveObjectsRight(col, show ? int32_t(colWidths_[col]) : -int32_t(colWidths_[col]));
    if (show)
        colFlags_[col] &= uint8_t(~CR_HIDDEN);
    else
        colFlags_[col] |= CR_HIDDEN;
}

// Hiding leaves the filtered bit as it is, so a row hidden by a filter stays filtered. Showing
// clears both bits, because a filtered row must also be hidden.
void TxTable::ShowRow(uint16_t row, bool show) {
    if (row > TX_MAXROW || !rowFlags_) return;
    bool hidden = (rowFlags_[row] & CR_HIDDEN) != 0;
    if (hidden == show) MoveObjectsBelow(row, show ? int32_t(rowHeights_[row]) : -int32_t(rowHeights_[row]));
    if (show)
        rowFlags_[row] &= uint8_t(~(CR_HIDDEN | CR_FILTERED));
    else
        rowFlags_[row] |= CR_HIDDEN;
}

// A row already hidden by hand only gains the filtered bit, without a move. When the filter later
// shows it, it becomes visible like the others.
void TxTable::SetRowFiltered(uint16_t row, bool show) {
    if (row > TX_MAXROW || !rowFlags_) return;
    bool hidden = (rowFlags_[row] & CR_HIDDEN) != 0;
    if (hidden == show) MoveObjectsBelow(row, show ? int32_t(rowHeights_[row]) : -int32_t(rowHeights_[row]));
    if (show)
        rowFlags_[row] &= uint8_t(~(CR_HIDDEN | CR_FILTERED));
    else
        rowFlags_[row] |= CR_HIDDEN | CR_FILTERED;
}

bool TxTable::IsFiltered(uint16_t row) const { return (GetRowFlags(row) & CR_FILTERED) != 0; }

// Replaces the whole flag byte and moves no drawing objects. To change visibility with the objects
// following, use ShowColumn.
void TxTable::SetColFlags(uint16_t col, uint8_t flags) {
    if (col <= TX_MAXCOL && colFlags_) colFlags_[col] = flags & CR_ALL_FLAGS;
}

// As for columns, no objects move. The caller must also keep filtered and hidden together, which
// ShowRow and SetRowFiltered do by themselves.
void TxTable::SetRowFlags(uint16_t row, uint8_t flags) {
    if (row <= TX_MAXROW && rowFlags_) rowFlags_[row] = flags & CR_ALL_FLAGS;
}

uint8_t TxTable::GetColFlags(uint16_t col) const { return col <= TX_MAXCOL && colFlags_ ? colFlags_[col] : 0; }

uint8_t TxTable::GetRowFlags(uint16_t row) const { return row <= TX_MAXROW && rowFlags_ ? rowFlags_[row] : 0; }

// With columns 3 and 4 hidden, an area from 5 to 7 becomes 3 to 7. The bounds are tested before
// each flag is read, so the area stops at the table's edge. A missing flag array leaves its
// direction unchanged.
void TxTable::ExtendHidden(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const {
    if (colFlags_) {
        while (col1 > 0 && col1 <= TX_MAXCOL && (colFlags_[col1 - 1] & CR_HIDDEN)) --col1;
        while (col2 < TX_MAXCOL && (colFlags_[col2 + 1] & CR_HIDDEN)) ++col2;
    }
    if (rowFlags_) {
        while (row1 > 0 && row1 <= TX_MAXROW && (rowFlags_[row1 - 1] & CR_HIDDEN)) --row1;
        while (row2 < TX_MAXROW && (rowFlags_[row2 + 1] & CR_HIDDEN)) ++row2;
    }
}

// The far edge shrinks first, then the near one. With columns 2 and 5 hidden, 2 to 5 becomes 3 to
// 4; if all four are hidden, column 2 remains. Testing only the far corner against the table is
// enough, because the loops run only while the near one is below it.
void TxTable::StripHidden(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const {
    if (colFlags_ && col2 <= TX_MAXCOL) {
        while (col1 < col2 && (colFlags_[col2] & CR_HIDDEN)) --col2;
        while (col1 < col2 && (colFlags_[col1] & CR_HIDDEN)) ++col1;
    }
    if (rowFlags_ && row2 <= TX_MAXROW) {
        while (row1 < row2 && (rowFlags_[row2] & CR_HIDDEN)) --row2;
        while (row1 < row2 && (rowFlags_[row1] & CR_HIDDEN)) ++row1;
    }
}

namespace {

// One direction of the automatic page breaks over n positions.
void UpdateBreaks(const uint16_t* sizes, uint8_t* flags, uint16_t n, int32_t pageSize, int32_t repeatStart,
                  int32_t repeatEnd, uint16_t start) {
    if (start >= n) return;
    // Only automatic breaks are cleared; manual breaks keep their own bit.
    for (uint16_t i = 0; i < start; ++i) flags[i] &= uint8_t(~CR_PAGEBREAK);
    if (start != 0) flags[start] |= CR_PAGEBREAK;
    auto size = [&](uint32_t i) { return (flags[i] & CR_HIDDEN) ? 0 : int32_t(sizes[i]); };
    bool repeat = repeatStart >= 0 && repeatStart < n;
    // The last repeated position may lie before the first or past the end, and is brought into
    // range so that the flag array is not overrun.
    if (repeat) repeatEnd = std::clamp<int32_t>(repeatEnd, repeatStart, n - 1);
    int32_t sum = 0;
    for (uint32_t i = start; i < n; ++i) {
        int32_t s = size(i);
        // With a page of 600 and sizes of 256, the sums are 256 and 512; the third position would
        // make 768, so the break goes before index 2 and the new page starts at 256. A manual
        // break also gets the automatic bit and restarts the sum.
        if (sum + s > pageSize || (flags[i] & CR_MANUALBREAK)) {
            flags[i] |= CR_PAGEBREAK;
            sum = 0;
            // Done once, at the first break after the start of the repeated part. With a page of
            // 1000 and one repeated row of 256, all later pages have 744 left.
            if (repeat && int32_t(i) > repeatStart) {
                // The repeated positions are printed again on every later
                // page.
                for (int32_t r = repeatStart; r <= repeatEnd; ++r) pageSize -= size(uint32_t(r));
                for (int32_t r = int32_t(i) + 1; r <= repeatEnd; ++r) flags[r] &= uint8_t(~CR_PAGEBREAK);
                repeat = false;
            }
        } else if (i != start) {
            // Removes a break left from an earlier run. The start position is excepted, because
            // its break was set above.
            flags[i] &= uint8_t(~CR_PAGEBREAK);
        }
        sum += s;
    }
}

}  // namespace

void TxTable::UpdatePageBreaks(int32_t pageWidth, int32_t pageHeight, int32_t repeatColStart, int32_t repeatColEnd,
                               int32_t repeatRowStart, int32_t repeatRowEnd, uint16_t startCol, uint16_t startRow) {
    // The widths stand for the flags too, since the constructor keeps both or neither. Columns and
    // rows are worked out independently.
    if (colWidths_)
        UpdateBreaks(colWidths_.get(), colFlags_.get(), TX_COLCOUNT, pageWidth, repeatColStart, repeatColEnd, startCol);
    if (rowHeights_)
        UpdateBreaks(rowHeights_.get(), rowFlags_.get(), TX_ROWCOUNT, pageHeight, repeatRowStart, repeatRowEnd,
                     startRow);
}

uint16_t TxTable::GetOptimalColWidth(uint16_t col, TxColumnMeasure& measure, bool allowSmaller) const {
    if (col > TX_MAXCOL) return TX_STD_COLWIDTH;
    return measure.GetOptimalColWidth(columns_[col], allowSmaller, TX_STD_COLWIDTH);
}

int32_t TxTable::GetNeededSize(uint16_t col, uint16_t row, TxColumnMeasure& measure, bool width) const {
    if (!ValidColRow(col, row)) return 0;
    return measure.GetNeededSize(columns_[col], row, width);
}

bool TxTable::SetOptimalHeight(uint16_t start, uint16_t end, uint16_t extra, TxColumnMeasure& measure, bool force) {
    if (start > TX_MAXROW || end > TX_MAXROW || !rowHeights_) return false;
    if (start > end) std::swap(start, end);
    // Starts at 0 because the measure only raises entries; after all columns have been through,
    // each entry holds the tallest need in its row.
    std::vector<uint16_t> needed(size_t(end - start) + 1, 0);
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) measure.GetOptimalRowHeights(columns_[c], start, end, needed.data());

    bool changed = false;
    bool inRun = false;
    uint16_t runStart = 0;
    uint16_t runHeight = 0;
    // Equal neighbouring heights are stored in one call, so needs of 256, 256, 512, 512 take two
    // calls and the drawing objects are moved in fewer steps. A need of 0 becomes the standard
    // height in SetRowHeightRange.
    auto flush = [&](uint16_t last) {
        if (inRun && SetRowHeightRange(runStart, last, runHeight)) changed = true;
        inRun = false;
    };
    for (uint32_t r = start; r <= end; ++r) {
        if ((rowFlags_[r] & CR_MANUALSIZE) && !force) {
            // The run ends before the manual row, which would otherwise be overwritten with it.
            // For row 0 the argument wraps around, but no run is open then and it is not used.
            flush(uint16_t(r - 1));
            continue;
        }
        // Extra height counts as set by the user, so the row is kept by later calls that are not
        // forced.
        if (extra)
            rowFlags_[r] |= CR_MANUALSIZE;
        else
            rowFlags_[r] &= uint8_t(~CR_MANUALSIZE);
        // Added in 32 bits and capped: 65000 + 1000 gives 65535 rather than wrapping to a small
        // height.
        uint16_t h = uint16_t(std::min<uint32_t>(uint32_t(needed[r - start]) + extra, 0xFFFF));
        if (inRun && h == runHeight) continue;
        flush(uint16_t(r - 1));
        inRun = true;
        runStart = uint16_t(r);
        runHeight = h;
    }
    // The last run has no following row to close it.
    flush(end);
    return changed;
}

// Marks the rows that use the style in any column, then handles each unbroken stretch at once:
// rows 2, 3, 4 and 9 give the ranges 2 to 4 and 9 to 9. Rows of manual height keep it, as force is
// false.
void TxTable::StyleSheetChanged(const TxStyleSheet* sheet, TxColumnMeasure& measure) {
    std::vector<uint8_t> rows(TX_ROWCOUNT, 0);
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) columns_[c].FindStyleUsage(sheet, rows.data(), false);
    uint32_t r = 0;
    while (r < TX_ROWCOUNT) {
        if (!rows[r]) {
            ++r;
            continue;
        }
        uint32_t first = r;
        while (r < TX_ROWCOUNT && rows[r]) ++r;
        SetOptimalHeight(uint16_t(first), uint16_t(r - 1), 0, measure, false);
    }
}

// ---------------------------------------------------------------------------
// Outline

TxOutlineTable* TxTable::MakeOutlineTable() {
    // A failed allocation leaves the pointer null, so the next call tries again.
    if (!outline_) outline_.reset(new (std::nothrow) TxOutlineTable);
    return outline_.get();
}

// The old depths are read first, because the old outline is deleted before the source is copied.
// For the same reason the source must not be this table's own outline. A failed copy counts as
// depth 0.
bool TxTable::SetOutlineTable(const TxOutlineTable* source) {
    uint16_t oldCols = outline_ ? outline_->GetColArray().GetDepth() : 0;
    uint16_t oldRows = outline_ ? outline_->GetRowArray().GetDepth() : 0;
    outline_.reset();
    if (source) outline_.reset(new (std::nothrow) TxOutlineTable(*source));
    uint16_t newCols = outline_ ? outline_->GetColArray().GetDepth() : 0;
    uint16_t newRows = outline_ ? outline_->GetRowArray().GetDepth() : 0;
    return oldCols != newCols || oldRows != newRows;
}

// The groups are matched against the hidden bits, so the flags must already be up to date when
// this is called.
bool TxTable::UpdateOutlineCol(uint16_t first, uint16_t last, bool shown) {
    if (!outline_ || !colFlags_) return false;
    return outline_->GetColArray().SyncHidden(first, last, shown,
                                              std::span<const uint8_t>(colFlags_.get(), TX_COLCOUNT));
}

bool TxTable::UpdateOutlineRow(uint16_t first, uint16_t last, bool shown) {
    if (!outline_ || !rowFlags_) return false;
    return outline_->GetRowArray().SyncHidden(first, last, shown,
                                              std::span<const uint8_t>(rowFlags_.get(), TX_ROWCOUNT));
}

// ---------------------------------------------------------------------------
// Marks

TxTableMarks TxTable::MakeMarks() const {
    // The result points into this table's columns and flag arrays instead of copying them, so it
    // must not outlive the table. The const_cast lets one type serve both reading and writing;
    // const methods may therefore use it on their own table only for reading. Missing flag arrays
    // appear as null.
    TxTableMarks marks;
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c) marks.columns[c] = const_cast<TxMarkRuns*>(&columns_[c].GetMarks());
    marks.colFlags = colFlags_.get();
    marks.rowFlags = rowFlags_.get();
    return marks;
}

void TxTable::ResetMark() {
    TxTableMarks marks = MakeMarks();
    TxResetTableMarks(marks);
}

void TxTable::SetMarkArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool mark) {
    TxTableMarks marks = MakeMarks();
    TxSetTableMarkArea(marks, col1, row1, col2, row2, mark);
}

bool TxTable::IsAreaMarked(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const {
    return TxIsTableAreaMarked(MakeMarks(), col1, row1, col2, row2);
}

void TxTable::CopyMarksTo(TxTable& dest) const {
    // The destination's view needs a name because the copy writes through it.
    TxTableMarks marks = dest.MakeMarks();
    TxCopyTableMarks(MakeMarks(), marks);
}

uint16_t TxTable::GetMarkedColumnRanges(std::vector<TxMarkRange>& ranges) const {
    return TxGetMarkedColumnRanges(MakeMarks(), ranges);
}

uint16_t TxTable::GetMarkedRowRanges(std::vector<TxMarkRange>& ranges) const {
    return TxGetMarkedRowRanges(MakeMarks(), ranges);
}
