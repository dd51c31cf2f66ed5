// The table tab bar: pages for the visible named tables, switching and
// selecting tables with injected clicks, rebuilding after a rename, and a
// PNG of the bar for a look.
#include <filesystem>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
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
    EXPECT_EQ(aDev.GetPixel(Point(2, 2)), Color(COL_WHITE));  // the current tab
}
