// Choosing a special character ("CharMap"): the characters 0x20..0xFF of
// the program's code page in a grid drawn in a font the user may change,
// and the chosen character enlarged with its code. OK takes the character
// and stays disabled until one is chosen; a double click on a character
// chooses it and ends the dialog as OK does.
//
// The font given keeps everything but its name unless the user picks
// another name; then the family and pitch, which described the old face,
// become unknown. The given font's name is listed even when the system
// lacks it (a document's "Arial" on a system without it).
#pragma once

#include <cstdint>

#include "dialogs/TxModalDialog.h"
#include "obgui/CharacterGrid.h"
#include "obgui/Font.h"

constexpr uint16_t RID_TX_CHARACTER_MAP_DIALOG = 25661;

class TxCharacterMapDialog : public TxModalDialog {
public:
    TxCharacterMapDialog(Window* pParent, const Font& rFont);

    // The chosen character (code page 1252), 0 when none is.
    char GetChar() const { return aGrid_.GetSelectChar(); }
    // The font the characters are shown in.
    const Font& GetCharFont() const { return aFont_; }
    // The code of a character as the dialog shows it ("228 (0xE4)"); empty
    // for 0.
    static String GetCodeText(char c);

private:
    void FontSelected();
    void CharSelected();

    Font aGiven_;
    Font aFont_;
    FixedText aFontLabel_;
    ListBox aFonts_;
    FixedText aCharLabel_;
    CharacterGrid aGrid_;
    CharacterPreview aPreview_;
    FixedText aCodeLabel_;
    FixedText aCode_;
};

// Runs the dialog over rFont. True when the user chose a character: it is
// stored in rChar and the dialog's font in rFont; false when cancelled,
// with both left unchanged.
bool RunCharacterMapDialog(char& rChar, Font& rFont, Window* pParent);
