// Pivot tables: a source area of one table summarised by the items of up to
// eight row fields and eight column fields, each combination of items with
// the values of the data fields under their functions.
//
// Calling order for a new or recomputed pivot: SetQueryParam, the three flags,
// SetSourceArea, SetDestination, SetRowFields, SetColFields, SetDataFields (in
// this order: SetDataFields looks at the row and column fields); then
// CollectData, and when it succeeds WriteOutput and ReleaseData.
//
// Layout of an output at (col, row), which WriteOutput fills:
//   (col, row)            "Filter", with the button mark
//   row + 2               the column fields' names from the first data column on
//   row + 3 + depth       the column items of each written column level
//   first data row - 1    the row fields' names from col on
//   col + depth           the row items of each written row level, down from
//                         the first data row
//   right and below       the grand totals (column and row categories only)
// The data pseudo-field (column 256) stands among the row or column fields and
// places the data functions down or across; as the last field of its list
// with a single data field it takes no title row or column.
//
// Stream record (Store, Load):
//   u8 header flags (0x01 has header, 0x02 the filter follows the fields);
//   u16 x5 source first column, first row, last column, last row, table;
//   u16 x5 output column, row, end column, end row, table; then for the row,
//   column and data fields each: u16 count n (<= 8), n x (u16 column, u16
//   mask, u16 count); with 0x02 then u8 x5 ignore empty rows, repeat items,
//   case, regular expressions, duplicates, u16 entry count n (<= 8), n x (u16
//   field, u8 operator, u8 by string, String text, double value, u8
//   connector). Records of older files (without 0x02) load with an empty
//   filter and both options off.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TxCollection.h"
#include "core/TxParams.h"
#include "core/TxPivotCollection.h"
#include "data/TxPivotAccumulator.h"
#include "rtools/String.h"

class ObStream;
class TxDocument;
class TxUserList;

// The items of one row or column field: distinct display texts, ordered by a
// user list when one holds the field's first text, else by the locale's
// order without regard to case.
class TxPivotItemList : public TxStrCollection {
public:
    TxPivotItemList() : TxStrCollection(4, 4, false) {}
    TxPivotItemList(const TxPivotItemList& other) = default;
    TxPivotItemList* Clone() const override;

    int Compare(const TxDataObject* element, const TxDataObject* key) const override;
    void SetUserList(const TxUserList* list) { userList_ = list; }
    const TxUserList* GetUserList() const { return userList_; }
    // The index of the text; 0 when it is not held.
    uint16_t GetIndex(const String& text) const;
    const String& GetText(uint16_t index) const;

private:
    const TxUserList* userList_ = nullptr;  // not owned
};

// Answers whether a pivot output may overwrite cells that are not empty. The
// program installs its message box; without one the answer is no.
class TxPivotOverwriteQuery {
public:
    virtual ~TxPivotOverwriteQuery() = default;
    virtual bool MayOverwrite(const TxDocument& doc, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                              uint16_t tab) = 0;
};
void TxSetPivotOverwriteQuery(TxPivotOverwriteQuery* query);

// Why WriteOutput wrote nothing.
enum TxPivotWriteError : uint16_t {
    TX_PIVOT_WRITE_OK = 0,
    TX_PIVOT_WRITE_NOT_COLLECTED = 1,  // no valid output (CollectData first)
    TX_PIVOT_WRITE_OVERLAP = 2,        // the output would cover its own source area
    TX_PIVOT_WRITE_REFUSED = 3,        // cells not empty and the user said no
    TX_PIVOT_WRITE_NO_TABLE = 4,       // the destination table is missing
    TX_PIVOT_WRITE_NO_MEMORY = 5,      // stopped part way
};

class TxPivot : public TxDataObject {
public:
    explicit TxPivot(TxDocument* doc);
    // The same document, filter, flags, source area and destination; no
    // fields.
    TxPivot(const TxPivot& other);
    TxPivot& operator=(const TxPivot&) = delete;
    ~TxPivot() override;
    TxPivot* Clone() const override;
    // The fields, data titles and output extent of other (what Clone leaves
    // to the caller).
    void CopyLayout(const TxPivot& other);

    TxDocument* GetDocument() const { return doc_; }
    void SetDocument(TxDocument* doc) { doc_ = doc; }

    // Criteria texts that read as numbers become numbers (by string off).
    void SetQueryParam(const TxQueryParams& params);
    const TxQueryParams& GetQueryParam() const { return query_; }
    void SetHasHeader(bool on);
    void SetIgnoreEmptyRows(bool on);
    void SetRepeatItems(bool on);
    bool GetHasHeader() const { return hasHeader_; }
    bool GetIgnoreEmptyRows() const { return ignoreEmpty_; }
    bool GetRepeatItems() const { return repeatItems_; }

    void SetSourceArea(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab);
    void GetSourceArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, uint16_t& tab) const;
    void SetDestination(uint16_t col, uint16_t row, uint16_t tab);
    // The last column and row are the start while the output is not valid.
    void GetDestArea(uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2, uint16_t& tab) const;

    // At most 8 entries each; the function counts are the pivot's own.
    void SetRowFields(const TxPivotField* fields, uint16_t count);
    void SetColFields(const TxPivotField* fields, uint16_t count);
    // Splits the entries into one data field per mask bit (at most 7) and
    // makes their titles from the source header.
    void SetDataFields(const TxPivotField* fields, uint16_t count);
    void GetRowFields(TxPivotField* fields, uint16_t& count) const;
    void GetColFields(TxPivotField* fields, uint16_t& count) const;
    // The data fields merged by column (mask the OR, count their number).
    void GetDataFields(TxPivotField* fields, uint16_t& count) const;
    // The output's start, the three field lists (data fields merged) and
    // the two options, as a layout dialog shows them; the labels stay.
    void GetParams(TxPivotParams& params) const;
    uint16_t GetDataCount() const { return dataCount_; }
    bool IsDataInRows() const { return dataInRows_; }
    // The title of data field n (its source header text).
    const String& GetDataTitle(uint16_t n) const;

    // Items, layout and accumulation; false (nothing to write) when the
    // output would end past column 254 or row 8190 or memory runs out.
    bool CollectData();
    // Writes the output collected; nothing is written unless the answer is
    // TX_PIVOT_WRITE_OK.
    TxPivotWriteError WriteOutput();
    void ReleaseData();
    bool IsOutputValid() const { return valid_; }

    bool IsInOutput(uint16_t col, uint16_t row, uint16_t tab) const;
    bool IsAtDestination(uint16_t col, uint16_t row, uint16_t tab) const;
    bool GetRowFieldAt(uint16_t col, uint16_t row, uint16_t tab, uint16_t& field) const;
    bool GetColFieldAt(uint16_t col, uint16_t row, uint16_t tab, uint16_t& field) const;
    // The first cell of the results: the row field buttons stand in the row
    // above it from the output's first column on, the column field buttons
    // in the output's third row from its column on.
    uint16_t GetDataCol() const { return dataCol_; }
    uint16_t GetDataRow() const { return dataRow_; }

    // Load answers false, with the stream's error set and the pivot's
    // layout unchanged, for a damaged record.
    bool Load(ObStream& stream);
    bool Store(ObStream& stream) const;

    // Follows inserted, deleted or moved cells; false when every cell of the
    // source or of the output was deleted (the list then drops the pivot).
    bool UpdateReference(const TxDocument* doc, uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1,
                         uint16_t col2, uint16_t row2, uint16_t tab2, int16_t dx, int16_t dy, int16_t dz);
    // Source and output lie on table tab: they go with it.
    void MoveToTable(uint16_t fromTab, uint16_t toTab);
    // After the document's tables are loaded: the data titles from the source
    // header, and the output extent (collected once and released).
    void UpdateAfterLoad();
    uint16_t GetSourceTab() const { return srcTab_; }
    uint16_t GetDestTab() const { return outTab_; }

    // One planned output column or row.
    struct Line {
        uint16_t kind = 0;       // LINE_NORMAL, LINE_SUBTOTAL, LINE_TOTAL
        uint16_t depth = 0;      // nesting level of its field
        uint16_t mask = 0;       // subtotal function (4096: each data field's own)
        int16_t dataField = -1;  // only accumulators of this data field; -1 all
        uint32_t first = 0;      // accumulator combinations covered
        uint32_t last = 0;
    };
    static constexpr uint16_t LINE_NORMAL = 0;
    static constexpr uint16_t LINE_SUBTOTAL = 1;
    static constexpr uint16_t LINE_TOTAL = 2;

private:
    struct Side;
    struct Title {
        uint16_t col, row;
        String text;
    };
    void Invalidate() { valid_ = false; }
    TxPivotWriteError WriteCells();
    // The source rows taken and, per row, the texts of the row fields and then
    // the column fields (pseudo-field left out).
    bool CollectItems(std::vector<uint16_t>& rows, std::vector<String>& texts);
    bool PlanSide(bool rows);
    void Accumulate(const std::vector<uint16_t>& rows, const std::vector<String>& texts);
    uint16_t DataFieldOf(uint32_t colComb, uint32_t rowComb) const;
    const TxPivotAccumulator* At(uint32_t colComb, uint32_t rowComb) const;
    bool CellResult(const Line& c, const Line& r, TxPivotAccumulator& acc, uint16_t& mask) const;
    void WriteResult(uint16_t col, uint16_t row, const TxPivotAccumulator& acc, uint16_t mask);
    String ItemTitle(bool rows, uint16_t level, uint16_t item) const;
    String FieldName(const TxPivotField& field) const;
    void SetFieldList(TxPivotField* list, uint16_t& count, const TxPivotField* fields, uint16_t n, bool rows);
    void MakeDataTitles();

    TxDocument* doc_;
    TxQueryParams query_;
    bool hasHeader_ = false;
    bool ignoreEmpty_ = false;
    bool repeatItems_ = false;
    uint16_t srcCol1_ = 0, srcRow1_ = 0, srcCol2_ = 0, srcRow2_ = 0, srcTab_ = 0;
    uint16_t outCol_ = 0, outRow_ = 0, outEndCol_ = 0, outEndRow_ = 0, outTab_ = 0;
    uint16_t dataCol_ = 0, dataRow_ = 0;  // first data column and row
    uint16_t rowCount_ = 0, colCount_ = 0, dataCount_ = 0;
    TxPivotField rowFields_[TX_PIVOT_MAXFIELD];
    TxPivotField colFields_[TX_PIVOT_MAXFIELD];
    TxPivotField dataFields_[TX_PIVOT_MAXFIELD];
    // In data-field order: one title per data field.
    std::vector<String> dataTitles_;
    TxPivotItemList rowItems_[TX_PIVOT_MAXFIELD];
    TxPivotItemList colItems_[TX_PIVOT_MAXFIELD];
    bool valid_ = false;
    bool dataInRows_ = false;
    // The area the last WriteOutput filled: its cells are the pivot's own.
    bool written_ = false;
    uint16_t writtenCol1_ = 0, writtenRow1_ = 0, writtenCol2_ = 0, writtenRow2_ = 0, writtenTab_ = 0;

    // Working state of CollectData, up to ReleaseData.
    uint32_t rowCombs_ = 0, colCombs_ = 0;  // accumulator combinations
    uint32_t dataPlace_ = 1;                // place value of the data index
    std::vector<int32_t> accIndex_;         // colCombs_ x rowCombs_, -1 for none
    std::vector<TxPivotAccumulator> accs_;
    std::vector<Line> outCols_, outRows_;  // the output column map and its rows
    std::vector<Title> titles_;
    struct Block {
        uint16_t col1, row1, col2, row2;
        bool item;  // an item's title cells (else a subtotal line)
    };
    std::vector<Block> blocks_;
};

// Installs the pivot list into the document model: every document made from
// then on keeps its pivot tables in a TxPivotList. The program and every test
// program that uses pivot tables call it once at start; calling it again does
// no harm.
void TxInstallPivotList();

// The document's pivot tables.
class TxPivotList : public TxPivotCollection {
public:
    explicit TxPivotList(TxDocument* doc) : doc_(doc) {}
    // Every pivot copied whole, its fields included.
    TxPivotList(const TxPivotList& other);
    TxPivotList* Clone() const override;

    TxPivot* GetPivot(uint16_t n) const { return static_cast<TxPivot*>(At(n)); }
    TxDocument* GetDocument() const { return doc_; }

    TxDataObject* GetPivotAtCursor(uint16_t col, uint16_t row, uint16_t tab) const override;
    bool Load(TxDocument& doc, ObStream& stream) override;
    bool Store(ObStream& stream) const override;
    void UpdateAfterLoad(TxDocument& doc) override;
    void UpdateReference(uint16_t mode, uint16_t col1, uint16_t row1, uint16_t tab1, uint16_t col2, uint16_t row2,
                         uint16_t tab2, int16_t dx, int16_t dy, int16_t dz) override;
    void UpdateInsertTab(uint16_t tab) override;
    void UpdateDeleteTab(uint16_t tab) override;
    void UpdateMoveTab(uint16_t from, uint16_t to) override;

private:
    TxDocument* doc_;
};
