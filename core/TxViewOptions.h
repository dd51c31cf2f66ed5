// The view options of a document window: ten flag bytes (0 by default),
// the display modes of three kinds of drawing objects, the grid colour and
// its name. Every view state owns one; the views read it when they lay out
// and paint, the options dialog edits a copy.
//
// Flags the views read: 0 formulas instead of values, 1 zero values, 2 value
// highlighting, 3 note marks, 4 scroll bars, 5 keep the view, 6 tab bar,
// 7 outline windows, 8 headers, 9 grid lines (in the grid colour).
// Object kinds: 0 embedded objects and pictures, 1 charts, 2 drawings and
// form controls; each shown (mode 0), hidden (1) or as a placeholder frame
// (2).
#pragma once

#include <array>
#include <cstdint>

#include "obgui/Color.h"
#include "rtools/String.h"

enum TxObjectKind : uint16_t { TX_OBJECTS_EMBEDDED = 0, TX_OBJECTS_CHARTS = 1, TX_OBJECTS_DRAWINGS = 2 };
enum TxObjectMode : uint16_t { TX_OBJECTS_SHOW = 0, TX_OBJECTS_HIDE = 1, TX_OBJECTS_PLACEHOLDER = 2 };

class TxViewOptions {
public:
    static constexpr uint16_t FLAG_COUNT = 10;
    static constexpr uint16_t KIND_COUNT = 3;

    TxViewOptions() = default;
    bool GetFlag(uint16_t nIndex) const { return nIndex < FLAG_COUNT && aFlags_[nIndex] != 0; }
    void SetFlag(uint16_t nIndex, bool bValue) {
        if (nIndex < FLAG_COUNT) aFlags_[nIndex] = bValue ? 1 : 0;
    }
    // The display mode of an object kind (0..2; 0 for another kind).
    uint16_t GetObjectMode(uint16_t nKind) const { return nKind < KIND_COUNT ? aModes_[nKind] : 0; }
    void SetObjectMode(uint16_t nKind, uint16_t nMode) {
        if (nKind < KIND_COUNT && nMode <= TX_OBJECTS_PLACEHOLDER) aModes_[nKind] = nMode;
    }
    const Color& GetGridColor() const { return aGridColor_; }
    // Empty for the default colour (the colour table's name is shown).
    const String& GetGridColorName() const { return aGridColorName_; }
    void SetGridColor(const Color& rColor, const String& rName) {
        aGridColor_ = rColor;
        aGridColorName_ = rName;
    }

    friend bool operator==(const TxViewOptions& a, const TxViewOptions& b) {
        return a.aFlags_ == b.aFlags_ && a.aModes_ == b.aModes_ && a.aGridColor_ == b.aGridColor_ &&
               a.aGridColorName_ == b.aGridColorName_;
    }

private:
    std::array<uint8_t, FLAG_COUNT> aFlags_{};
    std::array<uint16_t, KIND_COUNT> aModes_{};
    Color aGridColor_ = Color(COL_LIGHTGRAY);
    String aGridColorName_;
};
