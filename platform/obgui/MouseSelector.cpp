/*
 * Turns mouse events and cursor-key modifiers into calls on a client that holds the cursor, the
 * anchor and the marks. A left press opens a gesture and captures the mouse, moves extend it, and
 * EndGesture closes it on release or before the next press. bHasAnchor_ records whether an anchor
 * stands and must change together with the client's calls. While the mouse is outside the window,
 * a timer repeats the last move.
 */
#include "obgui/MouseSelector.h"

#include <cstdlib>

MouseSelector::MouseSelector(Window* pWindow, MouseSelectorClient* pClient, uint16_t nMode)
    : pWindow_(pWindow), pClient_(pClient), nMode_(nMode) {
    // The handler holds this object's address, so the destructor stops the timer.
    aRepeat_.SetTimeout(REPEAT_INTERVAL);
    aRepeat_.SetTimeoutHdl([this](Timer& r) { Repeat(r); });
}

MouseSelector::~MouseSelector() { aRepeat_.Stop(); }

bool MouseSelector::IsOutside(const Point& rPos) const {
    if (!pWindow_) return false;
    const Size aSize = pWindow_->GetOutputSizePixel();
    // The far edges count as outside: in a window 200 wide, x = 199 is inside and x = 200 is not.
    // Without a window no position is outside.
    return rPos.x < 0 || rPos.y < 0 || rPos.x >= aSize.width || rPos.y >= aSize.height;
}

void MouseSelector::MakeAnchorIfNone() {
    if (bHasAnchor_) return;
    pClient_->MakeAnchor();
    bHasAnchor_ = true;
    pClient_->AnchorMade();
}

bool MouseSelector::SelMouseButtonDown(const MouseEvent& rEvt) {
    // False leaves the event to the caller, here for repeated clicks and KEY_MOD2.
    if (!pClient_ || rEvt.nClicks > 1 || (rEvt.nModifier & KEY_MOD2)) return false;
    const Point aPos = rEvt.aPos;
    if (!rEvt.IsLeft()) {
        if (!(rEvt.nButtons & MOUSE_RIGHT)) return false;
        // A context click on the marks keeps them; elsewhere it first puts
        // the cursor where the menu will act.
        if (pClient_->IsSelectedAt(aPos)) return true;
        pClient_->DeselectAll();
        bHasAnchor_ = false;
        pClient_->SetCursorAtPoint(aPos, false);
        return true;
    }

    const bool bShift = rEvt.nModifier & KEY_SHIFT;
    const bool bCtrl = rEvt.nModifier & KEY_MOD1;
    // Single mode refuses Shift, and every mode but multiple refuses Ctrl. The press still counts
    // as handled, but no gesture starts.
    if ((bShift && nMode_ == MOUSESEL_SINGLE) || (bCtrl && nMode_ != MOUSESEL_MULTIPLE)) {
        pClient_->Refused();
        return true;
    }
    // A gesture whose release never arrived is closed first, which gives back its mouse capture.
    EndGesture();
    aPressPos_ = aLastPos_ = aPos;
    bInGesture_ = true;
    if (pWindow_) pWindow_->CaptureMouse();

    if (bShift && bCtrl) {
        // Unlike Shift alone, this never clears the existing marks. The anchor comes before the
        // cursor moves, so it is made with the cursor at its old place.
        MakeAnchorIfNone();
        pClient_->SetCursorAtPoint(aPos, false);
    } else if (bShift) {
        if (!bHasAnchor_) {
            pClient_->DeselectAll();
            MakeAnchorIfNone();
        }
        pClient_->SetCursorAtPoint(aPos, false);
    } else if (bCtrl) {
        pClient_->DropAnchor();
        bHasAnchor_ = false;
        if (pClient_->IsSelectedAt(aPos)) {
            pClient_->DeselectAtPoint(aPos);
            pClient_->SetCursorAtPoint(aPos, true);
        } else {
            pClient_->SetCursorAtPoint(aPos, false);
            MakeAnchorIfNone();
        }
    } else if (bDragEnabled_ && pClient_->IsSelectedAt(aPos)) {
        // Nothing changes yet: moving further than DRAG_DISTANCE starts a drag, and releasing
        // earlier makes this a plain click.
        bWaitForDrag_ = true;
    } else {
        pClient_->DeselectAll();
        bHasAnchor_ = false;
        pClient_->SetCursorAtPoint(aPos, false);
    }
    return true;
}

void MouseSelector::FollowMouse(const Point& rPos) {
    if (nMode_ != MOUSESEL_SINGLE) MakeAnchorIfNone();
    pClient_->SetCursorAtPoint(rPos, false);
}

bool MouseSelector::SelMouseMove(const MouseEvent& rEvt) {
    if (!pClient_ || !bInGesture_) return false;
    aLastPos_ = rEvt.aPos;
    if (bWaitForDrag_) {
        if (std::abs(rEvt.aPos.x - aPressPos_.x) <= DRAG_DISTANCE &&
            std::abs(rEvt.aPos.y - aPressPos_.y) <= DRAG_DISTANCE)
            return true;
        bWaitForDrag_ = false;
        // The drag library runs its own loop; the release it swallows never
        // reaches this selector.
        if (pWindow_) pWindow_->ReleaseMouse();
        if (!pClient_->BeginDrag()) {
            // After a drag the gesture is over, and the capture is already released. If BeginDrag
            // answers false, the press is replayed as a plain click and the selection follows the
            // mouse from there.
            bInGesture_ = false;
            return true;
        }
        if (pWindow_) pWindow_->CaptureMouse();
        pClient_->DeselectAll();
        bHasAnchor_ = false;
        pClient_->SetCursorAtPoint(aPressPos_, false);
    }
    if (IsOutside(rEvt.aPos)) {
        // Outside, the timer sets the pace: the client scrolls one step per
        // round, however fast the mouse moves.
        if (aRepeat_.IsActive()) return true;
        // The first move outside is followed at once. Later ones only update aLastPos_, which
        // Repeat reads.
        aRepeat_.Start();
    } else {
        aRepeat_.Stop();
    }
    FollowMouse(rEvt.aPos);
    return true;
}

void MouseSelector::Repeat(Timer& rTimer) {
    if (!bInGesture_ || bWaitForDrag_ || !IsOutside(aLastPos_)) return;
    FollowMouse(aLastPos_);
    // Asked again because the client's calls in FollowMouse may have ended the gesture.
    if (bInGesture_) rTimer.Start();
}

bool MouseSelector::SelMouseButtonUp(const MouseEvent&) {
    if (!pClient_ || !bInGesture_) return false;
    // Saved first, since EndGesture clears the flag.
    const bool bWasWaiting = bWaitForDrag_;
    EndGesture();
    if (bWasWaiting) {
        // Pressed on the marks and let go without dragging: a plain click.
        pClient_->DeselectAll();
        bHasAnchor_ = false;
        pClient_->SetCursorAtPoint(aPressPos_, false);
    }
    return true;
}

void MouseSelector::EndGesture() {
    aRepeat_.Stop();
    if (bInGesture_ && pWindow_) pWindow_->ReleaseMouse();
    bInGesture_ = false;
    bWaitForDrag_ = false;
}

void MouseSelector::CursorPosChanging(bool bShift, bool bCtrl) {
    if (!pClient_) return;
    if (bShift && nMode_ != MOUSESEL_SINGLE) {
        // Shift without an anchor starts afresh and clears the marks, while Shift with Ctrl keeps
        // them. In single mode Shift falls through to the last branch, which clears everything.
        if (!bHasAnchor_ && !bCtrl) pClient_->DeselectAll();
        MakeAnchorIfNone();
    } else if (bCtrl && nMode_ == MOUSESEL_MULTIPLE) {
        pClient_->DropAnchor();
        bHasAnchor_ = false;
    } else {
        pClient_->DeselectAll();
        bHasAnchor_ = false;
    }
}
