/*
 * Covers the item set: the ids it accepts, the state of its entries, the search through parent
 * sets and the pool references it holds. Put, ClearItem and the end of a set take or return
 * references, so many checks read the pool as well as the set. Later tests combine, compare and
 * clone sets, then store and load them by pool index or by value, including input and items that
 * must fail.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "TestPool.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"

namespace {

// The cast is unchecked, so pass only items that really are PlxUInt16Item, which here means those
// of which-id 1.
uint16_t Value(const PlxPoolItem& r) { return static_cast<const PlxUInt16Item&>(r).GetValue(); }

TEST(PlxItemSet, PutTakesPooledCopyWithReference) {
    TestPool aPool;
    PlxItemSet aSet(aPool, 1, 3);
    PlxUInt16Item aItem(1, 11);
    const PlxPoolItem* p = aSet.Put(aItem);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, &aItem);
    EXPECT_TRUE(p->IsPooled());
    EXPECT_EQ(p->GetRefCount(), 1);
    // The set holds one reference per entry, so putting an equal item must not leave an extra one
    // behind.
    EXPECT_EQ(aSet.Put(PlxUInt16Item(1, 11)), p) << "an equal item stays";
    EXPECT_EQ(p->GetRefCount(), 1);
    EXPECT_EQ(aSet.Put(PlxUInt16Item(5, 1)), nullptr) << "outside the ranges";
    {
        // A copied set shares the pooled item and adds a reference, which it returns when the
        // scope closes.
        PlxItemSet aCopy(aSet);
        EXPECT_EQ(p->GetRefCount(), 2);
        EXPECT_TRUE(aCopy == aSet);
    }
    EXPECT_EQ(p->GetRefCount(), 1);
    // The 12 gets index 1 because the 11 still occupies index 0 when it is put. Only the
    // replacement takes the last reference from the 11 and empties index 0.
    aSet.Put(PlxUInt16Item(1, 12));  // replaces and gives the old one back
    EXPECT_EQ(aPool.GetItem(1, 0), nullptr);
    EXPECT_EQ(aSet.ClearItem(1), 1);
    EXPECT_EQ(aSet.Count(), 0);
    EXPECT_EQ(aPool.GetItem(1, 1), nullptr);
}

TEST(PlxItemSet, GetAndStateWithParents) {
    TestPool aPool;
    PlxItemSet aGrand(aPool, 1, 3), aParent(aPool, 1, 3), aChild(aPool, 1, 2);
    aGrand.Put(PlxUInt16Item(1, 100));
    aGrand.Put(PlxBoolItem(3, true));
    aParent.Put(PlxStringItem(2, String("p")));
    aParent.SetParent(&aGrand);
    aChild.Put(PlxUInt16Item(1, 7));
    aChild.SetParent(&aParent);
    // Don't care ends the search. aParent holds "p" for id 2, yet aChild reports don't care and
    // Get returns the pool default.
    aChild.InvalidateItem(2);

    // Default means that a searched set has the id in its ranges but none holds an item; unknown
    // means that no searched range contains it. For example, id 3 lies outside aChild, so it is
    // unknown without the search but found in aGrand with it.
    struct Case {
        const char* pName;
        const PlxItemSet* pSet;
        uint16_t nWhich;
        bool bSearch;
        PlxItemState eState;
    } aCases[] = {
        {"own item", &aChild, 1, true, PLX_ITEM_SET},
        {"don't care", &aChild, 2, true, PLX_ITEM_DONTCARE},
        {"outside own ranges, grandparent holds it", &aChild, 3, true, PLX_ITEM_SET},
        {"outside own ranges, no search", &aChild, 3, false, PLX_ITEM_UNKNOWN},
        {"parent's item", &aParent, 2, true, PLX_ITEM_SET},
        {"grandparent's item", &aParent, 1, true, PLX_ITEM_SET},
        {"no search in parents", &aParent, 1, false, PLX_ITEM_DEFAULT},
        {"nobody holds it", &aGrand, 2, true, PLX_ITEM_DEFAULT},
        {"not in any range", &aGrand, 8, true, PLX_ITEM_UNKNOWN},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        // The pointer is reset for each case, so a state other than set is seen to leave it null.
        const PlxPoolItem* pItem = nullptr;
        EXPECT_EQ(c.pSet->GetItemState(c.nWhich, c.bSearch, &pItem), c.eState);
        EXPECT_EQ(pItem != nullptr, c.eState == PLX_ITEM_SET);
    }
    EXPECT_EQ(Value(aChild.Get(1)), 7);
    EXPECT_EQ(Value(aParent.Get(1)), 100);
    EXPECT_EQ(Value(aParent.Get(1, false)), 0) << "the pool default";
    EXPECT_EQ(&aParent.Get(1, false), &aPool.GetDefaultItem(1));
    EXPECT_EQ(&aChild.Get(2), &aPool.GetDefaultItem(2)) << "don't care gives the default";
    EXPECT_TRUE(static_cast<const PlxBoolItem&>(aChild.Get(3)).GetValue());
}

TEST(PlxItemSet, RangesFromPairs) {
    TestPool aPool;
    // The list holds pairs of first and last id and ends with 0, giving 2 + 2 + 1 = 5 entries. The
    // pairs need not ascend, and iteration keeps the order in which they are written.
    const uint16_t aPairs[] = {5, 6, 1, 2, 8, 8, 0};
    PlxItemSet aSet(aPool, aPairs);
    EXPECT_EQ(aSet.TotalCount(), 5u);
    for (uint16_t w = 0; w <= 9; ++w) EXPECT_EQ(aSet.IsInRange(w), w == 1 || w == 2 || w == 5 || w == 6 || w == 8) << w;
    std::vector<uint16_t> aSeen;
    PlxWhichIterator aIter(aSet);
    for (uint16_t w = aIter.FirstWhich(); w; w = aIter.NextWhich()) aSeen.push_back(w);
    EXPECT_EQ(aSeen, (std::vector<uint16_t>{5, 6, 1, 2, 8}));
    aSeen.clear();
    // The bounds filter by id and not by position: 6, 1 and 8 drop out, while 5 still comes before
    // 2.
    PlxWhichIterator aPart(aSet, 2, 5);
    for (uint16_t w = aPart.FirstWhich(); w; w = aPart.NextWhich()) aSeen.push_back(w);
    EXPECT_EQ(aSeen, (std::vector<uint16_t>{5, 2}));
}

TEST(PlxItemSet, ItemIterSkipsDontCare) {
    TestPool aPool;
    PlxItemSet aSet(aPool, 1, 8);
    aSet.Put(PlxInt32Item(8, 1));
    aSet.InvalidateItem(2);
    aSet.Put(PlxUInt16Item(1, 1));
    // A disabled entry has no item to visit, just like a don't-care one. Count includes both, so
    // two items and two such entries make 4.
    aSet.DisableItem(5);
    std::vector<uint16_t> aSeen;
    PlxItemIter aIter(aSet);
    for (const PlxPoolItem* p = aIter.FirstItem(); p; p = aIter.NextItem()) aSeen.push_back(p->Which());
    EXPECT_EQ(aSeen, (std::vector<uint16_t>{1, 8}));
    EXPECT_EQ(aSet.GetItemState(5), PLX_ITEM_DISABLED);
    EXPECT_EQ(aSet.Count(), 4);
}

TEST(PlxItemSet, PutSet) {
    TestPool aPool;
    PlxItemSet a(aPool, 1, 3), b(aPool, 1, 8);
    b.Put(PlxUInt16Item(1, 4));
    b.Put(PlxInt32Item(8, 4));  // not in a's ranges
    b.InvalidateItem(2);
    a.Put(PlxStringItem(2, String("x")));
    // With true, the don't-care entry of b clears the "x" in a; with false, it is carried over as
    // don't care. The result tells whether a changed, and id 8 has no effect on it because a has
    // no place for it.
    EXPECT_TRUE(a.Put(b, true));
    EXPECT_EQ(Value(a.Get(1)), 4);
    EXPECT_EQ(a.GetItemState(2), PLX_ITEM_DEFAULT) << "don't care cleared as default";
    EXPECT_FALSE(a.Put(b, true)) << "nothing changes the second time";
    EXPECT_TRUE(a.Put(b, false));
    EXPECT_EQ(a.GetItemState(2), PLX_ITEM_DONTCARE);
    EXPECT_EQ(a.GetItemState(8), PLX_ITEM_UNKNOWN);
}

TEST(PlxItemSet, MergeValues) {
    TestPool aPool;
    // A missing entry counts as the pool default, which is 0 for id 1, unless defaults are
    // ignored. So 5 against nothing is treated as 5 against 0 and becomes don't care, while 0
    // against nothing agrees and stays set.
    struct Case {
        const char* pName;
        int nOwn;    // -1 none, else the value of which-id 1
        int nOther;  // -1 none
        bool bIgnoreDefaults;
        PlxItemState eState;
        int nValue;  // when set
    } aCases[] = {
        {"equal values stay", 5, 5, false, PLX_ITEM_SET, 5},
        {"different values", 5, 6, false, PLX_ITEM_DONTCARE, 0},
        {"own only", 5, -1, false, PLX_ITEM_DONTCARE, 0},
        {"own only, ignoring defaults", 5, -1, true, PLX_ITEM_SET, 5},
        {"other only", -1, 6, false, PLX_ITEM_DONTCARE, 0},
        {"other only, ignoring defaults", -1, 6, true, PLX_ITEM_SET, 6},
        {"own equals the default, other has none", 0, -1, false, PLX_ITEM_SET, 0},
        {"other equals the default, own has none", -1, 0, false, PLX_ITEM_DEFAULT, 0},
        {"neither", -1, -1, false, PLX_ITEM_DEFAULT, 0},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        // MergeValues changes aOwn, so each case needs fresh sets.
        PlxItemSet aOwn(aPool, 1, 3), aOther(aPool, 1, 3);
        if (c.nOwn >= 0) aOwn.Put(PlxUInt16Item(1, uint16_t(c.nOwn)));
        if (c.nOther >= 0) aOther.Put(PlxUInt16Item(1, uint16_t(c.nOther)));
        aOwn.MergeValues(aOther, c.bIgnoreDefaults);
        const PlxPoolItem* pItem = nullptr;
        EXPECT_EQ(aOwn.GetItemState(1, false, &pItem), c.eState);
        if (c.eState == PLX_ITEM_SET) {
            EXPECT_EQ(Value(*pItem), c.nValue);
        }
    }
    // Merging a don't-care entry in makes it don't care; the parent counts.
    PlxItemSet aOwn(aPool, 1, 3), aOther(aPool, 1, 3), aParent(aPool, 1, 3);
    aOwn.Put(PlxUInt16Item(1, 2));
    aOwn.Put(PlxBoolItem(3, true));
    aParent.Put(PlxBoolItem(3, true));
    // aOther has no entry of its own for id 3, so the merge has to look it up through this parent.
    aOther.SetParent(&aParent);
    aOther.InvalidateItem(1);
    aOwn.Merge(aOther);
    EXPECT_EQ(aOwn.GetItemState(1), PLX_ITEM_DONTCARE);
    EXPECT_EQ(aOwn.GetItemState(3), PLX_ITEM_SET) << "the other set's parent holds the same value";
}

TEST(PlxItemSet, EqualityAndHash) {
    TestPool aPool;
    PlxItemSet a(aPool, 1, 3), b(aPool, 1, 3), aParent(aPool, 1, 3);
    a.Put(PlxUInt16Item(1, 1));
    b.Put(PlxUInt16Item(1, 1));
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.HashCode(), b.HashCode());
    // aParent is empty, so both sets still yield the same values; the link alone makes them
    // unequal.
    b.SetParent(&aParent);
    EXPECT_FALSE(a == b) << "the parent counts";
    EXPECT_EQ(a.HashCode(), b.HashCode()) << "the hash does not (a pooled pattern may be relinked)";
    // The parent is unlinked first so that the next comparison can fail only because of the item
    // for id 3.
    b.SetParent(nullptr);
    b.Put(PlxBoolItem(3, false));
    EXPECT_FALSE(a == b);
    // The default item itself and an equal pooled copy compare equal.
    PlxItemSet c(aPool, 1, 3), d(aPool, 1, 3);
    // This entry points at the default itself and the one in d at a pooled copy, so comparison and
    // hash must both go by value and not by address.
    c.Put(aPool.GetDefaultItem(2));
    d.Put(PlxStringItem(2, String()));
    EXPECT_NE(c.GetItem(2), d.GetItem(2));
    EXPECT_TRUE(c == d);
    EXPECT_EQ(c.HashCode(), d.HashCode());
}

TEST(PlxItemSet, CloneIntoAnotherPool) {
    // The pools are declared before the sets and so are destroyed after them, which lets the sets
    // return their references.
    TestPool aPool, aOther;
    PlxItemSet aParent(aPool, 1, 3), aSet(aPool, 1, 3);
    aSet.Put(PlxStringItem(2, String("k")));
    aSet.SetParent(&aParent);
    std::unique_ptr<PlxItemSet> pSame(aSet.Clone());
    EXPECT_EQ(pSame->GetParent(), &aParent);
    EXPECT_EQ(pSame->GetItem(2), aSet.GetItem(2));
    // Cloning into another pool puts the items there and drops the parent link. The string is the
    // first item for id 2 in aOther, so it is found at index 0.
    std::unique_ptr<PlxItemSet> pMoved(aSet.Clone(true, &aOther));
    EXPECT_EQ(pMoved->GetPool(), &aOther);
    EXPECT_EQ(pMoved->GetParent(), nullptr);
    EXPECT_EQ(pMoved->GetItem(2), aOther.GetItem(2, 0));
    // With false, the clone is made without any of the entries.
    std::unique_ptr<PlxItemSet> pEmpty(aSet.Clone(false));
    EXPECT_EQ(pEmpty->Count(), 0);
}

TEST(PlxItemSet, StoreAndLoadThroughThePool) {
    TestPool aPool;
    PlxItemSet aSet(aPool, 1, 8);
    aSet.Put(PlxUInt16Item(1, 77));
    aSet.Put(PlxStringItem(2, String("abc")));
    aSet.Put(aPool.GetDefaultItem(3));
    aSet.InvalidateItem(5);
    aSet.Put(PlxInt32Item(8, -5));

    for (bool bDirect : {false, true}) {
        SCOPED_TRACE(bDirect ? "by value" : "by index");
        MemoryStream aStream;
        ASSERT_TRUE(aSet.Store(aStream, bDirect));
        aStream.Seek(0);
        PlxItemSet aBack(aPool, 1, 8);
        // With true, the loaded set takes its own references. aBack returns them at the end of
        // each pass, so the count is 2 in both passes and not 3 in the second.
        ASSERT_TRUE(aBack.Load(aStream, true));
        EXPECT_TRUE(aBack == aSet);
        EXPECT_EQ(aBack.GetItem(1), aSet.GetItem(1));
        // A stored default comes back as the pool's own default object, not as an equal pooled
        // copy.
        EXPECT_EQ(aBack.GetItem(3), &aPool.GetDefaultItem(3));
        EXPECT_EQ(aSet.GetItem(1)->GetRefCount(), 2) << "loaded with a reference of its own";
    }
    // By index without references: the loader shares the stored count.
    MemoryStream aStream;
    aSet.Store(aStream);
    aStream.Seek(0);
    // The set is created on the heap so that it can be deleted while aSet is still there to check.
    auto* pBack = new PlxItemSet(aPool, 1, 8);
    ASSERT_TRUE(pBack->Load(aStream));
    EXPECT_EQ(aSet.GetItem(1)->GetRefCount(), 1);
    // Hand the set's references over to pBack: clear aSet without removing.
    aPool.AddRef(*aSet.GetItem(1));
    // Each pooled item needs one added reference, because deleting pBack returns references that
    // its Load did not take. Id 3 holds an uncounted default and id 5 holds no item, so neither
    // needs one.
    aPool.AddRef(*aSet.GetItem(2));
    aPool.AddRef(*aSet.GetItem(8));
    delete pBack;
    EXPECT_EQ(aSet.GetItem(1)->GetRefCount(), 1);
}

// A value that cannot be written fails the set written by value; by index
// the set writes no value of its own.
TEST(PlxItemSet, UnwritableValueFailsTheStore) {
    TestPool aPool;
    PlxItemSet aSet(aPool, 1, 8);
    aSet.Put(PlxStringItem(2, String("abc")));
    aSet.Put(UnwritableItem(1, 99));
    MemoryStream aDirect;
    // One failing entry is enough to fail the whole set, even though the string for id 2 can be
    // written.
    EXPECT_FALSE(aSet.Store(aDirect, true));
    EXPECT_EQ(aDirect.GetError(), ERRCODE_IO_CANTWRITE);
    MemoryStream aByIndex;
    EXPECT_TRUE(aSet.Store(aByIndex, false));
}

TEST(PlxItemSet, DamagedSetStreamFails) {
    TestPool aPool;
    struct Case {
        const char* pName;
        std::vector<uint8_t> aBytes;
    } aCases[] = {
        {"unknown kind", {1, 0, 1, 0, 9}},
        {"index of no item", {1, 0, 1, 0, 1, 5, 0}},
        {"value longer than the stream", {1, 0, 1, 0, 2, 0, 0, 0xFF, 0xFF, 0, 0}},
        {"truncated", {2, 0, 1, 0}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pName);
        MemoryStream aStream(c.aBytes.data(), uint32_t(c.aBytes.size()));
        PlxItemSet aSet(aPool, 1, 8);
        // Damaged input has to show in both places, the return value and the error state of the
        // stream, so a caller can rely on either.
        EXPECT_FALSE(aSet.Load(aStream));
        EXPECT_NE(aStream.GetError(), ERRCODE_NONE);
    }
}

}  // namespace
