/*
 * Finds how much room cells need on an output device and turns that into column widths and row
 * heights. GetNeededSize does the measuring in device pixels, either straight from the device or,
 * for edit cells and text that has to wrap, through an EditEngine. GetOptimalColWidth keeps the
 * largest such width and divides it by the scale to get twips. GetOptimalRowHeights walks the
 * attribute runs, gives plain ones a height from their font alone and measures single cells where
 * that is not enough. TxDeviceColumnMeasure supplies these calls with its device, scales and zoom.
 */
#include "core/TxColumnSize.h"

#include <algorithm>
#include <cmath>

#include "core/TxAttrItems.h"
#include "core/TxAttrRuns.h"
#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxCellPattern.h"
#include "core/TxColumn.h"
#include "core/TxOutputFontDevice.h"
#include "obgui/OutputDevice.h"
#include "obitems/FontItem.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "textengine/EditEngine.h"

namespace {

// Floating sizes become integers by truncation toward zero; what lies beyond
// the 32-bit range (or is not a number) is held at its edge.
int32_t Cut(double value) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it; it
    // becomes 0 here.
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Negative values end at 0 and large ones at the top: -3.7 gives 0, 70000.9 gives 65535.
uint16_t CutToU16(double value) {
    return static_cast<uint16_t>(std::clamp(Cut(value), int32_t(0), int32_t(UINT16_MAX)));
}

// The sum is formed in 64 bits, so it cannot overflow before it is clamped: INT32_MAX plus 5 stays
// INT32_MAX.
int32_t AddSaturated(int32_t a, int32_t b) {
    return static_cast<int32_t>(std::clamp(int64_t(a) + b, int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

// The layout attributes of a pattern that the sizes depend on.
struct CellLayout {
    uint16_t colMerge;
    uint16_t rowMerge;
    uint16_t mergeFlags;
    bool lineBreak;
    uint16_t orientation;  // 3 (stacked) counts as 0
    // Points into the pattern's own item, so a layout must not be used after its pattern is gone.
    const TxMarginItem* margin;

    explicit CellLayout(const TxCellPattern& pattern) {
        const auto& merge = static_cast<const TxMergeItem&>(pattern.GetItem(ATTR_MERGE));
        colMerge = merge.GetColMerge();
        rowMerge = merge.GetRowMerge();
        mergeFlags = static_cast<const TxMergeFlagItem&>(pattern.GetItem(ATTR_MERGE_FLAG)).GetFlags();
        lineBreak = static_cast<const PlxBoolItem&>(pattern.GetItem(ATTR_LINEBREAK)).GetValue();
        orientation = static_cast<const PlxUInt16Item&>(pattern.GetItem(ATTR_ORIENTATION)).GetValue();
        if (orientation == 3) orientation = 0;
        margin = &static_cast<const TxMarginItem&>(pattern.GetItem(ATTR_MARGIN));
    }
    // True for either merge direction. GetNeededSize tests the two flags one at a time instead,
    // since only the measured direction matters there.
    bool Covered() const { return (mergeFlags & (TX_MF_HOR | TX_MF_VER)) != 0; }

    static constexpr uint16_t TX_MF_HOR = 0x01;
    static constexpr uint16_t TX_MF_VER = 0x02;
    static constexpr uint16_t TX_MF_ZOOMED = 0x04;
};

// The margins across the measured direction, each scaled and cut.
int32_t Margins(const CellLayout& layout, bool width, double scale) {
    // Cutting each side before adding can differ from cutting the sum: margins of 35 and 35 at
    // scale 0.05 are 1.75 pixels each and give 2, not 3.
    const TxMarginItem& m = *layout.margin;
    return width ? AddSaturated(Cut(m.GetLeftMargin() * scale), Cut(m.GetRightMargin() * scale))
                 : AddSaturated(Cut(m.GetTopMargin() * scale), Cut(m.GetBottomMargin() * scale));
}

// A null document also ends with the defaults, because dynamic_cast of a null pointer gives null.
void GetGeometry(const TxCellDocument* doc, uint16_t col, uint16_t row, uint16_t tab, uint16_t& colWidth,
                 uint16_t& rowHeight) {
    colWidth = TX_STD_COLWIDTH;
    rowHeight = TX_STD_ROWHEIGHT;
    if (const auto* geometry = dynamic_cast<const TxCellGeometry*>(doc)) {
        colWidth = geometry->GetColWidth(col, tab);
        rowHeight = geometry->GetRowHeight(row, tab);
    }
}

}  // namespace

// Answers 0 for a row without a cell or pattern and for a cell that has no say in the measured
// direction; callers take 0 as no demand. Text is measured directly first, and the engine's result
// replaces that value when the engine is needed.
int32_t TxColumn::GetNeededSize(uint16_t row, const TxCellPattern* pattern, bool width, uint16_t zoom, double scale,
                                OutputDevice& device) const {
    TxCell* cell;
    if (!GetCellPtr(row, cell)) return 0;
    if (!pattern) pattern = GetPattern(row);
    if (!pattern) return 0;
    const CellLayout layout(*pattern);
    // A wrapped cell adapts to its column, so it asks for no width, but it still asks for a
    // height. A merged cell is left out only in the direction in which it is merged.
    if (width ? (layout.lineBreak || layout.colMerge > 1 || (layout.mergeFlags & CellLayout::TX_MF_HOR))
              : (layout.rowMerge > 1 || (layout.mergeFlags & CellLayout::TX_MF_VER)))
        return 0;

    uint16_t colWidth, rowHeight;
    GetGeometry(doc_, col_, row, tab_, colWidth, rowHeight);

    int32_t value = 0;
    bool useEngine = cell->GetCellType() == CELLTYPE_EDIT;
    String text;
    if (!useEngine) {
        GetString(row, text);
        if (text.Len() != 0) {
            // The zoom is already in this font, so the text size comes out in zoomed pixels and
            // only the margins still need the scale. The caller's font is put back right after
            // measuring.
            const Font old = device.ChangeFont(TxGetPatternFont(*pattern, &device, zoom));
            Size size = device.GetTextSize(text);
            device.SetFont(old);
            // Turned text exchanges its extents: 80 by 12 pixels becomes 12 wide and 80 high.
            if (layout.orientation != 0) std::swap(size.width, size.height);
            value = AddSaturated(width ? size.width : size.height, Margins(layout, width, scale));
            if (layout.lineBreak && !width) {
                const TxMarginItem& m = *layout.margin;
                const double room = (double(colWidth) - m.GetLeftMargin() - m.GetRightMargin()) * scale;
                // With a column of 1138 twips, margins of 35 each and scale 0.05 the room is 53.4
                // pixels. An extent of 60 goes to the engine for wrapping, while one of 50 keeps
                // the height found above.
                if (room < size.width) useEngine = true;
            }
        }
    }

    if (useEngine) {
        EditEngine engine;
        engine.SetRefMapMode(MapMode(MAP_100TH_MM));
        engine.SetRefDevice(&device);
        std::unique_ptr<PlxItemSet> defaults(engine.GetEmptyItemSet().Clone(false));
        pattern->FillEditSet(*defaults);
        engine.SetDefaults(*defaults);
        const int32_t paperHeight = Cut(rowHeight * TX_TWIPS_TO_EDIT);
        // Wrapped text gets the column's width as paper; other text gets paper so wide that the
        // column cannot break its lines.
        const int32_t paperWidth = layout.lineBreak ? Cut(colWidth * TX_TWIPS_TO_EDIT) : 1000000;
        engine.SetPaperSize(Size(paperWidth, paperHeight));
        // Null for a text cell, which then uses the string fetched above. For an edit cell without
        // data that string is still empty.
        const EditTextObject* data =
            cell->GetCellType() == CELLTYPE_EDIT ? static_cast<const TxEditCell*>(cell)->GetData() : nullptr;
        if (data)
            engine.SetText(*data);
        else
            engine.SetText(text);

        uint32_t measured;
        // The text's height is wanted for the height of upright text and for the width of turned
        // text; the other two cases want its length. A wrapped cell has left already when width is
        // asked, so the 0 below concerns turned, wrapped text.
        if (width == (layout.orientation != 0))
            measured = engine.GetTextHeight();
        else
            measured = layout.lineBreak ? 0 : engine.CalcTextWidth();
        const int32_t logic = static_cast<int32_t>(std::min<uint32_t>(measured, INT32_MAX));
        // The engine measures unzoomed; the zoom goes into the conversion, as
        // it goes into the font of the direct measurement.
        const MapMode zoomed(MAP_100TH_MM, Point(), Fraction(zoom, 100), Fraction(zoom, 100));
        const Size pixels = device.LogicToPixelSizeIn(width ? Size(logic, 0) : Size(0, logic), zoomed);
        value = width ? pixels.width : pixels.height;
        // A result of 0 gets no margins, so an empty cell does not ask for room on their account.
        if (value != 0) value = AddSaturated(value, Margins(layout, width, scale));
    }

    // Applies after both ways of measuring, and to a value of 0 as well: at zoom 100 it adds 20
    // pixels.
    if (layout.mergeFlags & CellLayout::TX_MF_ZOOMED) value = AddSaturated(value, zoom / 5);
    return value;
}

// With allowSmaller the first positive width replaces the default even if it is smaller; after
// that only larger ones count. At scale 0.0625 a default of 1138 is 71 pixels; widths 30, 45 and
// 40 leave 45, and (45 + 2) / 0.0625 gives 752 twips. Without allowSmaller none exceeds 71 and
// 1138 is returned.
uint16_t TxColumn::GetOptimalColWidth(OutputDevice& device, double scale, uint16_t zoom, bool allowSmaller,
                                      uint16_t defaultWidth) const {
    // Written as a negation so that a NaN scale is turned away too; the scale is a divisor below.
    if (count_ == 0 || !(scale > 0.0)) return defaultWidth;
    int32_t best = Cut(defaultWidth * scale);
    bool found = false;
    TxMarkedCellIterator iter(*this, true);
    uint16_t index;
    while (iter.Next(index)) {
        const int32_t w = GetNeededSize(rows_[index], nullptr, true, zoom, scale, device);
        if (w > 0 && (w > best || (!found && allowSmaller))) {
            best = w;
            found = true;
        }
    }
    // The default is returned as given, not through pixels and back, which would lose the fraction
    // cut off above.
    return found ? CutToU16((best + 2.0) / scale) : defaultWidth;
}

// heights[0] belongs to row first, and the array needs an entry for each row up to last. Entries
// are only raised, so the caller must set them beforehand, and calls for several columns on one
// array leave the largest need of each row.
void TxColumn::GetOptimalRowHeights(uint16_t first, uint16_t last, uint16_t* heights, OutputDevice& device,
                                    double scale, uint16_t zoom) const {
    if (!attr_ || !heights || first > last || first > TX_MAXROW) return;
    last = std::min<uint16_t>(last, TX_MAXROW);
    auto raise = [&](uint16_t row, int32_t need) {
        uint16_t& h = heights[row - first];
        h = std::max(h, static_cast<uint16_t>(std::clamp(need, int32_t(0), int32_t(UINT16_MAX))));
    };

    uint16_t run;
    if (!attr_->Search(first, run)) return;
    const TxAttrRun* runs = attr_->GetRuns();
    for (; run < attr_->GetRunCount() && attr_->GetRunStart(run) <= last; ++run) {
        // The first and last run may reach beyond the requested rows; clipping keeps the index
        // into heights within bounds.
        const uint16_t start = std::max(attr_->GetRunStart(run), first);
        const uint16_t end = std::min(runs[run].lastRow, last);
        const TxCellPattern* pattern = runs[run].pattern;
        if (!pattern) continue;
        const CellLayout layout(*pattern);
        if (layout.rowMerge > 1 || layout.Covered()) continue;

        // A simple run needs only its font; from its first edit cell on the
        // cells are measured one by one.
        bool measure = layout.orientation != 0 || layout.lineBreak;
        uint16_t measureFrom = start;
        if (!measure) measure = FindEditCell(start, end, measureFrom);

        if (layout.orientation == 0) {
            const TxMarginItem& m = *layout.margin;
            // This sum is in twips throughout and needs neither device nor scale: font height 200
            // with margins of 20 and 20 gives 256. It holds for all rows of the run, with or
            // without a cell.
            const int32_t h =
                int32_t(static_cast<const FontHeightItem&>(pattern->GetItem(ATTR_FONT_HEIGHT)).GetHeight()) +
                m.GetTopMargin() + m.GetBottomMargin() + 16;
            // The counter is wider than a row number, so the step past end cannot wrap to 0 and
            // loop forever.
            for (uint32_t r = start; r <= end; ++r) raise(static_cast<uint16_t>(r), h);
        }

        // Without a usable scale the heights from the font still stand; only the measuring is
        // dropped.
        if (!measure || !(scale > 0.0)) continue;
        uint16_t index;
        // Only the position is used: the loop starts there whether or not measureFrom itself holds
        // a cell.
        Search(measureFrom, index);
        for (; index < count_ && rows_[index] <= end; ++index) {
            // Handing over the run's pattern spares a lookup for each cell. The answer is in
            // pixels and goes back to twips before it is compared.
            const int32_t need = GetNeededSize(rows_[index], pattern, false, zoom, scale, device);
            raise(rows_[index], Cut(need / scale));
        }
    }
}

void TxDeviceColumnMeasure::GetOptimalRowHeights(const TxColumn& column, uint16_t first, uint16_t last,
                                                 uint16_t* heights) {
    column.GetOptimalRowHeights(first, last, heights, device_, scaleY_, zoom_);
}

uint16_t TxDeviceColumnMeasure::GetOptimalColWidth(const TxColumn& column, bool allowSmaller, uint16_t defaultWidth) {
    return column.GetOptimalColWidth(device_, scaleX_, zoom_, allowSmaller, defaultWidth);
}

// The null pattern makes the column look up the one that applies to the row.
int32_t TxDeviceColumnMeasure::GetNeededSize(const TxColumn& column, uint16_t row, bool width) {
    return column.GetNeededSize(row, nullptr, width, zoom_, width ? scaleX_ : scaleY_, device_);
}
