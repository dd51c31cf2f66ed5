// The spreadsheet document: up to 256 tables in fixed slots, the item pool
// and style pool that all its tables share, the number formatter, the drawing
// layer, the page setup for automatic breaks, the marks of the selection and
// four lists (named ranges, database ranges, pivot tables, chart ranges).
// Everything outside the document model reaches cells, tables, pools and
// lists through it.
//
// A document is made in one of three modes:
// - normal (TXDOC_NORMAL): made by its document shell; it makes and owns its
//   pools, formatter and drawing layer;
// - clip (TXDOC_CLIP): the program's one clip document (GetClipDocument);
//   without pools until ResetClip or ResetClipTab lends it those of the
//   document copied from. When that document dies first, the pools pass to
//   the clip document, which then deletes them itself;
// - undo (TXDOC_UNDO): holds the old contents of a changed area for an undo
//   action; borrows its source's item pool through InitUndo and never owns
//   it. Operations on the selected tables act on every table here.
// Clip and undo documents have no drawing layer and never compute formulas.
//
// Table indexes are unsigned 16-bit. Every operation on one table first tests
// tab <= 255 and that the slot holds a table, and otherwise does nothing and
// answers its "missing" value: 0, 0.0, null, false or an emptied String.
// Columns and rows are tested by the table.
//
// Source files: TxDocument.cpp (structure, lifecycle, table slots, pool
// lending), TxDocumentAccess.cpp (cell, attribute and table-operation
// forwarders, marks), TxDocumentStream.cpp (the native streams).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TxAddress.h"
#include "core/TxCellDocument.h"
#include "core/TxCellPattern.h"
#include "core/TxFormulaContext.h"
#include "core/TxMarkRuns.h"
#include "core/TxStyleSheet.h"
#include "core/TxTableQuery.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

class BoxInfoItem;
class MDXVARIABLE;
class BoxItem;
class NumberFormatter;
class ObStream;
class PlxItemPool;
class SearchItem;
class PlxPoolItem;
class TxCell;
class TxCollection;
class TxColumnMeasure;
class TxDataObject;
class TxDatabaseRange;
class TxDatabaseRangeList;
class TxDocShellInterface;
class TxDrawLayer;
class DrawObject;
class TxNamedRangeList;
class TxNote;
class TxOutlineTable;
class TxQueryParams;
class TxSortParams;
class TxSubTotalParams;
class TxStrCollection;
class TxStreamProgress;
class TxStyleSheetPool;
class TxTable;

// Modes of construction.
enum TxDocumentMode : uint16_t {
    TXDOC_NORMAL = 0,
    TXDOC_CLIP = 1,
    TXDOC_UNDO = 2,
};

// Table position of InsertTable and MoveTable that means "after the last".
constexpr uint16_t TXTAB_APPEND = 0xFFFF;
// Repeat column or row of the page setup: none.
constexpr uint16_t TXREPEAT_NONE = 0xFFFF;
// Class mask of LocaleSettings::TestFirstChar / TestChars for table names
// (letters and digits).
constexpr uint16_t TXTABNAME_CHARCLASS = 9;

// The pivot and chart lists are classes of the data tools, a layer above
// this library. The document holds them as collections and reaches their own
// operations through these hooks, which that layer registers
// (SetDataListHooks). Without hooks the lists are plain collections (limit 4,
// delta 4) and the look-ups answer null. An installed pivot-list factory
// (core/TxPivotCollection.h) makes the pivot list instead of the hook. The
// database-range list belongs to this library and is held as a
// TxDatabaseRangeList.
struct TxDataListHooks {
    // Empty lists for a new document.
    TxCollection* (*makePivotCollection)() = nullptr;
    TxCollection* (*makeChartCollection)() = nullptr;
    // The pivot table whose output holds the cell; null when none.
    TxDataObject* (*getPivotAtCursor)(const TxCollection& list, uint16_t col, uint16_t row, uint16_t tab) = nullptr;
    // Whether a chart range of the list has this name (exactly).
    bool (*chartListHasName)(const TxCollection& list, const String& name) = nullptr;
};
void SetDataListHooks(const TxDataListHooks& hooks);
const TxDataListHooks& GetDataListHooks();

// Told after every reference update of a document (the arguments of
// TxDocument::UpdateReference), so that a record the program keeps outside
// the document follows its cells. The program installs one; null removes it.
class TxDocument;
class TxReferenceListener {
public:
    virtual ~TxReferenceListener() = default;
    virtual void ReferenceUpdated(const TxDocument& doc, uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1,
                                  uint16_t col2, uint16_t row2, uint16_t tab2, int16_t dx, int16_t dy, int16_t dz) = 0;
};
void TxSetReferenceListener(TxReferenceListener* listener);

// The program-wide area that scenario copies have filled (its corners in
// order); set is false until the first copy. It only grows during a run.
void AddScenarioArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2);
void GetScenarioArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, bool& set);

class TxDocument : public TxCellDocument, public TxStyleUser {
public:
    // Mode 0 makes the drawing layer (named after the shell's title, empty
    // without a shell), the item pool, the style pool over it and a number
    // formatter for the program's locale values. Modes 1 and 2 make none of
    // them. No table is made: the shell makes table 0 of a new document.
    explicit TxDocument(uint16_t mode = TXDOC_NORMAL, uint32_t formatterKey = 0, TxDocShellInterface* shell = nullptr);
    TxDocument(const TxDocument&) = delete;
    TxDocument& operator=(const TxDocument&) = delete;
    // Deletes the tables, lists, selection pattern, drawing layer, format
    // conversion table and printer data; then, when it owns its pools, either
    // deletes them or, when the clip document still borrows them, hands them
    // to the clip document.
    ~TxDocument() override;

    uint16_t GetMode() const { return mode_; }
    bool IsClipboard() const { return clip_; }
    bool IsUndo() const { return undo_; }
    TxDocShellInterface* GetDocShell() const { return shell_; }

    // ---- pools, formatter, drawing layer
    PlxItemPool* GetPool() const { return pool_; }
    TxStyleSheetPool* GetStyleSheetPool() const { return stylePool_; }
    NumberFormatter* GetFormatTable() const { return formatter_; }
    uint32_t GetFormatterKey() const { return formatterKey_; }
    // Null in clip and undo documents.
    TxDrawLayer* GetDrawLayer() const { return drawLayer_.get(); }
    // Whether the document deletes pool, style pool and formatter itself.
    bool OwnsPools() const;
    // What formulas of this document compile against.
    const TxFormulaContext* GetFormulaContext() const override { return &context_; }
    const String& GetPageStyle() const { return pageStyle_; }
    void SetPageStyle(const String& name) { pageStyle_ = name; }
    // The drawing layer drops the object it holds and sets its flag.
    void ClearDrawCache();
    // An embedded object (kind 23) present and named like a chart range.
    bool IsChartObject(const DrawObject* object) const;

    // Set while cells come in from a document with another formatter.
    void SetFormatConvTable(std::unique_ptr<TxFormatConvTable> table) { formatConv_ = std::move(table); }
    void ClearFormatConvTable() { formatConv_.reset(); }
    // The keys of source's formatter mapped to this formatter's (the entries
    // this formatter lacked are added); null when both formatters are the
    // same or one is missing.
    std::unique_ptr<TxFormatConvTable> MakeFormatConvTable(const TxDocument& source) const;

    // ---- protection
    void SetDocProtection(bool protect, const String& password) {
        protected_ = protect;
        password_ = password;
    }
    bool IsDocProtected() const { return protected_; }
    const String& GetDocPassword() const { return password_; }

    // Number behind the proposed name of the next inserted table.
    uint16_t GetTableNameCounter() const { return tableNameCounter_; }
    void SetTableNameCounter(uint16_t n) { tableNameCounter_ = n; }
    bool GetAutoCalc() const override { return autoCalc_; }
    void SetAutoCalc(bool on) { autoCalc_ = on; }

    // ---- lists (Set: the old list is deleted, the new one taken over)
    TxNamedRangeList* GetRangeName() const { return rangeNames_.get(); }
    void SetRangeName(TxNamedRangeList* list);
    TxDatabaseRangeList* GetDBCollection() const { return dbList_.get(); }
    void SetDBCollection(TxDatabaseRangeList* list);
    TxCollection* GetPivotCollection() const { return pivotList_.get(); }
    void SetPivotCollection(TxCollection* list);
    TxCollection* GetChartCollection() const { return chartList_.get(); }
    void SetChartCollection(TxCollection* list);
    TxDatabaseRange* GetDBAtCursor(uint16_t col, uint16_t row, uint16_t tab) const;
    TxDatabaseRange* GetDBAtArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab) const;
    TxDataObject* GetPivotAtCursor(uint16_t col, uint16_t row, uint16_t tab) const;

    // Cells of all tables (the progress range of saving).
    uint32_t GetCellCount() const;

    // ---- table slots
    // The table in the slot; null for an index above 255 or an empty slot.
    TxTable* GetTable(uint16_t tab) const override { return tab <= TX_MAXTAB ? tables_[tab].get() : nullptr; }
    bool HasTable(uint16_t tab) const override { return GetTable(tab) != nullptr; }
    // Makes table tab, named "Tabelle" and tab + 1, when the slot is empty;
    // nothing above 255.
    void MakeTable(uint16_t tab);
    void DeleteAllTables();
    uint16_t GetTableCount() const override;
    bool GetTableName(uint16_t tab, String& name) const override;
    bool GetTableIndex(const String& name, uint16_t& tab) const override;
    // First character a letter, digit or '_'; no blank; every character a
    // letter, digit or '_' (LocaleSettings class mask 9).
    bool IsValidTableName(const String& name) const;
    // Valid, and no table has it (ignoring case).
    bool IsNewTableName(const String& name) const;
    // A new name stays; else name + "_2", "_3" ... up to "_256", the first
    // that is new (or the last tried).
    void MakeUniqueTableName(String& name) const;
    // At position (or TXTAB_APPEND / the table count: after the last table).
    bool InsertTable(uint16_t position, const String& name);
    // Refused for an empty slot or the last table.
    bool DeleteTable(uint16_t tab);
    // Refused for an empty slot, an invalid name or another table's name.
    // update: formulas recompile (the name shows in their texts).
    bool RenameTable(uint16_t tab, const String& name, bool update = true);
    // newPos TXTAB_APPEND: after the last table. Refused for newPos = old,
    // an empty slot, fewer than two tables or newPos past the last table.
    bool MoveTable(uint16_t oldPos, uint16_t newPos);
    // A copy of table oldPos (contents, attributes, sizes) inserted at newPos
    // under a unique form of its name.
    bool CopyTable(uint16_t oldPos, uint16_t newPos);
    // The same from another document, number formats translated.
    bool TransferTable(TxDocument& source, uint16_t oldPos, uint16_t newPos);

    void SetTableSelected(uint16_t tab, bool selected);
    bool IsTableSelected(uint16_t tab) const;
    uint16_t GetSelectedTableCount() const;
    void SetTableVisible(uint16_t tab, bool visible);
    bool IsTableVisible(uint16_t tab) const;
    void SetTabProtection(uint16_t tab, bool protect, const String& password);
    bool IsTabProtected(uint16_t tab) const;
    // The document's password for a missing table.
    void GetTabPassword(uint16_t tab, String& password) const;
    void SetScenario(uint16_t tab, bool scenario);
    bool IsScenario(uint16_t tab) const;
    // Only for scenario tables.
    void SetScenarioComment(uint16_t tab, const String& comment);
    void GetScenarioComment(uint16_t tab, String& comment) const;
    // With create, made when missing.
    TxOutlineTable* GetOutlineTable(uint16_t tab, bool create = false);
    bool SetOutlineTable(uint16_t tab, const TxOutlineTable* outline);
    bool GetTableArea(uint16_t tab, uint16_t& col, uint16_t& row) const;
    // The table area raised to the extent of the table's drawing objects.
    bool GetPrintArea(uint16_t tab, uint16_t& col, uint16_t& row) const;
    void GetDataArea(uint16_t tab, uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2,
                     bool keepEdges) const;
    void ShrinkToDataArea(uint16_t tab, uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const;

    // ---- cell content (TxDocumentAccess.cpp)
    // With makeTable a missing table (tab <= 255) is made first, named
    // "temp". A cell that cannot be stored is deleted; null deletes the cell.
    void PutCell(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell, bool makeTable);
    void PutCell(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell) override;
    void PutCellWithFormat(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell, uint32_t formatKey,
                           bool makeTable = false);
    void SetString(uint16_t col, uint16_t row, uint16_t tab, const String& text);
    void SetValue(uint16_t col, uint16_t row, uint16_t tab, double value);
    void SetNote(uint16_t col, uint16_t row, uint16_t tab, const TxNote& note);
    void GetString(uint16_t col, uint16_t row, uint16_t tab, String& out) const;
    void GetInputString(uint16_t col, uint16_t row, uint16_t tab, String& out) const;
    void GetValue(uint16_t col, uint16_t row, uint16_t tab, double& out) const;
    double GetValue(uint16_t col, uint16_t row, uint16_t tab) const;
    void GetFormula(uint16_t col, uint16_t row, uint16_t tab, String& out) const;
    bool GetNote(uint16_t col, uint16_t row, uint16_t tab, TxNote& out) const;
    void GetCellType(uint16_t col, uint16_t row, uint16_t tab, uint16_t& kind) const;
    uint16_t GetCellType(uint16_t col, uint16_t row, uint16_t tab) const;
    void GetCell(uint16_t col, uint16_t row, uint16_t tab, TxCell*& cell) const;
    TxCell* GetCell(uint16_t col, uint16_t row, uint16_t tab) const override;
    bool HasStringData(uint16_t col, uint16_t row, uint16_t tab) const;
    bool HasValueData(uint16_t col, uint16_t row, uint16_t tab) const;
    void GetErrCode(uint16_t col, uint16_t row, uint16_t tab, uint16_t& code) const;
    // The cell's number-format key; the pool default's for a missing table.
    void GetNumberFormat(uint16_t col, uint16_t row, uint16_t tab, uint32_t& key) const;
    uint32_t GetNumberFormat(uint16_t col, uint16_t row, uint16_t tab) const;

    // ---- cells from BASIC variables, goal seek and matrix formula entry
    // (TxDocumentVariable.cpp)
    // The variable's value as a cell: numbers and dates as value cells (a
    // date with the standard date format), texts as string cells, Empty and
    // Null delete the cell. Nothing for a missing table.
    void SetVariable(uint16_t col, uint16_t row, uint16_t tab, MDXVARIABLE* variable);
    // Goal seek: the number of the variable cell that brings the formula
    // cell's result to the target (a number text). False, result 0.0, when a
    // cell is missing or of the wrong kind or the search fails.
    bool Solver(uint16_t fCol, uint16_t fRow, uint16_t fTab, uint16_t vCol, uint16_t vRow, uint16_t vTab,
                const String& target, double& result);
    // The formula as a matrix formula over the area of every selected table.
    void InsertMatrixFormula(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, String text);

    // Formula passes over all tables. CalcAll is the full recalculation:
    // every formula is marked dirty and then runs once, the cells it reads
    // computing first.
    void SetDirty();
    void SetAllDirty() override { SetDirty(); }
    void CalcAll();
    void CompileAll();
    // Formulas whose code changed make their run code again.
    void UpdateCompile();

    // ---- sizes, flags and page setup
    void SetColWidth(uint16_t col, uint16_t tab, uint16_t width);
    void SetRowHeight(uint16_t row, uint16_t tab, uint16_t height);
    void SetRowHeightRange(uint16_t start, uint16_t end, uint16_t tab, uint16_t height);
    void SetManualHeight(uint16_t start, uint16_t end, uint16_t tab, bool manual);
    // 0 for hidden columns and rows.
    uint16_t GetColWidth(uint16_t col, uint16_t tab) const;
    uint16_t GetRowHeight(uint16_t row, uint16_t tab) const;
    uint16_t GetOptimalColWidth(uint16_t col, uint16_t tab, TxColumnMeasure& measure, bool allowSmaller = false) const;
    int32_t GetNeededSize(uint16_t col, uint16_t row, uint16_t tab, TxColumnMeasure& measure, bool width) const;
    // Converts a pending simple mark first.
    bool SetOptimalHeight(uint16_t start, uint16_t end, uint16_t tab, uint16_t extra, TxColumnMeasure& measure,
                          bool force);
    void ShowColumn(uint16_t col, uint16_t tab, bool show);
    void ShowRow(uint16_t row, uint16_t tab, bool show);
    void SetColFlags(uint16_t col, uint16_t tab, uint8_t flags);
    void SetRowFlags(uint16_t row, uint16_t tab, uint8_t flags);
    uint8_t GetColFlags(uint16_t col, uint16_t tab) const;
    uint8_t GetRowFlags(uint16_t row, uint16_t tab) const;
    bool IsFiltered(uint16_t row, uint16_t tab) const;
    void StripHidden(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, uint16_t tab) const;
    void ExtendHidden(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, uint16_t tab) const;
    bool UpdateOutlineCol(uint16_t start, uint16_t end, uint16_t tab, bool shown);
    bool UpdateOutlineRow(uint16_t start, uint16_t end, uint16_t tab, bool shown);
    // Nothing until a page size is set.
    void UpdatePageBreaks(uint16_t tab);
    void UpdateAllPageBreaks();
    // Twips; valid only when width and height are both non-zero.
    void SetPageSize(const Size& size);
    bool IsPageSizeSet() const { return pageSizeSet_; }
    const Size& GetPageSize() const { return pageSize_; }
    void SetPageStart(uint16_t col, uint16_t row) {
        pageStartCol_ = col;
        pageStartRow_ = row;
    }
    // TXREPEAT_NONE: no repeated columns (rows).
    void SetRepeatArea(uint16_t col1, uint16_t col2, uint16_t row1, uint16_t row2);

    // ---- attributes, patterns, styles
    // The pool's default item of the which-id for a missing table or cell;
    // null only in a document without a pool.
    const PlxPoolItem* GetAttr(uint16_t col, uint16_t row, uint16_t tab, uint16_t which) const;
    const TxCellPattern* GetPattern(uint16_t col, uint16_t row, uint16_t tab) const;
    const TxCellPattern* GetDefPattern() const;
    void SetPattern(uint16_t col, uint16_t row, uint16_t tab, const TxCellPattern* pattern, bool put);
    void ApplyAttr(uint16_t col, uint16_t row, uint16_t tab, const PlxPoolItem& item) override;
    void ApplyPattern(uint16_t col, uint16_t row, uint16_t tab, const TxCellPattern& pattern);
    void ApplyPatternArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                          const TxCellPattern& pattern) override;
    void ApplyPatternAreaSelected(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                                  const TxCellPattern& pattern);
    // The pattern's items to the marked cells of the selected tables.
    void ApplySelectionPattern(const TxCellPattern& pattern);
    // Over the simple mark area of the selected tables; nothing without one.
    void ApplySelectionFrame(const BoxItem& outer, const BoxInfoItem& inner);
    void GetSelectionFrame(BoxItem& outer, BoxInfoItem& inner) const;
    void ApplyStyle(uint16_t col, uint16_t row, uint16_t tab, TxStyleSheet* style);
    void ApplyStyleArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab, TxStyleSheet* style);
    void ApplyStyleAreaSelected(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, TxStyleSheet* style);
    void ApplySelectionStyle(TxStyleSheet* style);
    TxStyleSheet* GetStyle(uint16_t col, uint16_t row, uint16_t tab) const;
    // The style all marked cells share, or null.
    TxStyleSheet* GetSelectionStyle() const;
    bool IsStyleUsed(const TxStyleSheet& style) const override;
    void StyleSheetChanged(const TxStyleSheet* style, TxColumnMeasure& measure);
    // The patterns of the marked cells merged into one (kept until the next
    // call; owned by the document).
    const TxCellPattern* GetSelectionPattern();
    // The style named by string 132 of the program's list, family 2.
    TxStyleSheet* GetStandardCellStyle() const override;
    TxStyleSheet* GetCellStyleLike(const TxStyleSheet& source) override;
    PlxItemPool* GetAttrPool() const override { return pool_; }
    const TxFormatConvTable* GetFormatConvTable() const override { return formatConv_.get(); }

    // ---- merging, overlap, editing rights
    bool ApplyMergeFlags(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                         uint16_t bits) override;
    bool RemoveMergeFlags(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab, uint16_t bits);
    bool ApplyMergeFlagsSelected(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t bits);
    bool RemoveMergeFlagsSelected(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t bits);
    // Over tables tab1..tab2 (empty slots skipped); mask TxAttribTest bits.
    bool HasAttrib(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2,
                   uint16_t mask) const;
    bool HasLines(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2) const;
    bool HasOverlapped(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2) const;
    bool IsBlockEditable(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const;
    // True when no table is selected.
    bool IsSelectedBlockEditable(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const;
    bool IsSelectionEditable() const;
    bool ExtendMerge(uint16_t col1, uint16_t row1, uint16_t& col2, uint16_t& row2, uint16_t tab, bool refresh);
    // Moves the area's start to the origins of the merges covering it.
    void ExtendOverlapped(uint16_t& col1, uint16_t& row1, uint16_t col2, uint16_t row2, uint16_t tab) const;
    bool IsOverlapped(uint16_t col, uint16_t row, uint16_t tab) const;
    bool IsHorOverlapped(uint16_t col, uint16_t row, uint16_t tab) const;
    bool IsVerOverlapped(uint16_t col, uint16_t row, uint16_t tab) const;
    // Every table (flags: TxContentFlags).
    void DeleteSelection(uint16_t flags);

    // ---- table operations
    // All formulas are dirty afterwards.
    void Sort(uint16_t tab, const TxSortParams& params, bool moveRowFlags);
    // The number of matching rows; 0 for a missing table.
    uint16_t Query(uint16_t tab, TxQueryParams& params, bool keepSubTotals, TxQueryError* error = nullptr);
    bool CreateQueryParam(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab,
                          TxQueryParams& params) const;
    bool HasColHeader(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab) const;
    bool HasRowHeader(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab) const;
    // The distinct entries of column col over the database range holding the
    // cell (without its header row); false when no range holds it.
    bool GetFilterEntries(uint16_t col, uint16_t row, uint16_t tab, TxStrCollection& entries) const;
    // On the selected tables. A progress display (optional) shows text 109
    // of the program's string list and counts the tables filled.
    void Fill(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t direction, uint16_t count,
              uint16_t command, uint16_t dateUnit, double step, double endValue, TxStreamProgress* progress = nullptr);
    // Find all and replace all run over every selected table and leave the
    // found cells multi-marked; the other commands search the selected
    // tables from (col, row, tab) on (backwards when the item says so) and
    // put the position on the cell found.
    bool SearchAndReplace(const SearchItem& item, uint16_t& col, uint16_t& row, uint16_t& tab, String& foundText,
                          TxDocument* undoDoc = nullptr);
    // Both tables must exist.
    void CopyScenario(uint16_t sourceTab, uint16_t targetTab);
    bool TestCopyScenario(uint16_t sourceTab, uint16_t targetTab) const;
    uint16_t GetEmptyLinesInBlock(uint16_t col1, uint16_t row1, uint16_t tab, uint16_t col2, uint16_t row2,
                                  uint16_t direction) const;
    void GetNextDataPos(uint16_t tab, uint16_t& col, uint16_t& row, int16_t colStep, int16_t rowStep) const;
    // Subtotals and the automatic outline of table tab
    // (TxDocumentSubTotal.cpp); a missing table answers false and changes
    // nothing. HasSubTotals: removing the subtotals of the params' area would
    // delete cells outside its columns.
    bool DoSubTotals(uint16_t tab, TxSubTotalParams& params);
    void RemoveSubTotals(uint16_t tab, TxSubTotalParams& params);
    bool HasSubTotals(uint16_t tab, const TxSubTotalParams& params) const;
    void DoAutoOutline(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab);

    // ---- TxCellDocument
    NumberFormatter* GetFormatter() const override { return formatter_; }
    bool IsComputing() const override { return !clip_ && !undo_; }
    // Scenario copies widen the program's scenario area.
    void ExtendPendingChange(uint16_t col, uint16_t row1, uint16_t row2, uint16_t tab) override;

    // ---- clip and undo documents: lending the pools
    // Clip document only: deletes every table and the pools it owns, borrows
    // source's pools and formatter and makes an empty table for every
    // selected table of source ("Tabelle" and index + 1).
    void ResetClip(const TxDocument& source);
    // As ResetClip, with only table tab (named "baeh").
    void ResetClipTab(const TxDocument& source, uint16_t tab);
    // Undo document only: deletes every table (and a pool it owns), borrows
    // the pool and makes tables tab1..tab2 without names.
    void InitUndo(PlxItemPool* sourcePool, uint16_t tab1, uint16_t tab2, bool withColData = true,
                  bool withRowData = true);
    // Undo document only: makes the missing tables tab1..tab2.
    void AddUndoTab(uint16_t tab1, uint16_t tab2, bool withColData = true, bool withRowData = true);
    // Clip document only (outputs untouched elsewhere).
    void GetClipSize(uint16_t& width, uint16_t& height) const;
    void GetClipStart(uint16_t& col, uint16_t& row) const;
    void SetClipArea(const TxAddress& start, const TxAddress& end) {
        clipStart_ = start;
        clipEnd_ = end;
    }
    bool IsCutMode() const { return clip_ && cut_; }
    void SetCutMode(bool cut) { cut_ = cut; }

    // ---- reference update: database ranges, named ranges, every table's
    // formulas (the undo document receives the old ones), the chart ranges,
    // the embedding area.
    // mode: TxUpdateMode.
    void UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                         uint16_t tab2, int16_t dx, int16_t dy, int16_t dz, TxDocument* undoDoc = nullptr);

    // ---- rows, columns and areas over tables tab1..tab2, copies to and from
    // other documents, the clip document and the rest of the marks
    // (TxDocumentArea.cpp)
    bool InsertRow(uint16_t col1, uint16_t tab1, uint16_t col2, uint16_t tab2, uint16_t row, uint16_t count);
    void DeleteRow(uint16_t col1, uint16_t tab1, uint16_t col2, uint16_t tab2, uint16_t row, uint16_t count,
                   TxDocument* undoDoc = nullptr, bool* outlineChanged = nullptr);
    bool InsertCol(uint16_t row1, uint16_t tab1, uint16_t row2, uint16_t tab2, uint16_t col, uint16_t count);
    void DeleteCol(uint16_t row1, uint16_t tab1, uint16_t row2, uint16_t tab2, uint16_t col, uint16_t count,
                   TxDocument* undoDoc = nullptr, bool* outlineChanged = nullptr);
    // On the selected tables (every table of an undo document).
    void DeleteArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t flags);
    void DeleteAreaTab(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab, uint16_t flags);
    void CopyToDocument(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2,
                        uint16_t flags, bool flag, TxDocument& dest) const;
    void UndoToDocument(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2,
                        uint16_t flags, bool flag, TxDocument& dest) const;
    // clip null: the program's clip document.
    void CopyToClip(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool cut, TxDocument* clip = nullptr);
    void CopyTabToClip(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab);
    // Pastes into the simple mark area of the selected tables.
    void CopyFromClip(uint16_t flags, TxDocument* undoDoc = nullptr, TxDocument* clip = nullptr, bool clearCut = true);
    bool IsColumnMarked(uint16_t col, uint16_t tab) const;
    bool IsRowMarked(uint16_t row, uint16_t tab) const;
    void CopyMarksTo(TxDocument& dest);
    void CopyMarksToSelectedTables(uint16_t tab);
    // Owned by the caller; null for a missing table.
    TxMarkRunIterator* CreateMarkIterator(uint16_t col, uint16_t tab) const;
    uint16_t GetMarkedColumnRanges(std::vector<TxMarkRange>& ranges);
    uint16_t GetMarkedRowRanges(std::vector<TxMarkRange>& ranges);
    // The embedding area in 1/100 mm, and the area from such a rectangle.
    Rectangle GetEmbeddedRect() const;
    void SetEmbedded(const Rectangle& rect);

    // ---- marks
    void SetMarkArea(uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2);
    void GetMarkArea(uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2,
                     uint16_t& tab2) const;
    void GetMultiMarkArea(uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2,
                          uint16_t& tab2) const;
    bool IsMarked() const { return marked_; }
    bool IsMultiMarked() const { return multiMarked_; }
    void SetMarkFixed(bool fixed) { markFixed_ = fixed; }
    bool IsMarkFixed() const { return markFixed_; }
    void ResetMark();
    // A pending simple mark becomes marks in the tables' mark runs.
    void MarkToMulti();
    // A rectangular multi-mark becomes the simple mark again.
    void MarkToSimple();
    // Marks (unmarks) the area on the selected tables.
    void MarkMultiArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, bool mark);
    bool IsCellMarked(uint16_t col, uint16_t row, uint16_t tab, bool ignoreSimple = false) const;

    // ---- embedding area
    bool IsEmbedded() const { return embedded_; }
    void GetEmbedded(TxAddress& start, TxAddress& end) const {
        start = embedStart_;
        end = embedEnd_;
    }
    void SetEmbeddedArea(const TxAddress& start, const TxAddress& end) {
        embedded_ = true;
        embedStart_ = start;
        embedEnd_ = end;
    }
    void ResetEmbedded() {
        embedded_ = false;
        embedStart_ = embedEnd_ = TxAddress();
    }

    // ---- native streams (TxDocumentStream.cpp)
    // The content stream "TabrixDocument": the 32-bit id 42, the named
    // ranges, the number formatter, the table-name counter, the page style,
    // protection flag and password, the database ranges, the pivot tables and
    // chart ranges (each written as count 0 until their records are stored),
    // the 256 table slots (present byte, name, TxTable record) and the
    // drawing layer. progress: the display to advance, or null.
    // Save answers false when the stream reports an error. Load replaces the
    // tables and afterwards compiles and dirties every formula; a wrong id or
    // a damaged record answers false with the stream's error set and leaves
    // the document without tables.
    bool Save(ObStream& stream, TxStreamProgress* progress = nullptr);
    bool Load(ObStream& stream, TxStreamProgress* progress = nullptr);
    // The pool stream "PlxStyleSheets": the item pool's record, then the
    // style sheets. Load deletes the tables first (the pool's items go),
    // and links the patterns to their styles.
    bool SavePool(ObStream& stream);
    bool LoadPool(ObStream& stream);
    // After loading: the chart list ties its ranges to the embedded objects
    // of the drawing pages and drops the ranges no object names.
    void UpdateChartsAfterLoad();
    // Every cell pattern of the pool (and its default) links the style its
    // kept name names.
    void UpdateStyleLinks();

private:
    class StyleUserRelay;
    struct Pools;

    // The table when it takes part in operations on the selected tables
    // (selected, or any table of an undo document); else null.
    TxTable* GetActiveTable(uint16_t tab) const;
    // Slots from..to: the entry at from moves to to, the slots between shift
    // by one (the drawing pages follow).
    void RotateSlots(uint16_t from, uint16_t to);
    void CountTables();
    // Named ranges and database ranges follow an inserted, deleted (tableCount
    // before the deletion) or moved table.
    void UpdateNamesInsertTab(uint16_t tab);
    void UpdateNamesDeleteTab(uint16_t tab, uint16_t tableCount);
    void UpdateNamesMoveTab(uint16_t from, uint16_t to);
    // A table for the slot, its page in the drawing layer made.
    TxTable* NewTable(uint16_t tab, const String& name, bool withColData, bool withRowData);
    // Lets go of the pools (they go with their last holder) and clears the
    // pointers.
    void DropPools();
    // Borrows source's pools and formatter.
    void BorrowPools(const TxDocument& source);
    void RefreshContext();
    bool CopyTableFrom(const TxDocument& source, uint16_t oldPos, uint16_t newPos, bool updateRefs);
    // One tile of a paste: the sub-area of the selected tables takes the
    // clip block at the offsets (TxDocumentArea.cpp).
    void CopyBlockFromClip(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, int16_t colOffset,
                           int16_t rowOffset, uint16_t flags, TxDocument* undoDoc, const TxDocument& clip);

    uint16_t mode_;
    PlxItemPool* pool_ = nullptr;
    TxStyleSheetPool* stylePool_ = nullptr;
    // The style user of the style pool: follows the pools to the clip document.
    StyleUserRelay* styleRelay_ = nullptr;
    TxDocShellInterface* shell_;
    std::unique_ptr<TxDrawLayer> drawLayer_;
    String pageStyle_;
    bool protected_ = false;
    String password_;
    // The item pool, the style pool with its user and the number formatter of
    // a normal document, held together by the document and by the clip
    // document that borrows them, and freed with the last of the two; null
    // for a document that made none (an undo document borrows the item pool
    // alone, as a plain pointer). pool_, stylePool_, styleRelay_ and
    // formatter_ point into it.
    std::shared_ptr<Pools> pools_;
    NumberFormatter* formatter_ = nullptr;
    std::unique_ptr<TxFormatConvTable> formatConv_;
    uint16_t tableNameCounter_ = 1;
    std::unique_ptr<TxTable> tables_[TX_MAXTAB + 1];
    // Index of the last table + 1, counted again whenever a slot changes.
    uint16_t tableCount_ = 0;
    std::unique_ptr<TxNamedRangeList> rangeNames_;
    std::unique_ptr<TxDatabaseRangeList> dbList_;
    std::unique_ptr<TxCollection> pivotList_;
    std::unique_ptr<TxCollection> chartList_;
    TxFormulaContext context_;
    uint32_t formatterKey_;
    bool autoCalc_ = true;
    bool clip_ = false;
    TxAddress clipStart_, clipEnd_;
    bool cut_ = false;
    bool undo_ = false;
    bool marked_ = false;
    TxAddress markStart_, markEnd_;
    bool multiMarked_ = false;
    TxAddress multiStart_, multiEnd_;
    bool embedded_ = false;
    TxAddress embedStart_, embedEnd_;
    std::unique_ptr<TxCellPattern> selectionPattern_;
    bool pageSizeSet_ = false;
    Size pageSize_;
    uint16_t pageStartCol_ = 0, pageStartRow_ = 0;
    uint16_t repeatCol1_ = TXREPEAT_NONE, repeatCol2_ = 0;
    uint16_t repeatRow1_ = TXREPEAT_NONE, repeatRow2_ = 0;
    bool markFixed_ = false;
};
