// Cells that the BASIC interpreter and the database import write from
// variables, the goal-seek command and the entry of matrix formulas.
#include <algorithm>

#include "core/TxCell.h"
#include "core/TxDocument.h"
#include "core/TxFormulaCell.h"
#include "core/TxGlobal.h"
#include "core/TxTable.h"
#include "numfmt/NumberFormatter.h"
#include "obgui/Application.h"
#include "plxcore/MdxBase.h"
#include "plxcore/MdxVariable.h"
#include "rtools/Date.h"
#include "rtools/Memory.h"

namespace {

// Entries of string list 25015: the formula language's names of the
// matrix-element function and of the goal-seek function.
constexpr uint16_t kStrMatrixElement = 116;
constexpr uint16_t kStrGoalSeek = 134;

// A BASIC date counts days from 30.12.1899 (serial 0), as the number
// formatter's default null date does.
const Date kBasicNullDate(30, 12, 1899);

String AbsoluteRefText(const TxDocument& doc, uint16_t col, uint16_t row, uint16_t tab, uint16_t curTab) {
    String text;
    MakeRefText(text, &doc, curTab, TxRefAddress(col, row, tab, false, false, false));
    return text;
}

}  // namespace

void TxDocument::SetVariable(uint16_t col, uint16_t row, uint16_t tab, MDXVARIABLE* variable) {
    if (tab > TX_MAXTAB || !GetTable(tab)) return;
    if (!variable) {
        PutCell(col, row, tab, nullptr);
        return;
    }
    switch (variable->GETTYPE()) {
    case MDXEMPTY:
    case MDXNULL:
        PutCell(col, row, tab, nullptr);
        return;
    case MDXINTEGER:
    case MDXLONG:
    case MDXSINGLE:
    case MDXDOUBLE:
    // A money column of a database import is a number too.
    case MDXCURRENCY:
        PutCell(col, row, tab, ObNew<TxValueCell>(variable->GETDOUBLE()));
        return;
    case MDXDATE: {
        // The same day typed into a cell and held by a BASIC variable gives
        // the same serial, whatever null date the formatter counts from.
        NumberFormatter* formatter = GetFormatter();
        double shift = 0.0;
        if (formatter) shift = double(formatter->GetNullDate() - kBasicNullDate);
        TxCell* cell = ObNew<TxValueCell>(variable->GETDOUBLE() - shift);
        const uint32_t key =
            formatter ? formatter->GetStandardFormatKey(2, GetFormatterLanguage(), GetFormatterCountry()) : 0;
        if (key != 0)
            PutCellWithFormat(col, row, tab, cell, key);
        else
            PutCell(col, row, tab, cell);
        return;
    }
    case MDXSTRING:
        PutCell(col, row, tab, ObNew<TxStringCell>(variable->GETSTRING()));
        return;
    case MDXERRORTYPE:
        PutCell(col, row, tab, ObNew<TxStringCell>(String("Error ") + String(MDXBASE::GETERROR())));
        return;
    default:
        PutCell(col, row, tab, ObNew<TxStringCell>(String("[unknown type]")));
        return;
    }
}

bool TxDocument::Solver(uint16_t fCol, uint16_t fRow, uint16_t fTab, uint16_t vCol, uint16_t vRow, uint16_t vTab,
                        const String& target, double& result) {
    result = 0.0;
    if (!ValidColRow(fCol, fRow) || !ValidColRow(vCol, vRow) || fTab > TX_MAXTAB || vTab > TX_MAXTAB ||
        !GetTable(fTab) || !GetTable(vTab))
        return false;
    if (GetCellType(fCol, fRow, fTab) != CELLTYPE_FORMULA || GetCellType(vCol, vRow, vTab) != CELLTYPE_VALUE)
        return false;
    // The formula is compiled on table 0: references to other tables name
    // them, so the search works on any table.
    const String text = String("=") + GetStringResource(kStrGoalSeek) + String("(") +
                        AbsoluteRefText(*this, vCol, vRow, vTab, 0) + String(";") +
                        AbsoluteRefText(*this, fCol, fRow, fTab, 0) + String(";") + target + String(")");
    auto* cell = new (std::nothrow) TxFormulaCell(this, 0, 0, 0, text, 0, MM_NONE);
    if (!cell) return false;
    cell->Interpret();
    const uint16_t error = cell->GetErrCode();
    result = cell->GetValue();
    DeleteCell(cell);
    if (error != 0) result = 0.0;
    return error == 0;
}

void TxDocument::InsertMatrixFormula(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, String text) {
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    if (!ValidColRow(col2, row2)) return;
    uint16_t first = TX_MAXTAB + 1;
    for (uint16_t tab = 0; tab <= TX_MAXTAB && first > TX_MAXTAB; ++tab)
        if (GetTable(tab) && IsTableSelected(tab)) first = tab;
    if (first > TX_MAXTAB) {
        Sound::Beep();
        return;
    }
    auto* origin = new (std::nothrow) TxFormulaCell(this, col1, row1, first, text, 0, MM_ORIGIN);
    if (!origin) return;
    PutCell(col1, row1, first, origin);
    for (uint16_t tab = uint16_t(first + 1); tab <= TX_MAXTAB; ++tab)
        if (GetTable(tab) && IsTableSelected(tab))
            PutCell(col1, row1, tab, TxFormulaCell::CloneAt(this, col1, row1, tab, *origin));

    TxMatrix* matrix = nullptr;
    origin->GetMatrix(matrix);
    const String prefix = matrix ? String("=") + GetStringResource(kStrMatrixElement) + String("(") +
                                       AbsoluteRefText(*this, col1, row1, first, first) + String(";")
                                 : String();
    for (uint16_t tab = first; tab <= TX_MAXTAB; ++tab) {
        if (!GetTable(tab) || !IsTableSelected(tab)) continue;
        for (uint16_t j = col1; j <= col2; ++j) {
            for (uint16_t k = row1; k <= row2; ++k) {
                if (j == col1 && k == row1) continue;
                TxFormulaCell* member = nullptr;
                if (matrix) {
                    const String memberText =
                        prefix + String(uint16_t(k - row1)) + String(";") + String(uint16_t(j - col1)) + String(")");
                    member = new (std::nothrow) TxFormulaCell(this, j, k, tab, memberText, 0, MM_REFERENCE);
                } else {
                    member = new (std::nothrow) TxFormulaCell(this, j, k, tab, text, 0, MM_FORMULA);
                }
                if (member) PutCell(j, k, tab, member);
            }
        }
    }
}
