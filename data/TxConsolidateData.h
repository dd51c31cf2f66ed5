// Consolidation: several source areas, on any tables, combined into one
// result block at a destination cell, matched by position or by the labels in
// each area's first row and first column, under one function code.
//
// Order of use: SetSize with the largest width and height of the areas;
// SetOptions; with a label option, CollectLabels for every area; Allocate;
// for every area AddArea and then FinishLinkArea with a text naming it; then
// Write. TxConsolidate runs that order for a parameter record.
//
// Values are gathered in one pivot accumulator per result cell, so every
// function code, the deviations and variances included, is computed, by
// checked arithmetic. With link to source the result holds formulas instead:
// for every result row, one inserted (grouped, hidden) row per contributing
// source cell with a formula referring to it, then the summary formula.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/TxAddress.h"
#include "data/TxPivotAccumulator.h"
#include "rtools/String.h"

class TxConsolidateParams;
class TxDocument;

// Why Write stopped.
enum TxConsolidateError : uint16_t {
    TX_CONSOLIDATE_OK = 0,
    TX_CONSOLIDATE_NO_TABLE = 1,    // the destination table is missing
    TX_CONSOLIDATE_TOO_LARGE = 2,   // the result would reach past the table's last column or row
    TX_CONSOLIDATE_TABLE_FULL = 3,  // link mode: rows could not be inserted (what was written stays)
    TX_CONSOLIDATE_NO_MEMORY = 4,   // stopped part way
};

class TxConsolidateData {
public:
    TxConsolidateData() = default;

    // Drops the gathered state; a label option that is on sets its count to 0.
    void Clear();
    void SetSize(uint16_t cols, uint16_t rows);
    void GetSize(uint16_t& cols, uint16_t& rows) const;
    void SetOptions(uint16_t function, bool labelsTop, bool labelsLeft, bool link);
    void CollectLabels(const TxDocument& doc, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2);
    void Allocate();
    void AddArea(const TxDocument& doc, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2);
    void FinishLinkArea(const String& areaText);
    TxConsolidateError Write(TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab);

    uint16_t GetFunction() const { return function_; }
    const std::vector<String>& GetColLabels() const { return colLabels_; }
    const std::vector<String>& GetRowLabels() const { return rowLabels_; }
    const String& GetCornerText() const { return corner_; }

private:
    static constexpr uint16_t kHole = 0xFFFF;
    size_t Cell(uint16_t col, uint16_t row) const { return size_t(col) * rows_ + row; }
    static int32_t Find(const std::unordered_map<std::string, int32_t>& index, const String& text);
    static void AddLabel(std::vector<String>& labels, std::unordered_map<std::string, int32_t>& index,
                         const String& text, size_t limit);

    uint16_t function_ = 9;
    bool link_ = false;
    bool labelsTop_ = false;
    bool labelsLeft_ = false;
    uint16_t cols_ = 0;
    uint16_t rows_ = 0;
    std::vector<uint8_t> used_;                  // cols_ x rows_
    std::vector<TxPivotAccumulator> values_;     // cols_ x rows_, without link
    std::vector<std::vector<TxAddress>> links_;  // cols_ x rows_, link mode; kHole entries pad
    std::vector<String> colLabels_;
    std::vector<String> rowLabels_;
    // Label text to its index, for the look-ups of every area's cells.
    std::unordered_map<std::string, int32_t> colIndex_, rowIndex_;
    uint16_t areaCount_ = 0;
    std::vector<String> areaTexts_;
    std::vector<std::vector<uint16_t>> linkRows_;  // per result row: detail rows per area
    bool cornerSeen_ = false;
    String corner_;
};

// The record's source areas and destination follow cells inserted, deleted
// or moved in doc (the arguments of TxDocument::UpdateReference): an area
// loses deleted rows and columns and keeps the rest; an area whose cells are
// all deleted is dropped. A destination cell that was deleted stays where it
// was.
void TxUpdateConsolidateReference(TxConsolidateParams& params, const TxDocument* doc, uint16_t mode, uint16_t col1,
                                  uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2, uint16_t tab2, int16_t dx,
                                  int16_t dy, int16_t dz);

// A whole consolidation by the record: the areas in order, the result at its
// destination. Areas on missing tables are passed over.
TxConsolidateError TxConsolidate(TxDocument& doc, const TxConsolidateParams& params);
