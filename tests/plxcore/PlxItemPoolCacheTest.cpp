/*
 * Checks that the cache applies an item or a whole set to pooled set items and returns the pooled
 * result. Every ApplyTo gives the caller a reference to remove, while the cache holds its own
 * until it is destroyed, so the tests compare reference counts before, during and after its life.
 */
#include <gtest/gtest.h>

#include "TestPool.h"
#include "plxcore/PlxItemPoolCache.h"

namespace {

// The caller owns one reference to the returned pattern and must Remove it.
const PlxSetItem& PutPattern(TestPool& rPool, uint16_t nValue) {
    PlxItemSet aSet(rPool, 1, 3);
    aSet.Put(PlxUInt16Item(1, nValue));
    return static_cast<const PlxSetItem&>(rPool.Put(PlxSetItem(7, aSet)));
}

TEST(PlxItemPoolCache, AppliesItemAndCountsReferences) {
    TestPool aPool;
    const PlxSetItem& rA = PutPattern(aPool, 1);
    const PlxSetItem& rB = PutPattern(aPool, 2);
    const PlxSetItem& rTarget = PutPattern(aPool, 3);
    {
        PlxUInt16Item aItem(1, 3);
        PlxItemPoolCache aCache(&aPool, &aItem);
        const PlxSetItem& r1 = aCache.ApplyTo(rA);
        EXPECT_EQ(&r1, &rTarget) << "the result is the equal pooled pattern";
        EXPECT_EQ(rTarget.GetRefCount(), 1 + 1 + 1);  // own, cache, caller
        const PlxSetItem& r2 = aCache.ApplyTo(rA);    // from the cache
        EXPECT_EQ(&r2, &rTarget);
        EXPECT_EQ(rTarget.GetRefCount(), 4);
        const PlxSetItem& r3 = aCache.ApplyTo(rTarget);  // no change
        EXPECT_EQ(&r3, &rTarget);
        const PlxSetItem& r4 = aCache.ApplyTo(rB);
        EXPECT_EQ(&r4, &rTarget);
        // All four calls handed out a reference, even the one that changed nothing.
        for (const PlxSetItem* p : {&r1, &r2, &r3, &r4}) aPool.Remove(*p);
    }
    EXPECT_EQ(rA.GetRefCount(), 1);
    EXPECT_EQ(rB.GetRefCount(), 1);
    EXPECT_EQ(rTarget.GetRefCount(), 1);
    for (const PlxSetItem* p : {&rA, &rB, &rTarget}) aPool.Remove(*p);
    EXPECT_EQ(aPool.GetItemCount(1), 3);
    // Freed indexes stay in the count of 3, but the items are gone because only the patterns held
    // them.
    for (uint16_t i = 0; i < 3; ++i) EXPECT_EQ(aPool.GetItem(1, i), nullptr);
}

TEST(PlxItemPoolCache, AppliesSetAndNewResults) {
    TestPool aPool;
    const PlxSetItem& rA = PutPattern(aPool, 1);
    PlxItemSet aChange(aPool, 1, 3);
    aChange.Put(PlxBoolItem(3, true));
    // rA already has this value, so only id 3 changes and the result shares rA's item for id 1.
    aChange.Put(PlxUInt16Item(1, 1));
    {
        PlxItemPoolCache aCache(&aPool, &aChange);
        const PlxSetItem& r = aCache.ApplyTo(rA);
        EXPECT_NE(&r, &rA);
        EXPECT_TRUE(static_cast<const PlxBoolItem&>(r.GetItemSet().Get(3)).GetValue());
        EXPECT_EQ(r.GetItemSet().GetItem(1), rA.GetItemSet().GetItem(1));
        EXPECT_EQ(r.GetRefCount(), 2);  // cache and caller
        // From here the cache alone keeps r alive, which is why its address can still be compared
        // below.
        aPool.Remove(r);
        // The default pattern works as an original too.
        const auto& rDefault = static_cast<const PlxSetItem&>(aPool.GetDefaultItem(7));
        const PlxSetItem& rFromDefault = aCache.ApplyTo(rDefault);
        EXPECT_EQ(&rFromDefault, &r) << "same content as the first result";
        aPool.Remove(rFromDefault);
    }
    aPool.Remove(rA);
    EXPECT_EQ(aPool.GetItem(7, 0), nullptr);
    EXPECT_EQ(aPool.GetItem(7, 1), nullptr);
}

}  // namespace
