// The pen of an output device: the colour, width and style of lines and of
// rectangle frames. Width in the device's logical units; width 0 draws the
// thinnest line (one pixel). Style PEN_NULL draws nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "obgui/Color.h"

// PEN_DASHES: the pen's own dashes (SetDashes).
enum PenStyle : uint16_t { PEN_NULL = 0, PEN_SOLID = 1, PEN_DOT = 2, PEN_DASH = 3, PEN_DASHES = 4 };

class Pen {
public:
    // A solid black line of width 0.
    Pen() = default;
    explicit Pen(PenStyle eStyle) : eStyle_(eStyle) {}
    explicit Pen(const Color& rColor, int32_t nWidth = 0, PenStyle eStyle = PEN_SOLID)
        : aColor_(rColor), nWidth_(nWidth < 0 ? 0 : nWidth), eStyle_(eStyle) {}

    const Color& GetColor() const { return aColor_; }
    void SetColor(const Color& r) { aColor_ = r; }
    int32_t GetWidth() const { return nWidth_; }
    void SetWidth(int32_t n) { nWidth_ = n < 0 ? 0 : n; }
    PenStyle GetStyle() const { return eStyle_; }
    void SetStyle(PenStyle e) { eStyle_ = e; }
    // Lengths in logical units, alternately drawn and left out (an even
    // count; every length at least 1); sets style PEN_DASHES.
    void SetDashes(std::vector<int32_t> aDashes) {
        aDashes_ = std::move(aDashes);
        eStyle_ = PEN_DASHES;
    }
    const std::vector<int32_t>& GetDashes() const { return aDashes_; }

    friend bool operator==(const Pen&, const Pen&) = default;

private:
    Color aColor_;
    int32_t nWidth_ = 0;
    PenStyle eStyle_ = PEN_SOLID;
    std::vector<int32_t> aDashes_;
};
