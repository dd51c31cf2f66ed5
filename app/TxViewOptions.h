// The view options of a document window: ten flag bytes (0 by default),
// three 16-bit values, the grid colour and its name. Flags the views read:
// 2 syntax highlighting, 4 scroll bars, 5, 6 tab bar, 7 outline windows,
// 8 headers, 9 grid lines. The options dialog edits the record.
#pragma once

#include <array>
#include <cstdint>

#include "obgui/Color.h"
#include "rtools/String.h"

class TxViewOptions {
public:
    static constexpr uint16_t FLAG_COUNT = 10;

    TxViewOptions() = default;
    bool GetFlag(uint16_t nIndex) const { return nIndex < FLAG_COUNT && aFlags_[nIndex] != 0; }
    void SetFlag(uint16_t nIndex, bool bValue) {
        if (nIndex < FLAG_COUNT) aFlags_[nIndex] = bValue ? 1 : 0;
    }
    uint16_t GetValue(uint16_t nIndex) const { return nIndex < 3 ? aValues_[nIndex] : 0; }
    void SetValue(uint16_t nIndex, uint16_t n) {
        if (nIndex < 3) aValues_[nIndex] = n;
    }
    const Color& GetGridColor() const { return aGridColor_; }
    const String& GetGridColorName() const { return aGridColorName_; }
    void SetGridColor(const Color& rColor, const String& rName) {
        aGridColor_ = rColor;
        aGridColorName_ = rName;
    }

    friend bool operator==(const TxViewOptions& a, const TxViewOptions& b) {
        return a.aFlags_ == b.aFlags_ && a.aValues_ == b.aValues_ && a.aGridColor_ == b.aGridColor_ &&
               a.aGridColorName_ == b.aGridColorName_;
    }

private:
    std::array<uint8_t, FLAG_COUNT> aFlags_{};
    std::array<uint16_t, 3> aValues_{};
    Color aGridColor_ = Color(COL_LIGHTGRAY);
    String aGridColorName_;
};
