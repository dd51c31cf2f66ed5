// Column and row headers: the entry texts, the edge hit test, resizing and
// hiding by dragging an edge (mouse events injected), and the picture on a
// recording device compared line by line; a raster picture of both headers
// is written as a PNG beside the test program's temporary files.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "obgui/RecordingDevice.h"
#include "view/TxHeaderControl.h"
#include "view/TxViewState.h"

namespace {

MouseEvent At(int32_t x, int32_t y, uint16_t nClicks = 1, uint16_t nButtons = MOUSE_LEFT) {
    MouseEvent e;
    e.aPos = Point(x, y);
    e.nClicks = nClicks;
    e.nButtons = nButtons;
    return e;
}

// A column header 300 pixels wide over columns of 64 pixels.
struct ColumnFixture {
    std::unique_ptr<TxDocument> pDoc = MakeGridDocument();
    Window aFrame{nullptr};
    TxViewState aState{pDoc.get()};
    TxColumnHeader aHeader{&aFrame, aState, 0};
    ColumnFixture() {
        aFrame.SetSizePixel(Size(400, 300));
        aHeader.SetPosSizePixel(Point(30, 0), Size(300, 16));
    }
    void Drag(int32_t x1, int32_t x2) {
        aHeader.MouseButtonDown(At(x1, 5));
        aHeader.MouseMove(At(x2, 5));
        aHeader.MouseButtonUp(At(x2, 5));
    }
    uint16_t Width(uint16_t c) const { return pDoc->GetColWidth(c, 0); }
};

}  // namespace

TEST(TxHeaderControl, EntryTexts) {
    // The letters by the rule: A + col below 26, then A + col / 26 - 1 and
    // A + col mod 26.
    struct Row {
        uint16_t col;
        const char* text;
    } rows[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {255, "IV"}};
    for (const Row& r : rows) EXPECT_EQ(TxColumnHeader::ColumnLetters(r.col), String(r.text)) << r.text;
    auto pDoc = MakeGridDocument();
    Window aFrame(nullptr);
    TxViewState aState(pDoc.get());
    TxRowHeader aRows(&aFrame, aState, 0);
    EXPECT_EQ(aRows.GetEntryText(0), String("1"));
    EXPECT_EQ(aRows.GetEntryText(8191), String("8192"));
}

TEST(TxHeaderControl, HitTestFindsEdges) {
    // Edges of 64-pixel columns lie at 63, 127, 191 (start - 1 + sizes).
    ColumnFixture f;
    struct Row {
        int32_t x;
        bool edge;
        uint16_t entry;
    } rows[] = {{10, false, 0}, {61, true, 0},  {63, true, 0},  {65, true, 0},
                {66, false, 1}, {127, true, 1}, {150, false, 2}};
    for (const Row& r : rows) {
        bool bEdge = false;
        EXPECT_EQ(f.aHeader.HitTest(r.x, bEdge), r.entry) << r.x;
        EXPECT_EQ(bEdge, r.edge) << r.x;
    }
    // A hidden column shares its edge with the one before: the hit is the
    // last hidden one, so that dragging there brings it back.
    f.pDoc->ShowColumn(1, 0, false);
    bool bEdge = false;
    EXPECT_EQ(f.aHeader.HitTest(64, bEdge), 1);
    EXPECT_TRUE(bEdge);
}

TEST(TxHeaderControl, DraggingAnEdge) {
    // Widths in twips: pixels x 1 / 0.067, cut toward zero.
    struct Row {
        const char* name;
        int32_t from, to;
        uint16_t col;
        uint16_t width;  // twips afterwards
    } rows[] = {
        {"wider", 63, 100, 0, static_cast<uint16_t>((100 - 0 + 2) / 0.067)},
        {"four pixels become ten", 63, 2, 0, static_cast<uint16_t>(10 / 0.067)},
        {"a click without moving", 63, 63, 0, 960},
        {"moved one pixel only", 63, 64, 0, 960},
    };
    for (const Row& r : rows) {
        ColumnFixture f;
        f.Drag(r.from, r.to);
        EXPECT_EQ(f.Width(r.col), r.width) << r.name;
        EXPECT_FALSE(f.aHeader.IsDragging()) << r.name;
    }
}

TEST(TxHeaderControl, DraggingBackOverEntriesHidesThem) {
    // The edge of D (255) dragged to 100, inside B, passes over C wholly.
    ColumnFixture f;
    f.Drag(255, 100);
    EXPECT_EQ(f.Width(1), 960);
    EXPECT_EQ(f.Width(2), 0);
    EXPECT_EQ(f.Width(3), 0);
    EXPECT_EQ(f.Width(4), 960);
}

TEST(TxHeaderControl, DisabledHeaderIgnoresTheMouse) {
    ColumnFixture f;
    f.aHeader.SetDisabled(true);
    f.Drag(63, 120);
    EXPECT_EQ(f.Width(0), 960);
}

TEST(TxHeaderControl, MarkedColumnsResizeTogether) {
    ColumnFixture f;
    f.pDoc->SetMarkArea(1, 0, 0, 2, 8191, 0);
    ASSERT_TRUE(f.pDoc->IsColumnMarked(1, 0));
    f.Drag(127, 100);  // B's edge: 100 - 64 + 2 = 38 pixels
    const uint16_t nTwips = static_cast<uint16_t>(38 / 0.067);
    EXPECT_EQ(f.Width(1), nTwips);
    EXPECT_EQ(f.Width(2), nTwips);
    EXPECT_EQ(f.Width(3), 960);
}

TEST(TxHeaderControl, PictureOfAColumnHeader) {
    // Two columns of 64 pixels over a 100-pixel header: A whole, B cut.
    // Colours by number: 25 light gray (background), 26 white (start
    // edges), 0 black (end edges).
    ColumnFixture f;
    RecordingDevice aDev;
    f.aHeader.PaintEntries(aDev, Size(100, 16));
    std::vector<std::string> aLines;
    for (const std::string& s : aDev.GetList())
        if (s.rfind("Line", 0) == 0 || s.rfind("Rect", 0) == 0) aLines.push_back(s.substr(0, s.find(" pen=")));
    const std::vector<std::string> aExpected = {
        "Rect 0,0 99,15",  "Line 0,0 63,0",   "Line 0,0 0,15",     "Line 63,0 63,15",   "Line 0,15 63,15",
        "Line 64,0 127,0", "Line 64,0 64,15", "Line 127,0 127,15", "Line 64,15 127,15",
    };
    EXPECT_EQ(aLines, aExpected);
    int nTexts = 0;
    for (const std::string& s : aDev.GetList())
        if (s.rfind("Text", 0) == 0) ++nTexts;
    EXPECT_EQ(nTexts, 2);
}

TEST(TxHeaderControl, PictureWithAHiddenColumn) {
    // B hidden: A's box gets the second black line at 62.
    ColumnFixture f;
    f.pDoc->ShowColumn(1, 0, false);
    RecordingDevice aDev;
    f.aHeader.PaintEntries(aDev, Size(100, 16));
    bool bMarker = false;
    for (const std::string& s : aDev.GetList())
        if (s.rfind("Line 62,0 62,15", 0) == 0) bMarker = true;
    EXPECT_TRUE(bMarker);
}

TEST(TxHeaderControl, RasterPictureForALook) {
    ColumnFixture f;
    TxRowHeader aRows(&f.aFrame, f.aState, 0);
    VirtualDevice aCols, aRowDev;
    ASSERT_TRUE(aCols.SetOutputSizePixel(Size(330, 16)));
    ASSERT_TRUE(aRowDev.SetOutputSizePixel(Size(30, 120)));
    f.pDoc->ShowColumn(2, 0, false);
    f.aHeader.PaintEntries(aCols, Size(330, 16));
    aRows.PaintEntries(aRowDev, Size(30, 120));
    const auto aDir = std::filesystem::temp_directory_path();
    EXPECT_TRUE(aCols.SaveAsPNG((aDir / "tabrix_view_colheader.png").string().c_str()));
    EXPECT_TRUE(aRowDev.SaveAsPNG((aDir / "tabrix_view_rowheader.png").string().c_str()));
    EXPECT_EQ(aCols.GetPixel(Point(10, 8)), Color(COL_LIGHTGRAY));
    EXPECT_EQ(aCols.GetPixel(Point(63, 8)), Color(COL_BLACK));
}
