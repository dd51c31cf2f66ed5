/*
 * Runs fills on a small test table and compares the resulting cells with expected ones. Most cases
 * go through one path: PutLine writes a row or column of input texts, Fill or FillAuto extends it,
 * and Line reads the result back as a single string. Both helpers address cells through the same
 * vertical and fixed arguments, so one case table can cover all four directions.
 * AnalyseFillColumn, AnalyseFillRow and AddDateStep are also called directly, to pin the series
 * recognition and the date arithmetic on their own. Cells stay in the table between the cases of a
 * test, so the loops that write cells clear their area first.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTablesTestDocument.h"
#include "core/TxAttrItems.h"
#include "core/TxCellPattern.h"
#include "core/TxFormulaCell.h"
#include "core/TxTable.h"
#include "core/TxTableFill.h"
#include "core/TxUserList.h"
#include "rtools/Date.h"

namespace {

// Copies by length rather than up to a terminator, and gives a std::string that can be compared
// with the expected literals.
std::string Str(const String& s) { return std::string(s.GetStr(), s.Len()); }

// The cells of the line as "|"-joined input texts ("_" for no cell, "#n"
// for a note only). Vertical: column fixed, rows from..to; otherwise the
// row fixed.
std::string Line(const TxTable& t, bool vertical, uint16_t fixed, uint16_t from, uint16_t to) {
    // Expects from <= to; a reversed range yields an empty string.
    std::string s;
    // The counter is wider than the bounds: a uint16_t would wrap to 0 after 65535 and the loop
    // would not end for a range reaching that value.
    for (uint32_t i = from; i <= to; ++i) {
        const uint16_t c = vertical ? fixed : uint16_t(i);
        const uint16_t r = vertical ? uint16_t(i) : fixed;
        if (i > from) s += "|";
        const uint16_t kind = t.GetCellType(c, r);
        if (kind == CELLTYPE_NONE) {
            s += "_";
        } else if (kind == CELLTYPE_NOTE) {
            // The note's text is left out, so a comparison shows only that a note exists without
            // other content.
            s += "#n";
        } else {
            // Reads the input form of the cell, not a formatted display, so a number set as 7
            // compares as "7" whatever number format it carries.
            String text;
            t.GetInputString(c, r, text);
            s += Str(text);
        }
    }
    return s;
}

// Cells along a line from a start position: "" none, "#n" a note only,
// numbers as values, anything else as text.
void PutLine(TxTablesTestDocument& doc, bool vertical, uint16_t fixed, uint16_t start,
             const std::vector<std::string>& cells) {
    // An entry's index is its distance from start, so skipped entries still take up a position:
    // {"7", "", "y"} from 2 fills positions 2 and 4 and leaves 3 untouched.
    for (size_t i = 0; i < cells.size(); ++i) {
        const uint16_t c = vertical ? fixed : uint16_t(start + i);
        const uint16_t r = vertical ? uint16_t(start + i) : fixed;
        const std::string& v = cells[i];
        // Has to come before the number test: strtod reads nothing from an empty text and leaves
        // end on the terminator, so the entry would be stored as the value 0.
        if (v.empty()) continue;
        if (v == "#n") {
            doc.Note(c, r, 0);
            continue;
        }
        char* end = nullptr;
        // A text counts as a number only if strtod consumes it to the end, so "1.5" is a value and
        // "x" a text. Words strtod understands, such as "nan" or "inf", would become values too,
        // so they cannot serve as sample texts.
        const double d = std::strtod(v.c_str(), &end);
        if (end && *end == 0)
            doc.Value(c, r, 0, d);
        else
            doc.Text(c, r, 0, v.c_str());
    }
}

// googletest builds a new fixture for each test, so no cells carry over from one test to another.
class FillTest : public ::testing::Test {
protected:
    TxTablesTestDocument doc;
    // Must stay below doc: members are initialised in declaration order, and this initialiser
    // already calls doc.
    TxTable& t = doc.MakeTable(0);
};

// The source is position 2 for down and right, position 5 for up and left, and count adds targets
// beyond the far edge of the block. With a count of 2, a fill down therefore writes 3..7. A series
// that would pass the end value is held there: from 1 by 3 up to 10 gives 1, 4, 7, 10, 10, 10. The
// sign of the step decides which side counts as past: from 4 by -4 down to -3 gives 4, 0, -3, -3.
TEST_F(FillTest, CopiesAndSeries) {
    // The block is rows (columns) 2..5 of line 1 unless said otherwise; the
    // source is the line's first cell in the direction.
    const struct Case {
        const char* name;
        uint16_t direction, command;
        double step, end;
        // Number of targets outside the block; the remaining cells of the block are targets as
        // well, so 0 still fills three cells here.
        uint16_t count;
        std::vector<std::string> cells;  // positions 2.. before the fill
        const char* expected;            // positions 0..9 after it
    } cases[] = {
        {"copy down", TX_FILL_DOWN, TX_FILL_COPY, 0, 0, 2, {"7", "x", "", "y"}, "_|_|7|7|7|7|7|7|_|_"},
        {"copy text right", TX_FILL_RIGHT, TX_FILL_COPY, 0, 0, 0, {"Apfel"}, "_|_|Apfel|Apfel|Apfel|Apfel|_|_|_|_"},
        {"copy up from the last cell",
         TX_FILL_UP,
         TX_FILL_COPY,
         0,
         0,
         1,
         {"x", "", "", "Birne"},
         "_|Birne|Birne|Birne|Birne|Birne|_|_|_|_"},
        {"copy left", TX_FILL_LEFT, TX_FILL_COPY, 0, 0, 2, {"", "", "", "5"}, "5|5|5|5|5|5|_|_|_|_"},
        {"a note-only source empties the targets",
         TX_FILL_DOWN,
         TX_FILL_COPY,
         0,
         0,
         0,
         {"#n", "1", "2", "3"},
         "_|_|#n|_|_|_|_|_|_|_"},
        {"linear held at the end value", TX_FILL_DOWN, TX_FILL_LINEAR, 3, 10, 2, {"1"}, "_|_|1|4|7|10|10|10|_|_"},
        {"linear falling", TX_FILL_UP, TX_FILL_LINEAR, -2, -3, 0, {"", "", "", "4"}, "_|_|-2|0|2|4|_|_|_|_"},
        {"linear falling to the end value", TX_FILL_RIGHT, TX_FILL_LINEAR, -4, -3, 0, {"4"}, "_|_|4|0|-3|-3|_|_|_|_"},
        {"growth", TX_FILL_DOWN, TX_FILL_GROWTH, 2, 1e9, 3, {"3"}, "_|_|3|6|12|24|48|96|192|_"},
        {"growth held", TX_FILL_DOWN, TX_FILL_GROWTH, 10, 500, 0, {"1"}, "_|_|1|10|100|500|_|_|_|_"},
        {"a text starts no series",
         TX_FILL_DOWN,
         TX_FILL_LINEAR,
         1,
         100,
         0,
         {"x", "1", "2", "3"},
         "_|_|x|_|_|_|_|_|_|_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Covers more than the positions 0..9 read below, so leftovers of the previous case cannot
        // show up in the result.
        t.DeleteArea(0, 0, 20, 20, IDF_ALL);
        const bool vertical = c.direction == TX_FILL_DOWN || c.direction == TX_FILL_UP;
        PutLine(doc, vertical, 1, 2, c.cells);
        // Corners are passed as column, row, column, row, so the two calls describe the same line
        // with its axes swapped. The 0 before the step is the place where DateSeries passes its
        // date unit.
        if (vertical)
            t.Fill(1, 2, 1, 5, c.direction, c.count, c.command, 0, c.step, c.end);
        else
            t.Fill(2, 1, 5, 1, c.direction, c.count, c.command, 0, c.step, c.end);
        // Reads beyond the block on both sides, so a fill that goes too far or in the wrong
        // direction fails as well.
        EXPECT_EQ(Line(t, vertical, 1, 0, 9), c.expected);
    }
}

TEST_F(FillTest, TargetsAreClippedToTheTable) {
    // Row 8190 is the last but one, so of the 100 requested targets only row 8191 exists and gets
    // 1 + 1 = 2.
    doc.Value(0, 8190, 0, 1);
    t.Fill(0, 8190, 0, 8190, TX_FILL_DOWN, 100, TX_FILL_LINEAR, 0, 1, 1e9);
    EXPECT_EQ(t.GetValue(0, 8191), 2.0);
    doc.Value(1, 0, 0, 1);
    t.Fill(1, 0, 1, 0, TX_FILL_UP, 100, TX_FILL_COPY, 0, 0, 0);
    // Nothing lies above row 0, so the count holds just the two cells of column 0 and the source
    // in column 1.
    EXPECT_EQ(t.GetCellCount(), 3u);
    doc.Value(254, 3, 0, 1);
    t.FillAuto(254, 3, 254, 3, 100, TX_FILL_RIGHT);
    EXPECT_EQ(t.GetValue(255, 3), 1.0);
    // The source in column 254 and its single target in column 255, the last column, raise the
    // count from 3 to 5.
    EXPECT_EQ(t.GetCellCount(), 5u);
}

TEST_F(FillTest, InvalidCornersDoNothing) {
    doc.Value(0, 0, 0, 1);
    // Row 8192 is one past the last row, and column 256 below is one past the last column. The
    // call is dropped as a whole instead of being clipped like the targets in the test above, so
    // the one source cell remains alone.
    t.Fill(0, 0, 0, 8192, TX_FILL_DOWN, 3, TX_FILL_COPY, 0, 0, 0);
    t.Fill(0, 0, 256, 0, TX_FILL_RIGHT, 3, TX_FILL_COPY, 0, 0, 0);
    t.FillAuto(0, 0, 0, 9000, 3, TX_FILL_DOWN);
    EXPECT_EQ(t.GetCellCount(), 1u);
}

TEST_F(FillTest, PatternsGoToTheTargets) {
    TxCellPattern pattern(doc.GetAttrPool());
    pattern.GetItemSet().Put(TxNumberFormatItem(14));
    doc.Value(0, 0, 0, 1);
    t.ApplyPattern(0, 0, pattern);
    doc.Value(0, 1, 0, 2);
    t.Fill(0, 0, 0, 2, TX_FILL_DOWN, 0, TX_FILL_COPY, 0, 0, 0);
    // Row 1 held a value without the pattern and row 2 was empty; both end up with the source's
    // key, so a copy brings the pattern along with the content.
    for (uint16_t r = 0; r <= 2; ++r) EXPECT_EQ(t.GetColumn(0)->GetNumberFormatKey(r), 14u) << r;
    // Auto fill takes the source patterns in turn.
    doc.Value(1, 0, 0, 1);
    t.ApplyPattern(1, 0, pattern);
    doc.Value(1, 1, 0, 2);
    t.FillAuto(1, 0, 1, 1, 4, TX_FILL_DOWN);
    // Only the first row of the block was given the pattern, so the two source rows supply 14 and
    // 0 alternately to rows 2..5.
    const uint32_t keys[] = {14, 0, 14, 0};
    for (uint16_t j = 0; j < 4; ++j) EXPECT_EQ(t.GetColumn(1)->GetNumberFormatKey(uint16_t(2 + j)), keys[j]) << j;
    // Filling up, the cell next to the block takes the block's last pattern.
    t.FillAuto(1, 4, 1, 5, 3, TX_FILL_UP);
    // The block is now rows 4 and 5, whose keys 14 and 0 come from the fill before, so this step
    // depends on that one. Row 3 pairs with row 5, row 2 with row 4, and row 1 starts again at row
    // 5.
    const uint32_t up[] = {0, 14, 0};  // rows 3, 2, 1
    for (uint16_t j = 0; j < 3; ++j) EXPECT_EQ(t.GetColumn(1)->GetNumberFormatKey(uint16_t(3 - j)), up[j]) << j;
}

// A constant difference continues as a series and entries of one list run on through it; anything
// else repeats the block. In a repetition numbers move by 1 per pass: 1, 3, 4 goes on down as 2,
// 4, 5 and then 3, 5, 6. Going up, the block is taken from its last cell and the numbers fall: 3,
// 2, 0, then 2, 1.
TEST_F(FillTest, AutoFill) {
    const struct Case {
        const char* name;
        uint16_t direction;
        uint16_t count;
        // An empty entry is part of the block and keeps its turn: 1, none, 3 continues as 2, none,
        // 4.
        std::vector<std::string> cells;  // the block, at positions 5..
        // Umlauts are written as single bytes, as in M\xE4rz, because Line compares the raw bytes
        // of the cell text.
        const char* expected;            // positions 0..12
    } cases[] = {
        {"number series", TX_FILL_DOWN, 3, {"1", "3"}, "_|_|_|_|_|1|3|5|7|9|_|_|_"},
        {"no constant difference repeats", TX_FILL_DOWN, 6, {"1", "3", "4"}, "_|_|_|_|_|1|3|4|2|4|5|3|5|6"},
        {"one number repeats", TX_FILL_DOWN, 3, {"7"}, "_|_|_|_|_|7|7|7|7|_|_|_|_"},
        {"number series up", TX_FILL_UP, 3, {"5", "7"}, "_|_|-1|1|3|5|7|_|_|_|_|_|_"},
        {"number series left", TX_FILL_LEFT, 2, {"10", "20", "30"}, "_|_|_|-10|0|10|20|30|_|_|_|_|_"},
        {"repeat up", TX_FILL_UP, 5, {"1", "3", "4"}, "1|2|0|2|3|1|3|4|_|_|_|_|_"},
        {"texts and numbers repeat", TX_FILL_DOWN, 4, {"x", "2"}, "_|_|_|_|_|x|2|x|3|x|4|_|_"},
        {"a gap breaks the series", TX_FILL_DOWN, 3, {"1", "", "3"}, "_|_|_|_|_|1|_|3|2|_|4|_|_"},
        {"note-only cells give nothing", TX_FILL_RIGHT, 2, {"#n", "Kiwi"}, "_|_|_|_|_|#n|Kiwi|_|Kiwi|_|_|_|_"},
        {"day names", TX_FILL_DOWN, 3, {"Montag"}, "_|_|_|_|_|Montag|Dienstag|Mittwoch|Donnerstag|_|_|_|_"},
        {"day names wrap",
         TX_FILL_DOWN,
         3,
         {"Samstag", "Sonntag"},
         "_|_|_|_|_|Samstag|Sonntag|Montag|Dienstag|Mittwoch|_|_|_"},
        {"short day names", TX_FILL_RIGHT, 2, {"Fr"}, "_|_|_|_|_|Fr|Sa|So|_|_|_|_|_"},
        {"month names", TX_FILL_DOWN, 2, {"Januar", "Februar"}, "_|_|_|_|_|Januar|Februar|M\xE4rz|April|_|_|_|_"},
        {"month names up wrap",
         TX_FILL_UP,
         2,
         {"Februar", "M\xE4rz"},
         "_|_|_|Dezember|Januar|Februar|M\xE4rz|_|_|_|_|_|_"},
        {"found without regard to case", TX_FILL_DOWN, 1, {"montag"}, "_|_|_|_|_|montag|Dienstag|_|_|_|_|_|_"},
        {"entries of two lists repeat",
         TX_FILL_DOWN,
         2,
         {"Montag", "Januar"},
         "_|_|_|_|_|Montag|Januar|Montag|Januar|_|_|_|_"},
        {"count 0 does nothing", TX_FILL_DOWN, 0, {"1", "2"}, "_|_|_|_|_|1|2|_|_|_|_|_|_"},
        // "Mai" is also an abbreviated month: the list that holds every cell
        // of the source decides.
        {"month names in both lists", TX_FILL_DOWN, 2, {"Mai", "Juni"}, "_|_|_|_|_|Mai|Juni|Juli|August|_|_|_|_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.DeleteArea(0, 0, 30, 30, IDF_ALL);
        const bool vertical = c.direction == TX_FILL_DOWN || c.direction == TX_FILL_UP;
        PutLine(doc, vertical, 1, 5, c.cells);
        const uint16_t last = uint16_t(5 + c.cells.size() - 1);
        if (vertical)
            t.FillAuto(1, 5, 1, last, c.count, c.direction);
        else
            t.FillAuto(5, 1, last, 1, c.count, c.direction);
        const std::string expected = c.expected;
        // Counts the separators, which is one less than the number of fields and so the index of
        // the last position. The range follows the literal: the case that adds six cells below
        // three has 14 fields and is read up to position 13.
        const size_t fields = size_t(std::count(expected.begin(), expected.end(), '|'));
        EXPECT_EQ(Line(t, vertical, 1, 0, uint16_t(fields)), expected);
    }
}

TEST_F(FillTest, AutoFillOfSeveralLines) {
    // Each column of the block is recognised on its own.
    PutLine(doc, false, 0, 0, {"1", "Mo", "a"});
    // The block is written row by row but filled downwards, so its columns hold 1 and 2, Mo and
    // Di, a and b. They continue as a number series, a list and a plain repetition in the same
    // call.
    PutLine(doc, false, 1, 0, {"2", "Di", "b"});
    t.FillAuto(0, 0, 2, 1, 2, TX_FILL_DOWN);
    EXPECT_EQ(Line(t, false, 2, 0, 2), "3|Mi|a");
    EXPECT_EQ(Line(t, false, 3, 0, 2), "4|Do|b");
}

// A single number counts as a series with step 0, which is why auto fill repeats a lone 7
// unchanged. An empty first cell rules out both kinds, even with a number after it.
TEST_F(FillTest, AnalyseRecognises) {
    const struct Case {
        const char* name;
        std::vector<std::string> cells;
        bool number, list;
        double step;
        uint16_t index;
    } cases[] = {
        {"one value", {"7"}, true, false, 0, 0},
        {"equal steps", {"1", "1.5", "2"}, true, false, 0.5, 0},
        {"unequal steps", {"1", "2", "4"}, false, false, 0, 0},
        {"a text among numbers", {"1", "x"}, false, false, 0, 0},
        {"list entries", {"Di", "Mi"}, false, true, 0, 2},
        {"unlisted text", {"Apfel"}, false, false, 0, 0},
        {"entries of another list", {"Mo", "Jan"}, false, false, 0, 0},
        {"empty first cell", {"", "1"}, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.DeleteArea(0, 0, 5, 20, IDF_ALL);
        PutLine(doc, true, 0, 0, c.cells);
        // The same cells again along row 10, clear of the column above, so both analysers are held
        // to the same expectations.
        PutLine(doc, false, 10, 0, c.cells);
        for (bool column : {true, false}) {
            // The results start with values that no case expects together, so an analyser that
            // leaves one unset is noticed. The step must come back as 0 even when no number series
            // is found.
            bool number = true, list = true;
            double step = -1;
            const TxUserList* userList = nullptr;
            uint16_t index = 99;
            const uint16_t last = uint16_t(c.cells.size() - 1);
            const bool any = column ? t.AnalyseFillColumn(0, 0, last, number, list, step, userList, index)
                                    : t.AnalyseFillRow(10, 0, last, number, list, step, userList, index);
            EXPECT_EQ(any, c.number || c.list);
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(list, c.list);
            EXPECT_DOUBLE_EQ(step, c.step);
            if (c.list) {
                // Ends the whole test on failure, unlike the EXPECT checks, so the remaining cases
                // would not run.
                ASSERT_NE(userList, nullptr);
                EXPECT_EQ(index, c.index);
            }
        }
    }
}

// A weekday step that lands on a weekend moves on in the direction of the step: Saturday 3 January
// 2026 plus 1 is a Sunday and becomes Monday the 5th, while Sunday the 4th minus 1 is a Saturday
// and becomes Friday the 2nd. Month and year steps keep the day of the month and cut it to the
// length of the target month, so 31 January 2025 plus one month is 28 February.
TEST_F(FillTest, DateSteps) {
    const struct Case {
        const char* name;
        Date from;
        double step;
        uint16_t unit;
        Date expected;
    } cases[] = {
        {"day", Date(30, 12, 2025), 3, TX_FILL_DAY, Date(2, 1, 2026)},
        {"days back", Date(1, 3, 2024), -1, TX_FILL_DAY, Date(29, 2, 2024)},
        {"weekday from a Friday", Date(2, 1, 2026), 1, TX_FILL_WEEKDAY, Date(5, 1, 2026)},
        {"weekday onto a Sunday", Date(3, 1, 2026), 1, TX_FILL_WEEKDAY, Date(5, 1, 2026)},
        {"weekday back from a Monday", Date(5, 1, 2026), -1, TX_FILL_WEEKDAY, Date(2, 1, 2026)},
        {"weekday back onto a Saturday", Date(4, 1, 2026), -1, TX_FILL_WEEKDAY, Date(2, 1, 2026)},
        {"weekday on a weekday", Date(6, 1, 2026), 1, TX_FILL_WEEKDAY, Date(7, 1, 2026)},
        {"month", Date(15, 11, 2025), 3, TX_FILL_MONTH, Date(15, 2, 2026)},
        {"month back", Date(15, 1, 2026), -1, TX_FILL_MONTH, Date(15, 12, 2025)},
        {"month onto a shorter month", Date(31, 1, 2025), 1, TX_FILL_MONTH, Date(28, 2, 2025)},
        {"year", Date(10, 5, 2020), 2, TX_FILL_YEAR, Date(10, 5, 2022)},
        {"year from 29 February", Date(29, 2, 2024), 1, TX_FILL_YEAR, Date(28, 2, 2025)},
        {"fractional step is cut", Date(1, 1, 2026), 1.9, TX_FILL_DAY, Date(2, 1, 2026)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double serial = doc.formatter.GetSerial(c.from);
        // Changes serial in place, so it is set anew from the start date for each case.
        t.AddDateStep(serial, c.step, c.unit);
        EXPECT_EQ(doc.formatter.GetDate(serial).GetDate(), c.expected.GetDate());
    }
    // The time of day stays.
    double serial = doc.formatter.GetSerial(Date(1, 1, 2026)) + 0.25;
    t.AddDateStep(serial, 1, TX_FILL_DAY);
    EXPECT_DOUBLE_EQ(serial, doc.formatter.GetSerial(Date(2, 1, 2026)) + 0.25);
}

TEST_F(FillTest, DateSeries) {
    doc.Value(0, 0, 0, doc.formatter.GetSerial(Date(30, 1, 2026)));  // a Friday
    // The count is 0, so the series stays inside rows 0..3. The first step from Friday lands on
    // Saturday and moves to Monday 2 February; the following days need no shift.
    t.Fill(0, 0, 0, 3, TX_FILL_DOWN, 0, TX_FILL_DATE, TX_FILL_WEEKDAY, 1, 1e9);
    const Date weekdays[] = {Date(30, 1, 2026), Date(2, 2, 2026), Date(3, 2, 2026), Date(4, 2, 2026)};
    for (uint16_t r = 0; r < 4; ++r)
        EXPECT_EQ(doc.formatter.GetDate(t.GetValue(0, r)).GetDate(), weekdays[r].GetDate()) << r;
    // Monthly, held at the end date.
    const double end = doc.formatter.GetSerial(Date(15, 3, 2026));
    doc.Value(1, 0, 0, doc.formatter.GetSerial(Date(31, 12, 2025)));
    t.Fill(1, 0, 1, 3, TX_FILL_DOWN, 0, TX_FILL_DATE, TX_FILL_MONTH, 1, end);
    // The third step would give 31 March, which is past the end date, so the last row holds 15
    // March instead.
    const Date months[] = {Date(31, 12, 2025), Date(31, 1, 2026), Date(28, 2, 2026), Date(15, 3, 2026)};
    for (uint16_t r = 0; r < 4; ++r)
        EXPECT_EQ(doc.formatter.GetDate(t.GetValue(1, r)).GetDate(), months[r].GetDate()) << r;
    // Month ends do not drift: every value steps from the start (by hand).
    doc.Value(2, 0, 0, doc.formatter.GetSerial(Date(31, 1, 2024)));
    t.Fill(2, 0, 2, 3, TX_FILL_DOWN, 0, TX_FILL_DATE, TX_FILL_MONTH, 1, 1e9);
    // Stepping from the previous value would carry the shortened day along: 29 February would lead
    // to 29 March and 29 April instead of the 31st and the 30th.
    const Date ends[] = {Date(31, 1, 2024), Date(29, 2, 2024), Date(31, 3, 2024), Date(30, 4, 2024)};
    for (uint16_t r = 0; r < 4; ++r)
        EXPECT_EQ(doc.formatter.GetDate(t.GetValue(2, r)).GetDate(), ends[r].GetDate()) << r;
    doc.Value(3, 0, 0, doc.formatter.GetSerial(Date(29, 2, 2024)));
    t.Fill(3, 0, 3, 4, TX_FILL_DOWN, 0, TX_FILL_DATE, TX_FILL_YEAR, 1, 1e9);
    // Four years counted from the start reach a leap year and give the 29th again; a chain through
    // 28 February 2025 would have stayed on the 28th.
    EXPECT_EQ(doc.formatter.GetDate(t.GetValue(3, 4)).GetDate(), Date(29, 2, 2028).GetDate());
}

TEST_F(FillTest, FormulasAreCopiedToTheirTargets) {
    t.SetString(0, 0, String("=B1"));
    ASSERT_EQ(t.GetCellType(0, 0), CELLTYPE_FORMULA);
    t.Fill(0, 0, 0, 2, TX_FILL_DOWN, 0, TX_FILL_COPY, 0, 0, 0);
    for (uint16_t r = 1; r <= 2; ++r) {
        // Guards the cast below, which is only valid for a formula cell; a failure leaves the test
        // before it.
        ASSERT_EQ(t.GetCellType(0, r), CELLTYPE_FORMULA) << r;
        const TxFormulaCell* f = static_cast<const TxFormulaCell*>(t.GetCell(0, r));
        // A copied formula cell must carry the position of its target, not that of the source it
        // was copied from.
        EXPECT_EQ(f->GetCol(), 0);
        EXPECT_EQ(f->GetRow(), r);
    }
    // Relative references follow the distance to each target.
    String formula;
    // Row 2 lies two below the source, so B1 becomes B3.
    t.GetFormula(0, 2, formula);
    EXPECT_EQ(Str(formula), "=B3");
    // Auto fill repeats a formula block the same way.
    t.FillAuto(0, 0, 0, 0, 2, TX_FILL_RIGHT);
    ASSERT_EQ(t.GetCellType(2, 0), CELLTYPE_FORMULA);
    EXPECT_EQ(static_cast<const TxFormulaCell*>(t.GetCell(2, 0))->GetCol(), 2);
    // Column 2 lies two to the right of the source, so B1 becomes D1.
    t.GetFormula(2, 0, formula);
    EXPECT_EQ(Str(formula), "=D1");
}

}  // namespace
