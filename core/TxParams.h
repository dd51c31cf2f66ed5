// The parameter records of the data commands: sort, filter (query),
// subtotals, consolidation, pivot tables, goal seek and database import.
//
// A record travels from a dialog into a pool item, from there into a view
// function, a database range, a pivot table or a table, and back. Every
// record is a value: the default constructor gives the cleared state, copies
// are deep (texts, arrays, areas and labels are the copy's own), and an
// assignment drops what the target held before it copies.
//
// Coordinates are 16-bit: column 0..255, row 0..8191, table 0..255. Areas
// are corner pairs; users put them in order (first <= last) themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/TxAddress.h"
#include "rtools/String.h"

class VrnConnection;  // an open connection of the connection layer
class TxSubTotalParams;

// Keys of a sort, entries of a filter, groups of a subtotal run.
constexpr uint16_t TX_MAXSORT = 3;
constexpr uint16_t TX_MAXQUERY = 8;
constexpr uint16_t TX_MAXSUBTOTAL = 3;

// Function codes of the subtotal function arrays and of the consolidation.
enum TxSubTotalFunc : uint16_t {
    TX_SUBTOTAL_NONE = 0,
    TX_SUBTOTAL_AVERAGE = 1,
    TX_SUBTOTAL_COUNT = 2,   // count of numbers
    TX_SUBTOTAL_COUNTA = 3,  // count of non-empty values (consolidation: of numbers)
    TX_SUBTOTAL_MAX = 4,
    TX_SUBTOTAL_MIN = 5,
    TX_SUBTOTAL_PRODUCT = 6,
    TX_SUBTOTAL_STDDEV = 7,   // of a sample
    TX_SUBTOTAL_STDDEVP = 8,  // of a population
    TX_SUBTOTAL_SUM = 9,
    TX_SUBTOTAL_VAR = 10,   // of a sample
    TX_SUBTOTAL_VARP = 11,  // of a population
};

// Function mask bits of the pivot's data fields (and of the subtotals of its
// row and column fields).
constexpr uint16_t TX_PIVOT_FUNC_NONE = 0;
constexpr uint16_t TX_PIVOT_FUNC_SUM = 1;
constexpr uint16_t TX_PIVOT_FUNC_COUNT = 2;  // non-empty entries
constexpr uint16_t TX_PIVOT_FUNC_AVERAGE = 4;
constexpr uint16_t TX_PIVOT_FUNC_MAX = 8;
constexpr uint16_t TX_PIVOT_FUNC_MIN = 16;
constexpr uint16_t TX_PIVOT_FUNC_PRODUCT = 32;
constexpr uint16_t TX_PIVOT_FUNC_COUNTNUM = 64;  // numbers only
constexpr uint16_t TX_PIVOT_FUNC_STDDEV = 128;
constexpr uint16_t TX_PIVOT_FUNC_STDDEVP = 256;
constexpr uint16_t TX_PIVOT_FUNC_VAR = 512;
constexpr uint16_t TX_PIVOT_FUNC_VARP = 1024;
constexpr uint16_t TX_PIVOT_FUNC_AUTO = 4096;  // a row or column field's default subtotal

// The program's string resource with the name of a function code (1..11);
// 0 for any other code.
uint16_t GetSubTotalFuncNameId(uint16_t func);
// The string resource with the name of one mask bit (1, 2, 4 .. 1024); 0 for
// anything else, TX_PIVOT_FUNC_AUTO included.
uint16_t GetPivotFuncNameId(uint16_t maskBit);
// The number of bits set in a function mask.
uint16_t CountPivotFuncs(uint16_t mask);

// Sort: the block, the options and up to three keys.
class TxSortParams {
public:
    TxSortParams() { Clear(); }

    void Clear();
    // When not in place: the block moves so that its first cell becomes
    // (nDestCol, nDestRow), keeping its size (clipped at the table's last
    // column and row); every key field moves by the column offset (by rows)
    // or the row offset (by columns); the record is then in place. A record
    // already in place stays as it is.
    void MoveToDestination();
    // The sort that precedes subtotals: the subtotal block with header, by
    // rows, in place; the subtotal's case, user-list and attribute options;
    // key n in use for each group in use, on the group field, in the
    // subtotal's order.
    void FromSubTotalParams(const TxSubTotalParams& subTotal);

    // Keys in use from key 1 on, up to the first one that is not (0..3).
    uint16_t GetKeyCount() const;

    // Equal when the fields before the keys are equal, the same number of
    // leading keys is in use, and field and order agree for each of those
    // keys and the first key not in use.
    friend bool operator==(const TxSortParams& a, const TxSortParams& b);

    uint16_t nCol1;
    uint16_t nRow1;
    uint16_t nCol2;
    uint16_t nRow2;
    bool bHasHeader;  // the first row (column) holds labels and stays in place
    bool bByRow;      // true: rows are reordered, a key names a column
    bool bCaseSens;
    bool bUserDef;         // key 1 compares texts by a user list
    uint16_t nUserIndex;   // which user list
    bool bIncludePattern;  // cell patterns move with the cells
    bool bInplace;         // false: the result goes to the destination
    uint16_t nDestTab;
    uint16_t nDestCol;
    uint16_t nDestRow;
    bool bDoSort[TX_MAXSORT];     // key in use
    uint16_t nField[TX_MAXSORT];  // absolute column (by rows) or row (by columns)
    bool bAscending[TX_MAXSORT];
};

// Operators of a filter entry. 0..5 are those of the dialogs, the criteria
// areas and the stored database ranges. TX_QUERY_EMPTY and
// TX_QUERY_NOT_EMPTY test whether the field's cell is absent or present;
// they stand for what the stored form and the dialogs write as operator 0
// with by string off and the value TX_QUERY_VALUE_EMPTY or
// TX_QUERY_VALUE_NOT_EMPTY, so that a criterion "=66" or "=67" typed by a
// user compares with the number. Readers of the stored form and the dialogs
// turn the one form into the other.
enum TxQueryOp : uint16_t {
    TX_QUERY_EQUAL = 0,
    TX_QUERY_LESS = 1,
    TX_QUERY_GREATER = 2,
    TX_QUERY_LESS_EQUAL = 3,
    TX_QUERY_GREATER_EQUAL = 4,
    TX_QUERY_NOT_EQUAL = 5,
    TX_QUERY_EMPTY = 6,
    TX_QUERY_NOT_EMPTY = 7,
};
constexpr double TX_QUERY_VALUE_EMPTY = 66.0;
constexpr double TX_QUERY_VALUE_NOT_EMPTY = 67.0;

// Connectors: how an entry joins the entries before it. AND binds tighter
// than OR; the first entry's connector is not looked at.
enum TxQueryConnect : uint16_t {
    TX_QUERY_AND = 0,
    TX_QUERY_OR = 1,  // this entry starts a new group
};

// One criterion of a filter.
struct TxQueryEntry {
    bool bDoQuery = false;  // the entry is in use
    uint16_t nField = 0;    // absolute column tested
    uint16_t nOp = TX_QUERY_EQUAL;
    bool bQueryByString = false;  // true: compare as text; false: compare the number
    String aStr;                  // the criterion as text
    double fVal = 0.0;            // the criterion as number
    uint16_t nConnect = TX_QUERY_AND;
};

// Filter: the block, the options and eight entries. Only the leading run of
// entries in use counts: the first entry not in use ends the list.
class TxQueryParams {
public:
    TxQueryParams() { Clear(); }

    // The defaults; every entry off and its text emptied.
    void Clear();
    // As TxSortParams::MoveToDestination; every entry's field moves by the
    // column offset.
    void MoveToDestination();
    // Entry n (0..7) takes a criterion text: it becomes active, a leading
    // operator ("<>", "<=", ">=", "<", ">", "=", tried in that order) is cut
    // off and gives nOp, and the rest becomes the text; without a leading
    // operator nOp is "=" and the text is kept whole. Value, by string and
    // connector stay. An empty criterion or n > 7 does nothing.
    void SetEntryText(const String& criterion, uint16_t n);
    // Removes entry n (0..7, else nothing): the entries after it move up and
    // the last entry becomes cleared.
    void DeleteEntry(uint16_t n);

    // Entries in use from entry 0 on, up to the first one that is not (0..8).
    uint16_t GetEntryCount() const;

    // Equal when the fields before the entries are equal, the same number of
    // leading entries is in use, and field, value, text, by string, operator
    // and connector agree for each of those and the first entry not in use.
    friend bool operator==(const TxQueryParams& a, const TxQueryParams& b);

    uint16_t nCol1;
    uint16_t nRow1;
    uint16_t nCol2;
    uint16_t nRow2;
    bool bHasHeader;  // the first row holds labels and is not tested
    bool bByRow;      // the database range's orientation; the filter always tests rows
    bool bInplace;    // true: non-matching rows are hidden; false: matching rows are copied
    bool bCaseSens;
    bool bRegExp;     // an "=" entry on text is a regular-expression search
    bool bDuplicate;  // false: of rows with equal contents only the first matches
    uint16_t nDestTab;
    uint16_t nDestCol;
    uint16_t nDestRow;
    TxQueryEntry aEntry[TX_MAXQUERY];
};

// Subtotals: the block (its first row holds labels), the options and up to
// three groups, each with a group field and the columns subtotalled with
// their function codes.
class TxSubTotalParams {
public:
    TxSubTotalParams();

    // The defaults. The column lists keep their length; their columns and
    // functions become 0.
    void Clear();
    // Group n (1..3; 0 also means group 1; greater does nothing) takes count
    // columns and their function codes; nothing happens when either array is
    // null or count is 0.
    void SetGroupColumns(uint16_t group, const uint16_t* columns, const uint16_t* functions, uint16_t count);

    // The column lists by array index 0..2 (group 1..3). Count 0 and null
    // arrays for a group without columns or an index past 2.
    uint16_t GetColumnCount(uint16_t index) const;
    const uint16_t* GetColumns(uint16_t index) const;
    const uint16_t* GetFunctions(uint16_t index) const;
    // For changing columns in place (references that follow inserted or
    // deleted columns); the length stays.
    uint16_t* GetColumns(uint16_t index);
    uint16_t* GetFunctions(uint16_t index);

    // Equal when block, the eight flags and the user-list index are equal
    // and, for each group, used flag, group field, column count and (when
    // not 0) columns and functions.
    friend bool operator==(const TxSubTotalParams& a, const TxSubTotalParams& b);

    uint16_t nCol1;
    uint16_t nRow1;
    uint16_t nCol2;
    uint16_t nRow2;
    bool bRemoveOnly;  // existing subtotal rows are removed, none inserted
    bool bReplace;     // existing subtotal rows are removed first
    bool bPagebreak;   // a manual page break before each new group
    bool bCaseSens;    // of the sort that precedes the subtotals
    bool bDoSort;      // the block is sorted by the group fields first
    bool bAscending;   // that sort's order, for all groups
    bool bUserDef;     // that sort uses a user list for the first group
    uint16_t nUserIndex;
    bool bIncludePattern;  // that sort moves cell patterns
    bool bGroupActive[TX_MAXSUBTOTAL];
    uint16_t nField[TX_MAXSUBTOTAL];  // absolute column whose change starts a new group

private:
    std::vector<uint16_t> columns_[TX_MAXSUBTOTAL];
    std::vector<uint16_t> functions_[TX_MAXSUBTOTAL];  // as long as columns_
};

// Consolidation: where the result goes, the function and the source areas.
class TxConsolidateParams {
public:
    TxConsolidateParams() { Clear(); }

    // The defaults; the areas are dropped.
    void Clear();
    void ClearAreas();
    // Drops the record's areas, then, when areas is not null and count is
    // not 0, keeps copies of areas[0..count-1] (null entries become empty
    // areas).
    void SetAreas(const TxArea* const* areas, uint16_t count);
    void SetAreas(const std::vector<TxArea>& areas);

    uint16_t GetAreaCount() const { return static_cast<uint16_t>(areas_.size()); }
    // Null past the last area.
    const TxArea* GetArea(uint16_t n) const { return n < areas_.size() ? &areas_[n] : nullptr; }
    const std::vector<TxArea>& GetAreas() const { return areas_; }

    friend bool operator==(const TxConsolidateParams& a, const TxConsolidateParams& b);

    uint16_t nCol;  // top-left cell of the result
    uint16_t nRow;
    uint16_t nTab;
    uint16_t eFunction;   // function code (TxSubTotalFunc)
    bool bByCol;          // the first row of each source area holds column labels
    bool bByRow;          // the first column of each source area holds row labels
    bool bReferenceData;  // the result cells become formulas over the source cells

private:
    std::vector<TxArea> areas_;
};

// A field name offered by the pivot dialog. The pivot itself reads only
// name and column; flag and value are carried for the dialog.
struct TxPivotFieldLabel {
    String aName;
    uint16_t nCol = 0;
    uint8_t nFlag = 0;
    uint16_t nValue = 0;

    friend bool operator==(const TxPivotFieldLabel&, const TxPivotFieldLabel&) = default;
};

// A row, column or data field of a pivot table.
struct TxPivotField {
    uint16_t nCol = 0;        // absolute source column; TX_PIVOT_DATAFIELD for the data pseudo-field
    uint16_t nFuncMask = 0;   // TX_PIVOT_FUNC_* bits: a data field's functions, a row or column field's subtotals
    uint16_t nFuncCount = 0;  // bits set in the mask, kept by the pivot (0 in the dialog's records)

    friend bool operator==(const TxPivotField&, const TxPivotField&) = default;
};

constexpr uint16_t TX_PIVOT_MAXFIELD = 8;  // per field list
constexpr uint16_t TX_PIVOT_MAXLABEL = 256;
// Column of the data pseudo-field, which stands among the column or row
// fields to place the data functions across or down.
constexpr uint16_t TX_PIVOT_DATAFIELD = 256;
// Destination table meaning "a new table".
constexpr uint16_t TX_PIVOT_NEWTABLE = 256;

class TxPivotParams {
public:
    TxPivotParams() { Clear(); }

    // Position and flags 0, labels dropped, field lists and counts zeroed.
    void Clear();
    void ClearLabels();
    void ClearFields();
    // Drops the old labels; when labels is not null and count is not 0,
    // keeps copies of the first min(count, 256) (null entries become empty
    // labels).
    void SetLabels(const TxPivotFieldLabel* const* labels, uint16_t count);
    void SetLabels(const std::vector<TxPivotFieldLabel>& labels);
    // Zeroes the three lists and counts; when all three arrays are given,
    // copies min(count, 8) entries into each list.
    void SetFields(const TxPivotField* colFields, const TxPivotField* rowFields, const TxPivotField* dataFields,
                   uint16_t colCount, uint16_t rowCount, uint16_t dataCount);

    uint16_t GetLabelCount() const { return static_cast<uint16_t>(labels_.size()); }
    // Null past the last label.
    const TxPivotFieldLabel* GetLabel(uint16_t n) const { return n < labels_.size() ? &labels_[n] : nullptr; }
    const std::vector<TxPivotFieldLabel>& GetLabels() const { return labels_; }

    // Destination, both flags, label count, the three counts and every used
    // field entry must agree; the labels themselves are not compared.
    friend bool operator==(const TxPivotParams& a, const TxPivotParams& b);

    uint16_t nCol;  // top-left cell of the output
    uint16_t nRow;
    uint16_t nTab;                             // 0..255, or TX_PIVOT_NEWTABLE
    TxPivotField aColArr[TX_PIVOT_MAXFIELD];   // items run across the output
    TxPivotField aRowArr[TX_PIVOT_MAXFIELD];   // items run down the output
    TxPivotField aDataArr[TX_PIVOT_MAXFIELD];  // values summarised
    uint16_t nColCount;                        // each at most TX_PIVOT_MAXFIELD
    uint16_t nRowCount;
    uint16_t nDataCount;
    bool bIgnoreEmptyRows;  // source rows without any cell are skipped
    bool bDetectCat;        // an empty category cell takes the item of the nearest filled cell above

private:
    std::vector<TxPivotFieldLabel> labels_;
};

// Goal seek: the formula cell, the variable cell and the target value text
// (absent when none was given).
class TxSolveParams {
public:
    TxSolveParams() = default;
    TxSolveParams(const TxRefAddress& formulaCell, const TxRefAddress& variableCell, const String& targetValue)
        : aRefFormulaCell(formulaCell), aRefVariableCell(variableCell), aTargetValue(targetValue) {}

    friend bool operator==(const TxSolveParams&, const TxSolveParams&) = default;

    TxRefAddress aRefFormulaCell;
    TxRefAddress aRefVariableCell;
    std::optional<String> aTargetValue;
};

// Database import: the area that receives the query result and the query.
class TxImportParams {
public:
    TxImportParams() { Clear(); }

    void Clear();

    // Area, imported flag, both texts and the statement option must agree;
    // query shell and connection are not compared.
    friend bool operator==(const TxImportParams& a, const TxImportParams& b);

    uint16_t nCol1;
    uint16_t nRow1;
    uint16_t nCol2;
    uint16_t nRow2;
    bool bImport;                // the range holds a query result that can be fetched again
    String aDBName;              // the connection key of the data source
    String aStatement;           // the SQL text of the query
    uint8_t nStatementOption;    // passed with the statement to the connection layer and the query shell
    uint32_t nQueryShellId;      // the open query shell in the database front end; 0 for none
    VrnConnection* pConnection;  // kept while the query shell is open; not owned
};

// The program-wide record of the last import: SetLastImportParams copies
// params into it (made on first use) with query shell 0 and no connection;
// GetLastImportParams answers it, null before the first Set;
// FreeLastImportParams drops it (at program end).
void SetLastImportParams(const TxImportParams& params);
const TxImportParams* GetLastImportParams();
void FreeLastImportParams();

// Scanners of formula texts for the function autopilot; positions are
// character indexes. Text inside double quotes (a formula's text constants)
// is passed over, so brackets and semicolons in it do not count.
//
// Where the argument (or the bracketed call) that starts at pos ends: the
// first ";" outside brackets, or the ")" that closes a bracket outside the
// start, or just after the ")" that closes the first "(" met; the text's
// length at its end. A pos past the text is answered unchanged.
uint16_t GetArgumentEnd(const String& formula, uint16_t pos);
// Where argument n (from 0) of the first function call at or after pos
// begins: just after its "(" for n = 0, else just after the n-th ";" at
// bracket depth 1; the text's length when there is none. A pos past the
// text is answered unchanged.
uint16_t GetArgumentStart(const String& formula, uint16_t pos, uint16_t n);
