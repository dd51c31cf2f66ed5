// Mouse selection of a window: the selector turns the presses, moves and
// releases that its window hands on into the callbacks of a client, which
// owns what "selected", "anchor" and "cursor" mean (cells, whole columns,
// entries of a list).
//
// The selector decides only when: when an anchor is made or dropped, when
// the cursor follows the mouse, when everything is deselected and when a
// drag of the selection is asked for. Its rules (mode 3 is multiple
// selection; modes 1 single and 2 range forbid what is marked so):
//
//   left press, no modifier    on a selected point with drag enabled: wait;
//                              moved more than 2 pixels (either direction)
//                              with the button held -> BeginDrag; released
//                              before -> as on an unselected point.
//                              Otherwise DeselectAll, then
//                              SetCursorAtPoint(point, false).
//   left press, Shift          (modes 2, 3) no anchor yet: DeselectAll,
//                              MakeAnchor, AnchorMade; then SetCursorAtPoint.
//                              An anchor left by the last gesture stays, so
//                              that Shift clicks extend from it.
//   left press, Ctrl           (mode 3) a new area beside the marks:
//                              DropAnchor (the marks stay). On a selected
//                              point DeselectAtPoint, SetCursorAtPoint(point,
//                              true); else SetCursorAtPoint(point, false),
//                              MakeAnchor, AnchorMade.
//   left press, Shift+Ctrl     (mode 3) extends keeping the marks: no anchor
//                              yet: MakeAnchor, AnchorMade; SetCursorAtPoint.
//   a modifier the mode forbids  Refused; the press is swallowed.
//   right press                on a selected point nothing (the marks stay
//                              for a context menu); else DeselectAll and
//                              SetCursorAtPoint. No gesture follows.
//   Alt, middle button, double click   not taken (false): the window's own.
//                              Every other press is taken (true), and so
//                              are the moves and the release of a gesture.
//   move with the left button  (in a gesture) no anchor yet (modes 2, 3):
//                              MakeAnchor, AnchorMade; then
//                              SetCursorAtPoint(point, false).
//                              Outside the window the moves only note the
//                              point; a repeat timer (every 50 ms) calls
//                              SetCursorAtPoint with it, so that the client
//                              scrolls, until the mouse comes back or the
//                              button is released.
//   release                    ends the gesture: timer stopped, mouse let go.
//                              The anchor stays.
//
// BeginDrag answers false when the drag ran (or was refused): the gesture is
// over and the release does nothing more. True hands the press back as a
// plain click: DeselectAll and SetCursorAtPoint at the press point, and the
// moves go on marking.
//
// Keyboard moves of the client's cursor go through CursorPosChanging before
// the cursor moves: Shift (modes 2, 3) makes an anchor when there is none,
// after DeselectAll unless Ctrl is held too (the keys extend a fresh mark
// from the cursor); Ctrl alone (mode 3) is DropAnchor (the marks stay);
// anything else is DeselectAll.
//
// The extra flag (EnableDrag) allows BeginDrag; the grid of a table view sets
// it, headers leave it off.
#pragma once

#include <cstdint>

#include "obgui/Timer.h"
#include "obgui/Window.h"

class MouseSelectorClient {
public:
    virtual ~MouseSelectorClient() = default;
    // Begin a drag of the selection: true gives the press back (see above).
    virtual bool BeginDrag() = 0;
    // The selector holds the anchor that MakeAnchor made.
    virtual void AnchorMade() = 0;
    // Make the anchor at the cursor.
    virtual void MakeAnchor() = 0;
    // Drop the anchor, keeping what is selected.
    virtual void DropAnchor() = 0;
    // Set the cursor at the window point; with an anchor, select from it to
    // there. bDontSelect: the point was just deselected and stays so. False
    // when the cursor could not be set.
    virtual bool SetCursorAtPoint(const Point& rPos, bool bDontSelect) = 0;
    virtual bool IsSelectedAt(const Point& rPos) = 0;
    virtual void DeselectAtPoint(const Point& rPos) = 0;
    // Deselect all and drop the anchor.
    virtual void DeselectAll() = 0;
    // The user asked for something the selection mode does not allow.
    virtual void Refused() = 0;
};

enum MouseSelectionMode : uint16_t {
    MOUSESEL_SINGLE = 1,
    MOUSESEL_RANGE = 2,
    MOUSESEL_MULTIPLE = 3,
};

class MouseSelector {
public:
    // Pixels the mouse must move (more than, either direction) before a press
    // on a selection becomes a drag; milliseconds between two automatic
    // steps while the mouse is outside the window.
    static constexpr int32_t DRAG_DISTANCE = 2;
    static constexpr uint32_t REPEAT_INTERVAL = 50;

    MouseSelector(Window* pWindow, MouseSelectorClient* pClient, uint16_t nMode = MOUSESEL_MULTIPLE);
    ~MouseSelector();
    MouseSelector(const MouseSelector&) = delete;
    MouseSelector& operator=(const MouseSelector&) = delete;

    void EnableDrag(bool bOn) { bDragEnabled_ = bOn; }
    bool IsDragEnabled() const { return bDragEnabled_; }
    void SetMode(uint16_t nMode) { nMode_ = nMode; }
    uint16_t GetMode() const { return nMode_; }
    void SetClient(MouseSelectorClient* p) { pClient_ = p; }
    MouseSelectorClient* GetClient() const { return pClient_; }
    Window* GetWindow() const { return pWindow_; }

    // Each answers whether it took the event.
    bool SelMouseButtonDown(const MouseEvent& rEvt);
    bool SelMouseMove(const MouseEvent& rEvt);
    bool SelMouseButtonUp(const MouseEvent& rEvt);

    void CursorPosChanging(bool bShift, bool bCtrl);

    bool HasAnchor() const { return bHasAnchor_; }
    // A left press was taken and its release has not come yet.
    bool IsInGesture() const { return bInGesture_; }
    bool IsWaitingForDrag() const { return bWaitForDrag_; }

private:
    bool IsOutside(const Point& rPos) const;
    void MakeAnchorIfNone();
    void FollowMouse(const Point& rPos);
    void Repeat(Timer& rTimer);
    void EndGesture();

    Window* pWindow_;
    MouseSelectorClient* pClient_;
    uint16_t nMode_;
    bool bDragEnabled_ = false;
    bool bHasAnchor_ = false;
    bool bInGesture_ = false;
    bool bWaitForDrag_ = false;
    Point aPressPos_;
    Point aLastPos_;
    Timer aRepeat_;
};
