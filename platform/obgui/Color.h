// Colours of the GUI library.
//
// Color: a 32-bit value 0xTTRRGGBB: red, green and blue, and in the top byte
// the transparency (0 opaque .. 255 fully transparent). The RGB parts alone
// (GetRGB, the 32-bit constructor) are what the attribute items store; a
// colour made from them is opaque.
//
// ColorName: the GUI library's colour numbers. 0..15 are the sixteen fixed
// colours of the standard palette; 16..31 name the colours of the window
// system's elements (window background, button face ...), here given fixed
// values of the classic 3D look so that every display and every test paints
// the same. Numbers outside the table give black.
//
// Everything is inline so that layers which keep colours without painting
// (the attribute items) need not link the GUI library.
#pragma once

#include <cstdint>

enum ColorName : uint16_t {
    COL_BLACK = 0,
    COL_BLUE = 1,
    COL_GREEN = 2,
    COL_CYAN = 3,
    COL_RED = 4,
    COL_MAGENTA = 5,
    COL_BROWN = 6,
    COL_GRAY = 7,
    COL_LIGHTGRAY = 8,
    COL_LIGHTBLUE = 9,
    COL_LIGHTGREEN = 10,
    COL_LIGHTCYAN = 11,
    COL_LIGHTRED = 12,
    COL_LIGHTMAGENTA = 13,
    COL_YELLOW = 14,
    COL_WHITE = 15,
    // Window-system colours.
    COL_SCROLLBAR = 16,
    COL_DESKTOP = 17,
    COL_ACTIVECAPTION = 18,
    COL_INACTIVECAPTION = 19,
    COL_MENU = 20,
    COL_WINDOW = 21,  // background of text windows and input fields
    COL_WINDOWFRAME = 22,
    COL_MENUTEXT = 23,
    COL_WINDOWTEXT = 24,
    COL_BUTTONFACE = 25,       // face of buttons, headers and corner boxes
    COL_BUTTONHIGHLIGHT = 26,  // lit edge of 3D elements
    COL_BUTTONSHADOW = 27,     // shaded edge of 3D elements
    COL_BUTTONTEXT = 28,
    COL_HIGHLIGHT = 29,  // background of selected text
    COL_HIGHLIGHTTEXT = 30,
    COL_GRAYTEXT = 31,
};
constexpr uint16_t COL_NAME_COUNT = 32;

namespace obgui_detail {
constexpr uint32_t aColorNameRGB[COL_NAME_COUNT] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00,
    0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF, 0xC0C0C0, 0x008080, 0x000080, 0x808080, 0xC0C0C0, 0xFFFFFF,
    0x000000, 0x000000, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x808080, 0x000000, 0x000080, 0xFFFFFF, 0x808080,
};
}  // namespace obgui_detail

class Color {
public:
    constexpr Color() : nColor_(0) {}
    // RGB 0x00RRGGBB; the top byte is ignored and the colour is opaque.
    constexpr explicit Color(uint32_t nRGB) : nColor_(nRGB & 0x00FFFFFF) {}
    constexpr Color(uint8_t nRed, uint8_t nGreen, uint8_t nBlue)
        : nColor_((uint32_t(nRed) << 16) | (uint32_t(nGreen) << 8) | nBlue) {}
    constexpr Color(uint8_t nTransparency, uint8_t nRed, uint8_t nGreen, uint8_t nBlue)
        : nColor_((uint32_t(nTransparency) << 24) | (uint32_t(nRed) << 16) | (uint32_t(nGreen) << 8) | nBlue) {}
    constexpr explicit Color(ColorName eName)
        : nColor_(eName < COL_NAME_COUNT ? obgui_detail::aColorNameRGB[eName] : 0) {}

    constexpr uint8_t GetRed() const { return uint8_t(nColor_ >> 16); }
    constexpr uint8_t GetGreen() const { return uint8_t(nColor_ >> 8); }
    constexpr uint8_t GetBlue() const { return uint8_t(nColor_); }
    constexpr uint8_t GetTransparency() const { return uint8_t(nColor_ >> 24); }
    constexpr bool IsTransparent() const { return GetTransparency() != 0; }
    constexpr uint32_t GetRGB() const { return nColor_ & 0x00FFFFFF; }
    // The whole value 0xTTRRGGBB.
    constexpr uint32_t GetColor() const { return nColor_; }

    constexpr void SetRed(uint8_t n) { nColor_ = (nColor_ & 0xFF00FFFF) | (uint32_t(n) << 16); }
    constexpr void SetGreen(uint8_t n) { nColor_ = (nColor_ & 0xFFFF00FF) | (uint32_t(n) << 8); }
    constexpr void SetBlue(uint8_t n) { nColor_ = (nColor_ & 0xFFFFFF00) | n; }
    constexpr void SetTransparency(uint8_t n) { nColor_ = (nColor_ & 0x00FFFFFF) | (uint32_t(n) << 24); }
    // Keeps the transparency.
    constexpr void SetRGB(uint32_t nRGB) { nColor_ = (nColor_ & 0xFF000000) | (nRGB & 0x00FFFFFF); }
    constexpr void SetColor(uint32_t nColor) { nColor_ = nColor; }

    // The colour number whose colour has the same RGB (the lowest such
    // number); false when none has.
    constexpr bool GetColorName(ColorName& rName) const {
        for (uint16_t n = 0; n < COL_NAME_COUNT; ++n) {
            if (obgui_detail::aColorNameRGB[n] == GetRGB()) {
                rName = ColorName(n);
                return true;
            }
        }
        return false;
    }

    // Equal RGB and transparency.
    constexpr bool operator==(const Color& r) const { return nColor_ == r.nColor_; }
    constexpr bool operator!=(const Color& r) const { return nColor_ != r.nColor_; }

private:
    uint32_t nColor_;
};
