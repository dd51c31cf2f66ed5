/*
 * Tests filtering a table by query parameters, in place and by copying the matches elsewhere, and
 * building those parameters from a block of criteria cells. The fixture fills table 0 of a small
 * document with nine data rows under a header, and filter results are compared as strings such as
 * "1,2,5" that name the visible rows. One list of filter cases feeds both the whole-table run and
 * the row-by-row match, and copy tests pick from it by index. Query can rewrite the parameters it
 * is given, so the order of calls on one set of parameters matters.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxCollection.h"
#include "core/TxDocumentPool.h"
#include "core/TxGlobal.h"
#include "core/TxParams.h"
#include "core/TxTable.h"
#include "core/TxTableQuery.h"
#include "numfmt/NumberFormatter.h"

namespace {

// A document of two tables whose cell access reaches the tables, so that
// rows can be copied from one table to the other.
class QueryDocument : public TxCellDocument {
public:
    QueryDocument() : formatter(1031, 49) {
        for (uint16_t t = 0; t < 2; ++t)
            tables[t] = std::make_unique<TxTable>(this, t, String(t == 0 ? "Tabelle1" : "Tabelle2"));
    }
    // Drops the tables while pool and formatter still exist, because a table can reach both
    // through the accessors of this document.
    ~QueryDocument() override {
        for (auto& t : tables) t.reset();
    }

    uint16_t GetTableCount() const override { return 2; }
    bool GetTableName(uint16_t tab, String& name) const override {
        if (tab >= 2) {
            name = String();
            return false;
        }
        tables[tab]->GetName(name);
        return true;
    }
    bool GetTableIndex(const String&, uint16_t& tab) const override {
        tab = 0;
        return false;
    }
    PlxItemPool* GetAttrPool() const override { return const_cast<TxDocumentPool*>(&pool); }
    NumberFormatter* GetFormatter() const override { return const_cast<NumberFormatter*>(&formatter); }
    bool IsComputing() const override { return true; }
    bool GetAutoCalc() const override { return true; }
    TxCell* GetCell(uint16_t col, uint16_t row, uint16_t tab) const override {
        return tab < 2 ? tables[tab]->GetCell(col, row) : nullptr;
    }
    // Disposes of the cell itself when tab is past the last table, so the caller must not touch
    // the cell after such a call and has nothing to free.
    void PutCell(uint16_t col, uint16_t row, uint16_t tab, TxCell* cell) override {
        if (tab < 2)
            tables[tab]->PutCell(col, row, cell);
        else
            DeleteCell(cell);
    }
    void ExtendPendingChange(uint16_t, uint16_t, uint16_t, uint16_t) override {}

    TxDocumentPool pool;
    NumberFormatter formatter;
    std::unique_ptr<TxTable> tables[2];
};

// Columns A..D: Name, Wert, Ort, Notiz; the header in row 0.
struct Row {
    const char* name;
    double value;      // NaN: the text below instead
    const char* text;  // a string cell in Wert
    const char* place;
    const char* note;  // null: no cell
};
// Marks a row whose Wert is a text. SetUp decides by the text pointer, so this NaN never gets into
// a cell.
constexpr double kText = __builtin_nan("");
// Entry i lands in table row i + 1. Row 2 is 1e-11 above 5 and row 3 is 1e-7 above it, so they lie
// on either side of the 1e-10 tolerance. The names in rows 1 and 5 differ only in case.
const Row kRows[] = {
    {"Anna", 5, nullptr, "Berlin", nullptr},           // 1
    {"bernd", 5.00000000001, nullptr, "Bonn", "x"},    // 2
    {"Carla", 5.0000001, nullptr, "berlin", nullptr},  // 3
    {"Dieter", 10, nullptr, "K\xF6ln", "y"},           // 4
    {"anna", -3, nullptr, "Bremen", nullptr},          // 5
    {"Emil", kText, "10", "Hamburg", "a1"},            // 6: Wert is the text 10
    {"Fritz", 66, nullptr, "M\xFCnchen", nullptr},     // 7
    {"Gerd", 1, nullptr, "Ulm", "z"},                  // 8
    {"Gerd", 1, nullptr, "Ulm", "z"},                  // 9: the same as 8
};
// Has to match the number of entries in kRows. SetUp fills rows by the size of that array, while
// the query area and Visible stop here, so a row added there alone would be stored but neither
// filtered nor reported.
constexpr uint16_t kLastRow = 9;

class TableQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        TxTable& t = Table();
        const char* headers[] = {"Name", "Wert", "Ort", "Notiz"};
        for (uint16_t c = 0; c < 4; ++c) t.PutCell(c, 0, new TxStringCell(String(headers[c])));
        for (uint16_t i = 0; i < std::size(kRows); ++i) {
            const Row& r = kRows[i];
            const uint16_t row = uint16_t(i + 1);
            t.PutCell(0, row, new TxStringCell(String(r.name)));
            if (r.text)
                t.PutCell(1, row, new TxStringCell(String(r.text)));
            else
                t.PutCell(1, row, new TxValueCell(r.value));
            t.PutCell(2, row, new TxStringCell(String(r.place)));
            // A missing note gives no cell at all, not one with an empty text. The empty and row
            // header checks depend on these gaps in rows 1, 3, 5 and 7.
            if (r.note) t.PutCell(3, row, new TxStringCell(String(r.note)));
        }
    }

    TxTable& Table(uint16_t tab = 0) { return *doc.tables[tab]; }

    static TxQueryParams Params() {
        TxQueryParams p;
        p.nCol1 = 0;
        p.nRow1 = 0;
        p.nCol2 = 3;
        p.nRow2 = kLastRow;
        p.bHasHeader = true;
        return p;
    }

    // The visible rows after an in-place filter, e.g. "1,2,5".
    std::string Visible() {
        // Starts below the header, so a hidden row 0 would not show up here; FilterInPlace checks
        // it apart.
        std::string s;
        for (uint16_t row = 1; row <= kLastRow; ++row)
            if (!Table().IsRowHidden(row)) s += (s.empty() ? "" : ",") + std::to_string(row);
        return s;
    }

    // The text of column A on a table from row 0 down to the first empty
    // cell, joined by ",".
    std::string ColumnA(uint16_t tab, uint16_t col = 0, uint16_t row = 0) {
        // Reading stops at the first gap, so a result that is too short can also mean a missing
        // cell in the middle.
        std::string s;
        for (; row <= TX_MAXROW && Table(tab).GetCell(col, row); ++row) {
            String text;
            Table(tab).GetString(col, row, text);
            s += (s.empty() ? "" : ",") + std::string(text.GetStr());
        }
        return s;
    }

    QueryDocument doc;
};

struct Criterion {
    uint16_t field;
    uint16_t op;
    const char* text;  // null: compare the number
    double value;
    uint16_t connect;
};

struct FilterCase {
    const char* name;
    std::vector<Criterion> entries;
    bool caseSens;
    bool regExp;
    const char* visible;
};

// Copy tests use entries 1 and 2 by index, so new cases belong at the end. The text 10 in row 6
// takes no part in number comparisons, not even "<> 5". For "A or B and C", Emil gives row 6,
// values below 5 give rows 5, 8 and 9, and row 5 drops out for its missing note, which leaves 6, 8
// and 9.
const FilterCase kFilterCases[] = {
    {"no entry: everything", {}, false, false, "1,2,3,4,5,6,7,8,9"},
    // Numbers: equal within 1e-10.
    {"= 5", {{1, TX_QUERY_EQUAL, nullptr, 5, 0}}, false, false, "1,2"},
    {"< 5", {{1, TX_QUERY_LESS, nullptr, 5, 0}}, false, false, "5,8,9"},
    // Only "=" (and so "<>", "<=" and ">=") allow for the 1e-10.
    {"> 5", {{1, TX_QUERY_GREATER, nullptr, 5, 0}}, false, false, "2,3,4,7"},
    {"<= 5", {{1, TX_QUERY_LESS_EQUAL, nullptr, 5, 0}}, false, false, "1,2,5,8,9"},
    {">= 5", {{1, TX_QUERY_GREATER_EQUAL, nullptr, 5, 0}}, false, false, "1,2,3,4,7"},
    {"<> 5", {{1, TX_QUERY_NOT_EQUAL, nullptr, 5, 0}}, false, false, "3,4,5,7,8,9"},
    // 66 and 67 are numbers like any other.
    {"= 66 is a number", {{1, TX_QUERY_EQUAL, nullptr, 66, 0}}, false, false, "7"},
    {"= 67 is a number", {{1, TX_QUERY_EQUAL, nullptr, 67, 0}}, false, false, ""},
    {"empty", {{3, TX_QUERY_EMPTY, nullptr, 0, 0}}, false, false, "1,3,5,7"},
    {"not empty", {{3, TX_QUERY_NOT_EMPTY, nullptr, 0, 0}}, false, false, "2,4,6,8,9"},
    // Texts: German collation, case only when asked for.
    {"= text without case", {{0, TX_QUERY_EQUAL, "ANNA", 0, 0}}, false, false, "1,5"},
    {"= text with case", {{0, TX_QUERY_EQUAL, "anna", 0, 0}}, true, false, "5"},
    {"< text", {{0, TX_QUERY_LESS, "c", 0, 0}}, false, false, "1,2,5"},
    {">= text", {{0, TX_QUERY_GREATER_EQUAL, "E", 0, 0}}, false, false, "6,7,8,9"},
    {"<> text", {{2, TX_QUERY_NOT_EQUAL, "berlin", 0, 0}}, false, false, "2,4,5,6,7,8,9"},
    {"<> text with case", {{2, TX_QUERY_NOT_EQUAL, "berlin", 0, 0}}, true, false, "1,2,4,5,6,7,8,9"},
    // K\xF6ln sorts before Kp only when \xF6 counts as o.
    {"umlaut sorts with its letter", {{2, TX_QUERY_LESS, "Kp", 0, 0}}, false, false, "1,2,3,4,5,6"},
    {"text never matches a number", {{1, TX_QUERY_NOT_EQUAL, "abc", 0, 0}}, false, false, "6"},
    // Regular expressions on "=" entries.
    {"regex without case", {{2, TX_QUERY_EQUAL, "^b", 0, 0}}, false, true, "1,2,3,5"},
    {"regex with case", {{2, TX_QUERY_EQUAL, "^B", 0, 0}}, true, true, "1,2,5"},
    {"regex class", {{3, TX_QUERY_EQUAL, "\\d", 0, 0}}, false, true, "6"},
    {"regex on 1252 text", {{2, TX_QUERY_EQUAL, "\xF6ln$", 0, 0}}, false, true, "4"},
    {"bad regex matches nothing", {{2, TX_QUERY_EQUAL, "(", 0, 0}}, false, true, ""},
    {"regex off: pattern is text", {{2, TX_QUERY_EQUAL, "^b", 0, 0}}, false, false, ""},
    // Connections: AND binds tighter than OR.
    {"and", {{1, TX_QUERY_EQUAL, nullptr, 5, 0}, {2, TX_QUERY_EQUAL, "Bonn", 0, TX_QUERY_AND}}, false, false, "2"},
    {"or", {{1, TX_QUERY_EQUAL, nullptr, 10, 0}, {0, TX_QUERY_EQUAL, "Carla", 0, TX_QUERY_OR}}, false, false, "3,4"},
    {"A and B or C: only C holds",
     {{0, TX_QUERY_EQUAL, "Anna", 0, 0},
      {1, TX_QUERY_EQUAL, nullptr, 10, TX_QUERY_AND},
      {2, TX_QUERY_EQUAL, "Bremen", 0, TX_QUERY_OR}},
     false,
     false,
     "5"},
    {"A or B and C",
     {{0, TX_QUERY_EQUAL, "Emil", 0, 0},
      {1, TX_QUERY_LESS, nullptr, 5, TX_QUERY_OR},
      {3, TX_QUERY_NOT_EMPTY, nullptr, 0, TX_QUERY_AND}},
     false,
     false,
     "6,8,9"},
};

// Entry i goes to aEntry[i], so a case may hold no more entries than that array. Members not set
// here keep their defaults, which the filter test needs to mean in place and with duplicates kept.
TxQueryParams MakeParams(const FilterCase& c) {
    TxQueryParams p;
    p.nCol1 = 0;
    p.nRow1 = 0;
    p.nCol2 = 3;
    p.nRow2 = kLastRow;
    p.bHasHeader = true;
    p.bCaseSens = c.caseSens;
    p.bRegExp = c.regExp;
    for (size_t i = 0; i < c.entries.size(); ++i) {
        const Criterion& k = c.entries[i];
        TxQueryEntry& e = p.aEntry[i];
        e.bDoQuery = true;
        e.nField = k.field;
        e.nOp = k.op;
        e.bQueryByString = k.text != nullptr;
        e.aStr = String(k.text ? k.text : "");
        e.fVal = k.value;
        e.nConnect = k.connect;
    }
    return p;
}

}  // namespace

// The cases run on one table without a reset, so a new filter has to show rows that the previous
// one hid: "= 5" leaves rows 1 and 2, and "< 5" then needs 5, 8 and 9.
TEST_F(TableQueryTest, FilterInPlace) {
    for (const FilterCase& c : kFilterCases) {
        TxQueryParams p = MakeParams(c);
        const std::string expected = c.visible;
        // Query returns the number of matches without the header. Commas plus one gives it, 3 for
        // "5,8,9"; no match is handled apart, as the sum would be 1.
        const size_t count = expected.empty() ? 0 : std::count(expected.begin(), expected.end(), ',') + 1;
        // Starts with a failure code, so the check below passes only if Query really writes its
        // result.
        TxQueryError error = TX_QUERY_TOO_MANY_CONDITIONS;
        EXPECT_EQ(Table().Query(p, false, &error), count) << c.name;
        EXPECT_EQ(error, TX_QUERY_OK) << c.name;
        EXPECT_EQ(Visible(), expected) << c.name;
        EXPECT_FALSE(Table().IsRowHidden(0)) << c.name;
        for (uint16_t row = 1; row <= kLastRow; ++row)
            EXPECT_EQ(Table().IsFiltered(row), Table().IsRowHidden(row)) << c.name << " row " << row;
    }
}

TEST_F(TableQueryTest, IsQueryMatchTestsOneRow) {
    for (const FilterCase& c : kFilterCases) {
        const TxQueryParams p = MakeParams(c);
        std::string got;
        for (uint16_t row = 1; row <= kLastRow; ++row)
            if (Table().IsQueryMatch(row, p)) got += (got.empty() ? "" : ",") + std::to_string(row);
        // Without the number conversion of a filter run the cases hold too.
        EXPECT_EQ(got, c.visible) << c.name;
    }
}

// Order matters: IsQueryMatch takes the parameters as they stand, so the text 10 matches row 6 and
// not the number in row 4. Query then converts the entry in p itself to a number, which turns the
// outcome round to row 4 alone.
TEST_F(TableQueryTest, CriterionTextThatReadsAsNumberComparesAsNumber) {
    // Wert holds the number 10 in row 4 and the text 10 in row 6.
    TxQueryParams p = Params();
    p.aEntry[0].bDoQuery = true;
    p.aEntry[0].nField = 1;
    p.aEntry[0].bQueryByString = true;
    p.aEntry[0].aStr = String("10");
    EXPECT_TRUE(Table().IsQueryMatch(6, p));
    EXPECT_FALSE(Table().IsQueryMatch(4, p));
    EXPECT_EQ(Table().Query(p, false), 1);
    EXPECT_EQ(Visible(), "4");
    EXPECT_FALSE(p.aEntry[0].bQueryByString);
    EXPECT_EQ(p.aEntry[0].fVal, 10.0);
}

// Rows 8 and 9 agree in all four columns and the first of them stays. Anna and anna are no
// duplicates, since their values and places differ.
TEST_F(TableQueryTest, DuplicatesOffKeepsTheFirstOfEqualRows) {
    TxQueryParams p = Params();
    p.bDuplicate = false;
    EXPECT_EQ(Table().Query(p, false), 8);
    EXPECT_EQ(Visible(), "1,2,3,4,5,6,7,8");
    // A row shown again when the filter changes.
    p.bDuplicate = true;
    EXPECT_EQ(Table().Query(p, false), 9);
    EXPECT_EQ(Visible(), "1,2,3,4,5,6,7,8,9");
}

// The header goes to row 3 and the matches to rows 4 and 5, in columns 2 to 5. Anna has no Notiz,
// and that gap is copied as well, which removes the old cell from column 5. The returned 2 leaves
// out the header.
TEST_F(TableQueryTest, CopyToAnotherTable) {
    TxQueryParams p = MakeParams(kFilterCases[1]);  // = 5: rows 1 and 2
    p.bInplace = false;
    p.nDestTab = 1;
    p.nDestCol = 2;
    p.nDestRow = 3;
    Table(1).PutCell(2, 6, new TxStringCell(String("alt")));  // below the output: stays
    Table(1).PutCell(5, 4, new TxStringCell(String("weg")));  // under an empty source cell
    TxQueryError error = TX_QUERY_OVERLAP;
    EXPECT_EQ(Table().Query(p, false, &error), 2);
    EXPECT_EQ(error, TX_QUERY_OK);
    EXPECT_EQ(ColumnA(1, 2, 3), "Name,Anna,bernd,alt");
    EXPECT_EQ(ColumnA(1, 4, 3), "Ort,Berlin,Bonn");
    EXPECT_EQ(Table(1).GetCell(5, 4), nullptr);  // Anna has no Notiz
    EXPECT_DOUBLE_EQ(Table(1).GetValue(3, 4), 5.0);
    EXPECT_EQ(Visible(), "1,2,3,4,5,6,7,8,9");  // the source is not filtered
}

// The area starts at row 1 without a header, so the output begins with a match. Its columns 6 to 9
// lie clear of the source columns 0 to 3, which is what permits the same table.
TEST_F(TableQueryTest, CopyOnTheSameTableBesideTheArea) {
    TxQueryParams p = MakeParams(kFilterCases[2]);  // < 5: rows 5, 8, 9
    p.bInplace = false;
    p.bHasHeader = false;
    p.nRow1 = 1;
    p.nDestTab = 0;
    p.nDestCol = 6;
    p.nDestRow = 0;
    EXPECT_EQ(Table().Query(p, false), 3);
    EXPECT_EQ(ColumnA(0, 6), "anna,Gerd,Gerd");
}

// The output is three rows by four columns. From row 7 it fills rows 7 to 9, still inside the
// area; from row 8190 it would need row 8192, one past the last; from column 253 it would need
// column 256, where 255 is the last. A refusal must leave both tables as they were.
TEST_F(TableQueryTest, CopyThatCannotBeDoneIsRefused) {
    struct Case {
        const char* name;
        uint16_t tab, col, row;
        TxQueryError error;
    };
    const Case cases[] = {
        {"over the area", 0, 2, 5, TX_QUERY_OVERLAP},
        {"onto the header", 0, 3, 0, TX_QUERY_OVERLAP},
        {"output ends in the area", 0, 0, kLastRow + 1 - 3, TX_QUERY_OVERLAP},
        {"past row 8192", 1, 0, 8190, TX_QUERY_OUTPUT_FULL},
        {"past column IV", 1, 253, 0, TX_QUERY_OUTPUT_FULL},
        {"missing table", 5, 0, 0, TX_QUERY_NO_DESTINATION},
    };
    for (const Case& c : cases) {
        TxQueryParams p = MakeParams(kFilterCases[1]);  // header and 2 rows: 3 rows out
        p.bInplace = false;
        p.nDestTab = c.tab;
        p.nDestCol = c.col;
        p.nDestRow = c.row;
        TxQueryError error = TX_QUERY_OK;
        EXPECT_EQ(Table().Query(p, false, &error), 0) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(ColumnA(0), "Name,Anna,bernd,Carla,Dieter,anna,Emil,Fritz,Gerd,Gerd") << c.name;
        EXPECT_EQ(Table(1).GetCellCount(), 0u) << c.name;
    }
    // Just fitting: the last output row is 8191.
    TxQueryParams p = MakeParams(kFilterCases[1]);
    p.bInplace = false;
    p.nDestTab = 1;
    p.nDestRow = TX_MAXROW - 2;
    TxQueryError error = TX_QUERY_OVERLAP;
    EXPECT_EQ(Table().Query(p, false, &error), 2);
    EXPECT_EQ(error, TX_QUERY_OK);
    EXPECT_EQ(ColumnA(1, 0, TX_MAXROW - 2), "Name,Anna,bernd");
}

// Rows 1 to 3 go to rows 2 to 4, so Carla replaces Dieter. A plain copy from the top would read
// the already overwritten row 2 and spread Anna over the three target rows.
TEST_F(TableQueryTest, CopyRowsToKeepsAnOverlappingSource) {
    // Rows 1..3 of column A one row down: each row receives the old row above.
    Table().CopyRowsTo(0, 1, 0, 3, 0, 2, 0);
    EXPECT_EQ(ColumnA(0), "Name,Anna,Anna,bernd,Carla,anna,Emil,Fritz,Gerd,Gerd");
}

// Row 0 and column A hold nothing but texts and pass as headers, while the gaps in Notiz rule out
// column D. Nine names give eight entries: Gerd is listed once, but Anna and anna stay apart, so
// case counts here.
TEST_F(TableQueryTest, HeadersAndFilterEntries) {
    EXPECT_TRUE(Table().HasColHeader(0, 3, 0));
    EXPECT_FALSE(Table().HasColHeader(0, 3, 1));  // Wert holds a number
    EXPECT_TRUE(Table().HasRowHeader(0, 0, kLastRow));
    EXPECT_FALSE(Table().HasRowHeader(3, 0, kLastRow));  // empty Notiz cells
    TxStrCollection entries(16, 16, false);
    Table().GetFilterEntries(0, 1, kLastRow, entries);
    EXPECT_EQ(entries.GetCount(), 8);  // Gerd once
    String q;
    Table().PutCell(5, 5, new TxStringCell(String("  m\xFCnchen ")));
    Table().GetQueryString(5, 5, q);
    EXPECT_EQ(q, String("M\xDCNCHEN"));
}

// ---------------------------------------------------------------------------
// Criteria areas

namespace {

// Puts string cells into a block starting at (col, row); "" leaves a cell
// empty.
void PutBlock(TxTable& t, uint16_t col, uint16_t row, const std::vector<std::vector<const char*>>& rows) {
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (*rows[r][c]) t.PutCell(uint16_t(col + c), uint16_t(row + r), new TxStringCell(String(rows[r][c])));
}

// Writes the entries as one line, such as "0=Anna & 1>4 | 1=10", with the field index first. The
// operator text is looked up by nOp, so ops must keep the order of the operator constants.
std::string Entries(const TxQueryParams& p) {
    static const char* const ops[] = {"=", "<", ">", "<=", ">=", "<>", "empty", "filled"};
    std::string s;
    for (uint16_t i = 0; i < p.GetEntryCount(); ++i) {
        const TxQueryEntry& e = p.aEntry[i];
        if (i) s += e.nConnect == TX_QUERY_OR ? " | " : " & ";
        s += std::to_string(e.nField) + ops[e.nOp] + std::string(e.aStr.GetStr());
    }
    return s;
}

}  // namespace

// Two layouts are read. Below a row of field names, criteria in one row are joined by AND and a
// further row starts with OR. With four columns, a row holds connector, field, operator and value.
// In both, a missing operator means "=" and field names match without case, so "wert" is field 1.
TEST_F(TableQueryTest, CriteriaAreas) {
    const String andWord = GetStringResource(67);
    const String orWord = GetStringResource(68);
    ASSERT_FALSE(andWord.IsEmpty());
    ASSERT_FALSE(orWord.IsEmpty());
    // The cases keep bare pointers into these strings, so the strings must live unchanged until
    // the last case has run.
    const std::string a = andWord.GetStr(), o = orWord.GetStr();

    struct Case {
        const char* name;
        std::vector<std::vector<const char*>> block;
        bool ok;
        TxQueryError error;
        const char* entries;
    };
    const std::vector<const char*> nine(9, "x");
    const Case cases[] = {
        {"header layout", {{"Name", "wert"}, {"Anna", ">4"}, {"", "10"}}, true, TX_QUERY_OK, "0=Anna & 1>4 | 1=10"},
        {"header layout keeps the criterion's case", {{"Notiz"}, {"=\\d"}}, true, TX_QUERY_OK, "3=\\d"},
        {"header only", {{"Ort"}}, true, TX_QUERY_OK, ""},
        {"unknown field", {{"Name", "Preis"}, {"Anna", "1"}}, false, TX_QUERY_BAD_CRITERIA, ""},
        {"four columns",
         {{"", "Wert", ">", "4"}, {o.c_str(), "Name", "<>", "Emil"}, {a.c_str(), "ort", "", "Ulm"}},
         true,
         TX_QUERY_OK,
         "1>4 | 0<>Emil & 2=Ulm"},
        {"four columns, bad connector",
         {{"", "Wert", ">", "4"}, {"SONST", "Name", "=", "Emil"}},
         false,
         TX_QUERY_BAD_CRITERIA,
         ""},
        {"nine criteria in a row",
         {{"Name", "Wert", "Ort", "Notiz", "Name", "Wert", "Ort", "Notiz", "Name"}, nine},
         false,
         TX_QUERY_TOO_MANY_CONDITIONS,
         ""},
        {"nine criteria down",
         {{"Name"}, {"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}, {"i"}},
         false,
         TX_QUERY_TOO_MANY_CONDITIONS,
         ""},
        {"eight criteria",
         {{"Name"}, {"a"}, {"b"}, {"c"}, {"d"}, {"e"}, {"f"}, {"g"}, {"h"}},
         true,
         TX_QUERY_OK,
         "0=a | 0=b | 0=c | 0=d | 0=e | 0=f | 0=g | 0=h"},
    };
    for (const Case& c : cases) {
        // A new document per case, as cells of a larger block before it would otherwise remain in
        // the area.
        QueryDocument fresh;
        TxTable& t = *fresh.tables[0];
        PutBlock(t, 0, 0, {{"Name", "Wert", "Ort", "Notiz"}});
        PutBlock(t, 10, 20, c.block);
        uint16_t width = 0;
        for (const auto& r : c.block) width = std::max<uint16_t>(width, uint16_t(r.size()));
        TxQueryParams p = Params();
        p.aEntry[5].bDoQuery = true;  // left over from before: cleared
        TxQueryError error = TX_QUERY_OVERLAP;
        const TxArea area(0, 10, 20, uint16_t(10 + width - 1), uint16_t(20 + c.block.size() - 1));
        EXPECT_EQ(t.CreateQueryParam(area, p, &error), c.ok) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        // Holds for refused areas too: no entry stays behind, not even the valid first row read
        // before a bad connector.
        EXPECT_EQ(Entries(p), c.entries) << c.name;
    }

    // Four-column criteria with nine rows, and with eight and empty rows.
    for (uint16_t rows : {9, 8}) {
        QueryDocument fresh;
        TxTable& t = *fresh.tables[0];
        PutBlock(t, 0, 0, {{"Name", "Wert", "Ort", "Notiz"}});
        for (uint16_t r = 0; r < rows; ++r) PutBlock(t, 10, uint16_t(20 + r), {{r ? o.c_str() : "", "Name", "=", "x"}});
        TxQueryParams p = Params();
        TxQueryError error = TX_QUERY_OK;
        const bool ok = t.CreateQueryParam(TxArea(0, 10, 20, 13, 20 + 11), p, &error);
        EXPECT_EQ(ok, rows == 8) << rows;
        EXPECT_EQ(error, rows == 8 ? TX_QUERY_OK : TX_QUERY_TOO_MANY_CONDITIONS) << rows;
        EXPECT_EQ(p.GetEntryCount(), rows == 8 ? 8 : 0) << rows;
    }
    EXPECT_STREQ(TX_QUERY_TOO_MANY_TEXT, "Zuviele Bedingungen");
}

// bRegExp is set before the area is read and has to survive that. Row 6 matches by its note a1,
// rows 4 and 7 by the values 10 and 66. The criteria block stands outside the queried columns.
TEST_F(TableQueryTest, CriteriaAreaDrivesAFilter) {
    // Notiz holding a digit (a regular expression) or Wert above 9.
    PutBlock(Table(), 10, 20, {{"Notiz", "Wert"}, {"\\d", ""}, {"", ">9"}});
    TxQueryParams p = Params();
    p.bRegExp = true;
    ASSERT_TRUE(Table().CreateQueryParam(TxArea(0, 10, 20, 11, 22), p));
    EXPECT_EQ(Table().Query(p, false), 3);
    EXPECT_EQ(Visible(), "4,6,7");
}
