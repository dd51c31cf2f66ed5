// Cells from BASIC variables, the goal-seek command and matrix formula
// entry of the document. Expected values by hand: serials of dates counted
// from the formatter's null date (30.12.1899 -> 1.1.1900 is serial 2), the
// goal seeks' roots of linear formulas, the member texts of a 3 x 2 matrix.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "numfmt/NumberFormatter.h"
#include "obgui/Application.h"
#include "plxcore/MdxBase.h"
#include "plxcore/MdxVariable.h"
#include "rtools/Date.h"

namespace {

// Copies by length, so EXPECT_EQ compares the contents and prints them readably on failure.
std::string Std(const String& s) { return std::string(s.GetStr(), s.Len()); }

// Every test gets a new document with tables 0 and 1. The error state of MDXBASE is static and
// outlives the document, so it is cleared before and after each test.
class TxDocumentVariableTest : public ::testing::Test {
protected:
    TxDocumentVariableTest() {
        doc.MakeTable(0);
        doc.MakeTable(1);
        MDXBASE::RESETERROR();
    }
    ~TxDocumentVariableTest() override { MDXBASE::RESETERROR(); }

    // Returns a marker instead of dereferencing a missing or non-formula cell, so the failure
    // shows up in the text comparison. The type check has to come before the cast.
    std::string Formula(uint16_t col, uint16_t row, uint16_t tab) {
        TxCell* cell = doc.GetCell(col, row, tab);
        if (!cell || cell->GetCellType() != CELLTYPE_FORMULA) return "(no formula)";
        String text;
        static_cast<TxFormulaCell*>(cell)->GetFormula(text, true);
        return Std(text);
    }

    TxDocument doc;
};

// The value is compared only for CELLTYPE_VALUE and the text only for the other kept cells; the
// unused one of the two is a filler.
struct VariableRow {
    const char* name;
    std::function<void(MDXVARIABLE&)> put;
    uint16_t cellType;  // 0: deleted
    double value;
    const char* text;
};

TEST_F(TxDocumentVariableTest, CellsFromVariables) {
    const VariableRow rows[] = {
        {"Empty deletes", [](MDXVARIABLE&) {}, 0, 0, ""},
        {"Null deletes", [](MDXVARIABLE& v) { v.PUTNULL(); }, 0, 0, ""},
        {"Integer", [](MDXVARIABLE& v) { v.PUTINTEGER(-3); }, CELLTYPE_VALUE, -3, ""},
        {"Long", [](MDXVARIABLE& v) { v.PUTLONG(70000); }, CELLTYPE_VALUE, 70000, ""},
        {"Single", [](MDXVARIABLE& v) { v.PUTSINGLE(0.5f); }, CELLTYPE_VALUE, 0.5, ""},
        {"Double", [](MDXVARIABLE& v) { v.PUTDOUBLE(1.25); }, CELLTYPE_VALUE, 1.25, ""},
        {"String", [](MDXVARIABLE& v) { v.PUTSTRING(String("Kästchen")); }, CELLTYPE_STRING, 0, "Kästchen"},
        {"Boolean is no listed type", [](MDXVARIABLE& v) { v.PUTBOOL(true); }, CELLTYPE_STRING, 0, "[unknown type]"},
        {"Currency is a number", [](MDXVARIABLE& v) { v.PUTCURRENCY(-12345); }, CELLTYPE_VALUE, -1.2345, ""},
        {"Error: the object model's error",
         [](MDXVARIABLE& v) {
             // Two different numbers show which one reaches the cell: the expected "Error 13" is
             // the static error, not the 5 held by the variable.
             v.PUTERROR(5);
             MDXBASE::SETERROR(13);
         },
         CELLTYPE_STRING, 0, "Error 13"},
    };
    for (const VariableRow& r : rows) {
        SCOPED_TRACE(r.name);
        MDXBASE::RESETERROR();
        // Gives the empty and null variables something to delete; with no cell there beforehand,
        // the nullptr check would pass even if nothing happened.
        doc.SetValue(2, 3, 0, 99);
        MDXVARIABLE v;
        r.put(v);
        doc.SetVariable(2, 3, 0, &v);
        TxCell* cell = doc.GetCell(2, 3, 0);
        if (r.cellType == 0) {
            EXPECT_EQ(cell, nullptr);
            continue;
        }
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->GetCellType(), r.cellType);
        if (r.cellType == CELLTYPE_VALUE) {
            // Compared exactly. Currency counts in ten-thousandths, so -12345 has to read as
            // -1.2345.
            EXPECT_EQ(doc.GetValue(2, 3, 0), r.value);
        } else {
            String s;
            doc.GetString(2, 3, 0, s);
            EXPECT_EQ(Std(s), r.text);
        }
    }
    // A missing table or one past 255: nothing happens.
    MDXVARIABLE v;
    v.PUTDOUBLE(1);
    doc.SetVariable(0, 0, 5, &v);
    doc.SetVariable(0, 0, 300, &v);
    // Slot 5 must not have been created by the call; for 300 it is enough that the call returns.
    EXPECT_EQ(doc.GetCell(0, 0, 5), nullptr);
    doc.SetValue(0, 0, 0, 4);
    // A null pointer acts like an empty variable and deletes the 4 just set.
    doc.SetVariable(0, 0, 0, nullptr);
    EXPECT_EQ(doc.GetCell(0, 0, 0), nullptr);
}

// BASIC counts from 30.12.1899 whatever the document's null date is, so the serial shifts by the
// days between the two: 1.1.1904 is 1462 days later, and 36526 - 1462 = 35064.
TEST_F(TxDocumentVariableTest, DatesGiveTheSerialOfTheDayTypedIn) {
    // BASIC serial 36526 is 1.1.2000 (serial 2 is 1.1.1900).
    struct {
        const char* name;
        Date nullDate;
        double expected;
    } rows[] = {
        {"default null date 30.12.1899", Date(30, 12, 1899), 36526},
        {"null date 1.1.1900", Date(1, 1, 1900), 36524},
        {"null date 1.1.1904", Date(1, 1, 1904), 35064},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(doc.GetFormatter()->SetNullDate(r.nullDate));
        MDXVARIABLE v;
        v.PUTDATE(36526.25);
        doc.SetVariable(1, 1, 0, &v);
        // The time of day has to survive the shift: the quarter day in 36526.25 comes back
        // unchanged.
        EXPECT_EQ(doc.GetValue(1, 1, 0), r.expected + 0.25);
        // The same day typed in.
        doc.SetString(1, 2, 0, String("01.01.2000"));
        EXPECT_EQ(doc.GetValue(1, 2, 0), r.expected);
        EXPECT_EQ(doc.GetFormatter()->GetFormatType(doc.GetNumberFormat(1, 1, 0)) & 2, 2);
    }
}

// B1 holds the formula and A1 the variable, both on the table of the row. For "=4*A1-2" and target
// 10 the root is 3, since 4 * 3 - 2 = 10.
TEST_F(TxDocumentVariableTest, SolverFindsTheValueOnAnyTable) {
    struct {
        const char* name;
        uint16_t tab;
        const char* formula;
        const char* target;
        bool ok;
        double result;
    } rows[] = {
        {"linear on the first table", 0, "=4*A1-2", "10", true, 3},
        {"linear on the second table", 1, "=A1/2", "7", true, 14},
        {"square", 0, "=A1*A1", "9", true, 3},
        {"unreachable", 1, "=A1*A1", "-4", false, 0},
        {"target text is no number", 0, "=A1", "x", false, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        doc.SetValue(0, 0, r.tab, 1);
        doc.SetString(1, 0, r.tab, String(r.formula));
        // No row expects -1, so a failed search has to write 0 itself.
        double result = -1;
        EXPECT_EQ(doc.Solver(1, 0, r.tab, 0, 0, r.tab, String(r.target), result), r.ok);
        EXPECT_NEAR(result, r.result, 0.0005);
        // The root comes back through result only; A1 must still hold its start value 1.
        EXPECT_EQ(doc.GetValue(0, 0, r.tab), 1.0);
    }
    double result = -1;
    doc.SetString(0, 5, 0, String("Text"));
    // B1 of the first table still holds "=A1" from the last row of the loop, so the text in A6 is
    // what makes this fail.
    EXPECT_FALSE(doc.Solver(1, 0, 0, 0, 5, 0, String("1"), result));  // variable holds text
    EXPECT_EQ(result, 0.0);
    EXPECT_FALSE(doc.Solver(0, 0, 0, 0, 0, 0, String("1"), result));  // no formula cell
    EXPECT_FALSE(doc.Solver(1, 0, 0, 0, 0, 9, String("1"), result));  // missing table
    EXPECT_FALSE(doc.Solver(1, 0, 0, 300, 0, 0, String("1"), result));
}

// Only the top left cell B2 holds the matrix formula; the others refer to it by their offsets. D3
// is one row down and two columns right, hence $B$2;1;2. Both selected tables get the same cells.
TEST_F(TxDocumentVariableTest, MatrixFormulaOverThreeByTwo) {
    doc.SetTableSelected(0, true);
    doc.SetTableSelected(1, true);
    doc.InsertMatrixFormula(3, 2, 1, 1, String("=EINHEITSMATRIX(3)"));  // B2:D3, corners reversed
    for (uint16_t tab = 0; tab < 2; ++tab) {
        SCOPED_TRACE(tab);
        TxCell* origin = doc.GetCell(1, 1, tab);
        ASSERT_NE(origin, nullptr);
        ASSERT_EQ(origin->GetCellType(), CELLTYPE_FORMULA);
        EXPECT_EQ(static_cast<TxFormulaCell*>(origin)->GetMatrixMode(), MM_ORIGIN);
        // Row offset first, then the column offset.
        EXPECT_EQ(Formula(1, 2, tab), "=MATRIXELEMENT($B$2;1;0)");
        EXPECT_EQ(Formula(2, 1, tab), "=MATRIXELEMENT($B$2;0;1)");
        EXPECT_EQ(Formula(3, 1, tab), "=MATRIXELEMENT($B$2;0;2)");
        EXPECT_EQ(Formula(2, 2, tab), "=MATRIXELEMENT($B$2;1;1)");
        EXPECT_EQ(Formula(3, 2, tab), "=MATRIXELEMENT($B$2;1;2)");
        EXPECT_EQ(static_cast<TxFormulaCell*>(doc.GetCell(3, 2, tab))->GetMatrixMode(), MM_REFERENCE);
        EXPECT_EQ(doc.GetValue(2, 2, tab), 1.0);  // the unit matrix's (1, 1)
        EXPECT_EQ(doc.GetValue(3, 1, tab), 0.0);
    }
}

// When the formula gives an error, the second cell gets a formula of its own (MM_FORMULA) rather
// than a reference to the origin.
TEST_F(TxDocumentVariableTest, MatrixFormulaWithAnErrorComputesEveryCell) {
    doc.SetTableSelected(0, true);
    doc.InsertMatrixFormula(0, 0, 1, 0, String("=1/0"));
    TxCell* other = doc.GetCell(1, 0, 0);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->GetCellType(), CELLTYPE_FORMULA);
    EXPECT_EQ(static_cast<TxFormulaCell*>(other)->GetMatrixMode(), MM_FORMULA);
}

TEST_F(TxDocumentVariableTest, MatrixFormulaWithoutSelectedTableOnlyBeeps) {
    doc.SetTableSelected(0, false);
    doc.SetTableSelected(1, false);
    // The beep count is static and may already be above zero, so only the difference counts.
    const uint32_t beeps = Sound::GetBeepCount();
    doc.InsertMatrixFormula(0, 0, 1, 1, String("=EINHEITSMATRIX(2)"));
    EXPECT_EQ(Sound::GetBeepCount(), beeps + 1);
    EXPECT_EQ(doc.GetCell(0, 0, 0), nullptr);
}

}  // namespace
