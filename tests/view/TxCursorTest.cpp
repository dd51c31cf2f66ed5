// The cell cursor of a table view on the off-screen platform: clamping,
// moves over hidden and merged cells, page, block and end moves, marking with
// Shift, the rectangles a moving mark end repaints, switching tables and
// scrolling. The grid document has 64 x 16 pixel cells (ViewTestEnvironment);
// expected positions are worked out by hand from the move rules.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxTable.h"
#include "obgui/RecordingDevice.h"
#include "view/TxGridPane.h"
#include "view/TxMarkChange.h"
#include "view/TxTabView.h"

namespace {

// The shell as the view sees it: records what the cursor asks of it.
class ShellHooks : public TxViewInput {
public:
    void CursorMoved() override { ++nMoved; }
    void BroadcastDocHint(uint16_t n) override { aHints.push_back(n); }
    void InvalidateSlot(uint16_t n) override { aInvalid.push_back(n); }
    void UpdateSlot(uint16_t n) override { aUpdated.push_back(n); }
    void SetPivotShell(bool b) override { aPivot.push_back(b); }
    bool IsRefInputMode() override { return bRefInput; }
    void SetReference(uint16_t c1, uint16_t r1, uint16_t t1, uint16_t c2, uint16_t r2, uint16_t t2) override {
        aRefs.push_back({c1, r1, t1, c2, r2, t2});
    }
    int Count(uint16_t nSlot) const { return int(std::count(aInvalid.begin(), aInvalid.end(), nSlot)); }

    int nMoved = 0;
    bool bRefInput = false;
    std::vector<uint16_t> aHints, aInvalid, aUpdated;
    std::vector<bool> aPivot;
    std::vector<std::vector<uint16_t>> aRefs;
};

struct CursorFixture {
    explicit CursorFixture(int32_t nPaneHeight = 0) : pDoc(MakeGridDocument()), aParent(nullptr) {
        aParent.SetPosSizePixel(Point(0, 0), Size(400, 300));
        aParent.Show();
        pView = std::make_unique<TxTabView>(&aParent, pDoc.get());
        pView->SetInput(&aHooks);
        pView->LayoutWindows(Point(0, 0), Size(400, 300));
        if (nPaneHeight > 0) {
            // A pane exactly nPaneHeight pixels high.
            const int32_t nBar = pView->GetHScrollBar(0).GetSizePixel().height;
            pView->LayoutWindows(Point(0, 0), Size(400, nPaneHeight + nBar));
        }
    }
    ~CursorFixture() { pView->SetInput(nullptr); }
    TxViewState& State() { return pView->GetViewState(); }
    std::pair<int, int> Cursor() { return {State().GetCurX(), State().GetCurY()}; }
    std::vector<uint16_t> Mark() const {
        if (!pDoc->IsMarked()) return {};
        uint16_t c1, r1, t1, c2, r2, t2;
        pDoc->GetMarkArea(c1, r1, t1, c2, r2, t2);
        return {c1, r1, c2, r2};
    }
    // C3:D5 merged.
    void MergeC3D5() {
        pDoc->ApplyAttr(2, 2, 0, TxMergeItem(2, 3));
        pDoc->ApplyMergeFlags(3, 2, 3, 4, 0, MF_HOR);
        pDoc->ApplyMergeFlags(2, 3, 3, 4, 0, MF_VER);
    }

    std::unique_ptr<TxDocument> pDoc;
    Window aParent;
    ShellHooks aHooks;
    std::unique_ptr<TxTabView> pView;
};

using Pos = std::pair<int, int>;

}  // namespace

TEST(TxCursor, SetCursorClampsToTheTable) {
    struct Row {
        const char* name;
        int32_t nCol, nRow;
        Pos expected;
    } rows[] = {
        {"below zero and beyond the last row", -5, 9000, {0, 8191}},
        {"beyond the last column, row below zero", 300, -1, {255, 0}},
        {"inside stays", 10, 20, {10, 20}},
    };
    for (const Row& r : rows) {
        CursorFixture f;
        f.pView->SetCursor(r.nCol, r.nRow);
        EXPECT_EQ(f.Cursor(), r.expected) << r.name;
    }
}

TEST(TxCursor, RelativeMovesOverHiddenAndMergedCells) {
    enum Setup { NONE, HIDE_C, HIDE_255, HIDE_A, HIDE_ROWS_3_4, MERGE };
    struct Row {
        const char* name;
        Setup eSetup;
        Pos start;
        std::vector<Pos> moves;
        std::vector<Pos> expected;  // after each move
    } rows[] = {
        {"right over hidden column C", HIDE_C, {1, 0}, {{1, 0}, {-1, 0}}, {{3, 0}, {1, 0}}},
        {"right from 254 onto hidden 255 stays", HIDE_255, {254, 0}, {{1, 0}}, {{254, 0}}},
        {"left onto hidden column A stays", HIDE_A, {1, 0}, {{-1, 0}}, {{1, 0}}},
        {"down over hidden rows 3 and 4", HIDE_ROWS_3_4, {0, 1}, {{0, 1}, {0, -1}}, {{0, 4}, {0, 1}}},
        // B4 right: C4 lies under the merge, so the cursor goes to C3 and the
        // move base keeps row 4; the next move right leaves along row 4.
        {"right through the merge keeps the row", MERGE, {1, 3}, {{1, 0}, {1, 0}}, {{2, 2}, {4, 3}}},
        {"left through the merge keeps the row", MERGE, {4, 3}, {{-1, 0}, {-1, 0}}, {{2, 2}, {1, 3}}},
        {"down through the merge keeps the column", MERGE, {3, 1}, {{0, 1}, {0, 1}}, {{2, 2}, {3, 5}}},
        {"a move across leaves the move base", MERGE, {1, 3}, {{1, 0}, {0, 1}}, {{2, 2}, {2, 5}}},
        {"up at row 0 stays", NONE, {3, 0}, {{0, -1}}, {{3, 0}}},
    };
    for (const Row& r : rows) {
        CursorFixture f;
        switch (r.eSetup) {
        case HIDE_C:
            f.pDoc->SetColFlags(2, 0, CR_HIDDEN);
            break;
        case HIDE_255:
            f.pDoc->SetColFlags(255, 0, CR_HIDDEN);
            break;
        case HIDE_A:
            f.pDoc->SetColFlags(0, 0, CR_HIDDEN);
            break;
        case HIDE_ROWS_3_4:
            f.pDoc->SetRowFlags(2, 0, CR_HIDDEN);
            f.pDoc->SetRowFlags(3, 0, CR_HIDDEN);
            break;
        case MERGE:
            f.MergeC3D5();
            break;
        case NONE:
            break;
        }
        f.pView->SetCursor(r.start.first, r.start.second);
        for (size_t i = 0; i < r.moves.size(); ++i) {
            f.pView->MoveCursorRel(r.moves[i].first, r.moves[i].second, 0, false);
            EXPECT_EQ(f.Cursor(), r.expected[i]) << r.name << ", move " << i;
        }
    }
}

TEST(TxCursor, PageMovesGoByTheVisibleRows) {
    // A pane of 321 pixels shows 20 whole rows of 16 pixels (the row that
    // ends on the edge is not counted).
    CursorFixture f(321);
    ASSERT_EQ(f.State().VisibleCellsY(1), 20);
    f.pView->MoveCursorPage(0, 1, 2, false);
    EXPECT_EQ(f.Cursor(), Pos(0, 20));
    EXPECT_EQ(f.State().GetFirstVisibleRow(1), 20);  // the view moved with it
    f.pView->MoveCursorPage(0, 1, 2, false);
    EXPECT_EQ(f.Cursor(), Pos(0, 40));
    EXPECT_EQ(f.State().GetFirstVisibleRow(1), 40);
    f.pView->MoveCursorPage(0, -1, 2, false);
    EXPECT_EQ(f.Cursor(), Pos(0, 20));
    EXPECT_EQ(f.State().GetFirstVisibleRow(1), 20);
}

TEST(TxCursor, AligningScrollsAsTheModeSays) {
    CursorFixture f;
    const int nc = f.State().VisibleCellsX(0);
    ASSERT_GT(nc, 2);
    // Mode 0 and 1: just far enough that column 100 is the last whole one.
    f.pView->SetCursor(100, 0, 0);
    EXPECT_EQ(f.State().GetFirstVisibleCol(0), 100 - nc + 1);
    // Back left: the cursor's column becomes the first.
    f.pView->SetCursor(50, 0, 1);
    EXPECT_EQ(f.State().GetFirstVisibleCol(0), 50);
    // Mode 3 leaves a visible cursor alone and centres one outside.
    f.pView->SetCursor(51, 0, 3);
    EXPECT_EQ(f.State().GetFirstVisibleCol(0), 50);
    f.pView->SetCursor(150, 0, 3);
    EXPECT_EQ(f.State().GetFirstVisibleCol(0), 150 - nc / 2);
}

TEST(TxCursor, BlockAndEndMoves) {
    // Data in A1:A5 and in C1; B1 holds only a note, which is no data.
    struct Row {
        const char* name;
        bool bData;
        Pos start;
        bool bEnd;  // MoveCursorEnd, else MoveCursorBlock
        int16_t dx, dy;
        Pos expected;
    } rows[] = {
        {"end with control on an empty table", false, {5, 5}, true, 1, 1, {0, 0}},
        {"home with control", true, {5, 5}, true, -1, -1, {0, 0}},
        {"end with control goes to the last used cell", true, {0, 0}, true, 1, 1, {2, 4}},
        {"end of the row keeps the row", true, {0, 3}, true, 1, 0, {2, 3}},
        {"down inside a block to its end", true, {0, 0}, false, 0, 1, {0, 4}},
        {"down from the block's end to the table's end", true, {0, 4}, false, 0, 1, {0, 8191}},
        {"right from a filled cell to the next filled one", true, {0, 0}, false, 1, 0, {2, 0}},
        {"right from the last filled cell to the edge", true, {2, 0}, false, 1, 0, {255, 0}},
        {"up from an empty cell to the next filled one", true, {0, 20}, false, 0, -1, {0, 4}},
    };
    for (const Row& r : rows) {
        CursorFixture f;
        if (r.bData) {
            for (uint16_t n = 0; n < 5; ++n) f.pDoc->SetValue(0, n, 0, n + 1.0);
            f.pDoc->SetValue(2, 0, 0, 7.0);
            f.pDoc->SetNote(1, 0, 0, TxNote(String("nur eine Notiz")));
        }
        f.pView->SetCursor(r.start.first, r.start.second);
        if (r.bEnd)
            f.pView->MoveCursorEnd(r.dx, r.dy, 0, false);
        else
            f.pView->MoveCursorBlock(r.dx, r.dy, 0, false);
        EXPECT_EQ(f.Cursor(), r.expected) << r.name;
    }
}

TEST(TxCursor, ShiftMovesMarkFromTheCursor) {
    CursorFixture f;
    f.pView->SetCursor(1, 1);  // B2
    EXPECT_FALSE(f.pDoc->IsMarked());
    f.pView->MoveCursorRel(1, 0, 0, true);
    f.pView->MoveCursorRel(1, 0, 0, true);
    f.pView->MoveCursorRel(0, 1, 0, true);
    EXPECT_EQ(f.Cursor(), Pos(3, 2));
    EXPECT_EQ(f.Mark(), (std::vector<uint16_t>{1, 1, 3, 2}));  // B2:D3
    EXPECT_TRUE(f.pView->IsMarking());
    // Shift back over the anchor: the mark turns round it.
    f.pView->MoveCursorRel(-3, 0, 0, true);
    EXPECT_EQ(f.Mark(), (std::vector<uint16_t>{0, 1, 1, 2}));  // A2:B3
    // A move without shift drops the mark.
    f.pView->MoveCursorRel(0, 1, 0, false);
    EXPECT_FALSE(f.pDoc->IsMarked());
    EXPECT_FALSE(f.pDoc->IsMultiMarked());
    EXPECT_FALSE(f.pView->IsMarking());
    // Shift with End marks to the last used cell.
    f.pDoc->SetValue(4, 6, 0, 1.0);
    f.pView->SetCursor(1, 1);
    f.pView->MoveCursorEnd(1, 1, 0, true);
    EXPECT_EQ(f.Mark(), (std::vector<uint16_t>{1, 1, 4, 6}));
}

TEST(TxCursor, WholeColumnsAndRowsFromTheMark) {
    CursorFixture f;
    f.pView->SetCursor(1, 3);
    f.pView->MoveCursorRel(2, 1, 0, true);  // B4:D5
    f.pView->SelectColumns();
    EXPECT_EQ(f.Mark(), (std::vector<uint16_t>{1, 0, 3, 8191}));
    EXPECT_EQ(f.Cursor(), Pos(3, 0));
    f.pView->SelectRows();  // the rows of columns B..D's mark: all of them
    EXPECT_EQ(f.Mark(), (std::vector<uint16_t>{0, 0, 255, 8191}));
}

TEST(TxCursor, MarkChangeRectangles) {
    // Areas as first column, first row, last column, last row (0-based);
    // the rectangles by hand from the cells in exactly one area.
    using A = std::vector<uint16_t>;
    struct Row {
        const char* name;
        A aOld, aNew;
        std::vector<A> expected;
    } rows[] = {
        {"B2:D4 to B2:C4 repaints column D rows 2..4", {1, 1, 3, 3}, {1, 1, 2, 3}, {{3, 1, 3, 3}}},
        {"a row added below", {1, 1, 3, 3}, {1, 1, 3, 4}, {{1, 4, 3, 4}}},
        {"equal areas repaint nothing", {1, 1, 3, 3}, {1, 1, 3, 3}, {}},
        {"both edges grow", {1, 1, 3, 3}, {1, 1, 4, 5}, {{4, 1, 4, 3}, {1, 4, 4, 5}}},
        {"one grows, one shrinks", {1, 1, 3, 3}, {1, 1, 5, 2}, {{4, 1, 5, 2}, {1, 3, 3, 3}}},
        {"the end crosses the anchor",
         {1, 1, 3, 3},
         {0, 0, 1, 1},
         {{0, 0, 1, 0}, {0, 1, 0, 1}, {2, 1, 3, 1}, {1, 2, 3, 3}}},
    };
    for (const Row& r : rows) {
        TxMarkChange a;
        a.SetOld(r.aOld[0], r.aOld[1], r.aOld[2], r.aOld[3]);
        a.SetNew(r.aNew[0], r.aNew[1], r.aNew[2], r.aNew[3]);
        uint16_t c1, r1, c2, r2;
        std::vector<A> got;
        if (a.GetChanged(c1, r1, c2, r2))
            for (size_t i = 0; a.GetRect(i, c1, r1, c2, r2); ++i) got.push_back({c1, r1, c2, r2});
        EXPECT_EQ(got, r.expected) << r.name;
        if (r.expected.size() >= 2) {
            ASSERT_TRUE(a.GetSecond(c1, r1, c2, r2)) << r.name;
            EXPECT_EQ((A{c1, r1, c2, r2}), r.expected[1]) << r.name;
        }
    }
}

TEST(TxCursor, MarkChangeCoversEveryChangedCellOnce) {
    // Every end position around the anchor C3 (2, 2), from a few old ends.
    const uint16_t nAnchor = 2;
    for (uint16_t oc = 0; oc <= 5; oc += 5)
        for (uint16_t orow = 0; orow <= 5; orow += 5)
            for (uint16_t nc = 0; nc <= 5; ++nc)
                for (uint16_t nr = 0; nr <= 5; ++nr) {
                    TxMarkChange a;
                    a.SetOld(nAnchor, nAnchor, oc, orow);
                    a.SetNew(nAnchor, nAnchor, nc, nr);
                    uint16_t c1, r1, c2, r2;
                    std::vector<std::vector<uint16_t>> aRects;
                    if (a.GetChanged(c1, r1, c2, r2))
                        for (size_t i = 0; a.GetRect(i, c1, r1, c2, r2); ++i) aRects.push_back({c1, r1, c2, r2});
                    auto In = [](uint16_t c, uint16_t r, uint16_t a1, uint16_t b1, uint16_t a2, uint16_t b2) {
                        return std::min(a1, a2) <= c && c <= std::max(a1, a2) && std::min(b1, b2) <= r &&
                               r <= std::max(b1, b2);
                    };
                    for (uint16_t c = 0; c <= 6; ++c)
                        for (uint16_t r = 0; r <= 6; ++r) {
                            const bool bChanged =
                                In(c, r, nAnchor, nAnchor, oc, orow) != In(c, r, nAnchor, nAnchor, nc, nr);
                            int nCover = 0;
                            for (const auto& x : aRects) nCover += In(c, r, x[0], x[1], x[2], x[3]);
                            EXPECT_EQ(nCover, bChanged ? 1 : 0) << "old end " << oc << "," << orow << " new end " << nc
                                                                << "," << nr << " cell " << c << "," << r;
                        }
                }
}

TEST(TxCursor, MarkChangeBounding) {
    TxMarkChange a;
    uint16_t c1, r1, c2, r2;
    a.SetOld(1, 1, 3, 3);
    a.SetNew(1, 1, 3, 3);
    EXPECT_FALSE(a.GetBounding(c1, r1, c2, r2));
    a.SetNew(1, 1, 2, 3);  // one edge: the strip
    ASSERT_TRUE(a.GetBounding(c1, r1, c2, r2));
    EXPECT_EQ((std::vector<uint16_t>{c1, r1, c2, r2}), (std::vector<uint16_t>{3, 1, 3, 3}));
    a.SetNew(1, 1, 5, 6);  // two edges: the bounding box
    ASSERT_TRUE(a.GetBounding(c1, r1, c2, r2));
    EXPECT_EQ((std::vector<uint16_t>{c1, r1, c2, r2}), (std::vector<uint16_t>{1, 1, 5, 6}));
}

TEST(TxCursor, MarkingWithTheMouseStepsMarksAndPaints) {
    // B2 to D4 then back to C4: the document's mark follows the end, and the
    // pane paints the marked cells inverted.
    CursorFixture f;
    TxTabView& v = *f.pView;
    v.InitMarking(1, 1, 0);
    v.MarkCursor(3, 3, 0);
    EXPECT_EQ(f.Mark(), (std::vector<uint16_t>{1, 1, 3, 3}));
    v.MarkCursor(2, 3, 0);
    EXPECT_EQ(f.Mark(), (std::vector<uint16_t>{1, 1, 2, 3}));
    EXPECT_EQ(v.GetMarkEndCol(), 2);
    EXPECT_EQ(v.GetMarkEndRow(), 3);
    RecordingDevice aDev;
    aDev.SetOutputSizePixel(Size(400, 300));
    v.HideCursors();  // the marks alone
    v.GetPane(2)->PaintCells(aDev, Rectangle(0, 0, 399, 299));
    std::vector<std::string> aInverts;
    for (const std::string& s : aDev.GetList())
        if (s.rfind("Invert", 0) == 0) aInverts.push_back(s);
    // Rows 2..4, columns B..C: x 64..191, one run per row.
    EXPECT_EQ(aInverts,
              (std::vector<std::string>{"Invert 64,16 191,31 clip=0,0,399,299", "Invert 64,32 191,47 clip=0,0,399,299",
                                        "Invert 64,48 191,63 clip=0,0,399,299"}));
    // Ending without keeping removes the marks.
    v.EndMarking(false);
    EXPECT_FALSE(f.pDoc->IsMarked());
    EXPECT_FALSE(v.IsMarking());
}

TEST(TxCursor, EndMarkingKeepsTheAreaAsMultiMark) {
    CursorFixture f;
    TxTabView& v = *f.pView;
    v.InitMarking(1, 1, 0);
    v.MarkCursor(2, 2, 0);
    v.EndMarking(true);
    EXPECT_TRUE(f.pDoc->IsMultiMarked());
    EXPECT_TRUE(f.pDoc->IsCellMarked(2, 2, 0));
    // A second area beside it: both stay marked.
    v.InitMarking(5, 5, 0);
    v.MarkCursor(6, 6, 0);
    v.EndMarking(true);
    EXPECT_TRUE(f.pDoc->IsCellMarked(1, 1, 0));
    EXPECT_TRUE(f.pDoc->IsCellMarked(6, 6, 0));
    EXPECT_FALSE(f.pDoc->IsCellMarked(4, 4, 0));
    // RepaintMarks with remove clears them all.
    v.RepaintMarks(true);
    EXPECT_FALSE(f.pDoc->IsMarked());
    EXPECT_FALSE(f.pDoc->IsMultiMarked());
}

TEST(TxCursor, MarkAllCellsTwiceDoesNothingTheSecondTime) {
    CursorFixture f;
    f.pView->MarkAllCells(false);
    EXPECT_EQ(f.Mark(), (std::vector<uint16_t>{0, 0, 255, 8191}));
    const int nMergeStates = f.aHooks.Count(20293);
    EXPECT_GT(nMergeStates, 0);
    f.pView->MarkAllCells(false);
    EXPECT_EQ(f.aHooks.Count(20293), nMergeStates);
    EXPECT_EQ(f.Mark(), (std::vector<uint16_t>{0, 0, 255, 8191}));
}

TEST(TxCursor, CursorStoreNotifiesTheShell) {
    CursorFixture f;
    f.aHooks = ShellHooks();
    f.pView->SetCursorPos(2, 3, false);
    EXPECT_EQ(f.Cursor(), Pos(2, 3));
    EXPECT_EQ(f.aHooks.aHints, std::vector<uint16_t>{20105});
    EXPECT_EQ(f.aHooks.aPivot, std::vector<bool>{false});
    EXPECT_EQ(f.aHooks.aUpdated, std::vector<uint16_t>{20100});
    const std::vector<uint16_t> aSlots = {20100, 20261, 20262, 20263, 20264, 20294, 20114, 5552,
                                          5542,  10007, 10015, 10017, 10009, 10008, 10014, 20371,
                                          20372, 20374, 20373, 20375, 20376, 20377, 10185, 10186};
    EXPECT_EQ(f.aHooks.aInvalid, aSlots);
    EXPECT_EQ(f.aHooks.nMoved, 1);
    // The same position again: nothing, unless forced.
    f.pView->SetCursorPos(2, 3, false);
    EXPECT_EQ(f.aHooks.nMoved, 1);
    f.pView->SetCursorPos(2, 3, true);
    EXPECT_EQ(f.aHooks.nMoved, 2);
    // In reference input the input is not ended.
    f.aHooks.bRefInput = true;
    f.pView->SetCursorPos(4, 4, false);
    EXPECT_EQ(f.aHooks.aHints.size(), 2u);
}

TEST(TxCursor, SetTableFindsAVisibleTable) {
    // Tables 0..3; the hidden ones by row. Expected by the rule: the next
    // visible table upwards, else downwards, else table 0 shown again.
    struct Row {
        const char* name;
        std::vector<uint16_t> hidden;
        uint16_t nTarget;
        uint16_t expected;
    } rows[] = {
        {"a visible table", {}, 2, 2},
        {"hidden: the next one above", {1}, 1, 2},
        {"hidden up to the end: the one below", {2, 3}, 2, 1},
        {"all hidden: table 0 shown", {0, 1, 2, 3}, 3, 0},
    };
    for (const Row& r : rows) {
        CursorFixture f;
        for (uint16_t t = 1; t <= 3; ++t) f.pDoc->MakeTable(t);
        for (uint16_t t : r.hidden) f.pDoc->SetTableVisible(t, false);
        f.aHooks.nMoved = 0;
        EXPECT_TRUE(f.pView->SetTable(r.nTarget)) << r.name;
        EXPECT_EQ(f.State().GetTableNo(), r.expected) << r.name;
        EXPECT_TRUE(f.pDoc->IsTableVisible(r.expected)) << r.name;
        EXPECT_TRUE(f.pDoc->IsTableSelected(r.expected)) << r.name;
        EXPECT_EQ(f.pDoc->GetSelectedTableCount(), 1) << r.name;
        EXPECT_EQ(f.aHooks.nMoved, 1) << r.name;  // the input line follows the new table's cursor
    }
}

TEST(TxCursor, SetTableEndsMarkingAndKeepsEachTablesCursor) {
    CursorFixture f;
    f.pDoc->MakeTable(1);
    f.pView->SetCursor(3, 4);
    f.pView->MoveCursorRel(1, 1, 0, true);
    ASSERT_TRUE(f.pDoc->IsMarked());
    f.pView->SetTable(1);
    EXPECT_FALSE(f.pDoc->IsMarked());
    EXPECT_FALSE(f.pView->IsMarking());
    EXPECT_EQ(f.Cursor(), Pos(0, 0));
    f.pView->SetCursor(7, 7);
    f.pView->SelectNextTable(-1);
    EXPECT_EQ(f.State().GetTableNo(), 0);
    EXPECT_EQ(f.Cursor(), Pos(4, 5));
    f.pView->SelectNextTable(-1);  // none below: nothing
    EXPECT_EQ(f.State().GetTableNo(), 0);
    f.pView->SelectNextTable(1);
    EXPECT_EQ(f.Cursor(), Pos(7, 7));
    EXPECT_FALSE(f.pView->SetTable(1));  // already shown
}

TEST(TxCursor, ScrollingOutsideTheTableMovesNothing) {
    struct Row {
        const char* name;
        int32_t nFirst, nDelta;
        int expected;
    } rows[] = {
        {"by -300 from 250", 250, -300, 250},
        {"by 10 from 250", 250, 10, 250},
        {"by 5 from 250 to the last column", 250, 5, 255},
        {"by -1 from 0", 0, -1, 0},
    };
    for (const Row& r : rows) {
        CursorFixture f;
        f.pView->ScrollX(r.nFirst, 0);
        f.pView->ScrollX(r.nDelta, 0);
        EXPECT_EQ(f.State().GetFirstVisibleCol(0), r.expected) << r.name;
    }
    CursorFixture f;
    f.pView->ScrollY(8191, 1);
    f.pView->ScrollY(1, 1);
    EXPECT_EQ(f.State().GetFirstVisibleRow(1), 8191);
}

TEST(TxCursor, ScrollBarHandlers) {
    CursorFixture f;
    f.pDoc->SetValue(0, 200, 0, 1.0);  // room for the thumb: the range follows the used rows
    f.pView->UpdateScrollBars();
    ScrollBar& rBar = f.pView->GetVScrollBar(1);
    const int nVisible = f.State().VisibleCellsY(1);
    rBar.DoScroll(SCROLL_LINEDOWN);
    EXPECT_EQ(f.State().GetFirstVisibleRow(1), 1);
    rBar.DoScroll(SCROLL_PAGEDOWN);
    EXPECT_EQ(f.State().GetFirstVisibleRow(1), 1 + nVisible);
    rBar.DoScroll(SCROLL_LINEUP);
    EXPECT_EQ(f.State().GetFirstVisibleRow(1), nVisible);
    // Dragging the thumb moves the view only when it is let go.
    rBar.DoScroll(SCROLL_DRAG, 100);
    EXPECT_EQ(f.State().GetFirstVisibleRow(1), nVisible);
    rBar.EndScroll();
    EXPECT_EQ(f.State().GetFirstVisibleRow(1), 100);
    EXPECT_EQ(rBar.GetThumbPos(), 100);
}

TEST(TxCursor, PickCellGoesToTheMergeOrigin) {
    CursorFixture f;
    f.MergeC3D5();
    f.pView->PickCell(3, 4, false);  // D5, covered by C3
    EXPECT_EQ(f.Cursor(), Pos(2, 2));
    // In reference input the cell goes to the reference and the cursor stays.
    f.aHooks.bRefInput = true;
    f.pView->PickCell(3, 4, false);
    EXPECT_EQ(f.Cursor(), Pos(2, 2));
    ASSERT_FALSE(f.aHooks.aRefs.empty());
    EXPECT_EQ(f.aHooks.aRefs.back(), (std::vector<uint16_t>{2, 2, 0, 2, 2, 0}));
    EXPECT_TRUE(f.State().IsRefMode());
}
