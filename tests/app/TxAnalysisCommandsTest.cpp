// Search and replace from the window: the dialog that stays open beside the
// table, each place to look in, whole cells, case, regular expressions,
// every table, and the undo of a replace; goal seek with its dialog;
// autoformats with their dialog and sample table.
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxAnalysisCommands.h"
#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxAttrItems.h"
#include "core/TxGlobal.h"
#include "data/TxAutoFormat.h"
#include "dialogs/TxAutoFormatDialog.h"
#include "dialogs/TxSearchDialog.h"
#include "dialogs/TxStringInputDialog.h"
#include "obitems/BrushItem.h"
#include "dialogs/data/TxSolveDialog.h"
#include "obgui/Application.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxUndoManager.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

// A1 "Apfel", A2 "apfelbaum", A3 =10+5 (15), A4 5, A5 a note "Apfel
// pflücken" on an empty cell; the second table has "Apfel" in B2.
struct SearchWindow : TxServedWindow {
    // The undo list is emptied after the fill, so the action counts in the tests start at zero and
    // show what the command under test added.
    SearchWindow() : TxServedWindow(Fill) { Undo().Clear(); }
    // Positions are column, row, table, counted from zero: (0, 2, 0) is A3 of the first table and
    // (1, 1, 1) is B2 of the second.
    static void Fill(TxDocument& rDoc) {
        rDoc.MakeTable(1);
        rDoc.SetString(0, 0, 0, String("Apfel"));
        rDoc.SetString(0, 1, 0, String("apfelbaum"));
        rDoc.SetString(0, 2, 0, String("=10+5"));
        rDoc.SetValue(0, 3, 0, 5);
        rDoc.SetNote(0, 4, 0, TxNote(String::FromUtf8("Apfel pflücken")));
        rDoc.SetString(1, 1, 1, String("Apfel"));
        // The second table stays unselected. The replace tests depend on this: without the option
        // for every table, its "Apfel" must survive.
        rDoc.SetTableSelected(0, true);
    }
    // The check sits in the destructor, so a test gets it without a call of its own, and
    // SolveWindow inherits it. A message box that a test did not script therefore fails that test
    // even if nothing else looks at it.
    ~SearchWindow() {
        // Every box came as scripted, and every scripted one came.
        for (const String& r : aBoxes.GetUnexpected()) ADD_FAILURE() << "unexpected " << r.ToUtf8();
        EXPECT_EQ(aBoxes.GetPending(), 0u);
    }
    void Cursor(uint16_t c, uint16_t r) {
        State().SetCurX(c);
        State().SetCurY(r);
    }
    // Formula cells are read as formula text, so a test can tell "=A3*2" from its result 30. Other
    // cells give the text as it would be typed. UTF-8 lets both be compared with plain literals.
    std::string Input(uint16_t c, uint16_t r, uint16_t t = 0) {
        String a;
        if (Doc().GetCellType(c, r, t) == CELLTYPE_FORMULA)
            Doc().GetFormula(c, r, t, a);
        else
            Doc().GetInputString(c, r, t, a);
        return a.ToUtf8();
    }
    // The position as "table:column,row", counted from zero: A2 of the first table is "0:0,1". It
    // has the same form as FindCase::pFound, so the two compare directly.
    std::string Cursor() { return std::to_string(State().GetTableNo()) + ":" + std::to_string(State().GetCurX()) + "," +
                                  std::to_string(State().GetCurY()); }
    // Call it once per open dialog: the command reports bDone false when the dialog is already
    // there, and the expectation here would fail. A missing dialog aborts the program, because
    // there is nothing the returned reference could refer to.
    TxSearchDialog& Open() {
        EXPECT_TRUE(Run(TX_SID_OPEN_SEARCH).bDone);
        TxSearchDialog* p = TxGetSearchDialog();
        if (!p) std::abort();
        return *p;
    }
};

// One search and its outcome. The four flags go to the check boxes 18 to 21 in the order they are
// declared, and nWhere is itself the id of the radio button to click.
struct FindCase {
    const char* pName;
    const char* pText;
    uint16_t nWhere;  // control: 15 formulas, 16 values, 17 notes
    bool bWhole, bCase, bRegExp, bAll;
    const char* pFound;  // "table:col,row", or "" for the message
};

}  // namespace

// The cursor starts in A1 and the search begins behind it. That is why "apfel" finds A2 although
// A1 matches too, and why "Apfel" with case gives the message: its one match in this table is the
// cursor cell itself. The same holds for "apfel" as a whole cell, since A2 holds more than that
// word.
TEST(TxAnalysisCommandsTest, SuchenFindsTheNextCellByTheChosenOptions) {
    const FindCase aCases[] = {
        {"text from the cursor on", "apfel", 15, false, false, false, false, "0:0,1"},
        {"case", "Apfel", 15, false, true, false, false, ""},
        {"whole cells", "apfel", 15, true, false, false, false, ""},
        {"formula text, not its value", "10+", 15, false, false, false, false, "0:0,2"},
        {"a value is not searched in formulas", "15", 15, false, false, false, false, ""},
        {"the value of a formula", "15", 16, false, false, false, false, "0:0,2"},
        {"a whole value", "5", 16, true, false, false, false, "0:0,3"},
        {"notes", "pflücken", 17, false, false, false, false, "0:0,4"},
        {"a regular expression", "^a.*m$", 15, false, false, true, false, "0:0,1"},
        {"every table", "Apfel", 15, true, true, false, true, "1:1,1"},
    };
    for (const FindCase& c : aCases) {
        SCOPED_TRACE(c.pName);
        SearchWindow w;
        w.Cursor(0, 0);
        TxSearchDialog& r = w.Open();
        Ctl<Edit>(r, 11).Type(String::FromUtf8(c.pText));
        Ctl<RadioButton>(r, c.nWhere).Click();
        Ctl<CheckBox>(r, 18).Check(c.bWhole);
        Ctl<CheckBox>(r, 19).Check(c.bCase);
        Ctl<CheckBox>(r, 20).Check(c.bRegExp);
        Ctl<CheckBox>(r, 21).Check(c.bAll);
        // The box opens while the click is being handled, so its answer has to be scripted before
        // the click.
        if (!*c.pFound) w.aBoxes.ExpectBox(BOX_INFO, String("nicht gefunden"), RET_OK);
        Ctl<PushButton>(r, 100).Click();
        // A search that finds nothing must leave the cursor where it was, in A1.
        EXPECT_EQ(w.Cursor(), *c.pFound ? c.pFound : "0:0,0");
        // Searching moves the cursor but changes no cell, so it must not leave an undo step.
        EXPECT_EQ(w.Undo().GetUndoActionCount(), 0);
        // The table selection is the user's again (the table shown).
        EXPECT_EQ(w.Doc().IsTableSelected(1), w.State().GetTableNo() == 1);
    }
}

// B1 gets a third match, so that the two directions part: from A1 the next match is A2 down the
// columns but B1 along the rows. Backwards along the rows from A2, the search enters row 1 from
// its right end and meets B1 before A1.
TEST(TxAnalysisCommandsTest, SuchenBackwardsByRowsAndAlleSuchen) {
    const struct {
        const char* pName;
        uint16_t nCol, nRow;  // the cursor
        bool bBackward, bByRows;
        const char* pFound;
    } aCases[] = {
        {"down the columns", 0, 0, false, false, "0:0,1"},
        {"along the rows", 0, 0, false, true, "0:1,0"},
        {"backwards", 0, 2, true, false, "0:0,1"},
        {"backwards along the rows", 0, 1, true, true, "0:1,0"},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pName);
        SearchWindow w;
        w.Doc().SetString(1, 0, 0, String("Apfelsaft"));
        w.Cursor(c.nCol, c.nRow);
        TxSearchDialog& r = w.Open();
        Ctl<Edit>(r, 11).Type(String("apfel"));
        Ctl<CheckBox>(r, 25).Check(c.bBackward);
        Ctl<CheckBox>(r, 26).Check(c.bByRows);
        Ctl<PushButton>(r, 100).Click();
        EXPECT_EQ(w.Cursor(), c.pFound);
    }
    // Alle suchen marks every cell that matches and moves nothing.
    SearchWindow w;
    w.Doc().SetString(1, 0, 0, String("Apfelsaft"));
    // D4 is empty and away from the matches, so a cursor moved by mistake would show.
    w.Cursor(3, 3);
    TxSearchDialog& r = w.Open();
    Ctl<Edit>(r, 11).Type(String("apfel"));
    Ctl<PushButton>(r, 24).Click();
    EXPECT_EQ(w.Cursor(), "0:3,3");
    EXPECT_TRUE(w.Doc().IsCellMarked(0, 0, 0));
    EXPECT_TRUE(w.Doc().IsCellMarked(0, 1, 0));
    EXPECT_TRUE(w.Doc().IsCellMarked(1, 0, 0));
    // A4 holds 5 and stands in the same column as two matches: it shows that cells are marked one
    // by one and not as a block around the matches.
    EXPECT_FALSE(w.Doc().IsCellMarked(0, 3, 0));
    EXPECT_EQ(w.Undo().GetUndoActionCount(), 0);
}

// Without the whole-cell option just the matching part is exchanged, so "apfelbaum" becomes
// "Birnebaum". Both changed cells go into a single undo action, which is why one Undo brings back
// both and one Redo is enough to repeat them.
TEST(TxAnalysisCommandsTest, ReplaceAllChangesEveryMatchAndUndoesAsOne) {
    SearchWindow w;
    TxSearchDialog& r = w.Open();
    // A second opening keeps the one dialog.
    EXPECT_FALSE(w.Run(TX_SID_OPEN_SEARCH).bDone);
    Ctl<Edit>(r, 11).Type(String("apfel"));
    Ctl<Edit>(r, 13).Type(String("Birne"));
    Ctl<PushButton>(r, 23).Click();
    EXPECT_EQ(w.Input(0, 0), "Birne");
    EXPECT_EQ(w.Input(0, 1), "Birnebaum");
    EXPECT_EQ(w.Input(1, 1, 1), "Apfel");  // not a selected table
    // An assertion and not an expectation: the Undo that follows makes sense only if there is an
    // action to take back.
    ASSERT_EQ(w.Undo().GetUndoActionCount(), 1);
    w.Undo().Undo();
    EXPECT_EQ(w.Input(0, 0), "Apfel");
    EXPECT_EQ(w.Input(0, 1), "apfelbaum");
    w.Undo().Redo();
    EXPECT_EQ(w.Input(0, 1), "Birnebaum");
    Ctl<PushButton>(r, 102).Click();
    EXPECT_EQ(TxGetSearchDialog(), nullptr);
    // Lets the toolkit handle the events still pending after the dialog was closed, while the
    // window is still there.
    Application::Reschedule();
}

// The search text matches A1 of the first table and B2 of the second. The option for every table
// must reach the unselected one, and still record both changes as one undo action.
TEST(TxAnalysisCommandsTest, ReplaceAllInEveryTableUndoesInEveryTable) {
    SearchWindow w;
    TxSearchDialog& r = w.Open();
    Ctl<Edit>(r, 11).Type(String("Apfel"));
    Ctl<Edit>(r, 13).Type(String("Birne"));
    Ctl<CheckBox>(r, 18).Check(true);  // whole cells: "apfelbaum" stays
    Ctl<CheckBox>(r, 21).Check(true);
    Ctl<PushButton>(r, 23).Click();
    EXPECT_EQ(w.Input(0, 0), "Birne");
    EXPECT_EQ(w.Input(0, 1), "apfelbaum");
    EXPECT_EQ(w.Input(1, 1, 1), "Birne");
    // The second table was changed without being selected by the user, so the command must not
    // leave it selected.
    EXPECT_FALSE(w.Doc().IsTableSelected(1));
    ASSERT_EQ(w.Undo().GetUndoActionCount(), 1);
    w.Undo().Undo();
    EXPECT_EQ(w.Input(0, 0), "Apfel");
    EXPECT_EQ(w.Input(1, 1, 1), "Apfel");
}

TEST(TxAnalysisCommandsTest, ReplacingValuesKeepsFormulasFormulas) {
    SearchWindow w;
    // A3 is 15, so B1 starts at 30. Once the reference points to A4, which is 5, it must come to
    // 10: the value proves that the new formula was calculated and not just stored as text.
    w.Doc().SetString(1, 0, 0, String("=A3*2"));  // 30
    TxSearchDialog& r = w.Open();
    Ctl<Edit>(r, 11).Type(String("A3"));
    Ctl<Edit>(r, 13).Type(String("A4"));
    Ctl<RadioButton>(r, 16).Click();
    // In values "A3" is nowhere: the formula text is not touched.
    w.aBoxes.ExpectBox(BOX_INFO, String("nicht gefunden"), RET_OK);
    Ctl<PushButton>(r, 23).Click();
    EXPECT_EQ(w.Input(1, 0), "=A3*2");
    // In formulas the reference changes and the cell stays a formula.
    Ctl<RadioButton>(r, 15).Click();
    // No box is scripted for this click. A "nicht gefunden" here would be counted as unexpected
    // and fail the test.
    Ctl<PushButton>(r, 23).Click();
    EXPECT_EQ(w.Input(1, 0), "=A4*2");
    EXPECT_EQ(w.Doc().GetCellType(1, 0, 0), CELLTYPE_FORMULA);
    EXPECT_DOUBLE_EQ(w.Doc().GetValue(1, 0, 0), 10.0);
    w.Undo().Undo();
    EXPECT_EQ(w.Input(1, 0), "=A3*2");
    EXPECT_DOUBLE_EQ(w.Doc().GetValue(1, 0, 0), 30.0);
}

// Button 22 replaces one cell per click, where 23 replaces them all. After the first click A1
// holds "Birne" and no longer matches, so the second click moves on to A2 and replaces there. Two
// clicks make two undo actions, taken back in reverse order.
TEST(TxAnalysisCommandsTest, ErsetzenReplacesInTheNextCellWithUndo) {
    SearchWindow w;
    w.Cursor(0, 0);
    TxSearchDialog& r = w.Open();
    Ctl<Edit>(r, 11).Type(String("apfel"));
    Ctl<Edit>(r, 13).Type(String("Birne"));
    // The cursor cell matches: it is replaced; then the next one.
    Ctl<PushButton>(r, 22).Click();
    EXPECT_EQ(w.Cursor(), "0:0,0");
    EXPECT_EQ(w.Input(0, 0), "Birne");
    EXPECT_EQ(w.Input(0, 1), "apfelbaum");
    Ctl<PushButton>(r, 22).Click();
    EXPECT_EQ(w.Cursor(), "0:0,1");
    EXPECT_EQ(w.Input(0, 1), "Birnebaum");
    ASSERT_EQ(w.Undo().GetUndoActionCount(), 2);
    w.Undo().Undo();
    EXPECT_EQ(w.Input(0, 1), "apfelbaum");
    EXPECT_EQ(w.Input(0, 0), "Birne");
    w.Undo().Undo();
    EXPECT_EQ(w.Input(0, 0), "Apfel");
}

// The group opened by "(" is never closed, so the pattern cannot be compiled. The refusal has to
// come before any cell is changed: A1 keeps its text and no undo action appears.
TEST(TxAnalysisCommandsTest, APatternThatDoesNotCompileIsRefusedWithItsMessage) {
    SearchWindow w;
    TxSearchDialog& r = w.Open();
    Ctl<Edit>(r, 11).Type(String("(apfel"));
    Ctl<Edit>(r, 13).Type(String("x"));
    Ctl<CheckBox>(r, 20).Check(true);
    w.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("kein gültiger regulärer Ausdruck"), RET_OK);
    Ctl<PushButton>(r, 23).Click();
    EXPECT_EQ(w.Input(0, 0), "Apfel");
    EXPECT_EQ(w.Undo().GetUndoActionCount(), 0);
    // The same text without regular expressions is plain text.
    Ctl<CheckBox>(r, 20).Check(false);
    // No cell contains a "(", so the plain search ends with the ordinary message. The different
    // text shows that the pattern check was skipped.
    w.aBoxes.ExpectBox(BOX_INFO, String("nicht gefunden"), RET_OK);
    Ctl<PushButton>(r, 100).Click();
}

namespace {

// C1 =A1*3+B1 with A1 2 and B1 0: the target 12 needs A1 4.
struct SolveWindow : SearchWindow {
    // The cells lie in row 6, clear of the search texts: A6 is 2, B6 is 0 and C6 is 2*3+0 = 6. For
    // a target of 12 the solver has to find A6 = 4. The cursor is put on C6 because the dialog
    // takes its formula cell from there.
    SolveWindow() {
        Doc().SetValue(0, 5, 0, 2);
        Doc().SetValue(1, 5, 0, 0);
        Doc().SetString(2, 5, 0, String("=A6*3+B6"));
        Doc().CalcAll();
        Cursor(2, 5);
    }
    // Hides SearchWindow::Open. To open the search dialog on a SolveWindow, cast it to
    // SearchWindow first, as the test of the protected table does.
    TxSolveDialog& Open() {
        EXPECT_TRUE(Run(TX_SID_OPEN_SOLVE).bDone);
        TxSolveDialog* p = TxGetSolveDialog();
        if (!p) std::abort();
        return *p;
    }
};

}  // namespace

TEST(TxAnalysisCommandsTest, ZielwertsucheEntersTheFoundValueWhenAskedAndUndoes) {
    SolveWindow w;
    TxSolveDialog& r = w.Open();
    EXPECT_FALSE(w.Run(TX_SID_OPEN_SOLVE).bDone);  // the one dialog stays
    EXPECT_NE(Ctl<Edit>(r, 1).GetText().ToUtf8().find("$C$6"), std::string::npos);
    Ctl<Edit>(r, 2).Type(String("12"));
    // The variable cell is clicked in the table.
    Ctl<Edit>(r, 3).GrabFocus();
    // The view passes a clicked reference on to the dialog, and it lands in the field that has the
    // focus. So field 3 takes the focus first; the reference then appears there in absolute form,
    // as $A$6.
    w.pView->SetReference(0, 5, 0, 0, 5, 0);
    EXPECT_NE(Ctl<Edit>(r, 3).GetText().ToUtf8().find("$A$6"), std::string::npos);
    w.aBoxes.ExpectBox(BOX_QUERY, String("erfolgreich"), RET_YES);
    Ctl<PushButton>(r, 100).Click();
    EXPECT_EQ(TxGetSolveDialog(), nullptr);
    Application::Reschedule();
    // The solver approaches its result by calculation, so the found value is compared with a
    // tolerance. After Undo the old contents are back, and the exact comparisons below can be
    // used.
    EXPECT_NEAR(w.Doc().GetValue(0, 5, 0), 4.0, 1e-9);
    EXPECT_NEAR(w.Doc().GetValue(2, 5, 0), 12.0, 1e-9);
    ASSERT_EQ(w.Undo().GetUndoActionCount(), 1);
    w.Undo().Undo();
    EXPECT_DOUBLE_EQ(w.Doc().GetValue(0, 5, 0), 2.0);
    EXPECT_DOUBLE_EQ(w.Doc().GetValue(2, 5, 0), 6.0);
}

TEST(TxAnalysisCommandsTest, ZielwertsucheAnsweredNoChangesNothing) {
    SolveWindow w;
    TxSolveDialog& r = w.Open();
    Ctl<Edit>(r, 2).Type(String("12"));
    Ctl<Edit>(r, 3).Type(String("A6"));
    // The question has to show the value that was found, 4, so that the user knows what "Yes"
    // would enter.
    w.aBoxes.ExpectBox(BOX_QUERY, String("4"), RET_NO);
    Ctl<PushButton>(r, 100).Click();
    Application::Reschedule();
    EXPECT_DOUBLE_EQ(w.Doc().GetValue(0, 5, 0), 2.0);
    EXPECT_EQ(w.Undo().GetUndoActionCount(), 0);
}

// "=A6*0+5" is 5 whatever A6 holds, so 12 cannot be reached. The user may still accept the value
// offered: "Yes" enters it as one undo action, and C6 stays at 5.
TEST(TxAnalysisCommandsTest, ZielwertsucheWithoutASolutionSaysSoAndStillOffersTheValue) {
    SolveWindow w;
    w.Doc().SetString(2, 5, 0, String("=A6*0+5"));
    TxSolveDialog& r = w.Open();
    Ctl<Edit>(r, 2).Type(String("12"));
    Ctl<Edit>(r, 3).Type(String("A6"));
    w.aBoxes.ExpectBox(BOX_QUERY, String::FromUtf8("keine Lösung"), RET_YES);
    Ctl<PushButton>(r, 100).Click();
    Application::Reschedule();
    EXPECT_EQ(w.Undo().GetUndoActionCount(), 1);
    EXPECT_DOUBLE_EQ(w.Doc().GetValue(2, 5, 0), 5.0);
}

// Each case spoils one field, and nFocus is the id of the field that must have the focus after the
// message. In the last case A6 is a well-formed address, but it holds the plain number 2 and no
// formula.
TEST(TxAnalysisCommandsTest, ZielwertsucheKeepsItsDialogOpenOnAFieldAtFault) {
    struct Case {
        const char *pFormula, *pTarget, *pVariable, *pMessage;
        uint16_t nFocus;
    } const aCases[] = {
        {"X", "12", "A6", "Formelzelle ist kein", 1},
        {"C6", "12", "A6:B6x", "veränderbare Zelle ist kein", 3},
        {"C6", "zwölf", "A6", "Zielwert ist keine Zahl", 2},
        {"A6", "12", "B6", "enthält keine Formel", 1},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pMessage);
        SolveWindow w;
        TxSolveDialog& r = w.Open();
        Ctl<Edit>(r, 1).Type(String(c.pFormula));
        Ctl<Edit>(r, 2).Type(String(c.pTarget));
        Ctl<Edit>(r, 3).Type(String(c.pVariable));
        w.aBoxes.ExpectBox(BOX_ERROR, String::FromUtf8(c.pMessage), RET_OK);
        Ctl<PushButton>(r, 100).Click();
        // The same dialog object must still be open, so that the user can correct the entry. The
        // test then closes it with button 102 before the window goes away.
        EXPECT_EQ(TxGetSolveDialog(), &r);
        EXPECT_EQ(r.GetFocusControl(), &Ctl<Edit>(r, c.nFocus));
        Ctl<PushButton>(r, 102).Click();
        Application::Reschedule();
    }
}

namespace {

// Reads the first table only. The cast relies on ATTR_BACKGROUND being stored as a BrushItem.
Color Background(TxDocument& rDoc, uint16_t c, uint16_t r) {
    return static_cast<const BrushItem*>(rDoc.GetAttr(c, r, 0, ATTR_BACKGROUND))->GetColor();
}

}  // namespace

TEST(TxAnalysisCommandsTest, AutoFormatAppliesTheChosenFormatToTheMarkAndUndoes) {
    SearchWindow w;
    // The mark is B1:E5. The cells checked below are B1 in its first row, C2 inside, E3 in its
    // last column and F3 just to the right of it.
    w.Doc().SetMarkArea(1, 0, 0, 4, 4, 0);
    const Color aBefore = Background(w.Doc(), 1, 0);
    // The dialog is modal and runs inside Run, so its answer and the checks to make in it are
    // handed over beforehand. The function selects nothing: OK applies the entry that is selected
    // at the start, position 0.
    w.aBoxes.ExpectDialog(RID_TX_AUTOFORMAT_DIALOG, RET_OK, [](ModalDialog& r) {
        EXPECT_EQ(Ctl<ListBox>(r, 1).GetSelectEntryPos(), 0);
        // "Standard" cannot be removed.
        EXPECT_FALSE(Ctl<PushButton>(r, 106).IsEnabled());
    });
    EXPECT_TRUE(w.Run(TX_SID_AUTOFORMAT).bDone);
    // The first row, an inner cell and the last column of the area.
    EXPECT_EQ(Background(w.Doc(), 1, 0), Color(COL_LIGHTRED));
    EXPECT_EQ(Background(w.Doc(), 2, 1), Color(COL_YELLOW));
    EXPECT_EQ(Background(w.Doc(), 4, 2), Color(COL_LIGHTGRAY));
    EXPECT_EQ(Background(w.Doc(), 5, 2), aBefore);  // outside
    ASSERT_EQ(w.Undo().GetUndoActionCount(), 1);
    w.Undo().Undo();
    EXPECT_EQ(Background(w.Doc(), 1, 0), aBefore);
    EXPECT_EQ(Background(w.Doc(), 4, 2), aBefore);
    w.Undo().Redo();
    EXPECT_EQ(Background(w.Doc(), 2, 1), Color(COL_YELLOW));
    // Cancel applies nothing.
    w.Undo().Undo();
    w.aBoxes.ExpectDialog(RID_TX_AUTOFORMAT_DIALOG, RET_CANCEL);
    EXPECT_FALSE(w.Run(TX_SID_AUTOFORMAT).bDone);
    EXPECT_EQ(Background(w.Doc(), 1, 0), aBefore);
}

// The list of autoformats is shared with the other tests, so the count is compared with the one at
// the start, and the added entry is removed again before the dialog ends.
TEST(TxAnalysisCommandsTest, AutoFormatAddsTheMarkedAreasFormatsAndRemovesThemAgain) {
    SearchWindow w;
    TxAutoFormat& rList = *GetAutoFormat();
    const uint16_t nCount = rList.GetCount();
    w.Doc().ApplyAttr(0, 0, 0, BrushItem(ATTR_BACKGROUND, Color(COL_LIGHTBLUE)));
    w.Doc().SetMarkArea(0, 0, 0, 3, 3, 0);
    w.aBoxes.ExpectDialog(RID_TX_AUTOFORMAT_DIALOG, RET_CANCEL, [&](ModalDialog& r) {
        // Button 105 asks for the name in a second dialog, opened while the first is still
        // running. Its answer is therefore scripted from within the first dialog's function.
        w.aBoxes.ExpectDialog(RID_TX_STRING_INPUT_DIALOG, RET_OK,
                              [](ModalDialog& d) { Ctl<Edit>(d, 10).Type(String("Blau")); });
        Ctl<PushButton>(r, 105).Click();
        // A failed assertion leaves just this function, not the whole test. It keeps the lines
        // below from working with an entry that was not added.
        ASSERT_EQ(rList.GetCount(), nCount + 1);
        // The position is taken from the list box, because the new entry need not be the last one.
        const uint16_t nPos = Ctl<ListBox>(r, 1).GetSelectEntryPos();
        EXPECT_EQ(rList.GetData(nPos)->GetName().ToUtf8(), "Blau");
        EXPECT_FALSE(Ctl<PushButton>(r, 105).IsEnabled());
        // Changes to the list stay: Cancel says so.
        EXPECT_EQ(Ctl<PushButton>(r, 102).GetText().ToUtf8(), "Schließen");
        // The sample shows the new autoformat's first field.
        const auto& rPreview = static_cast<TxAutoFormatDialog&>(r).GetPreview();
        EXPECT_EQ(rPreview.GetCellText(1).ToUtf8(), "Jan");
        EXPECT_EQ(rPreview.GetCellText(24).ToUtf8(), "108,00");
        // Removing asks first; No keeps it.
        w.aBoxes.ExpectBox(BOX_QUERY, String("\"Blau\""), RET_NO);
        Ctl<PushButton>(r, 106).Click();
        EXPECT_EQ(rList.GetCount(), nCount + 1);
        w.aBoxes.ExpectBox(BOX_QUERY, String("\"Blau\""), RET_YES);
        Ctl<PushButton>(r, 106).Click();
        EXPECT_EQ(rList.GetCount(), nCount);
    });
    EXPECT_FALSE(w.Run(TX_SID_AUTOFORMAT).bDone);
}

// The check box changes the shared autoformat itself, and Cancel does not take that back. The flag
// is therefore noted first and restored after the dialog, or later tests would see another
// "Standard".
TEST(TxAnalysisCommandsTest, TheAutoFormatSampleFollowsTheNumberFormatGroup) {
    SearchWindow w;
    TxAutoFormatData& rStandard = *GetAutoFormat()->GetData(0);
    const bool bWas = rStandard.GetFlag(TXAF_FLAG_NUMFORMAT);
    w.aBoxes.ExpectDialog(RID_TX_AUTOFORMAT_DIALOG, RET_CANCEL, [&](ModalDialog& r) {
        const auto& rPreview = static_cast<TxAutoFormatDialog&>(r).GetPreview();
        // Sets a known state first, so that the click below turns the option on whatever the flag
        // was before.
        Ctl<CheckBox>(r, 20).Check(false);
        Ctl<CheckBox>(r, 20).Click();  // on
        EXPECT_TRUE(rStandard.GetFlag(TXAF_FLAG_NUMFORMAT));
        // The sample has five cells to a row, so a cell's number is row * 5 + column: 9 is row 1,
        // column 4, and 21 is row 4, column 1.
        const struct {
            uint16_t nCell;
            const char* pText;
        } aCells[] = {{0, ""}, {3, "Mär"}, {4, "Summe"}, {10, "Mitte"}, {6, "6,00"}, {9, "21,00"}, {21, "33,00"}};
        for (const auto& c : aCells) EXPECT_EQ(rPreview.GetCellText(c.nCell).ToUtf8(), c.pText) << c.nCell;
        Ctl<CheckBox>(r, 20).Click();  // off
        EXPECT_EQ(rPreview.GetCellText(6).ToUtf8(), "6");
        // The cells share their borders and fill the rows.
        EXPECT_EQ(rPreview.GetCellRect(1).Left(), rPreview.GetCellRect(0).Right());
        EXPECT_EQ(rPreview.GetCellRect(5).Top(), rPreview.GetCellRect(0).Bottom());
    });
    w.Run(TX_SID_AUTOFORMAT);
    rStandard.SetFlag(TXAF_FLAG_NUMFORMAT, bWas);
}

// Three commands, one rule: on a protected table they show the "geschützt" message and change
// nothing. The window is new for each case, and the checks after fnRun cover both the texts and
// the goal seek cells.
TEST(TxAnalysisCommandsTest, AProtectedTableRefusesReplaceGoalSeekAndAutoFormat) {
    const struct {
        const char* pName;
        std::function<void(SolveWindow&)> fnRun;
    } aCases[] = {
        {"replace all",
         [](SolveWindow& w) {
             TxSearchDialog& r = static_cast<SearchWindow&>(w).Open();
             Ctl<Edit>(r, 11).Type(String("apfel"));
             w.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("geschützt"), RET_OK);
             Ctl<PushButton>(r, 23).Click();
         }},
        {"goal seek",
         [](SolveWindow& w) {
             // Goal seek is called at the view directly, without its dialog, so the refusal is
             // shown to come from the command itself.
             const TxRefAddress aFormula(2, 5, 0, false, false, false), aVariable(0, 5, 0, false, false, false);
             w.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("geschützt"), RET_OK);
             EXPECT_FALSE(w.pView->GetViewFunc()->Solve(TxSolveParams(aFormula, aVariable, String("12"))));
         }},
        {"autoformat",
         [](SolveWindow& w) {
             w.Doc().SetMarkArea(0, 0, 0, 3, 3, 0);
             w.aBoxes.ExpectDialog(RID_TX_AUTOFORMAT_DIALOG, RET_OK);
             // The refusal comes after the dialog has been confirmed, so both have to be scripted,
             // in this order.
             w.aBoxes.ExpectBox(BOX_INFO, String::FromUtf8("geschützt"), RET_OK);
             EXPECT_FALSE(w.Run(TX_SID_AUTOFORMAT).bDone);
         }},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.pName);
        SolveWindow w;
        w.Doc().SetTabProtection(0, true, String());
        c.fnRun(w);
        EXPECT_EQ(w.Input(0, 0), "Apfel");
        EXPECT_DOUBLE_EQ(w.Doc().GetValue(0, 5, 0), 2.0);
        EXPECT_EQ(w.Undo().GetUndoActionCount(), 0);
    }
}

TEST(TxAnalysisCommandsTest, AutoFormatOverSeveralAreasIsRefused) {
    SearchWindow w;
    w.Doc().SetMarkArea(0, 0, 0, 1, 1, 0);
    // Turns the simple mark A1:B2 into a multiple selection, to which D4:E5 is then added. The two
    // areas do not touch, so they cannot be taken as one rectangle. Here too the dialog appears
    // first and the refusal follows its OK.
    w.Doc().MarkToMulti();
    w.Doc().MarkMultiArea(3, 3, 4, 4, true);
    w.aBoxes.ExpectDialog(RID_TX_AUTOFORMAT_DIALOG, RET_OK);
    w.aBoxes.ExpectBox(BOX_INFO, String("Mehrfachselektion"), RET_OK);
    EXPECT_FALSE(w.Run(TX_SID_AUTOFORMAT).bDone);
}
