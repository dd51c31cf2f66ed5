// Measuring the cells of a column on an output device: what the column's
// size operations (TxColumn::GetNeededSize, GetOptimalColWidth,
// GetOptimalRowHeights) need of the document, and the table's measure over a
// device.
//
// Units: sizes the column measures are device pixels; a scale is device
// pixels per twip at the zoom (the views' scale); column widths and row
// heights are twips.
#pragma once

#include <cstdint>

#include "core/TxTable.h"

class OutputDevice;

// The table geometry the cell sizes read: the width of the cell's column and
// the height of its row, in twips. The document implements it beside
// TxCellDocument; a column whose document does not answers the table's
// defaults (1138 and 256).
class TxCellGeometry {
public:
    virtual ~TxCellGeometry() = default;
    virtual uint16_t GetColWidth(uint16_t col, uint16_t tab) const = 0;
    virtual uint16_t GetRowHeight(uint16_t row, uint16_t tab) const = 0;
};

// The table's measure over one output device at one zoom: widths are
// measured with the x scale, heights with the y scale. GetNeededSize answers
// device pixels, the optimal widths and heights twips.
class TxDeviceColumnMeasure : public TxColumnMeasure {
public:
    TxDeviceColumnMeasure(OutputDevice& device, double scaleX, double scaleY, uint16_t zoom)
        : device_(device), scaleX_(scaleX), scaleY_(scaleY), zoom_(zoom) {}

    void GetOptimalRowHeights(const TxColumn& column, uint16_t first, uint16_t last, uint16_t* heights) override;
    uint16_t GetOptimalColWidth(const TxColumn& column, bool allowSmaller, uint16_t defaultWidth) override;
    int32_t GetNeededSize(const TxColumn& column, uint16_t row, bool width) override;

private:
    OutputDevice& device_;
    double scaleX_;
    double scaleY_;
    uint16_t zoom_;
};
