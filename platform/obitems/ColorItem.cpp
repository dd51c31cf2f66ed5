/*
 * Implements a pool item around a single colour, with its text, stream, copy and hash forms. All
 * of them go through the colour's RGB number except equality and copying, which use the colour
 * object itself. Create takes the which-id from the item it is called on.
 */
#include "obitems/ColorItem.h"

#include <functional>

#include "rtools/ObStream.h"

namespace {

constexpr uint16_t COLOR_VERSION = 1;

}  // namespace

PLX_IMPL_TYPEINFO(ColorItem, PlxPoolItem)

bool ColorItem::operator==(const PlxPoolItem& rItem) const {
    // The && chain stops at the first mismatch, so the cast is reached only when the types agree.
    return Type() == rItem.Type() && Which() == rItem.Which() &&
           aColor_ == static_cast<const ColorItem&>(rItem).aColor_;
}

String ColorItem::GetValueText() const {
    static const char aHex[] = "0123456789ABCDEF";
    String aText("#");
    // Takes one hex digit per step from bit 23 down to bit 0, which keeps leading zeros: 0x0A0B0C
    // gives "#0A0B0C". Bits above 23 do not appear in the text.
    for (int nShift = 20; nShift >= 0; nShift -= 4) aText += aHex[(aColor_.GetRGB() >> nShift) & 0xF];
    return aText;
}

uint16_t ColorItem::GetVersion() const { return COLOR_VERSION; }

PlxPoolItem* ColorItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (nVersion > COLOR_VERSION) {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    uint32_t nRGB = 0;
    rStream >> nRGB;
    return new ColorItem(Which(), Color(nRGB));
}

ObStream& ColorItem::Store(ObStream& rStream) const { return rStream << aColor_.GetRGB(); }

PlxPoolItem* ColorItem::Clone(PlxItemPool*) const { return new ColorItem(*this); }

size_t ColorItem::HashCode() const { return PlxHashCombine(std::hash<const void*>()(Type()), aColor_.GetRGB()); }
