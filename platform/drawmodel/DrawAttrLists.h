// The named gradients, hatches, bitmaps and dashes that the drawing
// attributes offer for choice (the entries of the attribute lists of a
// drawing model), in the order they are shown. Names are code page 1252.
#pragma once

#include <cstdint>
#include <vector>

#include "drawmodel/DrawObject.h"

template <typename T>
struct DrawListEntry {
    const char* pName;
    T aValue;
};

const std::vector<DrawListEntry<DrawGradient>>& DrawGradientList();
const std::vector<DrawListEntry<DrawHatch>>& DrawHatchList();
const std::vector<DrawListEntry<DrawBitmap>>& DrawBitmapList();
const std::vector<DrawListEntry<DrawDash>>& DrawDashList();

// The position of the value in its list; 0xFFFF when it is none of them.
uint16_t DrawFindGradient(const DrawGradient& r);
uint16_t DrawFindHatch(const DrawHatch& r);
uint16_t DrawFindBitmap(const DrawBitmap& r);
uint16_t DrawFindDash(const DrawDash& r);

// The dash as lengths alternately drawn and left out, for a line of the
// width (drawing units); empty for a dash without dots and dashes.
std::vector<int32_t> DrawDashLengths(const DrawDash& r, int32_t nLineWidth);
