// The fills of drawing objects as the output devices draw them: a
// gradient or hatch of the drawing model, turned by an angle (1/10 degree)
// and, for a hatch, with its distance in the device's units.
#pragma once

#include <algorithm>
#include <cstdint>

#include "drawmodel/DrawObject.h"
#include "obgui/FillStyle.h"

inline Gradient TxGradientOf(const DrawGradient& g, int32_t nTurn = 0) {
    Gradient a;
    a.eStyle = GradientStyle(std::min<uint16_t>(g.style, GRADIENT_RECT));
    a.aStart = Color(ColorName(g.startColor));
    a.aEnd = Color(ColorName(g.endColor));
    a.nAngle = ((g.angle + nTurn) % 3600 + 3600) % 3600;
    a.nBorder = g.border;
    a.nOfsX = g.centreX;
    a.nOfsY = g.centreY;
    return a;
}

inline Hatch TxHatchOf(const DrawHatch& h, int32_t nDistance, int32_t nTurn = 0) {
    Hatch a;
    a.eStyle = HatchStyle(std::min<uint16_t>(h.style, HATCH_TRIPLE));
    a.aColor = Color(ColorName(h.color));
    a.nDistance = std::max(2, nDistance);
    a.nAngle = ((h.angle + nTurn) % 3600 + 3600) % 3600;
    return a;
}
