// Information: the tests ISTLEER, ISTTEXT, ISTKTEXT, ISTLOG, ISTBEZUG,
// ISTZAHL, ISTFORMEL, ISTNV, ISTFEHL, ISTFEHLER, ISTGERADE and ISTUNGERADE,
// the kind code TYP, the number N, the reference sizes SPALTEN and ZEILEN,
// the positions SPALTE and ZEILE, BEREICHE and the no-operation NOP.
//
// A test of a single reference asks the document about the cell and never
// takes the cell's error code as its own: ISTFEHLER of a failed cell is
// TRUE, not the cell's error. Other kinds of argument are popped and give a
// fixed answer. An error raised while the argument itself is computed ends
// the formula before the test runs, so the error tests only see errors of
// referenced cells. All tests answer logical values (format type 1024).
#include <cmath>
#include <cstdint>

#include "core/TxCell.h"
#include "core/TxCellDocument.h"
#include "core/TxColumn.h"
#include "core/TxFormulaCell.h"
#include "core/TxTable.h"
#include "formula/TxFormulaCode.h"
#include "formula/TxFormulaInterpreter.h"
#include "formula/TxFuncFamilies.h"
#include "numfmt/NumberFormatter.h"

namespace {

void IsBlank(TxFormulaInterpreter& in);
void IsText(TxFormulaInterpreter& in);
void IsNonText(TxFormulaInterpreter& in);
void IsLogical(TxFormulaInterpreter& in);
void Type(TxFormulaInterpreter& in);
void IsRef(TxFormulaInterpreter& in);
void IsNumber(TxFormulaInterpreter& in);
void IsFormula(TxFormulaInterpreter& in);
void IsNa(TxFormulaInterpreter& in);
void IsErr(TxFormulaInterpreter& in);
void IsError(TxFormulaInterpreter& in);
void IsEven(TxFormulaInterpreter& in);
void IsOdd(TxFormulaInterpreter& in);
void Number(TxFormulaInterpreter& in);
void Columns(TxFormulaInterpreter& in);
void Rows(TxFormulaInterpreter& in);
void Column(TxFormulaInterpreter& in);
void Row(TxFormulaInterpreter& in);
void NoOperation(TxFormulaInterpreter& in);
void Areas(TxFormulaInterpreter& in);

constexpr TxHandlerEntry kHandlers[] = {
    {TXOP_ISBLANK, &IsBlank}, {TXOP_ISTEXT, &IsText}, {TXOP_ISNONTEXT, &IsNonText}, {TXOP_ISLOGICAL, &IsLogical},
    {TXOP_TYPE, &Type},       {TXOP_ISREF, &IsRef},   {TXOP_ISNUMBER, &IsNumber},   {TXOP_ISFORMULA, &IsFormula},
    {TXOP_ISNA, &IsNa},       {TXOP_ISERR, &IsErr},   {TXOP_ISERROR, &IsError},     {TXOP_ISEVEN, &IsEven},
    {TXOP_ISODD, &IsOdd},     {TXOP_N, &Number},      {TXOP_COLUMNS, &Columns},     {TXOP_ROWS, &Rows},
    {TXOP_COLUMN, &Column},   {TXOP_ROW, &Row},       {TXOP_NOP, &NoOperation},     {TXOP_AREAS, &Areas},
};

// The kind codes of TYP.
constexpr double kTypeNumber = 1;
constexpr double kTypeText = 2;
constexpr double kTypeLogical = 4;
constexpr double kTypeFormula = 8;
constexpr double kTypeError = 16;

void PushLogical(TxFormulaInterpreter& in, bool value) {
    in.PushDouble(value ? 1.0 : 0.0);
    in.SetFormatType(TXFMT_LOGICAL);
}

// The format type of the cell's number format (16 without a formatter). A
// formula cell keeps the key its last result gave the cell.
uint16_t CellFormatType(const TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    const NumberFormatter* f = in.GetFormatter();
    if (!f) return TXFMT_NUMBER;
    const TxCell* cell = in.GetCell(col, row, tab);
    if (cell && cell->GetCellType() == CELLTYPE_FORMULA)
        return f->GetFormatType(static_cast<const TxFormulaCell*>(cell)->GetFormatKey());
    const TxCellDocument* doc = in.GetDocument();
    const TxTable* table = doc ? doc->GetTable(tab) : nullptr;
    const TxColumn* column = table ? table->GetColumn(col) : nullptr;
    return column ? f->GetFormatType(column->GetNumberFormatKey(row)) : uint16_t(TXFMT_NUMBER);
}

// What the tests of one argument answer for each kind of argument: a cell
// (given by its position), a range, a text and a number.
struct TxCellTest {
    bool (*cell)(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab);
    bool range;
    bool text;
    // For a number: the fixed answer, or, with byRunningType, whether the
    // formula's running format type is the logical one.
    bool number;
    bool byRunningType = false;
};

// Pops the argument and pushes the test's answer. A matrix or a count is
// popped as a number, which fails with 504.
void RunTest(TxFormulaInterpreter& in, const TxCellTest& test) {
    bool answer = false;
    switch (in.GetTopType()) {
    case TXSTACK_SINGLEREF: {
        uint16_t col, row, tab;
        in.PopSingleRef(col, row, tab);
        answer = test.cell(in, col, row, tab);
        break;
    }
    case TXSTACK_DOUBLEREF: {
        uint16_t c1, r1, t1, c2, r2, t2;
        in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
        answer = test.range;
        break;
    }
    case TXSTACK_STRING:
        in.PopStringEntry();
        answer = test.text;
        break;
    default:
        in.PopNumber();
        answer = test.byRunningType ? in.GetRunningFormatType() == TXFMT_LOGICAL : test.number;
        break;
    }
    if (!in.HasError()) PushLogical(in, answer);
}

bool CellIsBlank(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    uint16_t type = in.GetCellType(col, row, tab);
    return type == CELLTYPE_NONE || type == CELLTYPE_NOTE;
}

// A text or rich-text cell, or a formula with a text result, without an
// error code.
bool CellIsText(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    return in.GetCellError(col, row, tab) == 0 && in.HasCellString(col, row, tab);
}

bool CellIsNonText(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    return !CellIsText(in, col, row, tab);
}

bool CellIsNumber(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    return in.GetCellError(col, row, tab) == 0 && in.HasCellNumber(col, row, tab);
}

// A number shown in a logical format (a formula's logical result takes
// that format when it is computed).
bool CellIsLogical(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    return CellIsNumber(in, col, row, tab) && CellFormatType(in, col, row, tab) == TXFMT_LOGICAL;
}

bool CellIsRef(TxFormulaInterpreter&, uint16_t, uint16_t, uint16_t) { return true; }

bool CellIsFormula(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    return in.GetCellType(col, row, tab) == CELLTYPE_FORMULA;
}

bool CellIsNa(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    return in.GetCellError(col, row, tab) == TXERR_NOTAVAILABLE;
}

bool CellIsErr(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    uint16_t error = in.GetCellError(col, row, tab);
    return error != 0 && error != TXERR_NOTAVAILABLE;
}

bool CellIsError(TxFormulaInterpreter& in, uint16_t col, uint16_t row, uint16_t tab) {
    return in.GetCellError(col, row, tab) != 0;
}

// Columns: cell, range, text, number.
void IsBlank(TxFormulaInterpreter& in) { RunTest(in, {&CellIsBlank, false, false, false}); }
void IsText(TxFormulaInterpreter& in) { RunTest(in, {&CellIsText, false, true, false}); }
void IsNonText(TxFormulaInterpreter& in) { RunTest(in, {&CellIsNonText, true, false, true}); }
void IsLogical(TxFormulaInterpreter& in) { RunTest(in, {&CellIsLogical, false, false, false, true}); }
void IsRef(TxFormulaInterpreter& in) { RunTest(in, {&CellIsRef, true, false, false}); }
void IsNumber(TxFormulaInterpreter& in) { RunTest(in, {&CellIsNumber, false, false, true}); }
void IsFormula(TxFormulaInterpreter& in) { RunTest(in, {&CellIsFormula, false, false, false}); }
void IsNa(TxFormulaInterpreter& in) { RunTest(in, {&CellIsNa, false, false, false}); }
void IsErr(TxFormulaInterpreter& in) { RunTest(in, {&CellIsErr, false, false, false}); }
void IsError(TxFormulaInterpreter& in) { RunTest(in, {&CellIsError, false, false, false}); }

// The whole part of a number, or of a cell holding a number (whose error
// code is set; an empty cell is 0); 504 for a cell of another kind and any
// other argument.
void TestParity(TxFormulaInterpreter& in, bool even) {
    double value = 0.0;
    switch (in.GetTopType()) {
    case TXSTACK_NUMBER:
        value = in.PopDouble();
        break;
    case TXSTACK_SINGLEREF: {
        uint16_t col, row, tab;
        in.PopSingleRef(col, row, tab);
        if (!in.HasCellNumber(col, row, tab) && !in.IsCellEmpty(col, row, tab)) {
            in.PushError(TXERR_BADARG);
            return;
        }
        value = in.GetCellValue(col, row, tab);
        break;
    }
    default:
        in.PushError(TXERR_BADARG);
        return;
    }
    if (in.HasError()) return;
    // The remainder of C's fmod keeps the sign: -3 leaves -1, which is odd.
    bool isEven = std::fmod(std::floor(value), 2.0) == 0;
    PushLogical(in, isEven == even);
}

void IsEven(TxFormulaInterpreter& in) { TestParity(in, true); }
void IsOdd(TxFormulaInterpreter& in) { TestParity(in, false); }

// TYP: 1 number, 2 text, 4 logical value, 8 formula, 16 error value. A cell
// that is empty or only a note reads as a number; a range has no kind: 504. The kind
// code drops a format type taken over from its argument.
void Type(TxFormulaInterpreter& in) {
    double kind = kTypeNumber;
    switch (in.GetTopType()) {
    case TXSTACK_SINGLEREF: {
        uint16_t col, row, tab;
        in.PopSingleRef(col, row, tab);
        uint16_t type = in.GetCellType(col, row, tab);
        if (in.GetCellError(col, row, tab) != 0)
            kind = kTypeError;
        else if (type == CELLTYPE_STRING || type == CELLTYPE_EDIT)
            kind = kTypeText;
        else if (type == CELLTYPE_FORMULA)
            kind = kTypeFormula;
        else if (type == CELLTYPE_VALUE)
            kind = CellFormatType(in, col, row, tab) == TXFMT_LOGICAL ? kTypeLogical : kTypeNumber;
        else
            kind = kTypeNumber;  // an empty cell reads as the number 0
        break;
    }
    case TXSTACK_DOUBLEREF:
        in.PushError(TXERR_BADARG);
        return;
    case TXSTACK_STRING:
        in.PopStringEntry();
        kind = kTypeText;
        break;
    default:
        in.PopNumber();
        kind = in.GetRunningFormatType() == TXFMT_LOGICAL ? kTypeLogical : kTypeNumber;
        break;
    }
    if (in.HasError()) return;
    in.SetPlainNumberResult();
    in.PushDouble(kind);
}

// N: a number stays as it is; a cell gives its value (0 without a number)
// and passes its error code on; a range or a text gives 0.
void Number(TxFormulaInterpreter& in) {
    switch (in.GetTopType()) {
    case TXSTACK_NUMBER:
        break;
    case TXSTACK_SINGLEREF: {
        uint16_t col, row, tab;
        in.PopSingleRef(col, row, tab);
        double v = in.GetCellValue(col, row, tab);
        if (in.HasError()) return;
        in.PushDouble(v);
        break;
    }
    case TXSTACK_DOUBLEREF: {
        uint16_t c1, r1, t1, c2, r2, t2;
        in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
        in.PushDouble(0.0);
        break;
    }
    case TXSTACK_STRING:
        in.PopStringEntry();
        in.PushDouble(0.0);
        break;
    default:
        in.PushError(TXERR_BADARG);
        return;
    }
    in.ResetRunningFormatType();
}

// SPALTEN and ZEILEN: the columns or rows of every argument added up, each
// range over all its tables; a single reference counts 1.
void CountExtent(TxFormulaInterpreter& in, bool columns) {
    in.SetPlainNumberResult();
    uint8_t count = in.PopCount();
    double total = 0;
    for (uint16_t i = 0; i < count && !in.HasError(); ++i) {
        switch (in.GetTopType()) {
        case TXSTACK_DOUBLEREF: {
            uint16_t c1, r1, t1, c2, r2, t2;
            in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
            if (t2 >= t1) {
                int32_t tables = int32_t(t2) - t1 + 1;
                int32_t extent = columns ? int32_t(c2) - c1 + 1 : int32_t(r2) - r1 + 1;
                total += double(tables) * extent;
            }
            break;
        }
        case TXSTACK_SINGLEREF: {
            uint16_t col, row, tab;
            in.PopSingleRef(col, row, tab);
            total += 1;
            break;
        }
        default:
            in.SetError(TXERR_BADARG);
            return;
        }
    }
    if (!in.HasError()) in.PushDouble(total);
}

void Columns(TxFormulaInterpreter& in) { CountExtent(in, true); }
void Rows(TxFormulaInterpreter& in) { CountExtent(in, false); }

// SPALTE and ZEILE: the first column or row of the reference, counted from
// 1; without an argument the formula cell's own.
void Position(TxFormulaInterpreter& in, bool column) {
    in.SetPlainNumberResult();
    uint8_t count = in.PopCount();
    if (count > 1) {
        in.PushError(TXERR_BADARG);
        return;
    }
    uint16_t value = column ? in.GetCol() : in.GetRow();
    if (count == 1) {
        switch (in.GetTopType()) {
        case TXSTACK_DOUBLEREF: {
            uint16_t c1, r1, t1, c2, r2, t2;
            in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
            value = column ? c1 : r1;
            break;
        }
        case TXSTACK_SINGLEREF: {
            uint16_t col, row, tab;
            in.PopSingleRef(col, row, tab);
            value = column ? col : row;
            break;
        }
        default:
            in.PushError(TXERR_BADARG);
            return;
        }
    }
    in.PushDouble(double(value) + 1);
}

void Column(TxFormulaInterpreter& in) { Position(in, true); }
void Row(TxFormulaInterpreter& in) { Position(in, false); }

// The no-operation leaves the stack as it is.
void NoOperation(TxFormulaInterpreter&) {}

// Pops one reference of any kind; false (error 504) for another entry.
bool PopReference(TxFormulaInterpreter& in) {
    switch (in.GetTopType()) {
    case TXSTACK_SINGLEREF: {
        uint16_t col, row, tab;
        in.PopSingleRef(col, row, tab);
        return true;
    }
    case TXSTACK_DOUBLEREF: {
        uint16_t c1, r1, t1, c2, r2, t2;
        in.PopDoubleRef(c1, r1, t1, c2, r2, t2);
        return true;
    }
    default:
        in.PushError(TXERR_BADARG);
        return false;
    }
}

// BEREICHE: the number of references. A count entry among the arguments
// heads a group of that many references, which stands for the group's size;
// with several groups the last one popped (the leftmost) counts.
void Areas(TxFormulaInterpreter& in) {
    in.SetPlainNumberResult();
    uint8_t count = in.PopCount();
    double group = 1;
    for (uint16_t i = 0; i < count && !in.HasError(); ++i) {
        if (in.GetTopType() == TXSTACK_BYTE) {
            uint8_t k = in.PopCount();
            group = k;
            for (uint16_t j = 0; j < k && !in.HasError(); ++j) PopReference(in);
        } else {
            PopReference(in);
        }
    }
    if (!in.HasError()) in.PushDouble(double(count) - 1 + group);
}

}  // namespace

void TxRegisterFunctionsInformation(TxOpHandlerTable& table) { TxRegisterHandlers(table, kHandlers); }
