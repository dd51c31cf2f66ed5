/*
 * Checks the row and cell records that TxFillInfo builds for a cell range, which the painter later
 * draws from. Each test sets up a small document, fills a TxOutputInfo and reads it by index. The
 * records include a frame of one row and one column around the range, so without hidden rows cell
 * (c, r) of a fill from (c1, r1) stands at aRows[r - r1 + 1].aCells[c - c1 + 1].
 */
#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "core/TxAttrItems.h"
#include "obitems/BoxItem.h"
#include "view/paint/TxOutputInfo.h"

namespace {

// Pixels per twip in both directions: 256 * 0.067 = 17.15, cut to 17.
constexpr double fScale = 0.067;

}  // namespace

TEST(TxOutputInfo, FrameRowsAtTheTableEdges) {
    auto pDoc = MakeGridDocument();
    TxOutputInfo a;
    ASSERT_EQ(TxFillInfo(a, *pDoc, 0, 0, 3, 2, 0, fScale, fScale), 5);
    EXPECT_EQ(a.aRows[0].nRow, TXINFO_FRAMEROW);
    EXPECT_EQ(a.aRows[0].nHeight, 17);  // 256 twips
    EXPECT_EQ(a.aRows[1].nRow, 0);
    EXPECT_EQ(a.aRows[4].nRow, 3);
    // Columns 0 to 3 and one frame column on either side.
    EXPECT_EQ(a.aRows[0].aCells.size(), 6u);

    // Row 8191 is the table's last, so the closing record carries the marker instead of a row
    // number.
    ASSERT_EQ(TxFillInfo(a, *pDoc, 0, 8190, 0, 8191, 0, fScale, fScale), 4);
    EXPECT_EQ(a.aRows[3].nRow, TXINFO_FRAMEROW);
}

TEST(TxOutputInfo, HiddenRowsAndColumns) {
    auto pDoc = MakeGridDocument();
    pDoc->ShowRow(2, 0, false);
    pDoc->ShowRow(4, 0, false);  // the lower frame row is hidden: row 5 takes its place
    pDoc->ShowColumn(1, 0, false);
    pDoc->SetString(1, 1, 0, String("weg"));
    TxOutputInfo a;
    // Frame row 0, rows 1 and 3, frame row 5: hidden rows get no record.
    ASSERT_EQ(TxFillInfo(a, *pDoc, 0, 1, 2, 3, 0, fScale, fScale), 4);
    EXPECT_EQ(a.aRows[1].nRow, 1);
    EXPECT_EQ(a.aRows[2].nRow, 3);
    EXPECT_EQ(a.aRows[3].nRow, 5);
    // A hidden column, unlike a row, keeps its record with width 0, so column indices do not
    // shift; its text is left out.
    EXPECT_EQ(a.aRows[1].aCells[2].nWidth, 0);
    EXPECT_TRUE(a.aRows[1].aCells[2].bEmpty);
    EXPECT_EQ(a.aRows[1].aCells[1].nWidth, 64);
}

TEST(TxOutputInfo, TallAreaIsNotCut) {
    // More rows than the 1024 records the table once had room for.
    auto pDoc = MakeGridDocument();
    TxOutputInfo a;
    // 2000 rows and two frame rows.
    EXPECT_EQ(TxFillInfo(a, *pDoc, 0, 0, 0, 1999, 0, fScale * 0.2, fScale * 0.2), 2002);
    EXPECT_EQ(a.aRows[2000].nRow, 1999);
}

TEST(TxOutputInfo, TextsMarksAndMerges) {
    auto pDoc = MakeGridDocument();
    pDoc->SetString(0, 0, 0, String("A"));
    pDoc->SetValue(2, 1, 0, 5.0);
    pDoc->SetMarkArea(1, 1, 0, 2, 1, 0);
    pDoc->ApplyAttr(0, 1, 0, TxMergeItem(2, 1));
    // Flags B2 as covered by the merge that starts in A2.
    pDoc->ApplyMergeFlags(1, 1, 1, 1, 0, MF_HOR);
    TxOutputInfo a;
    TxFillInfo(a, *pDoc, 0, 0, 2, 1, 0, fScale, fScale);
    EXPECT_FALSE(a.aRows[1].aCells[1].bEmpty);
    EXPECT_FALSE(a.aRows[1].bNoCells);
    EXPECT_TRUE(a.aRows[2].aCells[1].bMerged);
    EXPECT_TRUE(a.aRows[2].aCells[2].bHorOverlapped);
    // The covered cell shows the origin's mark: A2 is not marked.
    EXPECT_FALSE(a.aRows[2].aCells[2].bMarked);
    EXPECT_TRUE(a.aRows[2].aCells[3].bMarked);
}

TEST(TxOutputInfo, SharedEdgeCarriesTheStrongerLine) {
    // Who wins (HasBorderLinePriority): the greater total width, at equal
    // width the single line.
    struct Row {
        const char* name;
        BorderLine left;   // right line of A1
        BorderLine right;  // left line of B1
        bool leftWins;
    } rows[] = {
        {"thicker right", BorderLine(Color(COL_BLACK), 20), BorderLine(Color(COL_RED), 60), false},
        {"thicker left", BorderLine(Color(COL_BLACK), 80), BorderLine(Color(COL_RED), 20), true},
        {"single beats double", BorderLine(Color(COL_BLACK), 20, 20, 20), BorderLine(Color(COL_RED), 60), false},
    };
    for (const Row& r : rows) {
        auto pDoc = MakeGridDocument();
        BoxItem aA(ATTR_BORDER), aB(ATTR_BORDER);
        aA.SetLine(&r.left, BOX_LINE_RIGHT);
        aB.SetLine(&r.right, BOX_LINE_LEFT);
        pDoc->ApplyAttr(0, 0, 0, aA);
        pDoc->ApplyAttr(1, 0, 0, aB);
        TxOutputInfo a;
        TxFillInfo(a, *pDoc, 0, 0, 1, 0, 0, fScale, fScale);
        // The winner is read from the right edge of A1, whichever cell it came from.
        const BorderLine* pEdge = a.aRows[1].aCells[1].pRightEdge;
        ASSERT_NE(pEdge, nullptr) << r.name;
        EXPECT_EQ(*pEdge, r.leftWins ? r.left : r.right) << r.name;
    }
}
