// The context menus of the table view: a right click in the grid and on a
// table tab, answered by the scripted dialog handler.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxApplication.h"
#include "app/TxCellCommands.h"
#include "app/TxDocShell.h"
#include "app/TxShells.h"
#include "app/TxTabViewShell.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "view/TxGridPane.h"
#include "view/TxTableTabBar.h"

namespace {

constexpr uint16_t SID_DELETE_CELL = 20222;
constexpr uint16_t RID_DELETE_CELLS_DIALOG = 25611;

// The window of the tests, with its clicks and its last menu.
struct Window1 : TxTestWindow {
    TxTableTabBar& TabBar() { return dynamic_cast<TxTableTabBar&>(pShell->GetView().GetTabBar()); }
    void ClickTab(uint16_t nPage) {
        const Rectangle r = TabBar().GetPageRect(nPage);
        MouseEvent e;
        e.aPos = Point((r.Left() + r.Right()) / 2, (r.Top() + r.Bottom()) / 2);
        e.nButtons = MOUSE_RIGHT;
        TabBar().MouseButtonDown(e);
    }
    const PopupRequest& LastMenu() { return aBoxes.GetShownPopups().back(); }
    bool Enabled(uint16_t nSlot) {
        const PopupItem* p = LastMenu().FindSlot(nSlot);
        return p && p->bEnabled;
    }
};

// Choice n of the four of a cells-mode dialog (shift up, shift left, rows, columns).
std::function<void(ModalDialog&)> ChooseMode(size_t n) {
    return [n](ModalDialog& r) {
        size_t i = 0;
        for (Control* p : r.GetControls())
            if (auto* q = dynamic_cast<RadioButton*>(p)) q->Check(i++ == n);
    };
}

}  // namespace

TEST(TxPopupMenu, RightClickInTheGridRunsTheChosenCellCommand) {
    Window1 w;
    // The dialog asks how to shift; "up" moves A4, A5 up into A3.
    w.aBoxes.ExpectPopup(TX_RID_CELL_MENU, SID_DELETE_CELL);
    w.aBoxes.ExpectDialog(RID_DELETE_CELLS_DIALOG, RET_OK, ChooseMode(0));
    w.ClickCell(0, 2, MOUSE_RIGHT);
    ASSERT_EQ(w.aBoxes.GetShownPopups().size(), 1u);
    EXPECT_EQ(w.LastMenu().nResId, 25003);
    // The cursor went onto the clicked cell before the menu acted there.
    EXPECT_EQ(w.State().GetCurX(), 0);
    EXPECT_EQ(w.State().GetCurY(), 2);
    EXPECT_EQ(w.Text(0, 2), "4");
    EXPECT_EQ(w.Text(0, 3), "5");
    EXPECT_EQ(w.Text(0, 4), "");
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    for (const String& r : w.aBoxes.GetUnexpected()) ADD_FAILURE() << r.ToUtf8();
}

TEST(TxPopupMenu, RightClickIntoTheMarksKeepsThem) {
    Window1 w;
    w.pShell->GetView().SetCursor(0, 0);
    w.Doc().SetMarkArea(0, 0, 0, 1, 3, 0);
    w.aBoxes.ExpectPopup(TX_RID_CELL_MENU, 0);
    w.ClickCell(1, 2, MOUSE_RIGHT);
    EXPECT_TRUE(w.Doc().IsMarked());
    EXPECT_EQ(w.State().GetCurX(), 0);
    EXPECT_EQ(w.State().GetCurY(), 0);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxPopupMenu, CancelledOrDisabledChoicesRunNothing) {
    Window1 w;
    // Cancelled: nothing changes.
    w.aBoxes.ExpectPopup(TX_RID_CELL_MENU, 0);
    w.ClickCell(0, 0, MOUSE_RIGHT);
    EXPECT_EQ(w.Text(0, 0), "1");
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
    // Every entry shows its slot's state as the menu bar does (the
    // dispatcher's answer); a command the program does not have yet shows
    // disabled and cannot be chosen.
    const std::vector<uint16_t> aSlots = {5710, 5711, 5712, 20220, 20266, 20222, 5713, 20276, 20280};
    uint16_t nDisabled = 0;
    for (uint16_t n : aSlots) {
        SCOPED_TRACE(n);
        ASSERT_NE(w.LastMenu().FindSlot(n), nullptr);
        EXPECT_EQ(w.Enabled(n), w.aApp.GetDispatcher().QueryState(n).IsEnabled());
        if (!w.Enabled(n) && !nDisabled) nDisabled = n;
    }
    EXPECT_TRUE(w.Enabled(SID_DELETE_CELL));
    EXPECT_EQ(w.LastMenu().GetTexts(),
              (std::vector<String>{String("~Ausschneiden"), String("~Kopieren"), String::FromUtf8("~Einfügen"),
                                   String::FromUtf8("~Inhalte einfügen..."), String("-"),
                                   String::FromUtf8("Zellen ei~nfügen..."), String::FromUtf8("Zellen ~löschen..."),
                                   String::FromUtf8("Inhalte l~öschen..."), String("-"), String("N~otiz"),
                                   String("~Zellattribute...")}));
    // Choosing a disabled entry answers nothing (and the script notes it).
    if (nDisabled) {
        w.aBoxes.ExpectPopup(TX_RID_CELL_MENU, nDisabled);
        w.ClickCell(0, 0, MOUSE_RIGHT);
        EXPECT_EQ(w.Text(0, 0), "1");
        ASSERT_EQ(w.aBoxes.GetUnexpected().size(), 1u);
        EXPECT_EQ(w.aBoxes.GetUnexpected()[0].ToUtf8(),
                  "popup 25003: slot " + std::to_string(nDisabled) + " not choosable");
        w.aBoxes.ForgetUnexpected();
    }
}

TEST(TxPopupMenu, TheTabMenuRunsOnThePopUpShellAndRestoresTheSubShell) {
    Window1 w;
    w.pShell->SetDrawShell(true);
    PlxShell* pDuring = nullptr;
    w.aBoxes.ExpectPopup(TX_RID_TABLE_TAB_MENU, 0, [&](const PopupRequest&) { pDuring = w.aApp.GetSubShell(); });
    w.ClickTab(1);
    ASSERT_EQ(w.aBoxes.GetShownPopups().size(), 1u);
    EXPECT_EQ(w.LastMenu().nResId, 20345);
    EXPECT_NE(pDuring, nullptr);
    EXPECT_EQ(pDuring, w.pShell->GetTabPopShell());
    EXPECT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawShell());
    EXPECT_EQ(w.aApp.GetSubShell(), w.pShell->GetDrawShell());
    // Menu id 0 names the menu of the topmost shell that has one.
    EXPECT_EQ(w.aApp.GetCurrentPopupId(), 25004);
    w.pShell->SetDrawShell(false);
    EXPECT_EQ(w.aApp.GetCurrentPopupId(), 25003);
    w.pShell->SetPivotShell(true);
    EXPECT_EQ(w.aApp.GetCurrentPopupId(), 25021);
    w.pShell->SetPivotShell(false);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

TEST(TxPopupMenu, TheTabMenuRunsTheChosenTableCommand) {
    Window1 w;
    // "Alle Tabellen auswählen" with a drawing's shell current: the command
    // runs while the pop-up shell is current, the drawing's shell comes back.
    w.pShell->SetDrawShell(true);
    w.aBoxes.ExpectPopup(TX_RID_TABLE_TAB_MENU, TX_SID_SELECTALL_TABLES);
    w.ClickTab(1);
    EXPECT_TRUE(w.Doc().IsTableSelected(0));
    EXPECT_TRUE(w.Doc().IsTableSelected(1));
    EXPECT_EQ(w.pShell->GetSubShell(), w.pShell->GetDrawShell());
    // The table commands the program does not have yet show disabled, as
    // in the menu bar.
    for (uint16_t n : {20269, 20223, 20347, 20348, 20349}) {
        SCOPED_TRACE(n);
        ASSERT_NE(w.LastMenu().FindSlot(n), nullptr);
        EXPECT_EQ(w.Enabled(n), w.aApp.GetDispatcher().QueryState(n).IsEnabled());
    }
    EXPECT_TRUE(w.Enabled(TX_SID_SELECTALL_TABLES));
    EXPECT_EQ(w.aBoxes.GetPending(), 0u);
    for (const String& r : w.aBoxes.GetUnexpected()) ADD_FAILURE() << r.ToUtf8();
}

TEST(TxPopupMenu, TheMenuKeyOpensTheMenuAtTheCursorAndReferenceInputOpensNone) {
    Window1 w;
    w.pShell->GetView().SetCursor(1, 3);
    TxGridPane* pPane = w.pShell->GetView().GetActivePane();
    ASSERT_NE(pPane, nullptr);
    // From the keyboard (the menu key): the cell menu, the cursor stays.
    CommandEvent e;
    e.eCommand = COMMAND_CONTEXTMENU;
    e.bMouseEvent = false;
    w.aBoxes.ExpectPopup(TX_RID_CELL_MENU, 0);
    pPane->Command(e);
    EXPECT_EQ(w.aBoxes.GetShownPopups().size(), 1u);
    EXPECT_EQ(w.State().GetCurX(), 1);
    EXPECT_EQ(w.State().GetCurY(), 3);
    // The mouse's context event after a right press opens no second menu.
    e.bMouseEvent = true;
    pPane->Command(e);
    EXPECT_EQ(w.aBoxes.GetShownPopups().size(), 1u);
    // While a formula picks references, a right click opens no menu.
    KeyEvent k;
    k.nCode = KEY_EQUAL;
    k.cCharCode = '=';
    w.pShell->KeyInput(k);
    ASSERT_TRUE(w.pShell->GetView().IsRefInput());
    w.ClickCell(0, 0, MOUSE_RIGHT);
    pPane->Command(CommandEvent());
    EXPECT_EQ(w.aBoxes.GetShownPopups().size(), 1u);
    for (const String& r : w.aBoxes.GetUnexpected()) ADD_FAILURE() << r.ToUtf8();
}
