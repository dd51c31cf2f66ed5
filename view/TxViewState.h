// The per-window record of a document view: the table shown, the cursor of
// every table, the first visible cell of each pane part, the splits and the
// zoom, and the geometry that turns cells into pixels and back.
//
// Panes: 0 top left, 1 top right, 2 bottom left, 3 bottom right; an unsplit
// window shows pane 2. Panes 1 and 3 form horizontal part 1, panes 2 and 3
// vertical part 1. Columns and rows are measured in twips by the document and
// in pixels here: pixels per twip = zoom x 0.01 x the screen's factor, every
// conversion truncated toward zero.
//
// A view state without a table view (printing, the clipboard picture, the
// document drawn as an embedded object) measures against its stored visible
// size instead of the panes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/TxViewOptions.h"
#include "obgui/OutputDevice.h"
#include "rtools/Rectangle.h"

class TxDocument;
class TxTabView;

constexpr uint16_t TXVIEW_MAXCOL = 255;
constexpr uint16_t TXVIEW_MAXROW = 8191;

// What a view keeps per table.
struct TxViewTableData {
    uint16_t nCurX = 0;
    uint16_t nCurY = 0;
    bool bMoveBase = false;
    uint16_t nMoveBaseX = 0;
    uint16_t nMoveBaseY = 0;
    uint16_t aFirstCol[2] = {0, 0};     // per horizontal part
    uint16_t aFirstRow[2] = {0, 0};     // per vertical part
    int32_t aOriginXTwips[2] = {0, 0};  // minus the width of the columns before the first visible one
    int32_t aOriginYTwips[2] = {0, 0};
    int32_t aOriginXDraw[2] = {0, 0};  // the same in 1/100 mm for the drawing layer
    int32_t aOriginYDraw[2] = {0, 0};
    uint16_t nHSplitMode = 0;
    uint16_t nVSplitMode = 0;
    int32_t nHSplitPos = 0;  // pixels, in the table view's parent window
    int32_t nVSplitPos = 0;
    uint16_t nActivePane = 2;
};

inline uint16_t HorizontalPart(uint16_t nPane) { return (nPane == 1 || nPane == 3) ? 1 : 0; }
inline uint16_t VerticalPart(uint16_t nPane) { return (nPane == 2 || nPane == 3) ? 1 : 0; }

// Indexes of the view option flags.
enum TxViewFlag : uint16_t {
    TXVF_FORMULAS = 0,  // formula cells show their formulas
    TXVF_ZERO = 1,      // zero values are shown
    TXVF_SYNTAX = 2,
    TXVF_NOTES = 3,  // the note marks are shown
    TXVF_SCROLLBARS = 4,
    TXVF_KEEP = 5,
    TXVF_TABBAR = 6,
    TXVF_OUTLINE = 7,
    TXVF_HEADERS = 8,
    TXVF_GRID = 9,
};

class TxViewState {
public:
    // pStored: the view state a closed window of the document left, or null.
    explicit TxViewState(TxDocument* pDoc, TxTabView* pTabView = nullptr, const TxViewState* pStored = nullptr);
    TxViewState(const TxViewState& rOther);
    TxViewState& operator=(const TxViewState&) = delete;
    ~TxViewState();

    // Takes table, zoom, map mode, option flags, visible size and all table
    // entries of the stored state; nothing for null.
    void AssignFrom(const TxViewState* pStored);

    TxDocument* GetDocument() const { return pDoc_; }
    void SetDocument(TxDocument* p) { pDoc_ = p; }
    TxTabView* GetTabView() const { return pTabView_; }
    void SetTabView(TxTabView* p) { pTabView_ = p; }

    bool IsActive() const { return bActive_; }
    void SetActive(bool b) { bActive_ = b; }
    uint16_t GetTableNo() const { return nTable_; }
    uint16_t GetZoom() const { return nZoom_; }
    uint16_t GetCurX() const { return pCur_->nCurX; }
    uint16_t GetCurY() const { return pCur_->nCurY; }
    void SetCurX(uint16_t n) { pCur_->nCurX = n; }
    void SetCurY(uint16_t n) { pCur_->nCurY = n; }
    uint16_t GetActivePane() const { return pCur_->nActivePane; }
    void SetActivePane(uint16_t n) { pCur_->nActivePane = n > 3 ? 2 : n; }
    uint16_t GetFirstVisibleCol(uint16_t nPart) const { return pCur_->aFirstCol[nPart & 1]; }
    uint16_t GetFirstVisibleRow(uint16_t nPart) const { return pCur_->aFirstRow[nPart & 1]; }
    uint16_t GetHSplitMode() const { return pCur_->nHSplitMode; }
    uint16_t GetVSplitMode() const { return pCur_->nVSplitMode; }
    int32_t GetHSplitPos() const { return pCur_->nHSplitPos; }
    int32_t GetVSplitPos() const { return pCur_->nVSplitPos; }
    void SetHSplitMode(uint16_t n) { pCur_->nHSplitMode = n; }
    void SetVSplitMode(uint16_t n) { pCur_->nVSplitMode = n; }
    void SetHSplitPos(int32_t n) { pCur_->nHSplitPos = n; }
    void SetVSplitPos(int32_t n) { pCur_->nVSplitPos = n; }
    const TxViewTableData* GetTableData(uint16_t nTab) const { return nTab <= 255 ? apTabs_[nTab].get() : nullptr; }

    // The window's view options (owned).
    const TxViewOptions& GetViewOptions() const { return aOptions_; }
    void SetViewOptions(const TxViewOptions& r) { aOptions_ = r; }
    bool GetOptionFlag(uint16_t n) const { return aOptions_.GetFlag(n); }
    void SetOptionFlag(uint16_t n, bool b) { aOptions_.SetFlag(n, b); }
    bool HasGridLines() const { return GetOptionFlag(TXVF_GRID); }
    bool HasHeaders() const { return GetOptionFlag(TXVF_HEADERS); }
    bool HasTabBar() const { return GetOptionFlag(TXVF_TABBAR); }
    bool HasScrollBars() const { return GetOptionFlag(TXVF_SCROLLBARS); }
    bool HasOutlineSymbols() const { return GetOptionFlag(TXVF_OUTLINE); }
    bool GetOptionFlag2() const { return GetOptionFlag(TXVF_SYNTAX); }
    bool GetOptionFlag5() const { return GetOptionFlag(TXVF_KEEP); }

    // Reference input and drags of the grid pane.
    bool IsRefMode() const { return bRefMode_; }
    uint16_t GetRefKind() const { return nRefKind_; }
    void SetRefMode(bool bOn, uint16_t nKind) {
        bRefMode_ = bOn;
        nRefKind_ = nKind;
    }
    void SetRefStart(uint16_t nCol, uint16_t nRow, uint16_t nTab) { aRefStart_ = {nCol, nRow, nTab}; }
    void SetRefCurrent(uint16_t nCol, uint16_t nRow, uint16_t nTab) { aRefCur_ = {nCol, nRow, nTab}; }
    void GetRefStart(uint16_t& c, uint16_t& r, uint16_t& t) const {
        c = aRefStart_[0], r = aRefStart_[1], t = aRefStart_[2];
    }
    void GetRefCurrent(uint16_t& c, uint16_t& r, uint16_t& t) const {
        c = aRefCur_[0], r = aRefCur_[1], t = aRefCur_[2];
    }
    void GetCursorOrRef(uint16_t& nCol, uint16_t& nRow) const;
    void SetDragArea(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) { SetDragMode(c1, r1, c2, r2, 1); }
    void SetDragMode(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint8_t nMode);
    void ClearDragMode() { nDragMode_ = 0; }
    void GetDragArea(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const;
    bool IsDragging() const { return nDragMode_ != 0; }
    bool IsFillDrag() const { return nDragMode_ == 1; }
    uint8_t GetDragMode() const { return nDragMode_; }

    uint16_t GetMoveBaseX() const { return pCur_->bMoveBase ? pCur_->nMoveBaseX : pCur_->nCurX; }
    uint16_t GetMoveBaseY() const { return pCur_->bMoveBase ? pCur_->nMoveBaseY : pCur_->nCurY; }
    void SetMoveBase(uint16_t nCol, uint16_t nRow);
    void ClearMoveBase() { pCur_->bMoveBase = false; }

    // The simple marked area, or the cursor cell when nothing is marked;
    // false (and zeros) for a multi-mark that is not one rectangle.
    bool GetSimpleArea(uint16_t& c1, uint16_t& r1, uint16_t& t1, uint16_t& c2, uint16_t& r2, uint16_t& t2,
                       bool bConvert = true) const;
    bool IsWholeColumnArea() const;
    bool IsWholeRowArea() const;

    // Table entries follow the document's tables.
    void SetTable(uint16_t nTab);
    void ValidateTable();
    uint16_t GetLastTableIndex() const;
    void InsertTable(uint16_t nTab);
    void DeleteTable(uint16_t nTab);
    void CopyTable(uint16_t nSource, int32_t nPos);
    void MoveTable(uint16_t nOld, int32_t nNew);

    void SetZoom(uint16_t nPercent);
    void SetZoomKeepSize(uint16_t nPercent);
    void SetAreaFromRange(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    void SetAreaFromWindowSize(const Rectangle& rRect100thMM);
    const Size& GetVisibleSize() const { return aVisSize_; }
    void SetVisibleSize(const Size& r) { aVisSize_ = r; }

    // Pixels per twip and twips per pixel at the zoom.
    double GetScale() const;
    double GetInvScale() const;
    // The column's width (the row's height) in pixels at the zoom.
    int32_t ColWidthPixel(uint16_t nCol) const;
    int32_t RowHeightPixel(uint16_t nRow) const;

    // The cell's top left corner in the pane (0 left of or above the visible
    // cells, at most 32767).
    Point CellToPixel(uint16_t nCol, uint16_t nRow, uint16_t nPane) const;
    Point ColumnToPixel(uint16_t nCol, uint16_t nRow, bool bRight) const {
        return CellToPixel(nCol, nRow, bRight ? 3 : 2);
    }
    Point RowToPixel(uint16_t nCol, uint16_t nRow, bool bLower) const {
        return CellToPixel(nCol, nRow, bLower ? 2 : 0);
    }
    // The cell under the pixel, moved to the origin of a merge covering it.
    void PixelToCell(int32_t nX, int32_t nY, uint16_t nPane, uint16_t& nCol, uint16_t& nRow) const;
    // True for a merge origin (then the size spans the merge).
    bool GetMergeSizePixel(uint16_t nCol, uint16_t nRow, int32_t& nWidth, int32_t& nHeight) const;
    void GetCellHalf(const Point& rPos, uint16_t nPane, uint16_t nCol, uint16_t nRow, bool& bLeft, bool& bUpper) const;

    // The whole columns (rows) from start in the direction (+1, -1) that fit
    // into the width (height); -1 means the pane's.
    uint16_t CountVisibleCols(uint16_t nStart, int16_t nDir, uint16_t nPart, int32_t nWidth = -1) const;
    uint16_t CountVisibleRows(uint16_t nStart, int16_t nDir, uint16_t nPart, int32_t nHeight = -1) const;
    uint16_t VisibleCellsX(uint16_t nPart) const { return CountVisibleCols(GetFirstVisibleCol(nPart), 1, nPart); }
    uint16_t VisibleCellsY(uint16_t nPart) const { return CountVisibleRows(GetFirstVisibleRow(nPart), 1, nPart); }
    uint16_t PrevPageCellsX(uint16_t nPart) const { return CountVisibleCols(GetFirstVisibleCol(nPart), -1, nPart); }
    uint16_t PrevPageCellsY(uint16_t nPart) const { return CountVisibleRows(GetFirstVisibleRow(nPart), -1, nPart); }
    uint16_t LastPageCellsX(uint16_t nPart) const { return CountVisibleCols(256, -1, nPart); }
    uint16_t LastPageCellsY(uint16_t nPart) const { return CountVisibleRows(8192, -1, nPart); }
    void SetFirstVisibleCol(uint16_t nPart, uint16_t nCol);
    void SetFirstVisibleRow(uint16_t nPart, uint16_t nRow);
    const MapMode& GetDrawMapMode(uint16_t nPane);

private:
    // The pane sizes of the table view into the visible size.
    void RefreshVisibleWidth(uint16_t nPane) const;
    void RefreshVisibleHeight(uint16_t nPane) const;
    void MakeDefaultFlags();

    TxDocument* pDoc_;
    TxTabView* pTabView_;
    bool bActive_ = true;
    uint16_t nTable_ = 0;
    std::array<std::unique_ptr<TxViewTableData>, 256> apTabs_;
    TxViewTableData* pCur_ = nullptr;
    uint16_t nZoom_ = 100;
    bool bRefMode_ = false;
    uint16_t nRefKind_ = 0;
    std::array<uint16_t, 3> aRefStart_{};
    std::array<uint16_t, 3> aRefCur_{};
    uint8_t nDragMode_ = 0;
    std::array<uint16_t, 4> aDragArea_{};
    TxViewOptions aOptions_;
    mutable Size aVisSize_ = Size(302, 85);
    MapMode aDrawMapMode_ = MapMode(MAP_100TH_MM);
};
