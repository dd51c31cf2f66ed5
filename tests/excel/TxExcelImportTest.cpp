// The Excel import's record loop and record handlers: version states,
// substreams and table positions, cells of every kind, sizes, names and
// damaged records. Fixtures are built record by record from the BIFF layouts
// (ExcelTestUtil.h); expected values are hand computations from those
// layouts unless a row says otherwise.
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "ExcelTestUtil.h"
#include "core/TxFormulaCell.h"
#include "core/TxNamedRange.h"
#include "core/TxTable.h"
#include "obstore/ObMedium.h"
#include "obstore/ObStorage.h"

namespace {

// The column comes before the row here, the reverse of the fixture's Cell() and Cell2().
uint16_t Kind(const TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab = 0) {
    return doc.GetCellType(col, row, tab);
}

// ---- states and versions

TEST(TxExcelImportTest, EveryVersionReadsItsCells) {
    // The same two cells, a number in C2 and a text in A1, are written in the layout of each
    // version and must read back alike.
    struct Case {
        const char* name;
        // The id of the BOF record itself tells the version (0x0009, 0x0209, 0x0409); the type
        // 0x0010 in its data marks a worksheet.
        uint16_t bof, type;
        uint16_t numberId, labelId;
        // Selects the cell header and text form that belong to the ids: Cell2 with an 8-bit text
        // length, or Cell with a 16-bit one. Ids and layout have to change together.
        bool biff2;
    } cases[] = {
        {"BIFF2 worksheet", 0x0009, 0x0010, 0x0003, 0x0004, true},
        {"BIFF3 worksheet", 0x0209, 0x0010, 0x0203, 0x0204, false},
        {"BIFF4 worksheet", 0x0409, 0x0010, 0x0203, 0x0204, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BiffFile f;
        f.Bof(c.bof, c.type);
        BiffBytes number = c.biff2 ? Cell2(1, 2) : Cell(1, 2);
        f.Rec(c.numberId, number.F64(2.5));
        BiffBytes label = c.biff2 ? Cell2(0, 0).Text8("abc") : Cell(0, 0).Text16("abc");
        f.Rec(c.labelId, label);
        f.Eof();
        ImportDocument doc;
        EXPECT_EQ(Import(f.bytes, doc), 0);
        // Row 1 and column 2 of the record are column 2 and row 1 of the getter.
        EXPECT_EQ(doc.GetValue(2, 1, 0), 2.5);
        EXPECT_EQ(Text(doc, 0, 0), "abc");
    }
}

TEST(TxExcelImportTest, Biff2CellRecordsInLaterVersionsKeepTheirLayout) {
    // Writers of BIFF3 and BIFF4 files put the BIFF2 cell records (three
    // attribute bytes) beside their own; read with an XF word they give
    // invented numbers (8.09E-174 for -7) and error texts.
    for (const uint16_t bof : {uint16_t(0x0209), uint16_t(0x0409)}) {
        SCOPED_TRACE(bof);
        BiffFile f;
        f.Bof(bof, 0x0010);
        f.Rec(0x0003, Cell2(0, 0).F64(-7));
        f.Rec(0x0003, Cell2(1, 0).F64(70000));
        // The second byte decides how the first is read: with 1 it is an error code, and 7 becomes
        // the text #DIV/0!; with 0, as in the next record, it is a logical value.
        f.Rec(0x0005, Cell2(2, 0).U8(0x07).U8(1));
        f.Rec(0x0005, Cell2(3, 0).U8(1).U8(0));
        f.Rec(0x0004, Cell2(4, 0).Text8("alt"));
        f.Rec(0x0002, Cell2(5, 0).U16(12));
        // A record with the XF word follows the BIFF2 ones, which shows that the layout is chosen
        // by record id and not once for the whole sheet.
        f.Rec(0x0203, Cell(6, 0).F64(2.5));
        f.Eof();
        ImportDocument doc;
        ASSERT_EQ(Import(f.bytes, doc), 0);
        EXPECT_EQ(doc.GetValue(0, 0, 0), -7);
        EXPECT_EQ(doc.GetValue(0, 1, 0), 70000);
        EXPECT_EQ(Text(doc, 0, 2), "#DIV/0!");
        EXPECT_EQ(doc.GetValue(0, 3, 0), 1);
        EXPECT_EQ(Text(doc, 0, 4), "alt");
        EXPECT_EQ(doc.GetValue(0, 5, 0), 12);
        EXPECT_EQ(doc.GetValue(0, 6, 0), 2.5);
    }
}

// Two files are needed because the kinds are spread over versions: the first is BIFF2, the second
// BIFF3.
TEST(TxExcelImportTest, CellRecordsOfEveryKind) {
    // BIFF2: INTEGER, BOOLERR (value and error), FORMULA with a cached
    // number, BLANK; BIFF3+: RK, BOOLERR, RSTRING, MULRK, MULBLANK.
    BiffFile f2;
    f2.Bof(0x0009, 0x0010);
    f2.Rec(0x0002, Cell2(0, 0).U16(4711));
    f2.Rec(0x0005, Cell2(1, 0).U8(1).U8(0));
    f2.Rec(0x0005, Cell2(2, 0).U8(0x07).U8(1));
    f2.Rec(0x0006, Cell2(3, 0).F64(9.5).U8(0).U8(5).U8(0x1E).U16(7));  // 5 token bytes claimed, 3 there
    // In BIFF2 the token length is a single byte. The integer token gives 7, the same as the
    // cached number, so the cell's kind is what shows that the formula was converted.
    f2.Rec(0x0006, Cell2(4, 0).F64(7).U8(0).U8(3).U8(0x1E).U16(7));
    f2.Rec(0x0001, Cell2(5, 0));
    f2.Eof();
    ImportDocument d2;
    TxExcelImportInfo info;
    ASSERT_EQ(Import(f2.bytes, d2, &info), 0);
    EXPECT_EQ(d2.GetValue(0, 0, 0), 4711);
    EXPECT_EQ(d2.GetValue(0, 1, 0), 1);
    EXPECT_EQ(Text(d2, 0, 2), "#DIV/0!");
    EXPECT_EQ(Kind(d2, 0, 4), CELLTYPE_FORMULA);
    EXPECT_EQ(d2.GetValue(0, 4, 0), 7);
    EXPECT_EQ(d2.GetValue(0, 3, 0), 9.5) << "tokens past the record's end: the cached value stays";
    // The warning comes from A4, whose tokens are cut; the formula in A5 adds none.
    EXPECT_EQ(info.formulaWarnings, 1);
    EXPECT_EQ(Kind(d2, 0, 5), CELLTYPE_NONE) << "a blank cell holds nothing";

    BiffFile f;
    f.Bof(0x0209, 0x0010);
    f.Rec(0x027E, Cell(0, 0).U32(494));  // 123 * 4 + 2: integer 123
    f.Rec(0x027E, Cell(1, 0).U32(495));  // and bit 0: 1.23
    {
        // The double 2.5 is 0x40040000 00000000: its upper word as RK.
        f.Rec(0x027E, Cell(2, 0).U32(0x40040000));
    }
    // FALSE has the value 0, so the check of the cell's kind further down is what shows that a
    // cell was put at all.
    f.Rec(0x0205, Cell(3, 0).U8(0).U8(0));
    f.Rec(0x0206, Cell(4, 0).F64(3.25).U16(0).U16(0));  // BIFF3 formula cell, no tokens
    f.Eof();
    ImportDocument d;
    ASSERT_EQ(Import(f.bytes, d), 0);
    EXPECT_EQ(d.GetValue(0, 0, 0), 123);
    EXPECT_DOUBLE_EQ(d.GetValue(0, 1, 0), 1.23);
    // Both low bits of 0x40040000 are clear, so it is neither an integer nor divided by 100. It is
    // taken as the upper half of a double whose lower half is zero.
    EXPECT_EQ(d.GetValue(0, 2, 0), 2.5);
    EXPECT_EQ(d.GetValue(0, 3, 0), 0);
    EXPECT_NE(Kind(d, 0, 3), CELLTYPE_NONE);
    EXPECT_EQ(d.GetValue(0, 4, 0), 3.25) << "BIFF3 formula cells do not vanish";
}

// Each record kind gets a row of its own, so a value that lands in the wrong place meets a check
// for another one.
TEST(TxExcelImportTest, Biff5WorkbookCells) {
    BiffFile f;
    f.Bof5(0x0005);
    f.Rec(0x0085, BiffBytes().U32(0).U8(0).U8(0).Text8("Eins"));
    f.Eof();
    f.Bof5(0x0010);
    // MULRK at column 254 with three values: the third is dropped.
    f.Rec(0x00BD,
          BiffBytes().U16(0).U16(254).U16(15).U32(4 << 2 | 2).U16(15).U32(5 << 2 | 2).U16(15).U32(6 << 2 | 2).U16(256));
    // Blanks for columns 0 and 1 of row 1: one XF word per cell, then the last column.
    f.Rec(0x00BE, BiffBytes().U16(1).U16(0).U16(15).U16(15).U16(1));
    // The bytes after the text are a count of formatting runs and one run; they must not become
    // part of the string.
    f.Rec(0x00D6, Cell(2, 0).Text16("reich").U8(1).U16(0));
    // FORMULA with a text result (0xFFFF in the top word), then STRING.
    f.Rec(0x0006, Cell(3, 0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0xFF).U8(0xFF).U16(0).U32(0).U16(0));
    // The STRING record names no cell. It belongs to the FORMULA before it, so the order of these
    // two records matters.
    f.Rec(0x0207, BiffBytes().Text16("aus Formel"));
    // ARRAY after its FORMULA keeps the formula's cell.
    f.Rec(0x0006, Cell(4, 0).F64(8).U16(0).U32(0).U16(0));
    // The array range is the single cell A5, which already holds the cached 8 from its FORMULA;
    // the record must not overwrite it.
    f.Rec(0x0021, BiffBytes().U16(4).U16(4).U8(0).U8(0).U32(0).U16(0).U16(0));
    // Row 8191 and column 255 are still read into their cell. The record for row 8192 that follows
    // must not make the import fail.
    f.Rec(0x0203, Cell(8191, 255).F64(1));
    f.Rec(0x0203, Cell(8192, 0).F64(1));
    f.Eof();
    f.Eof();  // a stray EOF after the last substream changes nothing
    ImportDocument doc;
    ASSERT_EQ(Import(f.bytes, doc), 0);
    // An integer RK is the number shifted left by two with bit 1 set: 4 is stored as 18 and 5 as
    // 22. They land in columns 254 and 255; the third value would need column 256.
    EXPECT_EQ(doc.GetValue(254, 0, 0), 4);
    EXPECT_EQ(doc.GetValue(255, 0, 0), 5);
    EXPECT_EQ(Text(doc, 2, 0, 0), "") << "nothing spills into another row";
    EXPECT_EQ(Text(doc, 0, 2), "reich");
    EXPECT_EQ(Text(doc, 0, 3), "aus Formel");
    EXPECT_EQ(doc.GetValue(0, 4, 0), 8);
    EXPECT_EQ(doc.GetValue(255, 8191, 0), 1);
    EXPECT_EQ(TableName(doc, 0), "Eins");
}

TEST(TxExcelImportTest, LineBreakMakesAnEditCell) {
    BiffFile f;
    f.Bof(0x0209, 0x0010);
    // The line feed inside the text is what turns a plain LABEL into an edit cell.
    f.Rec(0x0204, Cell(0, 0).Text16("a\nb"));
    f.Eof();
    ImportDocument doc;
    ASSERT_EQ(Import(f.bytes, doc), 0);
    EXPECT_EQ(Kind(doc, 0, 0), CELLTYPE_EDIT);
}

// ---- substreams and tables

BiffFile Workbook(std::initializer_list<std::pair<std::string, uint8_t>> sheets) {
    // Gives the globals substream alone. The caller appends one substream per sheet in the same
    // order, since the position field of every sheet record is 0 and cannot lead to the sheet.
    BiffFile f;
    f.Bof5(0x0005);
    // The fields are the position, the hidden flag, the sheet type and the name with an 8-bit
    // length.
    for (const auto& [name, hidden] : sheets) f.Rec(0x0085, BiffBytes().U32(0).U8(hidden).U8(0).Text8(name));
    f.Eof();
    return f;
}

// Follows five sheet positions to four tables, so that names, visibility, cells and references all
// have to move together when the chart's table goes.
TEST(TxExcelImportTest, SheetsBecomeNamedTables) {
    // Sheet 2 hidden, sheet 3 a chart, sheet 4 without cells, sheet 5 with an
    // embedded chart before its second cell.
    BiffFile f = Workbook({{"A", 0}, {"Geheim", 1}, {"Diagramm", 0}, {"Leer", 0}, {"Zwei Worte", 0}});
    // B1 of "A": =Zwei_Worte!A1 as a 3-D reference to sheet position 4, which
    // becomes table 3 when the chart's table (position 2) goes.
    const std::string ref3d = {0x3A, char(0xFF), char(0xFF), 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 4, 0, 0, char(0xC0), 0};
    f.Bof5(0x0010).Rec(0x0203, Cell(0, 0).F64(1));
    // The cached 5 equals A1 of the sheet referred to, so the value alone would not reveal a wrong
    // table; the formula's text is checked as well.
    f.Rec(0x0006, Cell(0, 1).F64(5).U16(0).U32(0).U16(uint16_t(ref3d.size())).Raw(ref3d)).Eof();
    f.Bof5(0x0010).Rec(0x0203, Cell(0, 0).F64(2)).Eof();
    // Type 0x0020 marks a chart. Its number 99 must not appear in a table, and the table at its
    // position is removed.
    f.Bof5(0x0020).Rec(0x0203, Cell(0, 0).F64(99)).Eof();
    // An announced worksheet keeps its table even when it has no cells, unlike in the BIFF4
    // workbook further down.
    f.Bof5(0x0010).Eof();
    f.Bof5(0x0010).Rec(0x0203, Cell(0, 0).F64(5));
    // This BOF comes before the sheet's own EOF. The next EOF closes just the embedded chart, and
    // the sheet goes on with A2.
    f.Bof5(0x0020).Rec(0x0203, Cell(0, 0).F64(98)).Eof();
    f.Rec(0x0203, Cell(1, 0).F64(6)).Eof();
    ImportDocument doc;
    ASSERT_EQ(Import(f.bytes, doc), 0);
    ASSERT_EQ(doc.GetTableCount(), 4);
    // The blank in "Zwei Worte" becomes an underscore, in the table's name and in the formula that
    // refers to it.
    const char* names[] = {"A", "Geheim", "Leer", "Zwei_Worte"};
    for (uint16_t t = 0; t < 4; ++t) EXPECT_EQ(TableName(doc, t), names[t]) << t;
    EXPECT_EQ(doc.GetValue(0, 0, 0), 1);
    EXPECT_EQ(doc.GetValue(0, 0, 1), 2);
    EXPECT_FALSE(doc.IsTableVisible(1));
    EXPECT_TRUE(doc.IsTableVisible(0));
    EXPECT_EQ(Kind(doc, 0, 0, 2), CELLTYPE_NONE);
    EXPECT_EQ(doc.GetValue(0, 0, 3), 5);
    EXPECT_EQ(doc.GetValue(0, 1, 3), 6) << "records after the embedded chart are read";
    String formula;
    doc.GetFormula(1, 0, 0, formula);
    // Sheet position 4 has become table 3. A reference left at the old position would point past
    // the last table.
    EXPECT_EQ(Utf8(formula), "=$Zwei_Worte.A1");
    EXPECT_EQ(doc.GetValue(1, 0, 0), 5);
}

// Giving the first table the name "Tabelle2" can collide with a table that already bears it, so
// the sheet names cannot simply be set one by one without regard to the others.
TEST(TxExcelImportTest, DefaultSheetNamesInAnotherOrder) {
    // The tables the import makes carry the default names the sheets have in
    // another order; the hidden one keeps its name and is hidden.
    BiffFile f = Workbook({{"Tabelle2", 0}, {"Tabelle1", 1}, {"Import_1", 0}, {"Tabelle3", 0}});
    // Each sheet holds its own position as a number, so the loop below can tell whether cells
    // stayed with their name.
    for (int i = 0; i < 4; ++i) f.Bof5(0x0010).Rec(0x0203, Cell(0, 0).F64(i)).Eof();
    ImportDocument doc;
    ASSERT_EQ(Import(f.bytes, doc), 0);
    ASSERT_EQ(doc.GetTableCount(), 4);
    const char* names[] = {"Tabelle2", "Tabelle1", "Import_1", "Tabelle3"};
    for (uint16_t t = 0; t < 4; ++t) {
        EXPECT_EQ(TableName(doc, t), names[t]) << t;
        EXPECT_EQ(doc.GetValue(0, 0, t), t);
        EXPECT_EQ(doc.IsTableVisible(t), t != 1) << t;
    }
}

TEST(TxExcelImportTest, SheetsPastTheLastTableAreLeftOut) {
    BiffFile f;
    f.Bof5(0x0005);
    // 300 sheets are announced and the document ends up with 256 tables, so 300 - 256 = 44 are
    // left out.
    for (int i = 0; i < 300; ++i) f.Rec(0x0085, BiffBytes().U32(0).U8(0).U8(0).Text8("S" + std::to_string(i)));
    f.Eof();
    // The surplus sheets have substreams as well; reading them must not disturb the tables that
    // exist.
    for (int i = 0; i < 300; ++i) f.Bof5(0x0010).Rec(0x0203, Cell(0, 0).F64(i)).Eof();
    ImportDocument doc;
    TxExcelImportInfo info;
    ASSERT_EQ(Import(f.bytes, doc, &info), 0);
    EXPECT_EQ(doc.GetTableCount(), 256);
    EXPECT_EQ(info.sheetsLeftOut, 44);
    EXPECT_EQ(TableName(doc, 255), "S255");
    // The last table holds the sheet of its own position and not one of the later ones.
    EXPECT_EQ(doc.GetValue(0, 0, 255), 255);
    // Leaving sheets out is not an error result, so the warning text is how the user learns of it.
    EXPECT_FALSE(GetExcelImportWarning(info).IsEmpty());
}

TEST(TxExcelImportTest, Biff4Workbook) {
    BiffFile f;
    // The globals substream holds the sheets; its EOF ends the file.
    f.Bof(0x0409, 0x0100);
    f.Bof(0x0409, 0x0010).Rec(0x0203, Cell(0, 0).F64(1)).Eof();
    // A ROW record gives a height but no cell, which is not enough for this sheet to get a table.
    f.Bof(0x0409, 0x0010).Rec(0x0208, BiffBytes().U16(3).U32(0).U16(400).U32(0).U16(0)).Eof();  // no cell
    f.Bof(0x0409, 0x0020).Rec(0x0203, Cell(0, 0).F64(99)).Eof();                                // a chart
    f.Bof(0x0409, 0x0010).Rec(0x0203, Cell(0, 0).F64(2)).Eof();
    f.Eof();
    ImportDocument doc;
    ASSERT_EQ(Import(f.bytes, doc), 0);
    EXPECT_EQ(doc.GetTableCount(), 2) << "a sheet without cells takes no table";
    EXPECT_EQ(doc.GetValue(0, 0, 0), 1);
    // Table 1 comes from the fourth substream: the sheet without cells and the chart before it
    // leave no gap.
    EXPECT_EQ(doc.GetValue(0, 0, 1), 2);
}

TEST(TxExcelImportTest, Results) {
    // A1 is the cell read before a file stops or breaks, and A2 the one that must not arrive. Most
    // rows have no A2 record; the encrypted file and the overlong record do.
    struct Case {
        const char* name;
        BiffFile file;
        // Damage and unknown records still give 0; encryption and BIFF8 have results of their own.
        int16_t result;
        double a1;  // NaN: no cell
    } cases[] = {
        {"no BOF: read over", BiffFile().Rec(0x0203, Cell(0, 0).F64(1)).Eof(), 0, NAN},
        {"FILEPASS 0 goes on (BIFF4 worksheet)",
         BiffFile().Bof(0x0409, 0x0010).Rec(0x002F, BiffBytes().U32(0)).Rec(0x0203, Cell(0, 0).F64(1)).Eof(), 0, 1},
        {"FILEPASS with a key stops",
         BiffFile()
             .Bof(0x0209, 0x0010)
             .Rec(0x0203, Cell(0, 0).F64(1))
             .Rec(0x002F, BiffBytes().U32(0x12345678))
             .Rec(0x0203, Cell(1, 0).F64(2))
             .Eof(),
         TX_EXCEL_ENCRYPTED, 1},
        {"BIFF8 BOF refused",
         BiffFile().Bof5(0x0005, 0x0600).Eof().Bof5(0x0010, 0x0600).Rec(0x0203, Cell(0, 0).F64(1)).Eof(),
         TX_EXCEL_BIFF8, NAN},
        {"unknown records skipped",
         BiffFile().Bof(0x0009, 0x0010).Rec(0x7777, BiffBytes().U32(1).U32(2)).Rec(0x0003, Cell2(0, 0).F64(1)).Eof(), 0,
         1},
        {"a record longer than the file",
         BiffFile()
             .Bof(0x0009, 0x0010)
             .Rec(0x0003, Cell2(0, 0).F64(1))
             .RecWithLength(0x0003, 0xFFFF, Cell2(1, 0).F64(2)),
         0, 1},
        {"empty stream", BiffFile(), 0, NAN},
    };
    // A fresh document for each case keeps a cell of one file from satisfying the check of
    // another.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDocument doc;
        EXPECT_EQ(Import(c.file.bytes, doc), c.result);
        if (std::isnan(c.a1))
            EXPECT_EQ(Kind(doc, 0, 0), CELLTYPE_NONE);
        else
            EXPECT_EQ(doc.GetValue(0, 0, 0), c.a1);
        // For the encrypted file this shows that reading stopped at FILEPASS, while A1 from before
        // it was kept.
        EXPECT_EQ(Kind(doc, 0, 1), CELLTYPE_NONE);
    }
}

TEST(TxExcelImportTest, WhatWasLeftOutIsReported) {
    // A file cut at a record's end or inside a record, a file without a
    // workbook, records cut inside their fields; the whole file reports
    // nothing. The message names each loss in one text.
    const BiffFile whole5 = Workbook({{"A", 0}, {"B", 0}})
                                .Bof5(0x0010)
                                .Rec(0x0203, Cell(0, 0).F64(1))
                                .Eof()
                                .Bof5(0x0010)
                                .Rec(0x0203, Cell(0, 0).F64(2))
                                .Eof();
    // Drops bytes from the end. The last sheet is a BOF of 12 bytes, a NUMBER of 4 + 6 + 8 = 18
    // and an EOF of 4. Dropping 4 removes the EOF, 7 also takes three bytes of the double, and 12
    // + 18 + 4 = 34 removes the whole sheet at a record boundary.
    auto cut = [](const BiffFile& f, size_t drop) {
        BiffFile c;
        c.bytes.assign(f.bytes.begin(), f.bytes.end() - ptrdiff_t(drop));
        return c;
    };
    struct Case {
        const char* name;
        BiffFile file;
        // These are separate findings: an empty file has no workbook but does not count as
        // truncated.
        bool truncated, noWorkbook;
        // Counts records that are complete in the file but too short for their fields. A record
        // that runs past the end of the file sets truncated instead and leaves this at 0.
        uint16_t recordsCut;
        const char* text;  // part of the warning; null: no warning
    } cases[] = {
        {"a whole BIFF5 workbook", whole5, false, false, 0, nullptr},
        {"a whole BIFF3 worksheet", BiffFile().Bof(0x0209, 0x0010).Rec(0x0203, Cell(0, 0).F64(1)).Eof(), false, false,
         0, nullptr},
        {"BIFF5 cut before the last sheet's EOF", cut(whole5, 4), true, false, 0, "abgeschnitten"},
        {"BIFF5 cut inside the last number", cut(whole5, 7), true, false, 0, "abgeschnitten"},
        {"BIFF5 cut before a sheet the globals announce", cut(whole5, 34), true, false, 0, "abgeschnitten"},
        {"BIFF3 worksheet without its EOF", BiffFile().Bof(0x0209, 0x0010).Rec(0x0203, Cell(0, 0).F64(1)), true,
         false, 0, "abgeschnitten"},
        {"an empty file", BiffFile(), false, true, 0, "keine Excel-Tabelle"},
        {"no BOF", BiffFile().Rec(0x0203, Cell(0, 0).F64(1)).Eof(), false, true, 0, "keine Excel-Tabelle"},
        {"a NUMBER without its double",
         BiffFile().Bof(0x0209, 0x0010).Rec(0x0203, Cell(0, 0).U32(0)).Rec(0x0203, Cell(1, 0).F64(1)).Eof(), false,
         false, 1, "unvollständig"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportDocument doc;
        TxExcelImportInfo info;
        // None of these losses changes the result; they are reported through info alone.
        EXPECT_EQ(Import(c.file.bytes, doc, &info), 0);
        EXPECT_EQ(info.truncated, c.truncated);
        EXPECT_EQ(info.noWorkbook, c.noWorkbook);
        EXPECT_EQ(info.recordsCut, c.recordsCut);
        // Just a part of the text is searched for, because one message can name several losses.
        const std::string warning = Utf8(GetExcelImportWarning(info));
        if (c.text)
            EXPECT_NE(warning.find(c.text), std::string::npos) << warning;
        else
            EXPECT_EQ(warning, "");
    }
}

// A short record has to be dropped whole: reading on would take fields from the next record or
// invent them.
TEST(TxExcelImportTest, ShortRecordsPutNothing) {
    // Each record claims the length it has, but ends inside its fields.
    struct Case {
        const char* name;
        uint16_t id;
        // The data stops partway through a field: four of eight bytes of a double, three of ten
        // announced characters, or two of four bytes of an RK value.
        BiffBytes data;
    } cases[] = {
        {"NUMBER without its double", 0x0203, Cell(0, 0).U32(0)},
        {"LABEL whose text is longer than the record", 0x0204, Cell(0, 0).U16(10).Raw("abc")},
        {"RK without its value", 0x027E, Cell(0, 0).U16(0)},
        {"MULRK with half an entry", 0x00BD, BiffBytes().U16(0).U16(0).U16(15).U16(1)},
        {"FORMULA cut in its result", 0x0006, Cell(0, 0).U32(0)},
        {"NAME cut in its text", 0x0018, BiffBytes().U16(0).U8(0).U8(20).U16(0).U32(0).U32(0).U16(0).Raw("ab")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BiffFile f;
        f.Bof5(0x0005).Eof().Bof5(0x0010);
        f.Rec(c.id, c.data);
        // A good record in F6, away from the damaged one, shows that the reader goes on at the
        // next record's start.
        f.Rec(0x0203, Cell(5, 5).F64(1));
        f.Eof();
        ImportDocument doc;
        TxExcelImportInfo info;
        EXPECT_EQ(Import(f.bytes, doc, &info), 0);
        EXPECT_EQ(Kind(doc, 0, 0), CELLTYPE_NONE);
        EXPECT_EQ(doc.GetValue(5, 5, 0), 1) << "the next record is read";
        // The cut NAME announces 20 characters and has 2, so no range name may be made from them.
        EXPECT_EQ(doc.GetRangeName()->GetCount(), 0);
    }
}

// ---- sizes

TEST(TxExcelImportTest, SizesAreAppliedAtTheEndOfTheSheet) {
    BiffFile f;
    f.Bof(0x0009, 0x0010);
    // The first and last column come first, then the width in 1/256 of a character: 2560 / 256 =
    // 10.
    f.Rec(0x0024, BiffBytes().U8(1).U8(2).U16(2560));  // COLWIDTH 10 characters
    // The default height comes before any cell and must still reach row 0, which has no ROW record
    // of its own.
    f.Rec(0x0025, BiffBytes().U16(300));               // DEFAULTROWHEIGHT
    f.Rec(0x0003, Cell2(0, 0).F64(1));
    // Row 5 gets a height of 400 although nothing is stored in it.
    f.Rec(0x0008, BiffBytes().U16(5).U32(0).U16(400).U16(0).U8(0));
    f.Eof();
    ImportDocument doc;
    ASSERT_EQ(Import(f.bytes, doc), 0);
    EXPECT_EQ(doc.GetColWidth(1, 0), 1062) << "2560 * 0.41515... truncated";
    EXPECT_EQ(doc.GetColWidth(2, 0), 1062);
    // Column 0 lies outside the COLWIDTH range of columns 1 to 2, so its width comes from the
    // default.
    EXPECT_EQ(doc.GetColWidth(0, 0), 1138) << "a column with cells gets the default width";
    EXPECT_EQ(doc.GetRowHeight(0, 0), 300);
    EXPECT_EQ(doc.GetRowHeight(5, 0), 400) << "ROW of a row without cells";
}

TEST(TxExcelImportTest, WidthsHeightsAndHiddenInBiff5) {
    BiffFile f = Workbook({{"A", 0}});
    f.Bof5(0x0010);
    // With no COLINFO for column 0, this width applies to it: 2560 gives 1062, the same conversion
    // as for BIFF2.
    f.Rec(0x0099, BiffBytes().U16(2560));                                     // STANDARDWIDTH
    f.Rec(0x0225, BiffBytes().U16(1).U16(500));                               // option 1: standard
    // First column, last column, width and XF word are followed by the options, whose bit 0 hides
    // the columns.
    f.Rec(0x007D, BiffBytes().U16(3).U16(5).U16(512).U16(15).U8(1).U8(0));    // hidden 3..5
    // The range 7 to 300 must end at column 255. That column gets 256 * 0.41515... = 106.
    f.Rec(0x007D, BiffBytes().U16(7).U16(300).U16(256).U16(15).U8(0).U8(0));  // last clamped
    // The height word has its top bit set beside the 600, and option 0x20 hides the row.
    f.Rec(0x0208, BiffBytes().U16(2).U32(0).U16(0x8000 | 600).U32(0).U8(0x20).U8(0).U16(15));
    f.Rec(0x0203, Cell(0, 0).F64(1));
    f.Eof();
    ImportDocument doc;
    ASSERT_EQ(Import(f.bytes, doc), 0);
    EXPECT_EQ(doc.GetColWidth(0, 0), 1062);
    for (uint16_t c = 3; c <= 5; ++c) EXPECT_TRUE(doc.GetColFlags(c, 0) & CR_HIDDEN) << c;
    // Column 6 lies between the two ranges, so a hidden range that ran one column too far would be
    // caught here.
    EXPECT_FALSE(doc.GetColFlags(6, 0) & CR_HIDDEN);
    EXPECT_EQ(doc.GetColWidth(255, 0), 106);
    EXPECT_TRUE(doc.GetRowFlags(2, 0) & CR_HIDDEN);
    // The 500 in the height record is not used, because its option word is 1.
    EXPECT_EQ(doc.GetRowHeight(0, 0), TX_STD_ROWHEIGHT) << "default height 0 means the standard height";
}

// Sheet work that waits for the EOF record has to be done at the end of the file too.
TEST(TxExcelImportTest, LastSheetOfAFileWithoutEofKeepsItsCells) {
    BiffFile f;
    f.Bof(0x0009, 0x0010).Rec(0x0003, Cell2(0, 0).F64(1));
    ImportDocument doc;
    EXPECT_EQ(Import(f.bytes, doc), 0);
    EXPECT_EQ(doc.GetValue(0, 0, 0), 1);
}

// ---- names, code pages

TEST(TxExcelImportTest, Names) {
    // Of the three names one is left: the built-in name and the hidden one are both skipped.
    BiffFile f;
    f.Bof5(0x0005);
    // Writes a name without a formula: its token length is 0. The length of the name is a single
    // byte, so it may have at most 255 characters.
    auto name5 = [](uint16_t options, const std::string& name) {
        return BiffBytes().U16(options).U8(0).U8(uint8_t(name.size())).U16(0).U16(0).U16(0).U32(0).Raw(name);
    };
    // A built-in name is one code character with option 0x0020 set, not a text to be shown.
    f.Rec(0x0018, name5(0x0020, std::string(1, '\x06')));  // built-in Print_Area: no range name
    f.Rec(0x0018, name5(0, "zwei Worte"));
    // Option bit 0 marks the name as hidden.
    f.Rec(0x0018, name5(0x0001, "versteckt"));
    f.Rec(0x0085, BiffBytes().U32(0).U8(0).U8(0).Text8("A"));
    f.Eof();
    ImportDocument doc;
    ASSERT_EQ(Import(f.bytes, doc), 0);
    TxNamedRangeList* names = doc.GetRangeName();
    ASSERT_EQ(names->GetCount(), 1);
    // A blank cannot stay in a range name either; it becomes an underscore as in table names.
    EXPECT_EQ(Utf8(names->GetRange(0)->GetName()), "zwei_Worte");
}

TEST(TxExcelImportTest, CodePageOfTheFile) {
    BiffFile f;
    f.Bof(0x0209, 0x0010);
    // The code page record stands before the texts it applies to, since the label's bytes have a
    // meaning only with it.
    f.Rec(0x0042, BiffBytes().U16(437));
    f.Rec(0x0204, Cell(0, 0).Text16("\x84\x94\x81"));  // äöü in code page 437
    f.Eof();
    ImportDocument doc;
    ASSERT_EQ(Import(f.bytes, doc), 0);
    // The three single bytes become three characters, compared here in UTF-8.
    EXPECT_EQ(Text(doc, 0, 0), "äöü");
}

// ---- entry from a medium

struct TempFile {
    // The object owns the path for one scope. Declare it before a medium that opens the file:
    // locals are destroyed in reverse order, so the medium is gone before the file is removed.
    std::string path;
    explicit TempFile(const char* name) : path(std::string("/tmp/txexcel-") + std::to_string(getpid()) + name) {}
    ~TempFile() { std::remove(path.c_str()); }
};

// Returns void because ASSERT_TRUE needs it. A failed commit ends just this function; the calling
// test goes on.
void WriteStorage(const std::string& path, const char* streamName, const std::vector<uint8_t>& bytes) {
    ObStorage storage(String::FromUtf8(path), 0x0803 | STREAM_TRUNC);
    auto stream = storage.OpenStream(String(streamName), STREAM_READWRITE);
    stream->Write(bytes.data(), uint32_t(bytes.size()));
    stream->Flush();
    // The stream is released before the commit, so the storage has no stream open when it writes
    // its contents.
    stream.reset();
    ASSERT_TRUE(storage.Commit());
}

TEST(TxExcelImportTest, EntryFromAMedium) {
    // The same bytes are stored under two stream names below, so a difference in the result can
    // come from the name alone.
    const std::vector<uint8_t> sheet =
        BiffFile().Bof5(0x0005).Eof().Bof5(0x0010).Rec(0x0203, Cell(0, 0).F64(7)).Eof().bytes;
    {
        // The blocks use the same path one after another; each removes its file before the next
        // creates it.
        TempFile file(".xls");
        WriteStorage(file.path, "Book", sheet);
        ObMedium medium(String::FromUtf8(file.path), STREAM_READ);
        ImportDocument doc;
        EXPECT_EQ(ImportExcel(medium, doc, 1, 9), 0);
        EXPECT_EQ(doc.GetValue(0, 0, 0), 7);
    }
    {
        TempFile file(".xls");
        WriteStorage(file.path, "Workbook", sheet);
        ObMedium medium(String::FromUtf8(file.path), STREAM_READ);
        ImportDocument doc;
        // A storage without a "Book" stream is refused with a code of its own, even though the
        // stream's content would be readable.
        EXPECT_EQ(ImportExcel(medium, doc, 1, 9), TX_EXCEL_NO_BOOK);
        EXPECT_EQ(Kind(doc, 0, 0), CELLTYPE_NONE);
        EXPECT_FALSE(GetExcelImportMessage(TX_EXCEL_NO_BOOK).IsEmpty());
    }
    {
        TempFile file(".xls");
        // A BIFF2 sheet written straight to the file, with no storage around it.
        const std::vector<uint8_t> plain = BiffFile().Bof(0x0009, 0x0010).Rec(0x0003, Cell2(0, 0).F64(3)).Eof().bytes;
        // Binary mode keeps the bytes unchanged, and the temporary stream closes at the end of the
        // statement, before the medium opens the file.
        std::ofstream(file.path, std::ios::binary)
            .write(reinterpret_cast<const char*>(plain.data()), std::streamsize(plain.size()));
        ObMedium medium(String::FromUtf8(file.path), STREAM_READ);
        ImportDocument doc;
        // A file that is not a storage is read as the record stream itself.
        EXPECT_EQ(ImportExcel(medium, doc, 1, 9), 0);
        EXPECT_EQ(doc.GetValue(0, 0, 0), 3);
    }
}

}  // namespace
