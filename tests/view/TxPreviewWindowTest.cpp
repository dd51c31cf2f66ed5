// The page preview's window, headless: the page count and navigation, the
// zoom and the paper's pixel size the scroll bars take, and the grey ground
// right of and below the paper on the recorded picture.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "core/TxDocument.h"
#include "core/TxStyleSheet.h"
#include "obgui/RecordingDevice.h"
#include "view/print/TxPreviewWindow.h"

namespace {

std::unique_ptr<TxDocument> MakeDocument(uint16_t nRows) {
    auto pDoc = std::make_unique<TxDocument>();
    TxPrinterInfo aA4;
    pDoc->GetStyleSheetPool()->CreateStandardStyles(&aA4);
    pDoc->MakeTable(0);
    for (uint16_t r = 0; r < nRows; ++r) pDoc->SetValue(0, r, 0, r + 1);
    return pDoc;
}

}  // namespace

TEST(TxPreviewWindow, PagesAreCountedAtTheFirstPaintAndWalked) {
    auto pDoc = MakeDocument(150);  // three pages of A4
    TxPreviewWindow aWin(nullptr, *pDoc, String("t.tbx"));
    aWin.SetSizePixel(Size(400, 300));
    int nChanges = 0;
    aWin.SetChangeHdl([&] { ++nChanges; });
    EXPECT_FALSE(aWin.NextPage());  // not painted yet
    EXPECT_FALSE(aWin.PreviousPage());
    RecordingDevice aDev;
    aWin.PaintPage(aDev);
    ASSERT_TRUE(aWin.IsPageKnown());
    EXPECT_EQ(aWin.GetPageCount(), 3);
    EXPECT_TRUE(aWin.NextPage());
    EXPECT_FALSE(aWin.IsPageKnown());
    EXPECT_FALSE(aWin.NextPage());  // waits for the paint
    aWin.PaintPage(aDev);
    EXPECT_TRUE(aWin.NextPage());
    aWin.PaintPage(aDev);
    EXPECT_EQ(aWin.GetPage(), 2);
    EXPECT_FALSE(aWin.NextPage());  // the last page
    EXPECT_TRUE(aWin.PreviousPage());
    EXPECT_EQ(aWin.GetPage(), 1);
    EXPECT_GE(nChanges, 3);

    // The document shrinks to one page: the preview shows its last page.
    for (uint16_t r = 50; r < 150; ++r) pDoc->SetString(0, r, 0, String());
    pDoc->DeleteAreaTab(0, 50, 0, 149, 0, 0x3F);
    aWin.Refresh();
    aWin.PaintPage(aDev);
    EXPECT_EQ(aWin.GetPageCount(), 1);
    EXPECT_EQ(aWin.GetPage(), 0);
}

TEST(TxPreviewWindow, ScrollRangeFollowsTheZoomedPaper) {
    auto pDoc = MakeDocument(10);
    TxPreviewWindow aWin(nullptr, *pDoc, String());
    const Size a100 = aWin.GetPaperSizePixel();
    // A4 at 96 dots per inch: 11906 x 16838 twips.
    EXPECT_EQ(a100.width, int32_t(11906 * 96 / 1440.0));
    EXPECT_EQ(a100.height, int32_t(16838 * 96 / 1440.0));
    aWin.SetZoom(200);
    EXPECT_NEAR(aWin.GetPaperSizePixel().width, 2 * a100.width, 1);
    aWin.SetZoom(1000);
    EXPECT_EQ(aWin.GetZoom(), 400);
}

TEST(TxPreviewWindow, GroundRightOfAndBelowThePaper) {
    auto pDoc = MakeDocument(10);
    TxPreviewWindow aWin(nullptr, *pDoc, String());
    aWin.SetZoom(10);  // the paper: 79 x 112 pixels
    RecordingDevice aDev;
    aDev.SetOutputSizePixel(Size(300, 200));
    aWin.PaintPage(aDev);
    const auto& rList = aDev.GetList();
    auto has = [&](const std::string& s) {
        return std::any_of(rList.begin(), rList.end(), [&](const std::string& e) { return e.rfind(s, 0) == 0; });
    };
    EXPECT_TRUE(has("Rect 0,0 78,111 pen=none brush=FFFFFF"));
    EXPECT_TRUE(has("Rect 79,0 299,199 pen=none brush=808080"));
    EXPECT_TRUE(has("Rect 0,112 78,199 pen=none brush=808080"));  // up to the paper's right edge
    // Cells at a tenth: the texts are there.
    EXPECT_TRUE(std::any_of(rList.begin(), rList.end(),
                            [](const std::string& e) { return e.find("\"10\"") != std::string::npos; }));
}
