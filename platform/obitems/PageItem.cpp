/*
 * Implements the page, paper bin and size items. PageItem and SizeItem read, write, compare and
 * hash their own fields, while PaperBinItem adds just a version and copying to PlxByteItem. Every
 * Create first asks CheckVersion, which sets the stream error on refusal, and a new item takes the
 * which-id of the item that creates it or is made by the base class.
 */
#include "obitems/PageItem.h"

#include <functional>

#include "rtools/ObStream.h"

namespace {

constexpr uint16_t PAGE_VERSION = 1;

// Versions 0 and 1 pass, 2 and above fail; the caller then returns null without reading a field.
bool CheckVersion(ObStream& rStream, uint16_t nVersion) {
    if (nVersion <= PAGE_VERSION) return true;
    rStream.SetError(ERRCODE_IO_WRONGFORMAT);
    return false;
}

}  // namespace

PLX_IMPL_TYPEINFO(PageItem, PlxPoolItem)

bool PageItem::operator==(const PlxPoolItem& rItem) const {
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const PageItem& r = static_cast<const PageItem&>(rItem);
    return bLandscape_ == r.bLandscape_ && nUsage_ == r.nUsage_ && nNumbering_ == r.nNumbering_;
}

// A fixed text that does not depend on the fields, so it cannot show whether two page items
// differ.
String PageItem::GetValueText() const { return String("PageItem"); }

uint16_t PageItem::GetVersion() const { return PAGE_VERSION; }

PlxPoolItem* PageItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    uint8_t nLandscape = 0;
    uint16_t nUsage = 0, nNumbering = 0;
    rStream >> nLandscape >> nUsage >> nNumbering;
    // The flag travels as one byte, and any nonzero value means landscape.
    return new PageItem(Which(), nLandscape != 0, nUsage, nNumbering);
}

ObStream& PageItem::Store(ObStream& rStream) const {
    return rStream << uint8_t(bLandscape_ ? 1 : 0) << nUsage_ << nNumbering_;
}

PlxPoolItem* PageItem::Clone(PlxItemPool*) const { return new PageItem(*this); }

size_t PageItem::HashCode() const {
    // Landscape takes bit 0, numbering bits 1 to 16 and usage the bits from 17 up. The default
    // item, with usage 3, numbering 4 and no landscape, gives 3 * 131072 + 8 = 393224.
    return PlxHashCombine(std::hash<const void*>()(Type()),
                          (size_t(nUsage_) << 17) | (size_t(nNumbering_) << 1) | bLandscape_);
}

PLX_IMPL_TYPEINFO(PaperBinItem, PlxByteItem)

uint16_t PaperBinItem::GetVersion() const { return PAGE_VERSION; }

PlxPoolItem* PaperBinItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    // The base class reads the bin; the qualified call keeps this override from calling itself.
    return PlxByteItem::Create(rStream, nVersion);
}

PlxPoolItem* PaperBinItem::Clone(PlxItemPool*) const { return new PaperBinItem(*this); }

PLX_IMPL_TYPEINFO(SizeItem, PlxPoolItem)

bool SizeItem::operator==(const PlxPoolItem& rItem) const {
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const SizeItem& r = static_cast<const SizeItem&>(rItem);
    return nWidth_ == r.nWidth_ && nHeight_ == r.nHeight_;
}

String SizeItem::GetValueText() const {
    String aText;
    // Both numbers are signed, width first: 11906 and 16838 give "11906,16838".
    aText.AppendNumber(nWidth_).Append(',').AppendNumber(nHeight_);
    return aText;
}

uint16_t SizeItem::GetVersion() const { return PAGE_VERSION; }

PlxPoolItem* SizeItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    int32_t nWidth = 0, nHeight = 0;
    // Four bytes each and signed, in the order Store writes them.
    rStream >> nWidth >> nHeight;
    return new SizeItem(Which(), nWidth, nHeight);
}

ObStream& SizeItem::Store(ObStream& rStream) const { return rStream << nWidth_ << nHeight_; }

PlxPoolItem* SizeItem::Clone(PlxItemPool*) const { return new SizeItem(*this); }

size_t SizeItem::HashCode() const {
    // Going through uint32_t stops a negative height from being sign-extended over the width's
    // bits: -1 becomes 0xFFFFFFFF.
    return PlxHashCombine(std::hash<const void*>()(Type()), (size_t(uint32_t(nWidth_)) << 32) | uint32_t(nHeight_));
}
