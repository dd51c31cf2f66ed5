// Database ranges: named areas of one table that the data commands treat as a
// list of records. A range remembers the last sort, filter, subtotal and
// database-import settings applied to it, so that they can be repeated, and
// follows the cells when columns, rows or tables are inserted, deleted or
// moved.
//
// The document owns one TxDatabaseRangeList, sorted by name without regard
// to case, and keeps it in its content stream.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TxCollection.h"
#include "core/TxParams.h"
#include "rtools/String.h"

class ObStream;
class TxDocumentNames;
class VrnConnection;

// Subtotal columns a range can hold per group: one per column of a table.
constexpr uint16_t TX_DBRANGE_MAXSUBTOTALCOLS = 256;

class TxDatabaseRange : public TxDataObject {
public:
    // The settings are those of freshly cleared sort, filter, subtotal and
    // import records.
    TxDatabaseRange(const String& name, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2,
                    bool byRow = true, bool hasHeader = false);
    TxDatabaseRange(const TxDatabaseRange& other) = default;
    TxDatabaseRange& operator=(const TxDatabaseRange& other) = default;
    // Reads one stored record (see Store). A damaged record (short stream,
    // coordinates outside the table, an area whose corners are not in order,
    // an unknown operator, connector or function code, too many subtotal
    // columns) sets the stream's error -- ERRCODE_IO_WRONGFORMAT unless it had
    // one already -- which the caller tests; the range is then unusable.
    explicit TxDatabaseRange(ObStream& stream);
    ~TxDatabaseRange() override = default;

    TxDatabaseRange* Clone() const override;

    // Writes the record:
    //   name; table, first column, first row, last column, last row (16 bits
    //   each); by rows, has header, sort case, sort attributes, sort in place
    //   (bytes); sort destination table, column, row (16); filter in place,
    //   case, regular expressions, duplicates (bytes); filter destination
    //   (3 x 16); the eight subtotal options (bytes); imported (byte); a
    //   reserved 0 byte; three empty texts; data source; statement; three
    //   sort keys (do sort byte, field 16, ascending byte); eight filter
    //   entries (active byte, field 16, operator byte, by string byte, text,
    //   value as a double, connector byte); three subtotal groups (used byte,
    //   field 16, count n 16, then n pairs of column 16 and function byte).
    // An entry testing for an empty (not empty) field is written as
    // operator "=" on the number 66 (67) with by string off, the form older
    // programs read; a plain "=" on the number 66 or 67 is written as the text
    // "66" ("67") with by string on, which a filter run turns back into the
    // number. Statement option, query shell and connection are not written.
    // True when the stream took it without error.
    bool Store(ObStream& stream) const;

    void GetName(String& out) const { out = name_; }
    const String& GetName() const { return name_; }
    void SetName(const String& name) { name_ = name; }
    void GetArea(uint16_t& tab, uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const;
    // Takes the area as given; the fields are not touched (MoveArea shifts
    // them).
    void SetArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2);
    uint16_t GetTab() const { return tab_; }
    bool HasHeader() const { return hasHeader_; }
    bool IsByRow() const { return byRow_; }
    void SetHeader(bool hasHeader) { hasHeader_ = hasHeader; }
    void SetByRows(bool byRow) { byRow_ = byRow; }

    // Same table, and the cell inside the area.
    bool Contains(uint16_t col, uint16_t row, uint16_t tab) const;
    // All five values equal.
    bool IsArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const;

    // Gives the area a new place: every field (sort keys, filter fields,
    // subtotal group fields and columns) moves by the shift of the first
    // column (a by-columns sort key by the shift of the first row); a field
    // that then lies outside the new area is dropped (see UpdateReference).
    void MoveArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2);

    // Follows inserted, deleted or moved cells (mode and arguments as
    // UpdateAreaReference; doc may be null). When the area rule tells to
    // take the new area, the fields follow their columns (rows, for the keys
    // of a by-columns sort): those at or after the changed area's first
    // column move by dx; those in deleted columns, or pushed off the table,
    // or left outside the new area, are dropped. A dropped sort key, filter
    // entry or subtotal group lets the ones after it move up, so that the
    // rest stays in use; a filter entry that opened an OR group hands that
    // to the entry after it. A dropped subtotal column goes with its
    // function. Destinations are not changed. True when the area was taken.
    // When every cell of the area was deleted, the range is left as it was
    // and *gone (if given) is set.
    bool UpdateReference(const TxDocumentNames* doc, uint16_t mode, uint16_t cCol1, uint16_t cRow1, uint16_t cTab1,
                         uint16_t cCol2, uint16_t cRow2, uint16_t cTab2, int16_t dx, int16_t dy, int16_t dz,
                         bool* gone = nullptr);
    void MoveToTable(uint16_t tab) { tab_ = tab; }

    // Get fills the record's area (columns and rows; the records carry no
    // table) and what the range keeps of that command; every other field is
    // left as the caller had it. Set stores what the range keeps, but never
    // the area nor (sort and filter) has header and by rows, which are the
    // range's own.
    //   sort: has header, by rows, case, attributes, in place, destination,
    //     the three keys (not the user list and its index);
    //   filter: has header, by rows, in place, case, regular expressions,
    //     duplicates, destination, the eight entries;
    //   subtotals: the eight options and the three groups with their columns
    //     (not the user-list index);
    //   import: imported, data source, statement, statement option, query
    //     shell, connection.
    void GetSortParam(TxSortParams& params) const;
    void SetSortParam(const TxSortParams& params);
    void GetQueryParam(TxQueryParams& params) const;
    void SetQueryParam(const TxQueryParams& params);
    void GetSubTotalParam(TxSubTotalParams& params) const;
    void SetSubTotalParam(const TxSubTotalParams& params);
    void GetImportParam(TxImportParams& params) const;
    void SetImportParam(const TxImportParams& params);

    // Name, area, flags and every stored setting; statement option, query
    // shell and connection are not compared.
    friend bool operator==(const TxDatabaseRange& a, const TxDatabaseRange& b);

private:
    struct SortKey {
        bool bDoSort = false;
        uint16_t nField = 0;
        bool bAscending = true;
        friend bool operator==(const SortKey&, const SortKey&) = default;
    };
    struct SubTotalGroup {
        bool bActive = false;
        uint16_t nField = 0;
        std::vector<uint16_t> columns;
        std::vector<uint16_t> functions;  // as long as columns
        friend bool operator==(const SubTotalGroup&, const SubTotalGroup&) = default;
    };
    // Where a field goes: its new column (row), or false when it is dropped.
    struct FieldMap {
        // Fields at or after first move by delta; with a negative delta the
        // fields first + delta .. first - 1 were deleted. apply false leaves
        // every field where it was.
        bool apply = false;
        uint16_t first = 0;
        int32_t delta = 0;
        int32_t maxValue = 0;
        // The new area's bounds in this direction.
        uint16_t low = 0;
        uint16_t high = 0;
        bool Map(uint16_t field, uint16_t& out) const;
    };

    void ReadRecord(ObStream& stream);
    void MapFields(const FieldMap& cols, const FieldMap& rows);

    String name_;
    uint16_t tab_ = 0;
    uint16_t col1_ = 0;
    uint16_t row1_ = 0;
    uint16_t col2_ = 0;
    uint16_t row2_ = 0;
    bool byRow_ = true;
    bool hasHeader_ = false;

    // Sort settings.
    bool sortCaseSens_ = false;
    bool sortIncludePattern_ = true;
    bool sortInplace_ = true;
    uint16_t sortDestTab_ = 0;
    uint16_t sortDestCol_ = 0;
    uint16_t sortDestRow_ = 0;
    SortKey sortKeys_[TX_MAXSORT];

    // Filter settings.
    bool queryInplace_ = true;
    bool queryCaseSens_ = false;
    bool queryRegExp_ = false;
    bool queryDuplicate_ = true;
    uint16_t queryDestTab_ = 0;
    uint16_t queryDestCol_ = 0;
    uint16_t queryDestRow_ = 0;
    TxQueryEntry queryEntries_[TX_MAXQUERY];

    // Subtotal settings.
    bool subRemoveOnly_ = false;
    bool subReplace_ = true;
    bool subPagebreak_ = false;
    bool subCaseSens_ = false;
    bool subDoSort_ = true;
    bool subAscending_ = true;
    bool subIncludePattern_ = false;
    bool subUserDef_ = false;
    SubTotalGroup subGroups_[TX_MAXSUBTOTAL];

    // Import settings.
    bool dbImport_ = false;
    String dbName_;
    String dbStatement_;
    uint8_t dbStatementOption_ = 1;
    uint32_t dbQueryShellId_ = 0;
    VrnConnection* dbConnection_ = nullptr;
};

// The document's database ranges, in order of their names without regard to
// case; two names that differ only in case cannot both be held.
class TxDatabaseRangeList : public TxSortedCollection {
public:
    // doc: the document whose table count the reference update asks; may be
    // null.
    explicit TxDatabaseRangeList(const TxDocumentNames* doc = nullptr);
    TxDatabaseRangeList(const TxDatabaseRangeList& other) = default;

    TxDatabaseRangeList* Clone() const override;

    int Compare(const TxDataObject* element, const TxDataObject* key) const override;

    // The range at index, null past the end.
    TxDatabaseRange* GetRange(uint16_t index) const { return static_cast<TxDatabaseRange*>(At(index)); }

    // The first range in list order that contains the cell; null for none.
    TxDatabaseRange* GetDBAtCursor(uint16_t col, uint16_t row, uint16_t tab) const;
    // The first range with exactly this area; null for none.
    TxDatabaseRange* GetDBAtArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const;
    // Bisection by name without regard to case. Found: index of the range.
    // Not found: where a range of that name would go.
    bool SearchName(const String& name, uint16_t& index) const;

    // Every range follows the change (TxDatabaseRange::UpdateReference); a
    // range whose cells were all deleted leaves the list.
    void UpdateReference(uint16_t mode, uint16_t cCol1, uint16_t cRow1, uint16_t cTab1, uint16_t cCol2, uint16_t cRow2,
                         uint16_t cTab2, int16_t dx, int16_t dy, int16_t dz);
    // The ranges follow an inserted or deleted table; those on a deleted
    // table leave the list.
    void UpdateInsertTab(uint16_t tab);
    void UpdateDeleteTab(uint16_t tab);

    // A 16-bit count, then each range's record in list order. Stops at the
    // first record the stream does not take; the answer is false then.
    bool Store(ObStream& stream) const;
    // Empties the list, then reads the count and that many records. A damaged
    // list (a record that fails, two names equal without regard to case, a
    // count above what a collection holds) leaves the list empty and answers
    // false with the stream's error set (ERRCODE_IO_WRONGFORMAT unless it had
    // one already).
    bool Load(ObStream& stream);

    const TxDocumentNames* GetDocument() const { return doc_; }
    void SetDocument(const TxDocumentNames* doc) { doc_ = doc; }

private:
    const TxDocumentNames* doc_;
};
