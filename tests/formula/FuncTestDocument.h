// A document for the tests of the function families: two real tables, cells
// set the way the input line sets them (a text beginning with "=" becomes a
// formula cell), and Eval, which compiles a formula text and interprets it
// over the document as the formula of a cell.
#pragma once

#include <cmath>
#include <cstddef>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/TxFormulaCell.h"
#include "formula/TxFormulaCompiler.h"
#include "formula/TxFormulaEngine.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxMatrix.h"
#include "tests/support/TxTablesTestDocument.h"

struct FuncResult {
    uint16_t compileError = 0;
    uint16_t kind = 0;
    double number = 0;
    std::string text;
    uint16_t error = 0;
    // The running format type of the result, as the key's type tells it.
    uint16_t formatType = 0;
    std::unique_ptr<TxMatrix> matrix;
};

// Expected outcome of a row: a number, a text, or an error code.
struct Expect {
    enum Kind { kNumber, kText, kError } kind;
    double number = 0;
    const char* text = "";
    uint16_t error = 0;

    static Expect Num(double v) { return Expect{kNumber, v, "", 0}; }
    static Expect Text(const char* s) { return Expect{kText, 0, s, 0}; }
    static Expect Err(uint16_t e) { return Expect{kError, 0, "", e}; }
};

// One row of a function test table: what it tests, the formula, the outcome
// (its source is said by the file or the row), the tolerance of a number
// (0: exact), and where this program answers otherwise on purpose.
struct FuncRow {
    const char* name;
    const char* formula;
    Expect expect;
    double tolerance;
    const char* differs;
};

// A row compared exactly.
struct FuncExactRow {
    const char* name;
    const char* formula;
    Expect expect;
    const char* differs;
};

// The test document with the names of all its tables ("Tabelle1", ...).
class FuncTablesDocument : public TxTablesTestDocument {
public:
    bool GetTableName(uint16_t tab, String& name) const override {
        name = String();
        if (tab > 255 || !tables[tab]) return false;
        name = String("Tabelle") + String(uint16_t(tab + 1));
        return true;
    }
    bool GetTableIndex(const String& name, uint16_t& tab) const override {
        String n;
        for (uint16_t i = 0; i < 256; ++i)
            if (GetTableName(i, n) && n.EqualsIgnoreCase(name)) {
                tab = i;
                return true;
            }
        tab = 0;
        return false;
    }
};

class FuncTestDocument {
public:
    FuncTestDocument() {
        TxInstallFormulaEngine();
        doc.MakeTable(0);
        doc.MakeTable(1);
    }

    // Puts a text into a cell as typed: "=..." a formula, "2" a number, else
    // a text.
    void Set(uint16_t col, uint16_t row, const char* text, uint16_t tab = 0) {
        doc.Table(tab).SetString(col, row, String(text));
    }
    void Value(uint16_t col, uint16_t row, double v, uint16_t tab = 0) { doc.Value(col, row, tab, v); }
    void Text(uint16_t col, uint16_t row, const char* s, uint16_t tab = 0) { doc.Text(col, row, tab, s); }
    void Note(uint16_t col, uint16_t row, uint16_t tab = 0) { doc.Note(col, row, tab); }
    TxFormulaCell* Formula(uint16_t col, uint16_t row, uint16_t tab = 0) {
        TxCell* c = doc.GetCell(col, row, tab);
        return c && c->GetCellType() == CELLTYPE_FORMULA ? static_cast<TxFormulaCell*>(c) : nullptr;
    }

    // The formula computed as the formula of cell (col, row, tab).
    FuncResult Eval(const std::string& formula, uint16_t col = 20, uint16_t row = 50, uint16_t tab = 0) {
        FuncResult r;
        TxFormulaCode tokens, rpn;
        {
            TxFormulaCompiler scanner(doc.GetFormulaContext(), col, row, tab);
            r.compileError = scanner.CompileText(String(formula.c_str()), tokens);
        }
        if (r.compileError == 0) {
            TxFormulaCompiler parser(doc.GetFormulaContext(), col, row, tab);
            r.compileError = parser.CompileRPN(tokens, rpn);
        }
        if (r.compileError != 0) return r;
        String text;
        uint32_t key = 0;
        TxFormulaInterpreter in(&doc, rpn.GetData(), rpn.GetLength());
        r.kind = in.Interpret(col, row, tab, text, r.number, key, r.error, r.matrix);
        r.text = std::string(text.GetStr(), text.Len());
        r.formatType = doc.formatter.GetFormatType(key);
        return r;
    }

    // Checks the outcome of a formula; name tells the row in messages.
    void Check(const char* name, const std::string& formula, const Expect& e, double tolerance = 0) {
        FuncResult r = Eval(formula);
        ASSERT_EQ(r.compileError, 0) << name << ": " << formula;
        switch (e.kind) {
        case Expect::kNumber:
            EXPECT_EQ(r.error, 0) << name << ": " << formula;
            EXPECT_EQ(r.kind, TXRESULT_NUMBER) << name << ": " << formula;
            if (tolerance == 0)
                EXPECT_EQ(r.number, e.number) << name << ": " << formula;
            else
                EXPECT_NEAR(r.number, e.number, tolerance) << name << ": " << formula;
            break;
        case Expect::kText:
            EXPECT_EQ(r.error, 0) << name << ": " << formula;
            EXPECT_EQ(r.kind, TXRESULT_STRING) << name << ": " << formula;
            EXPECT_EQ(r.text, e.text) << name << ": " << formula;
            break;
        case Expect::kError:
            EXPECT_EQ(r.error, e.error) << name << ": " << formula;
            break;
        }
    }

    // Checks every row of a table.
    template <std::size_t N>
    void CheckRows(const FuncRow (&rows)[N]) {
        for (const FuncRow& r : rows) Check(r.name, r.formula, r.expect, r.tolerance);
    }
    template <std::size_t N>
    void CheckRows(const FuncExactRow (&rows)[N]) {
        for (const FuncExactRow& r : rows) Check(r.name, r.formula, r.expect);
    }

    FuncTablesDocument doc;
};
