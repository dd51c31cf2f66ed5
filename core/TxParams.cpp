/*
 * Sets the defaults of the data commands' parameter records, compares, fills and moves them, and
 * finds argument positions in formula texts. Sort and filter share one scheme: MoveToDestination
 * turns a run with a separate destination into an in-place run there, shifting the block and the
 * fields it names. A subtotal record can be turned into the sort that must precede it. The last
 * import is kept in one static record that its three access functions share, while the formula
 * scanners keep nothing between calls.
 */
#include "core/TxParams.h"

#include <algorithm>
#include <memory>

namespace {

// A corner moved by an offset, kept inside the table.
uint16_t Shifted(uint16_t value, int offset, uint16_t max) {
    // The sum is made in int, so a negative result is clamped to 0 instead of wrapping. With a
    // last column of 255, column 250 moved by 10 gives 255.
    return static_cast<uint16_t>(std::clamp(static_cast<int>(value) + offset, 0, static_cast<int>(max)));
}

// A key or filter field moved by an offset; 16-bit arithmetic, so a field
// that left the table wraps and stays outside it.
uint16_t ShiftedField(uint16_t field, int offset) { return static_cast<uint16_t>(field + offset); }

}  // namespace

uint16_t GetSubTotalFuncNameId(uint16_t func) {
    // The function code is the index, so the order must follow TxSubTotalFunc: code 1 (average)
    // gives 77 and code 9 (sum) gives 75. Entry 0 stands for no function.
    static constexpr uint16_t ids[] = {0, 77, 76, 90, 78, 79, 80, 91, 92, 75, 93, 94};
    return func < std::size(ids) ? ids[func] : 0;
}

uint16_t GetPivotFuncNameId(uint16_t maskBit) {
    static constexpr uint16_t ids[] = {75, 76, 77, 78, 79, 80, 90, 91, 92, 93, 94};
    for (size_t i = 0; i < std::size(ids); ++i) {
        // Entry i belongs to bit i, so mask 4 (bit 2, average) gives 77, the same name as subtotal
        // code 1. A mask with several bits, such as 3, matches no entry and ends in 0.
        if (maskBit == (1u << i)) {
            return ids[i];
        }
    }
    return 0;
}

uint16_t CountPivotFuncs(uint16_t mask) {
    uint16_t count = 0;
    // Each pass clears the lowest set bit, so the loop runs once per bit: 13 becomes 12, then 8,
    // then 0, which makes 3.
    for (; mask != 0; mask &= static_cast<uint16_t>(mask - 1)) {
        ++count;
    }
    return count;
}

// ---------------------------------------------------------------- sort

void TxSortParams::Clear() {
    nCol1 = nRow1 = nCol2 = nRow2 = 0;
    bHasHeader = false;
    bByRow = true;
    bCaseSens = false;
    bUserDef = false;
    nUserIndex = 0;
    bIncludePattern = true;
    bInplace = true;
    nDestTab = nDestCol = nDestRow = 0;
    for (uint16_t i = 0; i < TX_MAXSORT; ++i) {
        bDoSort[i] = false;
        nField[i] = 0;
        // Keys not in use get defined values too, because the comparison also looks at the first
        // of them.
        bAscending[i] = true;
    }
}

void TxSortParams::MoveToDestination() {
    if (bInplace) {
        return;
    }
    // Both offsets must be taken before the first corner is overwritten. Moving columns 2..5 to
    // column 10 gives an offset of 8, so the block becomes 10..13 and a key on column 3 goes to
    // 11.
    const int dCol = static_cast<int>(nDestCol) - nCol1;
    const int dRow = static_cast<int>(nDestRow) - nRow1;
    nCol1 = nDestCol;
    nRow1 = nDestRow;
    nCol2 = Shifted(nCol2, dCol, TX_MAXCOL);
    nRow2 = Shifted(nRow2, dRow, TX_MAXROW);
    for (uint16_t i = 0; i < TX_MAXSORT; ++i) {
        nField[i] = ShiftedField(nField[i], bByRow ? dCol : dRow);
    }
    // With this set, a second call changes nothing. The block carries no table number, so nDestTab
    // is left for the caller to apply.
    bInplace = true;
}

void TxSortParams::FromSubTotalParams(const TxSubTotalParams& subTotal) {
    // Clearing first gives the destination fields, which are not set below, their defaults.
    Clear();
    nCol1 = subTotal.nCol1;
    nRow1 = subTotal.nRow1;
    nCol2 = subTotal.nCol2;
    nRow2 = subTotal.nRow2;
    bHasHeader = true;
    bByRow = true;
    bCaseSens = subTotal.bCaseSens;
    bUserDef = subTotal.bUserDef;
    nUserIndex = subTotal.nUserIndex;
    bIncludePattern = subTotal.bIncludePattern;
    bInplace = true;
    // The subtotal's group arrays are read with the sort's limit, so TX_MAXSORT must not exceed
    // TX_MAXSUBTOTAL.
    for (uint16_t i = 0; i < TX_MAXSORT; ++i) {
        bDoSort[i] = subTotal.bGroupActive[i];
        nField[i] = subTotal.nField[i];
        bAscending[i] = subTotal.bAscending;
    }
}

uint16_t TxSortParams::GetKeyCount() const {
    uint16_t n = 0;
    // A gap ends the count: with keys 1 and 3 on and key 2 off the answer is 1.
    while (n < TX_MAXSORT && bDoSort[n]) {
        ++n;
    }
    return n;
}

bool operator==(const TxSortParams& a, const TxSortParams& b) {
    const uint16_t keys = a.GetKeyCount();
    if (keys != b.GetKeyCount()) {
        return false;
    }
    if (a.nCol1 != b.nCol1 || a.nRow1 != b.nRow1 || a.nCol2 != b.nCol2 || a.nRow2 != b.nRow2 ||
        a.bHasHeader != b.bHasHeader || a.bByRow != b.bByRow || a.bCaseSens != b.bCaseSens ||
        a.bUserDef != b.bUserDef || a.nUserIndex != b.nUserIndex || a.bIncludePattern != b.bIncludePattern ||
        a.bInplace != b.bInplace || a.nDestTab != b.nDestTab || a.nDestCol != b.nDestCol || a.nDestRow != b.nDestRow) {
        return false;
    }
    // The first key not in use is compared as well: with one key in use, entries 0 and 1 are
    // checked and entry 2 is ignored. The second condition stops at the array's end when all three
    // are in use.
    for (uint16_t i = 0; i <= keys && i < TX_MAXSORT; ++i) {
        if (a.nField[i] != b.nField[i] || a.bAscending[i] != b.bAscending[i]) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- query

void TxQueryParams::Clear() {
    nCol1 = nRow1 = nCol2 = nRow2 = 0;
    bHasHeader = false;
    bByRow = true;
    bInplace = true;
    bCaseSens = false;
    bRegExp = false;
    bDuplicate = true;
    nDestTab = nDestCol = nDestRow = 0;
    for (TxQueryEntry& e : aEntry) {
        e = TxQueryEntry();
    }
}

void TxQueryParams::MoveToDestination() {
    if (bInplace) {
        return;
    }
    const int dCol = static_cast<int>(nDestCol) - nCol1;
    const int dRow = static_cast<int>(nDestRow) - nRow1;
    nCol1 = nDestCol;
    nRow1 = nDestRow;
    nCol2 = Shifted(nCol2, dCol, TX_MAXCOL);
    nRow2 = Shifted(nRow2, dRow, TX_MAXROW);
    for (TxQueryEntry& e : aEntry) {
        // A filter field names a column whatever bByRow says, so it takes the column offset,
        // unlike a sort key.
        e.nField = ShiftedField(e.nField, dCol);
    }
    bInplace = true;
}

void TxQueryParams::SetEntryText(const String& criterion, uint16_t n) {
    if (criterion.IsEmpty() || n >= TX_MAXQUERY) {
        return;
    }
    // The two-character operators must come first. Otherwise "<=5" would match "<" and leave "=5"
    // as its text.
    static constexpr struct {
        const char* text;
        uint16_t len;
        TxQueryOp op;
    } ops[] = {
        {"<>", 2, TX_QUERY_NOT_EQUAL}, {"<=", 2, TX_QUERY_LESS_EQUAL}, {">=", 2, TX_QUERY_GREATER_EQUAL},
        {"<", 1, TX_QUERY_LESS},       {">", 1, TX_QUERY_GREATER},     {"=", 1, TX_QUERY_EQUAL},
    };
    TxQueryEntry& e = aEntry[n];
    e.bDoQuery = true;
    // These are the values for a criterion without an operator; a match in the loop overwrites
    // them.
    e.nOp = TX_QUERY_EQUAL;
    e.aStr = criterion;
    for (const auto& op : ops) {
        // The length test keeps a text shorter than the operator from matching, such as "<" tried
        // against "<>". A criterion ">=10" gives greater-or-equal and the text "10", and a lone
        // "=" leaves an empty text.
        if (criterion.CompareTo(String(op.text), op.len) == COMPARE_EQUAL && criterion.Len() >= op.len) {
            e.nOp = op.op;
            e.aStr = criterion.Copy(op.len);
            break;
        }
    }
}

void TxQueryParams::DeleteEntry(uint16_t n) {
    if (n >= TX_MAXQUERY) {
        return;
    }
    // Moving the entries up keeps the run of used entries free of gaps, which matters because
    // GetEntryCount stops at the first unused one. With n = 7 the loop does nothing and the entry
    // is just cleared.
    for (uint16_t i = n; i + 1 < TX_MAXQUERY; ++i) {
        aEntry[i] = std::move(aEntry[i + 1]);
    }
    aEntry[TX_MAXQUERY - 1] = TxQueryEntry();
}

uint16_t TxQueryParams::GetEntryCount() const {
    uint16_t n = 0;
    while (n < TX_MAXQUERY && aEntry[n].bDoQuery) {
        ++n;
    }
    return n;
}

bool operator==(const TxQueryParams& a, const TxQueryParams& b) {
    const uint16_t entries = a.GetEntryCount();
    if (entries != b.GetEntryCount()) {
        return false;
    }
    if (a.nCol1 != b.nCol1 || a.nRow1 != b.nRow1 || a.nCol2 != b.nCol2 || a.nRow2 != b.nRow2 ||
        a.bHasHeader != b.bHasHeader || a.bByRow != b.bByRow || a.bInplace != b.bInplace ||
        a.bCaseSens != b.bCaseSens || a.bRegExp != b.bRegExp || a.bDuplicate != b.bDuplicate ||
        a.nDestTab != b.nDestTab || a.nDestCol != b.nDestCol || a.nDestRow != b.nDestRow) {
        return false;
    }
    // As with the sort keys, the first unused entry takes part. bDoQuery needs no test, since
    // equal counts already fix it for the entries compared here.
    for (uint16_t i = 0; i <= entries && i < TX_MAXQUERY; ++i) {
        const TxQueryEntry& x = a.aEntry[i];
        const TxQueryEntry& y = b.aEntry[i];
        if (x.nField != y.nField || x.fVal != y.fVal || !(x.aStr == y.aStr) || x.bQueryByString != y.bQueryByString ||
            x.nOp != y.nOp || x.nConnect != y.nConnect) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- subtotals

TxSubTotalParams::TxSubTotalParams() { Clear(); }

void TxSubTotalParams::Clear() {
    nCol1 = nRow1 = nCol2 = nRow2 = 0;
    bRemoveOnly = false;
    bReplace = true;
    bPagebreak = false;
    bCaseSens = false;
    bDoSort = true;
    bAscending = true;
    bUserDef = false;
    nUserIndex = 0;
    bIncludePattern = false;
    for (uint16_t i = 0; i < TX_MAXSUBTOTAL; ++i) {
        bGroupActive[i] = false;
        nField[i] = 0;
        // Filling instead of clearing keeps the lengths, so GetColumnCount still answers the old
        // count afterwards.
        std::fill(columns_[i].begin(), columns_[i].end(), uint16_t{0});
        std::fill(functions_[i].begin(), functions_[i].end(), uint16_t{0});
    }
}

void TxSubTotalParams::SetGroupColumns(uint16_t group, const uint16_t* columns, const uint16_t* functions,
                                       uint16_t count) {
    if (!columns || !functions || count == 0 || group > TX_MAXSUBTOTAL) {
        return;
    }
    // Groups 0 and 1 both give index 0, and group 3 gives index 2.
    const uint16_t index = group == 0 ? 0 : group - 1;
    // Both lists take the same count, which keeps them equally long. The arrays must not point
    // into this group's own lists, as assign replaces those while reading.
    columns_[index].assign(columns, columns + count);
    functions_[index].assign(functions, functions + count);
}

uint16_t TxSubTotalParams::GetColumnCount(uint16_t index) const {
    // The cast loses nothing, because SetGroupColumns alone sets the length and its count is
    // 16-bit.
    return index < TX_MAXSUBTOTAL ? static_cast<uint16_t>(columns_[index].size()) : 0;
}

const uint16_t* TxSubTotalParams::GetColumns(uint16_t index) const {
    // The pointer holds until the group is given new columns, which may move the list.
    return index < TX_MAXSUBTOTAL && !columns_[index].empty() ? columns_[index].data() : nullptr;
}

const uint16_t* TxSubTotalParams::GetFunctions(uint16_t index) const {
    return index < TX_MAXSUBTOTAL && !functions_[index].empty() ? functions_[index].data() : nullptr;
}

uint16_t* TxSubTotalParams::GetColumns(uint16_t index) {
    return index < TX_MAXSUBTOTAL && !columns_[index].empty() ? columns_[index].data() : nullptr;
}

uint16_t* TxSubTotalParams::GetFunctions(uint16_t index) {
    return index < TX_MAXSUBTOTAL && !functions_[index].empty() ? functions_[index].data() : nullptr;
}

bool operator==(const TxSubTotalParams& a, const TxSubTotalParams& b) {
    if (a.nCol1 != b.nCol1 || a.nRow1 != b.nRow1 || a.nCol2 != b.nCol2 || a.nRow2 != b.nRow2 ||
        a.bRemoveOnly != b.bRemoveOnly || a.bReplace != b.bReplace || a.bPagebreak != b.bPagebreak ||
        a.bCaseSens != b.bCaseSens || a.bDoSort != b.bDoSort || a.bAscending != b.bAscending ||
        a.bUserDef != b.bUserDef || a.nUserIndex != b.nUserIndex || a.bIncludePattern != b.bIncludePattern) {
        return false;
    }
    // Groups that are not active are compared too, so leftover columns in one make two records
    // differ.
    for (uint16_t i = 0; i < TX_MAXSUBTOTAL; ++i) {
        if (a.bGroupActive[i] != b.bGroupActive[i] || a.nField[i] != b.nField[i] || a.columns_[i] != b.columns_[i] ||
            a.functions_[i] != b.functions_[i]) {
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- consolidation

void TxConsolidateParams::Clear() {
    nCol = nRow = nTab = 0;
    eFunction = TX_SUBTOTAL_SUM;
    bByCol = false;
    bByRow = false;
    bReferenceData = false;
    ClearAreas();
}

void TxConsolidateParams::ClearAreas() {
    areas_.clear();
    areas_.shrink_to_fit();
}

void TxConsolidateParams::SetAreas(const TxArea* const* areas, uint16_t count) {
    // The old areas go first, so the pointers must not lead into this record's own list. A null
    // array or a count of 0 just empties it.
    ClearAreas();
    if (!areas || count == 0) {
        return;
    }
    areas_.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        // A null entry still takes a place, so area n keeps the index it had in the array.
        areas_.push_back(areas[i] ? *areas[i] : TxArea());
    }
}

void TxConsolidateParams::SetAreas(const std::vector<TxArea>& areas) {
    ClearAreas();
    // The limit fits the 16-bit GetAreaCount, which would answer 0 for 65536 areas. The argument
    // must not be this record's own list, which has just been emptied.
    areas_.assign(areas.begin(), areas.begin() + std::min<size_t>(areas.size(), 0xFFFF));
}

bool operator==(const TxConsolidateParams& a, const TxConsolidateParams& b) {
    return a.nCol == b.nCol && a.nRow == b.nRow && a.nTab == b.nTab && a.bByCol == b.bByCol && a.bByRow == b.bByRow &&
           a.bReferenceData == b.bReferenceData && a.eFunction == b.eFunction && a.areas_ == b.areas_;
}

// ---------------------------------------------------------------- pivot

void TxPivotParams::Clear() {
    nCol = nRow = nTab = 0;
    bIgnoreEmptyRows = false;
    bDetectCat = false;
    ClearLabels();
    ClearFields();
}

void TxPivotParams::ClearLabels() {
    labels_.clear();
    labels_.shrink_to_fit();
}

void TxPivotParams::ClearFields() {
    // All eight entries are reset, not just the counted ones, so no old field shows up when a
    // count is raised later.
    for (uint16_t i = 0; i < TX_PIVOT_MAXFIELD; ++i) {
        aColArr[i] = TxPivotField();
        aRowArr[i] = TxPivotField();
        aDataArr[i] = TxPivotField();
    }
    nColCount = nRowCount = nDataCount = 0;
}

void TxPivotParams::SetLabels(const TxPivotFieldLabel* const* labels, uint16_t count) {
    ClearLabels();
    if (!labels || count == 0) {
        return;
    }
    const uint16_t n = std::min(count, TX_PIVOT_MAXLABEL);
    labels_.reserve(n);
    for (uint16_t i = 0; i < n; ++i) {
        labels_.push_back(labels[i] ? *labels[i] : TxPivotFieldLabel());
    }
}

void TxPivotParams::SetLabels(const std::vector<TxPivotFieldLabel>& labels) {
    ClearLabels();
    labels_.assign(labels.begin(), labels.begin() + std::min<size_t>(labels.size(), TX_PIVOT_MAXLABEL));
}

void TxPivotParams::SetFields(const TxPivotField* colFields, const TxPivotField* rowFields,
                              const TxPivotField* dataFields, uint16_t colCount, uint16_t rowCount,
                              uint16_t dataCount) {
    ClearFields();
    // One missing array leaves all three lists empty, even if its count is 0.
    if (!colFields || !rowFields || !dataFields) {
        return;
    }
    // The counts are limited before the copying, so 10 given fields store a count of 8 and the
    // first eight entries.
    nColCount = std::min(colCount, TX_PIVOT_MAXFIELD);
    nRowCount = std::min(rowCount, TX_PIVOT_MAXFIELD);
    nDataCount = std::min(dataCount, TX_PIVOT_MAXFIELD);
    std::copy(colFields, colFields + nColCount, aColArr);
    std::copy(rowFields, rowFields + nRowCount, aRowArr);
    std::copy(dataFields, dataFields + nDataCount, aDataArr);
}

bool operator==(const TxPivotParams& a, const TxPivotParams& b) {
    if (a.nCol != b.nCol || a.nRow != b.nRow || a.nTab != b.nTab || a.bIgnoreEmptyRows != b.bIgnoreEmptyRows ||
        a.bDetectCat != b.bDetectCat || a.labels_.size() != b.labels_.size() || a.nColCount != b.nColCount ||
        a.nRowCount != b.nRowCount || a.nDataCount != b.nDataCount) {
        return false;
    }
    // Counts set by hand beyond the lists compare only what the lists hold.
    const auto same = [](const TxPivotField* x, const TxPivotField* y, uint16_t count) {
        return std::equal(x, x + std::min(count, TX_PIVOT_MAXFIELD), y);
    };
    // A field's nFuncCount is compared with its column and mask, so a dialog's record with 0 there
    // differs from one in which the pivot has filled it in.
    return same(a.aColArr, b.aColArr, a.nColCount) && same(a.aRowArr, b.aRowArr, a.nRowCount) &&
           same(a.aDataArr, b.aDataArr, a.nDataCount);
}

// ---------------------------------------------------------------- import

void TxImportParams::Clear() {
    nCol1 = nRow1 = nCol2 = nRow2 = 0;
    bImport = false;
    aDBName = String();
    aStatement = String();
    nStatementOption = 1;
    nQueryShellId = 0;
    pConnection = nullptr;
}

bool operator==(const TxImportParams& a, const TxImportParams& b) {
    return a.nCol1 == b.nCol1 && a.nRow1 == b.nRow1 && a.nCol2 == b.nCol2 && a.nRow2 == b.nRow2 &&
           a.bImport == b.bImport && a.aDBName == b.aDBName && a.aStatement == b.aStatement &&
           a.nStatementOption == b.nStatementOption;
}

namespace {

std::unique_ptr<TxImportParams>& LastImport() {
    // The pointer is made empty at the first call, which is why the last import reads as null
    // until one is set.
    static std::unique_ptr<TxImportParams> last;
    return last;
}

}  // namespace

void SetLastImportParams(const TxImportParams& params) {
    std::unique_ptr<TxImportParams>& last = LastImport();
    // An existing record is reused, so a pointer from GetLastImportParams stays valid over later
    // calls and shows the new values, until FreeLastImportParams is called.
    if (!last) {
        last = std::make_unique<TxImportParams>();
    }
    *last = params;
    // These two belong to an open query shell and came along with the copy, so they must be reset
    // after it.
    last->nQueryShellId = 0;
    last->pConnection = nullptr;
}

const TxImportParams* GetLastImportParams() { return LastImport().get(); }

void FreeLastImportParams() { LastImport().reset(); }

// ---------------------------------------------------------------- formula text scanners

uint16_t GetArgumentEnd(const String& formula, uint16_t pos) {
    const uint16_t len = formula.Len();
    if (pos > len) {
        return pos;
    }
    // In "SUM(A1;B2)" a start at 4 stops at the ";" at 6, a start at 7 at the ")" at 9, and a
    // start at 0 after the whole call at 10. The scan assumes that pos lies outside a quoted text.
    int depth = 0;
    bool inText = false;
    for (uint16_t i = pos; i < len; ++i) {
        const char c = formula[i];
        if (c == '"') {
            // A doubled quote inside a text switches twice and so leaves the state as it was.
            inText = !inText;
        } else if (inText) {
            continue;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
            if (depth == 0) {
                return static_cast<uint16_t>(i + 1);
            }
            if (depth < 0) {
                return i;
            }
        } else if (c == ';' && depth == 0) {
            return i;
        }
    }
    return len;
}

uint16_t GetArgumentStart(const String& formula, uint16_t pos, uint16_t n) {
    const uint16_t len = formula.Len();
    if (pos > len) {
        return pos;
    }
    // In "IF(A1;MAX(B1;C1);0)" argument 1 begins at 6 and argument 2 at 17, because the ";" inside
    // MAX is at depth 2 and is not counted.
    int depth = 0;
    bool inText = false;
    for (uint16_t i = pos; i < len; ++i) {
        const char c = formula[i];
        if (c == '"') {
            inText = !inText;
        } else if (inText) {
            continue;
        } else if (c == '(') {
            if (n == 0) {
                return static_cast<uint16_t>(i + 1);
            }
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == ';' && depth == 1) {
            // n cannot wrap below 0 here: a 0 has already returned at the first "(", and reaching
            // 0 returns at once.
            if (--n == 0) {
                return static_cast<uint16_t>(i + 1);
            }
        }
    }
    return len;
}
