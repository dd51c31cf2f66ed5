#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "TestPool.h"
#include "plxcore/PlxItemPool.h"
#include "rtools/ObStream.h"

namespace {

std::vector<uint8_t> Bytes(MemoryStream& r) {
    const uint8_t* p = r.GetData();
    return std::vector<uint8_t>(p, p + r.GetEndOfData());
}

// Fills a pool with items of every kind, a freed index in the middle, and set
// items that refer to lower and to higher which-ids.
struct Filled {
    TestPool aPool{true};
    std::vector<const PlxPoolItem*> aHeld;

    Filled() {
        Hold(aPool.Put(PlxUInt16Item(1, 10)));
        Hold(aPool.Put(PlxUInt16Item(1, 10)));
        const PlxPoolItem& rGone = aPool.Put(PlxUInt16Item(1, 11));
        Hold(aPool.Put(PlxUInt16Item(1, 12)));
        aPool.Remove(rGone);  // index 1 is free now
        Hold(aPool.Put(PlxStringItem(2, String("\xC4pfel"))));
        PlxItemSet aLow(aPool, 1, 3);
        aLow.Put(PlxUInt16Item(1, 12));
        aLow.Put(PlxBoolItem(3, true));
        Hold(aPool.Put(PlxSetItem(7, aLow)));
        PlxItemSet aHigh(aPool, 5, 6);
        aHigh.Put(PlxStringItem(6, String("hoch")));
        aHigh.Put(PlxUInt16Item(5, 3));
        Hold(aPool.Put(PlxSetItem(4, aHigh)));
        Hold(aPool.Put(PlxStringItem(21, String("zweiter"))));
    }
    ~Filled() {
        for (const PlxPoolItem* p : aHeld) aPool.Remove(*p);
    }
    void Hold(const PlxPoolItem& r) { aHeld.push_back(&r); }
};

TEST(PlxPoolStream, RoundTripKeepsIndexesAndCounts) {
    Filled aSource;
    MemoryStream aStream;
    ASSERT_TRUE(aSource.aPool.Store(aStream));
    aStream.Seek(0);

    TestPool aLoaded(true);
    ASSERT_TRUE(aLoaded.Load(aStream, 1));
    EXPECT_EQ(aStream.GetError(), ERRCODE_NONE);
    for (uint16_t w : {1, 2, 3, 4, 5, 6, 7, 8, 20, 21}) {
        SCOPED_TRACE(w);
        ASSERT_EQ(aLoaded.GetItemCount(w), aSource.aPool.GetItemCount(w));
        for (uint16_t i = 0; i < aLoaded.GetItemCount(w); ++i) {
            const PlxPoolItem* a = aSource.aPool.GetItem(w, i);
            const PlxPoolItem* b = aLoaded.GetItem(w, i);
            ASSERT_EQ(a == nullptr, b == nullptr) << "index " << i;
            if (!a) continue;
            EXPECT_EQ(b->Which(), w);
            EXPECT_EQ(b->GetRefCount(), a->GetRefCount()) << "index " << i;
            EXPECT_EQ(b->Type(), a->Type());
            EXPECT_EQ(aLoaded.GetIndex(*b), i);
        }
    }
    // The loaded set items hold the loaded items of their which-ids.
    const auto* pLow = static_cast<const PlxSetItem*>(aLoaded.GetItem(7, 0));
    ASSERT_NE(pLow, nullptr);
    EXPECT_EQ(pLow->GetItemSet().GetItem(1), aLoaded.GetItem(1, 2));
    const auto* pHigh = static_cast<const PlxSetItem*>(aLoaded.GetItem(4, 0));
    ASSERT_NE(pHigh, nullptr);
    EXPECT_EQ(pHigh->GetItemSet().GetItem(6), aLoaded.GetItem(6, 0));

    // Stored again, the record is the same.
    MemoryStream aAgain;
    ASSERT_TRUE(aLoaded.Store(aAgain));
    EXPECT_EQ(Bytes(aAgain), Bytes(aStream));

    // Equal items are found again through the rebuilt index; the free index is used.
    const PlxPoolItem& rAgain = aLoaded.Put(PlxUInt16Item(1, 12));
    EXPECT_EQ(&rAgain, aLoaded.GetItem(1, 2));
    const PlxPoolItem& rNew = aLoaded.Put(PlxUInt16Item(1, 99));
    EXPECT_EQ(aLoaded.GetIndex(rNew), 1);
    aLoaded.Remove(rNew);
    aLoaded.Remove(rAgain);
}

// An item whose value cannot be written fails the pool, in the pool itself
// and in its secondary pool.
TEST(PlxPoolStream, UnwritableItemFailsTheStore) {
    for (uint16_t nWhich : {1, 20}) {
        SCOPED_TRACE(nWhich);
        Filled aSource;
        aSource.Hold(aSource.aPool.Put(UnwritableItem(nWhich, 99)));
        MemoryStream aStream;
        EXPECT_FALSE(aSource.aPool.Store(aStream));
        EXPECT_EQ(aStream.GetError(), ERRCODE_IO_CANTWRITE);
    }
}

TEST(PlxPoolStream, ReleasingLoadedReferencesFreesItems) {
    // A loaded holder that gives back what it held leaves nothing behind:
    // a pattern pooled once and referenced by one run.
    TestPool aPool;
    PlxItemSet aSet(aPool, 1, 3);
    aSet.Put(PlxUInt16Item(1, 4));
    const PlxPoolItem& rPattern = aPool.Put(PlxSetItem(7, aSet));
    aSet.ClearItem();
    MemoryStream aStream;
    aPool.Store(aStream);
    aStream.Seek(0);
    aPool.Remove(rPattern);

    TestPool aLoaded;
    ASSERT_TRUE(aLoaded.Load(aStream));
    const PlxPoolItem* pPattern = aLoaded.GetItem(7, 0);
    ASSERT_NE(pPattern, nullptr);
    EXPECT_EQ(pPattern->GetRefCount(), 1);
    EXPECT_EQ(aLoaded.GetItem(1, 0)->GetRefCount(), 1) << "the pattern's set holds the only reference";
    aLoaded.Remove(*pPattern);  // the run gives its reference back
    EXPECT_EQ(aLoaded.GetItem(7, 0), nullptr);
    EXPECT_EQ(aLoaded.GetItem(1, 0), nullptr) << "the pattern's set gave its item back";
}

TEST(PlxPoolStream, HoldersPastTheStoredCountGetNoItem) {
    // An item stored with count 2: two loading holders claim those references;
    // a third (a damaged count in the file) must not get the item, or the
    // releases of all three would free it while one still holds it.
    TestPool aPool;
    const PlxPoolItem& rItem = aPool.Put(PlxUInt16Item(1, 7));
    aPool.Put(PlxUInt16Item(1, 7));
    MemoryStream aStream;
    ASSERT_TRUE(aPool.Store(aStream));
    aStream.Seek(0);
    aPool.Remove(rItem);
    aPool.Remove(rItem);

    TestPool aLoaded;
    ASSERT_TRUE(aLoaded.Load(aStream));
    const PlxPoolItem* pFirst = aLoaded.LoadSurrogate(1, 0, false);
    const PlxPoolItem* pSecond = aLoaded.LoadSurrogate(1, 0, false);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(pSecond, pFirst);
    EXPECT_EQ(aLoaded.LoadSurrogate(1, 0, false), nullptr);
    const PlxPoolItem* pCounted = aLoaded.LoadSurrogate(1, 0, true);
    ASSERT_EQ(pCounted, pFirst) << "a holder that takes its own reference still gets the item";
    aLoaded.Remove(*pFirst);
    aLoaded.Remove(*pFirst);
    EXPECT_EQ(aLoaded.GetItem(1, 0), pCounted);
    aLoaded.Remove(*pCounted);
    EXPECT_EQ(aLoaded.GetItem(1, 0), nullptr);
}

TEST(PlxPoolStream, LoadReplacesOldItems) {
    TestPool aPool;
    MemoryStream aEmpty;
    aPool.Store(aEmpty);
    aEmpty.Seek(0);
    aPool.Put(PlxStringItem(2, String("alt")));  // abandoned on purpose: Load deletes it
    ASSERT_TRUE(aPool.Load(aEmpty));
    EXPECT_EQ(aPool.GetItemCount(2), 0);
}

TEST(PlxPoolStream, DamagedRecordLeavesUsableEmptyPool) {
    Filled aSource;
    MemoryStream aStream;
    ASSERT_TRUE(aSource.aPool.Store(aStream));
    const std::vector<uint8_t> aGood = Bytes(aStream);

    auto CheckFailed = [](const std::vector<uint8_t>& aBytes, const char* pWhat, size_t n) {
        MemoryStream aIn(aBytes.data(), uint32_t(aBytes.size()));
        TestPool aPool(true);
        aPool.Put(PlxUInt16Item(1, 1));  // abandoned: a failed load empties the pool
        EXPECT_FALSE(aPool.Load(aIn)) << pWhat << " " << n;
        EXPECT_NE(aIn.GetError(), ERRCODE_NONE) << pWhat << " " << n;
        for (uint16_t w = 1; w <= 8; ++w) EXPECT_EQ(aPool.GetItemCount(w), 0) << pWhat << " " << n;
        EXPECT_EQ(aPool.GetItemCount(21), 0) << pWhat << " " << n;
        const PlxPoolItem& r = aPool.Put(PlxUInt16Item(1, 1));
        EXPECT_EQ(r.GetRefCount(), 1);
        aPool.Remove(r);
    };
    for (size_t n = 0; n < aGood.size(); ++n)
        CheckFailed(std::vector<uint8_t>(aGood.begin(), aGood.begin() + long(n)), "truncated at", n);

    struct Patch {
        const char* pName;
        size_t nOffset;
        uint8_t nValue;
    } aPatches[] = {
        {"magic", 0, 0},
        {"record version", 4, 9},
        {"last which-id", 6 + 2 + 8 + 2, 2},
    };
    for (const Patch& p : aPatches) {
        std::vector<uint8_t> aBad = aGood;
        aBad[p.nOffset] = p.nValue;
        CheckFailed(aBad, p.pName, p.nOffset);
    }
    std::vector<uint8_t> aBadEnd = aGood;
    aBadEnd.back() ^= 0xFF;
    CheckFailed(aBadEnd, "end mark", aGood.size() - 1);
}

TEST(PlxPoolStream, SetItemCycleIsRejected) {
    // Pool record by hand: which-id 7 index 0 is a set item whose set refers
    // to which-id 7 index 0 itself (7 lies outside its range 1..3, so use a
    // set item 4 over 5..6 that points at a free index instead).
    TestPool aPool;
    MemoryStream aStream;
    aStream << uint32_t(0x50584C50) << uint16_t(1) << String("TestPool") << uint16_t(1) << uint16_t(8);
    aStream << uint16_t(1);                                // one block
    aStream << uint16_t(4) << uint16_t(0) << uint16_t(1);  // which 4, version 0, one slot
    MemoryStream aSet;
    aSet << uint16_t(1) << uint16_t(5) << uint8_t(1) << uint16_t(0);  // which 5, index 0 (free)
    aStream << uint16_t(1) << uint32_t(aSet.GetEndOfData());
    aStream.Write(aSet.GetData(), aSet.GetEndOfData());
    aStream << uint8_t(0) << uint32_t(0x45584C50);
    aStream.Seek(0);
    EXPECT_FALSE(aPool.Load(aStream));
    EXPECT_EQ(aPool.GetItemCount(4), 0);
}

}  // namespace

namespace {

TEST(PlxPoolStream, CountBelowHoldingSetsIsRejected) {
    // Item 1/0 is held by two pooled set items but its stored count says 1.
    TestPool aPool;
    MemoryStream aStream;
    aStream << uint32_t(0x50584C50) << uint16_t(1) << String("TestPool") << uint16_t(1) << uint16_t(8);
    aStream << uint16_t(2);
    aStream << uint16_t(1) << uint16_t(0) << uint16_t(1);  // which 1: one slot
    aStream << uint16_t(1) << uint32_t(2) << uint16_t(5);  // count 1, value 5
    aStream << uint16_t(7) << uint16_t(0) << uint16_t(2);  // which 7: two set items
    for (uint8_t nFlag : {0, 1}) {
        MemoryStream aSet;
        aSet << uint16_t(2) << uint16_t(1) << uint8_t(1) << uint16_t(0);           // which 1 by index 0
        aSet << uint16_t(3) << uint8_t(2) << uint16_t(0) << uint32_t(1) << nFlag;  // which 3 by value
        aStream << uint16_t(1) << uint32_t(aSet.GetEndOfData());
        aStream.Write(aSet.GetData(), aSet.GetEndOfData());
    }
    aStream << uint8_t(0) << uint32_t(0x45584C50);
    aStream.Seek(0);
    EXPECT_FALSE(aPool.Load(aStream));
    EXPECT_EQ(aPool.GetItemCount(1), 0);
    EXPECT_EQ(aPool.GetItemCount(3), 0);
    EXPECT_EQ(aPool.GetItemCount(7), 0);
}

}  // namespace
