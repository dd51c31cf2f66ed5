/*
 * Turns mouse and key events over the sheet into actions of the draw view: marking, dragging,
 * creating objects and editing text. The factory picks a tool class for a slot, and the tool's
 * Activate and Deactivate set and reset what it changes in the view and the pane. A press usually
 * begins an action, moves feed it through MovAction and the release ends it; the draw view holds
 * that action, so the tools ask IsAction and IsCreating instead of keeping a state of their own.
 * The constructing tools mostly finish in ButtonUpTail, which marks what was hit and asks the
 * shell for the next tool. Two timers in the base class serve scrolling at the pane's edge and
 * holding a marked object still.
 */
#include "view/draw/TxDrawTool.h"

#include <cstdlib>

#include "core/TxDrawLayer.h"
#include "view/TxGridPane.h"
#include "view/TxObjectActivation.h"
#include "view/TxTabView.h"
#include "view/TxViewState.h"
#include "view/draw/TxDrawView.h"

namespace {

constexpr uint32_t kScrollTimeout = 150;
constexpr uint32_t kDragTimeout = 400;
// Pixels a freehand stroke must move before it takes another point, and the
// distance of its ends at which a double click closes it.
constexpr int32_t kFreehandStep = 10;
constexpr int32_t kFreehandClose = 5;

struct ControlSlot {
    uint16_t nSlot;
    uint16_t nKind;
};
// Both the factory and TxControlTool::GetKind look slots up here, so an entry in this table is
// what gives a slot its control tool and its kind.
constexpr ControlSlot kControlSlots[] = {
    {10146, DRAWCTL_RADIO},    {10147, DRAWCTL_CHECKBOX}, {10148, DRAWCTL_BUTTON}, {10188, DRAWCTL_LABEL},
    {10189, DRAWCTL_GROUPBOX}, {10190, DRAWCTL_COMBOBOX}, {10191, DRAWCTL_EDIT},   {10192, DRAWCTL_LISTBOX},
};

}  // namespace

// On an unknown slot the result is false and rKind keeps its value; TxControlTool::GetKind then
// puts in its own default.
bool TxControlKindOfSlot(uint16_t nSlot, uint16_t& rKind) {
    for (const ControlSlot& r : kControlSlots) {
        if (r.nSlot == nSlot) {
            rKind = r.nKind;
            return true;
        }
    }
    return false;
}

// The caller owns the new tool, and a slot that belongs to no tool gives null. Several slots share
// a class, which tells them apart later by nSlot_.
std::unique_ptr<TxDrawTool> TxMakeDrawTool(TxTabView& rView, TxDrawView& rDrawView, uint16_t nSlot) {
    uint16_t nKind = 0;
    switch (nSlot) {
    case TXSLOT_DRAW_SELECT:
    case TXSLOT_DRAW_ROTATE:
        return std::make_unique<TxSelectTool>(rView, rDrawView, nSlot);
    case TXSLOT_DRAW_RECT:
    case TXSLOT_DRAW_LINE:
    case TXSLOT_DRAW_ELLIPSE:
        return std::make_unique<TxShapeTool>(rView, rDrawView, nSlot);
    case TXSLOT_DRAW_POLYGON:
    case TXSLOT_DRAW_ARC:
    case TXSLOT_DRAW_SECTOR:
        return std::make_unique<TxStepShapeTool>(rView, rDrawView, nSlot);
    case TXSLOT_DRAW_FREELINE:
        return std::make_unique<TxFreehandTool>(rView, rDrawView, nSlot);
    case TXSLOT_DRAW_TEXT:
        return std::make_unique<TxTextTool>(rView, rDrawView, nSlot);
    default:
        if (TxControlKindOfSlot(nSlot, nKind)) return std::make_unique<TxControlTool>(rView, rDrawView, nSlot);
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// TxDrawTool

TxDrawTool::TxDrawTool(TxTabView& rView, TxDrawView& rDrawView, uint16_t nSlot)
    : rView_(rView), rDrawView_(rDrawView), nSlot_(nSlot) {
    aScrollTimer_.SetTimeout(kScrollTimeout);
    aScrollTimer_.SetTimeoutHdl([this](Timer&) {
        // The pointer is still beyond the edge: the drag goes on there.
        MouseEvent aEvt;
        // The replayed move comes to CheckAutoScroll again while an action is running, and that
        // starts the timer anew. So scrolling goes on without real mouse events until the pointer
        // is back inside the pane or the action is over.
        aEvt.aPos = aLastPixel_;
        MouseMove(aEvt);
    });
    aDragTimer_.SetTimeout(kDragTimeout);
    aDragTimer_.SetTimeoutHdl([this](Timer&) { DragTimerHdl(); });
}

TxDrawTool::~TxDrawTool() {
    // Both handlers hold this tool's address, so neither timer may fire once the tool is gone.
    aScrollTimer_.Stop();
    aDragTimer_.Stop();
}

void TxDrawTool::Activate() {}

void TxDrawTool::Deactivate() {
    aScrollTimer_.Stop();
    aDragTimer_.Stop();
}

Point TxDrawTool::ToDraw(const Point& rPixel) const {
    // Panes can be scrolled differently, so the pane that gets the events decides the mapping;
    // without a window the active pane stands in.
    const uint16_t nPane = pWindow_ ? pWindow_->GetPaneNo() : rView_.GetViewState().GetActivePane();
    return TxDrawMapping(rView_.GetViewState(), nPane).ToDraw(rPixel);
}

int32_t TxDrawTool::Tolerance(int32_t nPixels) const {
    const uint16_t nPane = pWindow_ ? pWindow_->GetPaneNo() : rView_.GetViewState().GetActivePane();
    // The tolerance is given in pixels and converted with the current mapping, so the area that
    // counts as a hit keeps its size on the screen at any zoom.
    return TxDrawMapping(rView_.GetViewState(), nPane).PixelToLength(nPixels);
}

void TxDrawTool::CheckAutoScroll(const MouseEvent& rEvt) {
    // Stopping first means that a pointer back inside the pane ends the scrolling, as the timer is
    // started again only beyond an edge.
    aScrollTimer_.Stop();
    if (!pWindow_) return;
    aLastPixel_ = rEvt.aPos;
    const Size aSize = pWindow_->GetOutputSizePixel();
    // In a pane 800 by 600 pixels, a pointer at (800, 300) gives dx = 1 and dy = 0 and scrolls two
    // columns right; at (0, 600) it scrolls two columns left and four rows down. Pixel 0 already
    // counts as beyond the edge, so that scrolling also works where the pointer can go no further.
    const int32_t dx = rEvt.aPos.x <= 0 ? -1 : rEvt.aPos.x >= aSize.width ? 1 : 0;
    const int32_t dy = rEvt.aPos.y <= 0 ? -1 : rEvt.aPos.y >= aSize.height ? 1 : 0;
    if (dx == 0 && dy == 0) return;
    rView_.ScrollCells(2 * dx, 4 * dy);
    aScrollTimer_.Start();
}

void TxDrawTool::Capture() {
    if (pWindow_) pWindow_->CaptureMouse();
}

void TxDrawTool::Release() {
    if (pWindow_) pWindow_->ReleaseMouse();
}

void TxDrawTool::ExecuteSlot(uint16_t nSlot) {
    if (TxViewInput* p = rView_.GetInput()) p->ExecuteDrawSlot(nSlot);
}

bool TxDrawTool::IsDrawMode() const { return rView_.IsDrawMode(); }

void TxDrawTool::DragTimerHdl() {
    // Held still on a marked object: the drag is handed over (to the system's
    // drag and drop); on a handle nothing happens.
    const int32_t nTol = Tolerance();
    // The place of the press is tested, not the present one: the tools stop this timer on a move,
    // so the pointer has stayed where the button went down. Handles come first because they lie on
    // marked objects too.
    if (rDrawView_.HitHandle(aDownPoint_, nTol) >= 0) return;
    if (rDrawView_.IsMarkedHit(aDownPoint_, nTol)) {
        Release();
        bDragHandedOver_ = true;
    }
}

// ---------------------------------------------------------------------------
// TxDrawViewTool

bool TxDrawViewTool::KeyInput(const KeyEvent& rEvt) {
    switch (rEvt.GetKeyCode()) {
    case KEY_ESCAPE:
        // Without a running action Escape is left unhandled, so that the caller can give it
        // another meaning.
        if (!rDrawView_.IsAction()) return false;
        rDrawView_.BrkAction();
        Release();
        return true;
    case KEY_DELETE:
        // Taken also when nothing was marked: the key belongs to the objects
        // while the tool has it, and never goes on to the cells.
        rDrawView_.DeleteMarked();
        return true;
    default:
        return false;
    }
}

bool TxDrawViewTool::MouseButtonDown(const MouseEvent& rEvt) {
    // The base mouse methods only keep the constraint in step with Shift and report the event as
    // unhandled; the derived tools call them for that and decide the rest themselves.
    rDrawView_.SetOrthoConstraint(rEvt.IsLeft() && rEvt.IsShift());
    return false;
}

bool TxDrawViewTool::MouseMove(const MouseEvent& rEvt) {
    // Read again on each move, so Shift can be pressed or let go in the middle of a drag.
    rDrawView_.SetOrthoConstraint(rEvt.IsShift());
    return false;
}

bool TxDrawViewTool::MouseButtonUp(const MouseEvent&) {
    rDrawView_.SetOrthoConstraint(false);
    return false;
}

void TxDrawViewTool::UpdatePointer(const Point& rPixel) {
    // While an action runs the pointer keeps the shape it had when the action began.
    if (rDrawView_.IsAction() || !pWindow_) return;
    const Point aPos = ToDraw(rPixel);
    const int32_t nTol = Tolerance();
    PointerStyle e = eToolPointer_;
    // The order of the tests matters: a handle lies on a marked object, and a marked object would
    // also be found by PickObject, so the narrower case has to come first.
    if (rDrawView_.IsTextEdit())
        e = POINTER_TEXT;
    else if (rDrawView_.HitHandle(aPos, nTol) >= 0)
        e = POINTER_CROSS;
    else if (rDrawView_.IsMarkedHit(aPos, nTol))
        e = POINTER_MOVEDATA;
    else if (rDrawView_.PickObject(aPos, nTol))
        e = POINTER_ARROW;
    pWindow_->SetPointerIfChanged(e);
}

// ---------------------------------------------------------------------------
// TxConstructTool

void TxConstructTool::GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const {
    rKind = DRAWOBJ_RECT;
    rInventor = DRAW_INVENTOR;
    rPointer = POINTER_CROSS;
}

void TxConstructTool::Activate() {
    uint16_t nKind = 0;
    uint32_t nInventor = 0;
    PointerStyle ePointer = POINTER_CROSS;
    GetKind(nKind, nInventor, ePointer);
    // The kind must be set before the first press, because BegCreate is given only a point and
    // makes whatever kind the view holds.
    rDrawView_.SetObjKind(nKind, nInventor);
    eToolPointer_ = ePointer;
    TxGridPane* pPane = rView_.GetActivePane();
    if (pPane) {
        // Saved before the tool's own pointer is set, so that Deactivate can put the pane's
        // earlier one back.
        eSavedPointer_ = pPane->GetPointer();
        pPane->SetPointer(eToolPointer_);
    }
    TxDrawViewTool::Activate();
}

void TxConstructTool::Deactivate() {
    TxDrawViewTool::Deactivate();
    if (TxGridPane* pPane = rView_.GetActivePane()) pPane->SetPointer(eSavedPointer_);
}

bool TxConstructTool::MouseButtonDown(const MouseEvent& rEvt) {
    TxDrawViewTool::MouseButtonDown(rEvt);
    // An action can still be running at a press, since polygons and freehand lines are made over
    // several clicks. The right button breaks it off; other presses are swallowed here, and the
    // release that follows sets the point.
    if (rDrawView_.IsAction()) {
        if (rEvt.nButtons & MOUSE_RIGHT) rDrawView_.BrkAction();
        return true;
    }
    bool bHandled = false;
    aDragTimer_.Start();
    aDownPoint_ = ToDraw(rEvt.aPos);
    if (rEvt.IsLeft()) {
        Capture();
        const int32_t nTol = Tolerance();
        const int32_t nHandle = rDrawView_.HitHandle(aDownPoint_, nTol);
        // A press on a handle or a marked object drags what is there, even though the tool is
        // meant for making new objects.
        if (nHandle >= 0 || rDrawView_.IsMarkedHit(aDownPoint_, nTol)) {
            rDrawView_.BegDrag(aDownPoint_, nHandle);
            bHandled = true;
        } else if (rDrawView_.AreObjectsMarked()) {
            // Unmarking starts no action, so TxShapeTool and TxFreehandTool still begin a new
            // object with this same press.
            rDrawView_.UnmarkAll();
            bHandled = true;
        }
    }
    bDragHandedOver_ = false;
    return bHandled;
}

bool TxConstructTool::MouseMove(const MouseEvent& rEvt) {
    TxDrawViewTool::MouseMove(rEvt);
    // Any move means the button is not being held still, so the handing over of the drag is called
    // off.
    aDragTimer_.Stop();
    if (rDrawView_.IsAction()) {
        CheckAutoScroll(rEvt);
        rDrawView_.MovAction(ToDraw(rEvt.aPos));
    } else if (pWindow_) {
        const Point aPos = ToDraw(rEvt.aPos);
        const int32_t nTol = Tolerance();
        pWindow_->SetPointerIfChanged(rDrawView_.HitHandle(aPos, nTol) >= 0   ? POINTER_CROSS
                                      : rDrawView_.IsMarkedHit(aPos, nTol) ? POINTER_MOVEDATA
                                                                           : eToolPointer_);
    }
    return true;
}

bool TxConstructTool::MouseButtonUp(const MouseEvent& rEvt) {
    aDragTimer_.Stop();
    aScrollTimer_.Stop();
    bool bHandled = false;
    if (rDrawView_.IsCreating()) {
        // The last move event may lie short of the release point, so the action is brought there
        // before it ends.
        rDrawView_.MovAction(ToDraw(rEvt.aPos));
        bHandled = rDrawView_.EndCreate(rEvt.IsMod1() ? 1 : 2);
    } else if (rDrawView_.IsAction()) {
        rDrawView_.MovAction(ToDraw(rEvt.aPos));
        bHandled = rDrawView_.EndAction();
    }
    return ButtonUpTail(rEvt, bHandled);
}

bool TxConstructTool::ButtonUpTail(const MouseEvent& rEvt, bool bHandled) {
    // An object that needs more clicks is still in the making: the mouse stays captured and the
    // tool stays in place.
    if (rDrawView_.IsAction()) return bHandled;
    Release();
    // With nothing marked by the action, the release counts as a click and marks the object under
    // the pointer.
    if (!rDrawView_.AreObjectsMarked())
        if (DrawObject* p = rDrawView_.PickObject(ToDraw(rEvt.aPos), Tolerance())) rDrawView_.MarkObj(p);
    // Both answers are taken before any slot is executed, because a change of tool may alter the
    // marks they are read from.
    const bool bMarked = rDrawView_.AreObjectsMarked();
    const bool bText = rEvt.nClicks == 2 && rDrawView_.GetMarkList().size() == 1 &&
                       rDrawView_.GetMarkList()[0]->IsTextObject();
    TxDrawViewTool::MouseButtonUp(rEvt);
    // The next tool: the selection once something is marked, else this one
    // again. The shell replaces this tool, which stays alive to the end of
    // the event.
    ExecuteSlot(bMarked ? uint16_t(TXSLOT_DRAW_SELECT) : nSlot_);
    // This has to follow the selection slot, so that the text tool is the one that remains. Its
    // Activate finds the single marked text object and begins the edit.
    if (bText) ExecuteSlot(TXSLOT_DRAW_TEXT);
    return true;
}

bool TxConstructTool::KeyInput(const KeyEvent& rEvt) { return TxDrawViewTool::KeyInput(rEvt); }

// ---------------------------------------------------------------------------
// TxShapeTool and its kinds

void TxShapeTool::GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const {
    rInventor = DRAW_INVENTOR;
    rPointer = POINTER_CROSS;
    switch (nSlot_) {
    case TXSLOT_DRAW_RECT:
        rKind = DRAWOBJ_RECT;
        break;
    case TXSLOT_DRAW_ELLIPSE:
        rKind = DRAWOBJ_ELLIPSE;
        break;
    default:
        rKind = DRAWOBJ_LINE;
        break;
    }
}

bool TxShapeTool::MouseButtonDown(const MouseEvent& rEvt) {
    const bool bHandled = TxConstructTool::MouseButtonDown(rEvt);
    // The base class may have begun a drag for this press; a new object is begun only when it did
    // not.
    if (rEvt.IsLeft() && !rDrawView_.IsAction()) {
        Capture();
        rDrawView_.BegCreate(ToDraw(rEvt.aPos));
        return true;
    }
    return bHandled;
}

bool TxShapeTool::MouseButtonUp(const MouseEvent& rEvt) {
    bool bHandled = false;
    // Ending the object here makes the base class find no creation, so its Mod1 case does not
    // apply to these shapes and it goes on to ButtonUpTail.
    if (rDrawView_.IsCreating()) {
        rDrawView_.MovAction(ToDraw(rEvt.aPos));
        rDrawView_.EndCreate(2);
        bHandled = true;
    }
    // The base call must stand on the left: with bHandled first, the short circuit would skip it,
    // and with it the marking, the release of the mouse and the change of tool.
    return TxConstructTool::MouseButtonUp(rEvt) || bHandled;
}

void TxStepShapeTool::GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const {
    rInventor = DRAW_INVENTOR;
    rPointer = POINTER_CROSS;
    switch (nSlot_) {
    case TXSLOT_DRAW_POLYGON:
        rKind = DRAWOBJ_POLYLINE;
        break;
    case TXSLOT_DRAW_SECTOR:
        rKind = DRAWOBJ_SECTOR;
        break;
    default:
        rKind = DRAWOBJ_ARC;
        break;
    }
}

bool TxStepShapeTool::MouseButtonUp(const MouseEvent& rEvt) {
    if (rDrawView_.IsCreating()) {
        rDrawView_.MovAction(ToDraw(rEvt.aPos));
        // A click adds the next point; a double click (or a click with the
        // further modifier) ends without the point that followed the pointer.
        rDrawView_.EndCreate(rEvt.nClicks == 2 || rEvt.IsMod1() ? 1 : 0);
        // More points are to come, so the capture is kept and the tool is not changed yet.
        if (rDrawView_.IsCreating()) return true;
        return ButtonUpTail(rEvt, true);
    }
    // Reached when nothing is being created, for example at the end of dragging a marked object.
    return TxConstructTool::MouseButtonUp(rEvt);
}

void TxControlTool::GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const {
    rInventor = DRAW_INVENTOR_CONTROL;
    rPointer = POINTER_CROSS;
    if (!TxControlKindOfSlot(nSlot_, rKind)) rKind = DRAWCTL_BUTTON;
}

// ---------------------------------------------------------------------------
// TxFreehandTool

void TxFreehandTool::GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const {
    rKind = DRAWOBJ_FREELINE;
    rInventor = DRAW_INVENTOR;
    rPointer = POINTER_CROSS;
}

bool TxFreehandTool::MouseButtonDown(const MouseEvent& rEvt) {
    const bool bHandled = TxConstructTool::MouseButtonDown(rEvt);
    if (!rEvt.IsLeft()) return bHandled;
    // Kept in pixels, not drawing units, so the step between points is the same for the hand at
    // every zoom.
    aLastPoint_ = rEvt.aPos;
    // A stroke may be running already from an earlier press; this one then carries it on instead
    // of beginning a second object.
    if (!rDrawView_.IsAction()) {
        Capture();
        rDrawView_.BegCreate(ToDraw(rEvt.aPos));
    }
    return true;
}

bool TxFreehandTool::MouseMove(const MouseEvent& rEvt) {
    TxConstructTool::MouseMove(rEvt);
    // Points are taken only while the left button is down. Between strokes the base class still
    // moves the loose end, which gives a straight piece up to the next press.
    if (!rDrawView_.IsCreating() || !rEvt.IsLeft()) return true;
    // One axis beyond the step is enough. From (100, 100), a move to (110, 105) takes no point,
    // while (111, 100) does.
    if (std::abs(rEvt.aPos.x - aLastPoint_.x) <= kFreehandStep && std::abs(rEvt.aPos.y - aLastPoint_.y) <= kFreehandStep)
        return true;
    aLastPoint_ = rEvt.aPos;
    // The base class has already moved the end to the pointer, so command 0 fixes the point there
    // and keeps the line going.
    rDrawView_.EndCreate(0);
    return true;
}

bool TxFreehandTool::MouseButtonUp(const MouseEvent& rEvt) {
    if (!rDrawView_.IsCreating()) return TxConstructTool::MouseButtonUp(rEvt);
    if (rEvt.nClicks != 2) {
        // The stroke goes on (a modifier click ends it as it stands).
        rDrawView_.EndCreate(rEvt.IsMod1() ? 1 : 0);
        if (rDrawView_.IsCreating()) return true;
        return ButtonUpTail(rEvt, true);
    }
    rDrawView_.EndCreate(2);
    // Ends that lie within 5 pixels of each other close the line.
    const std::vector<DrawObject*>& rMarks = rDrawView_.GetMarkList();
    // A line of two points has nothing to enclose, and a mark list of any other make-up is not the
    // line just drawn.
    if (rMarks.size() == 1 && rMarks[0]->GetKind() == DRAWOBJ_FREELINE && rMarks[0]->GetPointCount() > 2) {
        DrawObject& o = *rMarks[0];
        const double nTol = Tolerance(kFreehandClose);
        const Point& p0 = o.GetPoint(0);
        const Point& p1 = o.GetPoint(uint16_t(o.GetPointCount() - 1));
        const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
        // Comparing squares spares the root, and double keeps them from overflowing. With a
        // tolerance of 130 units, ends 50 and 120 apart give 2500 + 14400 = 16900 = 130 * 130 and
        // are just closed.
        if (dx * dx + dy * dy <= nTol * nTol) {
            o.Close();
            // The object was changed directly after the view had finished creating it, so the view
            // is asked to paint it again.
            rDrawView_.Repaint();
        }
    }
    return ButtonUpTail(rEvt, true);
}

// ---------------------------------------------------------------------------
// TxTextTool

void TxTextTool::GetKind(uint16_t& rKind, uint32_t& rInventor, PointerStyle& rPointer) const {
    rKind = DRAWOBJ_TEXT;
    rInventor = DRAW_INVENTOR;
    rPointer = POINTER_TEXT;
}

void TxTextTool::Activate() {
    rDrawView_.SetDragMode(0);
    TxConstructTool::Activate();
    // The single marked text object is edited at once.
    const std::vector<DrawObject*>& rMarks = rDrawView_.GetMarkList();
    // A double click on a text object with another tool arrives here too: that tool leaves the
    // object marked and executes the text slot.
    if (rMarks.size() == 1 && rMarks[0]->IsTextObject()) rDrawView_.BegTextEdit(rMarks[0]);
}

void TxTextTool::Deactivate() {
    TxConstructTool::Deactivate();
    rDrawView_.EndTextEdit();
}

bool TxTextTool::MouseButtonDown(const MouseEvent& rEvt) {
    const Point aPos = ToDraw(rEvt.aPos);
    const int32_t nTol = Tolerance();
    if (DrawObject* pEdit = rDrawView_.GetTextEditObject()) {
        // A click into the edited object keeps the edit.
        if (pEdit->GetBoundRect().IsInside(aPos)) return true;
        // The press that ends the edit is not used up by it; it goes on below and may begin
        // another edit, a drag or a new frame.
        rDrawView_.EndTextEdit();
    }
    if (!rEvt.IsLeft()) return TxConstructTool::MouseButtonDown(rEvt);
    aDownPoint_ = aPos;
    bDragHandedOver_ = false;
    const int32_t nHandle = rDrawView_.HitHandle(aPos, nTol);
    // A handle is tried first, so that a text object can still be resized. Then comes an object
    // that accepts editing, and only a press on neither begins a new frame.
    if (nHandle >= 0) {
        aDragTimer_.Start();
        rDrawView_.BegDrag(aPos, nHandle);
    } else if (DrawObject* p = rDrawView_.PickObject(aPos, nTol); p && rDrawView_.BegTextEdit(p)) {
        // Beginning an edit is no drag, so the method leaves before the mouse is captured.
        return true;
    } else {
        rDrawView_.UnmarkAll();
        rDrawView_.BegCreate(aPos);
    }
    Capture();
    return true;
}

bool TxTextTool::MouseButtonUp(const MouseEvent& rEvt) {
    aDragTimer_.Stop();
    const Point aPos = ToDraw(rEvt.aPos);
    if (rDrawView_.IsCreating()) {
        // This tool does not go through ButtonUpTail: it executes no slot and so stays active
        // after each frame.
        rDrawView_.MovAction(aPos);
        // A new frame is written into at once.
        if (rDrawView_.EndCreate(2) && rDrawView_.GetMarkList().size() == 1)
            rDrawView_.BegTextEdit(rDrawView_.GetMarkList()[0]);
    } else if (rDrawView_.IsAction()) {
        rDrawView_.MovAction(aPos);
        rDrawView_.EndAction();
    }
    Release();
    if (!rDrawView_.AreObjectsMarked())
        if (DrawObject* p = rDrawView_.PickObject(aPos, Tolerance())) rDrawView_.MarkObj(p);
    return true;
}

bool TxTextTool::KeyInput(const KeyEvent& rEvt) {
    if (rDrawView_.IsTextEdit()) {
        // The text sees the key first. Delete must stop here, because the base class would delete
        // the marked object, which may be the very one being edited.
        if (rDrawView_.TextKeyInput(rEvt)) return true;
        // Keys the text does not use do not reach the objects or the cells
        // while it is edited, Delete least of all.
        if (rEvt.GetKeyCode() == KEY_DELETE) return true;
    }
    return TxDrawViewTool::KeyInput(rEvt);
}

// ---------------------------------------------------------------------------
// TxSelectTool

void TxSelectTool::Activate() {
    // Rotating is the same tool with another drag mode, so all the mouse handling below serves
    // both slots.
    rDrawView_.SetDragMode(nSlot_ == TXSLOT_DRAW_ROTATE ? 2 : 0);
    TxDrawViewTool::Activate();
}

void TxSelectTool::Deactivate() {
    TxDrawViewTool::Deactivate();
    // The mode lives in the draw view and outlasts the tool, so it is set back for the next one.
    rDrawView_.SetDragMode(0);
}

bool TxSelectTool::MouseButtonDown(const MouseEvent& rEvt) {
    TxDrawViewTool::MouseButtonDown(rEvt);
    if (rDrawView_.IsAction()) {
        if (rEvt.nButtons & MOUSE_RIGHT) {
            rDrawView_.BrkAction();
            Release();
        }
        return true;
    }
    aDownPoint_ = ToDraw(rEvt.aPos);
    const int32_t nTol = Tolerance();
    bool bHandled = false;
    if (rEvt.IsLeft()) {
        const int32_t nHandle = rDrawView_.HitHandle(aDownPoint_, nTol);
        DrawObject* pHit = rDrawView_.PickObject(aDownPoint_, nTol);
        // Shift on a marked object is left out here so that it reaches the marking below, where it
        // takes the object out of the marks.
        if (nHandle >= 0 || (rDrawView_.IsMarkedHit(aDownPoint_, nTol) && !rEvt.IsShift())) {
            // A single click into the text object being edited begins no drag; it is only reported
            // as handled.
            if (nHandle < 0 && rEvt.nClicks == 1 && pHit && pHit->GetKind() == DRAWOBJ_TEXT &&
                rDrawView_.GetTextEditObject() == pHit) {
                bHandled = true;
            } else {
                aDragTimer_.Start();
                rDrawView_.BegDrag(aDownPoint_, nHandle);
                bHandled = true;
            }
        } else if (pHit && pHit->IsFormControl() && !IsDrawMode()) {
            // Outside draw mode a control is used, not marked.
            bFormClick_ = true;
            bHandled = true;
        } else {
            if (!rEvt.IsShift()) rDrawView_.UnmarkAll();
            // With A and B marked, Shift on B takes B out and leaves A marked; Shift on an
            // unmarked C adds it. Without Shift the marks were cleared just before, so only the
            // hit object remains.
            if (pHit) rDrawView_.MarkObj(pHit, rEvt.IsShift() && rDrawView_.IsMarked(pHit));
            if (!rDrawView_.AreObjectsMarked()) {
                if (IsDrawMode()) {
                    // Only draw mode draws a rubber band from an empty place; outside it the press
                    // stays unhandled and is left to the cells.
                    rDrawView_.BegMarkRubber(aDownPoint_);
                    bHandled = true;
                }
            } else if (pHit && rDrawView_.IsMarked(pHit)) {
                // The object just marked can be moved with this same press; -1 stands for no
                // handle, so the whole object is dragged.
                aDragTimer_.Start();
                rDrawView_.BegDrag(aDownPoint_, -1);
                bHandled = true;
            } else {
                // Here objects are marked, but not the one under the pointer, as after taking one
                // out with Shift. No drag begins.
                bHandled = IsDrawMode() || pHit != nullptr;
            }
        }
    }
    if (bHandled && !bDragHandedOver_) Capture();
    bDragHandedOver_ = false;
    return bHandled;
}

bool TxSelectTool::MouseMove(const MouseEvent& rEvt) {
    TxDrawViewTool::MouseMove(rEvt);
    aDragTimer_.Stop();
    if (rDrawView_.IsAction()) {
        CheckAutoScroll(rEvt);
        rDrawView_.MovAction(ToDraw(rEvt.aPos));
        return true;
    }
    // Moves between press and release on a control are kept from the cells, which would otherwise
    // see a drag they never began.
    if (bFormClick_) return true;
    // Over an object the pointer is the tool's; elsewhere the cells' own.
    if ((rEvt.nButtons & MOUSE_BUTTONS) == 0 && rDrawView_.PickObject(ToDraw(rEvt.aPos), Tolerance())) {
        UpdatePointer(rEvt.aPos);
        return true;
    }
    return false;
}

bool TxSelectTool::MouseButtonUp(const MouseEvent& rEvt) {
    aDragTimer_.Stop();
    aScrollTimer_.Stop();
    bool bHandled = false;
    const Point aPos = ToDraw(rEvt.aPos);
    if (rDrawView_.IsCreating()) {
        rDrawView_.EndCreate(rEvt.IsMod1() ? 1 : 2);
        bHandled = true;
    } else if (rDrawView_.IsAction()) {
        rDrawView_.MovAction(aPos);
        rDrawView_.EndAction();
        // Outside draw mode a drag that leaves nothing marked is reported as unhandled.
        bHandled = rDrawView_.AreObjectsMarked() || IsDrawMode();
    }
    // A click in the pane ends an object's editing in place.
    if (TxGetActiveObject(rView_)) TxDeactivateObject(rView_);
    if (rEvt.nClicks == 2 && !bFormClick_) {
        const std::vector<DrawObject*>& rMarks = rDrawView_.GetMarkList();
        if (rMarks.size() == 1) {
            if (rMarks[0]->IsTextObject()) {
                // The capture is given up before the change of tool, as the early return skips the
                // release at the end.
                Release();
                ExecuteSlot(TXSLOT_DRAW_TEXT);
                return true;
            }
            // A graphic becomes an image object (which has no editing in
            // place); an embedded object is activated in place.
            DrawObject* pObj = rMarks[0];
            if (pObj->GetInventor() == DRAW_INVENTOR && pObj->GetKind() == DRAWOBJ_GRAPHIC)
                pObj = rDrawView_.ConvertToImageObject(pObj);
            // Tested again because the conversion may give no object, and what it gives takes the
            // place of the graphic in pObj.
            if (pObj && pObj->GetKind() == DRAWOBJ_OLE) {
                Release();
                TxActivateObject(rView_, *pObj);
                return true;
            }
            bHandled = true;
        } else if (rMarks.empty() && JumpAlongTraceLine(rEvt.aPos)) {
            bHandled = true;
        }
    }
    if (bFormClick_) {
        // Cleared even when the pointer has left the control, so that the next release is not
        // taken for a click on it.
        bFormClick_ = false;
        if (DrawObject* p = rDrawView_.PickObject(aPos, Tolerance()); p && p->IsFormControl())
            if (TxViewInput* pInput = rView_.GetInput()) pInput->FormControlClicked(*p);
        bHandled = true;
    }
    TxDrawViewTool::MouseButtonUp(rEvt);
    if (bHandled) Release();
    return bHandled;
}

// Lets the cells' own double click handling try the trace lines first; with objects marked the
// jump is not made.
bool TxSelectTool::DoubleClickOnCells(const MouseEvent& rEvt) {
    return rEvt.nClicks == 2 && !rDrawView_.AreObjectsMarked() && JumpAlongTraceLine(rEvt.aPos);
}

bool TxSelectTool::JumpAlongTraceLine(const Point& rPixel) {
    const TxDrawPage* pPage = rDrawView_.GetPage();
    if (!pPage || !pWindow_) return false;
    const Point aPos = ToDraw(rPixel);
    const int32_t nTol = Tolerance();
    TxViewState& rState = rView_.GetViewState();
    const uint16_t nPane = pWindow_->GetPaneNo();
    const TxDrawMapping aMap(rState, nPane);
    DrawObjectIterator it(pPage, DRAWITER_PAGE);
    while (const DrawObject* p = it.Next()) {
        // Only straight lines of two points on the internal layer count as trace lines; other
        // objects under the pointer are passed over, and the first line hit decides.
        if (p->GetLayer() != TXLAYER_INTERN || !p->IsPolyObject() || p->GetPointCount() != 2 || !p->HitTest(aPos, nTol))
            continue;
        Point aPix[2];
        uint16_t aCol[2], aRow[2];
        for (int i = 0; i < 2; ++i) {
            aPix[i] = aMap.ToPixel(p->GetPoint(uint16_t(i)));
            // The line stores no cells, so each end is mapped to pixels and looked up in this pane
            // to find the cell it lies in.
            rState.PixelToCell(aPix[i].x, aPix[i].y, nPane, aCol[i], aRow[i]);
        }
        const uint16_t nCurX = rState.GetCurX(), nCurY = rState.GetCurY();
        int nTarget;
        // From one end the jump goes to the other. For a line from column 1, row 1 to column 4,
        // row 7 with the cursor on the first cell, the target is end 1 and the cursor moves by 3
        // and 6.
        if (nCurX == aCol[0] && nCurY == aRow[0]) {
            nTarget = 1;
        } else if (nCurX == aCol[1] && nCurY == aRow[1]) {
            nTarget = 0;
        } else {
            // With the cursor at neither end, the jump goes to the end farther from the click, as
            // the near one is in sight already. Distances of 10 and 90 pixels choose end 1, and so
            // does a tie.
            const int32_t d0 = std::abs(aPix[0].x - rPixel.x) + std::abs(aPix[0].y - rPixel.y);
            const int32_t d1 = std::abs(aPix[1].x - rPixel.x) + std::abs(aPix[1].y - rPixel.y);
            nTarget = d1 >= d0 ? 1 : 0;
        }
        rView_.MoveCursorRel(int32_t(aCol[nTarget]) - nCurX, int32_t(aRow[nTarget]) - nCurY, 3);
        return true;
    }
    return false;
}
