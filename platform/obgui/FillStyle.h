// The fills of an output device beyond its brush: colour gradients and
// hatches over a polygon, and a repeated 8 x 8 bit pattern.
#pragma once

#include <cstdint>

#include "obgui/Color.h"

// Gradient styles: linear from one edge to the other, axial from the
// middle line to both edges, radial and elliptical from a centre, square
// and rectangular from a centre rectangle outwards.
enum GradientStyle : uint16_t {
    GRADIENT_LINEAR = 0,
    GRADIENT_AXIAL = 1,
    GRADIENT_RADIAL = 2,
    GRADIENT_ELLIPTICAL = 3,
    GRADIENT_SQUARE = 4,
    GRADIENT_RECT = 5,
};

// Linear: the start colour at the first edge, the end colour at the other;
// the others: the start colour outside, the end colour at the middle.
struct Gradient {
    GradientStyle eStyle = GRADIENT_LINEAR;
    Color aStart = Color(COL_BLACK);
    Color aEnd = Color(COL_WHITE);
    int32_t nAngle = 0;    // 1/10 degree, counter-clockwise
    uint16_t nBorder = 0;  // percent of the way kept in the start colour
    uint16_t nOfsX = 50;   // the centre, percent of the width and height
    uint16_t nOfsY = 50;
    friend bool operator==(const Gradient&, const Gradient&) = default;
};

enum HatchStyle : uint16_t { HATCH_SINGLE = 0, HATCH_DOUBLE = 1, HATCH_TRIPLE = 2 };

// Parallel lines at the angle, nDistance logical units apart; double adds
// the lines at right angles, triple also the diagonal between them.
struct Hatch {
    HatchStyle eStyle = HATCH_SINGLE;
    Color aColor = Color(COL_BLACK);
    int32_t nDistance = 10;
    int32_t nAngle = 0;  // 1/10 degree, counter-clockwise
    friend bool operator==(const Hatch&, const Hatch&) = default;
};
