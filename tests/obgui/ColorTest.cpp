/*
 * Checks how a colour is made from a colour number, a packed RGB value or single parts, and how it
 * is turned back into a number.
 */
#include <gtest/gtest.h>

#include "obgui/Color.h"

TEST(ColorTest, ColourNumbers) {
    // Numbers without a colour of their own, here 32 and 0xFFFF, must give opaque black.
    const struct {
        ColorName eName;
        uint32_t nRGB;
    } aRows[] = {
        {COL_BLACK, 0x000000},
        {COL_BLUE, 0x000080},
        {COL_GREEN, 0x008000},
        {COL_CYAN, 0x008080},
        {COL_RED, 0x800000},
        {COL_MAGENTA, 0x800080},
        {COL_BROWN, 0x808000},
        {COL_GRAY, 0x808080},
        {COL_LIGHTGRAY, 0xC0C0C0},
        {COL_LIGHTBLUE, 0x0000FF},
        {COL_LIGHTGREEN, 0x00FF00},
        {COL_LIGHTCYAN, 0x00FFFF},
        {COL_LIGHTRED, 0xFF0000},
        {COL_LIGHTMAGENTA, 0xFF00FF},
        {COL_YELLOW, 0xFFFF00},
        {COL_WHITE, 0xFFFFFF},
        {COL_WINDOW, 0xFFFFFF},
        {COL_BUTTONFACE, 0xC0C0C0},
        {COL_BUTTONHIGHLIGHT, 0xFFFFFF},
        {ColorName(32), 0x000000},
        {ColorName(0xFFFF), 0x000000},
    };
    for (const auto& r : aRows) {
        const Color a(r.eName);
        EXPECT_EQ(a.GetRGB(), r.nRGB) << "colour number " << r.eName;
        EXPECT_FALSE(a.IsTransparent()) << "colour number " << r.eName;
    }
    // Pins the numbers themselves, so an enumerator inserted earlier in the list shows up here.
    EXPECT_EQ(COL_WHITE, 15);
    EXPECT_EQ(COL_WINDOW, 21);
    EXPECT_EQ(COL_BUTTONFACE, 25);
}

TEST(ColorTest, ColourNumberOfAColour) {
    // The loop ends at 15 because later numbers repeat values: 0xFFFFFF is both COL_WHITE and
    // COL_WINDOW, and the lookup must answer 15, not 21.
    for (uint16_t n = 0; n <= COL_WHITE; ++n) {
        ColorName e = COL_GRAYTEXT;
        EXPECT_TRUE(Color(ColorName(n)).GetColorName(e)) << n;
        EXPECT_EQ(e, n);
    }
    ColorName e = COL_BLACK;
    EXPECT_FALSE(Color(0x123456).GetColorName(e));
}

TEST(ColorTest, PartsAndTransparency) {
    Color a(0x12, 0x34, 0x56);
    EXPECT_EQ(a.GetRGB(), 0x123456u);
    EXPECT_EQ(a.GetRed(), 0x12);
    EXPECT_EQ(a.GetGreen(), 0x34);
    EXPECT_EQ(a.GetBlue(), 0x56);
    // The RGB constructor ignores a top byte: stored colours are opaque.
    EXPECT_EQ(Color(0xFF123456).GetColor(), 0x00123456u);
    a.SetTransparency(0x80);
    EXPECT_TRUE(a.IsTransparent());
    EXPECT_EQ(a.GetColor(), 0x80123456u);
    // Equality includes the transparency byte, not just the RGB part.
    EXPECT_NE(a, Color(0x123456));
    // Only the low 24 bits are replaced; the 0x80 on top stays.
    a.SetRGB(0xABCDEF);
    EXPECT_EQ(a.GetColor(), 0x80ABCDEFu);
    a.SetRed(1);
    a.SetGreen(2);
    a.SetBlue(3);
    // Transparency comes first in this constructor.
    EXPECT_EQ(a, Color(0x80, 1, 2, 3));
}
