// The cell painter on a raster device: a small sheet painted as the grid
// pane paints it, written as a PNG for a person to look at (beside the test
// program's temporary files), and a few pixels checked where a coloured
// cell, a border and a text must be.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "core/TxAttrItems.h"
#include "obgui/OutputDevice.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "view/TxGridPane.h"
#include "view/TxTabView.h"
#include "view/paint/TxOutputPainter.h"

namespace {

void FillSample(TxDocument& rDoc) {
    rDoc.SetString(0, 0, 0, String("Artikel"));
    rDoc.SetString(1, 0, 0, String("Menge"));
    rDoc.SetString(2, 0, 0, String("Preis"));
    rDoc.SetString(3, 0, 0, String("Summe"));
    const char* aNames[] = {"Schrauben", "Muttern", "Scheiben"};
    for (uint16_t r = 0; r < 3; ++r) {
        rDoc.SetString(0, r + 1, 0, String(aNames[r]));
        rDoc.SetValue(1, r + 1, 0, 10.0 * (r + 1));
        rDoc.SetValue(2, r + 1, 0, 0.25 + r);
        const std::string f = "=B" + std::to_string(r + 2) + "*C" + std::to_string(r + 2);
        rDoc.SetString(3, r + 1, 0, String(f.c_str()));
    }
    rDoc.SetString(0, 5, 0, String("Eine lange Zeile, die nach rechts hinausl\xE4uft"));
    rDoc.SetValue(1, 6, 0, 123456789012.0);
    for (uint16_t c = 0; c < 4; ++c) rDoc.ApplyAttr(c, 0, 0, BrushItem(ATTR_BACKGROUND, Color(COL_YELLOW)));
    rDoc.ApplyAttr(2, 2, 0, BrushItem(ATTR_BACKGROUND, Color(COL_LIGHTCYAN)));
    const BorderLine aThick(Color(COL_BLUE), 40);
    const BorderLine aThin(Color(COL_BLACK), 1);
    for (uint16_t c = 0; c < 4; ++c) {
        BoxItem aBox(ATTR_BORDER);
        aBox.SetLine(&aThick, BOX_LINE_BOTTOM);
        rDoc.ApplyAttr(c, 0, 0, aBox);
    }
    BoxItem aBox(ATTR_BORDER);
    aBox.SetLine(&aThin, BOX_LINE_TOP);
    aBox.SetLine(&aThin, BOX_LINE_BOTTOM);
    aBox.SetLine(&aThin, BOX_LINE_LEFT);
    aBox.SetLine(&aThin, BOX_LINE_RIGHT);
    rDoc.ApplyAttr(3, 3, 0, aBox);
    // A thick frame around E2:E4 (the corners must close).
    const BorderLine aFrame(Color(COL_GREEN), 60);
    for (uint16_t r = 1; r <= 3; ++r) {
        BoxItem aSide(ATTR_BORDER);
        aSide.SetLine(&aFrame, BOX_LINE_LEFT);
        aSide.SetLine(&aFrame, BOX_LINE_RIGHT);
        if (r == 1) aSide.SetLine(&aFrame, BOX_LINE_TOP);
        if (r == 3) aSide.SetLine(&aFrame, BOX_LINE_BOTTOM);
        rDoc.ApplyAttr(4, r, 0, aSide);
    }
    rDoc.ApplyAttr(1, 8, 0, TxMergeItem(2, 2));
    rDoc.ApplyMergeFlags(2, 8, 2, 9, 0, MF_HOR);
    rDoc.ApplyMergeFlags(1, 9, 2, 9, 0, MF_VER);
    rDoc.ApplyAttr(1, 8, 0, HorJustifyItem(ATTR_HOR_JUSTIFY, HOR_JUSTIFY_CENTER));
    rDoc.ApplyAttr(1, 8, 0, VerJustifyItem(ATTR_VER_JUSTIFY, VER_JUSTIFY_CENTER));
    rDoc.SetString(1, 8, 0, String("verbunden"));
    rDoc.ApplyAttr(0, 0, 0, WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    rDoc.ApplyAttr(0, 3, 0, ColorItem(ATTR_FONT_COLOR, Color(COL_RED)));
}

}  // namespace

TEST(TxGridPicture, SampleSheetOnARasterDevice) {
    auto pDoc = MakeGridDocument();
    FillSample(*pDoc);
    pDoc->CalcAll();
    VirtualDevice aDev;
    ASSERT_TRUE(aDev.SetOutputSizePixel(Size(64 * 5, 16 * 11)));
    TxOutputInfo aInfo;
    TxFillInfo(aInfo, *pDoc, 0, 0, 4, 10, 0, 0.067, 0.067);
    TxOutputPainter aPainter(aDev, false, aInfo, *pDoc, 0, 0, 100);
    aPainter.DrawClear();
    aPainter.DrawBackground();
    aPainter.DrawGrid();
    aPainter.DrawFrame();
    aPainter.DrawStrings();
    const std::filesystem::path aPath = std::filesystem::temp_directory_path() / "tabrix_view_grid.png";
    EXPECT_TRUE(aDev.SaveAsPNG(aPath.string().c_str()));

    // The yellow heading right of its text, the light cyan cell C3, the blue line under the
    // heading (40 twips: 2 pixels on the grid line at y 15), the grid.
    EXPECT_EQ(aDev.GetPixel(Point(58, 3)), Color(COL_YELLOW));
    EXPECT_EQ(aDev.GetPixel(Point(130, 34)), Color(COL_LIGHTCYAN));
    EXPECT_EQ(aDev.GetPixel(Point(20, 15)), Color(COL_BLUE));
    EXPECT_EQ(aDev.GetPixel(Point(20, 16)), Color(COL_BLUE));
    EXPECT_EQ(aDev.GetPixel(Point(63, 40)), Color(COL_LIGHTGRAY));
    EXPECT_EQ(aDev.GetPixel(Point(58, 40)), Color(COL_WHITE));
}

TEST(TxGridPicture, PaneWithCursorAndMarks) {
    auto pDoc = MakeGridDocument();
    FillSample(*pDoc);
    pDoc->CalcAll();
    pDoc->SetMarkArea(1, 1, 0, 2, 3, 0);
    Window aParent(nullptr);
    aParent.SetPosSizePixel(Point(0, 0), Size(400, 300));
    TxTabView aView(&aParent, pDoc.get());
    aView.LayoutWindows(Point(0, 0), Size(400, 300));
    aView.GetViewState().SetCurX(3);
    aView.GetViewState().SetCurY(3);
    VirtualDevice aDev;
    ASSERT_TRUE(aDev.SetOutputSizePixel(Size(320, 176)));
    aView.GetPane(2)->PaintCells(aDev, Rectangle(0, 0, 319, 175));
    const std::filesystem::path aPath = std::filesystem::temp_directory_path() / "tabrix_view_pane.png";
    EXPECT_TRUE(aDev.SaveAsPNG(aPath.string().c_str()));
    // Marked cells are inverted: C3's light cyan becomes red; the cursor's
    // outer frame inverts the white of D5 one pixel below D4 (whose bottom
    // grid line is y 63).
    EXPECT_EQ(aDev.GetPixel(Point(130, 34)), Color(0xFF0000));
    EXPECT_EQ(aDev.GetPixel(Point(200, 64)), Color(COL_BLACK));
}
