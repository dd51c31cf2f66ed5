/*
 * Keeps a font list, a character grid, an enlarged preview and a code text in step while the
 * dialog runs. A font pick goes through FontSelected, which passes the new font to grid and
 * preview; a character pick goes through CharSelected, which updates preview, code and OK.
 * RunCharacterMapDialog copies the result out after a successful run.
 */
#include "dialogs/TxCharacterMapDialog.h"

#include <cstdio>
#include <vector>

#include "obgui/FontList.h"

TxCharacterMapDialog::TxCharacterMapDialog(Window* pParent, const Font& rFont)
    : TxModalDialog(pParent, RID_TX_CHARACTER_MAP_DIALOG), aGiven_(rFont), aFont_(rFont), aFontLabel_(this, 1),
      aFonts_(this, 1), aCharLabel_(this, 2), aGrid_(this, 2), aPreview_(this, 3), aCodeLabel_(this, 4),
      aCode_(this, 5) {
    const std::vector<String> aNames = GetFontNames();
    // An empty given name counts as listed, so no blank entry is inserted.
    bool bListed = rFont.GetName().IsEmpty();
    for (const String& r : aNames) {
        // The given name in its place among the sorted names: before the
        // first that does not sort before it (COMPARE_LESS).
        if (!bListed && rFont.GetName().CompareIgnoreCase(r) != COMPARE_LESS) {
            // The test is exact: with "arial" given and "Arial" installed both spellings are
            // listed, while an identical name is not entered twice.
            if (!rFont.GetName().Equals(r)) aFonts_.InsertEntry(rFont.GetName());
            bListed = true;
        }
        aFonts_.InsertEntry(r);
    }
    if (!bListed) aFonts_.InsertEntry(rFont.GetName());
    aFonts_.SelectEntryPos(aFonts_.GetEntryPos(rFont.GetName()));
    aFonts_.SetSelectHdl([this](ListBox&) { FontSelected(); });

    aGrid_.SetCharFont(aFont_);
    aPreview_.SetCharFont(aFont_);
    aGrid_.SetSelectHdl([this](CharacterGrid&) { CharSelected(); });
    aGrid_.SetDoubleClickHdl([this](CharacterGrid&) { aOk_.Click(); });
    aOk_.Enable(false);
    aGrid_.GrabFocus();

    LayoutBox aSide;
    aSide.Add(aFontLabel_).Add(aFonts_).Add(aPreview_).Add(aCodeLabel_).Add(aCode_).AddStretch();
    LayoutBox aChars;
    aChars.Add(aCharLabel_).Add(aGrid_);
    Arrange(LayoutBox(LayoutBox::ROW).Add(std::move(aSide)).Add(std::move(aChars)));
}

String TxCharacterMapDialog::GetCodeText(char c) {
    if (!c) return String();
    // A plain char may be signed; without this step 0xE4 could become a negative number and print
    // as a huge one instead of 228.
    const unsigned n = static_cast<unsigned char>(c);
    char aBuf[16];
    std::snprintf(aBuf, sizeof aBuf, "%u (0x%02X)", n, n);
    return String(aBuf);
}

void TxCharacterMapDialog::FontSelected() {
    const String aName = aFonts_.GetSelectEntry();
    if (aName.IsEmpty()) return;
    // Both branches start from aGiven_, not from the current font, so returning to the given name
    // brings back its family and pitch.
    if (aName.Equals(aGiven_.GetName())) {
        aFont_ = aGiven_;
    } else {
        aFont_ = aGiven_;
        aFont_.SetName(aName);
        aFont_.SetFamily(FAMILY_DONTKNOW);
        aFont_.SetPitch(PITCH_DONTKNOW);
    }
    aGrid_.SetCharFont(aFont_);
    aPreview_.SetCharFont(aFont_);
}

void TxCharacterMapDialog::CharSelected() {
    const char c = aGrid_.GetSelectChar();
    aPreview_.SetChar(c);
    aCode_.SetText(GetCodeText(c));
    aOk_.Enable(c != 0);
}

bool RunCharacterMapDialog(char& rChar, Font& rFont, Window* pParent) {
    TxCharacterMapDialog aDialog(pParent, rFont);
    if (aDialog.Execute() != RET_OK || !aDialog.GetChar()) return false;
    rChar = aDialog.GetChar();
    rFont = aDialog.GetCharFont();
    return true;
}
