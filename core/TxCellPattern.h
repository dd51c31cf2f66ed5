// The cell pattern: the complete formatting of a cell as one pool item
// (which-id 123) that owns an item set over the cell attributes 100..122,
// optionally linked to a cell style whose set then is the pattern set's
// parent. Cells share pooled patterns through the document pool.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "obitems/ColorItem.h"
#include "plxcore/PlxSetItem.h"
#include "rtools/String.h"

class PlxItemPool;
class PlxItemSet;
class TxStyleSheet;
class TxStyleSheetPool;

// Number-format keys of a source document mapped to keys of the destination,
// present while cells are copied between documents of different formatters.
using TxFormatConvTable = std::unordered_map<uint32_t, uint32_t>;

// A font as a pattern describes it; the GUI layer makes its font from this.
struct TxFontData {
    String aName;
    String aStyleName;
    uint8_t nFamily = 0;
    uint8_t nCharSet = 0;
    uint8_t nPitch = 0;
    int32_t nHeight = 0;  // twips without a device, else the device's units
    uint16_t nWeight = 0;
    uint16_t nItalic = 0;
    uint16_t nUnderline = 0;
    uint16_t nStrikeout = 0;
    bool bOutline = false;
    bool bShadow = false;
    bool bTransparent = false;
    Color aColor;
};

// What TxCellPattern::GetFont needs of an output device: a height in twips,
// scaled by zoom/100, in the device's own logical units (through its pixels).
class TxFontDevice {
public:
    virtual ~TxFontDevice() = default;
    virtual int32_t ZoomedTwipsToLogic(int32_t twips, uint16_t zoom) const = 0;
};

class TxCellPattern : public PlxSetItem {
public:
    // A new empty set over 100..122 of the pool.
    explicit TxCellPattern(PlxItemPool* pool);
    // Takes ownership of the set; linked to the sheet when one is given
    // (the set is used as it is: see SetStyleSheet for the linking rule).
    TxCellPattern(PlxItemSet* set, TxStyleSheet* sheet);
    // Takes ownership of the set; carries a style name (the pool's default
    // pattern).
    TxCellPattern(PlxItemSet* set, const String& styleName, uint16_t family);
    TxCellPattern(const TxCellPattern& other);
    ~TxCellPattern() override;

    // The item of the set, searching the style's set and then the pool.
    const PlxPoolItem& GetItem(uint16_t which) const { return GetItemSet().Get(which, true); }

    // Equal item sets (their parents, the linked styles, included) and the
    // same kept style name and family.
    bool operator==(const PlxPoolItem& other) const override;
    // A pattern in the pool (this pattern's pool when null) with a clone of
    // the set and the same style link, style name and family.
    PlxPoolItem* Clone(PlxItemPool* pool = nullptr) const override;
    // Stored form: one byte, 1 when a style is named (then the style's name
    // as a String and its family as 16-bit), else 0; then the item set's own
    // stored form. A loaded pattern names its style and links none.
    PlxPoolItem* Create(ObStream& stream, uint16_t version) const override;
    ObStream& Store(ObStream& stream) const override;

    TxStyleSheet* GetStyleSheet() const { return sheet_; }
    // Removes the attributes the style's own set holds, so that the style's
    // show through, and makes the style's set the parent. Null unlinks.
    void SetStyleSheet(TxStyleSheet* sheet);
    // After loading: links the style that the kept name names in the style
    // pool (any mask), or none; the name is dropped either way.
    void UpdateStyleSheetFromName(TxStyleSheetPool& stylePool);
    // The linked style is being erased: keep its name and family, unlink.
    void StyleSheetRemoved();
    const String* GetStyleName() const { return styleName_.get(); }
    uint16_t GetStyleFamily() const { return family_; }

    // Removes every attribute 100..122 for which both patterns (searching
    // parents) give the very same pooled item.
    void DeleteUnchanged(const TxCellPattern& other);

    // The equivalent pattern of another document: the attributes this set
    // holds itself, put into the destination pool (the number format mapped
    // through the conversion table when one is given and knows the key),
    // as a pattern pooled there with one reference for the caller. The copy
    // links destSheet (the destination's style of this one's name; null: the
    // copy links no style).
    const TxCellPattern& CopyToPool(PlxItemPool& destPool, const TxFormatConvTable* convTable = nullptr,
                                    TxStyleSheet* destSheet = nullptr) const;

    // The screen font of the attributes 100..108; the height scaled for the
    // device and zoom (unchanged, in twips, without a device).
    void GetFont(TxFontData& font, const TxFontDevice* device, uint16_t zoom) const;
    // Puts the font attributes into a set of the text engine's which-ids
    // 4005..4013 (the height converted from twips to the engine's units).
    void FillEditSet(PlxItemSet& editSet) const;

private:
    std::unique_ptr<String> styleName_;
    uint16_t family_ = 0;
    TxStyleSheet* sheet_ = nullptr;
};

// Twips to the text engine's units (1/100 mm) and back.
constexpr double TX_TWIPS_TO_EDIT = 1.7572990175729903;
constexpr double TX_EDIT_TO_TWIPS = 0.5690551181102362;
