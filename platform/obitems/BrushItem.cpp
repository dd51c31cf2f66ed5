/*
 * Implements a pool item made of two colours, a style and a transparent flag. Create works as a
 * factory on an existing item: it reads the fields in the order Store writes them and passes on
 * that item's which-id. Equality compares all four values and the hash is built from the same
 * four, so equal brushes hash alike.
 */
#include "obitems/BrushItem.h"

#include <functional>

#include "obitems/ColorItem.h"
#include "rtools/ObStream.h"

namespace {
// Returned by GetVersion and used as the upper limit in Create, so the written and the accepted
// version stay in step.
constexpr uint16_t BRUSH_VERSION = 1;
}

PLX_IMPL_TYPEINFO(BrushItem, PlxPoolItem)

BrushItem::BrushItem(uint16_t nWhich)
    : PlxPoolItem(nWhich), aColor_(COL_WHITE), aFillColor_(COL_WHITE), nStyle_(BRUSH_NULL), bTransparent_(true) {}

BrushItem::BrushItem(uint16_t nWhich, const Color& rColor)
    : PlxPoolItem(nWhich), aColor_(rColor), aFillColor_(COL_WHITE), nStyle_(BRUSH_SOLID), bTransparent_(false) {}

BrushItem::BrushItem(uint16_t nWhich, const Color& rColor, const Color& rFillColor, uint16_t nStyle, bool bTransparent)
    : PlxPoolItem(nWhich), aColor_(rColor), aFillColor_(rFillColor), nStyle_(nStyle), bTransparent_(bTransparent) {}

bool BrushItem::operator==(const PlxPoolItem& rItem) const {
    // The type test has to come first, because the cast below is valid only between items of the
    // same type.
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const BrushItem& r = static_cast<const BrushItem&>(rItem);
    return aColor_ == r.aColor_ && aFillColor_ == r.aFillColor_ && nStyle_ == r.nStyle_ &&
           bTransparent_ == r.bTransparent_;
}

// A temporary ColorItem formats the colour, so brushes that differ just in fill colour, style or
// transparency give the same text.
String BrushItem::GetValueText() const { return ColorItem(Which(), aColor_).GetValueText(); }

uint16_t BrushItem::GetVersion() const { return BRUSH_VERSION; }

PlxPoolItem* BrushItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (nVersion > BRUSH_VERSION) {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    uint32_t nColor = 0, nFill = 0;
    uint16_t nStyle = 0;
    uint8_t nTransparent = 0;
    rStream >> nColor >> nFill >> nStyle >> nTransparent;
    // Any nonzero byte counts as transparent, although Store writes just 0 or 1.
    return new BrushItem(Which(), Color(nColor), Color(nFill), nStyle, nTransparent != 0);
}

ObStream& BrushItem::Store(ObStream& rStream) const {
    return rStream << aColor_.GetRGB() << aFillColor_.GetRGB() << nStyle_ << uint8_t(bTransparent_ ? 1 : 0);
}

PlxPoolItem* BrushItem::Clone(PlxItemPool*) const { return new BrushItem(*this); }

size_t BrushItem::HashCode() const {
    size_t n = PlxHashCombine(std::hash<const void*>()(Type()), aColor_.GetRGB());
    // The flag takes bit 0 and the style bits 1 to 16, so the fill colour starts at bit 17. Fill
    // 0, style 1 and transparent give 3.
    return PlxHashCombine(n, (size_t(aFillColor_.GetRGB()) << 17) | (size_t(nStyle_) << 1) | bTransparent_);
}
