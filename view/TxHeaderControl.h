// The column letters above the grid and the row numbers at its left, one
// header window per part of a split view. Dragging the edge between two
// entries changes a width or height, dragging it back over its entry hides
// entries, a double click on an edge asks for the optimal size.
//
// TxHeaderControl holds what both directions share (hit test, edge drag,
// painting); TxColumnHeader and TxRowHeader supply the entries.
#pragma once

#include <cstdint>
#include <functional>

#include "obgui/Window.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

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

    // Presses that are not on an edge: marking whole columns or rows.
    void SetSelectHandler(std::function<void(const MouseEvent&, int nWhat)> fn) { fnSelect_ = std::move(fn); }
    bool IsDragging() const { return bDragging_; }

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
    std::function<void(const MouseEvent&, int)> fnSelect_;
};

class TxColumnHeader : public TxHeaderControl {
public:
    TxColumnHeader(Window* pFrame, TxViewState& rViewState, uint16_t nPart);
    uint16_t GetFirstVisibleEntry() const override;
    uint16_t GetEntrySize(uint16_t nEntry) const override;
    String GetEntryText(uint16_t nEntry) const override;
    void SetEntrySize(uint16_t nEntry, int32_t nPixels) override;
    void HideEntries(uint16_t nFirst, uint16_t nLast) override;
    void SelectPart() override;
    // Set while the active pane edits a cell or reference input runs.
    void SetDisabled(bool b) { bDisabled_ = b; }
    bool IsDisabled() const override { return bDisabled_; }
    // A repaint of everything the change touches (the table view's).
    void SetChangedHandler(std::function<void()> fn) { fnChanged_ = std::move(fn); }

    static String ColumnLetters(uint16_t nCol);

private:
    TxViewState& rViewState_;
    uint16_t nPart_;
    bool bDisabled_ = false;
    std::function<void()> fnChanged_;
};

class TxRowHeader : public TxHeaderControl {
public:
    TxRowHeader(Window* pFrame, TxViewState& rViewState, uint16_t nPart);
    uint16_t GetFirstVisibleEntry() const override;
    uint16_t GetEntrySize(uint16_t nEntry) const override;
    String GetEntryText(uint16_t nEntry) const override;
    void SetEntrySize(uint16_t nEntry, int32_t nPixels) override;
    void HideEntries(uint16_t nFirst, uint16_t nLast) override;
    void SelectPart() override;
    void SetDisabled(bool b) { bDisabled_ = b; }
    bool IsDisabled() const override { return bDisabled_; }
    void SetChangedHandler(std::function<void()> fn) { fnChanged_ = std::move(fn); }

private:
    TxViewState& rViewState_;
    uint16_t nPart_;
    bool bDisabled_ = false;
    std::function<void()> fnChanged_;
};
