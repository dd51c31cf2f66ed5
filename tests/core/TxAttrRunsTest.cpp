/*
 * Exercises a table column that stores its attributes as runs, each a last row and a pooled
 * pattern, together covering rows 0 to 8191. FakeDoc supplies the pattern pool and passes area
 * operations on to its columns, and Fixture adds three named patterns and a default to one such
 * column. A typical test assigns patterns, compares the runs written as text, then calls Check,
 * which verifies the structure of the runs and the reference count of each pooled pattern. Since
 * patterns are shared and counted, the tests must record each reference they keep for themselves,
 * or the counts will not add up.
 */
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCellPattern.h"
#include "core/TxDocumentPool.h"
#include "core/TxStyleSheet.h"
#include "obitems/BoxItem.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxItemPoolCache.h"
#include "plxcore/PlxItemSet.h"
#include "rtools/ObStream.h"

namespace {

// A document of a few columns of one table, doing what the real document
// does for the runs: area operations forwarded to each column.
class FakeDoc : public TxAttrDocument {
public:
    // Null unless a test sets it. The test on styles does so, because there a style is replaced by
    // the standard one.
    TxStyleSheet* standard = nullptr;
    TxStyleSheet* GetStandardCellStyle() const override { return standard; }
    // Hands this to the columns while the document is still being constructed. That works because
    // the members, the pool among them, are complete before the constructor body runs.
    explicit FakeDoc(uint16_t cols = 4) {
        for (uint16_t c = 0; c < cols; ++c) columns.push_back(std::make_unique<TxAttrRuns>(c, 0, this));
    }
    // Dying columns give their pattern references back to the pool, so they go first, while the
    // document they point to is still whole.
    ~FakeDoc() override { columns.clear(); }

    // The interface asks for a changeable pool from a const method. Casting const away is allowed
    // only as long as the FakeDoc object itself is not const, which holds for the ones created
    // here.
    PlxItemPool* GetAttrPool() const override { return const_cast<TxDocumentPool*>(&pool); }
    // An empty table is reported as null, so number formats are converted only in documents where
    // a test has filled conv.
    const TxFormatConvTable* GetFormatConvTable() const override { return conv.empty() ? nullptr : &conv; }
    bool ApplyMergeFlags(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t, uint16_t flags) override {
        bool changed = false;
        // The |= calls the column even when changed is already true; a short-circuiting || would
        // leave the later columns without their flags. Columns past the last one are skipped.
        for (uint16_t c = c1; c <= c2 && c < columns.size(); ++c) changed |= columns[c]->ApplyMergeFlags(r1, r2, flags);
        return changed;
    }
    void ApplyAttr(uint16_t col, uint16_t row, uint16_t, const PlxPoolItem& item) override {
        PlxItemPoolCache cache(&pool, &item);
        // Unlike the area operations, at() throws for a column that does not exist instead of
        // skipping it.
        columns.at(col)->ApplyCacheArea(row, row, cache);
    }
    void ApplyPatternArea(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2, uint16_t,
                          const TxCellPattern& pattern) override {
        // One cache serves the whole column range. The pattern's items are laid over what the rows
        // already have; the rows do not simply receive this pattern.
        PlxItemPoolCache cache(&pool, &pattern.GetItemSet());
        for (uint16_t c = c1; c <= c2 && c < columns.size(); ++c) columns[c]->ApplyCacheArea(r1, r2, cache);
    }

    TxAttrRuns& Col(uint16_t c) { return *columns.at(c); }

    // A pooled pattern holding the items; the caller holds one reference.
    const TxCellPattern* Pattern(std::initializer_list<const PlxPoolItem*> items) {
        // Only a template: the returned pattern belongs to the pool and stays valid after this
        // local is gone, for as long as someone holds a reference to it.
        TxCellPattern p(&pool);
        for (const PlxPoolItem* item : items) p.GetItemSet().Put(*item);
        return static_cast<const TxCellPattern*>(&pool.Put(p));
    }

    // Declared before columns, so it is also destroyed after them.
    TxDocumentPool pool;
    TxFormatConvTable conv;
    std::vector<std::unique_ptr<TxAttrRuns>> columns;
};

// Every pooled pattern's count must be exactly the number of runs holding it
// plus the references the test keeps itself.
void ExpectExactCounts(FakeDoc& doc, const std::map<const TxCellPattern*, int>& held, const std::string& name) {
    std::map<const PlxPoolItem*, int> used;
    for (auto& col : doc.columns)
        for (uint16_t i = 0; i < col->GetRunCount(); ++i) ++used[col->GetRuns()[i].pattern];
    // Goes through the pool and not through the runs, so that a leaked pattern, one with a count
    // but no user, is found too. With A held by the test and used by one run, the expected count
    // is 1 + 1 = 2.
    for (uint16_t i = 0; i < doc.pool.GetItemCount(ATTR_PATTERN); ++i) {
        const PlxPoolItem* p = doc.pool.GetItem(ATTR_PATTERN, i);
        // A pool slot can be empty, since an index does not move when a pattern is removed.
        if (!p) continue;
        auto h = held.find(static_cast<const TxCellPattern*>(p));
        // For a pattern without runs, used[p] adds an entry of 0, so only the test's own
        // references are expected.
        int want = used[p] + (h == held.end() ? 0 : h->second);
        EXPECT_EQ(p->GetRefCount(), want) << name << ": pattern index " << i;
    }
}

// Checks the rules that row lookup relies on. A run stores only its last row and starts one row
// after the previous run ends, so last rows must rise strictly and the final one must be 8191.
// Neighbours with the same pattern must have been joined. The ASSERT leaves this function only,
// not the calling test.
void ExpectSound(const TxAttrRuns& r, const std::string& name) {
    ASSERT_GE(r.GetRunCount(), 1) << name;
    const TxAttrRun* runs = r.GetRuns();
    EXPECT_EQ(runs[r.GetRunCount() - 1].lastRow, 8191) << name;
    for (uint16_t i = 1; i < r.GetRunCount(); ++i) {
        EXPECT_LT(runs[i - 1].lastRow, runs[i].lastRow) << name << " at " << i;
        EXPECT_NE(runs[i - 1].pattern, runs[i].pattern) << name << " equal neighbours at " << i;
    }
}

// Runs written as (last row, letter) with letters from a name map.
std::string Text(const TxAttrRuns& r, const std::map<const TxCellPattern*, char>& names) {
    std::string s;
    for (uint16_t i = 0; i < r.GetRunCount(); ++i) {
        auto it = names.find(r.GetRuns()[i].pattern);
        // A pattern outside the map, for example one created by merging attributes, prints as a
        // question mark. Both branches are of type char, so the letter itself is appended and not
        // its number.
        s += "(" + std::to_string(r.GetRuns()[i].lastRow) + "," + (it == names.end() ? '?' : it->second) + ")";
    }
    return s;
}

// The cast is unchecked: it relies on the attribute id always going with this item class. The same
// goes for MergeFlags below.
uint16_t Weight(const TxAttrRuns& r, uint16_t row) {
    return static_cast<const WeightItem&>(r.GetItem(row, ATTR_FONT_WEIGHT)).GetWeight();
}

uint16_t MergeFlags(const TxAttrRuns& r, uint16_t row) {
    return static_cast<const TxMergeFlagItem&>(r.GetItem(row, ATTR_MERGE_FLAG)).GetFlags();
}

// Three patterns A, B, C and the default D.
struct Fixture {
    // The order of the members matters, because their initialisers run from top to bottom: the
    // patterns need the document and the items, and the two maps need the patterns.
    FakeDoc doc{1};
    WeightItem bold{ATTR_FONT_WEIGHT, WEIGHT_BOLD};
    PostureItem italic{ATTR_FONT_POSTURE, ITALIC_NORMAL};
    UnderlineItem under{ATTR_FONT_UNDERLINE, UNDERLINE_SINGLE};
    const TxCellPattern* a = doc.Pattern({&bold});
    const TxCellPattern* b = doc.Pattern({&italic});
    const TxCellPattern* c = doc.Pattern({&under});
    const TxCellPattern* d = doc.Col(0).GetDefaultPattern();
    std::map<const TxCellPattern*, char> names{{a, 'A'}, {b, 'B'}, {c, 'C'}, {d, 'D'}};
    // The default pattern is absent because the test never takes a reference to it. A test that
    // makes another pattern and keeps its reference must add it here before calling Check.
    std::map<const TxCellPattern*, int> held{{a, 1}, {b, 1}, {c, 1}};

    // Any letter other than A, B or C means the default pattern.
    const TxCellPattern* ByName(char n) const { return n == 'A' ? a : n == 'B' ? b : n == 'C' ? c : d; }
    TxAttrRuns& col() { return doc.Col(0); }
    std::string Runs() { return Text(col(), names); }
    void Check(const std::string& name) {
        ExpectSound(col(), name);
        ExpectExactCounts(doc, held, name);
    }
};

struct Assign {
    uint16_t first, last;
    char pattern;
};

// Passes true so that the runs take references of their own and the ones recorded in held stay
// untouched.
void Apply(Fixture& f, const std::vector<Assign>& steps) {
    for (const Assign& s : steps) f.col().SetPatternArea(s.first, s.last, f.ByName(s.pattern), true);
}

}  // namespace

TEST(TxAttrRuns, FreshColumnIsOneDefaultRun) {
    Fixture f;
    EXPECT_TRUE(f.col().IsDefault());
    EXPECT_EQ(f.Runs(), "(8191,D)");
    EXPECT_EQ(f.col().GetPattern(0), f.d);
    EXPECT_EQ(f.col().GetPattern(8191), f.d);
    // Row 8192 is the first past the end and has no pattern; the result is null and not the
    // default.
    EXPECT_EQ(f.col().GetPattern(8192), nullptr);
    // A column without changes answers 0 for both rows, as would one with only row 0 changed, so
    // IsDefault is needed to tell them apart.
    EXPECT_EQ(f.col().GetFirstNonDefaultRow(), 0);
    EXPECT_EQ(f.col().GetLastNonDefaultRow(true), 0);
    f.Check("fresh");
}

TEST(TxAttrRuns, SplitsAndMergesWithExactCounts) {
    struct Case {
        const char* name;
        std::vector<Assign> steps;
        const char* expected;
    };
    // In "bridge", A on 21..29 joins the A run ending at 20 and stops right before B at 30, which
    // gives (29,A)(40,B). Assigning an equal pattern inside a run must not split it. A reversed
    // range is put in order, while a range reaching past row 8191 is refused as a whole and not
    // clipped.
    const Case cases[] = {
        {"A 10..20", {{10, 20, 'A'}}, "(9,D)(20,A)(8191,D)"},
        {"then A 21..30 joins", {{10, 20, 'A'}, {21, 30, 'A'}}, "(9,D)(30,A)(8191,D)"},
        {"default back over 10..30", {{10, 20, 'A'}, {21, 30, 'A'}, {10, 30, 'D'}}, "(8191,D)"},
        {"whole column", {{0, 8191, 'A'}}, "(8191,A)"},
        {"hole in the whole column", {{0, 8191, 'A'}, {5, 5, 'B'}}, "(4,A)(5,B)(8191,A)"},
        {"hole filled again", {{0, 8191, 'A'}, {5, 5, 'B'}, {5, 5, 'A'}}, "(8191,A)"},
        {"bridge", {{10, 20, 'A'}, {30, 40, 'B'}, {21, 29, 'A'}}, "(9,D)(29,A)(40,B)(8191,D)"},
        {"over two runs", {{10, 20, 'A'}, {30, 40, 'B'}, {5, 50, 'A'}}, "(4,D)(50,A)(8191,D)"},
        {"overlap", {{10, 20, 'A'}, {15, 25, 'B'}}, "(9,D)(14,A)(25,B)(8191,D)"},
        {"inside an equal run", {{10, 20, 'A'}, {12, 14, 'A'}}, "(9,D)(20,A)(8191,D)"},
        {"inside another run", {{10, 20, 'A'}, {12, 14, 'B'}}, "(9,D)(11,A)(14,B)(20,A)(8191,D)"},
        {"last row", {{8191, 8191, 'A'}}, "(8190,D)(8191,A)"},
        {"first row", {{0, 0, 'A'}}, "(0,A)(8191,D)"},
        {"to the end", {{0, 100, 'A'}, {50, 8191, 'B'}}, "(49,A)(8191,B)"},
        {"from the start", {{100, 8191, 'A'}, {0, 50, 'B'}}, "(50,B)(99,D)(8191,A)"},
        {"over three into one", {{10, 20, 'A'}, {21, 30, 'B'}, {31, 40, 'A'}, {10, 40, 'B'}}, "(9,D)(40,B)(8191,D)"},
        {"ending where a run ends, next equal",
         {{10, 20, 'A'}, {21, 30, 'B'}, {31, 40, 'A'}, {21, 30, 'A'}},
         "(9,D)(40,A)(8191,D)"},
        {"reversed range", {{20, 10, 'A'}}, "(9,D)(20,A)(8191,D)"},
        {"row past the end", {{10, 8192, 'A'}}, "(8191,D)"},
    };
    for (const Case& c : cases) {
        Fixture f;
        Apply(f, c.steps);
        EXPECT_EQ(f.Runs(), c.expected) << c.name;
        // The text shows only rows and letters; a reference leaked while runs were split or joined
        // shows up only here.
        f.Check(c.name);
    }
}

TEST(TxAttrRuns, WholeColumnHoldsOneReference) {
    Fixture f;
    f.col().SetPatternArea(0, 8191, f.a, true);
    // A run holds one reference however many rows it spans, so 8192 rows add just one to the
    // count.
    EXPECT_EQ(f.a->GetRefCount(), 2) << "the test's and the one run's";
    f.col().SetPatternArea(0, 8191, f.d, true);
    EXPECT_EQ(f.a->GetRefCount(), 1);
}

TEST(TxAttrRuns, HandedOverReferences) {
    Fixture f;
    // Without put the runs take over a reference the caller holds.
    f.doc.pool.AddRef(*f.a);
    f.col().SetPatternArea(10, 20, f.a, false);
    // The AddRef raised A to 2 and the run took that reference over, so the count is still 2. Had
    // the column added its own as well, it would be 3.
    f.Check("handed over");
    // Nothing can be assigned past the end: the handed reference is given back.
    f.doc.pool.AddRef(*f.b);
    // Even a refused call has taken charge of the reference. Callers must not release it again
    // after getting false.
    EXPECT_FALSE(f.col().SetPatternArea(8192, 8192, f.b, false));
    f.Check("refused");
    // The runs die with the column: everything given back.
    f.doc.columns.clear();
    // Column 0 is gone, so f.col() and Check would throw here; the count is read directly.
    EXPECT_EQ(f.a->GetRefCount(), 1);
}

// Repeats random assignments on a plain array with one letter per row and compares the two at the
// end. The structure and counts are checked after each step, which names the step that broke them.
TEST(TxAttrRuns, RandomAssignmentsMatchAMap) {
    Fixture f;
    std::vector<char> map(8192, 'D');
    // A fixed seed keeps the sequence the same on each run, so a failing step can be reproduced.
    uint32_t seed = 99;
    auto next = [&seed]() {
        // Unsigned arithmetic wraps without undefined behaviour. The result is taken from the
        // upper bits and lies between 0 and 32767.
        seed = seed * 214013u + 2531011u;
        return (seed >> 16) & 0x7FFF;
    };
    const char letters[] = {'A', 'B', 'C', 'D'};
    for (int n = 0; n < 300; ++n) {
        uint16_t a = static_cast<uint16_t>(next() % 8192), b = static_cast<uint16_t>(next() % 8192);
        // One step in three covers at most ten rows, cut off at 8191. Ranges between two random
        // rows are mostly long and would soon wipe out the short runs that make splitting and
        // joining interesting.
        if (n % 3 == 0) b = static_cast<uint16_t>(std::min<int>(a + next() % 10, 8191));
        char p = letters[next() % 4];
        // The rows go in unsorted, so reversed ranges are tested too; the array loop below sorts
        // them itself.
        f.col().SetPatternArea(a, b, f.ByName(p), true);
        for (uint16_t r = std::min(a, b); r <= std::max(a, b); ++r) map[r] = p;
        f.Check("step " + std::to_string(n));
        // Later steps build on the broken state and would only repeat the failure.
        if (::testing::Test::HasFailure()) return;
    }
    for (uint16_t r = 0; r < 8192; ++r) ASSERT_EQ(f.col().GetPattern(r), f.ByName(map[r])) << "row " << r;
}

TEST(TxAttrRuns, IteratorClipsRuns) {
    Fixture f;
    Apply(f, {{10, 20, 'A'}, {30, 40, 'B'}});
    // The column has D to 9, A to 20, D to 29, B to 40 and D to 8191. The window 15..35 cuts the
    // first and last run it meets, and Next returns null once the window is used up.
    TxAttrRunIterator it(f.col(), 15, 35);
    uint16_t a, b;
    std::string got;
    while (const TxCellPattern* p = it.Next(a, b))
        got += std::to_string(a) + "-" + std::to_string(b) + f.names[p] + " ";
    EXPECT_EQ(got, "15-20A 21-29D 30-35B ");
    TxAttrRunIterator whole(f.col(), 0, 8191);
    int n = 0;
    while (whole.Next(a, b)) ++n;
    EXPECT_EQ(n, 5);
}

TEST(TxAttrRuns, RowShiftsClampAtTheEdges) {
    struct Case {
        const char* name;
        std::vector<Assign> setup;
        bool insert;
        uint16_t row, count;
        const char* expected;
    };
    const std::vector<Assign> base = {{10, 20, 'A'}};
    // Inserted rows take the pattern of the row above, so inserting at 21 lengthens the A run
    // ending at 20 to 30. Deleting 11 rows at 15 removes 15..25: A ends at 14, the default rows
    // 26..29 become 15..18, and B moves from 30..40 to 19..29. Huge counts must be limited before
    // adding, as 15 + 65535 wraps to 14 in 16 bits.
    const Case cases[] = {
        {"insert 10 at 5", base, true, 5, 10, "(19,D)(30,A)(8191,D)"},
        {"insert 10 at 10: new rows take the row above", base, true, 10, 10, "(19,D)(30,A)(8191,D)"},
        {"insert 10 at 21: A grows", base, true, 21, 10, "(9,D)(30,A)(8191,D)"},
        {"insert at 0 everything", base, true, 0, 8192, "(8191,D)"},
        {"insert huge count keeps rows above", base, true, 15, 65535, "(9,D)(8191,A)"},
        {"insert near the end", base, true, 8000, 8000, "(9,D)(20,A)(8191,D)"},
        {"insert at 8191 pushes the last row out", {{8191, 8191, 'A'}}, true, 8191, 5, "(8191,D)"},
        {"insert past the end", base, true, 8192, 1, "(9,D)(20,A)(8191,D)"},
        {"delete inside a run", base, false, 12, 5, "(9,D)(15,A)(8191,D)"},
        {"delete a whole run", base, false, 10, 11, "(8191,D)"},
        {"delete across runs", base, false, 5, 20, "(8191,D)"},
        {"delete the tail of a run", base, false, 15, 10, "(9,D)(14,A)(8191,D)"},
        {"delete refills the end with default", {{100, 8191, 'A'}}, false, 0, 10, "(89,D)(8181,A)(8191,D)"},
        {"delete huge count keeps rows above", {{100, 8191, 'A'}}, false, 8000, 65535, "(99,D)(7999,A)(8191,D)"},
        {"delete all", {{0, 8191, 'A'}}, false, 0, 8192, "(8191,D)"},
        {"delete at row 0 with a run ending there", {{0, 0, 'A'}, {1, 5, 'B'}}, false, 0, 1, "(4,B)(8191,D)"},
        {"delete the rest of a run", {{10, 20, 'A'}, {30, 40, 'B'}}, false, 15, 11, "(9,D)(14,A)(18,D)(29,B)(8191,D)"},
        {"delete between equal runs joins them", {{10, 20, 'A'}, {31, 40, 'A'}}, false, 21, 10, "(9,D)(30,A)(8191,D)"},
        {"delete past the end", base, false, 8192, 1, "(9,D)(20,A)(8191,D)"},
        {"delete last row", {{8191, 8191, 'A'}}, false, 8191, 1, "(8191,D)"},
    };
    for (const Case& c : cases) {
        Fixture f;
        Apply(f, c.setup);
        if (c.insert)
            f.col().InsertRows(c.row, c.count);
        else
            f.col().DeleteRows(c.row, c.count);
        EXPECT_EQ(f.Runs(), c.expected) << c.name;
        f.Check(c.name);
    }
}

TEST(TxAttrRuns, MergeFlagBits) {
    Fixture f;
    TxAttrRuns& col = f.col();
    EXPECT_TRUE(col.ApplyMergeFlags(5, 7, MF_HOR));
    // The result says whether anything changed, not whether the flags are now set.
    EXPECT_FALSE(col.ApplyMergeFlags(5, 7, MF_HOR)) << "already set";
    EXPECT_EQ(MergeFlags(col, 5), MF_HOR);
    EXPECT_EQ(MergeFlags(col, 8), 0);
    // The end row counts: row 5 is the only covered cell in 0..5.
    EXPECT_TRUE(col.HasAttrib(0, 5, HASATTR_OVERLAPPED));
    EXPECT_FALSE(col.HasAttrib(8, 8191, HASATTR_OVERLAPPED));

    EXPECT_TRUE(col.ApplyMergeFlags(6, 6, MF_VER | MF_AUTO | MF_SCENARIO));
    // New flags are added to those already there, so row 6 keeps its MF_HOR.
    EXPECT_EQ(MergeFlags(col, 6), MF_HOR | MF_VER | MF_AUTO | MF_SCENARIO);
    f.Check("set");
    // Clears only the named bits. Row 6 keeps its other two flags, while rows 5 and 7 end up with
    // none.
    EXPECT_TRUE(col.RemoveMergeFlags(0, 8191, MF_HOR | MF_VER));
    EXPECT_EQ(MergeFlags(col, 6), MF_AUTO | MF_SCENARIO);
    EXPECT_EQ(MergeFlags(col, 5), 0);
    EXPECT_FALSE(col.HasAttrib(0, 8191, HASATTR_OVERLAPPED)) << "0x04 and 0x10 do not cover a cell";
    EXPECT_FALSE(col.RemoveMergeFlags(0, 8191, MF_HOR));
    f.Check("removed");
}

TEST(TxAttrRuns, MergesAcrossColumnsThroughTheDocument) {
    FakeDoc doc(4);
    TxMergeItem merge(2, 3);
    const TxCellPattern* origin = doc.Pattern({&merge});
    doc.Col(1).SetPattern(5, origin, false);  // hands the test's reference over
    // Both are in-out values that start at the origin cell. ExtendMerge moves them to the far
    // corner of the merge: 1 + 2 - 1 = 2 for the column and 5 + 3 - 1 = 7 for the row.
    uint16_t lastCol = 1, lastRow = 5;
    EXPECT_TRUE(doc.Col(1).HasAttrib(0, 8191, HASATTR_MERGED));
    // With true the call also flags the covered cells: MF_HOR right of the origin, MF_VER below
    // it, and both where the two meet. Those in column 2 are reached through the document.
    EXPECT_TRUE(doc.Col(1).ExtendMerge(0, 8191, lastCol, lastRow, true));
    EXPECT_EQ(lastCol, 2);
    EXPECT_EQ(lastRow, 7);
    EXPECT_EQ(MergeFlags(doc.Col(1), 5), 0) << "the origin is not covered";
    EXPECT_EQ(MergeFlags(doc.Col(2), 5), MF_HOR);
    EXPECT_EQ(MergeFlags(doc.Col(1), 6), MF_VER);
    EXPECT_EQ(MergeFlags(doc.Col(1), 7), MF_VER);
    EXPECT_EQ(MergeFlags(doc.Col(2), 7), MF_HOR | MF_VER);
    EXPECT_EQ(MergeFlags(doc.Col(1), 8), 0);
    EXPECT_EQ(MergeFlags(doc.Col(3), 5), 0);
    ExpectExactCounts(doc, {}, "extended");

    uint16_t c2 = 0, r2 = 0;
    EXPECT_FALSE(doc.Col(1).ExtendMerge(6, 8191, c2, r2, false)) << "no origin below row 5";

    // Assigning attributes over covered cells keeps their flags.
    const TxCellPattern* d = doc.Col(2).GetDefaultPattern();
    doc.Col(2).ClearArea(0, 8191);
    EXPECT_EQ(MergeFlags(doc.Col(2), 7), MF_HOR | MF_VER);
    // A cleared cell that is still covered cannot go back to the default pattern, because the
    // flags are part of its pattern.
    EXPECT_NE(doc.Col(2).GetPattern(7), d);
    EXPECT_EQ(doc.Col(2).GetPattern(8), d);

    // Called on column 1 only, yet the covered cells of column 2 must lose their flags as well.
    // Otherwise they would stay hidden under a merge that no longer exists.
    doc.Col(1).DeleteAreaAttr(0, 8191);
    EXPECT_FALSE(doc.Col(1).HasAttrib(0, 8191, HASATTR_MERGED | HASATTR_OVERLAPPED));
    EXPECT_FALSE(doc.Col(2).HasAttrib(0, 8191, HASATTR_OVERLAPPED));
    EXPECT_TRUE(doc.Col(1).IsDefault());
    ExpectExactCounts(doc, {}, "removed");
}

TEST(TxAttrRuns, CacheStyleAndMergedSets) {
    Fixture f;
    Apply(f, {{10, 20, 'A'}, {21, 30, 'B'}});
    {
        PlxItemPoolCache cache(&f.doc.pool, &f.under);
        // Rows 15..25 span the end of A and the start of B, so the underline has to be combined
        // with two different patterns.
        f.col().ApplyCacheArea(15, 25, cache);
    }
    EXPECT_EQ(Weight(f.col(), 15), WEIGHT_BOLD);
    EXPECT_EQ(static_cast<const UnderlineItem&>(f.col().GetItem(15, ATTR_FONT_UNDERLINE)).GetUnderline(),
              UNDERLINE_SINGLE);
    EXPECT_EQ(static_cast<const UnderlineItem&>(f.col().GetItem(25, ATTR_FONT_UNDERLINE)).GetUnderline(),
              UNDERLINE_SINGLE);
    EXPECT_EQ(f.col().GetPattern(14), f.a);
    EXPECT_EQ(f.col().GetPattern(26), f.b);
    f.Check("cache");
    {
        // The same item again changes nothing (the cache's result is the run's own).
        PlxItemPoolCache cache(&f.doc.pool, &f.under);
        f.col().ApplyCacheArea(15, 25, cache);
        PlxItemPoolCache c2(&f.doc.pool, &f.under);
        f.col().ApplyCacheArea(0, 8191, c2);
    }
    f.Check("cache again");
    // There were six runs before. With everything underlined, rows 10..14 get the same pooled
    // pattern as 15..20 and join them, and 26..30 join 21..25 in the same way.
    EXPECT_EQ(f.col().GetRunCount(), 4) << "underlined D, A, B, D: " << f.Runs();
    EXPECT_EQ(static_cast<const UnderlineItem&>(f.col().GetItem(0, ATTR_FONT_UNDERLINE)).GetUnderline(),
              UNDERLINE_SINGLE);
    // Equal contents lead to one shared pattern, so comparing addresses is enough.
    EXPECT_EQ(f.col().GetPattern(0), f.col().GetPattern(8191));

    std::unique_ptr<PlxItemSet> merged;
    Fixture g;
    Apply(g, {{10, 20, 'A'}});
    g.col().MergePatternArea(10, 20, merged);
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->GetItemState(ATTR_FONT_WEIGHT, false), PLX_ITEM_SET);
    // Adds to the set from the first call. Rows 0..9 have no weight of their own while 10..20 do,
    // so the state turns from set to ambiguous.
    g.col().MergePatternArea(0, 20, merged);
    EXPECT_EQ(merged->GetItemState(ATTR_FONT_WEIGHT, false), PLX_ITEM_DONTCARE);
    // The set was declared before g and would otherwise be destroyed after it, when the pool it
    // works with is already gone.
    merged.reset();
    g.Check("merged sets");
}

TEST(TxAttrRuns, LineStyles) {
    Fixture f;
    BorderLine thin(Color(0xFF0000), 1), thick(Color(0x00FF00), 50, 10, 20);
    BoxItem box(ATTR_BORDER);
    box.SetLine(&thin, BOX_LINE_TOP);
    box.SetLine(&thin, BOX_LINE_LEFT);
    const TxCellPattern* framed = f.doc.Pattern({&box});
    f.held[framed] = 1;
    f.col().SetPatternArea(10, 20, framed, true);
    // With false only the widths are taken over and each line keeps its colour, as the checks on
    // the top line show. With true, further down, the line is replaced completely.
    f.col().ApplyLineStyleArea(0, 8191, &thick, false);
    // This refers to an item inside the row's current pattern. The next ApplyLineStyleArea
    // replaces that pattern, so the item has to be fetched again afterwards.
    const auto& kept = static_cast<const BoxItem&>(f.col().GetItem(10, ATTR_BORDER));
    ASSERT_TRUE(kept.GetTop());
    EXPECT_EQ(kept.GetTop()->GetColor(), Color(0xFF0000));
    EXPECT_EQ(kept.GetTop()->GetOutWidth(), 50);
    EXPECT_EQ(kept.GetTop()->GetInWidth(), 10);
    EXPECT_EQ(kept.GetBottom(), nullptr) << "sides without a line stay without";
    EXPECT_EQ(f.col().GetPattern(0), f.d) << "runs without borders are skipped";
    f.Check("widths");
    f.col().ApplyLineStyleArea(0, 8191, &thick, true);
    EXPECT_EQ(*static_cast<const BoxItem&>(f.col().GetItem(10, ATTR_BORDER)).GetLeft(), thick);
    // A null line removes the borders in the range instead of leaving them as they are.
    f.col().ApplyLineStyleArea(0, 8191, nullptr, false);
    EXPECT_FALSE(static_cast<const BoxItem&>(f.col().GetItem(10, ATTR_BORDER)).HasLine());
    EXPECT_FALSE(f.col().HasAttrib(0, 8191, HASATTR_LINES));
    f.Check("removed");
}

TEST(TxAttrRuns, BlockFrames) {
    Fixture f;
    // Six lines with different colours and widths, so that a line ending up on the wrong side
    // cannot compare equal.
    BorderLine top(Color(1), 10), bottom(Color(2), 20), left(Color(3), 30), right(Color(4), 40), hori(Color(5), 5),
        vert(Color(6), 6);
    BoxItem frame(ATTR_BORDER);
    frame.SetLine(&top, BOX_LINE_TOP);
    frame.SetLine(&bottom, BOX_LINE_BOTTOM);
    frame.SetLine(&left, BOX_LINE_LEFT);
    frame.SetLine(&right, BOX_LINE_RIGHT);
    BoxInfoItem info(ATTR_BORDER_INNER, BOXINFO_TABLE);
    info.SetLine(&hori, BOXINFO_LINE_HORI);
    info.SetLine(&vert, BOXINFO_LINE_VERT);
    info.SetValid(BOXINFO_VALID_ALL);

    // Column 0 is the left edge of a block two columns wide, rows 2..5.
    EXPECT_TRUE(f.col().ApplyBlockFrame(frame, info, 2, 5, true, false));
    auto boxAt = [&f](uint16_t row) -> const BoxItem& {
        return static_cast<const BoxItem&>(f.col().GetItem(row, ATTR_BORDER));
    };
    EXPECT_EQ(*boxAt(2).GetTop(), top);
    EXPECT_EQ(*boxAt(2).GetBottom(), hori);
    EXPECT_EQ(*boxAt(3).GetTop(), hori);
    EXPECT_EQ(*boxAt(4).GetBottom(), hori);
    EXPECT_EQ(*boxAt(5).GetBottom(), bottom);
    for (uint16_t r = 2; r <= 5; ++r) {
        EXPECT_EQ(*boxAt(r).GetLeft(), left) << r;
        EXPECT_EQ(*boxAt(r).GetRight(), vert) << r;
    }
    EXPECT_FALSE(boxAt(1).HasLine());
    EXPECT_FALSE(boxAt(6).HasLine());
    EXPECT_FALSE(f.col().ApplyBlockFrame(frame, info, 2, 5, true, false)) << "nothing new";
    f.Check("applied");

    // Reading the block back gives the same lines.
    BoxItem gotFrame(ATTR_BORDER);
    BoxInfoItem gotInfo(ATTR_BORDER_INNER);
    // Must start zeroed, since GetBlockFrame sets entries as it meets lines and slot 1 is checked
    // for having stayed 0.
    uint8_t seen[6] = {};
    f.col().GetBlockFrame(gotFrame, gotInfo, seen, 2, 5, true, false);
    EXPECT_EQ(*gotFrame.GetTop(), top);
    EXPECT_EQ(*gotFrame.GetBottom(), bottom);
    EXPECT_EQ(*gotFrame.GetLeft(), left);
    EXPECT_EQ(gotFrame.GetRight(), nullptr) << "not at the right edge";
    EXPECT_EQ(*gotInfo.GetHori(), hori);
    EXPECT_EQ(*gotInfo.GetVert(), vert);
    EXPECT_EQ(seen[0], 1);
    EXPECT_EQ(seen[1], 0);

    // A differing inner line turns into the mixed-state line.
    BoxInfoItem onlyHori(ATTR_BORDER_INNER, BOXINFO_TABLE);
    BorderLine other(Color(7), 99);
    onlyHori.SetLine(&other, BOXINFO_LINE_HORI);
    onlyHori.SetValid(BOXINFO_VALID_HORI);
    // Changes only the edge between rows 3 and 4. The edges between 2 and 3 and between 4 and 5
    // keep the old line, so reading 2..5 back meets two different inner lines.
    EXPECT_TRUE(f.col().ApplyBlockFrame(frame, onlyHori, 3, 4, true, false));
    BoxItem fr2(ATTR_BORDER);
    BoxInfoItem in2(ATTR_BORDER_INNER);
    uint8_t seen2[6] = {};
    f.col().GetBlockFrame(fr2, in2, seen2, 2, 5, true, false);
    ASSERT_TRUE(in2.GetHori());
    EXPECT_EQ(*in2.GetHori(), TxAttrRuns::GetMixedLine());
    f.Check("mixed");
}

TEST(TxAttrRuns, CopyWithinAndAcrossPools) {
    Fixture f;
    TxMergeFlagItem covered(MF_HOR);
    TxNumberFormatItem format(5);
    const TxCellPattern* flagged = f.doc.Pattern({&f.bold, &covered, &format});
    f.held[flagged] = 1;
    Apply(f, {{10, 20, 'A'}});
    // Gives the source a run carrying a merge flag and a number format besides the weight, so the
    // copies below can show which of them survives.
    f.col().SetPatternArea(30, 31, flagged, true);

    // Within the pool, moved by a delta.
    f.doc.columns.push_back(std::make_unique<TxAttrRuns>(1, 0, &f.doc));
    // Stays valid even if the vector grows, because the vector holds pointers and the column
    // itself does not move.
    TxAttrRuns& target = *f.doc.columns.back();
    // The row range is that of the target and the source row is the target row minus the delta:
    // 100..200 reads from 10..110. Source rows 30 and 31 therefore land on 120 and 121. The final
    // true strips merge flags.
    f.col().CopyTo(100, 200, 90, target, true);
    EXPECT_EQ(target.GetPattern(100), f.a);
    EXPECT_EQ(target.GetPattern(110), f.a);
    EXPECT_EQ(target.GetPattern(111), f.d);
    EXPECT_EQ(MergeFlags(target, 120), 0) << "flags stripped";
    EXPECT_EQ(Weight(target, 120), WEIGHT_BOLD);
    EXPECT_EQ(target.GetPattern(99), f.d);
    ExpectExactCounts(f.doc, f.held, "same pool");

    // Clipped at the end of the table.
    f.col().CopyTo(8180, 8191, 8175, target, false);
    EXPECT_EQ(target.GetPattern(8184), f.d) << "source row 9";
    EXPECT_EQ(target.GetPattern(8185), f.a) << "source row 10";
    EXPECT_EQ(target.GetPattern(8191), f.a);
    EXPECT_EQ(MergeFlags(target, 8189), 0) << "source row 14 is A";
    ExpectExactCounts(f.doc, f.held, "clipped");

    // Into another document's pool, with its format conversion.
    FakeDoc other(1);
    other.conv[5] = 7;
    // Patterns of one pool cannot be used in another, so they are created anew in the target's
    // pool. Its conversion table turns format 5 into 7 on the way, and the merge flag stays
    // because the last argument is false.
    f.col().CopyTo(0, 8191, 0, other.Col(0), false);
    const TxCellPattern* p = other.Col(0).GetPattern(30);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->GetItemSet().GetPool(), &other.pool);
    EXPECT_EQ(static_cast<const TxNumberFormatItem&>(p->GetItem(ATTR_VALUE_FORMAT)).GetValue(), 7u);
    EXPECT_EQ(MergeFlags(other.Col(0), 30), MF_HOR);
    EXPECT_EQ(Weight(other.Col(0), 15), WEIGHT_BOLD);
    EXPECT_EQ(other.Col(0).GetPattern(0), other.Col(0).GetDefaultPattern()) << "the default maps to the default";
    // The default, A and the flagged pattern stay distinct in the new pool, so the five runs
    // remain five.
    EXPECT_EQ(other.Col(0).GetRunCount(), f.col().GetRunCount());
    ExpectExactCounts(other, {}, "other pool");
    ExpectExactCounts(f.doc, f.held, "source pool");

    // Copying into rows with covered cells keeps their flags.
    FakeDoc third(1);
    third.Col(0).ApplyMergeFlags(12, 13, MF_VER);
    // Rows 12 and 13 get the attributes of A but keep their own flag, which splits the copied A
    // run. Row 14 gets A without any flag.
    third.Col(0).CopyFrom(0, 8191, 0, f.col());
    EXPECT_EQ(MergeFlags(third.Col(0), 12), MF_VER);
    EXPECT_EQ(Weight(third.Col(0), 12), WEIGHT_BOLD);
    EXPECT_EQ(Weight(third.Col(0), 14), WEIGHT_BOLD);
    EXPECT_EQ(MergeFlags(third.Col(0), 14), 0);
    EXPECT_EQ(third.Col(0).GetPattern(0), third.Col(0).GetDefaultPattern());
    ExpectExactCounts(third, {}, "keep flags");
}

TEST(TxAttrRuns, MoveFromClearsTheSource) {
    Fixture f;
    Apply(f, {{10, 20, 'A'}});
    f.doc.columns.push_back(std::make_unique<TxAttrRuns>(1, 0, &f.doc));
    TxAttrRuns& dest = *f.doc.columns.back();
    // Rows 0..15 change hands: the target gets A on 10..15 and the source falls back to the
    // default there, leaving it with 16..20.
    dest.MoveFrom(0, 15, f.col());
    EXPECT_EQ(Text(dest, f.names), "(9,D)(15,A)(8191,D)");
    EXPECT_EQ(f.Runs(), "(15,D)(20,A)(8191,D)");
    ExpectExactCounts(f.doc, f.held, "moved");
    EXPECT_FALSE(dest.IsEqual(f.col()));
    dest.MoveFrom(16, 20, f.col());
    // The second piece starts where the first one ended and joins it into one run.
    EXPECT_EQ(Text(dest, f.names), "(9,D)(20,A)(8191,D)");
    EXPECT_TRUE(f.col().IsDefault());
    ExpectExactCounts(f.doc, f.held, "moved all");
}

TEST(TxAttrRuns, NonDefaultRows) {
    Fixture f;
    Apply(f, {{10, 20, 'A'}});
    EXPECT_EQ(f.col().GetFirstNonDefaultRow(), 10);
    EXPECT_EQ(f.col().GetLastNonDefaultRow(true), 20);
    f.col().SetPatternArea(8000, 8191, f.b, true);
    EXPECT_EQ(f.col().GetLastNonDefaultRow(true), 8191);
    // With false the run reaching to the last row is left out, and the answer is the row before
    // it, 8000 - 1 = 7999. That row itself has the default pattern; the last one of A would be 20.
    EXPECT_EQ(f.col().GetLastNonDefaultRow(false), 7999);
    EXPECT_FALSE(f.col().IsDefault());
}

TEST(TxAttrRuns, StoreAndLoadIntoAFreshPool) {
    auto src = std::make_unique<Fixture>();
    Apply(*src, {{10, 20, 'A'}, {100, 8191, 'B'}});
    // Drop the test's own references so the counts are the runs' alone.
    for (auto& [p, n] : src->held) src->doc.pool.Remove(*p);
    // A and B live on through their runs. C has no run and lost its only reference, so src->c must
    // not be used from here on.
    src->held.clear();
    MemoryStream stream;
    // The pool has to come first, both here and when loading: runs are stored with pool indexes,
    // which mean nothing until the patterns have been read.
    ASSERT_TRUE(src->doc.pool.Store(stream));
    const uint32_t runsAt = stream.Tell();
    ASSERT_TRUE(src->col().Store(stream));
    // Two bytes for the run count, then a last row and a pattern index for each of the four runs:
    // 2 + 4 * 4 = 18 bytes.
    EXPECT_EQ(stream.Tell() - runsAt, 2u + 4u * 4u);

    FakeDoc fresh(1);
    stream.Seek(0);
    ASSERT_TRUE(fresh.pool.Load(stream));
    ASSERT_TRUE(fresh.Col(0).Load(stream));
    EXPECT_EQ(stream.GetError(), ERRCODE_NONE);
    ASSERT_EQ(fresh.Col(0).GetRunCount(), 4);
    // The loaded patterns are new objects, so they are compared by their attributes and not with
    // the addresses in src.
    EXPECT_EQ(Weight(fresh.Col(0), 15), WEIGHT_BOLD);
    EXPECT_EQ(fresh.Col(0).GetPattern(50), fresh.Col(0).GetDefaultPattern());
    EXPECT_EQ(static_cast<const PostureItem&>(fresh.Col(0).GetItem(8191, ATTR_FONT_POSTURE)).GetPosture(),
              ITALIC_NORMAL);
    ExpectExactCounts(fresh, {}, "loaded");
    ExpectSound(fresh.Col(0), "loaded");
    // Once the column dies the loaded pool holds no pattern any more.
    fresh.columns.clear();
    for (uint16_t i = 0; i < fresh.pool.GetItemCount(ATTR_PATTERN); ++i)
        EXPECT_EQ(fresh.pool.GetItem(ATTR_PATTERN, i), nullptr) << i;
}

TEST(TxAttrRuns, StoredBytes) {
    Fixture f;
    f.col().SetPatternArea(10, 8191, f.a, true);
    MemoryStream stream;
    ASSERT_TRUE(f.col().Store(stream));
    const uint16_t s1 = PLX_INDEX_DEFAULT, s2 = f.doc.pool.GetIndex(*f.a);
    // Two runs: up to row 9 with the default and up to row 8191 with A. The row 8191 is 0x1FFF,
    // stored low byte first as FF 1F.
    const uint8_t want[] = {
        0x02, 0x00, 0x09, 0x00, uint8_t(s1), uint8_t(s1 >> 8), 0xFF, 0x1F, uint8_t(s2), uint8_t(s2 >> 8)};
    // Has to stop the test on a mismatch, because the next line reads that many bytes from the
    // buffer.
    ASSERT_EQ(stream.GetEndOfData(), sizeof want);
    EXPECT_EQ(std::vector<uint8_t>(stream.GetData(), stream.GetData() + sizeof want),
              std::vector<uint8_t>(want, want + sizeof want));
}

TEST(TxAttrRuns, DamagedStreamFailsCleanly) {
    Fixture f;
    // An index that does exist in the pool, so that a damaged row or count is the only reason for
    // those cases to fail.
    const uint16_t a = f.doc.pool.GetIndex(*f.a);
    struct Case {
        const char* name;
        std::vector<uint16_t> words;
    };
    // Each list is a run count followed by pairs of last row and pattern index. The truncated case
    // promises two runs but ends after the first, and in the out-of-order case row 40 follows row
    // 50. Several cases start with a good run, so loading fails only after a pattern has already
    // been taken from the pool.
    const Case cases[] = {
        {"empty", {}},
        {"count 0", {0}},
        {"truncated", {2, 9, a}},
        {"last run not at 8191", {1, 100, a}},
        {"rows out of order", {3, 50, a, 40, PLX_INDEX_DEFAULT, 8191, a}},
        {"row past the end", {2, 9, a, 9000, PLX_INDEX_DEFAULT}},
        {"unknown pattern index", {2, 9, 1234, 8191, a}},
        {"index of no pattern", {1, 8191, PLX_INDEX_NONE}},
    };
    for (const Case& c : cases) {
        // Start from a changed column: a failed load must release it too.
        f.col().SetPatternArea(5, 6, f.b, true);
        MemoryStream stream;
        for (uint16_t w : c.words) stream << w;
        stream.Seek(0);
        EXPECT_FALSE(f.col().Load(stream)) << c.name;
        EXPECT_NE(stream.GetError(), ERRCODE_NONE) << c.name;
        // A failed load leaves neither the old runs nor part of the new ones but a single default
        // run, so the column can still be used.
        EXPECT_TRUE(f.col().IsDefault()) << c.name;
        // Also shows that the references taken for the runs read before the failure were given
        // back.
        f.Check(c.name);
    }
}

TEST(TxAttrRuns, StylesLinkedAndFound) {
    Fixture f;
    // Declared after f and so destroyed before it, which is why the column has to let go of styled
    // patterns before the test ends.
    TxStyleSheetPool styles(f.doc.pool, nullptr);
    auto& red = static_cast<TxStyleSheet&>(styles.Make(String("Rot"), TX_STYLE_CELL));
    auto& standard = static_cast<TxStyleSheet&>(styles.Make(String("Standard"), TX_STYLE_CELL));
    f.doc.standard = &standard;
    Apply(f, {{10, 20, 'A'}});
    EXPECT_FALSE(f.col().IsStyleUsed(&red));
    // Covers the rest of A and ten default rows, so the style has to be linked to two different
    // patterns.
    f.col().ApplyStyleArea(15, 30, &red);
    EXPECT_TRUE(f.col().IsStyleUsed(&red));
    EXPECT_EQ(f.col().GetPattern(15)->GetStyleSheet(), &red);
    EXPECT_EQ(f.col().GetPattern(30)->GetStyleSheet(), &red);
    EXPECT_EQ(f.col().GetPattern(14), f.a);
    EXPECT_EQ(Weight(f.col(), 15), WEIGHT_BOLD) << "the pattern's own attributes stay";
    f.Check("styled");

    // One byte for each row of the table. The caller provides the buffer and has to zero it, since
    // the checks expect unused rows to still be 0.
    std::vector<uint8_t> rows(8192, 0);
    f.col().FindStyleUsage(&red, rows.data(), false);
    EXPECT_EQ(rows[14], 0);
    EXPECT_EQ(rows[15], 1);
    EXPECT_EQ(rows[30], 1);
    EXPECT_EQ(rows[31], 0);
    // With true the call also replaces the style in the patterns that use it by the document's
    // standard style, where false only marked the rows.
    f.col().FindStyleUsage(&red, rows.data(), true);
    EXPECT_FALSE(f.col().IsStyleUsed(&red));
    EXPECT_EQ(f.col().GetPattern(16)->GetStyleSheet(), &standard);
    f.Check("reset to standard");
    // Patterns must not outlive the styles they link.
    f.col().SetPatternArea(0, 8191, f.d, false);
    f.Check("cleared");
}

TEST(TxAttrRuns, KeepFlagsGivesBackAnUnusedReference) {
    Fixture f;
    f.col().ApplyMergeFlags(12, 13, MF_VER);
    f.doc.pool.AddRef(*f.a);  // handed over below
    // Both rows are covered, so each needs A combined with its flag and A itself goes into no run.
    // The handed-over reference has no use then and must be released.
    f.col().SetPatternAreaKeepFlags(12, 13, f.a, false);
    EXPECT_EQ(MergeFlags(f.col(), 12), MF_VER);
    EXPECT_EQ(Weight(f.col(), 13), WEIGHT_BOLD);
    f.Check("all covered");
    f.doc.pool.AddRef(*f.a);
    // This time A fills the rows before and after the covered cells. These are two runs and need
    // two references although only one was handed over, so with the test's own the count must be
    // 3.
    f.col().SetPatternAreaKeepFlags(0, 8191, f.a, false);
    EXPECT_EQ(f.col().GetPattern(0), f.a);
    EXPECT_EQ(f.col().GetPattern(8191), f.a);
    EXPECT_EQ(MergeFlags(f.col(), 13), MF_VER);
    f.Check("around covered cells");
    // Clearing removes the bold but leaves the merge flags, so rows 12 and 13 end up with a
    // pattern that holds just the flag.
    f.col().ClearArea(0, 8191);
    EXPECT_EQ(f.col().GetPattern(0), f.d);
    EXPECT_EQ(MergeFlags(f.col(), 12), MF_VER);
    EXPECT_EQ(Weight(f.col(), 12), WEIGHT_NORMAL);
    f.Check("cleared");
}
