// The character grid of the special character dialog: which characters of
// code page 1252 it offers and where, and how keys and clicks move its
// selection. Positions and codes are hand computed from the layout (cells
// of 26 pixels, sixteen to a row, the first row starting at 0x20).
#include <gtest/gtest.h>

#include "obgui/CharacterGrid.h"

TEST(CharacterGridTest, OffersTheCodePagesCharactersInRowsOfSixteen) {
    // Which characters can be chosen, and where their cells lie (26 pixels
    // a side; row and column are the code's two hexadecimal digits less 2
    // for the row).
    const struct {
        const char* pName;
        char c;
        bool bOffered;
        int32_t nLeft, nTop;
    } aRows[] = {
        {"control character", '\x1F', false, 0, 0},
        {"space, the first", ' ', true, 0, 0},
        {"A", 'A', true, 1 * 26, 2 * 26},
        {"delete, a control character", '\x7F', false, 0, 0},
        {"the euro sign", '\x80', true, 0, 6 * 26},
        {"empty position 0x81", '\x81', false, 0, 0},
        {"empty position 0x8D", '\x8D', false, 0, 0},
        {"empty position 0x8F", '\x8F', false, 0, 0},
        {"empty position 0x90", '\x90', false, 0, 0},
        {"empty position 0x9D", '\x9D', false, 0, 0},
        {"a umlaut", '\xE4', true, 4 * 26, 12 * 26},
        {"y diaeresis, the last", '\xFF', true, 15 * 26, 13 * 26},
    };
    CharacterGrid aGrid(nullptr, 1);
    for (const auto& r : aRows) {
        SCOPED_TRACE(r.pName);
        EXPECT_EQ(CharacterGrid::IsCharOffered(r.c), r.bOffered);
        const Rectangle aRect = aGrid.GetCharRect(r.c);
        EXPECT_EQ(aRect.IsEmpty(), !r.bOffered);
        if (!r.bOffered) continue;
        EXPECT_EQ(aRect.Left(), r.nLeft);
        EXPECT_EQ(aRect.Top(), r.nTop);
        EXPECT_EQ(aGrid.GetCharAt(Point(r.nLeft + 13, r.nTop + 13)), r.c);
    }
    EXPECT_EQ(aGrid.GetCharAt(Point(1 * 26 + 5, 6 * 26 + 5)), 0) << "0x81 is no character";
    EXPECT_EQ(aGrid.GetCharAt(Point(16 * 26 + 5, 5)), 0);
    aGrid.SelectChar('\x90');
    EXPECT_EQ(aGrid.GetSelectChar(), 0);
}

TEST(CharacterGridTest, KeysAndClicksMoveTheSelection) {
    CharacterGrid aGrid(nullptr, 1);
    int nSelects = 0, nDoubles = 0;
    aGrid.SetSelectHdl([&](CharacterGrid&) { ++nSelects; });
    aGrid.SetDoubleClickHdl([&](CharacterGrid&) { ++nDoubles; });
    auto Key = [&](uint16_t nCode, char c = 0) {
        KeyEvent e;
        e.nCode = nCode;
        e.cCharCode = c;
        aGrid.KeyInput(e);
        return aGrid.GetSelectChar();
    };
    // Each row: the key, the selection after it. Expected by hand from the
    // layout: down adds 16, skipping the empty positions in that column.
    const struct {
        const char* pName;
        uint16_t nCode;
        char c;
        char cAfter;
    } aRows[] = {
        {"a move without selection starts at the first", KEY_RIGHT, 0, ' '},
        {"left at the first stays", KEY_LEFT, 0, ' '},
        {"typing selects what is typed", 0, '\x71', '\x71'},
        {"down from 0x71 skips 0x81", KEY_DOWN, 0, '\x91'},
        {"up goes back over it", KEY_UP, 0, '\x71'},
        {"right from 0x80 skips 0x81", 0, '\x80', '\x80'},
        {"", KEY_RIGHT, 0, '\x82'},
        {"end", KEY_END, 0, '\xFF'},
        {"down at the last row stays", KEY_DOWN, 0, '\xFF'},
        {"home", KEY_HOME, 0, ' '},
    };
    for (const auto& r : aRows) EXPECT_EQ(Key(r.nCode, r.c), r.cAfter) << r.pName;
    const int nAfterKeys = nSelects;
    EXPECT_EQ(nAfterKeys, 8) << "every move but the two that stayed";
    // A click selects, a second click on the same cell runs no handler, a
    // double click chooses.
    MouseEvent aClick;
    aClick.nButtons = MOUSE_LEFT;
    aClick.aPos = Point(4 * 26 + 3, 12 * 26 + 3);
    aGrid.MouseButtonDown(aClick);
    EXPECT_EQ(aGrid.GetSelectChar(), '\xE4');
    aGrid.MouseButtonDown(aClick);
    EXPECT_EQ(nSelects, nAfterKeys + 1);
    aClick.nClicks = 2;
    aGrid.MouseButtonDown(aClick);
    EXPECT_EQ(nDoubles, 1);
    // Set from the program: no handler.
    aGrid.SelectChar('B');
    EXPECT_EQ(aGrid.GetSelectChar(), 'B');
    EXPECT_EQ(nSelects, nAfterKeys + 1);
}
