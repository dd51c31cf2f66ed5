// The font attribute items: font, height, weight, posture, underline,
// crossed-out and the two effect flags (contour and shadowed).
//
// Stream forms, all version 1 (Create answers null and sets the stream error
// ERRCODE_IO_WRONGFORMAT for a newer version):
//   FontItem:        u8 family, u8 pitch, u8 character set, String name,
//                    String style name
//   FontHeightItem:  u16 height (twips), u16 proportion (percent)
//   WeightItem, PostureItem, UnderlineItem, CrossedOutItem: u16 value
//   FontEffectItemA, FontEffectItemB: u8 0 or 1
// Equality: same type, which-id and all values.
#pragma once

#include <cstdint>

#include "obgui/Font.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxPoolItem.h"
#include "rtools/String.h"

class FontItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit FontItem(uint16_t nWhich = 0, uint8_t nFamily = FAMILY_DONTKNOW, const String& rFamilyName = String(),
                      const String& rStyleName = String(), uint8_t nPitch = PITCH_DONTKNOW, uint8_t nCharSet = 0);

    uint8_t GetFamily() const { return nFamily_; }
    const String& GetFamilyName() const { return aFamilyName_; }
    const String& GetStyleName() const { return aStyleName_; }
    uint8_t GetPitch() const { return nPitch_; }
    uint8_t GetCharSet() const { return nCharSet_; }
    void SetFamily(uint8_t n) { nFamily_ = n; }
    void SetFamilyName(const String& r) { aFamilyName_ = r; }
    void SetStyleName(const String& r) { aStyleName_ = r; }
    void SetPitch(uint8_t n) { nPitch_ = n; }
    void SetCharSet(uint8_t n) { nCharSet_ = n; }

    bool operator==(const PlxPoolItem& rItem) const override;
    // The family name.
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    uint8_t nFamily_;
    uint8_t nPitch_;
    uint8_t nCharSet_;
    String aFamilyName_;
    String aStyleName_;
};

class FontHeightItem : public PlxPoolItem {
    PLX_TYPEINFO()
public:
    explicit FontHeightItem(uint16_t nWhich = 0, uint16_t nHeight = 240, uint16_t nProp = 100)
        : PlxPoolItem(nWhich), nHeight_(nHeight), nProp_(nProp) {}

    uint16_t GetHeight() const { return nHeight_; }
    uint16_t GetProp() const { return nProp_; }
    void SetHeight(uint16_t nHeight, uint16_t nProp = 100) {
        nHeight_ = nHeight;
        nProp_ = nProp;
    }

    bool operator==(const PlxPoolItem& rItem) const override;
    // The height in decimal.
    String GetValueText() const override;
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    ObStream& Store(ObStream& rStream) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
    size_t HashCode() const override;

private:
    uint16_t nHeight_;
    uint16_t nProp_;
};

// The 16-bit enumeration items share their stream form and value text (the
// value in decimal) through this base.
class FontEnumItem : public PlxEnumItem {
    PLX_TYPEINFO()
public:
    explicit FontEnumItem(uint16_t nWhich = 0, uint16_t nValue = 0) : PlxEnumItem(nWhich, nValue) {}
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
};

class WeightItem : public FontEnumItem {
    PLX_TYPEINFO()
public:
    explicit WeightItem(uint16_t nWhich = 0, uint16_t nWeight = WEIGHT_NORMAL) : FontEnumItem(nWhich, nWeight) {}
    uint16_t GetWeight() const { return GetValue(); }
    void SetWeight(uint16_t n) { SetValue(n); }
    bool IsBold() const { return GetValue() >= WEIGHT_SEMIBOLD; }
    uint16_t GetValueCount() const override { return WEIGHT_BLACK + 1; }
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

class PostureItem : public FontEnumItem {
    PLX_TYPEINFO()
public:
    explicit PostureItem(uint16_t nWhich = 0, uint16_t nPosture = ITALIC_NONE) : FontEnumItem(nWhich, nPosture) {}
    uint16_t GetPosture() const { return GetValue(); }
    void SetPosture(uint16_t n) { SetValue(n); }
    bool IsItalic() const { return GetValue() != ITALIC_NONE; }
    uint16_t GetValueCount() const override { return ITALIC_NORMAL + 1; }
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

class UnderlineItem : public FontEnumItem {
    PLX_TYPEINFO()
public:
    explicit UnderlineItem(uint16_t nWhich = 0, uint16_t nUnderline = UNDERLINE_NONE)
        : FontEnumItem(nWhich, nUnderline) {}
    uint16_t GetUnderline() const { return GetValue(); }
    void SetUnderline(uint16_t n) { SetValue(n); }
    uint16_t GetValueCount() const override { return UNDERLINE_DOTTED + 1; }
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

class CrossedOutItem : public FontEnumItem {
    PLX_TYPEINFO()
public:
    explicit CrossedOutItem(uint16_t nWhich = 0, uint16_t nStrikeout = STRIKEOUT_NONE)
        : FontEnumItem(nWhich, nStrikeout) {}
    uint16_t GetStrikeout() const { return GetValue(); }
    void SetStrikeout(uint16_t n) { SetValue(n); }
    uint16_t GetValueCount() const override { return STRIKEOUT_DOUBLE + 1; }
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

// Contour (outline) letters.
class FontEffectItemA : public PlxBoolItem {
    PLX_TYPEINFO()
public:
    explicit FontEffectItemA(uint16_t nWhich = 0, bool bOn = false) : PlxBoolItem(nWhich, bOn) {}
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

// Shadowed letters.
class FontEffectItemB : public PlxBoolItem {
    PLX_TYPEINFO()
public:
    explicit FontEffectItemB(uint16_t nWhich = 0, bool bOn = false) : PlxBoolItem(nWhich, bOn) {}
    uint16_t GetVersion() const override;
    PlxPoolItem* Create(ObStream& rStream, uint16_t nVersion) const override;
    PlxPoolItem* Clone(PlxItemPool* pPool = nullptr) const override;
};

// The names the command slots use for the two effect items.
using ContourItem = FontEffectItemA;
using ShadowedItem = FontEffectItemB;
