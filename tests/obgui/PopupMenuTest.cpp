// Context menus from menu lists: states from the callback, the scripted
// answers, and the toolkit's menu under the offscreen platform.
#include <vector>

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include "obgui/DialogSeam.h"
#include "obgui/PopupMenu.h"
#include "obgui/Window.h"
#include "rtools/ResourceManager.h"

namespace {

// The length leaves out the terminating zero. It comes from sizeof, so the text must be a string
// literal; a pointer would give the size of the pointer.
#define E(id, index, text) \
    { RSC_STRINGLIST, id, index, uint16_t(sizeof(text) - 1), text }
// The \xF6 is a single byte and the escape ends there because 's' is no hex digit. The tests
// expect the same letter in UTF-8, so they also cover the conversion on loading. An M entry names
// the list that becomes its sub-menu.
const ResourceEntry aEntries[] = {
    E(10, 1, "S 5710 ~Ausschneiden"),
    E(10, 2, "-"),
    E(10, 3, "S 20222 Zellen ~l\xF6schen..."),
    E(10, 4, "M 11 ~Mehr"),
    E(10, 5, "M 12 ~Leer"),
    E(11, 1, "S 20276 N~otiz"),
    E(11, 2, "S 20241 ~Eingabezeile"),
    E(12, 1, "S 20280 ~Zellattribute..."),
    E(20, 1, "M 21 Schleife"),
    E(21, 1, "M 20 Schleife"),  // sub-menus that contain each other
};
#undef E
// Makes the table known under this name before the tests run; the resource managers below are
// opened with the same name.
const ResourceTableRegistration aRegistration("obguipopup", aEntries, std::size(aEntries));

// 5710 and 20280 are not served; 20241 is a checked toggle; 20276 gets a
// text from its state.
PopupSlotState State(uint16_t nSlot) {
    PopupSlotState a;
    // Every other slot counts as enabled, even one that is in no list, so a slot that is refused
    // for being absent is not refused because of this callback.
    a.bEnabled = nSlot != 5710 && nSlot != 20280;
    if (nSlot == 20241) {
        a.bCheckable = true;
        a.bChecked = true;
    }
    // Replaces the text "N~otiz" from the list. For the other slots aText is left alone, and the
    // text of the list must survive.
    if (nSlot == 20276) a.aText = String("Notiz ~bearbeiten");
    return a;
}

// Loads a list and applies the states, in that order because the states go to entries that must
// exist already. It checks with EXPECT since ASSERT cannot be used in a function that returns a
// value. The resource manager ends with this function, while the menu lives on.
PopupMenu Loaded(uint16_t nResId) {
    const ResourceManager aRes(String("obguipopup"));
    PopupMenu aMenu;
    EXPECT_TRUE(aMenu.Load(aRes, nResId));
    aMenu.UpdateStates(State);
    return aMenu;
}

}  // namespace

TEST(PopupMenu, EntriesTakeTheirStatesBeforeTheyShow) {
    PopupMenu aMenu = Loaded(10);
    const PopupRequest& r = aMenu.GetRequest();
    EXPECT_EQ(r.nResId, 10);
    // Lists the top level only: five texts, the separator as "-", and nothing from lists 11 and
    // 12.
    EXPECT_EQ(r.GetTexts(),
              (std::vector<String>{String("~Ausschneiden"), String("-"), String::FromUtf8("Zellen ~löschen..."),
                                   String("~Mehr"), String("~Leer")}));
    struct Row {
        const char* pName;
        uint16_t nSlot;
        bool bEnabled, bCheckable, bChecked;
        const char* pText;  // expected by hand from State above
    } aRows[] = {
        {"not served", 5710, false, false, false, "~Ausschneiden"},
        {"served", 20222, true, false, false, "Zellen ~löschen..."},
        {"text from the state, in a sub-menu", 20276, true, false, false, "Notiz ~bearbeiten"},
        {"checked toggle", 20241, true, true, true, "~Eingabezeile"},
        {"alone in its sub-menu, not served", 20280, false, false, false, "~Zellattribute..."},
    };
    for (const Row& w : aRows) {
        SCOPED_TRACE(w.pName);
        // Finds entries inside sub-menus too: 20276 and 20241 come from list 11, 20280 from list
        // 12. The ASSERT after it keeps a missing slot from being read through a null pointer.
        const PopupItem* p = r.FindSlot(w.nSlot);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->bEnabled, w.bEnabled);
        EXPECT_EQ(p->bCheckable, w.bCheckable);
        EXPECT_EQ(p->bChecked, w.bChecked);
        EXPECT_EQ(p->aText.ToUtf8(), w.pText);
        EXPECT_EQ(r.IsChoosable(w.nSlot), w.bEnabled);
    }
    // A sub-menu without an enabled entry is disabled itself.
    EXPECT_TRUE(r.aItems[3].bEnabled);
    EXPECT_FALSE(r.aItems[4].bEnabled);
    EXPECT_EQ(r.FindSlot(5300), nullptr);
    // 0 is what Execute answers when nothing was chosen, so it must not pass for a slot.
    EXPECT_FALSE(r.IsChoosable(0));
}

TEST(PopupMenu, MissingOrLoopingResourcesGiveNoMenu) {
    const ResourceManager aRes(String("obguipopup"));
    PopupMenu aMenu;
    EXPECT_FALSE(aMenu.Load(aRes, 99));
    // List 20 opens 21, which opens 20 again. Loading must notice this and fail instead of
    // descending without end, and it must leave no half-built entries behind.
    EXPECT_FALSE(aMenu.Load(aRes, 20));
    EXPECT_TRUE(aMenu.GetRequest().aItems.empty());
    // An empty menu shows nothing and answers none.
    ScriptedDialogs aScript;
    // Not even the script sees the empty menu: it records no shown popup.
    EXPECT_EQ(aMenu.Execute(nullptr, Point()), 0);
    EXPECT_TRUE(aScript.GetShownPopups().empty());
}

TEST(PopupMenu, ScriptedAnswers) {
    // Each case: what the script expects and answers, the slot Execute
    // answers, what the script records.
    struct Row {
        // An answer of 0 has two meanings, told apart by pUnexpected: null when the script
        // cancelled on purpose, a message when it could not do what was asked.
        const char* pName;
        bool bExpect;
        uint16_t nResId, nChosen;
        uint16_t nAnswer;
        const char* pUnexpected;
    } aRows[] = {
        {"chosen", true, 10, 20222, 20222, nullptr},
        {"chosen in a sub-menu", true, 10, 20276, 20276, nullptr},
        {"cancelled", true, 10, 0, 0, nullptr},
        {"disabled entry", true, 10, 5710, 0, "popup 10: slot 5710 not choosable"},
        {"entry of a disabled sub-menu", true, 10, 20280, 0, "popup 10: slot 20280 not choosable"},
        {"not in the menu", true, 10, 5300, 0, "popup 10: slot 5300 not choosable"},
        {"another menu expected", true, 25003, 20222, 0, "popup 10"},
        {"nothing expected", false, 0, 0, 0, "popup 10"},
    };
    for (const Row& w : aRows) {
        SCOPED_TRACE(w.pName);
        // A new script for each row, so expectations and records do not mix.
        ScriptedDialogs aScript;
        if (w.bExpect) aScript.ExpectPopup(w.nResId, w.nChosen);
        PopupMenu aMenu = Loaded(10);
        EXPECT_EQ(aMenu.Execute(nullptr, Point(3, 4)), w.nAnswer);
        // The menu is recorded as shown even when the script expected another one or none. The
        // size is asserted first because the next line reads element 0.
        ASSERT_EQ(aScript.GetShownPopups().size(), 1u);
        EXPECT_EQ(aScript.GetShownPopups()[0].nResId, 10);
        if (w.pUnexpected) {
            ASSERT_EQ(aScript.GetUnexpected().size(), 1u);
            EXPECT_EQ(aScript.GetUnexpected()[0].ToUtf8(), w.pUnexpected);
        } else {
            EXPECT_TRUE(aScript.GetUnexpected().empty());
        }
    }
}

// No ScriptedDialogs exists here, so Execute opens the real menu and waits in it. Whatever
// operates the menu must therefore be queued before the call.
TEST(PopupMenu, TheToolkitMenuShowsTheStatesAndAnswersTheChosenSlot) {
    // The real menu: while it runs, find it and trigger an entry as a
    // click would; a disabled entry does not trigger.
    Window aWin(nullptr);
    aWin.SetSizePixel(Size(200, 100));
    aWin.Show();
    PopupMenu aMenu = Loaded(10);
    struct Seen {
        bool bFound = false;
        std::vector<bool> aEnabled;
    } aSeen;
    const auto Choose = [&aSeen](const char* pText) {
        // Fires once the event loop of the open menu runs. The pointer is copied into the lambda,
        // which is enough because the callers pass string literals.
        QTimer::singleShot(0, [&aSeen, pText] {
            for (QWidget* p : QApplication::topLevelWidgets()) {
                auto* pMenu = qobject_cast<QMenu*>(p);
                if (!pMenu || !pMenu->isVisible()) continue;
                aSeen.bFound = true;
                // aSeen is shared by all rounds, so the states of the round before have to go.
                aSeen.aEnabled.clear();
                QAction* pChosen = nullptr;
                for (QAction* a : pMenu->actions()) {
                    // Skipping the separator leaves four states for the five entries of list 10.
                    if (a->isSeparator()) continue;
                    aSeen.aEnabled.push_back(a->isEnabled());
                    // The toolkit marks the shortcut letter with & where the lists use ~, so the
                    // callers pass the text in that form.
                    if (a->text() == QString::fromUtf8(pText)) pChosen = a;
                }
                if (pChosen && pChosen->isEnabled()) {
                    pMenu->setActiveAction(pChosen);
                    // Return triggers the active entry, which is why the entry is made active
                    // first.
                    QKeyEvent aKey(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                    QApplication::sendEvent(pMenu, &aKey);
                } else {
                    // Without a usable entry the menu has to be closed, or Execute would go on
                    // waiting and the test would hang.
                    pMenu->close();
                }
                return;
            }
        });
    };
    Choose("Zellen &löschen...");
    EXPECT_EQ(aMenu.Execute(&aWin, Point(10, 10)), 20222);
    EXPECT_TRUE(aSeen.bFound);
    // In order: Ausschneiden not served, Zellen löschen served, Mehr with enabled entries, Leer
    // disabled because its only entry is.
    EXPECT_EQ(aSeen.aEnabled, (std::vector<bool>{false, true, true, false}));
    Choose("&Ausschneiden");
    EXPECT_EQ(aMenu.Execute(&aWin, Point(10, 10)), 0);
    Choose("");
    EXPECT_EQ(aMenu.Execute(&aWin, Point(10, 10)), 0);
}
