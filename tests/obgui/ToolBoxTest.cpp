// The tool box of a pop-up and the pop-up window: items read from a list,
// checks, choices of the user (also of a checked item), the arrangement, and
// a pop-up that tells its close handler once, however it closes.
#include <vector>

#include <gtest/gtest.h>

#include "obgui/PopupWindow.h"
#include "obgui/ToolBox.h"
#include "rtools/ResourceManager.h"

namespace {

#define E(id, index, text) \
    { RSC_STRINGLIST, id, index, uint16_t(sizeof(text) - 1), text }
const ResourceEntry aEntries[] = {
    E(30, 1, "S 10128 ~Auswahl"),
    E(30, 2, "-"),
    E(30, 3, "S 10102 ~Rechteck"),
    E(30, 4, "S 10110 Ellipse"),
    E(31, 1, "X kaputt"),
};
#undef E
const ResourceTableRegistration aRegistration("obguitoolbox", aEntries, std::size(aEntries));

TEST(ToolBoxTest, ItemsChecksAndChoices) {
    const ResourceManager aRes(String("obguitoolbox"));
    ToolBox aBox(nullptr);
    EXPECT_FALSE(aBox.Load(aRes, 31));
    EXPECT_EQ(aBox.GetItemCount(), 0);
    ASSERT_TRUE(aBox.Load(aRes, 30));
    ASSERT_EQ(aBox.GetItemCount(), 4);
    EXPECT_EQ(aBox.GetItemId(1), 0);  // the separator
    EXPECT_EQ(aBox.GetItemText(10102).ToUtf8(), "~Rechteck");
    std::vector<uint16_t> aChosen;
    aBox.SetSelectHdl([&](ToolBox& r) { aChosen.push_back(r.GetCurItemId()); });
    aBox.CheckItem(10102);
    EXPECT_TRUE(aBox.IsItemChecked(10102));
    EXPECT_FALSE(aBox.IsItemChecked(10110));
    // A checked item is chosen too; an id the box lacks and a separator are not.
    aBox.Click(10102);
    aBox.Click(4711);
    aBox.Click(0);
    aBox.Click(10110);
    EXPECT_EQ(aChosen, (std::vector<uint16_t>{10102, 10110}));
    EXPECT_EQ(aBox.GetCurItemId(), 0);
    aBox.Enable(false);
    aBox.Click(10128);
    EXPECT_EQ(aChosen.size(), 2u);
    // A column is taller than it is wide, a row wider than tall.
    aBox.SetAlign(0);
    const Size aColumn = aBox.CalcWindowSizePixel();
    EXPECT_GT(aColumn.height, aColumn.width);
    aBox.SetAlign(1);
    const Size aRow = aBox.CalcWindowSizePixel();
    EXPECT_GT(aRow.width, aRow.height);
}

TEST(PopupWindowTest, TheCloseHandlerRunsOnce) {
    PopupWindow aPopup(nullptr);
    int nClosed = 0;
    aPopup.SetCloseHdl([&](PopupWindow&) { ++nClosed; });
    aPopup.SetSizePixel(Size(50, 40));
    aPopup.StartPopupMode(Point(100, 200), true);
    EXPECT_TRUE(aPopup.IsInPopupMode());
    EXPECT_TRUE(aPopup.IsVisible());
    // Above the point (the platform may move it by its frame).
    EXPECT_LE(aPopup.GetPosPixel().y, 200 - 36);
    aPopup.EndPopupMode();
    aPopup.EndPopupMode();
    EXPECT_FALSE(aPopup.IsInPopupMode());
    EXPECT_FALSE(aPopup.IsVisible());
    EXPECT_EQ(nClosed, 1);
    // Hidden by the toolkit (a click outside it): the same.
    aPopup.StartPopupMode(Point(0, 0));
    aPopup.Hide();
    EXPECT_EQ(nClosed, 2);
}

}  // namespace
