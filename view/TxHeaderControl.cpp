/*
 * Draws the column and row headers of a table view and turns mouse work on them into marks and new
 * sizes. The base class handles hit testing, edge dragging and painting along one axis, and asks
 * the column and row classes for the first visible entry, sizes and texts. A press on an edge
 * starts a drag that ends in SetEntrySize or HideEntries; other presses go to the mouse selector.
 * New sizes pass through the view functions, or straight to the document when there is no window.
 * Between press and release the dragged entry, the start position and the tracking rectangle must
 * stay as the last handler left them.
 */
#include "view/TxHeaderControl.h"

#include <algorithm>
#include <vector>

#include "core/TxDocument.h"
#include "obgui/Brush.h"
#include "obgui/Color.h"
#include "obgui/Pen.h"
#include "textengine/EditView.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

constexpr uint16_t MAX_COLS = 256;
constexpr uint16_t MAX_ROWS = 8192;
constexpr int32_t MIN_ENTRY = 10;

Color Numbered(uint16_t n) { return Color(static_cast<ColorName>(n)); }

// At most this many ranges of columns (rows) go to the view functions at
// once: buffers of 512 and 16384 bytes, four bytes a range.
constexpr size_t MAX_COL_RANGES = 128;
// Marking every other entry gives the most runs, half the entries: 256 / 2 = 128 and 8192 / 2 =
// 4096. The limits thus never cut a run off, but they must grow with MAX_COLS and MAX_ROWS.
constexpr size_t MAX_ROW_RANGES = 4096;

// Runs of whole-marked entries of the current table, at most nMax ranges.
template <class IsMarked>
std::vector<TxMarkRange> MarkedRuns(uint16_t nCount, size_t nMax, IsMarked isMarked) {
    std::vector<TxMarkRange> aRuns;
    uint16_t i = 0;
    while (i < nCount && aRuns.size() < nMax) {
        while (i < nCount && !isMarked(i)) ++i;
        if (i >= nCount) break;
        const uint16_t nStart = i;
        while (i < nCount && isMarked(i)) ++i;
        // Both ends are inclusive, as i already stands one past the run: marks on 1, 2 and 5 give
        // 1..2 and 5..5.
        aRuns.push_back({nStart, static_cast<uint16_t>(i - 1)});
    }
    return aRuns;
}

// The view functions of the table view's window the header belongs to; null
// for a header over a bare view state.
TxViewFunc* ViewFuncOf(const TxViewState& rState) {
    TxTabView* pView = rState.GetTabView();
    TxViewInput* pInput = pView ? pView->GetInput() : nullptr;
    return pInput ? pInput->GetViewFunc() : nullptr;
}

// Headers keep off the mouse while references are picked (or a reference
// dialog is busy) or the active pane edits a cell: a width changed then would
// move the cells under the input.
bool IsViewBusy(const TxViewState& rState) {
    TxTabView* pView = rState.GetTabView();
    if (!pView) return false;
    if (pView->IsRefInput()) return true;
    if (TxViewInput* pInput = pView->GetInput(); pInput && pInput->IsRefDialogBusy()) return true;
    const EditView* pEdit = pView->GetEditView();
    // An edit view in another window than the active pane does not block the headers.
    return pEdit && pEdit->GetWindow() == pView->GetActivePane();
}

// Pixels to the mode and size of the view functions: -1 the optimal size,
// 1..9 pixels become 10.
void SizeToMode(int32_t nPixels, double fInvScale, uint16_t& nMode, uint16_t& nTwips) {
    if (nPixels < 0) {
        nMode = SIZE_OPTIMAL;
        nTwips = 0;
        return;
    }
    // 0 is left alone, since a direct size of zero means hide.
    if (nPixels >= 1 && nPixels < MIN_ENTRY) nPixels = MIN_ENTRY;
    nMode = SIZE_DIRECT;
    // Capped before the cast, as a double beyond the range of uint16_t has no defined conversion.
    // With 15 twips a pixel, 20 pixels give 300, and 6 pixels are first raised to 10 and give 150.
    nTwips = static_cast<uint16_t>(std::min(nPixels * fInvScale, 65535.0));
}

// What an edge drag of an entry sizes: every whole-marked run when the entry
// is whole-marked, else the entry alone.
std::vector<TxMarkRange> RunsOf(const TxDocument& rDoc, bool bColumns, uint16_t nEntry, uint16_t nTab) {
    auto IsMarked = [&](uint16_t e) { return TxHeaderSelectClient::IsWholeMarked(rDoc, bColumns, e, nTab); };
    // With columns 1 and 3 whole-marked, dragging the edge of 1 sizes both, while dragging that of
    // 2 sizes 2 alone.
    if (!IsMarked(nEntry)) return {{nEntry, nEntry}};
    return bColumns ? MarkedRuns(MAX_COLS, MAX_COL_RANGES, IsMarked) : MarkedRuns(MAX_ROWS, MAX_ROW_RANGES, IsMarked);
}

// Sizes the runs through the window's view functions, with undo; a header
// over a bare view state (no window) sets a direct size on the document.
void SizeRuns(const TxViewState& rState, bool bColumns, const std::vector<TxMarkRange>& rRuns, uint16_t nMode,
              uint16_t nTwips) {
    TxDocument* pDoc = rState.GetDocument();
    if (!pDoc) return;
    if (TxViewFunc* pFunc = ViewFuncOf(rState)) {
        pFunc->SetWidthOrHeight(bColumns, rRuns, nMode, nTwips, true, true);
        return;
    }
    // The optimal size needs the view functions; without them the request is dropped.
    if (nMode != SIZE_DIRECT) return;
    const uint16_t nTab = rState.GetTableNo();
    for (const TxMarkRange& r : rRuns) {
        if (bColumns) {
            for (uint32_t c = r.first; c <= r.last; ++c) {
                // Zero twips only hides: the stored width stays untouched, so showing the column
                // again can bring it back.
                if (nTwips) pDoc->SetColWidth(static_cast<uint16_t>(c), nTab, nTwips);
                pDoc->ShowColumn(static_cast<uint16_t>(c), nTab, nTwips != 0);
            }
        } else {
            if (nTwips) pDoc->SetRowHeightRange(r.first, r.last, nTab, nTwips);
            for (uint32_t k = r.first; k <= r.last; ++k) pDoc->ShowRow(static_cast<uint16_t>(k), nTab, nTwips != 0);
        }
    }
}

// An edge dragged to nPixels (-1: double-clicked for the optimal size).
void ResizeEntry(const TxViewState& rState, bool bColumns, uint16_t nEntry, int32_t nPixels) {
    const TxDocument* pDoc = rState.GetDocument();
    if (!pDoc) return;
    uint16_t nMode, nTwips;
    SizeToMode(nPixels, rState.GetInvScale(), nMode, nTwips);
    SizeRuns(rState, bColumns, RunsOf(*pDoc, bColumns, nEntry, rState.GetTableNo()), nMode, nTwips);
}

}  // namespace

TxHeaderControl::TxHeaderControl(Window* pFrame, uint16_t nEntryCount, uint16_t nOrientation)
    : Window(pFrame, 0), pFrame_(pFrame), nOrientation_(nOrientation), bVertical_(nOrientation & 1),
      nEntryCount_(nEntryCount) {
    // Sized from the font the entries are painted in: the widest row number
    // (8192) fits across a row header, a line of text into a column header.
    Font aFont;
    // Set before measuring, as the text sizes in the next line depend on it.
    SetFont(aFont);
    SetSizePixel(Size(std::max<int32_t>(32, GetTextWidth(String("8888")) + 8), std::max<int32_t>(16, GetTextHeight() + 4)));
    ChangeBackgroundBrush(Brush(Numbered(25)));
    // A click or drag here leaves the keys with the grid.
    SetClickFocus(false);
}

TxHeaderControl::~TxHeaderControl() = default;

int32_t TxHeaderControl::Extent() const {
    const Size aSize = GetOutputSizePixel();
    return bVertical_ ? aSize.height : aSize.width;
}

// Counts pixels from the first visible entry, so an entry scrolled out before it gives 0; a number
// past the last gives a position just beyond the header.
int32_t TxHeaderControl::GetEntryPos(uint16_t nEntry) const {
    if (nEntry >= nEntryCount_) return Extent() + 1;
    int32_t nPos = 0;
    for (uint16_t i = GetFirstVisibleEntry(); i < nEntry; ++i) nPos += GetEntrySize(i);
    return nPos;
}

// Walks the end edges from the first visible entry, keeping the best answer so far in nResult.
// With sizes 50, 0 and 50 the edges lie at 49, 49 and 99. Position 48 stops at entry 0, on its
// edge; position 50 goes on to the hidden entry 1, which can so be dragged open again; position 70
// ends inside entry 2.
uint16_t TxHeaderControl::HitTest(int32_t nPos, bool& bOnEdge) const {
    bOnEdge = false;
    const uint16_t nFirst = GetFirstVisibleEntry();
    const int32_t nExtent = Extent();
    // An edge is the last pixel of its entry, so the sum starts one before pixel 0.
    int32_t nEdge = -1;
    uint16_t nResult = nFirst;
    for (uint32_t k = 1;; ++k) {
        const uint32_t g = nFirst + k - 1;
        if (g >= nEntryCount_)
            nEdge = nExtent + 1;
        else
            nEdge += GetEntrySize(static_cast<uint16_t>(g));
        const int32_t d = nPos - nEdge;
        // The search goes on past an edge: hidden entries after it share
        // it, and the last of them is the one found.
        if (d >= -2 && d <= 2) {
            bOnEdge = true;
            nResult = static_cast<uint16_t>(std::min<uint32_t>(g, nEntryCount_ - 1));
        } else if (d >= 0) {
            // More than two pixels past this edge, the next entry is the candidate, and an edge
            // found earlier no longer counts.
            bOnEdge = false;
            nResult = static_cast<uint16_t>(std::min<uint32_t>(g + 1, nEntryCount_ - 1));
        }
        // Goes on only while the position lies beyond the edge and the edge is still within the
        // header.
        if (!(nEdge < nExtent && d > 0) || g >= nEntryCount_) break;
    }
    return nResult;
}

// The tracking line is drawn on the frame, not on the header, so the header's own origin is added:
// a header at x 40 with the mouse at 100 gives a line at 140. It spans the whole frame, across the
// cells too.
Rectangle TxHeaderControl::TrackRect(int32_t nPos) const {
    const Point aOrigin = GetPosPixel();
    const Size aFrame = pFrame_ ? pFrame_->GetOutputSizePixel() : GetOutputSizePixel();
    if (bVertical_) return Rectangle(Point(0, aOrigin.y + nPos), Size(aFrame.width, 2));
    return Rectangle(Point(aOrigin.x + nPos, 0), Size(2, aFrame.height));
}

void TxHeaderControl::MouseButtonDown(const MouseEvent& rEvt) {
    if (IsDisabled()) return;
    // Comes before the selector sees the press, so that marking works on a pane belonging to this
    // header.
    SelectPart();
    const int32_t m = Along(rEvt.aPos);
    bool bOnEdge = false;
    const uint16_t nHit = HitTest(m, bOnEdge);
    if (!bOnEdge) {
        if (pSelector_) pSelector_->SelMouseButtonDown(rEvt);
        return;
    }
    nDragEntry_ = nHit;
    // Odd click counts, and 0, start a drag; even ones ask for the optimal size. The first click
    // of a double click thus starts a drag too, which its release ends without effect as long as
    // bMoved_ is false.
    if (rEvt.nClicks == 0 || rEvt.nClicks % 2 == 1) {
        nDragStart_ = m;
        aTrackRect_ = TrackRect(m);
        // Inverting the same rectangle twice restores the picture, so each call here needs a
        // second one with an unchanged aTrackRect_.
        if (pFrame_) pFrame_->InvertTracking(aTrackRect_);
        CaptureMouse();
        bDragging_ = true;
        bMoved_ = false;
    } else {
        SetEntrySize(nDragEntry_, -1);
        SetPointer(POINTER_ARROW);
    }
}

void TxHeaderControl::MouseMove(const MouseEvent& rEvt) {
    if (IsDisabled()) {
        SetPointer(POINTER_ARROW);
        return;
    }
    const int32_t m = Along(rEvt.aPos);
    if (bDragging_) {
        // Takes the old line away before the rectangle is replaced; in the other order it would
        // stay on the screen.
        if (pFrame_) pFrame_->InvertTracking(aTrackRect_);
        aTrackRect_ = TrackRect(m);
        if (pFrame_) pFrame_->InvertTracking(aTrackRect_);
        // Stays set once the mouse has gone two pixels, even if it returns to the start.
        if (std::abs(m - nDragStart_) >= 2) bMoved_ = true;
        return;
    }
    bool bOnEdge = false;
    HitTest(m, bOnEdge);
    // With a button held the pointer stays an arrow, as the mouse is then marking entries rather
    // than looking for an edge.
    const bool bSizing = bOnEdge && !(rEvt.nButtons & MOUSE_BUTTONS);
    SetPointer(bSizing ? (bVertical_ ? POINTER_VSIZEBAR : POINTER_HSIZEBAR) : POINTER_ARROW);
    if (pSelector_) pSelector_->SelMouseMove(rEvt);
}

void TxHeaderControl::MouseButtonUp(const MouseEvent& rEvt) {
    if (IsDisabled()) return;
    if (!bDragging_) {
        if (pSelector_) pSelector_->SelMouseButtonUp(rEvt);
        return;
    }
    if (pFrame_) pFrame_->InvertTracking(aTrackRect_);
    ReleaseMouse();
    bDragging_ = false;
    const int32_t m = Along(rEvt.aPos);
    // For an entry starting at 100, a release at 160 gives 62 pixels, one at 98 gives 0, which
    // hides it, and one at 60 gives -38, which goes into the loop below.
    int32_t nSize = m - GetEntryPos(nDragEntry_) + 2;
    if (nSize < 0) {
        // Dragged back over the entry: hide it and every entry fully passed.
        uint16_t nFirst = nDragEntry_;
        while (nSize < 0 && nFirst > 0) {
            // Continuing with -38: a previous entry of 30 pixels leaves -8 and is hidden too; the
            // next, with 50, brings the sum to 42 and stays, as the mouse did not pass all of it.
            nSize += GetEntrySize(static_cast<uint16_t>(nFirst - 1));
            if (nSize >= 0) break;
            --nFirst;
        }
        HideEntries(nFirst, nDragEntry_);
    } else if (bMoved_) {
        // A mere click on the edge must not size: pressed on the last pixel of a 50 pixel entry,
        // the formula above already gives 51.
        SetEntrySize(nDragEntry_, nSize);
    }
}

// Takes the device and size as parameters and draws from the first visible entry until the space
// is full. Filling the background first also covers what lies beyond the last entry.
void TxHeaderControl::PaintEntries(OutputDevice& rDev, const Size& rSize) {
    const int32_t nExtent = bVertical_ ? rSize.height : rSize.width;
    const int32_t nThick = bVertical_ ? rSize.width : rSize.height;
    rDev.SetPen(Pen(Numbered(25)));
    rDev.SetFillInBrush(Brush(Numbered(25)));
    rDev.DrawRect(Rectangle(Point(0, 0), rSize));
    Font aFont;
    aFont.SetTransparent(true);
    rDev.SetFont(aFont);
    const int32_t nTextHeight = rDev.GetTextHeight();
    int32_t nPos = 0;
    for (uint32_t e = GetFirstVisibleEntry(); e < nEntryCount_ && nPos < nExtent; ++e) {
        const uint16_t nEntry = static_cast<uint16_t>(e);
        const int32_t nSize = GetEntrySize(nEntry);
        // A hidden entry takes no room; the shown entry before it carries the sign, a second line
        // beside its end edge.
        if (nSize == 0) continue;
        const int32_t nEnd = nPos + nSize - 1;
        // Along the header the box runs nPos..nEnd, across 0..nThick-1.
        auto pt = [this](int32_t along, int32_t across) {
            // Swaps the axes for rows, so the same lines below draw both kinds of header.
            return bVertical_ ? Point(across, along) : Point(along, across);
        };
        rDev.SetPen(Pen(Numbered(26)));
        rDev.DrawLine(pt(nPos, 0), pt(nEnd, 0));           // the edge at the start across
        rDev.DrawLine(pt(nPos, 0), pt(nPos, nThick - 1));  // the start edge
        rDev.SetPen(Pen(Numbered(0)));
        rDev.DrawLine(pt(nEnd, 0), pt(nEnd, nThick - 1));           // the end edge
        rDev.DrawLine(pt(nPos, nThick - 1), pt(nEnd, nThick - 1));  // the far side
        if (e + 1 < nEntryCount_ && GetEntrySize(static_cast<uint16_t>(e + 1)) == 0)
            rDev.DrawLine(pt(nEnd - 1, 0), pt(nEnd - 1, nThick - 1));  // hidden entries follow
        const String aText = GetEntryText(nEntry);
        const int32_t nWidth = rDev.GetTextWidth(aText);
        // Row numbers are centred both ways: in a header 40 wide, a text of 24 starts at 8. Column
        // letters are centred along the header only and sit 2 pixels from the top.
        if (bVertical_)
            rDev.DrawText(Point((nThick - nWidth) / 2, nPos + (nSize - nTextHeight) / 2), aText);
        else
            rDev.DrawText(Point(nPos + (nSize - nWidth + 1) / 2, 2), aText);
        nPos += nSize;
    }
}

// The rectangle is ignored and the whole header drawn again.
void TxHeaderControl::Paint(const Rectangle&) { PaintEntries(*this, GetOutputSizePixel()); }

// ---- columns

TxColumnHeader::TxColumnHeader(Window* pFrame, TxViewState& rViewState, uint16_t nPart)
    : TxHeaderControl(pFrame, MAX_COLS, 0), rViewState_(rViewState), nPart_(nPart), aSelectClient_(rViewState, true),
      aSelector_(this, &aSelectClient_, MOUSESEL_MULTIPLE) {
    aSelector_.EnableDrag(false);
    SetMouseSelector(&aSelector_);
    Show();
}

// The selector is a member and is destroyed before the base class, so the base's pointer to it is
// cleared first.
TxColumnHeader::~TxColumnHeader() { SetMouseSelector(nullptr); }

bool TxColumnHeader::IsDisabled() const { return bDisabled_ || IsViewBusy(rViewState_); }

// Good for one or two letters, up to 701 (ZZ). 25 gives Z; 27 gives 27 / 26 - 1 = 0, A, and 27 %
// 26 = 1, B, so AB.
String TxColumnHeader::ColumnLetters(uint16_t nCol) {
    String aText;
    if (nCol < 26) {
        aText.Append(static_cast<char>('A' + nCol));
    } else {
        aText.Append(static_cast<char>('A' + nCol / 26 - 1));
        aText.Append(static_cast<char>('A' + nCol % 26));
    }
    return aText;
}

uint16_t TxColumnHeader::GetFirstVisibleEntry() const { return rViewState_.GetFirstVisibleCol(nPart_); }

uint16_t TxColumnHeader::GetEntrySize(uint16_t nEntry) const {
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pDoc) return 0;
    // The cast cuts fractions off, so a very narrow column can come out as 0 pixels and is then
    // painted and hit like a hidden one.
    return static_cast<uint16_t>(pDoc->GetColWidth(nEntry, rViewState_.GetTableNo()) * rViewState_.GetScale());
}

String TxColumnHeader::GetEntryText(uint16_t nEntry) const { return ColumnLetters(nEntry); }

// Passes -1 on for the optimal size. The callback, if one is set, runs after the document has
// changed and before the header is repainted.
void TxColumnHeader::SetEntrySize(uint16_t nEntry, int32_t nPixels) {
    ResizeEntry(rViewState_, true, nEntry, nPixels);
    if (fnChanged_) fnChanged_();
    Invalidate();
}

// Goes past RunsOf on purpose: just the entries dragged over are hidden, even when other marked
// columns exist.
void TxColumnHeader::HideEntries(uint16_t nFirst, uint16_t nLast) {
    SizeRuns(rViewState_, true, {{nFirst, nLast}}, SIZE_DIRECT, 0);
    if (fnChanged_) fnChanged_();
    Invalidate();
}

// Moves the active pane to this header's part and keeps its other half: part 1 turns pane 0 into 1
// and 2 into 3, part 0 turns them back. A pane already in the part stays active.
void TxColumnHeader::SelectPart() {
    const uint16_t nPane = rViewState_.GetActivePane();
    if (nPart_ == 1) {
        if (nPane == 0) rViewState_.SetActivePane(1);
        if (nPane == 2) rViewState_.SetActivePane(3);
    } else {
        if (nPane == 1) rViewState_.SetActivePane(0);
        if (nPane == 3) rViewState_.SetActivePane(2);
    }
}

// ---- rows

TxRowHeader::TxRowHeader(Window* pFrame, TxViewState& rViewState, uint16_t nPart)
    : TxHeaderControl(pFrame, MAX_ROWS, 1), rViewState_(rViewState), nPart_(nPart), aSelectClient_(rViewState, false),
      aSelector_(this, &aSelectClient_, MOUSESEL_MULTIPLE) {
    aSelector_.EnableDrag(false);
    SetMouseSelector(&aSelector_);
    Show();
}

TxRowHeader::~TxRowHeader() { SetMouseSelector(nullptr); }

bool TxRowHeader::IsDisabled() const { return bDisabled_ || IsViewBusy(rViewState_); }

uint16_t TxRowHeader::GetFirstVisibleEntry() const { return rViewState_.GetFirstVisibleRow(nPart_); }

uint16_t TxRowHeader::GetEntrySize(uint16_t nEntry) const {
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pDoc) return 0;
    // Cut to whole pixels as for columns, so a very low row can count as hidden.
    return static_cast<uint16_t>(pDoc->GetRowHeight(nEntry, rViewState_.GetTableNo()) * rViewState_.GetScale());
}

// Rows count from 0 inside and from 1 on the screen.
String TxRowHeader::GetEntryText(uint16_t nEntry) const { return String(static_cast<int32_t>(nEntry) + 1); }

void TxRowHeader::SetEntrySize(uint16_t nEntry, int32_t nPixels) {
    ResizeEntry(rViewState_, false, nEntry, nPixels);
    if (fnChanged_) fnChanged_();
    Invalidate();
}

// Hides exactly this range, whatever rows are marked.
void TxRowHeader::HideEntries(uint16_t nFirst, uint16_t nLast) {
    SizeRuns(rViewState_, false, {{nFirst, nLast}}, SIZE_DIRECT, 0);
    if (fnChanged_) fnChanged_();
    Invalidate();
}

// The row counterpart steps by two: part 1 turns pane 0 into 2 and 1 into 3, part 0 turns them
// back, so the column half is kept.
void TxRowHeader::SelectPart() {
    const uint16_t nPane = rViewState_.GetActivePane();
    if (nPart_ == 1) {
        if (nPane == 0) rViewState_.SetActivePane(2);
        if (nPane == 1) rViewState_.SetActivePane(3);
    } else {
        if (nPane == 2) rViewState_.SetActivePane(0);
        if (nPane == 3) rViewState_.SetActivePane(1);
    }
}
