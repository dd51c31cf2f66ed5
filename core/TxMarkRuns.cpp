/*
 * Stores the row marks of a column as runs: each holds its last row and its mark, and its first
 * row follows from the run before. Last rows ascend, the final run ends at TX_MAXROW, and
 * neighbouring runs carry different marks. Search and IsMarkedArea depend on these rules, and
 * SetMarkArea keeps them by building a new array instead of editing the old one. The table
 * functions further down apply this to a table's columns, whose pointers may be null, and gather
 * marked columns or rows into ranges.
 */
#include "core/TxMarkRuns.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/TxAddress.h"

namespace {

// Answers null instead of throwing when memory runs out, so callers test the result before writing
// to it.
std::unique_ptr<TxMarkRun[]> NewRuns(size_t count) {
    return std::unique_ptr<TxMarkRun[]>(new (std::nothrow) TxMarkRun[count]);
}

}  // namespace

// A column without marks is one run of mark 0 over all rows, not an empty list; Search finds
// nothing in an empty one.
TxMarkRuns::TxMarkRuns() : runs_(NewRuns(1)) {
    if (runs_) {
        runs_[0] = {TX_MAXROW, 0};
        count_ = 1;
    }
}

// Starts as an unmarked column, so a copy that fails for lack of memory still leaves a usable
// object.
TxMarkRuns::TxMarkRuns(const TxMarkRuns& other) : TxMarkRuns() { CopyFrom(other); }

TxMarkRuns& TxMarkRuns::operator=(const TxMarkRuns& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

TxMarkRuns::~TxMarkRuns() = default;

void TxMarkRuns::Reset(uint8_t mark) {
    // An array of one entry is reused; a longer one is exchanged to give its memory back.
    if (count_ != 1 || !runs_) {
        auto runs = NewRuns(1);
        // Without memory for a fresh array the old one is big enough.
        if (runs) runs_ = std::move(runs);
    }
    if (!runs_) return;
    runs_[0] = {TX_MAXROW, mark};
    count_ = 1;
}

bool TxMarkRuns::Search(uint16_t row, uint16_t& index) const {
    index = 0;
    if (!runs_ || count_ == 0 || row > TX_MAXROW) return false;
    const TxMarkRun* begin = runs_.get();
    // Finds the first run whose last row is not below row. With runs ending at 4, 9 and TX_MAXROW,
    // row 5 gives index 1.
    const TxMarkRun* it =
        std::lower_bound(begin, begin + count_, row, [](const TxMarkRun& r, uint16_t v) { return r.lastRow < v; });
    if (it == begin + count_) return false;
    index = static_cast<uint16_t>(it - begin);
    return true;
}

uint8_t TxMarkRuns::GetMark(uint16_t row) const {
    uint16_t i;
    return Search(row, i) ? runs_[i].mark : 0;
}

bool TxMarkRuns::SetMarkArea(uint16_t start, uint16_t end, uint8_t mark) {
    if (start > TX_MAXROW || end > TX_MAXROW) return false;
    if (start > end) std::swap(start, end);
    // The whole column always becomes a single run, whatever it held before.
    if (start == 0 && end == TX_MAXROW) {
        Reset(mark);
        return runs_ != nullptr;
    }
    if (!runs_ || count_ == 0) return false;
    // An area inside one run splits it in three, the largest growth possible: marking 5..9 in an
    // unmarked column gives runs ending at 4, 9 and TX_MAXROW.
    auto out = NewRuns(size_t(count_) + 2);
    // Nothing has been changed yet, so on failure the old marks stay.
    if (!out) return false;

    uint16_t o = 0;
    uint16_t i = 0;
    while (i < count_ && runs_[i].lastRow < start) out[o++] = runs_[i++];
    if (start > 0) {
        // Run i holds start.
        bool split = false;
        // -1 stands for the row before row 0, so that the first run needs no special case.
        int prevEnd = i > 0 ? runs_[i - 1].lastRow : -1;
        // Run i keeps a part of its own only if it has another mark and begins before start.
        if (runs_[i].mark != mark && prevEnd < start - 1) {
            out[o++] = {static_cast<uint16_t>(start - 1), runs_[i].mark};
            split = true;
        }
        // When the run before the area ends at start - 1 with the same mark, it is taken back and
        // the new run covers it. With 0..9 marked, marking 10..19 drops the run ending at 9 and
        // leaves one ending at 19.
        if (!split && o > 0 && out[o - 1].mark == mark) --o;
    }
    TxMarkRun& added = out[o++];
    added = {end, mark};
    if (end < TX_MAXROW) {
        // The first run reaching past end; it may continue the new mark.
        uint16_t k = i;
        while (k < count_ && runs_[k].lastRow <= end) ++k;
        // A following run of the same mark is swallowed by taking over its last row; any other is
        // copied whole, since its first row moves to end + 1 by itself.
        if (k < count_ && runs_[k].mark == mark) added.lastRow = runs_[k++].lastRow;
        while (k < count_) out[o++] = runs_[k++];
    }
    runs_ = std::move(out);
    count_ = o;
    return true;
}

bool TxMarkRuns::IsMarkedArea(uint16_t start, uint16_t end) const {
    uint16_t i, j;
    if (!Search(start, i) || !Search(end, j)) return false;
    // Equal neighbours are merged, so an area with one mark throughout lies in a single run; an
    // area across runs with different nonzero marks gives false.
    return i == j && runs_[i].mark != 0;
}

bool TxMarkRuns::HasMarks() const {
    if (!runs_ || count_ == 0) return false;
    return count_ > 1 || runs_[0].mark != 0;
}

void TxMarkRuns::Swap(TxMarkRuns& other) {
    std::swap(count_, other.count_);
    std::swap(runs_, other.runs_);
}

void TxMarkRuns::MoveTo(uint16_t start, uint16_t end, TxMarkRuns& dest) {
    if (start > TX_MAXROW || end > TX_MAXROW) return;
    if (start > end) std::swap(start, end);
    // With itself as destination there is nothing to transfer and only the clearing below remains.
    if (&dest != this) {
        uint16_t first = 0;
        for (uint16_t i = 0; i < count_; ++i) {
            uint16_t last = runs_[i].lastRow;
            // Unmarked runs are passed on too, so dest's old marks in the area are overwritten.
            // With rows 5..9 marked, moving 7..12 sets 7..9 and clears 10..12 in dest.
            if (last >= start && first <= end)
                dest.SetMarkArea(std::max(first, start), std::min(last, end), runs_[i].mark);
            if (last >= end) break;
            first = static_cast<uint16_t>(last + 1);
        }
    }
    ClearArea(start, end);
}

bool TxMarkRuns::CopyFrom(const TxMarkRuns& source) {
    if (&source == this) return true;
    if (!source.runs_ || source.count_ == 0) {
        Reset(0);
        return true;
    }
    auto runs = NewRuns(source.count_);
    // The target keeps its previous marks when memory is short.
    if (!runs) return false;
    std::copy(source.runs_.get(), source.runs_.get() + source.count_, runs.get());
    runs_ = std::move(runs);
    count_ = source.count_;
    return true;
}

bool TxMarkRunIterator::Next(uint16_t& first, uint16_t& last) {
    const TxMarkRun* runs = runs_->GetRuns();
    uint16_t count = runs ? runs_->GetRunCount() : 0;
    while (index_ < count) {
        // The index moves on before the mark is tested, so the next call resumes behind this run;
        // changing the marks between calls would shift what it points at.
        uint16_t i = index_++;
        if (runs[i].mark == 0) continue;
        first = i > 0 ? static_cast<uint16_t>(runs[i - 1].lastRow + 1) : 0;
        last = runs[i].lastRow;
        return true;
    }
    return false;
}

void TxResetTableMarks(TxTableMarks& marks) {
    for (TxMarkRuns* col : marks.columns)
        if (col) col->Reset(0);
    // Only the mark bit is cleared; other bits in the flag bytes stay.
    if (marks.colFlags)
        for (uint16_t c = 0; c <= TX_MAXCOL; ++c) marks.colFlags[c] &= static_cast<uint8_t>(~TX_MARK_FLAG);
    if (marks.rowFlags)
        for (uint16_t r = 0; r <= TX_MAXROW; ++r) marks.rowFlags[r] &= static_cast<uint8_t>(~TX_MARK_FLAG);
}

bool TxSetTableMarkArea(TxTableMarks& marks, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool mark) {
    if (!ValidColRow(col1, row1) || !ValidColRow(col2, row2)) return false;
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    auto apply = [mark](uint8_t& flags) {
        flags = mark ? static_cast<uint8_t>(flags | TX_MARK_FLAG) : static_cast<uint8_t>(flags & ~TX_MARK_FLAG);
    };
    // A column's flag follows only areas that cover all its rows; likewise, a row's flag needs all
    // columns.
    if (row1 == 0 && row2 == TX_MAXROW && marks.colFlags)
        for (uint16_t c = col1; c <= col2; ++c) apply(marks.colFlags[c]);
    if (col1 == 0 && col2 == TX_MAXCOL && marks.rowFlags)
        for (uint16_t r = row1; r <= row2; ++r) apply(marks.rowFlags[r]);
    for (uint16_t c = col1; c <= col2; ++c)
        if (marks.columns[c]) marks.columns[c]->SetMarkArea(row1, row2, mark ? 1 : 0);
    return true;
}

bool TxIsTableAreaMarked(const TxTableMarks& marks, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) {
    if (!ValidColRow(col1, row1) || !ValidColRow(col2, row2)) return false;
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    // A column without runs counts as unmarked and makes the whole area unmarked.
    for (uint16_t c = col1; c <= col2; ++c)
        if (!marks.columns[c] || !marks.columns[c]->IsMarkedArea(row1, row2)) return false;
    return true;
}

// Copies the runs only, where both sides have the column; the column and row flags of dest stay as
// they are.
void TxCopyTableMarks(const TxTableMarks& source, TxTableMarks& dest) {
    for (uint16_t c = 0; c <= TX_MAXCOL; ++c)
        if (source.columns[c] && dest.columns[c]) dest.columns[c]->CopyFrom(*source.columns[c]);
}

uint16_t TxGetMarkedColumnRanges(const TxTableMarks& marks, std::vector<TxMarkRange>& ranges) {
    ranges.clear();
    // One marked row is enough for a column to count.
    auto marked = [&marks](uint16_t c) { return marks.columns[c] && marks.columns[c]->HasMarks(); };
    uint16_t c = 0;
    while (c <= TX_MAXCOL) {
        while (c <= TX_MAXCOL && !marked(c)) ++c;
        if (c > TX_MAXCOL) break;
        uint16_t first = c;
        while (c <= TX_MAXCOL && marked(c)) ++c;
        // c already stands one past the group. Marks in columns 2, 3 and 7 give the ranges 2..3
        // and 7..7.
        ranges.push_back({first, static_cast<uint16_t>(c - 1)});
    }
    return static_cast<uint16_t>(ranges.size());
}

uint16_t TxGetMarkedRowRanges(const TxTableMarks& marks, std::vector<TxMarkRange>& ranges) {
    ranges.clear();
    // One byte per row collects the marks of all columns, so overlapping areas join: rows 5..9 in
    // one column and 8..12 in another give 5..12.
    std::vector<uint8_t> map(size_t(TX_MAXROW) + 1, 0);
    for (const TxMarkRuns* col : marks.columns) {
        if (!col) continue;
        TxMarkRunIterator it(*col);
        uint16_t first, last;
        while (it.Next(first, last)) std::fill(map.begin() + first, map.begin() + last + 1, uint8_t(1));
    }
    // 32 bits wide, so that the counter can step past TX_MAXROW without wrapping.
    uint32_t r = 0;
    while (r <= TX_MAXROW) {
        while (r <= TX_MAXROW && !map[r]) ++r;
        if (r > TX_MAXROW) break;
        uint32_t first = r;
        while (r <= TX_MAXROW && map[r]) ++r;
        ranges.push_back({static_cast<uint16_t>(first), static_cast<uint16_t>(r - 1)});
    }
    return static_cast<uint16_t>(ranges.size());
}
