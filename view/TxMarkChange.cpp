#include "view/TxMarkChange.h"

#include <algorithm>
#include <utility>

TxMarkChange::Area TxMarkChange::Normalised(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
    return {std::min(c1, c2), std::min(r1, r2), std::max(c1, c2), std::max(r1, r2)};
}

void TxMarkChange::SetOld(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) { aOld_ = Normalised(c1, r1, c2, r2); }

void TxMarkChange::SetNew(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) { aNew_ = Normalised(c1, r1, c2, r2); }

bool TxMarkChange::GetStrip(Area& rOut) const {
    int nDiffer = 0, nEdge = 0;
    for (int i = 0; i < 4; ++i)
        if (aOld_[i] != aNew_[i]) {
            ++nDiffer;
            nEdge = i;
        }
    if (nDiffer != 1) return false;
    // The cells between the moved edge's two positions, across the extent
    // both areas share.
    rOut = aOld_;
    const uint16_t a = aOld_[nEdge], b = aNew_[nEdge];
    if (nEdge < 2) {  // a first edge: the cells from the smaller first up to before the larger one
        rOut[nEdge] = std::min(a, b);
        rOut[nEdge + 2] = uint16_t(std::max(a, b) - 1);
    } else {  // a last edge: from after the smaller last to the larger one
        rOut[nEdge - 2] = uint16_t(std::min(a, b) + 1);
        rOut[nEdge] = std::max(a, b);
    }
    return true;
}

bool TxMarkChange::GetChanged(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) {
    aRects_.clear();
    if (aOld_ == aNew_) return false;
    // Bands of rows between the row edges of both areas; in each band the
    // columns that exactly one area covers. Bands with the same columns join.
    std::vector<uint32_t> aEdges = {aOld_[1], uint32_t(aOld_[3]) + 1, aNew_[1], uint32_t(aNew_[3]) + 1};
    std::sort(aEdges.begin(), aEdges.end());
    aEdges.erase(std::unique(aEdges.begin(), aEdges.end()), aEdges.end());
    std::vector<Area> aOpen;  // rectangles still growing downwards
    for (size_t b = 0; b + 1 < aEdges.size(); ++b) {
        const uint16_t nTop = uint16_t(aEdges[b]), nBottom = uint16_t(aEdges[b + 1] - 1);
        auto Covers = [&](const Area& a) { return a[1] <= nTop && nBottom <= a[3]; };
        // Column intervals [from, to] of the band.
        std::vector<std::pair<uint16_t, uint16_t>> aCols;
        const bool bOld = Covers(aOld_), bNew = Covers(aNew_);
        if (bOld != bNew) {
            const Area& a = bOld ? aOld_ : aNew_;
            aCols.push_back({a[0], a[2]});
        } else if (bOld) {
            // Both: the columns at either side that only one covers.
            if (aOld_[0] != aNew_[0])
                aCols.push_back({std::min(aOld_[0], aNew_[0]), uint16_t(std::max(aOld_[0], aNew_[0]) - 1)});
            if (aOld_[2] != aNew_[2])
                aCols.push_back({uint16_t(std::min(aOld_[2], aNew_[2]) + 1), std::max(aOld_[2], aNew_[2])});
            // Areas side by side without overlap: each whole.
            if (aOld_[2] < aNew_[0] || aNew_[2] < aOld_[0]) aCols = {{aOld_[0], aOld_[2]}, {aNew_[0], aNew_[2]}};
        }
        std::vector<Area> aNext;
        for (const auto& [nFrom, nTo] : aCols) {
            auto it = std::find_if(aOpen.begin(), aOpen.end(), [&, nFrom = nFrom, nTo = nTo](const Area& a) {
                return a[0] == nFrom && a[2] == nTo && uint32_t(a[3]) + 1 == nTop;
            });
            if (it != aOpen.end()) {
                Area a = *it;
                a[3] = nBottom;
                aOpen.erase(it);
                aNext.push_back(a);
            } else {
                aNext.push_back({nFrom, nTop, nTo, nBottom});
            }
        }
        for (const Area& a : aOpen) aRects_.push_back(a);
        aOpen = std::move(aNext);
    }
    for (const Area& a : aOpen) aRects_.push_back(a);
    if (aRects_.empty()) return false;
    c1 = aRects_[0][0];
    r1 = aRects_[0][1];
    c2 = aRects_[0][2];
    r2 = aRects_[0][3];
    return true;
}

bool TxMarkChange::GetSecond(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const {
    return GetRect(1, c1, r1, c2, r2);
}

bool TxMarkChange::GetRect(size_t n, uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const {
    if (n >= aRects_.size()) return false;
    c1 = aRects_[n][0];
    r1 = aRects_[n][1];
    c2 = aRects_[n][2];
    r2 = aRects_[n][3];
    return true;
}

bool TxMarkChange::GetBounding(uint16_t& c1, uint16_t& r1, uint16_t& c2, uint16_t& r2) const {
    if (aOld_ == aNew_) return false;
    Area a{};
    if (!GetStrip(a))
        a = {std::min(aOld_[0], aNew_[0]), std::min(aOld_[1], aNew_[1]), std::max(aOld_[2], aNew_[2]),
             std::max(aOld_[3], aNew_[3])};
    c1 = a[0];
    r1 = a[1];
    c2 = a[2];
    r2 = a[3];
    return true;
}
