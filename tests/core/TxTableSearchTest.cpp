/*
 * Tests searching and replacing in a table: single steps in both directions, marking the hits, and
 * building and entering the new texts. A test puts its options into a SearchItem, passes a start
 * position that SearchAndReplace can move to the hit, and reads the outcome back through input
 * texts, cell types and marks. A find starts behind the given cell, while a single replace tests
 * that cell first. Cases in a loop share one table, so a change made by one is seen by the next
 * unless the test resets it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TxTablesTestDocument.h"
#include "core/TxTable.h"
#include "obitems/SearchItem.h"

namespace {

std::string Str(const String& s) { return std::string(s.GetStr(), s.Len()); }

std::string Input(const TxTable& t, uint16_t col, uint16_t row) {
    String s;
    t.GetInputString(col, row, s);
    return Str(s);
}

// Looks in values unless a test sets another cell type afterwards. Other options keep their
// defaults; the find all test relies on case being ignored by default.
SearchItem Item(uint16_t command, const char* search, const char* replace = "") {
    SearchItem item(1102);
    item.SetCommand(command);
    item.SetSearchString(String(search));
    item.SetReplaceString(String(replace));
    item.SetCellType(SEARCH_IN_VALUE);
    return item;
}

// The marked cells as "col,row" in column order.
std::string Marks(const TxTable& t) {
    // Sees only the first eight columns and rows, so cells whose marks matter must lie within
    // them.
    std::string s;
    for (uint16_t c = 0; c < 8; ++c)
        for (uint16_t r = 0; r < 8; ++r)
            if (t.IsAreaMarked(c, r, c, r)) s += (s.empty() ? "" : " ") + std::to_string(c) + "," + std::to_string(r);
    return s;
}

//        col 0      col 1       col 2
// row 0  "Apfel"    "Kiwi"      "Apfel"
// row 1  "Kiwi"     "Apfel"
// row 2  "Apfel"                "Birne"
// row 3             "apfelmus"
class SearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.Text(0, 0, 0, "Apfel");
        doc.Text(1, 0, 0, "Kiwi");
        doc.Text(2, 0, 0, "Apfel");
        doc.Text(0, 1, 0, "Kiwi");
        doc.Text(1, 1, 0, "Apfel");
        doc.Text(0, 2, 0, "Apfel");
        doc.Text(2, 2, 0, "Birne");
        doc.Text(1, 3, 0, "apfelmus");
    }

    // Must stand before t, whose initializer calls MakeTable on it.
    TxTablesTestDocument doc;
    TxTable& t = doc.MakeTable(0);
};

// The start cell is passed over: Apfel from (0, 0) gives (0, 2) by columns and (2, 0) by rows.
// Backward by rows from (1, 1) passes Kiwi, goes on at the right end of row 0 and stops at (2, 0).
// The search does not wrap at the end of the table. A start far outside the filled cells is valid
// when searching backward.
TEST_F(SearchTest, FindNextInEachOrder) {
    const struct Case {
        const char* name;
        const char* search;
        uint16_t col, row;
        bool backward, byRows, caseSens;
        bool found;
        uint16_t foundCol, foundRow;
    } cases[] = {
        {"forward by columns", "Apfel", 0, 0, false, false, true, true, 0, 2},
        {"forward by columns into the next column", "Apfel", 0, 2, false, false, true, true, 1, 1},
        {"forward by rows", "Apfel", 0, 0, false, true, true, true, 2, 0},
        {"forward by rows into the next row", "Apfel", 2, 0, false, true, true, true, 1, 1},
        {"backward by columns", "Apfel", 2, 0, true, false, true, true, 1, 1},
        {"backward by rows", "Apfel", 1, 1, true, true, true, true, 2, 0},
        {"backward from outside the extent", "Birne", 200, 5000, true, false, true, true, 2, 2},
        {"backward by rows from outside the extent", "Birne", 200, 5000, true, true, true, true, 2, 2},
        {"backward from the first cell finds nothing", "Apfel", 0, 0, true, false, true, false, 0, 0},
        {"no wrap from the last cell", "Apfel", 2, 2, false, false, true, false, 2, 2},
        {"no wrap by rows", "Kiwi", 1, 3, false, true, true, false, 1, 3},
        {"with case", "apfel", 0, 0, false, false, true, true, 1, 3},
        {"without case", "apfel", 0, 0, false, false, false, true, 0, 2},
        {"part of the text", "elm", 0, 0, false, false, false, true, 1, 3},
        {"missing text", "Mango", 0, 0, false, false, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchItem item = Item(SEARCH_CMD_FIND, c.search);
        item.SetBackward(c.backward);
        item.SetRowDirection(c.byRows);
        item.SetCaseSensitive(c.caseSens);
        uint16_t col = c.col, row = c.row;
        String found;
        EXPECT_EQ(t.SearchAndReplace(item, col, row, found, nullptr), c.found);
        // Without a hit the position is not compared, so the last two numbers of such a case have
        // no effect.
        if (c.found) {
            EXPECT_EQ(col, c.foundCol);
            EXPECT_EQ(row, c.foundRow);
        }
    }
}

// The look-in mode picks which text of a cell is compared. A number is searched by its input text,
// so 1234.5 is found by "34,5". A cell with nothing but a note is visited too, as (4, 1) shows.
// With the end anchor a match must reach the end of the text: "fel" does so in Apfel, "Ki" does
// not in Kiwi.
TEST_F(SearchTest, WhichTextIsSearched) {
    doc.Value(4, 0, 0, 1234.5);
    t.SetNote(4, 1, TxNote(String("im Keller"), String(), String()));
    t.SetNote(1, 0, TxNote(String("Kellerregal"), String(), String()));
    t.SetString(5, 0, String("=A1+Keller"));
    const struct Case {
        const char* name;
        const char* search;
        uint16_t lookIn;
        bool regExp, endAnchored;
        bool found;
        uint16_t col, row;
    } cases[] = {
        {"a number by its input text", "34,5", SEARCH_IN_VALUE, false, false, true, 4, 0},
        {"notes", "Keller", SEARCH_IN_NOTE, false, false, true, 1, 0},
        {"a note-only cell", "im K", SEARCH_IN_NOTE, false, false, true, 4, 1},
        {"a formula by its text", "+Keller", SEARCH_IN_FORMULA, false, false, true, 5, 0},
        {"notes are not values", "im K", SEARCH_IN_VALUE, false, false, false, 0, 0},
        {"an unknown look-in searches nothing", "Apfel", 7, false, false, false, 0, 0},
        {"regular expression", "^K.w", SEARCH_IN_VALUE, true, false, true, 0, 1},
        {"end-anchored, match at the end", "mus", SEARCH_IN_VALUE, false, true, true, 1, 3},
        {"end-anchored, match not at the end", "Ki", SEARCH_IN_VALUE, false, true, false, 0, 0},
        {"end-anchored regular expression", "e.$|fel", SEARCH_IN_VALUE, true, true, true, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchItem item = Item(SEARCH_CMD_FIND, c.search);
        item.SetCellType(c.lookIn);
        item.SetRegExp(c.regExp);
        item.SetEndAnchored(c.endAnchored);
        uint16_t col = 0, row = 0;
        String found;
        EXPECT_EQ(t.SearchAndReplace(item, col, row, found, nullptr), c.found);
        if (c.found) {
            EXPECT_EQ(col, c.col);
            EXPECT_EQ(row, c.row);
        }
    }
}

TEST_F(SearchTest, EndAnchoredFindsALaterMatchThatReachesTheEnd) {
    // The first "ab" does not reach the end, the second does.
    doc.Text(4, 0, 0, "abxab");
    doc.Text(4, 1, 0, "bc");
    for (bool regExp : {false, true}) {
        SCOPED_TRACE(regExp ? "regular expression" : "plain");
        // In the pattern "b" stands before "bc" and is tried first on the text "bc", but it stops
        // short of the end, so the search has to go on to the alternative that takes both
        // characters.
        SearchItem item = Item(SEARCH_CMD_REPLACE_ALL, regExp ? "ab|b|bc" : "ab", "Q");
        item.SetRegExp(regExp);
        item.SetEndAnchored(true);
        // Puts the texts back, as the run before has replaced in them.
        doc.Text(4, 0, 0, "abxab");
        doc.Text(4, 1, 0, "bc");
        uint16_t col = 0, row = 0;
        String found;
        EXPECT_TRUE(t.SearchAndReplace(item, col, row, found, nullptr));
        EXPECT_EQ(Input(t, 4, 0), "abxQ");
        // Of the alternatives the one reaching the end is replaced.
        EXPECT_EQ(Input(t, 4, 1), regExp ? "Q" : "bc");
    }
}

// Without the selection the next hit after (0, 0) would be (0, 2). Column 0 is not marked, so the
// search passes on to (1, 1).
TEST_F(SearchTest, SelectionOnly) {
    t.SetMarkArea(1, 0, 2, 3, true);
    SearchItem item = Item(SEARCH_CMD_FIND, "Apfel");
    item.SetSelectionOnly(true);
    uint16_t col = 0, row = 0;
    String found;
    ASSERT_TRUE(t.SearchAndReplace(item, col, row, found, nullptr));
    EXPECT_EQ(col, 1);
    EXPECT_EQ(row, 1);
}

// The old marks in columns 5 and 6 must go. The start position does not limit the search, since
// hits before (2, 2) such as (0, 0) are marked as well.
TEST_F(SearchTest, FindAllMarksExactlyTheFoundCells) {
    t.SetMarkArea(5, 5, 6, 6, true);
    SearchItem item = Item(SEARCH_CMD_FIND_ALL, "apfel");
    uint16_t col = 2, row = 2;
    String found;
    EXPECT_TRUE(t.SearchAndReplace(item, col, row, found, nullptr));
    EXPECT_EQ(Marks(t), "0,0 0,2 1,1 1,3 2,0");
    // The position stays.
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 2);
    item.SetSearchString(String("Mango"));
    EXPECT_FALSE(t.SearchAndReplace(item, col, row, found, nullptr));
}

// A replace changes one cell per call: the current one if it matches, else the next hit. From Kiwi
// at (0, 1) it goes on to (0, 2). The position then names the changed cell, and found holds its
// text from before the change.
TEST_F(SearchTest, ReplaceTestsTheCurrentCellFirst) {
    const struct Case {
        const char* name;
        uint16_t col, row;
        bool backward, byRows;
        uint16_t foundCol, foundRow;
        const char* oldText;
    } cases[] = {
        {"current cell", 1, 1, false, false, 1, 1, "Apfel"},
        {"current cell at row 0", 0, 0, false, false, 0, 0, "Apfel"},
        {"current cell by rows", 2, 0, false, true, 2, 0, "Apfel"},
        {"current cell backwards", 0, 2, true, false, 0, 2, "Apfel"},
        {"next cell", 0, 1, false, false, 0, 2, "Apfel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, so this call restores the texts that the
        // previous case replaced.
        SetUp();
        SearchItem item = Item(SEARCH_CMD_REPLACE, "Apfel", "Pflaume");
        item.SetBackward(c.backward);
        item.SetRowDirection(c.byRows);
        item.SetCaseSensitive(true);
        uint16_t col = c.col, row = c.row;
        String found;
        ASSERT_TRUE(t.SearchAndReplace(item, col, row, found, nullptr));
        EXPECT_EQ(col, c.foundCol);
        EXPECT_EQ(row, c.foundRow);
        EXPECT_EQ(Str(found), c.oldText);
        EXPECT_EQ(Input(t, col, row), "Pflaume");
    }
}

// In a regular expression run "&" inserts the match and "\&" a plain ampersand. Inserted text is
// not searched again, so "aaa" with "a" replaced by "aa" ends at six letters. Empty matches count
// too: "a*" on "baaa" matches empty before the b, then "aaa", then empty at the end, which gives
// "XbXX".
TEST_F(SearchTest, ReplaceAllBuildsTheNewTexts) {
    const struct Case {
        const char* name;
        const char* text;
        const char* search;
        const char* replace;
        bool regExp;
        const char* expected;
    } cases[] = {
        {"plain, every match", "a-a-a", "a", "bb", false, "bb-bb-bb"},
        {"plain, growing text ends", "aaa", "a", "aa", false, "aaaaaa"},
        {"plain replace text is literal", "xy", "x", "[&]", false, "[&]y"},
        {"match in brackets", "Apfel und Birne", "[A-Z][a-z]+", "[&]", true, "[Apfel] und [Birne]"},
        {"escaped ampersand", "Apfel", "pf", "\\&&", true, "A&pfel"},
        {"tab escape", "a b", " ", "\\t", true, "a\tb"},
        {"escaped tab escape", "a b", " ", "\\\\t", true, "a\\tb"},
        {"a backslash-t inside the match stays", "x\\ty", "x.*", "&!", true, "x\\ty!"},
        // Patterns that match the empty text move on by one character.
        {"empty matches", "abc", "x*", "-", true, "-a-b-c-"},
        {"empty pattern", "ab", "", "|", true, "|a|b|"},
        {"end of text", "abc", "$", "!", true, "abc!"},
        {"start of text", "abc", "^", ">", true, ">abc"},
        {"empty and full matches", "baaa", "a*", "X", true, "XbXX"},
        {"replaced by nothing", "Apfel", "pf", "", false, "Ael"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the fixture's cells, so that the cell at (3, 4) is the only possible hit.
        t.DeleteArea(0, 0, 10, 10, IDF_ALL);
        doc.Text(3, 4, 0, c.text);
        SearchItem item = Item(SEARCH_CMD_REPLACE_ALL, c.search, c.replace);
        item.SetRegExp(c.regExp);
        item.SetCaseSensitive(true);
        uint16_t col = 0, row = 0;
        String found;
        EXPECT_TRUE(t.SearchAndReplace(item, col, row, found, nullptr));
        EXPECT_EQ(Input(t, 3, 4), c.expected);
        EXPECT_EQ(Marks(t), "3,4");
    }
}

// Cells that change go to the undo document with their old content at the same position: five
// hits, hence five cells, and Kiwi is not among them.
TEST_F(SearchTest, ReplaceAllOverTheTableWithUndo) {
    TxTablesTestDocument undo;
    undo.computing = false;
    TxTable& undoTable = undo.MakeTable(0);
    SearchItem item = Item(SEARCH_CMD_REPLACE_ALL, "apfel", "Birne");
    uint16_t col = 0, row = 0;
    String found;
    ASSERT_TRUE(t.SearchAndReplace(item, col, row, found, &undo));
    EXPECT_EQ(Input(t, 0, 0), "Birne");
    EXPECT_EQ(Input(t, 2, 0), "Birne");
    EXPECT_EQ(Input(t, 1, 1), "Birne");
    EXPECT_EQ(Input(t, 0, 2), "Birne");
    EXPECT_EQ(Input(t, 1, 3), "Birnemus");
    EXPECT_EQ(Input(t, 1, 0), "Kiwi");
    EXPECT_EQ(Marks(t), "0,0 0,2 1,1 1,3 2,0");
    // The undo document holds the old cells, and only those.
    EXPECT_EQ(Input(undoTable, 0, 0), "Apfel");
    EXPECT_EQ(Input(undoTable, 1, 3), "apfelmus");
    EXPECT_EQ(undoTable.GetCellCount(), 5u);
}

// The new text decides the cell type afresh: "12a" without its "a" becomes the number 12, and
// "=A1" becomes the formula "=B2". The cases run on one table, and the checks after the loop read
// what they left behind together.
TEST_F(SearchTest, ReplacedTextIsEnteredAsUserInput) {
    doc.Text(4, 0, 0, "12a");
    t.SetString(4, 1, String("=A1"));
    t.SetNote(4, 2, TxNote(String("weg"), String(), String()));
    t.SetNote(1, 0, TxNote(String("alt"), String("1.1.1990"), String("Ich")));
    const struct Case {
        const char* name;
        const char* search;
        const char* replace;
        uint16_t lookIn;
        uint16_t col, row;
        uint16_t kind;
    } cases[] = {
        {"a number becomes a value", "a", "", SEARCH_IN_VALUE, 4, 0, CELLTYPE_VALUE},
        {"a formula is entered anew", "A1", "B2", SEARCH_IN_FORMULA, 4, 1, CELLTYPE_FORMULA},
        {"a note keeps its cell", "alt", "neu", SEARCH_IN_NOTE, 1, 0, CELLTYPE_STRING},
        {"an emptied note-only cell goes", "weg", "", SEARCH_IN_NOTE, 4, 2, CELLTYPE_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchItem item = Item(SEARCH_CMD_REPLACE_ALL, c.search, c.replace);
        item.SetCellType(c.lookIn);
        item.SetCaseSensitive(true);
        uint16_t col = 0, row = 0;
        String found;
        EXPECT_TRUE(t.SearchAndReplace(item, col, row, found, nullptr));
        EXPECT_EQ(t.GetCellType(c.col, c.row), c.kind);
    }
    EXPECT_EQ(t.GetValue(4, 0), 12.0);
    String formula;
    t.GetFormula(4, 1, formula);
    EXPECT_EQ(Str(formula), "=B2");
    TxNote note;
    // Replacing touches only the text of a note; its author has to come through unchanged.
    ASSERT_TRUE(t.GetNote(1, 0, note));
    EXPECT_EQ(Str(note.GetText()), "neu");
    EXPECT_EQ(Str(note.GetAuthor()), "Ich");
    EXPECT_EQ(Input(t, 1, 0), "Kiwi");
}

// Patterns that match the empty text, looking in notes: only the cells with
// a note are searched; the others get no note and keep their texts.
TEST_F(SearchTest, EmptyMatchingPatternsInNotesPassOverCellsWithoutNotes) {
    for (const char* pattern : {"a*", ".*", "^$"}) {
        SCOPED_TRACE(pattern);
        // Set again for each pattern, as the replace commands of the previous round can have
        // changed it.
        t.SetNote(1, 0, TxNote(String("Keller"), String(), String()));
        for (uint16_t command : {SEARCH_CMD_FIND_ALL, SEARCH_CMD_REPLACE_ALL, SEARCH_CMD_REPLACE, SEARCH_CMD_FIND}) {
            SearchItem item = Item(command, pattern, "X");
            item.SetCellType(SEARCH_IN_NOTE);
            item.SetRegExp(true);
            // The start cell has a text but no note, which puts such a cell first in line for the
            // single replace.
            uint16_t col = 0, row = 0;
            String found;
            t.SearchAndReplace(item, col, row, found, nullptr);
        }
        TxNote note;
        EXPECT_FALSE(t.GetNote(0, 0, note));
        EXPECT_FALSE(t.GetNote(2, 2, note));
        EXPECT_EQ(Input(t, 0, 0), "Apfel");
        EXPECT_EQ(Input(t, 2, 2), "Birne");
        EXPECT_EQ(Input(t, 1, 0), "Kiwi");
    }
}

// The formula =1+2 has the value 3 but no 3 in its own text. Replacing in the value would store 4
// as a constant and lose the formula, so a find may stop there while both replace commands pass
// over it. The last part starts on the formula and ends on the constant in column 6.
TEST_F(SearchTest, ValuesModeNeverTurnsAFormulaIntoAConstant) {
    t.SetString(5, 5, String("=1+2"));
    doc.Value(6, 5, 0, 3.0);
    // Found by its value ...
    SearchItem find = Item(SEARCH_CMD_FIND, "3");
    uint16_t col = 5, row = 4;
    String found;
    ASSERT_TRUE(t.SearchAndReplace(find, col, row, found, nullptr));
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 5);
    // ... but not replaced: replace all changes the constant only.
    SearchItem all = Item(SEARCH_CMD_REPLACE_ALL, "3", "4");
    col = row = 0;
    EXPECT_TRUE(t.SearchAndReplace(all, col, row, found, nullptr));
    String formula;
    t.GetFormula(5, 5, formula);
    EXPECT_EQ(Str(formula), "=1+2");
    EXPECT_EQ(Input(t, 6, 5), "4");
    EXPECT_EQ(Marks(t).find("5,5"), std::string::npos) << "the formula is not counted as replaced";
    // One replace at the formula moves on without changing it.
    doc.Value(6, 5, 0, 3.0);
    SearchItem one = Item(SEARCH_CMD_REPLACE, "3", "4");
    col = 5;
    row = 5;
    ASSERT_TRUE(t.SearchAndReplace(one, col, row, found, nullptr));
    t.GetFormula(5, 5, formula);
    EXPECT_EQ(Str(formula), "=1+2");
    EXPECT_EQ(col, 6);
}

// Column 256 and row 8192 are one past the last valid ones, 255 and 8191, and make the call fail
// although the text exists.
TEST_F(SearchTest, FailuresAnswerFalse) {
    String found;
    uint16_t col = 256, row = 0;
    EXPECT_FALSE(t.SearchAndReplace(Item(SEARCH_CMD_FIND, "Apfel"), col, row, found, nullptr));
    col = 0;
    row = 8192;
    EXPECT_FALSE(t.SearchAndReplace(Item(SEARCH_CMD_FIND, "Apfel"), col, row, found, nullptr));
    // A pattern that does not compile finds nothing and changes nothing.
    SearchItem item = Item(SEARCH_CMD_REPLACE_ALL, "(Apfel", "x");
    item.SetRegExp(true);
    // Back to a valid row, or the call would fail for its position and say nothing about the
    // pattern.
    row = 0;
    EXPECT_FALSE(t.SearchAndReplace(item, col, row, found, nullptr));
    EXPECT_EQ(Input(t, 0, 0), "Apfel");
    // An empty plain search text finds nothing.
    EXPECT_FALSE(t.SearchAndReplace(Item(SEARCH_CMD_FIND_ALL, ""), col, row, found, nullptr));
}

// A backslash before the pattern protects it and is itself dropped: in "\&&" the first ampersand
// stays and the second is replaced, giving "&x". The pattern "\t" begins with a backslash of its
// own, so two backslashes before the t leave a literal "\t". An empty pattern changes nothing.
TEST(TxTableReplaceEscapes, Cases) {
    const struct Case {
        const char* target;
        const char* pattern;
        const char* replacement;
        const char* expected;
    } cases[] = {
        {"[&]", "&", "Apfel", "[Apfel]"},
        {"\\&&", "&", "x", "&x"},
        {"a\\tb", "\\t", "\t", "a\tb"},
        {"a\\\\tb", "\\t", "\t", "a\\tb"},
        {"&&", "&", "", ""},
        {"kein", "&", "x", "kein"},
        {"&", "", "x", "&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        String s(c.target);
        TxTable::ReplaceEscapes(s, String(c.pattern), String(c.replacement));
        EXPECT_EQ(Str(s), c.expected);
    }
}

}  // namespace
