// The data browser of a query document (view id 120): the result rows in a
// grid, read through the document's result cursor.
//
// KovBrowseWindow is the grid. Column id 0 is the handle column, which marks
// the current row; data column n shows result column n with the title,
// width, number format (246), colour (237), weight (238) and alignment
// (261, 262) of its column format set. The box knows a number of rows that
// grows as the user scrolls: before it paints it announces the first row
// and the count it shows (FetchRows), the cursor moves there, and the box
// grows by at least half its size when more rows exist behind it, or
// shrinks to the rows that exist when the result ends inside the window.
// So a large result is read only as far as the user scrolls (the cursor
// reads its rows in blocks and keeps at most the connection's cap).
//
// The browser is read-only: a click on a data cell makes it the edited
// field (the field editing sub-shell is active, its command opens the
// column attribute dialog), but typing changes nothing in the data source.
//
// KovQueryBrowseViewSh is its view: the grid, the record bar (first,
// previous, the row number, next, last), the send buttons and the view tab
// bar. Its slots (Execute, GetState):
//   5745, 5732, 5731, 5746  first, previous, next, last row
//   12113  go to the row of item 12113 (PlxInt32Item, from 0)
//   12118  item 260 of the arguments as the width of the column the user
//          resized last (nothing when that column has no format set)
//   12201, 12207  send with the browser's selected rows (when the caller
//          asked for them) and columns; no commit, no check
//   12137  always disabled
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "dbfront/KovQuerySqlDesignViewSh.h"
#include "obgui/ScrollBar.h"

class KovQueryDocSh;
class KovQueryBrowseViewSh;
class KovBrowseSubShell;
class MDXVARIABLE;
class NumberFormatter;
class PlxItemSet;
class VrnRow;

// The active sub-shell of the browser.
enum KovBrowseShellKind : uint8_t { KOV_BROWSE_COLUMNS = 0, KOV_BROWSE_ROWS = 1, KOV_BROWSE_FIELD = 2 };

class KovBrowseWindow : public Window {
public:
    KovBrowseWindow(Window* pParent, KovQueryBrowseViewSh& rViewSh, KovQueryDocSh& rDoc);
    ~KovBrowseWindow() override;

    // Forgets the rows, the edit state and the cursor position, sets up the
    // columns again and sizes the box to the window.
    void Reset();

    void GoToFirst();
    void GoToPrevious();
    void GoToNext();
    void GoToLast();
    void GoToRow(int32_t nRow);

    // ---- the box
    int32_t GetRowCount() const { return nRows_; }
    int32_t GetCurRow() const { return nCurRow_; }
    int32_t GetTopRow() const { return nTopRow_; }
    int32_t GetRowHeight() const { return nRowHeight_; }
    // Rows of the window (whole or cut at the bottom).
    int32_t GetVisibleRows() const;
    // Scrolls so that nRow is the first row shown (clamped).
    void ScrollToRow(int32_t nRow);
    // The selected rows: the first, then the next after nRow; -1 at the end.
    int32_t FirstSelectedRow() const;
    int32_t NextSelectedRow(int32_t nRow) const;
    void SelectRow(int32_t nRow, bool bAdd);
    void SelectColumn(uint16_t nColumnId, bool bAdd);
    uint16_t GetSelectedColumnCount() const { return uint16_t(aSelColumns_.size()); }
    bool IsColumnSelected(uint16_t nColumnId) const { return aSelColumns_.count(nColumnId) != 0; }
    // The columns with the handle column: the column count is 1 + the
    // result columns; the id at position p is p.
    uint16_t GetColumnCount() const { return uint16_t(aColumns_.size()); }
    uint16_t GetColumnId(uint16_t nPos) const { return nPos; }
    const String& GetColumnTitle(uint16_t nColumnId) const { return aColumns_[nColumnId].aTitle; }
    int32_t GetColumnWidth(uint16_t nColumnId) const { return aColumns_[nColumnId].nWidth; }
    // The user's resize of a column: remembered, and slot 12118 with the new
    // width goes to the view.
    void ResizeColumn(uint16_t nColumnId, int32_t nWidth);
    uint16_t GetLastResizedColumn() const { return nResizedColumn_; }

    // ---- editing a field
    uint16_t GetEditColumn() const { return nEditColumn_; }
    int32_t GetEditRow() const { return nEditRow_; }
    void StartEdit(uint16_t nColumn, int32_t nRow);
    void EndEdit();
    KovBrowseShellKind GetActiveShellKind() const { return eShell_; }
    KovBrowseSubShell& GetSubShell(KovBrowseShellKind eKind) const { return *aShells_[eKind]; }
    // The column attribute dialog for the column of the edited field.
    void OpenColumnDialog();

    // The text of a cell as it is shown (the cursor moves to its row).
    String GetCellText(int32_t nRow, uint16_t nColumn);
    // The text of a value under a column's format set.
    static String FormatValue(MDXVARIABLE& rValue, const PlxItemSet* pSet, NumberFormatter& rFormatter);

    void Paint(const Rectangle& rRect) override;
    void Resize() override;
    void KeyInput(const KeyEvent& rEvt) override;
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseMove(const MouseEvent& rEvt) override;
    void MouseButtonUp(const MouseEvent& rEvt) override;
    void Command(const CommandEvent& rEvt) override;

private:
    struct Column {
        String aTitle;
        int32_t nWidth = 0;
    };
    void SetUpColumns();
    // The box announces the rows it shows: the cursor goes there and the box
    // grows or shrinks.
    void FetchRows(int32_t nFirst, int32_t nCount);
    // The cursor onto a row before it is painted; false when it has none.
    bool SeekRow(int32_t nRow);
    // The text of a cell of the row the cursor stands on.
    String CurrentCellText(uint16_t nColumn);
    void SetCurRow(int32_t nRow);
    void SetRowCount(int32_t nRows);
    void UpdateScrollBar();
    void AfterSelection();
    void SetActiveShell(KovBrowseShellKind eKind);
    int32_t HeaderHeight() const { return nRowHeight_; }
    // Column id and row at a point; row -1 on the header, column -1 right of
    // the columns.
    void HitTest(const Point& rPos, int32_t& rColumn, int32_t& rRow) const;
    // The column whose right edge is near x (for a resize), or -1.
    int32_t ResizeEdgeAt(int32_t nX) const;
    int32_t ColumnLeft(uint16_t nColumnId) const;

    KovQueryBrowseViewSh& rViewSh_;
    KovQueryDocSh& rDoc_;
    std::unique_ptr<KovBrowseSubShell> aShells_[3];
    KovBrowseShellKind eShell_ = KOV_BROWSE_ROWS;
    std::unique_ptr<NumberFormatter> pFormatter_;
    ScrollBar aScroll_;
    std::vector<Column> aColumns_;
    std::set<int32_t> aSelRows_;
    std::set<uint16_t> aSelColumns_;
    int32_t nRows_ = 0;
    int32_t nTopRow_ = 0;
    int32_t nCurRow_ = 0;
    int32_t nCursorPos_ = -1;  // the row the cursor stands on
    int32_t nRowHeight_ = 16;
    uint16_t nEditColumn_ = 0;
    int32_t nEditRow_ = 0;
    uint16_t nResizedColumn_ = 0;
    int32_t nDragColumn_ = -1;  // the column being resized
    bool bFetching_ = false;
};

class KovQueryBrowseViewSh : public KovQueryViewSh {
public:
    KovQueryBrowseViewSh(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc);
    ~KovQueryBrowseViewSh() override;

    KovBrowseWindow& GetBrowseWindow() { return aBrowse_; }
    Edit& GetRowField() { return aRowField_; }
    PushButton& GetSendButton() { return aSend_; }

    // pArgs: the request's arguments (12113, 12118), or null.
    void Execute(uint16_t nSlot, const PlxItemSet* pArgs = nullptr);
    void GetState(PlxItemSet& rSet) const;
    // The row number field shows the row (from 0) as its number.
    void ShowRowNumber(int32_t nRow);

    void Notify(PlxBroadcaster& rSource, const PlxHint& rHint) override;

private:
    KovBrowseWindow aBrowse_;
    PushButton aFirst_;
    PushButton aPrevious_;
    Edit aRowField_;
    PushButton aNext_;
    PushButton aLast_;
    PushButton aAlternative_;
    PushButton aSend_;
};
