// The per-sheet buffers of the Excel import. Column widths, row heights,
// hidden flags, outline levels and cell formats arrive record by record, in
// an order that varies (COLINFO before the cells, ROW after them); they are
// collected here and applied in one pass when the sheet's EOF arrives:
// column outline, row outline, geometry, then the format runs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class TxDocument;
class TxOutlineArray;
class TxExcelXfTable;

// Outline levels (0..7) per column or per row.
class TxOutlineBuffer {
public:
    explicit TxOutlineBuffer(uint16_t size);

    void SetLevel(uint16_t index, uint8_t level, bool collapsed);
    // Nothing for first > last; indexes past the size are ignored.
    void SetLevels(uint16_t first, uint16_t last, uint8_t level, bool collapsed);
    // Inserts one group per run of levels, inner groups first, and clears
    // the buffer. Groups still open after the last index set end there.
    // The collapsed bytes are kept but not applied.
    void Flush(TxOutlineArray& array);
    void Clear();

private:
    std::vector<uint8_t> levels_;
    std::vector<uint8_t> collapsed_;
    int32_t highest_ = -1;
};

// Widths (twips), heights (twips) and hidden flags of one sheet.
class TxSheetGeometry {
public:
    static constexpr uint16_t kCols = 256;
    static constexpr uint16_t kRows = 8192;

    TxSheetGeometry(TxDocument& doc, uint16_t defaultColWidth, uint16_t defaultRowHeight);

    // Sets the table (when below 256), clears every flag and size.
    void Reset(uint16_t tab);
    void SetColWidths(uint16_t first, uint16_t last, int32_t width);
    void HideCols(uint16_t first, uint16_t last);
    void HideCol(uint16_t col) { HideCols(col, col); }
    void SetRowHeight(uint16_t row, int32_t height);
    void HideRow(uint16_t row);
    // Every imported cell: its column and row get at least the default size.
    void MarkCell(uint16_t col, uint16_t row) {
        if (col < kCols && row < kRows) {
            colUsed_[col] = 1;
            rowUsed_[row] = 1;
        }
    }
    void SetDefaultColWidth(uint16_t width) { defaultColWidth_ = width; }
    void SetDefaultRowHeight(uint16_t height) { defaultRowHeight_ = height; }
    uint16_t GetDefaultColWidth() const { return defaultColWidth_; }
    uint16_t GetDefaultRowHeight() const { return defaultRowHeight_; }
    uint16_t GetTable() const { return tab_; }
    void Flush();

private:
    TxDocument& doc_;
    std::vector<int32_t> colWidths_;   // -1: the default width
    std::vector<int32_t> rowHeights_;  // -1: the default height
    std::vector<uint8_t> colUsed_, rowHidden_, colHidden_, rowUsed_;
    uint16_t defaultColWidth_;
    uint16_t defaultRowHeight_;
    uint16_t tab_ = 0;
};

// The XF index of every formatted cell of a sheet, per column, applied as
// vertical runs of equal XF (one pattern area per run).
class TxXfRuns {
public:
    static constexpr uint16_t kNoXf = 0xFFFF;

    TxXfRuns(TxDocument& doc, TxExcelXfTable& xfTable);

    void Set(uint16_t col, uint16_t row, uint16_t xf);
    // Empties the columns (they keep their memory) and sets the table.
    void Reset(uint16_t tab);
    void Flush();

    // For tests: the capacity of a column's array (0 when it has none).
    uint32_t GetCapacity(uint16_t col) const;

private:
    struct Column {
        std::vector<uint16_t> xf;
        int32_t highest = -1;
    };
    TxDocument& doc_;
    TxExcelXfTable& xfTable_;
    std::unique_ptr<Column> cols_[256];
    int32_t highestCol_ = -1;
    uint16_t tab_ = 0;
};
