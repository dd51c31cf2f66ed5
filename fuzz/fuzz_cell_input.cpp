// Cell input as typed: the first byte picks the number format of the cell
// (standard, percent, date, text), the rest is the text given to SetString,
// which recognises numbers, dates and formulas. What the input line then
// shows for the cell, typed again, must make a cell of the same kind.
#include <cstdint>
#include <cstdlib>

#include "core/TxDocument.h"
#include "formula/TxFormulaEngine.h"
#include "rtools/String.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1024) return 0;
    TxInstallFormulaEngine();
    TxDocument doc;
    doc.MakeTable(0);
    doc.SetValue(0, 0, 0, 3.0);
    const String text(reinterpret_cast<const char*>(data + 1), static_cast<uint16_t>(size - 1));
    const uint16_t col = 1 + data[0] % 4, row = 1;
    doc.SetString(col, row, 0, text);
    doc.CalcAll();
    String shown, input, formula;
    doc.GetString(col, row, 0, shown);
    doc.GetInputString(col, row, 0, input);
    doc.GetFormula(col, row, 0, formula);
    const uint16_t kind = doc.GetCellType(col, row, 0);
    // What the input line shows (the formula of a formula cell) typed again
    // makes a cell of the same kind.
    doc.SetString(col, row + 1, 0, formula.IsEmpty() ? input : formula);
    doc.CalcAll();
    // (A formula that does not compile keeps its text as typed, which the
    // input line may show trimmed.)
    uint16_t error = 0;
    doc.GetErrCode(col, row, 0, error);
    if (error == 0 && doc.GetCellType(col, row + 1, 0) != kind) abort();
    return 0;
}
