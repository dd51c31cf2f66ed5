// Typing into cells: keys injected into the input controller over a table
// view of a small document, the resulting cell contents read back from the
// document. The host stands in for the view shell: it runs "InputLineEnter"
// as the shell does (EnterData, or EnterEditCell for rich text) and records
// the rest.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ViewTestEnvironment.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "obgui/DialogSeam.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxItemSet.h"
#include "textengine/EditEngine.h"
#include "view/TxTabView.h"
#include "view/input/TxInputController.h"
#include "view/input/TxInputLine.h"

namespace {

// Each call is kept in a vector in call order, so a test can compare what the controller asked for
// with what the document then holds.
class FakeShell : public TxInputHost {
public:
    explicit FakeShell(TxDocument* pDoc) : pDoc_(pDoc), aFrame_(nullptr), aView_(&aFrame_, pDoc) {
        aFrame_.SetSizePixel(Size(640, 400));
        aView_.LayoutWindows(Point(0, 0), Size(640, 400));
    }
    TxDocument* GetDocument() override { return pDoc_; }
    TxTabView* GetTabView() override { return &aView_; }
    // The call is recorded before it is carried out. bMatrix is only recorded: EnterData gets no
    // such flag, so a matrix enter stores its text like an ordinary one here.
    void ExecuteEnter(bool bMatrix, const TxInputState& rState) override {
        aEnters.push_back({bMatrix, rState.aText, rState.pObject != nullptr});
        const TxAddress& p = rState.aCursor;
        // A text object means rich text and goes in as an edit cell; without one the plain string
        // is handed over. The target is the cursor stored in the state, not the view's own.
        if (rState.pObject)
            aView_.EnterEditCell(p.GetCol(), p.GetRow(), p.GetTab(), *rState.pObject);
        else
            aView_.EnterData(p.GetCol(), p.GetRow(), p.GetTab(), rState.aText);
    }
    // Only the Shift state is noted, 1 with Shift and 0 without. No cursor moves, so a test that
    // goes on in another cell has to call MoveTo itself.
    void MoveCursorEnter(bool bShift) override { aMoves.push_back(bShift ? 1 : 0); }
    // Claims each key it is handed, so from the controller's side the shell has taken it.
    bool ShellKeyInput(const KeyEvent& rEvt) override {
        aShellKeys.push_back(rEvt.nCode);
        return true;
    }
    void Broadcast(uint16_t nHint) override { aHints.push_back(nHint); }
    void ExecuteSlot(uint16_t nSlot) override { aSlots.push_back(nSlot); }
    bool IsFunctionAutoPilotOpen() override { return bPilotOpen; }
    Window* GetDialogParent() override { return &aFrame_; }

    Window& GetFrame() { return aFrame_; }
    // Counts one hint number over the whole life of the shell; nothing resets the list between
    // steps of a test.
    int CountHints(uint16_t n) const { return static_cast<int>(std::count(aHints.begin(), aHints.end(), n)); }

    struct Enter {
        bool bMatrix;
        String aText;
        bool bRich;
    };
    std::vector<Enter> aEnters;
    std::vector<int> aMoves;
    std::vector<uint16_t> aShellKeys;
    std::vector<uint16_t> aHints;
    std::vector<uint16_t> aSlots;
    bool bPilotOpen = false;

private:
    TxDocument* pDoc_;
    // Must stay declared before aView_: members are built in this order, and the view is given the
    // address of the frame.
    Window aFrame_;
    TxTabView aView_;
};

// The character is always set, the key code only for digits, letters and the space; signs such as
// "=" or ";" keep the default code. Both cases share a code: 'c' and 'C' give KEY_A + 2, and no
// Shift bit is added for the capital.
KeyEvent Char(char c) {
    KeyEvent e;
    e.cCharCode = c;
    if (c >= '0' && c <= '9')
        e.nCode = static_cast<uint16_t>(KEY_0 + (c - '0'));
    else if (c >= 'A' && c <= 'Z')
        e.nCode = static_cast<uint16_t>(KEY_A + (c - 'A'));
    else if (c >= 'a' && c <= 'z')
        e.nCode = static_cast<uint16_t>(KEY_A + (c - 'a'));
    else if (c == ' ')
        e.nCode = KEY_SPACE;
    return e;
}

// A key without a character. Modifiers are or-ed into the code by the caller, as in KEY_RETURN |
// KEY_SHIFT.
KeyEvent Key(uint16_t nCode) {
    KeyEvent e;
    e.nCode = nCode;
    return e;
}

// The controller over a fresh document with the cursor on a cell.
struct Fixture {
    // The order of these three members matters: the shell keeps a raw pointer to the document and
    // the controller gets the shell's frame, so each must be built after, and destroyed before,
    // the one it uses.
    std::unique_ptr<TxDocument> pDoc = MakeGridDocument();
    FakeShell aShell{pDoc.get()};
    TxInputController aInput{&aShell.GetFrame()};

    Fixture() {
        aInput.SetHost(&aShell);
        MoveTo(0, 0, 0);
    }
    // Runs before any member is destroyed, so the host is detached while controller and shell both
    // still exist.
    ~Fixture() { aInput.SetHost(nullptr); }
    // Plays the shell's part on a cursor move: reads the cell's input text and reports it with the
    // cursor and both block ends on that cell. Arguments are column, row, table from 0, so (0, 1,
    // 0) is A2. After a direct change to the document, calling it again gives the controller the
    // new content.
    void MoveTo(uint16_t c, uint16_t r, uint16_t t) {
        String aText;
        pDoc->GetInputString(c, r, t, aText);
        const TxInputState aState(TxAddress(c, r, t), TxAddress(c, r, t), TxAddress(c, r, t), aText);
        aInput.StateChanged(&aState);
    }
    // Drops the result of KeyInput; a test that cares whether a key is taken calls KeyInput
    // itself.
    void Type(const std::string& s) {
        for (char c : s) aInput.KeyInput(Char(c));
    }
    // The text as it would be edited, where Shown gives the displayed one: for a cell with "=2*3"
    // Shown returns "6".
    std::string Input(uint16_t c, uint16_t r, uint16_t t = 0) const {
        String a;
        pDoc->GetInputString(c, r, t, a);
        return std::string(a.GetStr(), a.Len());
    }
    std::string Shown(uint16_t c, uint16_t r, uint16_t t = 0) const {
        String a;
        pDoc->GetString(c, r, t, a);
        return std::string(a.GetStr(), a.Len());
    }
};

}  // namespace

TEST(TxInputController, TypingValuesOfEachKind) {
    // What the document makes of a typed text: hand-computed from the
    // German number format (decimal comma) and the formula's arithmetic.
    struct Row {
        const char* name;
        const char* typed;
        uint16_t kind;  // CELLTYPE_*
        const char* shown;
    } rows[] = {
        {"integer", "5", CELLTYPE_VALUE, "5"},
        {"decimal comma", "1,5", CELLTYPE_VALUE, "1,5"},
        {"text", "Hallo Welt", CELLTYPE_STRING, "Hallo Welt"},
        {"formula", "=2*3", CELLTYPE_FORMULA, "6"},
        {"German function and ;", "=SUMME(1;2;3)", CELLTYPE_FORMULA, "6"},
        {"lone equals sign is text", "=", CELLTYPE_STRING, "="},
    };
    for (const Row& r : rows) {
        // A new document and shell for each row, so the single recorded enter below belongs to
        // this row alone.
        Fixture f;
        f.Type(r.typed);
        EXPECT_EQ(f.aInput.GetMode(), 1) << r.name;
        EXPECT_TRUE(f.aInput.KeyInput(Key(KEY_RETURN))) << r.name;
        EXPECT_EQ(f.pDoc->GetCellType(0, 0, 0), r.kind) << r.name;
        EXPECT_EQ(f.Shown(0, 0), r.shown) << r.name;
        EXPECT_EQ(f.aInput.GetMode(), 0) << r.name;
        // ASSERT, not EXPECT: the next line indexes the first record, which must exist.
        ASSERT_EQ(f.aShell.aEnters.size(), 1u) << r.name;
        EXPECT_FALSE(f.aShell.aEnters[0].bRich) << r.name;
    }
}

TEST(TxInputController, FirstKeyReplacesTheOldContent) {
    Fixture f;
    f.pDoc->SetString(0, 0, 0, String("alt"));
    // "alt" was written past the controller; this second move to the same cell reports it as the
    // current content, which the typed "5" must then replace rather than extend.
    f.MoveTo(0, 0, 0);
    f.Type("5");
    EXPECT_EQ(std::string(f.aInput.GetEditEngine().GetText().GetStr()), "5");
    f.aInput.KeyInput(Key(KEY_RETURN));
    EXPECT_EQ(f.pDoc->GetValue(0, 0, 0), 5.0);
}

// Return and Tab both store the text, but only Return asks for a cursor move, while Tab is passed
// on to the shell. Escape is taken as well, yet drops the "7" and leaves the cell empty.
TEST(TxInputController, ReturnTabEscape) {
    struct Row {
        const char* name;
        uint16_t key;
        bool taken;
        std::vector<int> moves;  // MoveCursorEnter values
        size_t shellKeys;        // keys handed to the shell
        const char* cell;        // A1 afterwards
    } rows[] = {
        {"Return", KEY_RETURN, true, {0}, 0, "7"},
        {"Shift+Return", KEY_RETURN | KEY_SHIFT, true, {1}, 0, "7"},
        {"Tab", KEY_TAB, true, {}, 1, "7"},
        {"Escape", KEY_ESCAPE, true, {}, 0, ""},
    };
    for (const Row& r : rows) {
        Fixture f;
        f.Type("7");
        EXPECT_EQ(f.aInput.KeyInput(Key(r.key)), r.taken) << r.name;
        EXPECT_EQ(f.aShell.aMoves, r.moves) << r.name;
        EXPECT_EQ(f.aShell.aShellKeys.size(), r.shellKeys) << r.name;
        EXPECT_EQ(f.Input(0, 0), r.cell) << r.name;
        EXPECT_EQ(f.aInput.GetMode(), 0) << r.name;
    }
}

TEST(TxInputController, KeysThatAreNotTaken) {
    Fixture f;
    // The same key is taken in ReturnTabEscape, where an input is running.
    EXPECT_FALSE(f.aInput.KeyInput(Key(KEY_ESCAPE)));  // no input runs
    EXPECT_FALSE(f.aInput.KeyInput(Key(KEY_A | KEY_MOD2)));
    EXPECT_FALSE(f.aInput.KeyInput(Key(KEY_TAB | KEY_MOD1)));
    EXPECT_FALSE(f.aInput.IsInputStarted());
    EXPECT_TRUE(f.aShell.aEnters.empty());
}

TEST(TxInputController, ReferenceModeHints) {
    Fixture f;
    f.Type("=A1");
    EXPECT_TRUE(f.aInput.IsReferenceMode());
    // One hint for three typed characters: it marks the change of mode, not each key.
    EXPECT_EQ(f.aShell.CountHints(TXHINT_REFMODE), 1);
    // Deleting the "=" ends reference mode.
    f.aInput.KeyInput(Key(KEY_HOME));
    // Home has put the cursor in front of the "=", so Delete removes just that and "A1" remains.
    f.aInput.KeyInput(Key(KEY_DELETE));
    EXPECT_FALSE(f.aInput.IsReferenceMode());
    // The count is cumulative: one hint for entering the mode and one for leaving it.
    EXPECT_EQ(f.aShell.CountHints(TXHINT_REFMODE), 2);
}

TEST(TxInputController, TwoParagraphsGoAsRichText) {
    Fixture f;
    f.Type("ab");
    // With KEY_MOD1 Return breaks the paragraph and the input goes on; the plain Return further
    // down enters it.
    f.aInput.KeyInput(Key(KEY_RETURN | KEY_MOD1));
    f.Type("cd");
    EXPECT_EQ(f.aInput.GetEditEngine().GetParagraphCount(), 2);
    f.aInput.KeyInput(Key(KEY_RETURN));
    ASSERT_EQ(f.aShell.aEnters.size(), 1u);
    EXPECT_TRUE(f.aShell.aEnters[0].bRich);
    EXPECT_EQ(f.pDoc->GetCellType(0, 0, 0), CELLTYPE_EDIT);
}

TEST(TxInputController, MatrixInputIsNeverRich) {
    Fixture f;
    f.Type("ab");
    f.aInput.KeyInput(Key(KEY_RETURN | KEY_MOD1));
    f.Type("cd");
    // Called directly instead of through a key; the argument arrives at the host as bMatrix. The
    // same two paragraphs entered with Return go as rich text in the test above.
    f.aInput.Enter(true);
    ASSERT_EQ(f.aShell.aEnters.size(), 1u);
    EXPECT_TRUE(f.aShell.aEnters[0].bMatrix);
    EXPECT_FALSE(f.aShell.aEnters[0].bRich);
}

TEST(TxInputController, FormulaThatDoesNotCompileStays) {
    Fixture f;
    f.pDoc->SetValue(0, 0, 0, 4.0);
    f.MoveTo(0, 0, 0);
    ScriptedDialogs aDialogs;
    // Has to be announced before the Return that brings the box up.
    aDialogs.ExpectBox(BOX_ERROR, String("Fehler:"), RET_OK);
    f.Type("=SUMME(1;2");
    // The key counts as taken although the formula is not accepted.
    EXPECT_TRUE(f.aInput.KeyInput(Key(KEY_RETURN)));
    for (const String& s : aDialogs.GetUnexpected()) ADD_FAILURE() << s.GetStr();
    // Nothing pending means that the announced box did appear; the loop above reports any other
    // one by its text.
    EXPECT_EQ(aDialogs.GetPending(), 0u);
    // The cell is unchanged, the text still there, the cursor did not move.
    EXPECT_EQ(f.pDoc->GetValue(0, 0, 0), 4.0);
    EXPECT_TRUE(f.aShell.aMoves.empty());
    EXPECT_TRUE(f.aInput.IsInputStarted());
    EXPECT_EQ(std::string(f.aInput.GetEditEngine().GetText().GetStr()), "=SUMME(1;2");
    // Corrected, it goes in.
    f.Type(")");
    f.aInput.KeyInput(Key(KEY_RETURN));
    EXPECT_EQ(f.pDoc->GetCellType(0, 0, 0), CELLTYPE_FORMULA);
    EXPECT_EQ(f.pDoc->GetValue(0, 0, 0), 3.0);
}

TEST(TxInputController, ProtectedCellRefusesTheInput) {
    Fixture f;
    // Set after the fixture has reported the cursor, without a further MoveTo: the refusal has to
    // show at the key itself.
    f.pDoc->SetTabProtection(0, true, String());
    ScriptedDialogs aDialogs;
    aDialogs.ExpectBox(BOX_INFO, String("gesch"), RET_OK);
    EXPECT_FALSE(f.aInput.KeyInput(Char('1')));
    // Only one box is announced, so a second one would turn up among the unexpected ones.
    EXPECT_FALSE(f.aInput.KeyInput(Char('2')));  // still refused: no second box
    EXPECT_TRUE(aDialogs.GetUnexpected().empty());
    EXPECT_EQ(aDialogs.GetPending(), 0u);
    EXPECT_EQ(f.aInput.GetMode(), 0);
    EXPECT_EQ(f.pDoc->GetCellType(0, 0, 0), CELLTYPE_NONE);
}

TEST(TxInputController, CursorMoveCommitsThePendingInput) {
    Fixture f;
    f.Type("42");
    // No Return is pressed: the report of another position is what commits. The text must go to
    // the old cell A1, not to the one just reported.
    f.MoveTo(0, 1, 0);  // the cursor went to A2 while typing
    EXPECT_EQ(f.pDoc->GetValue(0, 0, 0), 42.0);
    EXPECT_EQ(f.aInput.GetEditPos(), TxAddress(0, 1, 0));
    EXPECT_FALSE(f.aInput.IsInputStarted());
    EXPECT_EQ(f.aInput.GetInputLine()->GetPositionBox().GetText(), String("A2"));
}

TEST(TxInputController, PickedReferences) {
    // Expected texts by hand from the rules: the table name is written when
    // the pick's table differs from the edit position's, or the two ends'
    // tables differ.
    Fixture f;
    // Gives the document a table with index 1; its name is read back so that the expected text
    // does not depend on how tables are named.
    f.pDoc->MakeTable(1);
    String aName1;
    f.pDoc->GetTableName(1, aName1);
    const std::string n1(aName1.GetStr(), aName1.Len());
    f.Type("=");
    // Column, row and table of one end, then of the other, here B3 before A1. The written
    // reference is put in order, A1 first, and carries the table name at both ends.
    f.aInput.SetReference(1, 2, 1, 0, 0, 1, f.pDoc.get(), false);
    EXPECT_EQ(std::string(f.aInput.GetEditEngine().GetText().GetStr()), "=" + n1 + ".A1:" + n1 + ".B3");
    // A second pick replaces the first.
    f.aInput.SetReference(2, 3, 0, 2, 3, 0, f.pDoc.get(), false);
    // Both ends are the same cell, so one address without a colon is written; the table is that of
    // the edit position, so no name.
    EXPECT_EQ(std::string(f.aInput.GetEditEngine().GetText().GetStr()), "=C4");
    // Typing goes on after the pick.
    f.Type("+");
    // The typed "+" has closed the earlier pick, so C4 stays and A1:A2 is added behind it.
    f.aInput.SetReference(0, 0, 0, 0, 1, 0, f.pDoc.get(), false);
    EXPECT_EQ(std::string(f.aInput.GetEditEngine().GetText().GetStr()), "=C4+A1:A2");
    // Append puts ";" before the new reference.
    f.aInput.SetReference(3, 0, 0, 3, 0, 0, f.pDoc.get(), true);
    EXPECT_EQ(std::string(f.aInput.GetEditEngine().GetText().GetStr()), "=C4+A1:A2;D1");
}

TEST(TxInputController, SumOfAColumnTypedAfterTheNumbers) {
    Fixture f;
    const char* aNumbers[] = {"10", "20", "12,5"};
    for (uint16_t r = 0; r < 3; ++r) {
        // Needed for every row, because the fake shell does not move the cursor after Return.
        f.MoveTo(0, r, 0);
        f.Type(aNumbers[r]);
        f.aInput.KeyInput(Key(KEY_RETURN));
    }
    f.MoveTo(0, 3, 0);
    f.Type("=SUMME(A1:A3)");
    f.aInput.KeyInput(Key(KEY_RETURN));
    // 10 + 20 + 12.5; the third number was typed with the German decimal comma.
    EXPECT_EQ(f.pDoc->GetValue(0, 3, 0), 42.5);
    EXPECT_EQ(f.Shown(0, 3), "42,5");
}

TEST(TxInputLine, FormulaButtonStartsAndEnters) {
    Fixture f;
    TxInputLine& rLine = *f.aInput.GetInputLine();
    // Button 5 has two roles: with no input running it starts one with "=", and while one runs it
    // shows "OK" and enters it, as the second Select does.
    rLine.Select(5);
    EXPECT_EQ(f.aInput.GetMode(), 3);
    EXPECT_TRUE(rLine.AreEditButtonsShown());
    EXPECT_EQ(rLine.GetButton(5).GetSymbol(), String("OK"));
    EXPECT_EQ(rLine.GetButton(4).GetSymbol(), String("X"));
    EXPECT_EQ(f.aInput.GetInputText(), String("="));
    // Typed in the line, the text becomes the input's.
    for (char c : std::string("3*4")) rLine.GetTextWindow().KeyInput(Char(c));
    EXPECT_EQ(std::string(f.aInput.GetEditEngine().GetText().GetStr()), "=3*4");
    rLine.Select(5);
    EXPECT_FALSE(rLine.AreEditButtonsShown());
    EXPECT_EQ(f.pDoc->GetValue(0, 0, 0), 12.0);
}

TEST(TxInputLine, PilotButtonWhileThePilotIsOpen) {
    Fixture f;
    TxInputLine& rLine = *f.aInput.GetInputLine();
    f.aShell.bPilotOpen = true;
    // With the pilot open the button brings up the edit buttons but runs no slot; once it is
    // closed, the same button asks the shell to open it.
    rLine.Select(3);
    EXPECT_TRUE(f.aShell.aSlots.empty());
    EXPECT_TRUE(rLine.AreEditButtonsShown());
    f.aShell.bPilotOpen = false;
    rLine.Select(3);
    EXPECT_EQ(f.aShell.aSlots, std::vector<uint16_t>{SID_OPEN_FUNCTION_PILOT});
}

TEST(TxInputLine, NarrowLineGivesTheTextWindowNoWidth) {
    Fixture f;
    TxInputLine& rLine = *f.aInput.GetInputLine();
    rLine.SetSizePixel(Size(100, TxInputLine::HEIGHT));
    rLine.Resize();
    // Exactly 0: the width must not turn negative when the line is too short for its other parts.
    EXPECT_EQ(rLine.GetTextWindow().GetSizePixel().width, 0);
}

TEST(TxInputLine, PositionBoxShowsBlockOrCell) {
    Fixture f;
    // Cursor, block start, block end, text. The end (1, 3) is B4; MoveTo passes equal ends, which
    // gives a single address.
    const TxInputState aBlock(TxAddress(0, 0, 0), TxAddress(0, 0, 0), TxAddress(1, 3, 0), String());
    f.aInput.StateChanged(&aBlock);
    EXPECT_EQ(f.aInput.GetInputLine()->GetPositionBox().GetText(), String("A1:B4"));
    f.MoveTo(2, 6, 0);
    EXPECT_EQ(f.aInput.GetInputLine()->GetPositionBox().GetText(), String("C7"));
}

TEST(TxInputController, AttributesOfTheWholeTextGoToTheCell) {
    struct Row {
        const char* name;
        uint16_t boldEnd;  // bold over 0 .. boldEnd of "abc"
        bool rich;
        uint16_t cellWeight;
    } rows[] = {
        {"all bold: a cell attribute, plain text", 3, false, WEIGHT_BOLD},
        {"part bold: rich text", 2, true, WEIGHT_NORMAL},
    };
    for (const Row& r : rows) {
        Fixture f;
        f.Type("abc");
        EditEngine& rEngine = f.aInput.GetEditEngine();
        PlxItemSet aSet(rEngine.GetEmptyItemSet());
        aSet.Put(WeightItem(EE_CHAR_WEIGHT, WEIGHT_BOLD));
        // Paragraph 0, from position 0 up to but not including boldEnd: 3 covers all of "abc", 2
        // only "ab".
        rEngine.QuickSetAttribs(aSet, 0, 0, r.boldEnd);
        f.aInput.KeyInput(Key(KEY_RETURN));
        ASSERT_EQ(f.aShell.aEnters.size(), 1u) << r.name;
        EXPECT_EQ(f.aShell.aEnters[0].bRich, r.rich) << r.name;
        EXPECT_EQ(f.pDoc->GetCellType(0, 0, 0), r.rich ? CELLTYPE_EDIT : CELLTYPE_STRING) << r.name;
        // With only a part bold the cell's own weight stays normal; the bold lives in the rich
        // text.
        const auto& rWeight = static_cast<const WeightItem&>(f.pDoc->GetPattern(0, 0, 0)->GetItem(ATTR_FONT_WEIGHT));
        EXPECT_EQ(rWeight.GetValue(), r.cellWeight) << r.name;
    }
}

TEST(TxInputController, TextTooLongForACellIsRefused) {
    // Two paragraphs of 40000 characters: 80001 with the line break, more
    // than a cell's 65535.
    Fixture f;
    f.pDoc->SetValue(0, 0, 0, 4.0);
    f.MoveTo(0, 0, 0);
    // Starts the input; the long text is then set straight in the engine, replacing the "x",
    // without passing through the controller.
    f.Type("x");
    std::vector<EditParagraph> aParas(2);
    aParas[0].text = String(std::string(40000, 'a').c_str());
    aParas[1].text = String(std::string(40000, 'b').c_str());
    f.aInput.GetEditEngine().SetText(EditTextObject(std::move(aParas)));
    ScriptedDialogs aDialogs;
    aDialogs.ExpectBox(BOX_ERROR, String("65535"), RET_OK);
    f.aInput.KeyInput(Key(KEY_RETURN));
    for (const String& s : aDialogs.GetUnexpected()) ADD_FAILURE() << s.GetStr();
    EXPECT_EQ(aDialogs.GetPending(), 0u);
    // The refusal comes before the host is asked to enter anything, so the old value stays and the
    // input keeps running.
    EXPECT_TRUE(f.aShell.aEnters.empty());
    EXPECT_EQ(f.pDoc->GetValue(0, 0, 0), 4.0);
    EXPECT_TRUE(f.aInput.IsInputStarted());
}
