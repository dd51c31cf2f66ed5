/*
 * Implements the left/right and the upper/lower margin items. Both follow one pattern: Store
 * writes the fields in a fixed order, Create reads them back in that order into a new item with
 * the same which-id, and equality and hash cover the same fields. They share one version constant,
 * so a layout change in either one raises the version of both.
 */
#include "obitems/LRSpaceItem.h"

#include <functional>

#include "rtools/ObStream.h"

namespace {
constexpr uint16_t SPACE_VERSION = 1;
}

PLX_IMPL_TYPEINFO(LRSpaceItem, PlxPoolItem)

bool LRSpaceItem::operator==(const PlxPoolItem& rItem) const {
    // Different types or which-ids end the comparison before the cast, which needs an item of the
    // same type.
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const LRSpaceItem& r = static_cast<const LRSpaceItem&>(rItem);
    return nLeft_ == r.nLeft_ && nRight_ == r.nRight_ && nTextLeft_ == r.nTextLeft_ && nFirstLine_ == r.nFirstLine_;
}

String LRSpaceItem::GetValueText() const {
    String aText;
    aText.AppendNumber(uint32_t(nLeft_)).Append(',').AppendNumber(uint32_t(nRight_)).Append(',');
    // The first-line offset is the one signed value and is widened as signed, so its minus sign
    // survives: 1134, 567, 0 and -283 give "1134,567,0,-283".
    aText.AppendNumber(uint32_t(nTextLeft_)).Append(',').AppendNumber(int32_t(nFirstLine_));
    return aText;
}

uint16_t LRSpaceItem::GetVersion() const { return SPACE_VERSION; }

PlxPoolItem* LRSpaceItem::Create(ObStream& rStream, uint16_t nVersion) const {
    // Checked before any field is read; null from this method means a version above 1.
    if (nVersion > SPACE_VERSION) {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    uint16_t nLeft = 0, nRight = 0, nTextLeft = 0;
    int16_t nFirst = 0;
    // The offset is read into an int16_t to match Store, so a negative value keeps its sign.
    rStream >> nLeft >> nRight >> nTextLeft >> nFirst;
    return new LRSpaceItem(Which(), nLeft, nRight, nTextLeft, nFirst);
}

ObStream& LRSpaceItem::Store(ObStream& rStream) const {
    return rStream << nLeft_ << nRight_ << nTextLeft_ << nFirstLine_;
}

PlxPoolItem* LRSpaceItem::Clone(PlxItemPool*) const { return new LRSpaceItem(*this); }

size_t LRSpaceItem::HashCode() const {
    size_t n = PlxHashCombine(std::hash<const void*>()(Type()), (size_t(nLeft_) << 16) | nRight_);
    // Without the cast to uint16_t a negative offset would be sign-extended and set all the higher
    // bits, hiding the text left value. With it, -1 adds just 0xFFFF.
    return PlxHashCombine(n, (size_t(nTextLeft_) << 16) | uint16_t(nFirstLine_));
}

PLX_IMPL_TYPEINFO(ULSpaceItem, PlxPoolItem)

bool ULSpaceItem::operator==(const PlxPoolItem& rItem) const {
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const ULSpaceItem& r = static_cast<const ULSpaceItem&>(rItem);
    return nUpper_ == r.nUpper_ && nLower_ == r.nLower_;
}

String ULSpaceItem::GetValueText() const {
    String aText;
    aText.AppendNumber(uint32_t(nUpper_)).Append(',').AppendNumber(uint32_t(nLower_));
    return aText;
}

uint16_t ULSpaceItem::GetVersion() const { return SPACE_VERSION; }

PlxPoolItem* ULSpaceItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (nVersion > SPACE_VERSION) {
        rStream.SetError(ERRCODE_IO_WRONGFORMAT);
        return nullptr;
    }
    uint16_t nUpper = 0, nLower = 0;
    // Upper comes before lower, as in Store; both are u16, so a swapped order would go unnoticed
    // by the compiler.
    rStream >> nUpper >> nLower;
    return new ULSpaceItem(Which(), nUpper, nLower);
}

ObStream& ULSpaceItem::Store(ObStream& rStream) const { return rStream << nUpper_ << nLower_; }

PlxPoolItem* ULSpaceItem::Clone(PlxItemPool*) const { return new ULSpaceItem(*this); }

size_t ULSpaceItem::HashCode() const {
    // Two 16-bit values side by side: upper 1 and lower 2 give 0x00010002.
    return PlxHashCombine(std::hash<const void*>()(Type()), (size_t(nUpper_) << 16) | nLower_);
}
