// The cursors against tables written and read by other programs: python3-dbf
// writes a dBase table with its memo file and dbfread reads it; Python's csv
// module writes and reads a CSV file (tests/filters/dbase/data).
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "DbfBuilder.h"
#include "filters/dbase/TxDbfTableCursor.h"
#include "filters/dbase/TxTextTableCursor.h"

namespace {

// One expected cell: row and column count from zero, and text holds line breaks in the spelling
// that Escaped produces.
struct Cell {
    uint32_t row;
    uint16_t col;
    std::string text;
};

// Only the first two tabs of a line separate; the rest, further tabs included, is the text. A file
// that cannot be opened gives an empty list, and a line without a number in front makes std::stoul
// throw.
std::vector<Cell> ReadExpected(const std::string& path) {
    std::vector<Cell> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        Cell c;
        std::string row, col;
        std::getline(s, row, '\t');
        std::getline(s, col, '\t');
        std::getline(s, c.text);
        c.row = uint32_t(std::stoul(row));
        c.col = uint16_t(std::stoul(col));
        out.push_back(c);
    }
    return out;
}

// Turns CR and LF into two-character escapes, because the expected files hold one cell per line. A
// backslash in the value itself is left as it is.
std::string Escaped(const String& t) {
    std::string s = t.ToUtf8(), out;
    for (char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

class OracleTables : public ::testing::Test {
protected:
    ScratchDir dir;
    void SetUp() override {
        std::string cmd =
            std::string("/usr/bin/python3 " TABRIX_TEST_SOURCE "/filters/dbase/data/make_oracle_tables.py ") +
            dir.Path();
        // A skip in SetUp also keeps the test body from running, so no cursor looks for tables
        // that were not made.
        if (std::system(cmd.c_str()) != 0) GTEST_SKIP() << "python3-dbf and python3-dbfread are needed for this test";
    }
};

TEST_F(OracleTables, DbaseCellByCell) {
    TxTableDriver driver(String("PWDBF"), String("DBF"), String("*.dbf"), String());
    TxTableDef def(&driver, String("people"), String::FromUtf8(dir.File("people.dbf")));
    def.SetFlags(def.GetFlags() & ~TXTABLEDEF_DELETED);
    TxDbfTableCursor c(def, String(), false);
    ASSERT_EQ(c.GetStatus(), TXTABLESTATUS_OK);
    std::vector<Cell> expected = ReadExpected(dir.File("people.expected"));
    ASSERT_FALSE(expected.empty());
    // This relies on the expected cells being in row order: the last one carries the highest row,
    // and rows count from zero.
    EXPECT_EQ(c.GetRowCount(), expected.back().row + 1);
    for (const Cell& e : expected) {
        const TxFieldList* r = c.GoTo(e.row);
        ASSERT_TRUE(r) << e.row;
        String text = TxTableCursor::GetFieldText(*r, e.col);
        // Numbers are compared by value, so 1.5 and 1.50 agree. An empty text must not get here,
        // since std::stod throws on it.
        if (TxTableCursor::GetFieldType(*r, e.col) == 'N' && !e.text.empty()) {
            EXPECT_DOUBLE_EQ(std::stod(text.ToUtf8()), std::stod(e.text)) << e.row << "/" << e.col;
        } else if (TxTableCursor::GetFieldType(*r, e.col) == 'D' && e.text.empty()) {
            // The cursor shows a blank date as zeros, while the expected file leaves it empty.
            EXPECT_EQ(text.ToUtf8(), "00.00.0000") << e.row << "/" << e.col;
        } else {
            EXPECT_EQ(Escaped(text), e.text) << e.row << "/" << e.col;
        }
    }
}

TEST_F(OracleTables, CsvCellByCell) {
    TxTableDriver driver(String("PWSDF"), String("SDF"), String("*.sdf"), String());
    TxTableDef def(&driver, String("people"), String::FromUtf8(dir.File("people.csv")));
    def.SetDelimiter(';');
    TxTextTableCursor c(def);
    ASSERT_EQ(c.GetStatus(), TXTABLESTATUS_OK);
    std::vector<Cell> expected = ReadExpected(dir.File("csv.expected"));
    EXPECT_EQ(c.GetRowCount(), expected.back().row + 1);
    for (const Cell& e : expected) {
        const TxFieldList* r = c.GoTo(e.row);
        ASSERT_TRUE(r) << e.row;
        EXPECT_EQ(Escaped(TxTableCursor::GetFieldText(*r, e.col)), e.text) << e.row << "/" << e.col;
    }
}

}  // namespace
