// Database queries imported into database ranges.
//
// Daten > Daten importieren... asks the front end for a data source, opens it
// and a query document of the front end on it for the database range at the
// cursor; the range keeps the data source, the query, the query id and the
// open connection (TxImportParams). Each time the user sends the query back
// (KovQryUpdate, slot 12201, on the document's own query dispatcher), the
// range is filled anew: the first row the column names, the rows below the
// records, as one undo step. Import aktualisieren runs the stored query
// again on a connection of its own. A query that reaches no data leaves the
// range as it was (message 45).
//
// The back channel is taken only from a query document the front end issued
// for a range of this document, with the id the range keeps; anything else is
// ignored. A stored statement that is not a query (it may change data) runs
// only after the user confirmed it.
#pragma once

#include <cstdint>

#include "rtools/String.h"

class PlxDispatcher;
class PlxRequest;
class TxDatabaseRange;
class TxDocShell;
class TxDocShellInterface;
class TxImportParams;
class TxViewFunc;
class VrnConnection;
class Window;

constexpr uint16_t TX_SID_IMPORT_DATA = 20335;
constexpr uint16_t TX_SID_REIMPORT_DATA = 20336;
constexpr uint16_t TX_SID_KOV_QRY_UPDATE = 12201;

constexpr uint16_t STR_IMPORT_FAILED = 45;
constexpr uint16_t STR_AREA_PROTECTED = 156;

bool TxImportDataCommand(TxViewFunc& rView, Window* pParent);
bool TxReImportDataCommand(TxViewFunc& rView, Window* pParent);
// 12201 on the document shell: items 12202 (query id), 12203 (SQL text),
// 12204 (flag).
void TxExecuteQueryUpdate(PlxRequest& rRequest, TxDocShellInterface& rShell);

// The query sent back for the id: refills the range that keeps it; false
// when no range of the document keeps that id or the import failed.
bool TxRefreshDatabaseImport(TxDocShellInterface& rShell, uint32_t nQueryId, const String& rSql, uint8_t nOption);
// Runs the record's query and writes its rows into the range of exactly the
// record's area on the table; false (and message 45 or 156) when nothing
// was imported.
bool TxImportQueryRows(TxDocShellInterface& rShell, VrnConnection& rConnection, uint16_t nTab,
                       TxImportParams& rParams, bool bRecordUndo, Window* pParent);

// The range's query document closes and its connection goes.
void TxCloseDatabaseImport(TxDocShellInterface& rShell, TxDatabaseRange& rRange);
// Every range's (the document closes).
void TxCloseAllDatabaseImports(TxDocShellInterface& rShell);
// The dispatcher on which the front end sends this document's queries back:
// it serves the document shell alone, whatever window is active.
PlxDispatcher& TxGetQueryDispatcher(TxDocShell& rShell);
