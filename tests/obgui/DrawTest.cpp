/*
 * Draws into in-memory pictures and reads single pixels back, or compares whole PNG files, to pin
 * down exactly which pixels each drawing call touches. Pen, fill brush, raster operation, font and
 * map mode are state of the device and stay set until changed, so the order of the setters before
 * a draw call matters. Erasing clears the picture but not that state, which is why cases that
 * share a device erase between steps. Probes are read through the current map mode, in the same
 * units as the drawing calls.
 */
#include <vector>

#include <gtest/gtest.h>

#include "obgui/OutputDevice.h"

namespace {

const Color aWhite(COL_WHITE);
const Color aBlack(COL_BLACK);
const Color aRed(255, 0, 0);
const Color aBlue(0, 0, 255);

// One expected pixel. The coordinates are logical ones, so in a twips map mode 15 units step one
// pixel.
struct Probe {
    int32_t x, y;
    Color aColor;
};

// Checks each probe without stopping at the first mismatch, so one run shows the whole pattern of
// wrong pixels. The case name tells rows of a table apart.
void ExpectPixels(const VirtualDevice& rDev, const Probe* pProbes, size_t nCount, const char* pCase) {
    for (size_t i = 0; i < nCount; ++i) {
        const Probe& r = pProbes[i];
        EXPECT_EQ(rDev.GetPixel(Point(r.x, r.y)).GetRGB(), r.aColor.GetRGB())
            << pCase << ": pixel (" << r.x << ", " << r.y << ")";
    }
}

class DrawTest : public ::testing::Test {
protected:
    // A new device has no picture, so a size is needed before anything can be drawn. EXPECT is
    // used because the ASSERT macros return from the function and do not compile in a constructor.
    DrawTest() { EXPECT_TRUE(aDev_.SetOutputSizePixel(Size(20, 20))); }
    VirtualDevice aDev_;
};

}  // namespace

TEST_F(DrawTest, NewPictureIsWhite) {
    EXPECT_EQ(aDev_.GetOutputSizePixel(), Size(20, 20));
    EXPECT_EQ(aDev_.GetPixel(Point(0, 0)), aWhite);
    EXPECT_EQ(aDev_.GetPixel(Point(19, 19)), aWhite);
    // Outside the picture.
    EXPECT_EQ(aDev_.GetPixel(Point(20, 0)), aBlack);
    // Reading outside the picture gives black rather than the white background, so a probe placed
    // outside by mistake fails when it expects white.
    EXPECT_EQ(aDev_.GetPixel(Point(-1, 5)), aBlack);
}

TEST_F(DrawTest, RectangleWithFrameAndFill) {
    aDev_.SetPen(Pen(aBlack));
    aDev_.SetFillInBrush(Brush(aRed));
    // Both corners belong to the rectangle: the frame lies on columns 2 and 7 and rows 3 and 9,
    // and the fill covers columns 3 to 6 and rows 4 to 8.
    aDev_.DrawRect(Rectangle(2, 3, 7, 9));
    const Probe aProbes[] = {
        {2, 3, aBlack}, {7, 3, aBlack}, {2, 9, aBlack},  {7, 9, aBlack},  {5, 3, aBlack}, {2, 6, aBlack},
        {7, 6, aBlack}, {5, 9, aBlack}, {3, 4, aRed},    {6, 8, aRed},    {5, 6, aRed},   {1, 3, aWhite},
        {8, 3, aWhite}, {2, 2, aWhite}, {2, 10, aWhite}, {8, 10, aWhite},
    };
    ExpectPixels(aDev_, aProbes, std::size(aProbes), "frame and fill");
}

TEST_F(DrawTest, RectangleVariants) {
    // The point (5, 5) separates the pen widths: a one pixel frame leaves it to the fill, a two
    // pixel frame covers it. Without a pen the fill reaches out to the edge at (4, 4).
    const struct {
        const char* pName;
        Pen aPen;
        Brush aBrush;
        Probe aEdge;    // at (4, 4), the frame
        Probe aInside;  // at (6, 6)
        Probe aInner;   // at (5, 5)
    } aRows[] = {
        {"no pen", Pen(PEN_NULL), Brush(aBlue), {4, 4, aBlue}, {6, 6, aBlue}, {5, 5, aBlue}},
        {"no fill", Pen(aRed), Brush(BRUSH_NULL), {4, 4, aRed}, {6, 6, aWhite}, {5, 5, aWhite}},
        {"wide pen", Pen(aRed, 2), Brush(aBlue), {4, 4, aRed}, {6, 6, aBlue}, {5, 5, aRed}},
        {"nothing", Pen(PEN_NULL), Brush(BRUSH_NULL), {4, 4, aWhite}, {6, 6, aWhite}, {5, 5, aWhite}},
    };
    for (const auto& r : aRows) {
        // All rows draw on the same device, so what the previous row left must go first; the
        // "nothing" row would otherwise find old colours.
        aDev_.Erase();
        aDev_.SetPen(r.aPen);
        aDev_.SetFillInBrush(r.aBrush);
        aDev_.DrawRect(Rectangle(4, 4, 12, 12));
        // The last two probes lie one pixel outside the corners. They stay white for the wide pen
        // too, so its second pixel must go inwards.
        const Probe aProbes[] = {r.aEdge, r.aInside, r.aInner, {3, 3, aWhite}, {13, 13, aWhite}};
        ExpectPixels(aDev_, aProbes, std::size(aProbes), r.pName);
    }
}

TEST_F(DrawTest, RectangleInTwips) {
    aDev_.SetMapMode(MapMode(MAP_TWIP));
    aDev_.SetPen(Pen(PEN_NULL));
    aDev_.SetFillInBrush(Brush(aBlue));
    // 150..299 twips: pixels 10..20, clipped by the picture.
    aDev_.DrawRect(Rectangle(150, 150, 299, 299));
    // Probes are in twips as well: 285 / 15 is pixel 19, the last one in the picture, and 135 / 15
    // is pixel 9, just before the edge at pixel 10.
    const Probe aProbes[] = {
        {150, 150, aBlue},
        {285, 285, aBlue},
        {135, 150, aWhite},
        {150, 135, aWhite},
    };
    ExpectPixels(aDev_, aProbes, std::size(aProbes), "twips");
    // Edges given the wrong way round are put in order.
    aDev_.Erase();
    // Pen, brush and map mode survive the erase, so the same probes must hold for the swapped
    // corners.
    aDev_.DrawRect(Rectangle(299, 299, 150, 150));
    ExpectPixels(aDev_, aProbes, std::size(aProbes), "twips reversed");
}

TEST_F(DrawTest, LinesAndPixels) {
    aDev_.SetPen(Pen(aRed));
    // Both end points are drawn: columns 2 to 10 are red, while 1 and 11 stay white.
    aDev_.DrawLine(Point(2, 5), Point(10, 5));
    aDev_.DrawLine(Point(15, 1), Point(15, 8));
    // Drawn from the end back to the start: the same pixels.
    aDev_.DrawLine(Point(18, 16), Point(18, 11));
    aDev_.DrawLine(Point(13, 14), Point(4, 14));
    // The pixel takes the colour passed in, not that of the red pen.
    aDev_.DrawPixel(Point(0, 19), aBlue);
    const Probe aProbes[] = {
        {2, 5, aRed},    {6, 5, aRed},    {10, 5, aRed},   {11, 5, aWhite}, {1, 5, aWhite},   {6, 4, aWhite},
        {6, 6, aWhite},  {15, 1, aRed},   {15, 8, aRed},   {15, 9, aWhite}, {0, 19, aBlue},   {1, 19, aWhite},
        {18, 10, aWhite}, {18, 11, aRed}, {18, 16, aRed}, {18, 17, aWhite}, {3, 14, aWhite},  {4, 14, aRed},
        {13, 14, aRed},   {14, 14, aWhite}, {8, 13, aWhite}, {8, 15, aWhite},
    };
    ExpectPixels(aDev_, aProbes, std::size(aProbes), "lines");

    aDev_.Erase();
    aDev_.SetPen(Pen(PEN_NULL));
    // A line has no fill to fall back on, so without a pen nothing appears.
    aDev_.DrawLine(Point(2, 5), Point(10, 5));
    EXPECT_EQ(aDev_.GetPixel(Point(6, 5)), aWhite);

    aDev_.SetPen(Pen(aBlue));
    // The points are joined but the figure is not closed: (4, 4) lies on the straight way from (8,
    // 8) back to (1, 1) and must stay white.
    aDev_.DrawPolyLine({Point(1, 1), Point(8, 1), Point(8, 8)});
    const Probe aPoly[] = {{1, 1, aBlue}, {8, 1, aBlue}, {8, 5, aBlue}, {8, 8, aBlue}, {4, 4, aWhite}};
    ExpectPixels(aDev_, aPoly, std::size(aPoly), "polyline");
}

TEST_F(DrawTest, RasterOperations) {
    aDev_.SetPen(Pen(PEN_NULL));
    aDev_.SetFillInBrush(Brush(aRed));
    aDev_.DrawRect(Rectangle(0, 0, 9, 9));
    // Inverting twice restores the picture: the cursor of the views.
    aDev_.Invert(Rectangle(5, 5, 14, 14));
    // Each channel is inverted on its own: red (255, 0, 0) becomes (0, 255, 255), and the
    // untouched white at (12, 12) becomes black.
    EXPECT_EQ(aDev_.GetPixel(Point(7, 7)), Color(0, 255, 255));
    EXPECT_EQ(aDev_.GetPixel(Point(12, 12)), aBlack);
    aDev_.Invert(Rectangle(5, 5, 14, 14));
    EXPECT_EQ(aDev_.GetPixel(Point(7, 7)), aRed);
    EXPECT_EQ(aDev_.GetPixel(Point(12, 12)), aWhite);

    // The pixel (1, 1) lies outside the area inverted above and is still red. The operation works
    // on what is there and not on the brush colour, although a brush must be set for the area to
    // be filled.
    aDev_.SetRasterOp(ROP_INVERT);
    aDev_.DrawRect(Rectangle(0, 0, 3, 3));
    EXPECT_EQ(aDev_.GetPixel(Point(1, 1)), Color(0, 255, 255));
    aDev_.SetRasterOp(ROP_XOR);
    aDev_.SetFillInBrush(Brush(aBlue));
    aDev_.DrawRect(Rectangle(16, 16, 19, 19));
    // White combined with blue: 255 xor 0 stays 255 for red and green, 255 xor 255 gives 0 for
    // blue, hence yellow.
    EXPECT_EQ(aDev_.GetPixel(Point(17, 17)), Color(255, 255, 0));
    aDev_.SetRasterOp(ROP_0);
    // This operation writes black whatever the brush; the brush is still blue here.
    aDev_.DrawRect(Rectangle(16, 0, 19, 3));
    EXPECT_EQ(aDev_.GetPixel(Point(17, 1)), aBlack);
}

TEST_F(DrawTest, TextStaysInsideItsBox) {
    // The fixture's 20 x 20 picture is too small for the word, and text cut off by the edge could
    // not show whether it leaves its box.
    ASSERT_TRUE(aDev_.SetOutputSizePixel(Size(80, 30)));
    Font aFont(String("Arial"), Size(0, 13));
    aFont.SetColor(aBlack);
    aFont.SetTransparent(true);
    aDev_.SetFont(aFont);
    const Size aBox = aDev_.GetTextSize("Hallo");
    aDev_.DrawText(Point(5, 5), "Hallo");
    int nInside = 0, nOutside = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 80; ++x) {
            if (aDev_.GetPixel(Point(x, y)) == aWhite) continue;
            // The box is half open: it starts at pixel 5 and ends before 5 plus the measured size.
            const bool bIn = x >= 5 && x < 5 + aBox.width && y >= 5 && y < 5 + aBox.height;
            (bIn ? nInside : nOutside)++;
        }
    // Without a lower limit a device that draws no text would pass, since nothing would lie
    // outside either.
    EXPECT_GT(nInside, 10);
    EXPECT_EQ(nOutside, 0);

    // A font that is not transparent fills its box first.
    aDev_.Erase();
    aFont.SetTransparent(false);
    aFont.SetFillColor(aBlue);
    aDev_.SetFont(aFont);
    aDev_.DrawText(Point(5, 5), "Hallo");
    // The corner of the box is blue although no glyph needs to reach it; its left neighbour shows
    // that the fill does not spill over.
    EXPECT_EQ(aDev_.GetPixel(Point(5, 5)), aBlue);
    EXPECT_EQ(aDev_.GetPixel(Point(4, 5)), aWhite);
}

TEST(DrawTextTest, TextDrawnAgainInAnotherFontDrawsAsOnAFreshDevice) {
    // A device keeps what it shaped per text and font: after other fonts
    // and texts, each font must still draw its own glyphs, the lines under
    // and through the text included.
    using Change = void (*)(Font&);
    const struct {
        const char* pName;
        Change fChange;
    } aRows[] = {
        {"larger", [](Font& f) { f.SetHeight(17); }},
        {"bold", [](Font& f) { f.SetWeight(WEIGHT_BOLD); }},
        {"italic", [](Font& f) { f.SetItalic(ITALIC_NORMAL); }},
        {"underlined", [](Font& f) { f.SetUnderline(UNDERLINE_SINGLE); }},
        {"struck out", [](Font& f) { f.SetStrikeout(STRIKEOUT_SINGLE); }},
    };
    Font aPlain(String("Arial"), Size(0, 13));
    aPlain.SetColor(aBlack);
    aPlain.SetTransparent(true);
    // This device lives through all rows, so it gathers texts and fonts as it goes, while each row
    // compares it with a device that has drawn nothing else.
    VirtualDevice aUsed;
    ASSERT_TRUE(aUsed.SetOutputSizePixel(Size(120, 30)));
    for (const auto& rRow : aRows) {
        Font aOther = aPlain;
        rRow.fChange(aOther);
        VirtualDevice aFresh;
        ASSERT_TRUE(aFresh.SetOutputSizePixel(Size(120, 30)));
        aFresh.SetFont(aOther);
        aFresh.DrawText(Point(2, 2), "Summe 1,5");
        aUsed.Erase();
        aUsed.SetFont(aPlain);
        // The same text is first drawn in the plain font. If a kept result were found by text
        // alone, the draw in the other font below would show the plain glyphs.
        aUsed.DrawText(Point(2, 2), "Summe 1,5");
        aUsed.SetFont(aOther);
        // Measuring comes before drawing in the changed font, so the width too must not come from
        // the plain one.
        EXPECT_EQ(aUsed.GetTextWidth("Summe 1,5"), aFresh.GetTextWidth("Summe 1,5")) << rRow.pName;
        // The plain text has to go, or its pixels would mix with the second drawing and the
        // pictures could never match.
        aUsed.Erase();
        aUsed.DrawText(Point(2, 2), "Summe 1,5");
        std::vector<uint8_t> aWant, aGot;
        ASSERT_TRUE(aFresh.GetPNG(aWant));
        ASSERT_TRUE(aUsed.GetPNG(aGot));
        // Comparing whole files covers every pixel, including lines drawn outside the glyphs. The
        // plain bool keeps a failure from printing all the bytes.
        EXPECT_TRUE(aGot == aWant) << rRow.pName;
    }
}

TEST(VirtualDeviceTest, OutputSize) {
    VirtualDevice aDev;
    EXPECT_EQ(aDev.GetOutputSizePixel(), Size(0, 0));
    // Drawing without a picture does nothing.
    aDev.DrawRect(Rectangle(0, 0, 5, 5));
    aDev.DrawText(Point(0, 0), "x");
    // One bad side is enough for a refusal: here a negative width, and next a width of 16385, each
    // with a valid height of 5.
    EXPECT_FALSE(aDev.SetOutputSizePixel(Size(-1, 5)));
    EXPECT_FALSE(aDev.SetOutputSizePixel(Size(16385, 5)));
    EXPECT_TRUE(aDev.SetOutputSizePixel(Size(10, 10)));
    aDev.SetFillInBrush(Brush(aRed));
    aDev.SetPen(Pen(PEN_NULL));
    aDev.DrawRect(Rectangle(0, 0, 9, 9));
    // A refused size keeps the picture.
    EXPECT_FALSE(aDev.SetOutputSizePixel(Size(5, 20000)));
    EXPECT_EQ(aDev.GetOutputSizePixel(), Size(10, 10));
    EXPECT_EQ(aDev.GetPixel(Point(3, 3)), aRed);
    // Growing without erasing keeps the pixels; the new part is background.
    EXPECT_TRUE(aDev.SetOutputSizePixel(Size(20, 12), false));
    EXPECT_EQ(aDev.GetPixel(Point(9, 9)), aRed);
    // Column 15 lies beyond the old width of 10, so it was never drawn on and shows the
    // background.
    EXPECT_EQ(aDev.GetPixel(Point(15, 5)), aWhite);
    aDev.SetBackgroundColor(Color(COL_YELLOW));
    // Without the second argument the picture is erased, in the background colour set just before:
    // (3, 3) was red until now.
    EXPECT_TRUE(aDev.SetOutputSizePixel(Size(4, 4)));
    EXPECT_EQ(aDev.GetPixel(Point(3, 3)), Color(COL_YELLOW));
    // The output size in logical units.
    aDev.SetMapMode(MapMode(MAP_TWIP));
    // Four pixels of 15 twips each give 60.
    EXPECT_EQ(aDev.GetOutputSize(), Size(60, 60));
}
