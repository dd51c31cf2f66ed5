#include <string>

#include <gtest/gtest.h>

#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "obgui/DialogSeam.h"

namespace {

// What a keyboard sends for a character of the cases below.
KeyEvent Char(char c) {
    KeyEvent e;
    e.cCharCode = c;
    if (c >= '0' && c <= '9')
        e.nCode = uint16_t(KEY_0 + (c - '0'));
    else if (c >= 'A' && c <= 'Z')
        e.nCode = uint16_t(KEY_A + (c - 'A'));
    else if (c >= 'a' && c <= 'z')
        e.nCode = uint16_t(KEY_A + (c - 'a'));
    return e;
}

KeyEvent Key(uint16_t nCode) {
    KeyEvent e;
    e.nCode = nCode;
    return e;
}

// A view shell on a new document, keys given as text: "\n" Return, "\t"
// Tab, "v" "^" "<" ">" inside [] the cursor keys, "[esc]" Escape.
struct Fixture {
    ScriptedDialogs aBoxes;
    TxDocShell aDocShell;
    std::unique_ptr<TxTabViewShell> pShell;

    Fixture() {
        aDocShell.InitNew();
        pShell = std::make_unique<TxTabViewShell>(aDocShell, nullptr);
        pShell->GetWindow().SetSizePixel(Size(640, 400));
        pShell->Resize();
    }
    void Type(const std::string& s) {
        for (size_t i = 0; i < s.size(); ++i) {
            if (s.compare(i, 5, "[esc]") == 0) {
                pShell->KeyInput(Key(KEY_ESCAPE));
                i += 4;
            } else if (s[i] == '[' && i + 2 < s.size() && s[i + 2] == ']') {
                const char k = s[i + 1];
                pShell->KeyInput(Key(k == 'v' ? KEY_DOWN : k == '^' ? KEY_UP : k == '<' ? KEY_LEFT : KEY_RIGHT));
                i += 2;
            } else if (s[i] == '\n') {
                pShell->KeyInput(Key(KEY_RETURN));
            } else if (s[i] == '\t') {
                pShell->KeyInput(Key(KEY_TAB));
            } else {
                pShell->KeyInput(Char(s[i]));
            }
        }
    }
    std::string Shown(uint16_t c, uint16_t r) const {
        String a;
        aDocShell.GetDocument()->GetString(c, r, 0, a);
        return a.ToUtf8();
    }
    uint16_t CurX() { return pShell->GetView().GetViewState().GetCurX(); }
    uint16_t CurY() { return pShell->GetView().GetViewState().GetCurY(); }
};

}  // namespace

TEST(TxTabViewShell, KeysIntoCells) {
    // Expected contents by hand: the German number format, formulas
    // computed (42 * 2), the cursor moved by Return (down), Tab (right) and
    // the cursor keys, which also enter a running input.
    struct Row {
        const char* name;
        const char* keys;
        const char* a1;
        const char* a2;
        const char* b1;
        uint16_t col, row;
    } rows[] = {
        {"number, Return moves down", "42\n", "42", "", "", 0, 1},
        {"formula over the cell above", "42\n=A1*2\n", "42", "84", "", 0, 2},
        {"text", "Text\n", "Text", "", "", 0, 1},
        {"decimal comma", "1,5\n", "1,5", "", "", 0, 1},
        {"cursor key enters and moves", "7[v]", "7", "", "", 0, 1},
        {"Tab enters and moves right", "7\t8\n", "7", "", "8", 1, 1},
        {"Escape cancels", "7[esc]", "", "", "", 0, 0},
        {"cursor keys without input", "[>][v][v][^]", "", "", "", 1, 1},
        {"cursor stops at the table's edge", "[^][<]", "", "", "", 0, 0},
        {"later value recomputes the formula", "1\n=A1*2\n[^][^]5\n", "5", "10", "", 0, 1},
    };
    for (const Row& r : rows) {
        Fixture f;
        f.Type(r.keys);
        EXPECT_EQ(f.Shown(0, 0), r.a1) << r.name;
        EXPECT_EQ(f.Shown(0, 1), r.a2) << r.name;
        EXPECT_EQ(f.Shown(1, 0), r.b1) << r.name;
        EXPECT_EQ(f.CurX(), r.col) << r.name;
        EXPECT_EQ(f.CurY(), r.row) << r.name;
    }
}

TEST(TxTabViewShell, EnterMarksTheDocumentModified) {
    Fixture f;
    EXPECT_FALSE(f.aDocShell.IsModified());
    f.Type("1");
    EXPECT_FALSE(f.aDocShell.IsModified());
    f.Type("\n");
    EXPECT_TRUE(f.aDocShell.IsModified());
}

TEST(TxTabViewShell, FormulaCellIsEditedAsItsFormula) {
    // Coming back to a formula and typing nothing but Return keeps it a
    // formula: the input starts from the formula text, not from its result.
    Fixture f;
    f.Type("2\n=A1+1\n[^]");
    ASSERT_EQ(f.aDocShell.GetDocument()->GetCellType(0, 1, 0), CELLTYPE_FORMULA);
    f.pShell->StartEdit(0, 1);
    EXPECT_EQ(f.pShell->GetInputController()->GetInputText().ToUtf8(), "=A1+1");
    f.Type("\n");
    EXPECT_EQ(f.aDocShell.GetDocument()->GetCellType(0, 1, 0), CELLTYPE_FORMULA);
    EXPECT_EQ(f.Shown(0, 1), "3");
}

TEST(TxTabViewShell, CursorBeyondTheWindowScrollsTheView) {
    Fixture f;
    for (int i = 0; i < 60; ++i) f.Type("[v]");
    TxViewState& rState = f.pShell->GetView().GetViewState();
    const uint16_t nFirst = rState.GetFirstVisibleRow(1);
    EXPECT_EQ(f.CurY(), 60);
    EXPECT_GT(nFirst, 0);
    EXPECT_LE(nFirst, 60);
    EXPECT_LT(60, nFirst + rState.VisibleCellsY(1));
}
