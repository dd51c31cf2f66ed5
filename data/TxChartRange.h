// Chart ranges: the link between a chart and the rectangular area of one
// table whose numbers it draws. The columns of the area are the data series,
// its rows the categories. The document keeps the ranges in its chart list
// (TxChartList), stores them in its content stream and has them follow the
// cells (through TxDataList); the values themselves are never stored, but
// read anew from the cells.
//
// Stream record of one range: table, first column, first row, last column,
// last row (5 x 16-bit), then the name (String). The list: a 16-bit count,
// then the records.
#pragma once

#include <cstdint>
#include <new>
#include <vector>

#include "core/TxDataList.h"
#include "rtools/String.h"

class ObStream;
class TxDocument;

// What the chart library reads of a chart's data, in the library's slot
// order.
class TxChartData {
public:
    virtual ~TxChartData() = default;
    virtual uint16_t GetColumnCount() const = 0;
    virtual uint16_t GetRowCount() const = 0;
    virtual const String& GetTitle() const = 0;
    virtual const String& GetSubTitle() const = 0;
    virtual const String& GetXAxisTitle() const = 0;
    virtual const String& GetYAxisTitle() const = 0;
    virtual const String& GetZAxisTitle() const = 0;
    // Null for an index outside the data.
    virtual const String* GetColumnName(uint16_t col) const = 0;
    virtual const String* GetRowName(uint16_t row) const = 0;
    // 0 for an index outside the data.
    virtual double GetValue(uint16_t col, uint16_t row) const = 0;
};

class TxChartRange : public TxChartData {
public:
    // The area is put in order and kept inside the table's bounds; the
    // chart data is read from the document's cells.
    TxChartRange(TxDocument* doc, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                 const String& name);
    // Document, area and name; the data is built anew.
    TxChartRange(const TxChartRange& other);
    TxChartRange& operator=(const TxChartRange&) = delete;
    // Reads one record (see the file comment). A record with an area outside
    // the bounds or not in order sets the stream's error (IsValid false).
    TxChartRange(TxDocument* doc, ObStream& stream);
    ~TxChartRange() override;

    bool Store(ObStream& stream) const;

    void BuildChartData();
    void ClearChartData();
    void UpdateChartData();

    // Same table and the cell inside the area (never for an invalid range).
    bool IsAtCursor(uint16_t col, uint16_t row, uint16_t tab) const;

    TxDocument* GetDocument() const { return doc_; }
    void SetDocument(TxDocument* doc) { doc_ = doc; }
    uint16_t GetTab() const { return tab_; }
    void GetArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const {
        col1 = col1_;
        row1 = row1_;
        col2 = col2_;
        row2 = row2_;
    }
    const String& GetName() const { return name_; }
    // False once all the cells of the area were deleted (or for a damaged
    // record): the range then has no data and is not stored.
    bool IsValid() const { return valid_; }

    // The area follows inserted, deleted and moved cells (the rule of
    // UpdateAreaReference); the data is read again when the area changed.
    void UpdateReference(uint16_t mode, uint16_t cCol1, uint16_t cRow1, uint16_t cTab1, uint16_t cCol2, uint16_t cRow2,
                         uint16_t cTab2, int16_t dx, int16_t dy, int16_t dz);

    // The range's table moved (its data read anew), or was deleted (the
    // range becomes invalid).
    void MoveToTable(uint16_t tab);
    void Invalidate();

    // The chart data interface.
    uint16_t GetColumnCount() const override { return colCount_; }
    uint16_t GetRowCount() const override { return rowCount_; }
    const String& GetTitle() const override { return titles_[0]; }
    const String& GetSubTitle() const override { return titles_[1]; }
    const String& GetXAxisTitle() const override { return titles_[2]; }
    const String& GetYAxisTitle() const override { return titles_[3]; }
    const String& GetZAxisTitle() const override { return titles_[4]; }
    const String* GetColumnName(uint16_t col) const override;
    const String* GetRowName(uint16_t row) const override;
    double GetValue(uint16_t col, uint16_t row) const override;

private:
    TxDocument* doc_;
    uint16_t tab_ = 0;
    uint16_t col1_ = 0, row1_ = 0, col2_ = 0, row2_ = 0;
    String name_;
    uint16_t colCount_ = 0, rowCount_ = 0;
    bool valid_ = true;
    // values_[c][r]: the cell (col1 + c, row1 + r).
    std::vector<std::vector<double>> values_;
    std::vector<String> colNames_;
    std::vector<String> rowNames_;
    String titles_[5];
};

// A list entry; its clone answers null (a chart's range is not copied with
// the list).
class TxChartListEntry : public TxDataObject {
public:
    explicit TxChartListEntry(TxChartRange* range) : range_(range) {}
    ~TxChartListEntry() override { delete range_; }
    TxChartListEntry(const TxChartListEntry&) = delete;
    TxChartListEntry& operator=(const TxChartListEntry&) = delete;
    TxDataObject* Clone() const override { return nullptr; }
    TxChartRange* GetRange() const { return range_; }

private:
    TxChartRange* range_;
};

class TxChartList : public TxDataList {
public:
    TxChartList(uint16_t limit = 4, uint16_t delta = 4) : TxDataList(limit, delta) {}
    TxChartList(const TxChartList& other) = default;
    TxChartList* Clone() const override { return new (std::nothrow) TxChartList(*this); }

    // Takes the range; false (the range deleted) when the list refuses it.
    bool InsertRange(TxChartRange* range);
    TxChartRange* GetRange(uint16_t i) const;
    // The first range in list order that holds the cell; null when none.
    TxChartRange* GetChartAtCursor(uint16_t col, uint16_t row, uint16_t tab) const;
    // The first range of that name (exactly); null when none.
    TxChartRange* FindName(const String& name) const;

    bool Load(TxDocument& doc, ObStream& stream) override;
    // The count of the valid ranges, then their records.
    bool Store(ObStream& stream) const override;
    void UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                         uint16_t tab2, int16_t dx, int16_t dy, int16_t dz) override;
    // A range lies on its table and goes with it; one on a deleted table
    // becomes invalid.
    void UpdateInsertTab(uint16_t tab) override;
    void UpdateDeleteTab(uint16_t tab) override;
    void UpdateMoveTab(uint16_t from, uint16_t to) override;
    // Each range's data read anew.
    void UpdateAll();
    // Ties the ranges to the embedded objects of the drawing pages: a range
    // that an embedded object (present, kind 23) names is read anew; a range
    // that no object names is removed.
    void UpdateAfterLoad(TxDocument& doc) override;
};

// Registers the chart list as the document's chart collection (the
// makeChartCollection and chartListHasName hooks); the other hooks stay.
void TxInstallChartList();
