/*
 * Measures how much room cells need in a column, from single cells up to optimal column widths and
 * row heights, and checks fonts made for a device. The fixture joins a document, one column and a
 * virtual device; tests put cells and attributes into the column and read sizes back. Sizes of
 * single cells are in device pixels, while optimal widths and heights are in twips, so expected
 * values are often divided by the scale. Many checks compare two measurements, because the pixel
 * size of a text depends on the font in use.
 */
#include <vector>

#include <gtest/gtest.h>

#include "TxTestDocument.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxColumnSize.h"
#include "core/TxOutputFontDevice.h"
#include "obgui/OutputDevice.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxIntItem.h"

namespace {

// A test document that knows its column widths and row heights.
class TxSizeTestDocument : public TxTestDocument, public TxCellGeometry {
public:
    uint16_t GetColWidth(uint16_t, uint16_t) const override { return colWidth; }
    uint16_t GetRowHeight(uint16_t, uint16_t) const override { return rowHeight; }
    // Used for every column. Tests change it between measurements to see the effect on line
    // breaking.
    uint16_t colWidth = TX_STD_COLWIDTH;
    uint16_t rowHeight = TX_STD_ROWHEIGHT;
};

// One column measured on a 96-DPI pixel device at zoom 100 (1/15 pixel per
// twip).
class TxColumnSizeTest : public ::testing::Test {
protected:
    TxColumnSizeTest() { col.Init(0, 0, &doc); }

    // The column takes over the cell through the smart pointer, and a second call for the same row
    // replaces its content.
    void Text(uint16_t row, const char* text) { col.PutCell(row, TxCellPtr(ObNew<TxStringCell>(String(text)))); }
    // The flag chooses the direction, true for width and false for height. The result is in pixels
    // at zoom 100.
    int32_t Width(uint16_t row) { return col.GetNeededSize(row, nullptr, true, 100, kScale, dev); }
    int32_t Height(uint16_t row) { return col.GetNeededSize(row, nullptr, false, 100, kScale, dev); }

    static constexpr double kScale = 96.0 / 1440.0;
    // Declared before the column, so it is built first and destroyed last; the column is given a
    // pointer to it in the constructor.
    TxSizeTestDocument doc;
    TxColumn col;
    VirtualDevice dev{96};
};

}  // namespace

TEST_F(TxColumnSizeTest, NoCellNeedsNothing) {
    // A pattern without a cell must not count as content, and a cell in row 4 must not affect row
    // 3.
    col.ApplyPatternItem(3, WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    EXPECT_EQ(Width(3), 0);
    EXPECT_EQ(Height(3), 0);
    Text(4, "da");
    EXPECT_EQ(Width(3), 0);
    EXPECT_GT(Width(4), 0);
}

TEST_F(TxColumnSizeTest, MergesAndCoveredCells) {
    // Each direction is judged separately: a merge over columns or the flag 0x01 removes the
    // width, a merge over rows or the flag 0x02 the height. A merge of one by one changes nothing.
    const struct {
        const char* name;
        TxMergeItem merge;
        uint16_t flags;
        bool widthZero;
        bool heightZero;
    } rows[] = {
        {"plain", TxMergeItem(0, 0), 0, false, false},
        {"merged one cell", TxMergeItem(1, 1), 0, false, false},
        {"merged over two columns", TxMergeItem(2, 1), 0, true, false},
        {"covered horizontally", TxMergeItem(0, 0), 0x01, true, false},
        {"merged over two rows", TxMergeItem(1, 2), 0, false, true},
        {"covered vertically", TxMergeItem(0, 0), 0x02, false, true},
        {"covered both ways", TxMergeItem(0, 0), 0x03, true, true},
    };
    uint16_t row = 0;
    for (const auto& r : rows) {
        Text(row, "Inhalt");
        col.ApplyPatternItem(row, r.merge);
        col.ApplyPatternItem(row, TxMergeFlagItem(r.flags));
        EXPECT_EQ(Width(row) == 0, r.widthZero) << r.name;
        EXPECT_EQ(Height(row) == 0, r.heightZero) << r.name;
        ++row;
    }
}

TEST_F(TxColumnSizeTest, MeasuredTextSizes) {
    // Rows 1 to 3 hold the same text and differ in one attribute each, so a difference in size can
    // be traced to it.
    Text(0, "kurz");
    Text(1, "ein viel l\xE4ngerer Text");
    Text(2, "ein viel l\xE4ngerer Text");
    col.ApplyPatternItem(2, WeightItem(ATTR_FONT_WEIGHT, WEIGHT_BOLD));
    Text(3, "ein viel l\xE4ngerer Text");
    col.ApplyPatternItem(3, FontHeightItem(ATTR_FONT_HEIGHT, 400, 100));

    EXPECT_GT(Width(1), Width(0)) << "longer text";
    EXPECT_GT(Width(2), Width(1)) << "bold";
    EXPECT_GT(Width(3), Width(1)) << "larger font";
    EXPECT_GT(Height(3), Height(1)) << "larger font";
    EXPECT_EQ(Height(0), Height(1)) << "one line of one font";

    // The text's own width plus the left and right margins of 20 twips, each
    // cut to whole pixels (20 / 15 -> 1).
    const Font old = dev.ChangeFont(TxGetPatternFont(*col.GetPattern(1), &dev, 100));
    const Size text = dev.GetTextSize(String("ein viel l\xE4ngerer Text"));
    // The font has to go back before Width and Height run, or the restore check below would not
    // compare with the device's original font.
    dev.SetFont(old);
    EXPECT_EQ(Width(1), text.width + 2);
    EXPECT_EQ(Height(1), text.height + 2);
    EXPECT_EQ(dev.GetFont(), old) << "the device's font is restored";

    // A larger zoom gives a larger font.
    EXPECT_GT(col.GetNeededSize(1, nullptr, true, 200, 2 * kScale, dev), Width(1));
}

TEST_F(TxColumnSizeTest, OrientationExchangesTheDirections) {
    Text(0, "ein viel l\xE4ngerer Text");
    // Both sizes are taken before the orientation changes, as the later checks expect these two
    // numbers in exchanged places.
    const int32_t width = Width(0);
    const int32_t height = Height(0);
    col.ApplyPatternItem(0, PlxEnumItem(ATTR_ORIENTATION, 1));
    EXPECT_EQ(Width(0), height);
    EXPECT_EQ(Height(0), width);
    // Stacked (3) counts as normal.
    col.ApplyPatternItem(0, PlxEnumItem(ATTR_ORIENTATION, 3));
    EXPECT_EQ(Width(0), width);
    EXPECT_EQ(Height(0), height);
}

TEST_F(TxColumnSizeTest, LineBreakAndEditCells) {
    const char* longText = "ein Text, der in einer schmalen Spalte nicht auf eine Zeile passt";
    Text(0, "eine Zeile");
    // The reference for the rest of the test: one line including its margins.
    const int32_t oneLine = Height(0);
    Text(1, longText);
    col.ApplyPatternItem(1, PlxBoolItem(ATTR_LINEBREAK, true));
    EXPECT_EQ(Width(1), 0) << "a broken cell has no width of its own";
    EXPECT_GT(Height(1), oneLine) << "broken into lines in a column of 1138 twips";

    // In a wide enough column it stays one line.
    doc.colWidth = 60000;
    // The text is unchanged, but the height follows the column width that the document reports at
    // the time of the call.
    EXPECT_EQ(Height(1), oneLine);
    doc.colWidth = TX_STD_COLWIDTH;

    // An edit cell is measured by the text engine: one line per paragraph.
    col.PutCell(2, TxCellPtr(ObNew<TxEditCell>(String("erste\nzweite\ndritte"))));
    // Three lines are not three times oneLine, because that already includes the margins, which
    // occur once per cell. Twice the value is a bound that holds regardless.
    EXPECT_GE(Height(2), 2 * oneLine);
    col.PutCell(3, TxCellPtr(ObNew<TxEditCell>(String("eine Zeile"))));
    // A tolerance is needed because the text engine and the direct text measurement may round
    // differently.
    EXPECT_NEAR(Height(3), oneLine, 2);
    EXPECT_NEAR(Width(3), Width(0), 3);
}

TEST_F(TxColumnSizeTest, MergeFlagAddsAFifthOfTheZoom) {
    Text(0, "Filter");
    const int32_t width = Width(0);
    // Measured before the flag is set, with font zoom and scale reduced together.
    const int32_t half = col.GetNeededSize(0, nullptr, true, 52, kScale * 0.52, dev);
    col.ApplyPatternItem(0, TxMergeFlagItem(0x04));
    EXPECT_EQ(Width(0), width + 20);
    // A fifth of 52 is 10.4, cut to 10 whole pixels.
    EXPECT_EQ(col.GetNeededSize(0, nullptr, true, 52, kScale * 0.52, dev), half + 10);
}

TEST_F(TxColumnSizeTest, OptimalColumnWidth) {
    // Without a cell to measure, the old width passed as the last argument comes back.
    EXPECT_EQ(col.GetOptimalColWidth(dev, kScale, 100, true, 1138), 1138) << "no cells";

    Text(0, "a");
    // With false the result does not fall below the old width, however narrow the text is.
    EXPECT_EQ(col.GetOptimalColWidth(dev, kScale, 100, false, 1138), 1138) << "narrow text, not smaller";
    const int32_t narrow = Width(0);
    // Two pixels are added before the conversion to twips; a text of 30 pixels would give 32 times
    // 15, about 480 twips.
    EXPECT_EQ(col.GetOptimalColWidth(dev, kScale, 100, true, 1138), uint16_t((narrow + 2) / kScale))
        << "narrow text, smaller allowed";

    Text(5, "ein sehr langer Text, breiter als die Spalte");
    const int32_t wide = Width(5);
    // Makes sure the text exceeds the old width of about 76 pixels, as otherwise the next check
    // would only see the old width again.
    ASSERT_GT(wide, 1138 * kScale);
    EXPECT_EQ(col.GetOptimalColWidth(dev, kScale, 100, false, 1138), uint16_t((wide + 2) / kScale));

    // Only the marked rows count when some are marked.
    col.SetMarkArea(0, 0, true);
    EXPECT_EQ(col.GetOptimalColWidth(dev, kScale, 100, true, 1138), uint16_t((narrow + 2) / kScale));
}

TEST_F(TxColumnSizeTest, OptimalRowHeightsOfSimpleRuns) {
    // Empty rows of a simple run: font height + top + bottom margin + 16.
    col.ApplyPatternArea(10, 19, [&] {
        // The lambda is called on the spot to build the pattern for rows 10 to 19. Its second and
        // fourth margin values, 30 and 50, enter the expected height.
        TxCellPattern p(&doc.pool);
        p.GetItemSet().Put(FontHeightItem(ATTR_FONT_HEIGHT, 400, 100));
        p.GetItemSet().Put(TxMarginItem(ATTR_MARGIN, 20, 30, 20, 50));
        return p;
    }());
    // One entry per row, starting at zero, since the call raises entries and never lowers them.
    std::vector<uint16_t> heights(30, 0);
    heights[12] = 1000;  // never lowered
    col.GetOptimalRowHeights(0, 29, heights.data(), dev, kScale, 100);
    for (uint16_t r = 0; r < 30; ++r) {
        // Rows 10 to 19 come to 496 and the others to 256, except row 12, which keeps its larger
        // 1000.
        const uint16_t want = r == 12 ? 1000 : (r >= 10 && r <= 19) ? 400 + 30 + 50 + 16 : 200 + 20 + 20 + 16;
        EXPECT_EQ(heights[r], want) << "row " << r;
    }

    // A run covered by a merge or merged over rows is left alone.
    col.ApplyPatternItem(25, TxMergeFlagItem(0x02));
    col.ApplyPatternItem(26, TxMergeItem(1, 2));
    // Index 0 stands for row 25, the first row asked for. The start value 7 is far below 256, so a
    // row that was not skipped would show.
    std::vector<uint16_t> some(2, 7);
    col.GetOptimalRowHeights(25, 26, some.data(), dev, kScale, 100);
    EXPECT_EQ(some, (std::vector<uint16_t>{7, 7}));
}

TEST_F(TxColumnSizeTest, OptimalRowHeightsMeasureEditAndBrokenCells) {
    col.PutCell(3, TxCellPtr(ObNew<TxEditCell>(String("eins\nzwei\ndrei\nvier"))));
    Text(5, "ein Text, der in einer schmalen Spalte nicht auf eine Zeile passt");
    col.ApplyPatternItem(5, PlxBoolItem(ATTR_LINEBREAK, true));
    Text(7, "kurz");
    std::vector<uint16_t> heights(10, 0);
    col.GetOptimalRowHeights(0, 9, heights.data(), dev, kScale, 100);
    // Font height 200, two margins of 20 and the 16 added on top, the result for rows that need no
    // measuring.
    const uint16_t simple = 256;
    EXPECT_EQ(heights[0], simple) << "before the edit cell";
    // A measured height is in pixels and is divided by the scale to give twips, with the fraction
    // cut off.
    EXPECT_EQ(heights[3], uint16_t(Height(3) / kScale));
    EXPECT_GT(heights[3], 3 * simple);
    EXPECT_EQ(heights[5], uint16_t(Height(5) / kScale));
    EXPECT_GT(heights[5], simple);
    EXPECT_EQ(heights[7], simple) << "a short text after the edit cell";
    EXPECT_EQ(heights[9], simple);
}

TEST_F(TxColumnSizeTest, DeviceMeasureForwardsWithItsScales) {
    Text(0, "ein viel l\xE4ngerer Text f\xFCr die Breite");
    // Takes the scales for both directions and the zoom once, so its calls need just the column
    // and the row. The results have to match direct calls with the same values.
    TxDeviceColumnMeasure measure(dev, kScale, kScale, 100);
    EXPECT_EQ(measure.GetNeededSize(col, 0, true), Width(0));
    EXPECT_EQ(measure.GetNeededSize(col, 0, false), Height(0));
    EXPECT_EQ(measure.GetOptimalColWidth(col, false, 1138), col.GetOptimalColWidth(dev, kScale, 100, false, 1138));
    uint16_t h = 0;
    measure.GetOptimalRowHeights(col, 0, 0, &h);
    EXPECT_EQ(h, 256);
}

TEST(TxOutputFontDeviceTest, PatternHeightOnDevices) {
    VirtualDevice dev(96);
    const TxOutputFontDevice fontDevice(dev);
    // 200 twips at 96 DPI: 13.3 pixels, on a pixel device.
    EXPECT_EQ(fontDevice.ZoomedTwipsToLogic(200, 100), 13);
    // Twice 13.3 is 26.7, which rounds up to 27; doubling the rounded 13 would give 26.
    EXPECT_EQ(fontDevice.ZoomedTwipsToLogic(200, 200), 27);
    // At zoom 100 the same as the device's own conversion of the twips.
    dev.SetMapMode(MapMode(MAP_TWIP));
    // 200 twips are no whole number of pixels at 96 DPI, so the way through pixels and back need
    // not return 200. The expected value is therefore computed.
    EXPECT_EQ(fontDevice.ZoomedTwipsToLogic(200, 100),
              dev.PixelToLogicSize(dev.LogicToPixelSizeIn(Size(0, 200), MapMode(MAP_TWIP))).height);

    TxFontData data;
    data.aName = "Arial";
    data.nFamily = FAMILY_SWISS;
    data.nHeight = 240;
    data.nWeight = WEIGHT_BOLD;
    data.nItalic = ITALIC_NORMAL;
    data.bTransparent = true;
    // No device or zoom is involved, so the height of 240 has to arrive unchanged.
    const Font font = TxMakeFont(data);
    EXPECT_EQ(font.GetName(), String("Arial"));
    EXPECT_EQ(font.GetFamily(), FAMILY_SWISS);
    EXPECT_EQ(font.GetHeight(), 240);
    EXPECT_TRUE(font.IsBold());
    EXPECT_EQ(font.GetItalic(), ITALIC_NORMAL);
    EXPECT_TRUE(font.IsTransparent());
}
