// A shadow behind a frame: colour, width (twips) and location.
// Stream form (version 1): u32 colour RGB, u16 width, u16 location.
// Value text: the width in decimal.
#pragma once

#include <cstdint>

#include "obitems/ColorItem.h"
#include "plxcore/PlxPoolItem.h"

enum ShadowLocation : uint16_t {
    SHADOW_NONE = 0,
    SHADOW_TOPLEFT = 1,
    SHADOW_TOPRIGHT = 2,
    SHADOW_BOTTOMLEFT = 3,
    SHADOW_BOTTOMRIGHT = 4,
};

class ShadowItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    // Built as ShadowItem (which, colour or null (black), width, location).
    explicit ShadowItem(uint16_t nWhich = 0, const Color* pColor = nullptr, uint16_t nWidth = 100,
                        uint16_t nLocation = SHADOW_NONE)
        : PlxPoolItem(nWhich), aColor_(pColor ? *pColor : Color()), nWidth_(nWidth), nLocation_(nLocation) {}

    const Color& GetColor() const { return aColor_; }
    void SetColor(const Color& r) { aColor_ = r; }
    uint16_t GetWidth() const { return nWidth_; }
    void SetWidth(uint16_t n) { nWidth_ = n; }
    uint16_t GetLocation() const { return nLocation_; }
    void SetLocation(uint16_t n) { nLocation_ = n; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    Color aColor_;
    uint16_t nWidth_;
    uint16_t nLocation_;
};
