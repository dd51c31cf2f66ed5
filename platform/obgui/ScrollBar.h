// Scroll bars and splitters of the views.
//
// ScrollBar: style WB_HSCROLL 0x1000 or WB_VSCROLL 0x2000, plus WB_DRAG
// 0x4000 (the scroll handler also runs while the thumb is dragged). The
// range runs from its minimum up to (not including) its maximum; the thumb
// covers the visible size, so its position stays within minimum ..
// maximum - visible size. A line or page step moves by the line or page
// size; the scroll handler then sees the scroll type and the delta (new
// position minus old), the end-of-scroll handler runs when the user lets go.
//
// Splitter: a bar the user drags along one axis (WB_HSCROLL: a bar that
// moves left and right, WB_VSCROLL: up and down) within its drag area; the
// end handler gets the new split position (pixels in the parent).
#pragma once

#include <cstdint>
#include <functional>

#include "obgui/Window.h"

constexpr uint32_t WB_HSCROLL = 0x1000;
constexpr uint32_t WB_VSCROLL = 0x2000;
constexpr uint32_t WB_DRAG = 0x4000;

enum ScrollType : uint16_t {
    SCROLL_DONTKNOW = 0,
    SCROLL_LINEUP = 1,
    SCROLL_LINEDOWN = 2,
    SCROLL_PAGEUP = 3,
    SCROLL_PAGEDOWN = 4,
    SCROLL_DRAG = 5,
    SCROLL_SET = 6,
};

class ScrollBar : public Window {
public:
    ScrollBar(Window* pParent, uint32_t nStyle);
    ~ScrollBar() override;

    void SetRange(int32_t nMin, int32_t nMax);
    int32_t GetRangeMin() const { return nMin_; }
    int32_t GetRangeMax() const { return nMax_; }
    void SetLineSize(int32_t n) { nLineSize_ = n; }
    void SetPageSize(int32_t n) { nPageSize_ = n; }
    void SetVisibleSize(int32_t n);
    int32_t GetVisibleSize() const { return nVisible_; }
    // Clamped to the range; no handler runs.
    void SetThumbPos(int32_t nPos);
    int32_t GetThumbPos() const { return nThumb_; }

    // The type and delta of the scroll being reported (in the handlers).
    ScrollType GetType() const { return eType_; }
    int32_t GetDelta() const { return nDelta_; }

    void SetScrollHdl(std::function<void(ScrollBar&)> fn) { fnScroll_ = std::move(fn); }
    void SetEndScrollHdl(std::function<void(ScrollBar&)> fn) { fnEndScroll_ = std::move(fn); }
    // What a click on an arrow or the track does (also for tests); a drag
    // moves to nDragPos. Runs the handlers.
    void DoScroll(ScrollType eType, int32_t nDragPos = 0);
    void EndScroll();

    struct Control;

private:
    int32_t Clamp(int32_t n) const;
    void SyncControl();
    int32_t nMin_ = 0, nMax_ = 100, nLineSize_ = 1, nPageSize_ = 10, nVisible_ = 0, nThumb_ = 0;
    ScrollType eType_ = SCROLL_DONTKNOW;
    int32_t nDelta_ = 0;
    bool bSyncing_ = false;
    std::function<void(ScrollBar&)> fnScroll_, fnEndScroll_;
};

class Splitter : public Window {
public:
    Splitter(Window* pParent, uint32_t nStyle);

    // The area (pixels in the parent) the bar may be dragged in.
    void SetDragRectPixel(const Rectangle& rRect) { aDragRect_ = rRect; }
    void SetSplitPosPixel(int32_t nPos);
    int32_t GetSplitPosPixel() const { return nSplitPos_; }
    bool IsDragging() const { return bDragging_; }
    void SetEndSplitHdl(std::function<void(Splitter&)> fn) { fnEnd_ = std::move(fn); }

    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseMove(const MouseEvent& rEvt) override;
    void MouseButtonUp(const MouseEvent& rEvt) override;

private:
    bool IsHorizontal() const { return GetStyle() & WB_HSCROLL; }
    int32_t ParentCoord(const MouseEvent& rEvt) const;
    Rectangle aDragRect_;
    int32_t nSplitPos_ = 0;
    int32_t nGrab_ = 0;  // where in the bar the mouse took hold
    bool bDragging_ = false;
    std::function<void(Splitter&)> fnEnd_;
};
