/*
 * Builds, shows and places the windows of a table view: four grid panes in two rows (0 and 1
 * above, 2 and 3 below), with headers, outlines, scroll bars, splitters and the table tabs around
 * them. The view state holds the split, the scroll positions and which parts are wanted;
 * UpdateShowHide turns that into visibility and LayoutWindows into positions, ending with the
 * scroll bars. Column parts count from the left and row parts from the top, but an unsplit view
 * uses column part 0 and row part 1, that is pane 2. PlaceHeaders must run after construction to
 * replace the plain header and tab windows.
 */
#include "view/TxTabView.h"

#include <algorithm>

#include "core/TxDocument.h"
#include "view/TxGridPane.h"
#include "view/TxGridSelectClient.h"
#include "view/TxHeaderControl.h"
#include "view/TxObjectActivation.h"
#include "view/TxOutlineWindow.h"
#include "view/TxTableTabBar.h"

namespace {

constexpr double fTwipsToDraw = 1.7572990175729903;
// The least width or height left on either side of a split; a split closer to an edge is switched
// off.
constexpr int32_t nMinSplit = 30;
// Thickness of a splitter, left free between the parts it divides.
constexpr int32_t nHandle = 3;

}  // namespace

TxCornerWindow::TxCornerWindow(Window* pParent, TxTabView& rView, uint16_t nKind)
    : Window(pParent), rView_(rView), nKind_(nKind) {
    SetFillInBrush(Brush(Color(COL_BUTTONFACE)));
    SetClickFocus(false);
}

void TxCornerWindow::Paint(const Rectangle& rRect) {
    const Size aSize = GetOutputSizePixel();
    SetPen(Pen(PEN_NULL));
    SetFillInBrush(Brush(Color(COL_BUTTONFACE)));
    DrawRect(rRect);
    const int32_t nR = aSize.width - 1;
    const int32_t nB = aSize.height - 1;
    // Kind 0 is the corner between the headers and gets a highlight at its top and left. The
    // outline corner, kind 1, has just the dark lines.
    if (nKind_ == 0) {
        SetPen(Pen(Color(COL_BUTTONHIGHLIGHT)));
        DrawLine(Point(0, 0), Point(nR, 0));
        DrawLine(Point(0, 0), Point(0, nB));
    }
    SetPen(Pen(Color(COL_BLACK)));
    DrawLine(Point(0, nB), Point(nR, nB));
    DrawLine(Point(nR, 0), Point(nR, nB));
}

void TxCornerWindow::MouseButtonDown(const MouseEvent& rEvt) {
    TxViewInput* pInput = rView_.GetInput();
    // While a reference is being entered or its dialog is busy, a click here must not replace the
    // marks. Without an input there is nothing to protect and the click marks.
    if (pInput && (pInput->IsRefInputMode() || pInput->IsRefDialogBusy())) return;
    rView_.MarkAllCells(rEvt.nModifier & KEY_MOD1);
}

TxScrollBoxWindow::TxScrollBoxWindow(Window* pParent) : Window(pParent) {
    ChangeBackgroundBrush(Brush(Color(COL_BUTTONFACE)));
    SetClickFocus(false);
}

// The view state gets this view before any window exists, and the windows then get the state by
// reference. The order of the groups below matters where one reads another: all windows must exist
// before UpdateShowHide at the end touches them.
TxTabView::TxTabView(Window* pParent, TxDocument* pDoc, const TxViewState* pStored)
    : pParent_(pParent), aViewState_(pDoc, this, pStored) {
    // A click on the windows around the panes looks for a window that takes
    // the focus among their parents: the one the view lays out in must not,
    // so that the keys stay with the grid.
    if (pParent) pParent->SetClickFocus(false);
    pHSplitter_ = std::make_unique<Splitter>(pParent, WB_HSCROLL);
    pVSplitter_ = std::make_unique<Splitter>(pParent, WB_VSCROLL);
    pHSplitter_->SetClickFocus(false);
    pVSplitter_->SetClickFocus(false);
    for (uint16_t i = 0; i < 2; ++i) {
        apVScroll_[i] = std::make_unique<ScrollBar>(pParent, WB_VSCROLL | WB_DRAG);
        apHScroll_[i] = std::make_unique<ScrollBar>(pParent, WB_HSCROLL | WB_DRAG);
        apVScroll_[i]->SetClickFocus(false);
        apHScroll_[i]->SetClickFocus(false);
    }
    pHeaderCorner_ = std::make_unique<TxCornerWindow>(pParent, *this, 0);
    pOutlineCorner_ = std::make_unique<TxCornerWindow>(pParent, *this, 1);
    pScrollBox_ = std::make_unique<TxScrollBoxWindow>(pParent);
    pSelectClient_ = std::make_unique<TxGridSelectClient>(aViewState_);
    for (uint16_t i = 0; i < 4; ++i) apPanes_[i] = std::make_unique<TxGridPane>(pParent, aViewState_, *this, i);
    for (uint16_t i = 0; i < 2; ++i) {
        apColHeader_[i] = std::make_unique<Window>(pParent);
        apRowHeader_[i] = std::make_unique<Window>(pParent);
        // Column windows follow the lower panes' columns, row windows the
        // left panes' rows.
        apColOutline_[i] = std::make_unique<TxOutlineWindow>(pParent, false, aViewState_, *this, uint16_t(2 + i));
        apRowOutline_[i] = std::make_unique<TxOutlineWindow>(pParent, true, aViewState_, *this, uint16_t(2 * i));
    }
    pTabBar_ = std::make_unique<Window>(pParent);
    // The places start empty; the classes that take them set their sizes.
    for (uint16_t i = 0; i < 2; ++i)
        for (Window* p :
             {apColHeader_[i].get(), apRowHeader_[i].get(), apColOutline_[i].get(), apRowOutline_[i].get()}) {
            // LayoutWindows reads the thickness of headers and outlines from these windows, so
            // size 0 keeps them from taking room until they are filled.
            p->SetSizePixel(Size(0, 0));
            p->SetClickFocus(false);
        }
    pTabBar_->SetSizePixel(Size(0, 0));
    pTabBar_->Show();
    for (uint16_t i = 0; i < 2; ++i) {
        // Whole-sheet ranges to begin with; UpdateScrollBars narrows them to the used area at the
        // first layout.
        apHScroll_[i]->SetRange(0, 256);
        apVScroll_[i]->SetRange(0, 8192);
        for (ScrollBar* p : {apHScroll_[i].get(), apVScroll_[i].get()}) {
            p->SetLineSize(1);
            p->SetThumbPos(0);
            p->SetPageSize(10);
        }
        // The index captured here is the part that scrolls: left and right for the horizontal
        // bars, upper and lower for the vertical ones.
        apHScroll_[i]->SetScrollHdl([this, i](ScrollBar& r) { ScrollHdl(r, true, i); });
        apVScroll_[i]->SetScrollHdl([this, i](ScrollBar& r) { ScrollHdl(r, false, i); });
        apHScroll_[i]->SetEndScrollHdl([this, i](ScrollBar& r) { EndScrollHdl(r, true, i); });
        apVScroll_[i]->SetEndScrollHdl([this, i](ScrollBar& r) { EndScrollHdl(r, false, i); });
    }
    // UpdateShowHide never touches pane 2, which is there with or without a split, so it has to be
    // shown here.
    apPanes_[2]->Show();
    apHScroll_[0]->Show();
    apVScroll_[1]->Show();
    pHeaderCorner_->Show();
    pScrollBox_->Show();
    pHSplitter_->SetEndSplitHdl([this](Splitter& r) { HSplitEnd(r.GetSplitPosPixel()); });
    pVSplitter_->SetEndSplitHdl([this](Splitter& r) { VSplitEnd(r.GetSplitPosPixel()); });
    pHSplitter_->Show();
    pVSplitter_->Show();
    // Comes last to bring the windows shown above in line with the state, for example to hide
    // scroll bars that are switched off.
    UpdateShowHide();
}

// Members are destroyed after this body, so the explicit reset puts the panes' end before that of
// the view state whatever the order of declaration.
TxTabView::~TxTabView() {
    // An object edited in place ends before its pane goes.
    TxDeactivateObject(*this);
    // The panes read the view state while they go.
    for (auto& p : apPanes_) p.reset();
}

// Also false for a number out of range or a pane already gone, so loops over the panes can use it
// as their only test.
bool TxTabView::IsPaneVisible(uint16_t n) const { return n < 4 && apPanes_[n] && apPanes_[n]->IsVisible(); }

// Sets visibility alone, so a caller that changes the split must lay out afterwards. The headers
// and outlines of the unsplit parts are not handled here: LayoutWindows shows or hides them.
void TxTabView::UpdateShowHide() {
    const bool bH = aViewState_.GetHSplitMode() != 0;
    const bool bV = aViewState_.GetVSplitMode() != 0;
    const bool bS = aViewState_.HasScrollBars();
    const bool bO = aViewState_.HasOutlineSymbols();
    apColHeader_[1]->Show(bH && aViewState_.HasHeaders());
    apPanes_[3]->Show(bH);
    apColOutline_[1]->Show(bH && bO);
    apHScroll_[1]->Show(bH && bS);
    apHScroll_[0]->Show(bS);
    apVScroll_[1]->Show(bS);
    pHSplitter_->Show(bS);
    pVSplitter_->Show(bS);
    pScrollBox_->Show(bS);
    apRowHeader_[0]->Show(bV && aViewState_.HasHeaders());
    apPanes_[0]->Show(bV);
    apRowOutline_[0]->Show(bV && bO);
    apVScroll_[0]->Show(bV && bS);
    apPanes_[1]->Show(bH && bV);
}

// Works from the outside in: scroll bars come off the right and bottom, outlines and then headers
// off the left and top, and the split divides what remains. An area under 37 pixels either way is
// ignored and the former layout stays.
void TxTabView::LayoutWindows(const Point& rPos, const Size& rSize, bool bOnlyPane2) {
    int32_t w = rSize.width, h = rSize.height;
    if (w < 37 || h < 37) return;
    aLayoutPos_ = rPos;
    aLayoutSize_ = rSize;
    int32_t x0 = rPos.x, y0 = rPos.y;
    // A split that no longer fits the new size is dropped before the modes are read below. At a
    // width of 400 a split at 380 goes, since 380 is more than 370.
    if (aViewState_.GetHSplitMode() && aViewState_.GetHSplitPos() > w - nMinSplit) {
        aViewState_.SetHSplitMode(0);
        UpdateShowHide();
    }
    if (aViewState_.GetVSplitMode() && aViewState_.GetVSplitPos() > h - nMinSplit) {
        aViewState_.SetVSplitMode(0);
        UpdateShowHide();
    }
    const bool bH = aViewState_.GetHSplitMode() != 0;
    const bool bV = aViewState_.GetVSplitMode() != 0;
    if (aViewState_.HasScrollBars()) {
        // The thickness of the bars is taken from the windows themselves and kept; the layout
        // changes just their length.
        const int32_t sbw = apVScroll_[1]->GetSizePixel().width;
        const int32_t sbh = apHScroll_[0]->GetSizePixel().height;
        w -= sbw;
        h -= sbh;
        pScrollBox_->SetPosSizePixel(Point(x0 + w, y0 + h), Size(sbw, sbh));
        // The width shared by the tabs and the first scroll bar. Without a split it stops 3 pixels
        // short, so that the splitter can be grabbed there, and the second bar gets width 0.
        const int32_t g = bH ? aViewState_.GetHSplitPos() : w - nHandle;
        if (aViewState_.HasTabBar()) {
            // The scroll bar beside the tabs keeps at least 30 pixels: with g = 200 the tabs get
            // 170 at most. If g is below 30 they get nothing.
            int32_t tw = std::min(pTabBar_->GetSizePixel().width, g - nMinSplit);
            if (tw < 0) tw = 0;
            pTabBar_->SetPosSizePixel(Point(x0, y0 + h), Size(tw, sbh));
            apHScroll_[0]->SetPosSizePixel(Point(x0 + tw, y0 + h), Size(g - tw, sbh));
        } else {
            apHScroll_[0]->SetPosSizePixel(Point(x0, y0 + h), Size(g, sbh));
        }
        pHSplitter_->SetPosSizePixel(Point(x0 + g, y0 + h), Size(nHandle, sbh));
        apHScroll_[1]->SetPosSizePixel(Point(x0 + g + nHandle, y0 + h), Size(w - g - nHandle, sbh));
        // Without a split the upper bar has height 0 and the splitter lies at the very top, ready
        // to be pulled down.
        const int32_t v = bV ? aViewState_.GetVSplitPos() : 0;
        apVScroll_[0]->SetPosSizePixel(Point(x0 + w, y0), Size(sbw, v));
        pVSplitter_->SetPosSizePixel(Point(x0 + w, y0 + v), Size(sbw, nHandle));
        apVScroll_[1]->SetPosSizePixel(Point(x0 + w, y0 + v + nHandle), Size(sbw, h - v - nHandle));
        const Rectangle aDrag(x0, y0, x0 + w, y0 + h);
        pHSplitter_->SetDragRectPixel(aDrag);
        pVSplitter_->SetDragRectPixel(aDrag);
    }
    // Keeps the corner from before outlines and headers are taken off; the outlines, their corner
    // and the splitters start from it.
    const int32_t ox = x0, oy = y0;
    int32_t ow = 0, oh = 0;
    if (aViewState_.HasOutlineSymbols()) {
        // UpdateOutlineWindows has set these sizes from the outline depth. They are 0 for a table
        // without groups, which then loses no room.
        ow = apRowOutline_[1]->GetSizePixel().width;
        oh = apColOutline_[0]->GetSizePixel().height;
        w -= ow;
        h -= oh;
        x0 += ow;
        y0 += oh;
    }
    // Both stay 0 without headers, so the formulas below hold in either case.
    int32_t rw = 0, ch = 0;
    if (aViewState_.HasHeaders()) {
        rw = apRowHeader_[1]->GetSizePixel().width;
        ch = apColHeader_[0]->GetSizePixel().height;
        w -= rw;
        h -= ch;
        x0 += rw;
        y0 += ch;
    }
    // The values of an unsplit view: the left and lower parts take everything, the right and upper
    // ones nothing.
    int32_t lw = w, rwid = 0, rx = x0, th = 0, bh = h, by = y0;
    if (bH) {
        const int32_t s = aViewState_.GetHSplitPos();
        // Placed a second time: with a split the splitter runs over the full height instead of the
        // scroll bar's.
        pHSplitter_->SetPosSizePixel(Point(s, oy), Size(nHandle, rSize.height));
        lw = s - x0;
        rx = s + nHandle;
        // The split position counts from the same origin as x0, so outlines and headers come out
        // of the left part. With x0 = 40, w = 560 and s = 300 the parts are 260 and 297 wide, and
        // with the splitter's 3 they make 560 again.
        rwid = w + x0 - s - nHandle;
    }
    if (bV) {
        const int32_t t = aViewState_.GetVSplitPos();
        pVSplitter_->SetPosSizePixel(Point(ox, t), Size(rSize.width, nHandle));
        // The same for the height: th is the upper part, bh the lower one, which starts below the
        // splitter.
        th = t - y0;
        by = t + nHandle;
        bh = h + y0 - t - nHandle;
    }
    if (aViewState_.HasOutlineSymbols()) {
        // Starts above the row headers, not above the pane, to have room for the level buttons.
        apColOutline_[0]->SetPosSizePixel(Point(x0 - rw, oy), Size(lw + rw, oh));
        apColOutline_[1]->SetPosSizePixel(Point(rx, oy), Size(rwid, oh));
        // The topmost row outline also covers the height of the column headers, for its level
        // buttons. That is the upper window with a split and the lower one without, and the header
        // offsets below must follow the same choice.
        if (th != 0) {
            apRowOutline_[0]->SetPosSizePixel(Point(ox, y0 - ch), Size(ow, th + ch));
            apRowOutline_[1]->SetPosSizePixel(Point(ox, by), Size(ow, bh));
        } else {
            apRowOutline_[1]->SetPosSizePixel(Point(ox, by - ch), Size(ow, bh + ch));
        }
        // The level buttons lie in the zone beside the headers.
        static_cast<TxOutlineWindow&>(*apColOutline_[0]).SetHeaderOffset(rw);
        static_cast<TxOutlineWindow&>(*apColOutline_[1]).SetHeaderOffset(0);
        static_cast<TxOutlineWindow&>(*apRowOutline_[0]).SetHeaderOffset(th != 0 ? ch : 0);
        static_cast<TxOutlineWindow&>(*apRowOutline_[1]).SetHeaderOffset(th != 0 ? 0 : ch);
        pOutlineCorner_->SetPosSizePixel(Point(ox, oy), Size(ow, oh));
        pOutlineCorner_->Show();
        apColOutline_[0]->Show();
        apRowOutline_[1]->Show();
    } else {
        pOutlineCorner_->Hide();
        apColOutline_[0]->Hide();
        apRowOutline_[1]->Hide();
    }
    if (aViewState_.HasHeaders()) {
        apColHeader_[0]->SetPosSizePixel(Point(x0, y0 - ch), Size(lw, ch));
        apColHeader_[1]->SetPosSizePixel(Point(rx, y0 - ch), Size(rwid, ch));
        apRowHeader_[0]->SetPosSizePixel(Point(x0 - rw, y0), Size(rw, th));
        apRowHeader_[1]->SetPosSizePixel(Point(x0 - rw, by), Size(rw, bh));
        pHeaderCorner_->SetPosSizePixel(Point(x0 - rw, y0 - ch), Size(rw, ch));
        pHeaderCorner_->Show();
        apColHeader_[0]->Show();
        apRowHeader_[1]->Show();
    } else {
        pHeaderCorner_->Hide();
        apColHeader_[0]->Hide();
        apRowHeader_[1]->Hide();
    }
    // In this mode pane 2 is moved but keeps its size, and the other panes are left alone.
    if (bOnlyPane2) {
        apPanes_[2]->SetPosPixel(Point(x0, by));
    } else {
        apPanes_[2]->SetPosSizePixel(Point(x0, by), Size(lw, bh));
        if (bH) apPanes_[3]->SetPosSizePixel(Point(rx, by), Size(rwid, bh));
        if (bV) apPanes_[0]->SetPosSizePixel(Point(x0, y0), Size(lw, th));
        if (bH && bV) apPanes_[1]->SetPosSizePixel(Point(rx, y0), Size(rwid, th));
    }
    // Has to be last, because ranges and pages count the cells visible in the parts that were just
    // sized.
    UpdateScrollBars();
}

void TxTabView::UpdateOutlineWindows() {
    // One window per direction is enough to ask, since both windows of a pair read the same
    // outline array. The casts hold because the constructor puts TxOutlineWindow objects in these
    // places.
    const int32_t nHeight = static_cast<TxOutlineWindow&>(*apColOutline_[0]).GetDepthSize();
    const int32_t nWidth = static_cast<TxOutlineWindow&>(*apRowOutline_[0]).GetDepthSize();
    // Compares the two windows whose sizes LayoutWindows reads, and must do so before the loop
    // overwrites them.
    const bool bChanged = apColOutline_[0]->GetSizePixel().height != nHeight ||
                          apRowOutline_[1]->GetSizePixel().width != nWidth;
    for (uint16_t i = 0; i < 2; ++i) {
        apColOutline_[i]->SetSizePixel(Size(apColOutline_[i]->GetSizePixel().width, nHeight));
        apRowOutline_[i]->SetSizePixel(Size(nWidth, apRowOutline_[i]->GetSizePixel().height));
        apColOutline_[i]->Invalidate();
        apRowOutline_[i]->Invalidate();
    }
    // The layout is repeated just for a new depth; showing or hiding a group at the same depth
    // needs no more than the repaint.
    if (bChanged) RepeatLayout();
}

// The order is top, right, bottom, left. The sizes come from the same windows that LayoutWindows
// subtracts, so the two must be changed together.
void TxTabView::GetBorderSpace(int32_t a[4]) const {
    a[0] = a[1] = a[2] = a[3] = 0;
    if (aViewState_.HasScrollBars()) {
        a[1] += apVScroll_[1]->GetSizePixel().width;
        a[2] += apHScroll_[0]->GetSizePixel().height;
    }
    if (aViewState_.HasOutlineSymbols()) {
        a[3] += apRowOutline_[1]->GetSizePixel().width;
        a[0] += apColOutline_[0]->GetSizePixel().height;
    }
    if (aViewState_.HasHeaders()) {
        a[3] += apRowHeader_[1]->GetSizePixel().width;
        a[0] += apColHeader_[0]->GetSizePixel().height;
    }
}

// The position is stored even if it switches the split off. With a layout 600 wide the split is on
// from 30 to 570. If it was on and stays on, nothing but the layout changes.
void TxTabView::HSplitEnd(int32_t p) {
    aViewState_.SetHSplitPos(p);
    const bool bOn = p >= nMinSplit && p <= aLayoutSize_.width - nMinSplit;
    const bool bWas = aViewState_.GetHSplitMode() != 0;
    if (bOn != bWas) {
        aViewState_.SetHSplitMode(bOn ? 1 : 0);
        const uint16_t nActive = aViewState_.GetActivePane();
        if (bOn) {
            const uint16_t nFirst = aViewState_.GetFirstVisibleCol(0);
            const int32_t nRowHeader = aViewState_.HasHeaders() ? apRowHeader_[1]->GetSizePixel().width : 0;
            // The right part goes on with the column after those that fit to the left of the
            // split, so no column is skipped. If column 5 is first and 4 columns fit, it starts at
            // 9. The limit keeps it on the sheet.
            aViewState_.SetFirstVisibleCol(
                1,
                uint16_t(std::min<int32_t>(255, nFirst + aViewState_.CountVisibleCols(nFirst, 1, 0, p - nRowHeader))));
            // The active pane goes where the cursor's column now is, and stays in its upper or
            // lower half.
            if (aViewState_.GetCurX() < aViewState_.GetFirstVisibleCol(1))
                aViewState_.SetActivePane(nActive == 2 ? 2 : 0);
            else
                aViewState_.SetActivePane(nActive == 2 ? 3 : 1);
        } else {
            // The right panes vanish, so an active one hands over to its left neighbour.
            if (nActive == 1) aViewState_.SetActivePane(0);
            if (nActive == 3) aViewState_.SetActivePane(2);
        }
        UpdateShowHide();
        InvalidateGridPanes();
        InvalidateColumnHeaders();
    }
    RepeatLayout();
}

// Like HSplitEnd, except that an unsplit view uses the lower row part, so the first visible row
// has to be carried over between the parts.
void TxTabView::VSplitEnd(int32_t p) {
    aViewState_.SetVSplitPos(p);
    const bool bOn = p >= nMinSplit && p <= aLayoutSize_.height - nMinSplit;
    const bool bWas = aViewState_.GetVSplitMode() != 0;
    if (bOn != bWas) {
        aViewState_.SetVSplitMode(bOn ? 1 : 0);
        const uint16_t nActive = aViewState_.GetActivePane();
        if (bOn) {
            const uint16_t nFirst = aViewState_.GetFirstVisibleRow(1);
            const int32_t nColHeader = aViewState_.HasHeaders() ? apColHeader_[0]->GetSizePixel().height : 0;
            // The upper part takes over the rows shown so far and the lower one goes on below
            // them. With row 20 first and 12 rows fitting, the upper part stays at 20 and the
            // lower starts at 32.
            aViewState_.SetFirstVisibleRow(0, nFirst);
            aViewState_.SetFirstVisibleRow(
                1,
                uint16_t(std::min<int32_t>(8191, nFirst + aViewState_.CountVisibleRows(nFirst, 1, 0, p - nColHeader))));
            // A cursor above the lower part's first row takes the activity to the upper pane on
            // its side; otherwise the lower pane has it.
            if (aViewState_.GetCurY() < aViewState_.GetFirstVisibleRow(1))
                aViewState_.SetActivePane(nActive == 2 ? 0 : 1);
            else
                aViewState_.SetActivePane(nActive == 2 ? 2 : 3);
        } else {
            // The lower part remains, but it takes the upper part's first row, so the view keeps
            // its top when the split goes.
            aViewState_.SetFirstVisibleRow(1, aViewState_.GetFirstVisibleRow(0));
            if (nActive == 0) aViewState_.SetActivePane(2);
            if (nActive == 1) aViewState_.SetActivePane(3);
        }
        UpdateShowHide();
        InvalidateGridPanes();
        InvalidateRowHeaders();
    }
    RepeatLayout();
}

// Fits the bars to the used area of the shown table and the scroll positions. Without a document
// the last column and row count as 0.
void TxTabView::UpdateScrollBars() {
    TxDocument* pDoc = GetDocument();
    uint16_t nLastCol = 0, nLastRow = 0;
    if (pDoc) pDoc->GetTableArea(aViewState_.GetTableNo(), nLastCol, nLastRow);
    auto SetH = [&](uint16_t nPart) {
        const uint16_t nFirst = aViewState_.GetFirstVisibleCol(nPart);
        ScrollBar& r = *apHScroll_[nPart];
        // The range ends one window beyond the used area or the scroll position, whichever is
        // further. With last column 9, position 0 and 8 visible columns it is 18; scrolled to 30
        // it is 38, so the thumb still fits.
        r.SetRange(0, std::max<int32_t>(nLastCol + 1, nFirst) + aViewState_.VisibleCellsX(nPart));
        // At least 1, so that paging still moves when not one column fits into the part.
        r.SetPageSize(std::max<int32_t>(1, aViewState_.CountVisibleCols(nLastCol, 1, nPart)));
        r.SetVisibleSize(std::max<int32_t>(1, aViewState_.VisibleCellsX(nPart)));
        r.SetThumbPos(nFirst);
    };
    auto SetV = [&](uint16_t nPart) {
        const uint16_t nFirst = aViewState_.GetFirstVisibleRow(nPart);
        ScrollBar& r = *apVScroll_[nPart];
        r.SetRange(0, std::max<int32_t>(nLastRow + 1, nFirst) + aViewState_.VisibleCellsY(nPart));
        r.SetPageSize(std::max<int32_t>(1, aViewState_.CountVisibleRows(nLastRow, 1, nPart)));
        r.SetVisibleSize(std::max<int32_t>(1, aViewState_.VisibleCellsY(nPart)));
        r.SetThumbPos(nFirst);
    };
    // These two parts exist without a split; the others are set just while their split is on.
    SetH(0);
    SetV(1);
    if (aViewState_.GetHSplitMode()) SetH(1);
    if (aViewState_.GetVSplitMode()) SetV(0);
}

void TxTabView::HideCursors() {
    for (uint16_t n = 0; n < 4; ++n)
        if (IsPaneVisible(n)) apPanes_[n]->HideCursor();
}

void TxTabView::ShowCursors() {
    for (uint16_t n = 0; n < 4; ++n)
        if (IsPaneVisible(n)) apPanes_[n]->ShowCursor();
}

void TxTabView::HideActiveCursor() {
    if (TxGridPane* p = GetActivePane(); p && p->IsVisible()) p->HideCursor();
}

void TxTabView::ShowActiveCursor() {
    if (TxGridPane* p = GetActivePane(); p && p->IsVisible()) p->ShowCursor();
}

void TxTabView::RepaintAllPanes() {
    for (uint16_t n = 0; n < 4; ++n)
        if (IsPaneVisible(n)) apPanes_[n]->RepaintChanged();
}

void TxTabView::DrawDragRect(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    for (uint16_t n = 0; n < 4; ++n)
        if (IsPaneVisible(n)) apPanes_[n]->DrawDragRect(c1, r1, c2, r2);
}

void TxTabView::InvalidateCell(uint16_t nCol, uint16_t nRow, uint16_t nTab) {
    // Cells of other tables are not on screen, so a change there needs no painting.
    if (nTab == aViewState_.GetTableNo()) InvalidateArea(nCol, nRow, nCol, nRow, 0);
}

// Each visible pane repaints its own share of the area, with the corners limited to the cells it
// shows.
void TxTabView::InvalidateArea(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t nMode) {
    for (uint16_t n = 0; n < 4; ++n) {
        if (!IsPaneVisible(n)) continue;
        const uint16_t nPartX = HorizontalPart(n), nPartY = VerticalPart(n);
        const uint16_t fc = aViewState_.GetFirstVisibleCol(nPartX), fr = aViewState_.GetFirstVisibleRow(nPartY);
        // One cell more than the visible count, to include one that is cut off at the edge.
        const uint16_t lc = uint16_t(std::min<int32_t>(TXVIEW_MAXCOL, fc + aViewState_.VisibleCellsX(nPartX) + 1));
        const uint16_t lr = uint16_t(std::min<int32_t>(TXVIEW_MAXROW, fr + aViewState_.VisibleCellsY(nPartY) + 1));
        // An area outside the pane is not skipped but shrinks to the nearest edge. With columns 10
        // to 20 shown, an area from 2 to 5 becomes column 10, which is then painted once more than
        // needed.
        const uint16_t a1 = std::clamp(c1, fc, lc), a2 = std::clamp(c2, fc, lc);
        const uint16_t b1 = std::clamp(r1, fr, lr), b2 = std::clamp(r2, fr, lr);
        apPanes_[n]->PaintArea(a1, b1, a2, b2, nMode);
    }
}

void TxTabView::InvalidateGridPanes() {
    for (uint16_t n = 0; n < 4; ++n)
        if (IsPaneVisible(n)) apPanes_[n]->Invalidate();
}

void TxTabView::InvalidateColumnHeaders() {
    for (uint16_t i = 0; i < 2; ++i) {
        apColHeader_[i]->Invalidate();
        // The outline brackets follow the column positions, so they are repainted along with the
        // headers.
        apColOutline_[i]->Invalidate();
    }
}

void TxTabView::InvalidateRowHeaders() {
    for (uint16_t i = 0; i < 2; ++i) {
        apRowHeader_[i]->Invalidate();
        apRowOutline_[i]->Invalidate();
    }
}

void TxTabView::InvalidateColumnHeaderRange(uint16_t c1, uint16_t c2) {
    for (uint16_t i = 0; i < 2; ++i) {
        Window& rHeader = *apColHeader_[i];
        const uint16_t nPane = i ? 3 : 2;
        // Begins one column early, except at column 0. A change of column 3 repaints from the
        // start of column 2 to the last pixel before column 4.
        const int32_t x1 = aViewState_.CellToPixel(c1 == 0 ? 0 : c1 - 1, 0, nPane).x;
        // The last column has no successor to take the end from, so the window's own width is
        // used.
        const int32_t x2 = c2 >= 255 ? rHeader.GetSizePixel().width : aViewState_.CellToPixel(c2 + 1, 0, nPane).x;
        rHeader.InvalidateRect(Rectangle(x1, 0, x2 - 1, rHeader.GetSizePixel().height - 1));
        // Repainted in full, since a group's bracket may reach far beyond the changed columns.
        apColOutline_[i]->Invalidate();
    }
}

void TxTabView::InvalidateRowHeaderRange(uint16_t r1, uint16_t r2) {
    for (uint16_t i = 0; i < 2; ++i) {
        Window& rHeader = *apRowHeader_[i];
        // Header 0 belongs to the upper rows and header 1 to the lower ones, so the positions come
        // from the left pane of that half.
        const uint16_t nPane = i ? 2 : 0;
        const int32_t y1 = aViewState_.CellToPixel(0, r1 == 0 ? 0 : r1 - 1, nPane).y;
        const int32_t y2 = r2 >= 8191 ? rHeader.GetSizePixel().height : aViewState_.CellToPixel(0, r2 + 1, nPane).y;
        rHeader.InvalidateRect(Rectangle(0, y1, rHeader.GetSizePixel().width - 1, y2 - 1));
        apRowOutline_[i]->Invalidate();
    }
}

// With bChanged an activation also clears the document's marks. The state is switched before the
// focus moves and the panes are invalidated, so they are painted with the new state.
void TxTabView::SetActive(bool bActive, bool bChanged) {
    TxDocument* pDoc = GetDocument();
    if (bChanged && pDoc) {
        if (bActive)
            pDoc->ResetMark();
        else
            InvalidateGridPanes();
    }
    aViewState_.SetActive(bActive);
    if (bActive) {
        if (TxGridPane* p = GetActivePane()) p->GrabFocus();
    } else if (TxGridPane* p = GetActivePane()) {
        p->CloseFilterList();
    }
    InvalidateGridPanes();
}

// All four panes exist for the life of the view, hidden or not, so neither pointer is tested.
// Visibility is not checked either: the caller has to name a pane that is shown.
void TxTabView::SetActivePane(uint16_t nPane) {
    if (nPane > 3 || nPane == aViewState_.GetActivePane()) return;
    TxGridPane* pOld = GetActivePane();
    TxGridPane* pNew = apPanes_[nPane].get();
    pOld->CloseFilterList();
    // Both cursors are taken away while the state still names the old pane; hiding them after the
    // switch would work with the wrong look.
    pOld->HideCursor();
    pNew->HideCursor();
    aViewState_.SetActivePane(nPane);
    // The cursor looks different in the active pane: both are drawn anew.
    pOld->ShowCursor();
    pNew->ShowCursor();
    pNew->GrabFocus();
}

// The right width means something just with a horizontal split, because LayoutWindows gives pane 3
// no size otherwise. The same goes for the upper height and pane 0.
int32_t TxTabView::GetPaneWidth(bool bRight) const { return apPanes_[bRight ? 3 : 2]->GetOutputSizePixel().width; }

int32_t TxTabView::GetPaneHeight(bool bLower) const { return apPanes_[bLower ? 2 : 0]->GetOutputSizePixel().height; }

// The mask keeps the index inside the array of four.
TxGridPane* TxTabView::GetActivePane() const { return apPanes_[aViewState_.GetActivePane() & 3].get(); }

// A window that is none of the panes counts as pane 2, the one that is there without a split.
uint16_t TxTabView::GetPaneIndex(const Window* pWin) const {
    for (uint16_t n = 0; n < 4; ++n)
        if (apPanes_[n].get() == pWin) return n;
    return 2;
}

void TxTabView::SetActivePointer(PointerStyle e) {
    if (TxGridPane* p = GetActivePane()) p->SetPointer(e);
}

void TxTabView::CaptureActiveMouse() {
    if (TxGridPane* p = GetActivePane()) p->CaptureMouse();
}

void TxTabView::ReleaseActiveMouse() {
    if (TxGridPane* p = GetActivePane()) p->ReleaseMouse();
}

Point TxTabView::PixelToLogicActive(const Point& rPos) const {
    const TxGridPane* p = GetActivePane();
    return p ? p->PixelToLogicPoint(rPos) : Point(0, 0);
}

// Adds up the widths and heights before the cursor in 64 bits and converts the sum once, so
// rounding does not pile up. Four columns of 1000 give 7029; converted one by one they would give
// 7028.
Point TxTabView::GetCursorDrawPos() const {
    const TxDocument* pDoc = GetDocument();
    if (!pDoc) return Point();
    const uint16_t nTab = aViewState_.GetTableNo();
    int64_t x = 0, y = 0;
    for (uint16_t c = 0; c < aViewState_.GetCurX(); ++c) x += pDoc->GetColWidth(c, nTab);
    for (uint16_t r = 0; r < aViewState_.GetCurY(); ++r) y += pDoc->GetRowHeight(r, nTab);
    return Point(int32_t(x * fTwipsToDraw), int32_t(y * fTwipsToDraw));
}

void TxTabView::SelectAllTables() {
    TxDocument* pDoc = GetDocument();
    if (!pDoc || pDoc->GetTableCount() < 2) return;
    // Table numbers may have gaps, so every number up to 255 is tried instead of counting to the
    // number of tables.
    for (uint16_t t = 0; t <= 255; ++t)
        if (pDoc->HasTable(t)) pDoc->SetTableSelected(t, true);
    // Needs the selection made just before, since the marks of the shown table are copied to the
    // selected tables.
    pDoc->CopyMarksToSelectedTables(aViewState_.GetTableNo());
    UpdateTableTabs();
}

// Finds the zoom at which the marked area fits the active pane, and the area's first cell. On
// false all three results are 0.
bool TxTabView::GetOptimalZoom(bool bNone, uint16_t& nZoom, uint16_t& nCol, uint16_t& nRow) const {
    nZoom = 0;
    nCol = nRow = 0;
    const TxDocument* pDoc = GetDocument();
    if (bNone || !pDoc) return false;
    uint16_t c1, r1, t1, c2, r2, t2;
    // Several marks are treated as the one area that encloses them.
    if (!aViewState_.GetSimpleArea(c1, r1, t1, c2, r2, t2)) pDoc->GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
    const uint16_t nTab = aViewState_.GetTableNo();
    int64_t W = 0, H = 0;
    // The counter is wider than the bounds, so it cannot wrap at the largest column.
    for (uint32_t c = c1; c <= c2; ++c) W += pDoc->GetColWidth(uint16_t(c), nTab);
    for (uint32_t r = r1; r <= r2; ++r) H += pDoc->GetRowHeight(uint16_t(r), nTab);
    const Size aPix = GetActivePane()->GetOutputSizePixel();
    const int64_t nTwW = int64_t(aPix.width * 15.05625);
    const int64_t nTwH = int64_t(aPix.height * 15.05625);
    // An area without width (height) does not limit the zoom that way; with
    // neither the zoom stays as it is.
    int64_t z = 0;
    // The smaller of the two ratios wins, so the area fits both ways. A pane 800 wide gives 12045,
    // which is 50 percent of a width of 24090; if the height allows 75, the result is 50.
    if (W > 0) z = nTwW * 100 / W;
    if (H > 0) z = W > 0 ? std::min(z, nTwH * 100 / H) : nTwH * 100 / H;
    if (W == 0 && H == 0) z = aViewState_.GetZoom();
    // Keeps the result above 0 and within 16 bits, for very large and very small areas.
    nZoom = uint16_t(std::clamp<int64_t>(z, 1, 65535));
    nCol = c1;
    nRow = r1;
    return true;
}

void TxTabView::UpdateTableTabs() {
    // Until PlaceHeaders has run the tab bar is a plain window; the cast then gives null and there
    // is nothing to update.
    if (auto* pTabs = dynamic_cast<TxTableTabBar*>(pTabBar_.get())) pTabs->Update();
}

// Puts the real headers and the table tabs in the places the constructor left empty. Each
// assignment destroys the window that was there, so pointers to the old ones must not be kept.
void TxTabView::PlaceHeaders() {
    // A width or height dragged in a header changes every pane and both
    // header pairs.
    auto fnChanged = [this] {
        // The layout goes first, since the repaints should find the windows where they will stay.
        RepeatLayout();
        RepaintAllPanes();
        InvalidateColumnHeaders();
        InvalidateRowHeaders();
    };
    for (uint16_t i = 0; i < 2; ++i) {
        auto pCol = std::make_unique<TxColumnHeader>(pParent_, aViewState_, i);
        pCol->SetChangedHandler(fnChanged);
        auto pRow = std::make_unique<TxRowHeader>(pParent_, aViewState_, i);
        pRow->SetChangedHandler(fnChanged);
        apColHeader_[i] = std::move(pCol);
        apRowHeader_[i] = std::move(pRow);
    }
    auto pTabs = std::make_unique<TxTableTabBar>(pParent_, aViewState_);
    pTabs->SetTabView(this);
    pTabs->Show();
    pTabBar_ = std::move(pTabs);
    // The new windows know nothing of the split or the header setting yet: this sets their
    // visibility, and the layout then uses their real sizes for the first time.
    UpdateShowHide();
    RepeatLayout();
}
