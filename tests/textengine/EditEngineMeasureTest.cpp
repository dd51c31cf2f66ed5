/*
 * Measures text with an engine tied to a 96-DPI virtual device and checks heights, widths, line
 * counts and line lengths. Expected values are largely relative: a test first takes the height of
 * one line or the unwrapped width from an engine, then compares later results with multiples or
 * fractions of it, so exact glyph widths need not be known. The font test at the end stands apart:
 * it turns an item set into a font and measures nothing.
 */
#include <memory>

#include <gtest/gtest.h>

#include "obgui/OutputDevice.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxItemSet.h"
#include "textengine/EditEngine.h"

namespace {

// An engine in 1/100 mm measuring on a 96-DPI device, with the default font
// (Arial, 351 = 10 points).
class EditEngineMeasureTest : public ::testing::Test {
protected:
    EditEngineMeasureTest() { engine_.SetRefDevice(&device_); }

    // A separate engine does the measuring, so engine_ keeps its text and settings; both share the
    // one device.
    uint32_t OneLine() {
        EditEngine probe;
        probe.SetRefDevice(&device_);
        probe.SetText(String("X"));
        return probe.GetTextHeight();
    }

    // Declared before the engine, which is given its address: members go in reverse order, so the
    // engine is destroyed while the device still exists.
    VirtualDevice device_{96};
    EditEngine engine_;
};

}  // namespace

TEST_F(EditEngineMeasureTest, OneLineAgainstParagraphs) {
    const uint32_t line = OneLine();
    ASSERT_GT(line, 0u);
    // Ascent + descent of a 13-pixel font: between 13 and 17 pixels.
    EXPECT_GE(line, 13u * 2540 / 96);
    // 17 * 2540 / 96 is 449 in whole numbers, and the 1 added makes up for the fraction cut off.
    // The lower bound comes to 343.
    EXPECT_LE(line, 17u * 2540 / 96 + 1);

    engine_.SetText(String("Hallo Welt"));
    EXPECT_EQ(engine_.GetTextHeight(), line);
    EXPECT_EQ(engine_.GetLineCount(0), 1);
    const uint32_t width = engine_.CalcTextWidth();
    EXPECT_GT(width, 0u);

    engine_.SetText(String("Hallo\nWelt"));
    EXPECT_EQ(engine_.GetParagraphCount(), 2);
    EXPECT_EQ(engine_.GetTextHeight(), 2 * line);
    EXPECT_EQ(engine_.GetTextHeight(1), line);
    // The width is that of the widest line, not the sum of the paragraphs, so splitting at the
    // blank makes it smaller.
    EXPECT_LT(engine_.CalcTextWidth(), width);

    // The device's own map mode and font survive the measuring.
    EXPECT_EQ(device_.GetMapMode(), MapMode());
    EXPECT_EQ(device_.GetFont(), Font());
}

TEST_F(EditEngineMeasureTest, EmptyTextIsOneLine) {
    const uint32_t line = OneLine();
    engine_.SetText(String());
    // Text without characters is still one paragraph with one line, whose height comes from the
    // font alone.
    EXPECT_EQ(engine_.GetTextHeight(), line);
    EXPECT_EQ(engine_.CalcTextWidth(), 0u);
    EXPECT_EQ(engine_.GetLineCount(0), 1);
    // An empty paragraph between two adds a line.
    engine_.SetText(String("a\n\nb"));
    EXPECT_EQ(engine_.GetTextHeight(), 3 * line);
}

TEST_F(EditEngineMeasureTest, WrapsAtThePaperWidth) {
    // Equal words, so that every pair of words has the same width.
    const String text("abcd abcd abcd abcd");
    engine_.SetText(text);
    const uint32_t line = engine_.GetTextHeight();
    // No paper size is set yet, so the text stays on one line and this is its full width.
    const uint32_t full = engine_.CalcTextWidth();

    engine_.SetText(String("abcd abcd"));
    const uint32_t twoWords = engine_.CalcTextWidth();
    engine_.SetText(text);

    // Paper 0 means no limit. firstLen includes the blank at which a line breaks: "abcd abcd " is
    // 10 and "abcd " is 5. That blank does not count against the paper, or two words would not fit
    // with just 10 units, less than half a pixel, to spare.
    const struct {
        const char* name;
        int32_t paper;
        uint16_t lines;
        uint16_t firstLen;
    } rows[] = {
        {"wide enough", static_cast<int32_t>(full), 1, 19},
        {"no breaking", 0, 1, 19},
        {"two words a line", static_cast<int32_t>(twoWords) + 10, 2, 10},
        {"one word a line", static_cast<int32_t>(twoWords) - 10, 4, 5},
    };
    for (const auto& r : rows) {
        engine_.SetPaperSize(Size(r.paper, 100000));
        EXPECT_EQ(engine_.GetLineCount(0), r.lines) << r.name;
        EXPECT_EQ(engine_.GetLineLen(0, 0), r.firstLen) << r.name;
        EXPECT_EQ(engine_.GetTextHeight(), r.lines * line) << r.name;
        EXPECT_LE(engine_.CalcTextWidth(), r.paper > 0 ? uint32_t(r.paper) : full) << r.name;
    }
}

TEST_F(EditEngineMeasureTest, LongWordBreaksInside) {
    engine_.SetText(String("abcdefghijklmnopqrstuvwxyz"));
    const uint32_t line = engine_.GetTextHeight();
    const uint32_t full = engine_.CalcTextWidth();
    // A third of the full width needs at least three lines. A line holds whole characters and may
    // leave some room over, so up to five are accepted.
    engine_.SetPaperSize(Size(static_cast<int32_t>(full / 3), 0));
    const uint16_t lines = engine_.GetLineCount(0);
    EXPECT_GE(lines, 3);
    EXPECT_LE(lines, 5);
    EXPECT_EQ(engine_.GetTextHeight(), lines * line);
    uint32_t chars = 0;
    for (uint16_t i = 0; i < lines; ++i) chars += engine_.GetLineLen(0, i);
    // The lengths add up to the 26 letters, so no character is lost or counted twice where the
    // word is cut.
    EXPECT_EQ(chars, 26u);
    EXPECT_LE(engine_.CalcTextWidth(), full / 3);

    // A paper narrower than any character still puts one on each line.
    engine_.SetPaperSize(Size(1, 0));
    EXPECT_EQ(engine_.GetLineCount(0), 26);
}

TEST_F(EditEngineMeasureTest, FontAttributesChangeTheSizes) {
    engine_.SetText(String("Breite Schrift"));
    const uint32_t width = engine_.CalcTextWidth();
    const uint32_t height = engine_.GetTextHeight();

    // The text stays the same, so a width kept from the last measuring would be wrong here; a new
    // default has to lead to a new result.
    engine_.SetDefaultItem(WeightItem(EE_CHAR_WEIGHT, WEIGHT_BOLD));
    EXPECT_GT(engine_.CalcTextWidth(), width) << "bold default";
    engine_.SetDefaultItem(WeightItem(EE_CHAR_WEIGHT, WEIGHT_NORMAL));
    EXPECT_EQ(engine_.CalcTextWidth(), width);

    // A larger height on part of the text raises that line and widens it.
    std::unique_ptr<PlxItemSet> set(engine_.GetEmptyItemSet().Clone(false));
    // 702 is twice the default 351. The range 0 to 6 covers "Breite", and the line takes the
    // height of its tallest part.
    set->Put(FontHeightItem(EE_CHAR_FONTHEIGHT, 702, 100));
    engine_.QuickSetAttribs(*set, 0, 0, 6);
    EXPECT_GT(engine_.GetTextHeight(), height);
    EXPECT_GT(engine_.CalcTextWidth(), width);
    engine_.RemoveCharAttribs();
    EXPECT_EQ(engine_.GetTextHeight(), height);
}

TEST_F(EditEngineMeasureTest, MapModeGivesTheUnits) {
    engine_.SetText(String("Text"));
    const uint32_t mm100 = engine_.GetTextHeight();
    // The same font in pixels: 351/100 mm at 96 DPI.
    engine_.SetRefMapMode(MapMode(MAP_PIXEL));
    // The item's height is a bare number in the engine's map units, so it has to change with the
    // mode: 351 * 96 / 2540 is about 13.3, hence 13.
    engine_.SetDefaultItem(FontHeightItem(EE_CHAR_FONTHEIGHT, 13, 100));
    const uint32_t pixels = engine_.GetTextHeight();
    // The tolerance is one pixel, about 26.5 hundredths of a millimetre, because device sizes are
    // whole pixels.
    EXPECT_NEAR(double(mm100), pixels * 2540.0 / 96, 2540.0 / 96);
}

TEST(EditEngineFontTest, MakeFontFromItems) {
    EditEngine engine;
    std::unique_ptr<PlxItemSet> set(engine.GetEmptyItemSet().Clone(false));
    // The set has no items of its own yet, so the font is built from the defaults.
    Font font = EditEngine::MakeFont(*set);
    EXPECT_EQ(font.GetName(), String("Arial"));
    EXPECT_EQ(font.GetFamily(), FAMILY_SWISS);
    EXPECT_EQ(font.GetHeight(), 351);
    EXPECT_EQ(font.GetWeight(), WEIGHT_NORMAL);

    set->Put(FontItem(EE_CHAR_FONT, FAMILY_ROMAN, String("Times New Roman"), String("Kursiv"), PITCH_VARIABLE, 0));
    set->Put(FontHeightItem(EE_CHAR_FONTHEIGHT, 500, 100));
    set->Put(WeightItem(EE_CHAR_WEIGHT, WEIGHT_BOLD));
    set->Put(PostureItem(EE_CHAR_ITALIC, ITALIC_NORMAL));
    set->Put(UnderlineItem(EE_CHAR_UNDERLINE, UNDERLINE_DOUBLE));
    set->Put(CrossedOutItem(EE_CHAR_STRIKEOUT, STRIKEOUT_SINGLE));
    set->Put(FontEffectItemA(EE_CHAR_OUTLINE, true));
    font = EditEngine::MakeFont(*set);
    EXPECT_EQ(font.GetName(), String("Times New Roman"));
    EXPECT_EQ(font.GetStyleName(), String("Kursiv"));
    EXPECT_EQ(font.GetFamily(), FAMILY_ROMAN);
    EXPECT_EQ(font.GetPitch(), PITCH_VARIABLE);
    EXPECT_EQ(font.GetHeight(), 500);
    EXPECT_EQ(font.GetWeight(), WEIGHT_BOLD);
    EXPECT_EQ(font.GetItalic(), ITALIC_NORMAL);
    EXPECT_EQ(font.GetUnderline(), UNDERLINE_DOUBLE);
    EXPECT_EQ(font.GetStrikeout(), STRIKEOUT_SINGLE);
    EXPECT_TRUE(font.IsOutline());
    // No shadow item was put, so this one still comes from the default.
    EXPECT_FALSE(font.IsShadow());
}
