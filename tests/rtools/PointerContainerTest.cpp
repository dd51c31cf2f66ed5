/*
 * Checks a sequence of pointers with a current entry (PointerContainer) and a table of pointers
 * ordered by unsigned key (PointerTable). The entries are addresses from P, so comparing pointers
 * tells which entry came back. First, Last, Next, Prev and Seek move the current entry, and the
 * calls without a position work on it, so the order of calls inside a test matters. The random
 * test runs the same operations on a std::vector and compares after each step.
 */
#include <algorithm>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "rtools/PointerContainer.h"

namespace {

// Distinct addresses to store; the containers never touch what they point to.
int cells[64];
// i must lie in 0..63. The same i gives the same address, so a test can store one pointer several
// times.
void* P(int i) { return &cells[i]; }

// Ends at the first null, so a stored null pointer would cut the walk short. It moves the current
// entry and leaves it on the last one, which is why a test that needs another current entry must
// set it again afterwards.
std::vector<void*> Walk(PointerContainer& c) {
    std::vector<void*> out;
    for (void* p = c.First(); p; p = c.Next()) out.push_back(p);
    return out;
}

TEST(PointerContainer, InsertAtTheCurrentPositionAndAtPositions) {
    PointerContainer c;
    EXPECT_EQ(c.GetCurPos(), CONTAINER_ENTRY_NOTFOUND);
    EXPECT_EQ(c.First(), nullptr);
    c.Insert(P(1));  // empty: first entry, current
    c.Insert(P(2), CONTAINER_APPEND);
    c.Insert(P(3), 1000);  // past the end: appended
    c.Insert(P(0), uint32_t(0));
    EXPECT_EQ(Walk(c), (std::vector<void*>{P(0), P(1), P(2), P(3)}));
    // The current entry is now P(2) at index 2. Inserting P(9) without a position takes index 2
    // and pushes P(2) to 3; the later insert at 0 shifts P(9) itself to index 3.
    c.Seek(2);
    c.Insert(P(9));  // before the current, and becomes current
    EXPECT_EQ(c.GetCurPos(), 2u);
    EXPECT_EQ(c.GetCurObject(), P(9));
    c.Insert(P(8), uint32_t(0));  // the current entry stays the same
    EXPECT_EQ(c.GetCurObject(), P(9));
    EXPECT_EQ(c.GetCurPos(), 3u);
    EXPECT_EQ(Walk(c), (std::vector<void*>{P(8), P(0), P(1), P(9), P(2), P(3)}));
    EXPECT_EQ(c.Count(), 6u);
}

TEST(PointerContainer, GetAndWalkAnswerNullAtTheEnd) {
    PointerContainer c;
    for (int i = 0; i < 3; ++i) c.Insert(P(i), CONTAINER_APPEND);
    struct Row {
        uint32_t pos;
        void* p;
    } rows[] = {{0, P(0)}, {2, P(2)}, {3, nullptr}, {CONTAINER_APPEND, nullptr}};
    for (const Row& r : rows) EXPECT_EQ(c.GetObject(r.pos), r.p) << r.pos;
    EXPECT_EQ(c.Last(), P(2));
    EXPECT_EQ(c.Next(), nullptr);
    EXPECT_EQ(c.GetCurPos(), 2u) << "the current entry stays at the end";
    // The failed Next left the current entry on index 2, so one step back is P(1) and not P(2)
    // again.
    EXPECT_EQ(c.Prev(), P(1));
    EXPECT_EQ(c.First(), P(0));
    EXPECT_EQ(c.Prev(), nullptr);
    EXPECT_EQ(c.GetPos(P(2)), 2u);
    EXPECT_EQ(c.GetPos(P(40)), CONTAINER_ENTRY_NOTFOUND);
}

TEST(PointerContainer, RemoveAndReplace) {
    PointerContainer c;
    for (int i = 0; i < 5; ++i) c.Insert(P(i), CONTAINER_APPEND);
    // From 0 1 2 3 4 the removals leave 0 2 3 4, then 0 2 3, then 2 3, and after Last only 2.
    c.Seek(1);
    EXPECT_EQ(c.Remove(), P(1));
    EXPECT_EQ(c.GetCurObject(), P(2)) << "the next entry becomes current";
    EXPECT_EQ(c.Remove(P(4)), P(4));
    EXPECT_EQ(c.Remove(P(4)), nullptr) << "already gone";
    EXPECT_EQ(c.Remove(uint32_t(7)), nullptr);
    EXPECT_EQ(c.Remove(0), P(0));
    EXPECT_EQ(c.GetCurObject(), P(2)) << "removing before the current keeps it";
    c.Last();
    EXPECT_EQ(c.Remove(), P(3));
    EXPECT_EQ(c.GetCurObject(), P(2)) << "removing the last makes the one before current";

    // The second argument picks the entry, by pointer or by index, and the old pointer is the
    // answer; without it the current entry is replaced.
    EXPECT_EQ(c.Replace(P(10), P(2)), P(2));
    EXPECT_EQ(c.Replace(P(11), P(2)), nullptr) << "the old pointer is not there";
    EXPECT_EQ(c.Replace(P(12), uint32_t(5)), nullptr);
    EXPECT_EQ(c.Replace(P(13)), P(10));
    EXPECT_EQ(Walk(c), (std::vector<void*>{P(13)}));
    EXPECT_EQ(c.Remove(), P(13));
    EXPECT_EQ(c.Count(), 0u);
    EXPECT_EQ(c.GetCurPos(), CONTAINER_ENTRY_NOTFOUND);
    EXPECT_EQ(c.Remove(), nullptr);
    EXPECT_EQ(c.Replace(P(1)), nullptr);
}

// Random work over small blocks, so that blocks split, empty and vanish,
// checked against a plain vector.
TEST(PointerContainer, RandomWorkMatchesAVector) {
    for (uint16_t blockSize : {uint16_t(4), uint16_t(7), uint16_t(1024)}) {
        PointerContainer c(blockSize, 2, 1);
        std::vector<void*> m;
        // A fixed seed per block size makes a failing step number repeatable.
        std::mt19937 rng(blockSize);
        for (int step = 0; step < 6000; ++step) {
            // Reaches from 0 to size + 1, so appending exactly at the end and positions beyond the
            // end both occur.
            uint32_t pos = uint32_t(rng() % (m.size() + 2));
            void* p = P(int(rng() % 64));
            // Grow in the first half, shrink in the second.
            bool grow = (rng() % 3 != 0) == (step < 3000);
            if (grow) {
                c.Insert(p, pos);
                // The container appends when pos is past the end; the vector needs the clamp
                // because its insert may not go beyond end().
                m.insert(m.begin() + std::min<size_t>(pos, m.size()), p);
            } else if (rng() % 2) {
                void* got = c.Remove(pos);
                void* want = pos < m.size() ? m[pos] : nullptr;
                if (pos < m.size()) m.erase(m.begin() + pos);
                ASSERT_EQ(got, want) << "step " << step;
            } else {
                ASSERT_EQ(c.Replace(p, pos), pos < m.size() ? m[pos] : nullptr) << "step " << step;
                if (pos < m.size()) m[pos] = p;
            }
            ASSERT_EQ(c.Count(), m.size()) << "step " << step;
            // The + 1 keeps the divisor above zero when the vector is empty and lets probe equal
            // the size, where null is expected.
            uint32_t probe = uint32_t(rng() % (m.size() + 1));
            ASSERT_EQ(c.GetObject(probe), probe < m.size() ? m[probe] : nullptr) << "step " << step;
        }
        EXPECT_EQ(Walk(c), m) << "block " << blockSize;
        // Reads from back to front, against the direction of the inserts and of Walk.
        for (uint32_t i = uint32_t(m.size()); i-- > 0;) ASSERT_EQ(c.GetObject(i), m[i]);
        c.Clear();
        EXPECT_EQ(c.Count(), 0u);
        EXPECT_EQ(c.First(), nullptr);
    }
}

TEST(PointerContainer, ManyAppendsAndFrontInserts) {
    PointerContainer c;
    for (int i = 0; i < 5000; ++i) c.Insert(P(i % 64), CONTAINER_APPEND);
    for (int i = 0; i < 3000; ++i) c.Insert(P(i % 64), uint32_t(0));
    EXPECT_EQ(c.Count(), 8000u);
    // Each front insert pushes the earlier ones back, so the first of the 3000 (i = 0) ends at
    // index 2999, directly before the first appended entry at 3000. The last entry is P(7), as
    // 4999 % 64 is 7.
    EXPECT_EQ(c.GetObject(2999), P(0));
    EXPECT_EQ(c.GetObject(3000), P(0));
    EXPECT_EQ(c.GetObject(7999), P(4999 % 64));
}

TEST(PointerTable, KeysInOrder) {
    PointerTable t;
    EXPECT_TRUE(t.Insert(30, P(3)));
    EXPECT_TRUE(t.Insert(10, P(1)));
    EXPECT_TRUE(t.Insert(0xFFFFFFFF, P(9)));
    EXPECT_TRUE(t.Insert(20, P(2)));
    // The refused insert must leave P(2) under key 20, which the rows below confirm.
    EXPECT_FALSE(t.Insert(20, P(5))) << "a key once";
    EXPECT_EQ(t.Count(), 4u);
    struct Row {
        uint32_t key;
        void* p;
    } rows[] = {{10, P(1)}, {20, P(2)}, {30, P(3)}, {0xFFFFFFFF, P(9)}, {15, nullptr}, {0, nullptr}};
    for (const Row& r : rows) {
        EXPECT_EQ(t.Get(r.key), r.p) << r.key;
        EXPECT_EQ(t.IsKeyValid(r.key), r.p != nullptr) << r.key;
    }
    std::vector<uint32_t> keys;
    for (void* p = t.First(); p; p = t.Next()) keys.push_back(t.GetCurKey());
    EXPECT_EQ(keys, (std::vector<uint32_t>{10, 20, 30, 0xFFFFFFFF}));

    EXPECT_EQ(t.Replace(20, P(7)), P(2));
    EXPECT_EQ(t.Replace(21, P(7)), nullptr);
    EXPECT_FALSE(t.IsKeyValid(21)) << "replace inserts nothing";
    EXPECT_EQ(t.Remove(10), P(1));
    EXPECT_EQ(t.Remove(10), nullptr);
    // With 10 gone the keys are 20, 30 and 0xFFFFFFFF, so key 30 sits at position 1.
    EXPECT_EQ(t.GetPos(30), 1u);
    EXPECT_EQ(t.GetKey(0), 20u);
    EXPECT_EQ(t.GetObject(5), nullptr);
    t.Clear();
    EXPECT_EQ(t.First(), nullptr);
    EXPECT_EQ(t.Count(), 0u);
}

// After key 20 is removed, 30 is already current; calling Next there would skip it. Key 60 is the
// last entry and has no successor, so the loop ends itself. The keys 10, 30 and 50 remain.
TEST(PointerTable, RemovingDuringAWalkKeepsItsPlace) {
    PointerTable t;
    for (uint32_t k = 1; k <= 6; ++k) t.Insert(k * 10, P(int(k)));
    std::vector<uint32_t> seen;
    for (void* p = t.First(); p;) {
        uint32_t key = t.GetCurKey();
        seen.push_back(key);
        if (key % 20 == 0) {
            t.Remove(key);  // the next entry becomes current
            p = key == 60 ? nullptr : t.GetCurObject();
        } else {
            p = t.Next();
        }
    }
    EXPECT_EQ(seen, (std::vector<uint32_t>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(t.Count(), 3u);
}

}  // namespace
