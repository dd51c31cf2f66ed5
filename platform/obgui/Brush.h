// The fill brush of an output device. The pattern styles draw their lines in
// the colour over the fill colour; a transparent brush leaves the ground
// between the pattern lines untouched. Style BRUSH_NULL fills nothing.
#pragma once

#include <cstdint>

#include "obgui/Color.h"

// Brush styles: 0 no fill, 1 solid, higher values patterns.
enum BrushStyle : uint16_t {
    BRUSH_NULL = 0,
    BRUSH_SOLID = 1,
    BRUSH_HORZ = 2,
    BRUSH_VERT = 3,
    BRUSH_CROSS = 4,
    BRUSH_DIAGCROSS = 5,
    BRUSH_UPDIAG = 6,
    BRUSH_DOWNDIAG = 7,
    BRUSH_25 = 8,
    BRUSH_50 = 9,
    BRUSH_75 = 10,
};

class Brush {
public:
    // A solid white brush.
    Brush() = default;
    explicit Brush(BrushStyle eStyle) : eStyle_(eStyle) {}
    explicit Brush(const Color& rColor, BrushStyle eStyle = BRUSH_SOLID) : aColor_(rColor), eStyle_(eStyle) {}
    Brush(const Color& rColor, const Color& rFillColor, BrushStyle eStyle)
        : aColor_(rColor), aFillColor_(rFillColor), eStyle_(eStyle) {}

    const Color& GetColor() const { return aColor_; }
    void SetColor(const Color& r) { aColor_ = r; }
    const Color& GetFillColor() const { return aFillColor_; }
    void SetFillColor(const Color& r) { aFillColor_ = r; }
    BrushStyle GetStyle() const { return eStyle_; }
    void SetStyle(BrushStyle e) { eStyle_ = e; }
    bool IsTransparent() const { return bTransparent_; }
    void SetTransparent(bool b) { bTransparent_ = b; }

    friend bool operator==(const Brush&, const Brush&) = default;

private:
    Color aColor_ = Color(COL_WHITE);
    Color aFillColor_ = Color(COL_WHITE);
    BrushStyle eStyle_ = BRUSH_SOLID;
    bool bTransparent_ = false;
};
