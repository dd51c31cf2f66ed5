/*
 * Checks fonts as plain values and, through a device, what text measures in them. Most cases share
 * a fixture whose device works in twips, so heights and widths are multiples of a pixel's 15
 * twips. A font acts on measurements only once it is set on the device, and its height is read in
 * the map mode in force there. Cases therefore change a copy of the fixture's font, set or swap it
 * in, measure, and compare with the unchanged font. Exact widths depend on the installed faces, so
 * the checks use relations and bounds instead of fixed numbers.
 */
#include <gtest/gtest.h>

#include "obgui/OutputDevice.h"

namespace {

// A device in twips with the cell font of a new document: Arial 10 points.
class FontMeasureTest : public ::testing::Test {
protected:
    // The height is in the device's units: 10 points of 20 twips each are 200.
    FontMeasureTest() {
        aDev_.SetMapMode(MapMode(MAP_TWIP));
        aFont_.SetName("Arial");
        aFont_.SetFamily(FAMILY_SWISS);
        aFont_.SetHeight(200);
        aDev_.SetFont(aFont_);
    }
    // Measures in another font and puts the old one back, so that calls in any order do not
    // influence each other and direct calls on the device still see the font set before.
    Size Measure(const Font& rFont, const String& rText) {
        const Font aOld = aDev_.ChangeFont(rFont);
        const Size aSize = aDev_.GetTextSize(rText);
        aDev_.SetFont(aOld);
        return aSize;
    }

    VirtualDevice aDev_;
    Font aFont_;
};

}  // namespace

TEST(FontTest, DefaultsAndEquality) {
    const Font aDefault;
    EXPECT_EQ(aDefault.GetName(), String());
    EXPECT_EQ(aDefault.GetFamily(), FAMILY_DONTKNOW);
    EXPECT_EQ(aDefault.GetSize(), Size(0, 0));
    EXPECT_EQ(aDefault.GetWeight(), WEIGHT_NORMAL);
    EXPECT_EQ(aDefault.GetColor(), Color(COL_BLACK));
    EXPECT_EQ(aDefault.GetFillColor(), Color(COL_WHITE));
    EXPECT_FALSE(aDefault.IsTransparent());

    using Change = void (*)(Font&);
    // One row per attribute, each setting a value other than the default. An attribute left out of
    // the comparison would make its changed font equal to the default one; a new attribute needs a
    // row here.
    const struct {
        const char* pName;
        Change fChange;
    } aRows[] = {
        {"name", [](Font& f) { f.SetName("Arial"); }},
        {"style name", [](Font& f) { f.SetStyleName("Fett"); }},
        {"family", [](Font& f) { f.SetFamily(FAMILY_ROMAN); }},
        {"pitch", [](Font& f) { f.SetPitch(PITCH_FIXED); }},
        {"character set", [](Font& f) { f.SetCharSet(CHARSET_ANSI); }},
        {"height", [](Font& f) { f.SetHeight(200); }},
        {"width", [](Font& f) { f.SetWidth(80); }},
        {"weight", [](Font& f) { f.SetWeight(WEIGHT_BOLD); }},
        {"italic", [](Font& f) { f.SetItalic(ITALIC_NORMAL); }},
        {"underline", [](Font& f) { f.SetUnderline(UNDERLINE_SINGLE); }},
        {"strikeout", [](Font& f) { f.SetStrikeout(STRIKEOUT_SINGLE); }},
        {"outline", [](Font& f) { f.SetOutline(true); }},
        {"shadow", [](Font& f) { f.SetShadow(true); }},
        {"colour", [](Font& f) { f.SetColor(Color(COL_RED)); }},
        {"fill colour", [](Font& f) { f.SetFillColor(Color(COL_YELLOW)); }},
        {"transparent", [](Font& f) { f.SetTransparent(true); }},
        {"orientation", [](Font& f) { f.SetOrientation(900); }},
    };
    for (const auto& r : aRows) {
        Font aChanged;
        r.fChange(aChanged);
        EXPECT_NE(aChanged, aDefault) << r.pName;
        // A copy must carry the changed attribute along.
        Font aCopy = aChanged;
        EXPECT_EQ(aCopy, aChanged) << r.pName;
    }
    EXPECT_EQ(Font(String("Arial"), Size(0, 200)).GetHeight(), 200);
    EXPECT_TRUE(Font(FAMILY_SWISS, Size()).GetWeight() == WEIGHT_NORMAL);
}

TEST(FontTest, FontFieldNumbersOfTheItems) {
    // The font item stores these numbers.
    EXPECT_EQ(FAMILY_DONTKNOW, 0);
    // Renumbering these enumerators would make stored fonts come back with another family or
    // weight.
    EXPECT_EQ(FAMILY_ROMAN, 3);
    EXPECT_EQ(FAMILY_SWISS, 5);
    EXPECT_EQ(FAMILY_SYSTEM, 6);
    EXPECT_EQ(WEIGHT_NORMAL, 5);
    EXPECT_EQ(WEIGHT_BOLD, 8);
}

TEST_F(FontMeasureTest, ChangeFontAnswersTheOldFont) {
    Font aBold = aFont_;
    aBold.SetWeight(WEIGHT_BOLD);
    // The return value is the font that was set before the call, and the new one is in force
    // afterwards; Measure relies on this to restore the font.
    EXPECT_EQ(aDev_.ChangeFont(aBold), aFont_);
    EXPECT_EQ(aDev_.GetFont(), aBold);
}

TEST_F(FontMeasureTest, WidthGrowsWithTheText) {
    const char* aTexts[] = {"1", "12", "123", "1234,5", "Umsatz 1994"};
    // Starting at 0 makes the first text prove a width above zero, and each later one must be
    // strictly wider than the one before.
    int32_t nLast = 0;
    for (const char* p : aTexts) {
        const int32_t n = aDev_.GetTextWidth(p);
        EXPECT_GT(n, nLast) << p;
        nLast = n;
    }
    // An empty text has no width, but it still has the full line height, as the next test shows.
    EXPECT_EQ(aDev_.GetTextWidth(""), 0);
    EXPECT_EQ(aDev_.GetTextSize("").width, 0);
}

TEST_F(FontMeasureTest, HeightDoesNotDependOnTheText) {
    // A line of 15 pixels at 15 twips is 225, well inside the bounds; the range leaves room for a
    // face with slightly different metrics.
    const int32_t nHeight = aDev_.GetTextHeight();
    // About 1.15 em for Liberation Sans: 13 pixels em, 15 pixels line.
    EXPECT_GT(nHeight, 200);
    EXPECT_LT(nHeight, 300);
    for (const char* p : {"", "x", "Wg", "\xC4\xD6\xDC", "...."}) EXPECT_EQ(aDev_.GetTextSize(p).height, nHeight) << p;
}

TEST_F(FontMeasureTest, SameResultEveryTime) {
    const Size a = aDev_.GetTextSize("Tabrix Tabelle");
    EXPECT_EQ(aDev_.GetTextSize("Tabrix Tabelle"), a);
    // A second device with the same map mode and font must agree, so the result cannot depend on
    // what a device measured earlier.
    VirtualDevice aOther;
    aOther.SetMapMode(MapMode(MAP_TWIP));
    aOther.SetFont(aFont_);
    EXPECT_EQ(aOther.GetTextSize("Tabrix Tabelle"), a);
    // A change of font and back measures as before.
    Font aBig = aFont_;
    aBig.SetHeight(400);
    aDev_.SetFont(aBig);
    aDev_.SetFont(aFont_);
    EXPECT_EQ(aDev_.GetTextSize("Tabrix Tabelle"), a);
}

TEST_F(FontMeasureTest, AttributesChangeTheWidth) {
    const String aText("Summe der Werte");
    const int32_t nNormal = Measure(aFont_, aText).width;
    Font aBold = aFont_;
    aBold.SetWeight(WEIGHT_BOLD);
    EXPECT_GT(Measure(aBold, aText).width, nNormal);
    Font aLarge = aFont_;
    aLarge.SetHeight(400);
    const Size aLargeSize = Measure(aLarge, aText);
    // Twice the height should give about twice the width, and 5 % is left for rounding to pixels.
    // The multiplication comes first: 19 / 10 on its own would be 1 in integers.
    EXPECT_GT(aLargeSize.width, nNormal * 19 / 10);
    EXPECT_GT(aLargeSize.height, Measure(aFont_, aText).height * 19 / 10);
    Font aWide = aFont_;
    // The width is 0 by default, which leaves the face its natural proportions; a value of 200
    // stretches the glyphs.
    aWide.SetWidth(200);
    EXPECT_GT(Measure(aWide, aText).width, nNormal);
    // Underline and strike-out leave the box alone.
    Font aLines = aFont_;
    aLines.SetUnderline(UNDERLINE_SINGLE);
    aLines.SetStrikeout(STRIKEOUT_SINGLE);
    // The whole size is compared, so the lines may add neither width nor height.
    EXPECT_EQ(Measure(aLines, aText), Measure(aFont_, aText));
}

// The literal with \xDC is split before "ber" because b and e are hexadecimal digits and would be
// read as part of the escape.
TEST_F(FontMeasureTest, Code1252TextMeasuresLikeItsUnicodeEquivalent) {
    // The faces give umlauts the advance of their base letters; a text passed
    // on without conversion would measure replacement characters instead.
    EXPECT_EQ(aDev_.GetTextWidth("M\xE4nner \xDC"
                                 "ber"),
              aDev_.GetTextWidth("Manner Uber"));
    // The bytes C3 A4 in UTF-8 and E4 in the code page are the same letter, so both must end up as
    // the same text.
    EXPECT_EQ(aDev_.GetTextWidth(String::FromUtf8("M\xC3\xA4nner")), aDev_.GetTextWidth("M\xE4nner"));
    // The euro sign of code page 1252 (0x80) is a real character.
    EXPECT_GT(aDev_.GetTextWidth("\x80"), 0);
    // The byte 0x80 stands for U+20AC in this code page, not for the control character with that
    // number.
    EXPECT_EQ(aDev_.GetTextWidth("\x80"), aDev_.GetTextWidth(String::FromUtf8("\xE2\x82\xAC")));
}

TEST_F(FontMeasureTest, WindowsFaceNamesMapToTheInstalledFaces) {
    // The name decides first, and a list with semicolons is searched for a name that is known. For
    // an unknown name the family or the fixed pitch picks the face, and with neither hint the sans
    // face is used. The rows need these faces to be installed.
    const struct {
        const char* pName;
        FontFamily eFamily;
        FontPitch ePitch;
        const char* pFace;
    } aRows[] = {
        {"Arial", FAMILY_SWISS, PITCH_DONTKNOW, "Liberation Sans"},
        {"Helvetica", FAMILY_DONTKNOW, PITCH_DONTKNOW, "Liberation Sans"},
        {"Times New Roman", FAMILY_ROMAN, PITCH_DONTKNOW, "Liberation Serif"},
        {"Courier New", FAMILY_MODERN, PITCH_FIXED, "Liberation Mono"},
        {"Kein Schriftname", FAMILY_ROMAN, PITCH_DONTKNOW, "Liberation Serif"},
        {"Kein Schriftname", FAMILY_DONTKNOW, PITCH_FIXED, "Liberation Mono"},
        {"", FAMILY_DONTKNOW, PITCH_DONTKNOW, "Liberation Sans"},
        {"Kein Schriftname;Times New Roman", FAMILY_DONTKNOW, PITCH_DONTKNOW, "Liberation Serif"},
        // A face the system has is taken by its own name.
        {"DejaVu Sans", FAMILY_DONTKNOW, PITCH_DONTKNOW, "DejaVu Sans"},
    };
    for (const auto& r : aRows) {
        Font aFont = aFont_;
        aFont.SetName(r.pName);
        aFont.SetFamily(r.eFamily);
        aFont.SetPitch(r.ePitch);
        aDev_.SetFont(aFont);
        // The metric names the face that was really chosen, while the font itself keeps the
        // requested name.
        EXPECT_EQ(aDev_.GetFontMetric().aName, String(r.pFace)) << r.pName;
    }
}

TEST_F(FontMeasureTest, FixedPitchFaceGivesEqualWidths) {
    Font aMono = aFont_;
    aMono.SetName("Courier New");
    EXPECT_EQ(Measure(aMono, "iiii").width, Measure(aMono, "WWWW").width);
    // The same letters in a proportional face differ, which shows that the equality above comes
    // from the face and not from the measuring.
    EXPECT_LT(Measure(aFont_, "iiii").width, Measure(aFont_, "WWWW").width);
}

TEST_F(FontMeasureTest, MeasuresFollowTheMapMode) {
    // The same font measured in pixels and in twips: the twips are the
    // pixels times 15.
    const Size aTwips = aDev_.GetTextSize("Zeile 1");
    const FontMetric aMetric = aDev_.GetFontMetric();
    // The metric and the text size must agree on the line height, which is the ascent plus the
    // descent with no extra gap.
    EXPECT_EQ(aMetric.nLineHeight, aTwips.height);
    EXPECT_EQ(aMetric.nAscent + aMetric.nDescent, aMetric.nLineHeight);

    aDev_.SetMapMode(MapMode(MAP_PIXEL));
    // The map mode has changed, so the old height of 200 would now mean 200 pixels; the font needs
    // a height in the new unit.
    Font aPixelFont = aFont_;
    aPixelFont.SetHeight(13);  // 200 twips at 96 dots per inch
    aDev_.SetFont(aPixelFont);
    const Size aPixels = aDev_.GetTextSize("Zeile 1");
    // The factor is exact because text is measured in whole pixels and only then converted;
    // scaling the font in twips directly would give values between multiples of 15.
    EXPECT_EQ(aTwips, Size(aPixels.width * 15, aPixels.height * 15));

    // Height 0 is the default of 10 points.
    Font aDefault = aPixelFont;
    // In this pixel map mode the default of 10 points must come out as the same 13 pixels.
    aDefault.SetHeight(0);
    aDev_.SetFont(aDefault);
    EXPECT_EQ(aDev_.GetTextSize("Zeile 1"), aPixels);
}

TEST_F(FontMeasureTest, ZoomedDeviceMeasuresSmaller) {
    // The views measure in a twips map mode scaled by the zoom.
    const int32_t nFull = aDev_.GetTextWidth("Zoomtext");
    // The font height stays 200 twips, but the scale halves its pixels, from about 13.3 to 6.7.
    aDev_.SetMapMode(MapMode(MAP_TWIP, Point(), Fraction(50, 100), Fraction(50, 100)));
    Font aSmall = aFont_;
    aSmall.SetHeight(200);
    aDev_.SetFont(aSmall);
    // At 50 % the text takes about the same logical room (its pixels are
    // halved, each pixel counts twice).
    const int32_t nHalf = aDev_.GetTextWidth("Zoomtext");
    // With fewer pixels per glyph, rounding weighs more, so the widths agree only roughly; an
    // eighth of the full width is allowed.
    EXPECT_NEAR(nHalf, nFull, nFull / 8);
}
