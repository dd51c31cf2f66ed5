/*
 * Tests the item pool of a document: its default items, its slot ids, and how items are shared,
 * cloned, stored and loaded. The table kDefaults holds one row for each which id from 100 to 143,
 * with the expected slot and a check for the default item, and one test compares the pool with it.
 * The other tests put items into pools and follow them by address, reference count or index. An
 * item obtained from Put stays in its pool until it has been removed as often as it was put.
 */
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocumentPool.h"
#include "core/TxPageItems.h"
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
#include "rtools/ObStream.h"
#include "textengine/EditTextObject.h"

namespace {

// Casts an item to T if its runtime type is T or derived from it, otherwise gives null. Callers
// test the pointer before reading values, so a default of the wrong type fails the check instead
// of being misread.
template <class T>
const T* As(const PlxPoolItem& item) {
    return item.IsA(T::StaticType()) ? static_cast<const T*>(&item) : nullptr;
}

// False for a wrong value and also for an item that is no PlxBoolItem.
bool IsBool(const PlxPoolItem& item, bool value) {
    const auto* b = As<PlxBoolItem>(item);
    return b && b->GetValue() == value;
}

struct DefaultCase {
    uint16_t which;
    // 0 means that no separate slot is expected, and GetSlotId must then return the which id
    // itself, as for 115. Ids 136 to 141 state the same result openly by using their own number.
    uint16_t slot;
    std::function<bool(const PlxPoolItem&)> check;
};

// The which ids a header or footer set has to serve. They have gaps, so a single first and last id
// would not describe them.
const uint16_t kHeaderFooterWhich[] = {118, 120, 121, 122, 124, 125, 129, 133, 134, 135};

// Accepts an empty set that serves exactly the ids in kHeaderFooterWhich. Each listed id must be
// in range, and the total must equal the 10 ids listed, so one extra id in the set makes the check
// fail.
bool IsHeaderFooterSet(const PlxPoolItem& item) {
    const auto* s = As<PlxSetItem>(item);
    if (!s || s->GetItemSet().Count() != 0) return false;
    uint32_t total = 0;
    for (uint16_t w : kHeaderFooterWhich) {
        if (!s->GetItemSet().IsInRange(w)) return false;
        ++total;
    }
    return s->GetItemSet().TotalCount() == total;
}

// The item exists, but none of its three areas has a text object.
bool IsEmptyHF(const PlxPoolItem& item) {
    const auto* hf = As<TxPageHFItem>(item);
    return hf && !hf->GetLeftArea() && !hf->GetCenterArea() && !hf->GetRightArea();
}

// The expected defaults in ascending which order. Where several ids share a base type, the entry
// tests the derived type first and then the value, as 106 and 107 do with two different bool
// items.
const DefaultCase kDefaults[] = {
    {100, 10007,
     [](const PlxPoolItem& i) {
         const auto* f = As<FontItem>(i);
         return f && f->GetFamily() == 5 && f->GetFamilyName() == "Arial" && f->GetStyleName() == "Standard" &&
                f->GetPitch() == 0 && f->GetCharSet() == 0;
     }},
    {101, 10015,
     [](const PlxPoolItem& i) {
         const auto* h = As<FontHeightItem>(i);
         return h && h->GetHeight() == 200 && h->GetProp() == 100;
     }},
    {102, 10009, [](const PlxPoolItem& i) { return As<WeightItem>(i) && As<WeightItem>(i)->GetWeight() == 5; }},
    {103, 10008, [](const PlxPoolItem& i) { return As<PostureItem>(i) && As<PostureItem>(i)->GetPosture() == 0; }},
    {104, 10014,
     [](const PlxPoolItem& i) { return As<UnderlineItem>(i) && As<UnderlineItem>(i)->GetUnderline() == 0; }},
    {105, 10013,
     [](const PlxPoolItem& i) { return As<CrossedOutItem>(i) && As<CrossedOutItem>(i)->GetStrikeout() == 0; }},
    {106, 10012, [](const PlxPoolItem& i) { return As<FontEffectItemA>(i) && IsBool(i, false); }},
    {107, 10010, [](const PlxPoolItem& i) { return As<FontEffectItemB>(i) && IsBool(i, false); }},
    {108, 10017, [](const PlxPoolItem& i) { return As<ColorItem>(i) && As<ColorItem>(i)->GetValue() == Color(); }},
    {109, 10020,
     [](const PlxPoolItem& i) { return As<LanguageItem>(i) && As<LanguageItem>(i)->GetLanguage() == 1031; }},
    {110, 10226, [](const PlxPoolItem& i) { return As<HorJustifyItem>(i) && As<HorJustifyItem>(i)->GetValue() == 0; }},
    {111, 10227, [](const PlxPoolItem& i) { return As<VerJustifyItem>(i) && As<VerJustifyItem>(i)->GetValue() == 0; }},
    {112, 10229, [](const PlxPoolItem& i) { return As<PlxEnumItem>(i) && As<PlxEnumItem>(i)->GetValue() == 0; }},
    {113, 10230, [](const PlxPoolItem& i) { return IsBool(i, false); }},
    {114, 10228,
     [](const PlxPoolItem& i) {
         const auto* m = As<TxMarginItem>(i);
         return m && m->GetLeftMargin() == 20 && m->GetTopMargin() == 20 && m->GetRightMargin() == 20 &&
                m->GetBottomMargin() == 20;
     }},
    {115, 0,
     [](const PlxPoolItem& i) {
         const auto* m = As<TxMergeItem>(i);
         return m && m->GetColMerge() == 0 && m->GetRowMerge() == 0;
     }},
    {116, 0, [](const PlxPoolItem& i) { return As<TxMergeFlagItem>(i) && As<TxMergeFlagItem>(i)->GetValue() == 0; }},
    {117, 10085,
     [](const PlxPoolItem& i) { return As<TxNumberFormatItem>(i) && As<TxNumberFormatItem>(i)->GetValue() == 0; }},
    {118, 10001, [](const PlxPoolItem& i) { return As<BrushItem>(i) && As<BrushItem>(i)->GetStyle() == BRUSH_NULL; }},
    {119, 20036,
     [](const PlxPoolItem& i) {
         // Cells are protected by default, while nothing is hidden on screen or in print.
         const auto* p = As<TxProtectionItem>(i);
         return p && p->GetProtect() && !p->GetHideFormula() && !p->GetHideCell() && !p->GetHidePrint();
     }},
    {120, 10024, [](const PlxPoolItem& i) { return As<BoxItem>(i) && !As<BoxItem>(i)->HasLine(); }},
    {121, 10023,
     [](const PlxPoolItem& i) {
         const auto* b = As<BoxInfoItem>(i);
         // Only the three low flag bits are compared, and of these just the lowest may be set.
         // Higher bits may have any value.
         return b && !b->GetHori() && !b->GetVert() && (b->GetFlags() & 0x07) == 0x01;
     }},
    {122, 10025,
     [](const PlxPoolItem& i) {
         const auto* s = As<ShadowItem>(i);
         return s && s->GetColor() == Color() && s->GetWidth() == 100 && s->GetLocation() == 0;
     }},
    {123, 0,
     [](const PlxPoolItem& i) {
         // The set of a pattern covers 100 to 122 and stops before 123, the id of patterns
         // themselves. The default pattern knows its style by name and family but has no style
         // sheet attached.
         const auto* p = dynamic_cast<const TxCellPattern*>(&i);
         return p && p->GetItemSet().Count() == 0 && p->GetItemSet().IsInRange(100) && p->GetItemSet().IsInRange(122) &&
                !p->GetItemSet().IsInRange(123) && p->GetStyleName() && *p->GetStyleName() == "Standard" &&
                p->GetStyleFamily() == 2 && !p->GetStyleSheet();
     }},
    {124, 10048, [](const PlxPoolItem& i) { return As<LRSpaceItem>(i) != nullptr; }},
    {125, 10049, [](const PlxPoolItem& i) { return As<ULSpaceItem>(i) != nullptr; }},
    {126, 10050, [](const PlxPoolItem& i) { return As<PageItem>(i) && !As<PageItem>(i)->IsLandscape(); }},
    {127, 10053, [](const PlxPoolItem& i) { return As<PageItem>(i) != nullptr; }},
    {128, 10054, [](const PlxPoolItem& i) { return As<PaperBinItem>(i) && As<PaperBinItem>(i)->GetValue() == 0; }},
    {129, 10051, [](const PlxPoolItem& i) { return As<SizeItem>(i) != nullptr; }},
    {130, 10052, [](const PlxPoolItem& i) { return As<SizeItem>(i) != nullptr; }},
    {131, 10056, [](const PlxPoolItem& i) { return IsBool(i, false); }},
    {132, 10057, [](const PlxPoolItem& i) { return IsBool(i, false); }},
    {133, 10060, [](const PlxPoolItem& i) { return IsBool(i, true); }},
    {134, 10061, [](const PlxPoolItem& i) { return IsBool(i, false); }},
    {135, 10062, [](const PlxPoolItem& i) { return IsBool(i, true); }},
    {136, 136,
     [](const PlxPoolItem& i) {
         // Compared with a default-constructed parameter object, so the check follows whatever
         // defaults that type has.
         return As<TxPageTableItem>(i) && As<TxPageTableItem>(i)->GetParam() == TxPageTableParam();
     }},
    {137, 137,
     [](const PlxPoolItem& i) {
         return As<TxPageAreaItem>(i) && As<TxPageAreaItem>(i)->GetParam() == TxPageAreaParam();
     }},
    {138, 138, IsEmptyHF},
    {139, 139, IsEmptyHF},
    {140, 140, IsEmptyHF},
    {141, 141, IsEmptyHF},
    {142, 10058, IsHeaderFooterSet},
    {143, 10059, IsHeaderFooterSet},
};

}  // namespace

TEST(TxDocumentPool, EveryWhichIdHasItsDefaultAndSlot) {
    // 143 - 100 + 1 = 44, so an id added to the pool or lost from the table shows up here.
    ASSERT_EQ(std::size(kDefaults), 44u);
    TxDocumentPool pool;
    EXPECT_EQ(pool.GetName(), "TxDocumentPool");
    EXPECT_EQ(pool.GetFirstWhich(), 100);
    EXPECT_EQ(pool.GetLastWhich(), 143);
    EXPECT_FALSE(pool.GetSecondaryPool());
    for (const DefaultCase& c : kDefaults) {
        const PlxPoolItem& item = pool.GetDefaultItem(c.which);
        EXPECT_EQ(item.Which(), c.which) << "which " << c.which;
        EXPECT_TRUE(c.check(item)) << "default of which " << c.which;
        // With slot 0 the which id is expected back: GetSlotId(115) gives 115, while
        // GetSlotId(100) gives 10007.
        EXPECT_EQ(pool.GetSlotId(c.which), c.slot ? c.slot : c.which) << "slot of which " << c.which;
        // The way back from slot to which id is tested only where the two differ.
        if (c.slot && c.slot != c.which) {
            EXPECT_EQ(pool.GetWhich(c.slot), c.which) << "which of slot " << c.slot;
        }
    }
    // Compares addresses: the default of 123 must be the very object GetDefaultPattern returns,
    // not an equal copy.
    EXPECT_EQ(&pool.GetDefaultItem(123), &pool.GetDefaultPattern());
}

TEST(TxDocumentPool, SecondaryPoolServesOtherWhichIds) {
    // The application's pool takes a document pool as its secondary pool.
    TxDocumentPool* doc = new TxDocumentPool;
    PlxItemPool app(String("TxMessagePool"), 1100, 1110);
    app.SetSecondaryPool(doc);
    // 119 lies outside 1100 to 1110, the range of app, so it can be served only through the
    // secondary pool.
    EXPECT_TRUE(app.IsServed(119));
    EXPECT_TRUE(As<TxProtectionItem>(app.GetDefaultItem(119)));
    // The item is put through app but has to be stored in doc, which the item count of which id
    // 115 shows.
    const PlxPoolItem& put = app.Put(TxMergeItem(2, 3));
    EXPECT_EQ(doc->GetItemCount(115), 1);
    app.Remove(put);
    // app lives until the end of the test, so it must let go of the document pool before that pool
    // is deleted.
    app.SetSecondaryPool(nullptr);
    delete doc;

    // A document pool owns a secondary pool given to it.
    TxDocumentPool owner(new PlxItemPool(String("Other"), 2000, 2001));
    EXPECT_TRUE(owner.GetSecondaryPool());
}

TEST(TxDocumentPool, CloneIsAPlainPoolWithTheDefaults) {
    TxDocumentPool pool;
    std::unique_ptr<PlxItemPool> copy(pool.Clone());
    // The clone is used through the base class only. Code that needs TxDocumentPool methods cannot
    // get them from a clone.
    EXPECT_FALSE(dynamic_cast<TxDocumentPool*>(copy.get()));
    for (uint16_t w = 100; w <= 143; ++w) {
        // The pattern is left out of the comparison with == and examined below by its pool and
        // style name.
        if (w == 123) continue;
        EXPECT_TRUE(copy->GetDefaultItem(w) == pool.GetDefaultItem(w)) << w;
    }
    // The copy's default pattern and header sets live in the copy.
    const auto* pattern = dynamic_cast<const TxCellPattern*>(&copy->GetDefaultItem(123));
    ASSERT_TRUE(pattern);
    EXPECT_EQ(pattern->GetItemSet().GetPool(), copy.get());
    ASSERT_TRUE(pattern->GetStyleName());
    EXPECT_EQ(*pattern->GetStyleName(), "Standard");
    // The cast relies on the default of 142 being a PlxSetItem, which the entry for 142 in
    // kDefaults checks.
    EXPECT_EQ(static_cast<const PlxSetItem&>(copy->GetDefaultItem(142)).GetItemSet().GetPool(), copy.get());
}

TEST(TxDocumentPool, PutSharesEqualItemsAndCountsReferences) {
    TxDocumentPool pool;
    const PlxPoolItem& a = pool.Put(TxProtectionItem(false, true, false, false));
    const PlxPoolItem& b = pool.Put(TxProtectionItem(false, true, false, false));
    // Putting an equal item returns the object already stored and raises its count instead of
    // adding a second one.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.GetRefCount(), 2);
    const PlxPoolItem& c = pool.Put(TxProtectionItem(true, true, false, false));
    EXPECT_NE(&a, &c);
    // a and b are the same object, but each Put needs its own Remove. The first one only lowers
    // the count from 2 to 1, so a may still be read afterwards.
    pool.Remove(b);
    EXPECT_EQ(a.GetRefCount(), 1);
    pool.Remove(a);
    pool.Remove(c);
    // Two different items were stored, so indices 0 and 1 are where a leftover would be found.
    EXPECT_FALSE(pool.GetItem(119, 0));
    EXPECT_FALSE(pool.GetItem(119, 1));
}

TEST(TxDocumentPool, TruncatedPoolStreamLeavesAnEmptyUsablePool) {
    TxDocumentPool pool;
    // p works on pool, so it is declared after it and destroyed before it.
    TxCellPattern p(&pool);
    p.GetItemSet().Put(TxMergeItem(2, 2));
    p.GetItemSet().Put(TxProtectionItem(false, false, true, true));
    const PlxPoolItem& pattern = pool.Put(p);
    TxPageHFItem header(ATTR_PAGE_HEADERRIGHT);
    EditTextObject text(String("Kopf\nZeile"));
    header.SetCenterArea(&text);
    const PlxPoolItem& hf = pool.Put(header);
    TxPageAreaParam area;
    area.nTableCount = 2;
    const PlxPoolItem& pa = pool.Put(TxPageAreaItem(ATTR_PAGE_AREA, &area));
    MemoryStream stream;
    ASSERT_TRUE(pool.Store(stream));
    // Copies the stream up to its end of data, so that prefixes of any length can be cut from it.
    const std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetEndOfData());

    {
        // The full stream must load first. Otherwise the failures below could have a cause other
        // than the cut.
        TxDocumentPool whole;
        MemoryStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ASSERT_TRUE(whole.Load(in, 1));
        // The index taken from the first pool finds the item in the loaded one, so storing and
        // loading must keep item indices.
        const auto* back = dynamic_cast<const TxPageHFItem*>(whole.GetItem(ATTR_PAGE_HEADERRIGHT, pool.GetIndex(hf)));
        ASSERT_TRUE(back && back->GetCenterArea());
        EXPECT_STREQ(back->GetCenterArea()->GetText().GetStr(), "Kopf\nZeile");
    }
    // Tries each length from 0 to one byte short of the whole. A cut may fall inside a number, a
    // text or a nested item, and each must give a failed load and a stream error.
    for (size_t len = 0; len < bytes.size(); ++len) {
        TxDocumentPool cut;
        MemoryStream in(bytes.data(), static_cast<uint32_t>(len));
        EXPECT_FALSE(cut.Load(in, 1)) << "length " << len;
        EXPECT_NE(in.GetError(), ERRCODE_NONE) << "length " << len;
        for (uint16_t w = ATTR_START; w <= ATTR_END; ++w)
            ASSERT_FALSE(cut.GetItem(w, 0)) << "length " << len << " which " << w;
        // The pool must still work after the failed load. A count of 1 shows that the item is new
        // and was not merged with a leftover.
        const PlxPoolItem& again = cut.Put(TxMergeItem(1, 5));
        EXPECT_EQ(again.GetRefCount(), 1) << "length " << len;
        cut.Remove(again);
    }
    // The references are released only now because hf was still needed for its index.
    pool.Remove(pattern);
    pool.Remove(hf);
    pool.Remove(pa);
}
