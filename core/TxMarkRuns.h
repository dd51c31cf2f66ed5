// The multi-selection of one column: a run-length list of mark bytes over the
// rows 0..8191.
//
// Run i covers the rows from (last row of run i - 1) + 1 (0 for run 0) up to
// its own last row; the last run ends at 8191. A mark of 0 is "not marked",
// any other byte "marked". After each change no run has the same mark as a run
// it touches at the borders of the changed area. A new object is one unmarked
// run (8191, 0).
//
// Also here: the iterator over the marked runs of a column, and the marks of a
// table's columns taken together (the table keeps the runs in its columns and
// the whole-column/whole-row flags in its flag arrays; these functions do the
// work over them).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Bit of a column or row flag byte: the whole column or row is marked.
constexpr uint8_t TX_MARK_FLAG = 0x02;

struct TxMarkRun {
    uint16_t lastRow;
    uint8_t mark;
};

class TxMarkRuns {
public:
    TxMarkRuns();
    TxMarkRuns(const TxMarkRuns& other);
    TxMarkRuns& operator=(const TxMarkRuns& other);
    ~TxMarkRuns();

    // One run (8191, mark).
    void Reset(uint8_t mark = 0);
    // Index of the run that holds the row (binary search: the first run whose
    // last row >= row); false when the row lies past 8191 or there is no array.
    bool Search(uint16_t row, uint16_t& index) const;
    // The mark of the row's run, 0 when there is none.
    uint8_t GetMark(uint16_t row) const;

    // Sets the rows start..end to the mark, merging with equal neighbours.
    // Rows above 8191 change nothing; a reversed range is put in order. False
    // when nothing was changed (bad rows or no memory; the runs then stay).
    bool SetMarkArea(uint16_t start, uint16_t end, uint8_t mark);
    bool SetMark(uint16_t row, uint8_t mark) { return SetMarkArea(row, row, mark); }
    bool ClearArea(uint16_t start, uint16_t end) { return SetMarkArea(start, end, 0); }

    // True when start and end lie in one run and that run is marked.
    bool IsMarkedArea(uint16_t start, uint16_t end) const;
    // True when any row is marked.
    bool HasMarks() const;

    void Swap(TxMarkRuns& other);
    // Every run overlapping start..end is set on the destination over the
    // overlapping rows, with its mark; then start..end are cleared here.
    void MoveTo(uint16_t start, uint16_t end, TxMarkRuns& dest);
    // A copy of the source's runs; false (runs unchanged) without memory.
    bool CopyFrom(const TxMarkRuns& source);

    // Direct reading of the runs (the painter's info table reads them).
    uint16_t GetRunCount() const { return count_; }
    const TxMarkRun* GetRuns() const { return runs_.get(); }

private:
    uint16_t count_ = 0;
    std::unique_ptr<TxMarkRun[]> runs_;
};

// Yields the row ranges of the marked runs of one column, in row order. The
// runs must not change while it walks them.
class TxMarkRunIterator {
public:
    explicit TxMarkRunIterator(const TxMarkRuns& runs) : runs_(&runs) {}
    // The next marked run's first and last row; false at the end.
    bool Next(uint16_t& first, uint16_t& last);
    // Starts again at row 0.
    void Reset() { index_ = 0; }

private:
    const TxMarkRuns* runs_;
    uint16_t index_ = 0;
};

// A range of consecutive columns or rows, first..last.
struct TxMarkRange {
    uint16_t first;
    uint16_t last;
    friend bool operator==(const TxMarkRange&, const TxMarkRange&) = default;
};

// The marks of a table: the runs of its columns 0..255 and its column and
// row flag arrays (256 and 8192 bytes; bit TX_MARK_FLAG is kept in step).
// The table builds this view over its own members for each operation.
struct TxTableMarks {
    TxMarkRuns* columns[256];
    uint8_t* colFlags;
    uint8_t* rowFlags;
};

// Every column unmarked; the mark bit cleared on all column and row flags.
void TxResetTableMarks(TxTableMarks& marks);
// Marks (or unmarks) the area; corners outside the table change nothing
// (false). A whole-column area sets (clears) the column flags' mark bit of
// col1..col2, a whole-row area that of the rows row1..row2.
bool TxSetTableMarkArea(TxTableMarks& marks, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool mark);
// True when every column col1..col2 has the rows row1..row2 inside one marked
// run. Corners outside the table answer false.
bool TxIsTableAreaMarked(const TxTableMarks& marks, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2);
// Each column copies its runs to the destination's column of the same number.
void TxCopyTableMarks(const TxTableMarks& source, TxTableMarks& dest);
// Runs of consecutive columns that hold any mark; answers their number.
uint16_t TxGetMarkedColumnRanges(const TxTableMarks& marks, std::vector<TxMarkRange>& ranges);
// Runs of consecutive rows marked in any column; answers their number.
uint16_t TxGetMarkedRowRanges(const TxTableMarks& marks, std::vector<TxMarkRange>& ranges);
