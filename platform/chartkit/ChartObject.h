// Charts: the object that an embedded drawing object of the chart class id
// holds (its type, titles and legend), the numbers it is drawn from, its
// stored form and its picture, rendered off screen by Qt Charts.
//
// Stored form: the class id (16 bytes), a version (16), the type (16), the
// legend switch (8), then the title, the x-axis and the y-axis title (String
// each); version 2 adds where the series run (8, ChartSeriesIn), version 1
// is written while the range's shape decides. The numbers are never
// stored: they come from the chart's range.
#pragma once

#include <cstdint>
#include <vector>

#include "obgui/Graphic.h"
#include "rtools/Rectangle.h"
#include "rtools/String.h"

// The identification of the program's chart objects in an embedded
// object's stored form.
constexpr uint8_t CHART_CLASS_ID[16] = {0x54, 0x58, 0x43, 0x48, 0x41, 0x52, 0x54, 0x01,
                                        0x9a, 0x3e, 0x41, 0x6b, 0x8c, 0x20, 0x5d, 0x17};
// True when the stored form begins with the class id.
bool ChartHasClassId(const std::vector<uint8_t>& rStored, const uint8_t (&rId)[16]);

enum ChartType : uint16_t {
    CHART_BAR = 0,
    CHART_STACKED_BAR = 1,
    CHART_LINE = 2,
    CHART_AREA = 3,
    CHART_PIE = 4,
    CHART_XY = 5,  // the first series gives the x values of the others
};
constexpr uint16_t CHART_TYPE_COUNT = 6;

// Where the series of a block of cells run: as its shape and labels give
// them, each row one series, or each column one.
enum ChartSeriesIn : uint8_t {
    CHART_SERIES_AUTO = 0,
    CHART_SERIES_ROWS = 1,
    CHART_SERIES_COLUMNS = 2,
};

struct ChartSeries {
    String aName;
    std::vector<double> aValues;  // one per category
    friend bool operator==(const ChartSeries&, const ChartSeries&) = default;
};

// What a chart is drawn from: the categories and the series.
struct ChartData {
    std::vector<String> aCategories;
    std::vector<ChartSeries> aSeries;
    // Where the series ran in the block they were taken from (rows or
    // columns; CHART_SERIES_AUTO for no block).
    ChartSeriesIn eIn = CHART_SERIES_AUTO;
    bool HasNumbers() const;
    friend bool operator==(const ChartData&, const ChartData&) = default;
};

// Takes the series of a block of cells. cells[r][c] is the number of a cell
// (texts and empty cells count as 0), texts[r][c] its text (empty for a
// number or an empty cell). A first row whose cells after the first are all
// texts names the columns, a first column whose cells below the first are
// all texts names the rows (a one-row or one-column block has no labels
// that way). Labels on one side only make the series there (a label row:
// each column a series over the rows); otherwise the series run along the
// longer side: with more rows than columns each column is a series over
// the rows, otherwise each row one over the columns; eIn other than
// CHART_SERIES_AUTO says where they run. Unnamed series and categories get
// defaults ("Reihe 1", "1").
ChartData ChartDataFromBlock(const std::vector<std::vector<double>>& rValues,
                             const std::vector<std::vector<String>>& rTexts, ChartSeriesIn eIn = CHART_SERIES_AUTO);

class ChartObject {
public:
    ChartObject() = default;

    ChartType GetType() const { return eType_; }
    void SetType(ChartType e) { eType_ = e; }
    const String& GetTitle() const { return aTitle_; }
    void SetTitle(const String& r) { aTitle_ = r; }
    const String& GetXAxisTitle() const { return aXTitle_; }
    void SetXAxisTitle(const String& r) { aXTitle_ = r; }
    const String& GetYAxisTitle() const { return aYTitle_; }
    void SetYAxisTitle(const String& r) { aYTitle_ = r; }
    bool HasLegend() const { return bLegend_; }
    void SetLegend(bool b) { bLegend_ = b; }
    ChartSeriesIn GetSeriesIn() const { return eSeriesIn_; }
    void SetSeriesIn(ChartSeriesIn e) { eSeriesIn_ = e; }
    const ChartData& GetData() const { return aData_; }
    void SetData(ChartData aData) { aData_ = std::move(aData); }

    std::vector<uint8_t> Store() const;
    // False (the object left as it was) for a stored form of another class
    // id, an unknown version or type, or a damaged one.
    bool Load(const std::vector<uint8_t>& rStored);

    // The chart drawn into a picture of the pixel size (white ground); an
    // empty graphic for a size under 8 pixels or beyond 4096. nDensity
    // makes the picture that many times finer (for a printer), laid out as
    // at the size; it is lowered as far as the 4096 pixels need.
    Graphic Render(const Size& rPixels, uint16_t nDensity = 1) const;

private:
    ChartType eType_ = CHART_BAR;
    String aTitle_, aXTitle_, aYTitle_;
    bool bLegend_ = true;
    ChartSeriesIn eSeriesIn_ = CHART_SERIES_AUTO;
    ChartData aData_;
};
