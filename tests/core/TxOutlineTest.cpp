/*
 * Checks nested start-end groups of table rows and columns, which are kept level by level, through
 * insertion, removal, searching, hiding, copying and streaming. Most tests build an array with
 * Make or through a TxOutlineTable, apply one operation and compare the text from Dump, so one
 * string covers order, nesting level and both flags. Table-driven cases build a new array or table
 * for each row when the operation changes it, so no row depends on the one before. Groups must be
 * set up in an order that Insert accepts, since a group crossing an existing one is refused.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxOutline.h"

namespace {

// "level:start-end" per group, level by level; "h" marks a collapsed group,
// "i" one whose button is not shown.
std::string Dump(const TxOutlineArray& a) {
    std::string s;
    for (uint16_t l = 0; l < a.GetDepth(); ++l) {
        for (uint16_t i = 0; i < a.GetCount(l); ++i) {
            const TxOutlineEntry* e = a.GetEntry(l, i);
            // The blank goes before every group but the first, so an array without groups gives ""
            // and no text ends in a blank.
            if (!s.empty()) s += ' ';
            s += std::to_string(l) + ":" + std::to_string(e->GetStart()) + "-" + std::to_string(e->GetEnd());
            if (e->IsHidden()) s += 'h';
            if (!e->IsVisible()) s += 'i';
        }
    }
    return s;
}

// Groups given as (start, end) pairs, inserted in order; each must succeed.
TxOutlineArray Make(std::initializer_list<std::pair<uint16_t, uint16_t>> groups) {
    TxOutlineArray a;
    for (auto [s, e] : groups) {
        // Insert needs this output, but the callers of Make do not. The check below is an EXPECT
        // because an ASSERT returns without a value and so cannot stand in a function that returns
        // an array.
        bool depthChanged;
        EXPECT_TRUE(a.Insert(s, e, depthChanged)) << s << ".." << e;
    }
    return a;
}

// Seven nested groups 0..20, 1..19, ..., 6..14.
TxOutlineArray MakeSevenLevels() { return Make({{0, 20}, {1, 19}, {2, 18}, {3, 17}, {4, 16}, {5, 15}, {6, 14}}); }

}  // namespace

TEST(TxOutlineTest, InsertPlacesGroups) {
    // The groups in before are inserted first, then start..end. In "between two inner groups",
    // 10-16 lies inside 1-20 and encloses 12-15, so it takes level 1 and pushes 12-15 down to
    // level 2, while 2-4 keeps its place.
    struct Row {
        const char* name;
        std::vector<std::pair<uint16_t, uint16_t>> before;
        uint16_t start, end;
        bool ok, depthChanged;
        const char* after;
    } rows[] = {
        {"first group", {}, 2, 9, true, true, "0:2-9"},
        {"around a group", {{2, 9}}, 1, 10, true, true, "0:1-10 1:2-9"},
        {"inside the inner group", {{2, 9}, {1, 10}}, 2, 5, true, true, "0:1-10 1:2-9 2:2-5"},
        {"crossing fails", {{2, 9}}, 5, 12, false, false, "0:2-9"},
        {"crossing from the left fails", {{2, 9}}, 1, 5, false, false, "0:2-9"},
        {"same start, larger", {{2, 9}}, 2, 12, true, true, "0:2-12 1:2-9"},
        {"same end, larger", {{2, 9}}, 0, 9, true, true, "0:0-9 1:2-9"},
        {"beside a group", {{2, 9}}, 11, 20, true, false, "0:2-9 0:11-20"},
        {"around two groups", {{2, 4}, {6, 8}}, 1, 9, true, true, "0:1-9 1:2-4 1:6-8"},
        {"between two inner groups", {{1, 20}, {2, 4}, {12, 15}}, 10, 16, true, true, "0:1-20 1:2-4 1:10-16 2:12-15"},
        {"start after end fails", {}, 9, 2, false, false, ""},
    };
    for (const auto& r : rows) {
        TxOutlineArray a;
        for (auto [s, e] : r.before) {
            bool dc;
            ASSERT_TRUE(a.Insert(s, e, dc)) << r.name;
        }
        // The flag starts as the opposite of the expected value, so an Insert that leaves it
        // unwritten is noticed, also when the insertion fails.
        bool depthChanged = !r.depthChanged;
        EXPECT_EQ(a.Insert(r.start, r.end, depthChanged), r.ok) << r.name;
        EXPECT_EQ(depthChanged, r.depthChanged) << r.name;
        EXPECT_EQ(Dump(a), r.after) << r.name;
    }
}

// Seven levels are the limit. A refused group must leave the array as it was, wherever the extra
// level would have arisen.
TEST(TxOutlineTest, EighthLevelFailsAndChangesNothing) {
    TxOutlineArray a = MakeSevenLevels();
    ASSERT_EQ(a.GetDepth(), 7);
    const std::string before = Dump(a);
    bool depthChanged;
    EXPECT_FALSE(a.Insert(7, 13, depthChanged)) << "inside the seventh level";
    EXPECT_EQ(Dump(a), before);
    // 0-30 would become the new outermost group and push all seven existing ones down, so the
    // innermost would need an eighth level.
    EXPECT_FALSE(a.Insert(0, 30, depthChanged)) << "around all seven";
    EXPECT_EQ(Dump(a), before);
    // 30-40 starts behind 0-20 and so joins level 0 without deepening anything. It would not fit
    // beside a leftover 0-30 from the failed call.
    EXPECT_TRUE(a.Insert(30, 40, depthChanged)) << "a new group beside them still fits";
    EXPECT_EQ(a.GetDepth(), 7);
}

// FindEntry gives the number of nested groups around a position, and the index of the innermost
// one in its level. Position 7 lies in 1-10 and 6-8, which gives level 2 and index 1. The limit
// caps the levels searched: position 3 with limit 1 stops at 1-10.
TEST(TxOutlineTest, FindEntryAndTouchingLevel) {
    const TxOutlineArray a = Make({{1, 10}, {2, 4}, {6, 8}, {12, 15}});
    struct Row {
        uint16_t pos, limit;
        uint16_t level, index;
    } rows[] = {
        {0, 7, 0, 0}, {1, 7, 1, 0},  {3, 7, 2, 0},  {7, 7, 2, 1},
        {3, 1, 1, 0}, {13, 7, 1, 1}, {11, 7, 0, 0}, {3, 0, 0, 0},
    };
    for (const auto& r : rows) {
        // 99 is no expected result, so the level must be written as 0 even when nothing is found.
        uint16_t level = 99, index = 99;
        EXPECT_EQ(a.FindEntry(r.pos, level, index, r.limit), r.level != 0) << r.pos;
        EXPECT_EQ(level, r.level) << r.pos;
        if (r.level) {
            EXPECT_EQ(index, r.index) << r.pos;
        }
    }
    // This level counts from 0, unlike the one from FindEntry. Row 3 lies in 2-4 on level 1, while
    // row 9 lies in 1-10 alone, on level 0. Neither 16 nor 20 lies in a group.
    uint16_t level = 99;
    EXPECT_TRUE(a.FindTouchingLevel(3, 11, level));
    EXPECT_EQ(level, 1);
    EXPECT_TRUE(a.FindTouchingLevel(9, 11, level));
    EXPECT_EQ(level, 0);
    EXPECT_FALSE(a.FindTouchingLevel(16, 20, level));
}

// Removal acts on the deepest level that holds one of the range's two end rows. For 2..9 that is
// level 2, because row 2 lies in 2-5, so 2-5 goes and the equal group 2-9 stays. For 6..7 it is
// level 1: 2-9 goes and 2-5 moves up.
TEST(TxOutlineTest, RemoveGroups) {
    struct Row {
        const char* name;
        uint16_t start, end;
        bool removed, depthChanged;
        const char* after;
    } rows[] = {
        {"deepest touched level", 2, 9, true, true, "0:1-10 1:2-9"},
        {"outer group lifts the inner ones", 1, 10, true, true, "0:2-9 1:2-5"},
        {"inside without touching ends", 6, 7, true, true, "0:1-10 1:2-5"},
        {"nothing there", 20, 30, false, false, "0:1-10 1:2-9 2:2-5"},
    };
    for (const auto& r : rows) {
        TxOutlineArray a = Make({{2, 9}, {1, 10}, {2, 5}});
        bool depthChanged = !r.depthChanged;
        EXPECT_EQ(a.Remove(r.start, r.end, depthChanged), r.removed) << r.name;
        EXPECT_EQ(depthChanged, r.depthChanged) << r.name;
        EXPECT_EQ(Dump(a), r.after) << r.name;
    }
    // Neither row 0 nor row 20 lies in a group here, yet both groups between them go. That empties
    // the level, so the depth drops to 0 and the flag is set.
    TxOutlineArray two = Make({{2, 4}, {6, 8}});
    bool depthChanged;
    EXPECT_TRUE(two.Remove(0, 20, depthChanged)) << "every overlapping group of the level";
    EXPECT_EQ(Dump(two), "");
    EXPECT_TRUE(depthChanged);
}

// The group 2-9 grows if rows are inserted inside it or directly behind its end, at 10, but not at
// 11. An insertion at its first row or before it moves the whole group: 3 rows at 2 give 5-12.
TEST(TxOutlineTest, InsertSpace) {
    struct Row {
        uint16_t pos, count;
        const char* after;
    } rows[] = {
        {4, 3, "0:2-12"}, {20, 3, "0:2-9"}, {10, 3, "0:2-12"}, {11, 3, "0:2-9"}, {2, 3, "0:5-12"}, {0, 1, "0:3-10"},
    };
    for (const auto& r : rows) {
        TxOutlineTable t;
        bool dc;
        ASSERT_TRUE(t.GetRowArray().Insert(2, 9, dc));
        t.InsertRow(r.pos, r.count);
        EXPECT_EQ(Dump(t.GetRowArray()), r.after) << r.pos << "+" << r.count;
    }
}

// InsertRow carries on even where TestInsertRow says no. Ten rows at 0 would move 8180-8190 to
// 8190-8200, which is cut at 8191, and 8182-8183 to 8192-8193, which is dropped.
TEST(TxOutlineTest, InsertSpaceNeverPushesPastTheEnd) {
    TxOutlineTable t;
    bool dc;
    ASSERT_TRUE(t.GetRowArray().Insert(8180, 8190, dc));
    ASSERT_TRUE(t.GetRowArray().Insert(8182, 8183, dc));
    EXPECT_FALSE(t.TestInsertRow(5));
    t.InsertRow(0, 10);
    EXPECT_EQ(Dump(t.GetRowArray()), "0:8190-8191") << "cut at row 8191; the inner group went off the end";

    ASSERT_TRUE(t.GetColArray().Insert(250, 255, dc));
    // The end would move to 258 and is held at 255, so the group looks unchanged. Ten columns at 0
    // would then move its start to 260, so the group and its level vanish.
    t.InsertCol(251, 3);
    EXPECT_EQ(Dump(t.GetColArray()), "0:250-255");
    t.InsertCol(0, 10);
    EXPECT_EQ(Dump(t.GetColArray()), "");
    EXPECT_EQ(t.GetColArray().GetDepth(), 0);
}

// The answer depends on the last grouped row or column. With an end at 8185, 6 more rows reach
// 8191 exactly and 10 do not fit. Columns end at 255, so 250 allows 5 but not 6. Without groups
// even 8191 rows pass.
TEST(TxOutlineTest, TestInsertRowAndCol) {
    TxOutlineTable t;
    EXPECT_TRUE(t.TestInsertRow(8191));
    bool dc;
    ASSERT_TRUE(t.GetRowArray().Insert(100, 8185, dc));
    EXPECT_FALSE(t.TestInsertRow(10));
    EXPECT_TRUE(t.TestInsertRow(6));
    ASSERT_TRUE(t.GetColArray().Insert(0, 250, dc));
    EXPECT_TRUE(t.TestInsertCol(5));
    EXPECT_FALSE(t.TestInsertCol(6));
}

// The result is true when a group is removed or loses its first or last row, not when it merely
// moves or shrinks from within. Deleting rows 0..3 leaves six of the rows 2-9, which end up at
// 0-5.
TEST(TxOutlineTest, DeleteSpace) {
    struct Row {
        uint16_t pos, count;
        bool changed;
        const char* after;
    } rows[] = {
        {2, 8, true, ""},         // the whole group: removed, level dropped
        {0, 1, false, "0:1-8"},   // before it
        {10, 5, false, "0:2-9"},  // after it
        {5, 2, false, "0:2-7"},   // inside it: it shrinks
        {0, 4, true, "0:0-5"},    // over its start
        {8, 5, true, "0:2-7"},    // over its end
        {0, 60000, true, ""},     // far past the end
    };
    for (const auto& r : rows) {
        TxOutlineTable t;
        bool dc;
        ASSERT_TRUE(t.GetRowArray().Insert(2, 9, dc));
        EXPECT_EQ(t.DeleteRow(r.pos, r.count), r.changed) << r.pos << "+" << r.count;
        EXPECT_EQ(Dump(t.GetRowArray()), r.after) << r.pos << "+" << r.count;
    }
    TxOutlineArray a = Make({{1, 10}, {2, 4}, {6, 8}});
    // Rows 2..4 go. The outer group loses three rows and ends at 7, and 6-8 moves back by three to
    // 3-5.
    EXPECT_TRUE(a.DeleteSpace(2, 3));
    EXPECT_EQ(Dump(a), "0:1-7 1:3-5") << "the inner group went, the other moved back";
}

TEST(TxOutlineTest, RangeAndExtendRange) {
    // The 9s show that an empty array writes 0 to both outputs instead of leaving them alone.
    uint16_t s = 9, e = 9;
    TxOutlineArray().GetRange(s, e);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 0);
    const TxOutlineArray a = Make({{2, 4}, {6, 8}, {12, 20}, {13, 14}});
    a.GetRange(s, e);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 20);
    // Row 3 lies in 2-4 and row 7 in 6-8, so the range grows to the outer ends of both groups. The
    // range 10..11 below lies between groups and stays as it is.
    s = 3;
    e = 7;
    a.ExtendRange(0, s, e);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 8);
    s = 10;
    e = 11;
    a.ExtendRange(0, s, e);
    EXPECT_EQ(s, 10);
    EXPECT_EQ(e, 11);
}

TEST(TxOutlineTest, SetVisibleBelow) {
    TxOutlineArray a = Make({{1, 10}, {2, 4}, {6, 8}, {6, 7}, {12, 15}});
    a.GetEntry(1, 1)->SetHidden(true);  // 6-8 collapsed
    // Hiding reaches every level below 1-10, so 6-7 is marked too. The group itself and its
    // neighbour 12-15 keep their state.
    a.SetVisibleBelow(0, 0, false, false);
    EXPECT_EQ(Dump(a), "0:1-10 0:12-15 1:2-4i 1:6-8hi 2:6-7i");
    // With the last argument true, showing stops at collapsed groups: 6-8 gets its button back,
    // but 6-7 inside it does not.
    a.SetVisibleBelow(0, 0, true, true);
    EXPECT_EQ(Dump(a), "0:1-10 0:12-15 1:2-4 1:6-8h 2:6-7i") << "nothing below a collapsed group is shown";
}

TEST(TxOutlineTest, SyncHiddenFollowsTheFlags) {
    TxOutlineArray a = Make({{1, 10}, {2, 4}});
    std::vector<uint8_t> flags(20, 0);
    // The flag is combined with 0x20 to show that a group still collapses when its rows' flags
    // hold more than the hidden flag.
    for (int r = 2; r <= 4; ++r) flags[r] = TX_OUTLINE_HIDDENFLAG | 0x20;
    EXPECT_TRUE(a.SyncHidden(2, 4, false, flags));
    EXPECT_EQ(Dump(a), "0:1-10 1:2-4h") << "only the group whose rows are all hidden collapses";

    for (int r = 1; r <= 10; ++r) flags[r] = TX_OUTLINE_HIDDENFLAG;
    // Collapsing the outer group also takes away the inner group's button. The result tells
    // whether anything changed, so the same call again gives false.
    EXPECT_TRUE(a.SyncHidden(1, 10, false, flags));
    EXPECT_EQ(Dump(a), "0:1-10h 1:2-4hi");
    EXPECT_FALSE(a.SyncHidden(1, 10, false, flags)) << "nothing left to change";

    for (int r = 1; r <= 10; ++r) flags[r] = 0;
    EXPECT_TRUE(a.SyncHidden(1, 10, true, flags));
    EXPECT_EQ(Dump(a), "0:1-10 1:2-4") << "both expanded, the inner one shown again";

    // The flags cover rows 0 to 19, so rows 20 to 25 of this group have none, and the group must
    // stay expanded.
    TxOutlineArray past = Make({{18, 25}});
    EXPECT_FALSE(past.SyncHidden(18, 25, false, flags)) << "rows past the flags count as shown";
}

TEST(TxOutlineTest, Iterator) {
    TxOutlineArray a = Make({{1, 10}, {2, 4}, {6, 8}, {12, 15}, {13, 14}});
    std::string walked;
    // Without a start group the walk covers all groups, level by level. GetLevel and GetIndex
    // describe the entry just returned.
    TxOutlineIterator all(&a);
    while (TxOutlineEntry* e = all.GetNext())
        walked += std::to_string(all.GetLevel()) + "/" + std::to_string(all.GetIndex()) + "=" +
                  std::to_string(e->GetStart()) + " ";
    EXPECT_EQ(walked, "0/0=1 0/1=12 1/0=2 1/1=6 1/2=13 ");

    walked.clear();
    // With a start group the walk leaves out that group itself and groups under its neighbours,
    // such as 13-14 inside 12-15.
    TxOutlineIterator below(&a, 0, 0);
    while (TxOutlineEntry* e = below.GetNext()) walked += std::to_string(e->GetStart()) + " ";
    EXPECT_EQ(walked, "2 6 ") << "only the groups inside 1-10";

    TxOutlineIterator none(&a, 5, 0);
    EXPECT_EQ(none.GetNext(), nullptr);

    // A group may be removed during the walk. The loop does not touch e after RemoveCurrent, as
    // the entry may be gone by then.
    TxOutlineIterator remover(&a, 0, 0);
    while (TxOutlineEntry* e = remover.GetNext())
        if (e->GetStart() == 2) remover.RemoveCurrent();
    EXPECT_EQ(Dump(a), "0:1-10 0:12-15 1:6-8 1:13-14");
}

TEST(TxOutlineTest, EntryOperations) {
    // The second argument is a size, not an end: 5 + 4 - 1 = 8.
    TxOutlineEntry e(5, 4);
    EXPECT_EQ(e.GetEnd(), 8);
    EXPECT_TRUE(e.IsVisible());
    EXPECT_FALSE(e.IsHidden());
    e.Move(-10);
    EXPECT_EQ(e.GetStart(), 0) << "not below 0";
    e.SetSize(0);
    EXPECT_EQ(e.GetSize(), 4) << "size 0 is ignored";
    e.SetPosition(7, 2);
    EXPECT_EQ(e.GetEnd(), 8);
    std::unique_ptr<TxOutlineEntry> copy(e.Clone());
    EXPECT_EQ(copy->GetStart(), 7);
}

TEST(TxOutlineTest, CopyIsDeep) {
    TxOutlineTable t;
    bool dc;
    ASSERT_TRUE(t.GetRowArray().Insert(2, 9, dc));
    ASSERT_TRUE(t.GetColArray().Insert(1, 3, dc));
    // Both arrays must be duplicated, since the later insertion into the original would otherwise
    // show up in the copy.
    TxOutlineTable copy(t);
    ASSERT_TRUE(t.GetRowArray().Insert(1, 10, dc));
    EXPECT_EQ(Dump(copy.GetRowArray()), "0:2-9");
    EXPECT_EQ(Dump(copy.GetColArray()), "0:1-3");
    copy = t;
    EXPECT_EQ(Dump(copy.GetRowArray()), "0:1-10 1:2-9");
}

TEST(TxOutlineTest, StreamRoundTrip) {
    TxOutlineTable t;
    bool dc;
    ASSERT_TRUE(t.GetColArray().Insert(2, 9, dc));
    ASSERT_TRUE(t.GetRowArray().Insert(1, 10, dc));
    ASSERT_TRUE(t.GetRowArray().Insert(2, 4, dc));
    // The two row groups get opposite flags, so a swapped flag order in the stream would be seen.
    t.GetRowArray().GetEntry(1, 0)->SetHidden(true);
    t.GetRowArray().GetEntry(0, 0)->SetVisible(false);

    MemoryStream out;
    ASSERT_TRUE(t.Store(out));
    // Values are 16 bits wide, low byte first. Each array is a depth, then per level a count and
    // its groups as start, size, hidden byte and visible byte. Group 2-4 is thus stored as 2, 3,
    // 1, 1.
    const uint8_t expected[] = {
        1, 0, 1, 0, 2, 0, 8,  0, 0, 1,                          // columns: depth 1, 1 group 2 size 8
        2, 0, 1, 0, 1, 0, 10, 0, 0, 0, 1, 0, 2, 0, 3, 0, 1, 1,  // rows: depth 2
    };
    // The length must match before the bytes are compared, or memcmp could read past the end of a
    // shorter output.
    ASSERT_EQ(out.GetEndOfData(), sizeof expected);
    EXPECT_EQ(0, memcmp(out.GetData(), expected, sizeof expected));

    MemoryStream in(expected, sizeof expected);
    TxOutlineTable back;
    ASSERT_TRUE(back.Load(in));
    EXPECT_EQ(in.GetError(), ERRCODE_NONE);
    EXPECT_EQ(Dump(back.GetColArray()), "0:2-9");
    EXPECT_EQ(Dump(back.GetRowArray()), "0:1-10i 1:2-4h");
}

TEST(TxOutlineTest, DamagedStreamsFail) {
    // Each a row array after an empty column array (depth 0).
    struct Row {
        const char* name;
        std::vector<uint8_t> rows;
    } cases[] = {
        {"depth 8", {8, 0}},
        {"depth 0xFFFF", {0xFF, 0xFF}},
        {"size 0", {1, 0, 1, 0, 2, 0, 0, 0, 0, 1}},
        {"past row 8191", {1, 0, 1, 0, 0xF0, 0x1F, 0x20, 0, 0, 1}},
        {"overlapping in a level", {1, 0, 2, 0, 2, 0, 8, 0, 0, 1, 5, 0, 8, 0, 0, 1}},
        {"out of order", {1, 0, 2, 0, 20, 0, 2, 0, 0, 1, 2, 0, 2, 0, 0, 1}},
        {"inner group outside the outer ones", {2, 0, 1, 0, 2, 0, 3, 0, 0, 1, 1, 0, 10, 0, 2, 0, 0, 1}},
        {"inner group crossing its outer one", {2, 0, 1, 0, 2, 0, 3, 0, 0, 1, 1, 0, 3, 0, 5, 0, 0, 1}},
        {"count past the end", {1, 0, 0xFF, 0xFF, 2, 0, 3, 0, 0, 1}},
        {"cut inside an entry", {1, 0, 1, 0, 2, 0, 3}},
        {"no row array", {}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = {0, 0};
        bytes.insert(bytes.end(), c.rows.begin(), c.rows.end());
        MemoryStream in(bytes.data(), static_cast<uint32_t>(bytes.size()));
        TxOutlineTable t;
        bool dc;
        // The table starts with a column group, so a failed load must be seen to empty both arrays
        // rather than keep the old content.
        ASSERT_TRUE(t.GetColArray().Insert(1, 2, dc));
        EXPECT_FALSE(t.Load(in)) << c.name;
        EXPECT_NE(in.GetError(), ERRCODE_NONE) << c.name;
        EXPECT_EQ(t.GetRowArray().GetDepth(), 0) << c.name;
        EXPECT_EQ(t.GetColArray().GetDepth(), 0) << c.name;
    }

    const uint8_t wideColumn[] = {1, 0, 1, 0, 250, 0, 7, 0, 0, 1, 0, 0};  // columns 250..256
    MemoryStream in(wideColumn, sizeof wideColumn);
    TxOutlineTable t;
    EXPECT_FALSE(t.Load(in)) << "a column group past IV";
}
