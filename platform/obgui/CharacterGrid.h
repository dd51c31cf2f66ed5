// Controls of the special character dialog: the grid of the code page's
// characters and the enlarged view of one of them.
//
// The grid shows the characters 0x20..0xFF of code page 1252, the program's
// own set, sixteen to a row: row n holds 0x20 + 16n .. 0x2F + 16n, so a
// character's row and column are the two digits of its hexadecimal code.
// The control character 0x7F and the five positions the code page leaves
// empty (0x81, 0x8D, 0x8F, 0x90, 0x9D) show nothing and cannot be chosen. Each character is drawn in the
// grid's font at a height that fits its cell; the font's own height is not
// used. Characters are 8-bit code page 1252 values throughout; they become
// Unicode only where the toolkit draws them.
//
// Like every control, the grid keeps its selection itself: SelectChar sets it
// from the program without a handler; the user's actions (a click, a double
// click, the arrow keys, typing a character) and the operations named after
// them (Select, DoubleClick) run the handlers, so a script chooses as a user.
#pragma once

#include <cstdint>
#include <functional>

#include "obgui/Controls.h"
#include "obgui/Font.h"

class CharacterGrid : public Control {
public:
    static constexpr unsigned char FIRST_CHAR = 0x20;
    static constexpr unsigned char LAST_CHAR = 0xFF;
    static constexpr uint16_t COLUMNS = 16;
    static constexpr uint16_t ROWS = 14;
    // The side of a cell, pixels.
    static constexpr int32_t CELL_SIZE = 26;

    CharacterGrid(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~CharacterGrid() override;

    // False for the control characters (below 0x20, 0x7F) and the empty
    // positions.
    static bool IsCharOffered(char c);

    void SetCharFont(const Font& rFont);
    const Font& GetCharFont() const { return aFont_; }

    // The selected character, 0 when none is.
    char GetSelectChar() const { return cSelected_; }
    // A character the grid does not offer (0 among them) selects none.
    void SelectChar(char c);

    // The cell of a character in pixels (empty for one not offered), and the
    // character whose cell holds a point (0 for none).
    Rectangle GetCharRect(char c) const;
    char GetCharAt(const Point& rPos) const;

    void SetSelectHdl(std::function<void(CharacterGrid&)> fn) { fnSelect_ = std::move(fn); }
    void SetDoubleClickHdl(std::function<void(CharacterGrid&)> fn) { fnDoubleClick_ = std::move(fn); }
    // The user selects a character (the select handler runs when the
    // selection moved), or double-clicks it (selects, then the double-click
    // handler). Characters not offered are ignored.
    void Select(char c);
    void DoubleClick(char c);

    void Paint(const Rectangle& rRect) override;
    void MouseButtonDown(const MouseEvent& rEvt) override;
    // Arrows move the selection by a cell or a row, Home and End go to the
    // first and the last character, a typed character selects itself.
    void KeyInput(const KeyEvent& rEvt) override;

private:
    void InvalidateChar(char c);
    Font aFont_;
    char cSelected_ = 0;
    std::function<void(CharacterGrid&)> fnSelect_, fnDoubleClick_;
};

// One character drawn large in a font, centred; nothing for character 0.
class CharacterPreview : public Control {
public:
    // The side of the square, pixels.
    static constexpr int32_t PREVIEW_SIZE = 88;

    CharacterPreview(Window* pParent, uint16_t nId, uint32_t nStyle = 0);
    ~CharacterPreview() override;

    void SetCharFont(const Font& rFont);
    const Font& GetCharFont() const { return aFont_; }
    void SetChar(char c);
    char GetChar() const { return cChar_; }

    void Paint(const Rectangle& rRect) override;

private:
    Font aFont_;
    char cChar_ = 0;
};
