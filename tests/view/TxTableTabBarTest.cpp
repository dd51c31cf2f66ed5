// The table tab bar: pages for the visible named tables, switching and
// selecting tables with injected clicks, rebuilding after a rename, a PNG of
// the bar for a look, and in a table view what it asks of the shell (the
// menu, renaming, references, refusal while busy).
#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "obgui/Application.h"
#include "view/TxTabView.h"
#include "view/TxTableTabBar.h"
#include "view/TxViewState.h"

namespace {

MouseEvent Click(const Point& p, uint16_t nModifier = 0, uint16_t nButtons = MOUSE_LEFT) {
    MouseEvent e;
    e.aPos = p;
    e.nButtons = nButtons;
    e.nModifier = nModifier;
    return e;
}

struct Fixture {
    std::unique_ptr<TxDocument> pDoc = MakeGridDocument();
    Window aFrame{nullptr};
    std::unique_ptr<TxViewState> pState;
    std::unique_ptr<TxTableTabBar> pBar;
    std::vector<uint16_t> aSwitches;
    Fixture() {
        pDoc->MakeTable(1);
        pDoc->MakeTable(2);
        pDoc->MakeTable(3);
        pDoc->SetTableVisible(2, false);
        pState = std::make_unique<TxViewState>(pDoc.get());
        pBar = std::make_unique<TxTableTabBar>(&aFrame, *pState);
        pBar->SetSwitchHandler([this](uint16_t t) {
            aSwitches.push_back(t);
            pState->SetTable(t);
        });
    }
    Point Middle(uint16_t nId) const {
        const Rectangle r = pBar->GetPageRect(nId);
        return Point((r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
    }
};

}  // namespace

TEST(TxTableTabBar, OnePagePerVisibleTable) {
    Fixture f;
    ASSERT_EQ(f.pBar->GetPageCount(), 3);
    EXPECT_EQ(f.pBar->GetPageId(0), 1);
    EXPECT_EQ(f.pBar->GetPageId(1), 2);
    EXPECT_EQ(f.pBar->GetPageId(2), 4);  // table 2 is hidden
    String aName;
    f.pDoc->GetTableName(3, aName);
    EXPECT_EQ(f.pBar->GetPageText(4), aName);
}

TEST(TxTableTabBar, ClickSwitchesTheTable) {
    Fixture f;
    f.pBar->MouseButtonDown(Click(f.Middle(4)));
    EXPECT_EQ(f.aSwitches, std::vector<uint16_t>{3});
    EXPECT_EQ(f.pBar->GetCurPageId(), 4);
    EXPECT_TRUE(f.pDoc->IsTableSelected(3));
    EXPECT_FALSE(f.pDoc->IsTableSelected(0));
}

TEST(TxTableTabBar, CtrlClickSelectsTwoTablesAndCopiesTheMarks) {
    Fixture f;
    f.pBar->SelectTables(true);
    f.pDoc->SetMarkArea(1, 1, 0, 2, 2, 0);
    f.pDoc->MarkToMulti();
    f.pBar->MouseButtonDown(Click(f.Middle(2), KEY_MOD1));
    EXPECT_TRUE(f.pDoc->IsTableSelected(0));
    EXPECT_TRUE(f.pDoc->IsTableSelected(1));
    EXPECT_EQ(f.pDoc->GetSelectedTableCount(), 2);
}

TEST(TxTableTabBar, RenameRebuildsThePages) {
    Fixture f;
    ASSERT_TRUE(f.pDoc->RenameTable(1, String("Umsatz")));
    f.pBar->Update();
    EXPECT_EQ(f.pBar->GetPageText(2), String("Umsatz"));
}

TEST(TxTableTabBar, ContextClickSelectsTheTabAloneAndOpensTheMenu) {
    Fixture f;
    int nMenus = 0;
    f.pBar->SetMenuHandler([&](const Point&) { ++nMenus; });
    f.pBar->SelectTables(true);
    f.pBar->MouseButtonDown(Click(f.Middle(2), 0, MOUSE_RIGHT));
    EXPECT_EQ(nMenus, 1);
    EXPECT_TRUE(f.pBar->IsPageSelected(2));
    EXPECT_FALSE(f.pBar->IsPageSelected(1));
    EXPECT_EQ(f.pBar->GetCurPageId(), 2);
}

TEST(TxTableTabBar, PictureForALook) {
    Fixture f;
    f.pDoc->SetScenario(3, true);
    f.pBar->Update();
    VirtualDevice aDev;
    ASSERT_TRUE(aDev.SetOutputSizePixel(Size(TxTableTabBar::WIDTH, 18)));
    f.pBar->PaintTabs(aDev, Size(TxTableTabBar::WIDTH, 18));
    EXPECT_TRUE(aDev.SaveAsPNG((std::filesystem::temp_directory_path() / "tabrix_view_tabbar.png").string().c_str()));
    const Rectangle aCur = f.pBar->GetPageRect(1);
    EXPECT_EQ(aDev.GetPixel(Point(aCur.Left() + 2, 2)), Color(COL_WHITE));  // the current tab
}

TEST(TxTableTabBar, TenTablesScrollIntoView) {
    // Ten tables do not fit the bar: the buttons scroll the pages, a table
    // switched to past the end scrolls its page in, and every page can be
    // reached by a click.
    Fixture f;
    f.pDoc->SetTableVisible(2, true);
    for (uint16_t t = 4; t < 10; ++t) f.pDoc->MakeTable(t);
    f.pBar->SetSizePixel(Size(TxTableTabBar::WIDTH, 16));
    f.pBar->Update();
    ASSERT_EQ(f.pBar->GetPageCount(), 10);
    EXPECT_TRUE(f.pBar->GetPageRect(10).IsEmpty()) << "the tenth page does not fit";
    auto Button = [&f](uint16_t n) {
        const Rectangle r = TxTableTabBar::GetButtonRect(n, 16);
        f.pBar->MouseButtonDown(Click(Point((r.Left() + r.Right()) / 2, 8)));
    };
    Button(1);
    EXPECT_EQ(f.pBar->GetFirstVisiblePos(), 0);
    Button(2);
    EXPECT_EQ(f.pBar->GetFirstVisiblePos(), 1);
    EXPECT_TRUE(f.pBar->GetPageRect(1).IsEmpty());
    Button(3);
    const Rectangle aLast = f.pBar->GetPageRect(10);
    ASSERT_FALSE(aLast.IsEmpty());
    EXPECT_LE(aLast.Right(), TxTableTabBar::WIDTH);
    f.pBar->MouseButtonDown(Click(f.Middle(10)));
    EXPECT_EQ(f.aSwitches, std::vector<uint16_t>{9});
    Button(0);
    EXPECT_EQ(f.pBar->GetFirstVisiblePos(), 0);
    EXPECT_TRUE(f.pBar->GetPageRect(10).IsEmpty());
    // The current table's page comes back into view on the next update.
    f.pBar->Update();
    EXPECT_FALSE(f.pBar->GetPageRect(10).IsEmpty());
    EXPECT_TRUE(f.pBar->GetPageRect(1).IsEmpty());
    // A click on a scroll button switches nothing.
    EXPECT_EQ(f.aSwitches.size(), 1u);
}

namespace {

// What the tab bar asks of the shell, recorded; the reference input and the
// busy state as a test sets them.
class ShellHooks : public TxViewInput {
public:
    void InvalidateSlot(uint16_t nSlot) override { aInvalidated.push_back(nSlot); }
    bool IsRefInputMode() override { return bRefInput; }
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2) override {
        aReferences.push_back({c1, r1, t1, c2, r2, t2});
    }
    void ExecuteTabMenu(const Point&) override { ++nMenus; }
    void RenameTable(uint16_t nTab) override { aRenamed.push_back(nTab); }
    bool IsBusy() override { return bBusy; }

    std::vector<uint16_t> aInvalidated;
    std::vector<std::array<uint16_t, 6>> aReferences;
    std::vector<uint16_t> aRenamed;
    int nMenus = 0;
    bool bRefInput = false;
    bool bBusy = false;
};

// The tab bar of a table view over four tables, the view's shell hooks
// recorded.
struct ViewFixture {
    std::unique_ptr<TxDocument> pDoc = MakeGridDocument();
    Window aFrame{nullptr};
    std::unique_ptr<TxTabView> pView;
    ShellHooks aHooks;
    ViewFixture() {
        for (uint16_t t = 1; t < 4; ++t) pDoc->MakeTable(t);
        aFrame.SetPosSizePixel(Point(0, 0), Size(600, 300));
        pView = std::make_unique<TxTabView>(&aFrame, pDoc.get());
        pView->PlaceHeaders();
        pView->SetInput(&aHooks);
        pView->GetViewState().SetActive(true);
    }
    ~ViewFixture() { pView->SetInput(nullptr); }
    TxTableTabBar& Bar() { return dynamic_cast<TxTableTabBar&>(pView->GetTabBar()); }
    void Click(uint16_t nId, uint16_t nMod = 0, uint16_t nButtons = MOUSE_LEFT, uint16_t nClicks = 1) {
        const Rectangle r = Bar().GetPageRect(nId);
        MouseEvent e;
        e.aPos = Point((r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
        e.nButtons = nButtons;
        e.nModifier = nMod;
        e.nClicks = nClicks;
        Bar().MouseButtonDown(e);
    }
};

}  // namespace

TEST(TxTableTabBar, SwitchingAndSelectingGoThroughTheView) {
    // By hand: pages 1..4 are tables 0..3; Shift selects the range from the
    // current page, Ctrl one page more; every change asks "FillTable" again.
    struct Row {
        const char* pName;
        std::vector<std::pair<uint16_t, uint16_t>> aClicks;  // page, modifier
        uint16_t nTable;
        std::vector<bool> aSelected;
    } aRows[] = {
        {"a click switches", {{3, 0}}, 2, {false, false, true, false}},
        {"Shift selects a range", {{2, 0}, {4, KEY_SHIFT}}, 3, {false, true, true, true}},
        {"Ctrl adds a table", {{1, 0}, {3, KEY_MOD1}}, 2, {true, false, true, false}},
        {"a plain click selects one again", {{1, 0}, {3, KEY_MOD1}, {2, 0}}, 1, {false, true, false, false}},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pName);
        ViewFixture f;
        for (const auto& [nPage, nMod] : r.aClicks) f.Click(nPage, nMod);
        EXPECT_EQ(f.pView->GetViewState().GetTableNo(), r.nTable);
        EXPECT_EQ(f.Bar().GetCurPageId(), r.nTable + 1);
        for (uint16_t t = 0; t < 4; ++t) EXPECT_EQ(f.pDoc->IsTableSelected(t), r.aSelected[t]) << t;
        EXPECT_GE(std::count(f.aHooks.aInvalidated.begin(), f.aHooks.aInvalidated.end(), SID_FILL_TABLE_STATE),
                  std::ptrdiff_t(r.aClicks.size()));
    }
}

TEST(TxTableTabBar, SelectingAllTablesShowsOnTheTabs) {
    ViewFixture f;
    f.pView->SelectAllTables();
    for (uint16_t nId = 1; nId <= 4; ++nId) EXPECT_TRUE(f.Bar().IsPageSelected(nId)) << nId;
}

TEST(TxTableTabBar, DoubleClickRenamesThroughTheShell) {
    ViewFixture f;
    f.Click(3);
    f.Click(3, 0, MOUSE_LEFT, 2);
    EXPECT_EQ(f.aHooks.aRenamed, std::vector<uint16_t>{2});
    // While a reference is picked the tabs only switch.
    f.aHooks.bRefInput = true;
    f.Click(2);
    f.Click(2, 0, MOUSE_LEFT, 2);
    EXPECT_EQ(f.aHooks.aRenamed, std::vector<uint16_t>{2});
    EXPECT_EQ(f.pView->GetViewState().GetTableNo(), 1);
}

TEST(TxTableTabBar, TheTabMenuRunsThroughTheShell) {
    ViewFixture f;
    f.Click(1);
    f.Click(2, KEY_MOD1);
    // A context click on a selected tab still leaves it the only one.
    f.Click(2, 0, MOUSE_RIGHT);
    EXPECT_EQ(f.aHooks.nMenus, 1);
    EXPECT_FALSE(f.pDoc->IsTableSelected(0));
    EXPECT_TRUE(f.pDoc->IsTableSelected(1));
    // Not while a reference is picked.
    f.aHooks.bRefInput = true;
    f.Click(3, 0, MOUSE_RIGHT);
    EXPECT_EQ(f.aHooks.nMenus, 1);
    EXPECT_EQ(f.pView->GetViewState().GetTableNo(), 1);
}

TEST(TxTableTabBar, APickedReferenceIsHandedOnAgainOnSwitching) {
    ViewFixture f;
    TxViewState& rState = f.pView->GetViewState();
    f.aHooks.bRefInput = true;
    rState.SetRefMode(true, 1);
    rState.SetRefStart(1, 1, 0);
    rState.SetRefCurrent(2, 3, 0);
    f.Click(4);
    ASSERT_EQ(f.aHooks.aReferences.size(), 1u);
    EXPECT_EQ(f.aHooks.aReferences[0], (std::array<uint16_t, 6>{1, 1, 0, 2, 3, 0}));
    // Another kind of reference (the fill handle) is not handed on.
    rState.SetRefMode(true, 2);
    f.Click(2);
    EXPECT_EQ(f.aHooks.aReferences.size(), 1u);
}

TEST(TxTableTabBar, ClicksWhileTheShellIsBusyAreRefused) {
    ViewFixture f;
    f.aHooks.bBusy = true;
    const uint32_t nBeeps = Sound::GetBeepCount();
    f.Click(3);
    f.Click(2, 0, MOUSE_RIGHT);
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 2);
    EXPECT_EQ(f.pView->GetViewState().GetTableNo(), 0);
    EXPECT_EQ(f.aHooks.nMenus, 0);
}
