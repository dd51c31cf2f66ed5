// ZIELWERTSUCHE (goal seek) and the unknown-function opcode.
//
// Expected values: the linear cases and the unreachable ones by hand; the
// root of x^3 - 2x - 5 by mpmath.findroot (2.09455148154233, rounded to three
// decimals 2.095) and that of EXP(x) = 10 by mpmath.log(10) (2.302585...).
#include <gtest/gtest.h>

#include "FuncTestDocument.h"

namespace {

class TxFuncGoalSeekTest : public ::testing::Test {
protected:
    FuncTestDocument t;
};

struct GoalRow {
    const char* name;
    const char* formula;  // the formula of B1, over the variable A1 = 1
    const char* seek;
    Expect expect;
};

TEST_F(TxFuncGoalSeekTest, FindsTheValueAndRestoresTheVariableCell) {
    const GoalRow rows[] = {
        {"linear", "=3*A1+2", "=ZIELWERTSUCHE(A1;B1;11)", Expect::Num(3)},
        {"square", "=A1*A1", "=ZIELWERTSUCHE(A1;B1;4)", Expect::Num(2)},
        {"cubic (mpmath)", "=A1^3-2*A1", "=ZIELWERTSUCHE(A1;B1;5)", Expect::Num(2.095)},
        {"exponential (mpmath)", "=EXP(A1)", "=ZIELWERTSUCHE(A1;B1;10)", Expect::Num(2.303)},
        {"already at the target still steps", "=A1*A1", "=ZIELWERTSUCHE(A1;B1;1)", Expect::Num(1)},
        {"unreachable target", "=A1*A1", "=ZIELWERTSUCHE(A1;B1;-1)", Expect::Err(TXERR_NOTAVAILABLE)},
        {"formula without the variable", "=7", "=ZIELWERTSUCHE(A1;B1;3)", Expect::Err(TXERR_NOTAVAILABLE)},
        {"formula with an error", "=1/(A1-A1)", "=ZIELWERTSUCHE(A1;B1;3)", Expect::Err(TXERR_NOTAVAILABLE)},
        {"variable cell is a formula", "=A1", "=ZIELWERTSUCHE(B1;B1;3)", Expect::Err(TXERR_BADARG)},
        {"formula cell holds a number", "=A1", "=ZIELWERTSUCHE(A1;A1;3)", Expect::Err(TXERR_BADARG)},
        {"variable cell is empty", "=A1", "=ZIELWERTSUCHE(C1;B1;3)", Expect::Err(TXERR_BADARG)},
        // The pop of the reference sets 518 first, and the first error stands.
        {"a range as the variable", "=A1", "=ZIELWERTSUCHE(A1:A2;B1;3)", Expect::Err(TXERR_BADSTACKENTRY)},
    };
    for (const GoalRow& r : rows) {
        SCOPED_TRACE(r.name);
        t.Value(0, 0, 1);
        t.Set(1, 0, r.formula);
        t.Check(r.name, r.seek, r.expect, 0.0005);
        TxCell* a1 = t.doc.GetCell(0, 0, 0);
        ASSERT_NE(a1, nullptr);
        ASSERT_EQ(a1->GetCellType(), CELLTYPE_VALUE);
        EXPECT_EQ(static_cast<TxValueCell*>(a1)->GetValue(), 1.0);
    }
}

// The trials change the variable cell in place: a sorted search over its
// column sees each trial's number, and the restored one afterwards.
TEST_F(TxFuncGoalSeekTest, SortedSearchOverTheVariableColumn) {
    // A1:A5 1, 2, 3, 4, 5: B1 is A5 + 3 while A5 is from 4 on, and A5 + 5
    // below 3,5 (the last number not above 3,5 is then A5).
    for (uint16_t r = 0; r < 5; ++r) t.Value(0, r, r + 1.0);
    t.Set(1, 0, "=A5+VERGLEICH(3,5;A1:A5)");
    t.Check("seek", "=ZIELWERTSUCHE(A5;B1;6)", Expect::Num(1), 0.0005);
    EXPECT_EQ(static_cast<TxValueCell*>(t.doc.GetCell(0, 4, 0))->GetValue(), 5.0);
    ASSERT_NE(t.Formula(1, 0), nullptr);
    EXPECT_EQ(t.Formula(1, 0)->GetValue(), 8.0);
    t.Check("afterwards", "=VERGLEICH(3,5;A1:A5)", Expect::Num(3));
}

TEST_F(TxFuncGoalSeekTest, WorksOnAnyTable) {
    t.Value(0, 0, 1, 1);
    t.Set(1, 0, "=2*A1", 1);
    t.Check("other table", "=ZIELWERTSUCHE($Tabelle2.$A$1;$Tabelle2.$B$1;9)", Expect::Num(4.5), 0.0005);
    EXPECT_EQ(static_cast<TxValueCell*>(t.doc.GetCell(0, 0, 1))->GetValue(), 1.0);
    ASSERT_NE(t.Formula(1, 0, 1), nullptr);
    EXPECT_EQ(t.Formula(1, 0, 1)->GetValue(), 2.0);
}

TEST_F(TxFuncGoalSeekTest, FormulaSeekingItselfIsCircular) {
    t.Value(0, 0, 1);
    t.Set(1, 0, "=ZIELWERTSUCHE(A1;B1;3)");
    ASSERT_NE(t.Formula(1, 0), nullptr);
    EXPECT_NE(t.Formula(1, 0)->GetErrCode(), 0);
    EXPECT_EQ(static_cast<TxValueCell*>(t.doc.GetCell(0, 0, 0))->GetValue(), 1.0);
}

TEST_F(TxFuncGoalSeekTest, UnknownFunctionGives525) {
    t.Check("no arguments", "=UNBEKANNT()", Expect::Err(TXERR_UNKNOWNNAME));
    t.Check("arguments stay", "=UNBEKANNT(1;\"a\")", Expect::Err(TXERR_UNKNOWNNAME));
    t.Check("inside an expression", "=1+UNBEKANNT(2)", Expect::Err(TXERR_UNKNOWNNAME));
}

}  // namespace
