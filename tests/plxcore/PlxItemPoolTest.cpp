/*
 * Exercises the bookkeeping of the item pool: equal items share one object, a repeated Put adds a
 * reference, and the Remove that reaches 0 frees the object and its index. Defaults, slot items
 * and items past the last index follow rules of their own, so the tests look at reference counts
 * as well as index lookups. Apart from the test of Delete, which drops everything at once, the
 * tests give back each reference they take.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "TestPool.h"
#include "plxcore/PlxItemPool.h"
#include "rtools/ObStream.h"

namespace {

TEST(PlxItemPool, PutEqualItemsSharesOneItem) {
    TestPool aPool;
    const PlxPoolItem& a = aPool.Put(PlxUInt16Item(1, 42));
    const PlxPoolItem& b = aPool.Put(PlxUInt16Item(1, 42));
    const PlxPoolItem& c = aPool.Put(PlxUInt16Item(1, 43));
    EXPECT_EQ(&a, &b);
    EXPECT_NE(&a, &c);
    EXPECT_EQ(a.GetRefCount(), 2);
    EXPECT_EQ(c.GetRefCount(), 1);
    EXPECT_TRUE(a.IsPooled());
    // Putting the pooled item itself counts it once more.
    EXPECT_EQ(&aPool.Put(a), &a);
    EXPECT_EQ(a.GetRefCount(), 3);

    // The index is read while the item is alive, because a must not be touched after its last
    // Remove.
    const uint16_t nIndex = aPool.GetIndex(a);
    aPool.Remove(a);
    aPool.Remove(a);
    EXPECT_EQ(a.GetRefCount(), 1);
    EXPECT_EQ(aPool.GetItem(1, nIndex), &a);
    aPool.Remove(a);  // freed at 0
    EXPECT_EQ(aPool.GetItem(1, nIndex), nullptr);
    EXPECT_EQ(aPool.GetItemCount(1), 2) << "a freed index stays counted until reused";
    // The freed index is used again.
    const PlxPoolItem& d = aPool.Put(PlxUInt16Item(1, 7));
    EXPECT_EQ(aPool.GetIndex(d), nIndex);
    aPool.Remove(c);
    aPool.Remove(d);
}

TEST(PlxItemPool, PutUnderOtherWhichId) {
    TestPool aPool;
    // The second argument overrides the item's own which-id. The pooled copy carries 5, so both an
    // item built with 5 and another one redirected to 5 find it.
    const PlxPoolItem& a = aPool.Put(PlxUInt16Item(1, 9), 5);
    EXPECT_EQ(a.Which(), 5);
    EXPECT_EQ(&aPool.Put(PlxUInt16Item(5, 9)), &a);
    EXPECT_EQ(&aPool.Put(PlxUInt16Item(1, 9), 5), &a);
    EXPECT_EQ(a.GetRefCount(), 3);
    for (int i = 0; i < 3; ++i) aPool.Remove(a);
    EXPECT_EQ(aPool.GetItem(5, 0), nullptr);
}

TEST(PlxItemPool, DefaultsAreNotCounted) {
    TestPool aPool;
    const PlxPoolItem& rDefault = aPool.GetDefaultItem(2);
    EXPECT_TRUE(rDefault.IsDefaultItem());
    // A default belongs to the pool, so Put returns it as it is and its count stays 0. Callers can
    // pair Put and Remove without asking whether they hold a default.
    EXPECT_EQ(&aPool.Put(rDefault), &rDefault);
    EXPECT_EQ(rDefault.GetRefCount(), 0);
    aPool.Remove(rDefault);  // nothing happens
    EXPECT_EQ(aPool.GetIndex(rDefault), PLX_INDEX_DEFAULT);
    EXPECT_EQ(aPool.GetItem(2, PLX_INDEX_DEFAULT), &rDefault);
    // An item equal to the default is a pooled item of its own.
    const PlxPoolItem& rEqual = aPool.Put(PlxStringItem(2, String()));
    EXPECT_NE(&rEqual, &rDefault);
    EXPECT_TRUE(rEqual == rDefault);
    aPool.Remove(rEqual);
    // Unknown which-ids have an empty default.
    EXPECT_TRUE(aPool.GetDefaultItem(99).IsA(PlxVoidItem::StaticType()));
    // The pointer form reports an unknown id as null, where the reference form has to return some
    // item.
    EXPECT_EQ(aPool.GetDefaultItemPtr(99), nullptr);
}

TEST(PlxItemPool, IndexesAndItemCount) {
    TestPool aPool;
    std::vector<const PlxPoolItem*> aItems;
    // The values 0, 10, 20, 30 and 40 all differ, so nothing is shared and the indexes run from 0
    // to 4 in the order of the Puts.
    for (uint16_t n = 0; n < 5; ++n) aItems.push_back(&aPool.Put(PlxInt32Item(8, n * 10)));
    EXPECT_EQ(aPool.GetItemCount(8), 5);
    for (uint16_t n = 0; n < 5; ++n) {
        EXPECT_EQ(aPool.GetIndex(*aItems[n]), n);
        EXPECT_EQ(aPool.GetItem(8, n), aItems[n]);
    }
    EXPECT_EQ(aPool.GetItem(8, 5), nullptr) << "past the last";
    EXPECT_EQ(aPool.GetItem(99, 0), nullptr) << "which-id of no pool";
    // This item never went through Put, so it has no index although its which-id is known.
    PlxInt32Item aLoose(8, 1);
    EXPECT_EQ(aPool.GetIndex(aLoose), PLX_INDEX_NONE);
    for (auto* p : aItems) aPool.Remove(*p);
}

TEST(PlxItemPool, SecondaryPoolServesOtherWhichIds) {
    TestPool aPool(true);
    ASSERT_NE(aPool.GetSecondaryPool(), nullptr);
    EXPECT_EQ(aPool.GetSecondaryPool()->GetMasterPool(), &aPool);
    // Whether the item is put through the master or through the secondary pool, it ends up in the
    // same table, so the second Put finds the first item and raises its count to 2.
    const PlxPoolItem& a = aPool.Put(PlxStringItem(21, String("zwei")));
    const PlxPoolItem& b = aPool.GetSecondaryPool()->Put(PlxStringItem(21, String("zwei")));
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(a.GetRefCount(), 2);
    EXPECT_EQ(aPool.GetItemCount(21), 1);
    EXPECT_EQ(aPool.GetItem(21, 0), &a);
    EXPECT_EQ(aPool.GetIndex(a), 0);
    EXPECT_EQ(&aPool.GetDefaultItem(20), aPool.GetSecondaryPool()->GetDefaultItemPtr(20));
    EXPECT_TRUE(aPool.IsServed(21));
    EXPECT_FALSE(aPool.IsServed(22));
    aPool.Remove(a);
    aPool.Remove(b);
    EXPECT_EQ(aPool.GetItem(21, 0), nullptr);
}

TEST(PlxItemPool, SlotItemsAreCountedCopies) {
    TestPool aPool;
    // Each Put makes a separate copy that starts with a count of 1, so a and b each need their own
    // final Remove even though their values are equal.
    const PlxPoolItem& a = aPool.Put(PlxBoolItem(20000, true));
    const PlxPoolItem& b = aPool.Put(PlxBoolItem(20000, true));
    EXPECT_NE(&a, &b) << "slot items are never shared";
    EXPECT_FALSE(a.IsPooled());
    EXPECT_EQ(a.GetRefCount(), 1);
    aPool.AddRef(a);
    aPool.Remove(a);
    EXPECT_EQ(a.GetRefCount(), 1);
    aPool.Remove(a);  // deleted (the sanitizer build checks)
    aPool.Remove(b);
}

TEST(PlxItemPool, SlotIdsAndWhichIds) {
    TestPool aPool(true);
    // Ids without a mapping come back unchanged: 3 has no slot id of its own, and 12345 belongs to
    // no which-id. In contrast, 10001 and 1 map to each other.
    struct Case {
        uint16_t nIn;
        uint16_t nWhich;  // GetWhich
        uint16_t nSlot;   // GetSlotId
    } aCases[] = {
        {10001, 1, 10001}, {10008, 8, 10008}, {3, 3, 3}, {1, 1, 10001}, {12345, 12345, 12345}, {20, 20, 20},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.nIn);
        EXPECT_EQ(aPool.GetWhich(c.nIn), c.nWhich);
        EXPECT_EQ(aPool.GetSlotId(c.nIn), c.nSlot);
    }
}

TEST(PlxItemPool, CopyKeepsDefaultsNotItems) {
    TestPool aPool(true);
    const PlxPoolItem& a = aPool.Put(PlxUInt16Item(1, 5));
    // The clone starts with defaults of its own and no items, so putting the value 5 into it later
    // creates a second object instead of finding a.
    std::unique_ptr<PlxItemPool> pCopy(aPool.Clone());
    EXPECT_EQ(pCopy->GetName(), aPool.GetName());
    EXPECT_EQ(pCopy->GetItemCount(1), 0);
    for (uint16_t w = 1; w <= 8; ++w) {
        SCOPED_TRACE(w);
        const PlxPoolItem* pDefault = pCopy->GetDefaultItemPtr(w);
        ASSERT_NE(pDefault, nullptr);
        EXPECT_NE(pDefault, aPool.GetDefaultItemPtr(w));
        EXPECT_TRUE(*pDefault == aPool.GetDefaultItem(w));
        EXPECT_TRUE(pDefault->IsDefaultItem());
    }
    // The secondary pool is cloned as well, so the copy does not share it with the original.
    ASSERT_NE(pCopy->GetSecondaryPool(), nullptr);
    EXPECT_NE(pCopy->GetSecondaryPool(), aPool.GetSecondaryPool());
    EXPECT_NE(pCopy->GetDefaultItemPtr(21), nullptr);
    const PlxPoolItem& b = pCopy->Put(PlxUInt16Item(1, 5));
    EXPECT_NE(&a, &b);
    pCopy->Remove(b);
    aPool.Remove(a);
}

TEST(PlxItemPool, DeleteFreesItemsWhateverTheirCount) {
    TestPool aPool;
    const PlxPoolItem& a = aPool.Put(PlxStringItem(2, String("x")));
    // This raises the count to 2 with no matching Remove, so Delete meets an item that is still
    // referenced.
    aPool.AddRef(a);
    PlxItemSet aInner(aPool, 1, 3);
    aInner.Put(PlxUInt16Item(1, 3));
    aPool.Put(PlxSetItem(7, aInner));
    // aInner outlives the Delete, so it must give up its item first. Otherwise its destructor
    // would return a reference to an item that is already freed.
    aInner.ClearItem();
    aPool.Delete();
    EXPECT_EQ(aPool.GetItemCount(2), 0);
    EXPECT_EQ(aPool.GetItemCount(7), 0);
    // Still usable.
    const PlxPoolItem& b = aPool.Put(PlxStringItem(2, String("x")));
    EXPECT_EQ(b.GetRefCount(), 1);
    aPool.Remove(b);
}

}  // namespace

TEST(PlxItemPool, PastTheIndexSpaceItemsAreCountedCopies) {
    // 65,534 indexes (0xFFFE and 0xFFFF mean default and none): the item
    // after them has no index, and putting it again counts it once more
    // instead of making a second copy.
    TestPool aPool;
    std::vector<const PlxPoolItem*> aHeld;
    // The values run from 1 to 65,534 without repeats, so each takes a new index and the last one
    // gets 0xFFFD.
    for (uint32_t i = 0; i < 0xFFFE; ++i) aHeld.push_back(&aPool.Put(PlxInt32Item(8, int32_t(i) + 1)));
    EXPECT_EQ(aPool.GetIndex(*aHeld.back()), 0xFFFD);
    // No pooled item has the value -1, so Put cannot answer with a shared one and has to make a
    // new item with no index left for it.
    const PlxPoolItem& rLoose = aPool.Put(PlxInt32Item(8, -1));
    EXPECT_EQ(aPool.GetIndex(rLoose), PLX_INDEX_NONE);
    EXPECT_EQ(rLoose.GetRefCount(), 1);
    const PlxPoolItem& rAgain = aPool.Put(rLoose);
    EXPECT_EQ(&rAgain, &rLoose);
    EXPECT_EQ(rLoose.GetRefCount(), 2);
    aPool.Remove(rAgain);
    EXPECT_EQ(rLoose.GetRefCount(), 1);
    aPool.Remove(rLoose);
    for (const PlxPoolItem* p : aHeld) aPool.Remove(*p);
    EXPECT_EQ(aPool.GetItemCount(8), 0xFFFE) << "the table keeps its freed slots";
}
