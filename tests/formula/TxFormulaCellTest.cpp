/*
 * Formula texts typed into a test document are compiled, computed when a value or error is asked
 * for, and checked against expected results, errors and texts. A result is kept until the table is
 * marked dirty, so tests that change a cell call SetDirty before they ask again. The engine must
 * be installed before the first formula is entered, and the addition handler, which all
 * interpreters share, is swapped for the length of each fixture test. The last test works without
 * cells: it builds token code by hand and has the engine renumber the tables inside it.
 */
#include <string>

#include <gtest/gtest.h>

#include "../core/TxTablesTestDocument.h"
#include "core/TxDocumentIterator.h"
#include "core/TxFormulaCell.h"
#include "core/TxFormulaEngine.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxFormulaInterpreter.h"

namespace {

// The addition as the operator handlers do it, so that these tests need no
// function family.
void AddHandler(TxFormulaInterpreter& in) {
    // The right operand was pushed last and so comes off first: for =A1+1 with 2 in A1, r is 1 and
    // l is 2. Turning an operand into a number is left to PopNumber; the handler checks no error
    // itself.
    double r = in.PopNumber();
    double l = in.PopNumber();
    in.PushDouble(l + r);
}

class TxFormulaCellTest : public ::testing::Test {
protected:
    TxFormulaCellTest() {
        TxInstallFormulaEngine();
        // The replaced handler is kept for the destructor, because the replacement outlives this
        // object and would otherwise stay in force for later tests.
        oldAdd_ = TxReplaceOpHandler(TXOP_ADD, &AddHandler);
        doc.MakeTable(0);
    }
    ~TxFormulaCellTest() override { TxReplaceOpHandler(TXOP_ADD, oldAdd_); }

    void Set(uint16_t col, uint16_t row, const char* text) { doc.Table(0).SetString(col, row, String(text)); }
    // Null for a missing cell and for a cell of another type; the type check is what makes the
    // cast valid.
    TxFormulaCell* Formula(uint16_t col, uint16_t row) {
        TxCell* c = doc.GetCell(col, row, 0);
        return c && c->GetCellType() == CELLTYPE_FORMULA ? static_cast<TxFormulaCell*>(c) : nullptr;
    }
    // Value and Error do not test for null, so the cell must hold a formula when they are called.
    double Value(uint16_t col, uint16_t row) { return Formula(col, row)->GetValue(); }
    uint16_t Error(uint16_t col, uint16_t row) { return Formula(col, row)->GetErrCode(); }

    TxTablesTestDocument doc;

private:
    TxOpHandler oldAdd_;
};

TEST_F(TxFormulaCellTest, ComputesOnDemand) {
    struct Row {
        const char* name;
        const char* a1;  // null: A1 stays empty
        const char* b1;
        double value;
        uint16_t error;
    } rows[] = {
        {"A1 holds 2", "2", "=A1+1", 3, 0},
        {"A1 empty: 0", nullptr, "=A1+1", 1, 0},
        {"A1 a text", "abc", "=A1+1", 0, TXERR_BADARG},
        {"text constant 2", nullptr, "=\"2\"+1", 3, 0},
        {"text constant x", nullptr, "=\"x\"+1", 0, TXERR_BADVALUE},
        {"A1 a formula with an error", "=\"x\"+1", "=A1+1", 0, TXERR_BADVALUE},
        {"A1 a formula", "=1+1", "=A1+1", 3, 0},
        {"range: its first cell, still valid", "4", "=A1:A2", 4, TXERR_RANGERESULT},
    };
    for (const Row& r : rows) {
        // Clears A1 and B1, so a row whose a1 is null really starts with an empty A1 and not with
        // the text of the row before.
        doc.Table(0).DeleteArea(0, 0, 1, 0, IDF_ALL);
        if (r.a1) Set(0, 0, r.a1);
        Set(1, 0, r.b1);
        ASSERT_NE(Formula(1, 0), nullptr) << r.name;
        // In the rows with an error the value is 0, except for the range: it reports
        // TXERR_RANGERESULT and still gives the 4 of its first cell.
        EXPECT_EQ(Error(1, 0), r.error) << r.name;
        EXPECT_EQ(Value(1, 0), r.value) << r.name;
    }
}

TEST_F(TxFormulaCellTest, TextResult) {
    Set(0, 0, "=\"abc\"");
    TxFormulaCell* f = Formula(0, 0);
    String s;
    f->GetString(s);
    EXPECT_EQ(std::string(s.GetStr()), "abc");
    EXPECT_FALSE(f->IsValue());
    // A reference to it reads the text.
    Set(1, 0, "=A1");
    Formula(1, 0)->GetString(s);
    EXPECT_EQ(std::string(s.GetStr()), "abc");
}

TEST_F(TxFormulaCellTest, CircularReferences) {
    Set(0, 0, "=A1+1");  // itself
    // Asking for the error is what starts the computation, and the cell then meets itself while
    // still running.
    EXPECT_EQ(Error(0, 0), TXERR_CIRCULAR);
    EXPECT_EQ(Value(0, 0), 0.0);
    // A1 -> B1 -> C1 -> A1.
    Set(0, 1, "=B2+1");
    Set(1, 1, "=C2+1");
    Set(2, 1, "=A2+1");
    // These cells are A2, B2 and C2. One request runs into the cycle, and each member has to
    // report it, not just the cell asked first.
    EXPECT_EQ(Error(0, 1), TXERR_CIRCULAR);
    EXPECT_EQ(Error(1, 1), TXERR_CIRCULAR);
    EXPECT_EQ(Error(2, 1), TXERR_CIRCULAR);
    // The cycle broken: every cell computes again.
    Set(2, 1, "5");
    // A2 and B2 still hold their circular error and need the dirty mark to compute again: C2 is 5,
    // B2 becomes 6 and A2 becomes 7.
    doc.Table(0).SetDirty();
    EXPECT_EQ(Error(0, 1), 0);
    EXPECT_EQ(Value(0, 1), 7.0);
}

TEST_F(TxFormulaCellTest, ErrorFollowsTheNewCode) {
    Set(2, 0, "abc");
    Set(1, 0, "=C1+1");
    Set(0, 0, "=B1");
    // The formula in A1 stays the same throughout; its error comes from B1 and has to change, and
    // finally vanish, as B1 gets new code.
    EXPECT_EQ(Error(0, 0), TXERR_BADARG);
    Set(1, 0, "=\"x\"+1");
    doc.Table(0).SetDirty();
    EXPECT_EQ(Error(0, 0), TXERR_BADVALUE);
    Set(1, 0, "=1+1");
    doc.Table(0).SetDirty();
    EXPECT_EQ(Error(0, 0), 0);
    EXPECT_EQ(Value(0, 0), 2.0);
}

TEST_F(TxFormulaCellTest, NestingDepth) {
    // Column A: A1 = A2+1, ..., and the last cell 1. Reading A1 first makes
    // one nested run per cell of the chain.
    struct Row {
        uint16_t cells;
        uint16_t error;
    } rows[] = {{49, 0}, {50, TXERR_STACKFULL}};
    for (const Row& r : rows) {
        // The whole column is emptied so that no cell of the previous chain is left over.
        doc.Table(0).DeleteArea(0, 0, 0, TX_MAXROW, IDF_ALL);
        // Row i is named i + 1 in a formula, so the cell below it is i + 2: row 0 gets "=A2+1".
        // The last row is left for the end of the chain.
        for (uint16_t i = 0; i + 1 < r.cells; ++i) {
            std::string f = "=A" + std::to_string(i + 2) + "+1";
            Set(0, i, f.c_str());
        }
        // A formula and not the constant 1, so this cell needs a run of its own: 49 cells make 49
        // nested runs and still work, 50 are one too many.
        Set(0, uint16_t(r.cells - 1), "=1+0");
        EXPECT_EQ(Error(0, 0), r.error) << r.cells;
        if (r.error == 0) {
            // The last cell gives 1 and each cell above adds 1, so the result equals the number of
            // cells.
            EXPECT_EQ(Value(0, 0), double(r.cells)) << r.cells;
        }
        // The count must be back at 0 after the refused chain too, or later formulas would start
        // with less depth.
        EXPECT_EQ(TxFormulaInterpreter::GetInterpreterCount(), 0u);
    }
}

TEST_F(TxFormulaCellTest, FormulaTexts) {
    Set(0, 0, "=a1+1");
    String s;
    Formula(0, 0)->GetFormula(s);
    EXPECT_EQ(std::string(s.GetStr()), "=A1+1");
    // A text that does not compile stays as typed, with its error.
    Set(1, 0, "=1+(");
    TxFormulaCell* bad = Formula(1, 0);
    ASSERT_NE(bad, nullptr);
    bad->GetFormula(s);
    EXPECT_EQ(std::string(s.GetStr()), "=1+(");
    // Only the presence of an error is fixed here, not its code.
    EXPECT_NE(bad->GetErrCode(), 0);
    EXPECT_EQ(bad->GetValue(), 0.0);
}

TEST_F(TxFormulaCellTest, AutoCalcOff) {
    Set(0, 0, "2");
    Set(1, 0, "=A1+1");
    // This first read fills the cached result that the next check relies on.
    EXPECT_EQ(Value(1, 0), 3.0);
    doc.autoCalc = false;
    Set(0, 0, "5");
    // With automatic calculation off, the dirty mark has no visible effect but is not lost: once
    // it is on again, the next read gives 5 + 1 without a second SetDirty.
    doc.Table(0).SetDirty();
    EXPECT_EQ(Value(1, 0), 3.0);  // the cached result
    doc.autoCalc = true;
    EXPECT_EQ(Value(1, 0), 6.0);
}

TEST_F(TxFormulaCellTest, SubTotalIteratorsSkipSubTotalFormulas) {
    Set(0, 0, "1");
    Set(0, 1, "2");
    Set(0, 2, "=TEILERGEBNIS(9;A1:A2)");
    Set(0, 3, "=A1+3");
    ASSERT_TRUE(Formula(0, 2)->GetSubTotal());
    EXPECT_FALSE(Formula(0, 3)->GetSubTotal());
    for (bool subTotal : {false, true}) {
        // With subTotal set, the formula in row 3 is left out, so a subtotal over a range does not
        // count an inner subtotal twice. Only the rows visited are compared, so the value of that
        // formula does not matter here.
        TxValueIterator it(&doc, 0, 0, 0, 0, 9, 0, subTotal);
        std::string rows;
        double v;
        uint16_t e;
        for (bool ok = it.GetFirst(v, e); ok; ok = it.GetNext(v, e)) rows += std::to_string(it.GetRow() + 1) + " ";
        EXPECT_EQ(rows, subTotal ? "1 2 4 " : "1 2 3 4 ") << subTotal;
    }
}

// Token code with a single reference to table a and a range over tables b..c.
std::vector<uint8_t> TwoRefs(uint16_t a, uint16_t b, uint16_t c) {
    TxFormulaCode code;
    TxRefData single;
    single.nTab = single.nTab2 = a;
    code.AppendSingleRef(single);
    code.AppendOpCode(TXOP_ADD);
    TxRefData range;
    range.nTab = b;
    range.nCol2 = 1;
    range.nTab2 = c;
    code.AppendDoubleRef(range);
    code.AppendEnd();
    return std::vector<uint8_t>(code.GetData(), code.GetData() + code.GetLength());
}

std::string Tabs(const std::vector<uint8_t>& code) {
    // The range token starts behind the single reference and the two bytes of the plus. These
    // offsets match TwoRefs and must change with it.
    return std::to_string(TxReadWord(code.data() + TXCODE_OFS_TAB)) + " " +
           std::to_string(TxReadWord(code.data() + TXTOKEN_LEN_SINGLEREF + 2 + TXCODE_OFS_TAB)) + ".." +
           std::to_string(TxReadWord(code.data() + TXTOKEN_LEN_SINGLEREF + 2 + TXCODE_OFS_TAB2));
}

TEST(TxFormulaEngineTest, TableNumbersFollowInsertAndDelete) {
    TxInstallFormulaEngine();
    TxFormulaEngine& e = *TxGetFormulaEngine();
    struct Row {
        const char* name;
        bool insert;
        uint16_t tab, a, b, c;
        const char* expected;
        bool changed;
    } rows[] = {
        {"delete: later tables move down", false, 2, 3, 3, 4, "2 2..3", true},
        {"delete: the table itself", false, 2, 2, 2, 2, "256 256..256", true},
        {"delete: a range over it", false, 2, 1, 1, 3, "1 1..2", true},
        {"delete: range starting at it", false, 2, 0, 2, 4, "0 2..3", true},
        {"delete: range starting at the last table", false, 4, 0, 4, 4, "0 256..256", true},
        {"delete: earlier tables stay", false, 3, 0, 1, 2, "0 1..2", false},
        {"insert: from the table on", true, 2, 2, 2, 3, "3 3..4", true},
        {"insert: range reaching past it", true, 2, 1, 1, 2, "1 1..3", true},
        {"insert: earlier tables stay", true, 2, 1, 0, 1, "1 0..1", false},
        {"insert: a deleted table stays", true, 0, 256, 256, 256, "256 256..256", false},
    };
    // Table numbers are rewritten in place, and 256 stands for a deleted table. Deleting table 2
    // turns the range 1..3 into 1..2, and 2..4 into 2..3, whose start is now the former table 3.
    // Inserting at 2 turns 1..2 into 1..3. The answer is true only when a number changed.
    for (const Row& r : rows) {
        std::vector<uint8_t> code = TwoRefs(r.a, r.b, r.c);
        bool changed = r.insert ? e.InsertTab(code.data(), uint16_t(code.size()), r.tab)
                                : e.DeleteTab(code.data(), uint16_t(code.size()), r.tab, 5);
        EXPECT_EQ(Tabs(code), r.expected) << r.name;
        EXPECT_EQ(changed, r.changed) << r.name;
    }
}

}  // namespace
