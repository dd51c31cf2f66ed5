// Drawing tools: what turns mouse and key events of a grid pane into actions
// of the draw view. The table view holds at most one current tool; the grid
// panes hand it their events first (positions in pane pixels) and go on with
// the cells when it does not take them.
//
// TxDrawTool is the root (timers, auto-scrolling, the long press);
// TxDrawViewTool adds the keys (Escape, Delete) and the pointer;
// TxConstructTool the default handling of tools that make objects. The
// concrete tools: selection (also turning, with slot 10129), shapes
// (rectangle, line, ellipse), shapes made in steps (polygon, arc, sector),
// freehand lines, text frames and form controls.
#pragma once

#include <cstdint>
#include <memory>

#include "obgui/Timer.h"
#include "obgui/Window.h"
#include "rtools/Rectangle.h"

class DrawObject;
class TxDrawMapping;
class TxDrawView;
class TxGridPane;
class TxTabView;

// Slots that choose a tool ("InsertDraw" and "ChooseControls").
enum TxDrawToolSlot : uint16_t {
    TXSLOT_DRAW_SELECT = 10128,
    TXSLOT_DRAW_ROTATE = 10129,
    TXSLOT_DRAW_RECT = 10102,
    TXSLOT_DRAW_LINE = 10104,
    TXSLOT_DRAW_ELLIPSE = 10110,
    TXSLOT_DRAW_POLYGON = 10112,
    TXSLOT_DRAW_ARC = 10114,
    TXSLOT_DRAW_SECTOR = 10115,
    TXSLOT_DRAW_FREELINE = 10117,
    TXSLOT_DRAW_TEXT = 20409,
};

class TxDrawTool {
public:
    TxDrawTool(TxTabView& rView, TxDrawView& rDrawView, uint16_t nSlot);
    virtual ~TxDrawTool();
    TxDrawTool(const TxDrawTool&) = delete;
    TxDrawTool& operator=(const TxDrawTool&) = delete;

    uint16_t GetSlot() const { return nSlot_; }
    TxDrawView& GetDrawView() const { return rDrawView_; }
    // The pane the next events come from (the grid pane sets it).
    void SetWindow(TxGridPane* p) { pWindow_ = p; }

    virtual bool KeyInput(const KeyEvent&) { return false; }
    virtual bool MouseMove(const MouseEvent&) { return false; }
    virtual bool MouseButtonUp(const MouseEvent&) { return false; }
    virtual bool MouseButtonDown(const MouseEvent&) { return false; }
    virtual void Activate();
    virtual void Deactivate();
    // The release of a double click whose press the cells took; true when the
    // tool acted on it.
    virtual bool DoubleClickOnCells(const MouseEvent&) { return false; }

    // Tests and the timers: the long press and the auto-scroll repeat.
    Timer& GetDragTimer() { return aDragTimer_; }
    Timer& GetScrollTimer() { return aScrollTimer_; }
    bool IsDragHandedOver() const { return bDragHandedOver_; }

protected:
    // Pane pixels to drawing units (the pane of the last event).
    Point ToDraw(const Point& rPixel) const;
    // 2 pixels in drawing units.
    int32_t Tolerance(int32_t nPixels = 2) const;
    // Scrolls the table view while the pointer is beyond the pane's edges.
    void CheckAutoScroll(const MouseEvent& rEvt);
    void Capture();
    void Release();
    // Runs a slot through the shell's dispatcher.
    void ExecuteSlot(uint16_t nSlot);
    bool IsDrawMode() const;

    TxTabView& rView_;
    TxDrawView& rDrawView_;
    TxGridPane* pWindow_ = nullptr;
    uint16_t nSlot_;
    Timer aScrollTimer_;
    Timer aDragTimer_;
    bool bDragHandedOver_ = false;
    Point aDownPoint_;
    Point aLastPixel_;

private:
    void DragTimerHdl();
};

class TxDrawViewTool : public TxDrawTool {
public:
    using TxDrawTool::TxDrawTool;
    // Escape breaks off a running action; Delete deletes the marked objects
    // (taken, also with nothing marked).
    bool KeyInput(const KeyEvent& rEvt) override;
    bool MouseMove(const MouseEvent& rEvt) override;
    bool MouseButtonUp(const MouseEvent& rEvt) override;
    bool MouseButtonDown(const MouseEvent& rEvt) override;
    virtual void UpdatePointer(const Point& rPixel);

protected:
    PointerStyle eToolPointer_ = POINTER_ARROW;
    PointerStyle eSavedPointer_ = POINTER_ARROW;
};

class TxConstructTool : public TxDrawViewTool {
public:
    using TxDrawViewTool::TxDrawViewTool;
    bool KeyInput(const KeyEvent& rEvt) override;
    bool MouseMove(const MouseEvent& rEvt) override;
    bool MouseButtonUp(const MouseEvent& rEvt) override;
    bool MouseButtonDown(const MouseEvent& rEvt) override;
    void Activate() override;
    void Deactivate() override;

protected:
    // Release, mark at the click, the next tool (the tail of button-up).
    bool ButtonUpTail(const MouseEvent& rEvt, bool bHandled);
    // The kind, inventor and pointer the tool makes.
    virtual void GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const;
};

class TxSelectTool : public TxDrawViewTool {
public:
    using TxDrawViewTool::TxDrawViewTool;
    bool MouseButtonDown(const MouseEvent& rEvt) override;
    bool MouseMove(const MouseEvent& rEvt) override;
    bool MouseButtonUp(const MouseEvent& rEvt) override;
    void Activate() override;
    void Deactivate() override;
    bool DoubleClickOnCells(const MouseEvent& rEvt) override;
    // A double click on empty ground near a trace arrow: the cursor goes to
    // the arrow's other end. True when it jumped.
    bool JumpAlongTraceLine(const Point& rPixel);

private:
    bool bFormClick_ = false;
};

class TxShapeTool : public TxConstructTool {
public:
    using TxConstructTool::TxConstructTool;
    bool MouseButtonDown(const MouseEvent& rEvt) override;
    bool MouseButtonUp(const MouseEvent& rEvt) override;

protected:
    void GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const override;
};

// Polygons (a click adds a point, a double click ends), arcs and sectors.
class TxStepShapeTool : public TxShapeTool {
public:
    using TxShapeTool::TxShapeTool;
    bool MouseButtonUp(const MouseEvent& rEvt) override;

protected:
    void GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const override;
};

class TxFreehandTool : public TxConstructTool {
public:
    using TxConstructTool::TxConstructTool;
    bool MouseButtonDown(const MouseEvent& rEvt) override;
    bool MouseMove(const MouseEvent& rEvt) override;
    bool MouseButtonUp(const MouseEvent& rEvt) override;

protected:
    void GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const override;

private:
    Point aLastPoint_;  // pixels
};

class TxTextTool : public TxConstructTool {
public:
    using TxConstructTool::TxConstructTool;
    bool KeyInput(const KeyEvent& rEvt) override;
    bool MouseButtonDown(const MouseEvent& rEvt) override;
    bool MouseButtonUp(const MouseEvent& rEvt) override;
    void Activate() override;
    void Deactivate() override;

protected:
    void GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const override;
};

// Form controls; the slot gives the control kind (TxControlKindOfSlot).
class TxControlTool : public TxShapeTool {
public:
    using TxShapeTool::TxShapeTool;

protected:
    void GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const override;
};

// The control kind of a "ChooseControls" slot; false for a slot without one.
bool TxControlKindOfSlot(uint16_t nSlot, uint16_t& rKind);

// The tool for a slot (null for a slot that chooses none).
std::unique_ptr<TxDrawTool> TxMakeDrawTool(TxTabView& rView, TxDrawView& rDrawView, uint16_t nSlot);
