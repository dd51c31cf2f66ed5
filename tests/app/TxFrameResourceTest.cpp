// The frame's resources: every menu, tool bar and accelerator list reads,
// and every command they name is a slot of one of the program's interfaces
// or of the framework, so that a wrong id in a resource cannot pass unseen.
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/TxApplication.h"
#include "app/TxFileCommands.h"
#include "obgui/Resource.h"
#include "rtools/ResourceManager.h"

namespace {

void CollectMenu(const ResourceManager& rRes, uint16_t nId, std::set<uint16_t>& rSlots, int& rMenus) {
    std::vector<MenuEntry> a;
    ASSERT_TRUE(ReadMenuResource(rRes, nId, a)) << "menu " << nId;
    ++rMenus;
    for (const MenuEntry& e : a) {
        if (e.eKind == MENU_SUBMENU)
            CollectMenu(rRes, e.nId, rSlots, rMenus);
        else if (e.eKind == MENU_COMMAND)
            rSlots.insert(e.nId);
    }
}

TEST(TxFrameResourceTest, EveryCommandIsASlot) {
    TxApplication aApp;
    aApp.Init();
    const ResourceManager aRes(String("tabrix3"));
    std::set<uint16_t> aSlots;
    int nMenus = 0;
    CollectMenu(aRes, PLX_RID_MENUBAR, aSlots, nMenus);
    EXPECT_EQ(nMenus, 24);  // the bar, its 9 menus and 14 sub-menus
    // The tool bars and the tool boxes of the drawing buttons' pop-ups.
    for (uint16_t nBar : {25000, 25001, 25002, 10102, 10146, 10131}) CollectMenu(aRes, nBar, aSlots, nMenus);
    std::vector<AcceleratorEntry> aKeys;
    ASSERT_TRUE(ReadAcceleratorResource(aRes, PLX_RID_ACCELERATORS, aKeys));
    for (const AcceleratorEntry& e : aKeys) aSlots.insert(e.nSlot);
    // The framework's document commands and the Fenster menu come with the
    // document list.
    const std::set<uint16_t> aDocumentFramework = {PLX_SID_NEWDOC,     PLX_SID_OPENDOC,    PLX_SID_SAVEASDOC,
                                                   PLX_SID_CLOSEDOC,   PLX_SID_PRINTDOC,   PLX_SID_SAVEDOC,
                                                   TX_SID_WINDOW_NEXT, TX_SID_WINDOW_PREV, TX_SID_WINDOW_SELECT};
    for (uint16_t n : aSlots) {
        if (aDocumentFramework.count(n)) continue;
        bool bFound = PlxApplication::GetApplicationInterface().GetSlot(n) != nullptr;
        for (uint16_t nId : aApp.GetInterfaceOrder())
            if (aApp.GetInterfaceById(nId)->GetSlot(n)) bFound = true;
        EXPECT_TRUE(bFound) << "slot " << n << " of the frame's resources";
    }
    aApp.Exit();
}

}  // namespace
