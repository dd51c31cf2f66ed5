// Import of a database query's result into the cells of a database range:
// the first row receives the column names, the rows below the records.
//
// The result is read whole before a cell changes (TxFetchQueryRows), so a
// query that fails half-way, or that returns no row, leaves the range as it
// was. TxWriteQueryRows then writes it from the range's first cell: values
// as the user would enter them (names through SetString, fields through
// SetVariable), the cells of the old area beyond the new one deleted, and
// the range takes the new area with a header, by rows. Rows past 8191 and
// columns past 255 are not read.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/TxParams.h"
#include "rtools/String.h"
#include "vrnconn/VrnStatus.h"

class TxDocument;
class VrnConnection;
class VrnRow;

struct TxQueryRows {
    std::vector<String> aNames;                 // the result's column names
    std::vector<std::unique_ptr<VrnRow>> aRows;  // the records, at most the rows that fit
    VrnStatus aStatus;                          // the statement's outcome
};

// Runs the statement (nOption 1: as it stands, else prepared) and reads at
// most nMaxRows records; false when the statement failed or a read failed.
bool TxFetchQueryRows(VrnConnection& rConnection, const String& rSql, uint8_t nOption, uint32_t nMaxRows,
                      TxQueryRows& rRows);

// The area the rows take from (nCol1, nRow1): last column and last row.
void TxQueryRowsExtent(const TxQueryRows& rRows, uint16_t nCol1, uint16_t nRow1, uint16_t& rCol2, uint16_t& rRow2);

// Writes the rows into the database range with exactly the record's area on
// table nTab and stores the record (with its new area) in it; false when
// there is no such range. The caller checks that the area may be changed.
bool TxWriteQueryRows(TxDocument& rDoc, uint16_t nTab, TxImportParams& rParams, const TxQueryRows& rRows);
