// Editing with undo on a real document shell: every operation is done, undone
// and redone, and the document is compared cell by cell (type, formula or
// text, column widths, row heights and flags) with its state before and
// after. Expected states come from the operation's rules, by hand.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TxCellCommands.h"
#include "app/TxDocShell.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "core/TxOutline.h"
#include "core/TxTable.h"
#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "obitems/BoxItem.h"
#include "obitems/FontItem.h"
#include "plxapp/PlxShell.h"
#include "plxapp/PlxUndoManager.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemPool.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "textengine/EditTextObject.h"
#include "view/TxUndo.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// Snapshot sees A1:H16 and nothing beyond. An operation whose effect should be compared has to
// change something inside this window.
constexpr uint16_t WIN_COLS = 8;
constexpr uint16_t WIN_ROWS = 16;

// What a user can see of the document's first two tables in a window of
// cells, and of their columns and rows.
std::vector<std::string> Snapshot(const TxDocument& rDoc) {
    std::vector<std::string> aOut;
    for (uint16_t t = 0; t < 2; ++t) {
        for (uint16_t c = 0; c < WIN_COLS; ++c) {
            // The mark and page break bits are masked out because they can change without an edit.
            // CR_MANUALBREAK and CR_HIDDEN stay in, so breaks and hiding are compared.
            aOut.push_back("w" + std::to_string(c) + "=" + std::to_string(rDoc.GetColWidth(c, t)) + "/" +
                           std::to_string(rDoc.GetColFlags(c, t) & ~CR_MARKED & ~CR_PAGEBREAK));
            for (uint16_t r = 0; r < WIN_ROWS; ++r) {
                uint16_t nType = rDoc.GetCellType(c, r, t);
                String aText;
                // A formula is compared by its text, not its result, so a wrongly restored
                // reference shows even where the sum happens to be the same.
                if (nType == CELLTYPE_FORMULA)
                    rDoc.GetFormula(c, r, t, aText);
                else
                    rDoc.GetString(c, r, t, aText);
                // An empty cell adds no content entry, so a cell that appears or vanishes also
                // changes the length of the list. The attribute entry below is added for empty
                // cells too.
                if (nType != CELLTYPE_NONE)
                    aOut.push_back(std::to_string(t) + ":" + std::to_string(c) + "," + std::to_string(r) + "=" +
                                   std::to_string(nType) + ":" + aText.GetStr());
                // The attributes the operations below change.
                std::string aAttr;
                for (uint16_t nWhich : {ATTR_FONT_WEIGHT, ATTR_MERGE, ATTR_MERGE_FLAG})
                    if (const PlxPoolItem* p = rDoc.GetAttr(c, r, t, nWhich)) aAttr += p->GetValueText().GetStr();
                // Lines count as present or not; their side and width are not part of the
                // snapshot.
                if (rDoc.HasLines(c, r, t, c, r, t)) aAttr += " lines";
                aOut.push_back(aAttr);
            }
        }
        for (uint16_t r = 0; r < WIN_ROWS; ++r)
            aOut.push_back("h" + std::to_string(r) + "=" + std::to_string(rDoc.GetRowHeight(r, t)) + "/" +
                           std::to_string(rDoc.GetRowFlags(r, t) & ~CR_MARKED & ~CR_PAGEBREAK));
    }
    return aOut;
}

std::string CellText(const TxDocument& rDoc, uint16_t c, uint16_t r, uint16_t t = 0) {
    String aText;
    if (rDoc.GetCellType(c, r, t) == CELLTYPE_FORMULA)
        rDoc.GetFormula(c, r, t, aText);
    else
        rDoc.GetString(c, r, t, aText);
    return aText.GetStr();
}

// A shell with two tables and a small sheet: numbers in A1:A6, texts in
// B1:B6, a formula over them in C1, a text that reads like a fraction in D2.
struct EditFixture {
    // The order of these members matters. They are destroyed from the last to the first, so the
    // view goes before the state and the shell it was built on. Tests may also reset pView alone
    // to get a shell without a view.
    TxDocShell aShell;
    std::unique_ptr<TxViewState> pState;
    std::unique_ptr<TxViewFunc> pView;

    EditFixture() {
        aShell.InitNew();
        TxDocument& rDoc = Doc();
        rDoc.MakeTable(1);
        for (uint16_t r = 0; r < 6; ++r) {
            rDoc.SetString(0, r, 0, String(std::to_string(r + 1).c_str()));
            rDoc.SetString(1, r, 0, String(("t" + std::to_string(r + 1)).c_str()));
        }
        // With 1 to 6 in A1:A6 this gives 21 + 5 = 26. The range and the single reference let a
        // test see both kinds of reference move.
        rDoc.SetString(2, 0, 0, String("=SUMME(A1:A6)+A5"));
        // The cell is put in directly because SetString interprets its input and could turn "1/2"
        // into something other than text.
        rDoc.PutCell(3, 1, 0, new TxStringCell(String("1/2")));
        rDoc.SetString(0, 0, 1, String("99"));
        rDoc.SetTableSelected(0, true);
        pState = std::make_unique<TxViewState>(&rDoc);
        pView = std::make_unique<TxViewFunc>(*pState, aShell);
        pView->Activate();
        // Clearing comes last, so that the tests can count their undo actions from zero.
        Undo().Clear();
    }
    TxDocument& Doc() { return *aShell.GetDocument(); }
    PlxUndoManager& Undo() { return *aShell.GetUndoManager(); }
    // Dropping the mark makes the next operation work on the cursor cell instead of an area left
    // from before.
    void Cursor(uint16_t c, uint16_t r) {
        Doc().ResetMark();
        pState->SetCurX(c);
        pState->SetCurY(r);
    }
    void Mark(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
        // The cursor goes first to the top left corner, because Cursor() drops the mark; the other
        // way round the new area would be lost.
        Cursor(c1, r1);
        Doc().SetMarkArea(c1, r1, 0, c2, r2, 0);
    }
};

// One operation with its surroundings. fnSetUp runs before the first snapshot and must leave no
// undo action; fnRun must change the snapshot and record exactly one action; fnCheckAfter compares
// single cells with values worked out by hand.
struct EditCase {
    const char* pName;
    std::function<void(EditFixture&)> fnSetUp;  // cursor and mark
    std::function<void(TxViewFunc&)> fnRun;
    std::function<void(const TxDocument&)> fnCheckAfter;
};

}  // namespace

TEST(TxEditUndoTest, OperationsUndoAndRedoCellByCell) {
    const EditCase aCases[] = {
        {"typing over a formula gives the formula back", [](EditFixture& f) { f.Cursor(2, 0); },
         [](TxViewFunc& v) { v.EnterDataAtCursor(String("5")); },
         [](const TxDocument& d) { EXPECT_EQ(d.GetCellType(2, 0, 0), CELLTYPE_VALUE); }},
        {"typing over text that reads as a fraction keeps it text", [](EditFixture& f) { f.Cursor(3, 1); },
         [](TxViewFunc& v) { v.EnterDataAtCursor(String("7")); },
         [](const TxDocument& d) { EXPECT_EQ(d.GetValue(3, 1, 0), 7.0); }},
        {"deleting contents of a marked area", [](EditFixture& f) { f.Mark(0, 0, 1, 2); },
         [](TxViewFunc& v) { v.DeleteContents(IDF_CONTENTS, true); },
         [](const TxDocument& d) {
             EXPECT_EQ(d.GetCellType(0, 0, 0), CELLTYPE_NONE);
             EXPECT_EQ(d.GetCellType(1, 2, 0), CELLTYPE_NONE);
             // A4 lies just below the marked A1:B3 and shows that the deletion stops at the edge
             // of the mark.
             EXPECT_EQ(CellText(d, 0, 3), "4");
         }},
        {"deleting only texts leaves numbers", [](EditFixture& f) { f.Mark(0, 0, 1, 5); },
         [](TxViewFunc& v) { v.DeleteContents(IDF_STRING, true); },
         [](const TxDocument& d) {
             EXPECT_EQ(CellText(d, 0, 0), "1");
             EXPECT_EQ(d.GetCellType(1, 0, 0), CELLTYPE_NONE);
         }},
        {"inserting whole rows moves the formula's references", [](EditFixture& f) { f.Mark(0, 2, 0, 3); },
         [](TxViewFunc& v) { v.InsertCells(INSDEL_ROWS, true); },
         [](const TxDocument& d) {
             // Two marked rows insert two rows above row 3. A1:A6 encloses that place, so its end
             // moves to A8, while A5 lies below it and becomes A7. The 3 goes from A3 to A5.
             EXPECT_EQ(CellText(d, 2, 0), "=SUMME(A1:A8)+A7");
             EXPECT_EQ(CellText(d, 0, 4), "3");
         }},
        {"inserting cells down shifts only the marked columns", [](EditFixture& f) { f.Mark(0, 4, 2, 5); },
         [](TxViewFunc& v) { v.InsertCells(INSDEL_CELLS_DOWN, true); },
         [](const TxDocument& d) {
             // The mark A5:C6 is two rows high, so the 5 moves from A5 to A7. Column D is outside
             // the mark and D2 keeps its text.
             EXPECT_EQ(CellText(d, 0, 6), "5");
             EXPECT_EQ(d.GetCellType(0, 4, 0), CELLTYPE_NONE);
             EXPECT_EQ(CellText(d, 3, 1), "1/2");
         }},
        {"inserting whole columns", [](EditFixture& f) { f.Cursor(1, 0); },
         [](TxViewFunc& v) { v.InsertCells(INSDEL_COLS, true); },
         [](const TxDocument& d) {
             // The new column stands before B, so the texts move to C and the formula to D. Its
             // references point to column A, left of the insertion, and stay the same.
             EXPECT_EQ(CellText(d, 2, 0), "t1");
             EXPECT_EQ(CellText(d, 3, 0), "=SUMME(A1:A6)+A5");
         }},
        {"deleting whole rows gives back cells and references", [](EditFixture& f) { f.Mark(0, 1, 0, 2); },
         [](TxViewFunc& v) { v.DeleteCells(INSDEL_ROWS, true); },
         [](const TxDocument& d) {
             // Rows 2 and 3 go, so the 4 moves up from A4 to A2. The range loses two rows and ends
             // at A4; the single reference A5 becomes A3.
             EXPECT_EQ(CellText(d, 0, 1), "4");
             EXPECT_EQ(CellText(d, 2, 0), "=SUMME(A1:A4)+A3");
         }},
        {"deleting whole columns", [](EditFixture& f) { f.Cursor(0, 0); },
         [](TxViewFunc& v) { v.DeleteCells(INSDEL_COLS, true); },
         [](const TxDocument& d) { EXPECT_EQ(CellText(d, 0, 0), "t1"); }},
        {"deleting cells shifting left", [](EditFixture& f) { f.Mark(1, 0, 1, 1); },
         [](TxViewFunc& v) { v.DeleteCells(INSDEL_CELLS_RIGHT, true); },
         [](const TxDocument& d) {
             // INSDEL_CELLS_RIGHT names the mode; for a deletion the cells right of the gap move
             // left. Row 2 loses B2, so D2 moves to C2, while row 3 is not marked and keeps "t3".
             EXPECT_EQ(CellText(d, 2, 1), "1/2");
             EXPECT_EQ(CellText(d, 1, 2), "t3");
         }},
        {"setting a column width", [](EditFixture& f) { f.Mark(1, 0, 2, 0); },
         [](TxViewFunc& v) { v.SetMarkedWidthOrHeight(true, SIZE_DIRECT, 2000, true, true); },
         [](const TxDocument& d) {
             EXPECT_EQ(d.GetColWidth(1, 0), 2000);
             EXPECT_EQ(d.GetColWidth(2, 0), 2000);
             // The column width must not touch the rows: the first argument picks the direction,
             // true for columns and false for rows.
             EXPECT_EQ(d.GetRowFlags(0, 0) & CR_MANUALSIZE, 0);
         }},
        {"setting a row height sets the manual flag", [](EditFixture& f) { f.Cursor(0, 3); },
         [](TxViewFunc& v) { v.SetMarkedWidthOrHeight(false, SIZE_DIRECT, 600, true, true); },
         [](const TxDocument& d) {
             EXPECT_EQ(d.GetRowHeight(3, 0), 600);
             EXPECT_NE(d.GetRowFlags(3, 0) & CR_MANUALSIZE, 0);
         }},
        {"hiding rows", [](EditFixture& f) { f.Mark(0, 3, 0, 5); },
         [](TxViewFunc& v) { v.SetMarkedWidthOrHeight(false, SIZE_DIRECT, 0, true, true); },
         [](const TxDocument& d) {
             // A direct size of 0 hides instead of making rows of no height. The marked rows 4 to
             // 6 get the flag, row 7 does not.
             for (uint16_t r = 3; r <= 5; ++r) EXPECT_NE(d.GetRowFlags(r, 0) & CR_HIDDEN, 0) << r;
             EXPECT_EQ(d.GetRowFlags(6, 0) & CR_HIDDEN, 0);
         }},
        {"hiding a column with no mark hides the cursor column", [](EditFixture& f) { f.Cursor(4, 2); },
         [](TxViewFunc& v) { v.SetMarkedWidthOrHeight(true, SIZE_DIRECT, 0, true, true); },
         [](const TxDocument& d) {
             EXPECT_NE(d.GetColFlags(4, 0) & CR_HIDDEN, 0);
             // The set-up dropped the mark, so a marked cell here shows that the call itself
             // marked the column of the cursor.
             EXPECT_TRUE(d.IsCellMarked(4, 2, 0));
         }},
        {"a manual column break", [](EditFixture& f) { f.Cursor(5, 0); },
         [](TxViewFunc& v) { v.InsertPageBreak(true, true); },
         [](const TxDocument& d) { EXPECT_NE(d.GetColFlags(5, 0) & CR_MANUALBREAK, 0); }},
        {"a manual row break", [](EditFixture& f) { f.Cursor(0, 7); },
         [](TxViewFunc& v) { v.InsertPageBreak(false, true); },
         [](const TxDocument& d) { EXPECT_NE(d.GetRowFlags(7, 0) & CR_MANUALBREAK, 0); }},
        {"bold over a marked area", [](EditFixture& f) { f.Mark(0, 0, 1, 1); },
         [](TxViewFunc& v) { v.ApplyAttr(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD)); },
         [](const TxDocument& d) {
             EXPECT_TRUE(static_cast<const WeightItem*>(d.GetAttr(1, 1, 0, ATTR_FONT_WEIGHT))->IsBold());
             // C2 is the neighbour right of the marked A1:B2 and must keep its weight.
             EXPECT_FALSE(static_cast<const WeightItem*>(d.GetAttr(2, 1, 0, ATTR_FONT_WEIGHT))->IsBold());
         }},
        {"bold on the cursor cell alone", [](EditFixture& f) { f.Cursor(3, 3); },
         [](TxViewFunc& v) { v.ApplyAttr(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD)); },
         [](const TxDocument& d) {
             EXPECT_TRUE(static_cast<const WeightItem*>(d.GetAttr(3, 3, 0, ATTR_FONT_WEIGHT))->IsBold());
         }},
        {"only the changed attributes of a dialog's sets", [](EditFixture& f) { f.Mark(0, 2, 2, 3); },
         [](TxViewFunc& v) {
             // Both sets start empty and the weight is put into aNew alone. It is thus the one
             // difference between them, and the attributes that neither set holds, such as the
             // border, must stay as they were.
             PlxItemPool& rPool = *v.GetDocument().GetPool();
             PlxItemSet aOld(rPool, ATTR_PATTERN_START, ATTR_PATTERN_END);
             PlxItemSet aNew(rPool, ATTR_PATTERN_START, ATTR_PATTERN_END);
             aNew.Put(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
             v.ApplyAttributes(aNew, aOld, true);
         },
         [](const TxDocument& d) {
             EXPECT_TRUE(static_cast<const WeightItem*>(d.GetAttr(2, 3, 0, ATTR_FONT_WEIGHT))->IsBold());
             EXPECT_FALSE(d.HasLines(0, 2, 0, 2, 3, 0));
         }},
        {"lines around a marked area", [](EditFixture& f) { f.Mark(1, 1, 2, 2); },
         [](TxViewFunc& v) {
             // The box gets a top and a bottom line and nothing at its sides; the snapshot needs
             // no more than that some line is there.
             BoxItem aBox(ATTR_BORDER);
             const BorderLine aLine(Color(0), 20);
             aBox.SetLine(&aLine, BOX_LINE_TOP);
             aBox.SetLine(&aLine, BOX_LINE_BOTTOM);
             BoxInfoItem aInner(ATTR_BORDER_INNER, BOXINFO_VALID_ALL);
             v.ApplyPatternLines(TxCellPattern(v.GetDocument().GetPool()), &aBox, &aInner, true);
         },
         [](const TxDocument& d) { EXPECT_TRUE(d.HasLines(1, 1, 0, 2, 2, 0)); }},
        {"a rich text over a number", [](EditFixture& f) { f.Cursor(0, 2); },
         [](TxViewFunc& v) { v.EnterEditCell(0, 2, 0, EditTextObject(String("reich"))); },
         [](const TxDocument& d) {
             EXPECT_EQ(d.GetCellType(0, 2, 0), CELLTYPE_EDIT);
             EXPECT_EQ(CellText(d, 0, 2), "reich");
         }},
        // Two lines make the row higher; undo gives it its height back.
        {"a rich text of two lines", [](EditFixture& f) { f.Cursor(4, 3); },
         [](TxViewFunc& v) { v.EnterEditCell(4, 3, 0, EditTextObject(String("oben\nunten"))); },
         [](const TxDocument& d) { EXPECT_GT(d.GetRowHeight(3, 0), d.GetRowHeight(2, 0)); }},
        {"an array formula over a mark", [](EditFixture& f) { f.Mark(5, 0, 5, 2); },
         [](TxViewFunc& v) { v.EnterMatrixFormula(String("=A1:A3*2")); },
         [](const TxDocument& d) {
             // The formula fills F1:F3 as one array. F2 is a formula cell as well as the first
             // one, and F3 takes the third value, 3 * 2 = 6.
             EXPECT_EQ(d.GetCellType(5, 1, 0), CELLTYPE_FORMULA);
             EXPECT_EQ(d.GetValue(5, 2, 0), 6.0);
         }},
        {"merging a block keeps the covered contents", [](EditFixture& f) { f.Mark(0, 0, 1, 1); },
         [](TxViewFunc& v) { v.MergeCells(true); },
         [](const TxDocument& d) {
             EXPECT_TRUE(static_cast<const TxMergeItem*>(d.GetAttr(0, 0, 0, ATTR_MERGE))->IsMerged());
             // B2 lies right of and below the origin A1, so it is covered in both directions, yet
             // its text stays in the document.
             EXPECT_TRUE(d.IsHorOverlapped(1, 1, 0) && d.IsVerOverlapped(1, 1, 0));
             EXPECT_EQ(CellText(d, 1, 1), "t2");
         }},
        {"filling down copies the first row", [](EditFixture& f) { f.Mark(0, 0, 1, 2); },
         [](TxViewFunc& v) { v.FillSimple(FILL_DOWN, true); },
         [](const TxDocument& d) {
             EXPECT_EQ(CellText(d, 0, 2), "1");
             EXPECT_EQ(CellText(d, 1, 2), "t1");
         }},
        {"filling left copies the last column", [](EditFixture& f) { f.Mark(0, 1, 1, 1); },
         [](TxViewFunc& v) { v.FillSimple(FILL_LEFT, true); },
         [](const TxDocument& d) { EXPECT_EQ(CellText(d, 0, 1), "t2"); }},
        {"dragging the fill handle continues the numbers", [](EditFixture& f) { f.Cursor(0, 0); },
         [](TxViewFunc& v) { v.FillAuto(FILL_DOWN, 0, 0, 0, 5, 3, true); },
         [](const TxDocument& d) {
             // The source is A1:A6, passed as coordinates and not as a mark, extended by three
             // rows: A7 = 7, A8 = 8, A9 = 9. The set-up had no mark, so the one found afterwards
             // was set by the call.
             EXPECT_EQ(d.GetValue(0, 6, 0), 7.0);
             EXPECT_EQ(d.GetValue(0, 8, 0), 9.0);
             EXPECT_TRUE(d.IsMarked());
         }},
        {"dragging the fill handle over filled cells", [](EditFixture& f) { f.Mark(0, 0, 1, 1); },
         [](TxViewFunc& v) { v.FillAuto(FILL_DOWN, 0, 0, 1, 1, 3, true); },
         [](const TxDocument& d) {
             // The source A1:B2 is extended to rows 3 to 5. Column A already held 3, 4, 5 there,
             // so the visible change is in column B, where t1, t2, t1 replace t3, t4, t5.
             EXPECT_EQ(d.GetValue(0, 4, 0), 5.0);
             EXPECT_EQ(CellText(d, 1, 4), "t1") << "the texts repeat";
             EXPECT_EQ(CellText(d, 1, 5), "t6") << "B6 keeps its own";
         }},
        // The merge A2:B4 loses its origin with rows 2 and 3; what it covered
        // of row 4 is an ordinary cell again, its value shown.
        {"deleting rows through the top of a merged area",
         [](EditFixture& f) {
             f.Mark(0, 1, 1, 3);
             // Passing false keeps this merge out of the undo list; with an action of its own the
             // count after the operation would be 2 and not 1.
             f.pView->MergeCells(false);
             // Columns 0 to 255 are the full width of the table, so rows 2 and 3 are marked whole.
             f.Mark(0, 1, 255, 2);
         },
         [](TxViewFunc& v) { v.DeleteCells(INSDEL_ROWS, true); },
         [](const TxDocument& d) {
             EXPECT_EQ(CellText(d, 0, 1), "4");
             EXPECT_FALSE(d.IsVerOverlapped(0, 1, 0));
             EXPECT_FALSE(d.IsHorOverlapped(1, 1, 0) || d.IsVerOverlapped(1, 1, 0));
         }},
        // The series steps on from the first cell over the whole mark: 1 + 2k.
        {"an arithmetic series over a mark", [](EditFixture& f) { f.Mark(0, 0, 0, 9); },
         [](TxViewFunc& v) { v.FillSeries(FILL_DOWN, 1, 0, 2.0, TX_FILL_NO_LIMIT, true); },
         [](const TxDocument& d) {
             // k counts the rows from A1: A2 is 1 + 2 * 1 = 3 and A10 is 1 + 2 * 9 = 19, over the
             // old numbers as well as the empty cells. A11 lies below the mark.
             EXPECT_EQ(d.GetValue(0, 1, 0), 3.0);
             EXPECT_EQ(d.GetValue(0, 9, 0), 19.0);
             EXPECT_EQ(d.GetCellType(0, 10, 0), CELLTYPE_NONE);
         }},
    };
    // Stands in for the user during all cases. No dialog is announced, so one that appears is
    // listed as unexpected and fails the check at the end.
    ScriptedDialogs aDialogs;
    for (const EditCase& rCase : aCases) {
        SCOPED_TRACE(rCase.pName);
        // A new fixture for each case, so no case depends on the cells or undo actions of another.
        EditFixture f;
        rCase.fnSetUp(f);
        const auto aBefore = Snapshot(f.Doc());
        rCase.fnRun(*f.pView);
        const auto aAfter = Snapshot(f.Doc());
        // An operation that changed nothing visible would make every later comparison with aBefore
        // pass without meaning, so the case stops here.
        ASSERT_NE(aAfter, aBefore);
        rCase.fnCheckAfter(f.Doc());
        EXPECT_TRUE(f.aShell.IsModified());
        // One step for the user must be one action, however many cells it touches; otherwise the
        // single Undo below could not restore everything.
        ASSERT_EQ(f.Undo().GetUndoActionCount(), 1u);
        ASSERT_TRUE(f.Undo().Undo());
        EXPECT_EQ(Snapshot(f.Doc()), aBefore);
        ASSERT_TRUE(f.Undo().Redo());
        EXPECT_EQ(Snapshot(f.Doc()), aAfter);
        // Undo and redo record nothing of their own.
        EXPECT_EQ(f.Undo().GetUndoActionCount(), 1u);
        EXPECT_EQ(f.Undo().GetRedoActionCount(), 0u);
        // The second undo shows that the action still holds its old cells after having been undone
        // and redone once.
        ASSERT_TRUE(f.Undo().Undo());
        EXPECT_EQ(Snapshot(f.Doc()), aBefore);
    }
    EXPECT_TRUE(aDialogs.GetUnexpected().empty());
}

TEST(TxEditUndoTest, RefusalsShowTheirMessageAndRecordNothing) {
    ScriptedDialogs aDialogs;
    EditFixture f;
    // The beep counter runs on for the whole program, so the checks use the difference from this
    // start value.
    const uint32_t nBeeps = Sound::GetBeepCount();
    f.Cursor(0, 0);
    f.pView->InsertPageBreak(true, true);  // column 0 has no break before it
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 1);
    f.pView->RemovePageBreak(false, true);  // row 0: none
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 2);
    f.Cursor(3, 3);
    f.pView->RemovePageBreak(true, true);  // no break there
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 3);
    // Rows pushed out of the table: the table is full at its end.
    f.Doc().SetString(0, 8191, 0, String("end"));
    // The count of 0 at the end thus belongs to the refused row insertion.
    f.Undo().Clear();
    f.Mark(0, 0, 0, 1);
    f.pView->InsertCells(INSDEL_ROWS, true);
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 4);
    EXPECT_EQ(CellText(f.Doc(), 0, 0), "1");
    EXPECT_EQ(f.Undo().GetUndoActionCount(), 0u);
    EXPECT_TRUE(aDialogs.GetUnexpected().empty());
}

TEST(TxEditUndoTest, ActionFindsItsOwnShellsDocument) {
    EditFixture a;
    // Each fixture activates its view when it is built, so b is the active one while the undo of a
    // runs. An action that went by the active view would write into b.
    EditFixture b;  // activated last: the "active" view
    a.Cursor(0, 0);
    a.pView->EnterDataAtCursor(String("42"));
    b.Cursor(0, 0);
    ASSERT_TRUE(a.Undo().Undo());
    EXPECT_EQ(CellText(a.Doc(), 0, 0), "1");
    EXPECT_EQ(CellText(b.Doc(), 0, 0), "1");
    // Without any view of its shell the action still restores its document.
    b.pView.reset();
    b.Cursor(1, 1);
    b.Doc().ResetMark();
    TxViewState aState(&b.Doc());
    {
        // The entry needs a view to be made. This one ends with the block, so the undo and redo
        // below run with no view on the shell.
        TxViewFunc aTemp(aState, b.aShell);
        aState.SetCurX(1);
        aState.SetCurY(1);
        aTemp.EnterDataAtCursor(String("x"));
    }
    ASSERT_TRUE(b.Undo().Undo());
    EXPECT_EQ(CellText(b.Doc(), 1, 1), "t2");
    ASSERT_TRUE(b.Undo().Redo());
    EXPECT_EQ(CellText(b.Doc(), 1, 1), "x");
}

TEST(TxEditUndoTest, UndoSwitchesToTheTableOfTheArea) {
    EditFixture f;
    f.Cursor(0, 0);
    f.pView->EnterDataAtCursor(String("8"));
    // The entry was made on the first table. With the second one shown, undo has to switch back,
    // so that the user sees what it changes.
    f.pState->SetTable(1);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(f.pState->GetTableNo(), 0);
    EXPECT_EQ(CellText(f.Doc(), 0, 0), "1");
}

TEST(TxEditUndoTest, KeepsTwentyActionsAndFreesTheOldest) {
    // Under the sanitizer a leak or a use after free of the dropped undo
    // documents shows here, and again when the shell closes with actions left.
    auto pFix = std::make_unique<EditFixture>();
    EditFixture& f = *pFix;
    // Two rows go in each round, so the six filled rows are used up after three. Deleting empty
    // rows must be recorded too, or the count would not reach the limit.
    for (uint16_t i = 0; i < 21; ++i) {
        f.Mark(0, 0, 1, 1);
        f.pView->DeleteCells(INSDEL_ROWS, true);
    }
    EXPECT_EQ(f.Undo().GetUndoActionCount(), 20u);
    // Undo() returns false once no action is left, which ends the loop after twenty steps.
    while (f.Undo().Undo()) {
    }
    // The first deletion is gone: its row stays deleted.
    EXPECT_EQ(CellText(f.Doc(), 0, 0), "3");
    // One redo leaves actions on both sides, undo and redo, when the shell is destroyed. The
    // reference f must not be used after the reset.
    ASSERT_TRUE(f.Undo().Redo());
    pFix.reset();
}

TEST(TxEditUndoTest, AStyleAppliedIsTakenBackBeforeTheEntryBeforeIt) {
    EditFixture f;
    f.Cursor(0, 0);
    f.pView->EnterDataAtCursor(String("8"));
    // The style must make an action of its own on top of the entry. If it recorded nothing, the
    // first undo would already take the 8 back.
    f.pView->ApplyStyle(f.Doc().GetStandardCellStyle());
    ASSERT_EQ(f.Undo().GetUndoActionCount(), 2u);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(CellText(f.Doc(), 0, 0), "8");
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(CellText(f.Doc(), 0, 0), "1");
}

TEST(TxEditUndoTest, NoteIsUndoneToTheFormerNote) {
    EditFixture f;
    f.pView->SetNote(0, 0, 0, TxNote(String("alt"), String("1.1.2026"), String("A")));
    f.pView->SetNote(0, 0, 0, TxNote(String("neu"), String("2.1.2026"), String("B")));
    ASSERT_EQ(f.Undo().GetUndoActionCount(), 2u);
    TxNote aNote;
    ASSERT_TRUE(f.Undo().Undo());
    ASSERT_TRUE(f.Doc().GetNote(0, 0, 0, aNote));
    // The first undo has to bring the older note back and not just remove the newer one. The
    // second leaves the cell without a note, and its value 1 is untouched throughout.
    EXPECT_EQ(std::string(aNote.GetText().GetStr()), "alt");
    EXPECT_EQ(CellText(f.Doc(), 0, 0), "1");
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_FALSE(f.Doc().GetNote(0, 0, 0, aNote));
    EXPECT_EQ(CellText(f.Doc(), 0, 0), "1");
    ASSERT_TRUE(f.Undo().Redo());
    ASSERT_TRUE(f.Undo().Redo());
    ASSERT_TRUE(f.Doc().GetNote(0, 0, 0, aNote));
    EXPECT_EQ(std::string(aNote.GetText().GetStr()), "neu");
}

TEST(TxEditUndoTest, RepeatRunsOnTheShellsViewOrBeeps) {
    EditFixture f;
    f.Cursor(6, 0);
    // The action is built by hand for column 5 and never given to the undo manager. Repeat() works
    // at the cursor, so the break appears at column 6, and the one action counted afterwards comes
    // from the repeated command.
    TxUndoPageBreak aBreak(&f.aShell, 5, 0, 0, true, true);
    aBreak.Repeat();
    EXPECT_NE(f.Doc().GetColFlags(6, 0) & CR_MANUALBREAK, 0);
    EXPECT_EQ(f.Undo().GetUndoActionCount(), 1u);
    // A shell without a view has nothing to repeat on.
    f.pView.reset();
    const uint32_t nBeeps = Sound::GetBeepCount();
    f.Cursor(7, 0);
    aBreak.Repeat();
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 1);
    // The cursor state was moved to column 7 without a view, so a beep and an unchanged column are
    // what is expected.
    EXPECT_EQ(f.Doc().GetColFlags(7, 0) & CR_MANUALBREAK, 0);
}

TEST(TxEditUndoTest, CellCommandsTestTheirArgumentsAndUndo) {
    PlxItemPool aPool(String("test"), 1, 1);
    // Two answers are kept apart: the command must be known to the function, which is expected
    // here, and it may or may not be done, which is returned. A cancelled dialog gives known but
    // not done.
    auto Send = [](TxViewFunc& v, uint16_t nSlot, const PlxItemSet* pArgs) {
        PlxRequest aReq(nSlot, PLX_CALL_SYNCHRON, pArgs);
        EXPECT_TRUE(TxExecuteCellCommand(aReq, v));
        return aReq.IsDone();
    };
    ScriptedDialogs aDialogs;
    // The two dialogs are announced in the order in which the rows below bring them up.
    aDialogs.ExpectDialog(25611, RET_CANCEL);  // the plain area's mode
    aDialogs.ExpectDialog(25613, RET_CANCEL);  // the contents to delete
    const struct {
        const char* pName;
        uint16_t nSlot;
        uint16_t c1, r1, c2, r2;  // the mark
        bool bDone;
        uint16_t nCheckCol, nCheckRow;
        const char* pExpected;  // the checked cell after the command, by hand
    } aRows[] = {
        {"whole rows marked delete rows", TX_SID_DELETECELL, 0, 1, 255, 1, true, 0, 1, "3"},
        {"whole columns marked delete columns", TX_SID_DELETECELL, 0, 0, 0, 8191, true, 0, 0, "t1"},
        {"the whole table deletes columns first", TX_SID_DELETECELL, 0, 0, 255, 8191, true, 0, 0, ""},
        {"a plain area asks for the mode; cancelled it stays", TX_SID_DELETECELL, 0, 0, 1, 1, false, 0, 0, "1"},
        {"insert row", TX_SID_INSERTROW, 0, 0, 0, 0, true, 0, 1, "1"},
        {"insert column", TX_SID_INSERTCOLUMN, 0, 0, 0, 0, true, 1, 0, "1"},
        {"enter string without its argument", TX_SID_ENTERSTRING, 0, 0, 0, 0, false, 0, 0, "1"},
        {"delete without its flags asks; cancelled it stays", TX_SID_DELETE, 0, 0, 0, 0, false, 0, 0, "1"},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        EditFixture f;
        // A single cell means cursor without mark, so those rows test the commands on the cursor
        // cell.
        if (r.c1 == r.c2 && r.r1 == r.r2)
            f.Cursor(r.c1, r.r1);
        else
            f.Mark(r.c1, r.r1, r.c2, r.r2);
        const auto aBefore = Snapshot(f.Doc());
        EXPECT_EQ(Send(*f.pView, r.nSlot, nullptr), r.bDone);
        EXPECT_EQ(CellText(f.Doc(), r.nCheckCol, r.nCheckRow), r.pExpected);
        // A command that was carried out must be taken back by one undo. One that was cancelled or
        // lacked its argument records nothing, and then the sheet must already equal its former
        // state.
        if (f.Undo().GetUndoActionCount() > 0) {
            ASSERT_TRUE(f.Undo().Undo());
            EXPECT_EQ(Snapshot(f.Doc()), aBefore);
        } else {
            EXPECT_EQ(Snapshot(f.Doc()), aBefore);
        }
    }
    {
        EditFixture f;
        f.Mark(0, 0, 1, 0);
        PlxItemSet aArgs(aPool, TX_SID_DELETE, TX_SID_DELETE);
        // With the flags given as an argument no dialog is asked for; neither of the two announced
        // above is left for this call.
        aArgs.Put(PlxUInt16Item(TX_SID_DELETE, IDF_ALL));
        // The request is made here and not through Send, because its done arguments are read
        // afterwards.
        PlxRequest aReq(TX_SID_DELETE, PLX_CALL_SYNCHRON, &aArgs);
        TxExecuteCellCommand(aReq, *f.pView);
        EXPECT_TRUE(aReq.IsDone());
        ASSERT_NE(aReq.GetDoneArgs(), nullptr);
        EXPECT_EQ(f.Doc().GetCellType(1, 0, 0), CELLTYPE_NONE);
        EXPECT_EQ(CellText(f.Doc(), 0, 1), "2");
    }
    {
        EditFixture f;
        f.Cursor(4, 4);
        PlxItemSet aArgs(aPool, TX_SID_ENTERSTRING, TX_SID_ENTERSTRING);
        aArgs.Put(PlxStringItem(TX_SID_ENTERSTRING, String("=A1*2")));
        Send(*f.pView, TX_SID_ENTERSTRING, &aArgs);
        // A1 holds 1, so the string was entered as a formula: 1 * 2 = 2.
        EXPECT_EQ(f.Doc().GetValue(4, 4, 0), 2.0);
        ASSERT_TRUE(f.Undo().Undo());
        EXPECT_EQ(f.Doc().GetCellType(4, 4, 0), CELLTYPE_NONE);
    }
    EXPECT_TRUE(aDialogs.GetUnexpected().empty());
}

TEST(TxEditUndoTest, EntryOverSelectedTablesIsOneAction) {
    EditFixture f;
    f.Doc().MakeTable(2);
    // B2 differs on the three tables: a text, nothing and a formula. Undo has to give back each
    // kind in its own place.
    f.Doc().SetString(1, 1, 2, String("=1+1"));
    for (uint16_t t = 0; t < 3; ++t) f.Doc().SetTableSelected(t, true);
    const auto aBefore = Snapshot(f.Doc());
    // Snapshot covers the first two tables, so the third is remembered and compared separately.
    const std::string aOldThird = CellText(f.Doc(), 1, 1, 2);
    f.Cursor(1, 1);
    f.pView->EnterDataAtCursor(String("neu"));
    for (uint16_t t = 0; t < 3; ++t) EXPECT_EQ(CellText(f.Doc(), 1, 1, t), "neu") << t;
    ASSERT_EQ(f.Undo().GetUndoActionCount(), 1u);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(Snapshot(f.Doc()), aBefore);
    EXPECT_EQ(CellText(f.Doc(), 1, 1, 2), aOldThird);
    EXPECT_EQ(f.Doc().GetCellType(1, 1, 2), CELLTYPE_FORMULA);
    EXPECT_EQ(f.Doc().GetCellType(1, 1, 1), CELLTYPE_NONE);
}

TEST(TxEditUndoTest, OptimalSizesClearTheManualHeight) {
    EditFixture f;
    f.Cursor(0, 2);
    f.pView->SetMarkedWidthOrHeight(false, SIZE_DIRECT, 900, true, true);
    ASSERT_NE(f.Doc().GetRowFlags(2, 0) & CR_MANUALSIZE, 0);
    // The cursor is set again because sizing may leave a mark, as hiding a column does.
    f.Cursor(0, 2);
    f.pView->SetMarkedWidthOrHeight(false, SIZE_OPTIMAL, 0, true, true);
    EXPECT_EQ(f.Doc().GetRowFlags(2, 0) & CR_MANUALSIZE, 0);
    EXPECT_LT(f.Doc().GetRowHeight(2, 0), 900);
    // One undo takes back the optimal height alone, so the row returns to 900 with its manual
    // flag, not to its first height.
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(f.Doc().GetRowHeight(2, 0), 900);
    EXPECT_NE(f.Doc().GetRowFlags(2, 0) & CR_MANUALSIZE, 0);
    // An optimal column width fits a long text wider than the default.
    f.Doc().SetString(5, 0, 0, String("ein recht langer Text in der Spalte F"));
    f.Cursor(5, 0);
    f.pView->SetMarkedWidthOrHeight(true, SIZE_OPTIMAL, 0, true, true);
    EXPECT_GT(f.Doc().GetColWidth(5, 0), 1138);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(f.Doc().GetColWidth(5, 0), 1138);
}

// A name follows its cells, and the formula over it sums the same cells
// before, after the deletion and after undo and redo. Deleting the name's
// whole column leaves it without cells; undo gives the name back before
// the formula that reads it, so that the formula sums again.
TEST(TxEditUndoTest, UndoOfDeletedRowsGivesNamesBack) {
    EditFixture f;
    TxDocument& rDoc = f.Doc();
    if (!rDoc.GetRangeName()) rDoc.SetRangeName(new TxNamedRangeList(4, 4, rDoc.GetFormulaContext()));
    // The name covers A5:A6 with absolute references, so the sum over it is 5 + 6 = 11.
    ASSERT_TRUE(rDoc.GetRangeName()->Insert(new TxNamedRange(rDoc.GetFormulaContext(), String("Ende"),
                                                             String("$Tabelle1.$A$5:$A$6"), 0, 0, 0, TXNAME_AREA)));
    // The list and the name are looked up anew at every call, so the result stays right even if
    // undo has put another list or entry in place.
    auto Symbol = [&rDoc] {
        uint16_t nPos = 0;
        if (!rDoc.GetRangeName()->SearchName(String("Ende"), nPos)) return std::string("(none)");
        String aText;
        rDoc.GetRangeName()->GetRange(nPos)->GetSymbol(aText);
        return std::string(aText.GetStr());
    };
    const std::string aBefore = Symbol();
    rDoc.SetString(4, 0, 0, String("=SUMME(Ende)"));
    EXPECT_EQ(rDoc.GetValue(4, 0, 0), 11.0);
    // Rows 2 and 3 lie above the named cells, and the formula in E1 lies above the deleted rows.
    // The name must move up by two while the formula keeps its place and its sum.
    f.Mark(0, 1, 255, 2);
    f.pView->DeleteCells(INSDEL_ROWS, true);
    const std::string aAfter = Symbol();
    EXPECT_NE(aAfter, aBefore) << "the name follows its cells up";
    EXPECT_EQ(rDoc.GetValue(4, 0, 0), 11.0);
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(Symbol(), aBefore);
    ASSERT_TRUE(f.Undo().Redo());
    EXPECT_EQ(Symbol(), aAfter);
    // This further undo also restores the starting state for the deletion of the column below.
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(Symbol(), aBefore);
    EXPECT_EQ(rDoc.GetValue(4, 0, 0), 11.0);

    f.Mark(0, 0, 0, 8191);
    f.pView->DeleteCells(INSDEL_COLS, true);
    // Column A is gone, so the formula has moved from E1 to D1 and is read at column 3. After undo
    // it is back at column 4.
    EXPECT_NE(rDoc.GetValue(3, 0, 0), 11.0) << "the name lost its cells";
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(Symbol(), aBefore);
    EXPECT_EQ(CellText(rDoc, 4, 0), "=SUMME(Ende)");
    EXPECT_EQ(rDoc.GetValue(4, 0, 0), 11.0);
}

// A formula on the second table reads cells of the first; deleting them
// makes it #BEZUG!, and undo of each kind of deletion brings its references
// back (values by hand: A3 = 3, A4 = 4).
TEST(TxEditUndoTest, UndoOfADeletionGivesBackReferencesFromOtherTables) {
    struct Row {
        const char* pName;
        uint16_t c1, r1, c2, r2;
        uint16_t nMode;
    };
    // All four areas contain A3:A4, the cells the formula reads, so every kind of deletion hits
    // the reference. The mode names are shared with inserting: DOWN closes the gap upwards, RIGHT
    // closes it to the left.
    const Row aRows[] = {
        {"rows", 0, 2, 255, 3, INSDEL_ROWS},
        {"columns", 0, 0, 0, 8191, INSDEL_COLS},
        {"cells moved up", 0, 2, 0, 3, INSDEL_CELLS_DOWN},
        {"cells moved left", 0, 2, 0, 3, INSDEL_CELLS_RIGHT},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pName);
        EditFixture f;
        TxDocument& rDoc = f.Doc();
        // The formula stands in C3 of the second table, where no cells are deleted, so its own
        // cell never moves and can be read at the same place throughout.
        rDoc.SetString(2, 2, 1, String("=SUMME($Tabelle1.A3:A4)"));
        const std::string aFormula = CellText(rDoc, 2, 2, 1);
        ASSERT_EQ(rDoc.GetValue(2, 2, 1), 7.0);
        f.Mark(r.c1, r.r1, r.c2, r.r2);
        f.pView->DeleteCells(r.nMode, true);
        // Makes sure the deletion really broke the reference; otherwise the undo would have
        // nothing to prove.
        ASSERT_NE(CellText(rDoc, 2, 2, 1), aFormula);
        ASSERT_TRUE(f.Undo().Undo());
        EXPECT_EQ(CellText(rDoc, 2, 2, 1), aFormula);
        EXPECT_EQ(rDoc.GetValue(2, 2, 1), 7.0);
        // The second round shows that redo breaks the reference again in a way that undo can still
        // mend.
        ASSERT_TRUE(f.Undo().Redo());
        ASSERT_TRUE(f.Undo().Undo());
        EXPECT_EQ(CellText(rDoc, 2, 2, 1), aFormula);
    }
}

TEST(TxEditUndoTest, ActionsWithPooledAttributesLeaveWithTheirShell) {
    // Under the sanitizer: the 21st action pushes out the oldest with its
    // pooled pattern, and the shell closes with twenty such actions left.
    auto pFix = std::make_unique<EditFixture>();
    EditFixture& f = *pFix;
    for (uint16_t i = 0; i < 21; ++i) {
        // Odd rounds change a marked block of two rows in A:B, even ones a single cell in column
        // C, so actions for a mark and for a cursor cell are mixed in the list. No cell is changed
        // twice.
        if (i % 2)
            f.Mark(0, i, 1, uint16_t(i + 1));
        else
            f.Cursor(2, i);
        f.pView->ApplyAttr(WeightItem(ATTR_FONT_WEIGHT, i % 3 ? WEIGHT_BOLD : WEIGHT_LIGHT));
    }
    EXPECT_EQ(f.Undo().GetUndoActionCount(), 20u);
    // Five undone actions leave fifteen to undo and five to redo; the next attribute must drop
    // those five along with their patterns.
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(f.Undo().Undo());
    // The undone ones go when a new action comes.
    f.Cursor(4, 4);
    f.pView->ApplyAttr(WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    EXPECT_EQ(f.Undo().GetRedoActionCount(), 0u);
    pFix.reset();
}

TEST(TxEditUndoTest, HidingAnOutlineGroupsRowsCollapsesItUntilUndo) {
    // Rows 3..5 grouped; hiding exactly those rows collapses the group, and
    // undo gives back the rows and the expanded group.
    EditFixture f;
    TxOutlineTable* pOutline = f.Doc().GetOutlineTable(0, true);
    ASSERT_TRUE(pOutline);
    bool bDepth = false;
    // Insert counts rows from 0, so 2 to 4 are rows 3 to 5.
    ASSERT_TRUE(pOutline->GetRowArray().Insert(2, 4, bDepth));
    // Fetches the entry again for each check, since undo may have replaced the outline; a missing
    // entry counts as not hidden.
    auto Hidden = [&f] {
        const TxOutlineEntry* p = f.Doc().GetOutlineTable(0)->GetRowArray().GetEntry(0, 0);
        return p && p->IsHidden();
    };
    ASSERT_FALSE(Hidden());
    // The mark matches the group exactly.
    f.Mark(0, 2, 0, 4);
    f.pView->SetMarkedWidthOrHeight(false, SIZE_DIRECT, 0, true, true);
    EXPECT_NE(f.Doc().GetRowFlags(3, 0) & CR_HIDDEN, 0);
    EXPECT_TRUE(Hidden());
    ASSERT_TRUE(f.Undo().Undo());
    EXPECT_EQ(f.Doc().GetRowFlags(3, 0) & CR_HIDDEN, 0);
    EXPECT_FALSE(Hidden());
    // Redo has to collapse the group as well as hide the rows, or the outline would no longer fit
    // the sheet.
    ASSERT_TRUE(f.Undo().Redo());
    EXPECT_TRUE(Hidden());
}
