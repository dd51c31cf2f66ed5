/*
 * Shows a query's result as a grid and wraps it in a view with cursor buttons, a row number field
 * and send buttons. The window keeps no rows: it steers the document's cursor, nCursorPos_ mirrors
 * its position counted from 0, and FetchRows finds out how far the rows reach and adjusts nRows_,
 * the size of the box. Buttons, typed row numbers and column resizing pass through the view's
 * Execute, and the window reports its current row back with ShowRowNumber. A changed query reopens
 * the cursor and then calls Reset.
 */
#include "dbfront/KovBrowseWindow.h"

#include <algorithm>

#include "dbfront/KovBrowseShells.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovResources.h"
#include "numfmt/NumFormat.h"
#include "numfmt/NumberFormatter.h"
#include "obgui/Brush.h"
#include "obgui/PopupMenu.h"
#include "obgui/Pen.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "plxcore/MdxVariable.h"
#include "plxcore/PlxHint.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/Date.h"
#include "rtools/LocaleSettings.h"
#include "vrnconn/VrnColumn.h"
#include "vrnconn/VrnCursor.h"

namespace {
// Texts of list 15518.
enum : uint16_t { TXT_FIRST = 1, TXT_PREVIOUS = 2, TXT_NEXT = 3, TXT_LAST = 4, TXT_SEND = 5, TXT_ALTERNATIVE = 6 };

constexpr int32_t SCROLL_WIDTH = 16;
constexpr int32_t RESIZE_GRIP = 3;  // pixels either side of a column edge

const Color COLOR_HEADER(0xE0, 0xE0, 0xE0);
const Color COLOR_GRID(0xA0, 0xA0, 0xA0);
const Color COLOR_SELECTED(0xC8, 0xD8, 0xF0);
}  // namespace

KovBrowseWindow::KovBrowseWindow(Window* pParent, KovQueryBrowseViewSh& rViewSh, KovQueryDocSh& rDoc)
    : Window(pParent, WB_BORDER), rViewSh_(rViewSh), rDoc_(rDoc), aScroll_(this, WB_VSCROLL | WB_DRAG) {
    aShells_[KOV_BROWSE_COLUMNS] = std::make_unique<KovBrowseSubShell>(*this, 121);
    aShells_[KOV_BROWSE_ROWS] = std::make_unique<KovBrowseSubShell>(*this, 122);
    aShells_[KOV_BROWSE_FIELD] = std::make_unique<KovBrowseSubShell>(*this, 123);
    const LocaleSettings& rLocale = GetGlobalLocaleSettings();
    pFormatter_ = std::make_unique<NumberFormatter>(rLocale.GetLanguage(), rLocale.GetCountry());
    // The cursor's dates count from 30.12.1899 (serial 2 is 1.1.1900); the
    // cell text takes 2 off, so the formatter counts from 1.1.1900.
    pFormatter_->SetNullDate(Date(1, 1, 1900));
    const int32_t nHeight = GetTextSize(String("g")).height;
    // A quarter of the text height plus 2 pixels is added as spacing: a height of 16 gives rows of
    // 22.
    nRowHeight_ = nHeight + nHeight / 4 + 2;
    aScroll_.SetLineSize(1);
    aScroll_.SetScrollHdl([this](ScrollBar& r) { ScrollToRow(r.GetThumbPos()); });
    aScroll_.Show();
    SetMinSizePixel(Size(520, 16 * nRowHeight_));
    // Sets up the columns alone; rows are first fetched by Reset, which the view calls once it has
    // its size.
    SetUpColumns();
}

KovBrowseWindow::~KovBrowseWindow() = default;

// Entry 0 is the untitled row marker column, so an index into aColumns_ is also the document's
// column number, which starts at 1. With an error status the marker column is the only one.
void KovBrowseWindow::SetUpColumns() {
    aColumns_.clear();
    const int32_t nDigit = GetTextWidth(String("0"));
    aColumns_.push_back({String(), 4 * nDigit});
    if (rDoc_.GetStatus().GetCode() == KOV_STATUS_ERROR) {
        rDoc_.ShowStatus();
        return;
    }
    for (uint16_t n = 1; n <= rDoc_.GetColumnCount(); ++n) {
        const PlxItemSet* pSet = rDoc_.GetColumnSet(n);
        Column aColumn;
        if (pSet) aColumn.aTitle = static_cast<const PlxStringItem&>(pSet->Get(KOV_WHICH_COLNAME)).GetValue();
        // The title plus four digits is the least width, and a stored width counts only when
        // larger: with a title of 50 and digits of 8 the least is 82, so a stored 60 gives 82 and
        // a stored 120 gives 120.
        aColumn.nWidth = GetTextWidth(aColumn.aTitle) + 4 * nDigit;
        if (pSet) {
            const int32_t nStored = static_cast<const PlxUInt16Item&>(pSet->Get(KOV_WHICH_COLWIDTH)).GetValue();
            if (nStored > aColumn.nWidth) aColumn.nWidth = nStored;
        }
        // A column without a set is added as well, untitled; leaving it out would shift the
        // numbers of those after it.
        aColumns_.push_back(aColumn);
    }
}

// Returns to the state for a newly opened cursor, which stands before the first row, hence
// nCursorPos_ = -1. The columns come first, then a provisional row count that FetchRows corrects.
void KovBrowseWindow::Reset() {
    nEditColumn_ = 0;
    nCursorPos_ = -1;
    nTopRow_ = 0;
    nCurRow_ = 0;
    aSelRows_.clear();
    aSelColumns_.clear();
    nRows_ = 0;
    SetUpColumns();
    // One row more than the window shows is assumed. With 11 visible rows the box starts at 12; a
    // result of 4 rows brings it down to 4, a longer one leaves it at 12.
    SetRowCount(GetVisibleRows() + 1);
    FetchRows(0, GetVisibleRows());
    rViewSh_.ShowRowNumber(nRows_ ? 0 : -1);
    Invalidate();
}

// Rounds up, so a row cut off at the bottom counts: 230 pixels at 22 per row give 11, of which 10
// are whole. Callers subtract 1 where they need whole rows.
int32_t KovBrowseWindow::GetVisibleRows() const {
    const int32_t nHeight = GetOutputSizePixel().height - HeaderHeight();
    return std::max<int32_t>(1, (nHeight + nRowHeight_ - 1) / nRowHeight_);
}

// The one place where nRows_ takes a new size. The current row is pulled back into the box and
// selected rows past its end are dropped, so neither refers to a row that has gone.
void KovBrowseWindow::SetRowCount(int32_t nRows) {
    nRows_ = std::max<int32_t>(0, nRows);
    if (nCurRow_ >= nRows_) nCurRow_ = std::max<int32_t>(0, nRows_ - 1);
    for (auto it = aSelRows_.lower_bound(nRows_); it != aSelRows_.end();) it = aSelRows_.erase(it);
    UpdateScrollBar();
}

void KovBrowseWindow::UpdateScrollBar() {
    const int32_t nVisible = GetVisibleRows();
    aScroll_.SetRange(0, std::max(nRows_, nVisible));
    aScroll_.SetVisibleSize(nVisible);
    // Paging moves by one row less than is visible, because the last one may be cut off.
    aScroll_.SetPageSize(std::max<int32_t>(1, nVisible - 1));
    aScroll_.SetThumbPos(nTopRow_);
}

// Moves the cursor to nFirst and learns from a look ahead whether the box must shrink, grow or
// stay. It leaves the cursor on nFirst, or on the last row when nFirst lies past the end. Moves
// are relative, so nCursorPos_ is read back from the cursor after the moves that matter.
void KovBrowseWindow::FetchRows(int32_t nFirst, int32_t nCount) {
    VrnCursor* pCursor = rDoc_.GetCursor();
    // A nested call made while the cursor is between two steps returns at once; otherwise it would
    // shift the position that the next relative move starts from.
    if (!pCursor || bFetching_) return;
    bFetching_ = true;
    int32_t nMoved = 0;
    const VrnRow* pRow = rDoc_.MoveCursor(nFirst - nCursorPos_, nMoved, uint32_t(nCount + 1));
    nCursorPos_ = int32_t(pCursor->GetPosition()) - 1;
    const int32_t nBox = nRows_;
    if (pRow && rDoc_.GetStatus().GetCode() != KOV_STATUS_ERROR) {
        // How many rows stand from nFirst on, up to one more than shown: a
        // look ahead that reads no further than the window.
        int32_t nAhead = 0;
        const VrnRow* pLast = rDoc_.MoveCursor(nCount, nAhead, 1);
        const bool bMore = pLast != nullptr;
        // When the look ahead runs off the end, nAhead is taken as the number of rows from nFirst
        // on, including the step past the last one: 4 rows from row 0 give 4.
        const int32_t nRows = bMore ? nCount + 1 : nAhead;
        // Undoes the look ahead, so that the cursor is on nFirst again.
        rDoc_.MoveCursor(-nAhead, nMoved, 1);
        nCursorPos_ = int32_t(pCursor->GetPosition()) - 1;
        if (!bMore) {
            SetRowCount(nFirst + nRows);  // the rows end inside the window
        } else if (nFirst + nCount > nBox) {
            // The box grows by at least half its size past its end.
            SetRowCount(nFirst + nCount + std::max(nCount, nBox / 2));
        }
    } else if (rDoc_.IsAfterLast() || rDoc_.GetStatus().GetCode() == KOV_STATUS_ERROR) {
        // One step back from behind the end stands on the last row, whose position gives the
        // count: in a result of 7 rows nCursorPos_ becomes 6 and the box 7.
        rDoc_.MoveCursor(-1, nMoved, 1);
        nCursorPos_ = int32_t(pCursor->GetPosition()) - 1;
        SetRowCount(nCursorPos_ + 1);
        if (nTopRow_ >= nRows_) nTopRow_ = std::max<int32_t>(0, nRows_ - GetVisibleRows() + 1);
    } else {
        // Before the first row: the result has none.
        SetRowCount(0);
    }
    bFetching_ = false;
}

// Puts the cursor on a row and tells whether it got there. nCursorPos_ is updated on failure too,
// since the next relative move starts from wherever the cursor stopped.
bool KovBrowseWindow::SeekRow(int32_t nRow) {
    if (!rDoc_.GetCursor()) return false;
    if (nRow == nCursorPos_ && rDoc_.GetCurrentRow()) return true;
    int32_t nMoved = 0;
    const VrnRow* pRow = rDoc_.MoveCursor(nRow - nCursorPos_, nMoved, 1);
    nCursorPos_ = int32_t(rDoc_.GetCursor()->GetPosition()) - 1;
    return pRow && nCursorPos_ == nRow;
}

void KovBrowseWindow::ScrollToRow(int32_t nRow) {
    const int32_t nVisible = GetVisibleRows();
    // The highest top row leaves the last row whole: 42 rows with 11 visible allow 32, which shows
    // rows 32 to 41 above the cut-off slot.
    nRow = std::clamp<int32_t>(nRow, 0, std::max<int32_t>(0, nRows_ - nVisible + 1));
    // Set before FetchRows, which may lower it again when the rows end earlier; the scroll bar is
    // updated afterwards for the same reason.
    nTopRow_ = nRow;
    FetchRows(nTopRow_, nVisible);
    UpdateScrollBar();
    Invalidate();
}

// Clamps the row into the box, scrolls as little as needed to show it whole, then tells the view
// and the document. An empty box has no current row to set.
void KovBrowseWindow::SetCurRow(int32_t nRow) {
    if (nRows_ == 0) return;
    nRow = std::clamp<int32_t>(nRow, 0, nRows_ - 1);
    const int32_t nVisible = GetVisibleRows();
    if (nRow < nTopRow_)
        ScrollToRow(nRow);
    else if (nRow >= nTopRow_ + nVisible - 1)
        ScrollToRow(nRow - nVisible + 2);
    // Scrolling may have found the end of the rows and shrunk the box, so the row is limited once
    // more.
    nRow = std::min(nRow, nRows_ - 1);
    nCurRow_ = nRow;
    rViewSh_.ShowRowNumber(nRow);
    // The document counts rows from 1, the window from 0.
    rDoc_.SetCurrentRowMember(uint32_t(nRow + 1));
    Invalidate();
}

void KovBrowseWindow::GoToFirst() {
    if (nCurRow_ != 0) SetCurRow(0);
}
void KovBrowseWindow::GoToPrevious() {
    if (nCurRow_ > 0) SetCurRow(nCurRow_ - 1);
}
void KovBrowseWindow::GoToNext() {
    if (nCurRow_ + 1 < nRows_) SetCurRow(nCurRow_ + 1);
}
// The target is the last row of the box as known now; the fetch during the move may still enlarge
// the box.
void KovBrowseWindow::GoToLast() {
    if (nRows_ > 0 && nCurRow_ != nRows_ - 1) SetCurRow(nRows_ - 1);
}
void KovBrowseWindow::GoToRow(int32_t nRow) {
    if (nRow < 0) return;
    // A row past the box: the box grows as far as the rows go.
    while (nRow >= nRows_) {
        const int32_t nBefore = nRows_;
        ScrollToRow(nRows_);
        if (nRows_ == nBefore) break;
    }
    SetCurRow(nRow);
}

// ---- selections

int32_t KovBrowseWindow::FirstSelectedRow() const { return aSelRows_.empty() ? -1 : *aSelRows_.begin(); }

// Finds the next selected row strictly after nRow, so starting from FirstSelectedRow visits the
// selection in ascending order until -1.
int32_t KovBrowseWindow::NextSelectedRow(int32_t nRow) const {
    auto it = aSelRows_.upper_bound(nRow);
    return it == aSelRows_.end() ? -1 : *it;
}

// With bAdd a selected row is toggled off, otherwise the row becomes the whole selection.
// Selecting rows clears the columns and SelectColumn clears the rows, so the two kinds do not mix.
void KovBrowseWindow::SelectRow(int32_t nRow, bool bAdd) {
    if (nRow < 0 || nRow >= nRows_) return;
    if (!bAdd) aSelRows_.clear();
    aSelColumns_.clear();
    if (bAdd && aSelRows_.count(nRow))
        aSelRows_.erase(nRow);
    else
        aSelRows_.insert(nRow);
    SetCurRow(nRow);
    AfterSelection();
}

void KovBrowseWindow::SelectColumn(uint16_t nColumnId, bool bAdd) {
    // Id 0 is the row marker column and cannot be selected.
    if (nColumnId == 0 || nColumnId >= aColumns_.size()) return;
    if (!bAdd) aSelColumns_.clear();
    aSelRows_.clear();
    if (bAdd && aSelColumns_.count(nColumnId))
        aSelColumns_.erase(nColumnId);
    else
        aSelColumns_.insert(nColumnId);
    AfterSelection();
}

void KovBrowseWindow::AfterSelection() {
    // Comes first because it switches to the row shell; a column selection has to override that
    // afterwards. With nothing selected and no edit running, the shell stays as it is.
    EndEdit();
    if (!aSelColumns_.empty())
        SetActiveShell(KOV_BROWSE_COLUMNS);
    else if (!aSelRows_.empty())
        SetActiveShell(KOV_BROWSE_ROWS);
    Invalidate();
}

void KovBrowseWindow::SetActiveShell(KovBrowseShellKind eKind) { eShell_ = eKind; }

void KovBrowseWindow::ResizeColumn(uint16_t nColumnId, int32_t nWidth) {
    if (nColumnId >= aColumns_.size()) return;
    // The upper limit is what the 16-bit width item can hold. The lower one keeps adjoining column
    // edges at least 8 pixels apart, so their grip zones of 3 pixels either side do not overlap.
    nWidth = std::clamp<int32_t>(nWidth, 8, 0xFFFF);
    aColumns_[nColumnId].nWidth = nWidth;
    // Must be set before Execute, which asks GetLastResizedColumn for the column that receives the
    // width.
    nResizedColumn_ = nColumnId;
    PlxItemSet aArgs(rDoc_.GetTablePool(), KOV_WHICH_COLWIDTH, KOV_WHICH_COLWIDTH);
    aArgs.Put(PlxUInt16Item(KOV_WHICH_COLWIDTH, uint16_t(nWidth)));
    rViewSh_.Execute(KOV_SID_COLUMN_WIDTH, &aArgs);
    Invalidate();
}

// ---- editing

void KovBrowseWindow::StartEdit(uint16_t nColumn, int32_t nRow) {
    if (nColumn == 0 || nColumn >= aColumns_.size() || nRow < 0 || nRow >= nRows_) return;
    nEditColumn_ = nColumn;
    nEditRow_ = nRow;
    // Brings the row into view and makes it current. Existing selections are not touched here; the
    // mouse handler clears them itself.
    SetCurRow(nRow);
    SetActiveShell(KOV_BROWSE_FIELD);
    Invalidate();
}

void KovBrowseWindow::EndEdit() {
    if (!nEditColumn_) return;
    nEditColumn_ = 0;
    SetActiveShell(KOV_BROWSE_ROWS);
    Invalidate();
}

// Works on the column of the edited field, so without an edit there is nothing to open. The dialog
// gets a copy of the set and the browser's own formatter, so a key it creates is valid when the
// cells are painted.
void KovBrowseWindow::OpenColumnDialog() {
    if (!nEditColumn_) return;
    const uint16_t nColumn = nEditColumn_;
    const PlxItemSet* pSet = rDoc_.GetColumnSet(nColumn);
    if (!pSet) return;
    PlxItemSet aCopy(*pSet);
    const uint16_t nType = static_cast<const PlxEnumItem&>(aCopy.Get(KOV_WHICH_FIELDTYPE)).GetValue();
    const uint16_t nPages = (nType == 0 || nType == 1 || nType == 7)
                                ? uint16_t(KovColumnAttrDialog::PAGE_FONT | KovColumnAttrDialog::PAGE_ALIGN)
                                : uint16_t(7);
    KovColumnAttrDialog aDialog(this, aCopy, nPages, *pFormatter_);
    if (aDialog.Execute() == 1) {
        // The output set holds only what the dialog put into it, so the column's other items are
        // left alone.
        rDoc_.PutColumnItems(aDialog.GetOutputSet(), nColumn);
        Invalidate();
    }
}

// ---- cells

String KovBrowseWindow::FormatValue(MDXVARIABLE& rValue, const PlxItemSet* pSet, NumberFormatter& rFormatter) {
    // A column without a set formats with key 0.
    const uint32_t nKey = pSet ? static_cast<const PlxUInt32Item&>(pSet->Get(KOV_WHICH_NUMFORMAT)).GetValue() : 0;
    String aText;
    switch (rValue.GETTYPE()) {
    case MDXEMPTY:
    case MDXNULL:
        return String();
    case MDXINTEGER:
    case MDXLONG:
    case MDXSINGLE:
    case MDXDOUBLE:
    case MDXBOOLEAN:
        rFormatter.GetOutputString(rValue.GETDOUBLE(), nKey, aText);
        return aText;
    case MDXDATE:
        // A cursor date of 32 becomes 30, which the formatter shows as 31.1.1900. Key 0 is
        // replaced by the standard date format, while the numeric types above pass it on
        // unchanged.
        rFormatter.GetOutputString(rValue.GETDATE() - 2.0,
                                   nKey ? nKey : rFormatter.GetStandardFormatKey(NUMBERFORMAT_DATE), aText);
        return aText;
    case MDXSTRING:
        return rValue.GETSTRING();
    case 129:
        return String("<OBJECT>");
    default:
        return String("<unknown>");
    }
}

// Moves the cursor to the row as a side effect. Rows outside the box and rows the cursor cannot
// reach give an empty text.
String KovBrowseWindow::GetCellText(int32_t nRow, uint16_t nColumn) {
    return nRow >= 0 && nRow < nRows_ && SeekRow(nRow) ? CurrentCellText(nColumn) : String();
}

// Reads the row the cursor stands on, so the caller must have sought it. Painting can thus seek
// once per row instead of once per cell.
String KovBrowseWindow::CurrentCellText(uint16_t nColumn) {
    const VrnRow* pRow = rDoc_.GetCurrentRow();
    MDXVARIABLE* pValue = pRow ? pRow->Get(nColumn) : nullptr;
    return pValue ? FormatValue(*pValue, rDoc_.GetColumnSet(nColumn), *pFormatter_) : String();
}

int32_t KovBrowseWindow::ColumnLeft(uint16_t nColumnId) const {
    int32_t nX = 0;
    for (uint16_t i = 0; i < nColumnId && i < aColumns_.size(); ++i) nX += aColumns_[i].nWidth;
    return nX;
}

// Gives row -1 for the header and column -1 to the right of the last column. The row is not
// limited to nRows_, which callers have to test. With a header of 22, rows of 22 and top row 5, y
// = 70 hits row 7.
void KovBrowseWindow::HitTest(const Point& rPos, int32_t& rColumn, int32_t& rRow) const {
    rRow = rPos.y < HeaderHeight() ? -1 : nTopRow_ + (rPos.y - HeaderHeight()) / nRowHeight_;
    rColumn = -1;
    int32_t nX = 0;
    for (uint16_t i = 0; i < aColumns_.size(); ++i) {
        if (rPos.x >= nX && rPos.x < nX + aColumns_[i].nWidth) {
            rColumn = i;
            return;
        }
        nX += aColumns_[i].nWidth;
    }
}

int32_t KovBrowseWindow::ResizeEdgeAt(int32_t nX) const {
    int32_t nEdge = 0;
    for (uint16_t i = 0; i < aColumns_.size(); ++i) {
        nEdge += aColumns_[i].nWidth;
        // The marker column's edge is passed over, so its width cannot be dragged.
        if (i > 0 && std::abs(nX - nEdge) <= RESIZE_GRIP) return i;
    }
    return -1;
}

void KovBrowseWindow::Paint(const Rectangle&) {
    const Size aSize = GetOutputSizePixel();
    const int32_t nVisible = GetVisibleRows();
    // Fetching may change both nRows_ and nTopRow_, so it has to precede the computing of nEnd and
    // the row loop.
    FetchRows(nTopRow_, nVisible);
    const int32_t nRight = aSize.width - SCROLL_WIDTH;
    SetPen(Pen(COLOR_GRID));
    SetFillInBrush(Brush(Color(COL_WHITE)));
    DrawRect(Rectangle(Point(0, 0), Size(nRight, aSize.height)));
    // The header: the column titles.
    SetFillInBrush(Brush(COLOR_HEADER));
    int32_t nX = 0;
    for (uint16_t i = 0; i < aColumns_.size() && nX < nRight; ++i) {
        const Rectangle aCell(Point(nX, 0), Size(aColumns_[i].nWidth, HeaderHeight()));
        SetFillInBrush(Brush(aSelColumns_.count(i) ? COLOR_SELECTED : COLOR_HEADER));
        DrawRect(aCell);
        SetClipRect(aCell);
        DrawText(Point(nX + 3, 1), aColumns_[i].aTitle);
        ResetClipRect();
        nX += aColumns_[i].nWidth;
    }
    const int32_t nEnd = std::min(nRows_, nTopRow_ + nVisible);
    for (int32_t nRow = nTopRow_; nRow < nEnd; ++nRow) {
        const int32_t nY = HeaderHeight() + (nRow - nTopRow_) * nRowHeight_;
        // Leaves the rest of the window blank when the cursor cannot reach a row.
        if (!SeekRow(nRow)) break;
        nX = 0;
        for (uint16_t i = 0; i < aColumns_.size() && nX < nRight; ++i) {
            const Rectangle aCell(Point(nX, nY), Size(aColumns_[i].nWidth, nRowHeight_));
            nX += aColumns_[i].nWidth;
            const bool bSelected = aSelRows_.count(nRow) || aSelColumns_.count(i);
            SetPen(Pen(COLOR_GRID));
            SetFillInBrush(Brush(i == 0 ? COLOR_HEADER : bSelected ? COLOR_SELECTED : Color(COL_WHITE)));
            DrawRect(aCell);
            if (i == 0) {
                // The row marker: a triangle pointing at the current row.
                if (nRow == nCurRow_) {
                    SetPen(Pen(Color(COL_BLACK)));
                    const int32_t nMid = nY + nRowHeight_ / 2;
                    // Five vertical lines, from 9 pixels high on the left down to a single point
                    // on the right.
                    for (int32_t d = 0; d < 5; ++d)
                        DrawLine(Point(aCell.Left() + 5 + d, nMid - (4 - d)), Point(aCell.Left() + 5 + d, nMid + (4 - d)));
                }
                continue;
            }
            const PlxItemSet* pSet = rDoc_.GetColumnSet(i);
            Font aFont = GetFont();
            uint16_t nHor = HOR_JUSTIFY_STANDARD, nVer = VER_JUSTIFY_STANDARD;
            if (pSet) {
                aFont.SetColor(static_cast<const ColorItem&>(pSet->Get(KOV_WHICH_COLOR)).GetValue());
                aFont.SetWeight(FontWeight(static_cast<const WeightItem&>(pSet->Get(KOV_WHICH_WEIGHT)).GetWeight()));
                aFont.SetItalic(FontItalic(static_cast<const PlxEnumItem&>(pSet->Get(239)).GetValue()));
                nHor = static_cast<const PlxEnumItem&>(pSet->Get(261)).GetValue();
                nVer = static_cast<const PlxEnumItem&>(pSet->Get(262)).GetValue();
            }
            // The column's font must be active before the text is measured, or centring and right
            // alignment would use the wrong width. The old font comes back after drawing.
            const Font aOld = ChangeFont(aFont);
            const String aText = CurrentCellText(i);
            const Size aText2 = GetTextSize(aText);
            const Rectangle aInner(Point(aCell.Left() + 3, aCell.Top() + 1),
                                   Size(aCell.GetWidth() - 6, aCell.GetHeight() - 2));
            int32_t nTx = aInner.Left(), nTy = aInner.Top();
            if (nHor == HOR_JUSTIFY_CENTER) nTx += (aInner.GetWidth() - aText2.width) / 2;
            // Text wider than the cell gives a negative shift: 120 pixels in 94 start 26 to the
            // left, and the clipping leaves the end of the text visible.
            if (nHor == HOR_JUSTIFY_RIGHT) nTx += aInner.GetWidth() - aText2.width;
            if (nVer == VER_JUSTIFY_CENTER) nTy += (aInner.GetHeight() - aText2.height) / 2;
            if (nVer == VER_JUSTIFY_BOTTOM) nTy += aInner.GetHeight() - aText2.height;
            SetClipRect(aInner);
            DrawText(Point(nTx, nTy), aText);
            ResetClipRect();
            ChangeFont(aOld);
            // Drawn after the text and with an empty brush, so the frame does not cover it. Column
            // 0 has already been left by the continue above, so an nEditColumn_ of 0 matches no
            // cell.
            if (i == nEditColumn_ && nRow == nEditRow_) {
                SetPen(Pen(Color(COL_BLACK), 2));
                SetFillInBrush(Brush(BRUSH_NULL));
                DrawRect(aCell);
            }
        }
    }
}

void KovBrowseWindow::Resize() {
    const Size aSize = GetOutputSizePixel();
    aScroll_.SetPosSizePixel(Point(aSize.width - SCROLL_WIDTH, 0), Size(SCROLL_WIDTH, aSize.height));
    // A taller window can show more rows than the box holds, so the rows are looked up again
    // before the scroll bar takes the new size.
    if (nRows_ < nTopRow_ + GetVisibleRows()) FetchRows(nTopRow_, GetVisibleRows());
    UpdateScrollBar();
    Invalidate();
}

// Handles the view keys first, even during an edit. While a field is edited the arrows move the
// edit from cell to cell; otherwise they move the current row.
void KovBrowseWindow::KeyInput(const KeyEvent& rEvt) {
    const uint16_t nCode = rEvt.GetKeyCode();
    const int32_t nPage = std::max<int32_t>(1, GetVisibleRows() - 1);
    // The view keys, Ctrl+1 .. Ctrl+4, as in every view.
    if (rEvt.GetModifier() == KEY_MOD1 && nCode >= KEY_0 + 1 && nCode <= KEY_0 + 4) {
        rViewSh_.SelectViewTab(uint16_t(nCode - KEY_0));
        return;
    }
    if (nEditColumn_) {
        switch (nCode) {
        case KEY_DOWN:
            if (nEditRow_ + 1 < nRows_) StartEdit(nEditColumn_, nEditRow_ + 1);
            return;
        case KEY_UP:
            if (nEditRow_ > 0) StartEdit(nEditColumn_, nEditRow_ - 1);
            return;
        case KEY_RIGHT:
            // Right of the last column the edit goes on in column 1 of the next row; KEY_LEFT does
            // the reverse from column 1. At the last or first cell it stays put.
            if (size_t(nEditColumn_) + 1 < aColumns_.size())
                StartEdit(uint16_t(nEditColumn_ + 1), nEditRow_);
            else if (nEditRow_ + 1 < nRows_)
                StartEdit(1, nEditRow_ + 1);
            return;
        case KEY_LEFT:
            if (nEditColumn_ > 1)
                StartEdit(uint16_t(nEditColumn_ - 1), nEditRow_);
            else if (nEditRow_ > 0)
                StartEdit(uint16_t(aColumns_.size() - 1), nEditRow_ - 1);
            return;
        case KEY_RETURN:
        case KEY_ESCAPE:
            EndEdit();
            return;
        case KEY_PAGEUP:
        case KEY_PAGEDOWN:
            // Ends the edit and then breaks, so the switch below still does the paging.
            EndEdit();
            break;
        default:
            // The browser shows the data; typing changes nothing.
            return;
        }
    }
    switch (nCode) {
    case KEY_DOWN: GoToNext(); return;
    case KEY_UP: GoToPrevious(); return;
    // May aim past either end; SetCurRow clamps it.
    case KEY_PAGEDOWN: SetCurRow(nCurRow_ + nPage); return;
    case KEY_PAGEUP: SetCurRow(nCurRow_ - nPage); return;
    case KEY_HOME: GoToFirst(); return;
    case KEY_END: GoToLast(); return;
    default: Window::KeyInput(rEvt); return;
    }
}

void KovBrowseWindow::MouseButtonDown(const MouseEvent& rEvt) {
    GrabFocus();
    if (!rEvt.IsLeft()) return;
    if (rEvt.aPos.y < HeaderHeight()) {
        // An edge in the header wins over selecting the column. The column is kept in nDragColumn_
        // with the mouse captured until the button is released.
        const int32_t nEdge = ResizeEdgeAt(rEvt.aPos.x);
        if (nEdge > 0) {
            nDragColumn_ = nEdge;
            CaptureMouse();
            return;
        }
    }
    int32_t nColumn = 0, nRow = 0;
    HitTest(rEvt.aPos, nColumn, nRow);
    if (nColumn < 0) return;
    if (nRow < 0) {
        SelectColumn(uint16_t(nColumn), rEvt.IsMod1());
    } else if (nRow < nRows_) {
        if (nColumn == 0) {
            if (rEvt.IsShift() && !aSelRows_.empty()) {
                // Shift fills the whole span between the selected rows and the clicked one: with 3
                // and 8 selected, a click on 5 selects 3 to 8.
                const int32_t nFrom = std::min(*aSelRows_.begin(), nRow), nTo = std::max(*aSelRows_.rbegin(), nRow);
                for (int32_t r = nFrom; r <= nTo; ++r) aSelRows_.insert(r);
                SetCurRow(nRow);
                AfterSelection();
            } else {
                SelectRow(nRow, rEvt.IsMod1());
            }
        } else {
            // Editing a field and selecting exclude each other, so both selections go first.
            aSelRows_.clear();
            aSelColumns_.clear();
            StartEdit(uint16_t(nColumn), nRow);
        }
    }
}

void KovBrowseWindow::MouseMove(const MouseEvent& rEvt) {
    // Keeps the resize pointer while a column edge is being dragged.
    if (nDragColumn_ > 0) return;
    SetPointer(rEvt.aPos.y < HeaderHeight() && ResizeEdgeAt(rEvt.aPos.x) > 0 ? POINTER_HSIZEBAR : POINTER_ARROW);
}

void KovBrowseWindow::MouseButtonUp(const MouseEvent& rEvt) {
    if (nDragColumn_ <= 0) return;
    const uint16_t nColumn = uint16_t(nDragColumn_);
    nDragColumn_ = -1;
    ReleaseMouse();
    // The new width runs from the column's left edge to the release point: left at 120 and
    // released at 200 gives 80. A release to the left of it goes negative, and ResizeColumn raises
    // it to 8.
    ResizeColumn(nColumn, rEvt.aPos.x - ColumnLeft(nColumn));
}

void KovBrowseWindow::Command(const CommandEvent& rEvt) {
    if (rEvt.eCommand == COMMAND_WHEEL) {
        // Three rows per wheel line; positive lines scroll towards the first row.
        ScrollToRow(nTopRow_ - 3 * rEvt.nWheelLines);
        return;
    }
    if (rEvt.eCommand != COMMAND_CONTEXTMENU) return;
    // On a data cell the menu of the field editing shell: that field first.
    if (rEvt.bMouseEvent) {
        int32_t nColumn = 0, nRow = 0;
        HitTest(rEvt.aPos, nColumn, nRow);
        // A cell already being edited is left as it is. After the edit starts, the field shell is
        // active, which the test below demands; a keyboard request thus gets the menu only during
        // an edit.
        if (nColumn > 0 && nRow >= 0 && nRow < nRows_ &&
            (nEditColumn_ != uint16_t(nColumn) || nEditRow_ != nRow || eShell_ != KOV_BROWSE_FIELD))
            StartEdit(uint16_t(nColumn), nRow);
    }
    if (eShell_ != KOV_BROWSE_FIELD) return;
    PopupMenu aMenu;
    if (!aMenu.Load(GetKovResManager(), RID_KOV_FIELD_MENU)) return;
    KovBrowseSubShell& rShell = GetSubShell(eShell_);
    aMenu.UpdateStates([&rShell](uint16_t nSlot) {
        PopupSlotState a;
        // Entries the shell has no slot for are greyed out.
        a.bEnabled = rShell.HasSlot(nSlot);
        return a;
    });
    if (const uint16_t nSlot = aMenu.Execute(this, rEvt.aPos)) rShell.Execute(nSlot);
}

// ---- the view

KovQueryBrowseViewSh::KovQueryBrowseViewSh(KovObject& rObject, uint32_t nId, KovQueryDocSh& rDoc)
    : KovQueryViewSh(rObject, nId, rDoc, RID_KOV_BROWSE_VIEW),
      aBrowse_(this, *this, (rDoc.SetViewMode(KOV_VIEW_BROWSE), rDoc)),
      aFirst_(this, 1),
      aPrevious_(this, 2),
      aRowField_(this, 6),
      aNext_(this, 3),
      aLast_(this, 4),
      aAlternative_(this, 8),
      aSend_(this, 9) {
    // The initialiser of aBrowse_ has switched the document to browse mode by now; it does so
    // before building the window, whose constructor already reads the document's columns.
    aFirst_.SetText(GetResText(TXT_FIRST));
    aPrevious_.SetText(GetResText(TXT_PREVIOUS));
    aNext_.SetText(GetResText(TXT_NEXT));
    aLast_.SetText(GetResText(TXT_LAST));
    aSend_.SetText(GetResText(TXT_SEND));
    aAlternative_.SetText(GetResText(TXT_ALTERNATIVE));
    // The buttons go through Execute, so they take the same path as the slots.
    aFirst_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_CURSOR_FIRST); });
    aPrevious_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_CURSOR_UP); });
    aNext_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_CURSOR_DOWN); });
    aLast_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_CURSOR_LAST); });
    aSend_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_QRY_UPDATE); });
    aAlternative_.SetClickHdl([this](PushButton&) { Execute(KOV_SID_QRY_ALTERNATIVE); });
    aSend_.Enable(MaySend(KOV_SID_QRY_UPDATE));
    aAlternative_.Enable(MaySend(KOV_SID_QRY_ALTERNATIVE));
    aRowField_.SetMaxTextLen(10);
    // A row number typed (from 1) goes to that row; 0 and other texts do nothing.
    aRowField_.SetModifyHdl([this](Edit& r) {
        const String aText = r.GetText();
        int64_t nNumber = 0;
        for (uint16_t i = 0; i < aText.Len(); ++i) {
            // The limit is tested before each multiplication, so the 64-bit number cannot
            // overflow.
            if (aText[i] < '0' || aText[i] > '9' || nNumber > 0x7FFFFFFF) return;
            nNumber = nNumber * 10 + (aText[i] - '0');
        }
        if (nNumber < 1 || nNumber > 0x7FFFFFFF) return;
        PlxItemSet aArgs(rDoc_.GetTablePool(), KOV_SID_GOTO_ROW, KOV_SID_GOTO_ROW);
        // Typed rows count from 1, the slot's argument from 0: 25 is sent as 24.
        aArgs.Put(PlxInt32Item(KOV_SID_GOTO_ROW, int32_t(nNumber - 1)));
        Execute(KOV_SID_GOTO_ROW, &aArgs);
    });
    FillViewTabBar();
    SetLayout(LayoutBox()
                  .Add(aBrowse_)
                  .Add(LayoutBox(LayoutBox::ROW)
                           .Add(aFirst_)
                           .Add(aPrevious_)
                           .Add(aRowField_)
                           .Add(aNext_)
                           .Add(aLast_)
                           .AddStretch()
                           .Add(aAlternative_)
                           .Add(aSend_)
                           .Add(aClose_))
                  .Add(aTabBar_));
    SetDefaultSize();
    // Follows the layout and the default size because the number of rows to fetch depends on the
    // window's height.
    aBrowse_.Reset();
    aBrowse_.GrabFocus();
}

KovQueryBrowseViewSh::~KovQueryBrowseViewSh() = default;

// Shows the row counted from 1; -1 clears the field.
void KovQueryBrowseViewSh::ShowRowNumber(int32_t nRow) {
    String aText;
    if (nRow >= 0) aText.AppendNumber(uint32_t(nRow) + 1);
    aRowField_.SetText(aText);
}

void KovQueryBrowseViewSh::Execute(uint16_t nSlot, const PlxItemSet* pArgs) {
    switch (nSlot) {
    case KOV_SID_CURSOR_FIRST: aBrowse_.GoToFirst(); return;
    case KOV_SID_CURSOR_UP: aBrowse_.GoToPrevious(); return;
    case KOV_SID_CURSOR_DOWN: aBrowse_.GoToNext(); return;
    case KOV_SID_CURSOR_LAST: aBrowse_.GoToLast(); return;
    case KOV_SID_GOTO_ROW:
        if (const PlxPoolItem* p = pArgs ? pArgs->GetItem(KOV_SID_GOTO_ROW) : nullptr)
            if (const auto* pRow = dynamic_cast<const PlxInt32Item*>(p)) aBrowse_.GoToRow(pRow->GetValue());
        return;
    case KOV_SID_COLUMN_WIDTH: {
        const PlxPoolItem* p = pArgs ? pArgs->GetItem(KOV_WHICH_COLWIDTH) : nullptr;
        // The arguments carry the width alone; the column is the one ResizeColumn has just
        // recorded.
        PlxItemSet* pSet = rDoc_.GetColumnSet(aBrowse_.GetLastResizedColumn());
        if (p && pSet) pSet->Put(*p);
        return;
    }
    case KOV_SID_QRY_UPDATE:
    case KOV_SID_QRY_ALTERNATIVE: {
        if (!MaySend(nSlot)) return;
        auto& rRows = *rDoc_.GetRowSelection();
        auto& rColumns = *rDoc_.GetColumnSelection();
        // The document's selection lists are filled afresh for each send, so nothing of an earlier
        // one goes along.
        rRows.clear();
        rColumns.clear();
        if (rDoc_.IsRowSelection())
            for (int32_t r = aBrowse_.FirstSelectedRow(); r >= 0; r = aBrowse_.NextSelectedRow(r))
                rRows.push_back(uint32_t(r + 1));
        if (aBrowse_.GetSelectedColumnCount())
            for (uint16_t n = 1; n < aBrowse_.GetColumnCount(); ++n)
                if (aBrowse_.IsColumnSelected(aBrowse_.GetColumnId(n))) rColumns.push_back(n);
        rDoc_.SendQueryToCaller(nSlot == KOV_SID_QRY_ALTERNATIVE);
        return;
    }
    default:
        return;
    }
}

// Walks the slots asked about and disables direct SQL outright, and others when MaySend refuses
// them.
void KovQueryBrowseViewSh::GetState(PlxItemSet& rSet) const {
    PlxWhichIterator aIter(rSet);
    for (uint16_t n = aIter.FirstWhich(); n; n = aIter.NextWhich()) {
        if (n == KOV_SID_DIRECT_SQL)
            rSet.DisableItem(n);
        else if (!MaySend(n))
            rSet.DisableItem(n);
    }
}

void KovQueryBrowseViewSh::Notify(PlxBroadcaster&, const PlxHint& rHint) {
    const auto* pHint = dynamic_cast<const PlxIdHint*>(&rHint);
    if (pHint && (pHint->GetId() & KOV_HINT_SQL_CHANGED)) {
        // The cursor has to be reopened first, because Reset at once reads columns and rows from
        // it.
        rDoc_.OpenResultCursor();
        aBrowse_.Reset();
    }
}
