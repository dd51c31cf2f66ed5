/*
 * Moves a query result into a table in two separate steps. The fetch step touches no document and
 * hands over a TxQueryRows; the write step touches no connection, so a caller can look at status,
 * row count and extent in between. Extent and write share the same clipping, which keeps the
 * stored area equal to the cells filled.
 */
#include "data/TxDbImport.h"

#include <algorithm>

#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "vrnconn/VrnConnection.h"

namespace {
constexpr uint16_t MAX_COL = 255;
constexpr uint16_t MAX_ROW = 8191;
}  // namespace

bool TxFetchQueryRows(VrnConnection& rConnection, const String& rSql, uint8_t nOption, uint32_t nMaxRows,
                      TxQueryRows& rRows) {
    rRows = TxQueryRows();
    const bool bDirect = nOption == 1;
    // A direct statement gets its text only at Execute; a prepared one is given it here already,
    // so its status can show an error before Execute runs.
    std::unique_ptr<VrnStatement> pStatement = bDirect ? rConnection.CreateStatement() : rConnection.Prepare(rSql);
    if (!pStatement) {
        rRows.aStatus = rConnection.GetStatus();
        return false;
    }
    if (pStatement->GetStatus().GetCode() == VRN_ERROR || !pStatement->Execute(rSql, bDirect ? 1 : 0)) {
        rRows.aStatus = pStatement->GetStatus();
        pStatement->Close();
        return false;
    }
    const VrnColumnList& rColumns = pStatement->GetColumns();
    for (uint16_t n = 1; n <= rColumns.GetCount(); ++n) rRows.aNames.push_back(rColumns.Get(n)->name);
    bool bOk = true;
    while (rRows.aRows.size() < nMaxRows) {
        if (!pStatement->Fetch()) {
            bOk = pStatement->GetStatus().GetCode() != VRN_ERROR;
            break;
        }
        rRows.aRows.push_back(pStatement->TakeCurrentRow());
    }
    rRows.aStatus = pStatement->GetStatus();
    pStatement->Close();
    // A read that broke off drops the rows got so far; names and status stay for the caller.
    if (!bOk) rRows.aRows.clear();
    return bOk;
}

void TxQueryRowsExtent(const TxQueryRows& rRows, uint16_t nCol1, uint16_t nRow1, uint16_t& rCol2, uint16_t& rRow2) {
    // Both ends are inclusive, and the header takes row nRow1 itself: 3 records from row 4 end at
    // row 7. Ten columns from column 250 would end at 259 and are cut to 255. A result without
    // columns still counts as one.
    const size_t nColumns = std::max<size_t>(rRows.aNames.size(), 1);
    rCol2 = uint16_t(std::min<size_t>(MAX_COL, nCol1 + nColumns - 1));
    rRow2 = uint16_t(std::min<size_t>(MAX_ROW, nRow1 + rRows.aRows.size()));
}

bool TxWriteQueryRows(TxDocument& rDoc, uint16_t nTab, TxImportParams& rParams, const TxQueryRows& rRows) {
    TxDatabaseRangeList* pList = rDoc.GetDBCollection();
    TxDatabaseRange* pRange =
        pList ? pList->GetDBAtArea(nTab, rParams.nCol1, rParams.nRow1, rParams.nCol2, rParams.nRow2) : nullptr;
    if (!pRange) return false;
    const uint16_t nCol1 = rParams.nCol1, nRow1 = rParams.nRow1;
    uint16_t nCol2 = 0, nRow2 = 0;
    TxQueryRowsExtent(rRows, nCol1, nRow1, nCol2, nRow2);

    for (uint16_t c = nCol1; c <= nCol2; ++c) {
        const size_t n = c - nCol1;
        rDoc.SetString(c, nRow1, nTab, n < rRows.aNames.size() ? rRows.aNames[n] : String());
    }
    uint16_t nRow = nRow1;
    for (const auto& pRow : rRows.aRows) {
        if (nRow == MAX_ROW) break;
        ++nRow;
        for (uint16_t c = nCol1; c <= nCol2; ++c) rDoc.SetVariable(c, nRow, nTab, pRow->Get(uint16_t(c - nCol1 + 1)));
    }
    // What the old area held beyond the new one goes.
    if (rParams.nCol2 > nCol2)
        rDoc.DeleteAreaTab(uint16_t(nCol2 + 1), nRow1, rParams.nCol2, rParams.nRow2, nTab, IDF_CONTENTS);
    if (rParams.nRow2 > nRow2)
        rDoc.DeleteAreaTab(nCol1, uint16_t(nRow2 + 1), rParams.nCol2, rParams.nRow2, nTab, IDF_CONTENTS);

    // The record must carry the new area before SetImportParam stores it.
    rParams.nCol2 = nCol2;
    rParams.nRow2 = nRow2;
    pRange->SetImportParam(rParams);
    pRange->SetArea(nTab, nCol1, nRow1, nCol2, nRow2);
    pRange->SetHeader(true);
    pRange->SetByRows(true);
    return true;
}
