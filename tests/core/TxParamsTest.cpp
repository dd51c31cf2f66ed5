/*
 * Checks the parameter records of table operations such as sorting, filtering, subtotals and
 * import, along with helpers that scan formula arguments and look up function names. ExpectFields
 * compares a record's fields with a list of expected numbers, and ExpectEquality applies one
 * change at a time to a copy and compares it with the base in both directions. Several comparisons
 * leave fields out, so tests that depend on such a field read it directly instead of relying on
 * the equality operator. The last import record is shared by the whole process, so its test frees
 * it before and after use.
 */
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxParams.h"

namespace {

// Holds both values as doubles, so that flags, counts, enum values and real numbers fit in one
// list. Integers of up to 32 bits convert exactly. Texts are passed as their length and pointers
// as the result of a null test.
struct FieldRow {
    template <class A, class E>
    FieldRow(const char* n, A a, E e) : name(n), actual(static_cast<double>(a)), expected(static_cast<double>(e)) {}
    const char* name;
    double actual;
    double expected;
};

// A wrong field does not end the loop, so one run reports every field that differs, each with its
// record and field name.
void ExpectFields(const char* record, const std::vector<FieldRow>& rows) {
    for (const FieldRow& r : rows) {
        EXPECT_EQ(r.actual, r.expected) << record << "." << r.name;
    }
}

// A cleared record is not all zeros: sorting, for example, starts by rows, in place, with
// attributes and ascending in its keys. These flags must be set explicitly, as zeroing the memory
// would turn them off.
TEST(TxParamsTest, DefaultsAreTheClearedState) {
    const TxSortParams s;
    ExpectFields("sort", {{"nCol1", s.nCol1, 0},
                          {"nRow2", s.nRow2, 0},
                          {"bHasHeader", s.bHasHeader, 0},
                          {"bByRow", s.bByRow, 1},
                          {"bCaseSens", s.bCaseSens, 0},
                          {"bUserDef", s.bUserDef, 0},
                          {"nUserIndex", s.nUserIndex, 0},
                          {"bIncludePattern", s.bIncludePattern, 1},
                          {"bInplace", s.bInplace, 1},
                          {"nDestTab", s.nDestTab, 0},
                          {"bDoSort[0]", s.bDoSort[0], 0},
                          {"bDoSort[2]", s.bDoSort[2], 0},
                          {"nField[1]", s.nField[1], 0},
                          {"bAscending[0]", s.bAscending[0], 1},
                          {"bAscending[2]", s.bAscending[2], 1}});
    // Entry 7 is the last of the eight, so checking it shows that the whole array is initialised
    // and not just the first entries.
    const TxQueryParams q;
    ExpectFields("query", {{"bHasHeader", q.bHasHeader, 0},
                           {"bByRow", q.bByRow, 1},
                           {"bInplace", q.bInplace, 1},
                           {"bCaseSens", q.bCaseSens, 0},
                           {"bRegExp", q.bRegExp, 0},
                           {"bDuplicate", q.bDuplicate, 1},
                           {"nDestRow", q.nDestRow, 0},
                           {"entries", q.GetEntryCount(), 0},
                           {"entry 7 op", q.aEntry[7].nOp, 0},
                           {"entry 7 value", q.aEntry[7].fVal, 0.0},
                           {"entry 7 text", q.aEntry[7].aStr.Len(), 0},
                           {"entry 3 connect", q.aEntry[3].nConnect, 0}});
    // Subtotals start without attributes, whereas a sort starts with them. The getters count
    // groups from 0, so GetColumnCount(2) asks for group 3, and a group without columns gives a
    // null array.
    const TxSubTotalParams t;
    ExpectFields("subtotal", {{"bRemoveOnly", t.bRemoveOnly, 0},
                              {"bReplace", t.bReplace, 1},
                              {"bPagebreak", t.bPagebreak, 0},
                              {"bCaseSens", t.bCaseSens, 0},
                              {"bDoSort", t.bDoSort, 1},
                              {"bAscending", t.bAscending, 1},
                              {"bUserDef", t.bUserDef, 0},
                              {"bIncludePattern", t.bIncludePattern, 0},
                              {"group 1 used", t.bGroupActive[0], 0},
                              {"group 3 columns", t.GetColumnCount(2), 0},
                              {"group 1 array", t.GetColumns(0) == nullptr, 1}});
    // The function starts as the sum, so a new record already names something to calculate.
    const TxConsolidateParams c;
    ExpectFields("consolidate", {{"eFunction", c.eFunction, TX_SUBTOTAL_SUM},
                                 {"areas", c.GetAreaCount(), 0},
                                 {"bByCol", c.bByCol, 0},
                                 {"bByRow", c.bByRow, 0},
                                 {"bReferenceData", c.bReferenceData, 0}});
    const TxPivotParams p;
    ExpectFields("pivot", {{"nTab", p.nTab, 0},
                           {"labels", p.GetLabelCount(), 0},
                           {"nColCount", p.nColCount, 0},
                           {"nDataCount", p.nDataCount, 0},
                           {"aRowArr[7].nCol", p.aRowArr[7].nCol, 0},
                           {"bIgnoreEmptyRows", p.bIgnoreEmptyRows, 0},
                           {"bDetectCat", p.bDetectCat, 0}});
    // The statement option starts at 1, unlike the other import fields checked here.
    const TxImportParams i;
    ExpectFields("import", {{"bImport", i.bImport, 0},
                            {"nStatementOption", i.nStatementOption, 1},
                            {"nQueryShellId", i.nQueryShellId, 0},
                            {"pConnection", i.pConnection == nullptr, 1},
                            {"aDBName", i.aDBName.Len(), 0}});
    // The target is optional: a new record has no target at all, which differs from an empty text.
    const TxSolveParams v;
    EXPECT_FALSE(v.aTargetValue.has_value());
}

TEST(TxParamsTest, ClearRestoresTheDefaults) {
    TxQueryParams q;
    q.bInplace = false;
    q.nCol2 = 9;
    q.SetEntryText(String(">5"), 2);
    q.aEntry[2].fVal = 3.0;
    q.Clear();
    // This comparison ends at the first inactive entry, which is entry 0 after clearing. The old
    // content of entry 2 would not be noticed, so its fields are checked one by one below.
    EXPECT_TRUE(q == TxQueryParams());
    EXPECT_TRUE(q.aEntry[2].aStr.IsEmpty());
    EXPECT_EQ(q.aEntry[2].nOp, 0);
    EXPECT_EQ(q.aEntry[2].fVal, 0.0);

    // Subtotal groups keep their column lists, zeroed, and drop the rest.
    TxSubTotalParams t;
    const uint16_t cols[] = {3, 4};
    const uint16_t funcs[] = {TX_SUBTOTAL_SUM, TX_SUBTOTAL_MAX};
    // Groups are numbered from 1 in this call and from 0 in the arrays and getters, so group 2 is
    // index 1 below.
    t.SetGroupColumns(2, cols, funcs, 2);
    t.bGroupActive[1] = true;
    t.nField[1] = 7;
    t.bReplace = false;
    t.Clear();
    EXPECT_FALSE(t.bGroupActive[1]);
    EXPECT_EQ(t.nField[1], 0);
    EXPECT_TRUE(t.bReplace);
    // Clear keeps the column count of 2 and sets the columns and functions to 0. The count must
    // hold before the loop indexes the arrays.
    ASSERT_EQ(t.GetColumnCount(1), 2);
    for (uint16_t k = 0; k < 2; ++k) {
        EXPECT_EQ(t.GetColumns(1)[k], 0) << "column " << k;
        EXPECT_EQ(t.GetFunctions(1)[k], 0) << "function " << k;
    }

    // Clearing drops the areas and returns the function to the sum, not to zero.
    TxConsolidateParams c;
    c.SetAreas({TxArea(0, 1, 1, 2, 2)});
    c.eFunction = TX_SUBTOTAL_MIN;
    c.Clear();
    EXPECT_EQ(c.GetAreaCount(), 0);
    EXPECT_EQ(c.eFunction, TX_SUBTOTAL_SUM);

    TxImportParams i;
    i.aStatement = "SELECT 1";
    i.nQueryShellId = 4;
    i.nStatementOption = 0;
    i.Clear();
    EXPECT_TRUE(i.aStatement.IsEmpty());
    // The shell number is checked directly because the equality of import records ignores it.
    EXPECT_EQ(i.nQueryShellId, 0u);
    EXPECT_EQ(i.nStatementOption, 1);
}

// Copies own their texts, arrays, areas and labels: changing the original
// afterwards leaves the copy as it was, and an assignment replaces
// everything the target held.
TEST(TxParamsTest, CopiesAreDeep) {
    TxQueryParams q;
    q.SetEntryText(String("abc"), 0);
    TxQueryParams qc(q);
    q.aEntry[0].aStr = "xyz";
    EXPECT_EQ(qc.aEntry[0].aStr, "abc");

    TxSubTotalParams t;
    const uint16_t cols[] = {1, 2, 3};
    const uint16_t funcs[] = {9, 9, 1};
    t.SetGroupColumns(1, cols, funcs, 3);
    // The target first holds one column in group 1 and one in group 3. The assignment must enlarge
    // the first array to three columns and drop the other, not merge the two records.
    TxSubTotalParams tc;
    const uint16_t other[] = {8};
    tc.SetGroupColumns(1, other, other, 1);
    tc.SetGroupColumns(3, other, other, 1);
    tc = t;
    // This writes into the source's own array. If the assignment had copied just the pointer, the
    // copy would show 77.
    t.GetColumns(0)[0] = 77;
    EXPECT_EQ(tc.GetColumnCount(0), 3);
    EXPECT_EQ(tc.GetColumns(0)[0], 1);
    EXPECT_EQ(tc.GetFunctions(0)[2], 1);
    EXPECT_EQ(tc.GetColumnCount(2), 0) << "the target's old group 3 is dropped";

    const TxArea a1(0, 0, 0, 1, 1), a2(1, 2, 2, 3, 3), a3(2, 4, 4, 5, 5);
    TxConsolidateParams three;
    three.SetAreas({a1, a2, a3});
    TxConsolidateParams five;
    // The target starts with more areas than the source. After the assignment, index 3 must give
    // null, not one of the old areas.
    five.SetAreas({a3, a3, a3, a3, a3});
    five = three;
    ASSERT_EQ(five.GetAreaCount(), 3);
    EXPECT_TRUE(*five.GetArea(0) == a1);
    EXPECT_TRUE(*five.GetArea(2) == a3);
    EXPECT_EQ(five.GetArea(3), nullptr);
    // Replacing the source's areas releases nothing that the copy still uses.
    three.SetAreas({a2});
    EXPECT_EQ(five.GetAreaCount(), 3);

    TxPivotParams p;
    TxPivotFieldLabel label{String("Umsatz"), 3, 1, 4};
    p.SetLabels({label});
    TxPivotParams pc(p);
    p.ClearLabels();
    ASSERT_EQ(pc.GetLabelCount(), 1);
    // The label is compared itself, because the equality of pivot records looks at the number of
    // labels and not at their content.
    EXPECT_TRUE(*pc.GetLabel(0) == label);

    // The target text is optional, so both its presence and its content must be copied. Resetting
    // it in the source must not empty the copy.
    TxSolveParams v(TxRefAddress(1, 2, 0, true, true, true), TxRefAddress(3, 4, 0, false, false, false), String("100"));
    TxSolveParams vc;
    vc = v;
    v.aTargetValue.reset();
    ASSERT_TRUE(vc.aTargetValue.has_value());
    EXPECT_EQ(*vc.aTargetValue, "100");

    TxImportParams i;
    i.aDBName = "DSN";
    TxImportParams ic(i);
    i.aDBName = "other";
    EXPECT_EQ(ic.aDBName, "DSN");
}

// equal says whether the record must still equal the base after the change. A row with true names
// a field that the comparison ignores, or no change at all.
struct EqualityRow {
    const char* name;
    bool equal;
};

template <class Record>
void ExpectEquality(const Record& base, const std::vector<std::pair<EqualityRow, std::function<void(Record&)>>>& rows) {
    for (const auto& [row, change] : rows) {
        // Each row changes a new copy, so changes do not add up and a wrong result points to one
        // field. Comparing in both directions catches an operator that looks at just one side's
        // counts or flags.
        Record changed(base);
        change(changed);
        EXPECT_EQ(changed == base, row.equal) << row.name;
        EXPECT_EQ(base == changed, row.equal) << row.name << " (reversed)";
    }
}

// Keys are compared up to and including the first one not in use. The base uses key 1, so the
// field and order of the unused key 2 still count, while nothing in key 3 does, not even its own
// flag.
TEST(TxParamsTest, SortEquality) {
    TxSortParams base;
    base.bDoSort[0] = true;
    base.nField[0] = 2;
    ExpectEquality<TxSortParams>(
        base, {
                  {{"copy", true}, [](TxSortParams&) {}},
                  {{"first column", false}, [](TxSortParams& s) { s.nCol1 = 1; }},
                  {{"last row", false}, [](TxSortParams& s) { s.nRow2 = 1; }},
                  {{"header", false}, [](TxSortParams& s) { s.bHasHeader = true; }},
                  {{"by rows", false}, [](TxSortParams& s) { s.bByRow = false; }},
                  {{"case", false}, [](TxSortParams& s) { s.bCaseSens = true; }},
                  {{"user list", false}, [](TxSortParams& s) { s.bUserDef = true; }},
                  {{"user list index", false}, [](TxSortParams& s) { s.nUserIndex = 2; }},
                  {{"attributes", false}, [](TxSortParams& s) { s.bIncludePattern = false; }},
                  {{"in place", false}, [](TxSortParams& s) { s.bInplace = false; }},
                  {{"destination table", false}, [](TxSortParams& s) { s.nDestTab = 1; }},
                  {{"destination row", false}, [](TxSortParams& s) { s.nDestRow = 1; }},
                  {{"key 1 field", false}, [](TxSortParams& s) { s.nField[0] = 3; }},
                  {{"key 1 order", false}, [](TxSortParams& s) { s.bAscending[0] = false; }},
                  {{"key 2 in use", false}, [](TxSortParams& s) { s.bDoSort[1] = true; }},
                  {{"unused key 2 field", false}, [](TxSortParams& s) { s.nField[1] = 5; }},
                  {{"unused key 2 order", false}, [](TxSortParams& s) { s.bAscending[1] = false; }},
                  {{"key 3 field", true}, [](TxSortParams& s) { s.nField[2] = 5; }},
                  {{"key 3 in use after unused key 2", true}, [](TxSortParams& s) { s.bDoSort[2] = true; }},
              });
    // With all three keys in use the comparison reaches key 3, so the same kind of change that was
    // ignored above now makes the records differ.
    TxSortParams all(base);
    all.bDoSort[1] = all.bDoSort[2] = true;
    ExpectEquality<TxSortParams>(all,
                                 {
                                     {{"key 3 field with all keys", false}, [](TxSortParams& s) { s.nField[2] = 9; }},
                                     {{"key 3 off", false}, [](TxSortParams& s) { s.bDoSort[2] = false; }},
                                 });
}

// Entries are compared up to and including the first inactive one. Entry 0 is active and entry 1
// is not, so a text in entry 1 counts, while entries 2 and 3 are not reached, even when entry 3 is
// active.
TEST(TxParamsTest, QueryEquality) {
    TxQueryParams base;
    base.SetEntryText(String(">3"), 0);
    base.aEntry[0].nField = 1;
    ExpectEquality<TxQueryParams>(
        base,
        {
            {{"copy", true}, [](TxQueryParams&) {}},
            {{"first row", false}, [](TxQueryParams& q) { q.nRow1 = 4; }},
            {{"header", false}, [](TxQueryParams& q) { q.bHasHeader = true; }},
            {{"by rows", false}, [](TxQueryParams& q) { q.bByRow = false; }},
            {{"in place", false}, [](TxQueryParams& q) { q.bInplace = false; }},
            {{"case", false}, [](TxQueryParams& q) { q.bCaseSens = true; }},
            {{"regular expressions", false}, [](TxQueryParams& q) { q.bRegExp = true; }},
            {{"duplicates", false}, [](TxQueryParams& q) { q.bDuplicate = false; }},
            {{"destination column", false}, [](TxQueryParams& q) { q.nDestCol = 2; }},
            {{"entry field", false}, [](TxQueryParams& q) { q.aEntry[0].nField = 2; }},
            {{"entry value", false}, [](TxQueryParams& q) { q.aEntry[0].fVal = 1.5; }},
            {{"entry text", false}, [](TxQueryParams& q) { q.aEntry[0].aStr = "4"; }},
            {{"entry by string", false}, [](TxQueryParams& q) { q.aEntry[0].bQueryByString = true; }},
            {{"entry operator", false}, [](TxQueryParams& q) { q.aEntry[0].nOp = TX_QUERY_LESS; }},
            {{"entry connector", false}, [](TxQueryParams& q) { q.aEntry[0].nConnect = TX_QUERY_OR; }},
            {{"second entry active", false}, [](TxQueryParams& q) { q.aEntry[1].bDoQuery = true; }},
            {{"first inactive entry's text", false}, [](TxQueryParams& q) { q.aEntry[1].aStr = "x"; }},
            {{"entry after the first inactive", true}, [](TxQueryParams& q) { q.aEntry[2].nField = 9; }},
            {{"active entry after the first inactive", true}, [](TxQueryParams& q) { q.aEntry[3].bDoQuery = true; }},
        });
}

// Unlike sort keys, all three groups are compared, used or not. Columns and functions are compared
// by value, so setting the same lists again gives equal records although the arrays are new.
TEST(TxParamsTest, SubTotalEquality) {
    TxSubTotalParams base;
    const uint16_t cols[] = {2, 3};
    const uint16_t funcs[] = {9, 1};
    base.SetGroupColumns(1, cols, funcs, 2);
    base.bGroupActive[0] = true;
    // Just the second column differs from cols, so a comparison that looked no further than the
    // first one would miss it.
    const uint16_t other[] = {2, 4};
    ExpectEquality<TxSubTotalParams>(
        base, {
                  {{"copy", true}, [](TxSubTotalParams&) {}},
                  {{"last column", false}, [](TxSubTotalParams& t) { t.nCol2 = 5; }},
                  {{"remove only", false}, [](TxSubTotalParams& t) { t.bRemoveOnly = true; }},
                  {{"replace", false}, [](TxSubTotalParams& t) { t.bReplace = false; }},
                  {{"page break", false}, [](TxSubTotalParams& t) { t.bPagebreak = true; }},
                  {{"case", false}, [](TxSubTotalParams& t) { t.bCaseSens = true; }},
                  {{"sort first", false}, [](TxSubTotalParams& t) { t.bDoSort = false; }},
                  {{"ascending", false}, [](TxSubTotalParams& t) { t.bAscending = false; }},
                  {{"user list", false}, [](TxSubTotalParams& t) { t.bUserDef = true; }},
                  {{"user list index", false}, [](TxSubTotalParams& t) { t.nUserIndex = 1; }},
                  {{"attributes", false}, [](TxSubTotalParams& t) { t.bIncludePattern = true; }},
                  {{"group used", false}, [](TxSubTotalParams& t) { t.bGroupActive[2] = true; }},
                  {{"group field", false}, [](TxSubTotalParams& t) { t.nField[1] = 1; }},
                  {{"column", false}, [](TxSubTotalParams& t) { t.GetColumns(0)[1] = 7; }},
                  {{"function", false}, [](TxSubTotalParams& t) { t.GetFunctions(0)[0] = 4; }},
                  {{"column count", false}, [&](TxSubTotalParams& t) { t.SetGroupColumns(1, cols, funcs, 1); }},
                  {{"same columns anew", true}, [&](TxSubTotalParams& t) { t.SetGroupColumns(0, cols, funcs, 2); }},
                  {{"other columns", false}, [&](TxSubTotalParams& t) { t.SetGroupColumns(1, other, funcs, 2); }},
                  {{"columns of an unused group", false},
                   [&](TxSubTotalParams& t) { t.SetGroupColumns(3, other, funcs, 2); }},
              });
}

TEST(TxParamsTest, ConsolidatePivotSolveImportEquality) {
    TxConsolidateParams c;
    c.SetAreas({TxArea(0, 0, 0, 1, 1), TxArea(1, 0, 0, 1, 1)});
    ExpectEquality<TxConsolidateParams>(
        c, {
               {{"copy", true}, [](TxConsolidateParams&) {}},
               {{"destination table", false}, [](TxConsolidateParams& x) { x.nTab = 1; }},
               {{"function", false}, [](TxConsolidateParams& x) { x.eFunction = TX_SUBTOTAL_COUNT; }},
               {{"column labels", false}, [](TxConsolidateParams& x) { x.bByCol = true; }},
               {{"row labels", false}, [](TxConsolidateParams& x) { x.bByRow = true; }},
               {{"link", false}, [](TxConsolidateParams& x) { x.bReferenceData = true; }},
               {{"an area", false},
                [](TxConsolidateParams& x) {
                    // The number of areas and the first area stay the same, so the second area
                    // must be compared to see the difference.
                    x.SetAreas({TxArea(0, 0, 0, 1, 1), TxArea(2, 0, 0, 1, 1)});
                }},
               {{"no areas", false}, [](TxConsolidateParams& x) { x.ClearAreas(); }},
           });

    TxPivotParams p;
    const TxPivotField cols[] = {{1, 0, 0}, {2, 0, 0}};
    const TxPivotField data[] = {{3, TX_PIVOT_FUNC_SUM, 1}};
    // The row list has two entries but a count of 1. Entry 1 of aRowArr is therefore outside the
    // comparison, and changing it leaves the records equal, while raising nRowCount to 2 does not.
    p.SetFields(cols, cols, data, 2, 1, 1);
    p.SetLabels({TxPivotFieldLabel{String("A"), 0, 0, 0}});
    ExpectEquality<TxPivotParams>(
        p, {
               {{"copy", true}, [](TxPivotParams&) {}},
               {{"destination row", false}, [](TxPivotParams& x) { x.nRow = 3; }},
               {{"new table", false}, [](TxPivotParams& x) { x.nTab = TX_PIVOT_NEWTABLE; }},
               {{"ignore empty rows", false}, [](TxPivotParams& x) { x.bIgnoreEmptyRows = true; }},
               {{"repeat labels", false}, [](TxPivotParams& x) { x.bDetectCat = true; }},
               {{"column field", false}, [](TxPivotParams& x) { x.aColArr[1].nCol = 9; }},
               {{"row field mask", false}, [](TxPivotParams& x) { x.aRowArr[0].nFuncMask = TX_PIVOT_FUNC_AUTO; }},
               {{"data field count of functions", false}, [](TxPivotParams& x) { x.aDataArr[0].nFuncCount = 2; }},
               {{"row count", false}, [](TxPivotParams& x) { x.nRowCount = 2; }},
               {{"unused field entry", true}, [](TxPivotParams& x) { x.aRowArr[1].nCol = 9; }},
               {{"label text", true},
                [](TxPivotParams& x) {
                    // One label replaces one label. With the count unchanged the records stay
                    // equal, whereas clearing the labels makes them differ.
                    x.SetLabels({TxPivotFieldLabel{String("B"), 5, 1, 2}});
                }},
               {{"label count", false}, [](TxPivotParams& x) { x.ClearLabels(); }},
           });

    // The formula and variable cells are compared with their relative flags, so the same position
    // with one flag changed is a different cell here.
    const TxRefAddress f(1, 1, 0, true, true, true);
    const TxRefAddress w(2, 2, 0, true, true, true);
    ExpectEquality<TxSolveParams>(
        TxSolveParams(f, w, String("5")),
        {
            {{"copy", true}, [](TxSolveParams&) {}},
            {{"formula cell", false}, [](TxSolveParams& x) { x.aRefFormulaCell.SetRow(7); }},
            {{"variable cell relative", false}, [](TxSolveParams& x) { x.aRefVariableCell.SetColRel(false); }},
            {{"target text", false}, [](TxSolveParams& x) { x.aTargetValue = String("6"); }},
            {{"no target", false}, [](TxSolveParams& x) { x.aTargetValue.reset(); }},
        });
    // Two records without a target are equal, while a record with a target differs from one
    // without.
    EXPECT_TRUE(TxSolveParams() == TxSolveParams());

    // Names and statements are compared with their case, so "db" and "DB" differ. The query shell
    // number and the connection do not take part. The cast pointer is just a non-null value and is
    // not followed.
    TxImportParams i;
    i.aDBName = "db";
    i.aStatement = "SELECT *";
    ExpectEquality<TxImportParams>(
        i, {
               {{"copy", true}, [](TxImportParams&) {}},
               {{"area", false}, [](TxImportParams& x) { x.nRow2 = 10; }},
               {{"imported", false}, [](TxImportParams& x) { x.bImport = true; }},
               {{"data source", false}, [](TxImportParams& x) { x.aDBName = "DB"; }},
               {{"statement", false}, [](TxImportParams& x) { x.aStatement = "SELECT a"; }},
               {{"statement option", false}, [](TxImportParams& x) { x.nStatementOption = 0; }},
               {{"query shell", true}, [](TxImportParams& x) { x.nQueryShellId = 3; }},
               {{"connection", true}, [](TxImportParams& x) { x.pConnection = reinterpret_cast<VrnConnection*>(&x); }},
           });
}

// The two-character operators must be tried before "<" and ">", or "<=5" would be read as "less"
// with the text "=5". An operator counts at the very start alone: " <5" keeps its blank and means
// equality. After one operator the rest is text, so "=<3" looks for "<3".
TEST(TxParamsTest, SetEntryTextReadsTheOperator) {
    const struct {
        const char* criterion;
        uint16_t op;
        const char* text;
    } rows[] = {
        {"<>5", TX_QUERY_NOT_EQUAL, "5"}, {"<=5", TX_QUERY_LESS_EQUAL, "5"}, {">=a", TX_QUERY_GREATER_EQUAL, "a"},
        {"<5", TX_QUERY_LESS, "5"},       {">5", TX_QUERY_GREATER, "5"},     {"=", TX_QUERY_EQUAL, ""},
        {"abc", TX_QUERY_EQUAL, "abc"},   {"=<3", TX_QUERY_EQUAL, "<3"},     {"<", TX_QUERY_LESS, ""},
        {"<>", TX_QUERY_NOT_EQUAL, ""},   {"=\xE4", TX_QUERY_EQUAL, "\xE4"}, {" <5", TX_QUERY_EQUAL, " <5"},
    };
    for (const auto& r : rows) {
        TxQueryParams q;
        // The entry starts with another operator, so a criterion without one must set equality
        // itself. The other preset values show which fields the call leaves alone.
        q.aEntry[3].nOp = TX_QUERY_GREATER;
        q.aEntry[3].fVal = 2.5;
        q.aEntry[3].bQueryByString = true;
        q.aEntry[3].nConnect = TX_QUERY_OR;
        q.SetEntryText(String(r.criterion), 3);
        EXPECT_TRUE(q.aEntry[3].bDoQuery) << r.criterion;
        EXPECT_EQ(q.aEntry[3].nOp, r.op) << r.criterion;
        EXPECT_EQ(q.aEntry[3].aStr, r.text) << r.criterion;
        EXPECT_EQ(q.aEntry[3].fVal, 2.5) << r.criterion << ": value untouched";
        EXPECT_TRUE(q.aEntry[3].bQueryByString) << r.criterion << ": by string untouched";
        EXPECT_EQ(q.aEntry[3].nConnect, TX_QUERY_OR) << r.criterion << ": connector untouched";
    }
    TxQueryParams q;
    // An empty criterion leaves the entry inactive, whereas "=" alone activates it with an empty
    // text.
    q.SetEntryText(String(), 0);
    EXPECT_FALSE(q.aEntry[0].bDoQuery) << "empty criterion";
    // Valid entries are 0 to 7, so index 8 is ignored and nothing is written past the array.
    q.SetEntryText(String("5"), 8);
    EXPECT_TRUE(q == TxQueryParams()) << "entry 8";
}

// Deleting an entry moves all later ones up by one, active or not, and resets the last. With the
// fields 10, 11 and 12, entry 0 holds 11 afterwards.
TEST(TxParamsTest, DeleteEntryMovesTheRestUp) {
    TxQueryParams q;
    const char* texts[] = {"a", "b", "c"};
    for (uint16_t i = 0; i < 3; ++i) {
        q.SetEntryText(String(texts[i]), i);
        q.aEntry[i].nField = static_cast<uint16_t>(10 + i);
        q.aEntry[i].nConnect = i == 2 ? TX_QUERY_OR : TX_QUERY_AND;
    }
    // The last entry is filled too, with a gap of inactive ones before it, to show that the move
    // runs to the array's end and does not stop at the gap.
    q.aEntry[7].bDoQuery = true;
    q.aEntry[7].aStr = "last";
    q.aEntry[7].fVal = 7.0;
    q.DeleteEntry(0);
    // The count stops at the first inactive entry: entries 0 and 1 are counted, entry 6 behind the
    // gap is not.
    EXPECT_EQ(q.GetEntryCount(), 2);
    EXPECT_EQ(q.aEntry[0].aStr, "b");
    EXPECT_EQ(q.aEntry[0].nField, 11);
    EXPECT_EQ(q.aEntry[1].aStr, "c");
    EXPECT_EQ(q.aEntry[1].nConnect, TX_QUERY_OR);
    EXPECT_FALSE(q.aEntry[2].bDoQuery);
    EXPECT_TRUE(q.aEntry[6].bDoQuery) << "entry 7 moved to 6";
    EXPECT_EQ(q.aEntry[6].aStr, "last");
    // Every field of the vacated entry must be reset, or the last criterion would exist twice, in
    // entries 6 and 7.
    const TxQueryEntry& e = q.aEntry[7];
    EXPECT_FALSE(e.bDoQuery);
    EXPECT_EQ(e.nField, 0);
    EXPECT_EQ(e.nOp, 0);
    EXPECT_FALSE(e.bQueryByString);
    EXPECT_EQ(e.nConnect, 0);
    EXPECT_EQ(e.fVal, 0.0);
    EXPECT_TRUE(e.aStr.IsEmpty());

    // With the last entry there is nothing to move up, so entry 6 must stay where it is.
    TxQueryParams last(q);
    last.DeleteEntry(7);
    EXPECT_FALSE(last.aEntry[7].bDoQuery);
    EXPECT_TRUE(last.aEntry[6].bDoQuery);
    TxQueryParams outside(q);
    outside.DeleteEntry(8);
    EXPECT_TRUE(outside == q);
    // Checked on its own because the comparison above ends at entry 2, the first inactive one.
    EXPECT_EQ(outside.aEntry[6].aStr, "last");
}

TEST(TxParamsTest, SetGroupColumns) {
    const uint16_t cols[] = {4, 5, 6};
    const uint16_t funcs[] = {TX_SUBTOTAL_SUM, TX_SUBTOTAL_COUNT, TX_SUBTOTAL_VARP};
    // Group 0 is taken as group 1. A group above 3, a missing list or a count of 0 leaves the
    // record without columns. An index of -1 matches no group, so the loop below then expects 0
    // everywhere.
    const struct {
        const char* name;
        uint16_t group;
        const uint16_t* cols;
        const uint16_t* funcs;
        uint16_t count;
        int index;  // group array set; -1: none
    } rows[] = {
        {"group 1", 1, cols, funcs, 3, 0},        {"group 0 is group 1", 0, cols, funcs, 3, 0},
        {"group 3", 3, cols, funcs, 2, 2},        {"group 4", 4, cols, funcs, 3, -1},
        {"no columns", 1, nullptr, funcs, 3, -1}, {"no functions", 1, cols, nullptr, 3, -1},
        {"count 0", 1, cols, funcs, 0, -1},
    };
    for (const auto& r : rows) {
        TxSubTotalParams t;
        t.SetGroupColumns(r.group, r.cols, r.funcs, r.count);
        // All groups are checked, not just the one that was set, so columns stored in a wrong
        // group are found.
        for (int g = 0; g < TX_MAXSUBTOTAL; ++g) {
            const uint16_t expected = g == r.index ? r.count : 0;
            ASSERT_EQ(t.GetColumnCount(static_cast<uint16_t>(g)), expected) << r.name << ", index " << g;
            for (uint16_t k = 0; k < expected; ++k) {
                EXPECT_EQ(t.GetColumns(static_cast<uint16_t>(g))[k], cols[k]) << r.name;
                EXPECT_EQ(t.GetFunctions(static_cast<uint16_t>(g))[k], funcs[k]) << r.name;
            }
        }
        // Index 3 is just past the last group. The getters answer with 0 and null instead of
        // reading beyond their arrays.
        EXPECT_EQ(t.GetColumnCount(3), 0) << r.name;
        EXPECT_EQ(t.GetColumns(3), nullptr) << r.name;
    }
}

TEST(TxParamsTest, PivotLabelsAndFieldsAreClipped) {
    std::vector<TxPivotFieldLabel> labels(300);
    for (uint16_t i = 0; i < labels.size(); ++i) {
        labels[i].aName = String(i);
        labels[i].nCol = i;
    }
    // The pointers refer to elements of labels, so that vector must not grow while they are in
    // use.
    std::vector<const TxPivotFieldLabel*> pointers;
    for (const TxPivotFieldLabel& l : labels) {
        pointers.push_back(&l);
    }
    TxPivotParams p;
    // 300 labels are cut to 256, so 255 is the last valid index. Each label's name is its own
    // number, which shows that the first 256 were kept in order.
    p.SetLabels(pointers.data(), 300);
    ASSERT_EQ(p.GetLabelCount(), 256);
    EXPECT_EQ(p.GetLabel(255)->aName, "255");
    EXPECT_EQ(p.GetLabel(256), nullptr);
    // A null list clears the labels whatever the count says.
    p.SetLabels(nullptr, 3);
    EXPECT_EQ(p.GetLabelCount(), 0);
    p.SetLabels(labels);
    EXPECT_EQ(p.GetLabelCount(), 256);

    TxPivotField fields[9];
    for (uint16_t i = 0; i < 9; ++i) {
        fields[i] = TxPivotField{static_cast<uint16_t>(i + 1), TX_PIVOT_FUNC_SUM, 1};
    }
    // Each list holds at most eight fields. The ninth column field is dropped, so index 7 holds
    // column 8 as the last one. The data count of 0 leaves the data array cleared although a list
    // is given.
    p.SetFields(fields, fields, fields, 9, 8, 0);
    EXPECT_EQ(p.nColCount, 8);
    EXPECT_EQ(p.nRowCount, 8);
    EXPECT_EQ(p.nDataCount, 0);
    EXPECT_EQ(p.aColArr[7].nCol, 8);
    EXPECT_EQ(p.aDataArr[0].nCol, 0);
    // One missing list clears all three, even though the column list itself is valid.
    p.SetFields(fields, nullptr, fields, 2, 2, 2);
    EXPECT_EQ(p.nColCount, 0) << "a missing list clears all";
    EXPECT_EQ(p.aColArr[0].nCol, 0);

    p.nCol = 3;
    p.bDetectCat = true;
    p.SetFields(fields, fields, fields, 1, 1, 1);
    p.Clear();
    EXPECT_TRUE(p == TxPivotParams());
    EXPECT_EQ(p.GetLabelCount(), 0);
    // The comparison with a new record covers just the entries within the counts, which are 0 now,
    // so the array is read directly to show that it was cleared.
    EXPECT_EQ(p.aRowArr[0].nCol, 0);
}

// The block moves so that its first cell lands on the destination: by 10 - 2 = 8 columns and 20 -
// 5 = 15 rows. Its end goes from column 4, row 9 to column 12, row 24.
TEST(TxParamsTest, MoveToDestination) {
    TxSortParams s;
    s.nCol1 = 2;
    s.nRow1 = 5;
    s.nCol2 = 4;
    s.nRow2 = 9;
    s.bDoSort[0] = true;
    s.nField[0] = 3;
    s.nField[1] = 4;
    s.bInplace = false;
    s.nDestCol = 10;
    s.nDestRow = 20;
    TxSortParams rows(s);
    rows.MoveToDestination();
    EXPECT_EQ(rows.nCol1, 10);
    EXPECT_EQ(rows.nRow1, 20);
    EXPECT_EQ(rows.nCol2, 12);
    EXPECT_EQ(rows.nRow2, 24);
    EXPECT_EQ(rows.nField[0], 11);
    // Key 2 is not in use, yet its field moves along from 4 to 12, so it still fits the block if
    // the key is switched on later.
    EXPECT_EQ(rows.nField[1], 12);
    // The block now stands at its destination, so the record turns into an in-place one, and a
    // second call would move nothing.
    EXPECT_TRUE(rows.bInplace);

    TxSortParams cols(s);
    // When columns are sorted, the keys are rows. Field 6 therefore moves by 15 to 21, not by 8 to
    // 14.
    cols.bByRow = false;
    cols.nField[0] = 6;
    cols.MoveToDestination();
    EXPECT_EQ(cols.nField[0], 21) << "a row key moves by the row offset";

    TxSortParams back(s);
    // The offsets may be negative, here -2 columns and -4 rows, so the arithmetic must not be done
    // in unsigned values that wrap. Field 3 becomes 1.
    back.nDestCol = 0;
    back.nDestRow = 1;
    back.MoveToDestination();
    EXPECT_EQ(back.nCol1, 0);
    EXPECT_EQ(back.nCol2, 2);
    EXPECT_EQ(back.nRow2, 5);
    EXPECT_EQ(back.nField[0], 1);

    TxSortParams inPlace(s);
    // An in-place record stays unchanged even though it holds a destination.
    inPlace.bInplace = true;
    inPlace.MoveToDestination();
    EXPECT_EQ(inPlace.nCol1, 2);
    EXPECT_EQ(inPlace.nField[0], 3);

    // A block moved near the table's end stops at its last column and row.
    TxSortParams edge(s);
    // The end would come to column 254 + 2 = 256 and row 8190 + 4 = 8194, so both are held at the
    // limits.
    edge.nDestCol = 254;
    edge.nDestRow = 8190;
    edge.MoveToDestination();
    EXPECT_EQ(edge.nCol2, TX_MAXCOL);
    EXPECT_EQ(edge.nRow2, TX_MAXROW);

    // The same offsets as for the sort apply. The field of the inactive entry 1 moves too, from 2
    // to 10.
    TxQueryParams q;
    q.nCol1 = 2;
    q.nRow1 = 5;
    q.nCol2 = 4;
    q.nRow2 = 9;
    q.SetEntryText(String("x"), 0);
    q.aEntry[0].nField = 3;
    q.aEntry[1].nField = 2;
    q.bInplace = false;
    q.nDestCol = 10;
    q.nDestRow = 20;
    q.MoveToDestination();
    EXPECT_EQ(q.nCol1, 10);
    EXPECT_EQ(q.nRow1, 20);
    EXPECT_EQ(q.nCol2, 12);
    EXPECT_EQ(q.nRow2, 24);
    EXPECT_EQ(q.aEntry[0].nField, 11);
    EXPECT_EQ(q.aEntry[1].nField, 10);
    EXPECT_TRUE(q.bInplace);
}

TEST(TxParamsTest, SortFromSubTotals) {
    TxSubTotalParams t;
    t.nCol1 = 1;
    t.nRow1 = 2;
    t.nCol2 = 5;
    t.nRow2 = 40;
    t.bCaseSens = true;
    t.bUserDef = true;
    t.nUserIndex = 3;
    t.bIncludePattern = true;
    t.bAscending = false;
    t.bGroupActive[0] = true;
    t.nField[0] = 2;
    // Groups 1 and 3 are used and group 2 is not. The gap must be kept, so keys 0 and 2 are set
    // and key 1 stays off, instead of the keys closing up.
    t.bGroupActive[2] = true;
    t.nField[2] = 4;
    TxSortParams s;
    // These values must not survive: the call resets the whole record before filling it, so the
    // old destination and the second key disappear.
    s.bInplace = false;
    s.nDestCol = 9;
    s.bDoSort[1] = true;
    s.FromSubTotalParams(t);
    // The subtotals have one direction for all groups, which is passed on to all three keys, used
    // or not. The header flag comes out set although the record started with it off.
    ExpectFields("sort", {{"nCol1", s.nCol1, 1},
                          {"nRow1", s.nRow1, 2},
                          {"nCol2", s.nCol2, 5},
                          {"nRow2", s.nRow2, 40},
                          {"bHasHeader", s.bHasHeader, 1},
                          {"bByRow", s.bByRow, 1},
                          {"bInplace", s.bInplace, 1},
                          {"nDestCol", s.nDestCol, 0},
                          {"bCaseSens", s.bCaseSens, 1},
                          {"bUserDef", s.bUserDef, 1},
                          {"nUserIndex", s.nUserIndex, 3},
                          {"bIncludePattern", s.bIncludePattern, 1},
                          {"bDoSort[0]", s.bDoSort[0], 1},
                          {"bDoSort[1]", s.bDoSort[1], 0},
                          {"bDoSort[2]", s.bDoSort[2], 1},
                          {"nField[0]", s.nField[0], 2},
                          {"nField[2]", s.nField[2], 4},
                          {"bAscending[0]", s.bAscending[0], 0},
                          {"bAscending[1]", s.bAscending[1], 0},
                          {"bAscending[2]", s.bAscending[2], 0}});
}

// Both scanners skip nested parentheses and quoted text. From 0, the end in "SUMME(A1;B1)+1" is
// 12, just behind the closing parenthesis. From 6, it is the semicolon at 8, and from 9 the
// parenthesis at 11. A start position at or past the text's end comes back unchanged.
TEST(TxParamsTest, ArgumentScanners) {
    const struct {
        const char* text;
        uint16_t pos;
        uint16_t expected;
    } ends[] = {
        {"SUMME(A1;B1)+1", 0, 12},
        {"SUMME(A1;B1)+1", 6, 8},
        {"SUMME(A1;B1)+1", 9, 11},
        {"SUMME(A1;B1)+1", 14, 14},
        {"SUMME(A1;B1)+1", 15, 15},
        {"SUMME(A1;B1)+1", 200, 200},
        {"A1+B1", 0, 5},
        {"WENN(X(1;2);3)", 5, 11},
        {"WENN(A1=\")\";1;2)", 5, 11},
        {"WENN(\"(;\";1)", 0, 12},
    };
    for (const auto& r : ends) {
        EXPECT_EQ(GetArgumentEnd(String(r.text), r.pos), r.expected) << "end of " << r.text << " from " << r.pos;
    }
    // The argument number n counts from 0 after the first opening parenthesis found from pos. In
    // "F(G(1;2);3)", argument 1 starts at 9, as the semicolon at 5 belongs to G. If there is no
    // such argument or no parenthesis, the result is the text's length.
    const struct {
        const char* text;
        uint16_t pos;
        uint16_t n;
        uint16_t expected;
    } starts[] = {
        {"SUMME(A1;B1)", 0, 1, 9},   {"SUMME(A1;B1)", 0, 0, 6}, {"SUMME(A1;B1)", 0, 2, 12},
        {"SUMME(A1;B1)", 13, 0, 13}, {"A1", 0, 0, 2},           {"F(G(1;2);3)", 0, 1, 9},
        {"F(\";\";2)", 0, 1, 6},     {"F(\"(\";2)", 0, 1, 6},   {"=X+F(1;2)", 1, 0, 5},
    };
    for (const auto& r : starts) {
        EXPECT_EQ(GetArgumentStart(String(r.text), r.pos, r.n), r.expected)
            << "start of argument " << r.n << " of " << r.text << " from " << r.pos;
    }
}

TEST(TxParamsTest, LastImportParams) {
    // The stored record outlives a test, so it is dropped first to start from a known state.
    // Freeing must also work when nothing is stored.
    FreeLastImportParams();
    EXPECT_EQ(GetLastImportParams(), nullptr);
    TxImportParams i;
    i.nCol2 = 4;
    i.aStatement = "SELECT *";
    i.nQueryShellId = 7;
    i.pConnection = reinterpret_cast<VrnConnection*>(&i);
    SetLastImportParams(i);
    const TxImportParams* last = GetLastImportParams();
    ASSERT_NE(last, nullptr);
    // This holds although the stored record differs in its shell number and connection, because
    // the comparison ignores both. They are therefore checked separately: the stored record keeps
    // neither.
    EXPECT_TRUE(*last == i);
    EXPECT_EQ(last->nQueryShellId, 0u);
    EXPECT_EQ(last->pConnection, nullptr);
    // The stored record has its own text, so changing the caller's record does not reach it.
    i.aStatement = "changed";
    EXPECT_EQ(last->aStatement, "SELECT *");
    // last points to the stored record and must not be read after this call.
    FreeLastImportParams();
    EXPECT_EQ(GetLastImportParams(), nullptr);
}

TEST(TxParamsTest, FunctionNames) {
    // The position in this list is the function code. Codes 1 to 11 have a name, while 0 and 12,
    // just outside that range, give 0.
    const uint16_t codeIds[] = {0, 77, 76, 90, 78, 79, 80, 91, 92, 75, 93, 94, 0};
    for (uint16_t code = 0; code < std::size(codeIds); ++code) {
        EXPECT_EQ(GetSubTotalFuncNameId(code), codeIds[code]) << "code " << code;
    }
    // A name exists for a single function's mask. The sum has id 75 here and at code 9 above, so
    // both lookups share their names. The automatic function, the mask 3 and an empty mask have no
    // name and give 0.
    const struct {
        uint16_t mask;
        uint16_t id;
    } masks[] = {{TX_PIVOT_FUNC_SUM, 75},
                 {TX_PIVOT_FUNC_COUNT, 76},
                 {TX_PIVOT_FUNC_AVERAGE, 77},
                 {TX_PIVOT_FUNC_MAX, 78},
                 {TX_PIVOT_FUNC_MIN, 79},
                 {TX_PIVOT_FUNC_PRODUCT, 80},
                 {TX_PIVOT_FUNC_COUNTNUM, 90},
                 {TX_PIVOT_FUNC_STDDEV, 91},
                 {TX_PIVOT_FUNC_STDDEVP, 92},
                 {TX_PIVOT_FUNC_VAR, 93},
                 {TX_PIVOT_FUNC_VARP, 94},
                 {TX_PIVOT_FUNC_AUTO, 0},
                 {3, 0},
                 {0, 0}};
    for (const auto& m : masks) {
        EXPECT_EQ(GetPivotFuncNameId(m.mask), m.id) << "mask " << m.mask;
    }
    EXPECT_EQ(CountPivotFuncs(0), 0);
    // Every function in the mask is counted, including the automatic one, which has no name above.
    EXPECT_EQ(CountPivotFuncs(TX_PIVOT_FUNC_SUM | TX_PIVOT_FUNC_VARP | TX_PIVOT_FUNC_AUTO), 3);
}

}  // namespace
