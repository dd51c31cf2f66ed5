// A grid pane: one of the four windows of a table view that show cells. It
// paints its part of the table from the output info, shows the cell cursor
// and the marks, and hands mouse and keys to the view.
#pragma once

#include <cstdint>
#include <memory>

#include "obgui/Window.h"

class MouseSelector;
class Timer;
class TxFilterListBox;
class TxTabView;
class TxViewState;

class TxGridPane : public Window {
public:
    TxGridPane(Window* pParent, TxViewState& rViewState, TxTabView& rTabView, uint16_t nPane);
    ~TxGridPane() override;

    uint16_t GetPaneNo() const { return nPane_; }
    // Presses, moves and releases that the pane does not take itself go
    // through it to the table view's grid selection client.
    MouseSelector& GetSelector() const { return *pSelector_; }

    // Repaints the cells c1..c2 x r1..r2 that this pane shows; nothing for
    // cells outside them. The mode is kept for the mark and reference paints
    // that share this path.
    void PaintArea(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t nMode);
    void RepaintChanged() { Invalidate(); }
    // The pixel rectangle of the cells in this pane (may be empty).
    Rectangle GetAreaRect(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) const;

    // Nested: the cursor shows again after as many ShowCursor as HideCursor.
    void HideCursor();
    void ShowCursor();
    bool IsCursorShown() const { return nHideCount_ == 0; }
    // Shifts the content by whole pixels; only the strip that comes in is painted.
    void ScrollPixel(int32_t nDX, int32_t nDY);
    void SetPointerIfChanged(PointerStyle e) {
        if (e != GetPointer()) SetPointer(e);
    }
    // The list of the filter button of the cell (TxFilterListBox): below
    // the cell, its right edge at the cell's right edge.
    void OpenFilterList(uint16_t nCol, uint16_t nRow);
    void CloseFilterList();
    TxFilterListBox* GetFilterList() const { return pFilterList_.get(); }
    // The button's square at the bottom right of the cell (merged area) in
    // pane pixels; empty when the cell shows no filter button.
    Rectangle GetFilterButtonRect(uint16_t nCol, uint16_t nRow) const;
    // The fill handle at the bottom right of the mark (or cursor): the drag
    // mode becomes 1 when hit with the left button.
    bool TestMarkHandle(const MouseEvent& rEvt, bool bSetPointer);
    void DrawDragRect(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    // The cursor is about to move by key or command: with shift the mark
    // grows from an anchor, without it the marks go (control keeps them).
    void CursorPosChanging(bool bShift, bool bControl);
    // Repaints, over the visible part of the area, the cells whose mark state
    // (TxDocument::IsCellMarked) equals bMarked; with bMerges a merged cell
    // over its whole merge, covered cells through their origin.
    void InvertMarks(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, bool bMarked, bool bMerges);

    // Paints the cells under the pixel rectangle onto the device, with the
    // pane's cursor: what Paint does on the pane itself.
    void PaintCells(OutputDevice& rDev, const Rectangle& rRect);
    // The cursor's rectangle in the pane, with the frame around it; empty
    // when the cursor lies left of or above the pane's cells.
    Rectangle GetCursorRect() const;

    void Paint(const Rectangle& rRect) override;
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseButtonUp(const MouseEvent& rEvt) override;
    void MouseMove(const MouseEvent& rEvt) override;
    void KeyInput(const KeyEvent& rEvt) override;
    // The context menu asked for from the keyboard opens at the cursor.
    void Command(const CommandEvent& rEvt) override;
    void Resize() override;
    // Cells dragged from a view of this program, and data from other programs.
    bool QueryDrop(const DropEvent& rEvt) override;
    bool Drop(const DropEvent& rEvt) override;
    // The frame where dragged cells would land; false when none shows.
    bool GetDropFeedback(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const;

private:
    void DrawCursor(OutputDevice& rDev);
    void InvalidateCursor();

    void FilterSelected();
    // A pivot table's buttons (view/TxGridPanePivot.cpp): the filter button
    // opens its filter, a field button starts a drag that moves the field
    // within or between the row and column lists, or out of the pivot.
    bool PivotButtonDown(uint16_t nCol, uint16_t nRow, const MouseEvent& rEvt);
    void PivotDragTrack(const MouseEvent& rEvt, bool bTracking);
    void DrawFilterButtons(OutputDevice& rDev, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);

    TxViewState& rViewState_;
    TxTabView& rTabView_;
    std::unique_ptr<TxFilterListBox> pFilterList_;
    std::unique_ptr<TxFilterListBox> pClosedList_;  // chosen from, deleted with the next
    uint16_t nPane_;
    uint16_t nHideCount_ = 0;
    bool bDoubleClickPending_ = false;
    // A press went into the area of the running in-cell input: its moves and
    // release stay there too.
    bool bEditHasMouse_ = false;
    // A press went to the drawing tool: its moves and release go there too.
    bool bDrawHasMouse_ = false;
    // The pivot field drag: the field (its column, TX_PIVOT_DATAFIELD for
    // the data field), whether it came from the column list, the pressed
    // cell and the pivot's output start that finds the pivot again.
    bool bPivotDrag_ = false;
    bool bPivotFromCols_ = false;
    uint16_t nPivotField_ = 0, nPivotPressCol_ = 0;
    uint16_t aPivotAt_[3] = {};
    // Past the pane's edge the drag goes on scrolling while the mouse rests.
    std::unique_ptr<Timer> pPivotScroll_;
    MouseEvent aPivotLast_;
    // Shows the drop frame over the area, or takes it away (bShow false).
    void ShowDropFeedback(bool bShow, uint16_t c1 = 0, uint16_t r1 = 0, uint16_t c2 = 0, uint16_t r2 = 0);
    bool bDropShown_ = false;
    uint16_t aDropArea_[4] = {};
    // The press the grid client may start a drag of the marked cells from
    // (kept here: the drag begins on a later move).
    MouseEvent aPressEvent_;
    // On the table view's grid selection client.
    std::unique_ptr<MouseSelector> pSelector_;
};
