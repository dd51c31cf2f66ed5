// The table view shell as the active window of the application: its key
// table, the cursor and not-available slots through the dispatcher, the
// sub-shell switches, the hints it reacts to, input that comes while a
// dialog runs, renaming a table, zoom and a second window.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "app/TxShells.h"
#include "app/TxTabViewShell.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "dialogs/TxStringInputDialog.h"
#include "obgui/Application.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "obgui/Fraction.h"
#include "plxcore/PlxHint.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "view/TxTableTabBar.h"
#include "view/TxViewFunc.h"
#include "view/input/TxInputLine.h"

namespace {

KeyEvent Key(uint16_t nCode, uint16_t nModifier = 0, char c = 0) {
    KeyEvent e;
    e.nCode = uint16_t(nCode | nModifier);
    e.cCharCode = c;
    return e;
}

KeyEvent Digit(char c) { return Key(uint16_t(KEY_0 + (c - '0')), 0, c); }

// Serves the slots the key table sends through the dispatcher, above the
// view shell, and keeps what it was sent: the slot and its 16-bit argument
// (-1 for none).
class SpyShell final : public PlxShell {
public:
    struct Call {
        uint16_t nSlot;
        int32_t nValue;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> aCalls;

    const PlxInterface* GetInterface() const override {
        static const PlxSlot aSlots[] = {
            {5713, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, Exec, nullptr, nullptr, "Delete", 0, 0},
            {5731, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, Exec, nullptr, nullptr, "CursorDown", 0, 0},
            {5732, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, Exec, nullptr, nullptr, "CursorUp", 0, 0},
            {5733, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, Exec, nullptr, nullptr, "CursorLeft", 0, 0},
            {5734, 0x7FC0, 0x4411, PLX_NO_MASTER, 0, Exec, nullptr, nullptr, "CursorRight", 0, 0},
        };
        static PlxInterface aInterface("Spy", 0, 999, nullptr, nullptr, aSlots, uint16_t(std::size(aSlots)));
        static const bool bInit = (aInterface.Init(), true);
        (void)bInit;
        return &aInterface;
    }

private:
    static void Exec(PlxRequest& rReq, PlxShell& rShell) {
        const PlxUInt16Item* p = rReq.GetArgOf<PlxUInt16Item>(rReq.GetSlot());
        static_cast<SpyShell&>(rShell).aCalls.push_back({rReq.GetSlot(), p ? int32_t(p->GetValue()) : -1});
        rReq.Done();
    }
};

// The window of the tests, with its keys and its mark.
struct Window1 : TxTestWindow {
    void Cursor(uint16_t c, uint16_t r) { pShell->GetView().SetCursor(c, r); }
    bool Press(uint16_t nKey, uint16_t nMod = 0, char c = 0) { return pShell->KeyInput(Key(nKey, nMod, c)); }
    void Type(const std::string& s) {
        for (char c : s) pShell->KeyInput(c >= '0' && c <= '9' ? Digit(c) : Key(c == '=' ? KEY_EQUAL : 0, 0, c));
    }
    // The marked area as "c1,r1:c2,r2", "" when nothing is marked.
    std::string Mark() {
        uint16_t c1, r1, t1, c2, r2, t2;
        if (Doc().IsMarked())
            Doc().GetMarkArea(c1, r1, t1, c2, r2, t2);
        else if (Doc().IsMultiMarked())
            Doc().GetMultiMarkArea(c1, r1, t1, c2, r2, t2);
        else
            return "";
        return std::to_string(c1) + "," + std::to_string(r1) + ":" + std::to_string(c2) + "," + std::to_string(r2);
    }
    TxTableTabBar& TabBar() { return dynamic_cast<TxTableTabBar&>(pShell->GetView().GetTabBar()); }
};

}  // namespace

TEST(TxTabViewShellKeys, KeyTable) {
    // The spy above the view shell takes the slots, so a key that goes
    // through the dispatcher leaves the cursor; the moves are worked out by
    // hand over the data A1:A5, B1:D1 (block ends A5 and D1, last used cell
    // D5, data area A1:D5), marks as "first col,row:last col,row".
    const uint16_t S = KEY_SHIFT, C = KEY_MOD1, A = KEY_MOD2;
    struct Row {
        const char* pName;
        uint16_t nCol, nRow;  // the cursor before
        uint16_t nKey, nMod;
        uint16_t nEndCol, nEndRow;
        const char* pMark;
        std::vector<SpyShell::Call> aCalls;
        uint16_t nTable = 0;
    } aRows[] = {
        {"Down through the dispatcher", 0, 0, KEY_DOWN, 0, 0, 0, "", {{5731, 1}}},
        {"Up through the dispatcher", 0, 2, KEY_UP, 0, 0, 2, "", {{5732, 1}}},
        {"Left through the dispatcher", 1, 1, KEY_LEFT, 0, 1, 1, "", {{5733, 1}}},
        {"Right through the dispatcher", 1, 1, KEY_RIGHT, 0, 1, 1, "", {{5734, 1}}},
        {"Alt+Down is the plain step", 0, 0, KEY_DOWN, A, 0, 0, "", {{5731, 1}}},
        {"Shift+Down marks a step", 1, 1, KEY_DOWN, S, 1, 2, "1,1:1,2", {}},
        {"Shift+Left marks a step", 2, 1, KEY_LEFT, S, 1, 1, "1,1:2,1", {}},
        {"Ctrl+Down to the block's end", 0, 0, KEY_DOWN, C, 0, 4, "", {}},
        {"Ctrl+Right to the block's end", 0, 0, KEY_RIGHT, C, 3, 0, "", {}},
        {"Ctrl+Shift+Down marks the block", 0, 0, KEY_DOWN, C | S, 0, 4, "0,0:0,4", {}},
        {"Home to column A", 2, 2, KEY_HOME, 0, 0, 2, "", {}},
        {"Ctrl+Home to A1", 2, 2, KEY_HOME, C, 0, 0, "", {}},
        {"Shift+Home marks to column A", 2, 2, KEY_HOME, S, 0, 2, "0,2:2,2", {}},
        {"End to the row's last used column", 0, 0, KEY_END, 0, 3, 0, "", {}},
        {"Ctrl+End to the last used cell", 0, 0, KEY_END, C, 3, 4, "", {}},
        {"Return moves down", 0, 0, KEY_RETURN, 0, 0, 1, "", {}},
        {"Shift+Return moves up", 0, 2, KEY_RETURN, S, 0, 1, "", {}},
        {"Ctrl+Return stays (a new paragraph)", 0, 2, KEY_RETURN, C, 0, 2, "", {}},
        {"Tab moves right", 0, 0, KEY_TAB, 0, 1, 0, "", {}},
        {"Shift+Tab moves left", 1, 0, KEY_TAB, S, 0, 0, "", {}},
        {"Ctrl+Tab is not taken", 1, 0, KEY_TAB, C, 1, 0, "", {}},
        {"Delete deletes the contents at once", 0, 0, KEY_DELETE, 0, 0, 0, "", {{5713, 31}}},
        {"Backspace asks what to delete", 0, 0, KEY_BACKSPACE, 0, 0, 0, "", {{5713, -1}}},
        {"Ctrl+Space marks whole columns", 1, 1, KEY_SPACE, C, 1, 0, "1,0:1,8191", {}},
        {"Shift+Space marks whole rows", 1, 1, KEY_SPACE, S, 0, 1, "0,1:255,1", {}},
        {"Ctrl+Shift+Space marks the table", 1, 1, KEY_SPACE, C | S, 1, 1, "0,0:255,8191", {}},
        {"Ctrl+* marks the data area", 0, 1, KEY_MULTIPLY, C, 0, 1, "0,0:3,4", {}},
        {"Ctrl+Page Down to the next table", 0, 0, KEY_PAGEDOWN, C, 0, 0, "", {}, 1},
        {"Alt+Page Down a page to the right", 0, 0, KEY_PAGEDOWN, A, 0, 0, "", {}},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pName);
        Window1 w;
        SpyShell aSpy;
        w.Cursor(r.nCol, r.nRow);
        w.Doc().ResetMark();
        w.aApp.GetDispatcher().Push(aSpy);
        w.Press(r.nKey, r.nMod);
        w.aApp.GetDispatcher().Pop(aSpy);
        EXPECT_EQ(w.State().GetTableNo(), r.nTable);
        EXPECT_EQ(aSpy.aCalls, r.aCalls);
        if (r.nKey == KEY_PAGEDOWN && r.nMod == A) {
            EXPECT_GT(w.State().GetCurX(), 1);  // the columns that fit the pane
            EXPECT_EQ(w.State().GetCurY(), 0);
            continue;
        }
        EXPECT_EQ(w.State().GetCurX(), r.nEndCol);
        EXPECT_EQ(w.State().GetCurY(), r.nEndRow);
        EXPECT_EQ(w.Mark(), r.pMark);
    }
}

TEST(TxTabViewShellKeys, KeysThatEndAndPickUpTheMark) {
    Window1 w;
    w.Cursor(1, 1);
    w.Press(KEY_DOWN, KEY_SHIFT);
    ASSERT_EQ(w.Mark(), "1,1:1,2");
    // Shift+Delete puts the cursor on its own cell again: the mark goes.
    w.Press(KEY_DELETE, KEY_SHIFT);
    EXPECT_EQ(w.Mark(), "");
    EXPECT_EQ(w.State().GetCurY(), 2);
    // Ctrl+Delete scrolls the view to a cursor that is out of sight.
    w.State().SetCurY(500);
    w.Press(KEY_DELETE, KEY_MOD1);
    EXPECT_GT(w.State().GetFirstVisibleRow(1), 400);
    EXPECT_EQ(w.State().GetCurY(), 500);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxTabViewShellKeys, TheCursorKeysMoveThroughTheirSlots) {
    Window1 w;
    w.Press(KEY_DOWN);
    w.Press(KEY_RIGHT);
    w.Press(KEY_DOWN);
    w.Press(KEY_UP);
    EXPECT_EQ(w.State().GetCurX(), 1);
    EXPECT_EQ(w.State().GetCurY(), 1);
    // Delete reaches the cell command with its flags: no dialog.
    w.Cursor(0, 0);
    w.Press(KEY_DELETE);
    EXPECT_EQ(w.Text(0, 0), "");
    EXPECT_EQ(w.Text(0, 1), "2");
    // Backspace runs it without them: the contents dialog asks.
    w.aBoxes.ExpectDialog(25613, RET_CANCEL);
    w.Cursor(0, 1);
    w.Press(KEY_BACKSPACE);
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_EQ(w.Text(0, 1), "2");
    // F2 edits the cell's text in place.
    w.Press(KEY_F1 + 1);
    EXPECT_TRUE(w.aApp.IsInputModeActive());
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxTabViewShellKeys, WhileTypingTheEditingKeysBelongToTheText) {
    Window1 w;
    w.Cursor(5, 5);
    w.Type("12");
    w.Press(KEY_BACKSPACE);
    w.Press(KEY_SPACE, KEY_SHIFT, ' ');
    w.Type("3");
    w.Press(KEY_RETURN);
    // Entered as a text: "1 3" is not a number.
    EXPECT_EQ(w.Text(5, 5), "1 3");
    EXPECT_EQ(w.State().GetCurY(), 6);
    EXPECT_EQ(w.Mark(), "");
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxTabViewShellKeys, CursorSlotsWithoutArgumentsDoNothingButAreDone) {
    Window1 w;
    PlxDispatcher& d = w.aApp.GetDispatcher();
    w.Cursor(2, 2);
    const struct {
        const char* pName;
        uint16_t nSlot;
        bool bArgs;
        uint16_t nValue;
        uint16_t nEndCol, nEndRow;  // -> by hand; 0xFFFF: a page further
    } aRows[] = {
        {"CursorDown without its step", 5731, false, 0, 2, 2},
        {"CursorRight without its step", 5734, false, 0, 2, 2},
        {"CursorDown by 3", 5731, true, 3, 2, 5},
        {"CursorLeft by 2", 5733, true, 2, 0, 5},
        {"CursorUp by 9 stops at the top", 5732, true, 9, 0, 0},
        {"CursorToEndOfFile is not built: nothing", 5741, false, 0, 0, 0},
        {"CursorHome is not built: nothing", 5745, true, 0, 0, 0},
    };
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        PlxItemSet aArgs(*w.aApp.GetPool(), r.nSlot, r.nSlot);
        aArgs.Put(PlxUInt16Item(r.nSlot, r.nValue));
        const PlxExecuteAnswer a = d.Execute(r.nSlot, PLX_CALL_SYNCHRON, r.bArgs ? &aArgs : nullptr);
        EXPECT_TRUE(a.bExecuted);
        EXPECT_TRUE(a.bDone);
        EXPECT_EQ(w.State().GetCurX(), r.nEndCol);
        EXPECT_EQ(w.State().GetCurY(), r.nEndRow);
    }
    // A page down and back up.
    EXPECT_TRUE(d.Execute(5735).bDone);
    const uint16_t nPage = w.State().GetCurY();
    EXPECT_GT(nPage, 5);
    EXPECT_TRUE(d.Execute(5736).bDone);
    EXPECT_EQ(w.State().GetCurY(), 0);
}

TEST(TxTabViewShellKeys, CommandsNotOfferedSayTheyAreNotAvailable) {
    Window1 w;
    const String aText = GetStringResource(STR_NOT_AVAILABLE);
    ASSERT_FALSE(aText.IsEmpty());
    // "Spelling", "InsertName", "TxHelper": enabled, and chosen they say so.
    for (uint16_t nSlot : {10243, 20272, 20341}) {
        SCOPED_TRACE(nSlot);
        w.aBoxes.ExpectBox(BOX_INFO, aText, RET_OK);
        EXPECT_TRUE(w.aApp.GetDispatcher().QueryState(nSlot).IsEnabled());
        EXPECT_TRUE(w.aApp.GetDispatcher().Execute(nSlot).bExecuted);
        EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    }
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxTabViewShellKeys, ActiveViewShellIsATableViewShellOnly) {
    Window1 w;
    EXPECT_EQ(TxTabViewShell::GetActiveViewShell(), w.pShell.get());
    EXPECT_EQ(w.aApp.GetInputController(), w.pShell->GetInputController());
    TxPreviewShell aPreview;
    w.aApp.SetViewShell(&aPreview);
    EXPECT_EQ(TxTabViewShell::GetActiveViewShell(), nullptr);
    // Without the active window's controller the default one serves.
    EXPECT_EQ(w.aApp.GetInputController(), w.aApp.GetDefaultInputController());
    w.aApp.SetViewShell(nullptr);
    EXPECT_EQ(TxTabViewShell::GetActiveViewShell(), nullptr);
}

TEST(TxTabViewShellKeys, SubShellSwitches) {
    // Framework calls counted by the bound slot they leave to be asked again.
    enum Shell { NONE, DRAW, TEXT, PIVOT, POP };
    struct Row {
        const char* pName;
        std::vector<std::function<void(TxTabViewShell&)>> aSteps;
        Shell eCurrent;
        int nCalls;
    };
    const auto Draw = [](bool b) { return [b](TxTabViewShell& s) { s.SetDrawShell(b); }; };
    const auto Text = [](bool b) { return [b](TxTabViewShell& s) { s.SetDrawTextShell(b); }; };
    const auto Keep = [](bool b) { return [b](TxTabViewShell& s) { s.SetDrawShellKeepText(b); }; };
    const auto Pivot = [](bool b) { return [b](TxTabViewShell& s) { s.SetPivotShell(b); }; };
    const auto Pop = [](TxTabViewShell& s) { s.SetTabPopShell(); };
    const auto RemoveEdit = [](TxTabViewShell& s) { s.RemoveEditShell(); };
    const Row aRows[] = {
        {"draw on", {Draw(true)}, DRAW, 1},
        {"draw on twice: one call", {Draw(true), Draw(true)}, DRAW, 1},
        {"off with none current: no call", {Draw(false), Pivot(false)}, NONE, 0},
        {"draw, then text", {Draw(true), Text(true)}, TEXT, 2},
        {"keeping the text bar", {Text(true), Keep(true)}, TEXT, 1},
        {"keep text puts the draw shell over the pivot shell", {Pivot(true), Keep(true)}, DRAW, 2},
        {"keep text off", {Text(true), Keep(false)}, NONE, 2},
        {"pivot on and off", {Pivot(true), Pivot(false)}, NONE, 2},
        {"the pop-up shell, made on first use", {Pop, Pop}, POP, 1},
        {"no edit shell current: nothing removed", {Draw(true), RemoveEdit}, DRAW, 1},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pName);
        Window1 w;
        struct Client : PlxStateClient {
            void StateChanged(uint16_t, const PlxStateAnswer&) override {}
        } aClient;
        PlxBindings& rBindings = w.aApp.GetBindings();
        rBindings.Bind(5713, aClient);
        rBindings.Update();
        int nCalls = 0;
        for (const auto& fn : r.aSteps) {
            fn(*w.pShell);
            if (rBindings.IsDirty(5713)) ++nCalls;
            rBindings.Update();
        }
        rBindings.Unbind(aClient);
        TxTabViewShell& s = *w.pShell;
        PlxShell* const aShells[] = {nullptr, s.GetDrawShell(), s.GetDrawTextShell(), s.GetPivotShell(),
                                     s.GetTabPopShell()};
        EXPECT_EQ(nCalls, r.nCalls);
        EXPECT_EQ(s.GetSubShell(), aShells[r.eCurrent]);
        EXPECT_EQ(w.aApp.GetSubShell(), aShells[r.eCurrent]);
        // The sub-shell stands right over the view shell.
        PlxDispatcher& d = w.aApp.GetDispatcher();
        EXPECT_EQ(d.GetShell(r.eCurrent == NONE ? 0 : 1), &s);
    }
}

TEST(TxTabViewShellKeys, TheSubShellFollowsTheWindowThroughActivation) {
    Window1 w;
    w.pShell->SetDrawShell(true);
    w.pShell->SetActive(false);
    EXPECT_EQ(w.aApp.GetViewShell(), nullptr);
    EXPECT_FALSE(w.aApp.GetDispatcher().IsActive(*w.pShell->GetDrawShell()));
    w.pShell->SetActive(true);
    EXPECT_EQ(w.aApp.GetSubShell(), w.pShell->GetDrawShell());
    EXPECT_EQ(w.aApp.GetDispatcher().GetShell(0), w.pShell->GetDrawShell());
}

TEST(TxTabViewShellKeys, TheInputStatusStartsTheInCellEdit) {
    Window1 w;
    // Typing starts the input: the edit shell over the view shell with the
    // in-cell view of the input.
    w.Cursor(4, 4);
    w.Type("7");
    TxEditShell* pEdit = w.pShell->GetEditShell();
    ASSERT_NE(pEdit, nullptr);
    EXPECT_EQ(w.pShell->GetSubShell(), pEdit);
    EXPECT_EQ(pEdit->GetEditView(), w.pShell->GetInputController()->GetCellView());
    EXPECT_EQ(w.pShell->GetView().GetEditView(), pEdit->GetEditView());
    // The end of the input (hint 20105) takes it away again.
    w.Press(KEY_RETURN);
    EXPECT_EQ(w.pShell->GetSubShell(), nullptr);
    EXPECT_EQ(w.pShell->GetView().GetEditView(), nullptr);
    EXPECT_EQ(w.Text(4, 4), "7");
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxTabViewShellKeys, TheInputStatusOnAProtectedCellShows156) {
    Window1 w;
    w.Doc().SetTabProtection(0, true, String());
    ASSERT_FALSE(w.Doc().IsBlockEditable(0, 2, 2, 2, 2));
    w.aBoxes.ExpectBox(BOX_INFO, GetStringResource(STR_PROTECTED), RET_OK);
    w.aDocShell.Broadcast(TxInputStatusHint(&w.pShell->GetInputController()->GetEditEngine(), TxAddress(2, 2, 0)));
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_EQ(w.pShell->GetSubShell(), nullptr);
    EXPECT_EQ(w.pShell->GetEditShell(), nullptr);
    // On another table the hint is not this view's.
    w.aDocShell.Broadcast(TxInputStatusHint(&w.pShell->GetInputController()->GetEditEngine(), TxAddress(2, 2, 1)));
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxTabViewShellKeys, TypingIntoTheInputLineOnAProtectedCellSaysSoOnce) {
    Window1 w;
    w.Doc().SetTabProtection(0, true, String());
    w.Cursor(2, 2);
    w.aBoxes.ExpectBox(BOX_INFO, GetStringResource(STR_PROTECTED), RET_OK);
    TxInputTextWindow& rText = w.pShell->GetInputController()->GetInputLine()->GetTextWindow();
    rText.KeyInput(Key(0, 0, '1'));
    rText.KeyInput(Key(0, 0, '2'));  // still refused, without a second box
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_EQ(rText.GetText().ToUtf8(), "");
    for (const String& r : w.aBoxes.GetUnexpected()) ADD_FAILURE() << r.ToUtf8();
    EXPECT_EQ(w.Doc().GetCellType(2, 2, 0), CELLTYPE_NONE);
}

TEST(TxTabViewShellKeys, AClickRemovesTheMarkAnUndoLeft) {
    // Row 2 deleted and taken back: the undo marks the row again, as the
    // command found it, and a plain click elsewhere removes that mark.
    Window1 w;
    w.Doc().SetMarkArea(0, 1, 0, 255, 1, 0);
    PlxDispatcher& rDispatcher = w.aApp.GetDispatcher();
    ASSERT_TRUE(rDispatcher.Execute(20222, PLX_CALL_SYNCHRON, nullptr).bDone);
    ASSERT_EQ(w.Text(0, 1), "3");
    ASSERT_TRUE(rDispatcher.Execute(PLX_SID_UNDO, PLX_CALL_SYNCHRON, nullptr).bDone);
    ASSERT_EQ(w.Text(0, 1), "2");
    EXPECT_EQ(w.Mark(), "0,1:255,1");
    w.ClickCell(2, 5);
    EXPECT_EQ(w.Mark(), "");
    EXPECT_EQ(w.State().GetCurX(), 2);
    EXPECT_EQ(w.State().GetCurY(), 5);
    // A width set without a mark leaves the cursor cell marked; the next
    // click ends that mark as well.
    w.pShell->GetViewFunc()->SetMarkedWidthOrHeight(true, SIZE_DIRECT, 2000, true, true);
    EXPECT_EQ(w.Doc().GetColWidth(2, 0), 2000);
    EXPECT_EQ(w.Mark(), "2,5:2,5");
    w.ClickCell(4, 1);
    EXPECT_EQ(w.Mark(), "");
    // So does the cell Entf deleted.
    w.Cursor(0, 0);
    w.Press(KEY_DELETE);
    EXPECT_EQ(w.Text(0, 0), "");
    EXPECT_EQ(w.Mark(), "0,0:0,0");
    w.ClickCell(1, 3);
    EXPECT_EQ(w.Mark(), "");
}

TEST(TxTabViewShellKeys, APaintHintReachesTheViewsOnItsTables) {
    // Two windows onto a document of seven tables, one on table 4, one on
    // table 6. A tab repaint for tables 3 to 5 refreshes only the first one's
    // tabs, so only it shows the renamed tables.
    Window1 w;
    for (uint16_t t = 2; t < 7; ++t) w.Doc().MakeTable(t);
    TxTabViewShell aSecond(w.aDocShell, nullptr);
    w.pShell->GetView().SetTable(4);
    aSecond.GetView().SetTable(6);
    ASSERT_TRUE(w.Doc().RenameTable(4, String("Vier")));
    ASSERT_TRUE(w.Doc().RenameTable(6, String("Sechs")));
    w.aDocShell.PostPaint(0, 0, 3, 255, 8191, 5, PAINT_EXTRAS, 0);
    auto& rOther = dynamic_cast<TxTableTabBar&>(aSecond.GetView().GetTabBar());
    EXPECT_EQ(w.TabBar().GetPageText(5), String("Vier"));
    EXPECT_EQ(w.TabBar().GetPageText(7), String("Sechs"));
    EXPECT_NE(rOther.GetPageText(5), String("Vier"));
    EXPECT_NE(rOther.GetPageText(7), String("Sechs"));
    w.aDocShell.PostPaint(0, 0, 6, 255, 8191, 6, PAINT_EXTRAS, 0);
    EXPECT_EQ(rOther.GetPageText(7), String("Sechs"));
}

TEST(TxTabViewShellKeys, TheInputLineFollowsAChangeOfTheCursorCell) {
    // Deleting row 2 under the cursor on A2: the input line shows what
    // moved up (3), not the deleted 2; a paint elsewhere leaves it alone.
    Window1 w;
    w.Cursor(0, 1);
    auto InputLine = [&w] {
        return w.pShell->GetInputController()->GetInputLine()->GetTextWindow().GetText().ToUtf8();
    };
    ASSERT_EQ(InputLine(), "2");
    w.Doc().DeleteRow(0, 0, 255, 0, 1, 1);
    w.aDocShell.PostPaint(0, 5, 0, 255, 8191, 0, PAINT_GRID, 0);
    EXPECT_EQ(InputLine(), "2");
    w.aDocShell.PostPaint(0, 1, 0, 255, 8191, 0, PAINT_GRID, 0);
    EXPECT_EQ(InputLine(), "3");
}

TEST(TxTabViewShellKeys, TheSumButtonProposesTheRange) {
    // A1:A5 = 1..5, B1:D1 = 10, 20, 30 (sums by hand).
    struct Row {
        const char* pName;
        uint16_t nCol, nRow;
        const char* pText;  // the input after the button
        double fSum;        // the cell after Return
    };
    const Row aRows[] = {
        {"numbers above", 0, 5, "=SUMME(A1:A5)", 15},
        {"numbers to the left, run on to A1", 4, 0, "=SUMME(A1:D1)", 61},
        {"a gap above the cursor", 0, 7, "=SUMME(A1:A7)", 15},
        {"one number above", 1, 1, "=SUMME(B1)", 10},
        {"a value within 20 cells above", 2, 2, "=SUMME(C1:C2)", 20},
        {"nothing near", 23, 99, "=SUMME()", 0},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pName);
        Window1 w;
        w.Cursor(r.nCol, r.nRow);
        TxInputController& rInput = *w.pShell->GetInputController();
        rInput.GetInputLine()->Select(4);
        EXPECT_EQ(rInput.GetInputText().ToUtf8(), r.pText);
        w.Press(KEY_RETURN);
        EXPECT_EQ(w.Doc().GetValue(r.nCol, r.nRow, 0), r.fSum);
    }
}

TEST(TxTabViewShellKeys, TypingGoesIntoTheCellTheCursorShows) {
    // The cursor set without a word to the input (a command or an undo
    // that placed it): the next typed key still starts the input on the
    // cell the user sees.
    Window1 w;
    w.Cursor(1, 1);
    w.State().SetCurX(6);
    w.State().SetCurY(7);
    w.Type("8");
    w.Press(KEY_RETURN);
    EXPECT_EQ(w.Text(6, 7), "8");
    EXPECT_EQ(w.Text(1, 1), "");
}

TEST(TxTabViewShellKeys, AnInputThatCannotBeEnteredKeepsTheCursor) {
    // A formula the compiler refuses stays in the input, and the cursor with
    // it: Tab does not carry the input's cell away.
    Window1 w;
    w.Cursor(5, 0);
    w.Type("=");
    w.Press(KEY_A, 0, 'A');
    w.Type("1");
    w.Press(KEY_ADD, 0, '+');
    w.Press(0, 0, '(');
    w.aBoxes.ExpectBox(BOX_ERROR, String(), RET_OK);
    w.Press(KEY_TAB);
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_EQ(w.State().GetCurX(), 5);
    EXPECT_TRUE(w.pShell->GetInputController()->IsInputStarted());
    EXPECT_EQ(w.Text(5, 0), "");
    w.Press(KEY_ESCAPE);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxTabViewShellKeys, InputThatComesWhileADialogRunsIsRefused) {
    // Keys and clicks that reach the window while the rename dialog is open
    // would act on the cell and table behind it: they are refused with the
    // error signal, and nothing changes.
    Window1 w;
    w.Cursor(2, 2);
    const uint32_t nBeeps = Sound::GetBeepCount();
    w.aBoxes.ExpectDialog(RID_TX_STRING_INPUT_DIALOG, RET_OK, [&](ModalDialog& rDlg) {
        EXPECT_TRUE(w.pShell->IsBusy());
        w.Type("5");
        w.Press(KEY_DOWN);
        w.Press(KEY_DELETE);
        MouseEvent aClick;
        aClick.nButtons = MOUSE_LEFT;
        const Rectangle r = w.TabBar().GetPageRect(2);
        aClick.aPos = Point((r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
        w.TabBar().MouseButtonDown(aClick);
        w.aApp.InputEnter(false);
        if (Edit* pEdit = FindControl<Edit>(rDlg, 10)) pEdit->Type(String("Umsatz"));
    });
    EXPECT_TRUE(w.pShell->RenameTableDialog(0));
    EXPECT_EQ(Sound::GetBeepCount(), nBeeps + 4);
    EXPECT_FALSE(w.pShell->IsBusy());
    EXPECT_EQ(w.State().GetCurY(), 2);
    EXPECT_EQ(w.State().GetTableNo(), 0);
    EXPECT_FALSE(w.pShell->GetInputController()->IsInputStarted());
    EXPECT_EQ(w.Text(2, 2), "");
    String aName;
    w.Doc().GetTableName(0, aName);
    EXPECT_EQ(aName, String("Umsatz"));
    EXPECT_EQ(w.TabBar().GetPageText(1), String("Umsatz"));
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxTabViewShellKeys, RenamingATable) {
    // Table 1's name taken by table 0 is refused (string 123); the retry
    // runs the dialog again. The default-name counter moves only when the
    // accepted name is the one proposed, in any case of letters.
    const auto Name = [](const char* p) {
        return [p](ModalDialog& d) {
            if (Edit* pEdit = FindControl<Edit>(d, 10)) pEdit->Type(String(p));
        };
    };
    struct Row {
        const char* pName;
        std::function<void(ScriptedDialogs&, const String& rTaken)> fnScript;
        bool bOk;
        const char* pResult;  // table 1's name after, null: as before
        int nCounterStep;
    } aRows[] = {
        {"a new name", [&](ScriptedDialogs& s, const String&) { s.ExpectDialog(25616, RET_OK, Name("Kosten")); }, true,
         "Kosten", 0},
        {"cancelled", [&](ScriptedDialogs& s, const String&) { s.ExpectDialog(25616, RET_CANCEL, Name("Kosten")); },
         false, nullptr, 0},
        {"a taken name, then another",
         [&](ScriptedDialogs& s, const String& rTaken) {
             s.ExpectDialog(25616, RET_OK, [rTaken](ModalDialog& d) {
                 if (Edit* p = FindControl<Edit>(d, 10)) p->Type(rTaken);
             });
             s.ExpectBox(BOX_QUERY, GetStringResource(STR_TABLE_NAME_REFUSED), RET_RETRY);
             s.ExpectDialog(25616, RET_OK, Name("Plan"));
         },
         true, "Plan", 0},
        {"a taken name, then no retry",
         [&](ScriptedDialogs& s, const String& rTaken) {
             s.ExpectDialog(25616, RET_OK, [rTaken](ModalDialog& d) {
                 if (Edit* p = FindControl<Edit>(d, 10)) p->Type(rTaken);
             });
             s.ExpectBox(BOX_QUERY, GetStringResource(STR_TABLE_NAME_REFUSED), RET_CANCEL);
         },
         false, nullptr, 0},
        {"the proposed name in capitals advances the counter",
         [&](ScriptedDialogs& s, const String&) {
             s.ExpectDialog(25616, RET_OK, [](ModalDialog& d) {
                 if (Edit* p = FindControl<Edit>(d, 10)) p->Type(String(p->GetText()).ToUpper());
             });
         },
         true, "", 1},
    };
    for (const Row& r : aRows) {
        SCOPED_TRACE(r.pName);
        Window1 w;
        String aTaken, aBefore;
        w.Doc().GetTableName(0, aTaken);
        w.Doc().GetTableName(1, aBefore);
        const uint16_t nCounter = w.Doc().GetTableNameCounter();
        r.fnScript(w.aBoxes, aTaken);
        EXPECT_EQ(w.pShell->RenameTableDialog(1), r.bOk);
        String aAfter;
        w.Doc().GetTableName(1, aAfter);
        String aExpected = r.pResult ? String(r.pResult) : aBefore;
        if (r.pResult && !*r.pResult) aExpected = String(aBefore).ToUpper();
        EXPECT_EQ(aAfter, aExpected);
        EXPECT_EQ(w.Doc().GetTableNameCounter(), nCounter + r.nCounterStep);
        EXPECT_EQ(w.aDocShell.IsModified(), r.bOk);
        EXPECT_EQ(w.aBoxes.GetPending(), 0u);
        EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
    }
}

TEST(TxTabViewShellKeys, ZoomFactorAsAPercentage) {
    // x * 100, truncated toward zero (by hand).
    const struct {
        int32_t nNum, nDen;
        uint16_t nZoom;
    } aRows[] = {{3, 2, 150}, {1, 3, 33}, {2, 3, 66}, {1, 1, 100}, {4, 1, 400}};
    Window1 w;
    for (const auto& r : aRows) {
        w.pShell->SetZoomFactor(Fraction(r.nNum, r.nDen), Fraction(1, 1));
        EXPECT_EQ(w.State().GetZoom(), r.nZoom) << r.nNum << "/" << r.nDen;
    }
}

TEST(TxTabViewShellKeys, ASecondWindowStartsFromTheFirst) {
    Window1 w;
    w.pShell->GetView().SetTable(1);
    w.Cursor(3, 9);
    w.pShell->SetZoomFactor(Fraction(3, 2), Fraction(3, 2));
    std::unique_ptr<TxTabViewShell> pClone = w.pShell->Clone(nullptr);
    TxViewState& r = pClone->GetView().GetViewState();
    EXPECT_EQ(r.GetTableNo(), 1);
    EXPECT_EQ(r.GetCurX(), 3);
    EXPECT_EQ(r.GetCurY(), 9);
    EXPECT_EQ(r.GetZoom(), 150);
    // A new window builds its own view.
    TxTabViewShell aNew(w.aDocShell, nullptr);
    EXPECT_EQ(aNew.GetView().GetViewState().GetCurY(), 0);
    EXPECT_EQ(pClone->GetPreferredSize(), Size(350, 200));
}

TEST(TxTabViewShellKeys, TheTabBarRenamesAndOpensItsMenuThroughTheShell) {
    Window1 w;
    const auto Click = [&](uint16_t nPage, uint16_t nButtons, uint16_t nClicks) {
        const Rectangle r = w.TabBar().GetPageRect(nPage);
        MouseEvent e;
        e.aPos = Point((r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
        e.nButtons = nButtons;
        e.nClicks = nClicks;
        w.TabBar().MouseButtonDown(e);
    };
    // A double click on the second tab: the first click switches, the second
    // asks for the new name.
    w.aBoxes.ExpectDialog(RID_TX_STRING_INPUT_DIALOG, RET_OK, [](ModalDialog& d) {
        if (Edit* p = FindControl<Edit>(d, 10)) p->Type(String("Bilanz"));
    });
    Click(2, MOUSE_LEFT, 1);
    Click(2, MOUSE_LEFT, 2);
    EXPECT_EQ(w.State().GetTableNo(), 1);
    EXPECT_EQ(w.TabBar().GetPageText(2), String("Bilanz"));
    // The tab menu runs with the pop-up shell current and leaves the
    // sub-shell as it was (on the current tab: no table switch, whose cursor
    // store would end a drawing's shell).
    w.pShell->SetDrawShell(true);
    w.aBoxes.ExpectPopup(TX_RID_TABLE_TAB_MENU, 0);
    Click(2, MOUSE_RIGHT, 1);
    EXPECT_NE(w.pShell->GetTabPopShell(), nullptr);
    EXPECT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawShell());
    EXPECT_EQ(w.State().GetTableNo(), 1);
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}
