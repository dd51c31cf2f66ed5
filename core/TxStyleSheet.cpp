/*
 * Builds the document's cell and page styles and keeps three links valid while styles come and go:
 * from cell patterns to styles, from each style's attribute set to its parent's set, and from
 * styles to the document. The pool makes the styles, and a style builds its attribute set only
 * when GetItemSet is first called. SetParent chains that set to the parent's, and Notify cuts the
 * chain when the parent dies. Erase and Clear must release the patterns before the base class
 * deletes any style. CreateStandardStyles uses the same path to fill a new document.
 */
#include "core/TxStyleSheet.h"

#include <memory>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocumentPool.h"
#include "core/TxGlobal.h"
#include "core/TxPageItems.h"
#include "obitems/BoxItem.h"
#include "obitems/FontItem.h"
#include "obitems/LRSpaceItem.h"
#include "obitems/PageItem.h"
#include "plxcore/PlxHint.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "rtools/ResourceManager.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"

namespace {

// Height of the header and footer area of a new page style, in twips.
constexpr int32_t kHeaderFooterHeight = 284;
// Page margins of the standard page style, in twips (2 cm).
constexpr uint16_t kPageMargin = 1134;

// Pairs of first and last attribute ids, ended by 0: the background alone, border to shadow, and
// the left/right spacing to the last attribute.
const uint16_t kPageRanges[] = {
    ATTR_BACKGROUND, ATTR_BACKGROUND, ATTR_BORDER, ATTR_SHADOW, ATTR_LRSPACE, ATTR_END, 0,
};

// Every pattern of the item pool, its default included, that links the
// sheet (any sheet when null) keeps the sheet's name and unlinks: a pattern
// left linked would read its attributes through a deleted sheet.
void ReleasePatterns(PlxItemPool& pool, const PlxStyleSheet* sheet) {
    // A null item, or one of another class, casts to null and is skipped. The const_cast is needed
    // because the pool hands out const items, while StyleSheetRemoved changes the pattern in
    // place.
    auto release = [sheet](const PlxPoolItem* item) {
        auto* pattern = const_cast<TxCellPattern*>(dynamic_cast<const TxCellPattern*>(item));
        if (pattern && pattern->GetStyleSheet() && (!sheet || pattern->GetStyleSheet() == sheet))
            pattern->StyleSheetRemoved();
    };
    for (uint16_t i = 0; i < pool.GetItemCount(ATTR_PATTERN); ++i) release(pool.GetItem(ATTR_PATTERN, i));
    release(pool.GetDefaultItemPtr(ATTR_PATTERN));
}

}  // namespace

// TxStyleSheet

PLX_IMPL_TYPEINFO(TxStyleSheet, PlxStyleSheet)

TxStyleSheet::TxStyleSheet(const String& name, PlxStyleSheetPool& pool, uint16_t family, uint16_t mask,
                           TxStyleUser* document)
    : PlxStyleSheet(name, pool, family, mask), document_(document) {}

// parent_ is copied as well, because Notify recognises a dying parent by this pointer alone.
TxStyleSheet::TxStyleSheet(const TxStyleSheet& other)
    : PlxStyleSheet(other), document_(other.document_), parent_(other.parent_) {}

TxStyleSheet::~TxStyleSheet() = default;

// The base class decides first; if it refuses, the parent link and the set stay as they were. A
// name that finds no style of this family still returns true, with the set left without a parent.
bool TxStyleSheet::SetParent(const String& parentName) {
    if (!PlxStyleSheet::SetParent(parentName)) return false;
    PlxStyleSheet* parent = parentName.IsEmpty() ? nullptr : GetPool().Find(parentName, GetFamily());
    parent_ = parent;
    // This builds the set if it does not exist yet, so a style with a parent name has a set from
    // here on.
    GetItemSet().SetParent(parent ? &parent->GetItemSet() : nullptr);
    return true;
}

PlxItemSet& TxStyleSheet::GetItemSet() {
    if (pSet_) return *pSet_;
    PlxItemPool& pool = GetPool().GetPool();
    if (GetFamily() != TX_STYLE_PAGE) {
        // Every family except the page family gets the one range of cell attributes.
        pSet_ = new PlxItemSet(pool, ATTR_PATTERN_START, ATTR_PATTERN_END);
        return *pSet_;
    }
    pSet_ = new PlxItemSet(pool, kPageRanges);
    // Header and footer start from the pool's default attribute set, with
    // their own inner lines and height.
    // (A pool without the document's defaults gives plain sets.)
    const PlxPoolItem& inner = pool.GetDefaultItem(ATTR_BORDER_INNER);
    // The default is cloned because the table flag is changed below, and the pool's own item must
    // keep its value. The type test has to come before the cast, since the pool may hold a plain
    // item under this id.
    std::unique_ptr<BoxInfoItem> lines(inner.IsA(BoxInfoItem::StaticType()) ? static_cast<BoxInfoItem*>(inner.Clone())
                                                                            : new BoxInfoItem(ATTR_BORDER_INNER));
    lines->SetTable(false);
    const SizeItem size(ATTR_PAGE_SIZE, 0, kHeaderFooterHeight);
    for (uint16_t which : {ATTR_PAGE_HEADERSET, ATTR_PAGE_FOOTERSET}) {
        const PlxPoolItem& def = pool.GetDefaultItem(which);
        if (!def.IsA(PlxSetItem::StaticType())) continue;
        // Works on a clone of the default set, for the same reason. Both items must be put in
        // before release(), which leaves the local pointer empty and gives the set to the
        // PlxSetItem.
        std::unique_ptr<PlxItemSet> set(static_cast<const PlxSetItem&>(def).GetItemSet().Clone(true));
        set->Put(*lines);
        set->Put(size);
        pSet_->Put(PlxSetItem(which, set.release()));
    }
    pSet_->Put(*lines);
    return *pSet_;
}

bool TxStyleSheet::IsUsed() const {
    if (GetFamily() != TX_STYLE_CELL) return true;
    return document_ && document_->IsStyleUsed(*this);
}

// Without a parent the cast yields null, which equals no broadcaster's address, so nothing is cut.
// The cast also converts to the base class pointer, so that both sides compare the same subobject.
// Every hint still goes on to the base class.
void TxStyleSheet::Notify(PlxBroadcaster& broadcaster, const PlxHint& hint) {
    // Only the parent's death matters: the broadcaster is half destroyed by
    // now, so it is recognised by its address alone.
    if (hint.IsA(PlxIdHint::StaticType()) && static_cast<const PlxIdHint&>(hint).GetId() == PLX_HINT_DYING &&
        &broadcaster == static_cast<PlxBroadcaster*>(parent_)) {
        if (pSet_) pSet_->SetParent(nullptr);
        parent_ = nullptr;
    }
    PlxStyleSheet::Notify(broadcaster, hint);
}

// TxStyleSheetPool

TxStyleSheetPool::TxStyleSheetPool(PlxItemPool& pool, TxStyleUser* document)
    : PlxStyleSheetPool(pool), document_(document) {}

TxStyleSheetPool::~TxStyleSheetPool() = default;

// Passing document_ on is what lets IsUsed of the new style ask the document.
PlxStyleSheet* TxStyleSheetPool::Create(const String& name, uint16_t family, uint16_t mask) {
    return new TxStyleSheet(name, *this, family, mask, document_);
}

// A TxStyleSheet is copied with its own document, which may differ from this pool's. A sheet of
// another class gives only its name, family and mask; its attributes and parent are not taken
// over.
PlxStyleSheet* TxStyleSheetPool::Create(const PlxStyleSheet& sheet) {
    if (const auto* tx = dynamic_cast<const TxStyleSheet*>(&sheet)) return new TxStyleSheet(*tx);
    auto* copy = new TxStyleSheet(sheet.GetName(), *this, sheet.GetFamily(), sheet.GetMask(), document_);
    return copy;
}

void TxStyleSheetPool::Erase(PlxStyleSheet* sheet) {
    if (!sheet) return;
    // Must run while the sheet is alive, because the patterns take their name from it.
    ReleasePatterns(GetPool(), sheet);
    PlxStyleSheetPool::Erase(sheet);
}

void TxStyleSheetPool::Clear() {
    ReleasePatterns(GetPool(), nullptr);
    PlxStyleSheetPool::Clear();
}

void TxStyleSheetPool::CreateStandardStyles(const TxPrinterInfo* printer) {
    // Declared at function level so that the pointer set below stays valid to the end.
    const TxPrinterInfo defaultPrinter;
    if (!printer) printer = &defaultPrinter;

    ResourceManager resources(String("tabrix3"));
    const String standard = resources.GetString(RID_STANDARD_PAGE_STYLE);
    const String second = resources.GetListString(RID_PROGRAM_STRINGS, STR_STYLE_RESULT);
    const String delimiter = resources.GetListString(RID_PROGRAM_STRINGS, STR_FIELD_DELIMITER);
    const String tableField = resources.GetListString(RID_PROGRAM_STRINGS, STR_FIELD_TABLE);
    const String pageWord = resources.GetListString(RID_PROGRAM_STRINGS, STR_PAGE_WORD);
    const String pageField = resources.GetListString(RID_PROGRAM_STRINGS, STR_FIELD_PAGE);

    const PageItem page(ATTR_PAGE, printer->bLandscape);
    const PaperBinItem bin(ATTR_PAGE_PAPERBIN, printer->nPaperBin);
    const SizeItem paper(ATTR_PAGE_SIZE, printer->nPaperWidth, printer->nPaperHeight);
    const LRSpaceItem lrSpace(ATTR_LRSPACE, kPageMargin, kPageMargin, kPageMargin, 0);
    const ULSpaceItem ulSpace(ATTR_ULSPACE, kPageMargin, kPageMargin);

    Make(standard, TX_STYLE_CELL, 1);
    Make(second, TX_STYLE_CELL, 1).GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));

    // Shares its name with the standard cell style; styles are looked up by name and family
    // together, so the two do not collide. GetItemSet has already put in the header and footer
    // sets when the page items follow.
    PlxItemSet& pageSet = Make(standard, TX_STYLE_PAGE, 1).GetItemSet();
    pageSet.Put(page);
    pageSet.Put(bin);
    pageSet.Put(paper);
    pageSet.Put(lrSpace);
    pageSet.Put(ulSpace);

    EditEngine engine;
    engine.SetText(String());
    // One empty text serves the left and right areas of both header and footer. It is owned here
    // and outlives both items.
    const std::unique_ptr<EditTextObject> empty = engine.CreateTextObject();

    TxPageHFItem header(ATTR_PAGE_HEADERRIGHT);
    // The delimiter on both sides sets the field name apart from plain text. The footer mixes
    // both: the page word and a blank stay text, and the field follows.
    engine.SetText(delimiter + tableField + delimiter);
    header.SetCenterArea(engine.CreateTextObject().get());
    header.SetLeftArea(empty.get());
    header.SetRightArea(empty.get());
    pageSet.Put(header);

    TxPageHFItem footer(ATTR_PAGE_FOOTERRIGHT);
    engine.SetText(pageWord + " " + delimiter + pageField + delimiter);
    footer.SetCenterArea(engine.CreateTextObject().get());
    footer.SetLeftArea(empty.get());
    footer.SetRightArea(empty.get());
    pageSet.Put(footer);
}
