/*
 * Implements the character attribute items in three groups. FontItem and FontHeightItem compare,
 * store and hash their own fields, the 16-bit enumeration items share one Create through
 * FontEnumItem, and the two effect flags build on PlxBoolItem. Every Create here first passes
 * through CheckVersion, and reading starts only if that succeeds. A single version constant serves
 * all of these classes, so raising it for one raises it for the rest.
 */
#include "obitems/FontItem.h"

#include <functional>

#include "rtools/ObStream.h"

namespace {

constexpr uint16_t FONT_VERSION = 1;

// Returns true for any version up to the current one, so 0 and 1 pass and 2 fails. On failure it
// also sets the stream error, so callers just return null.
bool CheckVersion(ObStream& rStream, uint16_t nVersion) {
    if (nVersion <= FONT_VERSION) return true;
    rStream.SetError(ERRCODE_IO_WRONGFORMAT);
    return false;
}

}  // namespace

PLX_IMPL_TYPEINFO(FontItem, PlxPoolItem)

FontItem::FontItem(uint16_t nWhich, uint8_t nFamily, const String& rFamilyName, const String& rStyleName,
                   uint8_t nPitch, uint8_t nCharSet)
    : PlxPoolItem(nWhich), nFamily_(nFamily), nPitch_(nPitch), nCharSet_(nCharSet), aFamilyName_(rFamilyName),
      aStyleName_(rStyleName) {}

bool FontItem::operator==(const PlxPoolItem& rItem) const {
    // Leaving here on a different type is what makes the cast below valid.
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const FontItem& r = static_cast<const FontItem&>(rItem);
    return nFamily_ == r.nFamily_ && nPitch_ == r.nPitch_ && nCharSet_ == r.nCharSet_ &&
           aFamilyName_.Equals(r.aFamilyName_) && aStyleName_.Equals(r.aStyleName_);
}

String FontItem::GetValueText() const { return aFamilyName_; }

uint16_t FontItem::GetVersion() const { return FONT_VERSION; }

PlxPoolItem* FontItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    uint8_t nFamily = 0, nPitch = 0, nCharSet = 0;
    String aName, aStyle;
    // The order must match Store: the three bytes first, then the two strings.
    rStream >> nFamily >> nPitch >> nCharSet >> aName >> aStyle;
    // The constructor takes the names before pitch and character set, unlike the stream order.
    // Pitch and character set are both uint8_t, so exchanging them would compile without
    // complaint.
    return new FontItem(Which(), nFamily, aName, aStyle, nPitch, nCharSet);
}

ObStream& FontItem::Store(ObStream& rStream) const {
    return rStream << nFamily_ << nPitch_ << nCharSet_ << aFamilyName_ << aStyleName_;
}

PlxPoolItem* FontItem::Clone(PlxItemPool*) const { return new FontItem(*this); }

size_t FontItem::HashCode() const {
    // The hash of the type pointer depends on addresses in the running process, so the result is
    // not fit for storing. The which-id is left out; items that differ only there share a hash and
    // are told apart by operator==.
    size_t n = PlxHashCombine(std::hash<const void*>()(Type()), aFamilyName_.Hash());
    n = PlxHashCombine(n, aStyleName_.Hash());
    // Each byte gets its own eight bits: family 2, pitch 1 and character set 0 give 0x020100.
    return PlxHashCombine(n, (size_t(nFamily_) << 16) | (size_t(nPitch_) << 8) | nCharSet_);
}

PLX_IMPL_TYPEINFO(FontHeightItem, PlxPoolItem)

bool FontHeightItem::operator==(const PlxPoolItem& rItem) const {
    if (Type() != rItem.Type() || Which() != rItem.Which()) return false;
    const FontHeightItem& r = static_cast<const FontHeightItem&>(rItem);
    return nHeight_ == r.nHeight_ && nProp_ == r.nProp_;
}

// The proportion is not part of the text: height 240 gives "240" at 100 percent and at 80 percent
// alike.
String FontHeightItem::GetValueText() const { return String().AppendNumber(uint32_t(nHeight_)); }

uint16_t FontHeightItem::GetVersion() const { return FONT_VERSION; }

PlxPoolItem* FontHeightItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    uint16_t nHeight = 0, nProp = 0;
    rStream >> nHeight >> nProp;
    return new FontHeightItem(Which(), nHeight, nProp);
}

ObStream& FontHeightItem::Store(ObStream& rStream) const { return rStream << nHeight_ << nProp_; }

PlxPoolItem* FontHeightItem::Clone(PlxItemPool*) const { return new FontHeightItem(*this); }

size_t FontHeightItem::HashCode() const {
    // Height fills the upper 16 bits and proportion the lower 16, so the pair packs without
    // overlap: 240 and 100 give 0x00F00064.
    return PlxHashCombine(std::hash<const void*>()(Type()), (size_t(nHeight_) << 16) | nProp_);
}

PLX_IMPL_TYPEINFO(FontEnumItem, PlxEnumItem)

uint16_t FontEnumItem::GetVersion() const { return FONT_VERSION; }

// Weight, posture, underline and crossed-out items inherit this method and GetVersion, and add
// just their own Clone.
PlxPoolItem* FontEnumItem::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    // The qualified name calls the base method directly. An unqualified Create would dispatch back
    // to this override and recurse without end.
    return PlxEnumItem::Create(rStream, nVersion);
}

// Each concrete class needs its own Clone, since the copy must be made with the class's own copy
// constructor to keep its type.
PLX_IMPL_TYPEINFO(WeightItem, FontEnumItem)
PlxPoolItem* WeightItem::Clone(PlxItemPool*) const { return new WeightItem(*this); }

PLX_IMPL_TYPEINFO(PostureItem, FontEnumItem)
PlxPoolItem* PostureItem::Clone(PlxItemPool*) const { return new PostureItem(*this); }

PLX_IMPL_TYPEINFO(UnderlineItem, FontEnumItem)
PlxPoolItem* UnderlineItem::Clone(PlxItemPool*) const { return new UnderlineItem(*this); }

PLX_IMPL_TYPEINFO(CrossedOutItem, FontEnumItem)
PlxPoolItem* CrossedOutItem::Clone(PlxItemPool*) const { return new CrossedOutItem(*this); }

PLX_IMPL_TYPEINFO(FontEffectItemA, PlxBoolItem)
uint16_t FontEffectItemA::GetVersion() const { return FONT_VERSION; }
// The effect items derive from PlxBoolItem and not from FontEnumItem, so they repeat the version
// check instead of inheriting it.
PlxPoolItem* FontEffectItemA::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    return PlxBoolItem::Create(rStream, nVersion);
}
PlxPoolItem* FontEffectItemA::Clone(PlxItemPool*) const { return new FontEffectItemA(*this); }

PLX_IMPL_TYPEINFO(FontEffectItemB, PlxBoolItem)
uint16_t FontEffectItemB::GetVersion() const { return FONT_VERSION; }
PlxPoolItem* FontEffectItemB::Create(ObStream& rStream, uint16_t nVersion) const {
    if (!CheckVersion(rStream, nVersion)) return nullptr;
    return PlxBoolItem::Create(rStream, nVersion);
}
// The pool argument is ignored, as in the other Clone methods here; the copy is a new heap object.
PlxPoolItem* FontEffectItemB::Clone(PlxItemPool*) const { return new FontEffectItemB(*this); }
