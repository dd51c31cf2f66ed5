/*
 * Draws the outline groups of the shown table along one direction and turns clicks on their
 * buttons into outline view functions. No positions are stored: painting and hit testing both take
 * lanes from LaneStart and places along the window from GetGroupGeometry, so a button is hit where
 * it was drawn. A press remembers the button under the mouse, and the release runs Execute if it
 * finds the same button again. Execute then has the table view measure its outline windows anew,
 * since the change may alter their depth.
 */
#include "view/TxOutlineWindow.h"

#include <algorithm>

#include "core/TxDocument.h"
#include "core/TxOutline.h"
#include "obgui/Color.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

constexpr int32_t LANE = 12;  // lane and button size
constexpr int32_t EXTRA = 17;

}  // namespace

// The state and the view are held by reference and must outlive the window. It takes no click
// focus, so the keys stay with the grid.
TxOutlineWindow::TxOutlineWindow(Window* pParent, bool bRows, TxViewState& rState, TxTabView& rView, uint16_t nPane)
    : Window(pParent), bRows_(bRows), rState_(rState), rView_(rView), nPane_(nPane) {
    SetClickFocus(false);
}

// Looks the array up on each call, because the shown table can change between calls. Null without
// a document or without an outline for the table, so callers test it before use.
TxOutlineArray* TxOutlineWindow::GetArray() const {
    TxDocument* pDoc = rState_.GetDocument();
    TxOutlineTable* pOutline = pDoc ? pDoc->GetOutlineTable(rState_.GetTableNo()) : nullptr;
    if (!pOutline) return nullptr;
    return bRows_ ? &pOutline->GetRowArray() : &pOutline->GetColArray();
}

// The table view takes this as the window's thickness, so 0 makes the outline strip vanish from
// the layout. Two levels give 2 * 12 + 17 = 41 pixels.
int32_t TxOutlineWindow::GetDepthSize() const {
    const TxOutlineArray* p = GetArray();
    return p && p->GetDepth() ? p->GetDepth() * LANE + EXTRA : 0;
}

void TxOutlineWindow::SetHeaderOffset(int32_t n) {
    if (n == nHeaderOffset_) return;
    nHeaderOffset_ = n;
    Invalidate();
}

int32_t TxOutlineWindow::Thickness() const {
    const Size a = GetOutputSizePixel();
    return bRows_ ? a.width : a.height;
}

// There is one lane more than there are levels, for the last level button, and all lanes are
// centred together. With two levels and a thickness of 41 the rest is (41 - 36) / 2 = 2, so the
// lanes start at 2, 14 and 26.
int32_t TxOutlineWindow::LaneStart(uint16_t nLane, uint16_t nLevels) const {
    return (Thickness() - (nLevels + 1) * LANE) / 2 + LANE * nLane;
}

void TxOutlineWindow::VisibleRange(uint16_t& rFirst, uint16_t& rLast) const {
    const TxDocument* pDoc = rState_.GetDocument();
    const uint16_t nTab = rState_.GetTableNo();
    // Panes 0 and 1 are the upper ones, 2 and 3 the lower ones, and odd numbers lie on the right.
    // Rows therefore take their part from the half, columns from the low bit.
    const uint16_t nPart = bRows_ ? uint16_t(nPane_ >= 2 ? 1 : 0) : uint16_t(nPane_ & 1);
    uint16_t n = bRows_ ? rState_.GetFirstVisibleRow(nPart) : rState_.GetFirstVisibleCol(nPart);
    // Back over the hidden ones just before it: their group's button sits
    // before the first one shown.
    while (n > 0 && pDoc &&
           (bRows_ ? pDoc->GetRowHeight(uint16_t(n - 1), nTab) : pDoc->GetColWidth(uint16_t(n - 1), nTab)) == 0)
        --n;
    rFirst = n;
    const uint16_t nCount = bRows_ ? rState_.VisibleCellsY(nPart) : rState_.VisibleCellsX(nPart);
    // Counted from the first visible one, not from the hidden ones stepped back over. With row 10
    // first, rows 8 and 9 hidden and 20 visible, the range is 8 to 30.
    const uint32_t nLast = uint32_t(bRows_ ? rState_.GetFirstVisibleRow(nPart) : rState_.GetFirstVisibleCol(nPart)) +
                           nCount;
    rLast = uint16_t(std::min<uint32_t>(nLast, bRows_ ? 8191 : 255));
}

// The three results are set only when it returns true, so a caller must not read them after false.
bool TxOutlineWindow::GetGroupGeometry(uint16_t nLevel, uint16_t nEntry, int32_t& rStart, int32_t& rEnd,
                                       int32_t& rButton) const {
    TxOutlineArray* pArray = GetArray();
    const TxOutlineEntry* p = pArray ? pArray->GetEntry(nLevel, nEntry) : nullptr;
    if (!p || !p->IsVisible()) return false;
    uint16_t nFirst, nLast;
    VisibleRange(nFirst, nLast);
    if (p->GetEnd() < nFirst || p->GetStart() > nLast) return false;
    const TxDocument* pDoc = rState_.GetDocument();
    const uint16_t nTab = rState_.GetTableNo();
    if (bRows_) {
        // A group of rows that a filter hid entirely is not there.
        bool bShown = false;
        // The loop stops at the first row that no filter hides. Its 32-bit counter cannot wrap,
        // even for an end at the top of the 16-bit range.
        for (uint32_t r = p->GetStart(); r <= p->GetEnd() && !bShown; ++r)
            bShown = !pDoc->IsFiltered(uint16_t(r), nTab);
        if (!bShown) return false;
    }
    const uint16_t nStart = p->GetStart();
    const uint32_t nAfter = uint32_t(p->GetEnd()) + 1;
    const Point a = rState_.CellToPixel(bRows_ ? 0 : nStart, bRows_ ? nStart : 0, nPane_);
    const Point b = rState_.CellToPixel(bRows_ ? 0 : uint16_t(std::min<uint32_t>(nAfter, 255)),
                                        bRows_ ? uint16_t(std::min<uint32_t>(nAfter, 8191)) : 0, nPane_);
    // Cell positions count from the pane's edge, while this window starts earlier by the header
    // zone, so the offset is added.
    rStart = (bRows_ ? a.y : a.x) + nHeaderOffset_;
    rEnd = (bRows_ ? b.y : b.x) + nHeaderOffset_;
    const bool bFirstHidden =
        (bRows_ ? pDoc->GetRowHeight(nStart, nTab) : pDoc->GetColWidth(nStart, nTab)) == 0;
    // The button sits near the group's start, but a short group centres it instead. Start 100 and
    // end 120 give min(101, 104) = 101; an end of 110 gives 99. If the first row or column is
    // hidden it straddles the start, at 94.
    rButton = std::min(bFirstHidden ? rStart - 6 : rStart + 1, (rStart + rEnd - LANE) / 2);
    return true;
}

// A number replaces the plus or minus sign, and bPlus then has no effect. The sign is a minus,
// which the vertical stroke turns into a plus.
void TxOutlineWindow::DrawButton(const Rectangle& r, bool bPlus, const String* pNumber) {
    SetPen(Pen(Color(COL_GRAY)));
    SetFillInBrush(Brush(Color(COL_WHITE)));
    DrawRect(r);
    SetPen(Pen(Color(COL_BLACK)));
    if (pNumber) {
        DrawText(Point(r.Left() + 3, r.Top()), *pNumber);
        return;
    }
    const int32_t cx = (r.Left() + r.Right()) / 2, cy = (r.Top() + r.Bottom()) / 2;
    DrawLine(Point(r.Left() + 3, cy), Point(r.Right() - 3, cy));
    if (bPlus) DrawLine(Point(cx, r.Top() + 3), Point(cx, r.Bottom() - 3));
}

void TxOutlineWindow::Paint(const Rectangle& rRect) {
    const Size aSize = GetOutputSizePixel();
    SetPen(Pen(PEN_NULL));
    SetFillInBrush(Brush(Color(COL_BUTTONFACE)));
    DrawRect(rRect);
    TxOutlineArray* pArray = GetArray();
    if (!pArray || !pArray->GetDepth()) return;
    const uint16_t nLevels = pArray->GetDepth();
    const int32_t nThick = Thickness();
    // Both helpers take positions along and across the groups and swap them for row windows, so
    // the drawing below is written once for both directions.
    auto Rect = [this](int32_t nAlong, int32_t nAcross, int32_t nAlongSize, int32_t nAcrossSize) {
        return bRows_ ? Rectangle(Point(nAcross, nAlong), Size(nAcrossSize, nAlongSize))
                      : Rectangle(Point(nAlong, nAcross), Size(nAlongSize, nAcrossSize));
    };
    auto Line = [this](int32_t a1, int32_t c1, int32_t a2, int32_t c2) {
        if (bRows_)
            DrawLine(Point(c1, a1), Point(c2, a2));
        else
            DrawLine(Point(a1, c1), Point(a2, c2));
    };
    SetPen(Pen(Color(COL_BLACK)));
    Line(0, nThick - 1, bRows_ ? aSize.height : aSize.width, nThick - 1);
    // Level buttons appear just in the window that covers the header zone. There is one more than
    // there are levels: two levels give the buttons 1, 2 and 3.
    if (nHeaderOffset_ > 0) {
        for (uint16_t i = 0; i <= nLevels; ++i) {
            String aNumber;
            aNumber.AppendNumber(uint32_t(i + 1));
            DrawButton(Rect((nHeaderOffset_ - LANE) / 2, LaneStart(i, nLevels), LANE, LANE), false, &aNumber);
        }
        SetPen(Pen(Color(COL_BLACK)));
        Line(nHeaderOffset_ - 1, 0, nHeaderOffset_ - 1, nThick);
    }
    for (uint16_t l = 0; l < nLevels; ++l)
        for (uint16_t i = 0; i < pArray->GetCount(l); ++i) {
            int32_t nStart, nEnd, nButton;
            if (!GetGroupGeometry(l, i, nStart, nEnd, nButton)) continue;
            const TxOutlineEntry* p = pArray->GetEntry(l, i);
            const int32_t nLane = LaneStart(l, nLevels);
            if (!p->IsHidden()) {
                // The bracket along the group, a short stroke at its end.
                SetPen(Pen(PEN_NULL));
                SetFillInBrush(Brush(Color(COL_BLACK)));
                // A group that starts before the visible part is cut at the header zone, so its
                // bracket does not run over the level buttons.
                const int32_t nFrom = std::max(nStart, nHeaderOffset_);
                if (nEnd - 1 > nFrom) DrawRect(Rect(nFrom, nLane + LANE / 2, nEnd - 1 - nFrom, 2));
                DrawRect(Rect(nEnd - 2, nLane + LANE / 2, 2, LANE / 2));
            }
            if (nButton + LANE > nHeaderOffset_)
                DrawButton(Rect(nButton, nLane, LANE, LANE), p->IsHidden(), nullptr);
        }
}

bool TxOutlineWindow::HitButton(const Point& rPos, uint16_t& rLevel, uint16_t& rEntry, bool& rLevelButton,
                                Rectangle& rRect) const {
    TxOutlineArray* pArray = GetArray();
    if (!pArray || !pArray->GetDepth()) return false;
    const uint16_t nLevels = pArray->GetDepth();
    const int32_t nAlong = bRows_ ? rPos.y : rPos.x, nAcross = bRows_ ? rPos.x : rPos.y;
    auto Rect = [this](int32_t a, int32_t c) {
        return bRows_ ? Rectangle(Point(c, a), Size(LANE, LANE)) : Rectangle(Point(a, c), Size(LANE, LANE));
    };
    // The borders count as inside on both ends, so a point between two lanes is tried in the first
    // and, if no button is there, in the next. The level button is tested before the groups of its
    // lane.
    for (uint16_t i = 0; i <= nLevels; ++i) {
        const int32_t nLane = LaneStart(i, nLevels);
        if (nAcross < nLane || nAcross > nLane + LANE) continue;
        const int32_t nLevelPos = (nHeaderOffset_ - LANE) / 2;
        if (nHeaderOffset_ > 0 && nAlong >= nLevelPos && nAlong <= nLevelPos + LANE) {
            rLevel = i, rEntry = 0, rLevelButton = true, rRect = Rect(nLevelPos, nLane);
            return true;
        }
        // The last lane has a level button but no groups, so there is no entry list to read for
        // it.
        if (i == nLevels) continue;
        // Runs against the order of painting, so where buttons overlap the one drawn on top gets
        // the click.
        for (uint16_t k = pArray->GetCount(i); k-- > 0;) {
            int32_t nStart, nEnd, nButton;
            if (!GetGroupGeometry(i, k, nStart, nEnd, nButton)) continue;
            if (nAlong >= nButton && nAlong <= nButton + LANE) {
                rLevel = i, rEntry = k, rLevelButton = false, rRect = Rect(nButton, nLane);
                return true;
            }
        }
    }
    return false;
}

// Does nothing while the view has no input or the table no outline. The view functions ask for
// columns, hence the inverted bRows_. A group button toggles: a hidden group is shown, a shown one
// hidden.
void TxOutlineWindow::Execute(uint16_t nLevel, uint16_t nEntry, bool bLevelButton) {
    TxViewFunc* pFunc = rView_.GetInput() ? rView_.GetInput()->GetViewFunc() : nullptr;
    TxOutlineArray* pArray = GetArray();
    if (!pFunc || !pArray) return;
    const bool bColumns = !bRows_;
    if (bLevelButton) {
        pFunc->SelectOutlineLevel(bColumns, nLevel, true, true);
    } else if (const TxOutlineEntry* p = pArray->GetEntry(nLevel, nEntry)) {
        if (p->IsHidden())
            pFunc->ShowOutlineEntry(bColumns, nLevel, nEntry, true, true);
        else
            pFunc->HideOutlineEntry(bColumns, nLevel, nEntry, true, true);
    }
    rView_.UpdateOutlineWindows();
}

void TxOutlineWindow::MouseButtonDown(const MouseEvent& rEvt) {
    Rectangle aRect;
    // The pressed members are written by HitButton only on a hit, so they mean something just
    // while bPressed_ is true.
    bPressed_ = rEvt.IsLeft() && HitButton(rEvt.aPos, nPressedLevel_, nPressedEntry_, bPressedLevelButton_, aRect);
}

void TxOutlineWindow::MouseButtonUp(const MouseEvent& rEvt) {
    if (!bPressed_) return;
    // Cleared before anything runs, so one press leads to one action at most.
    bPressed_ = false;
    uint16_t nLevel, nEntry;
    bool bLevel;
    Rectangle aRect;
    // Released over the button it was pressed on: the button acts.
    if (HitButton(rEvt.aPos, nLevel, nEntry, bLevel, aRect) && nLevel == nPressedLevel_ && nEntry == nPressedEntry_ &&
        bLevel == bPressedLevelButton_)
        Execute(nLevel, nEntry, bLevel);
}
