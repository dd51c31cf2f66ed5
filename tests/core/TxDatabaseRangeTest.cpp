/*
 * Tests database ranges, the lists that hold them and their binary stream form. The range tests
 * build one sample range, change it through a reference update or an area move, and compare a
 * one-line text of its area and field numbers with the expected text. The list tests look at order
 * by name, look-up by cell and area, and what becomes of ranges when cells or tables go. The
 * stream tests store and reload lists, then feed hand-written records with one value spoiled to
 * check that a bad stream is refused as a whole.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAreaUpdate.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "rtools/ObStream.h"

namespace {

// The parameter is 32 bits wide, so 16-bit fields and 8-bit codes all pass without narrowing.
std::string N(uint32_t v) { return std::to_string(v); }

// The range's area and its fields in use, as one line:
//   "2-8 0-20 | keys 3,5 | query 3 &5 |7 | sub 3:5/9,7/1 5:7/9"
// (& AND, | OR; sub: group field, then column/function pairs).
std::string Describe(const TxDatabaseRange& r) {
    // The table is fetched but left out of the text, so a test that cares about the table has to
    // check it itself. Sort direction and filter values are left out too.
    uint16_t tab, c1, r1, c2, r2;
    r.GetArea(tab, c1, r1, c2, r2);
    std::string s = N(c1) + "-" + N(c2) + " " + N(r1) + "-" + N(r2) + " | keys";
    TxSortParams sort;
    r.GetSortParam(sort);
    for (uint16_t i = 0; i < sort.GetKeyCount(); ++i) s += (i ? "," : " ") + N(sort.nField[i]);
    s += " | query";
    TxQueryParams query;
    r.GetQueryParam(query);
    for (uint16_t i = 0; i < query.GetEntryCount(); ++i)
        s += std::string(" ") +
             (i == 0                                    ? ""
              : query.aEntry[i].nConnect == TX_QUERY_OR ? "|"
                                                        : "&") +
             N(query.aEntry[i].nField);
    s += " | sub";
    TxSubTotalParams sub;
    r.GetSubTotalParam(sub);
    // Stops at the first group that is not active, so an active group behind a gap would not show.
    // A group that is active but has no columns prints as its field and a bare colon, such as
    // "5:".
    for (uint16_t g = 0; g < TX_MAXSUBTOTAL && sub.bGroupActive[g]; ++g) {
        s += " " + N(sub.nField[g]) + ":";
        for (uint16_t i = 0; i < sub.GetColumnCount(g); ++i)
            s += (i ? "," : "") + N(sub.GetColumns(g)[i]) + "/" + N(sub.GetFunctions(g)[i]);
    }
    return s;
}

// Range C1:I21 with header, by rows: sort keys on D and F, filter
// D = 1 AND F = 2 OR H = 3, subtotals by D over F (sum) and H (average),
// then by F over H (sum).
TxDatabaseRange MakeRange(bool byRow = true) {
    // The arguments are table 0, then first column 2, first row 0, last column 8 and last row 20,
    // all counted from 0 and inclusive.
    TxDatabaseRange r(String("Daten"), 0, 2, 0, 8, 20, byRow, true);
    TxSortParams sort;
    sort.bDoSort[0] = sort.bDoSort[1] = true;
    // The meaning of a key depends on the direction: sorting by rows it is a column (3 and 5), by
    // columns it is a row (4 and 10). Both pairs lie inside the area.
    sort.nField[0] = byRow ? 3 : 4;
    sort.nField[1] = byRow ? 5 : 10;
    sort.bAscending[1] = false;
    r.SetSortParam(sort);
    TxQueryParams query;
    const uint16_t fields[3] = {3, 5, 7};
    for (uint16_t i = 0; i < 3; ++i) {
        query.aEntry[i].bDoQuery = true;
        query.aEntry[i].nField = fields[i];
        // The values 1, 2 and 3 tell the entries apart after a deletion has moved them up;
        // DroppedEntryHandsOnItsOrGroup relies on the 3.
        query.aEntry[i].fVal = i + 1;
    }
    // A connector joins its entry to the one before it, so this OR stands between F and H.
    query.aEntry[2].nConnect = TX_QUERY_OR;
    r.SetQueryParam(query);
    TxSubTotalParams sub;
    sub.bGroupActive[0] = sub.bGroupActive[1] = true;
    sub.nField[0] = 3;
    sub.nField[1] = 5;
    const uint16_t cols1[2] = {5, 7}, funcs1[2] = {TX_SUBTOTAL_SUM, TX_SUBTOTAL_AVERAGE};
    const uint16_t cols2[1] = {7}, funcs2[1] = {TX_SUBTOTAL_SUM};
    // Groups are numbered from 1 here, but from 0 in bGroupActive, nField, GetColumnCount and
    // GetColumns. Group 1 therefore belongs to nField[0].
    sub.SetGroupColumns(1, cols1, funcs1, 2);
    sub.SetGroupColumns(2, cols2, funcs2, 1);
    r.SetSubTotalParam(sub);
    return r;
}

// The unchanged sample range, also the expected text of each case in which the update must not
// touch it. In the subtotal pairs 9 is the sum and 1 the average.
const char* const kStart = "2-8 0-20 | keys 3,5 | query 3 &5 |7 | sub 3:5/9,7/1 5:7/9";

// One call of UpdateReference on a fresh sample range, with the text Describe must give
// afterwards.
struct UpdateCase {
    const char* name;
    // 0 inserts or deletes, 1 copies, 2 moves. The copy case expects no change at all.
    uint16_t mode;
    // For mode 0 these are the cells that shift, at their place before the shift. For mode 2 it is
    // the block at its new place, so the old place is this area less dx, dy and dz.
    uint16_t c1, r1, t1, c2, r2, t2;  // the changed area
    // A negative shift is a deletion of the cells just before the area: c1 = 6 with dx = -1
    // deletes column 5, and r1 = 23 with dy = -5 deletes rows 18 to 22.
    int16_t dx, dy, dz;
    const char* expected;
};

// Deleting to the sheet's end needs a start one past the last row: r1 = 8192 with dy = -8177
// deletes rows 15 to 8191, so the range ends on 14. In "move the range" the target 12-18, 5-25
// less 10 and 5 gives 2-8, 0-20, the whole range, so it goes along. "move another block" comes
// from 2-3, 0-1, only a corner of it, so the range stays. Columns inserted from row 30 down shift
// no cell of a range that ends on row 20.
const UpdateCase kUpdateCases[] = {
    {"insert 2 columns inside", 0, 4, 0, 0, 255, 8191, 0, 2, 0, 0,
     "2-10 0-20 | keys 3,7 | query 3 &7 |9 | sub 3:7/9,9/1 7:9/9"},
    {"insert columns before", 0, 0, 0, 0, 255, 8191, 0, 3, 0, 0,
     "5-11 0-20 | keys 6,8 | query 6 &8 |10 | sub 6:8/9,10/1 8:10/9"},
    {"insert columns after", 0, 9, 0, 0, 255, 8191, 0, 3, 0, 0, kStart},
    {"insert columns below the range only", 0, 4, 30, 0, 255, 8191, 0, 2, 0, 0, kStart},
    {"insert columns on another table", 0, 4, 0, 1, 255, 8191, 1, 2, 0, 0, kStart},
    // Column F (5) deleted: its key, entry and group go; the rest moves up.
    {"delete a field column", 0, 6, 0, 0, 255, 8191, 0, -1, 0, 0, "2-7 0-20 | keys 3 | query 3 |6 | sub 3:6/1"},
    // Column D (3) deleted: entry F takes the first place, H keeps its OR.
    {"delete the first field column", 0, 4, 0, 0, 255, 8191, 0, -1, 0, 0, "2-7 0-20 | keys 4 | query 4 |6 | sub 4:6/9"},
    // Columns H..I deleted: their entry and columns go, and the OR group of
    // H with them; the area ends on G, its last column left.
    {"delete the last columns", 0, 9, 0, 0, 255, 8191, 0, -2, 0, 0, "2-6 0-20 | keys 3,5 | query 3 &5 | sub 3:5/9 5:"},
    // Rows 18..22: three rows of the range and two below it.
    {"delete rows across the end", 0, 0, 23, 0, 255, 8191, 0, 0, -5, 0,
     "2-8 0-17 | keys 3,5 | query 3 &5 |7 | sub 3:5/9,7/1 5:7/9"},
    {"delete rows through the last row", 0, 0, 8192, 0, 255, 8192, 0, 0, -8177, 0,
     "2-8 0-14 | keys 3,5 | query 3 &5 |7 | sub 3:5/9,7/1 5:7/9"},
    {"insert rows", 0, 0, 5, 0, 255, 8191, 0, 0, 2, 0, "2-8 0-22 | keys 3,5 | query 3 &5 |7 | sub 3:5/9,7/1 5:7/9"},
    {"move the range", 2, 12, 5, 0, 18, 25, 0, 10, 5, 0,
     "12-18 5-25 | keys 13,15 | query 13 &15 |17 | sub 13:15/9,17/1 15:17/9"},
    {"move another block", 2, 12, 5, 0, 13, 6, 0, 10, 5, 0, kStart},
    {"copy", 1, 0, 0, 0, 255, 8191, 0, 1, 1, 0, kStart},
};

}  // namespace

// The first check pins the starting text, so that a wrong sample range is not mistaken for a wrong
// update.
TEST(TxDatabaseRangeTest, FieldsFollowTheCells) {
    ASSERT_EQ(Describe(MakeRange()), kStart);
    for (const UpdateCase& c : kUpdateCases) {
        // A new range for each case keeps the shifts from adding up.
        TxDatabaseRange r = MakeRange();
        r.UpdateReference(nullptr, c.mode, c.c1, c.r1, c.t1, c.c2, c.r2, c.t2, c.dx, c.dy, c.dz);
        EXPECT_EQ(Describe(r), c.expected) << c.name;
    }
}

TEST(TxDatabaseRangeTest, DroppedEntryHandsOnItsOrGroup) {
    // D = 1 OR F = 2 AND H = 3 without column F: D OR H, not D AND H.
    TxDatabaseRange r = MakeRange();
    TxQueryParams q;
    r.GetQueryParam(q);
    // Turns the sample's connectors round, so that the OR sits on the entry about to be dropped
    // and the AND on the one that survives.
    q.aEntry[1].nConnect = TX_QUERY_OR;
    q.aEntry[2].nConnect = TX_QUERY_AND;
    r.SetQueryParam(q);
    // Deletes column 5. H moves from 7 to 6 and takes the second place in the filter.
    r.UpdateReference(nullptr, 0, 6, 0, 0, 255, 8191, 0, -1, 0, 0);
    r.GetQueryParam(q);
    EXPECT_EQ(q.GetEntryCount(), 2);
    EXPECT_EQ(q.aEntry[1].nField, 6);
    EXPECT_EQ(q.aEntry[1].nConnect, TX_QUERY_OR);
    // The value moves up together with its field: 3 was given to the third entry.
    EXPECT_EQ(q.aEntry[1].fVal, 3.0);
    // Moving entries up must leave the last of the eight places free, not a second copy of an
    // entry.
    EXPECT_FALSE(q.aEntry[7].bDoQuery);
}

TEST(TxDatabaseRangeTest, ByColumnsKeysFollowRows) {
    // Keys of a sort by columns name rows 4 and 10.
    TxDatabaseRange r = MakeRange(false);
    // The key on row 10 moves to 13; the one on row 4 lies before the insertion and stays.
    r.UpdateReference(nullptr, 0, 0, 6, 0, 255, 8191, 0, 0, 3, 0);  // 3 rows inserted at row 6
    TxSortParams sort;
    r.GetSortParam(sort);
    EXPECT_EQ(sort.GetKeyCount(), 2);
    EXPECT_EQ(sort.nField[0], 4);
    EXPECT_EQ(sort.nField[1], 13);
    // The shifting area starts on row 14, so the row that goes is 13, where the second key now
    // stands. The key is dropped rather than moved to a neighbouring row.
    r.UpdateReference(nullptr, 0, 0, 14, 0, 255, 8191, 0, 0, -1, 0);  // row 13 deleted
    r.GetSortParam(sort);
    EXPECT_EQ(sort.GetKeyCount(), 1);
    EXPECT_EQ(sort.nField[0], 4);
}

TEST(TxDatabaseRangeTest, MoveAreaShiftsByTheFirstColumn) {
    TxDatabaseRange r = MakeRange();
    // The first column goes from 2 to 4, so each field moves by 2: D from 3 to 5, F from 5 to 7.
    // Column 9 lies past the new last column 8, so the filter entry and subtotal columns on H are
    // dropped. The second group stays active without columns, as its own field 7 is still inside.
    r.MoveArea(0, 4, 0, 8, 20);  // two columns further, two narrower: H (7) lands on 9
    EXPECT_EQ(Describe(r), "4-8 0-20 | keys 5,7 | query 5 &7 | sub 5:7/9 7:");
}

TEST(TxDatabaseRangeTest, GetAndSetMoveOnlyTheirFields) {
    // Table 2, columns 1 to 3, rows 2 to 4. The numbers differ among the corners, so that a
    // mixed-up pair would show in the checks below.
    TxDatabaseRange r(String("X"), 2, 1, 2, 3, 4, false, true);
    TxSortParams sort;
    sort.bUserDef = true;
    sort.nUserIndex = 3;
    sort.bCaseSens = true;
    // A column that is not the range's own: the area in the parameters must not overwrite that of
    // the range, and the read below gives 1 again.
    sort.nCol1 = 99;
    r.SetSortParam(sort);
    TxSortParams got;
    // Set to values other than those in sort, so the checks can tell a field left alone from one
    // that was filled in.
    got.bUserDef = false;
    got.nUserIndex = 7;
    r.GetSortParam(got);
    EXPECT_EQ(got.nCol1, 1);
    EXPECT_EQ(got.nRow2, 4);
    EXPECT_FALSE(got.bByRow);
    EXPECT_TRUE(got.bHasHeader);
    EXPECT_TRUE(got.bCaseSens);
    EXPECT_FALSE(got.bUserDef);  // the user list is not kept in a range
    EXPECT_EQ(got.nUserIndex, 7);

    TxSubTotalParams sub;
    const uint16_t cols[1] = {2}, funcs[1] = {TX_SUBTOTAL_MAX};
    sub.SetGroupColumns(1, cols, funcs, 1);
    r.SetSubTotalParam(sub);
    TxSubTotalParams out;
    r.GetSubTotalParam(out);
    EXPECT_EQ(out.GetColumnCount(0), 1);
    // A default set has no columns. It must replace the stored lists, and reading it into the
    // filled out must clear that one as well, down to a null column pointer.
    r.SetSubTotalParam(TxSubTotalParams());
    r.GetSubTotalParam(out);  // the old column list does not stay behind
    EXPECT_EQ(out.GetColumnCount(0), 0);
    EXPECT_EQ(out.GetColumns(0), nullptr);

    TxImportParams imp;
    imp.aStatement = String("SELECT *");
    imp.nQueryShellId = 4;
    r.SetImportParam(imp);
    TxImportParams impOut;
    r.GetImportParam(impOut);
    EXPECT_EQ(impOut.aStatement, String("SELECT *"));
    EXPECT_EQ(impOut.nQueryShellId, 4u);
    // Comes from the range's area, not from the import parameters that were set.
    EXPECT_EQ(impOut.nCol2, 3);
}

TEST(TxDatabaseRangeListTest, SortedByNameWithoutCase) {
    TxDatabaseRangeList list;
    for (const char* name : {"Beta", "alpha", "Gamma"})
        ASSERT_TRUE(list.Insert(new TxDatabaseRange(String(name), 0, 0, 0, 1, 1)));
    // Differs from "alpha" only in case and has another area, so the refusal must come from the
    // name alone.
    auto* twin = new TxDatabaseRange(String("ALPHA"), 0, 5, 5, 6, 6);
    EXPECT_FALSE(list.Insert(twin));
    // A refused range still belongs to the caller; those accepted are left to the list and are not
    // deleted here.
    delete twin;
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetRange(0)->GetName(), String("alpha"));
    EXPECT_EQ(list.GetRange(2)->GetName(), String("Gamma"));

    // The index counts on failure too: it is then the place where the name would go. "Delta"
    // belongs between "Beta" (1) and "Gamma" (2), so it gives 2; "Zeta" gives the count, 3.
    struct Find {
        const char* name;
        bool found;
        uint16_t index;
    };
    const Find finds[] = {{"BETA", true, 1},   {"alpha", true, 0}, {"gamma", true, 2},
                          {"Delta", false, 2}, {"Zeta", false, 3}, {"", false, 0}};
    for (const Find& f : finds) {
        // Starts on a place that cannot occur, so a search that fails without writing the index is
        // caught.
        uint16_t index = 99;
        EXPECT_EQ(list.SearchName(String(f.name), index), f.found) << f.name;
        EXPECT_EQ(index, f.index) << f.name;
    }
}

TEST(TxDatabaseRangeListTest, FindByCellAndArea) {
    TxDatabaseRangeList list;
    // The order of insertion is the reverse of the name order for the two overlapping ranges on
    // table 0, which lets the look-up below show which order it follows.
    list.Insert(new TxDatabaseRange(String("Zwei"), 0, 0, 0, 5, 5));
    list.Insert(new TxDatabaseRange(String("Eins"), 0, 2, 2, 8, 8));
    list.Insert(new TxDatabaseRange(String("Drei"), 1, 0, 0, 5, 5));
    struct Cell {
        uint16_t col, row, tab;
        const char* expected;  // null: none
    };
    // Cell 3,3 lies in both "Zwei" and "Eins"; the first by name wins. Cell 8,8 is a last corner
    // and still inside, while column 9 is out.
    const Cell cells[] = {{3, 3, 0, "Eins"},  {0, 0, 0, "Zwei"}, {8, 8, 0, "Eins"},
                          {9, 8, 0, nullptr}, {0, 0, 1, "Drei"}, {0, 0, 2, nullptr}};
    for (const Cell& c : cells) {
        // Takes column, row, table, whereas GetDBAtArea takes the table first.
        TxDatabaseRange* r = list.GetDBAtCursor(c.col, c.row, c.tab);
        const std::string got = r ? std::string(r->GetName().GetStr()) : "none";
        EXPECT_EQ(got, c.expected ? c.expected : "none") << c.col << "," << c.row << "," << c.tab;
    }
    ASSERT_NE(list.GetDBAtArea(0, 0, 0, 5, 5), nullptr);
    EXPECT_EQ(list.GetDBAtArea(0, 0, 0, 5, 5)->GetName(), String("Zwei"));
    // An area must match in all its corners: one row fewer finds nothing, although the area lies
    // within "Zwei".
    EXPECT_EQ(list.GetDBAtArea(0, 0, 0, 5, 4), nullptr);
    EXPECT_EQ(list.GetDBAtArea(2, 0, 0, 5, 5), nullptr);
}

TEST(TxDatabaseRangeListTest, UpdateReferenceReachesEveryRange) {
    TxDatabaseRangeList list;
    list.Insert(new TxDatabaseRange(String("A"), 0, 2, 0, 4, 4));
    list.Insert(new TxDatabaseRange(String("B"), 0, 6, 0, 8, 4));
    // One column inserted at 5: A ends on column 4 and stays, B moves from 6-8 to 7-9.
    list.UpdateReference(0, 5, 0, 0, 255, 8191, 0, 1, 0, 0);
    EXPECT_TRUE(list.GetRange(0)->IsArea(0, 2, 0, 4, 4));
    EXPECT_TRUE(list.GetRange(1)->IsArea(0, 7, 0, 9, 4));
}

TEST(TxDatabaseRangeListTest, RangesFollowDeletedCellsAndTables) {
    TxDatabaseRangeList list;
    list.Insert(new TxDatabaseRange(String("A"), 0, 0, 10, 3, 20));
    list.Insert(new TxDatabaseRange(String("B"), 0, 0, 30, 3, 40));
    list.Insert(new TxDatabaseRange(String("C"), 2, 0, 10, 3, 20));
    // Rows 9..23 deleted on table 0: every row of A goes, B moves up.
    list.UpdateReference(0, 0, 24, 0, 255, 8191, 0, 0, -15, 0);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetRange(0)->GetName(), "B");
    EXPECT_TRUE(list.GetRange(0)->IsArea(0, 0, 15, 3, 25));
    EXPECT_TRUE(list.GetRange(1)->IsArea(2, 0, 10, 3, 20));
    // A table inserted before table 2, then table 0 deleted.
    list.UpdateInsertTab(1);
    // C was on table 2, at or behind the new table 1, and so moves to 3. The deletion of table 0
    // then takes B away and brings C back to 2.
    EXPECT_EQ(list.GetRange(1)->GetTab(), 3);
    list.UpdateDeleteTab(0);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetRange(0)->GetName(), "C");
    EXPECT_EQ(list.GetRange(0)->GetTab(), 2);
}

// ---------------------------------------------------------------------------
// The stream

namespace {

// The sample range with its options set and a fourth filter entry added, so that RoundTrip has
// more than default values to carry. Each block is read, changed and set again, which keeps the
// keys, entries and groups of MakeRange.
TxDatabaseRange MakeFullRange() {
    TxDatabaseRange r = MakeRange();
    TxSortParams sort;
    r.GetSortParam(sort);
    sort.bCaseSens = true;
    sort.bIncludePattern = false;
    sort.bInplace = false;
    sort.nDestTab = 2;
    sort.nDestCol = 30;
    sort.nDestRow = 400;
    r.SetSortParam(sort);
    TxQueryParams q;
    r.GetQueryParam(q);
    q.bInplace = false;
    q.bRegExp = true;
    q.bCaseSens = true;
    q.bDuplicate = false;
    q.nDestTab = 1;
    q.nDestCol = 9;
    q.nDestRow = 8000;
    q.aEntry[0].nOp = TX_QUERY_NOT_EQUAL;
    q.aEntry[0].bQueryByString = true;
    // Holds a byte above 0x7F to take non-ASCII text through the stream. The escape ends at the
    // "l", which is no hex digit.
    q.aEntry[0].aStr = String("M\xFCller");
    // The stored form of these tests carries no value of its own.
    q.aEntry[1].nOp = TX_QUERY_EMPTY;
    q.aEntry[1].fVal = TX_QUERY_VALUE_EMPTY;
    q.aEntry[2].nOp = TX_QUERY_NOT_EMPTY;
    q.aEntry[2].fVal = TX_QUERY_VALUE_NOT_EMPTY;
    q.aEntry[3].bDoQuery = true;
    q.aEntry[3].nField = 4;
    q.aEntry[3].nOp = TX_QUERY_GREATER_EQUAL;
    q.aEntry[3].fVal = -2.5;
    q.aEntry[3].nConnect = TX_QUERY_OR;
    r.SetQueryParam(q);
    TxSubTotalParams sub;
    r.GetSubTotalParam(sub);
    sub.bRemoveOnly = true;
    sub.bReplace = false;
    sub.bPagebreak = true;
    sub.bCaseSens = true;
    sub.bDoSort = false;
    sub.bAscending = false;
    sub.bIncludePattern = true;
    sub.bUserDef = true;
    r.SetSubTotalParam(sub);
    TxImportParams imp;
    imp.bImport = true;
    imp.aDBName = String("Adressen");
    imp.aStatement = String("SELECT * FROM \"Kunden\"");
    // These last fields are not restored by loading: RoundTrip expects 1 for the option, 0 for the
    // id and null for the connection.
    imp.nStatementOption = 3;
    imp.nQueryShellId = 12;
    // Any pointer other than null does here; it only has to differ from the null expected after
    // loading.
    imp.pConnection = reinterpret_cast<VrnConnection*>(&imp);
    r.SetImportParam(imp);
    return r;
}

// Copies up to the end of the data, so the result does not depend on the stream living on.
std::vector<uint8_t> Bytes(MemoryStream& s) {
    const uint8_t* p = s.GetData();
    return std::vector<uint8_t>(p, p + s.GetEndOfData());
}

// A list of one range as the stored form has it, written field by field,
// so that single values can be spoiled.
struct Rec {
    uint16_t count = 1;
    uint16_t area[5] = {0, 1, 1, 4, 9};  // table, first column, first row, last column, last row
    uint8_t byRow = 1;
    uint8_t keyDo = 1;
    uint16_t keyField = 2;
    uint8_t entryOp = 0;
    uint8_t entryByString = 0;
    // With operator 0 and not by string, 66 is the stored mark of the test for empty, not a number
    // to compare with.
    double entryValue = 66.0;
    uint8_t entryConnect = 0;
    uint16_t groupField = 3;
    uint16_t groupCount = 2;
    uint16_t groupCol = 4;
    uint8_t groupFunc = 9;
    bool secondRecord = false;  // another range named "db" again
};

// Must keep to the order and widths that the range reads. The casts matter: the operand's type
// picks the stream operator, so a plain int would not write the one or two bytes meant.
void WriteRecord(ObStream& s, const Rec& r, const char* name) {
    s << String(name);
    for (uint16_t v : r.area) s << v;
    s << r.byRow << uint8_t(1) << uint8_t(0) << uint8_t(1) << uint8_t(1);  // header, sort options
    s << uint16_t(0) << uint16_t(0) << uint16_t(0);
    s << uint8_t(1) << uint8_t(0) << uint8_t(0) << uint8_t(1);  // filter options
    s << uint16_t(0) << uint16_t(0) << uint16_t(0);
    for (int i = 0; i < 8; ++i) s << uint8_t(i == 1);  // subtotal options
    s << uint8_t(0) << uint8_t(0);                     // imported, reserved
    s << String() << String() << String() << String("Quelle") << String("SELECT 1");
    // Three keys of 4 bytes each: a flag, a 16-bit field and another flag. Unused keys are written
    // too, since the places are fixed.
    for (int i = 0; i < 3; ++i) s << uint8_t(i == 0 ? r.keyDo : 0) << uint16_t(i == 0 ? r.keyField : 0) << uint8_t(1);
    for (int i = 0; i < 8; ++i) {
        if (i == 0)
            s << uint8_t(1) << uint16_t(2) << r.entryOp << r.entryByString << String() << r.entryValue
              << r.entryConnect;
        else
            s << uint8_t(0) << uint16_t(0) << uint8_t(0) << uint8_t(0) << String() << 0.0 << uint8_t(0);
    }
    for (int g = 0; g < 3; ++g) {
        // Unlike keys and entries, the groups vary in length: the count is followed by that many
        // pairs. A count of 257 really writes 257 pairs, so the refusal comes from the limit and
        // not from a short stream.
        const uint16_t count = g == 0 ? r.groupCount : 0;
        s << uint8_t(g == 0) << uint16_t(g == 0 ? r.groupField : 0) << count;
        for (uint16_t i = 0; i < count; ++i) s << r.groupCol << r.groupFunc;
    }
}

std::vector<uint8_t> WriteList(const Rec& r) {
    MemoryStream s;
    // The count is taken from the record and not from what follows, so it can promise more ranges
    // than are written.
    s << uint16_t(r.secondRecord ? 2 : r.count);
    WriteRecord(s, r, "db");
    // "db" and "DB" are the same name to a list, which makes the second record a duplicate.
    if (r.secondRecord) WriteRecord(s, r, "DB");
    return Bytes(s);
}

}  // namespace

TEST(TxDatabaseRangeStreamTest, RoundTrip) {
    TxDatabaseRangeList list;
    // MakeFullRange returns by value, so Clone supplies the separate object that the list can take
    // over.
    list.Insert(MakeFullRange().Clone());
    list.Insert(new TxDatabaseRange(String("Leer"), 3, 0, 0, 0, 0));
    MemoryStream out;
    ASSERT_TRUE(list.Store(out));
    std::vector<uint8_t> bytes = Bytes(out);

    TxDatabaseRangeList loaded;
    // Old content, to show that loading replaces the list instead of adding to it.
    loaded.Insert(new TxDatabaseRange(String("Alt"), 0, 0, 0, 0, 0));
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(in.GetError(), ERRCODE_NONE);
    // Load must stop exactly at the end of its own data, or whatever follows in a larger stream
    // would be read from the wrong place.
    EXPECT_EQ(in.Tell(), bytes.size());
    ASSERT_EQ(loaded.GetCount(), 2);  // the old range is gone
    EXPECT_TRUE(*loaded.GetRange(0) == *list.GetRange(0));
    EXPECT_TRUE(*loaded.GetRange(1) == *list.GetRange(1));

    TxQueryParams q;
    loaded.GetRange(0)->GetQueryParam(q);
    EXPECT_EQ(q.aEntry[0].nOp, TX_QUERY_NOT_EQUAL);
    EXPECT_EQ(q.aEntry[1].nOp, TX_QUERY_EMPTY);
    EXPECT_EQ(q.aEntry[2].nOp, TX_QUERY_NOT_EMPTY);
    EXPECT_EQ(q.aEntry[3].fVal, -2.5);
    TxImportParams imp;
    loaded.GetRange(0)->GetImportParam(imp);
    EXPECT_EQ(imp.nStatementOption, 1);
    EXPECT_EQ(imp.nQueryShellId, 0u);
    EXPECT_EQ(imp.pConnection, nullptr);
    EXPECT_EQ(imp.aDBName, String("Adressen"));
}

// Tests for empty and not empty are stored as "equal" with the values 66 and 67. A true comparison
// with one of these numbers would look the same, so it is stored as text "66" or "67" and comes
// back as a comparison by string. Other operators do not clash: "less 66" keeps its number.
TEST(TxDatabaseRangeStreamTest, EmptyTestsKeepTheStoredFormAndNumbersStayNumbers) {
    struct Case {
        const char* name;
        uint16_t op;
        bool byString;
        double value;
        // Stored: operator, by string, value, text.
        uint8_t storedOp;
        uint8_t storedByString;
        double storedValue;
        const char* storedText;
        // Read back.
        uint16_t loadedOp;
        bool loadedByString;
    };
    const Case cases[] = {
        {"empty", TX_QUERY_EMPTY, false, 0.0, 0, 0, 66.0, "", TX_QUERY_EMPTY, false},
        {"not empty", TX_QUERY_NOT_EMPTY, true, 5.0, 0, 0, 67.0, "", TX_QUERY_NOT_EMPTY, false},
        {"equal 66", TX_QUERY_EQUAL, false, 66.0, 0, 1, 66.0, "66", TX_QUERY_EQUAL, true},
        {"equal 67", TX_QUERY_EQUAL, false, 67.0, 0, 1, 67.0, "67", TX_QUERY_EQUAL, true},
        {"less 66", TX_QUERY_LESS, false, 66.0, 1, 0, 66.0, "", TX_QUERY_LESS, false},
        {"not equal", TX_QUERY_NOT_EQUAL, false, 1.0, 5, 0, 1.0, "", TX_QUERY_NOT_EQUAL, false},
    };
    for (const Case& c : cases) {
        TxDatabaseRange r(String("R"), 0, 0, 0, 3, 3);
        TxQueryParams q;
        q.aEntry[0].bDoQuery = true;
        q.aEntry[0].nOp = c.op;
        q.aEntry[0].bQueryByString = c.byString;
        q.aEntry[0].fVal = c.value;
        r.SetQueryParam(q);
        MemoryStream out;
        ASSERT_TRUE(r.Store(out));
        // Entry 0 follows the fixed part, three 4-byte keys and ...
        std::vector<uint8_t> bytes = Bytes(out);
        MemoryStream reader(bytes.data(), uint32_t(bytes.size()));
        String name, text;
        reader >> name;
        // Skips 41 bytes: the area (10), direction, header and sort options (5), three 16-bit
        // values (6), filter options (4), three more values (6), subtotal options (8), and the
        // imported and reserved bytes (2).
        reader.SeekRel(10 + 5 + 6 + 4 + 6 + 8 + 2);
        for (int i = 0; i < 5; ++i) reader >> text;  // three empty, source, statement
        // The three sort keys, 3 times 4 bytes.
        reader.SeekRel(12);
        uint8_t active, op, byString, connect;
        uint16_t field;
        double value;
        // The variable types set how many bytes are read, so they have to match what WriteRecord
        // writes for an entry.
        reader >> active >> field >> op >> byString >> text >> value >> connect;
        EXPECT_EQ(op, c.storedOp) << c.name;
        EXPECT_EQ(byString, c.storedByString) << c.name;
        EXPECT_EQ(value, c.storedValue) << c.name;
        EXPECT_EQ(text, String(c.storedText)) << c.name;

        MemoryStream in(bytes.data(), uint32_t(bytes.size()));
        // The constructor has no result to return, so a failed read shows only in the stream's
        // error.
        TxDatabaseRange loaded(in);
        ASSERT_EQ(in.GetError(), ERRCODE_NONE) << c.name;
        loaded.GetQueryParam(q);
        EXPECT_EQ(q.aEntry[0].nOp, c.loadedOp) << c.name;
        EXPECT_EQ(q.aEntry[0].bQueryByString, c.loadedByString) << c.name;
    }
}

TEST(TxDatabaseRangeStreamTest, DamagedListsLeaveAnEmptyList) {
    struct Case {
        const char* name;
        std::function<void(Rec&)> spoil;
    };
    // The limits are tried with the first bad value where one is near: columns end at 255, rows at
    // 8191, operators at 5, connectors at 1. The turned corners put first column 5 behind last
    // column 4.
    const Case cases[] = {
        {"column past IV", [](Rec& r) { r.area[3] = 256; }},
        {"row past 8192", [](Rec& r) { r.area[4] = 8192; }},
        {"corners turned", [](Rec& r) { r.area[1] = 5; }},
        {"table past 255", [](Rec& r) { r.area[0] = 300; }},
        {"sort key past IV", [](Rec& r) { r.keyField = 256; }},
        {"operator 6", [](Rec& r) { r.entryOp = 6; }},
        {"connector 2", [](Rec& r) { r.entryConnect = 2; }},
        {"group field past IV", [](Rec& r) { r.groupField = 999; }},
        {"too many subtotal columns", [](Rec& r) { r.groupCount = 257; }},
        {"subtotal column past IV", [](Rec& r) { r.groupCol = 256; }},
        {"function code 12", [](Rec& r) { r.groupFunc = 12; }},
        {"count past the records", [](Rec& r) { r.count = 2; }},
        {"count past a collection", [](Rec& r) { r.count = 20000; }},
        {"name held twice", [](Rec& r) { r.secondRecord = true; }},
    };
    {
        // The unspoiled list loads; its stored "= 66" is the test for empty.
        std::vector<uint8_t> bytes = WriteList(Rec());
        MemoryStream in(bytes.data(), uint32_t(bytes.size()));
        TxDatabaseRangeList list;
        ASSERT_TRUE(list.Load(in));
        ASSERT_EQ(list.GetCount(), 1);
        TxQueryParams q;
        list.GetRange(0)->GetQueryParam(q);
        EXPECT_EQ(q.aEntry[0].nOp, TX_QUERY_EMPTY);
        // Byte by byte shorter, every stream is damaged.
        for (size_t len = 0; len < bytes.size(); ++len) {
            MemoryStream shortIn(bytes.data(), uint32_t(len));
            TxDatabaseRangeList l;
            EXPECT_FALSE(l.Load(shortIn)) << len;
            EXPECT_EQ(l.GetCount(), 0) << len;
            EXPECT_NE(shortIn.GetError(), ERRCODE_NONE) << len;
        }
    }
    for (const Case& c : cases) {
        Rec rec;
        c.spoil(rec);
        std::vector<uint8_t> bytes = WriteList(rec);
        MemoryStream in(bytes.data(), uint32_t(bytes.size()));
        TxDatabaseRangeList list;
        // An earlier range shows that a failed load leaves neither the old content nor a part of
        // the new.
        list.Insert(new TxDatabaseRange(String("Alt"), 0, 0, 0, 0, 0));
        EXPECT_FALSE(list.Load(in)) << c.name;
        EXPECT_EQ(list.GetCount(), 0) << c.name;
        EXPECT_NE(in.GetError(), ERRCODE_NONE) << c.name;
        // The list stays usable.
        EXPECT_TRUE(list.Insert(new TxDatabaseRange(String("Neu"), 0, 0, 0, 0, 0))) << c.name;
    }
}

TEST(TxDatabaseRangeStreamTest, StoreReportsAStreamThatFails) {
    TxDatabaseRangeList list;
    list.Insert(MakeFullRange().Clone());
    const uint8_t block[4] = {};
    // A stream over a constant block cannot be written, so Store has to pass the failure on in its
    // result.
    MemoryStream readOnly(block, sizeof block);
    EXPECT_FALSE(list.Store(readOnly));
}

// What the document asks of its database-range list: the range at a cell,
// at an area, and the reference update.
TEST(TxDatabaseRangeListTest, DocumentLookUps) {
    TxDatabaseRangeList ranges;
    ranges.Insert(new TxDatabaseRange(String("Daten"), 1, 2, 3, 4, 5, true, true));
    const TxDatabaseRange* range = ranges.GetDBAtCursor(3, 4, 1);
    ASSERT_NE(range, nullptr);
    uint16_t tab = 0, col1 = 0, row1 = 0, col2 = 0, row2 = 0;
    range->GetArea(tab, col1, row1, col2, row2);
    EXPECT_EQ(TxArea(tab, col1, row1, col2, row2), TxArea(1, 2, 3, 4, 5));
    EXPECT_TRUE(range->HasHeader());
    EXPECT_EQ(ranges.GetDBAtCursor(3, 4, 0), nullptr);
    EXPECT_EQ(ranges.GetDBAtArea(1, 2, 3, 4, 5), ranges.GetRange(0));
    // A column inserted at 0 on table 1 moves columns 2-4 to 3-5; the rows stay.
    ranges.UpdateReference(0, 0, 0, 1, 255, 8191, 1, 1, 0, 0);
    EXPECT_TRUE(ranges.GetRange(0)->IsArea(1, 3, 3, 5, 5));
}
