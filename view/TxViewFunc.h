// The editing operations of a document view: whole columns and rows (page
// breaks, widths, heights, hiding) and the marked area (entering data and
// notes, inserting and deleting cells, rows and columns, deleting contents).
// Each one checks what it needs, records an undo action in its document
// shell's undo manager when asked to, changes the document, repaints through
// the shell and marks the document modified.
//
// A view function object works on one view state (document, current table,
// cursor) and the document shell that owns the document. It registers itself
// with that shell, so that undo actions find a view of their own document
// (GetViewFor) and never act on whatever view happens to be active.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/TxMarkRuns.h"
#include "rtools/String.h"

class BoxInfoItem;
class ObDataObject;
struct Point;
struct TxPasteSpecial;
class BoxItem;
class EditTextObject;
class Font;
class PlxItemSet;
class PlxPoolItem;
class PlxUndoAction;
class PlxUndoManager;
class SearchItem;
class TxCellPattern;
class TxDatabaseRange;
class TxDatabaseRangeList;
class TxArea;
class TxAutoFormatData;
class TxDocShellInterface;
class TxDocument;
class TxNote;
class TxOutlineTable;
class TxPivot;
class TxPivotParams;
class TxConsolidateParams;
class TxQueryParams;
class TxSolveParams;
class TxSortParams;
class TxStyleSheet;
class TxSubTotalParams;
class TxTable;
class TxViewState;

// Messages of the view functions (entries of the string list 25015).
constexpr uint16_t TXMSG_LINES_SEVERAL_AREAS = 51;
constexpr uint16_t TXMSG_INSERT_SPLITS_MERGE = 52;
constexpr uint16_t TXMSG_DELETE_SPLITS_MERGE = 53;
constexpr uint16_t TXMSG_MERGE_OVER_MERGED = 54;
constexpr uint16_t TXMSG_SEVERAL_AREAS = 108;
constexpr uint16_t TXMSG_NOT_EDITABLE = 156;
constexpr uint16_t TXMSG_NOTHING_FOUND = 55;
constexpr uint16_t TXMSG_SOLVE_FOUND = 56;
constexpr uint16_t TXMSG_SOLVE_NOT_FOUND = 59;
constexpr uint16_t TXMSG_SOLVE_TITLE = 63;
constexpr uint16_t TXMSG_DBRANGE_UNNAMED = 39;
constexpr uint16_t TXMSG_NO_HEADER_TITLE = 40;
constexpr uint16_t TXMSG_NO_HEADER_QUERY = 44;
constexpr uint16_t TXMSG_SORT_MERGED = 157;
constexpr uint16_t TXMSG_FILTER_PATTERN = 158;
constexpr uint16_t TXMSG_SUBTOTALS_DELETE_QUERY = 41;
constexpr uint16_t TXMSG_SUBTOTALS_FAILED = 42;
constexpr uint16_t TXMSG_OUTLINE_NOT_MADE = 46;
constexpr uint16_t TXMSG_OUTLINE_NOT_REMOVED = 47;
constexpr uint16_t TXMSG_PIVOT_EMPTY = 142;
constexpr uint16_t TXMSG_NO_PIVOT = 82;
constexpr uint16_t TXMSG_PIVOT_DATA_STAYS = 83;
constexpr uint16_t TXMSG_PIVOT_OVER_SOURCE = 84;
constexpr uint16_t TXMSG_PIVOT_TOO_LARGE = 85;
constexpr uint16_t TXMSG_CONSOLIDATE_TOO_LARGE = 87;
// The first entry of a filter button's list; the most entries it lists.
constexpr const char* TX_FILTER_ALL_TEXT = "(alle)";
constexpr uint16_t TX_FILTER_MAXENTRIES = 16384;

// Modes of InsertCells and DeleteCells.
enum TxInsDelMode : uint16_t {
    INSDEL_CELLS_DOWN = 0,  // insert: shift down; delete: shift the cells below up
    INSDEL_CELLS_RIGHT = 1,
    INSDEL_ROWS = 2,
    INSDEL_COLS = 3,
};

// Modes of SetWidthOrHeight.
enum TxSizeMode : uint16_t {
    SIZE_DIRECT = 0,   // the size; 0 hides
    SIZE_OPTIMAL = 1,  // the optimal size plus the size as extra space
    SIZE_SHOW = 2,     // shown; the size only when it is not 0
};

// Fill directions and the fill command that continues a series by itself.
enum TxFillDirection : uint16_t {
    FILL_DOWN = 0,
    FILL_RIGHT = 1,
    FILL_UP = 2,
    FILL_LEFT = 3,
};
constexpr uint16_t TX_FILLCMD_COPY = 0;
constexpr uint16_t TX_FILLCMD_AUTO = 4;
constexpr double TX_FILL_NO_LIMIT = 1e307;

// The flag of a manual page break in the column and row flags.
constexpr uint8_t TX_FLAG_MANUALBREAK = 0x08;
constexpr uint8_t TX_FLAG_MANUALHEIGHT = 0x20;

class TxViewFunc {
public:
    TxViewFunc(TxViewState& rState, TxDocShellInterface& rShell);
    ~TxViewFunc();
    TxViewFunc(const TxViewFunc&) = delete;
    TxViewFunc& operator=(const TxViewFunc&) = delete;

    TxViewState& GetViewState() const { return rState_; }
    TxDocShellInterface& GetDocShell() const { return rShell_; }
    TxDocument& GetDocument() const;
    uint16_t GetTable() const;

    // The view that became active last makes it the one undo actions of its
    // shell find first.
    void Activate();
    // The last activated view of the shell, or null when it has none.
    static TxViewFunc* GetViewFor(const TxDocShellInterface* pShell);

    // The shell's undo manager (null for a shell without one).
    static PlxUndoManager* GetUndoManager(TxDocShellInterface& rShell);
    // Hands the action to the shell's undo manager.
    static void RecordUndo(TxDocShellInterface& rShell, PlxUndoAction* pAction);
    // A change no undo action covers: the actions recorded before it would
    // act on cells that are no longer what they saved.
    static void ForgetUndo(TxDocShellInterface& rShell);
    static void BroadcastDocChanged(TxDocShellInterface& rShell);

    // Ends the marking, puts the cursor on (col1, row1) and marks the area
    // simply; the table view follows to tab1 when its table lies outside.
    void SetMarkArea(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2);
    void ShowTableOf(uint16_t t1, uint16_t t2);
    // Ends the view's marking (its marks go) and begins a new one, so that
    // the marks set next are the view's: the next click or cursor key ends
    // them as it ends the user's own.
    void RestartMarking();
    // The cursor to the cell, the view following it.
    void ShowCell(uint16_t nCol, uint16_t nRow);

    // ---- columns and rows
    void InsertPageBreak(bool bColumns, bool bRecordUndo);
    void RemovePageBreak(bool bColumns, bool bRecordUndo);
    void SetMarkedWidthOrHeight(bool bColumns, uint16_t nMode, uint16_t nSize, bool bRecordUndo, bool bPaint);
    void SetWidthOrHeight(bool bColumns, const std::vector<TxMarkRange>& rRanges, uint16_t nMode, uint16_t nSize,
                          bool bRecordUndo, bool bPaint);
    // In twips, measured on an off-screen device at the view's zoom.
    uint16_t GetOptimalColWidth(uint16_t nCol) const;
    // After attribute, style, paste and delete commands: the marked rows (the
    // cursor row) get the height their cells need; true if one changed.
    bool AdjustMarkedRowHeights(bool bPaint);
    // True if the row's shown height changed.
    bool AdjustRowHeight(uint16_t nRow, bool bPaint);
    // Repaints after outline groups of columns or rows were shown or hidden.
    void PaintOutlineChange(bool bColumns, uint16_t nFirst, uint16_t nLast);

    // ---- the marked area
    bool IsMarkEditable() const;
    // A simple or a multi mark is set.
    bool HasMarkedArea() const;
    // The cursor cell spans more than one column or row.
    bool IsCursorMerged() const;
    // The entries answer false when they refused (the cell is not editable).
    bool EnterData(uint16_t nCol, uint16_t nRow, uint16_t nTab, const String& rText);
    bool EnterDataAtCursor(const String& rText);
    bool EnterEditCell(uint16_t nCol, uint16_t nRow, uint16_t nTab, const EditTextObject& rText);
    // The text as one array formula over the single marked area (the cursor
    // cell without a mark).
    bool EnterMatrixFormula(const String& rText);
    void SetNote(uint16_t nCol, uint16_t nRow, uint16_t nTab, const TxNote& rNote);

    // ---- attributes and styles of the mark, else of the cursor cell
    // Owned by the document (the merged pattern of a mark) or the pool.
    const TxCellPattern* GetSelectionPattern();
    void GetSelectionFrame(BoxItem& rOuter, BoxInfoItem& rInner);
    TxStyleSheet* GetSelectionStyle();
    // Applies what differs between the two sets (which-ids 100..122).
    void ApplyAttributes(const PlxItemSet& rNew, const PlxItemSet& rOld, bool bRecordUndo);
    void ApplyAttr(const PlxPoolItem& rItem);
    // A special character: the font (its family, name, style name, pitch
    // and character set) goes onto the mark with undo, then the character
    // (code page 1252) starts the cell input as if typed.
    void InsertSymbol(const Font& rFont, char c);
    void ApplySelectionPattern(const TxCellPattern& rPattern, bool bRecordUndo);
    void ApplyPatternLines(const TxCellPattern& rPattern, const BoxItem* pOuter, const BoxInfoItem* pInner,
                           bool bRecordUndo);
    void ApplyStyle(TxStyleSheet* pStyle);
    void StyleSheetRemoved(const TxStyleSheet* pStyle);
    void StyleSheetChanged(const TxStyleSheet* pStyle);

    // ---- merging and fills
    void MergeCells(bool bRecordUndo);
    void RemoveMerge(bool bRecordUndo);
    void FillSimple(uint16_t nDirection, bool bRecordUndo);
    void FillSeries(uint16_t nDirection, uint16_t nCommand, uint16_t nDateUnit, double fStep, double fMax,
                    bool bRecordUndo);
    // The fill handle dragged: the source c1..r2 continued by nCount rows
    // (direction 0) or columns (1) as the source suggests.
    void FillAuto(uint16_t nDirection, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t nCount,
                  bool bRecordUndo);

    // ---- search and replace, goal seek (TxViewFuncSearch.cpp)
    // The item's command from the cursor over the selected tables (every
    // table with bAllTables); a replace records the cells it changed. False
    // when nothing was found (a message says so), the pattern is no regular
    // expression or the table is protected.
    bool SearchAndReplace(const SearchItem& rItem, bool bAllTables, bool bRecordUndo);
    // Goal seek; the value reached goes into the variable cell when the
    // user says so (undoable). True when it went in.
    bool Solve(const TxSolveParams& rParams);
    bool EnterValue(uint16_t nCol, uint16_t nRow, uint16_t nTab, double fValue, bool bRecordUndo);
    // ---- autoformat (TxViewFuncAutoFormat.cpp)
    // The marked area's formats as a new autoformat (the caller owns it),
    // or null unless one area of at least 4 x 4 cells is marked.
    TxAutoFormatData* CreateAutoFormatData() const;
    // Entry nIndex of the program's autoformats over the marked area of the
    // selected tables; false when refused (a message says why).
    bool AutoFormat(uint16_t nIndex, bool bRecordUndo);

    void InsertCells(uint16_t nMode, bool bRecordUndo);
    void DeleteCells(uint16_t nMode, bool bRecordUndo);
    void DeleteContents(uint16_t nFlags, bool bRecordUndo);

    // ---- the clipboard and dragging (TxViewFuncClip.cpp)
    // The single marked area (else the cursor cell) into pClip; with null
    // into the program's clip document, which is then offered on the
    // system clipboard. A cut deletes the cells at once.
    void CutToClipboard(TxDocument* pClip, bool bRecordUndo);
    void CopyToClipboard(TxDocument* pClip, bool bCut);
    // The program's own clip document while it is on the clipboard, else
    // the first usable format of the clipboard: own, text, rich text,
    // vector picture, bitmap.
    void PasteFromClipboard();
    // Format 0: the own clip document while it is on the clipboard.
    void PasteFormat(uint32_t nFormat);
    // A drop from outside at the cell; pPoint: in the active pane's pixels.
    bool PasteDropData(ObDataObject& rData, uint16_t nCol, uint16_t nRow, const Point* pPoint);
    // The data in one format at the cell; true when something was pasted.
    bool PasteData(uint32_t nFormat, ObDataObject& rData, uint16_t nCol, uint16_t nRow, const Point* pPoint);
    // Lines (CR, CR LF) of TAB-separated cell texts (code page 1252), each
    // entered as typed; cells beyond the table are left out and said so.
    bool PasteText(const std::string& rText, uint16_t nCol, uint16_t nRow);
    // pClip null: the program's clip document.
    void PasteFromDocument(uint16_t nFlags, TxDocument* pClip);
    // With the choices of the paste-special dialog.
    void PasteSpecial(const TxPasteSpecial& rChoice, TxDocument* pClip);
    // Moves or copies the single marked area (its first table) so that it
    // starts at the cell; false when refused.
    bool MoveBlockTo(uint16_t nCol, uint16_t nRow, uint16_t nTab, bool bMove, bool bRecordUndo, bool bPaint);
    // A drop on the grid: cells dragged from a view of this program (moved
    // or copied within the document, copied from another), else the data
    // of another program at the cell.
    bool CanDrop(ObDataObject& rData) const;
    bool DropData(ObDataObject& rData, uint16_t nCol, uint16_t nRow, bool bMove, const Point& rPos);
    // A table tab dropped before the tab of table nBefore (the table count:
    // after the last); false when nothing changed.
    bool DropTable(uint16_t nTab, uint16_t nBefore, bool bCopy);

    // ---- database ranges (view/TxViewFuncDB.cpp)
    // The range the mark or the cursor means: the range at the cursor when
    // nothing else is marked or the mark is its area, else the unnamed range
    // moved to the mark (or to the data area around the cursor). bMark
    // marks its area.
    TxDatabaseRange* GetDatabaseRange(bool bMark);
    // On the range of exactly the parameters' area (nothing without one).
    // False when it was refused (protected target, merged cells of
    // different sizes); a message said why.
    bool Sort(const TxSortParams& rParams, bool bRecordUndo, bool bPaint);
    bool Query(const TxQueryParams& rParams, bool bRecordUndo);
    // The filter buttons of the range's header row on or off.
    void ToggleAutoFilter();
    void RemoveAutoFilterButtons(uint16_t nTab, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    // The list a filter button drops: "(alle)", then the distinct entries
    // of the column of the database range at the cell, in order.
    std::vector<String> GetFilterListEntries(uint16_t nCol, uint16_t nRow) const;
    // The choice nPos of that list: the column must equal the text (an AND
    // condition of its own), or, for "(alle)" (0), its condition goes.
    // False when nothing was filtered.
    bool FilterByEntry(uint16_t nCol, uint16_t nRow, uint16_t nPos, const String& rText);
    // Subtotals of the range of exactly the parameters' area: the old ones
    // removed (replace), the rows sorted by the groups (sort), the new ones
    // made unless only removing. False when refused or nothing was made.
    bool DoSubTotals(const TxSubTotalParams& rParams, bool bRecordUndo);
    // The list the range dialog made replaces the document's, undoable;
    // the ranges of the removed areas lose their filter buttons.
    void SetDatabaseRanges(const TxDatabaseRangeList& rList, const std::vector<TxArea>& rRemoved);

    // ---- pivot tables and consolidation (view/TxViewFuncPivot.cpp); no
    // undo step (the outputs are rebuilt from their sources).
    // A pivot over the source area (null: the database range at the mark or
    // cursor) at the parameters' output (table TX_PIVOT_NEWTABLE: a new
    // table behind the source's); it replaces the pivot already there, and
    // an empty layout deletes that one. False when refused.
    bool MakePivot(const TxPivotParams& rParams, const TxArea* pSource = nullptr);
    TxPivot* GetPivotAtCursor() const;
    // The pivot at the cursor rebuilt from its source; deleted with its
    // output.
    bool RecalcPivot();
    bool DeletePivot();
    bool DeletePivotOutput(TxPivot& rPivot);
    // The pivot replaced by pNew (same place or not), or left as it was
    // when pNew cannot be written; rOld is deleted on success.
    bool ReplacePivotOutput(TxPivot& rOld, std::unique_ptr<TxPivot> pNew);
    bool SetPivotFilter(TxPivot& rPivot, const TxQueryParams& rFilter);
    // A row or column field (nField its column, TX_PIVOT_DATAFIELD the data
    // field) moved to position nPos of the column or row list, or removed;
    // a pivot left without a row or column field is deleted.
    bool MovePivotField(TxPivot& rPivot, uint16_t nField, bool bFromCols, bool bRemove, bool bToCols, uint16_t nPos);
    // The consolidation written at its destination, whose table is shown.
    void Consolidate(const TxConsolidateParams& rParams);

    // ---- outlines (view/TxViewFuncOutline.cpp); bColumns chooses the
    // column or the row groups.
    // A group over the marked columns (rows); false for several areas or
    // when it cannot be made (removed), which a message says.
    bool MakeOutline(bool bColumns, bool bRecordUndo);
    bool RemoveOutline(bool bColumns, bool bRecordUndo);
    // Everything shown and the outline gone; a beep without one.
    void RemoveAllOutlines(bool bRecordUndo);
    // Groups built from the formulas of the mark (the table without one).
    void AutoOutline(bool bRecordUndo);
    // The groups shown down to the level, those of the level collapsed.
    void SelectOutlineLevel(bool bColumns, uint16_t nLevel, bool bRecordUndo, bool bPaint);
    void ShowOutlineEntry(bool bColumns, uint16_t nLevel, uint16_t nEntry, bool bRecordUndo, bool bPaint);
    void HideOutlineEntry(bool bColumns, uint16_t nLevel, uint16_t nEntry, bool bRecordUndo, bool bPaint);
    // The groups inside the mark; false (and a beep) without an outline or
    // with several areas.
    bool ShowMarkedOutlines(bool bRecordUndo);
    bool HideMarkedOutlines(bool bRecordUndo);

    // ---- whole tables, scenarios and protection (view/TxViewFuncTable.cpp).
    // No undo action covers the tables' changes: the older actions are
    // forgotten. False when the document refused (an invalid or used name,
    // 256 tables, the only table).
    bool InsertTable(const String& rName);  // at the current table
    bool AppendTable(const String& rName);
    bool DeleteTable();
    bool RenameTable(const String& rName);
    // Within the document, before table nPos (-1: behind the last).
    bool MoveTable(int32_t nPos, bool bCopy);
    // Into the document of another shell, before its table nPos (-1: behind
    // the last); a move deletes the table here. pPlaceholder: the table a
    // new document was made with, which goes once the table is in.
    bool TransferTableTo(TxDocShellInterface& rTarget, int32_t nPos, bool bCopy, const TxTable* pPlaceholder);
    // The last table of the name; a beep when none has it.
    void ShowTable(const String& rName);
    // A beep when it is the only visible table.
    void HideTable();
    // A scenario of the marked cells behind the current table (and the
    // scenarios it has already).
    void MakeScenario(const String& rName, const String& rComment);
    void MarkScenarioCells();
    // The scenarios of the current table, in order.
    std::vector<String> GetScenarioNames() const;
    // Copies the scenario's cells into the current table; false when it has
    // no such scenario or its cells are protected (a message said so).
    bool UseScenario(const String& rName);
    // nTab -1: the document. The password is kept only as a salted hash.
    void Protect(int32_t nTab, const String& rPassword);
    bool HasProtectionPassword(int32_t nTab) const;
    // False (with the message of a wrong password) unless the password
    // matches or the protection has none.
    bool Unprotect(int32_t nTab, const String& rPassword);

    // A message box with an entry of the string list.
    static void ShowMessage(uint16_t nId);

private:
    // The single marked area or the cursor cell; false for several areas.
    bool GetSingleArea(uint16_t& c1, uint16_t& r1, uint16_t& t1, uint16_t& c2, uint16_t& r2, uint16_t& t2) const;
    // The checks before cells are inserted or deleted: one area, the cells
    // that move editable, no merge split (else nSplitMessage). bFit: no merge
    // reaches into the area at all.
    bool CheckInsDelArea(uint16_t nMode, uint16_t nSplitMessage, uint16_t& c1, uint16_t& r1, uint16_t& t1, uint16_t& c2,
                         uint16_t& r2, uint16_t& t2, bool& bFit);
    void HideCursors();
    void ShowCursors();
    void Invalidate(uint16_t nSlot);
    // The off-screen measure at the view's scale and zoom.
    bool SetOptimalHeight(uint16_t nFirst, uint16_t nLast, uint16_t nExtra, bool bForce);
    void FillArea(uint16_t nDirection, uint16_t nCommand, uint16_t nDateUnit, double fStep, double fMax,
                  bool bRecordUndo, bool bSeries);
    bool ChangeOutline(bool bColumns, bool bMake, bool bRecordUndo);
    void SetOutlineEntry(bool bColumns, uint16_t nLevel, uint16_t nEntry, bool bShow, bool bRecordUndo, bool bPaint);
    bool SetMarkedOutlines(bool bShow, bool bRecordUndo);
    void ShowAllOutlines(TxOutlineTable& rOutline);
    // After a change of the tables: undo forgotten, the view on table nShow,
    // everything repainted, the document modified.
    void TablesChanged(uint16_t nShow, bool bBroadcast);
    bool WritePivot(TxPivot& rPivot);
    void ShowPositions(bool bColumns, uint16_t nFirst, uint16_t nLast, bool bShow);
    std::unique_ptr<TxDocument> OutlineUndoDocument() const;
    void RecordOutlineUndo(uint16_t nKind, bool bColumns, uint16_t nLevel, uint16_t nEntry,
                           std::unique_ptr<TxDocument> pUndoDoc, std::unique_ptr<TxOutlineTable> pSaved);

    TxViewState& rState_;
    TxDocShellInterface& rShell_;
};
