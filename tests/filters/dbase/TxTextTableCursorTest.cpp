/*
 * Checks the text table cursor from the bottom up: first the splitting of one line into typed
 * values, then moving, filtering, refreshing and selecting over whole files. The line tests call
 * ParseRecord directly and need no file. The file tests write a small CSV into a scratch
 * directory, describe it with a table definition and open a cursor on that. Values come back as
 * strings whose first character is the type, which the static GetFieldType and GetFieldText take
 * apart. Two further tests cover the filter text parser and the choice of table kind by driver
 * name.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DbfBuilder.h"
#include "filters/dbase/TxTextTableCursor.h"

namespace {

// The values of one record as "type:text" entries.
std::vector<std::string> Parse(const std::string& line, char delimiter, bool* valid = nullptr) {
    // ok starts as false, so a line counts as valid only if ParseRecord says so.
    TxFieldList values;
    bool ok = false;
    TxTextTableCursor::ParseRecord(line, 0, delimiter, CHARSET_SYSTEM, &values, ok);
    if (valid) *valid = ok;
    std::vector<std::string> out;
    // The first character is the type and the rest is the text. Even an empty value has its type
    // character, so Len() - 1 does not go below zero.
    for (const String& v : values) out.push_back(std::string(1, v[0]) + ":" + std::string(v.GetStr() + 1, v.Len() - 1));
    return out;
}

// One input line with its delimiter, the expected validity and the expected values in the form
// Parse returns.
struct LineRow {
    const char* name;
    std::string line;
    char delimiter;
    bool valid;
    std::vector<std::string> values;
};

// Expected values worked out by hand from the line syntax; the rows marked
// "mended" are where quoting follows the usual CSV rules (doubled quotes,
// delimiters and line breaks inside quotes, blanks inside unquoted values).
TEST(TxTextTableCursorTest, LineSyntax) {
    // A quoted value is S, an unquoted one is D if it has the ten-character date form, and other
    // unquoted values are N, even words. So 31-12-1996 is D, but 1.12.1996 has nine characters and
    // stays N.
    const LineRow rows[] = {
        {"quoted name, number, date",
         "\"Meier, Hans\";12;01.02.1996",
         ';',
         true,
         {"S:Meier, Hans", "N:12", "D:01.02.1996"}},
        {"final delimiter gives an empty value", "a,b,", ',', true, {"N:a", "N:b", "N:"}},
        {"form feed makes the line invalid", "a,\fb", ',', false, {}},
        {"tab is allowed", "a\t,b", ',', true, {"N:a", "N:b"}},
        {"blanks around values are skipped", "  a  ,  \"b\"  ", ',', true, {"N:a", "S:b"}},
        {"date with dashes", "31-12-1996", ',', true, {"D:31-12-1996"}},
        {"nine characters are no date", "1.12.1996", ',', true, {"N:1.12.1996"}},
        {"mended: doubled quote is one quote", "\"say \"\"hi\"\"\",x", ',', true, {"S:say \"hi\"", "N:x"}},
        {"mended: blank inside an unquoted value", "Neue Str 5,x", ',', true, {"N:Neue Str 5", "N:x"}},
        {"mended: line break inside quotes", "\"a\r\nb\",c\nnext", ',', true, {"S:a\r\nb", "N:c"}},
        {"crlf ends the line", "a,b\r\n", ',', true, {"N:a", "N:b"}},
        {"empty quoted value", "\"\",1", ',', true, {"S:", "N:1"}},
    };
    for (const LineRow& r : rows) {
        bool valid = false;
        std::vector<std::string> got = Parse(r.line, r.delimiter, &valid);
        EXPECT_EQ(valid, r.valid) << r.name;
        EXPECT_EQ(got, r.values) << r.name;
    }
}

TEST(TxTextTableCursorTest, CharacterSetOfTheTable) {
    // "Müller" in code page 437 (ü = 0x81).
    TxFieldList values;
    bool ok;
    TxTextTableCursor::ParseRecord("M\x81ller", 0, ',', CHARSET_IBMPC, &values, ok);
    ASSERT_EQ(values.size(), 1u);
    // The value is compared as raw bytes in the system character set, where ü is 0xFC. The N in
    // front is the type of an unquoted value.
    EXPECT_EQ(std::string(values[0].GetStr()), "NM\xFCller");
}

// Definitions hold on to the driver by its address, so it is a member that lives as long as the
// test.
class TextTableFile : public ::testing::Test {
protected:
    TxTableDriver driver{String("PWSDF"), String("SDF"), String("*.sdf"), String()};
    ScratchDir dir;

    // Writes the content and returns a definition for it. The file name is fixed, so a second call
    // in the same test replaces the first file. With names false the first line is data and not a
    // header.
    TxTableDef Def(const std::string& content, bool names = true) {
        WriteFile(dir.File("t.csv"), content);
        TxTableDef def(&driver, String("t"), String::FromUtf8(dir.File("t.csv")));
        if (!names) def.SetFlags(def.GetFlags() & ~TXTABLEDEF_NAMES);
        return def;
    }
};

TEST_F(TextTableFile, NamesFromTheFirstLineAndRows) {
    TxTextTableCursor c(Def("Name,Ort\nMeier,Bonn\n\nSchulz,Köln\n"));
    ASSERT_EQ(c.GetStatus(), TXTABLESTATUS_OK);
    const TxFieldList* names = c.GetFieldNames();
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 2u);
    // Header entries have a type of their own, X, which sets them apart from the S, N and D of
    // data values.
    EXPECT_EQ(TxTableCursor::GetFieldType(*names, 0), 'X');
    EXPECT_EQ(TxTableCursor::GetFieldText(*names, 1), String("Ort"));
    EXPECT_EQ(TxTableCursor::GetFieldIndex(*names, String("Ort")), 1);
    EXPECT_EQ(TxTableCursor::GetFieldIndex(*names, String("Nix")), -1);
    // The empty line is no row.
    EXPECT_EQ(c.GetRowCount(), 2u);
    EXPECT_EQ(c.GetCurrent(), names);  // before any move: the header record
    const TxFieldList* r = c.First();
    ASSERT_TRUE(r);
    EXPECT_EQ(TxTableCursor::GetFieldText(*r, 0), String("Meier"));
    r = c.Next();
    ASSERT_TRUE(r);
    EXPECT_EQ(TxTableCursor::GetFieldText(*r, 0), String("Schulz"));
    EXPECT_EQ(c.GetCurrentRow(), 1);
    // Stepping past the last row gives null and leaves no current row. The cursor remains usable:
    // Last and Previous then find rows 1 and 0.
    EXPECT_EQ(c.Next(), nullptr);
    EXPECT_EQ(c.GetCurrentRow(), -1);
    EXPECT_TRUE(c.Last());
    EXPECT_TRUE(c.Previous());
    EXPECT_EQ(c.GetCurrentRow(), 0);
    // Rows count from zero, so with two rows index 2 is already past the end.
    EXPECT_EQ(c.GoTo(2), nullptr);
}

TEST_F(TextTableFile, WithoutNamesLine) {
    TxTextTableCursor c(Def("1,2,3\n4,5,6\n", false));
    const TxFieldList* names = c.GetFieldNames();
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 3u);
    // Without a header the fields get made-up names, F and the index from zero, so the third is
    // F2. The first line then counts as a row.
    EXPECT_EQ(TxTableCursor::GetFieldText(*names, 2), String("F2"));
    EXPECT_EQ(c.GetRowCount(), 2u);
    const TxFieldList* r = c.First();
    ASSERT_TRUE(r);
    EXPECT_EQ(TxTableCursor::GetFieldText(*r, 0), String("1"));
}

// The header sets the width at two fields. The second record has three values, so Next returns
// null, the status turns to BADLINE and the error text gives the record as 2.
TEST_F(TextTableFile, ExtraValueEndsReadingWithItsRow) {
    TxTextTableCursor c(Def("a,b\n1,2\n3,4,5\n"));
    EXPECT_TRUE(c.First());
    EXPECT_EQ(c.Next(), nullptr);
    EXPECT_EQ(c.GetStatus(), TXTABLESTATUS_BADLINE);
    EXPECT_EQ(c.GetErrorText(), String("Set = 2"));
}

TEST_F(TextTableFile, MissingFile) {
    TxTableDef def(&driver, String("t"), String::FromUtf8(dir.File("none.csv")));
    TxTextTableCursor c(def);
    EXPECT_EQ(c.GetStatus(), TXTABLESTATUS_OPEN);
    // After a failed open the cursor can still be asked; it answers with null for the names and
    // the first row.
    EXPECT_EQ(c.GetFieldNames(), nullptr);
    EXPECT_EQ(c.First(), nullptr);
}

TEST_F(TextTableFile, FilterAndRefresh) {
    TxTextTableCursor c(
        Def("Name,Alter,Seit\n\"Meier\",41,01.02.1990\n\"Schulz\",35,15.06.2001\n\"Maier\",52,31.12.1985\n"));
    struct Row {
        const char* name;
        const char* filter;
        uint32_t rows;
    };
    // Counted by hand over the three records.
    const Row rows[] = {
        {"number greater", "Alter > '40'", 2},
        {"text equal ignores case", "Name = 'meier'", 1},
        {"pattern", "Name = 'M?ier'", 2},
        {"pattern with star", "Name = 'S*'", 1},
        {"not equal", "Name <> 'Meier'", 2},
        {"and", "Name = 'M*' AND Alter < '45'", 1},
        {"or", "Name = 'Schulz' OR Alter >= '52'", 2},
        {"date", "Seit < '01.01.1991'", 2},
        {"unknown field", "Nix = '1'", 0},
    };
    for (const Row& r : rows) {
        // A new filter replaces the one before, so each count is taken over all three records. The
        // date row shows that dates are compared as dates: 01.02.1990 and 31.12.1985 lie before
        // 01.01.1991, though as plain text both would sort after it.
        c.SetFilter(TxParseTableFilter(String(r.filter)));
        EXPECT_EQ(c.GetRowCount(), r.rows) << r.name;
    }
    // An empty condition list lifts the filter, and all three records are back.
    c.SetFilter({});
    EXPECT_EQ(c.GetRowCount(), 3u);
    WriteFile(dir.File("t.csv"), "Name,Alter,Seit\n\"Neu\",1,01.01.2000\n");
    // Refresh reads the file again: the three old records give way to the single new one.
    EXPECT_TRUE(c.Refresh());
    EXPECT_EQ(c.GetRowCount(), 1u);
}

TEST(TxTableFilterTextTest, Parse) {
    // Each condition carries the conjunction that follows it. The OR at the end is therefore
    // stored with the second condition and starts no third one. The unknown operator ~ does not
    // stop the parser; its condition is kept and marked as unknown.
    TxTableConditions c = TxParseTableFilter(String("Name = 'A B' AND Ort ~ 'x' OR"));
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].field, String("Name"));
    EXPECT_EQ(c[0].op, TXTABLEOP_EQUAL);
    EXPECT_EQ(c[0].value, String("A B"));
    EXPECT_EQ(c[0].conjunction, TXTABLECONJ_AND);
    EXPECT_EQ(c[1].op, TXTABLEOP_UNKNOWN);
    EXPECT_EQ(c[1].conjunction, TXTABLECONJ_OR);
}

TEST(TxTableDriverTest, KindFromDriverName) {
    EXPECT_EQ(TxTableDriver::KindOf(String("PWSDF")), TXTABLE_TEXT);
    EXPECT_EQ(TxTableDriver::KindOf(String("PWDBF")), TXTABLE_DBASE);
    EXPECT_EQ(TxTableDriver::KindOf(String("PWFM")), TXTABLE_FM);
    EXPECT_EQ(TxTableDriver::KindOf(String("PWODBC")), TXTABLE_ODBC);
    // A name that matches no kind gives UNKNOWN instead of a default kind.
    EXPECT_EQ(TxTableDriver::KindOf(String("X")), TXTABLE_UNKNOWN);
}

TEST_F(TextTableFile, SelectionCounts) {
    TxTextTableCursor c(Def("a\n1\n2\n3\n"));
    c.First();
    c.ToggleCurrentSelection();
    c.GoTo(2);
    c.ToggleCurrentSelection();
    EXPECT_EQ(c.GetSelectedCount(), 2u);
    EXPECT_TRUE(c.FirstSelected());
    EXPECT_EQ(c.GetCurrentRow(), 0);
    // Row 1 is not selected, so the step goes from row 0 straight to row 2.
    EXPECT_TRUE(c.NextSelected());
    EXPECT_EQ(c.GetCurrentRow(), 2);
    c.SetInverted(true);
    // Inverting swaps the meaning of the marks: rows 0 and 2 are marked, so only row 1 counts.
    // SelectAll then gives all three rows, although inversion was switched on before.
    EXPECT_EQ(c.GetSelectedCount(), 1u);
    c.SelectAll(true);
    EXPECT_EQ(c.GetSelectedCount(), 3u);
}

}  // namespace
