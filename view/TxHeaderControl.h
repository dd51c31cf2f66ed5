// The column letters above the grid and the row numbers at its left, one
// header window per part of a split view. Dragging the edge between two
// entries changes a width or height, dragging it back over its entry hides
// entries, a double click on an edge asks for the optimal size.
//
// TxHeaderControl holds what both directions share (hit test, edge drag,
// painting); TxColumnHeader and TxRowHeader supply the entries. A press
// that is not on an edge goes to the header's mouse selector, whose header
// selection client marks whole columns or rows.
//
// Sizes and hiding go through the view functions of the table view's
// window, with undo, when the header belongs to such a view; a header over
// a bare view state (a picture of it) changes the document directly.
#pragma once

#include <cstdint>
#include <functional>

#include "obgui/MouseSelector.h"
#include "obgui/Window.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"
#include "view/TxHeaderSelectClient.h"

class TxViewState;

class TxHeaderControl : public Window {
public:
    // nOrientation 0: horizontal (columns), 1: vertical (rows).
    TxHeaderControl(Window* pFrame, uint16_t nEntryCount, uint16_t nOrientation);
    ~TxHeaderControl() override;

    virtual uint16_t GetFirstVisibleEntry() const = 0;
    virtual uint16_t GetEntrySize(uint16_t nEntry) const = 0;
    virtual String GetEntryText(uint16_t nEntry) const = 0;
    // nPixels -1 asks for the optimal size.
    virtual void SetEntrySize(uint16_t nEntry, int32_t nPixels) = 0;
    virtual void HideEntries(uint16_t nFirst, uint16_t nLast) = 0;
    virtual void SelectPart() {}
    virtual bool IsDisabled() const { return false; }

    // The entry whose end edge lies within 2 pixels of the coordinate (set
    // bOnEdge), else the entry under it.
    uint16_t HitTest(int32_t nPos, bool& bOnEdge) const;
    // Where the entry starts along the header; the extent + 1 past the count.
    int32_t GetEntryPos(uint16_t nEntry) const;

    // The entries on a device of the given size (the window's paint, and
    // pictures of it).
    void PaintEntries(OutputDevice& rDev, const Size& rSize);

    void MouseMove(const MouseEvent& rEvt) override;
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseButtonUp(const MouseEvent& rEvt) override;
    void Paint(const Rectangle& rRect) override;

    bool IsDragging() const { return bDragging_; }
    // The selector that gets the presses that are not on an edge (null:
    // they are ignored).
    MouseSelector* GetMouseSelector() const { return pSelector_; }

protected:
    void SetMouseSelector(MouseSelector* p) { pSelector_ = p; }

private:
    int32_t Along(const Point& p) const { return bVertical_ ? p.y : p.x; }
    int32_t Extent() const;
    Rectangle TrackRect(int32_t nPos) const;

    Window* pFrame_;
    uint16_t nOrientation_;
    bool bVertical_;
    uint16_t nEntryCount_;
    bool bDragging_ = false;
    uint16_t nDragEntry_ = 0;
    Rectangle aTrackRect_;
    int32_t nDragStart_ = 0;
    bool bMoved_ = false;
    MouseSelector* pSelector_ = nullptr;
};

class TxColumnHeader : public TxHeaderControl {
public:
    TxColumnHeader(Window* pFrame, TxViewState& rViewState, uint16_t nPart);
    ~TxColumnHeader() override;
    uint16_t GetFirstVisibleEntry() const override;
    uint16_t GetEntrySize(uint16_t nEntry) const override;
    String GetEntryText(uint16_t nEntry) const override;
    void SetEntrySize(uint16_t nEntry, int32_t nPixels) override;
    void HideEntries(uint16_t nFirst, uint16_t nLast) override;
    void SelectPart() override;
    // Disabled by hand (a modal state of the caller's), besides while
    // reference input runs, a reference dialog is busy or the active pane
    // edits a cell.
    void SetDisabled(bool b) { bDisabled_ = b; }
    bool IsDisabled() const override;
    // A repaint of everything the change touches (the table view's).
    void SetChangedHandler(std::function<void()> fn) { fnChanged_ = std::move(fn); }

    static String ColumnLetters(uint16_t nCol);

private:
    TxViewState& rViewState_;
    uint16_t nPart_;
    bool bDisabled_ = false;
    std::function<void()> fnChanged_;
    TxHeaderSelectClient aSelectClient_;
    MouseSelector aSelector_;
};

class TxRowHeader : public TxHeaderControl {
public:
    TxRowHeader(Window* pFrame, TxViewState& rViewState, uint16_t nPart);
    ~TxRowHeader() override;
    uint16_t GetFirstVisibleEntry() const override;
    uint16_t GetEntrySize(uint16_t nEntry) const override;
    String GetEntryText(uint16_t nEntry) const override;
    void SetEntrySize(uint16_t nEntry, int32_t nPixels) override;
    void HideEntries(uint16_t nFirst, uint16_t nLast) override;
    void SelectPart() override;
    void SetDisabled(bool b) { bDisabled_ = b; }
    bool IsDisabled() const override;
    void SetChangedHandler(std::function<void()> fn) { fnChanged_ = std::move(fn); }

private:
    TxViewState& rViewState_;
    uint16_t nPart_;
    bool bDisabled_ = false;
    std::function<void()> fnChanged_;
    TxHeaderSelectClient aSelectClient_;
    MouseSelector aSelector_;
};
