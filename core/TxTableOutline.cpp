// The automatic outline: groups of rows and columns found from the formulas
// that total a run of cells in their own column or row.

#include <algorithm>
#include <vector>

#include "core/TxCell.h"
#include "core/TxFormulaCell.h"
#include "core/TxOutline.h"
#include "core/TxTable.h"

namespace {

// The one reference of a formula cell on this table, corners in order; false
// when the cell is no formula or its code holds another number of
// references.
bool GetSingleRef(const TxCell* cell, uint16_t tab, TxAddress& start, TxAddress& end) {
    if (!cell || cell->GetCellType() != CELLTYPE_FORMULA) return false;
    // The marks tell whether the reference was read at all.
    constexpr uint16_t kUnset = 0xFFFF;
    TxAddress s(kUnset, kUnset, kUnset), e(kUnset, kUnset, kUnset);
    if (!static_cast<const TxFormulaCell*>(cell)->GetRefArea(s, e)) return false;
    if (s.GetTab() != tab || e.GetTab() != tab) return false;
    start = TxAddress(std::min(s.GetCol(), e.GetCol()), std::min(s.GetRow(), e.GetRow()), tab);
    end = TxAddress(std::max(s.GetCol(), e.GetCol()), std::max(s.GetRow(), e.GetRow()), tab);
    return true;
}

// Both ends on the same side of pos, none at pos itself.
bool OneSide(uint16_t first, uint16_t last, uint16_t pos) { return last < pos || first > pos; }

}  // namespace

void TxTable::AutoOutline(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2) {
    if (col1 > col2) std::swap(col1, col2);
    if (row1 > row2) std::swap(row1, row2);
    if (col2 > TX_MAXCOL || row2 > TX_MAXROW) return;
    TxOutlineTable* outline = MakeOutlineTable();
    if (!outline) return;

    // Rows holding a formula in any of the columns.
    std::vector<uint8_t> formulaRows(size_t(row2) - row1 + 1, 0);
    for (uint16_t col = col1; col <= col2; ++col) {
        TxColumnIterator it(columns_[col], row1, row2);
        uint16_t row;
        TxCell* cell;
        while (it.Next(row, cell))
            if (cell->GetCellType() == CELLTYPE_FORMULA) formulaRows[row - row1] = 1;
    }
    bool depthChanged = false;
    TxOutlineArray& rows = outline->GetRowArray();
    for (uint32_t row = row1; row <= row2; ++row) {
        if (!formulaRows[row - row1]) continue;
        for (uint16_t col = col1; col <= col2; ++col) {
            TxAddress start, end;
            if (!GetSingleRef(GetCell(col, uint16_t(row)), tab_, start, end)) continue;
            if (start.GetCol() != col || end.GetCol() != col) continue;
            if (!OneSide(start.GetRow(), end.GetRow(), uint16_t(row))) continue;
            if (rows.Insert(start.GetRow(), end.GetRow(), depthChanged)) break;
        }
    }

    TxOutlineArray& cols = outline->GetColArray();
    for (uint16_t col = col1; col <= col2; ++col) {
        if (columns_[col].IsEmpty()) continue;
        TxColumnIterator it(columns_[col], row1, row2);
        uint16_t row;
        TxCell* cell;
        while (it.Next(row, cell)) {
            TxAddress start, end;
            if (!GetSingleRef(cell, tab_, start, end)) continue;
            if (start.GetRow() != row || end.GetRow() != row) continue;
            if (!OneSide(start.GetCol(), end.GetCol(), col)) continue;
            if (cols.Insert(start.GetCol(), end.GetCol(), depthChanged)) break;
        }
    }
}
