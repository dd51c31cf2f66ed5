#include "core/TxAreaUpdate.h"

#include <algorithm>

#include "core/TxAddress.h"

namespace {

uint16_t Clamped(int32_t v, int32_t maxValue) { return static_cast<uint16_t>(std::clamp<int32_t>(v, 0, maxValue)); }

// Shifts the corners a..b of one direction by d where they lie at or after
// first (insert/delete mode). A deletion (d < 0) takes away first + d ..
// first - 1: a start among the deleted cells moves to the first cell after
// them, an end to the last cell before them; false when every cell of a..b
// was deleted (the corners are left as they were then).
bool ShiftPair(uint16_t& a, uint16_t& b, uint16_t first, int32_t d, int32_t maxValue) {
    if (d < 0 && a <= b) {
        const int32_t gone = std::max<int32_t>(int32_t(first) + d, 0);
        const int32_t na = a >= first ? a + d : a >= gone ? gone : a;
        const int32_t nb = b >= first ? b + d : b >= gone ? gone - 1 : b;
        if (nb < na) return false;
        a = Clamped(na, maxValue);
        b = Clamped(nb, maxValue);
        return true;
    }
    if (a >= first) a = Clamped(a + d, maxValue);
    if (b >= first) b = Clamped(b + d, maxValue);
    return true;
}

}  // namespace

bool UpdateAreaReference(const TxDocumentNames* doc, uint16_t mode, uint16_t cCol1, uint16_t cRow1, uint16_t cTab1,
                         uint16_t cCol2, uint16_t cRow2, uint16_t cTab2, int16_t dx, int16_t dy, int16_t dz,
                         uint16_t& col1, uint16_t& row1, uint16_t& tab1, uint16_t& col2, uint16_t& row2, uint16_t& tab2,
                         bool* gone) {
    if (gone) *gone = false;
    const int32_t tabCount = doc ? doc->GetTableCount() : TX_MAXTAB + 1;

    if (mode == TX_UPDATE_INSDEL) {
        // One place past the last table is allowed: a table inserted at the
        // end shifts the areas of the tables before it into that place.
        const int32_t maxTab = std::min<int32_t>(doc ? tabCount : TX_MAXTAB, TX_MAXTAB);
        const bool tabsInside = tab1 >= cTab1 && tab2 <= cTab2;
        bool kept = true;
        if (row1 >= cRow1 && row2 <= cRow2 && tabsInside) kept = ShiftPair(col1, col2, cCol1, dx, TX_MAXCOL);
        if (kept && col1 >= cCol1 && col2 <= cCol2 && tabsInside) kept = ShiftPair(row1, row2, cRow1, dy, TX_MAXROW);
        if (kept && col1 >= cCol1 && col2 <= cCol2 && row1 >= cRow1 && row2 <= cRow2)
            kept = ShiftPair(tab1, tab2, cTab1, dz, maxTab);
        if (gone) *gone = !kept;
        return true;
    }

    if (mode == TX_UPDATE_MOVE) {
        // The source of the move is the destination shifted back.
        const bool inside = col1 >= cCol1 - dx && col2 <= cCol2 - dx && row1 >= cRow1 - dy && row2 <= cRow2 - dy &&
                            tab1 >= cTab1 - dz && tab2 <= cTab2 - dz;
        if (!inside) return false;
        const int32_t maxTab = tabCount > 0 ? std::min<int32_t>(tabCount - 1, TX_MAXTAB) : TX_MAXTAB;
        col1 = Clamped(col1 + dx, TX_MAXCOL);
        col2 = Clamped(col2 + dx, TX_MAXCOL);
        row1 = Clamped(row1 + dy, TX_MAXROW);
        row2 = Clamped(row2 + dy, TX_MAXROW);
        tab1 = Clamped(tab1 + dz, maxTab);
        tab2 = Clamped(tab2 + dz, maxTab);
        return true;
    }

    return false;
}
