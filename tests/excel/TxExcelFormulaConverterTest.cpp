// The BIFF formula converter: token sequences of FORMULA records into this
// program's formulas. Each row gives BIFF5 tokens (hand-assembled from the
// BIFF token layouts), the German formula text this program shows for the
// converted code and the value it recalculates to (hand computation over
// the cells A1 = 2, A2 = 3, B1 = 4 of table 0 and A1 = 10 of table 1).
// Rows marked "cached" are formulas this program cannot express: the cell
// keeps the value the file cached (here 99) and the import counts a warning.
#include <cmath>

#include "ExcelTestUtil.h"
#include "core/TxFormulaCell.h"
#include "core/TxNamedRange.h"

namespace {

// Builds a string by appending single characters, so zero bytes inside a token sequence are kept;
// a C string would end at the first of them. Taking int lets the rows write values such as 0xFF
// without a cast.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += char(uint8_t(v));
    return s;
}

// 1 + 1 + ... (n numbers): 8 token bytes in the file per number, 13 bytes of
// code here per number and plus sign.
std::string LongSum(int n) {
    // The numbers are doubles of 1.0, whose little-endian bytes end in F0 3F. Tokens are in
    // postfix order, so the first number has no operator after it: n = 3 gives 1 1 + 1 +, and the
    // sum is n.
    std::string t;
    for (int i = 0; i < n; ++i) {
        t += Bytes({0x1F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F});
        if (i > 0) t += char(0x03);
    }
    return t;
}

// Returns a workbook that is still open: the globals announce two sheets, but only the first one's
// substream has begun, and it has no EOF. The caller adds further cells to table 0, must call
// Eof() and may then append the substream of "Zwei".
BiffFile TwoSheets() {
    BiffFile f;
    f.Bof5(0x0005);
    f.Rec(0x0085, BiffBytes().U32(0).U8(0).U8(0).Text8("Eins"));
    f.Rec(0x0085, BiffBytes().U32(0).U8(0).U8(0).Text8("Zwei"));
    // Name 1 "Preise": Area3d of table 0, A1:A2.
    f.Rec(0x0018, BiffBytes().U16(0).U8(0).U8(6).U16(21).U16(0).U16(0).U32(0).Raw("Preise").Raw(
                      Bytes({0x3B, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})));
    f.Eof();
    f.Bof5(0x0010);
    // Cell() takes the row first, while the document's getters take the column first: Cell(1, 0)
    // is A2 and is read back with GetValue(0, 1, 0).
    f.Rec(0x0203, Cell(0, 0).F64(2));
    f.Rec(0x0203, Cell(1, 0).F64(3));
    f.Rec(0x0203, Cell(0, 1).F64(4));
    return f;
}

TEST(TxExcelFormulaConverterTest, TokensBecomeFormulas) {
    // Each row is imported as a workbook of its own. The row's text and value together select
    // which checks run, so a new row needs no code of its own.
    struct Row {
        const char* name;
        // Tokens are in postfix order with little-endian operands. The two top bits of a
        // reference's row word mark row and column as relative: 0x44, 1, 0xC0, 0 is A2, while
        // 0x44, 1, 0x00, 0 is $A$2. Token 0x42 carries its argument count before the function
        // index (0x42, 3, 4, 0 is function 4 with three arguments); 0x41 carries the index alone.
        std::string tokens;
        // An empty text is a third case: the formula must convert, but its text is not compared.
        // The sum of 150 numbers uses it.
        const char* text;  // null: not converted, the cached value 99 stays
        // NAN leaves the number unchecked, as for formulas that give a text. In rows whose text is
        // null the value is not looked at.
        double value;
    } rows[] = {
        {"Int, Int, Add", Bytes({0x1E, 5, 0, 0x1E, 3, 0, 0x03}), "=5+3", 8},
        {"relative reference", Bytes({0x44, 0, 0xC0, 0}), "=A1", 2},
        {"absolute reference", Bytes({0x44, 1, 0x00, 0}), "=$A$2", 3},
        {"reference class 0x24", Bytes({0x24, 0, 0xC0, 1}), "=B1", 4},
        {"area in SUM (FuncVar 4)", Bytes({0x25, 0, 0xC0, 1, 0xC0, 0, 0, 0x42, 1, 4, 0}), "=SUMME(A1:A2)", 5},
        {"Attr sum after an area", Bytes({0x25, 0, 0xC0, 1, 0xC0, 0, 0, 0x19, 0x10, 0, 0}), "=SUMME(A1:A2)", 5},
        {"FuncVar SUM of three", Bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x1E, 3, 0, 0x42, 3, 4, 0}), "=SUMME(1;2;3)", 6},
        {"Func ROUND (2 fixed arguments)", Bytes({0x1F, 0, 0, 0, 0, 0, 0, 4, 0x40, 0x1E, 0, 0, 0x41, 27, 0}),
         "=RUNDEN(2,5;0)", 3},
        {"product binds tighter: no parentheses", Bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x1E, 3, 0, 0x05, 0x03}), "=1+2*3", 7},
        {"sum under a product gets parentheses", Bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x03, 0x1E, 3, 0, 0x05}), "=(1+2)*3",
         9},
        {"right operand of a subtraction", Bytes({0x1E, 9, 0, 0x1E, 2, 0, 0x1E, 3, 0, 0x04, 0x04}), "=9-(2-3)", 10},
        {"explicit Paren", Bytes({0x1E, 1, 0, 0x15}), "=(1)", 1},
        {"unary minus is the prefix minus", Bytes({0x44, 1, 0xC0, 0, 0x13, 0x1E, 1, 0, 0x03}), "=-A2+1", -2},
        {"unary minus of a sum", Bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x03, 0x13}), "=-(1+2)", -3},
        {"percent", Bytes({0x1E, 50, 0, 0x14}), "=50/100", 0.5},
        {"power", Bytes({0x1E, 2, 0, 0x1E, 3, 0, 0x07}), "=2^3", 8},
        {"comparison", Bytes({0x44, 0, 0xC0, 0, 0x1E, 1, 0, 0x0D}), "=A1>1", 1},
        {"IF of three",
         Bytes({0x44, 0, 0xC0, 0, 0x1E, 1, 0, 0x0D, 0x17, 2, 'j', 'a', 0x17, 4, 'n', 'e', 'i', 'n', 0x42, 3, 1, 0}),
         "=WENN(A1>1;\"ja\";\"nein\")", NAN},
        {"AND of three is written infix", Bytes({0x1D, 1, 0x1D, 1, 0x1D, 0, 0x42, 3, 36, 0}),
         "=WAHR() UND WAHR() UND FALSCH()", 0},
        {"Bool 1", Bytes({0x1D, 1}), "=WAHR()", 1},
        {"text concatenation", Bytes({0x17, 1, 'a', 0x17, 1, 'b', 0x08}), "=VERKETTEN(\"a\";\"b\")", NAN},
        {"intersection is opcode 35",
         Bytes({0x25, 0, 0xC0, 1, 0xC0, 0, 1, 0x25, 0, 0xC0, 0, 0xC0, 0, 1, 0x0F, 0x42, 1, 4, 0}),
         "=SUMME(A1:B2!A1:B1)", 6},
        {"Ref3d to the other table", Bytes({0x5A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0xC0, 0}),
         "=$Zwei.A1", 10},
        {"plain references keep their table after a 3-D one",
         Bytes({0x5A, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0xC0, 0, 0x44, 0, 0xC0, 0, 0x03}),
         "=$Zwei.A1+A1", 12},
        {"name", Bytes({0x43, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x42, 1, 4, 0}), "=SUMME(Preise)", 5},
        {"Num 2.5", Bytes({0x1F, 0, 0, 0, 0, 0, 0, 4, 0x40}), "=2,5", 2.5},
        // Func tokens take their argument count from the function table.
        {"Func DSUM (3 fixed)",
         Bytes({0x25, 0, 0xC0, 1, 0xC0, 0, 1, 0x1E, 1, 0, 0x25, 0, 0xC0, 1, 0xC0, 0, 1, 0x41, 41, 0}),
         "=DBSUMME(A1:B2;1;A1:B2)", NAN},
        {"Func FLOOR (2 fixed)", Bytes({0x1F, 0, 0, 0, 0, 0, 0, 4, 0x40, 0x1E, 1, 0, 0x41, 0x1D, 0x01}),
         "=UNTERGRENZE(2,5;1)", 2},
        {"Func COUNTBLANK (1 fixed)", Bytes({0x25, 0, 0xC0, 1, 0xC0, 0, 1, 0x41, 0x5B, 0x01}),
         "=ANZAHLLEEREZELLEN(A1:B2)", 1},
        {"Func MMULT (2 fixed)", Bytes({0x44, 0, 0xC0, 0, 0x44, 0, 0xC0, 1, 0x41, 0xA5, 0}), "=MMULT(A1;B1)", NAN},
        // ADDRESS and ADRESSE both take the row first.
        {"ADDRESS of row and column", Bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x42, 2, 0xDB, 0}), "=ADRESSE(1;2)", NAN},
        {"ADDRESS with the kind omitted and A1 style",
         Bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x16, 0x1D, 1, 0x42, 4, 0xDB, 0}), "=ADRESSE(1;2;1)", NAN},
        {"ADDRESS with a sheet", Bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x1E, 4, 0, 0x16, 0x17, 1, 'T', 0x42, 5, 0xDB, 0}),
         "=ADRESSE(1;2;4;\"T\")", NAN},
        {"ADDRESS in R1C1 style", Bytes({0x1E, 1, 0, 0x1E, 2, 0, 0x1E, 1, 0, 0x1D, 0, 0x42, 4, 0xDB, 0}), nullptr, 0},
        {"an omitted argument elsewhere", Bytes({0x1D, 1, 0x16, 0x1E, 2, 0, 0x42, 3, 1, 0}), nullptr, 0},
        {"WEEKDAY of a type known only when run", Bytes({0x1E, 1, 0, 0x44, 0, 0xC0, 0, 0x42, 2, 70, 0}), nullptr, 0},
        {"LOG of one argument is the decimal logarithm", Bytes({0x1E, 100, 0, 0x42, 1, 109, 0}), "=LOG10(100)", 2},
        {"union: no such operator", Bytes({0x44, 0, 0xC0, 0, 0x44, 1, 0xC0, 0, 0x10, 0x42, 1, 4, 0}), nullptr, 0},
        {"range operator", Bytes({0x44, 0, 0xC0, 0, 0x44, 1, 0xC0, 0, 0x11}), nullptr, 0},
        {"error constant", Bytes({0x1C, 0x07}), nullptr, 0},
        {"unknown function index", Bytes({0x42, 0, 0xFF, 0x01}), nullptr, 0},
        {"operator without operands", Bytes({0x1E, 1, 0, 0x03}), nullptr, 0},
        {"unknown token", Bytes({0x1E, 1, 0, 0x18}), nullptr, 0},
        {"declared length ends inside Num", Bytes({0x1F, 0, 0, 0, 0}), nullptr, 0},
        {"code past 2048 bytes: 200 numbers added", LongSum(200), nullptr, 0},
        {"code below 2048 bytes: 150 numbers added", LongSum(150), "", 150},
        {"external 3-D reference", Bytes({0x5A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0}), nullptr, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh file and document for each row keep the warning count at 0 or 1 per formula.
        BiffFile f = TwoSheets();
        // The formula sits in F6, away from the cells the rows refer to. After the cached double
        // come the option word, four more bytes and the token length. That length is the true size
        // of the row's bytes, so a row with a cut token ends inside the token and not in a
        // following record.
        f.Rec(0x0006, Cell(5, 5).F64(99).U16(0).U32(0).U16(uint16_t(r.tokens.size())).Raw(r.tokens));
        f.Eof();
        // The second substream becomes table 1, the target of the 3-D references: $Zwei.A1+A1 is
        // 10 + 2 = 12.
        f.Bof5(0x0010).Rec(0x0203, Cell(0, 0).F64(10)).Eof();
        ImportDocument doc;
        TxExcelImportInfo info;
        // A formula that cannot be converted does not fail the import; the result stays 0 and just
        // the warning count tells of it.
        ASSERT_EQ(Import(f.bytes, doc, &info), 0);
        if (!r.text) {
            // No row expects 99 as a recalculated value, so the cached value cannot be mistaken
            // for a computed one.
            EXPECT_EQ(doc.GetValue(5, 5, 0), 99);
            EXPECT_NE(doc.GetCellType(5, 5, 0), CELLTYPE_FORMULA);
            EXPECT_EQ(info.formulaWarnings, 1);
            continue;
        }
        // Fatal, because the text and error code read below have a meaning only for a formula
        // cell.
        ASSERT_EQ(doc.GetCellType(5, 5, 0), CELLTYPE_FORMULA);
        String text;
        doc.GetFormula(5, 5, 0, text);
        if (*r.text) {
            EXPECT_EQ(Utf8(text), r.text);
        }
        uint16_t err = 0;
        // This check also covers the NAN rows: their number is not compared, but they must
        // calculate without an error.
        doc.GetErrCode(5, 5, 0, err);
        EXPECT_EQ(err, 0);
        if (!std::isnan(r.value)) {
            // Two values depend on the layout of the cells: the intersection A1:B2!A1:B1 leaves A1
            // and B1, so 2 + 4 = 6, and A1:B2 has one blank cell, B2.
            EXPECT_DOUBLE_EQ(doc.GetValue(5, 5, 0), r.value);
        }
        EXPECT_EQ(info.formulaWarnings, 0);
    }
}

TEST(TxExcelFormulaConverterTest, SharedFormulas) {
    // B1:B3 share "=RefN(row 0, col -1) * 2" (the cell to the left, doubled);
    // the SHRFMLA record follows the first cell's FORMULA, as Excel writes it.
    BiffFile f;
    // The globals announce no sheet here, yet the worksheet that follows is read into table 0.
    f.Bof5(0x0005).Eof().Bof5(0x0010);
    for (uint16_t r = 0; r < 3; ++r) f.Rec(0x0203, Cell(r, 0).F64(r + 1));
    // Token 0x01 holds no formula, just the row and column of the group's first cell: row 0,
    // column 1, which is B1. The same five bytes therefore serve all three cells.
    auto exp = Bytes({0x01, 0, 0, 1, 0});
    f.Rec(0x0006, Cell(0, 1).F64(2).U16(0).U32(0).U16(5).Raw(exp));
    // The range is rows 0 to 2 of column 1, followed by 8 token bytes. In token 0x4C the column
    // byte 0xFF is a signed offset of -1, so a formula in column 1 refers to column 0; the row
    // offset is 0.
    f.Rec(0x04BC,
          BiffBytes().U16(0).U16(2).U8(1).U8(1).U16(0).U16(8).Raw(Bytes({0x4C, 0x00, 0xC0, 0xFF, 0x1E, 2, 0, 0x05})));
    f.Rec(0x0006, Cell(1, 1).F64(4).U16(0).U32(0).U16(5).Raw(exp));
    f.Rec(0x0006, Cell(2, 1).F64(6).U16(0).U32(0).U16(5).Raw(exp));
    f.Eof();
    ImportDocument doc;
    TxExcelImportInfo info;
    ASSERT_EQ(Import(f.bytes, doc, &info), 0);
    for (uint16_t r = 0; r < 3; ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(doc.GetCellType(1, r, 0), CELLTYPE_FORMULA);
        String text;
        doc.GetFormula(1, r, 0, text);
        // The cached values equal the computed ones, so it is the cell type and this text that
        // prove the conversion. For r = 2 the text is =A3*2.
        EXPECT_EQ(Utf8(text), "=A" + std::to_string(r + 1) + "*2");
        EXPECT_EQ(doc.GetValue(1, r, 0), 2.0 * (r + 1));
    }
    EXPECT_EQ(info.formulaWarnings, 0);
}

TEST(TxExcelFormulaConverterTest, NamesAndLogicalCells) {
    BiffFile f = TwoSheets();
    // This is A4. The first byte is the value and the second says whether it is an error code; 0
    // means a logical value.
    f.Rec(0x0205, Cell(3, 0).U8(1).U8(0));  // BOOLERR true
    f.Eof();
    ImportDocument doc;
    // The substream of "Zwei" never follows, and the import still returns 0.
    ASSERT_EQ(Import(f.bytes, doc), 0);
    TxNamedRangeList* names = doc.GetRangeName();
    ASSERT_EQ(names->GetCount(), 1);
    String symbol;
    names->GetRange(0)->GetSymbol(symbol);
    // The name's area has no relative bits in its row words, so both corners come out absolute and
    // with their table.
    EXPECT_EQ(Utf8(symbol), "$Eins.$A$1:$A$2");
    String text;
    // A logical cell arrives as a formula cell, here A4 with WAHR(), and its number is 1.
    doc.GetFormula(0, 3, 0, text);
    EXPECT_EQ(Utf8(text), "=WAHR()");
    EXPECT_EQ(doc.GetValue(0, 3, 0), 1);
}

}  // namespace
