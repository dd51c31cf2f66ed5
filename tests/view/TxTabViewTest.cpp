// The table view's windows on the off-screen platform: layout by its fixed
// rules, the split handles, the active pane, and mouse and keys injected into
// a grid pane. Sizes of the scroll bars are the toolkit's; the expectations
// are computed from what the windows report.
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "core/TxDocument.h"
#include "obgui/RecordingDevice.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"

namespace {

// One recorded call of FillAuto. The defaulted comparison lets EXPECT_EQ compare whole lists of
// calls.
struct Fill {
    uint16_t direction, c1, r1, c2, r2, count;
    friend bool operator==(const Fill&, const Fill&) = default;
};

// Stands in for the shell behind the view and keeps what the grid pane passes on, in the order of
// the calls.
class RecordingInput : public TxViewInput {
public:
    bool KeyInput(const KeyEvent& rEvt) override {
        aKeys.push_back(rEvt.nCode);
        return true;
    }
    void FillAuto(uint16_t d, uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t n) override {
        aFills.push_back({d, c1, r1, c2, r2, n});
    }
    std::vector<uint16_t> aKeys;
    std::vector<Fill> aFills;
};

// The view gets pointers to the parent window and the document, so both are declared before it:
// they are built first and destroyed after it.
struct ViewFixture {
    ViewFixture() : pDoc(MakeGridDocument()), aParent(nullptr), aView(&aParent, pDoc.get()) {
        aParent.SetPosSizePixel(Point(0, 0), Size(400, 300));
        aParent.Show();
        aView.SetInput(&aInput);
    }
    std::unique_ptr<TxDocument> pDoc;
    Window aParent;
    TxTabView aView;
    RecordingInput aInput;
};

// The defaults describe a single left click. Releases pass 0 for the buttons, as none is held any
// more by then.
MouseEvent Mouse(int32_t x, int32_t y, uint16_t nButtons = MOUSE_LEFT, uint16_t nClicks = 1) {
    MouseEvent e;
    e.aPos = Point(x, y);
    e.nButtons = nButtons;
    e.nClicks = nClicks;
    return e;
}

}  // namespace

TEST(TxTabView, LayoutWithoutSplits) {
    ViewFixture f;
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    // The bar sizes can be read only after LayoutWindows has placed the bars; every position below
    // is derived from them.
    const int32_t sbw = f.aView.GetVScrollBar(1).GetSizePixel().width;
    const int32_t sbh = f.aView.GetHScrollBar(0).GetSizePixel().height;
    TxGridPane& rPane = *f.aView.GetPane(2);
    EXPECT_EQ(rPane.GetPosPixel(), Point(0, 0));
    EXPECT_EQ(rPane.GetSizePixel(), Size(400 - sbw, 300 - sbh));
    EXPECT_EQ(f.aView.GetScrollBox().GetPosPixel(), Point(400 - sbw, 300 - sbh));
    // Without a split the handle waits at the right end of the bottom row, 3 pixels wide, just
    // before the box in the corner.
    EXPECT_EQ(f.aView.GetHSplitter().GetPosPixel(), Point(400 - sbw - 3, 300 - sbh));
    EXPECT_TRUE(rPane.IsVisible());
    EXPECT_FALSE(f.aView.GetPane(0)->IsVisible());
    EXPECT_FALSE(f.aView.GetPane(3)->IsVisible());
    int32_t a[4];
    f.aView.GetBorderSpace(a);
    // Entry 1 is the space the vertical bar takes, entry 2 that of the horizontal bar.
    EXPECT_EQ(a[1], sbw);
    EXPECT_EQ(a[2], sbh);
}

TEST(TxTabView, TooSmallAClientAreaChangesNothing) {
    ViewFixture f;
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    const Size aBefore = f.aView.GetPane(2)->GetSizePixel();
    // The width of 36 alone is enough to refuse the layout, although the height of 500 is ample.
    // The panes keep their former sizes.
    f.aView.LayoutWindows(Point(0, 0), Size(36, 500));
    EXPECT_EQ(f.aView.GetPane(2)->GetSizePixel(), aBefore);
}

TEST(TxTabView, WithoutHeadersOutlinesAndSplitsPaneTwoStartsAtThePosition) {
    ViewFixture f;
    f.aView.GetViewState().SetOptionFlag(TXVF_HEADERS, false);
    f.aView.GetViewState().SetOptionFlag(TXVF_OUTLINE, false);
    f.aView.GetViewState().SetOptionFlag(TXVF_SCROLLBARS, false);
    // The flags only change the state; UpdateShowHide has to carry them over to the windows before
    // the layout hands out the space.
    f.aView.UpdateShowHide();
    f.aView.LayoutWindows(Point(10, 20), Size(300, 200));
    EXPECT_EQ(f.aView.GetPane(2)->GetPosPixel(), Point(10, 20));
    EXPECT_EQ(f.aView.GetPane(2)->GetSizePixel(), Size(300, 200));
}

TEST(TxTabView, SplitHandleSwitchesAtThirtyPixels) {
    ViewFixture f;
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    // 29 is one pixel short of the smallest split position, 30 is the first that is accepted.
    f.aView.HSplitEnd(29);
    EXPECT_EQ(f.aView.GetViewState().GetHSplitMode(), 0);
    f.aView.HSplitEnd(30);
    EXPECT_NE(f.aView.GetViewState().GetHSplitMode(), 0);
    EXPECT_TRUE(f.aView.GetPane(3)->IsVisible());
    // The right pane starts behind the left one and the splitter: 30 + 3 = 33.
    EXPECT_EQ(f.aView.GetPane(3)->GetPosPixel(), Point(33, 0));
    EXPECT_EQ(f.aView.GetPane(2)->GetSizePixel().width, 30);
    // The right part starts behind the columns that fit left of the split:
    // none of 64 pixels fits into 30.
    EXPECT_EQ(f.aView.GetViewState().GetFirstVisibleCol(1), 0);
    // The right part begins with column 0, which is also the cursor's column, and its pane is the
    // active one.
    EXPECT_EQ(f.aView.GetViewState().GetActivePane(), 3);

    // With a split already there, the same call moves it. A position below 30 removes it, hides
    // pane 3 and hands the activity back to pane 2, since a hidden pane must not stay active.
    f.aView.HSplitEnd(200);
    EXPECT_EQ(f.aView.GetPane(2)->GetSizePixel().width, 200);
    f.aView.HSplitEnd(10);
    EXPECT_EQ(f.aView.GetViewState().GetHSplitMode(), 0);
    EXPECT_EQ(f.aView.GetViewState().GetActivePane(), 2);
    EXPECT_FALSE(f.aView.GetPane(3)->IsVisible());
}

TEST(TxTabView, ShrinkingSwitchesTheSplitOff) {
    ViewFixture f;
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    f.aView.HSplitEnd(200);
    f.aView.LayoutWindows(Point(0, 0), Size(230, 300));  // 200 = 230 - 30: stays
    EXPECT_NE(f.aView.GetViewState().GetHSplitMode(), 0);
    // One pixel less leaves 229 - 30 = 199 as the largest position, and the split at 200 no longer
    // fits.
    f.aView.LayoutWindows(Point(0, 0), Size(229, 300));
    EXPECT_EQ(f.aView.GetViewState().GetHSplitMode(), 0);
}

TEST(TxTabView, VerticalSplitShowsTheUpperPanes) {
    ViewFixture f;
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    // Index 1 is the lower part, the one in use while there is no split. Its first row has to be
    // set before splitting, because the upper part takes it over.
    f.aView.GetViewState().SetFirstVisibleRow(1, 4);
    f.aView.VSplitEnd(100);
    // The upper part keeps row 4, the lower one starts behind the 6 rows of
    // 16 pixels that fit into 100.
    EXPECT_EQ(f.aView.GetViewState().GetFirstVisibleRow(0), 4);
    // Six rows need 96 pixels and a seventh would end at 112, so the lower part starts at 4 + 6 =
    // 10.
    EXPECT_EQ(f.aView.GetViewState().GetFirstVisibleRow(1), 10);
    EXPECT_TRUE(f.aView.GetPane(0)->IsVisible());
    EXPECT_EQ(f.aView.GetPane(0)->GetSizePixel().height, 100);
    // The lower pane lies behind the upper one and the splitter: 100 + 3 = 103.
    EXPECT_EQ(f.aView.GetPane(2)->GetPosPixel(), Point(0, 103));
    EXPECT_EQ(f.aView.GetViewState().GetActivePane(), 0);  // the cursor (row 0) lies above
}

TEST(TxTabView, TabBarIsCutToTheScrollArea) {
    ViewFixture f;
    // 390 pixels is more than the bottom row can give the tab bar, which forces the cut.
    f.aView.GetTabBar().SetSizePixel(Size(390, 10));
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    const int32_t sbw = f.aView.GetVScrollBar(1).GetSizePixel().width;
    // The room left of the split handle. The horizontal scroll bar keeps at least 30 pixels of it
    // and the tab bar gets the rest, so both together fill it exactly.
    const int32_t g = 400 - sbw - 3;
    EXPECT_EQ(f.aView.GetTabBar().GetSizePixel().width, g - 30);
    EXPECT_EQ(f.aView.GetHScrollBar(0).GetPosPixel().x, g - 30);
    EXPECT_EQ(f.aView.GetHScrollBar(0).GetSizePixel().width, 30);
}

TEST(TxTabView, PaneServices) {
    ViewFixture f;
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    // A window that is not one of the panes gives 2, the same answer as for pane 2 itself.
    EXPECT_EQ(f.aView.GetPaneIndex(&f.aParent), 2);
    EXPECT_EQ(f.aView.GetPaneIndex(f.aView.GetPane(2)), 2);
    f.aView.SetActivePane(2);
    EXPECT_EQ(f.aView.GetViewState().GetActivePane(), 2);
    f.aView.GetViewState().SetCurX(2);
    f.aView.GetViewState().SetCurY(3);
    // Column 2 starts at 2 x 960 = 1920 twips and row 3 at 3 x 240 = 720. The drawing factor is
    // applied to the sums and then truncated, which gives 3374 and 1265.
    EXPECT_EQ(f.aView.GetCursorDrawPos(), Point(int32_t(1920 * 1.7572990175729903), int32_t(720 * 1.7572990175729903)));
    // A2:C5 in a pane of the reported size: 15.05625 twips per pixel.
    f.pDoc->SetMarkArea(0, 1, 0, 2, 4, 0);
    uint16_t z, c, r;
    ASSERT_TRUE(f.aView.GetOptimalZoom(false, z, c, r));
    const Size aPix = f.aView.GetPane(2)->GetOutputSizePixel();
    // The mark is 3 x 960 = 2880 twips wide and 4 x 240 = 960 high. The smaller of the two
    // percentages is taken so that both directions fit. The pane's size is truncated to whole
    // twips before the division, so the order of the operations matters for the exact value.
    EXPECT_EQ(z, std::min(int32_t(aPix.width * 15.05625) * 100 / 2880, int32_t(aPix.height * 15.05625) * 100 / 960));
    // The area's top left cell comes back along with the zoom: A2 is column 0, row 1.
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 1);
    // Columns of width 0: the height alone decides.
    for (uint16_t i = 0; i < 3; ++i) f.pDoc->ShowColumn(i, 0, false);
    ASSERT_TRUE(f.aView.GetOptimalZoom(false, z, c, r));
    EXPECT_EQ(z, int32_t(aPix.height * 15.05625) * 100 / 960);
}

TEST(TxTabView, ClickSetsTheCursorAndKeysGoToTheInput) {
    ViewFixture f;
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    TxGridPane& rPane = *f.aView.GetPane(2);
    // With cells of 64 x 16 pixels, 70 lies in column 1 (64 to 127) and 20 in row 1 (16 to 31).
    rPane.MouseButtonDown(Mouse(70, 20));
    rPane.MouseButtonUp(Mouse(70, 20, 0));
    EXPECT_EQ(f.aView.GetViewState().GetCurX(), 1);
    EXPECT_EQ(f.aView.GetViewState().GetCurY(), 1);
    KeyEvent k;
    // The modifier is part of the key code, and the pane has to pass on the combined value
    // unchanged.
    k.nCode = KEY_DOWN | KEY_SHIFT;
    rPane.KeyInput(k);
    EXPECT_EQ(f.aInput.aKeys, std::vector<uint16_t>{uint16_t(KEY_DOWN | KEY_SHIFT)});
}

TEST(TxTabView, FillHandleDrag) {
    // The handle of A1:B2 is the corner at (128, 32), hit from 3 pixels
    // left and above to 1 pixel right and below; (100, 70) is in row 5.
    struct Row {
        const char* name;
        Point down, to;
        // Each fill lists the direction (0 down, 1 right), the marked source area and the number
        // of columns or rows added, not the size of the result. An empty list means that no fill
        // may be asked for.
        std::vector<Fill> expected;
    } rows[] = {
        {"to the right fills columns", Point(129, 33), Point(200, 20), {{1, 0, 0, 1, 1, 2}}},
        {"down fills rows", Point(125, 29), Point(100, 70), {{0, 0, 0, 1, 1, 3}}},
        {"back into the mark fills nothing", Point(128, 32), Point(10, 10), {}},
        {"beside the handle is no drag", Point(124, 32), Point(200, 20), {}},
    };
    for (const Row& r : rows) {
        // Each case gets a new view and document, so a mark or drag of one case can't affect the
        // next.
        ViewFixture f;
        f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
        f.pDoc->SetMarkArea(0, 0, 0, 1, 1, 0);
        TxGridPane& rPane = *f.aView.GetPane(2);
        rPane.MouseButtonDown(Mouse(r.down.x, r.down.y));
        // The target cell decides the fill. Pixel 200 is in column 3, so columns 2 and 3 are added
        // to A1:B2: count 2. Pixel 70 is in row 4 counted from 0, so rows 2, 3 and 4 are added:
        // count 3.
        rPane.MouseMove(Mouse(r.to.x, r.to.y));
        rPane.MouseButtonUp(Mouse(r.to.x, r.to.y, 0));
        EXPECT_EQ(f.aInput.aFills, r.expected) << r.name;
        // The drag must end with the button's release in every case, also when nothing was filled.
        EXPECT_FALSE(f.aView.GetViewState().IsDragging()) << r.name;
    }
}

TEST(TxTabView, GridPanePaintsCellsAndCursor) {
    ViewFixture f;
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    f.pDoc->SetString(0, 0, 0, String("A"));
    RecordingDevice aDev;
    // The rectangle is exactly cell A1, as both edges are included: 0 to 63 and 0 to 15. No
    // neighbouring cell gets into the list.
    f.aView.GetPane(2)->PaintCells(aDev, Rectangle(0, 0, 63, 15));
    const std::vector<std::string> aExpected{
        "Rect 0,0 63,15 pen=none brush=FFFFFF clip=0,0,63,15",
        "Line 63,0 63,15 pen=C0C0C0/1 clip=0,0,63,15",
        "Line 0,15 63,15 pen=C0C0C0/1 clip=0,0,63,15",
        "Text 1,0 \"A\" font=Arial/13 color=000000 clip=0,0,63,15",
        // The cursor: three inverted frames, the outer one 2 pixels outside
        // the cell (width + 3, height + 3), each next 1 pixel smaller.
        "Rect -2,-2 64,16 pen=FFFFFF/1 brush=none rop=4 clip=0,0,63,15",
        "Rect -1,-1 63,15 pen=FFFFFF/2 brush=none rop=4 clip=0,0,63,15",
        "Rect 0,0 62,14 pen=FFFFFF/1 brush=none rop=4 clip=0,0,63,15",
    };
    // The whole list is compared, so the order counts too: background, grid lines, text, and the
    // cursor last, because it inverts what is already there.
    EXPECT_EQ(aDev.GetList(), aExpected);
}

TEST(TxTabView, ScrollingMovesTheFirstVisibleCells) {
    ViewFixture f;
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    // The first argument is the distance in cells, the second the part that scrolls: rows of the
    // lower part, then columns of the left part.
    f.aView.ScrollY(1, 1);
    f.aView.ScrollX(3, 0);
    EXPECT_EQ(f.aView.GetViewState().GetFirstVisibleRow(1), 1);
    EXPECT_EQ(f.aView.GetViewState().GetFirstVisibleCol(0), 3);
    // The scroll bars have to follow the state, or the next use of a thumb would start from an old
    // position.
    EXPECT_EQ(f.aView.GetVScrollBar(1).GetThumbPos(), 1);
    EXPECT_EQ(f.aView.GetHScrollBar(0).GetThumbPos(), 3);
    f.aView.ScrollX(-10, 0);  // a target before column 0 moves nothing
    EXPECT_EQ(f.aView.GetViewState().GetFirstVisibleCol(0), 3);
    f.aView.ScrollX(-3, 0);
    EXPECT_EQ(f.aView.GetViewState().GetFirstVisibleCol(0), 0);
    // The pane now shows D2 at its top left.
    uint16_t c, r;
    // The columns were scrolled back but the row was not, so the pixel at the top left belongs to
    // column 0, row 1.
    f.aView.GetViewState().PixelToCell(1, 1, 2, c, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 1);
}

TEST(TxTabView, ActivationAndTheHeaderCorner) {
    ViewFixture f;
    f.aView.LayoutWindows(Point(0, 0), Size(400, 300));
    f.pDoc->SetMarkArea(1, 1, 0, 2, 2, 0);
    f.aView.SetActive(true, true);  // a view that becomes active clears the marks of the others
    EXPECT_FALSE(f.pDoc->IsMarked());
    EXPECT_TRUE(f.aView.GetViewState().IsActive());
    f.aView.SetActive(false, false);
    EXPECT_FALSE(f.aView.GetViewState().IsActive());

    // The cast is not checked at run time; it relies on the view creating its header corner as a
    // TxCornerWindow.
    auto& rCorner = static_cast<TxCornerWindow&>(f.aView.GetHeaderCorner());
    rCorner.MouseButtonDown(Mouse(1, 1));
    uint16_t c1, r1, t1, c2, r2, t2;
    f.pDoc->GetMarkArea(c1, r1, t1, c2, r2, t2);
    // A click on the corner marks the sheet up to its last column, 255, and its last row, 8191.
    EXPECT_EQ(c2, 255);
    EXPECT_EQ(r2, 8191);
}
