// A background brush: colour, fill colour, style and a transparent flag.
// Stream form (version 1): u32 colour RGB, u32 fill colour RGB, u16 style,
// u8 transparent. Value text: the colour as "#RRGGBB".
#pragma once

#include <cstdint>

#include "obgui/Brush.h"
#include "obitems/ColorItem.h"
#include "plxcore/PlxPoolItem.h"

class BrushItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    // No fill: style BRUSH_NULL, white, transparent.
    explicit BrushItem(uint16_t nWhich = 0);
    // A solid brush of the colour, not transparent.
    BrushItem(uint16_t nWhich, const Color& rColor);
    BrushItem(uint16_t nWhich, const Color& rColor, const Color& rFillColor, uint16_t nStyle, bool bTransparent);

    const Color& GetColor() const { return aColor_; }
    const Color& GetFillColor() const { return aFillColor_; }
    uint16_t GetStyle() const { return nStyle_; }
    bool IsTransparent() const { return bTransparent_; }
    void SetColor(const Color& r) { aColor_ = r; }
    void SetFillColor(const Color& r) { aFillColor_ = r; }
    void SetStyle(uint16_t n) { nStyle_ = n; }
    void SetTransparent(bool b) { bTransparent_ = b; }

    bool operator==(const PlxPoolItem& rItem) const override;
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    Color aColor_;
    Color aFillColor_;
    uint16_t nStyle_;
    bool bTransparent_;
};
