// The tool-box controllers of the object bar's drawing and scenario
// buttons: which buttons open a pop-up, the scenario window over the state
// of "SelectScenario" (its list, the comment of the selection, the keys, a
// double click applying a scenario), and the drawing tools' pop-up checking
// the tool in force and running the one chosen.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TxApplication.h"
#include "app/TxControllers.h"
#include "app/TxDocShell.h"
#include "app/TxScenarioWindow.h"
#include "app/TxTabViewShell.h"
#include "app/TxTableCommands.h"
#include "app/TxToolBoxPopup.h"
#include "core/TxDocument.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "obgui/FrameWindow.h"
#include "plxapp/PlxSlotItems.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxStringItem.h"
#include "view/TxTabView.h"
#include "view/TxViewFunc.h"

namespace {

// A picture for a person to look at, when TABRIX_DIALOG_PICTURES names a
// folder.
void Picture(const Window& rWindow, const char* pName) {
    const char* pFolder = std::getenv("TABRIX_DIALOG_PICTURES");
    if (!pFolder) return;
    std::filesystem::create_directories(pFolder);
    const auto a = std::filesystem::path(pFolder) / pName;
    EXPECT_TRUE(SaveWindowImage(rWindow, String(a.string().c_str())));
}

constexpr uint16_t SID_INSERT_DRAW = 10244;
constexpr uint16_t SID_CHOOSE_CONTROLS = 10144;
constexpr uint16_t SID_DRAW_ALIGN = 10130;
constexpr uint16_t SID_DRAW_RECT = 10102;
constexpr uint16_t SID_DRAW_SELECT = 10128;

// Tabelle1 (A1 = 1) with two scenarios of A1 behind it: "Hoch" (A1 = 10,
// comment "Gute Jahre") and "Tief" (A1 = 2, "Schlechte Jahre"), then
// Tabelle2; the window shows Tabelle1.
struct ScenarioWindowFixture {
    ScriptedDialogs aBoxes;
    TxApplication aApp;
    std::unique_ptr<TxDocShell> pDoc;
    std::unique_ptr<TxTabViewShell> pView;

    ScenarioWindowFixture() {
        aApp.Init();
        pDoc = std::make_unique<TxDocShell>();
        pDoc->InitNew();
        Doc().MakeTable(1);
        Doc().SetValue(0, 0, 0, 1.0);
        pView = std::make_unique<TxTabViewShell>(*pDoc, nullptr);
        PlxDispatcher& rDisp = aApp.GetDispatcher();
        if (!rDisp.IsActive(*pDoc)) rDisp.Push(*pDoc);
        pView->SetActive(true);
        if (!rDisp.IsActive(*pView)) rDisp.Push(*pView);
        MakeScenario("Hoch", "Gute Jahre", 10.0);
        MakeScenario("Tief", "Schlechte Jahre", 2.0);
    }
    ~ScenarioWindowFixture() {
        aApp.ClosePopupWindow();
        pView->SetActive(false);
        if (aApp.GetDispatcher().IsActive(*pDoc)) aApp.GetDispatcher().Pop(*pDoc);
        pView.reset();
        pDoc.reset();
        aApp.Exit();
        for (const String& r : aBoxes.GetUnexpected()) ADD_FAILURE() << r.ToUtf8();
    }
    TxDocument& Doc() { return *pDoc->GetDocument(); }
    TxViewFunc& View() { return *pView->GetViewFunc(); }
    void MakeScenario(const char* pName, const char* pComment, double fValue) {
        pView->GetView().SetTable(0);
        Doc().SetMarkArea(0, 0, 0, 0, 0, 0);
        View().MakeScenario(String(pName), String::FromUtf8(pComment));
        const uint16_t nTab = View().GetTable();
        Doc().SetValue(0, 0, nTab, fValue);
        pView->GetView().SetTable(0);
    }
    template <class T>
    T* Open(uint16_t nSlot) {
        aApp.OpenSlotPopup(nSlot, Point(10, 10), 1);
        return dynamic_cast<T*>(aApp.GetPopupWindow());
    }
    std::vector<std::string> State() {
        std::vector<std::string> a;
        const PlxStateAnswer r = aApp.GetDispatcher().QueryState(TX_SID_SELECT_SCENARIO);
        EXPECT_TRUE(r.IsEnabled());
        const auto* p = dynamic_cast<const PlxStringListItem*>(r.pItem.get());
        if (!p) {
            ADD_FAILURE() << "no list";
            return a;
        }
        for (const String& s : p->GetList()) a.push_back(s.ToUtf8());
        return a;
    }
};

TEST(TxToolBoxControlTest, ButtonsWithAPopup) {
    ScenarioWindowFixture w;
    // By slot id, and the alignment through its item type.
    for (uint16_t n : {SID_INSERT_DRAW, SID_CHOOSE_CONTROLS, SID_DRAW_ALIGN, uint16_t(TX_SID_SELECT_SCENARIO)})
        EXPECT_TRUE(w.aApp.HasSlotPopup(n)) << n;
    // Font and colour controllers belong to a library the program lacks: their
    // buttons run their slots.
    for (uint16_t n : {uint16_t(10007), uint16_t(10017), uint16_t(5500), SID_DRAW_RECT}) EXPECT_FALSE(w.aApp.HasSlotPopup(n)) << n;
    EXPECT_TRUE(w.aApp.FindToolBoxController(SID_DRAW_ALIGN)->nSlot == 0);
}

TEST(TxToolBoxControlTest, TheStateListsTheScenariosBehindTheTable) {
    ScenarioWindowFixture w;
    EXPECT_EQ(w.State(), (std::vector<std::string>{"Hoch", "Gute Jahre", "Tief", "Schlechte Jahre"}));
    // On a scenario table: its comment alone.
    w.pView->GetView().SetTable(2);
    EXPECT_EQ(w.State(), (std::vector<std::string>{"Schlechte Jahre"}));
    // A table without scenarios behind it.
    w.pView->GetView().SetTable(3);
    EXPECT_EQ(w.State(), std::vector<std::string>{});
}

TEST(TxToolBoxControlTest, TheScenarioWindowShowsNamesAndComments) {
    ScenarioWindowFixture w;
    auto* pWin = w.Open<TxScenarioWindow>(TX_SID_SELECT_SCENARIO);
    ASSERT_NE(pWin, nullptr);
    EXPECT_TRUE(pWin->IsInPopupMode());
    TxScenarioListBox& rList = pWin->GetListBox();
    ASSERT_EQ(rList.GetEntryCount(), 2);
    EXPECT_EQ(rList.GetEntry(0).ToUtf8(), "Hoch");
    EXPECT_EQ(rList.GetEntry(1).ToUtf8(), "Tief");
    EXPECT_EQ(rList.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
    EXPECT_TRUE(pWin->GetTextField().GetText().IsEmpty());
    // Selecting the second shows the fourth text: its comment.
    rList.Select(1);
    EXPECT_EQ(pWin->GetTextField().GetText().ToUtf8(), "Schlechte Jahre");
    rList.Select(0);
    EXPECT_EQ(pWin->GetTextField().GetText().ToUtf8(), "Gute Jahre");

    Picture(*pWin, "scenario-window.png");

    // One text (a scenario table): shown in the field, the list empty.
    pWin->GetListBox().FillList({String("Nur ein Kommentar")});
    EXPECT_EQ(rList.GetEntryCount(), 0);
    EXPECT_EQ(pWin->GetTextField().GetText().ToUtf8(), "Nur ein Kommentar");
    // No state item: the list is disabled and selects nothing.
    pWin->GetListBox().FillList({String("A"), String("a"), String("B"), String("b")});
    rList.Select(1);
    pWin->StateChanged(TX_SID_SELECT_SCENARIO, PlxStateAnswer{PLX_STATE_DISABLED, nullptr});
    EXPECT_FALSE(rList.IsEnabled());
    EXPECT_EQ(rList.GetSelectEntryPos(), LISTBOX_ENTRY_NOTFOUND);
    // A name selects its entry.
    pWin->StateChanged(TX_SID_SELECT_SCENARIO,
                       PlxStateAnswer{PLX_STATE_ENABLED, std::make_unique<PlxStringItem>(20378, String("B"))});
    EXPECT_TRUE(rList.IsEnabled());
    EXPECT_EQ(rList.GetSelectEntryPos(), 1);
}

TEST(TxToolBoxControlTest, EscapeGoesBackToTheScenarioSelectedFirst) {
    ScenarioWindowFixture w;
    auto* pWin = w.Open<TxScenarioWindow>(TX_SID_SELECT_SCENARIO);
    ASSERT_NE(pWin, nullptr);
    TxScenarioListBox& rList = pWin->GetListBox();
    rList.SelectEntryPos(0);
    rList.RememberSelection();
    rList.Select(1);
    KeyEvent aEscape;
    aEscape.nCode = KEY_ESCAPE;
    pWin->KeyInput(aEscape);
    EXPECT_EQ(rList.GetSelectEntryPos(), 0);
    EXPECT_EQ(pWin->GetTextField().GetText().ToUtf8(), "Gute Jahre");
    EXPECT_TRUE(pWin->IsInPopupMode());
    // Return shows the selection's comment; Escape on the first choice closes.
    rList.SelectEntryPos(1);
    KeyEvent aReturn;
    aReturn.nCode = KEY_RETURN;
    pWin->KeyInput(aReturn);
    EXPECT_EQ(pWin->GetTextField().GetText().ToUtf8(), "Schlechte Jahre");
    rList.SelectEntryPos(0);
    pWin->KeyInput(aEscape);
    EXPECT_FALSE(pWin->IsInPopupMode());
}

TEST(TxToolBoxControlTest, ADoubleClickAppliesTheScenario) {
    ScenarioWindowFixture w;
    auto* pWin = w.Open<TxScenarioWindow>(TX_SID_SELECT_SCENARIO);
    ASSERT_NE(pWin, nullptr);
    pWin->GetListBox().DoubleClick(1);
    EXPECT_EQ(w.Doc().GetValue(0, 0, 0), 2.0);
    pWin->GetListBox().DoubleClick(0);
    EXPECT_EQ(w.Doc().GetValue(0, 0, 0), 10.0);
}

TEST(TxToolBoxControlTest, TheDrawingPopupChecksAndRunsTheTools) {
    ScenarioWindowFixture w;
    auto* pPopup = w.Open<TxToolBoxPopup>(SID_INSERT_DRAW);
    ASSERT_NE(pPopup, nullptr);
    ToolBox& rBox = pPopup->GetToolBox();
    // Opened from a row: a column without a title.
    EXPECT_EQ(rBox.GetAlign(), 0);
    EXPECT_TRUE(pPopup->GetText().IsEmpty());
    EXPECT_EQ(pPopup->GetSizePixel().width, rBox.CalcWindowSizePixel().width);
    ASSERT_EQ(rBox.GetItemCount(), 10);
    Picture(*pPopup, "draw-popup.png");
    EXPECT_EQ(rBox.GetItemText(SID_DRAW_RECT).ToUtf8(), "Rechteck");
    // No tool yet: nothing is checked (no item has id 0).
    for (uint16_t i = 0; i < rBox.GetItemCount(); ++i) EXPECT_FALSE(rBox.IsItemChecked(rBox.GetItemId(i)));
    rBox.Click(SID_DRAW_RECT);
    EXPECT_EQ(w.pView->GetDrawFunction(), SID_DRAW_RECT);
    EXPECT_TRUE(w.pView->GetView().IsDrawMode());
    EXPECT_FALSE(pPopup->IsInPopupMode());
    // Opened again, the tool in force is checked; choosing it again runs it
    // (back to the selection).
    pPopup = w.Open<TxToolBoxPopup>(SID_INSERT_DRAW);
    ASSERT_NE(pPopup, nullptr);
    EXPECT_TRUE(pPopup->GetToolBox().IsItemChecked(SID_DRAW_RECT));
    EXPECT_FALSE(pPopup->GetToolBox().IsItemChecked(SID_DRAW_SELECT));
    pPopup->GetToolBox().Click(SID_DRAW_RECT);
    EXPECT_EQ(w.pView->GetDrawFunction(), SID_DRAW_SELECT);
    EXPECT_FALSE(w.pView->GetView().IsDrawMode());
    // The form controls come from their own tool box.
    pPopup = w.Open<TxToolBoxPopup>(SID_CHOOSE_CONTROLS);
    ASSERT_NE(pPopup, nullptr);
    EXPECT_EQ(pPopup->GetToolBox().GetItemText(10148).ToUtf8(), "Schaltfläche");
    // A state without an item unchecks every item.
    pPopup->GetToolBox().CheckItem(10148);
    pPopup->StateChanged(SID_CHOOSE_CONTROLS, PlxStateAnswer{PLX_STATE_ENABLED, nullptr});
    EXPECT_FALSE(pPopup->GetToolBox().IsItemChecked(10148));
    // The alignment pop-up, from a column, keeps its title and is a row.
    w.aApp.OpenSlotPopup(SID_DRAW_ALIGN, Point(0, 0), 0);
    auto* pAlign = dynamic_cast<TxToolBoxPopup*>(w.aApp.GetPopupWindow());
    ASSERT_NE(pAlign, nullptr);
    EXPECT_EQ(pAlign->GetToolBox().GetAlign(), 1);
    EXPECT_EQ(pAlign->GetText().ToUtf8(), "Ausrichtung");
    EXPECT_EQ(pAlign->GetToolBox().GetItemText(10135).ToUtf8(), "Mitte");
}

}  // namespace

namespace {

// The tool box of a window in the frame: its scenario button opens the
// scenario window beside itself, its drawing button the tools.
TEST(TxToolBoxControlTest, TheToolBoxButtonsOpenTheirPopups) {
    ScenarioWindowFixture w;
    ASSERT_TRUE(w.aApp.StartFrame());
    w.aApp.SetViewShell(w.pView.get(), w.pDoc.get());
    w.aApp.UpdateSlots();
    FrameWindow* pFrame = w.aApp.GetFrame();
    ASSERT_TRUE(pFrame->HasToolBox(25002));
    EXPECT_TRUE(pFrame->IsSlotEnabled(TX_SID_SELECT_SCENARIO));
    ASSERT_TRUE(pFrame->ClickToolBoxButton(TX_SID_SELECT_SCENARIO));
    auto* pWin = dynamic_cast<TxScenarioWindow*>(w.aApp.GetPopupWindow());
    ASSERT_NE(pWin, nullptr);
    EXPECT_EQ(pWin->GetListBox().GetEntryCount(), 2);
    Picture(*pFrame, "frame-tool-box.png");
    ASSERT_TRUE(pFrame->ClickToolBoxButton(SID_INSERT_DRAW));
    EXPECT_NE(dynamic_cast<TxToolBoxPopup*>(w.aApp.GetPopupWindow()), nullptr);
    // Without marked objects the alignment is not served: its button is off.
    EXPECT_FALSE(pFrame->ClickToolBoxButton(SID_DRAW_ALIGN));
    w.aApp.ClosePopupWindow();
    w.aApp.SetViewShell(nullptr);
}

}  // namespace
