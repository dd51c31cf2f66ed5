// The special character dialog through the scripted seam: the script picks
// a font in the list and a character in the grid as a user would, and the
// test reads what RunCharacterMapDialog hands back. The codes are those of
// code page 1252 ('ä' is 0xE4, 228).
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "DialogScript.h"
#include "dialogs/TxCharacterMapDialog.h"
#include "obgui/CharacterGrid.h"
#include "obgui/Controls.h"
#include "obgui/FontList.h"

namespace {

// A cell's font as the command hands it over: Arial, bold, 12 points.
Font CellFont() {
    Font a(String("Arial"), Size(0, 240));
    a.SetFamily(FAMILY_SWISS);
    a.SetStyleName(String("Standard"));
    a.SetWeight(WEIGHT_BOLD);
    a.SetCharSet(CHARSET_ANSI);
    return a;
}

void ChooseFont(ModalDialog& r, const char* pName) {
    ListBox& rFonts = Get<ListBox>(r, 1);
    const uint16_t nPos = rFonts.GetEntryPos(String(pName));
    ASSERT_NE(nPos, LISTBOX_ENTRY_NOTFOUND) << pName;
    rFonts.Select(nPos);
}

}  // namespace

TEST(TxCharacterMapDialogTest, ChoosingACharacterInAFontReturnsBoth) {
    ScriptedDialogs aScript;
    String aCode;
    char cPreview = 0;
    aScript.ExpectDialog(RID_TX_CHARACTER_MAP_DIALOG, RET_OK, [&](ModalDialog& r) {
        ChooseFont(r, "DejaVu Serif");
        Get<CharacterGrid>(r, 2).Select('\xE4');
        aCode = Get<FixedText>(r, 5).GetText();
        cPreview = Get<CharacterPreview>(r, 3).GetChar();
        EXPECT_EQ(Get<CharacterGrid>(r, 2).GetCharFont().GetName(), String("DejaVu Serif"));
        EXPECT_EQ(Get<CharacterPreview>(r, 3).GetCharFont().GetName(), String("DejaVu Serif"));
    });
    char c = 'x';
    Font aFont = CellFont();
    ASSERT_TRUE(RunCharacterMapDialog(c, aFont, nullptr));
    EXPECT_EQ(c, '\xE4');
    EXPECT_EQ(aCode, String("228 (0xE4)"));
    EXPECT_EQ(cPreview, '\xE4');
    // Another face: its name, family and pitch unknown; the rest as given.
    EXPECT_EQ(aFont.GetName(), String("DejaVu Serif"));
    EXPECT_EQ(aFont.GetFamily(), FAMILY_DONTKNOW);
    EXPECT_EQ(aFont.GetPitch(), PITCH_DONTKNOW);
    EXPECT_EQ(aFont.GetStyleName(), String("Standard"));
    EXPECT_EQ(aFont.GetCharSet(), CHARSET_ANSI);
    EXPECT_EQ(aFont.GetWeight(), WEIGHT_BOLD);
    EXPECT_EQ(aFont.GetHeight(), 240);
    EXPECT_TRUE(aScript.GetUnexpected().empty());
    EXPECT_EQ(aScript.GetPending(), 0u);
}

TEST(TxCharacterMapDialogTest, WhatEndsWithoutACharacterChangesNothing) {
    const struct {
        const char* pName;
        int16_t nAnswer;
        std::function<void(ModalDialog&)> fnFill;
        const char* pUnexpected;  // what the script records, null for nothing
    } aRows[] = {
        {"cancelled after choosing", RET_CANCEL,
         [](ModalDialog& r) {
             ChooseFont(r, "DejaVu Sans Mono");
             Get<CharacterGrid>(r, 2).Select('A');
         },
         nullptr},
        // OK stays disabled, so the dialog stays open and the script gives up.
        {"OK before a character is chosen", RET_OK, [](ModalDialog& r) { ChooseFont(r, "DejaVu Serif"); },
         "dialog 25661 stayed open"},
    };
    for (const auto& rRow : aRows) {
        SCOPED_TRACE(rRow.pName);
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_TX_CHARACTER_MAP_DIALOG, rRow.nAnswer, rRow.fnFill);
        char c = 'x';
        Font aFont = CellFont();
        EXPECT_FALSE(RunCharacterMapDialog(c, aFont, nullptr));
        EXPECT_EQ(c, 'x');
        EXPECT_EQ(aFont, CellFont());
        if (rRow.pUnexpected) {
            ASSERT_EQ(aScript.GetUnexpected().size(), 1u);
            EXPECT_EQ(aScript.GetUnexpected()[0], String(rRow.pUnexpected));
            aScript.ForgetUnexpected();
        } else {
            EXPECT_TRUE(aScript.GetUnexpected().empty());
        }
    }
}

TEST(TxCharacterMapDialogTest, TheCellsFontIsListedAndChosenFirst) {
    const std::vector<String> aSystem = GetFontNames();
    ASSERT_FALSE(aSystem.empty());
    // The system's names sorted without regard to case, none twice.
    for (size_t i = 1; i < aSystem.size(); ++i)
        EXPECT_EQ(aSystem[i - 1].CompareIgnoreCase(aSystem[i]), COMPARE_GREATER) << aSystem[i].ToUtf8();
    // "Arial" is a document's name the test system lacks: listed in its place.
    TxCharacterMapDialog aDlg(nullptr, CellFont());
    const ListBox& rFonts = Get<ListBox>(aDlg, 1);
    EXPECT_EQ(rFonts.GetEntryCount(), aSystem.size() + 1);
    EXPECT_EQ(rFonts.GetSelectEntry(), String("Arial"));
    const uint16_t nArial = rFonts.GetSelectEntryPos();
    if (nArial > 0) {
        EXPECT_EQ(rFonts.GetEntry(uint16_t(nArial - 1)).CompareIgnoreCase(String("Arial")), COMPARE_GREATER);
    }
    if (nArial + 1 < rFonts.GetEntryCount()) {
        EXPECT_EQ(String("Arial").CompareIgnoreCase(rFonts.GetEntry(uint16_t(nArial + 1))), COMPARE_GREATER);
    }
    EXPECT_EQ(aDlg.GetCharFont(), CellFont());
    // Nothing chosen yet: no character, no code, OK waits.
    EXPECT_EQ(aDlg.GetChar(), 0);
    EXPECT_TRUE(Get<FixedText>(aDlg, 5).GetText().IsEmpty());
    EXPECT_FALSE(Get<PushButton>(aDlg, 100).IsEnabled());
    EXPECT_EQ(aDlg.GetText(), String("Sonderzeichen"));
    EXPECT_EQ(Get<FixedText>(aDlg, 1).GetText(), String("~Schriftart"));

    // A system font given is listed once.
    Font aSerif(String("DejaVu Serif"), Size(0, 200));
    TxCharacterMapDialog aSerifDlg(nullptr, aSerif);
    EXPECT_EQ(Get<ListBox>(aSerifDlg, 1).GetEntryCount(), aSystem.size());
    EXPECT_EQ(Get<ListBox>(aSerifDlg, 1).GetSelectEntry(), String("DejaVu Serif"));
    // Choosing the given name again gives the given font back as it was.
    Get<ListBox>(aSerifDlg, 1).Select(0);
    Get<ListBox>(aSerifDlg, 1).Select(Get<ListBox>(aSerifDlg, 1).GetEntryPos(String("DejaVu Serif")));
    EXPECT_EQ(aSerifDlg.GetCharFont(), aSerif);
}

TEST(TxCharacterMapDialogTest, CodesShowDecimalAndHexadecimal) {
    const struct {
        char c;
        const char* pText;
    } aRows[] = {
        {'\0', ""}, {' ', "32 (0x20)"}, {'A', "65 (0x41)"}, {'\x80', "128 (0x80)"}, {'\xFF', "255 (0xFF)"},
    };
    for (const auto& r : aRows) EXPECT_EQ(TxCharacterMapDialog::GetCodeText(r.c), String(r.pText)) << r.pText;
}
