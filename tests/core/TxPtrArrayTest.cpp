/*
 * Checks the step-growing array through its public calls, once with plain numbers as elements and
 * once with String pointers. Each test fills an array with Insert or SetData, changes it, and
 * compares the contents, the count and the free places with values worked out by hand. Elements
 * copies the contents into a vector, and BlockSize adds count and free, so the tables of cases can
 * state how large the block must be after growing or shrinking. The pointer test at the end
 * settles who owns what an entry points to.
 */
#include <vector>

#include <gtest/gtest.h>

#include "core/TxPtrArray.h"

namespace {

std::vector<uint16_t> Elements(const TxUShortArray& a) {
    std::vector<uint16_t> v;
    for (uint16_t i = 0; i < a.GetCount(); ++i) v.push_back(*a.GetEntry(i));
    return v;
}

// Count plus free is the whole allocated block, in elements. The sum is what shows a reallocation,
// because free alone can read the same before and after one.
uint32_t BlockSize(const TxUShortArray& a) { return a.GetCount() + a.GetFree(); }

// The block grows only when it is full. 0/3 starts without places and takes 3, then 6 for five
// elements; 1/1 grows to 5 one place at a time; 10/4 has room enough and stays at 10.
TEST(TxPtrArrayTest, ConstructionSizes) {
    struct Row {
        uint8_t initial, step;
        uint8_t wantFree;
        uint32_t blockAfterFiveInserts;
    };
    const Row rows[] = {
        {4, 4, 4, 8}, {4, 0, 4, 8},  // step 0 takes the initial size
        {0, 3, 0, 6}, {1, 1, 1, 5}, {10, 4, 10, 10}, {255, 255, 255, 255},
    };
    for (const Row& r : rows) {
        TxUShortArray a(r.initial, r.step);
        EXPECT_EQ(a.GetCount(), 0) << int(r.initial) << "/" << int(r.step);
        EXPECT_EQ(a.GetFree(), r.wantFree) << int(r.initial) << "/" << int(r.step);
        // TXPTRARRAY_NOTFOUND as the position appends.
        for (uint16_t i = 0; i < 5; ++i) ASSERT_TRUE(a.Insert(i, TXPTRARRAY_NOTFOUND));
        EXPECT_EQ(BlockSize(a), r.blockAfterFiveInserts) << int(r.initial) << "/" << int(r.step);
        EXPECT_EQ(Elements(a), (std::vector<uint16_t>{0, 1, 2, 3, 4}));
    }
}

// The fifth element finds the block of 4 full and makes it 8, leaving 3 free. Removing four would
// leave 7 free, more than one step, so the block goes back to 4 and free is 3 again.
TEST(TxPtrArrayTest, GrowAndShrinkByStep) {
    TxUShortArray a(4, 4);
    for (uint16_t i = 0; i < 5; ++i) ASSERT_TRUE(a.Insert(static_cast<uint16_t>(10 + i), i));
    EXPECT_EQ(a.GetCount(), 5);
    EXPECT_EQ(a.GetFree(), 3);
    a.Remove(0, 4);
    EXPECT_EQ(a.GetCount(), 1);
    EXPECT_EQ(a.GetFree(), 3);
    EXPECT_EQ(Elements(a), (std::vector<uint16_t>{14}));
}

// The block shrinks only when the free places would exceed the step, and then to the smallest
// multiple of the step that holds the rest: 7 elements give 8, and 2 give 4. Emptying the array
// still keeps one step of 4.
TEST(TxPtrArrayTest, RemoveSizes) {
    // Start with 10 elements 0..9 in an array of step 4 (block 12, free 2).
    struct Row {
        uint16_t pos, n;
        std::vector<uint16_t> want;
        uint32_t block;
    };
    const Row rows[] = {
        {0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 12},
        {9, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 12},  // free 3: stays
        {3, 2, {0, 1, 2, 5, 6, 7, 8, 9}, 12},     // free 4: stays
        {0, 3, {3, 4, 5, 6, 7, 8, 9}, 8},         // would be free 5: shrinks
        {2, 8, {0, 1}, 4},
        {0, 10, {}, 4},
        {8, 5, {0, 1, 2, 3, 4, 5, 6, 7}, 12},         // clipped to the count
        {10, 1, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 12},  // past the end: nothing
    };
    for (const Row& r : rows) {
        TxUShortArray a(4, 4);
        for (uint16_t i = 0; i < 10; ++i) ASSERT_TRUE(a.Insert(i, TXPTRARRAY_NOTFOUND));
        ASSERT_EQ(BlockSize(a), 12u);
        a.Remove(r.pos, r.n);
        EXPECT_EQ(Elements(a), r.want) << "remove " << r.pos << "," << r.n;
        EXPECT_EQ(BlockSize(a), r.block) << "remove " << r.pos << "," << r.n;
    }
}

// The new block is the sum of old and new elements rounded up to the step: 3 + 2 = 5 gives 8, 3 +
// 6 = 9 gives 12. Inserting zero elements succeeds and changes nothing.
TEST(TxPtrArrayTest, InsertBlock) {
    const uint16_t src[] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109};
    struct Row {
        uint16_t n, pos;
        std::vector<uint16_t> want;
        uint32_t block;
    };
    // Into 0, 1, 2 of an array of step 4 (block 4, free 1).
    const Row rows[] = {
        {1, 3, {0, 1, 2, 100}, 4},
        {2, 0, {100, 101, 0, 1, 2}, 8},
        {5, 1, {0, 100, 101, 102, 103, 104, 1, 2}, 8},
        {6, 3, {0, 1, 2, 100, 101, 102, 103, 104, 105}, 12},
        {0, 1, {0, 1, 2}, 4},
        {2, TXPTRARRAY_NOTFOUND, {0, 1, 2, 100, 101}, 8},
    };
    for (const Row& r : rows) {
        TxUShortArray a(4, 4);
        for (uint16_t i = 0; i < 3; ++i) ASSERT_TRUE(a.Insert(i, TXPTRARRAY_NOTFOUND));
        ASSERT_TRUE(a.Insert(src, r.n, r.pos));
        EXPECT_EQ(Elements(a), r.want) << "insert " << r.n << " at " << r.pos;
        EXPECT_EQ(BlockSize(a), r.block) << "insert " << r.n << " at " << r.pos;
    }
}

// 600 rounds up to 3 * 255 = 765. The block follows multiples of the step and does not add steps
// to the initial 1, which would give 766 and 166 free.
TEST(TxPtrArrayTest, InsertBlockLargerThanAStepKeepsFreeCount) {
    // 600 elements at once with step 255: block 765, free 165.
    std::vector<uint16_t> src(600);
    for (uint16_t i = 0; i < 600; ++i) src[i] = i;
    TxUShortArray a(1, 255);
    ASSERT_TRUE(a.Insert(src.data(), 600, 0));
    EXPECT_EQ(a.GetCount(), 600);
    EXPECT_EQ(a.GetFree(), 165);
    EXPECT_EQ(Elements(a), src);
}

// A null source with a count shifts the tail and leaves a gap for the caller to fill. The test
// writes both places before it reads them and expects nothing of their earlier contents.
TEST(TxPtrArrayTest, InsertNullSourceOpensPlaces) {
    TxUShortArray a(2, 2);
    ASSERT_TRUE(a.Insert(uint16_t{1}, 0));
    ASSERT_TRUE(a.Insert(uint16_t{2}, 1));
    ASSERT_TRUE(a.Insert(nullptr, 2, 1));
    ASSERT_EQ(a.GetCount(), 4);
    *a.GetEntry(1) = 7;
    *a.GetEntry(2) = 8;
    EXPECT_EQ(Elements(a), (std::vector<uint16_t>{1, 7, 8, 2}));
}

// The source pointer lies in the block that is being replaced. The old elements must be read
// before that block is released or shifted, or the inserted 1, 2, 3 would come out wrong.
TEST(TxPtrArrayTest, InsertFromOwnBlock) {
    TxUShortArray a(3, 3);
    for (uint16_t i = 0; i < 3; ++i) ASSERT_TRUE(a.Insert(static_cast<uint16_t>(i + 1), TXPTRARRAY_NOTFOUND));
    // The block is full, so this insert reallocates while reading from it.
    ASSERT_TRUE(a.Insert(a.GetEntry(0), 3, 1));
    EXPECT_EQ(Elements(a), (std::vector<uint16_t>{1, 1, 2, 3, 2, 3}));
}

// With both sizes zero there is no entry to point to, so GetEntry gives null and Remove does
// nothing. Inserting must still find a usable step, or the array could never grow.
TEST(TxPtrArrayTest, ZeroInitialArray) {
    TxUShortArray a(0, 0);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetEntry(0), nullptr);
    a.Remove(0, 1);
    EXPECT_EQ(a.GetCount(), 0);
    ASSERT_TRUE(a.Insert(uint16_t{5}, 0));
    ASSERT_TRUE(a.Insert(uint16_t{6}, 1));
    EXPECT_EQ(Elements(a), (std::vector<uint16_t>{5, 6}));
}

// The range is half open, and the result is true only if the whole walk ran. An empty or reversed
// range, or an end beyond the 6 elements, visits nothing and gives false. Stopping at the very
// last element also gives false.
TEST(TxPtrArrayTest, ForEach) {
    TxUShortArray a(4, 4);
    for (uint16_t i = 0; i < 6; ++i) ASSERT_TRUE(a.Insert(static_cast<uint16_t>(i * 10), TXPTRARRAY_NOTFOUND));
    // The stop value 999 matches no element, so those rows run without a stop.
    struct Walk {
        std::vector<uint16_t> seen;
        uint16_t stopAt;
    };
    auto fn = [](uint16_t* e, void* user) {
        auto* w = static_cast<Walk*>(user);
        w->seen.push_back(*e);
        return *e != w->stopAt;
    };
    struct Row {
        uint16_t start, end, stopAt;
        bool result;
        std::vector<uint16_t> seen;
    };
    const Row rows[] = {
        {0, 6, 999, true, {0, 10, 20, 30, 40, 50}},
        {1, 3, 999, true, {10, 20}},
        {0, 6, 20, false, {0, 10, 20}},
        {2, 2, 999, false, {}},
        {3, 2, 999, false, {}},
        {0, 7, 999, false, {}},
        {5, 6, 50, false, {50}},
    };
    for (const Row& r : rows) {
        Walk w{{}, r.stopAt};
        EXPECT_EQ(a.ForEach(r.start, r.end, fn, &w), r.result) << r.start << ".." << r.end;
        EXPECT_EQ(w.seen, r.seen) << r.start << ".." << r.end;
    }
}

// The array takes over a block made with new[], so the test must not free it. The old element is
// dropped and the 3 places count as full. The next insert rounds 4 elements up to a block of 4,
// not to 3 + 4.
TEST(TxPtrArrayTest, SetDataTakesBlock) {
    TxUShortArray a(4, 4);
    ASSERT_TRUE(a.Insert(uint16_t{1}, 0));
    auto* block = new uint16_t[3]{7, 8, 9};
    a.SetData(block, 3);
    EXPECT_EQ(a.GetFree(), 0);
    EXPECT_EQ(Elements(a), (std::vector<uint16_t>{7, 8, 9}));
    ASSERT_TRUE(a.Insert(uint16_t{10}, TXPTRARRAY_NOTFOUND));
    EXPECT_EQ(Elements(a), (std::vector<uint16_t>{7, 8, 9, 10}));
    EXPECT_EQ(BlockSize(a), 4u);
}

// GetPos compares pointers, so a second String with the same text is not found. DeleteAndDestroy
// frees the Strings, while Remove only drops the entries.
TEST(TxPtrArrayTest, StringPointersDeleteAndDestroy) {
    TxStringPtrArray a(1, 1);
    String* keep = new String("keep");
    ASSERT_TRUE(a.Insert(new String("Sname"), TXPTRARRAY_NOTFOUND));
    // With two arguments the null is an element of its own; the form that opens empty places also
    // takes a count.
    ASSERT_TRUE(a.Insert(nullptr, TXPTRARRAY_NOTFOUND));
    ASSERT_TRUE(a.Insert(new String("N12"), TXPTRARRAY_NOTFOUND));
    ASSERT_TRUE(a.Insert(keep, TXPTRARRAY_NOTFOUND));
    EXPECT_EQ(a.GetCount(), 4);
    EXPECT_EQ(a.GetPos(keep), 3);
    EXPECT_EQ(a.GetPos(nullptr), 1);
    String other("keep");
    EXPECT_EQ(a.GetPos(&other), TXPTRARRAY_NOTFOUND);
    a.DeleteAndDestroy(0, 3);  // deletes two Strings, skips the null
    ASSERT_EQ(a.GetCount(), 1);
    EXPECT_EQ(*a.GetEntry(0), keep);
    // Remove leaves what the entry points to alone.
    a.Remove(0, 1);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(*keep, "keep");
    // The test still owns this String, because it left the array through Remove.
    delete keep;
    ASSERT_TRUE(a.Insert(new String("X"), 0));
    a.DeleteAndDestroy(0, 5);  // clipped to the count
    EXPECT_EQ(a.GetCount(), 0);
}

}  // namespace
