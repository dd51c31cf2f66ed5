// Windows on the off-screen platform: the damaged rectangle reaches Paint,
// at once when Update asks for it.
#include <vector>

#include <gtest/gtest.h>

#include "obgui/Application.h"
#include "obgui/Window.h"

namespace {

// Keeps every rectangle Paint receives, so a test can look at the newest after an Update. The
// drawing ignores the damage: it is a fixed square from 0,0 to 9,9.
class PaintWindow : public Window {
public:
    PaintWindow() : Window(nullptr) {}
    void Paint(const Rectangle& rRect) override {
        aDamaged.push_back(rRect);
        SetFillInBrush(Brush(Color(COL_LIGHTRED)));
        SetPen(Pen(Color(COL_LIGHTRED)));
        DrawRect(Rectangle(0, 0, 9, 9));
    }
    std::vector<Rectangle> aDamaged;
};

bool Same(const Rectangle& a, const Rectangle& b) {
    return a.Left() == b.Left() && a.Top() == b.Top() && a.Right() == b.Right() && a.Bottom() == b.Bottom();
}

}  // namespace

TEST(WindowTest, PaintGetsTheDamagedRectangle) {
    ASSERT_TRUE(Application::Init());
    PaintWindow aWin;
    aWin.SetPosSizePixel(Point(0, 0), Size(40, 30));
    aWin.Show();
    EXPECT_TRUE(aWin.IsVisible());
    EXPECT_EQ(aWin.GetOutputSizePixel().width, 40);
    Application::Reschedule();
    aWin.Update();
    ASSERT_FALSE(aWin.aDamaged.empty());
    // Right and bottom are inclusive, so a window of 40 by 30 is damaged up to 39,29. Only the
    // last entry is compared, as Show and Reschedule may have painted before.
    EXPECT_TRUE(Same(aWin.aDamaged.back(), Rectangle(0, 0, 39, 29)));
    // Without this the checks below could pass on the full paint recorded above.
    aWin.aDamaged.clear();
    aWin.InvalidateRect(Rectangle(5, 6, 14, 16));
    aWin.Update();
    ASSERT_FALSE(aWin.aDamaged.empty());
    EXPECT_TRUE(Same(aWin.aDamaged.back(), Rectangle(5, 6, 14, 16)));
    aWin.SetText(String("Tabelle1"));
    EXPECT_EQ(aWin.GetText(), String("Tabelle1"));
    aWin.SetPointer(POINTER_HSIZEBAR);
    EXPECT_EQ(aWin.GetPointer(), POINTER_HSIZEBAR);
}

TEST(WindowTest, WaitAndBeepAreCounted) {
    // The count runs on for the whole process, so the test compares against its value at the
    // start.
    const uint32_t nBeeps = Sound::GetBeepCount();
    Sound::Beep();
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 1);
    Application::Wait(true);
    Application::Wait(true);
    EXPECT_EQ(Application::GetWaitCount(), 2);
    // Waits nest: two calls with true need two with false to get back to 0.
    Application::Wait(false);
    Application::Wait(false);
    Application::Wait(false);  // one too many: stays at 0
    EXPECT_EQ(Application::GetWaitCount(), 0);
}
