// The function autopilot beside the table: reached from Einfügen > Funktion...
// and the input line's button, filled with typed and marked arguments and
// nested calls, entering its formula into the cell.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxAutopilotRefDialog.h"
#include "core/TxCell.h"
#include "core/TxGlobal.h"
#include "dialogs/TxFunctionAutopilot.h"
#include "obgui/Application.h"
#include "obgui/Controls.h"
#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxUndoManager.h"
#include "view/TxTabView.h"
#include "view/TxViewState.h"
#include "view/input/TxInputController.h"
#include "view/input/TxInputLine.h"

namespace {

// Drives the function autopilot through its numbered controls in a real table window, then checks
// both what the dialog shows and what reaches the cell. Each test makes a PilotWindow, opens the
// dialog by command or from the input line, picks a function with Choose and fills the argument
// fields by typing or by marking cells. A row's controls share an offset: row 0 has its name in
// text 4, its function button at 8, its edit at 12 and its value in text 16. Text 20 shows the
// whole result and edit 24 the formula. After a closing click the tests call
// Application::Reschedule before they look at the cells.
KeyEvent Key(uint16_t nCode, char c) {
    KeyEvent e;
    e.nCode = nCode;
    e.cCharCode = c;
    return e;
}

// A picture of the dialog to look at, in $TABRIX_DIALOG_PICTURES or the
// temporary folder's tabrix-dialogs.
void Picture(const ModalDialog& r, const char* pName) {
    // The pointer is tested before the character it points to, so an unset variable and an empty
    // one both fall back to the temporary folder.
    const char* pFolder = std::getenv("TABRIX_DIALOG_PICTURES");
    std::filesystem::path aFolder =
        pFolder && *pFolder ? std::filesystem::path(pFolder) : std::filesystem::temp_directory_path() / "tabrix-dialogs";
    // An existing folder is no error here, so several pictures can go into the same one; a folder
    // that cannot be made throws.
    std::filesystem::create_directories(aFolder);
    EXPECT_TRUE(SaveWindowImage(r, String((aFolder / pName).string().c_str())));
}

// Category positions of the dialog's list.
constexpr uint16_t CAT_LOGICAL = 5;
// These positions count from the entry for all functions at 0, so they shift if a category is put
// in before them. The tests also pass 2 for DATUM and 3 for VDB directly.
constexpr uint16_t CAT_MATH = 6;
constexpr uint16_t CAT_TABLE = 9;

struct PilotWindow : TxTestWindow {
    // Puts the document shell on the dispatcher before the view shell, and skips a shell that is
    // active already so that none is pushed twice. The undo list is emptied last, so a later count
    // or undo concerns the test's own input and not the filling of the table.
    PilotWindow() {
        PlxDispatcher& rDisp = aApp.GetDispatcher();
        if (!rDisp.IsActive(aDocShell)) rDisp.Push(aDocShell);
        if (!rDisp.IsActive(*pShell)) rDisp.Push(*pShell);
        aDocShell.GetUndoManager()->Clear();
    }
    // Runs before the base's members are destroyed, so the application and the document shell
    // still exist when the shell is popped.
    ~PilotWindow() {
        if (aApp.GetDispatcher().IsActive(aDocShell)) aApp.GetDispatcher().Pop(aDocShell);
    }
    void Cursor(uint16_t c, uint16_t r) { pShell->GetView().SetCursor(c, r); }
    // Einfügen > Funktion...
    TxFunctionAutopilot& Open() {
        EXPECT_TRUE(aApp.GetDispatcher().Execute(SID_OPEN_FUNCTION_PILOT, PLX_CALL_SYNCHRON).bDone);
        TxFunctionAutopilot* p = TxGetFunctionAutopilot();
        // The method returns a reference, so it has nothing to give back without a dialog, and a
        // fatal gtest assertion would need a void function. It records the failure and aborts the
        // whole test program.
        if (!p) {
            ADD_FAILURE() << "no autopilot";
            std::abort();
        }
        return *p;
    }
    // The category must be selected first because it decides what the function list holds. The
    // function is then found by name, so its place within the category does not matter. A failed
    // ASSERT leaves this helper, not the calling test, which goes on with the old selection.
    static void Choose(TxFunctionAutopilot& r, uint16_t nCat, const char* pName) {
        Ctl<ListBox>(r, 3).Select(nCat);
        ListBox& rList = Ctl<ListBox>(r, 4);
        const uint16_t nPos = rList.GetEntryPos(String(pName));
        ASSERT_NE(nPos, LISTBOX_ENTRY_NOTFOUND) << pName;
        rList.Select(nPos);
    }
    // A number alone does not name a control: 4 is the function list as a ListBox, but the first
    // argument's name as a FixedText. The type given to Ctl is part of the lookup.
    static std::string TextOf(TxFunctionAutopilot& r, uint16_t nId) { return Ctl<FixedText>(r, nId).GetText().ToUtf8(); }
    static std::string Formula(TxFunctionAutopilot& r) { return Ctl<Edit>(r, 24).GetText().ToUtf8(); }
    // Reads the formula back from the document, where the spacing is tighter than in the dialog:
    // "=SUMME( A1:A3 )" there is "=SUMME(A1:A3)" here.
    std::string CellFormula(uint16_t c, uint16_t r) {
        String a;
        Doc().GetFormula(c, r, 0, a);
        return a.ToUtf8();
    }
    // Catches both kinds of mismatch: a box that was expected and never came, and one that came
    // without being expected.
    void NoBoxesLeft() {
        EXPECT_EQ(aBoxes.GetPending(), 0u);
        for (const String& r : aBoxes.GetUnexpected()) ADD_FAILURE() << r.ToUtf8();
    }
};

TEST(TxFunctionAutopilot, SumOverMarkedCellsGoesIntoTheCursorCell) {
    PilotWindow w;
    w.Cursor(1, 2);
    EXPECT_TRUE(w.aApp.GetDispatcher().QueryState(SID_OPEN_FUNCTION_PILOT).IsEnabled());
    TxFunctionAutopilot& r = w.Open();
    EXPECT_TRUE(w.aApp.IsRefInputMode());
    // A second one does not open while it is.
    EXPECT_FALSE(w.aApp.GetDispatcher().QueryState(SID_OPEN_FUNCTION_PILOT).IsEnabled());
    EXPECT_FALSE(w.aApp.GetDispatcher().Execute(SID_OPEN_FUNCTION_PILOT, PLX_CALL_SYNCHRON).bDone);
    // All functions first, then by category.
    EXPECT_EQ(Ctl<ListBox>(r, 3).GetSelectEntryPos(), 0);
    // The full list is pinned to an exact count, so adding or removing a function changes this
    // number.
    EXPECT_EQ(Ctl<ListBox>(r, 4).GetEntryCount(), 216);
    PilotWindow::Choose(r, CAT_MATH, "SUMME");
    EXPECT_EQ(PilotWindow::TextOf(r, 105), "SUMME( Zahl1; Zahl2; ...  )");
    EXPECT_EQ(PilotWindow::TextOf(r, 106), "Gibt die Summe der Argumente zurück.");
    EXPECT_EQ(PilotWindow::TextOf(r, 4), "Zahl1");
    EXPECT_EQ(PilotWindow::TextOf(r, 30), "Zahl1 (erforderlich)");
    // Cells marked in the table go into the argument, relative.
    w.pShell->SetReference(0, 2, 0, 0, 0, 0);
    // The range was marked backwards, from row 2 up to row 0 of column 0, yet the argument reads
    // in ascending order, A1:A3 and not A3:A1.
    EXPECT_EQ(Ctl<Edit>(r, 12).GetText().ToUtf8(), "A1:A3");
    // The range alone gives its first cell's value, marked as such.
    EXPECT_EQ(PilotWindow::TextOf(r, 16), "1 ...");
    EXPECT_EQ(PilotWindow::TextOf(r, 20), "6");
    EXPECT_EQ(PilotWindow::Formula(r), "=SUMME( A1:A3 )");
    // A repeating argument offers the next field, optional.
    EXPECT_TRUE(Ctl<Edit>(r, 13).IsVisible());
    EXPECT_EQ(PilotWindow::TextOf(r, 5), "Zahl2");
    Picture(r, "function-autopilot.png");
    Ctl<PushButton>(r, 100).Click();
    EXPECT_EQ(TxGetFunctionAutopilot(), nullptr);
    EXPECT_FALSE(w.aApp.IsRefInputMode());
    Application::Reschedule();
    EXPECT_EQ(w.CellFormula(1, 2), "=SUMME(A1:A3)");
    EXPECT_EQ(w.Doc().GetValue(1, 2, 0), 6.0);
    // It is one undoable input.
    w.aApp.GetDispatcher().Execute(PLX_SID_UNDO, PLX_CALL_SYNCHRON);
    // A single undo has to bring the cell back to empty; if the dialog had entered its formula in
    // two steps, something would remain here.
    EXPECT_EQ(w.Doc().GetCellType(1, 2, 0), CELLTYPE_NONE);
    w.NoBoxesLeft();
}

TEST(TxFunctionAutopilot, NestedCallGoesIntoItsArgument) {
    PilotWindow w;
    w.Cursor(2, 0);
    TxFunctionAutopilot& r = w.Open();
    PilotWindow::Choose(r, CAT_LOGICAL, "WENN");
    EXPECT_EQ(PilotWindow::TextOf(r, 6), "Sonst_Wert");
    // A1 holds 1 in the test table, so the comparison gives WAHR, and the root taken of it further
    // down is 1 as well.
    Ctl<Edit>(r, 12).Type(String("A1>0"));
    EXPECT_EQ(PilotWindow::TextOf(r, 16), "WAHR");
    // A marked cell goes into the field the user is in.
    Ctl<Edit>(r, 14).Focus();
    EXPECT_EQ(PilotWindow::TextOf(r, 30), "Sonst_Wert (optional)");
    w.pShell->SetReference(1, 4, 0, 1, 4, 0);
    EXPECT_EQ(Ctl<Edit>(r, 14).GetText().ToUtf8(), "B5");
    // Clearing the field drops the optional third argument again. Otherwise B5 would appear as a
    // third argument in the formula checked below.
    Ctl<Edit>(r, 14).Type(String());
    // The button beside Dann_Wert chooses a function for it.
    Ctl<PushButton>(r, 9).Click();
    EXPECT_EQ(r.GetNestingDepth(), 1);
    EXPECT_TRUE(Ctl<PushButton>(r, 101).IsEnabled());
    PilotWindow::Choose(r, CAT_MATH, "WURZEL");
    // The nested level uses the same rows again, so edit 12 now stands for WURZEL's argument,
    // while the text "A1>0" typed for WENN is kept aside and comes back later.
    w.pShell->SetReference(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(Ctl<Edit>(r, 12).GetText().ToUtf8(), "A1");
    // The formula being built shows the inner call in its place.
    EXPECT_EQ(PilotWindow::Formula(r), "=WENN( A1>0; WURZEL( A1 ) )");
    Picture(r, "function-autopilot-nested.png");
    // Button 100 depends on the depth: inside a nested call it hands the call to the outer
    // argument and goes up one level, while at depth 0 it enters the formula and closes the
    // dialog.
    Ctl<PushButton>(r, 100).Click();  // Übernehmen
    EXPECT_EQ(r.GetNestingDepth(), 0);
    EXPECT_EQ(PilotWindow::TextOf(r, 105), "WENN( Prüfung; Dann_Wert; Sonst_Wert )");
    EXPECT_EQ(Ctl<Edit>(r, 12).GetText().ToUtf8(), "A1>0");
    EXPECT_EQ(Ctl<Edit>(r, 13).GetText().ToUtf8(), "WURZEL( A1 )");
    EXPECT_EQ(PilotWindow::TextOf(r, 17), "1");
    Ctl<Edit>(r, 14).Type(String("0"));
    EXPECT_EQ(PilotWindow::TextOf(r, 20), "1");
    Ctl<PushButton>(r, 100).Click();
    Application::Reschedule();
    EXPECT_EQ(w.CellFormula(2, 0), "=WENN(A1>0;WURZEL(A1);0)");
    EXPECT_EQ(w.Doc().GetValue(2, 0, 0), 1.0);
    w.NoBoxesLeft();
}

TEST(TxFunctionAutopilot, RowsScrollOverSevenArgumentsAndKeepWhatWasTyped) {
    PilotWindow w;
    TxFunctionAutopilot& r = w.Open();
    PilotWindow::Choose(r, 3, "VDB");
    PushButton& rUp = Ctl<PushButton>(r, 21);
    PushButton& rDown = Ctl<PushButton>(r, 22);
    EXPECT_TRUE(rDown.IsVisible());
    EXPECT_FALSE(rUp.IsEnabled());
    Ctl<Edit>(r, 12).Type(String("1000"));
    // VDB has 7 arguments and the dialog 4 rows, and a click moves by one argument, so 7 - 4 = 3
    // clicks reach the end and switch the button off.
    for (int i = 0; i < 3; ++i) rDown.Click();
    EXPECT_FALSE(rDown.IsEnabled());
    // Rows 0..3 show arguments 4..7 now.
    EXPECT_EQ(PilotWindow::TextOf(r, 4), "Anfang");
    EXPECT_EQ(Ctl<Edit>(r, 12).GetText().ToUtf8(), "");
    Ctl<Edit>(r, 12).Type(String("7"));
    rUp.Click();
    // One step back makes argument 3 the first row, so the 7 typed for argument 4 has to appear in
    // row 1, which is edit 13. Texts belong to arguments, not to rows.
    EXPECT_EQ(Ctl<Edit>(r, 13).GetText().ToUtf8(), "7");
    rUp.Click();
    rUp.Click();
    EXPECT_EQ(PilotWindow::TextOf(r, 4), "Anschaffungswert");
    EXPECT_EQ(Ctl<Edit>(r, 12).GetText().ToUtf8(), "1000");
    // A function of fewer arguments shows no scroll buttons.
    PilotWindow::Choose(r, CAT_MATH, "ABS");
    EXPECT_FALSE(rDown.IsVisible());
    EXPECT_FALSE(Ctl<Edit>(r, 13).IsVisible());
    // Left open: the program's end closes it.
}

TEST(TxFunctionAutopilot, ZurueckLeavesTheArgumentAsItWas) {
    PilotWindow w;
    TxFunctionAutopilot& r = w.Open();
    PilotWindow::Choose(r, CAT_MATH, "ABS");
    Ctl<Edit>(r, 12).Type(String("-2"));
    Ctl<PushButton>(r, 8).Click();
    PilotWindow::Choose(r, CAT_MATH, "PI");
    // While the nested call is open it stands in for the typed -2 in the formula, though the -2
    // itself is not lost.
    EXPECT_EQ(PilotWindow::Formula(r), "=ABS( PI() )");
    // Button 101 leaves the nested level without taking its call over, unlike button 100 in the
    // test above.
    Ctl<PushButton>(r, 101).Click();
    EXPECT_EQ(r.GetNestingDepth(), 0);
    EXPECT_EQ(PilotWindow::Formula(r), "=ABS( -2 )");
    EXPECT_EQ(PilotWindow::TextOf(r, 20), "2");
    Ctl<PushButton>(r, 102).Click();
    Application::Reschedule();
    EXPECT_EQ(w.Doc().GetCellType(0, 0, 0), CELLTYPE_VALUE);
    w.NoBoxesLeft();
}

TEST(TxFunctionAutopilot, AnArgumentThatDoesNotCompileShowsTheMessageAndKeepsOkOff) {
    PilotWindow w;
    w.Cursor(3, 3);
    TxFunctionAutopilot& r = w.Open();
    PilotWindow::Choose(r, CAT_MATH, "ABS");
    Ctl<Edit>(r, 12).Type(String("A1+"));
    // The compiler's message: an operand is missing.
    String aMsg;
    GetErrorMessage(TXERR_OPERANDEXPECTED, aMsg);
    EXPECT_EQ(PilotWindow::TextOf(r, 16), aMsg.ToUtf8() + " (Err:510)");
    // A search with rfind from position 0 can match at the very start and nowhere else, so this is
    // a test for the prefix; the text is printed if it differs.
    EXPECT_EQ(PilotWindow::TextOf(r, 20).rfind("Fehler: ", 0), 0u) << PilotWindow::TextOf(r, 20);
    EXPECT_FALSE(Ctl<PushButton>(r, 100).IsEnabled());
    EXPECT_FALSE(r.IsFormulaValid());
    // Clicking the disabled button must have no effect. Comparing the address shows that the same
    // dialog is still open, not a new one.
    Ctl<PushButton>(r, 100).Click();
    EXPECT_EQ(TxGetFunctionAutopilot(), &r);
    // A formula that compiles but computes an error may be entered.
    Ctl<Edit>(r, 12).Type(String("1/0"));
    EXPECT_TRUE(r.IsFormulaValid());
    EXPECT_EQ(PilotWindow::TextOf(r, 20).rfind("Fehler: ", 0), 0u) << PilotWindow::TextOf(r, 20);
    // A result that asks for a date format shows in it, and the base cell
    // takes no format from it.
    const uint32_t nFormat = w.Doc().GetNumberFormat(3, 3, 0);
    // Choosing another function at depth 0 replaces ABS and its argument, so the three fields can
    // be filled from scratch.
    PilotWindow::Choose(r, 2, "DATUM");
    Ctl<Edit>(r, 12).Type(String("2026"));
    Ctl<Edit>(r, 13).Type(String("12"));
    Ctl<Edit>(r, 14).Type(String("27"));
    EXPECT_EQ(PilotWindow::TextOf(r, 20), "27.12.2026");
    EXPECT_EQ(w.Doc().GetNumberFormat(3, 3, 0), nFormat);
    // Abbrechen changes nothing.
    Ctl<PushButton>(r, 102).Click();
    EXPECT_EQ(TxGetFunctionAutopilot(), nullptr);
    Application::Reschedule();
    EXPECT_EQ(w.Doc().GetCellType(3, 3, 0), CELLTYPE_NONE);
    // The constructor emptied the undo list, so a count of zero means that neither the trial
    // calculations nor the cancelled dialog left an action.
    EXPECT_FALSE(w.aDocShell.GetUndoManager()->GetUndoActionCount());
    w.NoBoxesLeft();
}

TEST(TxFunctionAutopilot, EachRunComputesAtItsOwnCursorCell) {
    PilotWindow w;
    // Two runs in one window show that the base cell is taken afresh at each opening. ZEILE
    // without an argument gives the row of the cell it stands in, counted from 1: row index 2
    // gives 3, and index 6 gives 7.
    for (uint16_t nRow : {2, 6}) {
        w.Cursor(2, nRow);
        TxFunctionAutopilot& r = w.Open();
        EXPECT_EQ(r.GetBase(), TxAddress(2, nRow, 0));
        PilotWindow::Choose(r, CAT_TABLE, "ZEILE");
        EXPECT_EQ(PilotWindow::TextOf(r, 20), std::to_string(nRow + 1));
        // Without automatic calculation the dialog still computes.
        w.Doc().SetAutoCalc(false);
        Ctl<Edit>(r, 12).Type(String("A4"));
        EXPECT_EQ(PilotWindow::TextOf(r, 20), "4");
        // The argument is emptied again so that the formula entered is plain ZEILE(); with A4 left
        // in, both cells would hold 4.
        Ctl<Edit>(r, 12).Type(String());
        // Automatic calculation has to be on again before the formula is entered, as the cell's
        // value is read straight afterwards.
        w.Doc().SetAutoCalc(true);
        Ctl<PushButton>(r, 100).Click();
        Application::Reschedule();
        EXPECT_EQ(w.Doc().GetValue(2, nRow, 0), nRow + 1.0);
    }
    w.NoBoxesLeft();
}

TEST(TxFunctionAutopilot, TheInputLinesButtonOpensItAndATypedFormulaTakesTheCall) {
    PilotWindow w;
    w.Cursor(1, 1);
    TxInputController& rInput = *w.pShell->GetInputController();
    // Typed into the input line: "=2*"; the call goes in at the cursor.
    for (char c : std::string("=2*")) w.pShell->KeyInput(Key(c == '=' ? KEY_EQUAL : c == '2' ? uint16_t(KEY_0 + 2) : 0, c));
    ASSERT_EQ(rInput.GetInputText().ToUtf8(), "=2*");
    // Select(3) stands for a press of the input line's button, not for a text position: the
    // autopilot is expected to be open right after it, without a dispatcher command.
    rInput.GetInputLine()->Select(3);
    TxFunctionAutopilot* p = TxGetFunctionAutopilot();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(w.pShell->IsFunctionAutoPilotOpen());
    PilotWindow::Choose(*p, CAT_MATH, "ABS");
    Ctl<Edit>(*p, 12).Type(String("-3"));
    Ctl<PushButton>(*p, 100).Click();
    Application::Reschedule();
    // The call goes in as text with the dialog's own spacing. The cell stays empty because the
    // input is still being edited; Return then enters it, and 2 * ABS(-3) gives 6.
    EXPECT_EQ(rInput.GetInputText().ToUtf8(), "=2*ABS( -3 )");
    EXPECT_EQ(w.Doc().GetCellType(1, 1, 0), CELLTYPE_NONE);
    w.pShell->KeyInput(Key(KEY_RETURN, 0));
    EXPECT_EQ(w.Doc().GetValue(1, 1, 0), 6.0);
    w.NoBoxesLeft();
}

}  // namespace
