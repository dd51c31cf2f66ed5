// The display list of the recording device, and the clip rectangle of every
// device (which the list shows and a raster device obeys).
#include <gtest/gtest.h>

#include "obgui/Application.h"
#include "obgui/RecordingDevice.h"

// Setting a pen, brush, font or clip adds no line of its own. The state is written with the
// drawing call it applies to, so seven state changes and five drawing calls give four lines, as
// the empty text gives none.
TEST(RecordingDevice, ListsEveryCallWithItsState) {
    ASSERT_TRUE(Application::Init());
    RecordingDevice aDev;
    aDev.SetPen(Pen(Color(COL_RED), 0, PEN_DOT));
    aDev.DrawLine(Point(1, 2), Point(3, 4));
    // A null pen is listed as "pen=none", and the rectangle is still recorded for its brush.
    aDev.SetPen(Pen(PEN_NULL));
    aDev.SetFillInBrush(Brush(Color(COL_YELLOW)));
    aDev.DrawRect(Rectangle(0, 0, 9, 9));
    aDev.SetClipRect(Rectangle(2, 2, 5, 5));
    aDev.SetFont(Font(String("Arial"), Size(0, 13)));
    aDev.DrawText(Point(5, 6), String("ab"));
    // Reset before Invert, so only the text line between the two calls carries "clip=".
    aDev.ResetClipRect();
    aDev.Invert(Rectangle(1, 1, 2, 2));
    aDev.DrawText(Point(0, 0), String());  // the empty text draws nothing
    const std::vector<std::string> aExpected{
        "Line 1,2 3,4 pen=800000/2",
        "Rect 0,0 9,9 pen=none brush=FFFF00",
        "Text 5,6 \"ab\" font=Arial/13 color=000000 clip=2,2,5,5",
        "Invert 1,1 2,2",
    };
    EXPECT_EQ(aDev.GetList(), aExpected);
}

TEST(RecordingDevice, ClipKeepsARasterDeviceInside) {
    ASSERT_TRUE(Application::Init());
    VirtualDevice aDev;
    ASSERT_TRUE(aDev.SetOutputSizePixel(Size(10, 10)));
    // Both corners belong to the rectangle: 2..4 may be painted and 5 may not. The fill covers
    // 0..9, so only the clip can keep the pixels around it white.
    aDev.SetClipRect(Rectangle(2, 2, 4, 4));
    aDev.SetPen(Pen(PEN_NULL));
    aDev.SetFillInBrush(Brush(Color(COL_BLUE)));
    aDev.DrawRect(Rectangle(0, 0, 9, 9));
    aDev.ResetClipRect();
    // The points sit on either side of the edge: 1,1 and 5,5 just outside, 2,2 and 4,4 the corners
    // just inside.
    EXPECT_EQ(aDev.GetPixel(Point(1, 1)), Color(COL_WHITE));
    EXPECT_EQ(aDev.GetPixel(Point(2, 2)), Color(COL_BLUE));
    EXPECT_EQ(aDev.GetPixel(Point(4, 4)), Color(COL_BLUE));
    EXPECT_EQ(aDev.GetPixel(Point(5, 5)), Color(COL_WHITE));
}

// The fills beyond the brush: what the list shows of them, and the pixels a
// raster device paints inside the polygon only.
TEST(RecordingDevice, GradientsHatchesPatternsAndDashes) {
    ASSERT_TRUE(Application::Init());
    const std::vector<Point> aSquare{Point(0, 0), Point(19, 0), Point(19, 19), Point(0, 19)};
    Gradient aGradient;
    aGradient.eStyle = GRADIENT_RADIAL;
    aGradient.aStart = Color(COL_BLUE);
    aGradient.aEnd = Color(COL_WHITE);
    aGradient.nAngle = 450;
    aGradient.nBorder = 10;
    Hatch aHatch;
    aHatch.eStyle = HATCH_DOUBLE;
    aHatch.aColor = Color(COL_RED);
    aHatch.nDistance = 5;
    const uint8_t aBits[8] = {0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F};
    Pen aPen(Color(COL_GREEN), 2);
    aPen.SetDashes({6, 2, 1, 2});

    // The recorder lists the parameters of a fill and not its pixels; those are checked on the
    // raster device below.
    RecordingDevice aRec;
    aRec.DrawGradient(aSquare, Rectangle(0, 0, 19, 19), aGradient);
    aRec.DrawHatch(aSquare, aHatch);
    aRec.DrawPattern(aSquare, aBits, Color(COL_BLACK), Color(COL_YELLOW));
    aRec.SetPen(aPen);
    aRec.DrawLine(Point(0, 0), Point(30, 0));
    EXPECT_EQ(aRec.GetList(), std::vector<std::string>({
                                  "Gradient 0,0 19,0 19,19 0,19 style=2 angle=450 from=000080 to=FFFFFF border=10 "
                                  "centre=50,50 bound=0,0,19,19",
                                  "Hatch 0,0 19,0 19,19 0,19 style=1 angle=0 color=800000 distance=5",
                                  "Pattern 0,0 19,0 19,19 0,19 bits=F0F0F0F00F0F0F0F fore=000000 back=FFFF00",
                                  "Line 0,0 30,0 pen=008000/4[6,2,1,2]",
                              }));

    VirtualDevice aDev;
    ASSERT_TRUE(aDev.SetOutputSizePixel(Size(40, 40)));
    // Leaves a margin of 10 pixels on every side of the polygon, so paint that runs over its edge
    // lands on white and is seen.
    const std::vector<Point> aInner{Point(10, 10), Point(29, 10), Point(29, 29), Point(10, 29)};
    aDev.DrawPattern(aInner, aBits, Color(COL_BLACK), Color(COL_YELLOW));
    // Repeated from the device's origin: x 10..11 lie in the left half of a
    // tile (bits set) in its upper rows 8..11.
    EXPECT_EQ(aDev.GetPixel(Point(10, 10)), Color(COL_BLACK));
    // The tile is 8 wide, so x 12 is column 4, in the right half, where the upper rows show the
    // back colour. At 12,12 the row is 4 as well, in the lower half, and the colours change
    // places.
    EXPECT_EQ(aDev.GetPixel(Point(12, 10)), Color(COL_YELLOW));
    EXPECT_EQ(aDev.GetPixel(Point(12, 12)), Color(COL_BLACK));
    EXPECT_EQ(aDev.GetPixel(Point(9, 10)), Color(COL_WHITE));
    // Back to white, so that the count below sees the hatch alone and not what is left of the
    // pattern.
    aDev.Erase();
    aDev.DrawHatch(aInner, aHatch);
    int nRed = 0, nOutside = 0;
    for (int32_t y = 0; y < 40; ++y)
        for (int32_t x = 0; x < 40; ++x) {
            const bool bIn = x >= 10 && x <= 29 && y >= 10 && y <= 29;
            // The conditional picks the counter to raise. Despite its name, nRed counts every
            // pixel inside that is not white.
            if (aDev.GetPixel(Point(x, y)) != Color(COL_WHITE)) (bIn ? nRed : nOutside)++;
        }
    // A loose lower bound out of 400 pixels inside, so the test does not depend on exactly where
    // the hatch lines fall. The count outside has no such slack.
    EXPECT_GT(nRed, 40);
    EXPECT_EQ(nOutside, 0);
    aDev.Erase();
    aDev.DrawGradient(aInner, Rectangle(10, 10, 29, 29), aGradient);
    // The end colour, white, belongs in the middle and the start colour at the corners. Red tells
    // them apart, being FF in white and 00 in this blue, and the wide limits allow for colour
    // steps in between.
    EXPECT_GT(aDev.GetPixel(Point(20, 20)).GetRed(), 0xE0);  // white in the middle
    EXPECT_LT(aDev.GetPixel(Point(10, 10)).GetRed(), 0x40);  // blue at the corners
    EXPECT_EQ(aDev.GetPixel(Point(9, 9)), Color(COL_WHITE));
}
