/*
 * Compares, hashes and streams a shadow's colour, width and location; Create reads the three in
 * the order Store writes them, so the two must change together.
 */
#include "obitems/ShadowItem.h"

#include <functional>

#include "rtools/ObStream.h"

namespace {
constexpr uint16_t SHADOW_VERSION = 1;
}

PLX_IMPL_TYPEINFO(ShadowItem, PlxPoolItem)

bool ShadowItem::operator==(const PlxPoolItem& rItem) const {
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const ShadowItem& r = static_cast<const ShadowItem&>(rItem);
    return aColor_ == r.aColor_ && nWidth_ == r.nWidth_ && nLocation_ == r.nLocation_;
}

String ShadowItem::GetValueText() const { return String().AppendNumber(uint32_t(nWidth_)); }

uint16_t ShadowItem::GetVersion() const { return SHADOW_VERSION; }

PlxPoolItem* ShadowItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (nVersion > SHADOW_VERSION) {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    uint32_t nColor = 0;
    uint16_t nWidth = 0, nLocation = 0;
    rStream >> nColor >> nWidth >> nLocation;
    const Color aColor(nColor);
    // The constructor copies the colour through the pointer, so the address of a local will do.
    return new ShadowItem(Which(), &aColor, nWidth, nLocation);
}

ObStream& ShadowItem::Store(ObStream& rStream) const { return rStream << aColor_.GetRGB() << nWidth_ << nLocation_; }

PlxPoolItem* ShadowItem::Clone(PlxItemPool*) const { return new ShadowItem(*this); }

size_t ShadowItem::HashCode() const {
    size_t n = PlxHashCombine(std::hash<const void*>()(Type()), aColor_.GetRGB());
    // The cast precedes the shift because a uint16_t is promoted to int, which a width of 32768 or
    // more would overflow. Width 100 with location 4 gives 6553604.
    return PlxHashCombine(n, (size_t(nWidth_) << 16) | nLocation_);
}
