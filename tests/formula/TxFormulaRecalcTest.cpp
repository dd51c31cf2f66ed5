// Formula cells in a real document: computing on demand and depth-first, the
// recalculation passes, circular references, kept texts, copies and the
// reference updates after inserted cells and tables.
#include <cerrno>
#include <cfenv>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/TxAreaUpdate.h"
#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxColumn.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxNamedRange.h"
#include "core/TxTable.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxMatrix.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/ObStream.h"
#include "tests/support/TxTestHandlers.h"

namespace {

// Stand-ins for operators whose family is not in the table (yet); an
// operator the program has keeps its own handler.
void AddHandler(TxFormulaInterpreter& in) {
    double r = in.PopNumber();
    double l = in.PopNumber();
    in.PushDouble(l + r);
}
void MulHandler(TxFormulaInterpreter& in) {
    double r = in.PopNumber();
    double l = in.PopNumber();
    in.PushDouble(l * r);
}

// Counts the runs of the interpreter: every run of an addition.
int gAdds = 0;
TxOpHandler gRealAdd = nullptr;
void CountingAdd(TxFormulaInterpreter& in) {
    ++gAdds;
    gRealAdd(in);
}

class TxFormulaRecalcTest : public ::testing::Test {
protected:
    TxFormulaRecalcTest() { doc.MakeTable(0); }

    void Set(uint16_t col, uint16_t row, const char* text, uint16_t tab = 0) {
        doc.SetString(col, row, tab, String(text));
    }
    TxFormulaCell* Formula(uint16_t col, uint16_t row, uint16_t tab = 0) {
        TxCell* c = doc.GetCell(col, row, tab);
        return c && c->GetCellType() == CELLTYPE_FORMULA ? static_cast<TxFormulaCell*>(c) : nullptr;
    }
    double Value(uint16_t col, uint16_t row, uint16_t tab = 0) { return Formula(col, row, tab)->GetValue(); }
    uint16_t Error(uint16_t col, uint16_t row, uint16_t tab = 0) { return Formula(col, row, tab)->GetErrCode(); }
    std::string Text(uint16_t col, uint16_t row, uint16_t tab = 0) {
        String s;
        Formula(col, row, tab)->GetFormula(s);
        return s.GetStr();
    }
    void Recalc() {
        doc.SetDirty();
        doc.CalcAll();
    }

    TxDocument doc;

private:
    // Stand-ins where the arithmetic family has no handler of its own.
    TxStandInOpHandler add_{TXOP_ADD, &AddHandler};
    TxStandInOpHandler mul_{TXOP_MUL, &MulHandler};
};

TEST_F(TxFormulaRecalcTest, TypedFormulasCompute) {
    struct Row {
        const char* name;
        const char* a1;  // null: A1 stays empty
        const char* b1;
        double value;
        uint16_t error;
    } rows[] = {
        {"constants", nullptr, "=1+2", 3, 0},
        {"reference to a number", "4", "=A1*2", 8, 0},
        {"reference to a formula", "=2+3", "=A1*2", 10, 0},
        {"reference to an empty cell", nullptr, "=A1*2", 0, 0},
        {"the formula's error passes on", "=1+(", "=A1*2", 0, TXERR_OPERANDEXPECTED},
        {"a range gives its first cell, still valid", "6", "=A1:A3", 6, TXERR_RANGERESULT},
    };
    for (const Row& r : rows) {
        doc.DeleteAreaTab(0, 0, 1, 0, 0, IDF_ALL);
        if (r.a1) Set(0, 0, r.a1);
        Set(1, 0, r.b1);
        ASSERT_NE(Formula(1, 0), nullptr) << r.name;
        EXPECT_EQ(Error(1, 0), r.error) << r.name;
        EXPECT_EQ(Value(1, 0), r.value) << r.name;
    }
}

// A range's first cell (526) keeps its value valid: the cell shows it, and
// every reader gets it as from a number cell (expected values by hand).
TEST_F(TxFormulaRecalcTest, ReadersOfARangeResultGetItsValue) {
    Set(0, 0, "6");
    Set(0, 1, "7");
    Set(1, 0, "=A1:A2");
    Set(2, 0, "=B1+1+100");
    Set(2, 1, "=SUMME(B1;1000)");
    Recalc();
    EXPECT_EQ(Error(1, 0), TXERR_RANGERESULT);
    String shown;
    doc.GetString(1, 0, 0, shown);
    EXPECT_EQ(std::string(shown.GetStr()), "6");
    EXPECT_EQ(Error(2, 0), 0);
    EXPECT_EQ(Value(2, 0), 107.0);
    EXPECT_EQ(Error(2, 1), 0);
    EXPECT_EQ(Value(2, 1), 1006.0);
}

// A cell shows the format of what it holds now: a logical result's format
// does not stay for a number typed or computed in its place.
TEST_F(TxFormulaRecalcTest, LogicalFormatLeavesWithTheLogicalResult) {
    struct Row {
        const char* input;
        const char* shown;  // by hand
    } rows[] = {
        {"=1<2", "WAHR"}, {"=5", "5"}, {"=1<2", "WAHR"}, {"=2*3", "6"}, {"=1>2", "FALSCH"}, {"7", "7"},
    };
    for (const Row& r : rows) {
        Set(3, 3, r.input);
        String shown;
        doc.GetString(3, 3, 0, shown);  // the first display, before any recalculation
        EXPECT_EQ(std::string(shown.GetStr()), r.shown) << r.input;
    }
}

// Each row is typed into the same cell after the one above, so a format an
// earlier result gave the cell is there when the next formula runs.
TEST_F(TxFormulaRecalcTest, PlainNumberResultsShowAsNumbers) {
    Set(4, 0, "a");
    Set(5, 0, "1");
    Set(4, 1, "b");
    Set(5, 1, "2");
    Set(6, 0, "45429");  // G1:G2 17.05.2024 as a number, 1
    Set(6, 1, "1");
    struct Row {
        const char* input;
        const char* shown;  // by hand
    } rows[] = {
        {"=DATUM(2024;5;17)", "17.05.2024"},
        {"=JAHR(DATUM(2024;5;17))", "2024"},
        {"=DATUM(2024;5;17)", "17.05.2024"},
        {"=MONAT(DATUM(2024;11;3))", "11"},
        {"=ZEIT(13;0;0)", "13:00:00"},
        {"=STUNDE(ZEIT(13;0;0))", "13"},
        {"=DATUM(2024;5;17)", "17.05.2024"},
        {"=TAGE(DATUM(2024;5;17);DATUM(2024;5;1))", "16"},
        {"=LAENGE(DATUM(2024;5;17))", "5"},
        {"=2+FALSCH()", "2"},
        {"=WAHR()", "WAHR"},
        {"=VVERWEIS(\"b\";E1:F2;2;FALSCH())", "2"},
        {"=1<2", "WAHR"},
        {"=ANZAHL(E1:F2)", "2"},
        {"=ISTZAHL(F1)", "WAHR"},
        {"=ISTZAHL(F1)*3", "3"},
        {"=ZEILE(F2)", "2"},
        {"=DATUM(2024;5;17)", "17.05.2024"},
        {"=RANG(DATUM(2024;5;17);G1:G2)", "1"},
        {"=DATUM(2024;5;17)+1", "18.05.2024"},  // a date plus days stays a date
        {"=SUMME(DATUM(2024;5;17))", "17.05.2024"},
    };
    for (const Row& r : rows) {
        Set(3, 3, r.input);
        String shown;
        doc.GetString(3, 3, 0, shown);
        EXPECT_EQ(std::string(shown.GetStr()), r.shown) << r.input;
    }
    // A percentage the user gave the cell stays for a count divided.
    doc.ApplyAttr(3, 4, 0, TxNumberFormatItem(NF_KEY_PERCENT_INT));
    Set(3, 4, "=ANZAHL(E1:F2)/4");
    String shown;
    doc.GetString(3, 4, 0, shown);
    EXPECT_EQ(std::string(shown.GetStr()), "50%");
}

TEST_F(TxFormulaRecalcTest, OneReadComputesTheChainDepthFirst) {
    Set(0, 0, "1");
    Set(0, 3, "=A3+1");
    Set(0, 2, "=A2+1");
    Set(0, 1, "=A1+1");
    for (uint16_t row = 1; row <= 3; ++row) EXPECT_TRUE(Formula(0, row)->GetDirty()) << row;
    EXPECT_EQ(Value(0, 3), 4.0);
    for (uint16_t row = 1; row <= 3; ++row) EXPECT_FALSE(Formula(0, row)->GetDirty()) << row;
    EXPECT_EQ(TxFormulaInterpreter::GetInterpreterCount(), 0u);
}

TEST_F(TxFormulaRecalcTest, RecalculationAfterAnEdit) {
    Set(0, 0, "2");
    Set(0, 1, "=A1+1");
    Set(0, 2, "=A2*10");
    EXPECT_EQ(Value(0, 2), 30.0);
    Set(0, 0, "5");
    // Without a dirty mark the cached result stays.
    EXPECT_EQ(Value(0, 2), 30.0);
    Recalc();
    EXPECT_FALSE(Formula(0, 1)->GetDirty());
    EXPECT_FALSE(Formula(0, 2)->GetDirty());
    EXPECT_EQ(Value(0, 2), 60.0);
    // An explicit recalculation computes also with automatic calculation off.
    doc.SetAutoCalc(false);
    Set(0, 0, "7");
    doc.SetDirty();
    EXPECT_EQ(Value(0, 2), 60.0);
    doc.CalcAll();
    EXPECT_EQ(Value(0, 2), 80.0);
}

TEST_F(TxFormulaRecalcTest, ManualRecalculationComputesWhatItReads) {
    // With automatic calculation off a formula that a recalculation runs
    // computes the dirty cells it reads, wherever they stand.
    doc.SetAutoCalc(false);
    Set(2, 0, "1");
    Set(0, 0, "=B1*2");
    Set(1, 0, "=C1+0");
    doc.CalcAll();
    EXPECT_EQ(Value(0, 0), 2.0);
    Set(2, 0, "5");
    doc.CalcAll();
    EXPECT_EQ(Value(0, 0), 10.0);
    EXPECT_EQ(Value(1, 0), 5.0);
}

TEST_F(TxFormulaRecalcTest, RecalculationRunsEachCellOnce) {
    gRealAdd = TxReplaceOpHandler(TXOP_ADD, &CountingAdd);
    // Read before their sources: the dependent cells compute their sources
    // on the way, and the pass does not compute those again.
    Set(0, 0, "=A2+1");
    Set(0, 1, "=A3+1");
    Set(0, 2, "=1+1");
    gAdds = 0;
    doc.SetDirty();
    doc.CalcAll();
    EXPECT_EQ(Value(0, 0), 4.0);
    EXPECT_EQ(gAdds, 3);
    TxReplaceOpHandler(TXOP_ADD, gRealAdd);
}

// A handler that leaves what no run may pass on: WAHR() is marked as unable
// to raise a floating-point fault, so the loop does not test it.
int gLeftErrno = 0;
int gLeftFlag = 0;
void TrueLeavingState(TxFormulaInterpreter& in) {
    if (gLeftErrno != 0) errno = gLeftErrno;
    if (gLeftFlag != 0) feraiseexcept(gLeftFlag);
    in.PushDouble(1.0);
}

TEST_F(TxFormulaRecalcTest, EachFormulaOfAPassStartsCleanAndThePassPutsBackWhatItFound) {
    // The recalculation saves errno, the error word and the floating-point
    // flags once per pass: a formula that leaves errno or a flag behind
    // must not make the next one of the column fail, and the caller finds
    // its own state again afterwards.
    struct Row {
        const char* what;
        int leftErrno;
        int leftFlag;
    } rows[] = {
        {"errno of a domain error", EDOM, 0},
        {"errno of a range error", ERANGE, 0},
        {"a division by zero flag", 0, FE_DIVBYZERO},
        {"an invalid-operation flag", 0, FE_INVALID},
        {"an underflow flag", 0, FE_UNDERFLOW},
    };
    TxScopedOpHandler leaving(TXOP_TRUE, &TrueLeavingState);
    Set(0, 0, "=WAHR()");
    Set(0, 1, "=SIN(0)");
    Set(0, 2, "=WAHR()");
    Set(0, 3, "=WURZEL(4)");
    Set(0, 4, "=WENN(A1;1;2)+LN(1)");
    for (const Row& r : rows) {
        gLeftErrno = r.leftErrno;
        gLeftFlag = r.leftFlag;
        feclearexcept(FE_ALL_EXCEPT);
        feraiseexcept(FE_INEXACT);
        errno = EINTR;
        Recalc();
        const int flags = fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT);
        const int err = errno;
        gLeftErrno = 0;
        gLeftFlag = 0;
        feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(err, EINTR) << r.what;
        EXPECT_EQ(flags, FE_INEXACT) << r.what;
        const double want[] = {1.0, 0.0, 1.0, 2.0, 1.0};
        for (uint16_t row = 0; row < std::size(want); ++row) {
            EXPECT_EQ(Error(0, row), 0) << r.what << ", row " << row + 1;
            EXPECT_EQ(Value(0, row), want[row]) << r.what << ", row " << row + 1;
        }
    }
}

TEST_F(TxFormulaRecalcTest, AllReadersSeeTheValueAVolatileCellKeeps) {
    // A1 reads B1 before the pass reaches column B.
    Set(0, 0, "=B1");
    Set(1, 0, "=ZUFALLSZAHL()");
    for (int pass = 0; pass < 3; ++pass) {
        doc.CalcAll();
        EXPECT_EQ(Value(0, 0), Value(1, 0)) << pass;
    }
}

TEST_F(TxFormulaRecalcTest, ResultFormatLandsOnTheCellsOwnPosition) {
    NumberFormatter* formatter = doc.GetFormatTable();
    ASSERT_NE(formatter, nullptr);
    Set(1, 3, "=1<2");  // no reference
    Set(1, 4, "5");
    // Rows inserted above it before it first runs: the logical format of its
    // result goes to the cell where it now stands.
    doc.UpdateReference(TX_UPDATE_INSDEL, 0, 1, 0, TX_MAXCOL, TX_MAXROW, 0, 0, 2, 0);
    doc.GetTable(0)->InsertRow(0, TX_MAXCOL, 1, 2);
    EXPECT_EQ(Value(1, 5), 1.0);
    EXPECT_EQ(formatter->GetFormatType(doc.GetNumberFormat(1, 5, 0)), TXFMT_LOGICAL);
    EXPECT_NE(formatter->GetFormatType(doc.GetNumberFormat(1, 3, 0)), TXFMT_LOGICAL);
    EXPECT_NE(formatter->GetFormatType(doc.GetNumberFormat(1, 6, 0)), TXFMT_LOGICAL);
}

TEST_F(TxFormulaRecalcTest, CircularReferences) {
    struct Row {
        const char* name;
        std::vector<const char*> cells;  // column A from row 1
    } rows[] = {
        {"A1 = A1", {"=A1+1"}},
        {"A1 = A2, A2 = A1", {"=A2+1", "=A1+1"}},
        {"A1 = A2 = A3 = A1", {"=A2+1", "=A3+1", "=A1+1"}},
    };
    for (const Row& r : rows) {
        doc.DeleteAreaTab(0, 0, 0, TX_MAXROW, 0, IDF_ALL);
        for (size_t i = 0; i < r.cells.size(); ++i) Set(0, uint16_t(i), r.cells[i]);
        for (int pass = 0; pass < 3; ++pass) {
            for (size_t i = 0; i < r.cells.size(); ++i) {
                EXPECT_EQ(Error(0, uint16_t(i)), TXERR_CIRCULAR) << r.name << " row " << i << " pass " << pass;
                EXPECT_EQ(Value(0, uint16_t(i)), 0.0) << r.name << " row " << i;
            }
            // A cell run again while it is clean still sees the cycle.
            if (pass == 0)
                for (size_t i = 0; i < r.cells.size(); ++i) Formula(0, uint16_t(i))->Interpret(0, 0);
            else
                doc.CalcAll();
        }
    }
    // The cycle broken: the cells compute again and lose the code.
    Set(0, 2, "5");
    Recalc();
    EXPECT_EQ(Error(0, 0), 0);
    EXPECT_EQ(Value(0, 0), 7.0);
}

TEST_F(TxFormulaRecalcTest, AFormulaThatDoesNotCompileKeepsItsText) {
    // Failing in the scanner, in the parser and in the RPN compilation.
    for (const char* text : {"=2\x01", "=1+(", "=SUMME(A1;", "=A1 A2"}) {
        Set(0, 0, text);
        TxFormulaCell* f = Formula(0, 0);
        ASSERT_NE(f, nullptr) << text;
        uint16_t error = f->GetErrCode();
        EXPECT_NE(error, 0) << text;
        EXPECT_EQ(Text(0, 0), text);
        // A recompilation and a recalculation keep text and error.
        doc.CompileAll();
        Recalc();
        EXPECT_EQ(Text(0, 0), text);
        EXPECT_EQ(Error(0, 0), error) << text;
        String s;
        f->GetString(s);
        EXPECT_TRUE(s.IsEmpty()) << text;
        EXPECT_EQ(f->GetValue(), 0.0) << text;
    }
    // "= " (found by fuzz_cell_input): token code without an expression; the
    // cell is a formula with an error, its text the compiler's.
    Set(0, 0, "= ");
    ASSERT_NE(Formula(0, 0), nullptr);
    EXPECT_NE(Error(0, 0), 0);
    EXPECT_EQ(Text(0, 0), "=");
}

TEST_F(TxFormulaRecalcTest, LoadedCellsComputeAfterCompileAll) {
    Set(0, 0, "3");
    Set(1, 0, "=A1*2");
    Set(2, 0, "=1+(");
    MemoryStream stream;
    ASSERT_TRUE(doc.GetTable(0)->GetColumn(1)->StoreCells(stream));
    ASSERT_TRUE(doc.GetTable(0)->GetColumn(2)->StoreCells(stream));

    TxDocument back;
    back.MakeTable(0);
    back.SetString(0, 0, 0, String("4"));
    stream.Seek(0);
    ASSERT_TRUE(back.GetTable(0)->GetColumn(1)->LoadCells(stream));
    ASSERT_TRUE(back.GetTable(0)->GetColumn(2)->LoadCells(stream));
    auto* f = static_cast<TxFormulaCell*>(back.GetCell(1, 0, 0));
    auto* bad = static_cast<TxFormulaCell*>(back.GetCell(2, 0, 0));
    // Token code only: nothing computes before the compile-all.
    EXPECT_EQ(f->GetRPN(), nullptr);
    EXPECT_EQ(f->GetValue(), 0.0);
    back.CompileAll();
    back.SetDirty();
    EXPECT_EQ(f->GetValue(), 8.0);
    String s;
    bad->GetFormula(s);
    EXPECT_EQ(std::string(s.GetStr()), "=1+(");
    EXPECT_NE(bad->GetErrCode(), 0);
}

TEST_F(TxFormulaRecalcTest, UndoDocumentsNeverCompute) {
    Set(0, 0, "3");
    Set(1, 0, "=A1*2");
    ASSERT_EQ(Value(1, 0), 6.0);
    TxDocument undo(TXDOC_UNDO);
    undo.InitUndo(doc.GetPool(), 0, 0);
    // A copy keeps code and cached result, but makes no run code.
    TxFormulaCell* copy = TxFormulaCell::CloneAt(&undo, 1, 0, 0, *Formula(1, 0));
    ASSERT_NE(copy, nullptr);
    undo.PutCell(1, 0, 0, copy);
    EXPECT_EQ(copy->GetRPN(), nullptr);
    copy->SetDirty();
    undo.CalcAll();
    EXPECT_EQ(copy->GetValue(), 6.0);
    EXPECT_EQ(Text(1, 0), "=A1*2");
    // Typed text is not compiled there; it stays as typed.
    undo.SetString(2, 0, 0, String("=A1+1"));
    TxCell* typed = undo.GetCell(2, 0, 0);
    ASSERT_NE(typed, nullptr);
    ASSERT_EQ(typed->GetCellType(), CELLTYPE_FORMULA);
    auto* t = static_cast<TxFormulaCell*>(typed);
    EXPECT_EQ(t->GetCode(), nullptr);
    String s;
    t->GetFormula(s);
    EXPECT_EQ(std::string(s.GetStr()), "=A1+1");
}

TEST_F(TxFormulaRecalcTest, CopiesMoveTheirRelativeReferences) {
    Set(0, 0, "1");
    Set(0, 1, "2");
    Set(0, 3, "10");
    Set(1, 0, "=A1*$A$4");
    // The copy of B1 at C2: relative parts move by one column and one row.
    TxFormulaCell* copy = TxFormulaCell::CloneAt(&doc, 2, 1, 0, *Formula(1, 0));
    ASSERT_NE(copy, nullptr);
    doc.PutCell(2, 1, 0, copy);
    copy->UpdateReference(TX_UPDATE_COPY, 2, 1, 0, 2, 1, 0, 1, 1, 0, nullptr);
    EXPECT_EQ(Text(2, 1), "=B2*$A$4");
    Set(1, 1, "3");
    Recalc();
    EXPECT_EQ(Value(2, 1), 30.0);
    // The original is untouched.
    EXPECT_EQ(Text(1, 0), "=A1*$A$4");
    EXPECT_EQ(Value(1, 0), 10.0);
}

TEST_F(TxFormulaRecalcTest, InsertedRowsMoveReferencesAndCells) {
    Set(0, 0, "1");
    Set(0, 4, "5");
    Set(1, 2, "=A1+A5");
    Set(1, 3, "=1+2");  // no reference: its position moves all the same
    ASSERT_EQ(Value(1, 2), 6.0);
    ASSERT_TRUE(doc.GetTable(0)->TestInsertRow(0, TX_MAXCOL, 2));
    // As the document inserts rows: the references first, then the cells.
    doc.UpdateReference(TX_UPDATE_INSDEL, 0, 1, 0, TX_MAXCOL, TX_MAXROW, 0, 0, 2, 0);
    doc.GetTable(0)->InsertRow(0, TX_MAXCOL, 1, 2);
    ASSERT_NE(Formula(1, 4), nullptr);
    EXPECT_EQ(Text(1, 4), "=A1+A7");
    EXPECT_EQ(Formula(1, 4)->GetRow(), 4);
    ASSERT_NE(Formula(1, 5), nullptr);
    EXPECT_EQ(Formula(1, 5)->GetRow(), 5);
    Recalc();
    EXPECT_EQ(Value(1, 4), 6.0);
}

TEST_F(TxFormulaRecalcTest, TableReferencesFollowInsertedAndDeletedTables) {
    doc.MakeTable(1);
    doc.MakeTable(2);
    Set(0, 0, "7", 2);
    Set(0, 0, "=Tabelle3.A1*2", 0);
    EXPECT_EQ(Value(0, 0), 14.0);
    ASSERT_TRUE(doc.InsertTable(1, String("Neu")));
    EXPECT_EQ(Text(0, 0), "=Tabelle3.A1*2");  // the name stays, the number moved
    EXPECT_EQ(Value(0, 0), 14.0);
    ASSERT_TRUE(doc.DeleteTable(3));
    EXPECT_EQ(Error(0, 0), TXERR_BADTABLE);
}

// Deletes table 2 of the document once, while a formula runs.
TxDocument* gDeleteIn = nullptr;
void TrueDeletingATable(TxFormulaInterpreter& in) {
    if (gDeleteIn) {
        gDeleteIn->DeleteTable(1);
        gDeleteIn = nullptr;
    }
    in.PushDouble(1.0);
}

TEST_F(TxFormulaRecalcTest, AFormulaAfterOneThatDeletedATableReadsTheRightTable) {
    // The pass's runs keep the table they looked up for the next formula:
    // not past a handler that may have changed the tables. The third
    // formula's table 4 becomes table 3 where the first one's table 3 was.
    doc.MakeTable(1);
    doc.MakeTable(2);
    doc.MakeTable(3);
    Set(0, 0, "5", 2);
    Set(0, 0, "9", 3);
    Set(0, 0, "=Tabelle3.A1+0");
    Set(0, 1, "=WAHR()");
    Set(0, 2, "=Tabelle4.A1+0");
    TxScopedOpHandler deleting(TXOP_TRUE, &TrueDeletingATable);
    gDeleteIn = &doc;
    Recalc();
    ASSERT_EQ(doc.GetTableCount(), 3u);
    EXPECT_EQ(Value(0, 0), 5.0);
    EXPECT_EQ(Value(0, 2), 9.0);
}

TEST_F(TxFormulaRecalcTest, NamedRangeUses) {
    auto* names = new TxNamedRangeList(4, 4, doc.GetFormulaContext());
    doc.SetRangeName(names);
    ASSERT_TRUE(names->Insert(
        new TxNamedRange(doc.GetFormulaContext(), String("Preis"), String("$A$1"), 0, 0, 0, TXNAME_SINGLEREF)));
    uint16_t index = names->GetRange(0)->GetIndex();
    Set(0, 0, "4");
    Set(1, 0, "=Preis*2");
    TxFormulaCell* f = Formula(1, 0);
    EXPECT_EQ(f->GetValue(), 8.0);
    EXPECT_TRUE(f->UsesName(index));
    EXPECT_FALSE(f->UsesName(uint16_t(index + 1)));
    f->ReplaceNameIndex(index, uint16_t(index + 1));
    EXPECT_FALSE(f->UsesName(index));
    EXPECT_TRUE(f->UsesName(uint16_t(index + 1)));
}

// Formulas that use names of cells on another table keep their values
// after each table operation: the names follow the tables, and the formulas
// are compiled with the names as they are now.
TEST_F(TxFormulaRecalcTest, NamedRangesFollowTableOperations) {
    doc.MakeTable(1);
    doc.MakeTable(2);
    auto* names = new TxNamedRangeList(4, 4, doc.GetFormulaContext());
    doc.SetRangeName(names);
    ASSERT_TRUE(names->Insert(new TxNamedRange(doc.GetFormulaContext(), String("Betrag"),
                                               String("$Tabelle2.$A$1"), 0, 0, 0, TXNAME_SINGLEREF)));
    ASSERT_TRUE(names->Insert(new TxNamedRange(doc.GetFormulaContext(), String("Posten"),
                                               String("$Tabelle2.$A$1:$A$3"), 0, 0, 0, TXNAME_SINGLEREF)));
    Set(0, 0, "5", 1);
    Set(0, 1, "6", 1);
    Set(0, 2, "7", 1);
    // On the first and on the last table, so that every operation moves one.
    Set(1, 0, "=Betrag+1", 0);
    Set(1, 1, "=SUMME(Posten)", 0);
    Set(1, 0, "=Betrag+1", 2);
    Set(1, 1, "=SUMME(Posten)", 2);
    auto check = [&](const char* step, uint16_t first, uint16_t last) {
        doc.CalcAll();
        for (uint16_t tab : {first, last}) {
            ASSERT_NE(Formula(1, 0, tab), nullptr) << step << " " << tab;
            EXPECT_EQ(Error(1, 0, tab), 0) << step << " " << tab;
            EXPECT_EQ(Value(1, 0, tab), 6.0) << step << " " << tab;
            EXPECT_EQ(Error(1, 1, tab), 0) << step << " " << tab;
            EXPECT_EQ(Value(1, 1, tab), 18.0) << step << " " << tab;
        }
    };
    check("before", 0, 2);
    ASSERT_TRUE(doc.InsertTable(0, String("Neu")));  // Neu, first, named, last
    check("table inserted before them", 1, 3);
    ASSERT_TRUE(doc.MoveTable(2, 0));  // named, Neu, first, last
    check("named table moved to the front", 2, 3);
    ASSERT_TRUE(doc.MoveTable(3, 1));  // named, last, Neu, first
    check("last table moved", 3, 1);
    ASSERT_TRUE(doc.DeleteTable(2));  // named, last, first
    check("table deleted between them", 2, 1);
    ASSERT_TRUE(doc.DeleteTable(2));  // named, last
    doc.CalcAll();
    EXPECT_EQ(Value(1, 0, 1), 6.0);
    EXPECT_EQ(Value(1, 1, 1), 18.0);
}

// Each goal seek dirties the document for its trials; the other goal-seek
// cell keeps its result, so a recalculation leaves both computed and a read
// does not search again.
TEST_F(TxFormulaRecalcTest, TwoGoalSeekCellsStayComputed) {
    Set(0, 0, "1");
    Set(1, 0, "=2*A1");
    Set(2, 0, "=ZIELWERTSUCHE(A1;B1;8)");
    Set(0, 1, "1");
    Set(1, 1, "=A2*A2");
    Set(2, 1, "=ZIELWERTSUCHE(A2;B2;9)");
    Recalc();
    for (int read = 0; read < 2; ++read) {
        ASSERT_NE(Formula(2, 0), nullptr);
        EXPECT_FALSE(Formula(2, 0)->GetDirty()) << read;
        EXPECT_FALSE(Formula(2, 1)->GetDirty()) << read;
        EXPECT_NEAR(Value(2, 0), 4.0, 0.0005) << read;
        EXPECT_NEAR(Value(2, 1), 3.0, 0.0005) << read;
    }
    EXPECT_EQ(Value(1, 0), 2.0);  // the variables hold their numbers again
    EXPECT_EQ(Value(1, 1), 1.0);
}

TEST_F(TxFormulaRecalcTest, MatrixOriginHoldsItsResultMatrix) {
    auto* origin = ObNew<TxFormulaCell>(&doc, 0, 0, 0, String("=1+2"), 0u, uint8_t(MM_ORIGIN));
    doc.PutCell(0, 0, 0, origin);
    origin->Interpret(2, 3);
    TxMatrix* m = nullptr;
    origin->GetMatrix(m);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetRows(), 3);
    EXPECT_EQ(m->GetCols(), 2);
    for (uint32_t i = 0; i < m->GetCount(); ++i) EXPECT_EQ(m->GetValueAt(i), 3.0) << i;
    String s;
    origin->GetFormula(s);
    EXPECT_EQ(std::string(s.GetStr()), "{=1+2}");
    // A member of the matrix shows the origin's formula, its own code on
    // request.
    auto* member = ObNew<TxFormulaCell>(&doc, 1, 0, 0, String("=A1"), 0u, uint8_t(MM_REFERENCE));
    doc.PutCell(1, 0, 0, member);
    member->GetFormula(s);
    EXPECT_EQ(std::string(s.GetStr()), "{=1+2}");
    member->GetFormula(s, true);
    EXPECT_EQ(std::string(s.GetStr()), "=A1");
    // A recalculation keeps the size; a copy outlives the origin with its
    // own view of the matrix.
    origin->SetDirty();
    origin->Interpret(0, 0);
    origin->GetMatrix(m);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetCount(), 6u);
    TxDocument other;
    other.MakeTable(0);
    TxFormulaCell* copy = TxFormulaCell::CloneAt(&other, 0, 0, 0, *origin);
    other.PutCell(0, 0, 0, copy);
    doc.DeleteAreaTab(0, 0, 0, 0, 0, IDF_ALL);
    ASSERT_NE(copy->GetMatrixPtr(), nullptr);
    EXPECT_EQ(copy->GetMatrixPtr()->GetValueAt(5), 3.0);
}

// Any handler in place of the jump's switches off the operators the formula
// loop runs itself; this one is the jump's own behind a call.
TxOpHandler gJump = nullptr;
void JumpThroughItsHandler(TxFormulaInterpreter& in) { gJump(in); }

TEST_F(TxFormulaRecalcTest, TheLoopsOwnOperatorsGiveWhatTheirHandlersGive) {
    // The loop runs pushes, + - * /, the comparisons, WENN and SUMME of a
    // range of numbers itself and leaves every other case to the handlers:
    // every formula gives the same value, error, text and format both ways.
    // The operands: numbers, a text, an empty cell, an error, a dirty
    // chain, a logical value, a date, a circular pair, a cell to the right.
    const char* const operands[] = {"3",   "abc",      "",     "=1/0", "=A6+1", "2",   "=WAHR()",
                                    "0,5", "1.1.2000", "=A11", "=A10", "=E1*2", "-0,5"};
    const char* const formulas[] = {
        "=A1+A8",
        "=A1-A3",
        "=A3*A1",
        "=A1/A3",
        "=A1+A2",
        "=A4+1",
        "=A5*2",
        "=A12+1",
        "=A1*A1*A1-A8/A1",
        "=(A1+A8)/2",
        "=-1+A1",
        "=1E308*10",
        "=A1/0",
        "=A3/A3",
        "=A10+1",
        "=A7+1",
        "=A9+1",
        "=A9-A9",
        "=A7*A9",
        "=A1>A3",
        "=A3<A1",
        "=A2=A3",
        "=A1=A2",
        "=A1>=A8",
        "=A8<=A1",
        "=A1<>A1",
        "=A3=A3",
        "=A4>0",
        "=A12>A1",
        "=A7>0",
        "=WENN(A1>2;A1;A2)",
        "=WENN(A3;1;2)",
        "=WENN(A2;1;2)",
        "=WENN(A4;1;2)",
        "=WENN(A8;1;2)",
        "=WENN(A13;1;2)",
        "=WENN(A12;A9;0)",
        "=WENN(A7;A9;A1)",
        "=SUMME(A1:A9)",
        "=SUMME(A4:A5)",
        "=SUMME(A5:A6)",
        "=SUMME(B1:B20)",
        "=SUMME(A9:A9)",
        "=SUMME(A7:A7)",
        "=SUMME(A1:A2;A8)",
        "=SUMME(A12:A13)",
        "=SUMME(A10:A11)",
        "=SUMME(A6:A1)",
        "=SUMME(A1:A9)/0",
        "=SUMME(E1:E3)*2",
        "=F1+0",
        "=SUMME(A1:A3)",
        "=SUMME(A6:A9)",
        // Conditions next to where rounding makes them 0 or 1.
        "=WENN(A8-0,000001;1;2)",
        "=WENN(A13-0,000001;1;2)",
        "=WENN(A13+0,000001;1;2)",
        "=WENN(A3-0,5;1;2)",
        "=WENN(0,999999;1;2)",
        "=WENN(-1E-300;1;2)",
    };
    // Column F: a chain of 60 cells, F1 = F2+1 and so on, read first from
    // column C: one nested run per cell until the 50th interpreter is
    // refused.
    constexpr uint16_t kChain = 60;
    auto setUp = [this, &operands, &formulas] {
        for (uint16_t row = 0; row < std::size(operands); ++row) Set(0, row, operands[row]);
        Set(4, 0, "7");
        Set(4, 1, "=E1+1");
        for (uint16_t row = 0; row + 1 < kChain; ++row) Set(5, row, ("=F" + std::to_string(row + 2) + "+1").c_str());
        Set(5, kChain - 1, "1");
        for (uint16_t row = 0; row < std::size(formulas); ++row) Set(2, row, formulas[row]);
    };
    struct Result {
        double value;
        uint16_t error;
        std::string text;
        uint32_t format;
    };
    auto results = [this, &formulas] {
        Recalc();
        std::vector<Result> out;
        for (uint16_t row = 0; row < std::size(formulas); ++row) {
            String text;
            Formula(2, row)->GetString(text);
            out.push_back({Value(2, row), Error(2, row), text.GetStr(), doc.GetNumberFormat(2, row, 0)});
        }
        for (uint16_t row = 0; row + 1 < kChain; ++row) out.push_back({Value(5, row), Error(5, row), "", 0});
        return out;
    };
    setUp();
    const std::vector<Result> inTheLoop = results();
    std::vector<Result> throughHandlers;
    {
        TxScopedOpHandler jump(TXOP_JUMP, &JumpThroughItsHandler);
        gJump = jump.GetOld();
        // The formats the first pass gave stay with the cells: a fresh
        // document for the second.
        ASSERT_TRUE(doc.InsertTable(1, String("Zweite")));
        ASSERT_TRUE(doc.DeleteTable(0));
        setUp();
        throughHandlers = results();
    }
    ASSERT_EQ(inTheLoop.size(), throughHandlers.size());
    for (size_t i = 0; i < inTheLoop.size(); ++i) {
        const Result& a = inTheLoop[i];
        const Result& b = throughHandlers[i];
        const std::string what =
            i < std::size(formulas) ? formulas[i] : "F" + std::to_string(i - std::size(formulas) + 1);
        EXPECT_TRUE(a.value == b.value || (std::isnan(a.value) && std::isnan(b.value)))
            << what << ": " << a.value << " / " << b.value;
        EXPECT_EQ(a.error, b.error) << what;
        EXPECT_EQ(a.text, b.text) << what;
        EXPECT_EQ(a.format, b.format) << what;
    }
    // A few known answers, so that both ways are not wrong alike.
    EXPECT_EQ(inTheLoop[0].value, 3.5);
    EXPECT_EQ(inTheLoop[6].value, 6.0);
    EXPECT_EQ(inTheLoop[7].value, 15.0);
    EXPECT_EQ(inTheLoop[12].error, TXERR_FLOATINGPOINT);
    EXPECT_EQ(inTheLoop[38].error, TXERR_FLOATINGPOINT);
    EXPECT_EQ(inTheLoop[40].value, 5.0);
    EXPECT_EQ(inTheLoop[49].value, 30.0);
    EXPECT_EQ(inTheLoop[50].error, TXERR_STACKFULL);
    EXPECT_EQ(inTheLoop[51].value, 3.0);
    EXPECT_EQ(inTheLoop[52].value, 2 + 1 + 0.5 + 36526);
    const double ifs[] = {2.0, 1.0, 2.0, 2.0, 1.0, 2.0};
    for (size_t i = 0; i < std::size(ifs); ++i) EXPECT_EQ(inTheLoop[53 + i].value, ifs[i]) << formulas[53 + i];
    EXPECT_EQ(TxFormulaInterpreter::GetInterpreterCount(), 0u);
}

}  // namespace
