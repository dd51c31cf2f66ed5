/*
 * Turns a block of cells into chart series, keeps a chart's settings in a byte form, and draws the
 * chart into a PNG picture through Qt Charts. ChartDataFromBlock makes the ChartData that a
 * ChartObject takes through SetData, and Render draws it with the object's settings. Store and
 * Load handle the settings alone, so a new object filled by Load has no series until SetData is
 * called. Render needs a Qt application object and builds its scene anew on each call, leaving the
 * ChartObject unchanged.
 */
#include "chartkit/ChartObject.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QPieSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QGraphicsScene>

#include "rtools/ObStream.h"

namespace {

// Version 1 while the shape decides where the series run.
constexpr uint16_t kStoreVersion = 2;

QString Q(const String& r) { return QString::fromStdString(r.ToUtf8()); }

String Number(size_t n) { return String(std::to_string(n).c_str()); }

}  // namespace

// The length test comes first because memcmp reads 16 bytes whatever the vector holds; a shorter
// form is simply no match.
bool ChartHasClassId(const std::vector<uint8_t>& rStored, const uint8_t (&rId)[16]) {
    return rStored.size() >= 16 && std::memcmp(rStored.data(), rId, 16) == 0;
}

// Asks whether values exist, not what they are: a series holding just 0 or NaN is enough. Render
// relies on a true result when it reads aSeries[0].
bool ChartData::HasNumbers() const {
    for (const ChartSeries& s : aSeries)
        if (!s.aValues.empty()) return true;
    return false;
}

ChartData ChartDataFromBlock(const std::vector<std::vector<double>>& rValues,
                             const std::vector<std::vector<String>>& rTexts, ChartSeriesIn eIn) {
    ChartData d;
    const size_t nRows = rValues.size();
    // The first row gives the width of the whole block, so no later row of rValues may be shorter.
    // rTexts may be, since text() answers with an empty string outside it.
    const size_t nCols = nRows ? rValues[0].size() : 0;
    if (!nRows || !nCols) return d;
    auto text = [&](size_t r, size_t c) -> const String& {
        static const String aNone;
        return r < rTexts.size() && c < rTexts[r].size() ? rTexts[r][c] : aNone;
    };
    // Labels: a first row (column) of texts after its first cell.
    bool bColLabels = nRows > 1 && nCols > 1, bRowLabels = nRows > 1 && nCols > 1;
    // Both scans stop at the first cell without text: a first row of "", "Jan", "" counts as data,
    // not as labels.
    for (size_t c = 1; c < nCols && bColLabels; ++c) bColLabels = !text(0, c).IsEmpty();
    for (size_t r = 1; r < nRows && bRowLabels; ++r) bRowLabels = !text(r, 0).IsEmpty();
    // A label row makes the first column labels too when its corner is empty
    // or text, and the other way round.
    const size_t r0 = bColLabels ? 1 : 0, c0 = bRowLabels ? 1 : 0;
    // Labels on one side only name the series there; otherwise the shape
    // decides.
    bool bByColumn = bColLabels != bRowLabels ? bColLabels : (nRows - r0) > (nCols - c0);
    // An explicit direction overrides labels and shape, but r0 and c0 stay as found, so a detected
    // label row or column is still kept out of the values.
    if (eIn != CHART_SERIES_AUTO) bByColumn = eIn == CHART_SERIES_COLUMNS;
    d.eIn = bByColumn ? CHART_SERIES_COLUMNS : CHART_SERIES_ROWS;
    // With labels on both sides, 4 rows and 3 columns leave 3 by 2 numbers; 3 > 2 runs the series
    // by column, giving two series of three values.
    const size_t nSeries = bByColumn ? nCols - c0 : nRows - r0;
    const size_t nCats = bByColumn ? nRows - r0 : nCols - c0;
    for (size_t k = 0; k < nCats; ++k) {
        const String& rLabel = bByColumn ? (bRowLabels ? text(r0 + k, 0) : String())
                                         : (bColLabels ? text(0, c0 + k) : String());
        d.aCategories.push_back(rLabel.IsEmpty() ? Number(k + 1) : rLabel);
    }
    for (size_t s = 0; s < nSeries; ++s) {
        ChartSeries aSeries;
        const String& rName = bByColumn ? (bColLabels ? text(0, c0 + s) : String())
                                        : (bRowLabels ? text(r0 + s, 0) : String());
        aSeries.aName = rName.IsEmpty() ? String((std::string("Reihe ") + std::to_string(s + 1)).c_str()) : rName;
        for (size_t k = 0; k < nCats; ++k)
            aSeries.aValues.push_back(bByColumn ? rValues[r0 + k][c0 + s] : rValues[r0 + s][c0 + k]);
        d.aSeries.push_back(std::move(aSeries));
    }
    return d;
}

std::vector<uint8_t> ChartObject::Store() const {
    MemoryStream s;
    s.Write(CHART_CLASS_ID, 16);
    // Version 1 has no field for the direction and so can only mean CHART_SERIES_AUTO; any other
    // value needs version 2, or it would be lost on loading.
    const uint16_t nVersion = eSeriesIn_ == CHART_SERIES_AUTO ? 1 : kStoreVersion;
    s << nVersion << uint16_t(eType_) << uint8_t(bLegend_ ? 1 : 0) << aTitle_ << aXTitle_ << aYTitle_;
    if (nVersion >= 2) s << uint8_t(eSeriesIn_);
    const uint32_t n = s.Tell();
    const uint8_t* p = s.GetData();
    return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

// Reads into locals and sets the members only after every check has passed. The numbers in aData_
// are kept, and bytes after the last field are not looked at.
bool ChartObject::Load(const std::vector<uint8_t>& rStored) {
    if (!ChartHasClassId(rStored, CHART_CLASS_ID)) return false;
    MemoryStream s(rStored.data(), uint32_t(rStored.size()));
    s.Seek(16);
    uint16_t nVersion = 0, nType = 0;
    uint8_t nLegend = 0;
    String aTitle, aX, aY;
    // A version 1 form has no direction byte, so this initial value is what it loads as.
    uint8_t nIn = CHART_SERIES_AUTO;
    s >> nVersion >> nType >> nLegend >> aTitle >> aX >> aY;
    if (nVersion >= 2) s >> nIn;
    if (s.GetError() != ERRCODE_NONE || nVersion < 1 || nVersion > kStoreVersion || nType >= CHART_TYPE_COUNT ||
        nLegend > 1 || nIn > CHART_SERIES_COLUMNS)
        return false;
    eSeriesIn_ = ChartSeriesIn(nIn);
    eType_ = ChartType(nType);
    bLegend_ = nLegend != 0;
    aTitle_ = aTitle;
    aXTitle_ = aX;
    aYTitle_ = aY;
    return true;
}

Graphic ChartObject::Render(const Size& rPixels, uint16_t nDensity) const {
    // The lower bound also shuts out zero and negative sizes, and the upper one makes 4096 / width
    // and 4096 / height at least 1 in the density computation below.
    if (rPixels.width < 8 || rPixels.height < 8 || rPixels.width > 4096 || rPixels.height > 4096 ||
        !QCoreApplication::instance())
        return Graphic();
    // The scene owns the chart and with it the series and axes.
    QGraphicsScene aScene;
    auto* pChart = new QChart();
    aScene.addItem(pChart);
    // The chart is drawn once, right after it is built, so an animation would be caught at its
    // start.
    pChart->setAnimationOptions(QChart::NoAnimation);
    pChart->setBackgroundRoundness(0);
    pChart->setTitle(Q(aTitle_));
    pChart->legend()->setVisible(bLegend_ && !aData_.aSeries.empty());
    pChart->legend()->setAlignment(Qt::AlignRight);
    const ChartData& d = aData_;
    QStringList aCats;
    for (const String& r : d.aCategories) aCats << Q(r);
    // Must run after the series were added, because it attaches the axes to what pChart->series()
    // returns at that moment. Qt also wants an axis added to the chart before a series is attached
    // to it.
    auto addAxes = [&](QAbstractAxis* pX, double fMin, double fMax) {
        pChart->addAxis(pX, Qt::AlignBottom);
        auto* pY = new QValueAxis();
        // Zero is always within the range, and 1e-9 keeps it from being empty when no value is
        // above 0: values of -5 and -2 give -5 to 1e-9 before the rounding to nice numbers.
        pY->setRange(std::min(0.0, fMin), std::max(fMin < 0 && fMax <= 0 ? 0.0 : fMax, 1e-9));
        pY->applyNiceNumbers();
        pChart->addAxis(pY, Qt::AlignLeft);
        pX->setTitleText(Q(aXTitle_));
        pY->setTitleText(Q(aYTitle_));
        for (QAbstractSeries* s : pChart->series()) {
            s->attachAxis(pX);
            s->attachAxis(pY);
        }
    };
    // Both ends start at 0, so the range runs from zero to the outermost values. NaN and infinite
    // values are left out; bars and lines draw them as 0.
    double fMin = 0, fMax = 0;
    for (const ChartSeries& s : d.aSeries)
        for (double v : s.aValues)
            if (std::isfinite(v)) fMin = std::min(fMin, v), fMax = std::max(fMax, v);
    if (d.HasNumbers()) {
        switch (eType_) {
        case CHART_BAR:
        case CHART_STACKED_BAR: {
            QAbstractBarSeries* pSeries = eType_ == CHART_BAR ? static_cast<QAbstractBarSeries*>(new QBarSeries())
                                                              : new QStackedBarSeries();
            // Stacks grow upwards from zero for positive values and downwards for negative ones,
            // so each category has two sums: 3, -2 and 4 give 7 and -2. A series must not have
            // more values than there are categories, as k indexes these arrays.
            std::vector<double> aPos(d.aCategories.size()), aNeg(d.aCategories.size());
            for (const ChartSeries& s : d.aSeries) {
                auto* pSet = new QBarSet(Q(s.aName));
                for (size_t k = 0; k < s.aValues.size(); ++k) {
                    const double v = std::isfinite(s.aValues[k]) ? s.aValues[k] : 0;
                    *pSet << v;
                    (v >= 0 ? aPos : aNeg)[k] += v;
                }
                pSeries->append(pSet);
            }
            if (eType_ == CHART_STACKED_BAR) {
                fMax = std::max(0.0, *std::max_element(aPos.begin(), aPos.end()));
                fMin = std::min(0.0, *std::min_element(aNeg.begin(), aNeg.end()));
            }
            pChart->addSeries(pSeries);
            auto* pX = new QBarCategoryAxis();
            pX->append(aCats);
            addAxes(pX, fMin, fMax);
            break;
        }
        case CHART_LINE:
        case CHART_AREA: {
            for (const ChartSeries& s : d.aSeries) {
                auto* pLine = new QLineSeries();
                pLine->setName(Q(s.aName));
                // The x value is the category's index because a bar category axis centres category
                // k on x = k.
                for (size_t k = 0; k < s.aValues.size(); ++k)
                    pLine->append(double(k), std::isfinite(s.aValues[k]) ? s.aValues[k] : 0);
                if (eType_ == CHART_AREA) {
                    // The area does not own its line: the line goes with it.
                    auto* pArea = new QAreaSeries(pLine);
                    pLine->setParent(pArea);
                    pArea->setName(Q(s.aName));
                    pChart->addSeries(pArea);
                } else {
                    pChart->addSeries(pLine);
                }
            }
            auto* pX = new QBarCategoryAxis();
            pX->append(aCats);
            addAxes(pX, fMin, fMax);
            break;
        }
        case CHART_PIE: {
            // The first series, its slices the categories.
            auto* pPie = new QPieSeries();
            // Only finite values above 0 become slices: 3, 0, -1 and 5 give two. A pie gets no
            // axes, so the axis titles do not show.
            const ChartSeries& s = d.aSeries[0];
            for (size_t k = 0; k < s.aValues.size(); ++k)
                if (std::isfinite(s.aValues[k]) && s.aValues[k] > 0) pPie->append(Q(d.aCategories[k]), s.aValues[k]);
            pChart->addSeries(pPie);
            break;
        }
        case CHART_XY: {
            // The first series gives the x values of the others.
            const ChartSeries& rX = d.aSeries[0];
            double fXMin = 0, fXMax = 0;
            // The x axis need not include zero, so the first finite x sets both ends: 1990, 2000
            // and 2030 give 1990 to 2030 rather than 0 to 2030.
            bool bFirst = true;
            for (double x : rX.aValues)
                if (std::isfinite(x)) {
                    fXMin = bFirst ? x : std::min(fXMin, x), fXMax = bFirst ? x : std::max(fXMax, x);
                    bFirst = false;
                }
            // Starts over because the pass above also took in the x series, which has no place on
            // the y axis.
            fMin = fMax = 0;
            for (size_t i = 1; i < d.aSeries.size(); ++i) {
                auto* pPoints = new QScatterSeries();
                pPoints->setName(Q(d.aSeries[i].aName));
                pPoints->setMarkerSize(8);
                // A point needs a finite number from both series: the shorter one ends the loop,
                // and an incomplete pair is dropped instead of being drawn at 0.
                for (size_t k = 0; k < d.aSeries[i].aValues.size() && k < rX.aValues.size(); ++k) {
                    const double y = d.aSeries[i].aValues[k];
                    if (!std::isfinite(y) || !std::isfinite(rX.aValues[k])) continue;
                    pPoints->append(rX.aValues[k], y);
                    fMin = std::min(fMin, y), fMax = std::max(fMax, y);
                }
                pChart->addSeries(pPoints);
            }
            auto* pX = new QValueAxis();
            // A margin keeps the outer points' markers inside.
            const double fPad = fXMax > fXMin ? (fXMax - fXMin) / 20 : 1;
            // An x range of 0 to 40 becomes -2 to 42. A single x value, or none, gets a margin of
            // 1, so that the axis is not empty.
            pX->setRange(fXMin - fPad, fXMax + fPad);
            addAxes(pX, fMin, fMax);
            break;
        }
        }
    }
    // A small chart is laid out larger and drawn scaled down, so that its
    // texts, axes and legend keep their room.
    const double fScale = std::max(1.0, 300.0 / std::min(rPixels.width, rPixels.height));
    // A picture of 150 by 100 pixels has a scale of 3 and is laid out at 450 by 300.
    const QRectF aLaid(0, 0, rPixels.width * fScale, rPixels.height * fScale);
    pChart->setGeometry(aLaid);
    // Qt delivers layout changes as posted events. They are sent here because control does not
    // return to an event loop before the scene is rendered.
    QCoreApplication::sendPostedEvents();
    // For 1000 by 500 pixels and a density of 6 the limits are 4 and 8, so the image is 4000 by
    // 2000. A density of 0 counts as 1.
    const int32_t nFine = std::max<int32_t>(
        1, std::min<int32_t>({nDensity, 4096 / rPixels.width, 4096 / rPixels.height}));
    QImage aImage(rPixels.width * nFine, rPixels.height * nFine, QImage::Format_RGB32);
    aImage.fill(Qt::white);
    {
        // The block ends the painter before the image is saved below.
        QPainter p(&aImage);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        aScene.render(&p, QRectF(0, 0, aImage.width(), aImage.height()), aLaid);
    }
    QByteArray aPng;
    QBuffer aBuf(&aPng);
    Graphic g;
    if (aBuf.open(QIODevice::WriteOnly) && aImage.save(&aBuf, "PNG"))
        g.ImportBytes(std::vector<uint8_t>(aPng.begin(), aPng.end()));
    // Still empty when the image could not be encoded as PNG.
    return g;
}
