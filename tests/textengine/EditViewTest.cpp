// Editing through an edit view: keys and insertions change the engine's
// text, and the character attributes stay on the characters they were set
// on (runs grow over text typed inside or at their end, shift with text
// typed before them, shrink with deletions, follow splits and joins).
#include <string>

#include <gtest/gtest.h>

#include "obitems/FontItem.h"
#include "plxcore/PlxItemSet.h"
#include "textengine/EditEngine.h"
#include "textengine/EditView.h"

namespace {

KeyEvent Key(uint16_t nCode, char c = 0) {
    KeyEvent e;
    e.nCode = nCode;
    e.cCharCode = c;
    return e;
}

// The bold runs of a paragraph as "start-end" pairs.
std::string BoldRuns(const EditEngine& rEngine, uint16_t nPara) {
    std::string s;
    if (const auto* p = rEngine.GetCharAttribs(nPara))
        for (const EditCharAttrib& a : *p)
            if (a.Which() == EE_CHAR_WEIGHT) s += std::to_string(a.GetStart()) + "-" + std::to_string(a.GetEnd()) + " ";
    return s;
}

std::string Text(const EditEngine& rEngine) { return rEngine.GetText().GetStr(); }

// "abcdef" with "cd" bold.
struct Fixture {
    EditEngine aEngine;
    EditView aView{&aEngine, nullptr};
    Fixture() {
        aEngine.SetText(String("abcdef"));
        PlxItemSet aSet(aEngine.GetEmptyItemSet());
        aSet.Put(WeightItem(EE_CHAR_WEIGHT, WEIGHT_BOLD));
        aEngine.QuickSetAttribs(aSet, 0, 2, 4);
    }
};

}  // namespace

TEST(EditView, EditsKeepAttributesOnTheirCharacters) {
    // Expected runs by hand from "abcdef" with bold 2-4.
    struct Row {
        const char* name;
        ESelection sel;
        const char* insert;  // null: Backspace instead
        const char* text;
        const char* runs;
    } rows[] = {
        {"typed before the run", ESelection(0, 1, 0, 1), "XY", "aXYbcdef", "4-6 "},
        {"typed inside the run", ESelection(0, 3, 0, 3), "X", "abcXdef", "2-5 "},
        {"typed at the run's end", ESelection(0, 4, 0, 4), "X", "abcdXef", "2-5 "},
        {"typed after the run", ESelection(0, 5, 0, 5), "X", "abcdeXf", "2-4 "},
        {"selection over the run's start replaced", ESelection(0, 1, 0, 3), "X", "aXdef", "2-3 "},
        {"backspace inside the run", ESelection(0, 3, 0, 3), nullptr, "abdef", "2-3 "},
        {"the whole run deleted", ESelection(0, 2, 0, 4), nullptr, "abef", ""},
    };
    for (const Row& r : rows) {
        Fixture f;
        f.aView.SetSelection(r.sel);
        if (r.insert)
            f.aView.InsertText(String(r.insert));
        else
            f.aView.PostKeyEvent(Key(KEY_BACKSPACE));
        EXPECT_EQ(Text(f.aEngine), r.text) << r.name;
        EXPECT_EQ(BoldRuns(f.aEngine, 0), r.runs) << r.name;
    }
}

TEST(EditView, ReturnSplitsAndBackspaceJoins) {
    Fixture f;
    f.aView.SetSelection(ESelection(0, 3, 0, 3));
    EXPECT_TRUE(f.aView.PostKeyEvent(Key(KEY_RETURN, 13)));
    ASSERT_EQ(f.aEngine.GetParagraphCount(), 2);
    EXPECT_EQ(BoldRuns(f.aEngine, 0), "2-3 ");
    EXPECT_EQ(BoldRuns(f.aEngine, 1), "0-1 ");
    EXPECT_EQ(f.aView.GetSelection(), ESelection(1, 0, 1, 0));
    f.aView.PostKeyEvent(Key(KEY_BACKSPACE));
    ASSERT_EQ(f.aEngine.GetParagraphCount(), 1);
    EXPECT_EQ(Text(f.aEngine), "abcdef");
    EXPECT_EQ(BoldRuns(f.aEngine, 0), "2-4 ");
}

TEST(EditView, CursorKeysAndSelection) {
    Fixture f;
    f.aView.SetSelection(ESelection(0, 6, 0, 6));
    f.aView.PostKeyEvent(Key(KEY_HOME | KEY_SHIFT));
    EXPECT_EQ(f.aView.GetSelection(), ESelection(0, 6, 0, 0));
    f.aView.PostKeyEvent(Key(KEY_A, 'z'));
    EXPECT_EQ(Text(f.aEngine), "z");
    // A selection past the text is clipped to it.
    f.aView.SetSelection(ESelection(5, 9, 5, 9));
    EXPECT_EQ(f.aView.GetSelection(), ESelection(0, 1, 0, 1));
    // Control characters and Ctrl or Alt chords do not type.
    EXPECT_FALSE(f.aView.PostKeyEvent(Key(KEY_A | KEY_MOD1, 'a')));
    EXPECT_FALSE(f.aView.PostKeyEvent(Key(0, 7)));
    EXPECT_EQ(Text(f.aEngine), "z");
}
