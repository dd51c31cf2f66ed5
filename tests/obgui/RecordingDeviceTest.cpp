// The display list of the recording device, and the clip rectangle of every
// device (which the list shows and a raster device obeys).
#include <gtest/gtest.h>

#include "obgui/Application.h"
#include "obgui/RecordingDevice.h"

TEST(RecordingDevice, ListsEveryCallWithItsState) {
    ASSERT_TRUE(Application::Init());
    RecordingDevice aDev;
    aDev.SetPen(Pen(Color(COL_RED), 0, PEN_DOT));
    aDev.DrawLine(Point(1, 2), Point(3, 4));
    aDev.SetPen(Pen(PEN_NULL));
    aDev.SetFillInBrush(Brush(Color(COL_YELLOW)));
    aDev.DrawRect(Rectangle(0, 0, 9, 9));
    aDev.SetClipRect(Rectangle(2, 2, 5, 5));
    aDev.SetFont(Font(String("Arial"), Size(0, 13)));
    aDev.DrawText(Point(5, 6), String("ab"));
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
    aDev.SetClipRect(Rectangle(2, 2, 4, 4));
    aDev.SetPen(Pen(PEN_NULL));
    aDev.SetFillInBrush(Brush(Color(COL_BLUE)));
    aDev.DrawRect(Rectangle(0, 0, 9, 9));
    aDev.ResetClipRect();
    EXPECT_EQ(aDev.GetPixel(Point(1, 1)), Color(COL_WHITE));
    EXPECT_EQ(aDev.GetPixel(Point(2, 2)), Color(COL_BLUE));
    EXPECT_EQ(aDev.GetPixel(Point(4, 4)), Color(COL_BLUE));
    EXPECT_EQ(aDev.GetPixel(Point(5, 5)), Color(COL_WHITE));
}
