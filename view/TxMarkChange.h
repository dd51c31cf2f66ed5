// The cells whose mark state changes while the free end of a mark moves.
// The old and the new area share the anchor corner; the cells that lie in
// exactly one of them are covered by disjoint rectangles, so each such cell
// is repainted (or inverted) once: at most two while the end stays on one
// side of the anchor, up to four when it crosses the anchor's row and column.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class TxMarkChange {
public:
    // Corners in any order; kept normalised (first <= last).
    void SetOld(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    void SetNew(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    // Works out the changed rectangles and gives the first; false when the
    // areas are equal. GetSecond gives the second, GetRect any of them.
    bool GetChanged(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2);
    bool GetSecond(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const;
    size_t GetCount() const { return aRects_.size(); }
    bool GetRect(size_t n, uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const;
    // One rectangle: the strip when exactly one edge moved, else the bounding
    // box of both areas; false when they are equal.
    bool GetBounding(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const;

private:
    using Area = std::array<uint16_t, 4>;  // first column, first row, last column, last row
    static Area Normalised(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2);
    // The single strip when exactly one edge differs.
    bool GetStrip(Area& rOut) const;

    Area aOld_{};
    Area aNew_{};
    std::vector<Area> aRects_;
};
