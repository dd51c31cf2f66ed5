/*
 * Makes one default item for each which-id from ATTR_START to ATTR_END and answers for them as
 * long as the pool lives. The constructor fills defaults_, which owns the items, and then lends
 * the framework pool plain pointers to them; the destructor takes this apart in a fixed order,
 * because pooled items, defaults and the secondary pool depend on one another. Cell patterns are
 * pooled items too, so a style that is about to go is unlinked by walking the pooled patterns.
 */
#include "core/TxDocumentPool.h"

#include "core/TxCellPattern.h"
#include "core/TxGlobal.h"
#include "core/TxPageItems.h"
#include "core/TxStyleSheet.h"
#include "obitems/BoxItem.h"
#include "obitems/BrushItem.h"
#include "obitems/ColorItem.h"
#include "obitems/FontItem.h"
#include "obitems/JustifyItem.h"
#include "obitems/LRSpaceItem.h"
#include "obitems/LanguageItem.h"
#include "obitems/PageItem.h"
#include "obitems/ShadowItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "rtools/ResourceManager.h"

namespace {

// Which-id 100 + index -> command slot. 0: no slot; the page items 136..141
// carry their which-id as slot (they have no command slot either).
const PlxItemInfo kItemInfos[TxDocumentPool::DEFAULT_COUNT] = {
    {10007}, {10015}, {10009}, {10008}, {10014}, {10013}, {10012}, {10010},  // 100..107
    {10017}, {10020}, {10226}, {10227}, {10229}, {10230}, {10228}, {0},      // 108..115
    {0},     {10085}, {10001}, {20036}, {10024}, {10023}, {10025}, {0},      // 116..123
    {10048}, {10049}, {10050}, {10053}, {10054}, {10051}, {10052}, {10056},  // 124..131
    {10057}, {10060}, {10061}, {10062}, {136},   {137},   {138},   {139},    // 132..139
    {140},   {141},   {10058}, {10059},                                      // 140..143
};

// The attributes of a header or footer.
const uint16_t kHeaderFooterRanges[] = {
    ATTR_BACKGROUND, ATTR_BACKGROUND, ATTR_BORDER,      ATTR_SHADOW, ATTR_LRSPACE, ATTR_ULSPACE, ATTR_PAGE_SIZE,
    ATTR_PAGE_SIZE,  ATTR_PAGE_ON,    ATTR_PAGE_SHARED, 0,
};

}  // namespace

// Indexed by which-id minus 100: which-id 119 is element 19 and gives slot 20036.
const PlxItemInfo* TxDocumentPool::GetItemInfos() { return kItemInfos; }

TxDocumentPool::TxDocumentPool(PlxItemPool* secondary)
    : PlxItemPool(String("TxDocumentPool"), ATTR_START, ATTR_END, kItemInfos) {
    // Turns a which-id into its array index, so 123 goes to element 23, and takes ownership of the
    // item. Setting the same id twice would delete the first item.
    auto set = [this](uint16_t which, PlxPoolItem* item) { defaults_[which - ATTR_START].reset(item); };
    set(ATTR_FONT, new FontItem(ATTR_FONT, FAMILY_SWISS, String("Arial"), String("Standard"), PITCH_DONTKNOW, 0));
    set(ATTR_FONT_HEIGHT, new FontHeightItem(ATTR_FONT_HEIGHT, 200, 100));
    set(ATTR_FONT_WEIGHT, new WeightItem(ATTR_FONT_WEIGHT, WEIGHT_NORMAL));
    set(ATTR_FONT_POSTURE, new PostureItem(ATTR_FONT_POSTURE, ITALIC_NONE));
    set(ATTR_FONT_UNDERLINE, new UnderlineItem(ATTR_FONT_UNDERLINE, UNDERLINE_NONE));
    set(ATTR_FONT_CROSSEDOUT, new CrossedOutItem(ATTR_FONT_CROSSEDOUT, STRIKEOUT_NONE));
    set(ATTR_FONT_CONTOUR, new FontEffectItemA(ATTR_FONT_CONTOUR, false));
    set(ATTR_FONT_SHADOWED, new FontEffectItemB(ATTR_FONT_SHADOWED, false));
    set(ATTR_FONT_COLOR, new ColorItem(ATTR_FONT_COLOR));
    set(ATTR_FONT_LANGUAGE, new LanguageItem(ATTR_FONT_LANGUAGE, LANGUAGE_GERMAN));
    set(ATTR_HOR_JUSTIFY, new HorJustifyItem(ATTR_HOR_JUSTIFY, HOR_JUSTIFY_STANDARD));
    set(ATTR_VER_JUSTIFY, new VerJustifyItem(ATTR_VER_JUSTIFY, VER_JUSTIFY_STANDARD));
    set(ATTR_ORIENTATION, new PlxEnumItem(ATTR_ORIENTATION, 0));
    set(ATTR_LINEBREAK, new PlxBoolItem(ATTR_LINEBREAK, false));
    set(ATTR_MARGIN, new TxMarginItem(ATTR_MARGIN));
    set(ATTR_MERGE, new TxMergeItem(0, 0));
    set(ATTR_MERGE_FLAG, new TxMergeFlagItem(0));
    set(ATTR_VALUE_FORMAT, new TxNumberFormatItem(0));
    set(ATTR_BACKGROUND, new BrushItem(ATTR_BACKGROUND));
    set(ATTR_PROTECTION, new TxProtectionItem());
    set(ATTR_BORDER, new BoxItem(ATTR_BORDER));
    set(ATTR_BORDER_INNER, new BoxInfoItem(ATTR_BORDER_INNER, BOXINFO_TABLE));
    set(ATTR_SHADOW, new ShadowItem(ATTR_SHADOW, nullptr, 100, SHADOW_NONE));
    // Needed only for the standard style's name in the program's language, which the default
    // pattern carries as text; no style sheet is linked here.
    ResourceManager resources(String("tabrix3"));
    set(ATTR_PATTERN,
        new TxCellPattern(new PlxItemSet(*this, ATTR_PATTERN_START, ATTR_PATTERN_END),
                          resources.GetListString(RID_PROGRAM_STRINGS, STR_STYLE_STANDARD), PLX_STYLE_FAMILY_PARA));
    set(ATTR_LRSPACE, new LRSpaceItem(ATTR_LRSPACE));
    set(ATTR_ULSPACE, new ULSpaceItem(ATTR_ULSPACE));
    set(ATTR_PAGE, new PageItem(ATTR_PAGE));
    set(ATTR_PAGE_DEVICE, new PageItem(ATTR_PAGE_DEVICE));
    set(ATTR_PAGE_PAPERBIN, new PaperBinItem(ATTR_PAGE_PAPERBIN, 0));
    set(ATTR_PAGE_SIZE, new SizeItem(ATTR_PAGE_SIZE));
    set(ATTR_PAGE_MAXSIZE, new SizeItem(ATTR_PAGE_MAXSIZE));
    set(ATTR_PAGE_HORCENTER, new PlxBoolItem(ATTR_PAGE_HORCENTER, false));
    set(ATTR_PAGE_VERCENTER, new PlxBoolItem(ATTR_PAGE_VERCENTER, false));
    set(ATTR_PAGE_ON, new PlxBoolItem(ATTR_PAGE_ON, true));
    set(ATTR_PAGE_DYNAMIC, new PlxBoolItem(ATTR_PAGE_DYNAMIC, false));
    set(ATTR_PAGE_SHARED, new PlxBoolItem(ATTR_PAGE_SHARED, true));
    set(ATTR_PAGE_TABLE, new TxPageTableItem(ATTR_PAGE_TABLE));
    set(ATTR_PAGE_AREA, new TxPageAreaItem(ATTR_PAGE_AREA));
    // Relies on the header and footer ids lying next to each other: an id put between them would
    // get a TxPageHFItem as well.
    for (uint16_t w = ATTR_PAGE_HEADERLEFT; w <= ATTR_PAGE_FOOTERRIGHT; ++w) set(w, new TxPageHFItem(w));
    set(ATTR_PAGE_HEADERSET, new PlxSetItem(ATTR_PAGE_HEADERSET, new PlxItemSet(*this, kHeaderFooterRanges)));
    set(ATTR_PAGE_FOOTERSET, new PlxSetItem(ATTR_PAGE_FOOTERSET, new PlxItemSet(*this, kHeaderFooterRanges)));

    // Plain pointers in which-id order; ownership stays with defaults_. A new which-id without a
    // set() call above would leave a null here.
    PlxPoolItem* items[DEFAULT_COUNT];
    for (uint16_t i = 0; i < DEFAULT_COUNT; ++i) items[i] = defaults_[i].get();
    SetDefaults(items);
    if (secondary) SetSecondaryPool(secondary);
}

TxDocumentPool::~TxDocumentPool() {
    // Pooled items first: their sets give references back while the
    // defaults still exist.
    Delete();
    // Must come before the loop below, since the framework pool still holds the pointers lent to
    // it by SetDefaults.
    ReleaseDefaults();
    for (auto& d : defaults_) {
        // The item is deleted directly here and not by giving back references, so its count is
        // cleared first.
        if (d) d->SetRefCount(0);
        d.reset();
    }
    // The secondary pool is owned. It is detached before it is deleted, so this pool never points
    // to a freed one while its base part is torn down.
    if (PlxItemPool* secondary = GetSecondaryPool()) {
        SetSecondaryPool(nullptr);
        delete secondary;
    }
}

// Copies only the framework part, so the result is no TxDocumentPool and has no GetDefaultPattern.
// The caller owns it.
PlxItemPool* TxDocumentPool::Clone() const { return new PlxItemPool(*this); }

// The cast holds because the constructor puts a TxCellPattern at element 23 (123 - 100). The
// reference is valid only as long as the pool.
const TxCellPattern& TxDocumentPool::GetDefaultPattern() const {
    return static_cast<const TxCellPattern&>(*defaults_[ATTR_PATTERN - ATTR_START]);
}

// Takes any framework pool, so it also works on one made by Clone. A null sheet changes nothing.
void ReleaseStyleFromPatterns(PlxItemPool& pool, const TxStyleSheet* sheet) {
    if (!sheet) return;
    const uint16_t count = pool.GetItemCount(ATTR_PATTERN);
    for (uint16_t i = 0; i < count; ++i) {
        // An empty slot gives null and is passed over. The const is cast away because the style
        // link is not part of a pattern's value, so a shared pattern can be changed in place.
        auto* pattern = const_cast<TxCellPattern*>(dynamic_cast<const TxCellPattern*>(pool.GetItem(ATTR_PATTERN, i)));
        // Compares addresses, not names, so the sheet must still exist when this runs.
        if (pattern && pattern->GetStyleSheet() == sheet) pattern->StyleSheetRemoved();
    }
}

void TxDocumentPool::StyleSheetRemoved(const TxStyleSheet* sheet) { ReleaseStyleFromPatterns(*this, sheet); }
