// The information functions: the tests of a value or a cell, TYP, N, the
// reference sizes and positions, and BEREICHE.
//
// The expected values are by hand from the cells of the fixture (the
// oracles know no cell kinds such as note-only cells or formula cells); the
// column "differs" names where this program answers otherwise on purpose
// than the usual spreadsheet (the usual answer in brackets).
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "FuncTestDocument.h"

namespace {

constexpr double kTrue = 1;
constexpr double kFalse = 0;

class TxFuncInformationTest : public ::testing::Test {
protected:
    TxFuncInformationTest() {
        t.doc.MakeTable(2);
        t.Value(0, 0, 1);       // A1   1
        t.Text(0, 1, "abc");    // A2   a text
                                // A3   empty
        t.Note(0, 3);           // A4   a note only
        t.Set(0, 4, "=1/0");    // A5   a formula failed with 503
        t.Set(0, 5, "=NV()");   // A6   not available
        t.Set(0, 6, "=\"t\"");  // A7   a formula with a text result
        t.Set(0, 7, "=2*3");    // A8   a formula with a number result
        t.Set(0, 8, "=1<2");    // A9   a formula with a logical result
        t.Set(0, 9, "WAHR");    // A10  a logical value typed in
        t.Value(0, 10, -3);     // A11  -3
        t.Set(0, 11, "=A1:A2");  // A12  a range result: A1's 1, valid (526)
    }

    FuncTestDocument t;
};

struct Row {
    const char* name;
    const char* formula;
    Expect expect;
    const char* differs;
};

// Each row also checks that a test answers a logical value.
void CheckRows(FuncTestDocument& t, const Row* rows, size_t n, bool logical) {
    for (size_t i = 0; i < n; ++i) {
        const Row& r = rows[i];
        t.Check(r.name, r.formula, r.expect);
        if (logical && r.expect.kind == Expect::kNumber) {
            EXPECT_EQ(t.Eval(r.formula).formatType, TXFMT_LOGICAL) << r.name;
        }
    }
}

TEST_F(TxFuncInformationTest, KindOfCell) {
    ASSERT_EQ(t.doc.GetCell(0, 9, 0)->GetCellType(), CELLTYPE_VALUE);
    const Row rows[] = {
        {"empty cell is empty", "=ISTLEER(A3)", Expect::Num(kTrue), ""},
        {"a note only is empty", "=ISTLEER(A4)", Expect::Num(kTrue), ""},
        {"a number is not empty", "=ISTLEER(A1)", Expect::Num(kFalse), ""},
        {"empty: a range", "=ISTLEER(A3:A4)", Expect::Num(kFalse), ""},
        {"empty: the empty text", "=ISTLEER(\"\")", Expect::Num(kFalse), ""},
        {"text cell", "=ISTTEXT(A2)", Expect::Num(kTrue), ""},
        {"formula with a text result", "=ISTTEXT(A7)", Expect::Num(kTrue), ""},
        {"failed formula is no text", "=ISTTEXT(A5)", Expect::Num(kFalse), ""},
        {"text constant", "=ISTTEXT(\"x\")", Expect::Num(kTrue), ""},
        {"text: a number", "=ISTTEXT(1)", Expect::Num(kFalse), ""},
        {"text: a range", "=ISTTEXT(A2:A3)", Expect::Num(kFalse), ""},
        {"no text: a failed formula", "=ISTKTEXT(A5)", Expect::Num(kTrue), ""},
        {"no text: a text cell", "=ISTKTEXT(A2)", Expect::Num(kFalse), ""},
        {"no text: an empty cell", "=ISTKTEXT(A3)", Expect::Num(kTrue), ""},
        {"no text: a range", "=ISTKTEXT(A2:A3)", Expect::Num(kTrue), ""},
        {"no text: a text constant", "=ISTKTEXT(\"x\")", Expect::Num(kFalse), ""},
        {"logical: typed WAHR", "=ISTLOG(A10)", Expect::Num(kTrue), ""},
        {"logical: a formula's logical result", "=ISTLOG(A9)", Expect::Num(kTrue), ""},
        {"logical: a plain number", "=ISTLOG(A1)", Expect::Num(kFalse), ""},
        {"logical: a text cell", "=ISTLOG(A2)", Expect::Num(kFalse), ""},
        {"logical: WAHR()", "=ISTLOG(WAHR())", Expect::Num(kTrue), ""},
        {"logical: a comparison", "=ISTLOG(1=1)", Expect::Num(kTrue), ""},
        {"logical: a number", "=ISTLOG(1)", Expect::Num(kFalse), ""},
        {"reference: a cell", "=ISTBEZUG(A3)", Expect::Num(kTrue), ""},
        {"reference: a range", "=ISTBEZUG(A1:B2)", Expect::Num(kTrue), ""},
        {"reference: a number", "=ISTBEZUG(1)", Expect::Num(kFalse), ""},
        {"reference: a text", "=ISTBEZUG(\"A1\")", Expect::Num(kFalse), ""},
        {"number cell", "=ISTZAHL(A1)", Expect::Num(kTrue), ""},
        {"formula with a number result", "=ISTZAHL(A8)", Expect::Num(kTrue), ""},
        {"failed formula is no number", "=ISTZAHL(A5)", Expect::Num(kFalse), ""},
        {"number: a text cell", "=ISTZAHL(A2)", Expect::Num(kFalse), ""},
        {"number: a number", "=ISTZAHL(1)", Expect::Num(kTrue), ""},
        {"number: a number text", "=ISTZAHL(\"1\")", Expect::Num(kFalse), ""},
        {"formula cell", "=ISTFORMEL(A8)", Expect::Num(kTrue), ""},
        {"formula: a failed formula", "=ISTFORMEL(A5)", Expect::Num(kTrue), ""},
        {"formula: a number cell", "=ISTFORMEL(A1)", Expect::Num(kFalse), ""},
        {"formula: a number", "=ISTFORMEL(1)", Expect::Num(kFalse), ""},
        {"a matrix is popped as a number", "=ISTZAHL(A1:A2*1)", Expect::Err(TXERR_BADARG), "504"},
    };
    CheckRows(t, rows, std::size(rows), true);
}

// The error tests see the referenced cell's error without failing on it.
TEST_F(TxFuncInformationTest, ErrorsOfCells) {
    const Row rows[] = {
        {"any error: 503", "=ISTFEHLER(A5)", Expect::Num(kTrue), ""},
        {"any error: not available", "=ISTFEHLER(A6)", Expect::Num(kTrue), ""},
        {"any error: a number", "=ISTFEHLER(A1)", Expect::Num(kFalse), ""},
        {"any error: an empty cell", "=ISTFEHLER(A3)", Expect::Num(kFalse), ""},
        {"any error: a range", "=ISTFEHLER(A5:A6)", Expect::Num(kFalse), "[TRUE]"},
        // A range result's readers get its value: the tests answer for it.
        {"any error: a range result", "=ISTFEHLER(A12)", Expect::Num(kFalse), ""},
        {"other error: a range result", "=ISTFEHL(A12)", Expect::Num(kFalse), ""},
        {"number: a range result", "=ISTZAHL(A12)", Expect::Num(kTrue), ""},
        {"kind of a range result", "=TYP(A12)", Expect::Num(8), ""},
        {"a reader of a range result", "=A12*2", Expect::Num(2), ""},
        {"not available: 503", "=ISTNV(A5)", Expect::Num(kFalse), ""},
        {"not available: NV", "=ISTNV(A6)", Expect::Num(kTrue), ""},
        {"other error: 503", "=ISTFEHL(A5)", Expect::Num(kTrue), ""},
        {"other error: NV", "=ISTFEHL(A6)", Expect::Num(kFalse), ""},
        {"an error of the argument itself", "=ISTFEHLER(1/0)", Expect::Err(TXERR_FLOATINGPOINT),
         "the formula fails [TRUE]"},
        {"NV() as the argument", "=ISTNV(NV())", Expect::Err(TXERR_NOTAVAILABLE), "the formula fails [TRUE]"},
        {"a test inside a condition", "=WENN(ISTFEHLER(A5);7;8)", Expect::Num(7), ""},
    };
    CheckRows(t, rows, std::size(rows), false);
}

TEST_F(TxFuncInformationTest, EvenOdd) {
    const Row rows[] = {
        {"4,7 is even", "=ISTGERADE(4,7)", Expect::Num(kTrue), ""},
        {"-3 is odd", "=ISTUNGERADE(-3)", Expect::Num(kTrue), ""},
        {"-3 is not even", "=ISTGERADE(A11)", Expect::Num(kFalse), ""},
        {"-2,5 is odd (-3)", "=ISTUNGERADE(-2,5)", Expect::Num(kTrue), "[-2: FALSE]"},
        {"a number cell", "=ISTUNGERADE(A1)", Expect::Num(kTrue), ""},
        {"a formula's number", "=ISTGERADE(A8)", Expect::Num(kTrue), ""},
        {"a text cell", "=ISTGERADE(A2)", Expect::Err(TXERR_BADARG), "504 [#VALUE!]"},
        {"an empty cell", "=ISTGERADE(A3)", Expect::Num(1), ""},
        {"a failed formula passes its error", "=ISTGERADE(A5)", Expect::Err(TXERR_FLOATINGPOINT), ""},
        {"a text", "=ISTGERADE(\"4\")", Expect::Err(TXERR_BADARG), "504"},
        {"a range", "=ISTGERADE(A1:A2)", Expect::Err(TXERR_BADARG), "504"},
    };
    CheckRows(t, rows, std::size(rows), true);
}

TEST_F(TxFuncInformationTest, TypeAndNumber) {
    const Row rows[] = {
        {"kind of a number cell", "=TYP(A1)", Expect::Num(1), ""},
        {"kind of a text cell", "=TYP(A2)", Expect::Num(2), ""},
        {"kind of an empty cell", "=TYP(A3)", Expect::Num(1), ""},
        {"kind of a note", "=TYP(A4)", Expect::Num(1), ""},
        {"kind of a failed formula", "=TYP(A5)", Expect::Num(16), ""},
        {"kind of a formula", "=TYP(A8)", Expect::Num(8), "8 [1]"},
        {"kind of a typed logical value", "=TYP(A10)", Expect::Num(4), ""},
        {"kind of a range", "=TYP(A1:A2)", Expect::Err(TXERR_BADARG), "504 [64]"},
        {"kind of a text", "=TYP(\"x\")", Expect::Num(2), ""},
        {"kind of a number", "=TYP(1)", Expect::Num(1), ""},
        {"kind of WAHR()", "=TYP(WAHR())", Expect::Num(4), ""},
        {"number of a number", "=N(5)", Expect::Num(5), ""},
        {"number of a number cell", "=N(A1)", Expect::Num(1), ""},
        {"number of a text cell", "=N(A2)", Expect::Num(0), ""},
        {"number of an empty cell", "=N(A3)", Expect::Num(0), ""},
        {"number of a range", "=N(A1:A2)", Expect::Num(0), ""},
        {"number of a text", "=N(\"7\")", Expect::Num(0), ""},
        {"number of a failed formula", "=N(A5)", Expect::Err(TXERR_FLOATINGPOINT), ""},
    };
    CheckRows(t, rows, std::size(rows), false);
    // TYP and N answer plain numbers, not the logical type of their argument.
    EXPECT_EQ(t.Eval("=TYP(WAHR())").formatType, TXFMT_NUMBER);
    EXPECT_EQ(t.Eval("=N(WAHR())").formatType, TXFMT_NUMBER);
}

TEST_F(TxFuncInformationTest, ReferenceSizesAndPositions) {
    const Row rows[] = {
        {"columns of a range", "=SPALTEN(B2:E5)", Expect::Num(4), ""},
        {"columns over three tables", "=SPALTEN(Tabelle1.B1:Tabelle3.E1)", Expect::Num(12), "12 [#VALUE!]"},
        {"rows over three tables", "=ZEILEN(Tabelle1.B1:Tabelle3.E2)", Expect::Num(6), "6 [#VALUE!]"},
        {"columns of several references", "=SPALTEN(A1;B1:C1)", Expect::Num(3), ""},
        {"rows of a range", "=ZEILEN(B2:E5)", Expect::Num(4), ""},
        {"rows of a cell", "=ZEILEN(A1)", Expect::Num(1), ""},
        {"columns of a number", "=SPALTEN(5)", Expect::Err(TXERR_BADARG), "504"},
        {"own column", "=SPALTE()", Expect::Num(21), ""},
        {"own row", "=ZEILE()", Expect::Num(51), ""},
        {"column of a cell", "=SPALTE(C7)", Expect::Num(3), ""},
        {"row of a range", "=ZEILE(C7:D9)", Expect::Num(7), ""},
        {"column of a number", "=SPALTE(5)", Expect::Err(TXERR_BADARG), "504"},
        {"column of two references", "=SPALTE(A1;B1)", Expect::Err(TXERR_BADARG), "504"},
        {"areas of two references", "=BEREICHE(A1;B1:C2)", Expect::Num(2), ""},
        {"areas of one reference", "=BEREICHE(A1:B2)", Expect::Num(1), ""},
        {"areas of a number", "=BEREICHE(1)", Expect::Err(TXERR_BADARG), "504"},
    };
    CheckRows(t, rows, std::size(rows), false);
    // The formula's own column in the formula text, counted from 1.
    EXPECT_EQ(t.Eval("=SPALTE()", 2, 0).number, 3);
}

// NOP leaves its argument and the count on the stack: the result is no
// value of a formula.
TEST_F(TxFuncInformationTest, NoOperationLeavesTheStack) {
    FuncResult r = t.Eval("=NOP(5)");
    ASSERT_EQ(r.compileError, 0);
    EXPECT_EQ(r.error, TXERR_BADSTACKENTRY);
}

// A count entry among the arguments of BEREICHE heads a group of
// references, which counts as its size. No formula text makes one; the RPN
// code is built here.
TEST_F(TxFuncInformationTest, AreasOfAGroup) {
    auto word = [](std::vector<uint8_t>& c, uint16_t w) {
        c.push_back(uint8_t(w & 0xFF));
        c.push_back(uint8_t(w >> 8));
    };
    auto cell = [&](std::vector<uint8_t>& c, uint16_t col) {
        word(c, TXOP_PUSH);
        c.push_back(TXKIND_SINGLEREF);
        word(c, col);
        word(c, 0);
        word(c, 0);
    };
    auto count = [&](std::vector<uint8_t>& c, uint8_t n) {
        word(c, TXOP_PUSH);
        c.push_back(TXKIND_BYTE);
        c.push_back(n);
    };
    struct {
        const char* name;
        uint8_t groupSize;
        uint8_t singles;
        double expect;
    } rows[] = {
        {"one group of three references", 3, 0, 3},
        {"a group of two and one reference", 2, 1, 3},
    };
    for (const auto& r : rows) {
        std::vector<uint8_t> code;
        for (uint16_t i = 0; i < r.singles; ++i) cell(code, i);
        for (uint16_t i = 0; i < r.groupSize; ++i) cell(code, uint16_t(10 + i));
        count(code, r.groupSize);
        count(code, uint8_t(r.singles + 1));
        word(code, TXOP_AREAS);
        word(code, TXOP_END);
        TxFormulaInterpreter in(&t.doc, code.data(), uint16_t(code.size()));
        String text;
        double number = 0;
        uint32_t key = 0;
        uint16_t error = 0;
        std::unique_ptr<TxMatrix> matrix;
        in.Interpret(20, 50, 0, text, number, key, error, matrix);
        EXPECT_EQ(error, 0) << r.name;
        EXPECT_EQ(number, r.expect) << r.name;
    }
}

}  // namespace
