/*
 * Tests an owning pointer collection and its sorted variants: growth, size limits, insertion,
 * removal, search and cloning. An item class counts its live instances, and the fixture compares
 * that count with zero after each test, so a leak and a double delete both show up. An accepted
 * insert passes the item to the collection, a refused one leaves it with the caller, and the tests
 * delete refused items themselves. The plain collection finds items by pointer, while the sorted
 * ones find them by comparison.
 */
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxCollection.h"

namespace {

// An item that counts the live instances, so that every test can prove that
// the collection deleted exactly what it owned.
class CountedItem : public TxDataObject {
public:
    explicit CountedItem(int value) : value_(value) { ++live; }
    // Counts as well, because a clone is made here; without it the destructor would bring the
    // count below zero.
    CountedItem(const CountedItem& other) : TxDataObject(other), value_(other.value_) { ++live; }
    ~CountedItem() override { --live; }

    // The nothrow form returns null when memory runs out instead of throwing. The narrower return
    // type is a valid override of the virtual Clone.
    CountedItem* Clone() const override { return new (std::nothrow) CountedItem(*this); }

    int Value() const { return value_; }

    // Shared by all items and reset by the fixture, so it is meaningful within one test at a time.
    static int live;

private:
    int value_;
};

int CountedItem::live = 0;

// Sorted by value; equal values compare equal.
class ValueCollection : public TxSortedCollection {
public:
    ValueCollection(uint16_t limit, uint16_t delta, bool duplicates) : TxSortedCollection(limit, delta, duplicates) {}

    ValueCollection* Clone() const override { return new (std::nothrow) ValueCollection(*this); }

    // The first argument is the held element and the second the key. Comparing instead of
    // subtracting avoids an overflow for values far apart.
    int Compare(const TxDataObject* element, const TxDataObject* key) const override {
        const int a = static_cast<const CountedItem*>(element)->Value();
        const int b = static_cast<const CountedItem*>(key)->Value();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
};

// Needs an index below the count and an entry that is not null, as the result of At is
// dereferenced.
int ValueAt(const TxCollection& c, uint16_t i) { return static_cast<const CountedItem*>(c.At(i))->Value(); }

// Shows a null entry as -1, so tests that compare these lists hold values from zero upwards. The
// 16-bit index suffices because a collection ends at 16384 items.
std::vector<int> Values(const TxCollection& c) {
    std::vector<int> v;
    for (uint16_t i = 0; i < c.GetCount(); ++i) v.push_back(c.At(i) ? ValueAt(c, i) : -1);
    return v;
}

class CollectionTest : public ::testing::Test {
protected:
    // Resets the count so that a leak in one test does not make the next ones fail.
    void SetUp() override { CountedItem::live = 0; }
    // Runs after the test body has ended, when collections and keys on its stack are already
    // destroyed.
    void TearDown() override { EXPECT_EQ(CountedItem::live, 0) << "items leaked or deleted twice"; }
};

// Delta is brought into 1 to 1024 and limit into 1 to 16384, and a limit below delta is raised to
// delta. So 10 with 1025 becomes 1024 with 1024, while 5 with 3 stays as it is: the limit need not
// be a multiple of delta.
TEST_F(CollectionTest, ConstructionClampsLimitAndDelta) {
    struct Row {
        uint16_t limit, delta, wantLimit, wantDelta;
    };
    const Row rows[] = {
        {0, 0, 1, 1},           {20000, 5000, 16384, 1024}, {2, 8, 8, 8},         {10, 1024, 1024, 1024},
        {10, 1025, 1024, 1024}, {16384, 1, 16384, 1},       {16385, 1, 16384, 1}, {5, 3, 5, 3},
    };
    for (const Row& r : rows) {
        TxCollection c(r.limit, r.delta);
        EXPECT_EQ(c.GetLimit(), r.wantLimit) << "limit " << r.limit << " delta " << r.delta;
        EXPECT_EQ(c.GetDelta(), r.wantDelta) << "limit " << r.limit << " delta " << r.delta;
        EXPECT_EQ(c.GetCount(), 0) << "limit " << r.limit << " delta " << r.delta;
        EXPECT_TRUE(c.HasArray());
    }
}

TEST_F(CollectionTest, GrowingKeepsOrder) {
    TxCollection c(4, 4);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(c.Insert(new CountedItem(i)));
    EXPECT_EQ(c.GetLimit(), 4);
    // The fifth item no longer fits into four places, so the array grows by one delta to 8.
    ASSERT_TRUE(c.Insert(new CountedItem(4)));
    EXPECT_EQ(c.GetLimit(), 8);
    EXPECT_EQ(Values(c), (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_TRUE(c.AtInsert(0, new CountedItem(9)));
    // Later entries move up: after 9 went to the front, index 3 held the 2, which now follows the
    // 8.
    ASSERT_TRUE(c.AtInsert(3, new CountedItem(8)));
    EXPECT_EQ(Values(c), (std::vector<int>{9, 0, 1, 8, 2, 3, 4}));
}

TEST_F(CollectionTest, AtInsertPastCountFailsAndLeavesItemWithCaller) {
    TxCollection c(4, 4);
    ASSERT_TRUE(c.Insert(new CountedItem(1)));
    CountedItem* item = new CountedItem(2);
    // With one item held, index 1 appends and index 2 would leave a gap. The refused item is still
    // alive, so the same pointer can be inserted again below.
    EXPECT_FALSE(c.AtInsert(2, item));
    EXPECT_EQ(c.GetCount(), 1);
    EXPECT_EQ(CountedItem::live, 2);
    EXPECT_TRUE(c.AtInsert(1, item));
    EXPECT_EQ(Values(c), (std::vector<int>{1, 2}));
}

TEST_F(CollectionTest, HoldsAtMost16384Items) {
    TxCollection c(100, 1024);
    // The limit starts at 1024, raised from 100 to match delta, and grows in equal steps until 16
    // times 1024 makes 16384.
    for (int i = 0; i < 16384; ++i) ASSERT_TRUE(c.Insert(new CountedItem(i))) << "item " << i;
    EXPECT_EQ(c.GetCount(), 16384);
    // Lives on the stack, so the collection must neither keep nor delete it; every insert that
    // receives it has to fail.
    CountedItem extra(-1);
    EXPECT_FALSE(c.Insert(&extra));
    EXPECT_FALSE(c.AtInsert(0, &extra));
    EXPECT_EQ(c.GetCount(), 16384);
    EXPECT_EQ(ValueAt(c, 0), 0);
    EXPECT_EQ(ValueAt(c, 16383), 16383);
    // After a removal there is room for exactly one again.
    c.AtFree(0);
    EXPECT_TRUE(c.Insert(new CountedItem(7)));
    EXPECT_FALSE(c.Insert(&extra));
}

TEST_F(CollectionTest, AtAndAtFreeOutOfRange) {
    TxCollection c(4, 4);
    ASSERT_TRUE(c.Insert(new CountedItem(1)));
    ASSERT_TRUE(c.Insert(new CountedItem(2)));
    ASSERT_TRUE(c.Insert(new CountedItem(3)));
    EXPECT_EQ(c.At(3), nullptr);
    EXPECT_EQ(c.At(0xFFFF), nullptr);
    c.AtFree(3);
    c.AtFree(0xFFFF);
    // Removing at an index past the end is ignored, and all three items live on.
    EXPECT_EQ(CountedItem::live, 3);
    c.AtFree(1);
    EXPECT_EQ(CountedItem::live, 2);
    // AtFree deletes the item and closes the gap, so the last index becomes invalid, as the next
    // line checks.
    EXPECT_EQ(Values(c), (std::vector<int>{1, 3}));
    EXPECT_EQ(c.At(2), nullptr);
}

TEST_F(CollectionTest, IndexOfFindsOnlyTheSamePointer) {
    TxCollection c(4, 4);
    auto* a = new CountedItem(5);
    auto* b = new CountedItem(5);
    ASSERT_TRUE(c.Insert(a));
    ASSERT_TRUE(c.Insert(b));
    // Has the same value as both held items but another address, which the plain collection treats
    // as not found.
    CountedItem equal(5);
    EXPECT_EQ(c.IndexOf(a), 0);
    EXPECT_EQ(c.IndexOf(b), 1);
    EXPECT_EQ(c.IndexOf(&equal), TXCOLL_NOTFOUND);
    c.Free(&equal);  // not held: nothing happens
    EXPECT_EQ(c.GetCount(), 2);
    c.Free(b);
    EXPECT_EQ(c.GetCount(), 1);
    EXPECT_EQ(c.At(0), a);
}

TEST_F(CollectionTest, FreeAllKeepsGrownLimit) {
    TxCollection c(2, 3);
    EXPECT_EQ(c.GetLimit(), 3);
    for (int i = 0; i < 7; ++i) ASSERT_TRUE(c.Insert(new CountedItem(i)));
    // The limit starts at 3, because 2 lies below delta, and goes to 6 and then 9 to hold seven
    // items. FreeAll empties the collection but does not shrink it.
    EXPECT_EQ(c.GetLimit(), 9);
    c.FreeAll();
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.GetLimit(), 9);
    EXPECT_EQ(CountedItem::live, 0);
    EXPECT_EQ(c.At(0), nullptr);
    ASSERT_TRUE(c.Insert(new CountedItem(42)));
    EXPECT_EQ(Values(c), (std::vector<int>{42}));
}

TEST_F(CollectionTest, NullEntriesAreSkipped) {
    {
        // The inner scope destroys the collection before the final count is read. It ends with a
        // null entry still held, so the destructor has to cope with one too.
        TxCollection c(4, 4);
        ASSERT_TRUE(c.Insert(new CountedItem(1)));
        ASSERT_TRUE(c.Insert(nullptr));
        ASSERT_TRUE(c.Insert(new CountedItem(3)));
        EXPECT_EQ(c.GetCount(), 3);
        // Null is searched for like any other pointer. Free then removes this entry, and the items
        // on both sides of it stay.
        EXPECT_EQ(c.IndexOf(nullptr), 1);
        c.Free(nullptr);
        EXPECT_EQ(Values(c), (std::vector<int>{1, 3}));
        ASSERT_TRUE(c.AtInsert(0, nullptr));
        c.FreeAll();
        EXPECT_EQ(CountedItem::live, 0);
        ASSERT_TRUE(c.Insert(nullptr));
        ASSERT_TRUE(c.Insert(new CountedItem(4)));
    }
    EXPECT_EQ(CountedItem::live, 0);
}

TEST_F(CollectionTest, CopyClonesEveryItem) {
    TxCollection c(2, 2);
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(c.Insert(new CountedItem(i * 10)));
    TxCollection* copy = c.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetCount(), c.GetCount());
    EXPECT_EQ(copy->GetLimit(), c.GetLimit());
    EXPECT_EQ(copy->GetDelta(), c.GetDelta());
    EXPECT_EQ(Values(*copy), Values(c));
    // Five originals and five clones. With shared pointers the count would have stayed at 5, and
    // both collections would delete the same items.
    EXPECT_EQ(CountedItem::live, 10);
    for (uint16_t i = 0; i < c.GetCount(); ++i) EXPECT_NE(copy->At(i), c.At(i)) << "entry " << i << " shared";
    c.FreeAll();
    EXPECT_EQ(Values(*copy), (std::vector<int>{0, 10, 20, 30, 40}));
    delete copy;
}

TEST_F(CollectionTest, CopyOfSortedKeepsKindAndDuplicatesFlag) {
    ValueCollection c(4, 4, false);
    ASSERT_TRUE(c.Insert(new CountedItem(20)));
    ASSERT_TRUE(c.Insert(new CountedItem(10)));
    // Called through the derived type but kept as a base pointer; the dynamic_cast then proves
    // that the copy is still the sorted kind with its own Compare.
    TxDataObject* object = c.Clone();
    auto* copy = dynamic_cast<ValueCollection*>(object);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->AllowsDuplicates());
    CountedItem* dup = new CountedItem(10);
    EXPECT_FALSE(copy->Insert(dup));
    delete dup;
    EXPECT_TRUE(copy->Insert(new CountedItem(15)));
    EXPECT_EQ(Values(*copy), (std::vector<int>{10, 15, 20}));
    delete object;
}

// Sorted collection [10, 20, 30] (or empty) searched for a key.
TEST_F(CollectionTest, SearchPositions) {
    // On a hit, pos is the index of the equal item. On a miss it is the place where the key would
    // have to go: 25 in 10, 20, 30 gives 2, and 35 gives 3, which equals the count.
    struct Row {
        std::vector<int> held;
        int key;
        bool found;
        uint16_t pos;
    };
    const Row rows[] = {
        {{}, 10, false, 0},           {{10, 20, 30}, 25, false, 2}, {{10, 20, 30}, 5, false, 0},
        {{10, 20, 30}, 35, false, 3}, {{10, 20, 30}, 10, true, 0},  {{10, 20, 30}, 20, true, 1},
        {{10, 20, 30}, 30, true, 2},  {{10, 20, 30}, 15, false, 1}, {{10}, 10, true, 0},
        {{10}, 11, false, 1},
    };
    for (const Row& r : rows) {
        ValueCollection c(4, 4, false);
        for (int v : r.held) ASSERT_TRUE(c.Insert(new CountedItem(v)));
        CountedItem key(r.key);
        // A value no case expects, so an untouched out parameter fails the check even where the
        // expected position is 0.
        uint16_t pos = 0xABCD;
        EXPECT_EQ(c.Search(&key, pos), r.found) << "key " << r.key << " in " << r.held.size();
        EXPECT_EQ(pos, r.pos) << "key " << r.key << " in " << r.held.size();
        EXPECT_EQ(c.IndexOf(&key), r.found ? r.pos : TXCOLL_NOTFOUND) << "key " << r.key;
    }
}

TEST_F(CollectionTest, SortedInsertKeepsAscendingOrder) {
    // Nine items from a limit of 2 make the array grow several times while inserts land at the
    // front, in the middle and at the end.
    ValueCollection c(2, 2, true);
    const int values[] = {50, 10, 40, 10, 30, 20, 60, 0, 40};
    for (int v : values) ASSERT_TRUE(c.Insert(new CountedItem(v))) << v;
    EXPECT_EQ(Values(c), (std::vector<int>{0, 10, 10, 20, 30, 40, 40, 50, 60}));
}

TEST_F(CollectionTest, DuplicatesRefusedOrAccepted) {
    for (bool duplicates : {false, true}) {
        ValueCollection c(4, 4, duplicates);
        ASSERT_TRUE(c.Insert(new CountedItem(10)));
        ASSERT_TRUE(c.Insert(new CountedItem(20)));
        ASSERT_TRUE(c.Insert(new CountedItem(30)));
        auto* dup = new CountedItem(20);
        uint16_t pos = 0xABCD;
        const bool inserted = c.InsertPos(dup, pos);
        EXPECT_EQ(inserted, duplicates) << "duplicates " << duplicates;
        // The position is that of the equal item already held, whether or not the insert succeeds.
        EXPECT_EQ(pos, 1) << "duplicates " << duplicates;
        if (inserted) {
            EXPECT_EQ(c.GetCount(), 4);
            // An accepted duplicate takes the index of the equal item and pushes that one up to
            // index 2.
            EXPECT_EQ(c.At(1), dup);  // next to the equal one
            EXPECT_EQ(Values(c), (std::vector<int>{10, 20, 20, 30}));
        } else {
            EXPECT_EQ(c.GetCount(), 3);
            // The refused item is not held, yet IndexOf answers 1, since it compares values; the
            // next line shows that the entry is another object.
            EXPECT_EQ(c.IndexOf(dup), 1);
            EXPECT_NE(c.At(1), dup);
            EXPECT_EQ(CountedItem::live, 4);  // still the caller's
            delete dup;
        }
        // Repeats the check with a duplicate of the last item, at the upper end of the search.
        auto* dup2 = new CountedItem(30);
        const bool inserted2 = c.Insert(dup2);
        EXPECT_EQ(inserted2, duplicates) << "duplicates " << duplicates;
        if (!inserted2) delete dup2;
    }
}

TEST_F(CollectionTest, InsertPosReportsInsertPosition) {
    ValueCollection c(4, 4, false);
    uint16_t pos = 0;
    ASSERT_TRUE(c.InsertPos(new CountedItem(20), pos));
    EXPECT_EQ(pos, 0);
    ASSERT_TRUE(c.InsertPos(new CountedItem(40), pos));
    EXPECT_EQ(pos, 1);
    // 30 goes between 20 and 40 and therefore reports 1, the index that 40 had a moment ago.
    ASSERT_TRUE(c.InsertPos(new CountedItem(30), pos));
    EXPECT_EQ(pos, 1);
    ASSERT_TRUE(c.InsertPos(new CountedItem(10), pos));
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(Values(c), (std::vector<int>{10, 20, 30, 40}));
}

TEST_F(CollectionTest, SortedIndexOfAndFreeWorkByComparison) {
    ValueCollection c(4, 4, false);
    auto* held = new CountedItem(20);
    ASSERT_TRUE(c.Insert(new CountedItem(10)));
    ASSERT_TRUE(c.Insert(held));
    ASSERT_TRUE(c.Insert(new CountedItem(30)));
    CountedItem key(20);
    EXPECT_EQ(c.IndexOf(&key), 1);
    EXPECT_EQ(c.IndexOf(held), 1);
    // Free goes through the virtual IndexOf: it frees the held equal entry,
    // and the key stays with the caller.
    c.Free(&key);
    EXPECT_EQ(Values(c), (std::vector<int>{10, 30}));
    EXPECT_EQ(key.Value(), 20);
    CountedItem absent(25);
    // Nothing compares equal to 25, so nothing is removed.
    c.Free(&absent);
    EXPECT_EQ(c.GetCount(), 2);
}

TEST_F(CollectionTest, StrCollectionAscendingCaseSensitive) {
    TxStrCollection c(4, 4, false);
    // Byte order of code page 1252: capitals before small letters, "\xE4"
    // (a umlaut) after every ASCII letter.
    const char* texts[] = {"b", "\xE4", "a", "B", "ab", "", "A"};
    for (const char* t : texts) ASSERT_TRUE(c.Insert(new TxStringData(String(t)))) << t;
    const char* want[] = {"", "A", "B", "a", "ab", "b", "\xE4"};
    ASSERT_EQ(c.GetCount(), 7);
    for (uint16_t i = 0; i < 7; ++i)
        EXPECT_EQ(static_cast<const TxStringData*>(c.At(i))->GetString(), String(want[i])) << i;

    // Found by its text, since the key itself was never inserted. Index 3 follows "", "A" and "B".
    TxStringData key(String("a"));
    EXPECT_EQ(c.IndexOf(&key), 3);
    auto* dup = new TxStringData(String("B"));
    uint16_t pos = 0;
    EXPECT_FALSE(c.InsertPos(dup, pos));
    EXPECT_EQ(pos, 2);
    delete dup;

    // The checks after FreeAll show that the copy has its own string items and can still be
    // searched.
    TxStrCollection* copy = c.Clone();
    ASSERT_NE(copy, nullptr);
    c.FreeAll();
    ASSERT_EQ(copy->GetCount(), 7);
    EXPECT_EQ(static_cast<const TxStringData*>(copy->At(6))->GetString(), String("\xE4"));
    EXPECT_EQ(copy->IndexOf(&key), 3);
    delete copy;
}

TEST_F(CollectionTest, StrCompareSigns) {
    TxStrCollection c(1, 1, false);
    struct Row {
        const char* a;
        const char* b;
        int sign;
    };
    // "\xE4" against "z" needs bytes compared as unsigned: 228 is above 122, but as a signed char
    // it would be -28 and sort first.
    const Row rows[] = {
        {"a", "a", 0},  {"a", "b", -1}, {"b", "a", 1},  {"a", "ab", -1},
        {"ab", "a", 1}, {"", "a", -1},  {"Z", "a", -1}, {"\xE4", "z", 1},
    };
    for (const Row& r : rows) {
        TxStringData a{String(r.a)}, b{String(r.b)};
        const int c1 = c.Compare(&a, &b);
        // Reduces the result to -1, 0 or 1, so the test relies on the sign and not on the size of
        // the number.
        EXPECT_EQ((c1 > 0) - (c1 < 0), r.sign) << r.a << " vs " << r.b;
    }
}

}  // namespace
