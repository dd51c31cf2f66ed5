// One table of a document: 256 columns of cells, the column widths and row
// heights, one flag byte per column and per row, the name, protection and
// scenario data, and the outline.
//
// The table tests columns and rows (column <= 255, row <= 8191) and forwards
// cell work to its columns. Setters ignore what lies outside the table,
// getters answer their empty value (no cell, type 0, an emptied String, 0.0,
// false, width 1138, height 256, flags 0).
//
// Tables of clip and undo documents may be made without the column arrays
// (widths and column flags), the row arrays (heights and row flags) or both;
// every operation on a missing array does nothing and its getters answer the
// defaults.
//
// Shifts never wrap around: a count of rows or columns that reaches past the
// end of the table is cut at the end, and what is pushed past the last row or
// column falls off the table instead of coming back at the start.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TxAddress.h"
#include "core/TxColumn.h"
#include "core/TxMarkRuns.h"
#include "core/TxOutline.h"
#include "core/TxTableQuery.h"
#include "rtools/String.h"

class BoxInfoItem;
class ObStream;
class BoxItem;
class PlxItemPoolCache;
class PlxItemSet;
class PlxPoolItem;
class TxCellDocument;
class TxCellPattern;
class TxDrawLayerInterface;
class TxNote;
class TxQueryParams;
class SearchItem;
class TxSortParams;
class TxSubTotalParams;
class TxUserList;
class TxStrCollection;
class TxStyleSheet;

constexpr uint16_t TX_COLCOUNT = 256;
constexpr uint16_t TX_ROWCOUNT = 8192;
// Twips.
constexpr uint16_t TX_STD_COLWIDTH = 1138;
constexpr uint16_t TX_STD_ROWHEIGHT = 256;

// Column and row flag bits.
enum TxColRowFlags : uint8_t {
    CR_HIDDEN = 0x01,
    CR_MARKED = 0x02,       // the whole column or row is marked
    CR_PAGEBREAK = 0x04,    // automatic page break before this column or row
    CR_MANUALBREAK = 0x08,  // manual page break before this column or row
    CR_FILTERED = 0x10,     // rows: hidden by a filter, always with CR_HIDDEN
    CR_MANUALSIZE = 0x20,   // rows: height set by the user, kept by optimal heights
};
// The bits a column or row keeps (and its stored form holds); others given to
// SetColFlags / SetRowFlags are dropped.
constexpr uint8_t CR_ALL_FLAGS = CR_HIDDEN | CR_MARKED | CR_PAGEBREAK | CR_MANUALBREAK | CR_FILTERED | CR_MANUALSIZE;

// Measures the cells of a column for the optimal sizes. The output device,
// its scale values and the zoom lie behind it (TxDeviceColumnMeasure). The
// optimal heights and widths are twips.
class TxColumnMeasure {
public:
    virtual ~TxColumnMeasure() = default;
    // Raises heights[r - first] to what the cells of rows first..last need;
    // never lowers an entry.
    virtual void GetOptimalRowHeights(const TxColumn& column, uint16_t first, uint16_t last, uint16_t* heights) = 0;
    // The width the (marked, or all when nothing is marked) cells need;
    // defaultWidth when there is nothing to measure.
    virtual uint16_t GetOptimalColWidth(const TxColumn& column, bool allowSmaller, uint16_t defaultWidth) = 0;
    // The width or height one cell needs, in the measure's own unit (device
    // pixels for a device).
    virtual int32_t GetNeededSize(const TxColumn& column, uint16_t row, bool width) = 0;
};

class TxTable {
public:
    // doc: the owning document (not owned; its pool, formatter and table
    // names serve the columns). drawLayer: the document's drawing layer, null
    // in clip and undo documents; when given, the table's page is created
    // here and removed by the destructor.
    TxTable(TxCellDocument* doc, uint16_t tab, const String& name, bool withColData = true, bool withRowData = true,
            TxDrawLayerInterface* drawLayer = nullptr);
    TxTable(const TxTable&) = delete;
    TxTable& operator=(const TxTable&) = delete;
    ~TxTable();

    // --- Identity
    void GetName(String& out) const { out = name_; }
    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    void SetSelected(bool selected) { selected_ = selected; }
    bool IsSelected() const { return selected_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool IsVisible() const { return visible_; }
    void SetScenario(bool scenario) { scenario_ = scenario; }
    bool IsScenario() const { return scenario_; }
    void GetScenarioComment(String& out) const { out = scenarioComment_; }
    void SetScenarioComment(const String& comment) { scenarioComment_ = comment; }
    void SetProtection(bool protect, const String& password) {
        protected_ = protect;
        password_ = password;
    }
    bool IsProtected() const { return protected_; }
    void GetPassword(String& out) const { out = password_; }
    const String& GetPassword() const { return password_; }

    uint16_t GetTableNumber() const { return tab_; }
    // Used when tables move in the document: every column takes the number.
    void SetTableNumber(uint16_t tab);
    TxCellDocument* GetDocument() const { return doc_; }
    TxDrawLayerInterface* GetDrawLayer() const { return drawLayer_; }

    // The column, null above 255.
    TxColumn* GetColumn(uint16_t col) { return col <= TX_MAXCOL ? &columns_[col] : nullptr; }
    const TxColumn* GetColumn(uint16_t col) const { return col <= TX_MAXCOL ? &columns_[col] : nullptr; }

    bool HasColData() const { return colWidths_ != nullptr; }
    bool HasRowData() const { return rowHeights_ != nullptr; }

    // --- Sizes and flags
    void SetColWidth(uint16_t col, uint16_t width);
    // A height of 0 means 256.
    void SetRowHeight(uint16_t row, uint16_t height);
    // True when any row's height changed.
    bool SetRowHeightRange(uint16_t start, uint16_t end, uint16_t height);
    void SetManualHeight(uint16_t start, uint16_t end, bool manual);
    // 0 for a hidden column (row); the stored value is kept.
    uint16_t GetColWidth(uint16_t col) const;
    uint16_t GetRowHeight(uint16_t row) const;
    // The stored value, also for a hidden column (row).
    uint16_t GetStoredColWidth(uint16_t col) const;
    uint16_t GetStoredRowHeight(uint16_t row) const;
    void ShowColumn(uint16_t col, bool show);
    // Showing clears hidden and filtered; hiding sets hidden only.
    void ShowRow(uint16_t row, bool show);
    // Filters and subtotals: hidden and filtered set or cleared together.
    void SetRowFiltered(uint16_t row, bool show);
    bool IsFiltered(uint16_t row) const;
    bool IsColHidden(uint16_t col) const { return (GetColFlags(col) & CR_HIDDEN) != 0; }
    bool IsRowHidden(uint16_t row) const { return (GetRowFlags(row) & CR_HIDDEN) != 0; }
    void SetColFlags(uint16_t col, uint8_t flags);
    void SetRowFlags(uint16_t row, uint8_t flags);
    uint8_t GetColFlags(uint16_t col) const;
    uint8_t GetRowFlags(uint16_t row) const;

    // Widens the area over the hidden columns and rows next to it.
    void ExtendHidden(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const;
    // Narrows the area by the hidden columns and rows at its edges, keeping
    // at least one of each.
    void StripHidden(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const;

    // Sets the automatic breaks for pages of the given size (twips). A repeat
    // start of -1 means no repeated columns (rows).
    void UpdatePageBreaks(int32_t pageWidth, int32_t pageHeight, int32_t repeatColStart, int32_t repeatColEnd,
                          int32_t repeatRowStart, int32_t repeatRowEnd, uint16_t startCol, uint16_t startRow);

    // 1138 without a column.
    uint16_t GetOptimalColWidth(uint16_t col, TxColumnMeasure& measure, bool allowSmaller = false) const;
    // 0 for an address outside the table.
    int32_t GetNeededSize(uint16_t col, uint16_t row, TxColumnMeasure& measure, bool width) const;
    // Rows start..end get the height their cells need plus extra; rows of
    // manual height are kept unless force is set. True when a height changed.
    bool SetOptimalHeight(uint16_t start, uint16_t end, uint16_t extra, TxColumnMeasure& measure, bool force);
    // The rows whose cells use the style get their optimal heights.
    void StyleSheetChanged(const TxStyleSheet* sheet, TxColumnMeasure& measure);

    // --- Outline
    TxOutlineTable* GetOutlineTable() const { return outline_.get(); }
    // Creates an empty outline when there is none; null without memory.
    TxOutlineTable* MakeOutlineTable();
    // A copy of the source (none for null); true when the depth of the column
    // or row outline changed (no outline counts as depth 0).
    bool SetOutlineTable(const TxOutlineTable* source);
    // After columns (rows) first..last were shown or hidden directly: the
    // groups follow the flags. False without an outline or flags.
    bool UpdateOutlineCol(uint16_t first, uint16_t last, bool shown);
    bool UpdateOutlineRow(uint16_t first, uint16_t last, bool shown);

    // --- Single cells (see the forwarding rule above)
    void PutCell(uint16_t col, uint16_t row, TxCell* cell);
    void PutCellWithFormat(uint16_t col, uint16_t row, TxCell* cell, uint32_t formatKey);
    void SetString(uint16_t col, uint16_t row, const String& text);
    void SetValue(uint16_t col, uint16_t row, double value);
    void SetNote(uint16_t col, uint16_t row, const TxNote& note);
    void GetString(uint16_t col, uint16_t row, String& out) const;
    void GetInputString(uint16_t col, uint16_t row, String& out) const;
    void GetValue(uint16_t col, uint16_t row, double& out) const;
    double GetValue(uint16_t col, uint16_t row) const;
    void GetFormula(uint16_t col, uint16_t row, String& out, bool ownText = false) const;
    // The three texts emptied outside the table or without a note.
    bool GetNote(uint16_t col, uint16_t row, TxNote& out) const;
    void GetCellType(uint16_t col, uint16_t row, uint16_t& kind) const;
    uint16_t GetCellType(uint16_t col, uint16_t row) const;
    void GetCell(uint16_t col, uint16_t row, TxCell*& cell) const;
    TxCell* GetCell(uint16_t col, uint16_t row) const {
        return ValidColRow(col, row) ? columns_[col].GetCell(row) : nullptr;
    }
    bool HasStringData(uint16_t col, uint16_t row) const;
    bool HasValueData(uint16_t col, uint16_t row) const;
    void GetErrCode(uint16_t col, uint16_t row, uint16_t& code) const;

    // --- Attributes of single cells
    // Null outside the table (the document answers the pool's default).
    const PlxPoolItem* GetAttr(uint16_t col, uint16_t row, uint16_t which) const;
    const TxCellPattern* GetPattern(uint16_t col, uint16_t row) const;
    void SetPattern(uint16_t col, uint16_t row, const TxCellPattern* pattern, bool put);
    void ApplyAttr(uint16_t col, uint16_t row, const PlxPoolItem& item);
    void ApplyPattern(uint16_t col, uint16_t row, const TxCellPattern& pattern);
    void ApplyStyle(uint16_t col, uint16_t row, TxStyleSheet* sheet);
    TxStyleSheet* GetStyle(uint16_t col, uint16_t row) const;

    // --- Attributes of areas (corners tested, then put in order)
    void ApplyPatternArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, const TxCellPattern& pattern);
    void ApplyFrameArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, const BoxItem& frame,
                        const BoxInfoItem& info);
    // seen: the six first-seen bytes of the collection (TxAttrRuns::
    // GetBlockFrame); the caller clears them once for all its tables.
    void GetBlockFrameArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, BoxItem& frame,
                           BoxInfoItem& info, uint8_t seen[6]) const;
    void ApplyStyleArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, TxStyleSheet* sheet);
    bool ApplyMergeFlags(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t bits);
    bool RemoveMergeFlags(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t bits);
    // mask: TxAttribTest bits.
    bool HasAttrib(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t mask) const;
    // Moves col2/row2 forward over the merges starting in the area.
    bool ExtendMerge(uint16_t col1, uint16_t row1, uint16_t& col2, uint16_t& row2, bool refresh);
    // The style the whole area shares, or null; found tells whether any
    // cell was met.
    TxStyleSheet* GetAreaStyle(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool& found) const;
    // The patterns of the area merged into set (made on first use).
    void CollectPatterns(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                         std::unique_ptr<PlxItemSet>& set) const;
    // The same over the marked cells.
    void CollectPatterns(std::unique_ptr<PlxItemSet>& set) const;

    // --- Whole-table loops
    void SetDirty();
    void CalcAll();
    void CompileAll();
    // Formula cells whose code changed (table names, table numbers) make
    // their run code again.
    void UpdateCompile();
    void ApplySelectionPattern(PlxItemPoolCache& cache);
    void ApplySelectionStyle(TxStyleSheet* sheet);
    bool HasAttribInMarks(uint16_t mask) const;
    TxStyleSheet* GetSelectionStyle(bool& found) const;
    bool IsStyleUsed(const TxStyleSheet* sheet) const;
    void FillTestData();
    uint32_t GetCellCount() const;

    // --- Editing rights
    bool IsBlockEditable(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const;
    bool IsMarkEditable() const;

    // --- Rows and columns. The document tests before it inserts.
    bool TestInsertRow(uint16_t col1, uint16_t col2, uint16_t count) const;
    void InsertRow(uint16_t col1, uint16_t col2, uint16_t start, uint16_t count);
    void DeleteRow(uint16_t col1, uint16_t col2, uint16_t start, uint16_t count, bool* outlineChanged = nullptr);
    bool TestInsertCol(uint16_t row1, uint16_t row2, uint16_t count) const;
    void InsertCol(uint16_t start, uint16_t row1, uint16_t row2, uint16_t count);
    void DeleteCol(uint16_t row1, uint16_t row2, uint16_t start, uint16_t count, bool* outlineChanged = nullptr);

    // --- Deleting (flags: TxContentFlags)
    void DeleteArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t flags);
    void DeleteSelection(uint16_t flags);

    // --- Copying between tables (of a clip, undo or second document)
    // To the clip: cells and attributes, the widths and heights; what the
    // protection of this table hides does not leave it.
    void CopyToTable(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, TxTable& dest) const;
    // Paste: column col takes clip column col - colOffset, row row clip row
    // row - rowOffset.
    void CopyFromClip(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, int16_t colOffset, uint16_t flags,
                      int16_t rowOffset, const TxTable& clip);
    // flag is the document's and not used by the table.
    void CopyToDocument(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t flags, bool flag,
                        TxTable& dest) const;
    // The area with the flags and every cell outside it (without attributes).
    void UndoToDocument(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t flags, bool flag,
                        TxTable& dest) const;
    // Scenario tables: the rows whose runs in source carry the scenario bit of
    // the merge flags take source's contents.
    void CopyScenarioFrom(TxTable& source);
    // False when this table is protected and such a row holds a protected
    // cell here.
    bool TestScenarioProtection(const TxTable& source) const;

    // --- Data areas
    bool GetTableArea(uint16_t& col, uint16_t& row) const;
    bool GetPrintArea(uint16_t& col, uint16_t& row) const;
    void GetDataArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, bool keepEdges) const;
    void ShrinkToData(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const;
    // direction: DIR_BOTTOM (0), DIR_TOP (2), 1 columns from the right end,
    // else columns from the left end.
    uint16_t GetEmptyLinesInBlock(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t direction) const;
    // One step of +1/-1 in one of the two directions (the other 0).
    void GetNextDataPos(uint16_t& col, uint16_t& row, int16_t colStep, int16_t rowStep) const;

    // --- References and table numbers
    // mode: TxUpdateMode; for a move the area is the destination.
    void UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                         uint16_t tab2, int16_t dx, int16_t dy, int16_t dz, TxCellDocument* undoDoc);
    void UpdateInsertTab(uint16_t tab);
    void UpdateDeleteTab(uint16_t tab);
    void UpdateMoveTab(uint16_t from, uint16_t to);

    // --- Marks (the runs live in the columns, bit CR_MARKED in the flags)
    void ResetMark();
    void SetMarkArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool mark);
    bool IsAreaMarked(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const;
    void CopyMarksTo(TxTable& dest) const;
    uint16_t GetMarkedColumnRanges(std::vector<TxMarkRange>& ranges) const;
    uint16_t GetMarkedRowRanges(std::vector<TxMarkRange>& ranges) const;

    // --- Query and filter (TxTableQuery.cpp)
    // True when the row meets the criteria: the leading run of active
    // entries, AND binding tighter than OR; every row when entry 0 is off.
    bool IsQueryMatch(uint16_t row, const TxQueryParams& params) const;
    // Runs the filter over the area and answers the number of matching rows
    // (the header row, when there is one, is neither tested nor counted).
    // Criteria texts that read as numbers become numbers in params first.
    // In place, rows that fail are hidden as filtered and rows that pass are
    // shown; otherwise the matching rows (after the header row) are copied
    // to the destination. keepSubTotals lets subtotal rows over visible
    // rows pass. A copy that would overwrite the area itself
    // (TX_QUERY_OVERLAP), reach past the table's last row or column
    // (TX_QUERY_OUTPUT_FULL) or go to a missing table
    // (TX_QUERY_NO_DESTINATION) is refused: nothing is written and the
    // answer is 0, with the reason in error.
    uint16_t Query(TxQueryParams& params, bool keepSubTotals, TxQueryError* error = nullptr);
    // Reads the criteria of a criteria area of this table (its table value
    // is not looked at) into the entries of params, naming fields by the
    // database area's (params' area) first row. Either one criterion per
    // row -- connector word (from the second row on), field name, operator,
    // value -- or field names across the first row with criteria below
    // (AND within a row, OR between rows). False with every entry off when
    // the area fits neither (TX_QUERY_BAD_CRITERIA) or holds more than
    // eight criteria (TX_QUERY_TOO_MANY_CONDITIONS).
    // The field names are read from the database area on headerTable (this
    // table when null: criteria beside their database).
    bool CreateQueryParam(const TxArea& criteria, TxQueryParams& params, TxQueryError* error = nullptr,
                          const TxTable* headerTable = nullptr) const;
    // Every cell of the row in col1..col2 (of the column in row1..row2) is a
    // string or edit cell.
    bool HasColHeader(uint16_t col1, uint16_t col2, uint16_t row) const;
    bool HasRowHeader(uint16_t col, uint16_t row1, uint16_t row2) const;
    // The distinct display texts of the column's cells in row1..row2.
    void GetFilterEntries(uint16_t col, uint16_t row1, uint16_t row2, TxStrCollection& entries) const;
    // Copies the cells of the area (not the attributes) so that its first
    // cell lands on (destCol, destRow) of table destTab; formulas are
    // adjusted as copies. An empty source cell clears the destination cell;
    // what would land outside the table is left out.
    void CopyRowsTo(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t destCol, uint16_t destRow,
                    uint16_t destTab);
    // The cell's input text without leading and trailing blanks, in
    // capitals (the locale's normalisation), as field names are compared.
    void GetQueryString(uint16_t col, uint16_t row, String& out) const;

    // --- Sort (TxTableSort.cpp)
    // Reorders the rows (by rows) or the columns of the params' area by up to
    // three keys, in place; a header row (column) stays. Rows below the last
    // one holding a cell in the area's columns (columns after the last one
    // holding a cell in its rows) are not touched. Empty cells end the block
    // in both directions; a text meets any cell as text (a number by its
    // display text), in German collation, case telling apart texts that are
    // otherwise equal when the params ask for it; key 1 may follow a user
    // list. With moveRowFlags the hidden and filtered bits go with the rows.
    // Equal keys may change their order.
    void Sort(const TxSortParams& params, bool moveRowFlags);

    // --- Search and replace (TxTableSearch.cpp)
    // One command of the search item from (col, row): find next, find all
    // (marks every found cell alone), replace (in the current cell or the
    // next found one), replace all. Answers whether a cell was found; find
    // next and replace put the position on the found cell. Replace gives the
    // cell's old text in foundText; replace all first copies each changed
    // cell into undoDoc (when given) at its address. The search never goes
    // past the last used column and row, nor wraps around. A position
    // outside the table, or a pattern that does not compile, answers false.
    bool SearchAndReplace(const SearchItem& item, uint16_t& col, uint16_t& row, String& foundText,
                          TxCellDocument* undoDoc);
    // In target every occurrence of pattern that is not preceded by a
    // backslash becomes replacement; an occurrence preceded by one loses the
    // backslash and stays as it is.
    static void ReplaceEscapes(String& target, const String& pattern, const String& replacement);

    // --- Fill (TxTableFill.cpp; the values of direction, command and date
    // unit are in core/TxTableFill.h)
    // Copies or series from the first line of the area in the direction into
    // its other lines and count lines beyond; command TX_FILL_AUTO goes to
    // FillAuto. Corners outside the table do nothing.
    void Fill(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t direction, uint16_t count,
              uint16_t command, uint16_t dateUnit, double step, double endValue);
    // Continues the area by count lines in the direction: number series,
    // user-list series, or the block repeated (numbers raised by the round).
    void FillAuto(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t count, uint16_t direction);
    // The recognition step of FillAuto over the cells of the column
    // (row1..row2) or the row (col1..col2), in order: a number series with
    // its step, or a series of entries of one user list (list, and listIndex
    // the entry of the last cell). False when it is neither.
    bool AnalyseFillColumn(uint16_t col, uint16_t row1, uint16_t row2, bool& numberSeries, bool& listSeries,
                           double& step, const TxUserList*& list, uint16_t& listIndex) const;
    bool AnalyseFillRow(uint16_t row, uint16_t col1, uint16_t col2, bool& numberSeries, bool& listSeries, double& step,
                        const TxUserList*& list, uint16_t& listIndex) const;
    // Moves a serial date (days from the null date of the document's number
    // formatter; the time of day is kept) by step whole days, weekdays,
    // months or years (TxFillDateUnit).
    void AddDateStep(double& serial, double step, uint16_t unit) const;

    // --- Subtotals (TxTableSubTotal.cpp). The area of the params has its
    // labels in the first row and is sorted by the group fields beforehand.
    // Inserts, innermost group first, a row below each group with the
    // group's key and label (as text) and subtotal formulas, then a
    // grand-total row, and builds the outline over the new rows. The params'
    // last row follows every inserted row, also when an insertion fails
    // (false; the work stops there). An area without data rows or without an
    // active first group stays as it is (true).
    bool DoSubTotals(TxSubTotalParams& params);
    // Deletes every row below the header that holds a subtotal formula in the
    // area's columns, clearing the manual break of the row after it; the
    // params' last row shrinks accordingly.
    void RemoveSubTotals(TxSubTotalParams& params);
    // Some row of the area below its header holds a subtotal formula in the
    // area's columns and a cell outside them (deleting it would lose that
    // cell). The area's table value is not looked at.
    bool HasSubTotalsOutside(const TxArea& area) const;

    // --- Automatic outline from formulas (TxTableOutline.cpp)
    // Rows: in each row of the area, the first formula of col1..col2 whose
    // one reference lies in its own column, wholly above or below it, groups
    // the referenced rows. Columns likewise with references in the formula's
    // own row. A group that does not fit the outline (crossing, an eighth
    // level) is skipped and the next formula tried.
    void AutoOutline(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2);

    // --- The table's record in the document stream (TxTableStream.cpp)
    bool Store(ObStream& stream) const;
    bool Load(ObStream& stream);

private:
    // A row that fails the criteria but holds a subtotal formula over rows
    // of which one at least is not filtered.
    bool IsKeptSubTotalRow(uint16_t row, uint16_t col1, uint16_t col2) const;
    TxTableMarks MakeMarks() const;
    // Objects right of (below) the column (row) move by delta; nothing
    // without a drawing layer or for a delta of 0.
    void MoveObjectsRight(uint16_t col, int32_t delta);
    void MoveObjectsBelow(uint16_t row, int32_t delta);
    // Stores heights over a range with one drawing-layer move (no objects
    // inside) or row by row.
    bool SetRowHeightRangeImpl(uint16_t start, uint16_t end, uint16_t height);
    // In a protected table the area stays editable after its attributes were
    // deleted.
    void UnprotectArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2);
    void UnprotectMarked();
    // Columns first..last rotated by shift positions towards the end (the
    // last shift columns come to the front).
    void RotateColumns(uint16_t first, uint16_t last, uint16_t shift);
    void ReverseColumns(uint16_t first, uint16_t last);
    // Column positions and numbers put right after columns moved.
    void FixColumnPosition(uint16_t col);

    TxColumn columns_[TX_COLCOUNT];
    String name_;
    String scenarioComment_;
    bool scenario_ = false;
    bool protected_ = false;
    String password_;
    std::unique_ptr<uint16_t[]> colWidths_;
    std::unique_ptr<uint16_t[]> rowHeights_;
    std::unique_ptr<uint8_t[]> colFlags_;
    std::unique_ptr<uint8_t[]> rowFlags_;
    std::unique_ptr<TxOutlineTable> outline_;
    bool selected_ = false;
    bool visible_ = true;
    uint16_t tab_;
    TxCellDocument* doc_;
    TxDrawLayerInterface* drawLayer_;
};
