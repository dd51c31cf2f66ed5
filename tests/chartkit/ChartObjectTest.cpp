// Charts: series taken from blocks of cells, the stored form, and pictures
// rendered off screen.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chartkit/ChartObject.h"
#include "obgui/Application.h"
#include "obgui/OutputDevice.h"

namespace {

// gtest runs SetUp once before the first test of the program and TearDown after the last one, so
// one Application serves the tests that draw and those that do not.
class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Application::Init(); }
    void TearDown() override { Application::DeInit(); }
};
// The initialiser of a namespace variable runs before main, which registers the environment before
// the tests start. gtest takes ownership of the object and deletes it, so pGui must not be
// deleted.
[[maybe_unused]] ::testing::Environment* const pGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

using Values = std::vector<std::vector<double>>;
using Texts = std::vector<std::vector<String>>;

// Converts to UTF-8 so that gtest can compare and print the names. Expected texts are therefore
// UTF-8 bytes ("M\xc3\xa4r"), while the cells are given one byte a letter ("M\xe4r").
std::vector<std::string> Names(const std::vector<String>& r) {
    std::vector<std::string> v;
    for (const String& s : r) v.push_back(s.ToUtf8());
    return v;
}
std::vector<std::string> SeriesNames(const ChartData& d) {
    std::vector<std::string> v;
    for (const ChartSeries& s : d.aSeries) v.push_back(s.aName.ToUtf8());
    return v;
}

// A 4 by 3 block with labels on both sides leaves three rows of two numbers, so it becomes two
// series of three. A plain 2 by 2 block runs by rows, but the 2 by 2 numbers under a label row run
// by columns and take their names from that row. Missing labels are replaced by "1", "2" for
// categories and "Reihe 1", "Reihe 2" for series.
TEST(ChartData, SeriesRunAlongTheLongerSideWithLabelsFromTheFirstRowAndColumn) {
    const String e;
    // In the texts a literal is split after an escape when the next letter is a hex digit: in
    // "S\xfc" "d" the d would otherwise be read as part of the escape.
    struct Case {
        const char* what;
        Values values;
        Texts texts;
        std::vector<std::string> cats, series;
        // One inner list per series, in the order of the names in series.
        std::vector<std::vector<double>> data;
    } cases[] = {
        {"columns with a label row and column",
         {{0, 0, 0}, {0, 1, 2}, {0, 3, 4}, {0, 5, 6}},
         {{e, "Nord", "S\xfc" "d"}, {"Jan", e, e}, {"Feb", e, e}, {"M\xe4r", e, e}},
         {"Jan", "Feb", "M\xc3\xa4r"},
         {"Nord", "S\xc3\xbc" "d"},
         {{1, 3, 5}, {2, 4, 6}}},
        {"rows when the block is wider",
         {{0, 0, 0, 0}, {0, 1, 2, 3}},
         {{e, "A", "B", "C"}, {"Umsatz", e, e, e}},
         {"A", "B", "C"},
         {"Umsatz"},
         {{1, 2, 3}}},
        {"numbers only, by columns",
         {{1, 2}, {3, 4}, {5, 6}},
         {},
         {"1", "2", "3"},
         {"Reihe 1", "Reihe 2"},
         {{1, 3, 5}, {2, 4, 6}}},
        {"numbers only, square: by rows",
         {{1, 2}, {3, 4}},
         {},
         {"1", "2"},
         {"Reihe 1", "Reihe 2"},
         {{1, 2}, {3, 4}}},
        {"a label row only",
         {{0, 0}, {1, 2}, {3, 4}},
         {{"x", "y"}, {e, e}, {e, e}},
         {"1", "2"},
         {"x", "y"},
         {{1, 3}, {2, 4}}},
        {"one column: no labels",
         {{7}, {8}, {9}},
         {{"t"}, {e}, {e}},
         {"1", "2", "3"},
         {"Reihe 1"},
         {{7, 8, 9}}},
    };
    for (const Case& c : cases) {
        const ChartData d = ChartDataFromBlock(c.values, c.texts);
        EXPECT_EQ(Names(d.aCategories), c.cats) << c.what;
        EXPECT_EQ(SeriesNames(d), c.series) << c.what;
        // This has to be an ASSERT, because the next line indexes aSeries by the expected count.
        // It ends the whole test, so later cases do not run after a failure here.
        ASSERT_EQ(d.aSeries.size(), c.data.size()) << c.what;
        for (size_t i = 0; i < c.data.size(); ++i) EXPECT_EQ(d.aSeries[i].aValues, c.data[i]) << c.what << " " << i;
    }
    // An empty block is accepted as input and gives data without numbers.
    EXPECT_FALSE(ChartDataFromBlock({}, {}).HasNumbers());
}

TEST(ChartData, TheSeriesRunWhereTheChartSaysWhateverTheShape) {
    const String e;
    // Labels in the first row and column, three rows of two numbers.
    const Values aValues = {{0, 0, 0}, {0, 1, 2}, {0, 3, 4}, {0, 5, 6}};
    const Texts aTexts = {{e, "Nord", "Sü" "d"}, {"Jan", e, e}, {"Feb", e, e}, {"Mär", e, e}};
    // By its shape this block would run by columns. Asking for rows also swaps the labels: the
    // first column now names the series and the first row gives the categories.
    const ChartData aRows = ChartDataFromBlock(aValues, aTexts, CHART_SERIES_ROWS);
    EXPECT_EQ(SeriesNames(aRows), (std::vector<std::string>{"Jan", "Feb", "MÃ¤r"}));
    EXPECT_EQ(Names(aRows.aCategories), (std::vector<std::string>{"Nord", "SÃ¼" "d"}));
    ASSERT_EQ(aRows.aSeries.size(), 3u);
    EXPECT_EQ(aRows.aSeries[2].aValues, (std::vector<double>{5, 6}));
    const ChartData aCols = ChartDataFromBlock(aValues, aTexts, CHART_SERIES_COLUMNS);
    // Without a direction the 4 by 3 block runs by columns as well, so both calls must give equal
    // data.
    EXPECT_EQ(aCols, ChartDataFromBlock(aValues, aTexts));
    // A square block of numbers, by columns.
    const ChartData aSquare = ChartDataFromBlock({{1, 2}, {3, 4}}, {}, CHART_SERIES_COLUMNS);
    // Left to its shape, this block would give {1, 2} as the first series.
    ASSERT_EQ(aSquare.aSeries.size(), 2u);
    EXPECT_EQ(aSquare.aSeries[0].aValues, (std::vector<double>{1, 3}));
}

TEST(ChartObject, WhereTheSeriesRunIsStoredInTheSecondVersion) {
    ChartObject a;
    // While the shape decides, the form is the first version's.
    std::vector<uint8_t> aFirst = a.Store();
    // The version is at bytes 16 and 17, low byte first.
    EXPECT_EQ(aFirst[16], 1);
    EXPECT_EQ(aFirst[17], 0);
    for (ChartSeriesIn e : {CHART_SERIES_ROWS, CHART_SERIES_COLUMNS}) {
        a.SetSeriesIn(e);
        const std::vector<uint8_t> aStored = a.Store();
        EXPECT_EQ(aStored[16], 2);
        // The second version adds a single byte at the end, which holds the direction.
        EXPECT_EQ(aStored.size(), aFirst.size() + 1);
        EXPECT_EQ(aStored.back(), e);
        ChartObject b;
        ASSERT_TRUE(b.Load(aStored));
        EXPECT_EQ(b.GetSeriesIn(), e);
        // An unknown direction or a third version is damage.
        std::vector<uint8_t> aBad = aStored;
        aBad.back() = 3;
        EXPECT_FALSE(ChartObject().Load(aBad));
        // Starts again from the good form, so that the version is the one thing wrong in the
        // second check.
        aBad = aStored;
        aBad[16] = 3;
        EXPECT_FALSE(ChartObject().Load(aBad));
    }
    ChartObject c;
    // A direction set beforehand must not survive the load: the first version has no byte for it,
    // so Load has to put it back to CHART_SERIES_AUTO.
    c.SetSeriesIn(CHART_SERIES_ROWS);
    ASSERT_TRUE(c.Load(aFirst));
    EXPECT_EQ(c.GetSeriesIn(), CHART_SERIES_AUTO);
}

TEST(ChartObject, StoredFormRoundTripAndDamage) {
    ChartObject a;
    a.SetType(CHART_PIE);
    a.SetTitle(String("Ums\xe4tze"));
    a.SetXAxisTitle(String("Monat"));
    a.SetYAxisTitle(String("Euro"));
    a.SetLegend(false);
    const std::vector<uint8_t> aStored = a.Store();
    EXPECT_TRUE(ChartHasClassId(aStored, CHART_CLASS_ID));
    ChartObject b;
    ASSERT_TRUE(b.Load(aStored));
    EXPECT_EQ(b.GetType(), CHART_PIE);
    EXPECT_STREQ(b.GetTitle().GetStr(), "Ums\xe4tze");
    EXPECT_STREQ(b.GetYAxisTitle().GetStr(), "Euro");
    EXPECT_FALSE(b.HasLegend());
    // Damaged: cut short, an unknown type, another class id.
    std::vector<uint8_t> aShort(aStored.begin(), aStored.begin() + 20);
    std::vector<uint8_t> aType = aStored;
    aType[18] = 99;
    std::vector<uint8_t> aOther = aStored;
    aOther[0] ^= 1;
    for (const auto& r : {aShort, aType, aOther, std::vector<uint8_t>()}) {
        ChartObject c;
        EXPECT_FALSE(c.Load(r));
        // The short form and the one with the other class id both carry CHART_PIE. Finding
        // CHART_BAR, the type of a new chart, shows that a failed Load does not leave part of the
        // form in the object.
        EXPECT_EQ(c.GetType(), CHART_BAR);
    }
}

TEST(ChartObject, RendersEveryTypeAndAnEmptyChartWithItsTitle) {
    const ChartData d = ChartDataFromBlock({{0, 0, 0}, {0, 4, 2}, {0, 6, 8}, {0, 3, 5}},
                                           {{String(), "A", "B"}, {"x", String(), String()},
                                            {"y", String(), String()}, {"z", String(), String()}});
    // Runs up to CHART_TYPE_COUNT, so a type added below it is tested without a change here.
    for (uint16_t t = 0; t < CHART_TYPE_COUNT; ++t) {
        ChartObject c;
        c.SetType(ChartType(t));
        c.SetTitle(String("Titel"));
        c.SetData(d);
        const Graphic g = c.Render(Size(400, 300));
        ASSERT_FALSE(g.IsEmpty()) << t;
        EXPECT_EQ(g.GetSizePixel(), Size(400, 300));
        // Something but white was drawn in the plot area.
        VirtualDevice aDev;
        aDev.SetOutputSizePixel(Size(400, 300));
        aDev.DrawGraphic(Rectangle(0, 0, 399, 299), g);
        // The grid takes 50 rows by 70 columns, 3500 points. It starts at y = 60, below the top of
        // the picture where a title would hide an empty plot.
        int nColoured = 0;
        for (int y = 60; y < 260; y += 4)
            for (int x = 40; x < 320; x += 4) {
                const Color p = aDev.GetPixel(Point(x, y));
                // White, black and grey have three equal parts and do not count; a point adds 1
                // when its red, green and blue differ.
                nColoured += p.GetRed() != p.GetGreen() || p.GetGreen() != p.GetBlue();
            }
        EXPECT_GT(nColoured, 3) << t;
        // Leaves one picture per type to look at, replaced at the next run. The test checks
        // nothing about the file.
        aDev.SaveAsPNG(("/tmp/tx_chart_" + std::to_string(t) + ".png").c_str());
    }
    ChartObject aEmpty;
    aEmpty.SetTitle(String("Leer"));
    aEmpty.SetData(ChartDataFromBlock({{0, 0}}, {{String("a"), String("b")}}));
    EXPECT_FALSE(aEmpty.Render(Size(200, 100)).IsEmpty());
    // A width of 4 pixels gives an empty Graphic instead of a picture, so a caller has to be ready
    // for one.
    EXPECT_TRUE(aEmpty.Render(Size(4, 100)).IsEmpty());
}

}  // namespace

// A picture for a printer: laid out as at its size, made that many times
// finer, the density lowered as far as the 4096 pixels need.
TEST(ChartObject, PicturesAreMadeFinerForPrinting) {
    ChartObject c;
    c.SetTitle(String("Titel"));
    c.SetData(ChartDataFromBlock({{1, 2}, {3, 4}}, {{String(), String()}, {String(), String()}}));
    // The density multiplies both sides by the same whole number. At 3, a width of 2000 would give
    // 6000 and pass 4096, so 2 is used: 4000 by 200. A width of 4096 leaves room for 1 alone, and
    // a density of 0 counts as 1.
    const struct {
        Size aSize;
        uint16_t nDensity;
        Size aPicture;
    } aRows[] = {
        {Size(200, 100), 1, Size(200, 100)},
        {Size(200, 100), 3, Size(600, 300)},
        {Size(2000, 100), 3, Size(4000, 200)},
        {Size(4096, 100), 3, Size(4096, 100)},
        {Size(200, 100), 0, Size(200, 100)},
    };
    for (const auto& r : aRows)
        EXPECT_EQ(c.Render(r.aSize, r.nDensity).GetSizePixel(), r.aPicture) << r.aSize.width << " " << r.nDensity;
}
