/*
 * Tests the marks of a column, kept as runs of rows with equal mark, and the table functions that
 * work on 256 such columns plus flag bytes for columns and rows. Runs are written as text and
 * compared with the expected list, so merging and splitting are checked along with the marks
 * themselves. The random test compares against a plain array with one byte per row. In the table
 * tests a fixture owns the columns and flags, and the functions reach them through a view of
 * pointers.
 */
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxMarkRuns.h"

namespace {

struct Run {
    uint16_t last;
    uint8_t mark;
};

std::vector<Run> RunsOf(const TxMarkRuns& m) {
    std::vector<Run> v;
    for (uint16_t i = 0; i < m.GetRunCount(); ++i) v.push_back({m.GetRuns()[i].lastRow, m.GetRuns()[i].mark});
    return v;
}

// A pair is the last row of a run and its mark; the first row follows from the run before.
// "(9,0)(20,1)(8191,0)" thus means rows 0 to 9 unmarked, 10 to 20 with mark 1 and the rest
// unmarked.
std::string Text(const std::vector<Run>& v) {
    std::string s;
    for (const Run& r : v) s += "(" + std::to_string(r.last) + "," + std::to_string(r.mark) + ")";
    return s;
}

// The invariants every change must keep.
void ExpectSound(const TxMarkRuns& m, const std::string& name) {
    // ASSERT, because the checks below read the last run and need at least one. It leaves only
    // this helper, not the calling test.
    ASSERT_GE(m.GetRunCount(), 1) << name;
    const TxMarkRun* r = m.GetRuns();
    EXPECT_EQ(r[m.GetRunCount() - 1].lastRow, 8191) << name;
    for (uint16_t i = 1; i < m.GetRunCount(); ++i) {
        // Strictly rising ends rule out empty runs, and the next check demands that neighbours
        // with equal marks have been merged.
        EXPECT_LT(r[i - 1].lastRow, r[i].lastRow) << name << " at " << i;
        EXPECT_NE(r[i - 1].mark, r[i].mark) << name << " at " << i << ": " << Text(RunsOf(m));
    }
}

struct Step {
    uint16_t start, end;
    uint8_t mark;
};

// The steps run in order on one object, and only the final runs are compared.
struct SetCase {
    const char* name;
    std::vector<Step> steps;
    std::string expected;
};

}  // namespace

TEST(TxMarkRuns, NewObjectIsUnmarked) {
    TxMarkRuns m;
    EXPECT_FALSE(m.HasMarks());
    EXPECT_EQ(Text(RunsOf(m)), "(8191,0)");
    for (uint16_t row : {0, 1, 4000, 8191}) EXPECT_EQ(m.GetMark(row), 0) << row;
    // A row past the end reads as unmarked, while Search reports it with false.
    EXPECT_EQ(m.GetMark(8192), 0);
    uint16_t i = 7;
    EXPECT_FALSE(m.Search(8192, i));
}

// Bridging turns five runs into three, since 21..29 joins both neighbours. Clearing 12..14 inside
// 10..20 splits one run into three: 10..11, 12..14 and 15..20. A reversed range is swapped, but a
// range that reaches past row 8191 is ignored as a whole, not cut to fit.
TEST(TxMarkRuns, SetAndMergeAtBorders) {
    const SetCase cases[] = {
        {"mark 10..20", {{10, 20, 1}}, "(9,0)(20,1)(8191,0)"},
        {"then 21..30 joins", {{10, 20, 1}, {21, 30, 1}}, "(9,0)(30,1)(8191,0)"},
        {"then 0..9 joins from above", {{10, 20, 1}, {0, 9, 1}}, "(20,1)(8191,0)"},
        {"whole column", {{0, 8191, 1}}, "(8191,1)"},
        {"whole then clear 5", {{0, 8191, 1}, {5, 5, 0}}, "(4,1)(5,0)(8191,1)"},
        {"clear back to one run", {{10, 20, 1}, {10, 20, 0}}, "(8191,0)"},
        {"bridge two runs", {{10, 20, 1}, {30, 40, 1}, {21, 29, 1}}, "(9,0)(40,1)(8191,0)"},
        {"cover two runs", {{10, 20, 1}, {30, 40, 1}, {5, 50, 1}}, "(4,0)(50,1)(8191,0)"},
        {"inside a marked run", {{10, 20, 1}, {12, 14, 1}}, "(9,0)(20,1)(8191,0)"},
        {"hole in a marked run", {{10, 20, 1}, {12, 14, 0}}, "(9,0)(11,1)(14,0)(20,1)(8191,0)"},
        {"last row", {{8191, 8191, 1}}, "(8190,0)(8191,1)"},
        {"first row", {{0, 0, 1}}, "(0,1)(8191,0)"},
        {"ending where a run ends, next run equal",
         {{10, 20, 1}, {30, 40, 1}, {21, 29, 2}, {21, 29, 1}},
         "(9,0)(40,1)(8191,0)"},
        {"other mark value", {{10, 20, 1}, {15, 25, 3}}, "(9,0)(14,1)(25,3)(8191,0)"},
        {"reversed range", {{20, 10, 1}}, "(9,0)(20,1)(8191,0)"},
        {"row past the end changes nothing", {{10, 8192, 1}}, "(8191,0)"},
    };
    for (const SetCase& c : cases) {
        TxMarkRuns m;
        for (const Step& s : c.steps) m.SetMarkArea(s.start, s.end, s.mark);
        EXPECT_EQ(Text(RunsOf(m)), c.expected) << c.name;
        ExpectSound(m, c.name);
    }
}

// The fixed seed makes each run repeat the same changes, so a failing step number can be
// reproduced.
TEST(TxMarkRuns, RandomChangesKeepInvariantsAndMatchAMap) {
    TxMarkRuns m;
    std::vector<uint8_t> map(8192, 0);
    uint32_t seed = 12345;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps around by definition. The result has 15 bits, 0 to 32767,
        // enough to reach all 8192 rows.
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    };
    for (int n = 0; n < 400; ++n) {
        uint16_t a = static_cast<uint16_t>(next() % 8192), b = static_cast<uint16_t>(next() % 8192);
        // Every fifth range has at most eight rows, a to a + 7 cut at 8191, so that small changes
        // inside and at the edges of runs occur beside the long ones.
        if (n % 5 == 0) b = static_cast<uint16_t>(std::min<int>(a + next() % 8, 8191));
        uint8_t mark = static_cast<uint8_t>(next() % 3);
        m.SetMarkArea(a, b, mark);
        // a may be greater than b, which SetMarkArea accepts, so the model has to order the two
        // itself.
        for (uint16_t r = std::min(a, b); r <= std::max(a, b); ++r) map[r] = mark;
        ExpectSound(m, "step " + std::to_string(n));
        // Stops at the first broken step; later steps would build on damaged runs and only add
        // further failures.
        if (::testing::Test::HasFailure()) return;
    }
    for (uint16_t r = 0; r < 8192; ++r) ASSERT_EQ(m.GetMark(r), map[r]) << "row " << r;
}

// The runs are (9,0)(20,1)(21,0)(30,1)(8191,0). An area counts as marked only if a single marked
// run covers it, so 10..25 fails because of row 21, which has run index 2.
TEST(TxMarkRuns, Tests) {
    TxMarkRuns m;
    m.SetMarkArea(10, 20, 1);
    m.SetMarkArea(22, 30, 1);
    EXPECT_TRUE(m.HasMarks());
    EXPECT_TRUE(m.IsMarkedArea(10, 20));
    EXPECT_TRUE(m.IsMarkedArea(12, 12));
    EXPECT_FALSE(m.IsMarkedArea(10, 25)) << "spans the unmarked row 21";
    EXPECT_FALSE(m.IsMarkedArea(0, 5)) << "one run, unmarked";
    EXPECT_EQ(m.GetMark(21), 0);
    EXPECT_EQ(m.GetMark(22), 1);
    uint16_t i;
    ASSERT_TRUE(m.Search(21, i));
    EXPECT_EQ(i, 2);
    ASSERT_TRUE(m.Search(8191, i));
    EXPECT_EQ(i, m.GetRunCount() - 1);
}

TEST(TxMarkRuns, CopySwapMove) {
    TxMarkRuns a, b;
    a.SetMarkArea(10, 20, 1);
    b.CopyFrom(a);
    EXPECT_EQ(Text(RunsOf(b)), "(9,0)(20,1)(8191,0)");
    b.SetMarkArea(10, 20, 0);
    EXPECT_EQ(Text(RunsOf(a)), "(9,0)(20,1)(8191,0)") << "the copy owns its own array";

    // b was one unmarked run again after the clearing, so it now differs from a and the swap can
    // be seen on both sides.
    b.SetMarkArea(100, 100, 1);
    a.Swap(b);
    EXPECT_EQ(Text(RunsOf(a)), "(99,0)(100,1)(8191,0)");
    EXPECT_EQ(Text(RunsOf(b)), "(9,0)(20,1)(8191,0)");

    TxMarkRuns copy(b);
    EXPECT_EQ(Text(RunsOf(copy)), Text(RunsOf(b)));

    // Move 15..25 of b into a fresh destination: the unmarked part moves too.
    TxMarkRuns dest;
    // Fully marked beforehand, so that the unmarked rows 21..25 moved from b leave a visible gap.
    // In b the moved rows end up unmarked, which cuts its run 10..20 down to 10..14.
    dest.SetMarkArea(0, 8191, 1);
    b.MoveTo(15, 25, dest);
    EXPECT_EQ(Text(RunsOf(b)), "(9,0)(14,1)(8191,0)");
    EXPECT_EQ(Text(RunsOf(dest)), "(20,1)(25,0)(8191,1)");
    ExpectSound(dest, "dest");
}

// Runs with mark 0 are skipped and any other mark counts, 1 as well as 2. The marked runs at row 0
// and row 8191 check that both ends of the column are reported.
TEST(TxMarkRunIterator, YieldsMarkedRuns) {
    TxMarkRuns m;
    TxMarkRunIterator none(m);
    uint16_t f, l;
    EXPECT_FALSE(none.Next(f, l));

    m.SetMarkArea(0, 3, 1);
    m.SetMarkArea(10, 20, 2);
    m.SetMarkArea(8000, 8191, 1);
    TxMarkRunIterator it(m);
    std::vector<std::pair<uint16_t, uint16_t>> got;
    while (it.Next(f, l)) got.emplace_back(f, l);
    std::vector<std::pair<uint16_t, uint16_t>> want = {{0, 3}, {10, 20}, {8000, 8191}};
    EXPECT_EQ(got, want);
    // A finished iterator stays finished until Reset puts it back to the first run.
    EXPECT_FALSE(it.Next(f, l));
    it.Reset();
    ASSERT_TRUE(it.Next(f, l));
    EXPECT_EQ(f, 0);
}

namespace {

// View hands out pointers into these arrays, so the fixture must outlive the view and stay where
// it is.
struct TableFixture {
    std::array<TxMarkRuns, 256> cols;
    std::array<uint8_t, 256> colFlags{};
    std::array<uint8_t, 8192> rowFlags{};
    TxTableMarks View() {
        TxTableMarks v;
        for (int c = 0; c < 256; ++c) v.columns[c] = &cols[c];
        v.colFlags = colFlags.data();
        v.rowFlags = rowFlags.data();
        return v;
    }
};

}  // namespace

// Bit 0x02 is set when a column or row is marked over its full length, and other bits are left
// alone: 0x01 in column 2 becomes 0x03. The corners may come in any order, column before row, so
// (3,8191) to (2,0) means columns 2 and 3 in full.
TEST(TxTableMarks, WholeColumnsAndRowsKeepFlags) {
    auto t = std::make_unique<TableFixture>();
    TxTableMarks v = t->View();
    t->colFlags[2] = 0x01;  // hidden stays
    ASSERT_TRUE(TxSetTableMarkArea(v, 3, 8191, 2, 0, true));
    EXPECT_EQ(t->colFlags[2], 0x03);
    EXPECT_EQ(t->colFlags[3], 0x02);
    EXPECT_EQ(t->colFlags[4], 0x00);
    EXPECT_EQ(t->rowFlags[0], 0x00) << "not all columns";
    EXPECT_TRUE(TxIsTableAreaMarked(v, 2, 0, 3, 8191));

    ASSERT_TRUE(TxSetTableMarkArea(v, 0, 5, 255, 6, true));
    EXPECT_EQ(t->rowFlags[5], 0x02);
    EXPECT_EQ(t->rowFlags[6], 0x02);
    EXPECT_EQ(t->rowFlags[7], 0x00);

    // An area outside the table is refused with false; the test for marks does the same for row
    // 8192.
    EXPECT_FALSE(TxSetTableMarkArea(v, 0, 0, 256, 0, true)) << "column past the end";
    EXPECT_FALSE(TxIsTableAreaMarked(v, 0, 0, 0, 8192));

    // Removes the marks and bit 0x02 only, so column 2 goes from 0x03 back to 0x01.
    TxResetTableMarks(v);
    EXPECT_EQ(t->colFlags[2], 0x01);
    EXPECT_EQ(t->colFlags[3], 0x00);
    EXPECT_EQ(t->rowFlags[5], 0x00);
    for (auto& c : t->cols) EXPECT_FALSE(c.HasMarks());
}

TEST(TxTableMarks, AreaMarkedNeedsOneRunPerColumn) {
    auto t = std::make_unique<TableFixture>();
    TxTableMarks v = t->View();
    TxSetTableMarkArea(v, 1, 10, 2, 20, true);
    TxSetTableMarkArea(v, 1, 22, 2, 30, true);
    EXPECT_TRUE(TxIsTableAreaMarked(v, 1, 10, 2, 20));
    EXPECT_FALSE(TxIsTableAreaMarked(v, 1, 10, 2, 30)) << "row 21 is unmarked";
    EXPECT_FALSE(TxIsTableAreaMarked(v, 1, 10, 3, 20)) << "column 3 is unmarked";
    // Filling row 21 merges 10..20 and 22..30 into one run in both columns, so the larger area now
    // passes. Clearing a single cell afterwards splits column 2 and makes it fail again.
    TxSetTableMarkArea(v, 1, 21, 2, 21, true);
    EXPECT_TRUE(TxIsTableAreaMarked(v, 1, 10, 2, 30));
    TxSetTableMarkArea(v, 2, 15, 2, 15, false);
    EXPECT_FALSE(TxIsTableAreaMarked(v, 1, 10, 2, 30));
}

// A column or row belongs to a range as soon as it has one mark, and neighbours are joined.
// Columns 5..7 and 8 give 5..8 although their rows differ, and rows 100..110 and 111..120 give
// 100..120 although they come from different columns.
TEST(TxTableMarks, RangesAndCopy) {
    auto t = std::make_unique<TableFixture>();
    TxTableMarks v = t->View();
    std::vector<TxMarkRange> r;
    EXPECT_EQ(TxGetMarkedColumnRanges(v, r), 0);
    EXPECT_EQ(TxGetMarkedRowRanges(v, r), 0);

    TxSetTableMarkArea(v, 0, 0, 1, 0, true);
    TxSetTableMarkArea(v, 5, 100, 7, 110, true);
    TxSetTableMarkArea(v, 8, 111, 8, 120, true);
    TxSetTableMarkArea(v, 255, 8191, 255, 8191, true);
    EXPECT_EQ(TxGetMarkedColumnRanges(v, r), 3);
    EXPECT_EQ(r, (std::vector<TxMarkRange>{{0, 1}, {5, 8}, {255, 255}}));
    // r is used again without clearing; each call must replace its content.
    EXPECT_EQ(TxGetMarkedRowRanges(v, r), 3);
    EXPECT_EQ(r, (std::vector<TxMarkRange>{{0, 0}, {100, 120}, {8191, 8191}}));

    auto d = std::make_unique<TableFixture>();
    TxTableMarks dv = d->View();
    TxCopyTableMarks(v, dv);
    EXPECT_EQ(TxGetMarkedColumnRanges(dv, r), 3);
    EXPECT_TRUE(TxIsTableAreaMarked(dv, 5, 100, 7, 110));
    EXPECT_EQ(d->colFlags[5], 0x00) << "copying marks leaves the flags";
}
