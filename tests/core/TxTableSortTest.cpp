/*
 * Fills small blocks of a table, sorts them with TxTable::Sort and compares the result with orders
 * worked out by hand. A test writes cells through the fixture's document, sets up the sort
 * parameters, mostly with ByRows, sorts, and reads the block back as one joined string. Cases
 * looped inside one test share a table, so each has to clear or overwrite what the last one left.
 * Besides key order, the tests pin down what travels with a row or column (tags, patterns, flags,
 * a formula's own position) and when the sort draws from the program-wide random generator.
 */
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTablesTestDocument.h"
#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxFormulaCell.h"
#include "core/TxParams.h"
#include "core/TxRandom.h"
#include "core/TxTable.h"
#include "rtools/LocaleSettings.h"

namespace {

std::string Str(const String& s) { return std::string(s.GetStr(), s.Len()); }

// A cell given in a case: "" none, "#n" a note only, "=..." not used, a
// number when it reads as one, else a text.
void Put(TxTablesTestDocument& doc, uint16_t col, uint16_t row, const std::string& v) {
    if (v.empty()) return;
    if (v == "#n") {
        doc.Note(col, row, 0);
        return;
    }
    // A leading = hands the whole string to the table's SetString, which makes a formula cell of
    // it; the formula texts case sorts by the results of such cells.
    if (v[0] == '=') {
        doc.Table(0).SetString(col, row, String(v.c_str()));
        return;
    }
    char* end = nullptr;
    // The string counts as a number only if strtod consumes all of it: "-1.5" ends on the
    // terminator and is stored as a value, while "9b" stops at the b and stays a text.
    const double d = std::strtod(v.c_str(), &end);
    if (end && *end == 0)
        doc.Value(col, row, 0, d);
    else
        doc.Text(col, row, 0, v.c_str());
}

// The display texts of col in rows row1..row2 joined by "|" ("_" for no
// cell, "#n" for a note-only cell).
std::string Column(const TxTable& t, uint16_t col, uint16_t row1, uint16_t row2) {
    std::string s;
    for (uint32_t r = row1; r <= row2; ++r) {
        if (r > row1) s += "|";
        const uint16_t kind = t.GetCellType(col, uint16_t(r));
        if (kind == CELLTYPE_NONE) {
            s += "_";
        } else if (kind == CELLTYPE_NOTE) {
            s += "#n";
        } else {
            String text;
            t.GetString(col, uint16_t(r), text);
            s += Str(text);
        }
    }
    return s;
}

// Unlike Column, this gives a note-only cell no mark of its own; it shows whatever GetString
// returns for it.
std::string Row(const TxTable& t, uint16_t row, uint16_t col1, uint16_t col2) {
    std::string s;
    for (uint32_t c = col1; c <= col2; ++c) {
        if (c > col1) s += "|";
        String text;
        t.GetString(uint16_t(c), row, text);
        s += t.GetCellType(uint16_t(c), row) == CELLTYPE_NONE ? "_" : Str(text);
    }
    return s;
}

// Makes the block's left column the first key. The field is a column number in the table, not an
// offset into the block, so a caller that switches to sorting by columns has to set a row number
// there. Direction, case and pattern settings keep the defaults of TxSortParams.
TxSortParams ByRows(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) {
    TxSortParams p;
    p.nCol1 = col1;
    p.nRow1 = row1;
    p.nCol2 = col2;
    p.nRow2 = row2;
    p.bByRow = true;
    p.bDoSort[0] = true;
    p.nField[0] = col1;
    return p;
}

class SortTest : public ::testing::Test {
protected:
    // doc has to be declared before t: members are initialised in this order, and t refers to the
    // table that doc makes.
    TxTablesTestDocument doc;
    TxTable& t = doc.MakeTable(0);
};

// One key on column 0 of rows 0..n-1; column 1 carries a tag per row so that
// whole rows are seen to move.
TEST_F(SortTest, OneKeyOrders) {
    // The expected strings hold display texts, so the input -1.5 comes back with a decimal comma.
    // Descending turns numbers and texts round, 10, 1a, 2 giving 1a|10|2, but empty cells end up
    // last in both directions.
    const struct Case {
        const char* name;
        std::vector<std::string> cells;
        bool ascending;
        bool caseSens;
        const char* expected;
    } cases[] = {
        {"numbers by value", {"10", "9", "2", "-1.5"}, true, false, "-1,5|2|9|10"},
        {"numbers descending", {"10", "9", "2", "11"}, false, false, "11|10|9|2"},
        // Numbers come before texts: one total order, whatever the input
        // order (by hand).
        {"number against texts", {"9b", "10", "Apfel"}, true, false, "10|9b|Apfel"},
        {"mixed, order 1", {"2", "10", "1a"}, true, false, "2|10|1a"},
        {"mixed, order 2", {"1a", "2", "10"}, true, false, "2|10|1a"},
        {"mixed, order 3", {"10", "1a", "2"}, true, false, "2|10|1a"},
        {"mixed descending", {"10", "1a", "2"}, false, false, "1a|10|2"},
        // A formula's text result sorts as its text, not as 0.
        {"formula texts", {"=\"b\"", "a", "-1", "=\"c\""}, true, false, "-1|a|b|c"},
        {"empty cells last ascending", {"3", "", "1", "2"}, true, false, "1|2|3|_"},
        {"empty cells last descending", {"", "3", "", "1"}, false, false, "3|1|_|_"},
        {"note-only cells count as empty", {"#n", "b", "a"}, true, false, "a|b|#n"},
        {"texts empty last descending", {"", "b", "a", "c"}, false, false, "c|b|a|_"},
        {"German collation",
         {"Zebra", "\xC4pfel", "Birne", "Ofen", "\xD6l"},
         true,
         false,
         "\xC4pfel|Birne|Ofen|\xD6l|Zebra"},
        {"German collation descending", {"Zebra", "\xC4pfel", "Birne"}, false, false, "Zebra|Birne|\xC4pfel"},
        {"without case", {"b", "A", "c"}, true, false, "A|b|c"},
        {"with case, small letter first", {"B", "a", "b", "A"}, true, true, "a|A|b|B"},
        {"with case descending", {"B", "a", "b", "A"}, false, true, "B|b|A|a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put writes nothing for an empty string, so without this clearing a cell from an earlier
        // case would stand where the next one means to have a gap.
        t.DeleteArea(0, 0, 1, 20, IDF_ALL);
        const uint16_t n = uint16_t(c.cells.size());
        for (uint16_t r = 0; r < n; ++r) {
            Put(doc, 0, r, c.cells[r]);
            doc.Text(1, r, 0, ("t" + std::to_string(r)).c_str());
        }
        std::vector<std::string> before;
        for (uint16_t r = 0; r < n; ++r) before.push_back(Column(t, 0, r, r));
        TxSortParams p = ByRows(0, 0, 1, uint16_t(n - 1));
        p.bAscending[0] = c.ascending;
        p.bCaseSens = c.caseSens;
        t.Sort(p, false);
        EXPECT_EQ(Column(t, 0, 0, uint16_t(n - 1)), c.expected);
        // Each row's tag went with its key cell.
        for (uint16_t r = 0; r < n; ++r) {
            String tag;
            t.GetString(1, r, tag);
            // The number behind the t is the row's place before the sort. In the first case row 0
            // ends as -1,5 with the tag t3, and before[3] is -1,5; a key that moved without its
            // tag would be compared with another row's key.
            EXPECT_EQ(Column(t, 0, r, r), before[size_t(std::stoi(Str(tag).substr(1)))]) << "row " << r;
        }
    }
}

// With the day list, Montag comes before Mittwoch and Freitag. The Montag rows 1/b, 2/c and 1/a
// are ordered by number and then by text into a, b, c; Mittwoch adds y, x and Freitag a, hence
// a|b|c|y|x|a.
TEST_F(SortTest, SeveralKeysAndUserList) {
    // Rows: day name, number, text.
    const std::vector<std::vector<std::string>> rows = {
        {"Mittwoch", "2", "x"}, {"Montag", "1", "b"},   {"Freitag", "2", "a"},
        {"Montag", "2", "c"},   {"Mittwoch", "1", "y"}, {"Montag", "1", "a"},
    };
    const struct Case {
        const char* name;
        bool userList;
        bool do2, do3;
        bool asc1, asc2, asc3;
        const char* expected;  // column 2 after the sort
    } cases[] = {
        {"alphabetical, then numbers, then texts", false, true, true, true, true, true, "a|y|x|a|b|c"},
        {"by the day list", true, true, true, true, true, true, "a|b|c|y|x|a"},
        {"day list descending, key 2 descending", true, true, true, false, false, true, "a|x|y|c|a|b"},
        {"key 3 descending", true, true, true, true, true, false, "b|a|c|y|x|a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint16_t r = 0; r < rows.size(); ++r)
            for (uint16_t col = 0; col < 3; ++col) Put(doc, col, r, rows[r][col]);
        TxSortParams p = ByRows(0, 0, 2, uint16_t(rows.size() - 1));
        p.bUserDef = c.userList;
        p.nUserIndex = 1;  // the full day names
        p.bAscending[0] = c.asc1;
        p.bDoSort[1] = c.do2;
        p.nField[1] = 1;
        p.bAscending[1] = c.asc2;
        p.bDoSort[2] = c.do3;
        p.nField[2] = 2;
        p.bAscending[2] = c.asc3;
        t.Sort(p, false);
        EXPECT_EQ(Column(t, 2, 0, uint16_t(rows.size() - 1)), c.expected);
    }
}

// The days are entered in weekday order. A list applied to key 2 would leave them as
// Montag|Dienstag|Freitag, so the expected order can only come from a plain text comparison.
TEST_F(SortTest, KeysTwoAndThreeIgnoreTheUserList) {
    // Key 1 is all equal; key 2 holds day names and must sort alphabetically.
    const char* days[] = {"Montag", "Dienstag", "Freitag"};
    for (uint16_t r = 0; r < 3; ++r) {
        doc.Value(0, r, 0, 1);
        doc.Text(1, r, 0, days[r]);
    }
    TxSortParams p = ByRows(0, 0, 1, 2);
    p.bUserDef = true;
    p.nUserIndex = 1;
    p.bDoSort[1] = true;
    p.nField[1] = 1;
    t.Sort(p, false);
    EXPECT_EQ(Column(t, 1, 0, 2), "Dienstag|Freitag|Montag");
}

TEST_F(SortTest, MissingUserListSortsAlphabetically) {
    const char* days[] = {"Montag", "Dienstag", "Freitag"};
    for (uint16_t r = 0; r < 3; ++r) doc.Text(0, r, 0, days[r]);
    TxSortParams p = ByRows(0, 0, 0, 2);
    p.bUserDef = true;
    p.nUserIndex = 200;
    t.Sort(p, false);
    EXPECT_EQ(Column(t, 0, 0, 2), "Dienstag|Freitag|Montag");
}

TEST_F(SortTest, HeaderStaysAndByColumns) {
    doc.Text(0, 0, 0, "Name");
    doc.Text(0, 1, 0, "c");
    doc.Text(0, 2, 0, "a");
    doc.Text(0, 3, 0, "b");
    TxSortParams p = ByRows(0, 0, 0, 3);
    p.bHasHeader = true;
    t.Sort(p, false);
    EXPECT_EQ(Column(t, 0, 0, 3), "Name|a|b|c");

    // By columns: the key names row 1; the header column 0 stays; row 2 moves
    // along with its columns.
    t.DeleteArea(0, 0, 10, 10, IDF_ALL);
    const char* keys[] = {"Kopf", "3", "1", "", "2"};
    const char* tags[] = {"k", "c", "a", "e", "b"};
    for (uint16_t c = 0; c < 5; ++c) {
        // Column 3 gets no key cell, as its string is empty, but it does get the tag e and must
        // take it to the end. The keys 3, 1, 2 become 1, 2, 3, so the tags read k|a|b|c|e.
        Put(doc, c, 1, keys[c]);
        doc.Text(c, 2, 0, tags[c]);
    }
    TxSortParams q;
    q.nCol1 = 0;
    q.nRow1 = 1;
    q.nCol2 = 4;
    q.nRow2 = 2;
    q.bByRow = false;
    q.bHasHeader = true;
    q.bDoSort[0] = true;
    q.nField[0] = 1;
    const uint32_t state = TxGetRandomGenerator().GetState();
    t.Sort(q, false);
    EXPECT_EQ(Row(t, 1, 0, 4), "Kopf|1|2|3|_");
    EXPECT_EQ(Row(t, 2, 0, 4), "k|a|b|c|e");
    // Columns are not shuffled first.
    EXPECT_EQ(TxGetRandomGenerator().GetState(), state);
}

// Twelve rows are enough for the pre-shuffle to draw numbers if it ran, so the unchanged generator
// state shows that a block already in order is recognised before any shuffling.
TEST_F(SortTest, SortedBlockIsLeftAsItIs) {
    // All keys equal: sorted as it stands, so nothing moves and no random
    // number is drawn.
    for (uint16_t r = 0; r < 12; ++r) {
        doc.Value(0, r, 0, 5);
        doc.Text(1, r, 0, std::string(1, char('a' + r)).c_str());
    }
    const uint32_t state = TxGetRandomGenerator().GetState();
    t.Sort(ByRows(0, 0, 1, 11), false);
    EXPECT_EQ(Column(t, 1, 0, 11), "a|b|c|d|e|f|g|h|i|j|k|l");
    EXPECT_EQ(TxGetRandomGenerator().GetState(), state);
}

// The values run from 9 down to 1, so the block is not yet in order and the shuffle takes place.
// The next step, c = 8, would need row 12 and draws nothing.
TEST_F(SortTest, PreShuffleDrawsFromTheProgramGenerator) {
    // Rows 0..8: c = 0 and 4 satisfy c + 4 <= 8, so two numbers are drawn.
    for (uint16_t r = 0; r < 9; ++r) doc.Value(0, r, 0, 9 - r);
    // A private generator started from the shared one's state predicts where two draws lead,
    // whatever state earlier tests left behind.
    TxRandomGenerator expected(TxGetRandomGenerator().GetState());
    expected.Next();
    expected.Next();
    t.Sort(ByRows(0, 0, 0, 8), false);
    EXPECT_EQ(TxGetRandomGenerator().GetState(), expected.GetState());
    EXPECT_EQ(Column(t, 0, 0, 8), "1|2|3|4|5|6|7|8|9");
}

// The cells end at row 4 while the block reaches to row 20. Row 15 has only a pattern and row 12
// only a hidden flag; both must keep their place even though patterns and flags are asked to move.
TEST_F(SortTest, RowsWithoutCellsAreNotTouched) {
    TxCellPattern pattern(doc.GetAttrPool());
    pattern.GetItemSet().Put(TxNumberFormatItem(14));
    for (uint16_t r = 0; r < 5; ++r) doc.Value(0, r, 0, 5 - r);
    t.ApplyPattern(0, 15, pattern);
    t.SetRowFlags(12, CR_HIDDEN);
    TxSortParams p = ByRows(0, 0, 0, 20);
    p.bIncludePattern = true;
    t.Sort(p, true);
    EXPECT_EQ(Column(t, 0, 0, 5), "1|2|3|4|5|_");
    EXPECT_EQ(t.GetColumn(0)->GetNumberFormatKey(15), 14u);
    EXPECT_EQ(t.GetRowFlags(12), CR_HIDDEN);
}

// Row 0 starts with the value 3, the pattern and the flags, and ascending order sends the value to
// row 2. The pattern and the flags that travel must therefore show up on row 2 in the first case
// and stay on row 0 in the second.
TEST_F(SortTest, PatternsAndRowFlagsMoveWhenAsked) {
    TxCellPattern pattern(doc.GetAttrPool());
    pattern.GetItemSet().Put(TxNumberFormatItem(14));
    const struct Case {
        const char* name;
        bool includePattern;
        bool moveFlags;
    } cases[] = {{"both", true, true}, {"neither", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern has to go as well as the values: the first case leaves it on row 2, where
        // the second expects none.
        t.DeleteArea(0, 0, 0, 5, IDF_ALL);
        for (uint16_t r = 0; r < 3; ++r) t.SetRowFlags(r, 0);
        for (uint16_t r = 0; r < 3; ++r) doc.Value(0, r, 0, 3 - r);  // 3, 2, 1
        t.ApplyPattern(0, 0, pattern);
        t.SetRowFlags(0, CR_HIDDEN | CR_FILTERED | CR_MANUALBREAK);
        TxSortParams p = ByRows(0, 0, 0, 2);
        p.bIncludePattern = c.includePattern;
        t.Sort(p, c.moveFlags);
        for (uint16_t r = 0; r < 3; ++r) EXPECT_EQ(t.GetValue(0, r), r + 1) << "row " << r;
        const uint16_t patternRow = c.includePattern ? 2 : 0;
        for (uint16_t r = 0; r < 3; ++r)
            EXPECT_EQ(t.GetColumn(0)->GetNumberFormatKey(r), r == patternRow ? 14u : 0u) << "row " << r;
        if (c.moveFlags) {
            // Hidden and filtered go with the row; the page break stays.
            EXPECT_EQ(t.GetRowFlags(0), CR_MANUALBREAK);
            EXPECT_EQ(t.GetRowFlags(2), CR_HIDDEN | CR_FILTERED);
        } else {
            EXPECT_EQ(t.GetRowFlags(0), CR_HIDDEN | CR_FILTERED | CR_MANUALBREAK);
            EXPECT_EQ(t.GetRowFlags(2), 0);
        }
    }
}

TEST_F(SortTest, LargeMixedBlockEndsSortedWithRowsIntact) {
    // 3000 rows of numbers, texts and gaps in column 0, a row id in column 1.
    TxRandomGenerator gen(12345);
    const char* words[] = {"Apfel", "\xC4rger", "apfel", "Birne", "birne", "Zoo", "\xD6l", "Ofen", "9x", "10x"};
    std::map<int, std::string> original;
    const uint16_t n = 3000;
    for (uint16_t r = 0; r < n; ++r) {
        // Of the twelve remainders, 0 to 4 give a number from -100 to 99, 5 to 10 a word, and 11
        // leaves a gap. Two hundred numbers and ten words spread over 3000 rows make equal keys
        // plentiful.
        const uint16_t k = gen.Next() % 12;
        if (k < 5)
            doc.Value(0, r, 0, double(gen.Next() % 200) - 100);
        else if (k < 11)
            doc.Text(0, r, 0, words[gen.Next() % 10]);
        doc.Value(1, r, 0, r);
        original[r] = Column(t, 0, r, r);
    }
    TxSortParams p = ByRows(0, 0, 1, n - 1);
    t.Sort(p, false);

    const LocaleSettings& locale = GetGlobalLocaleSettings();
    // 0 empty, 1 number, 2 text.
    const auto kind = [&](uint16_t r) {
        const uint16_t k = t.GetCellType(0, r);
        return k == CELLTYPE_NONE ? 0 : k == CELLTYPE_VALUE ? 1 : 2;
    };
    for (uint16_t r = 0; r < n; ++r) {
        const int id = int(t.GetValue(1, r));
        ASSERT_EQ(Column(t, 0, r, r), original[id]) << "row " << r;
        if (r == 0) continue;
        const int ka = kind(uint16_t(r - 1)), kb = kind(r);
        // An empty cell may follow anything. The next check then refuses a filled cell after an
        // empty one, and the two together force the gaps into a single run at the end.
        if (kb == 0) continue;
        ASSERT_NE(ka, 0) << "empty cell before a filled one at row " << r;
        // Numbers by value, then texts.
        ASSERT_FALSE(ka == 2 && kb == 1) << "a number after a text at row " << r;
        if (ka == 1 && kb == 1) {
            ASSERT_LE(t.GetValue(0, uint16_t(r - 1)), t.GetValue(0, r)) << "row " << r;
        } else if (ka == 2 && kb == 2) {
            String a, b;
            t.GetString(0, uint16_t(r - 1), a);
            t.GetString(0, r, b);
            ASSERT_NE(locale.Compare(a, b, LOCALE_CAPITALS), LOCALE_COMPARE_SECOND) << "row " << r;
        }
    }
}

TEST_F(SortTest, FormulaCellsMoveWithTheirRows) {
    // Formula cells in the block: the rows are exchanged as the sort goes,
    // and each formula knows its new row.
    for (uint16_t r = 0; r < 10; ++r) {
        // Seven and ten share no factor, so this gives each of 0 to 9 once: 0, 7, 4, 1, 8, 5, 2,
        // 9, 6, 3. After the sort, value r must stand in row r.
        doc.Value(0, r, 0, (r * 7) % 10);
        t.SetString(1, r, String(("=" + std::to_string((r * 7) % 10) + "+1").c_str()));
    }
    t.Sort(ByRows(0, 0, 1, 9), false);
    for (uint16_t r = 0; r < 10; ++r) {
        EXPECT_EQ(t.GetValue(0, r), r);
        ASSERT_EQ(t.GetCellType(1, r), CELLTYPE_FORMULA);
        String formula;
        t.GetFormula(1, r, formula);
        EXPECT_EQ(Str(formula), "=" + std::to_string(r) + "+1");
        // The cast relies on the type asserted above. GetRow reads the position the formula cell
        // keeps for itself, which merely exchanging the cells would leave at the old row.
        EXPECT_EQ(static_cast<const TxFormulaCell*>(t.GetCell(1, r))->GetRow(), r);
    }
}

TEST_F(SortTest, FormulaCellsMovedInFromAnotherColumnMoveWithTheirRows) {
    // Sorting columns first brings column 3's formulas into column 1 (where
    // values stood); a row sort after it must still exchange them as formulas.
    for (uint16_t r = 0; r < 10; ++r) {
        doc.Value(0, r, 0, (r * 7) % 10);
        // Row 0 carries the column keys 3, 2 and, as the formula =1, 1, so ascending order
        // exchanges columns 1 and 3. Column 0 lies outside this block and keeps the row keys.
        doc.Value(1, r, 0, r == 0 ? 3 : 0);
        doc.Value(2, r, 0, r == 0 ? 2 : 0);
        t.SetString(3, r, String(r == 0 ? "=1" : ("=" + std::to_string((r * 7) % 10) + "+1").c_str()));
    }
    TxSortParams columns = ByRows(1, 0, 3, 9);
    columns.bByRow = false;
    // ByRows put column 1 here; with bByRow off the field has to name the key row instead, which
    // is row 0.
    columns.nField[0] = 0;
    t.Sort(columns, false);
    ASSERT_EQ(t.GetCellType(1, 5), CELLTYPE_FORMULA);
    t.Sort(ByRows(0, 1, 1, 9), false);
    for (uint16_t r = 1; r < 10; ++r) {
        EXPECT_EQ(t.GetValue(0, r), r);
        ASSERT_EQ(t.GetCellType(1, r), CELLTYPE_FORMULA);
        String formula;
        t.GetFormula(1, r, formula);
        EXPECT_EQ(Str(formula), "=" + std::to_string(r) + "+1");
        EXPECT_EQ(static_cast<const TxFormulaCell*>(t.GetCell(1, r))->GetRow(), r);
        EXPECT_EQ(static_cast<const TxFormulaCell*>(t.GetCell(1, r))->GetCol(), 1);
    }
}

TEST_F(SortTest, ColumnsTakeTheirPatterns) {
    TxCellPattern pattern(doc.GetAttrPool());
    pattern.GetItemSet().Put(TxNumberFormatItem(14));
    // The keys 6 down to 1 reverse the six columns. Column 0 ends as column 5, and the pattern in
    // its row 1 must arrive there although this test does not set bIncludePattern.
    for (uint16_t c = 0; c < 6; ++c) doc.Value(c, 0, 0, 6 - c);
    t.ApplyPattern(0, 1, pattern);  // below the value 6
    TxSortParams p;
    p.nCol1 = 0;
    p.nRow1 = 0;
    p.nCol2 = 5;
    p.nRow2 = 1;
    p.bByRow = false;
    p.bDoSort[0] = true;
    p.nField[0] = 0;
    t.Sort(p, false);
    for (uint16_t c = 0; c < 6; ++c) {
        EXPECT_EQ(t.GetValue(c, 0), c + 1);
        EXPECT_EQ(t.GetColumn(c)->GetNumberFormatKey(1), c == 5 ? 14u : 0u) << c;
    }
}

TEST_F(SortTest, InvalidAreaOrNoKeyChangesNothing) {
    doc.Value(0, 0, 0, 2);
    doc.Value(0, 1, 0, 1);
    TxSortParams p = ByRows(0, 0, 0, 1);
    p.bDoSort[0] = false;
    t.Sort(p, false);
    EXPECT_EQ(Column(t, 0, 0, 1), "2|1");
    // The new parameter set turns the key back on, so only the area is invalid now: row 9000 lies
    // beyond the table's last row, 8191.
    p = ByRows(0, 0, 0, 9000);
    t.Sort(p, false);
    EXPECT_EQ(Column(t, 0, 0, 1), "2|1");
}

}  // namespace
