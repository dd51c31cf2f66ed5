/*
 * Tests the document's style sheets: the standard styles, the item sets given to each family,
 * parent links, the question whether a style is in use, erasing, and a round trip through a
 * stream. The fixture joins a document pool, a stub that answers for the document, and a style
 * pool built on both. Styles come from CreateStandardStyles or Make and are looked up by name and
 * family together. Expected names and header texts are read from the tabrix3 resources, and two of
 * them are also checked as literals.
 */
#include <set>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxDocumentPool.h"
#include "core/TxPageItems.h"
#include "core/TxStyleSheet.h"
#include "obitems/BoxItem.h"
#include "obitems/FontItem.h"
#include "obitems/LRSpaceItem.h"
#include "obitems/PageItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxSetItem.h"
#include "rtools/ObStream.h"
#include "rtools/ResourceManager.h"
#include "textengine/EditTextObject.h"

namespace {

// Plays the document's part in IsUsed. Sheets are compared by address, so a test enters the very
// object it wants to count as used.
class UsageStub : public TxStyleUser {
public:
    std::set<const TxStyleSheet*> used;
    bool IsStyleUsed(const TxStyleSheet& sheet) const override { return used.count(&sheet) != 0; }
};

// The order of the members matters: styles is built from pool and usage, so it must be declared
// after them, which also destroys it first.
class TxStyleSheetTest : public ::testing::Test {
protected:
    TxDocumentPool pool;
    UsageStub usage;
    TxStyleSheetPool styles{pool, &usage};

    TxStyleSheet* Find(const char* name, uint16_t family) {
        return static_cast<TxStyleSheet*>(styles.Find(String(name), family));
    }
};

// The cast is unchecked, so T must be the class of the item kept under this id.
template <class T>
const T& Item(const PlxItemSet& set, uint16_t which) {
    return static_cast<const T&>(set.Get(which, false));
}

}  // namespace

// The standard name is held twice in the resources, and lookups by "Standard" rely on both texts
// being equal. The other entries are the parts from which the next test builds its expected style
// name and header texts.
TEST(TxStyleTexts, StandardNameIsOneTextInBothPlaces) {
    ResourceManager resources(String("tabrix3"));
    ASSERT_TRUE(resources.IsAvailable());
    EXPECT_EQ(resources.GetString(364), "Standard");
    EXPECT_EQ(resources.GetListString(25015, 132), "Standard");
    for (uint16_t id : {133, 149, 150, 155, 159})
        EXPECT_FALSE(resources.GetListString(25015, id).IsEmpty()) << "list entry " << id;
}

// A printer's landscape flag, bin and paper size must reach the page style as they are. The width
// is already the longer side here, so the flag must not swap the two again.
TEST_F(TxStyleSheetTest, StandardStylesOfANewDocument) {
    TxPrinterInfo printer;
    printer.bLandscape = true;
    printer.nPaperBin = 2;
    printer.nPaperWidth = 16838;
    printer.nPaperHeight = 11906;
    styles.CreateStandardStyles(&printer);
    ResourceManager resources(String("tabrix3"));
    const String second = resources.GetListString(25015, 133);
    const String delim = resources.GetListString(25015, 149);

    // Two cell styles and one page style. "Standard" exists in both families, so the name alone
    // does not identify a style.
    ASSERT_EQ(styles.Count(), 3);
    TxStyleSheet* standard = Find("Standard", TX_STYLE_CELL);
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->GetMask(), 1);
    EXPECT_EQ(standard->GetItemSet().Count(), 0) << "the standard cell style keeps all pool defaults";

    TxStyleSheet* bold = static_cast<TxStyleSheet*>(styles.Find(second, TX_STYLE_CELL));
    ASSERT_TRUE(bold);
    EXPECT_EQ(bold->GetItemSet().Count(), 1);
    EXPECT_EQ(Item<WeightItem>(bold->GetItemSet(), ATTR_FONT_WEIGHT).GetWeight(), WEIGHT_BOLD);

    TxStyleSheet* page = Find("Standard", TX_STYLE_PAGE);
    ASSERT_TRUE(page);
    const PlxItemSet& set = page->GetItemSet();
    EXPECT_TRUE(Item<PageItem>(set, ATTR_PAGE).IsLandscape());
    EXPECT_EQ(Item<PaperBinItem>(set, ATTR_PAGE_PAPERBIN).GetValue(), 2);
    EXPECT_EQ(Item<SizeItem>(set, ATTR_PAGE_SIZE).GetWidth(), 16838);
    EXPECT_EQ(Item<SizeItem>(set, ATTR_PAGE_SIZE).GetHeight(), 11906);
    const auto& lr = Item<LRSpaceItem>(set, ATTR_LRSPACE);
    EXPECT_EQ(lr.GetLeft(), 1134);
    EXPECT_EQ(lr.GetRight(), 1134);
    EXPECT_EQ(lr.GetTextLeft(), 1134);
    EXPECT_EQ(lr.GetFirstLineOffset(), 0);
    EXPECT_EQ(Item<ULSpaceItem>(set, ATTR_ULSPACE).GetUpper(), 1134);
    EXPECT_EQ(Item<ULSpaceItem>(set, ATTR_ULSPACE).GetLower(), 1134);

    // With the German resources the delimiter is "#", so entry 155 gives "#TABELLE#", and 159 with
    // 150 gives "Seite #SEITE#".
    struct HF {
        uint16_t which;
        String centre;
    } hfs[] = {
        {ATTR_PAGE_HEADERRIGHT, delim + resources.GetListString(25015, 155) + delim},
        {ATTR_PAGE_FOOTERRIGHT,
         resources.GetListString(25015, 159) + " " + delim + resources.GetListString(25015, 150) + delim},
    };
    for (const HF& h : hfs) {
        // The item must be stored in the set itself; a pool default would not do. The areas are
        // then tested for null because the lines below dereference them.
        ASSERT_EQ(set.GetItemState(h.which, false), PLX_ITEM_SET) << h.which;
        const auto& item = Item<TxPageHFItem>(set, h.which);
        ASSERT_TRUE(item.GetCenterArea() && item.GetLeftArea() && item.GetRightArea()) << h.which;
        EXPECT_EQ(item.GetCenterArea()->GetText(), h.centre) << h.which;
        EXPECT_TRUE(item.GetLeftArea()->GetText().IsEmpty()) << h.which;
        EXPECT_TRUE(item.GetRightArea()->GetText().IsEmpty()) << h.which;
    }
    // The expectations above are built from the resources and would follow a changed text. These
    // literals would not.
    EXPECT_EQ(Item<TxPageHFItem>(set, ATTR_PAGE_HEADERRIGHT).GetCenterArea()->GetText(), "#TABELLE#");
    EXPECT_EQ(Item<TxPageHFItem>(set, ATTR_PAGE_FOOTERRIGHT).GetCenterArea()->GetText(), "Seite #SEITE#");
}

TEST_F(TxStyleSheetTest, WithoutPrinterA4Portrait) {
    styles.CreateStandardStyles();
    const PlxItemSet& set = Find("Standard", TX_STYLE_PAGE)->GetItemSet();
    EXPECT_FALSE(Item<PageItem>(set, ATTR_PAGE).IsLandscape());
    EXPECT_EQ(Item<SizeItem>(set, ATTR_PAGE_SIZE).GetWidth(), 11906);
    EXPECT_EQ(Item<SizeItem>(set, ATTR_PAGE_SIZE).GetHeight(), 16838);
}

// The ranges decide which items a style can hold. Id 122 belongs to both families, while 100 is
// for cell styles only and 123 for neither.
TEST_F(TxStyleSheetTest, PageStyleSetHasHeaderAndFooterSets) {
    PlxItemSet& set = styles.Make(String("Seite"), TX_STYLE_PAGE, 1).GetItemSet();
    for (uint16_t w : {118, 120, 121, 122, 124, 133, 143}) EXPECT_TRUE(set.IsInRange(w)) << w;
    for (uint16_t w : {100, 117, 119, 123}) EXPECT_FALSE(set.IsInRange(w)) << w;
    // Header and footer each carry a nested item set with its own size and border info, separate
    // from those of the page.
    for (uint16_t which : {ATTR_PAGE_HEADERSET, ATTR_PAGE_FOOTERSET}) {
        ASSERT_EQ(set.GetItemState(which, false), PLX_ITEM_SET) << which;
        const PlxItemSet& hf = Item<PlxSetItem>(set, which).GetItemSet();
        EXPECT_EQ(Item<SizeItem>(hf, ATTR_PAGE_SIZE).GetHeight(), 284) << which;
        EXPECT_EQ(Item<SizeItem>(hf, ATTR_PAGE_SIZE).GetWidth(), 0) << which;
        EXPECT_EQ(Item<BoxInfoItem>(hf, ATTR_BORDER_INNER).GetFlags() & 0x01, 0) << which;
        EXPECT_TRUE(hf.IsInRange(ATTR_PAGE_SHARED)) << which;
    }
    EXPECT_EQ(set.GetItemState(ATTR_BORDER_INNER, false), PLX_ITEM_SET);
    EXPECT_EQ(Item<BoxInfoItem>(set, ATTR_BORDER_INNER).GetFlags() & 0x01, 0);

    PlxItemSet& cell = styles.Make(String("Zelle"), TX_STYLE_CELL, 1).GetItemSet();
    EXPECT_TRUE(cell.IsInRange(100));
    EXPECT_TRUE(cell.IsInRange(122));
    EXPECT_FALSE(cell.IsInRange(123));
}

// A style without a weight of its own finds the bold one through the parent set. SetParent returns
// true even for an unknown name, so success does not prove that a link exists.
TEST_F(TxStyleSheetTest, ParentLinksTheSets) {
    TxStyleSheet& base = static_cast<TxStyleSheet&>(styles.Make(String("Basis"), TX_STYLE_CELL, 1));
    TxStyleSheet& child = static_cast<TxStyleSheet&>(styles.Make(String("Kind"), TX_STYLE_CELL, 1));
    base.GetItemSet().Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    EXPECT_TRUE(child.SetParent(String("Basis")));
    EXPECT_EQ(child.GetItemSet().GetParent(), &base.GetItemSet());
    EXPECT_EQ(static_cast<const WeightItem&>(child.GetItemSet().Get(ATTR_FONT_WEIGHT)).GetWeight(), WEIGHT_BOLD);

    EXPECT_TRUE(child.SetParent(String("Niemand")));
    EXPECT_FALSE(child.GetItemSet().GetParent()) << "a parent name naming no style gives no parent set";

    EXPECT_TRUE(child.SetParent(String("Basis")));
    // base must not be used after this call; the child's link has to be cut along with it.
    styles.Erase(&base);
    EXPECT_FALSE(child.GetItemSet().GetParent()) << "the erased parent's set must not stay linked";
}

// Only the cell style depends on the document's answer. The page style counts as used although the
// stub does not hold it, even with the same name.
TEST_F(TxStyleSheetTest, IsUsedAsksTheDocumentForCellStyles) {
    TxStyleSheet& cell = static_cast<TxStyleSheet&>(styles.Make(String("A"), TX_STYLE_CELL, 1));
    TxStyleSheet& page = static_cast<TxStyleSheet&>(styles.Make(String("A"), TX_STYLE_PAGE, 1));
    EXPECT_FALSE(cell.IsUsed());
    usage.used.insert(&cell);
    EXPECT_TRUE(cell.IsUsed());
    EXPECT_TRUE(page.IsUsed());
    EXPECT_EQ(cell.GetDocument(), &usage);
}

// Erasing a style clears the pointer in a pooled pattern but leaves the style's name and family
// there, so the pattern still tells which style it had.
TEST_F(TxStyleSheetTest, EraseUnlinksPatternsAndNullIsIgnored) {
    styles.Erase(nullptr);
    TxStyleSheet& style = static_cast<TxStyleSheet&>(styles.Make(String("Weg"), TX_STYLE_CELL, 1));
    TxCellPattern p(&pool);
    p.SetStyleSheet(&style);
    const TxCellPattern& pooled = static_cast<const TxCellPattern&>(pool.Put(p));
    // p is a local pattern and not the pooled copy, so its own pointer to the style is cleared by
    // hand before the style goes.
    p.SetStyleSheet(nullptr);
    styles.Erase(&style);
    EXPECT_FALSE(styles.Find(String("Weg"), TX_STYLE_CELL));
    EXPECT_FALSE(pooled.GetStyleSheet());
    ASSERT_TRUE(pooled.GetStyleName());
    EXPECT_EQ(*pooled.GetStyleName(), "Weg");
    EXPECT_EQ(pooled.GetStyleFamily(), TX_STYLE_CELL);
    // Gives back the reference taken by Put above.
    pool.Remove(pooled);
}

// Items come first in the stream and styles second, and loading must follow the same order. The
// second style pool has no document to ask, which is enough as long as nobody calls IsUsed on its
// cell styles.
TEST_F(TxStyleSheetTest, StylesStoreAndLoad) {
    styles.CreateStandardStyles();
    MemoryStream stream;
    ASSERT_TRUE(pool.Store(stream));
    ASSERT_TRUE(styles.Store(stream));
    stream.Seek(0);
    TxDocumentPool pool2;
    TxStyleSheetPool styles2(pool2, nullptr);
    ASSERT_TRUE(pool2.Load(stream, 1));
    ASSERT_TRUE(styles2.Load(stream));
    ASSERT_EQ(styles2.Count(), 3);
    for (uint16_t i = 0; i < styles.Count(); ++i) {
        PlxStyleSheet* a = styles.GetSheet(i);
        PlxStyleSheet* b = styles2.Find(a->GetName(), a->GetFamily());
        ASSERT_TRUE(b) << a->GetName().GetStr();
        EXPECT_TRUE(dynamic_cast<TxStyleSheet*>(b)) << "loaded through the document's factory";
        EXPECT_EQ(a->GetItemSet().Count(), b->GetItemSet().Count()) << a->GetName().GetStr();
        for (uint16_t w = ATTR_START; w <= ATTR_END; ++w) {
            const PlxPoolItem* ia = a->GetItemSet().GetItem(w);
            const PlxPoolItem* ib = b->GetItemSet().GetItem(w);
            // An id may be missing on both sides, but not on one alone. The continue also keeps
            // the comparison below from dereferencing null.
            if (!ia || !ib) {
                EXPECT_EQ(!ia, !ib) << w;
                continue;
            }
            if (w == ATTR_PAGE_HEADERSET || w == ATTR_PAGE_FOOTERSET) continue;  // sets of other pools
            EXPECT_TRUE(*ia == *ib) << a->GetName().GetStr() << " which " << w;
        }
    }
}
