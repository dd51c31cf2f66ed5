// The outline window beside a header: a lane of 12 pixels per level with a
// bracket and a show (+) or hide (-) button per group, and, in the zone next
// to the header, the numbered level buttons. Column windows lie above the
// column headers (groups along x), row windows left of the row headers
// (groups along y). A click on a button runs the outline view functions
// with undo.
#pragma once

#include <cstdint>

#include "obgui/Window.h"

class TxOutlineArray;
class TxTabView;
class TxViewState;

class TxOutlineWindow : public Window {
public:
    // nPane: the grid pane whose columns (rows) the window follows.
    TxOutlineWindow(Window* pParent, bool bRows, TxViewState& rState, TxTabView& rView, uint16_t nPane);

    // Levels x 12 + 17 pixels, 0 without groups in the window's direction.
    int32_t GetDepthSize() const;
    void SetHeaderOffset(int32_t n);
    int32_t GetHeaderOffset() const { return nHeaderOffset_; }

    // The button under the point: its level (lane), its group index (0 for
    // a level button), its kind and rectangle.
    bool HitButton(const Point& rPos, uint16_t& rLevel, uint16_t& rEntry, bool& rLevelButton, Rectangle& rRect) const;
    void Execute(uint16_t nLevel, uint16_t nEntry, bool bLevelButton);

    void Paint(const Rectangle& rRect) override;
    void MouseButtonDown(const MouseEvent& rEvt) override;
    void MouseButtonUp(const MouseEvent& rEvt) override;
    void Resize() override { Invalidate(); }

private:
    TxOutlineArray* GetArray() const;
    int32_t Thickness() const;
    int32_t LaneStart(uint16_t nLane, uint16_t nLevels) const;
    // Start and end pixel along of a group, its button's position; false
    // when the group is not shown (rows all filtered) or out of sight.
    bool GetGroupGeometry(uint16_t nLevel, uint16_t nEntry, int32_t& rStart, int32_t& rEnd, int32_t& rButton) const;
    void VisibleRange(uint16_t& rFirst, uint16_t& rLast) const;
    void DrawButton(const Rectangle& r, bool bPlus, const String* pNumber);

    bool bRows_;
    TxViewState& rState_;
    TxTabView& rView_;
    uint16_t nPane_;
    int32_t nHeaderOffset_ = 0;
    bool bPressed_ = false;
    uint16_t nPressedLevel_ = 0;
    uint16_t nPressedEntry_ = 0;
    bool bPressedLevelButton_ = false;
};
