// Editing through an edit view: keys and insertions change the engine's
// text, and the character attributes stay on the characters they were set
// on (runs grow over text typed inside or at their end, shift with text
// typed before them, shrink with deletions, follow splits and joins).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "obgui/RecordingDevice.h"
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

// Painted on a recording device: "ab" normal, "cd" bold, "ef" normal in the
// engine's 10 points (13 pixels at 96 dots per inch). A view narrower than
// the text scrolls it left so that the caret at the end stays inside.
TEST(EditView, PaintsEachRunInItsFontAndScrollsToTheCaret) {
    Fixture f;
    f.aEngine.SetRefMapMode(MapMode(MAP_100TH_MM));
    RecordingDevice aDev;
    auto Width = [&aDev](const char* p, bool bBold) {
        Font aFont(String("Arial"), Size(0, 13));
        if (bBold) aFont.SetWeight(WEIGHT_BOLD);
        const Font aOld = aDev.ChangeFont(aFont);
        const int32_t n = aDev.GetTextWidth(String(p));
        aDev.SetFont(aOld);
        return n;
    };
    const int32_t nAb = Width("ab", false), nCd = Width("cd", true), nEf = Width("ef", false);
    const std::string aFont = " font=Arial/13", aColor = " color=000000";
    f.aView.SetOutputArea(Rectangle(Point(10, 5), Size(200, 20)));
    f.aView.Paint(aDev);
    auto Texts = [&aDev] {
        std::vector<std::string> a;
        for (const std::string& s : aDev.GetList())
            if (s.rfind("Text", 0) == 0) a.push_back(s.substr(0, s.find(" clip")));
        return a;
    };
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Text 10,5 \"ab\"" + aFont + aColor,
                           "Text " + std::to_string(10 + nAb) + ",5 \"cd\"" + aFont + "b" + aColor,
                           "Text " + std::to_string(10 + nAb + nCd) + ",5 \"ef\"" + aFont + aColor,
                       }));
    // The caret after "f" in an area 20 pixels wide: the text moves left by
    // as much as it passes the area, less the caret's own pixel.
    aDev.Clear();
    f.aView.SetSelection(ESelection(0, 6, 0, 6));
    f.aView.SetOutputArea(Rectangle(Point(10, 5), Size(20, 20)));
    f.aView.Paint(aDev);
    const int32_t nShift = nAb + nCd + nEf - 20 + 1;
    EXPECT_EQ(f.aView.GetScrollOffset().x, nShift);
    ASSERT_FALSE(Texts().empty());
    EXPECT_EQ(Texts().front(), "Text " + std::to_string(10 - nShift) + ",5 \"ab\"" + aFont + aColor);
}
