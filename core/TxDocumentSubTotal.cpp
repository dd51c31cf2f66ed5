// The document's subtotal and automatic-outline operations: the table
// index is tested, then the table does the work.

#include "core/TxDocument.h"
#include "core/TxParams.h"
#include "core/TxTable.h"

bool TxDocument::DoSubTotals(uint16_t tab, TxSubTotalParams& params) {
    TxTable* table = GetTable(tab);
    return table && table->DoSubTotals(params);
}

void TxDocument::RemoveSubTotals(uint16_t tab, TxSubTotalParams& params) {
    if (TxTable* table = GetTable(tab)) table->RemoveSubTotals(params);
}

bool TxDocument::HasSubTotals(uint16_t tab, const TxSubTotalParams& params) const {
    const TxTable* table = GetTable(tab);
    return table && table->HasSubTotalsOutside(TxArea(tab, params.nCol1, params.nRow1, params.nCol2, params.nRow2));
}

void TxDocument::DoAutoOutline(uint16_t col1, uint16_t row1, uint16_t col2, uint16_t row2, uint16_t tab) {
    if (TxTable* table = GetTable(tab)) table->AutoOutline(col1, row1, col2, row2);
}
