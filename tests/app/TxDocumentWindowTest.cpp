// What a user meets in the document window beyond single commands: undo and
// redo on a table the window does not show, where the keys go after a header
// click or a dialog, and the tab bar of a document with many tables.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxTabViewShell.h"
#include "core/TxDocument.h"
#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxApplication.h"
#include "plxapp/PlxDispatcher.h"
#include "plxcore/PlxStringItem.h"
#include "textengine/EditView.h"
#include "view/TxTableTabBar.h"
#include "view/TxTabView.h"
#include "view/input/TxInputController.h"
#include "view/input/TxInputLine.h"

namespace {

KeyEvent Key(uint16_t nCode, uint16_t nModifier = 0, char c = 0) {
    KeyEvent e;
    e.nCode = uint16_t(nCode | nModifier);
    e.cCharCode = c;
    return e;
}

struct DocWindow : TxTestWindow {
    TxTabView& View() { return pShell->GetView(); }
    TxTableTabBar& TabBar() { return dynamic_cast<TxTableTabBar&>(View().GetTabBar()); }
    bool Run(uint16_t nSlot) { return aApp.GetDispatcher().Execute(nSlot, PLX_CALL_SYNCHRON, nullptr).bDone; }
    void Type(const std::string& s) {
        for (char c : s) pShell->KeyInput(Key(c >= '0' && c <= '9' ? uint16_t(KEY_0 + (c - '0')) : 0, 0, c));
        pShell->KeyInput(Key(KEY_RETURN));
    }
};

}  // namespace

TEST(TxDocumentWindow, UndoAndRedoShowTheTableTheyActOn) {
    // An entry on the first table, then the second shown: undo goes back to
    // the first table in every part of the window, and the next entry lands
    // there alone.
    DocWindow w;
    w.pShell->SetTable(0);
    w.View().SetCursor(5, 5);
    w.Type("7");
    ASSERT_EQ(w.Text(5, 5), "7");
    w.pShell->SetTable(1);
    ASSERT_EQ(w.TabBar().GetCurPageId(), 2);
    ASSERT_TRUE(w.Run(PLX_SID_UNDO));
    EXPECT_EQ(w.Text(5, 5), "");
    EXPECT_EQ(w.State().GetTableNo(), 0);
    EXPECT_EQ(w.TabBar().GetCurPageId(), 1);
    EXPECT_TRUE(w.Doc().IsTableSelected(0));
    EXPECT_FALSE(w.Doc().IsTableSelected(1));
    w.pShell->SetTable(1);
    ASSERT_TRUE(w.Run(PLX_SID_REDO));
    EXPECT_EQ(w.Text(5, 5), "7");
    EXPECT_EQ(w.TabBar().GetCurPageId(), 1);
    w.View().SetCursor(6, 6);
    w.Type("8");
    EXPECT_EQ(w.Text(6, 6, 0), "8");
    EXPECT_EQ(w.Text(6, 6, 1), "") << "the second table was left selected";
}

TEST(TxDocumentWindow, TheModifiedMarkFollowsTheUndoPositionOfTheSave) {
    // The status bar's mark ("*", a blank when unmodified) comes from the
    // document shell through the dispatcher; undo and redo set it by whether
    // they lead back to the state in the file.
    DocWindow w;
    char aTempl[] = "/tmp/txwindow-test-XXXXXX";
    ASSERT_NE(mkdtemp(aTempl), nullptr);
    const std::string aPath = std::string(aTempl) + "/a.txd";
    auto Mark = [&w] {
        PlxStateAnswer a = w.aApp.GetDispatcher().QueryState(20113);
        auto* p = dynamic_cast<const PlxStringItem*>(a.pItem.get());
        return p ? std::string(p->GetValue().GetStr()) : std::string("(none)");
    };
    EXPECT_EQ(Mark(), " ");
    w.View().SetCursor(0, 7);
    w.Type("1");
    w.View().SetCursor(0, 8);
    w.Type("2");
    EXPECT_EQ(Mark(), "*");
    ASSERT_TRUE(w.aDocShell.SaveFileAs(String::FromUtf8(aPath), nullptr));
    EXPECT_EQ(Mark(), " ");
    struct Step {
        uint16_t nSlot;
        bool bModified;
    };
    const Step aSteps[] = {
        {PLX_SID_UNDO, true}, {PLX_SID_REDO, false}, {PLX_SID_UNDO, true},
        {PLX_SID_UNDO, true}, {PLX_SID_REDO, true},  {PLX_SID_REDO, false},
    };
    for (const Step& r : aSteps) {
        ASSERT_TRUE(w.Run(r.nSlot));
        EXPECT_EQ(w.aDocShell.IsModified(), r.bModified);
        EXPECT_EQ(Mark(), r.bModified ? "*" : " ");
    }
    // A new entry after an undo leaves the saved state out of reach.
    ASSERT_TRUE(w.Run(PLX_SID_UNDO));
    w.View().SetCursor(0, 9);
    w.Type("3");
    ASSERT_TRUE(w.Run(PLX_SID_UNDO));
    EXPECT_TRUE(w.aDocShell.IsModified());
    std::error_code e;
    std::filesystem::remove_all(aTempl, e);
}

TEST(TxDocumentWindow, AnUnassignedStrgLetterDoesNothing) {
    // Strg+Q has no command: no input starts, the next typed entry goes into
    // the cell, and a click shows the clicked cell in the name box.
    DocWindow w;
    TxInputController& rInput = *w.pShell->GetInputController();
    w.View().SetCursor(2, 3);
    w.pShell->KeyInput(Key(uint16_t(KEY_A + ('Q' - 'A')), KEY_MOD1));
    EXPECT_FALSE(rInput.IsInputStarted());
    w.Type("5");
    EXPECT_EQ(w.Text(2, 3), "5");
    w.ClickCell(2, 5);
    EXPECT_EQ(rInput.GetInputLine()->GetPositionBox().GetText().ToUtf8(), "C6");
    // A click while a text is typed enters it and names the clicked cell.
    w.pShell->KeyInput(Key(0, 0, 'x'));
    ASSERT_TRUE(rInput.IsInputStarted());
    w.ClickCell(4, 1);
    EXPECT_EQ(w.Text(2, 5), "x");
    EXPECT_EQ(rInput.GetInputLine()->GetPositionBox().GetText().ToUtf8(), "E2");
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxDocumentWindow, TheCellBeingTypedIntoFollowsAPickedReference) {
    // A formula as long as its cell, then a reference picked by a click: the
    // cell's edit area widens for the reference at once, as it does for a
    // typed key.
    DocWindow w;
    w.View().SetCursor(1, 6);
    for (char c : std::string("=1234567890+")) w.pShell->KeyInput(Key(0, 0, c));
    const EditView* pEdit = w.View().GetEditView();
    ASSERT_NE(pEdit, nullptr);
    const int32_t nBefore = pEdit->GetOutputArea().GetWidth();
    w.ClickCell(0, 3);
    ASSERT_EQ(w.pShell->GetInputController()->GetInputText().ToUtf8(), "=1234567890+A4");
    ASSERT_EQ(w.View().GetEditView(), pEdit);
    EXPECT_GT(pEdit->GetOutputArea().GetWidth(), nBefore);
    w.pShell->KeyInput(Key(KEY_RETURN));
    EXPECT_EQ(w.Doc().GetValue(1, 6, 0), 1234567890.0 + 4);
}
