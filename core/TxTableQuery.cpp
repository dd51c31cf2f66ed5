// The table's query and filter: matching rows against up to eight criteria,
// hiding the rows that fail or copying those that pass, and reading criteria
// from a criteria area.
#include "core/TxTableQuery.h"

#include <algorithm>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "auxkit/TextSearcher.h"
#include "core/TxCellDocument.h"
#include "core/TxCollection.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "core/TxParams.h"
#include "core/TxTable.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/LocaleSettings.h"

namespace {

// Entries of string list 25015: the connector words of the four-column
// criteria layout.
constexpr uint16_t STR_QUERY_AND = 67;
constexpr uint16_t STR_QUERY_OR = 68;

// Numbers closer than this count as equal.
constexpr double kQueryEpsilon = 1e-10;

// Separates the cells of a row in the key of the duplicate test.
constexpr char kKeySeparator = '\x01';

// Strips spaces at both ends only; spaces inside the text stay, and no other blank character is
// touched.
void Trim(String& s) {
    s.EraseLeadingChars(' ');
    s.EraseTrailingChars(' ');
}

// Resets the criteria alone; the areas, the destination and the flags of the parameters keep their
// values. CreateQueryParam relies on this when it drops a half-read layout and still needs the
// database area to look up field names.
void ClearEntries(TxQueryParams& params) {
    for (TxQueryEntry& e : params.aEntry) {
        e.bDoQuery = false;
        e.nField = 0;
        e.nOp = TX_QUERY_EQUAL;
        e.bQueryByString = true;
        e.aStr = String();
        e.fVal = 0.0;
        e.nConnect = TX_QUERY_AND;
    }
}

// The criteria of one filter made ready for many rows: texts normalised once,
// regular expressions compiled once.
class QueryMatcher {
public:
    // Table and parameters are kept as references, so both must outlive the matcher. The entries
    // must also stay unchanged once it is built, because Test reads operator, field and value from
    // them for each row, while the prepared texts are made here only once.
    QueryMatcher(const TxTable& table, const TxQueryParams& params)
        : table_(table), params_(params), locale_(GetGlobalLocaleSettings()) {
        count_ = params.GetEntryCount();
        for (uint16_t i = 0; i < count_; ++i) {
            const TxQueryEntry& e = params.aEntry[i];
            Prepared& p = prepared_[i];
            // Numeric criteria and the two tests for emptiness use no text, so their slot stays
            // blank.
            if (!e.bQueryByString || e.nOp == TX_QUERY_EMPTY || e.nOp == TX_QUERY_NOT_EMPTY) continue;
            // Only the operator "equal" searches with the pattern. With bRegExp set, the other
            // operators still compare their text as plain text.
            if (params.bRegExp && e.nOp == TX_QUERY_EQUAL) {
                p.searcher = std::make_unique<TextSearcher>(TextSearchParams(e.aStr, true, params.bCaseSens));
                if (!p.searcher->IsValid()) patternFault_ = true;
            } else {
                p.text = e.aStr;
                // TestText must convert the cell's text in the same way before it compares, or
                // "Abc" would not equal "abc" when case is ignored.
                if (!params.bCaseSens) locale_.NormalizeString(p.text, LOCALE_CAPITALS);
            }
        }
    }

    bool Match(uint16_t row) {
        // A filter without criteria lets every row pass.
        if (count_ == 0) return true;
        // AND binds tighter than OR: a run of AND entries is one group, and
        // the row matches when any group holds.
        bool group = Test(0, row);
        // Example: for A AND B OR C with A false, B is skipped because the group has already
        // failed. The OR at C then starts a new group, and C alone decides. Had A and B both held,
        // the OR would have returned true without testing C.
        for (uint16_t i = 1; i < count_; ++i) {
            if (params_.aEntry[i].nConnect == TX_QUERY_OR) {
                if (group) return true;
                group = Test(i, row);
            } else if (group) {
                group = Test(i, row);
            }
        }
        return group;
    }

    // The answer can change from false to true while rows are being tested, since a search may
    // reach its limit on any row. Ask after the last call of Match.
    bool HasPatternFault() const { return patternFault_; }

private:
    struct Prepared {
        String text;
        std::unique_ptr<TextSearcher> searcher;
    };

    bool Test(uint16_t i, uint16_t row) {
        const TxQueryEntry& e = params_.aEntry[i];
        const uint16_t col = e.nField;
        // Emptiness means that there is no cell object at all. A formula whose result is an empty
        // text therefore counts as not empty. Both tests come first because they apply whatever
        // kind of criterion the entry holds.
        if (e.nOp == TX_QUERY_EMPTY) return table_.GetCell(col, row) == nullptr;
        if (e.nOp == TX_QUERY_NOT_EMPTY) return table_.GetCell(col, row) != nullptr;
        if (e.bQueryByString) return TestText(i, col, row);
        // A cell without a value fails each numeric comparison, "not equal" included.
        if (!table_.HasValueData(col, row)) return false;
        const double cell = table_.GetValue(col, row);
        const double d = e.fVal - cell;
        // The tolerance applies wherever equality plays a part, while "less" and "greater" compare
        // exactly. A cell of 5.00000000001 against the criterion 5 gives d = -1e-11, so it passes
        // as equal and as less or equal, and also as greater.
        switch (e.nOp) {
        case TX_QUERY_EQUAL:
            return d >= -kQueryEpsilon && d <= kQueryEpsilon;
        case TX_QUERY_LESS:
            return cell < e.fVal;
        case TX_QUERY_GREATER:
            return cell > e.fVal;
        case TX_QUERY_LESS_EQUAL:
            return cell <= e.fVal + kQueryEpsilon;
        case TX_QUERY_GREATER_EQUAL:
            return cell >= e.fVal - kQueryEpsilon;
        case TX_QUERY_NOT_EQUAL:
            return d >= kQueryEpsilon || d <= -kQueryEpsilon;
        default:
            return false;
        }
    }

    bool TestText(uint16_t i, uint16_t col, uint16_t row) {
        // The counterpart of the numeric case: a cell without text fails each text comparison,
        // "not equal" included.
        if (!table_.HasStringData(col, row)) return false;
        TxCell* cell = table_.GetCell(col, row);
        String text;
        // A formula is compared by its result, not by its formula text.
        if (cell && cell->GetCellType() == CELLTYPE_FORMULA)
            static_cast<TxFormulaCell*>(cell)->GetString(text);
        else
            table_.GetInputString(col, row, text);
        Prepared& p = prepared_[i];
        if (p.searcher) {
            uint16_t start = 0;
            uint16_t end = text.Len();
            const bool found = p.searcher->SearchForward(text, start, end);
            // Once set, the flag stays set for the life of the matcher, so one search that gave up
            // marks the whole run.
            if (p.searcher->HitLimit()) patternFault_ = true;
            return found;
        }
        if (!params_.bCaseSens) locale_.NormalizeString(text, LOCALE_CAPITALS);
        // With regard to case the comparison keeps German collation but tells
        // capitals from small letters.
        const uint16_t flags = params_.bCaseSens ? LOCALE_NATIONAL : LOCALE_CAPITALS;
        // The cell's text is the first argument, so LOCALE_COMPARE_FIRST is read as "the cell is
        // less than the criterion". Swapping the arguments would turn round the four ordering
        // operators below.
        const LocaleCompare c = locale_.Compare(text, p.text, flags);
        switch (params_.aEntry[i].nOp) {
        case TX_QUERY_EQUAL:
            return c == LOCALE_COMPARE_EQUAL;
        case TX_QUERY_LESS:
            return c == LOCALE_COMPARE_FIRST;
        case TX_QUERY_GREATER:
            return c == LOCALE_COMPARE_SECOND;
        case TX_QUERY_LESS_EQUAL:
            return c != LOCALE_COMPARE_SECOND;
        case TX_QUERY_GREATER_EQUAL:
            return c != LOCALE_COMPARE_FIRST;
        case TX_QUERY_NOT_EQUAL:
            return c != LOCALE_COMPARE_EQUAL;
        default:
            return false;
        }
    }

    const TxTable& table_;
    const TxQueryParams& params_;
    const LocaleSettings& locale_;
    uint16_t count_ = 0;
    bool patternFault_ = false;
    // Indexed like aEntry, so slot i belongs to criterion i.
    Prepared prepared_[TX_MAXQUERY];
};

}  // namespace

// The matcher refers to the params member here, not to the constructor's argument p. The member
// must therefore stay declared before matcher, so that it is already filled when the matcher reads
// it, and an Impl must not be copied or moved to another address.
struct TxQueryMatcher::Impl {
    Impl(const TxTable& table, const TxQueryParams& p) : params(p), matcher(table, params) {}
    TxQueryParams params;
    QueryMatcher matcher;
};

TxQueryMatcher::TxQueryMatcher(const TxTable& table, const TxQueryParams& params)
    : impl_(std::make_unique<Impl>(table, params)) {}

// Defined here because the unique_ptr can delete Impl only where that type is complete.
TxQueryMatcher::~TxQueryMatcher() = default;

bool TxQueryMatcher::Match(uint16_t row) { return impl_->matcher.Match(row); }

bool TxQueryMatcher::HasPatternFault() const { return impl_->matcher.HasPatternFault(); }

// Prepares all criteria anew for a single row, so a loop over many rows is better served by one
// TxQueryMatcher. The criteria are taken as they stand: text that reads as a number is not
// converted here, as Query does.
bool TxTable::IsQueryMatch(uint16_t row, const TxQueryParams& params) const {
    QueryMatcher matcher(*this, params);
    return matcher.Match(row);
}

// Tells whether a row that fails the criteria stays because of a subtotal formula. Formulas
// without a subtotal are passed over. A subtotal whose range holds no unfiltered row does not
// settle the matter, since another one further right may still keep the row.
bool TxTable::IsKeptSubTotalRow(uint16_t row, uint16_t col1, uint16_t col2) const {
    for (uint16_t col = col1; col <= col2; ++col) {
        TxCell* cell = GetCell(col, row);
        if (!cell || cell->GetCellType() != CELLTYPE_FORMULA) continue;
        const TxFormulaCell* f = static_cast<const TxFormulaCell*>(cell);
        if (!f->GetSubTotal()) continue;
        TxAddress start, end;
        const bool oneColumn = f->GetRefState() == -1 && f->GetRefArea(start, end) && start.GetCol() == end.GetCol() &&
                               start.GetTab() == tab_ && end.GetTab() == tab_;
        // Only a subtotal over one column of this table can be told to
        // total nothing visible.
        if (!oneColumn) return true;
        const uint16_t r1 = std::min(start.GetRow(), end.GetRow());
        const uint16_t r2 = std::min<uint16_t>(std::max(start.GetRow(), end.GetRow()), TX_MAXROW);
        for (uint16_t r = r1; r <= r2; ++r)
            if (!IsFiltered(r)) return true;
    }
    return false;
}

// Returns the number of passing rows, header not counted. Zero can mean no hits, an area outside
// the table or a fault, and only error tells a fault apart. The criteria in params may be changed
// by the call.
uint16_t TxTable::Query(TxQueryParams& params, bool keepSubTotals, TxQueryError* error) {
    if (error) *error = TX_QUERY_OK;
    uint16_t col1 = std::min(params.nCol1, params.nCol2);
    uint16_t col2 = std::max(params.nCol1, params.nCol2);
    uint16_t row1 = std::min(params.nRow1, params.nRow2);
    uint16_t row2 = std::max(params.nRow1, params.nRow2);
    if (col1 > TX_MAXCOL || row1 > TX_MAXROW) return 0;
    col2 = std::min(col2, TX_MAXCOL);
    row2 = std::min(row2, TX_MAXROW);

    // A criterion that reads as a number compares as one.
    NumberFormatter* formatter = doc_ ? doc_->GetFormatter() : nullptr;
    const uint16_t entries = params.GetEntryCount();
    for (uint16_t i = 0; formatter && i < entries; ++i) {
        TxQueryEntry& e = params.aEntry[i];
        if (!e.bQueryByString || e.nOp == TX_QUERY_EMPTY || e.nOp == TX_QUERY_NOT_EMPTY) continue;
        uint32_t key = 0;
        double value = 0.0;
        // The result goes into the caller's entry, and this must happen before the matcher is
        // built, which prepares texts according to bQueryByString. A criterion typed as "5" is
        // from then on compared with cell values and no longer with texts.
        if (formatter->ParseNumber(e.aStr, key, value)) {
            e.fVal = value;
            e.bQueryByString = false;
        }
    }

    QueryMatcher matcher(*this, params);
    std::unordered_set<String> seen;
    // The separator keeps cell borders in the key: without it the rows "ab", "c" and "a", "bc"
    // would both give "abc" and count as duplicates. The insertion succeeds only for a key not yet
    // seen, so the first such row is the one that stays.
    auto isFirstOfItsKind = [&](uint16_t row) {
        String key;
        for (uint16_t col = col1; col <= col2; ++col) {
            String text;
            GetString(col, row, text);
            key += text;
            key += kKeySeparator;
        }
        return seen.insert(key).second;
    };
    // The duplicate test comes last because it records the row's key. Run earlier, a failing row
    // would enter its text and push out a later passing row that reads the same. Rows kept for
    // their subtotal go through it as well.
    auto matches = [&](uint16_t row) {
        bool match = matcher.Match(row);
        if (!match && keepSubTotals) match = IsKeptSubTotalRow(row, col1, col2);
        if (match && !params.bDuplicate) match = isFirstOfItsKind(row);
        return match;
    };

    // Counted in 32 bits so that neither the step past the header nor the loop's last increment
    // wraps at 65535. A header row is not tested, filtered or counted.
    const uint32_t firstRow = uint32_t(row1) + (params.bHasHeader ? 1 : 0);
    // The destination fields play no part when filtering in place.
    if (params.bInplace) {
        uint16_t count = 0;
        for (uint32_t row = firstRow; row <= row2; ++row) {
            const bool match = matches(uint16_t(row));
            SetRowFiltered(uint16_t(row), match);
            if (match) ++count;
        }
        return count;
    }

    // The hits are gathered first because the height of the output must be known before the
    // destination can be checked.
    std::vector<uint16_t> rows;
    for (uint32_t row = firstRow; row <= row2; ++row)
        if (matches(uint16_t(row))) rows.push_back(uint16_t(row));

    // Nothing is written unless every row fits and no source cell is
    // overwritten before it was copied.
    const uint32_t outRows = uint32_t(rows.size()) + (params.bHasHeader ? 1 : 0);
    // With a header the output has at least one row, so a query without hits still copies the
    // header and returns 0.
    if (outRows == 0) return 0;
    const uint32_t destCol1 = params.nDestCol;
    // Example: columns 2 to 5 copied to column 10 end at 10 + 3 = 13. Three hits and a header make
    // four rows, which from row 20 end at 20 + 4 - 1 = 23. The sums are 32 bits wide, so an end
    // past the table is noticed instead of wrapping to a small number.
    const uint32_t destCol2 = destCol1 + (col2 - col1);
    const uint32_t destRow1 = params.nDestRow;
    const uint32_t destRow2 = destRow1 + outRows - 1;
    const uint16_t destTab = params.nDestTab;
    TxQueryError fault = TX_QUERY_OK;
    String tableName;
    if (destTab != tab_ && (!doc_ || !doc_->GetTableName(destTab, tableName)))
        fault = TX_QUERY_NO_DESTINATION;
    else if (destCol2 > TX_MAXCOL || destRow2 > TX_MAXROW)
        fault = TX_QUERY_OUTPUT_FULL;
    else if (destTab == tab_ && destCol1 <= col2 && destCol2 >= col1 && destRow1 <= row2 && destRow2 >= row1)
        fault = TX_QUERY_OVERLAP;
    if (fault != TX_QUERY_OK) {
        if (error) *error = fault;
        return 0;
    }

    // Hits are written without gaps, one call for each row. Later source rows are read after
    // earlier ones were written, which is why an overlap with the database area had to be ruled
    // out above.
    uint16_t outRow = uint16_t(destRow1);
    if (params.bHasHeader) CopyRowsTo(col1, row1, col2, row1, uint16_t(destCol1), outRow++, destTab);
    for (uint16_t row : rows) CopyRowsTo(col1, row, col2, row, uint16_t(destCol1), outRow++, destTab);
    return uint16_t(rows.size());
}

void TxTable::CopyRowsTo(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t destCol, uint16_t destRow,
                         uint16_t destTab) {
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    if (col1 > TX_MAXCOL || row1 > TX_MAXROW) return;
    col2 = std::min(col2, TX_MAXCOL);
    row2 = std::min(row2, TX_MAXROW);

    // All copies are made before the first is put, so that a destination
    // overlapping the source still receives the source as it was.
    struct Put {
        uint16_t col, row;
        TxCell* cell;
    };
    std::vector<Put> puts;
    for (uint16_t row = row1; row <= row2; ++row) {
        for (uint16_t col = col1; col <= col2; ++col) {
            const uint32_t dc = uint32_t(destCol) + (col - col1);
            const uint32_t dr = uint32_t(destRow) + (row - row1);
            // Cells that would land outside the table are left out and the rest are still copied.
            // The cap at 0xFFFF comes before the narrowing, since 65537 would otherwise turn into
            // column or row 1.
            if (!ValidColRow(uint16_t(std::min<uint32_t>(dc, 0xFFFF)), uint16_t(std::min<uint32_t>(dr, 0xFFFF))))
                continue;
            TxCell* source = GetCell(col, row);
            TxCell* copy = nullptr;
            if (source && source->GetCellType() == CELLTYPE_FORMULA) {
                // A formula is cloned for its new place and then told how far it moved: from row 5
                // to row 20 the row distance is 15. Columns and tables are treated alike.
                TxFormulaCell* f = TxFormulaCell::CloneAt(doc_, uint16_t(dc), uint16_t(dr), destTab,
                                                          *static_cast<const TxFormulaCell*>(source));
                if (f)
                    f->UpdateReference(1, uint16_t(dc), uint16_t(dr), destTab, uint16_t(dc), uint16_t(dr), destTab,
                                       int16_t(int32_t(dc) - col), int16_t(int32_t(dr) - row),
                                       int16_t(int32_t(destTab) - tab_), nullptr);
                copy = f;
            } else if (source) {
                copy = CloneCell(doc_, *source);
            }
            puts.push_back({uint16_t(dc), uint16_t(dr), copy});
        }
    }
    // An empty source cell (or a copy that found no memory) clears the
    // destination cell.
    for (const Put& p : puts) {
        // Another table can be reached only through the document. Without one the copies have no
        // taker and are disposed of here.
        if (destTab == tab_)
            PutCell(p.col, p.row, p.cell);
        else if (doc_)
            doc_->PutCell(p.col, p.row, destTab, p.cell);
        else
            DeleteCell(p.cell);
    }
}

// Gives the form in which names are compared: trimmed and in capitals. CreateQueryParam passes
// headers and criteria names through it alike, so a plain == finds " Name" under "NAME".
void TxTable::GetQueryString(uint16_t col, uint16_t row, String& out) const {
    GetInputString(col, row, out);
    Trim(out);
    GetGlobalLocaleSettings().NormalizeString(out, LOCALE_CAPITALS);
}

// True only if every cell of the row section is a text or edit cell. One number is enough for
// false, and so is a formula, even if its result is text.
bool TxTable::HasColHeader(uint16_t col1, uint16_t col2, uint16_t row) const {
    if (col1 > col2) std::swap(col1, col2);
    if (col2 > TX_MAXCOL || row > TX_MAXROW) return false;
    for (uint16_t col = col1; col <= col2; ++col) {
        const uint16_t kind = GetCellType(col, row);
        if (kind != CELLTYPE_STRING && kind != CELLTYPE_EDIT) return false;
    }
    return true;
}

bool TxTable::HasRowHeader(uint16_t col, uint16_t row1, uint16_t row2) const {
    if (row1 > row2) std::swap(row1, row2);
    if (col > TX_MAXCOL || row2 > TX_MAXROW) return false;
    for (uint16_t row = row1; row <= row2; ++row) {
        const uint16_t kind = GetCellType(col, row);
        if (kind != CELLTYPE_STRING && kind != CELLTYPE_EDIT) return false;
    }
    return true;
}

// A column or first row outside the table leaves entries as it was; a last row beyond the table is
// cut to the table's end.
void TxTable::GetFilterEntries(uint16_t col, uint16_t row1, uint16_t row2, TxStrCollection& entries) const {
    if (row1 > row2) std::swap(row1, row2);
    if (col > TX_MAXCOL || row1 > TX_MAXROW) return;
    columns_[col].CollectStrings(row1, std::min(row2, TX_MAXROW), entries);
}

// On entry params must already hold the database area, whose first row supplies the field names;
// its entries are replaced. The criteria are read from this table, the headers from headerTable,
// or from this table when that is null. Layout 1 is tried before layout 2, and each return of
// false leaves the entries cleared.
bool TxTable::CreateQueryParam(const TxArea& criteria, TxQueryParams& params, TxQueryError* error,
                               const TxTable* headerTable) const {
    if (!headerTable) headerTable = this;
    if (error) *error = TX_QUERY_OK;
    ClearEntries(params);
    const uint16_t ccol1 = std::min(criteria.nCol1, criteria.nCol2);
    const uint16_t ccol2 = std::min(std::max(criteria.nCol1, criteria.nCol2), TX_MAXCOL);
    const uint16_t crow1 = std::min(criteria.nRow1, criteria.nRow2);
    const uint16_t crow2 = std::min(std::max(criteria.nRow1, criteria.nRow2), TX_MAXROW);
    if (ccol1 > TX_MAXCOL || crow1 > TX_MAXROW) {
        if (error) *error = TX_QUERY_BAD_CRITERIA;
        return false;
    }

    // Field names are looked up in the database area's first row.
    const uint16_t hcol1 = std::min(params.nCol1, params.nCol2);
    const uint16_t hcol2 = std::min(std::max(params.nCol1, params.nCol2), TX_MAXCOL);
    const uint16_t hrow = std::min(params.nRow1, params.nRow2);
    // Yields the table's own column number, not an offset into the area, because the matcher uses
    // nField directly as a column. When two headers read the same, the leftmost wins. An empty
    // name is refused, or it would match a blank header.
    auto findField = [&](const String& name, uint16_t& field) {
        if (name.IsEmpty()) return false;
        for (uint16_t col = hcol1; col <= hcol2; ++col) {
            String header;
            headerTable->GetQueryString(col, hrow, header);
            if (header == name) {
                field = col;
                return true;
            }
        }
        return false;
    };
    // The text of a criterion keeps its case: a regular expression or a
    // comparison with regard to case needs it as typed.
    auto criterionText = [&](uint16_t col, uint16_t row, String& out) {
        GetInputString(col, row, out);
        Trim(out);
    };
    // Takes 32-bit positions so that ccol1 + 1 or ccol1 + 2 past the last column reads as empty
    // text.
    auto queryString = [&](uint32_t col, uint32_t row, String& out) {
        if (col > TX_MAXCOL || row > TX_MAXROW)
            out = String();
        else
            GetQueryString(uint16_t(col), uint16_t(row), out);
    };
    auto tooMany = [&]() {
        ClearEntries(params);
        if (error) *error = TX_QUERY_TOO_MANY_CONDITIONS;
        return false;
    };

    // Layout 1: a connector, a field name, an operator and a value per row.
    {
        String andWord = GetStringResource(STR_QUERY_AND);
        String orWord = GetStringResource(STR_QUERY_OR);
        Trim(andWord);
        Trim(orWord);
        GetGlobalLocaleSettings().NormalizeString(andWord, LOCALE_CAPITALS);
        GetGlobalLocaleSettings().NormalizeString(orWord, LOCALE_CAPITALS);
        bool ok = true;
        uint16_t n = 0;
        uint32_t row = crow1;
        // Each row fills one entry. One unknown field or connector rejects the whole layout, not
        // just that row, and layout 2 gets its turn.
        for (; ok && row <= crow2 && n < TX_MAXQUERY; ++row, ++n) {
            TxQueryEntry& e = params.aEntry[n];
            String text;
            // The first row has nothing to be joined to, so its connector cell is not looked at.
            if (n > 0) {
                queryString(ccol1, row, text);
                if (!andWord.IsEmpty() && text == andWord)
                    e.nConnect = TX_QUERY_AND;
                else if (!orWord.IsEmpty() && text == orWord)
                    e.nConnect = TX_QUERY_OR;
                else
                    ok = false;
            }
            queryString(uint32_t(ccol1) + 1, row, text);
            if (ok && !findField(text, e.nField)) ok = false;
            if (!ok) break;
            // Whole texts are compared, so "<=" cannot be taken for "<". Anything not listed, "="
            // and an empty cell included, means equal.
            queryString(uint32_t(ccol1) + 2, row, text);
            if (text == "<>")
                e.nOp = TX_QUERY_NOT_EQUAL;
            else if (text == "<=")
                e.nOp = TX_QUERY_LESS_EQUAL;
            else if (text == "<")
                e.nOp = TX_QUERY_LESS;
            else if (text == ">=")
                e.nOp = TX_QUERY_GREATER_EQUAL;
            else if (text == ">")
                e.nOp = TX_QUERY_GREATER;
            else
                e.nOp = TX_QUERY_EQUAL;
            // The value stays text at this point, since ClearEntries set bQueryByString; Query
            // later turns it into a number if it reads as one.
            if (uint32_t(ccol1) + 3 <= TX_MAXCOL) GetString(uint16_t(ccol1 + 3), uint16_t(row), e.aStr);
            e.bDoQuery = true;
        }
        if (ok && n > 0) {
            // Rows past the eighth criterion that hold anything are criteria
            // the filter cannot take.
            for (; row <= crow2; ++row)
                for (uint32_t col = ccol1; col <= uint32_t(ccol1) + 3 && col <= TX_MAXCOL; ++col)
                    if (GetCell(uint16_t(col), uint16_t(row))) return tooMany();
            return true;
        }
        // Rows read before the failure have already filled entries, which must not leak into
        // layout 2.
        ClearEntries(params);
    }

    // Layout 2: field names across the first row, criteria below them; the
    // criteria of one row are joined by AND, the rows by OR.
    {
        // Indexed by distance from the first criteria column: with criteria in columns 3 to 5, the
        // field named in column 4 is in fields[1].
        uint16_t fields[TX_COLCOUNT] = {};
        bool ok = true;
        for (uint16_t col = ccol1; ok && col <= ccol2; ++col) {
            String name;
            GetQueryString(col, crow1, name);
            ok = findField(name, fields[col - ccol1]);
        }
        if (ok) {
            uint16_t n = 0;
            bool nextOr = false;
            // Example: fields A and B, the first row holding a criterion under each, the second
            // only one under A. The entries become A, AND B, OR A, which Match reads as (A and B)
            // or A. If no cell below the names holds text, the result is true with no entry
            // filled.
            for (uint32_t row = uint32_t(crow1) + 1; row <= crow2; ++row) {
                for (uint16_t col = ccol1; col <= ccol2; ++col) {
                    String text;
                    criterionText(col, uint16_t(row), text);
                    if (text.IsEmpty()) continue;
                    if (n == TX_MAXQUERY) return tooMany();
                    TxQueryEntry& e = params.aEntry[n];
                    e.nField = fields[col - ccol1];
                    // Only the first filled cell of a row carries the OR. A blank row adds no
                    // entry and leaves nextOr set, and the test of n keeps blank rows at the top
                    // from giving the very first entry an OR.
                    e.nConnect = nextOr && n > 0 ? TX_QUERY_OR : TX_QUERY_AND;
                    nextOr = false;
                    params.SetEntryText(text, n);
                    ++n;
                }
                nextOr = true;
            }
            return true;
        }
    }

    ClearEntries(params);
    if (error) *error = TX_QUERY_BAD_CRITERIA;
    return false;
}
