// The application object run as the program runs it, on the off-screen
// platform: the order in which Main, Init and Exit make and delete their
// objects, the interfaces registered, and the frame with its menus, tool
// bar and status bar, every command that is not built shown disabled.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/TxApplication.h"
#include "app/TxMessagePool.h"
#include "app/TxServices.h"
#include "app/TxShells.h"
#include "app/TxStatusProgress.h"
#include "obgui/Application.h"
#include "obgui/DialogSeam.h"
#include "obgui/StatusBar.h"
#include "plxapp/PlxProgress.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/Date.h"
#include "rtools/LocaleSettings.h"

namespace {

// Runs the application's Main; fnInLoop runs once the loop is up, then the
// program is told to quit.
int RunMain(TxApplication& rApp, const std::function<void(TxApplication&)>& fnInLoop) {
    EXPECT_TRUE(Application::Init());
    Application::PostUserEvent([&rApp, fnInLoop] {
        fnInLoop(rApp);
        rApp.GetDispatcher().Execute(PLX_SID_QUITAPP);
    });
    char aName[] = "tabrix3";
    char* aArgv[] = {aName, nullptr};
    return rApp.Main(1, aArgv);
}

class LogGuard {
public:
    LogGuard() { TxSetLifecycleLog(&aLog); }
    ~LogGuard() { TxSetLifecycleLog(nullptr); }
    std::vector<std::string> aLog;
};

TEST(TxApplicationTest, StartUpAndShutDownOrder) {
    LogGuard aLog;
    ScriptedDialogs aNoBoxes;
    TxApplication aApp;
    std::vector<std::string> aAtLoop;
    EXPECT_EQ(RunMain(aApp, [&](TxApplication&) { aAtLoop = aLog.aLog; }), 0);
    const std::vector<std::string> aStart = {
        "make resource manager",
        "make dlgkit",
        "make chartkit",
        "make imagekit",
        "make formide",
        "make BASICDLL",
        "make formide",
        "init globals",
        "make gui service",
        "make TxMessagePool",
        "register TxApplication",
        "register factory tabrix3",
        "register TxDocShell",
        "register view factory 1",
        "register TxTabViewShell",
        "register view factory 2",
        "register TxPreviewShell",
        "register TxDrawShell",
        "register TxDrawTextObjectBar",
        "register TxEditShell",
        "register TxPivotShell",
        "register TxTabPopShell",
        "make BASIC IDE",
        "make autoformat",
        "init chartkit",
        "init imagekit",
        "make KovObject",
    };
    EXPECT_EQ(aAtLoop, aStart);
    std::vector<std::string> aEnd(aLog.aLog.begin() + std::min(aLog.aLog.size(), aStart.size()), aLog.aLog.end());
    // The library objects of Main go in the order they were made, not in reverse.
    const std::vector<std::string> aWantEnd = {
        "delete KovObject", "delete BASIC IDE", "delete gui service",      "delete TxMessagePool", "store autoformat",
        "exit globals",     "delete dlgkit",    "delete chartkit",         "delete imagekit",      "delete formide",
        "delete BASICDLL",  "delete formide",   "delete resource manager",
    };
    EXPECT_EQ(aEnd, aWantEnd);
    EXPECT_TRUE(aNoBoxes.GetUnexpected().empty());
    EXPECT_EQ(TxApplication::GetChartLibrary(), nullptr);
    EXPECT_EQ(aApp.GetFrame(), nullptr);
}

TEST(TxApplicationTest, InterfacesAreRegisteredOnceAndFoundById) {
    TxApplication aApp;
    aApp.Init();
    // The database front end's entry object adds its query document (116).
    EXPECT_EQ(aApp.GetInterfaceOrder(), (std::vector<uint16_t>{256, 257, 258, 263, 261, 262, 260, 264, 259, 116}));
    const struct {
        uint16_t nId;
        const char* pName;
        uint16_t nResId;
        const PlxInterface* pParent;
        uint16_t nSlots;
    } aRows[] = {
        {256, "TxApplication", 25131, &PlxApplication::GetApplicationInterface(), 1},
        {257, "TxDocShell", 25132, &PlxApplication::GetObjectShellInterface(), 6},
        {258, "TxTabViewShell", 25133, &PlxApplication::GetViewShellInterface(), 208},
        {259, "TxTabPopShell", 0, nullptr, 1},
        {260, "TxEditShell", 25134, nullptr, 12},
        {261, "TxDrawShell", 25135, nullptr, 33},
        {262, "TxDrawTextObjectBar", 25136, nullptr, 8},
        {263, "TxPreviewShell", 25138, &PlxApplication::GetViewShellInterface(), 6},
        {264, "TxPivotShell", 25146, nullptr, 2},
    };
    uint32_t nTotal = 0;
    for (const auto& r : aRows) {
        const PlxInterface* p = aApp.GetInterfaceById(r.nId);
        ASSERT_TRUE(p) << r.pName;
        EXPECT_STREQ(p->GetName(), r.pName);
        EXPECT_EQ(p->GetResId(), r.nResId) << r.pName;
        EXPECT_EQ(p->GetParent(), r.pParent) << r.pName;
        EXPECT_EQ(p->GetSlotCount(), r.nSlots) << r.pName;
        EXPECT_TRUE(p->IsInitialized()) << r.pName;
        EXPECT_EQ(p->GetHeader() == nullptr, r.nId == 259) << r.pName;
        nTotal += p->GetSlotCount();
    }
    EXPECT_EQ(nTotal, 277u);
    EXPECT_EQ(TxTabViewShell::GetStaticInterface(), aApp.GetInterfaceById(258));
    EXPECT_EQ(TxApplication::GetStaticInterface(), aApp.GetInterfaceById(256));
    // Registering again changes nothing.
    TxTabViewShell::RegisterInterface(aApp);
    EXPECT_EQ(aApp.GetInterfaceOrder().size(), 10u);
    // The message pool is the application's item pool.
    EXPECT_EQ(aApp.GetPool(), aApp.GetMessagePool());
    EXPECT_TRUE(aApp.GetKovObject());
    EXPECT_TRUE(aApp.GetFactory(String("tabrix3")));
    ASSERT_EQ(aApp.GetViewFactories().size(), 2u);
    EXPECT_EQ(aApp.GetViewFactories()[0].nId, 1);
    EXPECT_EQ(aApp.GetViewFactories()[1].nId, 2);
    // Controllers: four without id, nine by slot, two of the program, formide's, two more.
    std::vector<uint16_t> aSlots;
    for (const PlxControllerRecord& r : aApp.GetControllers()) aSlots.push_back(r.nSlot);
    EXPECT_EQ(aSlots, (std::vector<uint16_t>{0, 0, 0, 0, 5552, 10007, 10015, 10017, 10185, 10186, 10187, 10200, 10201,
                                             20378, 10244, 10144, 0, 0}));
    aApp.Exit();
}

TEST(TxApplicationTest, TheFrame) {
    ScriptedDialogs aNoBoxes;
    TxApplication aApp;
    std::vector<String> aTitles;
    std::vector<String> aFileMenu;
    String aWindowTitle;
    uint16_t nToolBoxes = 0;
    std::vector<uint16_t> aEnabled;
    std::vector<std::pair<uint16_t, uint16_t>> aFields;  // id, width
    std::vector<uint16_t> aStyles;
    int32_t nTimeWidth = 0, nDateWidth = 0, nZoomWidth = 0;
    EXPECT_EQ(RunMain(aApp,
                      [&](TxApplication& r) {
                          FrameWindow* pFrame = r.GetFrame();
                          ASSERT_TRUE(pFrame);
                          aWindowTitle = pFrame->GetText();
                          aTitles = pFrame->GetMenuBarTitles();
                          aFileMenu = pFrame->GetMenuEntryTexts(0);
                          nToolBoxes = pFrame->GetToolBoxCount();
                          r.UpdateSlots();
                          for (uint16_t n : pFrame->GetBoundSlots())
                              if (pFrame->IsSlotEnabled(n)) aEnabled.push_back(n);
                          StatusBar* pBar = r.GetStatusBar();
                          ASSERT_TRUE(pBar);
                          for (uint16_t i = 0; i < pBar->GetItemCount(); ++i) {
                              const uint16_t nId = pBar->GetItemId(i);
                              aFields.emplace_back(nId, pBar->GetItemWidth(nId));
                              aStyles.push_back(pBar->GetItemStyle(nId));
                              EXPECT_EQ(pBar->GetItemOffset(nId), 5);
                          }
                          const LocaleSettings aLocale;
                          nTimeWidth = pBar->GetTextWidth(aLocale.GetTime(Time(23, 59, 59), true, false)) + 8;
                          nDateWidth = pBar->GetTextWidth(aLocale.GetDate(Date(31, 12, 2999))) + 8;
                          nZoomWidth = pBar->GetTextWidth(String("1000%")) + 8;
                          // A command that is not built does not run from the menu.
                          EXPECT_FALSE(pFrame->ChooseSlot(5505));
                      }),
              0);
    EXPECT_EQ(aWindowTitle, String("Tabrix"));
    EXPECT_EQ(aTitles, (std::vector<String>{String("~Datei"), String("~Bearbeiten"), String("~Ansicht"),
                                            String::FromUtf8("~Einfügen"), String("F~ormat"), String("E~xtras"),
                                            String("Da~ten"), String("~Fenster"), String("~Hilfe")}));
    ASSERT_FALSE(aFileMenu.empty());
    EXPECT_EQ(aFileMenu.back(), String("~Beenden\tStrg+Q"));
    EXPECT_EQ(nToolBoxes, 1);  // the application's bar; the view's comes with a view
    // While no document is open: Quit, Neu and Öffnen of the file commands,
    // and the property browser of form controls.
    EXPECT_EQ(aEnabled, (std::vector<uint16_t>{PLX_SID_QUITAPP, PLX_SID_NEWDOC, PLX_SID_OPENDOC, SID_SHOW_BROWSER}));
    EXPECT_EQ(aFields, (std::vector<std::pair<uint16_t, uint16_t>>{
                           {20114, 180},
                           {10000, uint16_t(nZoomWidth)},
                           {20113, aFields.size() > 2 ? aFields[2].second : 0},
                           {5330, aFields.size() > 3 ? aFields[3].second : 0},
                           {5311, uint16_t(nTimeWidth)},
                           {5312, uint16_t(nDateWidth)},
                       }));
    EXPECT_EQ(aStyles, (std::vector<uint16_t>{0x49, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A}));
    EXPECT_TRUE(aNoBoxes.GetUnexpected().empty());
}

TEST(TxApplicationTest, StatusFieldsShowTheirStateItems) {
    TxApplication aApp;
    ASSERT_TRUE(Application::Init());
    aApp.Init();
    ASSERT_TRUE(aApp.StartFrame());
    StatusBar* pBar = aApp.GetStatusBar();
    ASSERT_TRUE(pBar);
    EXPECT_EQ(pBar->GetItemText(SID_STATUS_FIELD), String());  // no shell serves it yet
    // The framework fills the clock fields: "hh:mm:ss" and "dd.mm.yyyy".
    EXPECT_EQ(pBar->GetItemText(SID_STATUS_TIME).Len(), 8);
    EXPECT_EQ(pBar->GetItemText(SID_STATUS_TIME).GetTokenCount(':'), 3);
    EXPECT_EQ(pBar->GetItemText(SID_STATUS_DATE).Len(), 10);
    EXPECT_EQ(pBar->GetItemText(SID_STATUS_DATE).GetTokenCount('.'), 3);
    // The progress display is the status bar's.
    {
        PlxProgress aProgress(String("Laden"), 10);
        EXPECT_TRUE(pBar->IsProgressMode());
        EXPECT_EQ(pBar->GetProgressText(), String("Laden"));
        aProgress.SetState(5);
        EXPECT_EQ(pBar->GetProgressValue(), 50);
    }
    EXPECT_FALSE(pBar->IsProgressMode());
    // The document model's reports reach the same bar.
    TxStatusProgress aReports;
    aReports.Start(String("Speichern"), 400);
    aReports.SetState(100);
    EXPECT_TRUE(pBar->IsProgressMode());
    EXPECT_EQ(pBar->GetProgressValue(), 25);
    EXPECT_FALSE(aApp.GetDispatcher().Execute(PLX_SID_QUITAPP).bExecuted);  // no command meanwhile
    aReports.Stop();
    EXPECT_FALSE(pBar->IsProgressMode());
    aApp.EndFrame();
    aApp.Exit();
}

}  // namespace
