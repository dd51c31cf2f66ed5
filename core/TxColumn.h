// One column of a table: its cells as a sorted array of entries {row, cell},
// its mark runs and its attribute runs.
//
// Only rows that hold a cell have an entry. The entries keep rows and cells
// in two parallel arrays of one block (the rows first searched, then one cell
// touched); a cell is kept as its 32-bit handle of the cell arena (TxCell.h),
// so that an entry costs 6 bytes and a search runs over 2-byte rows. With its
// 12-byte cell a number costs 18 bytes. The array grows by doubling, up to the 8192 rows of a column,
// and in steps of 4 (its limit is always a multiple of 4); putting at the end,
// the usual case while loading and filling, skips the search.
//
// An entry never holds a null cell: an operation that fails for want of
// memory stores nothing (a cell handed over is then deleted).
//
// The document, and with it the pool of the attribute patterns, must outlive
// its columns.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TxAddress.h"
#include "core/TxCell.h"
#include "core/TxMarkRuns.h"
#include "rtools/String.h"

class BorderLine;
class BoxInfoItem;
class BoxItem;
class NumberFormatter;
class OutputDevice;
class ObStream;
class PlxItemPoolCache;
class PlxItemSet;
class PlxPoolItem;
class TxAttrRuns;
class TxCellDocument;
class TxCellPattern;
class TxStyleSheet;
class TxFormulaCell;
class TxNote;
class TxStrCollection;

// Content flags of the delete and copy operations.
enum TxContentFlags : uint16_t {
    IDF_VALUE = 0x01,     // value cells without a date or time format
    IDF_DATETIME = 0x02,  // value cells with a date, time or date-and-time format
    IDF_STRING = 0x04,    // string and edit cells
    IDF_NOTE = 0x08,      // note cells, and the notes of deleted cells
    IDF_FORMULA = 0x10,   // formula cells
    IDF_ATTRIB = 0x20,    // attributes
    IDF_CONTENTS = 0x1F,
    IDF_ALL = 0x3F,
};

// Directions of TxColumn::GetEmptyLinesInBlock.
enum TxBlockDirection : uint16_t {
    DIR_BOTTOM = 0,
    DIR_TOP = 2,
};

// The cells of a column's entries, read by index: a view of its handle
// array. It keeps the start of the cell arena, so that a loop over it keeps
// that in a register.
class TxEntryCells {
public:
    explicit TxEntryCells(const TxCellHandle* handles) : handles_(handles) {}
#ifndef TX_CELLS_UNDER_ASAN
    TxCell* operator[](size_t i) const { return reinterpret_cast<TxCell*>(base_ + (uintptr_t(handles_[i]) << 2)); }
#else
    TxCell* operator[](size_t i) const { return TxCellFromHandle(handles_[i]); }
#endif

private:
    const TxCellHandle* handles_;
#ifndef TX_CELLS_UNDER_ASAN
    char* base_ = txcell_detail::g_arenaBase;
#endif
};

class TxColumn {
public:
    TxColumn();
    TxColumn(const TxColumn&) = delete;
    TxColumn& operator=(const TxColumn&) = delete;
    ~TxColumn();

    void Init(uint16_t col, uint16_t tab, TxCellDocument* doc);

    uint16_t GetCol() const { return col_; }
    uint16_t GetTab() const { return tab_; }
    TxCellDocument* GetDocument() const { return doc_; }

    // --- The entry array
    uint16_t GetCount() const { return count_; }
    uint16_t GetLimit() const { return limit_; }
    // Entry i (i < GetCount()); an entry past the count up to the limit is
    // cleared (row 0, null cell).
    uint16_t GetEntryRow(uint16_t i) const { return rows_[i]; }
    TxCell* GetEntryCell(uint16_t i) const { return cells_[i] ? CellAt(i) : nullptr; }
    // The entry arrays (GetCount () entries), valid until the column
    // changes.
    const uint16_t* GetEntryRows() const { return rows_; }
    TxEntryCells GetEntryCells() const { return TxEntryCells(cells_); }

    // Found: index of the row's entry. Not found: where it would go.
    bool Search(uint16_t row, uint16_t& index) const {
        // Rows ascend strictly from 0 up, so a row's entry never lies past
        // index row: a column filled from its top without gaps answers at
        // once, here in line.
        if (row < count_ && rows_[row] == row) {
            index = row;
            return true;
        }
        return SearchEntries(row, index);
    }
    bool GetCellPtr(uint16_t row, TxCell*& cell) const;
    TxCell* GetCell(uint16_t row) const {
        uint16_t i;
        return Search(row, i) ? CellAt(i) : nullptr;
    }
    bool HasCell(uint16_t row) const;
    // Sizes the array for n entries (rounded up to a multiple of 4); never
    // below the entries held. 0 on an empty column frees the array.
    bool Resize(uint16_t n);
    // Takes the cell, replacing (deleting) a cell at the row. False when it
    // could not be stored: the cell is then deleted with the pointer, and a
    // null cell stores nothing.
    bool PutCell(uint16_t row, TxCellPtr cell);
    // Stores at the end; a row that is not above every row held goes through
    // PutCell, so the order holds even for a damaged stream.
    bool Append(uint16_t row, TxCellPtr cell);
    void DeleteCell(uint16_t row);
    void FreeAll();
    // PutCell; then, when the row's number format is not compatible with the
    // type of formatKey, the row gets formatKey.
    bool PutCellWithFormat(uint16_t row, TxCellPtr cell, uint32_t formatKey);

    // --- Putting content
    // Classifies the text as the user typed it: number (also date, time,
    // percentage; a recognised format goes to the row), formula ("=" and at
    // least one more character, unless the row's format is text), or text.
    // The cell's note stays; an empty text leaves only the note, or nothing.
    void SetString(uint16_t row, const String& text);
    void SetValue(uint16_t row, double value);
    void SetNote(uint16_t row, const TxNote& note);

    // --- Reading content (a missing cell gives the empty answer)
    void GetString(uint16_t row, String& out) const;
    void GetInputString(uint16_t row, String& out) const;
    void GetValue(uint16_t row, double& out) const;
    double GetValue(uint16_t row) const;
    void GetFormula(uint16_t row, String& out, bool ownText = false) const;
    bool GetNote(uint16_t row, TxNote& out) const;
    void GetCellType(uint16_t row, uint16_t& kind) const;
    uint16_t GetCellType(uint16_t row) const;
    void GetErrCode(uint16_t row, uint16_t& code) const;
    bool HasStringData(uint16_t row) const;
    bool HasValueData(uint16_t row) const;
    // The end of the ascending run from entry i (i < GetCount ()): entries
    // i .. end - 1 are value cells, each not below the one before, and entry
    // end is not (or end is GetCount ()). Worked out once for the whole
    // column and kept until the column's cells change.
    uint16_t GetAscendingEnd(uint16_t i) const;
    // The same for the descending run: each value not above the one before.
    uint16_t GetDescendingEnd(uint16_t i) const;
    // A value cell of the column got a new value in place (through its
    // pointer): forgets what GetAscendingEnd and GetDescendingEnd kept.
    void ValueChanged() const { runEnds_.clear(); }

    // --- Moving cells
    void MoveCell(uint16_t fromRow, uint16_t toRow);
    void SwapCellRows(uint16_t row1, uint16_t row2);
    // The rows first.. take the cells of rows first + order[i]: a
    // permutation of order.size () rows in one pass, for blocks without
    // formula cells (whose references would not follow). byRow is room
    // for the pass, kept by the caller from column to column.
    void PermuteRows(uint16_t first, const std::vector<uint16_t>& order, std::vector<TxCellHandle>& byRow);
    // False when no formula cell entered the column since it was last freed
    // (true does not say that one is still there).
    bool MayHoldFormulas() const { return mayHoldFormulas_; }
    void SwapCellWith(uint16_t row, TxColumn& other);
    // Everything but column, table and document.
    void Swap(TxColumn& other);
    void MoveRowsFrom(uint16_t row1, uint16_t row2, TxColumn& source);

    // --- Deleting by content flags
    void DeleteRange(uint16_t firstIndex, uint16_t lastIndex, uint16_t flags);
    void DeleteArea(uint16_t row1, uint16_t row2, uint16_t flags);
    void DeleteMarked(uint16_t flags);

    // --- Copying to another column (possibly of another document)
    void CopyToColumn(uint16_t row1, uint16_t row2, TxColumn& target) const;
    void CopyToColumnFlags(uint16_t row1, uint16_t row2, uint16_t flags, TxColumn& target) const;
    void CopyToColumnWithNeighbours(uint16_t row1, uint16_t row2, uint16_t flags, TxColumn& target) const;
    void CopyFromColumn(uint16_t row1, uint16_t row2, int16_t rowDelta, uint16_t flags, const TxColumn& source);
    void CopyFlaggedRanges(TxColumn& source);
    bool TestCopyFlaggedRanges(const TxColumn& source) const;

    // --- Rows. Counts are clamped to the rows below the given row.
    void InsertRows(uint16_t row, uint16_t count);
    void DeleteRows(uint16_t row, uint16_t count);
    bool TestInsertRows(uint16_t count) const;
    bool TestInsertCol(uint16_t row1, uint16_t row2) const;

    // --- Data area queries
    bool IsEmpty() const { return count_ == 0; }
    bool IsAttrDefault() const;
    bool IsBlank() const { return IsEmpty() && IsAttrDefault(); }
    bool IsBlockEmpty(uint16_t row1, uint16_t row2) const;
    uint16_t GetEmptyLinesInBlock(uint16_t row1, uint16_t row2, uint16_t direction) const;
    uint16_t GetFirstRow() const;
    uint16_t GetLastRow() const;
    bool GetPrevDataRow(uint16_t& row) const;
    bool GetNextDataRow(uint16_t& row) const;
    void FindDataAreaEdge(uint16_t& row, int16_t direction) const;
    uint16_t GetFirstUsedRow() const;
    uint16_t GetLastUsedRow() const;
    uint16_t GetLastAttrRow() const;
    bool IsAttrEqual(const TxColumn& other) const;
    void MarkCellRows(uint16_t row1, uint16_t row2, uint8_t* rowFlags) const;
    bool FindEditCell(uint16_t row1, uint16_t row2, uint16_t& row) const;
    void CollectStrings(uint16_t row1, uint16_t row2, TxStrCollection& strings) const;

    // --- The formula cells, in row order
    void SetDirtyAll();
    // Runs the dirty formula cells (the others computed already).
    void InterpretAll();
    void CompileAll();
    void RecompileIfChangedAll();
    void UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                         uint16_t tab2, int16_t dCol, int16_t dRow, int16_t dTab, TxCellDocument* undoDoc);
    void UpdateInsertTab(uint16_t tab);
    void UpdateDeleteTab(uint16_t tab);
    void UpdateMoveTab(uint16_t from, uint16_t to);
    void SetTab(uint16_t tab);
    bool UsesName(uint16_t row1, uint16_t row2, uint16_t nameIndex) const;
    void ReplaceNameIndex(uint16_t row1, uint16_t row2, uint16_t oldIndex, uint16_t newIndex);

    // Hidden cells deleted, hidden formulas replaced by their results.
    void RemoveHiddenContent(uint16_t row1, uint16_t row2);

    // --- Marks
    TxMarkRuns& GetMarks() { return marks_; }
    const TxMarkRuns& GetMarks() const { return marks_; }
    void ResetMarks();
    void SetMarkArea(uint16_t row1, uint16_t row2, bool mark);
    bool IsMarkedArea(uint16_t row1, uint16_t row2) const;
    bool HasMarks() const;
    void CopyMarksTo(TxColumn& other) const;

    // --- Attributes (forwarded to the attribute runs; nothing happens, and
    // getters give null or 0, before Init gave the column its runs)
    TxAttrRuns* GetAttrRuns() const { return attr_; }
    // The number-format key of the row's pattern (0 without attributes).
    uint32_t GetNumberFormatKey(uint16_t row) const;
    const TxCellPattern* GetPattern(uint16_t row) const;
    // The item of the row's pattern, searching its parents and the pool.
    const PlxPoolItem* GetPatternItem(uint16_t row, uint16_t which) const;
    void SetPattern(uint16_t row, const TxCellPattern* pattern, bool put);
    void SetPatternArea(uint16_t row1, uint16_t row2, const TxCellPattern* pattern, bool put);
    // The item applied to the row's pattern; set without put when it differs.
    void ApplyPatternItem(uint16_t row, const PlxPoolItem& item);
    void ApplyPatternToRow(uint16_t row, const TxCellPattern& pattern);
    void ApplyPatternArea(uint16_t row1, uint16_t row2, const TxCellPattern& pattern);
    // -1 when no row is marked; else the last row of the last marked range,
    // and 0 when that range is the whole column.
    int32_t ApplyCacheToMarked(PlxItemPoolCache& cache);
    void ApplyStyleToRow(uint16_t row, TxStyleSheet* sheet);
    void ApplyStyleArea(uint16_t row1, uint16_t row2, TxStyleSheet* sheet);
    void ApplyStyleMarked(TxStyleSheet* sheet);
    void ApplyLineStyleMarked(const BorderLine* line, bool replace);
    TxStyleSheet* GetStyle(uint16_t row) const;
    // The one style all runs of the marked ranges share, or null; found when
    // any run was seen.
    TxStyleSheet* GetSelectionStyle(bool& found) const;
    TxStyleSheet* GetAreaStyle(uint16_t row1, uint16_t row2, bool& found) const;
    void FindStyleUsage(const TxStyleSheet* sheet, uint8_t* rows, bool reset);
    bool IsStyleUsed(const TxStyleSheet* sheet) const;
    void MergePatternArea(uint16_t row1, uint16_t row2, std::unique_ptr<PlxItemSet>& set) const;
    void MergeSelectionPattern(std::unique_ptr<PlxItemSet>& set) const;
    bool HasAttrib(uint16_t row1, uint16_t row2, uint16_t flags) const;
    bool HasAttribMarked(uint16_t flags) const;
    bool ExtendMerge(uint16_t col, uint16_t row1, uint16_t row2, uint16_t& lastCol, uint16_t& lastRow, bool refresh);
    void GetBlockFrame(BoxItem& frame, BoxInfoItem& info, uint8_t seen[6], uint16_t row1, uint16_t row2, bool leftEdge,
                       bool rightEdge) const;
    bool ApplyBlockFrame(const BoxItem& frame, const BoxInfoItem& info, uint16_t row1, uint16_t row2, bool leftEdge,
                         bool rightEdge);
    bool ApplyMergeFlags(uint16_t row1, uint16_t row2, uint16_t bits);
    bool RemoveMergeFlags(uint16_t row1, uint16_t row2, uint16_t bits);

    // --- Cell sizes (TxColumnSize.cpp), in device pixels; scale: device pixels per twip
    int32_t GetNeededSize(uint16_t row, const TxCellPattern* pattern, bool width, uint16_t zoom, double scale,
                          OutputDevice& device) const;
    uint16_t GetOptimalColWidth(OutputDevice& device, double scale, uint16_t zoom, bool allowSmaller,
                                uint16_t defaultWidth) const;
    void GetOptimalRowHeights(uint16_t first, uint16_t last, uint16_t* heights, OutputDevice& device, double scale,
                              uint16_t zoom) const;

    // Value cells 1.0 in rows 0..999.
    void FillTest();

    // --- Stream record: the cells (StoreCells), then the attribute runs
    // (TxAttrRuns::Store). Cells: 16-bit count, then per cell in row order
    // the row (16-bit), a kind byte (kind 1..5, bit 0x80 when the cell has a
    // note) and the body the cell's Store writes.
    // Load replaces cells and runs. It checks count, rows (ascending, at
    // most 8191), kinds and bodies; on damage it answers false with the
    // stream's error set (ERRCODE_IO_WRONGFORMAT unless the stream had one
    // already) and leaves the column empty, with default attributes.
    bool Store(ObStream& stream) const;
    bool Load(ObStream& stream);
    bool StoreCells(ObStream& stream) const;
    // Damage leaves the column without cells; the runs are not touched.
    bool LoadCells(ObStream& stream);

private:
    friend class TxColumnIterator;
    friend class TxMarkedCellIterator;

    TxCell* CellAt(uint16_t i) const { return TxCellFromHandle(cells_[i]); }
    bool Grow(uint32_t needed);
    bool InsertAt(uint16_t index, uint16_t row, TxCellPtr& cell);
    // Closes the gap of entry index (the cell is not deleted).
    void RemoveAt(uint16_t index);
    // Removes the entry of the row without deleting its cell.
    TxCell* TakeCell(uint16_t row);
    void ReplaceCellAt(uint16_t index, TxCell* cell);
    NumberFormatter* GetFormatter() const;
    // The number format type of the row (0 without formatter).
    uint16_t GetFormatType(uint16_t row) const;
    bool IsDateTimeRow(uint16_t row) const;
    // Whether the text is a number for the key; key receives a recognised
    // format.
    bool ParseNumber(const String& text, uint32_t& key, double& value) const;
    // Whether the row's format and the key's are of compatible types.
    bool IsFormatCompatible(uint16_t row, uint32_t key) const;
    void ApplyNumberFormat(uint16_t row, uint32_t key);
    void CreateAttrRuns();
    void DestroyAttrRuns();
    // Search beyond the first probe.
    bool SearchEntries(uint16_t row, uint16_t& index) const;
    // Formula cell at row got here from another row or column: mode-2 update.
    void MovedFormula(TxFormulaCell& cell, uint16_t oldRow);
    void NoteCell(const TxCell* cell) {
        runEnds_.clear();
        if (cell && cell->GetCellType() == CELLTYPE_FORMULA) mayHoldFormulas_ = true;
    }

    uint16_t col_ = 0;
    uint16_t tab_ = 0;
    uint16_t count_ = 0;
    uint16_t limit_ = 0;
    bool mayHoldFormulas_ = false;
    TxCellHandle* cells_ = nullptr;  // one block: limit_ cell handles, then limit_ rows
    uint16_t* rows_ = nullptr;
    TxMarkRuns marks_;
    TxAttrRuns* attr_ = nullptr;
    TxCellDocument* doc_ = nullptr;
    // Per entry the end of its ascending and of its descending run; each
    // empty when not worked out since the last change of the cells.
    struct RunEnds {
        std::vector<uint16_t> ascending;
        std::vector<uint16_t> descending;
        void clear() {
            ascending.clear();
            descending.clear();
        }
    };
    uint16_t GetRunEnd(std::vector<uint16_t>& ends, bool ascending, uint16_t i) const;
    mutable RunEnds runEnds_;
};

// The entries of the rows row1..row2 in order.
class TxColumnIterator {
public:
    TxColumnIterator(const TxColumn& column, uint16_t row1 = 0, uint16_t row2 = TX_MAXROW);
    // False (row 0, null) after the last.
    bool Next(uint16_t& row, TxCell*& cell);

private:
    const TxColumn* column_;
    uint16_t last_;
    uint16_t index_;
};

// The entries within the marked ranges of a column, in order; with
// wholeColumn, once over all rows when nothing is marked.
class TxMarkedCellIterator {
public:
    TxMarkedCellIterator(const TxColumn& column, bool wholeColumn);
    bool Next(uint16_t& index);

private:
    const TxColumn* column_;
    TxMarkRunIterator runs_;
    uint16_t first_ = 0;
    uint16_t last_ = 0;
    uint16_t index_ = 0;
    bool inRange_ = false;
    bool whole_ = false;
    bool done_ = false;
};
