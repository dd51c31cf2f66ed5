// The commands while a cell is edited in place: the attribute commands act
// on the selected characters of the edit text and show their states there;
// the text commands work on the edit text, not on the cells.
#include <string>

#include <gtest/gtest.h>

#include "TxTestWindow.h"
#include "app/TxShells.h"
#include "core/TxCell.h"
#include "obgui/Clipboard.h"
#include "obitems/FontItem.h"
#include "plxapp/PlxDispatcher.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "textengine/EditEngine.h"
#include "textengine/EditTextObject.h"
#include "textengine/EditView.h"
#include "view/input/TxInputController.h"

namespace {

constexpr uint16_t SID_BOLD = 10009, SID_ITALIC = 10008, SID_UNDERLINE = 10014, SID_FONT_HEIGHT = 10015,
                   SID_COPY = 5711, SID_PASTE = 5712, SID_SELECT_ALL = 5723, SID_DELETE = 5713;

// Typing through KeyInput opens the edit in E5 with the first character and leaves it open, since
// no Return is sent. The text has ten characters: "Hallo" is 0-5, the blank 5-6 and "Welt" 6-10,
// with end positions not included. The tests count their selections from this.
struct EditWindow : TxTestWindow {
    EditWindow() {
        pShell->GetView().SetCursor(4, 4);
        for (char c : std::string("Hallo Welt")) {
            KeyEvent e;
            e.cCharCode = c;
            pShell->KeyInput(e);
        }
    }
    // Valid only while a cell is being edited; without an edit shell there is nothing to
    // dereference.
    EditView& View() { return *pShell->GetEditShell()->GetEditView(); }
    void Select(uint16_t a, uint16_t b) { View().SetSelection(ESelection(0, a, 0, b)); }
    PlxDispatcher& Disp() { return aApp.GetDispatcher(); }
    bool Run(uint16_t n, const PlxItemSet* pArgs = nullptr) {
        return Disp().Execute(n, PLX_CALL_SYNCHRON, pArgs).bDone;
    }
    bool Checked(uint16_t n) { return Disp().QueryState(n).IsChecked(); }
    // The attribute runs of the edit text: "which:start-end" for weight,
    // posture and underline that are not the plain value.
    std::string Runs() {
        std::string a;
        // A paragraph without attributes may give null, which ends in an empty string. Items that
        // are no FontEnumItem, such as a font height, are skipped, and so are runs holding a plain
        // value, so bold switched on and off again also compares equal to "".
        if (const auto* p = View().GetEditEngine()->GetCharAttribs(0))
            for (const EditCharAttrib& r : *p) {
                const auto* pEnum = dynamic_cast<const FontEnumItem*>(&r.GetItem());
                if (!pEnum || pEnum->GetValue() == 0 || (r.Which() == EE_CHAR_WEIGHT && pEnum->GetValue() == 5))
                    continue;
                a += (a.empty() ? "" : " ") + std::to_string(r.Which()) + ":" + std::to_string(r.GetStart()) + "-" +
                     std::to_string(r.GetEnd());
            }
        return a;
    }
};

TEST(TxEditShell, AttributesOnTheSelectedCharacters) {
    struct Case {
        const char* what;
        uint16_t nSlot;
        int nTimes;
        const char* pRuns;
        bool bChecked;
    } aCases[] = {
        {"bold", SID_BOLD, 1, "4008:0-5", true},
        {"bold twice is plain again", SID_BOLD, 2, "", false},
        {"italic", SID_ITALIC, 1, "4011:0-5", true},
        {"underline", SID_UNDERLINE, 1, "4009:0-5", true},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.what);
        EditWindow w;
        ASSERT_NE(w.pShell->GetEditShell(), nullptr);
        // "Hallo" is selected for the command. The later selection 7-9 lies well inside "Welt", so
        // the run 0-5 does not touch it.
        w.Select(0, 5);
        EXPECT_FALSE(w.Checked(c.nSlot));
        for (int i = 0; i < c.nTimes; ++i) EXPECT_TRUE(w.Run(c.nSlot));
        EXPECT_EQ(w.Runs(), c.pRuns);
        EXPECT_EQ(w.Checked(c.nSlot), c.bChecked);
        // After the selection the state is the plain text's.
        w.Select(7, 9);
        EXPECT_FALSE(w.Checked(c.nSlot));
        // The cells are untouched until the input is entered.
        EXPECT_EQ(w.Doc().GetCellType(4, 4, 0), CELLTYPE_NONE);
        EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
    }
}

TEST(TxEditShell, EnteredTextKeepsItsCharacterAttributes) {
    EditWindow w;
    // Bold covers "Welt" alone. Mixed attributes cannot be held by a plain text cell, so Return
    // has to store an edit cell.
    w.Select(6, 10);
    EXPECT_TRUE(w.Run(SID_BOLD));
    w.pShell->KeyInput([] {
        KeyEvent e;
        e.nCode = KEY_RETURN;
        return e;
    }());
    ASSERT_EQ(w.Doc().GetCellType(4, 4, 0), CELLTYPE_EDIT);
    EXPECT_EQ(w.Text(4, 4), "Hallo Welt");
}

TEST(TxEditShell, FontHeightGoesInAndComesBackInPoints) {
    EditWindow w;
    w.Select(0, 5);
    PlxItemSet aArgs(*w.aApp.GetPool(), SID_FONT_HEIGHT, SID_FONT_HEIGHT);
    aArgs.Put(FontHeightItem(SID_FONT_HEIGHT, 200, 100));
    EXPECT_TRUE(w.Run(SID_FONT_HEIGHT, &aArgs));
    PlxStateAnswer a = w.Disp().QueryState(SID_FONT_HEIGHT);
    // The answer may carry no item, or one of another type, so both are tested before the height
    // is read.
    ASSERT_TRUE(a.pItem);
    const auto* p = dynamic_cast<const FontHeightItem*>(a.pItem.get());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetHeight(), 200);
}

TEST(TxEditShell, TextCommandsWorkOnTheEditText) {
    EditWindow w;
    // The selection includes the blank: "Hallo " is copied and deleted, and "Welt" remains.
    w.Select(0, 6);
    EXPECT_TRUE(w.Run(SID_COPY));
    EXPECT_TRUE(w.Run(SID_DELETE));
    EXPECT_EQ(w.View().GetEditEngine()->GetText(uint16_t(0)).ToUtf8(), "Welt");
    // An empty selection at 4 puts the cursor behind "Welt", where pasting makes "WeltHallo ", ten
    // characters again. Select all therefore ends at 10.
    w.Select(4, 4);
    EXPECT_TRUE(w.Run(SID_PASTE));
    EXPECT_EQ(w.View().GetEditEngine()->GetText(uint16_t(0)).ToUtf8(), "WeltHallo ");
    EXPECT_TRUE(w.Run(SID_SELECT_ALL));
    EXPECT_EQ(w.View().GetSelection(), ESelection(0, 0, 0, 10));
    // The cells above stay as they were.
    EXPECT_EQ(w.Text(0, 0), "1");
    // The clipboard is reached through a static call and outlives this window, so the copied text
    // is removed for later tests.
    ObClipboard::SetDataObject(nullptr);
    EXPECT_TRUE(w.aBoxes.GetUnexpected().empty());
}

}  // namespace
