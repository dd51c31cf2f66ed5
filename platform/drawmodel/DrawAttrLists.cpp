/*
 * Holds the fixed choices of gradients, hatches, bitmaps and dashes, and finds the position of a
 * given value among them. Each list is built on the first call and then shared by reference, so a
 * position stays valid while the program runs. The lookups compare values and not names, through
 * one common template. DrawDashLengths stands apart from the lists and turns any dash into drawn
 * and blank lengths.
 */
#include "drawmodel/DrawAttrLists.h"

#include <algorithm>

namespace {

// Compares with the == of T, so a value that differs in one compared field is not found; of equal
// entries the first wins.
template <typename T>
uint16_t Find(const std::vector<DrawListEntry<T>>& rList, const T& r) {
    for (size_t i = 0; i < rList.size(); ++i)
        if (rList[i].aValue == r) return uint16_t(i);
    return 0xFFFF;
}

// Copies as many rows as it is given, so a list must not be longer than the bits array; the
// patterns below each give eight.
DrawBitmap Bits(std::initializer_list<uint8_t> aRows, uint16_t nFore, uint16_t nBack) {
    DrawBitmap b;
    std::copy(aRows.begin(), aRows.end(), b.bits);
    b.foreColor = nFore;
    b.backColor = nBack;
    return b;
}

}  // namespace

// Colours: 0 black, 1 blue, 2 green, 4 red, 6 brown, 8 light grey, 9 light
// blue, 14 yellow, 15 white.
const std::vector<DrawListEntry<DrawGradient>>& DrawGradientList() {
    // A hex escape takes in every hex digit after it, so a name with a letter from a to f right
    // behind one must be split into two literals.
    static const std::vector<DrawListEntry<DrawGradient>> a = {
        {"Linear blau/wei\xdf", {0, 1, 15, 0, 0, 50, 50}},
        {"Linear gelb/braun", {0, 14, 6, 0, 0, 50, 50}},
        {"Axial hellgrau/wei\xdf", {1, 8, 15, 0, 0, 50, 50}},
        {"Axial rot/gelb", {1, 4, 14, 900, 0, 50, 50}},
        {"Radial gr\xfcn/schwarz", {2, 0, 2, 0, 0, 50, 50}},
        {"Ellipsoid hellblau/wei\xdf", {3, 15, 9, 0, 0, 50, 50}},
        {"Quadratisch gelb/wei\xdf", {4, 15, 14, 0, 0, 50, 50}},
        {"Rechteckig rot/wei\xdf", {5, 15, 4, 0, 10, 50, 50}},
    };
    return a;
}

const std::vector<DrawListEntry<DrawHatch>>& DrawHatchList() {
    // Angles are in tenths of a degree, and a negative one is stored as its positive equivalent:
    // -45 degrees is 3150.
    static const std::vector<DrawListEntry<DrawHatch>> a = {
        {"Schwarz 0 Grad", {0, 0, 100, 0}},
        {"Schwarz 45 Grad", {0, 0, 100, 450}},
        {"Schwarz -45 Grad", {0, 0, 100, 3150}},
        {"Schwarz 90 Grad", {0, 0, 100, 900}},
        {"Rot gekreuzt 45 Grad", {1, 4, 100, 450}},
        {"Blau gekreuzt 0 Grad", {1, 1, 100, 0}},
        {"Gr\xfcn dreifach 0 Grad", {2, 2, 150, 0}},
    };
    return a;
}

const std::vector<DrawListEntry<DrawBitmap>>& DrawBitmapList() {
    static const std::vector<DrawListEntry<DrawBitmap>> a = {
        {"Diagonal", Bits({0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11}, 0, 15)},
        {"Karo", Bits({0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}, 0, 15)},
        {"Gitter", Bits({0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, 1, 15)},
        {"Ziegel", Bits({0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}, 8, 4)},
        {"Punkte", Bits({0x00, 0x22, 0x00, 0x00, 0x00, 0x88, 0x00, 0x00}, 0, 14)},
        {"Wellen", Bits({0x00, 0x00, 0x18, 0x24, 0xC3, 0x00, 0x00, 0x00}, 1, 9)},
    };
    return a;
}

const std::vector<DrawListEntry<DrawDash>>& DrawDashList() {
    static const std::vector<DrawListEntry<DrawDash>> a = {
        {"Gestrichelt", DrawDash{}},
        {"Fein gestrichelt", {0, 0, 1, 100, 100}},
        {"Fein gepunktet", {1, 0, 0, 0, 100}},
        {"Ultrafein gepunktet", {1, 0, 0, 0, 50}},
        {"Strich Punkt", {1, 0, 1, 300, 100}},
        {"Strich Punkt Punkt", {2, 0, 1, 300, 100}},
    };
    return a;
}

uint16_t DrawFindGradient(const DrawGradient& r) { return Find(DrawGradientList(), r); }
uint16_t DrawFindHatch(const DrawHatch& r) { return Find(DrawHatchList(), r); }
uint16_t DrawFindBitmap(const DrawBitmap& r) { return Find(DrawBitmapList(), r); }
uint16_t DrawFindDash(const DrawDash& r) { return Find(DrawDashList(), r); }

// Dots come before dashes, each followed by its gap, so the count is always even. Lengths of 0
// fall back to the line width, at least 1: one dot of length 0 and one dash of 300 at distance
// 100, for width 0, give 1, 100, 300, 100.
std::vector<int32_t> DrawDashLengths(const DrawDash& r, int32_t nLineWidth) {
    const int32_t nWidth = std::max(1, nLineWidth);
    const int32_t nDistance = r.distance > 0 ? r.distance : nWidth;
    std::vector<int32_t> a;
    for (uint16_t i = 0; i < r.dots; ++i) a.insert(a.end(), {r.dotLength > 0 ? r.dotLength : nWidth, nDistance});
    for (uint16_t i = 0; i < r.dashes; ++i) a.insert(a.end(), {r.dashLength > 0 ? r.dashLength : nWidth, nDistance});
    return a;
}
