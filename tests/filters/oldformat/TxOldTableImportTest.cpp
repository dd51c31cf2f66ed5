/*
 * Checks ImportOldTable by assembling byte images of the older table format in memory and reading
 * them into a document. The builder only appends, so the order of its chained calls is the order
 * of the file: header, four lists, table count, then for each table a head, sections 1 to 4 and
 * the columns under tag 7, with graphic objects under tag 8 at the end if wanted. Nothing corrects
 * the bytes, so a count that disagrees with its records shifts whatever follows. The fixture holds
 * the document to import into, while the test of bad files takes a fresh one per row.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "core/TxStyleSheet.h"
#include "filters/oldformat/TxOldTableImport.h"
#include "obitems/BoxItem.h"
#include "rtools/ObStream.h"

namespace {

// Builds files of the older table format section by section.
struct OldFile {
    // Open to the tests, which append raw blocks to it and cut the finished bytes with substr.
    std::string b;
    OldFile& U8(uint8_t v) {
        b += char(v);
        return *this;
    }
    // Low byte first whatever the byte order of the machine: 0x0107 goes out as 07 01.
    OldFile& U16(uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
        return *this;
    }
    OldFile& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b += char(v >> (8 * i));
        return *this;
    }
    OldFile& Zeros(size_t n) {
        b.append(n, '\0');
        return *this;
    }
    // A text in a field of size bytes.
    OldFile& Text(const std::string& s, size_t size) {
        // resize pads and cuts: "Daten" in a field of 32 gets 27 zero bytes, and a text longer
        // than its field loses its end. No length is written; where the format wants one, the
        // caller puts it first.
        std::string f = s;
        f.resize(size, '\0');
        b += f;
        return *this;
    }
    // An 80-bit extended real of an integral value (exact for the tests).
    OldFile& Extended(double v) {
        uint8_t e[10] = {};
        if (v != 0) {
            bool neg = v < 0;
            int exp;
            double m = std::frexp(std::fabs(v), &exp);  // m in [0.5, 1)
            // m is at least 0.5, so scaling by 2^64 sets the top bit, which this format stores
            // explicitly. 42 is 0.65625 * 2^6.
            uint64_t mant = uint64_t(std::ldexp(m, 64));
            for (int i = 0; i < 8; ++i) e[i] = uint8_t(mant >> (8 * i));
            // The stored mantissa counts from 1 up to 2, not from 0.5 up to 1, hence the exponent
            // less 1 plus the bias: 42 gives 6 - 1 + 16383 = 16388. Bit 15 is the sign.
            uint16_t se = uint16_t(exp - 1 + 16383) | (neg ? 0x8000 : 0);
            e[8] = uint8_t(se);
            e[9] = uint8_t(se >> 8);
        }
        b.append(reinterpret_cast<char*>(e), 10);
        return *this;
    }
    OldFile& Header(uint16_t version = 101) {
        std::string h(64, '\0');
        std::memcpy(h.data(), "Quarne-Tabelle\x0A\x0D", 16);
        h[30] = char(version & 0xFF);
        h[31] = char(version >> 8);
        b += h;
        // These are 1306 bytes, so with the 64 before them the lists begin at offset 1370.
        return Zeros(960 + 64 + 19 + 1 + 6 + 4 * 64);
    }
    // Empty font, name, style and database lists.
    OldFile& EmptyLists(uint16_t nameType = 6) {
        // A list is a tag and a count, here 0; list 10 has 32 bytes between the two. Together they
        // take 48 bytes. Another nameType puts a wrong tag where 6 is due.
        U16(5).U16(0);
        U16(nameType).U16(0);
        U16(9).U16(0);
        return U16(10).Zeros(32).U16(0);
    }
    // The head of a table.
    OldFile& TableHead(uint16_t number, const std::string& name, uint8_t visible = 1) {
        Zeros(510).U16(0).Zeros(19).U16(number).U8(uint8_t(name.size())).Text(name, 127).U16(0).U8(visible);
        return *this;
    }
    // Sections 1 to 4 with one run each over everything, value 0 for flags.
    OldFile& Geometry(uint16_t width = 1138, uint16_t height = 256) {
        // A section is its tag, the number of runs, then for each run the last index it covers and
        // its value. A single run up to column 255 or row 8191 therefore covers the whole table.
        U16(1).U16(1).U16(255).U16(width);
        U16(2).U16(1).U16(255).U16(0);
        U16(3).U16(1).U16(8191).U16(height);
        return U16(4).U16(1).U16(8191).U16(0);
    }
    // Ten run lists of one run over the column with value 0.
    OldFile& PlainColumn() {
        // The lists carry no tags and are told apart by position alone, so a column with cells
        // needs all ten even if only one matters.
        for (int i = 0; i < 10; ++i) U16(1).U16(8191).U16(0);
        return *this;
    }
};

// GoogleTest builds a new fixture for each test, so nothing imported by one test reaches another.
class OldTableImport : public ::testing::Test {
protected:
    TxDocument doc;
    uint16_t Import(const std::string& bytes) {
        MemoryStream in(bytes.data(), uint32_t(bytes.size()));
        return ImportOldTable(in, doc, CHARSET_ANSI, CHARSET_SYSTEM);
    }
    std::string Text(uint16_t col, uint16_t row, uint16_t tab = 0) {
        String s;
        doc.GetString(col, row, tab, s);
        return s.ToUtf8();
    }
};

TEST_F(OldTableImport, CellsOfOneTable) {
    OldFile f;
    f.Header().EmptyLists().U16(1).TableHead(0, "Umsatz").Geometry(2000);
    // Tag 7 opens the columns. All 256 must follow, each starting with a count; after a count of 0
    // the next column follows at once, without run lists.
    f.U16(7);
    for (uint16_t col = 0; col <= 255; ++col) {
        if (col > 1) {
            f.U16(0);
            continue;
        }
        f.U16(1).PlainColumn();
        if (col == 0) {
            // A cell is its type, its row, its contents and the length of its note, 0 for none.
            // Type 1 holds a number, type 2 a counted text, type 3 ten bytes and a counted formula
            // text without "=".
            f.U16(4);
            f.U8(1).U16(0).Extended(42).U16(0);
            f.U8(2).U16(1).U8(4).Text("=1+1", 4).U16(0);
            f.U8(2).U16(2).U8(3).Text("007", 3).U16(5).Text("Notiz", 5);
            f.U8(3).U16(3).Zeros(10).U8(4).Text("A1*2", 4).U16(0);
        } else {
            f.U16(1);
            // One byte for the umlaut here, so the length is 6; the check below compares UTF-8,
            // where it takes two.
            f.U8(2).U16(0).U8(6).Text("M\xFCller", 6).U16(0);
        }
    }
    ASSERT_EQ(Import(f.b), TXOLDTABLE_OK);
    String name;
    doc.GetTableName(0, name);
    EXPECT_EQ(name.ToUtf8(), "Umsatz");
    // Column 7 has no cells, so this shows that the width run reaches empty columns too.
    EXPECT_EQ(doc.GetColWidth(7, 0), 2000);
    EXPECT_DOUBLE_EQ(doc.GetValue(0, 0, 0), 42.0);
    // Mended: stored texts stay texts.
    EXPECT_EQ(doc.GetCellType(0, 1, 0), CELLTYPE_STRING);
    EXPECT_EQ(Text(0, 1), "=1+1");
    EXPECT_EQ(doc.GetCellType(0, 2, 0), CELLTYPE_STRING);
    EXPECT_EQ(Text(0, 2), "007");
    TxNote note;
    ASSERT_TRUE(doc.GetNote(0, 2, 0, note));
    EXPECT_EQ(note.GetText().ToUtf8(), "Notiz");
    EXPECT_EQ(doc.GetCellType(0, 3, 0), CELLTYPE_FORMULA);
    // 84 stands nowhere in the file; it has to be calculated from A1 as 42 * 2.
    EXPECT_DOUBLE_EQ(doc.GetValue(0, 3, 0), 84.0);
    EXPECT_EQ(Text(1, 0), "Müller");
    EXPECT_FALSE(doc.HasTable(1));
}

TEST_F(OldTableImport, ResultsOfBadFiles) {
    struct Row {
        const char* name;
        std::string bytes;
        uint16_t result;
    };
    OldFile good;
    good.Header().EmptyLists().U16(1).TableHead(0, "T").Geometry().U16(7);
    for (int c = 0; c < 256; ++c) good.U16(0);
    OldFile sectionOrder;
    // Section 1 with no runs, then tag 3 where 2 is due.
    sectionOrder.Header().EmptyLists().U16(1).TableHead(0, "T").U16(1).U16(0).U16(3);
    OldFile manyCells;
    // The bytes stop right after the count, so BADFILE rather than the end-of-file error shows
    // that the count itself is refused before a cell is read.
    manyCells.Header().EmptyLists().U16(1).TableHead(0, "T").Geometry().U16(7).U16(1).PlainColumn().U16(256);
    OldFile badType;
    badType.Header().EmptyLists().U16(1).TableHead(0, "T").Geometry().U16(7).U16(1).PlainColumn().U16(1).U8(9).U16(0);
    // The cuts of the good file, 2630 bytes long, fall at chosen places: 40 is inside the first 64
    // bytes, 1390 inside the 32 bytes of list 10, and 100 bytes off the end leave 206 of the 256
    // column counts.
    const Row rows[] = {
        {"version 100", OldFile().Header(100).EmptyLists().U16(0).b, TXOLDTABLE_BADFILE},
        {"version 103", OldFile().Header(103).EmptyLists().U16(0).b, TXOLDTABLE_BADFILE},
        {"no magic", std::string(2000, 'x'), TXOLDTABLE_BADFILE},
        {"name list of type 7", OldFile().Header().EmptyLists(7).U16(0).b, TXOLDTABLE_BADSECTION},
        {"section 3 before 2", sectionOrder.b, TXOLDTABLE_BADSECTION},
        {"column of 256 cells", manyCells.b, TXOLDTABLE_BADFILE},
        {"unknown cell type", badType.b, TXOLDTABLE_BADFILE},
        {"ends after its tables", good.b, TXOLDTABLE_OK},
        // Mended: a file cut anywhere ends with the stream's error, never a
        // walk past the end.
        {"cut in the header", good.b.substr(0, 40), ERRCODE_IO_EOF},
        {"cut in the lists", good.b.substr(0, 1390), ERRCODE_IO_EOF},
        {"cut in the table", good.b.substr(0, good.b.size() - 100), ERRCODE_IO_EOF},
    };
    for (const Row& r : rows) {
        TxDocument d;
        MemoryStream in(r.bytes.data(), uint32_t(r.bytes.size()));
        EXPECT_EQ(ImportOldTable(in, d, CHARSET_ANSI, CHARSET_SYSTEM), r.result) << r.name;
        if (r.result == TXOLDTABLE_OK) {
            uint16_t tab;
            EXPECT_FALSE(d.GetTableIndex(String("GraphObjects"), tab)) << r.name;
        }
    }
}

TEST_F(OldTableImport, StylesBordersAndTimeValues) {
    OldFile f;
    f.Header();
    f.U16(5).U16(0);
    f.U16(6).U16(1).U8(5).Text("Summe", 31).U8(8).Text("$A$1:$A$3", 63).Zeros(12);
    // One style, named like the document's own "Standard", with a number
    // format and protection.
    f.U16(9).U16(1);
    std::string style(108, '\0');
    std::memcpy(style.data(), "Standard", 8);
    style[32] = 1;     // number format kind 1 -> key 20
    style[96] = 1;     // protect
    style[98] = 0x21;  // number format and protection
    f.b += style;
    // A database record has 294 bytes; the name field and the six words after it fill the first 32
    // + 12 = 44.
    f.U16(10).Zeros(32).U16(1).Text("Daten", 32).U16(0).U16(0).U16(0).U16(2).U16(9).U16(1).Zeros(294 - 44);
    f.U16(1).TableHead(0, "T").Geometry().U16(7);
    f.U16(1);
    // Lists 1..3 plain; 4 border widths (runs to 100 and 8191); 5 plain;
    // 6 number format kind 7 sub-type 1 (key 40) for rows 0..10; 7 plain;
    // 8 border colours (runs to 200 and 8191); 9 plain; 10 style 1 on rows
    // 20..30.
    for (int i = 0; i < 3; ++i) f.U16(1).U16(8191).U16(0);
    // All four hex digits are alike, so checking the left line does not depend on which digit
    // belongs to which side.
    f.U16(2).U16(100).U16(0x1111).U16(8191).U16(0x2222);
    f.U16(1).U16(8191).U16(0);
    f.U16(2).U16(10).U16(0x0107).U16(8191).U16(0);
    f.U16(1).U16(8191).U16(0);
    f.U16(2).U16(200).U16(0x4444).U16(8191).U16(0x2222);
    f.U16(1).U16(8191).U16(0);
    f.U16(3).U16(19).U16(0).U16(30).U16(1).U16(8191).U16(0);
    // Row 5 lies in the run 0..10 that has the time format, where a day counts as 1: 3600 / 86400
    // = 1/24.
    f.U16(1).U8(1).U16(5).Extended(3600).U16(0);
    for (int c = 1; c < 256; ++c) f.U16(0);
    TxStyleSheetPool* pool = doc.GetStyleSheetPool();
    // The name clash needs a "Standard" in the pool before the import runs.
    if (!pool->Find(String("Standard"), PLX_STYLE_FAMILY_PARA)) pool->CreateStandardStyles();
    ASSERT_EQ(Import(f.b), TXOLDTABLE_OK);
    // 3600 seconds under a time format are one hour.
    EXPECT_DOUBLE_EQ(doc.GetValue(0, 5, 0), 1.0 / 24.0);
    ASSERT_TRUE(pool->Find(String("Standard_Old"), PLX_STYLE_FAMILY_PARA));
    TxStyleSheet* s = doc.GetStyle(0, 25, 0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetName().ToUtf8(), "Standard_Old");
    // Three border areas: 0..100 (thin, colour code 4), 101..200 (thick,
    // code 4), 201..8191 (thick, code 2).
    auto box = [&](uint16_t row) { return static_cast<const BoxItem*>(doc.GetAttr(0, row, 0, ATTR_BORDER)); };
    ASSERT_TRUE(box(50) && box(150) && box(300));
    ASSERT_TRUE(box(50)->GetLeft() && box(150)->GetLeft() && box(300)->GetLeft());
    EXPECT_EQ(box(50)->GetLeft()->GetOutWidth(), 20);
    EXPECT_EQ(box(150)->GetLeft()->GetOutWidth(), 40);
    // Rows 150 and 300 have the same width code, so only the colour run ending at 200 can set them
    // apart.
    EXPECT_FALSE(box(150)->GetLeft()->GetColor() == box(300)->GetLeft()->GetColor());
    uint16_t index = 0;
    EXPECT_TRUE(doc.GetRangeName()->SearchName(String("Summe"), index));
    ASSERT_TRUE(doc.GetDBCollection());
    EXPECT_EQ(doc.GetDBCollection()->GetCount(), 1u);
}

TEST_F(OldTableImport, GraphicObjectsAndTablesByNumber) {
    OldFile f;
    f.Header().EmptyLists().U16(2).TableHead(0, "Erste").Geometry().U16(7);
    for (int c = 0; c < 256; ++c) f.U16(0);
    // The second table carries number 5: its settings go to the table made
    // for it, not to a table 5 that does not exist.
    f.TableHead(5, "Zweite", 0).Geometry(3000).U16(7);
    for (int c = 0; c < 256; ++c) f.U16(0);
    f.U16(8).U16(2).Zeros(32);
    std::string head(68, '\0');
    head[1] = 2;    // column
    head[3] = 3;    // row
    head[7] = 100;  // X
    f.U8(3).b += head;
    // The rest of the first object, 16819 bytes. Objects follow each other without separators, so
    // the second is found only if exactly this much is passed over.
    f.Zeros(6).U32(4).Zeros(4).Zeros(105 + 16700);
    f.U8(2).b += head;
    std::string image(143, '\0');
    image[128] = 1;
    image[139] = 3;
    f.b += image;
    f.Zeros(3);
    ASSERT_EQ(Import(f.b), TXOLDTABLE_OK);
    EXPECT_EQ(doc.GetColWidth(0, 1), 3000);
    EXPECT_EQ(doc.GetColWidth(0, 0), 1138);
    EXPECT_FALSE(doc.IsTableVisible(1));
    uint16_t tab = 0;
    // Row 0 of this table holds headings, then comes one row per object in file order.
    ASSERT_TRUE(doc.GetTableIndex(String("GraphObjects"), tab));
    EXPECT_EQ(Text(0, 0, tab), "ObjectTyp");
    EXPECT_EQ(Text(7, 0, tab), "H");
    EXPECT_EQ(Text(0, 1, tab), "Chart-Object");
    EXPECT_EQ(Text(0, 2, tab), "Image-Object");
    EXPECT_DOUBLE_EQ(doc.GetValue(1, 1, tab), 2);
    EXPECT_DOUBLE_EQ(doc.GetValue(4, 2, tab), 100);
}

}  // namespace
