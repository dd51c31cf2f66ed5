/*
 * Keeps named areas of a table together with their sort, filter, subtotal and import settings,
 * stores them and lets them follow changes to the cells. Store and ReadRecord handle the same
 * fields in the same order, so one cannot change without the other. When an area shifts,
 * UpdateReference or MoveArea describes the shift in two FieldMaps, MapFields carries the column
 * and row numbers in the settings over, and only then SetArea replaces the bounds. The list orders
 * its ranges by name, passes changes on to them and frees those whose area or table is deleted.
 */
#include "core/TxDatabaseRange.h"

#include <new>
#include <utility>

#include "core/TxAddress.h"
#include "core/TxAreaUpdate.h"
#include "core/TxDocument.h"
#include "rtools/ObStream.h"

namespace {

// Highest function code of the subtotal arrays.
constexpr uint16_t kMaxSubTotalFunc = TX_SUBTOTAL_VARP;
// Highest operator of the stored form (the dialogs' six).
constexpr uint16_t kMaxStoredOp = TX_QUERY_NOT_EQUAL;

uint8_t Byte(bool b) { return b ? 1 : 0; }

// Any nonzero byte counts as true; Byte writes such a flag back as 1.
bool ReadFlag(ObStream& stream) {
    uint8_t b = 0;
    stream >> b;
    return b != 0;
}

// Only marks the stream. Reading goes on until ReadRecord tests the error, so values read in
// between may be meaningless.
void Damaged(ObStream& stream) { stream.SetError(ERRCODE_IO_WRONGFORMAT); }

}  // namespace

// ---------------------------------------------------------------------------
// TxDatabaseRange

TxDatabaseRange::TxDatabaseRange(const String& name, uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2,
                                 uint16_t row2, bool byRow, bool hasHeader)
    : name_(name), tab_(tab), col1_(col1), row1_(row1), col2_(col2), row2_(row2), byRow_(byRow), hasHeader_(hasHeader) {
    // The settings start from the defaults of the parameter classes. These setters leave the name,
    // the area, the direction and the header flag alone, so the values just initialized stay.
    SetSortParam(TxSortParams());
    SetQueryParam(TxQueryParams());
    SetSubTotalParam(TxSubTotalParams());
    SetImportParam(TxImportParams());
}

// A constructor cannot report failure: the caller has to look at the stream's error and discard
// the range if there is one, as the list's Load does.
TxDatabaseRange::TxDatabaseRange(ObStream& stream) { ReadRecord(stream); }

// Returns null when memory is short.
TxDatabaseRange* TxDatabaseRange::Clone() const { return new (std::nothrow) TxDatabaseRange(*this); }

// The record carries no length or field marks, so each field has to be consumed in the order of
// Store, including those whose value is ignored.
void TxDatabaseRange::ReadRecord(ObStream& stream) {
    stream >> name_;
    stream >> tab_ >> col1_ >> row1_ >> col2_ >> row2_;
    // Besides lying on the table, the corners must be in order; Contains and the field bounds rely
    // on the first one not exceeding the second.
    if (tab_ > TX_MAXTAB || !ValidColRow(col1_, row1_) || !ValidColRow(col2_, row2_) || col1_ > col2_ || row1_ > row2_)
        Damaged(stream);
    byRow_ = ReadFlag(stream);
    hasHeader_ = ReadFlag(stream);
    sortCaseSens_ = ReadFlag(stream);
    sortIncludePattern_ = ReadFlag(stream);
    sortInplace_ = ReadFlag(stream);
    stream >> sortDestTab_ >> sortDestCol_ >> sortDestRow_;
    // The target is checked even when the sort is in place and does not use it, since Store writes
    // it in either case.
    if (sortDestTab_ > TX_MAXTAB || !ValidColRow(sortDestCol_, sortDestRow_)) Damaged(stream);
    queryInplace_ = ReadFlag(stream);
    queryCaseSens_ = ReadFlag(stream);
    queryRegExp_ = ReadFlag(stream);
    queryDuplicate_ = ReadFlag(stream);
    stream >> queryDestTab_ >> queryDestCol_ >> queryDestRow_;
    if (queryDestTab_ > TX_MAXTAB || !ValidColRow(queryDestCol_, queryDestRow_)) Damaged(stream);
    subRemoveOnly_ = ReadFlag(stream);
    subReplace_ = ReadFlag(stream);
    subPagebreak_ = ReadFlag(stream);
    subCaseSens_ = ReadFlag(stream);
    subDoSort_ = ReadFlag(stream);
    subAscending_ = ReadFlag(stream);
    subIncludePattern_ = ReadFlag(stream);
    subUserDef_ = ReadFlag(stream);
    dbImport_ = ReadFlag(stream);
    // This byte and the three strings after it hold nothing the range keeps, but they must be read
    // to stay in step with Store.
    uint8_t reserved = 0;
    stream >> reserved;
    String unused;
    for (int i = 0; i < 3; ++i) stream >> unused;
    stream >> dbName_ >> dbStatement_;
    // Not stored: a loaded range has no open query.
    dbStatementOption_ = 1;
    dbQueryShellId_ = 0;
    dbConnection_ = nullptr;

    // Sorting rows uses columns as keys, and sorting columns uses rows, so the limit depends on
    // the direction read above. MapFields chooses its map in the same way.
    const uint16_t maxKeyField = byRow_ ? TX_MAXCOL : TX_MAXROW;
    for (SortKey& key : sortKeys_) {
        key.bDoSort = ReadFlag(stream);
        stream >> key.nField;
        key.bAscending = ReadFlag(stream);
        if (key.nField > maxKeyField) Damaged(stream);
    }

    // The number of entries is fixed by the array and not stored; inactive entries take up their
    // place in the record too.
    for (TxQueryEntry& e : queryEntries_) {
        uint8_t op = 0;
        uint8_t connect = 0;
        e.bDoQuery = ReadFlag(stream);
        stream >> e.nField >> op;
        e.bQueryByString = ReadFlag(stream);
        stream >> e.aStr >> e.fVal >> connect;
        // The operator and the connection are tested as raw bytes before they reach the entry.
        if (e.nField > TX_MAXCOL || op > kMaxStoredOp || connect > TX_QUERY_OR) Damaged(stream);
        e.nOp = op;
        e.nConnect = connect;
        // The stored form of the tests for an empty or a filled field.
        if (e.nOp == TX_QUERY_EQUAL && !e.bQueryByString) {
            // Store writes these same two constants for the two tests, so comparing for exact
            // equality is enough.
            if (e.fVal == TX_QUERY_VALUE_EMPTY)
                e.nOp = TX_QUERY_EMPTY;
            else if (e.fVal == TX_QUERY_VALUE_NOT_EMPTY)
                e.nOp = TX_QUERY_NOT_EMPTY;
        }
    }

    for (SubTotalGroup& g : subGroups_) {
        uint16_t count = 0;
        g.bActive = ReadFlag(stream);
        stream >> g.nField >> count;
        g.columns.clear();
        g.functions.clear();
        if (g.nField > TX_MAXCOL || count > TX_DBRANGE_MAXSUBTOTALCOLS) Damaged(stream);
        // Nothing more is read from a damaged record: its counts mean nothing.
        if (stream.GetError() != ERRCODE_NONE) return;
        // The count has passed its limit by now, so a damaged record cannot ask for a huge
        // reservation.
        g.columns.reserve(count);
        g.functions.reserve(count);
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t col = 0;
            uint8_t func = 0;
            stream >> col >> func;
            if (col > TX_MAXCOL || func > kMaxSubTotalFunc) Damaged(stream);
            // A column and its function are added as a pair even if one was just found damaged;
            // the two vectors keep the same length.
            g.columns.push_back(col);
            g.functions.push_back(func);
        }
    }
}

// Errors are not tested on the way; the stream holds them and the result is taken at the end. The
// statement option, the shell id and the connection are left out, and ReadRecord sets them to
// fixed values.
bool TxDatabaseRange::Store(ObStream& stream) const {
    stream << name_;
    stream << tab_ << col1_ << row1_ << col2_ << row2_;
    stream << Byte(byRow_) << Byte(hasHeader_) << Byte(sortCaseSens_) << Byte(sortIncludePattern_)
           << Byte(sortInplace_);
    stream << sortDestTab_ << sortDestCol_ << sortDestRow_;
    stream << Byte(queryInplace_) << Byte(queryCaseSens_) << Byte(queryRegExp_) << Byte(queryDuplicate_);
    stream << queryDestTab_ << queryDestCol_ << queryDestRow_;
    stream << Byte(subRemoveOnly_) << Byte(subReplace_) << Byte(subPagebreak_) << Byte(subCaseSens_) << Byte(subDoSort_)
           << Byte(subAscending_) << Byte(subIncludePattern_) << Byte(subUserDef_);
    stream << Byte(dbImport_);
    // Fills the place of the reserved byte, as the empty strings below fill that of the three
    // unused ones.
    stream << uint8_t(0);
    const String empty;
    stream << empty << empty << empty;
    stream << dbName_ << dbStatement_;

    for (const SortKey& key : sortKeys_) stream << Byte(key.bDoSort) << key.nField << Byte(key.bAscending);

    for (const TxQueryEntry& e : queryEntries_) {
        uint8_t op = uint8_t(e.nOp);
        bool byString = e.bQueryByString;
        double value = e.fVal;
        String text = e.aStr;
        // These two operators have no code in the stored form. They are written as an equality
        // with a marker number, and ReadRecord turns the pair back into the operator.
        if (e.nOp == TX_QUERY_EMPTY || e.nOp == TX_QUERY_NOT_EMPTY) {
            op = TX_QUERY_EQUAL;
            byString = false;
            value = e.nOp == TX_QUERY_EMPTY ? TX_QUERY_VALUE_EMPTY : TX_QUERY_VALUE_NOT_EMPTY;
        } else if (e.nOp == TX_QUERY_EQUAL && !byString &&
                   (value == TX_QUERY_VALUE_EMPTY || value == TX_QUERY_VALUE_NOT_EMPTY)) {
            // The number form would read back as the test for an empty or a
            // filled field.
            byString = true;
            // With the string flag set, ReadRecord skips its marker test, so the entry comes back
            // as an equality by text and not as a test for an empty or filled field.
            text = value == TX_QUERY_VALUE_EMPTY ? String("66") : String("67");
        }
        stream << Byte(e.bDoQuery) << e.nField << op << Byte(byString) << text << value << uint8_t(e.nConnect);
    }

    for (const SubTotalGroup& g : subGroups_) {
        // The count precedes its pairs so that the reader can check it first. Each function is
        // narrowed to one byte, though it is held in 16 bits.
        const uint16_t count = uint16_t(g.columns.size());
        stream << Byte(g.bActive) << g.nField << count;
        for (uint16_t i = 0; i < count; ++i) stream << g.columns[i] << uint8_t(g.functions[i]);
    }
    return stream.GetError() == ERRCODE_NONE;
}

void TxDatabaseRange::GetArea(uint16_t& tab, uint16_t& col1, uint16_t& row1, uint16_t& col2, uint16_t& row2) const {
    tab = tab_;
    col1 = col1_;
    row1 = row1_;
    col2 = col2_;
    row2 = row2_;
}

// Changes the bounds alone. Sort keys, filter fields and subtotal columns keep their old numbers;
// MoveArea is the call that takes them along.
void TxDatabaseRange::SetArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) {
    tab_ = tab;
    col1_ = col1;
    row1_ = row1;
    col2_ = col2;
    row2_ = row2;
}

// Both corners belong to the area, so an area of a single cell contains that cell.
bool TxDatabaseRange::Contains(uint16_t col, uint16_t row, uint16_t tab) const {
    return tab == tab_ && col1_ <= col && col <= col2_ && row1_ <= row && row <= row2_;
}

bool TxDatabaseRange::IsArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) const {
    return tab == tab_ && col1 == col1_ && row1 == row1_ && col2 == col2_ && row2 == row2_;
}

// ---------------------------------------------------------------------------
// Fields that follow the cells

bool TxDatabaseRange::FieldMap::Map(uint16_t field, uint16_t& out) const {
    // Signed and wider than a field, so that a shift to the left can be seen to go below 0. On a
    // false return out is left unset and the callers do not read it.
    int32_t f = field;
    if (apply) {
        // For a deletion, first is the first field behind the deleted ones. With first 5 and delta
        // -2, fields 3 and 4 are gone, 5 becomes 3 and 2 stays.
        if (delta < 0 && f >= int32_t(first) + delta && f < int32_t(first)) return false;  // deleted
        if (f >= int32_t(first)) {
            f += delta;
            if (f < 0 || f > maxValue) return false;  // pushed off the table
        }
    }
    // The bounds are those of the new area and apply to the shifted number. Without apply this is
    // the only test.
    if (f < low || f > high) return false;
    out = uint16_t(f);
    return true;
}

// The three blocks follow one rule: an active entry whose field is lost is dropped, an inactive
// one stays with field 0. What stays moves up without gaps, and the places left at the end get
// default entries.
void TxDatabaseRange::MapFields(const FieldMap& cols, const FieldMap& rows) {
    // Sort keys.
    {
        const FieldMap& map = byRow_ ? cols : rows;
        SortKey kept[TX_MAXSORT];
        uint16_t n = 0;
        for (const SortKey& key : sortKeys_) {
            SortKey k = key;
            uint16_t f;
            if (map.Map(k.nField, f)) {
                k.nField = f;
            } else if (k.bDoSort) {
                // Keys on columns 3, 5 and 7 become 3 and 6 when column 5 is deleted, with a
                // default key behind them.
                continue;
            } else {
                k.nField = 0;
            }
            kept[n++] = k;
        }
        for (uint16_t i = 0; i < TX_MAXSORT; ++i) sortKeys_[i] = i < n ? kept[i] : SortKey();
    }

    // Filter entries. An entry that opened a group (the first, or one joined
    // by OR) hands the OR to the next entry of its group that stays, so that
    // the other groups keep their meaning.
    {
        // Collected in a separate array, as the entries are still being read while the kept ones
        // move up.
        TxQueryEntry kept[TX_MAXQUERY];
        uint16_t n = 0;
        bool pendingOr = false;
        for (uint16_t i = 0; i < TX_MAXQUERY; ++i) {
            TxQueryEntry e = queryEntries_[i];
            uint16_t f;
            const bool mapped = cols.Map(e.nField, f);
            if (e.bDoQuery) {
                if (!mapped) {
                    // In "A, or B, and C" the loss of B must not tie C to A: C takes over the OR
                    // and the filter reads "A, or C".
                    if (i == 0 || e.nConnect == TX_QUERY_OR) pendingOr = true;
                    continue;
                }
                e.nField = f;
                // An entry that already has OR opens its own group and needs nothing. With nothing
                // kept before it there is no group to be separated from, so the connection stays
                // as it is.
                if (pendingOr && n > 0 && e.nConnect == TX_QUERY_AND) e.nConnect = TX_QUERY_OR;
            } else {
                e.nField = mapped ? f : 0;
            }
            pendingOr = false;
            kept[n++] = e;
        }
        for (uint16_t i = 0; i < TX_MAXQUERY; ++i) queryEntries_[i] = i < n ? kept[i] : TxQueryEntry();
    }

    // Subtotal groups and their columns.
    {
        SubTotalGroup kept[TX_MAXSUBTOTAL];
        uint16_t n = 0;
        // Not const, because the groups are moved out to spare copying their vectors. The members
        // are left without usable content until the loop at the end of the block refills them.
        for (SubTotalGroup& group : subGroups_) {
            SubTotalGroup g = std::move(group);
            uint16_t f;
            if (cols.Map(g.nField, f)) {
                g.nField = f;
            } else if (g.bActive) {
                continue;
            } else {
                g.nField = 0;
            }
            size_t out = 0;
            // Compacts in place: out does not run ahead of i, so no pair is overwritten before it
            // is read. Columns 2, 4 and 6 become 2 and 5 when column 4 is deleted, with the
            // functions of the first and the third.
            for (size_t i = 0; i < g.columns.size(); ++i) {
                uint16_t c;
                if (!cols.Map(g.columns[i], c)) continue;
                g.columns[out] = c;
                g.functions[out] = g.functions[i];
                ++out;
            }
            // Both vectors are cut to the same length. A group that lost all its columns remains,
            // with its field and its active flag.
            g.columns.resize(out);
            g.functions.resize(out);
            kept[n++] = std::move(g);
        }
        for (uint16_t i = 0; i < TX_MAXSUBTOTAL; ++i) subGroups_[i] = i < n ? std::move(kept[i]) : SubTotalGroup();
    }
}

// Moves the range to any other area, also one of a different size. The fields keep their distance
// from the top left corner, and those that no longer fit are lost.
void TxDatabaseRange::MoveArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) {
    // With first at 0 every field shifts by the same amount: an area moved from column 2 to column
    // 5 takes field 4 to 7. The old corner is read here, so SetArea has to come last.
    FieldMap cols{true, 0, int32_t(col1) - int32_t(col1_), TX_MAXCOL, col1, col2};
    FieldMap rows{true, 0, int32_t(row1) - int32_t(row1_), TX_MAXROW, row1, row2};
    MapFields(cols, rows);
    SetArea(tab, col1, row1, col2, row2);
}

// True means the range was changed. False leaves it as it was, either because the change does not
// touch it or because its cells were deleted; only gone tells these apart, and the caller must
// then remove the range. gone may be null.
bool TxDatabaseRange::UpdateReference(const TxDocumentNames* doc, uint16_t mode, uint16_t cCol1, uint16_t cRow1,
                                      uint16_t cTab1, uint16_t cCol2, uint16_t cRow2, uint16_t cTab2, int16_t dx,
                                      int16_t dy, int16_t dz, bool* gone) {
    if (gone) *gone = false;
    // The area rule alters these copies. The members keep the old bounds, which the comparisons
    // further down need.
    uint16_t col1 = col1_, row1 = row1_, tab1 = tab_, col2 = col2_, row2 = row2_, tab2 = tab_;
    bool allDeleted = false;
    if (!UpdateAreaReference(doc, mode, cCol1, cRow1, cTab1, cCol2, cRow2, cTab2, dx, dy, dz, col1, row1, tab1, col2,
                             row2, tab2, &allDeleted))
        return false;
    if (allDeleted) {
        if (gone) *gone = true;
        return false;
    }

    // The new bounds are set already; whether and how far the fields shift is filled in below,
    // according to the mode.
    FieldMap cols{false, 0, 0, TX_MAXCOL, col1, col2};
    FieldMap rows{false, 0, 0, TX_MAXROW, row1, row2};
    if (mode == TX_UPDATE_INSDEL) {
        // The same tests as the area rule: columns shift when the range's
        // rows lie inside the change, rows when its (shifted) columns do.
        const bool tabsInside = tab_ >= cTab1 && tab_ <= cTab2;
        // Only fields from the place of the change onward shift. If one column is inserted at 4
        // into an area of columns 2 to 6, fields 2 and 3 stay, 4 to 6 become 5 to 7, and the new
        // bounds are 2 and 7.
        cols.apply = dx != 0 && tabsInside && row1_ >= cRow1 && row2_ <= cRow2;
        cols.first = cCol1;
        cols.delta = dx;
        rows.apply = dy != 0 && tabsInside && col1 >= cCol1 && col2 <= cCol2;
        rows.first = cRow1;
        rows.delta = dy;
    } else {
        // In the other modes the area travels as a whole, so its fields shift by as much as its
        // top left corner did.
        cols.apply = true;
        cols.delta = int32_t(col1) - int32_t(col1_);
        rows.apply = true;
        rows.delta = int32_t(row1) - int32_t(row1_);
    }
    // Where nothing shifted and the bounds stayed, every field stays too; a
    // field the user put outside the area is not taken away by an unrelated
    // change elsewhere.
    const bool colsChanged = cols.apply || col1 != col1_ || col2 != col2_;
    // Bounds can change without a shift of the fields, as when the area only shrinks; fields now
    // outside must go even then.
    const bool rowsChanged = rows.apply || row1 != row1_ || row2 != row2_;
    if (!colsChanged) {
        // MapFields takes both maps together. With no shift and the limits wide open, this one
        // hands the columns back unchanged while the rows are mapped.
        cols.low = 0;
        cols.high = TX_MAXCOL;
    }
    if (!rowsChanged) {
        rows.low = 0;
        rows.high = TX_MAXROW;
    }
    if (colsChanged || rowsChanged) MapFields(cols, rows);
    // Comes after the mapping, which is worked out from the old bounds.
    SetArea(tab1, col1, row1, col2, row2);
    return true;
}

// ---------------------------------------------------------------------------
// Settings

void TxDatabaseRange::GetSortParam(TxSortParams& params) const {
    // The area, the header flag and the direction belong to the range itself. They are given out
    // with the settings, but SetSortParam does not take them back.
    params.nCol1 = col1_;
    params.nRow1 = row1_;
    params.nCol2 = col2_;
    params.nRow2 = row2_;
    params.bHasHeader = hasHeader_;
    params.bByRow = byRow_;
    params.bCaseSens = sortCaseSens_;
    params.bIncludePattern = sortIncludePattern_;
    params.bInplace = sortInplace_;
    params.nDestTab = sortDestTab_;
    params.nDestCol = sortDestCol_;
    params.nDestRow = sortDestRow_;
    for (uint16_t i = 0; i < TX_MAXSORT; ++i) {
        params.bDoSort[i] = sortKeys_[i].bDoSort;
        params.nField[i] = sortKeys_[i].nField;
        params.bAscending[i] = sortKeys_[i].bAscending;
    }
}

// The area, bHasHeader and bByRow in params are ignored. The keys are taken over unchecked and are
// read as columns or rows by the range's own direction.
void TxDatabaseRange::SetSortParam(const TxSortParams& params) {
    sortCaseSens_ = params.bCaseSens;
    sortIncludePattern_ = params.bIncludePattern;
    sortInplace_ = params.bInplace;
    sortDestTab_ = params.nDestTab;
    sortDestCol_ = params.nDestCol;
    sortDestRow_ = params.nDestRow;
    for (uint16_t i = 0; i < TX_MAXSORT; ++i) {
        sortKeys_[i].bDoSort = params.bDoSort[i];
        sortKeys_[i].nField = params.nField[i];
        sortKeys_[i].bAscending = params.bAscending[i];
    }
}

void TxDatabaseRange::GetQueryParam(TxQueryParams& params) const {
    params.nCol1 = col1_;
    params.nRow1 = row1_;
    params.nCol2 = col2_;
    params.nRow2 = row2_;
    params.bHasHeader = hasHeader_;
    params.bByRow = byRow_;
    params.bInplace = queryInplace_;
    params.bCaseSens = queryCaseSens_;
    params.bRegExp = queryRegExp_;
    params.bDuplicate = queryDuplicate_;
    params.nDestTab = queryDestTab_;
    params.nDestCol = queryDestCol_;
    params.nDestRow = queryDestRow_;
    for (uint16_t i = 0; i < TX_MAXQUERY; ++i) params.aEntry[i] = queryEntries_[i];
}

// Takes over only the filter's own settings, as SetSortParam does for the sort; an area changed in
// params has no effect on the range.
void TxDatabaseRange::SetQueryParam(const TxQueryParams& params) {
    queryInplace_ = params.bInplace;
    queryCaseSens_ = params.bCaseSens;
    queryRegExp_ = params.bRegExp;
    queryDuplicate_ = params.bDuplicate;
    queryDestTab_ = params.nDestTab;
    queryDestCol_ = params.nDestCol;
    queryDestRow_ = params.nDestRow;
    for (uint16_t i = 0; i < TX_MAXQUERY; ++i) queryEntries_[i] = params.aEntry[i];
}

void TxDatabaseRange::GetSubTotalParam(TxSubTotalParams& params) const {
    // A fresh record, so that a group without columns leaves none behind.
    TxSubTotalParams result;
    // The range does not hold this index, so the caller's value is carried over into the fresh
    // record.
    result.nUserIndex = params.nUserIndex;
    result.nCol1 = col1_;
    result.nRow1 = row1_;
    result.nCol2 = col2_;
    result.nRow2 = row2_;
    result.bRemoveOnly = subRemoveOnly_;
    result.bReplace = subReplace_;
    result.bPagebreak = subPagebreak_;
    result.bCaseSens = subCaseSens_;
    result.bDoSort = subDoSort_;
    result.bAscending = subAscending_;
    result.bIncludePattern = subIncludePattern_;
    result.bUserDef = subUserDef_;
    for (uint16_t i = 0; i < TX_MAXSUBTOTAL; ++i) {
        const SubTotalGroup& g = subGroups_[i];
        result.bGroupActive[i] = g.bActive;
        result.nField[i] = g.nField;
        // SetGroupColumns numbers the groups from 1, the arrays here from 0. The getters used in
        // SetSubTotalParam count from 0 as well.
        if (!g.columns.empty())
            result.SetGroupColumns(uint16_t(i + 1), g.columns.data(), g.functions.data(), uint16_t(g.columns.size()));
    }
    // Assigned as a whole at the end, after the one value needed from the caller's record has been
    // read.
    params = result;
}

void TxDatabaseRange::SetSubTotalParam(const TxSubTotalParams& params) {
    subRemoveOnly_ = params.bRemoveOnly;
    subReplace_ = params.bReplace;
    subPagebreak_ = params.bPagebreak;
    subCaseSens_ = params.bCaseSens;
    subDoSort_ = params.bDoSort;
    subAscending_ = params.bAscending;
    subIncludePattern_ = params.bIncludePattern;
    subUserDef_ = params.bUserDef;
    for (uint16_t i = 0; i < TX_MAXSUBTOTAL; ++i) {
        SubTotalGroup& g = subGroups_[i];
        g.bActive = params.bGroupActive[i];
        g.nField = params.nField[i];
        // The count and both arrays must describe the same group, so all three are fetched with
        // the same index.
        const uint16_t count = params.GetColumnCount(i);
        const uint16_t* columns = params.GetColumns(i);
        const uint16_t* functions = params.GetFunctions(i);
        // A count without its arrays is treated as no columns. Filling or clearing both vectors
        // together keeps them equally long, which Store and MapFields depend on when they use one
        // index for both.
        if (count && columns && functions) {
            g.columns.assign(columns, columns + count);
            g.functions.assign(functions, functions + count);
        } else {
            g.columns.clear();
            g.functions.clear();
        }
    }
}

void TxDatabaseRange::GetImportParam(TxImportParams& params) const {
    params.nCol1 = col1_;
    params.nRow1 = row1_;
    params.nCol2 = col2_;
    params.nRow2 = row2_;
    params.bImport = dbImport_;
    params.aDBName = dbName_;
    params.aStatement = dbStatement_;
    params.nStatementOption = dbStatementOption_;
    params.nQueryShellId = dbQueryShellId_;
    params.pConnection = dbConnection_;
}

// The last three values describe a running query. They are not written by Store, so they last only
// as long as this object and its copies.
void TxDatabaseRange::SetImportParam(const TxImportParams& params) {
    dbImport_ = params.bImport;
    dbName_ = params.aDBName;
    dbStatement_ = params.aStatement;
    dbStatementOption_ = params.nStatementOption;
    dbQueryShellId_ = params.nQueryShellId;
    dbConnection_ = params.pConnection;
}

// Compares what Store writes. The statement option, the shell id and the connection are left out,
// so a range with an open query can equal one without.
bool operator==(const TxDatabaseRange& a, const TxDatabaseRange& b) {
    auto entriesEqual = [](const TxQueryEntry& x, const TxQueryEntry& y) {
        return x.bDoQuery == y.bDoQuery && x.nField == y.nField && x.nOp == y.nOp &&
               x.bQueryByString == y.bQueryByString && x.aStr == y.aStr && x.fVal == y.fVal && x.nConnect == y.nConnect;
    };
    // All places of the arrays are compared, inactive ones included, so a leftover field number in
    // an unused entry makes two ranges differ.
    for (uint16_t i = 0; i < TX_MAXQUERY; ++i)
        if (!entriesEqual(a.queryEntries_[i], b.queryEntries_[i])) return false;
    for (uint16_t i = 0; i < TX_MAXSORT; ++i)
        if (!(a.sortKeys_[i] == b.sortKeys_[i])) return false;
    for (uint16_t i = 0; i < TX_MAXSUBTOTAL; ++i)
        if (!(a.subGroups_[i] == b.subGroups_[i])) return false;
    return a.name_ == b.name_ && a.tab_ == b.tab_ && a.col1_ == b.col1_ && a.row1_ == b.row1_ && a.col2_ == b.col2_ &&
           a.row2_ == b.row2_ && a.byRow_ == b.byRow_ && a.hasHeader_ == b.hasHeader_ &&
           a.sortCaseSens_ == b.sortCaseSens_ && a.sortIncludePattern_ == b.sortIncludePattern_ &&
           a.sortInplace_ == b.sortInplace_ && a.sortDestTab_ == b.sortDestTab_ && a.sortDestCol_ == b.sortDestCol_ &&
           a.sortDestRow_ == b.sortDestRow_ && a.queryInplace_ == b.queryInplace_ &&
           a.queryCaseSens_ == b.queryCaseSens_ && a.queryRegExp_ == b.queryRegExp_ &&
           a.queryDuplicate_ == b.queryDuplicate_ && a.queryDestTab_ == b.queryDestTab_ &&
           a.queryDestCol_ == b.queryDestCol_ && a.queryDestRow_ == b.queryDestRow_ &&
           a.subRemoveOnly_ == b.subRemoveOnly_ && a.subReplace_ == b.subReplace_ &&
           a.subPagebreak_ == b.subPagebreak_ && a.subCaseSens_ == b.subCaseSens_ && a.subDoSort_ == b.subDoSort_ &&
           a.subAscending_ == b.subAscending_ && a.subIncludePattern_ == b.subIncludePattern_ &&
           a.subUserDef_ == b.subUserDef_ && a.dbImport_ == b.dbImport_ && a.dbName_ == b.dbName_ &&
           a.dbStatement_ == b.dbStatement_;
}

// ---------------------------------------------------------------------------
// TxDatabaseRangeList

TxDatabaseRangeList::TxDatabaseRangeList(const TxDocumentNames* doc) : TxSortedCollection(4, 4, false), doc_(doc) {}

// Null when memory is short, as for a single range.
TxDatabaseRangeList* TxDatabaseRangeList::Clone() const { return new (std::nothrow) TxDatabaseRangeList(*this); }

// Upper and lower case count as the same name, so the list, which takes no duplicates, refuses
// "SALES" when it holds "Sales". Both arguments must be TxDatabaseRange objects, as the casts are
// unchecked.
int TxDatabaseRangeList::Compare(const TxDataObject* element, const TxDataObject* key) const {
    const String& a = static_cast<const TxDatabaseRange*>(element)->GetName();
    const String& b = static_cast<const TxDatabaseRange*>(key)->GetName();
    // CompareIgnoreCase answers where the argument sorts.
    switch (a.CompareIgnoreCase(b)) {
    case COMPARE_EQUAL:
        return 0;
    // For the element "beta" and the key "alpha" the argument sorts lower, so the answer is 1: the
    // element stands behind the key.
    case COMPARE_LESS:
        return 1;
    default:
        return -1;
    }
}

// Where areas overlap, the first in name order is returned; null if none contains the cell.
TxDatabaseRange* TxDatabaseRangeList::GetDBAtCursor(uint16_t col, uint16_t row, uint16_t tab) const {
    for (uint16_t i = 0; i < GetCount(); ++i) {
        TxDatabaseRange* range = GetRange(i);
        if (range && range->Contains(col, row, tab)) return range;
    }
    return nullptr;
}

// All four bounds and the table must match; an area that merely contains the given one is passed
// over.
TxDatabaseRange* TxDatabaseRangeList::GetDBAtArea(uint16_t tab, uint16_t col1, uint16_t row1, uint16_t col2,
                                                  uint16_t row2) const {
    for (uint16_t i = 0; i < GetCount(); ++i) {
        TxDatabaseRange* range = GetRange(i);
        if (range && range->IsArea(tab, col1, row1, col2, row2)) return range;
    }
    return nullptr;
}

bool TxDatabaseRangeList::SearchName(const String& name, uint16_t& index) const {
    // Only the name of this key matters, since Compare looks at nothing else; the area is a
    // filler.
    const TxDatabaseRange key(name, 0, 0, 0, 0, 0);
    return Search(&key, index);
}

void TxDatabaseRangeList::UpdateReference(uint16_t mode, uint16_t cCol1, uint16_t cRow1, uint16_t cTab1, uint16_t cCol2,
                                          uint16_t cRow2, uint16_t cTab2, int16_t dx, int16_t dy, int16_t dz) {
    // Runs from the back because AtFree takes out an entry and the later ones move down. The test
    // comes before the decrement, so an empty list ends at once and the unsigned index does not
    // wrap in the loop.
    for (uint16_t i = GetCount(); i-- > 0;) {
        bool gone = false;
        if (TxDatabaseRange* range = GetRange(i))
            range->UpdateReference(doc_, mode, cCol1, cRow1, cTab1, cCol2, cRow2, cTab2, dx, dy, dz, &gone);
        // The range is freed here, so its pointer must not be used after this.
        if (gone) AtFree(i);
    }
}

// Inserting at table 2 turns ranges on tables 1, 2 and 3 into 1, 3 and 4. One on the last possible
// table stays, as there is no number beyond it. The names do not change, so the order of the list
// holds.
void TxDatabaseRangeList::UpdateInsertTab(uint16_t tab) {
    for (uint16_t i = 0; i < GetCount(); ++i)
        if (TxDatabaseRange* range = GetRange(i); range && range->GetTab() >= tab && range->GetTab() < TX_MAXTAB)
            range->MoveToTable(uint16_t(range->GetTab() + 1));
}

// Deleting table 2 frees the ranges on it and moves those on table 3 to 2. It runs from the back
// for the same reason as UpdateReference.
void TxDatabaseRangeList::UpdateDeleteTab(uint16_t tab) {
    for (uint16_t i = GetCount(); i-- > 0;) {
        TxDatabaseRange* range = GetRange(i);
        if (!range) continue;
        if (range->GetTab() == tab)
            AtFree(i);
        else if (range->GetTab() > tab)
            range->MoveToTable(uint16_t(range->GetTab() - 1));
    }
}

// The count is written first, so after a failure the stream announces more records than it holds;
// a false result means that the list is unusable.
bool TxDatabaseRangeList::Store(ObStream& stream) const {
    stream << GetCount();
    if (stream.GetError() != ERRCODE_NONE) return false;
    for (uint16_t i = 0; i < GetCount(); ++i) {
        const TxDatabaseRange* range = GetRange(i);
        if (!range || !range->Store(stream)) return false;
    }
    return true;
}

// All or nothing: the old content goes first, and any failure leaves the list empty with an error
// on the stream. The records need not be in order, since Insert puts each in its place.
bool TxDatabaseRangeList::Load(ObStream& stream) {
    FreeAll();
    uint16_t count = 0;
    stream >> count;
    // The count is checked against the collection's capacity before any record is read.
    bool ok = stream.GetError() == ERRCODE_NONE && count <= TXCOLL_MAXCOUNT;
    for (uint16_t i = 0; ok && i < count; ++i) {
        // Without memory the record cannot be consumed: the load stops.
        TxDatabaseRange* range = new (std::nothrow) TxDatabaseRange(stream);
        if (!range) {
            stream.SetError(ERRCODE_IO_OUTOFMEMORY);
            ok = false;
            break;
        }
        // A refused insert is a name held twice (or a full list).
        if (stream.GetError() != ERRCODE_NONE || !Insert(range)) {
            // The list has not taken the range, so it is still owned here.
            delete range;
            ok = false;
        }
    }
    if (!ok) {
        FreeAll();
        // Needed for an excessive count or a refused name, where the stream itself has met no
        // error.
        stream.SetError(ERRCODE_IO_WRONGFORMAT);
    }
    return ok;
}
