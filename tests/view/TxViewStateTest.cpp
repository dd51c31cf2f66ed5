/*
 * Checks how a view state turns cells into pixels and back, and what it remembers for each table.
 * The document comes from MakeGridDocument with cells of 960 x 240 twips, so the expected numbers
 * can be worked out by hand. Column and row positions are kept per part of a split window, and a
 * pane picks one part of each: pane 2 uses columns of part 0 and rows of part 1, pane 3 columns of
 * part 1. The state reads marks, merges and sizes from the document, so the tests change the
 * document and then ask the state.
 */
#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "core/TxAttrItems.h"
#include "core/TxGlobal.h"
#include "view/TxViewState.h"

TEST(TxViewState, ScreenFactorOfTheTests) {
    // Every pixel expectation below rests on it.
    EXPECT_DOUBLE_EQ(GetPixelFactor(), 0.067);
}

TEST(TxViewState, NewStateDefaults) {
    auto pDoc = MakeGridDocument();
    TxViewState a(pDoc.get());
    EXPECT_EQ(a.GetActivePane(), 2);
    EXPECT_EQ(a.GetZoom(), 100);
    EXPECT_EQ(a.GetVisibleSize(), Size(302, 85));
    EXPECT_TRUE(a.HasGridLines() && a.HasHeaders() && a.HasTabBar() && a.HasScrollBars() && a.HasOutlineSymbols());
    EXPECT_FALSE(a.GetOptionFlag2());
    EXPECT_TRUE(a.GetOptionFlag5());
}

TEST(TxViewState, GeometryAtZooms) {
    // Hand computation: trunc(960 x 0.067 x zoom / 100), trunc(240 x ...).
    struct Row {
        const char* name;
        uint16_t zoom;
        int32_t colWidth, rowHeight;
    } rows[] = {
        {"zoom 100", 100, 64, 16},
        {"zoom 50", 50, 32, 8},
        {"zoom 200", 200, 128, 32},
    };
    auto pDoc = MakeGridDocument();
    for (const Row& r : rows) {
        TxViewState a(pDoc.get());
        // At zoom 100 a column has 960 x 0.067 = 64.32 pixels and a row 16.08, cut to 64 and 16.
        // At zoom 200 it is 128.64 and 32.16, cut to 128 and 32.
        a.SetZoom(r.zoom);
        EXPECT_EQ(a.ColWidthPixel(3), r.colWidth) << r.name;
        EXPECT_EQ(a.RowHeightPixel(3), r.rowHeight) << r.name;
        // Positions are sums of the truncated sizes. At zoom 200 column 3 starts at 3 x 128 = 384,
        // not at 385, which truncating the sum would give; otherwise cells and their positions
        // would drift apart.
        EXPECT_EQ(a.CellToPixel(3, 2, 2), Point(3 * r.colWidth, 2 * r.rowHeight)) << r.name;
    }
}

TEST(TxViewState, CellToPixelEdges) {
    auto pDoc = MakeGridDocument();
    TxViewState a(pDoc.get());
    a.SetVisibleSize(Size(1000, 1000));
    a.SetFirstVisibleCol(0, 5);
    a.SetFirstVisibleRow(1, 7);
    EXPECT_EQ(a.CellToPixel(2, 3, 2), Point(0, 0));  // left of and above the visible cells
    // One column and one row lie between the first visible cell (5, 7) and this one, hence a
    // single cell size each way.
    EXPECT_EQ(a.CellToPixel(6, 8, 2), Point(64, 16));
    // Column 256 is one past the last column, 255, and gives the largest 16-bit position instead
    // of a sum.
    EXPECT_EQ(a.CellToPixel(256, 8, 2).x, 32767);
}

TEST(TxViewState, CountVisibleColsLeavesOutTheColumnOnTheEdge) {
    auto pDoc = MakeGridDocument();
    TxViewState a(pDoc.get());
    // Two columns end exactly at 128, so the second one does not count; one more pixel brings it
    // in.
    EXPECT_EQ(a.CountVisibleCols(0, 1, 0, 128), 1);
    EXPECT_EQ(a.CountVisibleCols(0, 1, 0, 129), 2);
    EXPECT_EQ(a.CountVisibleCols(0, 1, 0, 0), 0);
    // Counting to the left begins before the given column, so 256 is a valid start here: 3 x 64 =
    // 192 fits, a fourth would need 256.
    EXPECT_EQ(a.CountVisibleCols(256, -1, 0, 200), 3);  // 255, 254, 253 fit in 200 pixels
    EXPECT_EQ(a.CountVisibleRows(0, 1, 1, 100), 6);
}

TEST(TxViewState, PixelToCellFindsTheMergeOrigin) {
    auto pDoc = MakeGridDocument();
    // The merge covers B2:D3. Its origin carries the size, 3 columns by 2 rows, while the covered
    // cells carry flags: MF_HOR right of the origin's column, MF_VER below its row. The lookup
    // needs both to get back to B2.
    pDoc->ApplyAttr(1, 1, 0, TxMergeItem(3, 2));
    pDoc->ApplyMergeFlags(2, 1, 3, 2, 0, MF_HOR);
    pDoc->ApplyMergeFlags(1, 2, 3, 2, 0, MF_VER);
    TxViewState a(pDoc.get());
    uint16_t c, r;
    a.PixelToCell(64 * 3 + 5, 16 * 2 + 5, 2, c, r);  // inside D3, covered
    EXPECT_EQ(c, 1);
    EXPECT_EQ(r, 1);
    a.PixelToCell(10, 10, 2, c, r);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(r, 0);
    int32_t w, h;
    EXPECT_TRUE(a.GetMergeSizePixel(1, 1, w, h));
    // The merged size is the sum of its cells: 3 x 64 wide and 2 x 16 high.
    EXPECT_EQ(w, 192);
    EXPECT_EQ(h, 32);
}

TEST(TxViewState, FirstVisibleColumnKeepsTheOrigins) {
    auto pDoc = MakeGridDocument();
    TxViewState a(pDoc.get());
    a.SetFirstVisibleCol(1, 4);
    // The origin is minus the width of the columns scrolled past: 4 x 960 = 3840. Going back to
    // column 1 has to give three widths back, leaving 960.
    EXPECT_EQ(a.GetTableData(0)->aOriginXTwips[1], -3840);
    EXPECT_EQ(a.GetTableData(0)->aOriginXDraw[1], int32_t(-3840 * 1.7572990175729903));
    a.SetFirstVisibleCol(1, 1);
    EXPECT_EQ(a.GetTableData(0)->aOriginXTwips[1], -960);
    EXPECT_EQ(a.GetDrawMapMode(3).GetOrigin().x, int32_t(-960 * 1.7572990175729903));
}

TEST(TxViewState, TableEntriesFollowTheTables) {
    auto pDoc = MakeGridDocument();
    TxViewState a(pDoc.get());
    for (uint16_t t = 0; t < 6; ++t) {
        a.SetTable(t);
        // The cursor column marks each table's entry, so the moves below can be followed by its
        // value: table 2 has 20.
        a.SetCurX(t * 10);
    }
    // The target counts in the order before the move. Taking table 2 out shifts the later ones
    // down, so 5 becomes 4; a move to the left needs no such correction.
    a.MoveTable(2, 5);  // lands at 4
    a.SetTable(4);
    EXPECT_EQ(a.GetCurX(), 20);
    a.MoveTable(4, 2);  // back to 2
    a.SetTable(2);
    EXPECT_EQ(a.GetCurX(), 20);
    EXPECT_EQ(a.GetLastTableIndex(), 5);

    TxViewState b(pDoc.get());
    b.SetTable(0);
    b.DeleteTable(0);  // table 1 has no entry: a fresh one for table 0
    EXPECT_EQ(b.GetTableNo(), 0);
    EXPECT_EQ(b.GetCurX(), 0);
}

TEST(TxViewState, ZoomKeepSizeScalesTheVisibleSize) {
    auto pDoc = MakeGridDocument();
    TxViewState a(pDoc.get());
    a.SetZoom(50);
    a.SetVisibleSize(Size(300, 80));
    // From zoom 50 to 100 the visible size doubles, 300 x 80 to 600 x 160. It has to be set after
    // the first SetZoom to be the starting value.
    a.SetZoomKeepSize(100);
    EXPECT_EQ(a.GetVisibleSize(), Size(600, 160));
    EXPECT_EQ(a.GetDrawMapMode(2).GetScaleX(), Fraction(100, 100));
}

TEST(TxViewState, StoredStateIsTakenOver) {
    auto pDoc = MakeGridDocument();
    TxViewState a(pDoc.get());
    a.SetTable(0);
    a.SetCurX(7);
    a.SetZoom(150);
    a.SetHSplitMode(1);
    a.SetHSplitPos(120);
    a.SetOptionFlag(TXVF_GRID, false);
    // The third argument is the state to take over, with the cursor of its table as well as zoom,
    // split and options.
    TxViewState b(pDoc.get(), nullptr, &a);
    EXPECT_EQ(b.GetCurX(), 7);
    EXPECT_EQ(b.GetZoom(), 150);
    EXPECT_EQ(b.GetHSplitPos(), 120);
    EXPECT_FALSE(b.HasGridLines());
}

TEST(TxViewState, SimpleAreaIsTheCursorWithoutMarks) {
    auto pDoc = MakeGridDocument();
    TxViewState a(pDoc.get());
    a.SetCurX(3);
    a.SetCurY(4);
    uint16_t c1, r1, t1, c2, r2, t2;
    ASSERT_TRUE(a.GetSimpleArea(c1, r1, t1, c2, r2, t2));
    EXPECT_EQ(c1, 3);
    EXPECT_EQ(r2, 4);
    // Rows 0 to 8191 are all rows, so these are whole columns; columns 0 to 2 stop short of 255,
    // so they are not whole rows.
    pDoc->SetMarkArea(0, 0, 0, 2, 8191, 0);
    EXPECT_TRUE(a.IsWholeColumnArea());
    EXPECT_FALSE(a.IsWholeRowArea());
}
