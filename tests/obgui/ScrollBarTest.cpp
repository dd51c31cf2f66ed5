// Scroll bar steps, clamping and handlers; the splitter's drag.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "obgui/ScrollBar.h"

TEST(ScrollBarTest, StepsAreClampedToTheRange) {
    ScrollBar aBar(nullptr, WB_VSCROLL | WB_DRAG);
    aBar.SetRange(0, 100);
    aBar.SetVisibleSize(20);
    aBar.SetLineSize(1);
    aBar.SetPageSize(15);
    std::vector<std::string> aLog;
    aBar.SetScrollHdl(
        [&](ScrollBar& r) { aLog.push_back(std::to_string(r.GetType()) + ":" + std::to_string(r.GetDelta())); });
    int nEnds = 0;
    aBar.SetEndScrollHdl([&](ScrollBar&) { ++nEnds; });
    aBar.SetThumbPos(95);  // the thumb covers 20 of 100: at most 80
    EXPECT_EQ(aBar.GetThumbPos(), 80);
    EXPECT_TRUE(aLog.empty());  // setting the position reports nothing
    const struct {
        const char* pName;
        ScrollType eType;
        int32_t nDrag;
        int32_t nPos;
    } aRows[] = {
        {"line down at the end", SCROLL_LINEDOWN, 0, 80},
        {"page up", SCROLL_PAGEUP, 0, 65},
        {"line up", SCROLL_LINEUP, 0, 64},
        {"drag", SCROLL_DRAG, 10, 10},
        {"page up past the start", SCROLL_PAGEUP, 0, 0},
        {"page down", SCROLL_PAGEDOWN, 0, 15},
    };
    for (const auto& r : aRows) {
        aBar.DoScroll(r.eType, r.nDrag);
        EXPECT_EQ(aBar.GetThumbPos(), r.nPos) << r.pName;
    }
    // No handler for a step that did not move; a drag ends only when let go.
    EXPECT_EQ(aLog, (std::vector<std::string>{"3:-15", "1:-1", "5:-54", "3:-10", "4:15"}));
    EXPECT_EQ(nEnds, 5);
    aBar.SetRange(0, 10);  // the thumb follows a smaller range
    EXPECT_EQ(aBar.GetThumbPos(), 0);
}

TEST(ScrollBarTest, SplitterDragStaysInItsArea) {
    Window aParent(nullptr);
    aParent.SetSizePixel(Size(300, 200));
    Splitter aSplit(&aParent, WB_HSCROLL);
    aSplit.SetPosSizePixel(Point(100, 0), Size(4, 200));
    aSplit.SetDragRectPixel(Rectangle(20, 0, 250, 199));
    int32_t nEnded = -1;
    aSplit.SetEndSplitHdl([&](Splitter& r) { nEnded = r.GetSplitPosPixel(); });
    MouseEvent aDown;
    aDown.aPos = Point(2, 50);
    aDown.nButtons = MOUSE_LEFT;
    aSplit.MouseButtonDown(aDown);
    EXPECT_TRUE(aSplit.IsDragging());
    MouseEvent aMove = aDown;
    aMove.aPos = Point(-50, 50);  // 52 to the left of where it was taken
    aSplit.MouseMove(aMove);
    EXPECT_EQ(aSplit.GetSplitPosPixel(), 48);  // 100 - 52
    aMove.aPos = Point(-200, 50);              // far past the area's left edge
    aSplit.MouseButtonUp(aMove);
    EXPECT_FALSE(aSplit.IsDragging());
    EXPECT_EQ(nEnded, 20);
}
