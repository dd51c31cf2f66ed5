// The grid pane paints from the output info of the cells its damaged
// rectangle touches. The cell cursor and the drag feedback are drawn by
// inverting at the end of each paint, clipped to the damaged rectangle, so
// that hiding or moving them is a repaint of their rectangles.
#include "view/TxGridPane.h"

#include <algorithm>

#include "core/TxDocument.h"
#include "core/TxDrawLayer.h"
#include "obgui/MouseSelector.h"
#include "obgui/Timer.h"
#include "textengine/EditView.h"
#include "view/TxClipboardData.h"
#include "view/TxFilterListBox.h"
#include "view/TxGridSelectClient.h"
#include "view/TxObjectActivation.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"
#include "view/draw/TxDrawTool.h"
#include "view/draw/TxDrawView.h"
#include "view/paint/TxOutputInfo.h"
#include "view/paint/TxOutputPainter.h"

TxGridPane::TxGridPane(Window* pParent, TxViewState& rViewState, TxTabView& rTabView, uint16_t nPane)
    : Window(pParent), rViewState_(rViewState), rTabView_(rTabView), nPane_(nPane) {
    ChangeBackgroundBrush(Brush(Color(COL_WINDOW)));
    // Mode 3 and the drag of marked cells on, unlike the headers' selectors.
    pSelector_ = std::make_unique<MouseSelector>(this, &rTabView.GetSelectClient(), MOUSESEL_MULTIPLE);
    pSelector_->EnableDrag(true);
    EnableDrop(true);
}

TxGridPane::~TxGridPane() {
    // The client may hold the press kept here.
    rTabView_.GetSelectClient().SetDragEvent(nullptr);
}

Rectangle TxGridPane::GetAreaRect(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) const {
    const uint16_t fc = rViewState_.GetFirstVisibleCol(HorizontalPart(nPane_));
    const uint16_t fr = rViewState_.GetFirstVisibleRow(VerticalPart(nPane_));
    if (c2 < fc || r2 < fr) return Rectangle();
    const Point a = rViewState_.CellToPixel(std::max(c1, fc), std::max(r1, fr), nPane_);
    const Point b = rViewState_.CellToPixel(uint16_t(std::min<int32_t>(c2 + 1, 256)),
                                            uint16_t(std::min<int32_t>(r2 + 1, 8192)), nPane_);
    if (b.x <= a.x || b.y <= a.y) return Rectangle();
    return Rectangle(a.x, a.y, b.x - 1, b.y - 1);
}

void TxGridPane::PaintArea(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t) {
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    const Rectangle r = GetAreaRect(c1, r1, c2, r2);
    if (r.Right() > r.Left() || r.Bottom() > r.Top()) InvalidateRect(r);
}

Rectangle TxGridPane::GetCursorRect() const {
    const uint16_t nCol = rViewState_.GetCurX(), nRow = rViewState_.GetCurY();
    if (nCol < rViewState_.GetFirstVisibleCol(HorizontalPart(nPane_)) ||
        nRow < rViewState_.GetFirstVisibleRow(VerticalPart(nPane_)))
        return Rectangle();
    const Point a = rViewState_.CellToPixel(nCol, nRow, nPane_);
    int32_t w, h;
    rViewState_.GetMergeSizePixel(nCol, nRow, w, h);
    return Rectangle(a.x, a.y, a.x + w - 1, a.y + h - 1);
}

void TxGridPane::DrawCursor(OutputDevice& rDev) {
    const Rectangle r = GetCursorRect();
    if (r.Right() <= r.Left() && r.Bottom() <= r.Top()) return;
    const Pen aOldPen = rDev.GetPen();
    const Brush aOldBrush = rDev.ChangeFillInBrush(Brush(BRUSH_NULL));
    const RasterOp eOld = rDev.GetRasterOp();
    rDev.SetRasterOp(ROP_INVERT);
    if (rViewState_.IsActive() && rViewState_.GetActivePane() == nPane_) {
        // Three nested frames from 2 pixels outside the cell inwards; the
        // middle one dotted.
        for (int32_t i = 0; i < 3; ++i) {
            rDev.SetPen(Pen(Color(COL_WHITE), 0, i == 1 ? PEN_DOT : PEN_SOLID));
            rDev.DrawRect(Rectangle(r.Left() - 2 + i, r.Top() - 2 + i, r.Right() + 1 - i, r.Bottom() + 1 - i));
        }
    } else {
        rDev.SetPen(Pen(Color(COL_WHITE), 0, PEN_DOT));
        rDev.DrawRect(Rectangle(r.Left(), r.Top(), r.Right() - 1, r.Bottom() - 1));
    }
    rDev.SetRasterOp(eOld);
    rDev.SetPen(aOldPen);
    rDev.SetFillInBrush(aOldBrush);
}

void TxGridPane::InvalidateCursor() {
    const Rectangle r = GetCursorRect();
    if (r.Right() <= r.Left() && r.Bottom() <= r.Top()) return;
    InvalidateRect(Rectangle(r.Left() - 2, r.Top() - 2, r.Right() + 2, r.Bottom() + 2));
}

void TxGridPane::HideCursor() {
    if (nHideCount_++ == 0) InvalidateCursor();
}

void TxGridPane::ShowCursor() {
    if (nHideCount_ == 0) return;
    if (--nHideCount_ == 0) InvalidateCursor();
}

void TxGridPane::ScrollPixel(int32_t nDX, int32_t nDY) {
    CloseFilterList();
    Scroll(nDX, nDY);
    // The strip that came in is painted by the window; so is the cursor,
    // which the picture carried along.
    const Size aSize = GetOutputSizePixel();
    if (nDX < 0) InvalidateRect(Rectangle(aSize.width + nDX, 0, aSize.width - 1, aSize.height - 1));
    if (nDX > 0) InvalidateRect(Rectangle(0, 0, nDX - 1, aSize.height - 1));
    if (nDY < 0) InvalidateRect(Rectangle(0, aSize.height + nDY, aSize.width - 1, aSize.height - 1));
    if (nDY > 0) InvalidateRect(Rectangle(0, 0, aSize.width - 1, nDY - 1));
    const Rectangle r = GetCursorRect();
    InvalidateRect(Rectangle(r.Left() - 2 + nDX, r.Top() - 2 + nDY, r.Right() + 2 + nDX, r.Bottom() + 2 + nDY));
    InvalidateCursor();
}

void TxGridPane::PaintCells(OutputDevice& rDev, const Rectangle& rRect) {
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pDoc) return;
    const uint16_t nPartX = HorizontalPart(nPane_), nPartY = VerticalPart(nPane_);
    const uint16_t nFirstCol = rViewState_.GetFirstVisibleCol(nPartX);
    const uint16_t nFirstRow = rViewState_.GetFirstVisibleRow(nPartY);
    // The cells the rectangle touches.
    uint16_t c1, r1, c2, r2;
    rViewState_.PixelToCell(std::max<int32_t>(rRect.Left(), 0), std::max<int32_t>(rRect.Top(), 0), nPane_, c1, r1);
    rViewState_.PixelToCell(rRect.Right(), rRect.Bottom(), nPane_, c2, r2);
    c1 = std::max(c1, nFirstCol);
    r1 = std::max(r1, nFirstRow);
    // PixelToCell gives merge origins; the painted area runs on to the cell
    // under the bottom right corner of the rectangle.
    {
        int32_t x = 0;
        uint32_t c = nFirstCol;
        while (c <= TXVIEW_MAXCOL && x + rViewState_.ColWidthPixel(uint16_t(c)) <= rRect.Right())
            x += rViewState_.ColWidthPixel(uint16_t(c++));
        c2 = uint16_t(std::min<uint32_t>(c, TXVIEW_MAXCOL));
        int32_t y = 0;
        uint32_t r = nFirstRow;
        while (r <= TXVIEW_MAXROW && y + rViewState_.RowHeightPixel(uint16_t(r)) <= rRect.Bottom())
            y += rViewState_.RowHeightPixel(uint16_t(r++));
        r2 = uint16_t(std::min<uint32_t>(r, TXVIEW_MAXROW));
    }
    if (c1 > c2) c1 = c2;
    if (r1 > r2) r1 = r2;
    const Point aStart = rViewState_.CellToPixel(c1, r1, nPane_);
    const double fScale = rViewState_.GetScale();
    TxOutputInfo aInfo;
    TxFillInfo(aInfo, *pDoc, c1, r1, c2, r2, rViewState_.GetTableNo(), fScale, fScale);

    const bool bClip = !rDev.IsClipped();
    if (bClip) rDev.SetClipRect(rRect);
    TxOutputPainter aPainter(rDev, false, aInfo, *pDoc, aStart.x, aStart.y, rViewState_.GetZoom());
    aPainter.SetSyntax(rViewState_.GetOptionFlag2());
    aPainter.SetShowFormulas(rViewState_.GetOptionFlag(TXVF_FORMULAS));
    aPainter.SetHideZero(!rViewState_.GetOptionFlag(TXVF_ZERO));
    aPainter.SetGridColor(rViewState_.GetViewOptions().GetGridColor());
    aPainter.DrawClear();
    aPainter.DrawBackground();
    // The drawing objects behind the cells, then those in front of them.
    TxDrawView* pDrawView = rTabView_.GetDrawView();
    std::unique_ptr<TxDrawMapping> pDrawMap;
    if (pDrawView && pDrawView->GetPage() && (pDrawView->GetPage()->GetObjectCount() > 0 || pDrawView->IsAction())) {
        pDrawMap = std::make_unique<TxDrawMapping>(rViewState_, nPane_);
        pDrawView->Paint(rDev, *pDrawMap, true);
    }
    if (rViewState_.HasGridLines()) aPainter.DrawGrid();
    aPainter.DrawFrame();
    aPainter.DrawStrings();
    if (rViewState_.GetOptionFlag(TXVF_NOTES)) aPainter.DrawNoteMarks();
    DrawFilterButtons(rDev, c1, r1, c2, r2);
    aPainter.DrawEdit();
    if (rViewState_.IsActive()) aPainter.DrawMarks();
    if (rViewState_.IsRefMode()) {
        uint16_t sc, sr, st, cc, cr, ct;
        rViewState_.GetRefStart(sc, sr, st);
        rViewState_.GetRefCurrent(cc, cr, ct);
        const uint16_t nTab = rViewState_.GetTableNo();
        if (std::min(st, ct) <= nTab && nTab <= std::max(st, ct)) aPainter.DrawRefMark(sc, sr, cc, cr);
    }

    // Beyond the table's last column and row.
    const int32_t nRight = aStart.x + aPainter.GetTotalWidth();
    const int32_t nBottom = aStart.y + aPainter.GetTotalHeight();
    rDev.SetPen(Pen(PEN_NULL));
    rDev.SetFillInBrush(Brush(Color(COL_BUTTONFACE)));
    if (c2 == TXVIEW_MAXCOL && nRight <= rRect.Right())
        rDev.DrawRect(Rectangle(nRight, rRect.Top(), rRect.Right(), rRect.Bottom()));
    if (r2 == TXVIEW_MAXROW && nBottom <= rRect.Bottom())
        rDev.DrawRect(Rectangle(rRect.Left(), nBottom, rRect.Right(), rRect.Bottom()));

    if (pDrawMap) pDrawView->Paint(rDev, *pDrawMap, false);
    if (nHideCount_ == 0) DrawCursor(rDev);
    if (bClip) rDev.ResetClipRect();
}

void TxGridPane::Paint(const Rectangle& rRect) {
    PaintCells(*this, rRect);
    // The text being typed, over the cell's old content.
    const EditView* pEdit = rTabView_.GetEditView();
    if (!pEdit || pEdit->GetWindow() != this) return;
    const Rectangle& r = pEdit->GetOutputArea();
    if (r.Right() <= r.Left() || r.Bottom() <= r.Top()) return;
    const Pen aOldPen = ChangePen(Pen(PEN_NULL));
    const Brush aOldBrush = ChangeFillInBrush(Brush(Color(COL_WHITE)));
    DrawRect(r);
    ChangeFillInBrush(aOldBrush);
    ChangePen(aOldPen);
    pEdit->Paint(*this);
}

void TxGridPane::Resize() { rTabView_.UpdateScrollBars(); }

void TxGridPane::ShowDropFeedback(bool bShow, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    if (bDropShown_ && bShow && aDropArea_[0] == c1 && aDropArea_[1] == r1 && aDropArea_[2] == c2 &&
        aDropArea_[3] == r2)
        return;
    // The frame is inverted: drawn once more, it goes.
    if (bDropShown_) DrawDragRect(aDropArea_[0], aDropArea_[1], aDropArea_[2], aDropArea_[3]);
    bDropShown_ = bShow;
    if (!bShow) return;
    aDropArea_[0] = c1, aDropArea_[1] = r1, aDropArea_[2] = c2, aDropArea_[3] = r2;
    DrawDragRect(c1, r1, c2, r2);
}

bool TxGridPane::GetDropFeedback(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const {
    c1 = aDropArea_[0], r1 = aDropArea_[1], c2 = aDropArea_[2], r2 = aDropArea_[3];
    return bDropShown_;
}

bool TxGridPane::QueryDrop(const DropEvent& rEvt) {
    if (rEvt.bLeaving) {
        ShowDropFeedback(false);
        return true;
    }
    TxViewFunc* pFunc = rTabView_.GetInput() ? rTabView_.GetInput()->GetViewFunc() : nullptr;
    if (!pFunc || !rEvt.pData || !pFunc->CanDrop(*rEvt.pData)) return false;
    if (const auto* pOwn = dynamic_cast<const TxClipboardData*>(rEvt.pData)) {
        // Near the right or bottom edge of the active pane the view scrolls
        // on by a column or a row, the frame hidden meanwhile.
        const Size aSize = GetOutputSizePixel();
        const bool bActive = rViewState_.IsActive() && rViewState_.GetActivePane() == nPane_;
        if (bActive && aSize.width > 60 && rEvt.aPos.x >= aSize.width - 20) {
            ShowDropFeedback(false);
            rTabView_.ScrollX(1, HorizontalPart(nPane_));
        }
        if (bActive && aSize.height > 60 && rEvt.aPos.y >= aSize.height - 20) {
            ShowDropFeedback(false);
            rTabView_.ScrollY(1, VerticalPart(nPane_));
        }
        uint16_t c, r, c1, r1, c2, r2;
        rViewState_.PixelToCell(rEvt.aPos.x, rEvt.aPos.y, nPane_, c, r);
        pOwn->GetDropArea(c, r, c1, r1, c2, r2);
        ShowDropFeedback(true, c1, r1, c2, r2);
    }
    return true;
}

bool TxGridPane::Drop(const DropEvent& rEvt) {
    ShowDropFeedback(false);
    TxViewFunc* pFunc = rTabView_.GetInput() ? rTabView_.GetInput()->GetViewFunc() : nullptr;
    if (!pFunc || !rEvt.pData) return false;
    uint16_t c, r;
    rViewState_.PixelToCell(rEvt.aPos.x, rEvt.aPos.y, nPane_, c, r);
    return pFunc->DropData(*rEvt.pData, c, r, rEvt.bMove, rEvt.aPos);
}

bool TxGridPane::TestMarkHandle(const MouseEvent& rEvt, bool bSetPointer) {
    if (!rViewState_.IsActive()) return false;
    uint16_t c1, r1, t1, c2, r2, t2;
    if (!rViewState_.GetSimpleArea(c1, r1, t1, c2, r2, t2, false)) return false;
    bool bHit = false;
    if (c2 < TXVIEW_MAXCOL && r2 < TXVIEW_MAXROW && t1 <= rViewState_.GetTableNo() && rViewState_.GetTableNo() <= t2) {
        const Point a = rViewState_.CellToPixel(c2 + 1, r2 + 1, nPane_);
        bHit = rEvt.aPos.x >= a.x - 3 && rEvt.aPos.x <= a.x + 1 && rEvt.aPos.y >= a.y - 3 && rEvt.aPos.y <= a.y + 1;
    }
    if (bHit) {
        if (bSetPointer) SetPointerIfChanged(PointerStyle(4));
        if (rEvt.IsLeft())
            rViewState_.SetDragArea(c1, r1, c2, r2);
        else
            rViewState_.ClearDragMode();
    } else if (bSetPointer) {
        rViewState_.ClearDragMode();
    }
    return bHit;
}

void TxGridPane::DrawDragRect(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    Update();
    const Rectangle r = GetAreaRect(c1, r1, std::max(c1, c2), std::max(r1, r2));
    InvertTracking(Rectangle(r.Left() - 2, r.Top() - 2, r.Right() + 2, r.Bottom() + 2));
}

void TxGridPane::CursorPosChanging(bool bShift, bool bControl) {
    // These are the mouse selector's rules; it keeps the anchor it knows of
    // in step with the keys, so that a Shift click after them extends right.
    pSelector_->CursorPosChanging(bShift, bControl);
}

void TxGridPane::InvertMarks(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, bool bMarked, bool bMerges) {
    TxDocument* pDoc = rViewState_.GetDocument();
    if (!pDoc) return;
    if (c1 > c2) std::swap(c1, c2);
    if (r1 > r2) std::swap(r1, r2);
    const uint16_t nTab = rViewState_.GetTableNo();
    const uint16_t fc = rViewState_.GetFirstVisibleCol(HorizontalPart(nPane_));
    const uint16_t fr = rViewState_.GetFirstVisibleRow(VerticalPart(nPane_));
    const uint16_t a1 = std::max(c1, fc), b1 = std::max(r1, fr);
    const uint32_t lc = std::min<uint32_t>(c2, fc + rViewState_.VisibleCellsX(HorizontalPart(nPane_)) + 1u);
    const uint32_t lr = std::min<uint32_t>(r2, fr + rViewState_.VisibleCellsY(VerticalPart(nPane_)) + 1u);
    for (uint32_t r = b1; r <= lr; ++r) {
        // Runs of neighbouring cells in the state are repainted together.
        int32_t nRun = -1;
        for (uint32_t c = a1; c <= lc + 1; ++c) {
            bool bHit = false;
            if (c <= lc) {
                uint16_t oc = uint16_t(c), orow = uint16_t(r);
                if (bMerges && pDoc->IsOverlapped(oc, orow, nTab)) {
                    // A covered cell goes with its origin; one inside the
                    // area is met there.
                    while (oc > 0 && pDoc->IsHorOverlapped(oc, orow, nTab)) --oc;
                    while (orow > 0 && pDoc->IsVerOverlapped(oc, orow, nTab)) --orow;
                    if (oc >= a1 && orow >= b1) continue;
                }
                if (bMerges) {
                    uint16_t oc2 = oc, orow2 = orow;
                    if (pDoc->ExtendMerge(oc, orow, oc2, orow2, nTab, false)) {
                        if (pDoc->IsCellMarked(oc, orow, nTab) == bMarked) PaintArea(oc, orow, oc2, orow2, 2);
                        if (nRun >= 0) PaintArea(uint16_t(nRun), uint16_t(r), uint16_t(c - 1), uint16_t(r), 2);
                        nRun = -1;
                        continue;
                    }
                }
                bHit = pDoc->IsCellMarked(uint16_t(c), uint16_t(r), nTab) == bMarked;
            }
            if (bHit && nRun < 0) nRun = int32_t(c);
            if (!bHit && nRun >= 0) {
                PaintArea(uint16_t(nRun), uint16_t(r), uint16_t(c - 1), uint16_t(r), 2);
                nRun = -1;
            }
        }
    }
}

void TxGridPane::MouseButtonDown(const MouseEvent& rEvt) {
    bDoubleClickPending_ = false;
    CloseFilterList();
    TxViewInput* pInput = rTabView_.GetInput();
    if (pInput && pInput->IsRefDialogBusy()) return;
    if (pInput) pInput->EndInPlace();
    // A click outside an object edited in place ends its editing.
    TxDeactivateObject(rTabView_);
    rTabView_.GetActivePane()->GrabFocus();
    if (rViewState_.GetActivePane() != nPane_) rTabView_.SetActivePane(nPane_);
    const bool bRef = rTabView_.IsRefInput();
    // The drawing objects first: the current tool takes presses on them,
    // and every press in draw mode.
    if (TxDrawTool* pTool = bRef ? nullptr : rTabView_.GetDrawTool()) {
        pTool->SetWindow(this);
        const bool bTaken = pTool->MouseButtonDown(rEvt);
        rTabView_.DrawEventDone();
        if (bTaken) {
            bDrawHasMouse_ = true;
            return;
        }
    }
    // The in-cell input keeps a click into its own area: the text engine's
    // view places no caret by mouse, and the cursor must not leave the cell
    // being typed into.
    if (const EditView* pEdit = rTabView_.GetEditView();
        !bRef && pEdit && pEdit->GetWindow() == this && pEdit->GetOutputArea().IsInside(rEvt.aPos)) {
        bEditHasMouse_ = true;
        return;
    }
    // The context click: the selector moves the cursor onto the clicked cell
    // (a marked one keeps the marks), so that the shell's menu acts there.
    if (!bRef && (rEvt.nButtons & MOUSE_RIGHT) && !rEvt.IsLeft()) {
        // On marked drawing objects the menu is theirs: the cursor stays.
        TxDrawView* pDraw = rTabView_.GetDrawView();
        const bool bOnObjects = pDraw && pDraw->AreObjectsMarked() &&
                                pDraw->IsMarkedHit(TxDrawMapping(rViewState_, nPane_).ToDraw(rEvt.aPos), 2);
        if (!bOnObjects) pSelector_->SelMouseButtonDown(rEvt);
        if (pInput) pInput->ExecutePopup(0, this, rEvt.aPos);
        return;
    }
    // A press on a filter button drops its list.
    if (!bRef && rEvt.IsLeft() && rEvt.nClicks != 2) {
        uint16_t c = 0, r = 0;
        rViewState_.PixelToCell(rEvt.aPos.x, rEvt.aPos.y, nPane_, c, r);
        if (GetFilterButtonRect(c, r).IsInside(rEvt.aPos)) {
            OpenFilterList(c, r);
            return;
        }
        // A pivot table's filter and field buttons.
        if (PivotButtonDown(c, r, rEvt)) return;
    }
    // On the fill handle the drag mode becomes 1; the grid client then
    // tracks the fill target instead of marking.
    if (!bRef) TestMarkHandle(rEvt, false);
    aPressEvent_ = rEvt;
    rTabView_.GetSelectClient().SetDragEvent(&aPressEvent_);
    if (pSelector_->SelMouseButtonDown(rEvt)) {
        if (TxDocument* pDoc = rViewState_.GetDocument()) pDoc->SetMarkFixed(true);
        return;
    }
    if (rEvt.nClicks == 2 && !bRef) bDoubleClickPending_ = true;
}

void TxGridPane::MouseMove(const MouseEvent& rEvt) {
    TxViewInput* pInput = rTabView_.GetInput();
    if (bEditHasMouse_ || (pInput && pInput->IsRefDialogBusy())) return;
    if (bPivotDrag_) {
        PivotDragTrack(rEvt, true);
        return;
    }
    if (TxDrawTool* pTool = rTabView_.IsRefInput() ? nullptr : rTabView_.GetDrawTool();
        pTool && (bDrawHasMouse_ || (rEvt.nButtons & MOUSE_BUTTONS) == 0)) {
        pTool->SetWindow(this);
        const bool bTaken = pTool->MouseMove(rEvt);
        rTabView_.DrawEventDone();
        if (bTaken || bDrawHasMouse_) return;
    }
    if (!rTabView_.IsRefInput() && (rEvt.nButtons & MOUSE_BUTTONS) == 0 && !TestMarkHandle(rEvt, true))
        SetPointerIfChanged(POINTER_ARROW);
    pSelector_->SelMouseMove(rEvt);
}

void TxGridPane::MouseButtonUp(const MouseEvent& rEvt) {
    TxViewInput* pInput = rTabView_.GetInput();
    if (pInput && pInput->IsRefDialogBusy()) return;
    if (bPivotDrag_) {
        PivotDragTrack(rEvt, false);
        return;
    }
    if (bDrawHasMouse_) {
        bDrawHasMouse_ = false;
        if (TxDrawTool* pTool = rTabView_.GetDrawTool()) {
            pTool->SetWindow(this);
            pTool->MouseButtonUp(rEvt);
        }
        rTabView_.DrawEventDone();
        return;
    }
    if (bEditHasMouse_) {
        bEditHasMouse_ = false;
        return;
    }
    if (TxDocument* pDoc = rViewState_.GetDocument()) pDoc->SetMarkFixed(false);
    SetPointerIfChanged(POINTER_ARROW);
    if (rViewState_.IsFillDrag()) {
        // The grid client keeps the target as the current end of a
        // reference of kind 2; a press the selector did not take (a double
        // click, Alt) tracked none and fills nothing.
        uint16_t c1, r1, c2, r2, nCol, nRow, nTab;
        rViewState_.GetDragArea(c1, r1, c2, r2);
        rViewState_.GetRefCurrent(nCol, nRow, nTab);
        if (!rViewState_.IsRefMode() || rViewState_.GetRefKind() != 2) {
            nCol = c2;
            nRow = r2;
        }
        // A target inside the marked area fills nothing: the counts go
        // forward from the area's end only.
        if (nCol > c2) {
            if (pInput) pInput->FillAuto(1, c1, r1, c2, r2, uint16_t(nCol - c2));
        } else if (nRow > r2) {
            if (pInput) pInput->FillAuto(0, c1, r1, c2, r2, uint16_t(nRow - r2));
        }
        rTabView_.ResetRefMode();
        rViewState_.ClearDragMode();
    } else if (rViewState_.IsDragging()) {
        // A corner of the embedding area: the document shell keeps the view
        // state with the new area.
        rTabView_.ResetRefMode();
        rViewState_.ClearDragMode();
        if (pInput) pInput->StoreViewState();
    }
    if (pInput && !rTabView_.IsRefInput()) pInput->ApplyFillStyle();
    const bool bTaken = pSelector_->SelMouseButtonUp(rEvt);
    rTabView_.GetSelectClient().SetDragEvent(nullptr);
    if (bTaken) return;
    // A double click on a trace arrow (which the cells got) jumps along it.
    if (TxDrawTool* pTool = rEvt.nClicks == 2 && !rTabView_.IsRefInput() ? rTabView_.GetDrawTool() : nullptr) {
        pTool->SetWindow(this);
        const bool bJumped = pTool->DoubleClickOnCells(rEvt);
        rTabView_.DrawEventDone();
        if (bJumped) {
            bDoubleClickPending_ = false;
            return;
        }
    }
    if (rEvt.nClicks == 2 && bDoubleClickPending_ && !rTabView_.IsRefInput()) {
        bDoubleClickPending_ = false;
        if (pInput) pInput->StartEdit(rViewState_.GetCurX(), rViewState_.GetCurY());
    }
}

void TxGridPane::Command(const CommandEvent& rEvt) {
    // A mouse's context event follows the right press, which opened the menu.
    if (rEvt.eCommand != COMMAND_CONTEXTMENU || rEvt.bMouseEvent) return;
    TxViewInput* pInput = rTabView_.GetInput();
    if (!pInput || rTabView_.IsRefInput() || pInput->IsRefDialogBusy()) return;
    pInput->ExecutePopup(0, this, rViewState_.CellToPixel(rViewState_.GetCurX(), rViewState_.GetCurY(), nPane_));
}

void TxGridPane::KeyInput(const KeyEvent& rEvt) {
    // While objects are marked, drawn or written into, or in draw mode, the
    // keys go to the current tool first.
    if (TxDrawView* pDraw = rTabView_.GetDrawView();
        pDraw && (rTabView_.IsDrawMode() || pDraw->AreObjectsMarked() || pDraw->IsAction() || pDraw->IsTextEdit())) {
        TxDrawTool* pTool = rTabView_.GetDrawTool();
        pTool->SetWindow(this);
        const bool bTaken = pTool->KeyInput(rEvt);
        rTabView_.DrawEventDone();
        if (bTaken) return;
    }
    if (TxViewInput* p = rTabView_.GetInput(); p && p->KeyInput(rEvt)) return;
    Window::KeyInput(rEvt);
}
