// Colours and the colour item.
//
// The colour value itself is the GUI library's Color.
// ColorItem stream form (version 1): u32 RGB. Value text: "#RRGGBB" in hex.
#pragma once

#include <cstdint>

#include "obgui/Color.h"
#include "plxcore/PlxPoolItem.h"

class ColorItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit ColorItem(uint16_t nWhich = 0, const Color& rColor = Color()) : PlxPoolItem(nWhich), aColor_(rColor) {}
    const Color& GetValue() const { return aColor_; }
    void SetValue(const Color& rColor) { aColor_ = rColor; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    Color aColor_;
};
