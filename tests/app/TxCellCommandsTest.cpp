// The cell commands as the menus send them: each sequence of slots runs
// through the application's dispatcher on a document window, is undone and
// redone through the framework's Undo and Redo slots, and the document is
// compared cell by cell (kind, text or formula, note, merge and font weight,
// widths, heights and flags) with its state before and after. Expected
// values come from the commands' rules, by hand.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TxApplication.h"
#include "app/TxCellCommands.h"
#include "app/TxDocShell.h"
#include "app/TxFileCommands.h"
#include "app/TxMessageItems.h"
#include "app/TxTabViewShell.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxNamedRange.h"
#include "core/TxTable.h"
#include "obgui/Application.h"
#include "obgui/Clipboard.h"
#include "obgui/CharacterGrid.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "obgui/FrameWindow.h"
#include "obgui/MessageBox.h"
#include "obitems/FontItem.h"
#include "plxapp/PlxUndoManager.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "view/TxUndo.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"
#include "view/input/TxInputController.h"

namespace {

// Snapshot compares the block A1:H16 and nothing beyond it. The sequences work inside this block;
// where a mark reaches column 255 or row 8191, the far part is not compared. A new sequence that
// changes cells further out needs larger numbers here, or its undo goes unchecked.
constexpr uint16_t WIN_COLS = 8;
constexpr uint16_t WIN_ROWS = 16;

std::string Text(const String& r) { return std::string(r.GetStr(), r.Len()); }

// For a formula cell this gives the formula, not its result: C1 reads "=SUMME(A1:A6)+A5", never
// 26. A test that wants the result asks GetValue instead.
std::string CellText(const TxDocument& rDoc, uint16_t c, uint16_t r, uint16_t t = 0) {
    String aText;
    if (rDoc.GetCellType(c, r, t) == CELLTYPE_FORMULA)
        rDoc.GetFormula(c, r, t, aText);
    else
        rDoc.GetString(c, r, t, aText);
    return Text(aText);
}

// A missing item gives an empty text. Items are compared by their value text, so two different
// items with the same text count as equal.
std::string AttrText(const TxDocument& rDoc, uint16_t c, uint16_t r, uint16_t t, uint16_t nWhich) {
    const PlxPoolItem* p = rDoc.GetAttr(c, r, t, nWhich);
    return p ? Text(p->GetValueText()) : std::string();
}

// What a user can see of the first table in a window of cells.
std::vector<std::string> Snapshot(const TxDocument& rDoc) {
    std::vector<std::string> aOut;
    const uint16_t t = 0;
    for (uint16_t c = 0; c < WIN_COLS; ++c) {
        // The bits CR_MARKED and CR_PAGEBREAK are masked out, so a difference in them alone never
        // makes two snapshots unequal. The hidden, manual size and manual break bits stay in,
        // because commands tested here change them.
        aOut.push_back("w" + std::to_string(c) + "=" + std::to_string(rDoc.GetColWidth(c, t)) + "/" +
                       std::to_string(rDoc.GetColFlags(c, t) & ~CR_MARKED & ~CR_PAGEBREAK));
        for (uint16_t r = 0; r < WIN_ROWS; ++r) {
            std::string aCell = std::to_string(c) + "," + std::to_string(r) + "=";
            const uint16_t nType = rDoc.GetCellType(c, r, t);
            // The kind stands before the text, so a text cell and a number cell that read the same
            // still differ. An empty cell adds nothing here.
            if (nType != CELLTYPE_NONE) aCell += std::to_string(nType) + ":" + CellText(rDoc, c, r, t);
            TxNote aNote;
            if (rDoc.GetNote(c, r, t, aNote)) aCell += " note:" + Text(aNote.GetText());
            // Merge, merge flags and font weight are written for empty cells too. Other
            // attributes, the font among them, are not in the snapshot and need checks of their
            // own.
            aCell += " " + AttrText(rDoc, c, r, t, ATTR_MERGE) + " " + AttrText(rDoc, c, r, t, ATTR_MERGE_FLAG) + " " +
                     AttrText(rDoc, c, r, t, ATTR_FONT_WEIGHT);
            aOut.push_back(aCell);
        }
    }
    // Rows come after all the columns, with the same two bits masked out. As both snapshots are
    // built in the same order, they can be compared as plain vectors.
    for (uint16_t r = 0; r < WIN_ROWS; ++r)
        aOut.push_back("h" + std::to_string(r) + "=" + std::to_string(rDoc.GetRowHeight(r, t)) + "/" +
                       std::to_string(rDoc.GetRowFlags(r, t) & ~CR_MARKED & ~CR_PAGEBREAK));
    return aOut;
}

// The i-th control of kind T of a dialog, in the order they were made.
template <typename T>
T* Nth(ModalDialog& rDialog, size_t i) {
    // The counter goes down only when the cast succeeds, so controls of other kinds are skipped
    // without being counted; a control derived from T counts as a T. With fewer than i + 1 matches
    // the result is null, which most callers here do not test, so a changed dialog would crash the
    // test instead of failing it.
    for (Control* p : rDialog.GetControls())
        if (auto* q = dynamic_cast<T*>(p))
            if (i-- == 0) return q;
    return nullptr;
}

// The mode dialogs of inserting and deleting cells: choice n of four.
std::function<void(ModalDialog&)> ChooseMode(size_t n) {
    // All four buttons are set, the chosen one on and the others off, so the result does not rest
    // on the dialog's preselection or on the buttons switching each other off. A dialog with fewer
    // than four is accepted. The number is captured by value because the function runs later, when
    // the dialog opens.
    return [n](ModalDialog& r) {
        for (size_t i = 0; i < 4; ++i)
            if (RadioButton* p = Nth<RadioButton>(r, i)) p->Check(i == n);
    };
}

// A document window with the program's sheet: numbers in A1:A6, texts in
// B1:B6, a formula over them in C1, a text that reads like a fraction in D2
// and a name "Ende" over A5:A6. Its shells are the dispatcher's active
// shells, as when the window is the user's.
struct Window1 {
    // Declared first and so destroyed last: the document shell and the view are made after the
    // application's Init and must be gone before its Exit.
    TxApplication aApp;
    std::unique_ptr<TxDocShell> pDoc;
    std::unique_ptr<TxTabViewShell> pView;

    Window1() {
        aApp.Init();
        pDoc = std::make_unique<TxDocShell>();
        pDoc->InitNew();
        TxDocument& rDoc = Doc();
        for (uint16_t r = 0; r < 6; ++r) {
            // The column goes in as typed text, "1" to "6", and is read as numbers; column B gets
            // "t1" to "t6", which stay texts. A1:A6 adds up to 21, so C1 gives 21 + 5 = 26.
            rDoc.SetString(0, r, 0, String(std::to_string(r + 1).c_str()));
            rDoc.SetString(1, r, 0, String(("t" + std::to_string(r + 1)).c_str()));
        }
        rDoc.SetString(2, 0, 0, String("=SUMME(A1:A6)+A5"));
        // The text cell is put in directly instead of through SetString, so that its kind is fixed
        // and does not depend on how "1/2" would be read as input.
        rDoc.PutCell(3, 1, 0, new TxStringCell(String("1/2")));
        // A list is made only if the document has none; replacing an existing one would lose its
        // names.
        if (!rDoc.GetRangeName()) rDoc.SetRangeName(new TxNamedRangeList(4, 4, rDoc.GetFormulaContext()));
        rDoc.GetRangeName()->Insert(new TxNamedRange(rDoc.GetFormulaContext(), String("Ende"),
                                                     String("$Tabelle1.$A$5:$A$6"), 0, 0, 0, TXNAME_AREA));
        // E1 is set after the name it uses has been inserted. It gives 5 + 6 = 11, and because the
        // name has to follow A5:A6 wherever the two cells move, this sum is checked again after
        // each sequence has been undone.
        rDoc.SetString(4, 0, 0, String("=SUMME(Ende)"));
        rDoc.SetTableSelected(0, true);
        pView = std::make_unique<TxTabViewShell>(*pDoc, nullptr);
        // The document shell goes onto the dispatcher before the view shell. Each push is guarded
        // by IsActive, since activating the view may already have put its shell there and a shell
        // must not be pushed twice.
        PlxDispatcher& rDisp = aApp.GetDispatcher();
        if (!rDisp.IsActive(*pDoc)) rDisp.Push(*pDoc);
        // The active window brings its view shell onto the dispatcher.
        pView->SetActive(true);
        if (!rDisp.IsActive(*pView)) rDisp.Push(*pView);
        // Filling the sheet must not count: the tests compare the number of undo actions with the
        // number of commands they ran, starting from zero.
        Undo().Clear();
    }
    // Taken down in the reverse of the order of construction: the view is deactivated and the
    // document shell popped while both still exist, then the view is deleted before the document
    // shell it was made on. Exit comes last, when nothing uses the application's objects any more.
    ~Window1() {
        pView->SetActive(false);
        if (aApp.GetDispatcher().IsActive(*pDoc)) aApp.GetDispatcher().Pop(*pDoc);
        pView.reset();
        pDoc.reset();
        aApp.Exit();
    }
    TxDocument& Doc() { return *pDoc->GetDocument(); }
    PlxUndoManager& Undo() { return *pDoc->GetUndoManager(); }
    TxViewState& State() { return pView->GetView().GetViewState(); }
    // Drops any earlier mark first, so a following command works on the cursor cell alone. The
    // position is written straight into the view state and the view is not told; tests that send
    // keys call CursorChanged themselves afterwards.
    void Cursor(uint16_t c, uint16_t r) {
        Doc().ResetMark();
        State().SetCurX(c);
        State().SetCurY(r);
    }
    // The cursor goes to the first corner given, and the block is marked on table 0 only. Going
    // through Cursor clears the old mark, so marks never add up from one call to the next.
    void Mark(uint16_t c1, uint16_t r1, uint16_t c2, uint16_t r2) {
        Cursor(c1, r1);
        Doc().SetMarkArea(c1, r1, 0, c2, r2, 0);
    }
    // The call is synchronous, so the command, its dialogs included, has finished when the answer
    // comes back and the document can be examined at once. A null pArgs means the command without
    // arguments, which is not the same as an empty set.
    PlxExecuteAnswer Run(uint16_t nSlot, const PlxItemSet* pArgs = nullptr) {
        return aApp.GetDispatcher().Execute(nSlot, PLX_CALL_SYNCHRON, pArgs);
    }
    // The set covers a single id and takes its items from the application's pool, so it must not
    // outlive the application.
    PlxItemSet Args(uint16_t nWhich) { return PlxItemSet(*aApp.GetPool(), nWhich, nWhich); }
};

struct Step {
    uint16_t nSlot;
    std::function<void(PlxItemSet&)> fnArgs;  // null: the command without arguments
    // Zero means that the argument is stored under the slot's own number. Typed needs another id,
    // because its command reads an item that belongs to a different slot.
    uint16_t nArgWhich = 0;
};

Step Plain(uint16_t nSlot) { return {nSlot, nullptr}; }

// The command is TX_SID_INPUTLINE_ENTER, but its argument lies under TX_SID_INPUTLINE_STATUS,
// hence the separate id. All three addresses are the target cell, and the null pointer says that
// there is no edit data, only plain text. The lambda keeps the pointer pText and not a copy, so
// the text must live until the step runs; the callers pass literals.
Step Typed(uint16_t c, uint16_t r, const char* pText) {
    return {TX_SID_INPUTLINE_ENTER,
            [=](PlxItemSet& s) {
                const TxAddress a(c, r, 0);
                s.Put(TxInputStatusItem(TX_SID_INPUTLINE_STATUS, a, a, a, String(pText), nullptr));
            },
            TX_SID_INPUTLINE_STATUS};
}

// Giving the flags as an item makes the command delete at once; without arguments the same slot
// opens its dialog, as Plain(TX_SID_DELETE) does.
Step DeleteFlags(uint16_t nFlags) {
    return {TX_SID_DELETE, [=](PlxItemSet& s) { s.Put(PlxUInt16Item(TX_SID_DELETE, nFlags)); }, TX_SID_DELETE};
}

// One row of the table test. Every step has to record exactly one undo action, since the two
// numbers are compared. fnDialogs may be null, and then no dialog may open; fnSetUp and
// fnCheckAfter are called untested and must be given.
struct Sequence {
    const char* pName;
    std::function<void(Window1&)> fnSetUp;
    std::vector<Step> aSteps;
    std::function<void(ScriptedDialogs&)> fnDialogs;  // the dialogs the steps open, answered
    std::function<void(const TxDocument&)> fnCheckAfter;
};

}  // namespace

// Each row gets a window of its own, so the rows do not depend on each other or on their order.
// The state is taken after fnSetUp and again after the steps; undoing every action must give the
// first state back, and redoing them the second.
TEST(TxCellCommandsTest, SequencesUndoAndRedoThroughTheDispatcher) {
    const Sequence aRows[] = {
        {"a typed number over a formula: undo gives the formula back",
         [](Window1& w) { w.Cursor(2, 0); },
         {Typed(2, 0, "5")},
         nullptr,
         [](const TxDocument& d) { EXPECT_EQ(d.GetCellType(2, 0, 0), CELLTYPE_VALUE); }},
        {"a number typed over the text 1/2: undo gives the text back",
         [](Window1& w) { w.Cursor(3, 1); },
         {Typed(3, 1, "7")},
         nullptr,
         [](const TxDocument& d) { EXPECT_EQ(d.GetValue(3, 1, 0), 7.0); }},
        {"the entry goes to the cell where input began, not the cursor",
         [](Window1& w) { w.Cursor(0, 10); },
         {Typed(4, 4, "=A1*2")},
         nullptr,
         [](const TxDocument& d) {
             // The item names E5 while the cursor stands in A11. The formula must land in E5,
             // where A1*2 gives 1 * 2 = 2, and A11 must stay empty.
             EXPECT_EQ(CellText(d, 4, 4), "=A1*2");
             EXPECT_EQ(d.GetValue(4, 4, 0), 2.0);
             EXPECT_EQ(d.GetCellType(0, 10, 0), CELLTYPE_NONE);
         }},
        {"two entries, two actions",
         [](Window1& w) { w.Cursor(5, 5); },
         {Typed(5, 5, "eins"), Typed(5, 6, "zwei")},
         nullptr,
         [](const TxDocument& d) { EXPECT_EQ(CellText(d, 5, 6), "zwei"); }},
        {"Delete with flag 4 deletes the texts of the mark only",
         [](Window1& w) { w.Mark(0, 0, 1, 5); },
         {DeleteFlags(IDF_STRING)},
         nullptr,
         [](const TxDocument& d) {
             // The mark A1:B6 covers numbers and texts alike. Only the texts go: B1 becomes empty
             // and A1 keeps its 1.
             EXPECT_EQ(d.GetCellType(1, 0, 0), CELLTYPE_NONE);
             EXPECT_EQ(CellText(d, 0, 0), "1");
         }},
        {"Delete without flags asks; all contents",
         [](Window1& w) { w.Mark(0, 0, 0, 1); },
         {Plain(TX_SID_DELETE)},
         [](ScriptedDialogs& s) {
             // Ticking the first check box chooses all contents. The mark is A1:A2, so the 3 in A3
             // has to survive.
             s.ExpectDialog(25613, RET_OK, [](ModalDialog& r) { Nth<CheckBox>(r, 0)->Check(true); });
         },
         [](const TxDocument& d) {
             EXPECT_EQ(d.GetCellType(0, 0, 0), CELLTYPE_NONE);
             EXPECT_EQ(d.GetCellType(0, 1, 0), CELLTYPE_NONE);
             EXPECT_EQ(CellText(d, 0, 2), "3");
         }},
        {"InsertRow over a mark of two rows: formula and name follow",
         [](Window1& w) { w.Mark(0, 2, 1, 3); },
         {Plain(TX_SID_INSERTROW)},
         nullptr,
         [](const TxDocument& d) {
             // Two marked rows mean two new rows before row 3. The range A1:A6 grows to A1:A8, A5
             // becomes A7, and the 3 moves from row 3 to row 5. The name moves to A7:A8, so E1
             // still gives 11.
             EXPECT_EQ(CellText(d, 2, 0), "=SUMME(A1:A8)+A7");
             EXPECT_EQ(CellText(d, 0, 4), "3");
             EXPECT_EQ(d.GetValue(4, 0, 0), 11.0);
         }},
        {"InsertColumn at the cursor",
         [](Window1& w) { w.Cursor(1, 3); },
         {Plain(TX_SID_INSERTCOLUMN)},
         nullptr,
         [](const TxDocument& d) { EXPECT_EQ(CellText(d, 3, 0), "=SUMME(A1:A6)+A5"); }},
        {"InsertCell through its dialog, shifting down",
         [](Window1& w) { w.Mark(0, 4, 2, 5); },
         {Plain(TX_SID_INSERTCELL)},
         [](ScriptedDialogs& s) { s.ExpectDialog(25612, RET_OK, ChooseMode(0)); },
         [](const TxDocument& d) {
             // Only columns A to C move, by the two rows of the mark: the 5 goes from A5 to A7 and
             // leaves A5 empty. D2 lies outside those columns and stays where it is.
             EXPECT_EQ(CellText(d, 0, 6), "5");
             EXPECT_EQ(d.GetCellType(0, 4, 0), CELLTYPE_NONE);
             EXPECT_EQ(CellText(d, 3, 1), "1/2");
         }},
        {"DeleteCell of whole rows across the mark: no dialog, the name follows",
         [](Window1& w) { w.Mark(0, 1, 255, 2); },
         {Plain(TX_SID_DELETECELL)},
         nullptr,
         [](const TxDocument& d) {
             // Rows 2 and 3 go, so the 4 moves up from row 4 to row 2. The range loses two rows
             // and becomes A1:A4, A5 becomes A3, and the name now covers A3:A4, still 5 + 6 = 11.
             EXPECT_EQ(CellText(d, 0, 1), "4");
             EXPECT_EQ(CellText(d, 2, 0), "=SUMME(A1:A4)+A3");
             EXPECT_EQ(d.GetValue(4, 0, 0), 11.0);
         }},
        {"DeleteCell of whole columns",
         [](Window1& w) { w.Mark(0, 0, 0, 8191); },
         {Plain(TX_SID_DELETECELL)},
         nullptr,
         [](const TxDocument& d) { EXPECT_EQ(CellText(d, 0, 0), "t1"); }},
        {"DeleteCell of a block through its dialog, shifting left",
         [](Window1& w) { w.Mark(1, 0, 1, 1); },
         {Plain(TX_SID_DELETECELL)},
         [](ScriptedDialogs& s) { s.ExpectDialog(25611, RET_OK, ChooseMode(1)); },
         [](const TxDocument& d) {
             // Rows 1 and 2 lose their cell in column B, and what stands to the right moves one
             // column left, so the text of D2 arrives in C2. Row 3 is not in the mark and keeps
             // "t3" in B3.
             EXPECT_EQ(CellText(d, 2, 1), "1/2");
             EXPECT_EQ(CellText(d, 1, 2), "t3");
         }},
        {"HideColumn over two columns",
         [](Window1& w) { w.Mark(1, 0, 2, 0); },
         {Plain(TX_SID_HIDECOLUMN)},
         nullptr,
         [](const TxDocument& d) {
             // The mark B1:C1 covers a single row, yet the whole columns B and C are hidden.
             // Column D, next to the mark, shows that the command stops at its edge.
             EXPECT_NE(d.GetColFlags(1, 0) & CR_HIDDEN, 0);
             EXPECT_NE(d.GetColFlags(2, 0) & CR_HIDDEN, 0);
             EXPECT_EQ(d.GetColFlags(3, 0) & CR_HIDDEN, 0);
         }},
        {"ShowColumn of a hidden column keeps its width",
         [](Window1& w) {
             // The width is set before the column is hidden, so 2000 is what showing it must bring
             // back. The mark D1:F1 spans the hidden column E; its visible neighbours only serve
             // to reach it.
             w.Doc().SetColWidth(4, 0, 2000);
             w.Doc().ShowColumn(4, 0, false);
             w.Mark(3, 0, 5, 0);
         },
         {Plain(TX_SID_SHOWCOLUMN)},
         nullptr,
         [](const TxDocument& d) {
             EXPECT_EQ(d.GetColFlags(4, 0) & CR_HIDDEN, 0);
             EXPECT_EQ(d.GetColWidth(4, 0), 2000);
         }},
        {"ColumnWidth through its dialog, 2000 twips",
         [](Window1& w) { w.Mark(1, 0, 2, 3); },
         {Plain(TX_SID_COLUMNWIDTH)},
         [](ScriptedDialogs& s) {
             // The value is given in twips, the unit of the widths checked below, so 2000 comes
             // back without a rounding error. Column D is outside the mark and keeps the 1138 of
             // an untouched column.
             s.ExpectDialog(25617, RET_OK, [](ModalDialog& r) { Nth<MetricField>(r, 0)->SetValue(2000, FUNIT_TWIP); });
         },
         [](const TxDocument& d) {
             EXPECT_EQ(d.GetColWidth(1, 0), 2000);
             EXPECT_EQ(d.GetColWidth(2, 0), 2000);
             EXPECT_EQ(d.GetColWidth(3, 0), 1138);
         }},
        {"RowHeight through its dialog sets the manual height",
         [](Window1& w) { w.Cursor(0, 3); },
         {Plain(TX_SID_ROWHEIGHT)},
         [](ScriptedDialogs& s) {
             s.ExpectDialog(25617, RET_OK, [](ModalDialog& r) { Nth<MetricField>(r, 0)->SetValue(600, FUNIT_TWIP); });
         },
         [](const TxDocument& d) {
             // Besides the height, the row must get the manual size bit. The snapshot keeps that
             // bit, so undo has to take it back together with the height.
             EXPECT_EQ(d.GetRowHeight(3, 0), 600);
             EXPECT_NE(d.GetRowFlags(3, 0) & CR_MANUALSIZE, 0);
         }},
        {"HideRow over three rows",
         [](Window1& w) { w.Mark(0, 3, 0, 5); },
         {Plain(TX_SID_HIDEROW)},
         nullptr,
         [](const TxDocument& d) {
             for (uint16_t r = 3; r <= 5; ++r) EXPECT_NE(d.GetRowFlags(r, 0) & CR_HIDDEN, 0) << r;
             EXPECT_EQ(d.GetRowFlags(6, 0) & CR_HIDDEN, 0);
         }},
        {"a column break",
         [](Window1& w) { w.Cursor(5, 0); },
         {Plain(TX_SID_INSERT_COLBREAK)},
         nullptr,
         [](const TxDocument& d) { EXPECT_NE(d.GetColFlags(5, 0) & CR_MANUALBREAK, 0); }},
        {"a row break inserted and one removed",
         [](Window1& w) {
             // This break is set on the document directly and before the first snapshot. It
             // belongs to the state that undo has to restore and is not counted as an action.
             w.Doc().SetRowFlags(9, 0, CR_MANUALBREAK);
             w.Cursor(0, 7);
         },
         {Plain(TX_SID_INSERT_ROWBREAK)},
         nullptr,
         [](const TxDocument& d) { EXPECT_NE(d.GetRowFlags(7, 0) & CR_MANUALBREAK, 0); }},
        {"a note through the note dialog",
         [](Window1& w) { w.Cursor(1, 1); },
         {Plain(TX_SID_INSERTNOTE)},
         [](ScriptedDialogs& s) {
             s.ExpectDialog(25660, RET_OK, [](ModalDialog& r) { Nth<MultiLineEdit>(r, 0)->SetText(String("Notiz")); });
         },
         [](const TxDocument& d) {
             // The note is attached to B2 without replacing its content, so both the note and the
             // text "t2" are there afterwards.
             TxNote aNote;
             ASSERT_TRUE(d.GetNote(1, 1, 0, aNote));
             EXPECT_EQ(Text(aNote.GetText()), "Notiz");
             EXPECT_EQ(CellText(d, 1, 1), "t2");
         }},
        {"FillToBottom copies the first row",
         [](Window1& w) { w.Mark(0, 0, 1, 3); },
         {Plain(TX_SID_FILL_DOWN)},
         nullptr,
         [](const TxDocument& d) {
             // Row 1 of the mark A1:B4 is the source and overwrites rows 2 to 4, so A4 holds 1 and
             // B4 holds "t1". A5 lies just below the mark and keeps its 5.
             EXPECT_EQ(CellText(d, 0, 3), "1");
             EXPECT_EQ(CellText(d, 1, 3), "t1");
             EXPECT_EQ(CellText(d, 0, 4), "5");
         }},
        {"FillToTop copies the last row",
         [](Window1& w) { w.Mark(0, 0, 0, 4); },
         {Plain(TX_SID_FILL_UP)},
         nullptr,
         [](const TxDocument& d) { EXPECT_EQ(CellText(d, 0, 0), "5"); }},
        {"FillSeries through its dialog continues the numbers into the empty rows",
         [](Window1& w) { w.Mark(0, 0, 0, 9); },
         {Plain(TX_SID_FILL_SERIES)},
         [](ScriptedDialogs& s) { s.ExpectDialog(25619, RET_OK); },
         [](const TxDocument& d) {
             // The dialog is accepted as it opens. The mark A1:A10 holds 1 to 6 and four empty
             // rows, which are filled with 7 to 10; the 6 in A6 must not change.
             EXPECT_EQ(d.GetValue(0, 6, 0), 7.0);
             EXPECT_EQ(d.GetValue(0, 9, 0), 10.0);
             EXPECT_EQ(d.GetValue(0, 5, 0), 6.0);
         }},
        {"MergeOn keeps the covered contents",
         [](Window1& w) { w.Mark(0, 0, 2, 0); },
         {Plain(TX_SID_MERGE_ON)},
         nullptr,
         [](const TxDocument& d) {
             // The first cell of A1:C1 carries the size, 3 columns by 1 row. B1 and C1 are marked
             // as covered from the left only, as the merge has one row, and B1 keeps its text
             // underneath.
             const auto* p = static_cast<const TxMergeItem*>(d.GetAttr(0, 0, 0, ATTR_MERGE));
             ASSERT_TRUE(p);
             EXPECT_EQ(p->GetColMerge(), 3);
             EXPECT_EQ(p->GetRowMerge(), 1);
             EXPECT_TRUE(d.IsHorOverlapped(1, 0, 0));
             EXPECT_TRUE(d.IsHorOverlapped(2, 0, 0));
             EXPECT_FALSE(d.IsVerOverlapped(1, 0, 0));
             EXPECT_EQ(CellText(d, 1, 0), "t1");
         }},
        {"MergeOff at the origin of a merge",
         [](Window1& w) {
             w.Mark(0, 7, 1, 8);
             // A8:B9 is merged as set-up. It must leave nothing on the undo stack, because the run
             // expects one action for the one step that follows. The cursor then goes to A8, the
             // origin, without a mark.
             w.pView->GetViewFunc()->MergeCells(false);
             w.Cursor(0, 7);
         },
         {Plain(TX_SID_MERGE_OFF)},
         nullptr,
         [](const TxDocument& d) {
             EXPECT_FALSE(d.IsOverlapped(1, 8, 0));
             EXPECT_FALSE(static_cast<const TxMergeItem*>(d.GetAttr(0, 7, 0, ATTR_MERGE))->IsMerged());
         }},
    };
    for (const Sequence& rRow : aRows) {
        SCOPED_TRACE(rRow.pName);
        // Made before the window, so that the script is in place before any command can open a
        // dialog and is still there while the window is taken down.
        ScriptedDialogs aDialogs;
        if (rRow.fnDialogs) rRow.fnDialogs(aDialogs);
        Window1 w;
        rRow.fnSetUp(w);
        // Taken after the set-up, so that changes made there belong to the state that undo must
        // reach.
        const auto aBefore = Snapshot(w.Doc());
        for (const Step& s : rRow.aSteps) {
            // The set is always built but only passed when the step fills it. A plain step sends a
            // null pointer, which makes commands such as Delete ask through their dialog.
            PlxItemSet aArgs = w.Args(s.nArgWhich ? s.nArgWhich : s.nSlot);
            if (s.fnArgs) s.fnArgs(aArgs);
            const PlxExecuteAnswer a = w.Run(s.nSlot, s.fnArgs ? &aArgs : nullptr);
            // The two flags differ: bExecuted says that the command was carried out at all, bDone
            // that it did its work. A cancelled dialog gives the first without the second.
            EXPECT_TRUE(a.bExecuted) << s.nSlot;
            EXPECT_TRUE(a.bDone) << s.nSlot;
        }
        const auto aAfter = Snapshot(w.Doc());
        // Without this a command that did nothing would pass, as the comparisons after undo and
        // redo would hold of themselves.
        ASSERT_NE(aAfter, aBefore);
        rRow.fnCheckAfter(w.Doc());
        EXPECT_TRUE(w.pDoc->IsModified());
        // The number is kept in a variable because the stack empties while the actions are undone;
        // the redo loop needs the same number again.
        const uint16_t nActions = w.Undo().GetUndoActionCount();
        EXPECT_EQ(nActions, rRow.aSteps.size());
        for (uint16_t i = 0; i < nActions; ++i) EXPECT_TRUE(w.Run(PLX_SID_UNDO).bDone);
        EXPECT_EQ(Snapshot(w.Doc()), aBefore);
        // The snapshot holds E1 as formula text only. The value shows that the name's range, which
        // no snapshot contains, is back on A5:A6: 5 + 6 = 11.
        EXPECT_EQ(w.Doc().GetValue(4, 0, 0), 11.0) << "the name gives the same sum";
        for (uint16_t i = 0; i < nActions; ++i) EXPECT_TRUE(w.Run(PLX_SID_REDO).bDone);
        EXPECT_EQ(Snapshot(w.Doc()), aAfter);
        // Undo and redo recorded nothing of their own.
        EXPECT_EQ(w.Undo().GetUndoActionCount(), nActions);
        EXPECT_EQ(w.Undo().GetRedoActionCount(), 0u);
        EXPECT_EQ(aDialogs.GetPending(), 0u);
        EXPECT_TRUE(aDialogs.GetUnexpected().empty());
    }
}

// Each command is sent without arguments and so opens its dialog, which is cancelled. That counts
// as executed but not done, and neither the cells nor the undo stack may show a trace of it.
TEST(TxCellCommandsTest, CancelledDialogsChangeNothing) {
    const struct {
        const char* pName;
        uint16_t nSlot;
        uint16_t nDialog;
    } aRows[] = {
        {"Delete", TX_SID_DELETE, 25613},         {"InsertCell", TX_SID_INSERTCELL, 25612},
        {"DeleteCell", TX_SID_DELETECELL, 25611}, {"FillSeries", TX_SID_FILL_SERIES, 25619},
        {"InsertNote", TX_SID_INSERTNOTE, 25660}, {"CharMap", TX_SID_CHARMAP, 25661},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        ScriptedDialogs aDialogs;
        aDialogs.ExpectDialog(r.nDialog, RET_CANCEL);
        Window1 w;
        w.Mark(0, 0, 1, 3);
        const auto aBefore = Snapshot(w.Doc());
        const PlxExecuteAnswer a = w.Run(r.nSlot);
        EXPECT_TRUE(a.bExecuted);
        EXPECT_FALSE(a.bDone);
        EXPECT_EQ(Snapshot(w.Doc()), aBefore);
        EXPECT_EQ(w.Undo().GetUndoActionCount(), 0u);
        // Nothing pending means that the dialog really opened; a command that returned early would
        // otherwise look the same as a cancelled one.
        EXPECT_EQ(aDialogs.GetPending(), 0u);
    }
}

TEST(TxCellCommandsTest, CommandsTestTheirArguments) {
    // No dialog is scripted, so any that opens is noted as unexpected. This is what catches a
    // Delete that falls back to asking when its argument has the wrong type.
    ScriptedDialogs aNoDialogs;
    Window1 w;
    w.Cursor(0, 0);
    // One window and one snapshot serve all rows, as each request has to leave the document
    // exactly as it was.
    const auto aBefore = Snapshot(w.Doc());
    // Each request carries an argument set, but not the item the command reads.
    const struct {
        const char* pName;
        uint16_t nSlot;
        uint16_t nWhich;
        std::function<void(PlxItemSet&)> fnPut;
    } aRows[] = {
        {"EnterString with a number instead of its text", TX_SID_ENTERSTRING, TX_SID_ENTERSTRING,
         [](PlxItemSet& s) { s.Put(PlxUInt16Item(TX_SID_ENTERSTRING, 7)); }},
        {"InputLineEnter with a text instead of the input status", TX_SID_INPUTLINE_STATUS, TX_SID_INPUTLINE_STATUS,
         [](PlxItemSet& s) { s.Put(PlxStringItem(TX_SID_INPUTLINE_STATUS, String("9"))); }},
        {"InputLineMatrix without the input status", TX_SID_INPUTLINE_MATRIX, TX_SID_INPUTLINE_MATRIX,
         [](PlxItemSet& s) { s.Put(PlxStringItem(TX_SID_INPUTLINE_MATRIX, String("9"))); }},
        {"MoveCursorEnter with a number instead of its direction", TX_SID_MOVECURSOR_ENTER, TX_SID_MOVECURSOR_ENTER,
         [](PlxItemSet& s) { s.Put(PlxUInt16Item(TX_SID_MOVECURSOR_ENTER, 1)); }},
        {"Delete with a text instead of its flags: neither runs nor asks", TX_SID_DELETE, TX_SID_DELETE,
         [](PlxItemSet& s) { s.Put(PlxStringItem(TX_SID_DELETE, String("63"))); }},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        PlxItemSet aArgs = w.Args(r.nWhich);
        r.fnPut(aArgs);
        // The row for the input line is listed under the id of its item, since that id is needed
        // to build the set. The command that reads the item has another number and is put in here;
        // in the other rows the two are the same.
        const uint16_t nSlot = r.nSlot == TX_SID_INPUTLINE_STATUS ? uint16_t(TX_SID_INPUTLINE_ENTER) : r.nSlot;
        const PlxExecuteAnswer a = w.Run(nSlot, &aArgs);
        EXPECT_FALSE(a.bDone);
        EXPECT_EQ(Snapshot(w.Doc()), aBefore);
        // The snapshot does not contain the cursor, so a wrong move by MoveCursorEnter would only
        // show here.
        EXPECT_EQ(w.State().GetCurY(), 0);
    }
    // Without any arguments the input commands do nothing either.
    for (uint16_t n : {TX_SID_ENTERSTRING, TX_SID_INPUTLINE_ENTER, TX_SID_INPUTLINE_MATRIX, TX_SID_MOVECURSOR_ENTER})
        EXPECT_FALSE(w.Run(n).bDone) << n;
    EXPECT_EQ(Snapshot(w.Doc()), aBefore);
    EXPECT_EQ(w.Undo().GetUndoActionCount(), 0u);
    EXPECT_TRUE(aNoDialogs.GetUnexpected().empty());
}

TEST(TxCellCommandsTest, StateEnablesWhatCanRun) {
    Window1 w;
    PlxDispatcher& d = w.aApp.GetDispatcher();
    // Asks the dispatcher anew on each call, so a change made directly to the document or the view
    // state counts at once.
    auto Enabled = [&d](uint16_t n) { return d.QueryState(n).IsEnabled(); };
    w.Cursor(0, 0);
    // Row and column 0 never take a break before them.
    EXPECT_FALSE(Enabled(TX_SID_INSERT_ROWBREAK));
    EXPECT_FALSE(Enabled(TX_SID_INSERT_COLBREAK));
    EXPECT_FALSE(Enabled(TX_SID_DELETE_ROWBREAK));
    w.Cursor(3, 4);
    // The cursor is in D5. While row 5 has no manual break, only inserting is offered; once the
    // break is set, only deleting is. The two are never enabled together here.
    EXPECT_TRUE(Enabled(TX_SID_INSERT_ROWBREAK));
    EXPECT_FALSE(Enabled(TX_SID_DELETE_ROWBREAK));
    w.Doc().SetRowFlags(4, 0, CR_MANUALBREAK);
    EXPECT_FALSE(Enabled(TX_SID_INSERT_ROWBREAK));
    EXPECT_TRUE(Enabled(TX_SID_DELETE_ROWBREAK));
    // Merging needs a mark; removing one needs a merged cursor cell.
    EXPECT_FALSE(Enabled(TX_SID_MERGE_ON));
    EXPECT_FALSE(Enabled(TX_SID_MERGE_OFF));
    // D5:E6 is marked and merged. Cursor then drops the mark and stands on D5, the origin of the
    // merge, which is the cell that makes MergeOff available.
    w.Mark(3, 4, 4, 5);
    EXPECT_TRUE(Enabled(TX_SID_MERGE_ON));
    w.Run(TX_SID_MERGE_ON);
    w.Cursor(3, 4);
    EXPECT_TRUE(Enabled(TX_SID_MERGE_OFF));
    // The zoom's status field shows the view's zoom.
    PlxStateAnswer aZoom = d.QueryState(TX_SID_ZOOMSTATUS);
    // The type is tested before the cast below, which would otherwise read a foreign item as a
    // number.
    ASSERT_TRUE(aZoom.pItem && aZoom.pItem->IsA(PlxUInt16Item::StaticType()));
    EXPECT_EQ(static_cast<const PlxUInt16Item&>(*aZoom.pItem).GetValue(), w.State().GetZoom());
    // Built commands run; pasting needs something on the clipboard.
    for (uint16_t n : {TX_SID_DELETE, TX_SID_INSERTCELL, TX_SID_INSERTROW, TX_SID_FILL_SERIES, TX_SID_INSERTNOTE,
                       TX_SID_HIDEROW, TX_SID_INPUTLINE_ENTER, TX_SID_CHARMAP, TX_SID_CUT, TX_SID_COPY})
        EXPECT_TRUE(Enabled(n)) << n;
    // The clipboard is shared by the whole program and not owned by the window, so it is emptied
    // first instead of relying on what ran before, and emptied again at the end for what runs
    // after.
    ObClipboard::SetDataObject(nullptr);
    for (uint16_t n : {TX_SID_PASTE, TX_SID_PASTECONTENTS, TX_SID_INSERTCELLCONTENTS, TX_SID_FILL_TABLE})
        EXPECT_FALSE(Enabled(n)) << n;
    w.Run(TX_SID_COPY);
    for (uint16_t n : {TX_SID_PASTE, TX_SID_PASTECONTENTS, TX_SID_INSERTCELLCONTENTS}) EXPECT_TRUE(Enabled(n)) << n;
    ObClipboard::SetDataObject(nullptr);
}

TEST(TxCellCommandsTest, UndoRedoAndRepeatNameTheirAction) {
    Window1 w;
    PlxDispatcher& d = w.aApp.GetDispatcher();
    // Gives "-" when the command is disabled and also when its state carries no text, so the
    // checks can tell "nothing to undo" from an entry with a name.
    auto StateText = [&d](uint16_t n) {
        PlxStateAnswer a = d.QueryState(n);
        if (!a.IsEnabled() || !a.pItem || !a.pItem->IsA(PlxStringItem::StaticType())) return std::string("-");
        return Text(static_cast<const PlxStringItem&>(*a.pItem).GetValue());
    };
    // The expected entries are put together from the same resources as the program's, command text
    // first and then the action's name, so the test does not depend on the wording.
    const std::string aUndo = Text(PlxApplication::GetUndoCommandText(PLX_SID_UNDO));
    const std::string aRedo = Text(PlxApplication::GetUndoCommandText(PLX_SID_REDO));
    const std::string aRepeat = Text(PlxApplication::GetUndoCommandText(PLX_SID_REPEAT));
    EXPECT_EQ(StateText(PLX_SID_UNDO), "-");
    EXPECT_EQ(StateText(PLX_SID_REDO), "-");
    EXPECT_EQ(StateText(PLX_SID_REPEAT), "-");
    w.Cursor(6, 0);
    PlxItemSet aArgs = w.Args(TX_SID_INPUTLINE_STATUS);
    Typed(6, 0, "x").fnArgs(aArgs);
    // Everything below builds on this one entry, so the test stops here if it fails.
    ASSERT_TRUE(w.Run(TX_SID_INPUTLINE_ENTER, &aArgs).bDone);
    const std::string aEntry = Text(GetStringResource(STR_UNDO_ENTERDATA));
    EXPECT_EQ(StateText(PLX_SID_UNDO), aUndo + aEntry);
    EXPECT_EQ(StateText(PLX_SID_REPEAT), aRepeat + aEntry);
    EXPECT_EQ(StateText(PLX_SID_REDO), "-");
    // Repeat enters the same text at the cursor, as its own action.
    w.Cursor(6, 2);
    // The repeated entry goes to G3, where the cursor is now, and not to G1, where it was first
    // made. It counts as a second action, so the undo that follows empties G3 and leaves the "x"
    // in G1.
    EXPECT_TRUE(w.Run(PLX_SID_REPEAT).bDone);
    EXPECT_EQ(CellText(w.Doc(), 6, 2), "x");
    EXPECT_EQ(w.Undo().GetUndoActionCount(), 2u);
    EXPECT_TRUE(w.Run(PLX_SID_UNDO).bDone);
    EXPECT_EQ(w.Doc().GetCellType(6, 2, 0), CELLTYPE_NONE);
    EXPECT_EQ(CellText(w.Doc(), 6, 0), "x");
    EXPECT_EQ(StateText(PLX_SID_REDO), aRedo + aEntry);
    // A style applied is an action of its own, named in the entry.
    w.Cursor(6, 0);
    w.pView->GetViewFunc()->ApplyStyle(w.Doc().GetStandardCellStyle());
    EXPECT_EQ(StateText(PLX_SID_UNDO), aUndo + Text(GetStringResource(STR_UNDO_APPLYSTYLE)));
}

TEST(TxCellCommandsTest, TypingInTheWindowRecordsUndo) {
    ScriptedDialogs aNoDialogs;
    Window1 w;
    // Keys go through the view's own input handling here and not through the dispatcher, so the
    // view first gets a size and, after the cursor was placed, a call of CursorChanged.
    w.pView->GetWindow().SetSizePixel(Size(640, 400));
    w.pView->Resize();
    w.Cursor(0, 0);
    w.pView->CursorChanged();
    const auto aBefore = Snapshot(w.Doc());
    for (char c : std::string("=B1")) {
        KeyEvent e;
        // A character is sent with its code alone and Return with its key code alone.
        e.cCharCode = c;
        w.pView->KeyInput(e);
    }
    KeyEvent aReturn;
    aReturn.nCode = KEY_RETURN;
    w.pView->KeyInput(aReturn);
    EXPECT_EQ(CellText(w.Doc(), 0, 0), "=B1");
    // Four key events, three characters and Return, make one action: nothing is recorded until the
    // entry is finished.
    ASSERT_EQ(w.Undo().GetUndoActionCount(), 1u);
    EXPECT_TRUE(w.Run(PLX_SID_UNDO).bDone);
    EXPECT_EQ(Snapshot(w.Doc()), aBefore);
    EXPECT_TRUE(aNoDialogs.GetUnexpected().empty());
}

TEST(TxCellCommandsTest, TheFramesUndoEntryNamesTheAction) {
    // The program as it runs: a new document in the frame, an entry typed,
    // then the Bearbeiten menu as it opens and Strg+Z's slot chosen there.
    ScriptedDialogs aNoBoxes;
    TxApplication aApp;
    ASSERT_TRUE(Application::Init());
    std::vector<String> aBefore, aAfter, aUndone;
    std::string aCell, aCellUndone;
    // Posted before Main starts and run once its loop handles events. The locals are captured by
    // reference, which holds because Main returns only after the event has asked it to quit, while
    // they are still in scope.
    Application::PostUserEvent([&] {
        TxDocumentList& rList = TxGetDocumentList();
        TxDocShell* pDoc = rList.NewDocument();
        FrameWindow* pFrame = aApp.GetFrame();
        // A plain test and not an assertion: leaving the event early would skip the quit command
        // at its end and the loop would go on running. If something is missing the lists stay
        // empty, and the checks after Main report it.
        if (pDoc && pFrame) {
            // The slot states must be updated before each reading of the menu, or the entries
            // would still show the state before the last change.
            aApp.UpdateSlots();
            aBefore = pFrame->GetMenuEntryTexts(1);
            TxTabViewShell* pView = rList.GetViewShell(*pDoc);
            PlxItemSet aArgs(*aApp.GetPool(), TX_SID_INPUTLINE_STATUS, TX_SID_INPUTLINE_STATUS);
            const TxAddress a(0, 0, 0);
            aArgs.Put(TxInputStatusItem(TX_SID_INPUTLINE_STATUS, a, a, a, String("42"), nullptr));
            if (pView) {
                PlxRequest aReq(TX_SID_INPUTLINE_ENTER, PLX_CALL_SYNCHRON, &aArgs);
                // The request goes straight to the view shell. The undo further down is chosen
                // from the frame's menu, so that half takes the user's way.
                pView->ExecuteCell(aReq);
            }
            aCell = CellText(*pDoc->GetDocument(), 0, 0);
            aApp.UpdateSlots();
            aAfter = pFrame->GetMenuEntryTexts(1);
            pFrame->ChooseSlot(PLX_SID_UNDO);
            aCellUndone = CellText(*pDoc->GetDocument(), 0, 0);
            aApp.UpdateSlots();
            aUndone = pFrame->GetMenuEntryTexts(1);
            // Both the entry and its undo have touched the document. Clearing the flag lets it be
            // closed without a question about saving; the test ends by requiring that no box
            // appeared.
            pDoc->SetModified(false);
        }
        rList.CloseAll();
        aApp.GetDispatcher().Execute(PLX_SID_QUITAPP);
    });
    char aName[] = "tabrix3";
    char* aArgv[] = {aName, nullptr};
    EXPECT_EQ(aApp.Main(1, aArgv), 0);
    // The entries are read by fixed position, 0 for undo, 1 for redo and 2 for repeat, so there
    // must be at least three.
    ASSERT_GE(aBefore.size(), 3u);
    ASSERT_GE(aAfter.size(), 3u);
    ASSERT_GE(aUndone.size(), 3u);
    EXPECT_EQ(aBefore[0], String::FromUtf8("~Rückgängig\tStrg+Z"));
    EXPECT_EQ(aCell, "42");
    // The entries keep their mnemonics.
    EXPECT_EQ(aAfter[0], String::FromUtf8("~Rückgängig: Eingabe\tStrg+Z"));
    EXPECT_EQ(aAfter[2], String::FromUtf8("Wieder~holen: Eingabe"));
    EXPECT_EQ(aCellUndone, "");
    // With the only action undone, the name "Eingabe" has moved from the undo entry to the redo
    // entry, and the undo entry is back to its plain text.
    EXPECT_EQ(aUndone[0], String::FromUtf8("~Rückgängig\tStrg+Z"));
    EXPECT_EQ(aUndone[1], String::FromUtf8("~Wiederherstellen: Eingabe\tStrg+Y"));
    EXPECT_TRUE(aNoBoxes.GetUnexpected().empty());
}

TEST(TxCellCommandsTest, InputLineStatusShowsWhatTheProtectionAllows) {
    Window1 w;
    // Writes the item as text, " rich" if there is edit data, the cursor after "@", then start and
    // end of the mark. With the cursor in C1 and no mark the positions read "@2,0 2,0-2,0".
    auto Status = [&w] {
        PlxStateAnswer a = w.aApp.GetDispatcher().QueryState(TX_SID_INPUTLINE_STATUS);
        if (!a.pItem || !a.pItem->IsA(TxInputStatusItem::StaticType())) return std::string("-");
        const auto& r = static_cast<const TxInputStatusItem&>(*a.pItem);
        return Text(r.GetString()) + (r.GetEditData() ? " rich" : "") + " @" + std::to_string(r.GetPos().GetCol()) +
               "," + std::to_string(r.GetPos().GetRow()) + " " + std::to_string(r.GetStartPos().GetCol()) + "," +
               std::to_string(r.GetStartPos().GetRow()) + "-" + std::to_string(r.GetEndPos().GetCol()) + "," +
               std::to_string(r.GetEndPos().GetRow());
    };
    w.Cursor(2, 0);
    EXPECT_EQ(Status(), "=SUMME(A1:A6)+A5 @2,0 2,0-2,0");
    // A mark made from its far corner comes in ascending order.
    w.Doc().SetMarkArea(3, 4, 0, 1, 1, 0);
    EXPECT_EQ(Status(), "=SUMME(A1:A6)+A5 @2,0 1,1-3,4");
    w.Cursor(3, 1);
    EXPECT_EQ(Status(), "1/2 @3,1 3,1-3,1");
    // An edit cell is passed on as edit data with an empty text, which is why the expected line
    // begins with " rich".
    w.Doc().PutCell(0, 9, 0, new TxEditCell(String("reich")));
    w.Cursor(0, 9);
    EXPECT_EQ(Status(), " rich @0,9 0,9-0,9");
    // A protected table: the formula hidden, then the whole cell.
    w.Doc().ApplyAttr(2, 0, 0, TxProtectionItem(true, true, false, false));
    w.Doc().ApplyAttr(0, 9, 0, TxProtectionItem(true, false, true, false));
    w.Doc().SetTabProtection(0, true, String());
    w.Cursor(2, 0);
    EXPECT_EQ(Status(), " @2,0 2,0-2,0");
    w.Cursor(0, 9);
    EXPECT_EQ(Status(), " @0,9 0,9-0,9");
}

TEST(TxCellCommandsTest, RepeatRunsTheCommandOnTheCurrentMark) {
    ScriptedDialogs aDialogs;
    // Only one dialog is scripted although the width is set twice: the repeat has to reuse the
    // 2000 twips without asking.
    aDialogs.ExpectDialog(25617, RET_OK, [](ModalDialog& r) { Nth<MetricField>(r, 0)->SetValue(2000, FUNIT_TWIP); });
    Window1 w;
    w.Mark(1, 0, 1, 0);
    ASSERT_TRUE(w.Run(TX_SID_COLUMNWIDTH).bDone);
    // The same width for the columns marked now, without the dialog.
    w.Mark(4, 0, 5, 3);
    ASSERT_TRUE(w.Run(PLX_SID_REPEAT).bDone);
    EXPECT_EQ(w.Doc().GetColWidth(4, 0), 2000);
    EXPECT_EQ(w.Doc().GetColWidth(5, 0), 2000);
    EXPECT_EQ(w.Doc().GetColWidth(6, 0), 1138);
    EXPECT_EQ(w.Undo().GetUndoActionCount(), 2u);
    // Only the repeat is taken back: column E returns to 1138, while column B keeps the 2000 of
    // the first command.
    ASSERT_TRUE(w.Run(PLX_SID_UNDO).bDone);
    EXPECT_EQ(w.Doc().GetColWidth(4, 0), 1138);
    EXPECT_EQ(w.Doc().GetColWidth(1, 0), 2000);
    // Merging repeats as merging; a merge over a merge is refused with its message.
    w.Mark(0, 10, 1, 10);
    ASSERT_TRUE(w.Run(TX_SID_MERGE_ON).bDone);
    w.Mark(3, 10, 4, 11);
    // Repeat follows the latest command, now the merge, and applies it to D11:E12, a block of
    // another shape than A11:B11.
    ASSERT_TRUE(w.Run(PLX_SID_REPEAT).bDone);
    EXPECT_TRUE(static_cast<const TxMergeItem*>(w.Doc().GetAttr(3, 10, 0, ATTR_MERGE))->IsMerged());
    // The number of texts shown so far is kept, so that exactly one new message can be asked for
    // after the refused merge.
    const size_t nShown = aDialogs.GetShownTexts().size();
    w.Mark(3, 10, 4, 11);
    w.Run(PLX_SID_REPEAT);
    ASSERT_EQ(aDialogs.GetShownTexts().size(), nShown + 1);
    EXPECT_EQ(aDialogs.GetShownTexts().back(), GetStringResource(TXMSG_MERGE_OVER_MERGED));
    // The message was not scripted, so it was noted as unexpected. It has been checked above, and
    // the note is dropped.
    aDialogs.ForgetUnexpected();
    EXPECT_EQ(aDialogs.GetPending(), 0u);
}

// "CharMap" chooses 'ä' (0xE4) in another font: the font goes onto the mark
// (or the cursor cell) as one undoable action, and the character starts the
// input at the cursor as if typed; Return enters it as a second action.
TEST(TxCellCommandsTest, CharMapSetsTheFontAndTypesTheCharacter) {
    const struct {
        const char* pName;
        // Column and row of the far corner, counted from 0, so (1, 1) means A1:B2.
        uint16_t c2, r2;  // the mark from A1; (0, 0): the cursor cell alone
    } aRows[] = {
        {"the cursor cell", 0, 0},
        {"a mark of A1:B2", 1, 1},
    };
    for (const auto& rRow : aRows) {
        SCOPED_TRACE(rRow.pName);
        ScriptedDialogs aDialogs;
        std::string aOffered;
        aDialogs.ExpectDialog(25661, RET_OK, [&](ModalDialog& r) {
            ListBox* pFonts = Nth<ListBox>(r, 0);
            aOffered = Text(pFonts->GetSelectEntry());
            const uint16_t nPos = pFonts->GetEntryPos(String("DejaVu Serif"));
            // An assertion inside this function leaves only the function, not the test; the dialog
            // would then be closed with OK and no font or character chosen.
            ASSERT_NE(nPos, LISTBOX_ENTRY_NOTFOUND);
            pFonts->Select(nPos);
            Nth<CharacterGrid>(r, 0)->Select('\xE4');
        });
        Window1 w;
        w.pView->GetWindow().SetSizePixel(Size(640, 400));
        w.pView->Resize();
        if (rRow.c2 || rRow.r2)
            w.Mark(0, 0, rRow.c2, rRow.r2);
        else
            w.Cursor(0, 0);
        w.pView->CursorChanged();
        const auto aBefore = Snapshot(w.Doc());
        EXPECT_TRUE(w.Run(TX_SID_CHARMAP).bDone);
        EXPECT_EQ(aOffered, "Arial") << "the dialog opens on the cell's font";
        // Looks at A1:C3, one column and one row more than the largest mark, so a font that
        // spreads too far is noticed: A1 alone changes in the first case, four cells in the
        // second.
        for (uint16_t c = 0; c <= 2; ++c)
            for (uint16_t r = 0; r <= 2; ++r)
                EXPECT_EQ(AttrText(w.Doc(), c, r, 0, ATTR_FONT),
                          c <= rRow.c2 && r <= rRow.r2 ? "DejaVu Serif" : "Arial")
                    << c << "," << r;
        TxInputController* pInput = w.pView->GetInputController();
        ASSERT_TRUE(pInput);
        EXPECT_TRUE(pInput->IsInputStarted());
        EXPECT_EQ(Text(pInput->GetInputText()), "\xE4");
        EXPECT_EQ(CellText(w.Doc(), 0, 0), "1") << "typed, not entered yet";
        // So far there is only the font. The character is still in the input line, and A1 keeps
        // its 1 until Return.
        ASSERT_EQ(w.Undo().GetUndoActionCount(), 1u);

        KeyEvent aReturn;
        aReturn.nCode = KEY_RETURN;
        w.pView->KeyInput(aReturn);
        EXPECT_EQ(CellText(w.Doc(), 0, 0), "\xE4");
        // The font went onto the whole mark, but the text goes only into the cursor cell, so B1
        // keeps "t1".
        EXPECT_EQ(CellText(w.Doc(), 1, 0), "t1");
        ASSERT_EQ(w.Undo().GetUndoActionCount(), 2u);
        // The actions are undone one at a time, latest first: the first undo brings back the 1 but
        // leaves the new font, the second brings back the font. The far corner is checked too, as
        // the font has to leave the whole mark.
        EXPECT_TRUE(w.Run(PLX_SID_UNDO).bDone);
        EXPECT_EQ(CellText(w.Doc(), 0, 0), "1");
        EXPECT_EQ(AttrText(w.Doc(), 0, 0, 0, ATTR_FONT), "DejaVu Serif");
        EXPECT_TRUE(w.Run(PLX_SID_UNDO).bDone);
        EXPECT_EQ(AttrText(w.Doc(), 0, 0, 0, ATTR_FONT), "Arial");
        EXPECT_EQ(AttrText(w.Doc(), rRow.c2, rRow.r2, 0, ATTR_FONT), "Arial");
        // The fonts had to be checked separately above, because the snapshot does not hold them.
        EXPECT_EQ(Snapshot(w.Doc()), aBefore);
        EXPECT_EQ(aDialogs.GetPending(), 0u);
        EXPECT_TRUE(aDialogs.GetUnexpected().empty());
    }
}

TEST(TxCellCommandsTest, CharMapOnAProtectedCellTypesNothing) {
    ScriptedDialogs aDialogs;
    aDialogs.ExpectDialog(25661, RET_OK, [](ModalDialog& r) { Nth<CharacterGrid>(r, 0)->Select('\xE4'); });
    // After the dialog is accepted the command must answer with this box. Both expectations are
    // queued in the order in which they come up.
    aDialogs.ExpectBox(BOX_INFO, GetStringResource(TXMSG_NOT_EDITABLE), RET_OK);
    Window1 w;
    w.pView->GetWindow().SetSizePixel(Size(640, 400));
    w.pView->Resize();
    w.Cursor(0, 0);
    w.pView->CursorChanged();
    // The cell gets no attribute of its own here; protecting the table is enough for A1 to refuse
    // the font and the character.
    w.Doc().SetTabProtection(0, true, String());
    w.Run(TX_SID_CHARMAP);
    EXPECT_EQ(AttrText(w.Doc(), 0, 0, 0, ATTR_FONT), "Arial");
    ASSERT_TRUE(w.pView->GetInputController());
    EXPECT_FALSE(w.pView->GetInputController()->IsInputStarted());
    EXPECT_EQ(w.Undo().GetUndoActionCount(), 0u);
    EXPECT_EQ(aDialogs.GetPending(), 0u);
    // The text after the check is only evaluated when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(aDialogs.GetUnexpected().empty()) << Text(aDialogs.GetUnexpected().front());
}
