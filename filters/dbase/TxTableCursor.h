// Record-by-record access to an external table.
//
// A cursor hands out the field names and the current record as field lists:
// one String per field whose first character is the field's type letter
// ('S' text, 'N' number, 'D' date, 'X' other; names carry 'X') and whose
// rest is the text, converted to the program's character set. A returned
// list is the cursor's own and stays valid until the next move.
//
// Rows count from 0 over the records the cursor hands out; with a filter
// set, over the records that match it. Both kinds of cursor (text tables and
// dBase tables) share the navigation, filtering and selection of this base:
// a kind supplies the number of its rows and the reading of one row.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "filters/dbase/TxTableDef.h"
#include "rtools/String.h"

using TxFieldList = std::vector<String>;

// Field definition for creating a dBase table.
struct TxTableFieldDef {
    String name;
    char type = 'C';
    uint8_t length = 10;
};

// Status of a cursor.
enum TxTableStatus : uint16_t {
    TXTABLESTATUS_OK = 0,
    TXTABLESTATUS_OPEN = 1,     // the file is missing or cannot be opened (or written)
    TXTABLESTATUS_BADLINE = 2,  // a text line is invalid or has another number of fields
    TXTABLESTATUS_EXISTS = 3,   // the table to be created exists already
    TXTABLESTATUS_BADFILE = 4,  // the dBase file is not accepted
};

class TxTableCursor {
public:
    explicit TxTableCursor(const TxTableDef& def);
    virtual ~TxTableCursor();
    TxTableCursor(const TxTableCursor&) = delete;
    TxTableCursor& operator=(const TxTableCursor&) = delete;

    // The names list; null when the table could not be read.
    virtual const TxFieldList* GetFieldNames() = 0;
    // Each move answers the record of the new row, or null when there is
    // no such row (the current row then stays invalid).
    virtual const TxFieldList* First();
    virtual const TxFieldList* Last();
    virtual const TxFieldList* Next();
    virtual const TxFieldList* Previous();
    virtual const TxFieldList* GoTo(uint32_t row);
    virtual uint32_t GetRowCount();
    // -1 when there is no current row.
    virtual int32_t GetCurrentRow();
    virtual bool IsWritable() const { return false; }
    virtual bool CanWrite() const { return false; }
    virtual bool Append(const TxFieldList&) { return false; }
    virtual bool Delete(uint32_t) { return false; }
    virtual bool Update(const TxFieldList&, uint32_t) { return false; }
    virtual bool UpdateCurrent(const TxFieldList&) { return false; }
    // By record number, not by row.
    virtual bool Undelete(uint32_t) { return false; }
    virtual bool Create(const std::vector<TxTableFieldDef>&) { return false; }
    virtual bool IsCurrentDeleted() const { return false; }
    virtual bool Refresh() { return true; }
    // Keeps the conditions; with any, the matching rows form the filtered
    // list that navigation uses from then on. Answers whether there is a
    // first row.
    virtual bool SetFilter(const TxTableConditions& conditions);
    virtual void SetSortKeys(const TxTableSortKeys&) {}

    // The record of the current row; before any move the names (the header
    // record).
    const TxFieldList* GetCurrent() const {
        if (!moved_) return names_.empty() ? nullptr : &names_;
        return currentValid_ ? &record_ : nullptr;
    }
    uint16_t GetStatus() const { return status_; }
    // The row of the last line that failed ("Set = 7"), else empty.
    const String& GetErrorText() const { return errorText_; }
    const TxTableDef& GetDef() const { return def_; }

    // A field's text without its type letter; empty past the end.
    static String GetFieldText(const TxFieldList& list, uint16_t index);
    // The type letter; 0 past the end.
    static char GetFieldType(const TxFieldList& list, uint16_t index);
    // The index of the entry whose text equals name, or -1.
    static int16_t GetFieldIndex(const TxFieldList& list, const String& name);

    // Every condition whose field is among the names puts its value into
    // that field of record, tagged 'S'.
    void FillFromConditions(TxFieldList& record, const TxTableConditions& conditions);

    // --- Selection of rows
    void SelectAll(bool all);
    void SetInverted(bool inverted) { inverted_ = inverted; }
    void ToggleCurrentSelection();
    bool IsCurrentSelected();
    const TxFieldList* FirstSelected();
    const TxFieldList* LastSelected();
    const TxFieldList* NextSelected();
    const TxFieldList* PreviousSelected();
    uint32_t GetSelectedCount();

protected:
    // Rows before filtering.
    virtual uint32_t GetBaseRowCount() = 0;
    // Reads row (before filtering) into record_; false when it yields none.
    virtual bool ReadBaseRow(uint32_t row) = 0;

    // Reads the row through the filtered list and makes it current.
    const TxFieldList* MoveTo(uint32_t row);
    // Builds the filtered list again from the stored conditions.
    void ApplyFilter();
    bool IsFiltered() const { return filtered_; }
    // The row before filtering of a row.
    uint32_t BaseRowOf(uint32_t row) const { return filtered_ ? filterRows_[row] : row; }
    std::vector<uint32_t>& FilterRows() { return filterRows_; }
    void InvalidateCurrent() { currentValid_ = false; }

    TxTableDef def_;
    TxFieldList names_;
    TxFieldList record_;
    uint16_t status_ = TXTABLESTATUS_OK;
    String errorText_;
    uint32_t currentRow_ = 0;
    bool currentValid_ = false;
    bool moved_ = false;

private:
    bool Matches(const TxTableCondition& c);
    bool IsSelected(uint32_t row) const;

    TxTableConditions conditions_;
    bool filtered_ = false;
    std::vector<uint32_t> filterRows_;
    bool allSelected_ = false;
    bool inverted_ = false;
    std::set<uint32_t> selection_;
};
