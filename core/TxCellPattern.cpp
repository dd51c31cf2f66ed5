/*
 * Holds a cell's formatting in an item set and ties it to a style in one of two ways: by a live
 * link, where the style's set is the parent that lookups fall back to, or by a kept name and
 * family while no style object is at hand. Create, and Clone into another pool, yield the named
 * form; UpdateStyleSheetFromName turns a name into a link, and StyleSheetRemoved turns the link
 * back into a name. The two never coexist, so Store and Clone can test the link first. CopyToPool,
 * GetFont and FillEditSet carry the attributes to another document, to a screen font and to the
 * text engine.
 */
#include "core/TxCellPattern.h"

#include <algorithm>

#include "core/TxAttrItems.h"
#include "core/TxStyleSheet.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"
#include "textengine/EditEngine.h"

TxCellPattern::TxCellPattern(PlxItemPool* pool)
    : PlxSetItem(ATTR_PATTERN, new PlxItemSet(*pool, ATTR_PATTERN_START, ATTR_PATTERN_END)) {}

// Sets the parent but clears nothing, so attributes already in the set keep hiding the style's
// own. SetStyleSheet is the call that gives way to the style.
TxCellPattern::TxCellPattern(PlxItemSet* set, TxStyleSheet* sheet) : PlxSetItem(ATTR_PATTERN, set), sheet_(sheet) {
    if (sheet_) GetItemSet().SetParent(&sheet_->GetItemSet());
}

TxCellPattern::TxCellPattern(PlxItemSet* set, const String& styleName, uint16_t family)
    : PlxSetItem(ATTR_PATTERN, set), styleName_(std::make_unique<String>(styleName)), family_(family) {}

TxCellPattern::TxCellPattern(const TxCellPattern& other)
    : PlxSetItem(other), styleName_(other.styleName_ ? std::make_unique<String>(*other.styleName_) : nullptr),
      family_(other.family_), sheet_(other.sheet_) {}

TxCellPattern::~TxCellPattern() = default;

bool TxCellPattern::operator==(const PlxPoolItem& other) const {
    if (!PlxSetItem::operator==(other)) return false;
    // The pattern reports the set item's type: only another pattern has our
    // which-id in the pool, but a plain set item could still be compared.
    const auto* o = dynamic_cast<const TxCellPattern*>(&other);
    if (!o) return false;
    if (sheet_ != o->sheet_ || family_ != o->family_) return false;
    // Reached with equal links and families. A missing name equals only another missing name, and
    // the early return keeps the next line from dereferencing null.
    if (!styleName_ || !o->styleName_) return !styleName_ && !o->styleName_;
    return *styleName_ == *o->styleName_;
}

PlxPoolItem* TxCellPattern::Clone(PlxItemPool* pool) const {
    // Within the same pool the style link stays valid, so the copy constructor can take it over as
    // it is.
    if (!pool || pool == GetItemSet().GetPool()) return new TxCellPattern(*this);
    // Into another pool: the style there is another document's, so the copy
    // names the style instead of linking it.
    auto* copy = new TxCellPattern(GetItemSet().Clone(true, pool), nullptr);
    if (sheet_) {
        copy->styleName_ = std::make_unique<String>(sheet_->GetName());
        copy->family_ = sheet_->GetFamily();
    } else if (styleName_) {
        copy->styleName_ = std::make_unique<String>(*styleName_);
        copy->family_ = family_;
    }
    return copy;
}

// Reads back exactly what Store writes, in the same order: flag, then name and family if flagged,
// then the set. The new set belongs to the pool of the pattern this is called on, which serves
// only as a prototype.
PlxPoolItem* TxCellPattern::Create(ObStream& stream, uint16_t) const {
    uint8_t named = 0;
    stream >> named;
    String name;
    uint16_t family = 0;
    if (named) stream >> name >> family;
    // Checked before the set is built, so a broken header returns null with nothing to undo.
    if (stream.GetError() != ERRCODE_NONE) return nullptr;
    auto set = std::make_unique<PlxItemSet>(*GetItemSet().GetPool(), ATTR_PATTERN_START, ATTR_PATTERN_END);
    if (!set->Load(stream)) {
        // The entries read so far hold no references of their own: give each
        // one before the set goes, so that its end does not free items the
        // pool still counts for others.
        PlxItemIter iter(*set);
        for (const PlxPoolItem* item = iter.FirstItem(); item; item = iter.NextItem()) set->GetPool()->AddRef(*item);
        return nullptr;
    }
    // Ownership of the set passes to the pattern here. The style stays a mere name until
    // UpdateStyleSheetFromName runs.
    if (named) return new TxCellPattern(set.release(), name, family);
    return new TxCellPattern(set.release(), nullptr);
}

ObStream& TxCellPattern::Store(ObStream& stream) const {
    // A linked style is written under the name it has now, since a pointer would mean nothing to a
    // reader of the stream.
    if (sheet_) {
        stream << uint8_t(1) << sheet_->GetName() << sheet_->GetFamily();
    } else if (styleName_) {
        stream << uint8_t(1) << *styleName_ << family_;
    } else {
        stream << uint8_t(0);
    }
    GetItemSet().Store(stream);
    return stream;
}

void TxCellPattern::SetStyleSheet(TxStyleSheet* sheet) {
    PlxItemSet& set = GetItemSet();
    if (!sheet) {
        // Unlinking does not bring back attributes that were cleared when the style was linked;
        // those now fall through to the pool.
        set.SetParent(nullptr);
        sheet_ = nullptr;
        return;
    }
    const PlxItemSet& styleSet = sheet->GetItemSet();
    // Only what the style's set holds itself counts, not what it inherits. If the style sets the
    // weight but not the posture, the pattern loses its own weight and keeps its own posture.
    for (uint16_t w = ATTR_PATTERN_START; w <= ATTR_PATTERN_END; ++w)
        if (styleSet.GetItemState(w, false) == PLX_ITEM_SET) set.ClearItem(w);
    set.SetParent(&styleSet);
    sheet_ = sheet;
    styleName_.reset();
}

void TxCellPattern::UpdateStyleSheetFromName(TxStyleSheetPool& stylePool) {
    // Without a name, or without a style of that name, the pattern links
    // none: neither the link nor the set's parent may stay on a style that
    // may be gone.
    auto* sheet =
        styleName_ ? static_cast<TxStyleSheet*>(stylePool.Find(*styleName_, family_, PLX_STYLE_MASK_ALL)) : nullptr;
    // Unlike SetStyleSheet this clears no attributes: a loaded pattern may hold a value that
    // differs from its style's on purpose, and that value must go on winning.
    GetItemSet().SetParent(sheet ? &sheet->GetItemSet() : nullptr);
    sheet_ = sheet;
    styleName_.reset();
}

void TxCellPattern::StyleSheetRemoved() {
    if (!sheet_) return;
    // Name and family must be read while the style still exists, so this comes before the link is
    // dropped. The style's values are not copied into the set; they stop applying until a style is
    // linked again.
    styleName_ = std::make_unique<String>(sheet_->GetName());
    family_ = sheet_->GetFamily();
    sheet_ = nullptr;
    GetItemSet().SetParent(nullptr);
}

void TxCellPattern::DeleteUnchanged(const TxCellPattern& other) {
    PlxItemSet& set = GetItemSet();
    // Compares addresses, not values, which works because equal pooled items are normally shared.
    // An attribute that only the parent supplies may match too, but then the set has nothing of
    // its own to clear.
    for (uint16_t w = ATTR_PATTERN_START; w <= ATTR_PATTERN_END; ++w)
        if (&set.Get(w, true) == &other.GetItemSet().Get(w, true)) set.ClearItem(w);
}

const TxCellPattern& TxCellPattern::CopyToPool(PlxItemPool& destPool, const TxFormatConvTable* convTable,
                                               TxStyleSheet* destSheet) const {
    TxCellPattern copy(&destPool);
    // The style must be linked before the attributes are put. Linking afterwards would strip each
    // attribute that the style also sets, and the copy would lose its own overrides.
    if (destSheet) copy.SetStyleSheet(destSheet);
    PlxItemSet& dest = copy.GetItemSet();
    const PlxItemSet& src = GetItemSet();
    for (uint16_t w = ATTR_PATTERN_START; w <= ATTR_PATTERN_END; ++w) {
        const PlxPoolItem* item = nullptr;
        // Skips what is merely inherited, so that the copy takes those values from destSheet or
        // the destination pool instead of freezing them.
        if (src.GetItemState(w, false, &item) != PLX_ITEM_SET || !item) continue;
        if (w == ATTR_VALUE_FORMAT && convTable) {
            const uint32_t key = static_cast<const TxNumberFormatItem*>(item)->GetValue();
            const auto it = convTable->find(key);
            // With a table mapping 5 to 40, a format key of 5 arrives as 40. A key the table lacks
            // falls through to the plain Put below and keeps its number.
            if (it != convTable->end()) {
                dest.Put(TxNumberFormatItem(it->second));
                continue;
            }
        }
        dest.Put(*item);
    }
    return static_cast<const TxCellPattern&>(destPool.Put(copy));
}

void TxCellPattern::GetFont(TxFontData& font, const TxFontDevice* device, uint16_t zoom) const {
    const auto& f = static_cast<const FontItem&>(GetItem(ATTR_FONT));
    font.aName = f.GetFamilyName();
    font.aStyleName = f.GetStyleName();
    font.nFamily = f.GetFamily();
    font.nCharSet = f.GetCharSet();
    font.nPitch = f.GetPitch();
    const int32_t height = static_cast<const FontHeightItem&>(GetItem(ATTR_FONT_HEIGHT)).GetHeight();
    // Zoom takes effect only through a device; without one the argument is ignored.
    font.nHeight = device ? device->ZoomedTwipsToLogic(height, zoom) : height;
    font.nWeight = static_cast<const WeightItem&>(GetItem(ATTR_FONT_WEIGHT)).GetWeight();
    font.nItalic = static_cast<const PostureItem&>(GetItem(ATTR_FONT_POSTURE)).GetPosture();
    font.nUnderline = static_cast<const UnderlineItem&>(GetItem(ATTR_FONT_UNDERLINE)).GetUnderline();
    font.nStrikeout = static_cast<const CrossedOutItem&>(GetItem(ATTR_FONT_CROSSEDOUT)).GetStrikeout();
    font.bOutline = static_cast<const FontEffectItemA&>(GetItem(ATTR_FONT_CONTOUR)).GetValue();
    font.bShadow = static_cast<const FontEffectItemB&>(GetItem(ATTR_FONT_SHADOWED)).GetValue();
    font.aColor = static_cast<const ColorItem&>(GetItem(ATTR_FONT_COLOR)).GetValue();
    font.bTransparent = true;
}

void TxCellPattern::FillEditSet(PlxItemSet& editSet) const {
    // The set files an item under its which-id, so each item is cloned and renumbered first. The
    // original may be shared by other patterns and must not be changed.
    auto putAs = [&editSet](const PlxPoolItem& item, uint16_t which) {
        std::unique_ptr<PlxPoolItem> copy(item.Clone());
        copy->SetWhich(which);
        editSet.Put(*copy);
    };
    putAs(GetItem(ATTR_FONT_COLOR), EE_CHAR_COLOR);
    putAs(GetItem(ATTR_FONT), EE_CHAR_FONT);
    const uint16_t height = static_cast<const FontHeightItem&>(GetItem(ATTR_FONT_HEIGHT)).GetHeight();
    // A height of 200 twips gives 351.46, stored as 351. Heights above 37293 twips would exceed 16
    // bits after conversion, so they are capped at 65535 before the cast.
    const double edit = std::min(height * TX_TWIPS_TO_EDIT, 65535.0);
    editSet.Put(FontHeightItem(EE_CHAR_FONTHEIGHT, static_cast<uint16_t>(edit), 100));
    putAs(GetItem(ATTR_FONT_WEIGHT), EE_CHAR_WEIGHT);
    putAs(GetItem(ATTR_FONT_UNDERLINE), EE_CHAR_UNDERLINE);
    putAs(GetItem(ATTR_FONT_CROSSEDOUT), EE_CHAR_STRIKEOUT);
    putAs(GetItem(ATTR_FONT_POSTURE), EE_CHAR_ITALIC);
    putAs(GetItem(ATTR_FONT_CONTOUR), EE_CHAR_OUTLINE);
    putAs(GetItem(ATTR_FONT_SHADOWED), EE_CHAR_SHADOW);
}
