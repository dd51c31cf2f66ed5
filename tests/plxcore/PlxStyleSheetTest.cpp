/*
 * Drives a style sheet pool through small application classes whose sheets own item sets chained
 * by parent. Make has the pool create an AppSheet, SetParent links both the parent name and the
 * item set, and a value missing in a child's set is then looked up along that chain. Erasing a
 * sheet relinks its children. Stored styles refer to items of the item pool, so the item pool's
 * record is written and read before the styles' record on the same stream, and the reference
 * counts in the first must cover the styles in the second.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestPool.h"
#include "plxcore/PlxStyleSheet.h"
#include "rtools/ObStream.h"

namespace {

// A sheet class of an application: its set covers 1..3 and takes the
// parent's set as parent, as the spreadsheet's styles do.
class AppSheet : public PlxStyleSheet {
    // Pairs with PLX_IMPL_TYPEINFO below the class, which names PlxStyleSheet as the base. The IsA
    // checks in the tests tell an AppSheet from a plain sheet by it.
    PLX_TYPEINFO()
public:
    using PlxStyleSheet::PlxStyleSheet;
    // The set is made on first request, on the item pool behind the style pool. A sheet nobody
    // asks for its set stays without one, which StoreAndLoad checks with HasItemSet on "Seite".
    // Merely calling this therefore changes what the sheet holds.
    PlxItemSet& GetItemSet() override {
        if (!pSet_) pSet_ = new PlxItemSet(GetPool().GetPool(), 1, 3);
        return *pSet_;
    }
    // The base class decides first: it refuses a cycle or the sheet itself, and then the set's
    // parent stays as it was. After that the set follows the name. An empty name or one that Find
    // doesn't know gives a null parent set, yet the call still returns true. Find looks only in
    // this sheet's own family, so a page style never becomes the parent of a paragraph style.
    bool SetParent(const String& rName) override {
        if (!PlxStyleSheet::SetParent(rName)) return false;
        PlxStyleSheet* pParent = rName.IsEmpty() ? nullptr : GetPool().Find(rName, GetFamily());
        GetItemSet().SetParent(pParent ? &pParent->GetItemSet() : nullptr);
        return true;
    }

protected:
    // A dying parent takes its item set with it, so the link to that set is cut before anything
    // else happens. The base class gets each hint afterwards, the dying one included, and does its
    // own work on a set that no longer points at the parent's.
    void Notify(PlxBroadcaster& rBroadcaster, const PlxHint& rHint) override {
        if (rHint.IsA(PlxIdHint::StaticType()) && static_cast<const PlxIdHint&>(rHint).GetId() == PLX_HINT_DYING)
            GetItemSet().SetParent(nullptr);
        PlxStyleSheet::Notify(rBroadcaster, rHint);
    }
};
PLX_IMPL_TYPEINFO(AppSheet, PlxStyleSheet)

class AppSheetPool : public PlxStyleSheetPool {
public:
    using PlxStyleSheetPool::PlxStyleSheetPool;
    // Clearing here destroys the sheets while this object is still a complete AppSheetPool. In the
    // base destructor, virtual calls on the pool would no longer reach the overrides of this
    // class.
    ~AppSheetPool() override { Clear(); }

protected:
    // Sheets from Make and from Load come out as AppSheet because the pool creates them through
    // this override. A plain PlxStyleSheet would lack the set over 1..3 and the linking of parent
    // sets.
    PlxStyleSheet* Create(const String& rName, uint16_t nFamily, uint16_t nMask) override {
        return new AppSheet(rName, *this, nFamily, nMask);
    }
    // The unchecked cast holds only for sheets that are AppSheet objects, so a sheet copied into
    // this pool must come from a pool of the same kind.
    PlxStyleSheet* Create(const PlxStyleSheet& rSheet) override {
        return new AppSheet(static_cast<const AppSheet&>(rSheet));
    }
};

std::string Name(const PlxStyleSheet* p) { return p ? p->GetName().GetStr() : "(none)"; }

// A sheet is identified by name and family together: "Standard" exists twice, once for paragraphs
// and once for pages, and both count.
TEST(PlxStyleSheetPool, MakeFindErase) {
    TestPool aPool;
    AppSheetPool aStyles(aPool);
    PlxStyleSheet& rStandard = aStyles.Make(String("Standard"), PLX_STYLE_FAMILY_PARA, 1);
    PlxStyleSheet& rPage = aStyles.Make(String("Standard"), PLX_STYLE_FAMILY_PAGE, 1);
    PlxStyleSheet& rBold = aStyles.Make(String("Fett"), PLX_STYLE_FAMILY_PARA, 2);
    // Make ignores the new mask when the sheet exists. "Fett" was made with mask 2 and keeps it,
    // which is why the table below finds it with mask 2 and not with mask 1.
    EXPECT_EQ(&aStyles.Make(String("Fett"), PLX_STYLE_FAMILY_PARA, 1), &rBold) << "an existing sheet is kept";
    EXPECT_TRUE(rBold.IsA(AppSheet::StaticType()));
    EXPECT_EQ(aStyles.Count(), 3);

    // Name, family and mask must all match. With all families allowed, "Standard" gives the
    // paragraph sheet, which was made before the page sheet. The last row shows that names are
    // case-sensitive.
    struct Case {
        const char* pName;
        uint16_t nFamily, nMask;
        const PlxStyleSheet* pExpected;
    } aCases[] = {
        {"Standard", PLX_STYLE_FAMILY_PARA, PLX_STYLE_MASK_ALL, &rStandard},
        {"Standard", PLX_STYLE_FAMILY_PAGE, PLX_STYLE_MASK_ALL, &rPage},
        {"Standard", PLX_STYLE_FAMILY_ALL, PLX_STYLE_MASK_ALL, &rStandard},
        {"Fett", PLX_STYLE_FAMILY_PARA, 2, &rBold},
        {"Fett", PLX_STYLE_FAMILY_PARA, 1, nullptr},
        {"Fett", PLX_STYLE_FAMILY_PAGE, PLX_STYLE_MASK_ALL, nullptr},
        {"fett", PLX_STYLE_FAMILY_PARA, PLX_STYLE_MASK_ALL, nullptr},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(std::string(c.pName) + " " + std::to_string(c.nFamily) + " " + std::to_string(c.nMask));
        EXPECT_EQ(aStyles.Find(String(c.pName), c.nFamily, c.nMask), c.pExpected);
    }

    // First and Next obey the search mask, so the page sheet is skipped and the two paragraph
    // sheets come in the order they were made.
    aStyles.SetSearchMask(PLX_STYLE_FAMILY_PARA);
    std::vector<std::string> aSeen;
    for (PlxStyleSheet* p = aStyles.First(); p; p = aStyles.Next()) aSeen.push_back(Name(p));
    EXPECT_EQ(aSeen, (std::vector<std::string>{"Standard", "Fett"}));

    // Erasing null is allowed and changes nothing: the count drops from 3 to 2 through rBold
    // alone.
    aStyles.Erase(nullptr);
    aStyles.Erase(&rBold);
    EXPECT_EQ(aStyles.Find(String("Fett"), PLX_STYLE_FAMILY_PARA), nullptr);
    EXPECT_EQ(aStyles.Count(), 2);
}

TEST(PlxStyleSheetPool, ParentsAndErase) {
    TestPool aPool;
    AppSheetPool aStyles(aPool);
    PlxStyleSheet& rBase = aStyles.Make(String("Basis"), PLX_STYLE_FAMILY_PARA);
    PlxStyleSheet& rMiddle = aStyles.Make(String("Mitte"), PLX_STYLE_FAMILY_PARA);
    PlxStyleSheet& rLeaf = aStyles.Make(String("Blatt"), PLX_STYLE_FAMILY_PARA);
    // Only the base holds a value for which-id 1. The leaf's Get(1) must climb from "Blatt" over
    // "Mitte" to "Basis" to return 42.
    rBase.GetItemSet().Put(PlxUInt16Item(1, 42));
    EXPECT_TRUE(rMiddle.SetParent(String("Basis")));
    EXPECT_TRUE(rLeaf.SetParent(String("Mitte")));
    // "Blatt" already leads to "Basis" through "Mitte", so making it the parent of "Basis" would
    // close a loop in which a lookup never ends.
    EXPECT_FALSE(rBase.SetParent(String("Blatt"))) << "a cycle";
    EXPECT_FALSE(rBase.SetParent(String("Basis"))) << "itself";
    EXPECT_EQ(static_cast<const PlxUInt16Item&>(rLeaf.GetItemSet().Get(1)).GetValue(), 42);

    // Erasing the middle sheet moves the leaf up to the base.
    aStyles.Erase(&rMiddle);
    EXPECT_EQ(std::string(rLeaf.GetParent().GetStr()), "Basis");
    // The name and the set pointer are separate links, so both are checked. If only the name moved
    // up, the leaf's set would still point into the erased sheet.
    EXPECT_EQ(rLeaf.GetItemSet().GetParent(), &rBase.GetItemSet());
    EXPECT_EQ(static_cast<const PlxUInt16Item&>(rLeaf.GetItemSet().Get(1)).GetValue(), 42);

    // Erasing the base leaves the leaf without parent set.
    aStyles.Erase(&rBase);
    EXPECT_EQ(rLeaf.GetItemSet().GetParent(), nullptr);
    EXPECT_TRUE(rLeaf.GetParent().IsEmpty());

    // A parent name of no sheet keeps the name but gives no parent set.
    EXPECT_TRUE(rLeaf.SetParent(String("Nirgends")));
    EXPECT_EQ(rLeaf.GetItemSet().GetParent(), nullptr);
}

// The item pool is stored while the styles are alive, so the counts in its record include the
// references the styles hold. The loading side reads in the same order, the pool first, because
// the styles find their items there.
TEST(PlxStyleSheetPool, StoreAndLoad) {
    TestPool aPool;
    MemoryStream aStream;
    {
        AppSheetPool aStyles(aPool);
        // The child comes first, so the parent is linked after all are read.
        PlxStyleSheet& rChild = aStyles.Make(String("Kind"), PLX_STYLE_FAMILY_PARA, 1);
        PlxStyleSheet& rParent = aStyles.Make(String("Eltern"), PLX_STYLE_FAMILY_PARA, 1);
        aStyles.Make(String("Seite"), PLX_STYLE_FAMILY_PAGE, 1);
        rParent.GetItemSet().Put(PlxStringItem(2, String("vom Elter")));
        rChild.GetItemSet().Put(PlxUInt16Item(1, 8));
        rChild.SetParent(String("Eltern"));
        aPool.Store(aStream);
        ASSERT_TRUE(aStyles.Store(aStream));
    }
    aStream.Seek(0);
    TestPool aLoadedPool;
    ASSERT_TRUE(aLoadedPool.Load(aStream));
    AppSheetPool aLoaded(aLoadedPool);
    aLoaded.Make(String("alt"), PLX_STYLE_FAMILY_PARA);  // replaced by the load
    ASSERT_TRUE(aLoaded.Load(aStream));
    EXPECT_EQ(aLoaded.Count(), 3);
    EXPECT_EQ(aLoaded.Find(String("alt")), nullptr);
    PlxStyleSheet* pChild = aLoaded.Find(String("Kind"), PLX_STYLE_FAMILY_PARA, 1);
    PlxStyleSheet* pParent = aLoaded.Find(String("Eltern"), PLX_STYLE_FAMILY_PARA);
    ASSERT_TRUE(pChild && pParent);
    EXPECT_TRUE(pChild->IsA(AppSheet::StaticType()));
    EXPECT_EQ(std::string(pChild->GetParent().GetStr()), "Eltern");
    EXPECT_EQ(pChild->GetItemSet().GetParent(), &pParent->GetItemSet());
    // The child's own set holds only which-id 1, so this text comes from the parent's set and
    // proves that the sets are linked and not just the names.
    EXPECT_EQ(static_cast<const PlxStringItem&>(pChild->GetItemSet().Get(2)).GetValue(), String("vom Elter"));
    // Comparing pointers shows that the set holds the pooled item itself, not an equal copy.
    EXPECT_EQ(pChild->GetItemSet().GetItem(1), aLoadedPool.GetItem(1, 0));
    EXPECT_EQ(aLoadedPool.GetItem(1, 0)->GetRefCount(), 1) << "the loaded set took no reference of its own";
    EXPECT_NE(aLoaded.Find(String("Seite"), PLX_STYLE_FAMILY_PAGE), nullptr);
    EXPECT_FALSE(aLoaded.Find(String("Seite"), PLX_STYLE_FAMILY_PAGE)->HasItemSet());
}

// The stream is damaged in one byte only. Both records stay readable on their own and contradict
// each other just in the number of references.
TEST(PlxStyleSheetPool, StylesPastTheStoredCountFailTheLoad) {
    // Two styles name one item, but the pool stream says one reference: the
    // load must fail instead of freeing the item twice when the styles die.
    TestPool aPool;
    MemoryStream aStream;
    {
        AppSheetPool aStyles(aPool);
        aStyles.Make(String("Eins"), PLX_STYLE_FAMILY_PARA, 1).GetItemSet().Put(PlxUInt16Item(1, 8));
        aStyles.Make(String("Zwei"), PLX_STYLE_FAMILY_PARA, 1).GetItemSet().Put(PlxUInt16Item(1, 8));
        // Equal items share one pooled item, so the two styles give it a count of 2.
        ASSERT_EQ(aPool.GetItem(1, 0)->GetRefCount(), 2);
        aPool.Store(aStream);
        ASSERT_TRUE(aStyles.Store(aStream));
    }
    std::vector<uint8_t> aBytes(aStream.GetData(), aStream.GetData() + aStream.GetEndOfData());
    // The pool record: magic, version, name, first, last, block count, then
    // which 1's block (which, version, count) and its first slot's count.
    const size_t nCountAt = 4 + 2 + (2 + 8) + 2 + 2 + 2 + 6;
    // The offset comes to 28: 4 + 2 + 10 + 2 + 2 + 2 + 6, where 10 is the length field and the
    // eight letters of "TestPool". Finding a 2 there confirms that the patch hits the count and
    // not a neighbouring byte; a change to the record layout shows up here first.
    ASSERT_EQ(aBytes[nCountAt], 2);
    aBytes[nCountAt] = 1;
    MemoryStream aDamaged(aBytes.data(), static_cast<uint32_t>(aBytes.size()));
    TestPool aLoadedPool;
    // The pool record alone still loads, as no pooled set item claims the reference. The shortage
    // shows only when the styles ask for their items: the first uses up the one reference and
    // nothing is left for the second.
    ASSERT_TRUE(aLoadedPool.Load(aDamaged));
    AppSheetPool aLoaded(aLoadedPool);
    EXPECT_FALSE(aLoaded.Load(aDamaged));
}

TEST(PlxStyleSheetPool, DamagedRecordFails) {
    TestPool aPool;
    MemoryStream aStream;
    {
        AppSheetPool aStyles(aPool);
        aStyles.Make(String("A"), PLX_STYLE_FAMILY_PARA).GetItemSet().Put(PlxUInt16Item(1, 1));
        aStyles.Make(String("B"), PLX_STYLE_FAMILY_PARA);
        aStyles.Store(aStream);
    }
    const uint8_t* p = aStream.GetData();
    const std::vector<uint8_t> aGood(p, p + aStream.GetEndOfData());
    // Each proper prefix is tried, from the empty stream to one byte short of the whole record.
    // Load must return false and also leave an error on the stream.
    for (size_t n = 0; n < aGood.size(); ++n) {
        MemoryStream aIn(aGood.data(), uint32_t(n));
        AppSheetPool aStyles(aPool);
        EXPECT_FALSE(aStyles.Load(aIn)) << n;
        EXPECT_NE(aIn.GetError(), ERRCODE_NONE) << n;
    }
}

TEST(PlxStyleSheetPool, HintsOnCreateAndErase) {
    TestPool aPool;
    AppSheetPool aStyles(aPool);
    // Keeps only style sheet hints, so a hint of another type would not disturb the expected list.
    // The IsA test is also what makes the cast valid.
    struct Recorder : PlxListener {
        std::vector<uint16_t> aHints;
        void Notify(PlxBroadcaster&, const PlxHint& rHint) override {
            if (rHint.IsA(PlxStyleSheetHint::StaticType()))
                aHints.push_back(static_cast<const PlxStyleSheetHint&>(rHint).GetHint());
        }
    } aRecorder;
    // The recorder is declared after the pool and so is destroyed before it, while the pool it
    // listens to still exists.
    aRecorder.StartListening(aStyles);
    PlxStyleSheet& r = aStyles.Make(String("X"), PLX_STYLE_FAMILY_PARA);
    aStyles.Erase(&r);
    EXPECT_EQ(aRecorder.aHints, (std::vector<uint16_t>{PLX_STYLESHEET_CREATED, PLX_STYLESHEET_ERASED}));
}

}  // namespace
