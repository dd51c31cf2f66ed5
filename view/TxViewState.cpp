/*
 * Keeps one window's view of a document and converts between cells and pixels. Each table's
 * cursor, first visible cells and origins sit in a heap entry of apTabs_, and pCur_ points at the
 * entry of nTable_. The inline getters read pCur_ without a null test, so code that moves or
 * replaces entries has to point it at a live one again, mostly through ValidateTable. Pixel
 * geometry starts from the first visible column and row of a pane part and adds up document sizes
 * times GetScale. Where a pane limit matters, the visible size is first refreshed from the table
 * view.
 */
#include "view/TxViewState.h"

#include <algorithm>

#include "core/TxAttrItems.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "view/TxTabView.h"

namespace {

// The two factors are reciprocals, but every use truncates: 1000 twips become 1757 drawing units,
// and 1757 units turn back into 999 twips. Code that compares converted values has to allow for
// that lost unit.
constexpr double fTwipsToDraw = 1.7572990175729903;
constexpr double fDrawToTwips = 0.5690551181102362;

}  // namespace

// Builds a complete default state first, with flags, entry 0, pCur_ and zoom, because a null
// pStored makes AssignFrom return at once. A stored state then overwrites these defaults, so
// AssignFrom has to come last.
TxViewState::TxViewState(TxDocument* pDoc, TxTabView* pTabView, const TxViewState* pStored)
    : pDoc_(pDoc), pTabView_(pTabView) {
    MakeDefaultFlags();
    apTabs_[0] = std::make_unique<TxViewTableData>();
    pCur_ = apTabs_[0].get();
    SetZoom(100);
    AssignFrom(pStored);
}

// Clones the table entries, so the two states never share a cursor or scroll position. Reference
// mode, drag data and the active flag are not taken over and start at their defaults.
TxViewState::TxViewState(const TxViewState& r)
    : pDoc_(r.pDoc_), pTabView_(r.pTabView_), nTable_(r.nTable_), nZoom_(r.nZoom_), aOptions_(r.aOptions_),
      aVisSize_(r.aVisSize_), aDrawMapMode_(r.aDrawMapMode_) {
    for (size_t i = 0; i < apTabs_.size(); ++i)
        if (r.apTabs_[i]) apTabs_[i] = std::make_unique<TxViewTableData>(*r.apTabs_[i]);
    // pCur_ is still null here and must point into this object's own entries, not into those of r.
    ValidateTable();
}

TxViewState::~TxViewState() = default;

void TxViewState::MakeDefaultFlags() {
    // Starting from fresh options drops earlier settings; the flags not listed below keep the
    // value a new TxViewOptions gives them.
    aOptions_ = TxViewOptions();
    for (uint16_t n : {TXVF_ZERO, TXVF_NOTES, TXVF_SCROLLBARS, TXVF_KEEP, TXVF_TABBAR, TXVF_OUTLINE, TXVF_HEADERS,
                       TXVF_GRID})
        aOptions_.SetFlag(n, true);
}

// Document and table view pointers stay as they are, so a state stored by one window can be
// applied to another.
void TxViewState::AssignFrom(const TxViewState* p) {
    if (!p || p == this) return;
    aVisSize_ = p->aVisSize_;
    nTable_ = p->nTable_;
    nZoom_ = p->nZoom_;
    aDrawMapMode_ = p->aDrawMapMode_;
    aOptions_ = p->aOptions_;
    // Replacing the entries destroys the one pCur_ points at, so pCur_ is invalid until
    // ValidateTable runs below.
    for (size_t i = 0; i < apTabs_.size(); ++i)
        apTabs_[i] = p->apTabs_[i] ? std::make_unique<TxViewTableData>(*p->apTabs_[i]) : nullptr;
    ValidateTable();
}

void TxViewState::GetCursorOrRef(uint16_t& nCol, uint16_t& nRow) const {
    if (bRefMode_) {
        nCol = aRefCur_[0];
        nRow = aRefCur_[1];
    } else {
        nCol = GetCurX();
        nRow = GetCurY();
    }
}

// Corners are stored as given, without sorting. Mode 0 counts as no drag and mode 1 as a fill
// drag.
void TxViewState::SetDragMode(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint8_t nMode) {
    aDragArea_ = {c1, r1, c2, r2};
    nDragMode_ = nMode;
}

void TxViewState::GetDragArea(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const {
    c1 = aDragArea_[0];
    r1 = aDragArea_[1];
    c2 = aDragArea_[2];
    r2 = aDragArea_[3];
}

// The base belongs to the current table's entry and stays until ClearMoveBase; without it the base
// getters return the cursor.
void TxViewState::SetMoveBase(uint16_t nCol, uint16_t nRow) {
    pCur_->bMoveBase = true;
    pCur_->nMoveBaseX = nCol;
    pCur_->nMoveBaseY = nRow;
}

bool TxViewState::GetSimpleArea(uint16_t& c1, uint16_t& r1, uint16_t& t1, uint16_t& c2, uint16_t& r2, uint16_t& t2,
                                bool bConvert) const {
    if (!pDoc_ || (!pDoc_->IsMarked() && !pDoc_->IsMultiMarked())) {
        c1 = c2 = GetCurX();
        r1 = r2 = GetCurY();
        t1 = t2 = nTable_;
        return true;
    }
    // Despite the const method, this can change the marks in the document. The state is tested
    // again afterwards, since a multi-mark may remain; callers that must leave the marks alone
    // pass bConvert as false.
    if (bConvert && pDoc_->IsMultiMarked()) pDoc_->MarkToSimple();
    if (pDoc_->IsMarked() && !pDoc_->IsMultiMarked()) {
        pDoc_->GetMarkArea(c1, r1, t1, c2, r2, t2);
        return true;
    }
    c1 = r1 = t1 = c2 = r2 = t2 = 0;
    return false;
}

bool TxViewState::IsWholeColumnArea() const {
    uint16_t c1, r1, t1, c2, r2, t2;
    return GetSimpleArea(c1, r1, t1, c2, r2, t2) && r1 == 0 && r2 == TXVIEW_MAXROW;
}

bool TxViewState::IsWholeRowArea() const {
    uint16_t c1, r1, t1, c2, r2, t2;
    return GetSimpleArea(c1, r1, t1, c2, r2, t2) && c1 == 0 && c2 == TXVIEW_MAXCOL;
}

// Entries are created on first use, so switching straight to a high table can leave empty slots
// below it. Numbers above 255 are ignored.
void TxViewState::SetTable(uint16_t nTab) {
    if (nTab > 255) return;
    nTable_ = nTab;
    if (!apTabs_[nTab]) apTabs_[nTab] = std::make_unique<TxViewTableData>();
    pCur_ = apTabs_[nTab].get();
}

// Falls back to the nearest lower table that has an entry: with entries 0 and 1 and nTable_ at 3,
// table 1 becomes current. Entry 0 is created if nothing is found, so pCur_ is never null
// afterwards.
void TxViewState::ValidateTable() {
    if (nTable_ > 255) nTable_ = 255;
    while (!apTabs_[nTable_] && nTable_ > 0) --nTable_;
    if (!apTabs_[nTable_]) apTabs_[nTable_] = std::make_unique<TxViewTableData>();
    pCur_ = apTabs_[nTable_].get();
}

// Stops at the first gap: entries 0, 1 and 3 give 1. The result is also 0 when entry 0 is the only
// one.
uint16_t TxViewState::GetLastTableIndex() const {
    uint16_t n = 0;
    while (n < 255 && apTabs_[n + 1]) ++n;
    return n;
}

void TxViewState::InsertTable(uint16_t nTab) {
    if (nTab > 255) return;
    // Shifts the entries from nTab up by one and brings slot 255 round to nTab, where the next
    // line replaces it. Whatever slot 255 held is lost.
    std::rotate(apTabs_.begin() + nTab, apTabs_.begin() + 255, apTabs_.end());
    apTabs_[nTab] = std::make_unique<TxViewTableData>();
    pCur_ = apTabs_[nTable_] ? apTabs_[nTable_].get() : pCur_;
}

void TxViewState::CopyTable(uint16_t, int32_t nPos) {
    // -1 means behind the last entry. When all 256 slots are filled this yields 256, which the
    // range check rejects.
    if (nPos == -1) nPos = GetLastTableIndex() + 1;
    if (nPos < 0 || nPos > 255) return;
    InsertTable(uint16_t(nPos));
    ValidateTable();
}

void TxViewState::DeleteTable(uint16_t nTab) {
    if (nTab > 255) return;
    apTabs_[nTab].reset();
    // Closes the gap by moving the emptied slot to the end. If the last table was shown, as with
    // table 2 of 0 to 2, ValidateTable then steps back to table 1.
    std::rotate(apTabs_.begin() + nTab, apTabs_.begin() + nTab + 1, apTabs_.end());
    ValidateTable();
}

// nNew counts positions before the entry is taken out, so 256 is valid as the place behind the
// last slot. Moving 1 to 3 puts the entry at index 2 and the former entry 2 at index 1; equal
// positions change nothing.
void TxViewState::MoveTable(uint16_t nOld, int32_t nNew) {
    if (nNew == -1) nNew = GetLastTableIndex() + 1;
    if (nOld > 255 || nNew < 0 || nNew > 256) return;
    if (nOld < nNew) {
        // The entry lands before the entry that was at the new position.
        std::rotate(apTabs_.begin() + nOld, apTabs_.begin() + nOld + 1, apTabs_.begin() + nNew);
    } else if (nNew < nOld) {
        // Moving down needs no such shift: from 3 to 1 the entry ends at index 1, and entries 1
        // and 2 move up by one.
        std::rotate(apTabs_.begin() + nNew, apTabs_.begin() + nOld, apTabs_.begin() + nOld + 1);
    }
    ValidateTable();
}

void TxViewState::SetZoom(uint16_t nPercent) {
    nZoom_ = nPercent;
    aDrawMapMode_.SetScaleX(Fraction(nPercent, 100));
    aDrawMapMode_.SetScaleY(Fraction(nPercent, 100));
}

// Scales the stored visible size with the zoom so that it spans about the same cells: 302 x 85 at
// 100 percent becomes 453 x 127 at 150. The old zoom must be read before SetZoom, and an old zoom
// of 0 leaves the size alone to avoid a division by zero.
void TxViewState::SetZoomKeepSize(uint16_t nPercent) {
    const uint16_t nOld = nZoom_;
    SetZoom(nPercent);
    if (nOld == 0) return;
    const double f = double(nPercent) / nOld;
    aVisSize_.width = int32_t(aVisSize_.width * f);
    aVisSize_.height = int32_t(aVisSize_.height * f);
}

double TxViewState::GetScale() const { return nZoom_ * 0.01 * GetPixelFactor(); }

// Returns 0 instead of dividing when the zoom is 0.
double TxViewState::GetInvScale() const {
    const double f = nZoom_ * GetPixelFactor();
    return f > 0 ? 100.0 / f : 0.0;
}

// Each column is truncated on its own, so positions have to be sums of these values, not a scaled
// sum of twips: two columns of 66.9 pixels take 132 pixels, not 133.
int32_t TxViewState::ColWidthPixel(uint16_t nCol) const {
    if (!pDoc_ || nCol > TXVIEW_MAXCOL) return 0;
    return int32_t(pDoc_->GetColWidth(nCol, nTable_) * GetScale());
}

int32_t TxViewState::RowHeightPixel(uint16_t nRow) const {
    if (!pDoc_ || nRow > TXVIEW_MAXROW) return 0;
    return int32_t(pDoc_->GetRowHeight(nRow, nTable_) * GetScale());
}

// Writes the mutable aVisSize_, so even const geometry calls replace the stored width when a table
// view exists. Without one the stored width stays in force.
void TxViewState::RefreshVisibleWidth(uint16_t nPane) const {
    if (pTabView_) aVisSize_.width = pTabView_->GetPaneWidth(HorizontalPart(nPane) == 1);
}

void TxViewState::RefreshVisibleHeight(uint16_t nPane) const {
    if (pTabView_) aVisSize_.height = pTabView_->GetPaneHeight(VerticalPart(nPane) == 1);
}

Point TxViewState::CellToPixel(uint16_t nCol, uint16_t nRow, uint16_t nPane) const {
    RefreshVisibleWidth(nPane);
    RefreshVisibleHeight(nPane);
    int32_t nX = 0;
    // Adding stops once the position has passed the visible width, so a far column gets the first
    // position beyond the edge, not its true one. With a width of 302 and columns of 100 pixels
    // from column 0, column 10 yields 400.
    for (uint32_t c = GetFirstVisibleCol(HorizontalPart(nPane)); c < nCol && nX <= aVisSize_.width; ++c)
        nX = c > TXVIEW_MAXCOL ? 65535 : nX + ColWidthPixel(uint16_t(c));
    int32_t nY = 0;
    for (uint32_t r = GetFirstVisibleRow(VerticalPart(nPane)); r < nRow && nY <= aVisSize_.height; ++r)
        nY = r > TXVIEW_MAXROW ? 65535 : nY + RowHeightPixel(uint16_t(r));
    if (nCol == 256) nX = 65535;
    return Point(std::min(nX, int32_t(32767)), std::min(nY, int32_t(32767)));
}

void TxViewState::PixelToCell(int32_t nX, int32_t nY, uint16_t nPane, uint16_t& rCol, uint16_t& rRow) const {
    int32_t nCol = GetFirstVisibleCol(HorizontalPart(nPane));
    int32_t nSum = 0;
    // Adds columns until the sum exceeds nX, then steps back to the column that did it: with 50
    // pixel columns from column 0, nX 120 stops at 150 and gives column 2. Columns of zero width
    // are passed over. Zero or negative positions walk left from the first visible column instead.
    if (nX > 0) {
        while (nX >= nSum && nCol < 256) nSum += ColWidthPixel(uint16_t(nCol++));
        --nCol;
    } else {
        while (nX < nSum && nCol > 0) nSum -= ColWidthPixel(uint16_t(--nCol));
    }
    int32_t nRow = GetFirstVisibleRow(VerticalPart(nPane));
    nSum = 0;
    if (nY > 0) {
        while (nY >= nSum && nRow < 8192) nSum += RowHeightPixel(uint16_t(nRow++));
        --nRow;
    } else {
        while (nY < nSum && nRow > 0) nSum -= RowHeightPixel(uint16_t(--nRow));
    }
    rCol = uint16_t(std::clamp(nCol, int32_t(0), int32_t(TXVIEW_MAXCOL)));
    rRow = uint16_t(std::clamp(nRow, int32_t(0), int32_t(TXVIEW_MAXROW)));
    if (!pDoc_) return;
    while (rCol > 0 && pDoc_->IsHorOverlapped(rCol, rRow, nTable_)) --rCol;
    while (rRow > 0 && pDoc_->IsVerOverlapped(rCol, rRow, nTable_)) --rRow;
}

bool TxViewState::GetMergeSizePixel(uint16_t nCol, uint16_t nRow, int32_t& nWidth, int32_t& nHeight) const {
    const auto* pMerge =
        pDoc_ ? static_cast<const TxMergeItem*>(pDoc_->GetAttr(nCol, nRow, nTable_, ATTR_MERGE)) : nullptr;
    if (pMerge && pMerge->IsMerged()) {
        nWidth = 0;
        nHeight = 0;
        // A merge count of 0 is taken as 1, so a merge along one direction still has the cell's
        // own size in the other.
        for (uint16_t i = 0; i < std::max<uint16_t>(pMerge->GetColMerge(), 1); ++i) nWidth += ColWidthPixel(nCol + i);
        for (uint16_t i = 0; i < std::max<uint16_t>(pMerge->GetRowMerge(), 1); ++i) nHeight += RowHeightPixel(nRow + i);
        return true;
    }
    nWidth = ColWidthPixel(nCol);
    nHeight = RowHeightPixel(nRow);
    return false;
}

void TxViewState::GetCellHalf(const Point& rPos, uint16_t nPane, uint16_t nCol, uint16_t nRow, bool& bLeft,
                              bool& bUpper) const {
    const Point aCell = CellToPixel(nCol, nRow, nPane);
    int32_t nW, nH;
    GetMergeSizePixel(nCol, nRow, nW, nH);
    // Half of the merged size is used for a merge origin; a position exactly on the middle counts
    // as left, and likewise as upper.
    bLeft = rPos.x - aCell.x <= nW / 2;
    bUpper = rPos.y - aCell.y <= nH / 2;
}

// Adds column widths until they reach the limit and leaves out the column that did so: for a width
// of 250 and columns of 100 the sums are 100, 200 and 300, giving 2. Running backwards starts at
// the column before nStart, which lets callers pass 256 to count from the last column.
uint16_t TxViewState::CountVisibleCols(uint16_t nStart, int16_t nDir, uint16_t nPart, int32_t nWidth) const {
    RefreshVisibleWidth(nPart == 1 ? 3 : 2);
    if (nWidth < 0) nWidth = aVisSize_.width;
    if (nWidth <= 0) return 0;
    // The sum is a 16-bit quantity; a column outside the table ends the count.
    uint32_t nSum = 0;
    int32_t nCol = nDir > 0 ? nStart : nStart - 1;
    uint16_t nCount = 0;
    do {
        if (nCol < 0 || nCol > TXVIEW_MAXCOL)
            nSum = 65535;
        else
            nSum = std::min<uint32_t>(65535, nSum + uint32_t(ColWidthPixel(uint16_t(nCol))));
        nCol += nDir;
        ++nCount;
    } while (nSum < uint32_t(uint16_t(nWidth)));
    return nCount > 0 ? nCount - 1 : 0;
}

uint16_t TxViewState::CountVisibleRows(uint16_t nStart, int16_t nDir, uint16_t nPart, int32_t nHeight) const {
    // Vertical part 1 is measured on pane 2 and part 0 on pane 0, as the panes side by side share
    // their height.
    RefreshVisibleHeight(nPart == 1 ? 2 : 0);
    if (nHeight < 0) nHeight = aVisSize_.height;
    if (nHeight <= 0) return 0;
    uint32_t nSum = 0;
    int32_t nRow = nDir > 0 ? nStart : nStart - 1;
    uint16_t nCount = 0;
    do {
        if (nRow < 0 || nRow > TXVIEW_MAXROW)
            nSum = 65535;
        else
            nSum = std::min<uint32_t>(65535, nSum + uint32_t(RowHeightPixel(uint16_t(nRow))));
        nRow += nDir;
        ++nCount;
    } while (nSum < uint32_t(uint16_t(nHeight)));
    return nCount > 0 ? nCount - 1 : 0;
}

// Adjusts the origin only by the columns between the old and the new first one. Going from column
// 0 to 2 over widths of 1000 twips changes the origin from 0 to -2000, and the drawing origin to
// -3514. Both origins and the column have to change together, since GetDrawMapMode reads the
// drawing origin.
void TxViewState::SetFirstVisibleCol(uint16_t nPart, uint16_t nCol) {
    nPart &= 1;
    nCol = std::min(nCol, TXVIEW_MAXCOL);
    const uint16_t nOld = pCur_->aFirstCol[nPart];
    int32_t nOrigin = pCur_->aOriginXTwips[nPart];
    if (pDoc_) {
        if (nOld < nCol)
            for (uint16_t c = nOld; c < nCol; ++c) nOrigin -= pDoc_->GetColWidth(c, nTable_);
        else
            for (uint16_t c = nCol; c < nOld; ++c) nOrigin += pDoc_->GetColWidth(c, nTable_);
    }
    pCur_->aFirstCol[nPart] = nCol;
    pCur_->aOriginXTwips[nPart] = nOrigin;
    pCur_->aOriginXDraw[nPart] = int32_t(nOrigin * fTwipsToDraw);
}

void TxViewState::SetFirstVisibleRow(uint16_t nPart, uint16_t nRow) {
    nPart &= 1;
    nRow = std::min(nRow, TXVIEW_MAXROW);
    const uint16_t nOld = pCur_->aFirstRow[nPart];
    int32_t nOrigin = pCur_->aOriginYTwips[nPart];
    if (pDoc_) {
        if (nOld < nRow)
            for (uint16_t r = nOld; r < nRow; ++r) nOrigin -= pDoc_->GetRowHeight(r, nTable_);
        else
            for (uint16_t r = nRow; r < nOld; ++r) nOrigin += pDoc_->GetRowHeight(r, nTable_);
    }
    pCur_->aFirstRow[nPart] = nRow;
    pCur_->aOriginYTwips[nPart] = nOrigin;
    pCur_->aOriginYDraw[nPart] = int32_t(nOrigin * fTwipsToDraw);
}

// Returns the one shared map mode, so a call for another pane changes the origin behind a
// reference obtained earlier.
const MapMode& TxViewState::GetDrawMapMode(uint16_t nPane) {
    aDrawMapMode_.SetOrigin(
        Point(pCur_->aOriginXDraw[HorizontalPart(nPane)], pCur_->aOriginYDraw[VerticalPart(nPane)]));
    return aDrawMapMode_;
}

// Uses pane 2, which is horizontal part 0 and vertical part 1, hence the differing part numbers.
// The visible size becomes the pixel size of the range at the current zoom.
void TxViewState::SetAreaFromRange(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    SetActivePane(2);
    SetFirstVisibleCol(0, c1);
    SetFirstVisibleRow(1, r1);
    int32_t nW = 0, nH = 0;
    for (uint32_t c = c1; c <= c2 && c <= TXVIEW_MAXCOL; ++c) nW += ColWidthPixel(uint16_t(c));
    for (uint32_t r = r1; r <= r2 && r <= TXVIEW_MAXROW; ++r) nH += RowHeightPixel(uint16_t(r));
    aVisSize_ = Size(nW, nH);
}

void TxViewState::SetAreaFromWindowSize(const Rectangle& rRect) {
    const int32_t nLeft = int32_t(rRect.Left() * fDrawToTwips);
    const int32_t nTop = int32_t(rRect.Top() * fDrawToTwips);
    uint16_t nCol = 0;
    int32_t nSum = 0;
    // Skips the columns that end at or before the left edge. The extra twip makes up for
    // truncation: an edge at 1757 units converts to 999 twips, yet a first column of 1000 twips
    // still counts as passed. Without a document the result stays at column 0.
    while (nCol <= 255 && pDoc_ && nSum + pDoc_->GetColWidth(nCol, nTable_) <= nLeft + 1)
        nSum += pDoc_->GetColWidth(nCol++, nTable_);
    uint16_t nRow = 0;
    nSum = 0;
    while (nRow <= 8191 && pDoc_ && nSum + pDoc_->GetRowHeight(nRow, nTable_) <= nTop + 1)
        nSum += pDoc_->GetRowHeight(nRow++, nTable_);
    SetFirstVisibleCol(0, nCol);
    SetFirstVisibleRow(1, nRow);
    SetActivePane(2);
    const int32_t nW = rRect.Right() - rRect.Left();
    const int32_t nH = rRect.Bottom() - rRect.Top();
    // Converted straight from drawing units to pixels, without the zoom.
    aVisSize_ = Size(int32_t(nW * fDrawToTwips * GetPixelFactor()), int32_t(nH * fDrawToTwips * GetPixelFactor()));
}
