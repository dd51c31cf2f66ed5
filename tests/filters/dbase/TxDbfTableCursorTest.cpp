/*
 * Builds small dBase tables on disk, opens them through TxDbfTableCursor and compares status, row
 * counts and field texts with values worked out by hand. The fixture keeps the table and the index
 * files in two scratch folders; its helpers write a table, describe the one already there and turn
 * a field into a short text. Most tests change a few bytes or flags and open a new cursor, since
 * what is checked is how the file is read at opening. The last test goes the other way: the cursor
 * creates and changes the table, and further cursors read back what reached the disk.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DbfBuilder.h"
#include "filters/dbase/TxDbfTableCursor.h"

namespace {

// gtest makes a new fixture object for each test, so both folders start empty. The driver is a
// member because the table definitions are given its address.
class DbfFile : public ::testing::Test {
protected:
    TxTableDriver driver{String("PWDBF"), String("DBF"), String("*.dbf"), String()};
    ScratchDir dir;
    ScratchDir indexDir;

    // Writes t.dbf anew on every call. A test that needs the file as an earlier step left it must
    // call DefOfFile instead.
    TxTableDef Def(const DbfBuilder& b, bool deleted = true) {
        WriteFile(dir.File("t.dbf"), b.Bytes());
        return DefOfFile(deleted);
    }
    TxTableDef DefOfFile(bool deleted = true) {
        TxTableDef def(&driver, String("t"), String::FromUtf8(dir.File("t.dbf")));
        // Only this one bit is cleared; a new definition has it set, so deleted records are shown
        // unless a test asks otherwise.
        if (!deleted) def.SetFlags(def.GetFlags() & ~TXTABLEDEF_DELETED);
        return def;
    }
    // Three records of 24 bytes: the second is marked deleted, the third has a blank number and a
    // blank date. The names are not in alphabetical order, which the sort test relies on.
    static DbfBuilder People() {
        DbfBuilder b;
        b.fields = {{"NAME", 'C', 10}, {"ALTER", 'N', 5, 1}, {"SEIT", 'D', 8}};
        b.Add({"Meier", " 41.5", "19961231"});
        b.Add({"Schulz", "35", "20010615"}, true);
        b.Add({"Abel", "", ""});
        return b;
    }
    // Joins the type letter and the text, so one comparison checks both, as in "N:41.5".
    static std::string Text(const TxFieldList* r, uint16_t i) {
        const String t = TxTableCursor::GetFieldText(*r, i);
        return std::string(1, TxTableCursor::GetFieldType(*r, i)) + ":" + std::string(t.GetStr(), t.Len());
    }
};

TEST_F(DbfFile, FieldsAndTypes) {
    TxDbfTableCursor c(Def(People()), String(), false);
    ASSERT_EQ(c.GetStatus(), TXTABLESTATUS_OK);
    const TxFieldList* names = c.GetFieldNames();
    ASSERT_TRUE(names);
    ASSERT_EQ(names->size(), 3u);
    EXPECT_EQ(Text(names, 1), "X:ALTER");
    EXPECT_EQ(c.GetRowCount(), 3u);  // the deleted record too, by default
    const TxFieldList* r = c.First();
    ASSERT_TRUE(r);
    // The blanks that pad the field to 10 bytes are gone, as is the leading one of " 41.5" below.
    EXPECT_EQ(Text(r, 0), "S:Meier");
    EXPECT_EQ(Text(r, 1), "N:41.5");
    EXPECT_EQ(Text(r, 2), "D:31.12.1996");
    EXPECT_FALSE(c.IsCurrentDeleted());
    r = c.Next();
    EXPECT_TRUE(c.IsCurrentDeleted());
    r = c.Next();
    ASSERT_TRUE(r);
    // A blank number stays empty but keeps its type, while a blank date reads as zeros.
    EXPECT_EQ(Text(r, 1), "N:");
    EXPECT_EQ(Text(r, 2), "D:00.00.0000");
    EXPECT_EQ(c.GetFields()[1].decimals, 1);
}

TEST_F(DbfFile, LanguageByteNamesTheCodePage) {
    // The byte 0x9B and "ü" (0x81 in both DOS code pages) in each set.
    const struct {
        uint8_t language;
        const char* text;  // in code page 1252
    } rows[] = {
        {0x00, "\x9B\x81"},  // none named: the program's own set
        {0x01, "\xA2\xFC"},  // code page 437: cent sign
        {0x02, "\xF8\xFC"},  // code page 850 (German DOS): o with stroke
        {0x03, "\x9B\x81"},  // Windows
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.language));
        DbfBuilder b;
        b.language = row.language;
        b.fields = {{"T", 'C', 2}};
        b.Add({"\x9B\x81"});
        TxDbfTableCursor c(Def(b), String(), false);
        ASSERT_EQ(c.GetStatus(), TXTABLESTATUS_OK);
        const TxFieldList* r = c.First();
        ASSERT_TRUE(r);
        EXPECT_EQ(Text(r, 0), std::string("S:") + row.text);
    }
}

TEST_F(DbfFile, DeletedRecordsLeftOutAndIndexReused) {
    {
        // This cursor builds the index, and the block ends its life before the next one looks for
        // it.
        TxDbfTableCursor c(Def(People(), false), String::FromUtf8(indexDir.Path()), false);
        EXPECT_EQ(c.GetRowCount(), 2u);
        EXPECT_FALSE(c.UsedIndexFile());
        // Rows count only the records shown: row 1 is Abel, the third record in the file, because
        // Schulz is left out.
        const TxFieldList* r = c.GoTo(1);
        ASSERT_TRUE(r);
        EXPECT_EQ(Text(r, 0), "S:Abel");
    }
    {
        // DefOfFile leaves the table untouched, so the index from the block above still fits it.
        TxDbfTableCursor c(DefOfFile(false), String::FromUtf8(indexDir.Path()), false);
        EXPECT_TRUE(c.UsedIndexFile());
        EXPECT_EQ(c.GetRowCount(), 2u);
    }
    // A table changed behind the index: the index is checked, not trusted.
    DbfBuilder b = People();
    // Marks Meier as deleted. The file's size and its record count stay the same, so only the
    // deletion marks can show that the index is out of date.
    b.records[0][0] = '*';
    WriteFile(dir.File("t.dbf"), b.Bytes());
    TxDbfTableCursor c(DefOfFile(false), String::FromUtf8(indexDir.Path()), false);
    EXPECT_FALSE(c.UsedIndexFile());
    EXPECT_EQ(c.GetRowCount(), 1u);
}

// The name t.0 is taken by a file that is no index, so the index goes to t.1 and the foreign file
// keeps its content.
TEST_F(DbfFile, ForeignFileInTheIndexFolderIsNotOverwritten) {
    WriteFile(indexDir.File("t.0"), "not an index");
    {
        TxDbfTableCursor c(Def(People(), false), String::FromUtf8(indexDir.Path()), false);
        EXPECT_EQ(c.GetRowCount(), 2u);
    }
    EXPECT_EQ(ReadFileBytes(indexDir.File("t.0")), "not an index");
    EXPECT_FALSE(ReadFileBytes(indexDir.File("t.1")).empty());
}

TEST_F(DbfFile, VersionsAndMemo) {
    DbfBuilder b;
    b.fields = {{"TEXT", 'M', 10}};
    b.Add({"1"});
    b.Add({"2"});
    b.Add({"3"});
    // Four blocks of 512 bytes, block 0 being the memo file's header. A memo field holds the
    // number of its block, so "2" points to offset 1024.
    std::string memo(4 * 512, '\0');
    // Block 1: dBase III text ending at 0x1A. Block 2: dBase IV block header
    // with its length. Block 3: a text of 700 characters over two blocks.
    memo.replace(512, 6, "Hallo\x1A");
    // The length 0x0D counts the header too: 8 bytes plus the 5 of "Welt!" make 13. The explicit
    // lengths keep the zero bytes, at which a plain literal would end.
    std::string iv = std::string("\xFF\xFF\x08\x00", 4) + std::string("\x0D\x00\x00\x00", 4) + "Welt!";
    memo.replace(1024, iv.size(), iv);
    std::string longText(700, 'x');
    // Drops the fourth block so that the long text starts at 3 * 512 = 1536, the start of block 3.
    memo.resize(1536);
    memo += longText + "\x1A\x1A";
    // The memo file is found by its name: that of the table, with the ending dbt.
    WriteFile(dir.File("t.dbt"), memo);

    struct Row {
        const char* name;
        uint8_t version;
        uint16_t status;
        const char* first;
    };
    // Expected by the header rules: bit 7 opens the memo file, the two low
    // bits must be 2 or 3.
    const Row rows[] = {
        {"0x83 opens the memo file", 0x83, TXTABLESTATUS_OK, "S:Hallo"},
        {"0x03 does not", 0x03, TXTABLESTATUS_OK, "S:1"},
        {"0x04 is refused", 0x04, TXTABLESTATUS_BADFILE, nullptr},
        {"0x8B (dBase IV with memo)", 0x8B, TXTABLESTATUS_OK, "S:Hallo"},
    };
    // By the rules above 0x8B has bit 7 set and ends in binary 11, so it opens the memo file; 0x04
    // ends in 00 and is refused. Without bit 7 the field shows its bare block number, "1".
    for (const Row& r : rows) {
        b.version = r.version;
        TxDbfTableCursor c(Def(b), String(), false);
        EXPECT_EQ(c.GetStatus(), r.status) << r.name;
        const TxFieldList* rec = c.First();
        if (!r.first) {
            EXPECT_EQ(rec, nullptr) << r.name;
            continue;
        }
        ASSERT_TRUE(rec) << r.name;
        EXPECT_EQ(Text(rec, 0), r.first) << r.name;
    }
    // The loop left 0x8B here. With 0x83 the dBase IV block must still be read properly, so its
    // header is recognised by the block and not by the version byte.
    b.version = 0x83;
    TxDbfTableCursor c(Def(b), String(), false);
    EXPECT_EQ(Text(c.GoTo(1), 0), "S:Welt!");
    // Mended: a memo longer than one block is not cut at 512 characters.
    EXPECT_EQ(Text(c.GoTo(2), 0), "S:" + longText);
}

TEST_F(DbfFile, DamagedHeadersAreRefused) {
    // 202 bytes: a header of 129, three records of 24 and the end mark.
    std::string good = People().Bytes();
    struct Row {
        const char* name;
        std::string bytes;
    };
    // Overwrites bytes in a copy of the good file and keeps its size, so each row has a single
    // fault.
    auto with = [&](size_t at, std::string v) {
        std::string b = good;
        b.replace(at, v.size(), v);
        return b;
    };
    // Offset 4 is the record count, 8 the header length, 10 the record length, and 32 + 16 the
    // length of the first field. Sixteen records of 24 bytes need 384, far more than the file has;
    // 0xFFFFFFFF times 24 does not fit into 32 bits, so a product that wraps must not pass for a
    // small size.
    const Row rows[] = {
        {"shorter than a header", good.substr(0, 20)},
        {"header length below one field", with(8, std::string("\x20\x00", 2))},
        {"header length past the file", with(8, std::string("\xFF\x7F", 2))},
        {"record length disagrees with the fields", with(10, std::string("\x20\x00", 2))},
        {"more records than the file holds", with(4, std::string("\x10\x00\x00\x00", 4))},
        {"record count that overflows", with(4, std::string("\xFF\xFF\xFF\xFF", 4))},
        {"field of length 0", with(32 + 16, std::string("\x00", 1))},
        {"truncated records", good.substr(0, good.size() - 10)},
    };
    for (const Row& r : rows) {
        WriteFile(dir.File("t.dbf"), r.bytes);
        TxDbfTableCursor c(DefOfFile(), String(), false);
        EXPECT_EQ(c.GetStatus(), TXTABLESTATUS_BADFILE) << r.name;
        EXPECT_EQ(c.First(), nullptr) << r.name;
    }
    // A file that does not exist has a status of its own, apart from that of a damaged one.
    TxTableDef def(&driver, String("t"), String::FromUtf8(dir.File("none.dbf")));
    TxDbfTableCursor missing(def, String(), false);
    EXPECT_EQ(missing.GetStatus(), TXTABLESTATUS_OPEN);
}

TEST_F(DbfFile, SortKeys) {
    TxDbfTableCursor c(Def(People()), String(), false);
    TxTableSortKeys keys;
    keys.keys[0] = String("NAME");
    keys.mode = 1;
    c.SetSortKeys(keys);
    // Setting the keys also moves to the first row of the new order. Mode 1 sorts upwards and mode
    // 2 downwards; the deleted Schulz takes part because this definition shows deleted records.
    EXPECT_EQ(Text(c.GetCurrent(), 0), "S:Abel");
    EXPECT_EQ(Text(c.Last(), 0), "S:Schulz");
    keys.mode = 2;
    c.SetSortKeys(keys);
    EXPECT_EQ(Text(c.First(), 0), "S:Schulz");
}

TEST_F(DbfFile, CreateAppendChangeDelete) {
    // There is no t.dbf yet, so the cursor starts with the status OPEN until Create makes the
    // file.
    TxTableDef def = DefOfFile(false);
    TxDbfTableCursor c(def, String::FromUtf8(indexDir.Path()), true);
    EXPECT_EQ(c.GetStatus(), TXTABLESTATUS_OPEN);
    ASSERT_TRUE(c.Create({{String("NAME"), 'C', 8}, {String("BETRAG"), 'N', 6}, {String("TAG"), 'D', 8}}));
    EXPECT_TRUE(c.IsWritable());
    EXPECT_EQ(c.GetRowCount(), 0u);
    // Values are passed with their type letter in front, the same letters that reading returns.
    ASSERT_TRUE(c.Append({String("SMeier"), String("N12"), String("D24.12.2026")}));
    ASSERT_TRUE(c.Append({String("SSchulz"), String("N7"), String("D01.01.2027")}));
    EXPECT_EQ(c.GetRowCount(), 2u);
    EXPECT_EQ(c.GetCurrentRow(), 1);
    ASSERT_TRUE(c.Update({String("SSchmidt"), String("N8"), String("D02.01.2027")}, 1));
    ASSERT_TRUE(c.Delete(0));
    // The definition leaves deleted records out, so the row count falls at once although the
    // record stays in the file.
    EXPECT_EQ(c.GetRowCount(), 1u);
    EXPECT_FALSE(c.Delete(5));
    // A second Create is refused; the two records read back below show that the table was kept.
    EXPECT_FALSE(c.Create({{String("X"), 'C', 1}}));
    EXPECT_EQ(c.GetStatus(), TXTABLESTATUS_EXISTS);

    // The first cursor is still open here, so its changes must reach the file without waiting for
    // its end.
    TxDbfTableCursor again(DefOfFile(true), String(), false);
    ASSERT_EQ(again.GetStatus(), TXTABLESTATUS_OK);
    EXPECT_EQ(again.GetRecordCount(), 2u);
    const TxFieldList* r = again.GoTo(1);
    ASSERT_TRUE(r);
    EXPECT_EQ(Text(r, 0), "S:Schmidt");
    EXPECT_EQ(Text(r, 1), "N:8");
    EXPECT_EQ(Text(r, 2), "D:02.01.2027");
    again.GoTo(0);
    EXPECT_TRUE(again.IsCurrentDeleted());
    EXPECT_FALSE(again.Undelete(0));  // opened for reading

    TxDbfTableCursor writer(DefOfFile(true), String(), true);
    EXPECT_TRUE(writer.Undelete(0));
    EXPECT_FALSE(writer.Undelete(2));
    writer.GoTo(0);
    EXPECT_FALSE(writer.IsCurrentDeleted());
    std::string bytes = ReadFileBytes(dir.File("t.dbf"));
    // The end mark must still be the last byte after records were appended and changed.
    EXPECT_EQ(bytes.back(), '\x1A');
    EXPECT_EQ(uint8_t(bytes[0]), 3);
}

}  // namespace
