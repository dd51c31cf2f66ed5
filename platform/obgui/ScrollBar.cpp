/*
 * Holds the scroll position in ScrollBar itself and uses the QScrollBar as its display and source
 * of user actions. An action becomes a DoScroll, which clamps, stores the new thumb position and
 * runs the handlers; SyncControl then writes the result back to the toolkit. Splitter needs no
 * such counterpart: it follows the mouse from button down to button up and moves its own window.
 */
#include "obgui/ScrollBar.h"

#include <algorithm>

#include <QtWidgets/QScrollBar>

#include "obgui/GuiApplication.h"
#include "obgui/WindowImpl.h"

namespace {

std::unique_ptr<WindowImpl> MakeScrollImpl(Window* pParent, uint32_t nStyle) {
    EnsureGuiApplication();
    NoteWindowMade();
    auto pImpl = std::make_unique<WindowImpl>(nullptr);
    pImpl->pWidget = new QScrollBar(nStyle & WB_VSCROLL ? Qt::Vertical : Qt::Horizontal, WindowImpl::WidgetOf(pParent));
    return pImpl;
}

QScrollBar* Bar(const Window& r) { return qobject_cast<QScrollBar*>(WindowImpl::WidgetOf(&r)); }

}  // namespace

ScrollBar::ScrollBar(Window* pParent, uint32_t nStyle) : Window(pParent, nStyle, MakeScrollImpl(pParent, nStyle)) {
    QScrollBar* p = Bar(*this);
    // The bar's own steps are replaced by ours: each action is turned into a
    // scroll of this class, and the toolkit's position follows ours.
    QObject::connect(p, &QScrollBar::actionTriggered, [this](int nAction) {
        // Actions that arise while SyncControl sets the bar are not the user's and must not scroll
        // again.
        if (bSyncing_) return;
        switch (nAction) {
        case QAbstractSlider::SliderSingleStepSub:
            DoScroll(SCROLL_LINEUP);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            DoScroll(SCROLL_LINEDOWN);
            break;
        case QAbstractSlider::SliderPageStepSub:
            DoScroll(SCROLL_PAGEUP);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            DoScroll(SCROLL_PAGEDOWN);
            break;
        case QAbstractSlider::SliderMove:
            // Without WB_DRAG the moves are passed over, and the release below reports the whole
            // drag as one scroll.
            if (GetStyle() & WB_DRAG) DoScroll(SCROLL_DRAG, Bar(*this)->sliderPosition());
            return;
        default:
            return;
        }
        // The toolkit reports an action before it takes over the new value, so writing our
        // position now replaces the step it was about to make.
        SyncControl();
    });
    QObject::connect(p, &QScrollBar::sliderReleased, [this] {
        if (!(GetStyle() & WB_DRAG)) DoScroll(SCROLL_DRAG, Bar(*this)->sliderPosition());
        EndScroll();
    });
    SyncControl();
}

ScrollBar::~ScrollBar() = default;

int32_t ScrollBar::Clamp(int32_t n) const {
    // With a range of 0 to 100 and a visible size of 30 the highest position is 70. When
    // everything is visible the top falls back to the minimum, which also keeps the bounds in the
    // order std::clamp requires.
    const int32_t nTop = std::max(nMin_, nMax_ - nVisible_);
    return std::clamp(n, nMin_, nTop);
}

void ScrollBar::SyncControl() {
    QScrollBar* p = Bar(*this);
    if (!p) return;
    bSyncing_ = true;
    p->setRange(nMin_, std::max(nMin_, nMax_ - nVisible_));
    p->setPageStep(std::max(1, nVisible_));
    p->setSingleStep(std::max(1, nLineSize_));
    p->setValue(nThumb_);
    p->setSliderPosition(nThumb_);
    bSyncing_ = false;
}

void ScrollBar::SetRange(int32_t nMin, int32_t nMax) {
    nMin_ = nMin;
    // A maximum below the minimum is raised to it, giving an empty range.
    nMax_ = std::max(nMin, nMax);
    nThumb_ = Clamp(nThumb_);
    SyncControl();
}

void ScrollBar::SetVisibleSize(int32_t n) {
    nVisible_ = std::max(0, n);
    nThumb_ = Clamp(nThumb_);
    SyncControl();
}

void ScrollBar::SetThumbPos(int32_t nPos) {
    nThumb_ = Clamp(nPos);
    SyncControl();
}

void ScrollBar::DoScroll(ScrollType eType, int32_t nDragPos) {
    int32_t nNew = nThumb_;
    switch (eType) {
    case SCROLL_LINEUP:
        nNew -= nLineSize_;
        break;
    case SCROLL_LINEDOWN:
        nNew += nLineSize_;
        break;
    case SCROLL_PAGEUP:
        nNew -= nPageSize_;
        break;
    case SCROLL_PAGEDOWN:
        nNew += nPageSize_;
        break;
    case SCROLL_DRAG:
    case SCROLL_SET:
        nNew = nDragPos;
        break;
    case SCROLL_DONTKNOW:
        break;
    }
    // From 68 with a line size of 5 and a highest position of 70, a line down aims at 73, stops at
    // 70 and reports a delta of 2.
    nNew = Clamp(nNew);
    eType_ = eType;
    nDelta_ = nNew - nThumb_;
    // Stored before the handler runs, so that GetThumbPos there already gives the new position.
    nThumb_ = nNew;
    if (nDelta_ && fnScroll_) fnScroll_(*this);
    // A step ends at once, even when it moved nothing. A drag ends only when the slider is
    // released, where EndScroll is called separately.
    if (eType != SCROLL_DRAG) EndScroll();
    eType_ = SCROLL_DONTKNOW;
    nDelta_ = 0;
}

void ScrollBar::EndScroll() {
    if (fnEndScroll_) fnEndScroll_(*this);
}

Splitter::Splitter(Window* pParent, uint32_t nStyle) : Window(pParent, nStyle) {
    SetPointer(nStyle & WB_HSCROLL ? POINTER_HSIZEBAR : POINTER_VSIZEBAR);
}

void Splitter::SetSplitPosPixel(int32_t nPos) {
    nSplitPos_ = nPos;
    const Point a = GetPosPixel();
    SetPosPixel(IsHorizontal() ? Point(nPos, a.y) : Point(a.x, nPos));
}

int32_t Splitter::ParentCoord(const MouseEvent& rEvt) const {
    const Point a = GetPosPixel();
    // Mouse positions are relative to the bar, which moves during the drag, so its current
    // position is added.
    return IsHorizontal() ? a.x + rEvt.aPos.x : a.y + rEvt.aPos.y;
}

void Splitter::MouseButtonDown(const MouseEvent& rEvt) {
    if (!rEvt.IsLeft()) return;
    bDragging_ = true;
    nGrab_ = IsHorizontal() ? rEvt.aPos.x : rEvt.aPos.y;
    CaptureMouse();
}

void Splitter::MouseMove(const MouseEvent& rEvt) {
    if (!bDragging_) return;
    // The grip is taken off so the bar does not jump to the pointer: a bar at 200, held at 3 and
    // with the mouse now at 13, goes to 210.
    int32_t nPos = ParentCoord(rEvt) - nGrab_;
    // An empty drag area means no limit.
    if (!aDragRect_.IsEmpty())
        nPos = IsHorizontal() ? std::clamp(nPos, aDragRect_.Left(), aDragRect_.Right())
                              : std::clamp(nPos, aDragRect_.Top(), aDragRect_.Bottom());
    SetSplitPosPixel(nPos);
}

void Splitter::MouseButtonUp(const MouseEvent& rEvt) {
    if (!bDragging_) return;
    // The last position is taken over while the drag flag is still set, since MouseMove ignores
    // anything after that; the end handler then sees the final split position.
    MouseMove(rEvt);
    bDragging_ = false;
    ReleaseMouse();
    if (fnEnd_) fnEnd_(*this);
}
