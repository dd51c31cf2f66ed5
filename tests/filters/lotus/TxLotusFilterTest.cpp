/*
 * Checks the Lotus filter in three parts: reading files into a document, turning formula code into
 * formula text, and writing a document out. Inputs are mostly built record by record with the
 * Bytes helper and handed over as a memory stream; the result code is checked first and the
 * document's cells after it. Formula code is also converted on its own, without a file around it.
 * Exported bytes are compared with hand-built records, read back by the import and, where the tool
 * is installed, by gnumeric. Bytes in the files are in code page 437, texts in the document in the
 * system character set.
 */
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxNamedRange.h"
#include "filters/lotus/TxLotusFilter.h"
#include "filters/lotus/TxLotusFormula.h"
#include "formula/TxFormulaCompiler.h"
#include "obitems/JustifyItem.h"
#include "rtools/ObStream.h"

namespace {

// Little-endian record bytes.
struct Bytes {
    // The bytes so far. The appending methods return the object itself, so that a record can be
    // written as one chain.
    std::string b;
    // Low byte first: 0x0406 becomes 06 04.
    Bytes& W(uint16_t v) {
        b += char(v & 0xFF);
        b += char(v >> 8);
        return *this;
    }
    Bytes& B(uint8_t v) {
        b += char(v);
        return *this;
    }
    // Copies the double as it lies in memory, which is the file's byte order on a little-endian
    // machine only.
    Bytes& D(double v) {
        char t[8];
        std::memcpy(t, &v, 8);
        b.append(t, 8);
        return *this;
    }
    // Adds no closing zero; labels append it with B(0). A literal with zeros inside would end at
    // the first one, so such data must come as a std::string of known length.
    Bytes& S(const std::string& s) {
        b += s;
        return *this;
    }
    // Writes opcode, body length and body. The length field has 16 bits, so a body must stay below
    // 65536 bytes.
    Bytes& Rec(uint16_t op, const Bytes& body) {
        W(op).W(uint16_t(body.b.size()));
        b += body.b;
        return *this;
    }
};

// The start of a file: a BOF record with the version word 0x0406, which the import accepts. Tests
// add their records behind it.
Bytes Wk1() { return Bytes().Rec(0x00, Bytes().W(0x0406)); }

class LotusImportTest : public ::testing::Test {
protected:
    TxDocument doc;
    int16_t Import(const std::string& bytes) {
        MemoryStream in(bytes.data(), uint32_t(bytes.size()));
        return ImportLotus(in, doc, CHARSET_IBMPC, CHARSET_SYSTEM);
    }
    std::string Text(uint16_t col, uint16_t row, uint16_t tab = 0) {
        String s;
        doc.GetString(col, row, tab, s);
        return s.ToUtf8();
    }
    std::string Formula(uint16_t col, uint16_t row) {
        String s;
        doc.GetFormula(col, row, 0, s);
        return s.ToUtf8();
    }
};

TEST_F(LotusImportTest, CellsOfAWk1File) {
    Bytes f = Wk1();
    // A cell record begins with a format byte, then column and row. This one puts the integer 5
    // into column 1, row 2.
    f.Rec(0x0D, Bytes().B(0xFF).W(1).W(2).W(5));
    // The first character of a label is its alignment and not part of the text: ^ centers and a
    // double quote aligns right. A label that starts with | makes no cell at all.
    f.Rec(0x0F, Bytes().B(0xFF).W(0).W(0).S("^Title").B(0));
    f.Rec(0x0F, Bytes().B(0xFF).W(0).W(1).S("|hidden").B(0));
    f.Rec(0x0F, Bytes().B(0xFF).W(0).W(2).S("\"M\x81hle").B(0));
    f.Rec(0x0E, Bytes().B(0xFF).W(2).W(0).D(0.1 + 0.2));
    // One bit per column, lowest first, 32 bytes for 256 columns. 0x05 has bits 0 and 2 set, so
    // columns 0 and 2 get the flag checked below and column 1 does not.
    f.Rec(0x64, Bytes().B(0x05).S(std::string(31, '\0')));
    f.Rec(0x08, Bytes().W(3).B(20));
    f.Rec(0x01, Bytes());
    ASSERT_EQ(Import(f.b), 0);
    EXPECT_EQ(doc.GetCellType(1, 2, 0), CELLTYPE_VALUE);
    EXPECT_DOUBLE_EQ(doc.GetValue(1, 2, 0), 5.0);
    EXPECT_EQ(Text(0, 0), "Title");
    const auto* j = static_cast<const HorJustifyItem*>(doc.GetAttr(0, 0, 0, ATTR_HOR_JUSTIFY));
    ASSERT_TRUE(j);
    EXPECT_EQ(j->GetValue(), HOR_JUSTIFY_CENTER);
    EXPECT_EQ(doc.GetCellType(0, 1, 0), CELLTYPE_NONE);
    // Converted from code page 437; right aligned.
    EXPECT_EQ(Text(0, 2), "Mühle");
    // Mended: the stored double is taken as it is (not re-read from 15 digits).
    EXPECT_EQ(doc.GetValue(2, 0, 0), 0.1 + 0.2);
    EXPECT_NE(doc.GetColFlags(0, 0) & 0x01, 0);
    EXPECT_EQ(doc.GetColFlags(1, 0) & 0x01, 0);
    EXPECT_NE(doc.GetColFlags(2, 0) & 0x01, 0);
    // Widths are stored in characters and converted with a fixed factor; the cast cuts the
    // fraction, so 20 characters give 2125.
    EXPECT_EQ(doc.GetColWidth(3, 0), uint16_t(20 * 106.27941176470588));
}

TEST_F(LotusImportTest, NamesAndFormulas) {
    Bytes name;
    // The name field is 16 bytes, 3 letters and 13 zeros, followed by the two corners of the
    // range. A name that starts with a digit gets an A in front, so 1ST is found as A1ST.
    name.S("1ST").S(std::string(13, '\0')).W(0).W(0).W(1).W(1);
    // =SUMME(A1ST) and =(A1+A2) over the cells A1 = 2, A2 = 3.
    Bytes sum = Bytes().B(0x02).W(0).W(0).W(1).W(1).B(0x50).B(1).B(0x03);
    // The high bit marks a relative reference. 0x80FE is column offset -2, which from column 2
    // gives column 0, and 0x8000 is row offset 0, so the first operand is A1. The second has no
    // high bit and becomes $A$2.
    Bytes add = Bytes().B(0x01).W(0x80FE).W(0x8000).B(0x01).W(0).W(1).B(0x09).B(0x03);
    Bytes f = Wk1();
    f.Rec(0x0B, name);
    f.Rec(0x0D, Bytes().B(0xFF).W(0).W(0).W(2));
    f.Rec(0x0D, Bytes().B(0xFF).W(0).W(1).W(3));
    // After the position come the cached result, the length of the code and the code itself. Its
    // range has the same corners as the name above, so the formula shows the name instead of the
    // cells.
    f.Rec(0x10, Bytes().B(0xFF).W(3).W(0).D(5).W(uint16_t(sum.b.size())).S(sum.b));
    f.Rec(0x10, Bytes().B(0xFF).W(2).W(0).D(5).W(uint16_t(add.b.size())).S(add.b));
    f.Rec(0x01, Bytes());
    ASSERT_EQ(Import(f.b), 0);
    TxNamedRangeList* names = doc.GetRangeName();
    ASSERT_TRUE(names);
    uint16_t index = 0;
    ASSERT_TRUE(names->SearchName(String("A1ST"), index));
    EXPECT_EQ(Formula(3, 0), "=SUMME(A1ST)");
    EXPECT_DOUBLE_EQ(doc.GetValue(3, 0, 0), 5.0);  // the file's cached value
    EXPECT_EQ(Formula(2, 0), "=(A1+$A$2)");
    EXPECT_DOUBLE_EQ(doc.GetValue(2, 0, 0), 5.0);
}

TEST_F(LotusImportTest, BadFiles) {
    struct Row {
        const char* name;
        std::string bytes;
        int16_t result;
    };
    // -4 means the start is not that of a known file, -5 that the file is damaged or ends too
    // early. The byte string with zeros inside needs its explicit length, or it would end at the
    // first zero.
    const Row rows[] = {
        {"first record is not BOF", Bytes().Rec(0x01, Bytes()).b, -4},
        {"unknown version", Bytes().Rec(0x00, Bytes().W(0x0123)).b, -4},
        {"end inside the BOF", std::string("\x00\x00\x02", 3), -5},
        {"opcode above 255", (Wk1().Rec(0x0100, Bytes())).b, -5},
        // Mended: a body shorter than its fields is a damaged file.
        {"short NUMBER body", Wk1().Rec(0x0E, Bytes().B(0xFF).W(0)).b, -5},
        {"short FORMULA body", Wk1().Rec(0x10, Bytes().B(0xFF).W(0).W(0)).b, -5},
        {"formula length past the record", Wk1().Rec(0x10, Bytes().B(0xFF).W(0).W(0).D(0).W(200).B(3)).b, -5},
        {"record past the end of the file", Wk1().W(0x0E).W(13).B(0xFF).b, -5},
        {"empty file", std::string(), -5},
    };
    for (const Row& r : rows) {
        // A fresh document for each row, so that nothing an earlier broken file left behind has an
        // effect.
        TxDocument d;
        MemoryStream in(r.bytes.data(), uint32_t(r.bytes.size()));
        EXPECT_EQ(ImportLotus(in, d, CHARSET_IBMPC, CHARSET_SYSTEM), r.result) << r.name;
    }
}

TEST_F(LotusImportTest, FilesWrittenByXlsx) {
    // tests/filters/lotus/data/make_oracle_sheets.js wrote both files.
    auto read = [](const char* name) {
        std::ifstream f(std::string(TABRIX_TEST_SOURCE "/filters/lotus/data/") + name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    ASSERT_EQ(Import(read("sheet.wk1")), 0);
    EXPECT_EQ(Text(0, 0), "Name");
    EXPECT_EQ(Text(1, 0), "Wert");
    EXPECT_DOUBLE_EQ(doc.GetValue(2, 0, 0), 7);
    EXPECT_EQ(Text(0, 1), "Meier");
    EXPECT_DOUBLE_EQ(doc.GetValue(1, 1, 0), 1.5);
    EXPECT_DOUBLE_EQ(doc.GetValue(2, 1, 0), -3);
    // Compared exactly and not within a tolerance: the last bit of the stored double has to
    // survive the import.
    EXPECT_EQ(doc.GetValue(1, 2, 0), 0.30000000000000004);
    EXPECT_DOUBLE_EQ(doc.GetValue(2, 2, 0), 32767);

    TxDocument wk3;
    std::string bytes = read("sheet.wk3");
    MemoryStream in(bytes.data(), uint32_t(bytes.size()));
    ASSERT_EQ(ImportLotus(in, wk3, CHARSET_IBMPC, CHARSET_SYSTEM), 0);
    String s;
    wk3.GetString(0, 1, 0, s);
    EXPECT_EQ(s.ToUtf8(), "Meier");
    // Numbers of that format are not imported.
    EXPECT_EQ(wk3.GetCellType(1, 1, 0), CELLTYPE_NONE);
}

struct FormulaRow {
    const char* name;
    Bytes code;
    const char* text;
};

TEST(LotusFormulaTest, Convert) {
    TxLotusNameTable names;
    TxLotusName total;
    total.name = String("TOTAL");
    // Rows and columns count from zero, so the name covers A11 to A13. The row with a range by its
    // name uses just these corners.
    total.col1 = 0, total.row1 = 10, total.col2 = 0, total.row2 = 12;
    names.Add(total);
    // Expected texts worked out from the record layouts by hand.
    const FormulaRow rows[] = {
        {"integers and plus", Bytes().B(5).W(2).B(5).W(3).B(0x09).B(3), "=(2+3)"},
        {"decimal comma", Bytes().B(0).D(2.5).B(3), "=2,5"},
        {"relative and absolute", Bytes().B(1).W(0x80FF).W(0x87FE).B(1).W(0).W(0).B(0x0B).B(3), "=(B3*$A$1)"},
        {"sum of a range", Bytes().B(2).W(0).W(0).W(0).W(2).B(0x50).B(1).B(3), "=SUMME($A$1:$A$3)"},
        {"a range by its name", Bytes().B(2).W(0).W(10).W(0).W(12).B(0x50).B(1).B(3), "=SUMME(TOTAL)"},
        {"log base 10", Bytes().B(5).W(100).B(0x24).B(3), "=LOG(100;10)"},
        {"unknown opcode", Bytes().B(0x72).B(3), "=FEHLER BEIM FORMELAUSWERTEN"},
        {"mended: NOT is a prefix", Bytes().B(1).W(0).W(0).B(0x16).B(3), "=NICHT($A$1)"},
        {"mended: texts quoted and converted",
         Bytes()
             .B(6)
             .S("Gr\x81\xE1"
                "e \"x\"")
             .B(0)
             .B(3),
         "=\"Grüße 'x'\""},
        {"and", Bytes().B(5).W(1).B(5).W(0).B(0x14).B(3), "=(1 UND 0)"},
        {"if", Bytes().B(5).W(1).B(5).W(2).B(5).W(3).B(0x3B).B(3), "=WENN(1;2;3)"},
        {"minus", Bytes().B(5).W(4).B(0x08).B(3), "=(-4)"},
        {"no return opcode", Bytes().B(5).W(4), "4"},
        {"truncated number", Bytes().B(0).W(1), "=FEHLER BEIM FORMELAUSWERTEN"},
        // @SYD is 0x78 and @DDB 0x79; @IRR takes the guess first.
        {"sum-of-years' digits", Bytes().B(5).W(1).B(5).W(2).B(5).W(3).B(5).W(4).B(0x78).B(3), "=DIA(1;2;3;4)"},
        {"double-declining balance", Bytes().B(5).W(1).B(5).W(2).B(5).W(3).B(5).W(4).B(0x79).B(3), "=GDA(1;2;3;4)"},
        {"internal rate of return", Bytes().B(0).D(0.1).B(2).W(0).W(0).W(0).W(2).B(0x59).B(3),
         "=INTZINS($A$1:$A$3;0,1)"},
    };
    for (const FormulaRow& r : rows) {
        // The formula stands in column 2, row 4, which is C5. In the relative row 0x80FF is column
        // offset -1 and 0x87FE is -2 in eleven bits, which gives B3. The equals sign comes with
        // the return opcode 3: code without it yields the bare 4.
        String text = ConvertLotusFormula(2, 4, reinterpret_cast<const uint8_t*>(r.code.b.data()),
                                          uint16_t(r.code.b.size()), 1, CHARSET_IBMPC, &names);
        EXPECT_EQ(text.ToUtf8(), r.text) << r.name;
    }
}

// Every converted function compiles: the names come from the compiler's own table.
TEST(LotusFormulaTest, FunctionsCompile) {
    const uint8_t unary[] = {0x21, 0x22, 0x23, 0x25, 0x27, 0x28, 0x29, 0x2B, 0x2C, 0x2D, 0x2E,
                             0x31, 0x32, 0x3C, 0x3D, 0x3E, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46,
                             0x4A, 0x4B, 0x66, 0x67, 0x6B, 0x6D, 0x6E, 0x6F, 0x16};
    for (uint8_t op : unary) {
        // The constant 1, the function, the return opcode: enough for functions of one argument.
        Bytes code = Bytes().B(5).W(1).B(op).B(3);
        String text = ConvertLotusFormula(0, 0, reinterpret_cast<const uint8_t*>(code.b.data()),
                                          uint16_t(code.b.size()), 1, CHARSET_IBMPC, nullptr);
        TxDocument doc;
        doc.MakeTable(0);
        doc.SetString(0, 5, 0, text);
        uint16_t error = 0;
        doc.GetErrCode(0, 5, 0, error);
        // Just these two codes count as a failure. Another error code passes, because a function
        // that compiles may still reject the argument 1.
        EXPECT_NE(error, 509) << text.ToUtf8();
        EXPECT_NE(error, 525) << text.ToUtf8();
        EXPECT_EQ(doc.GetCellType(0, 5, 0), CELLTYPE_FORMULA) << text.ToUtf8();
    }
}

class LotusExportTest : public ::testing::Test {
protected:
    TxDocument doc;
    // Runs the export and returns the bytes written. The result code is handed out only if the
    // caller asks for it.
    std::string Export(TxLotusExportReport* report = nullptr, uint16_t selector = 0, int16_t* result = nullptr) {
        MemoryStream out;
        int16_t r = ExportLotus(out, doc, selector, CHARSET_IBMPC, CHARSET_SYSTEM, report);
        if (result) *result = r;
        // Built with the length, since the records are full of zero bytes.
        return std::string(reinterpret_cast<const char*>(out.GetData()), out.GetEndOfData());
    }
};

TEST_F(LotusExportTest, RecordsOfAValue) {
    doc.MakeTable(0);
    doc.SetValue(1, 1, 0, 1.5);
    std::string b = Export();
    Bytes expect = Wk1();
    // A width record is written for each of the 256 columns, used or not, ahead of the cells. The
    // counter needs 16 bits: in 8 bits it would never pass 255 and the loop would not end.
    for (uint16_t c = 0; c <= 255; ++c) expect.Rec(0x08, Bytes().W(c).B(10));
    expect.Rec(0x0E, Bytes().B(0xFF).W(1).W(1).D(1.5));
    expect.Rec(0x01, Bytes());
    EXPECT_EQ(b, expect.b);
}

TEST_F(LotusExportTest, TextsFormulasAndWhatIsLeftOut) {
    doc.MakeTable(0);
    doc.MakeTable(1);
    doc.SetString(0, 0, 0, String(std::string(300, 'x').c_str()));
    doc.SetValue(0, 1, 0, 2);
    doc.SetString(1, 1, 0, String("=A2*2"));
    doc.SetString(2, 1, 0, String("=\"ab\"&\"c\""));
    // The export writes results in place of these formulas, so they have to be calculated first.
    doc.CalcAll();
    TxLotusExportReport report;
    std::string b = Export(&report);
    // Only table 0 goes into the file; table 1 is counted as left out. The text of 300 characters
    // is the one cut, and both formulas are stored by their results.
    EXPECT_EQ(report.otherTables, 1u);
    EXPECT_EQ(report.cutTexts, 1u);
    EXPECT_EQ(report.formulasAsValues, 2u);
    // The label of 240 characters: record length 247.
    std::string label = std::string("\x0F\x00\xF7\x00", 4);
    // 247 is 1 format byte, 4 bytes of position, 1 alignment character, 240 characters and the
    // closing zero.
    EXPECT_NE(b.find(label), std::string::npos);
    // =A2*2 as the constant 4 and the return opcode.
    Bytes formula = Bytes().Rec(0x10, Bytes().B(0xFF).W(1).W(1).D(4).W(10).B(0).D(4).B(3));
    // The code length 10 is 1 byte for the constant's opcode, 8 for the double and 1 for the
    // return opcode.
    EXPECT_NE(b.find(formula.b), std::string::npos);
    // Mended: the text result is kept as a label.
    EXPECT_NE(b.find("'abc"), std::string::npos);

    // Read back by the import.
    TxDocument back;
    MemoryStream in(b.data(), uint32_t(b.size()));
    ASSERT_EQ(ImportLotus(in, back, CHARSET_IBMPC, CHARSET_SYSTEM), 0);
    EXPECT_DOUBLE_EQ(back.GetValue(1, 1, 0), 4.0);
    String s;
    back.GetString(2, 1, 0, s);
    EXPECT_EQ(s.ToUtf8(), "abc");
}

TEST_F(LotusExportTest, WideColumnsAndCharactersTheFileLacks) {
    doc.MakeTable(0);
    // 300 characters wide: a width byte holds 255 at most (300 would wrap to 44).
    doc.SetColWidth(2, 0, uint16_t(300 * 106.27941176470588));
    doc.SetString(0, 0, 0, String("Preis in \x80"));  // the euro sign: not in code page 437
    doc.SetString(0, 1, 0, String("Gr\xFC\xDF" "e?"));  // all there, a question mark of its own
    TxLotusExportReport report;
    std::string b = Export(&report);
    // The width record of column 2: opcode 8, length 3, the column and the width held at 255.
    EXPECT_NE(b.find(std::string("\x08\x00\x03\x00\x02\x00\xFF", 7)), std::string::npos);
    // The euro sign is written as a question mark and counted. The question mark in the second
    // text was there before and must not add to the count.
    EXPECT_EQ(report.lostCharacters, 1u);
    EXPECT_NE(b.find("'Preis in ?"), std::string::npos);
}

TEST_F(LotusExportTest, SelectorRefused) {
    int16_t r = 0;
    // A selector other than 0 is refused here with -6 before a single byte is written.
    EXPECT_TRUE(Export(nullptr, 1, &r).empty());
    EXPECT_EQ(r, -6);
}

// gnumeric's Lotus reader reads the export back with the same values.
TEST_F(LotusExportTest, ReadBackByGnumeric) {
    if (std::system("command -v ssconvert > /dev/null 2>&1") != 0) GTEST_SKIP() << "gnumeric's ssconvert is needed";
    doc.MakeTable(0);
    doc.SetValue(0, 0, 0, 1.25);
    doc.SetString(1, 0, 0,
                  String("Gr\xFC\xDF"
                         "e"));
    doc.SetValue(0, 1, 0, -7);
    doc.SetString(1, 1, 0, String("=A1*4"));
    doc.CalcAll();
    std::string b = Export();
    // mkdtemp replaces the six X in place, so this has to be a writable array and not a pointer to
    // a literal.
    char dir[] = "/tmp/tabrix-lotus-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    std::string wk1 = std::string(dir) + "/out.wk1", csv = std::string(dir) + "/out.csv";
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before ssconvert opens it.
    std::ofstream(wk1, std::ios::binary) << b;
    std::string cmd = "ssconvert -I Gnumeric_lotus:lotus " + wk1 + " " + csv + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(csv);
    // Without the extra parentheses around the first argument this line would declare a function.
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The CSV is already in memory, so the directory can go before the comparison.
    std::system((std::string("rm -rf ") + dir).c_str());
    // =A1*4 arrives as 1.25 * 4 = 5.
    EXPECT_EQ(content, "1.25,Grüße\n-7,5\n");
}

}  // namespace
