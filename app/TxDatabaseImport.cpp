/*
 * Fills database ranges with the rows of SQL queries and keeps, per document shell, what open
 * queries need. TxImportDataCommand opens a connection and a query document; the statement comes
 * back through TxExecuteQueryUpdate to TxRefreshDatabaseImport, which finds the range by its query
 * id. TxReImportDataCommand instead runs the stored statement on a connection of its own. Both
 * paths end in TxImportQueryRows, which fetches, checks, writes and records the undo. A range's
 * record holds only a raw connection pointer while the shell's ImportLink owns the connection, so
 * both must change together, and a query document closes before its connection.
 */
#include "app/TxDatabaseImport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "app/TxApplication.h"
#include "app/TxDocShell.h"
#include "core/TxColumn.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxGlobal.h"
#include "core/TxParams.h"
#include "data/TxDbImport.h"
#include "dbfront/KovObject.h"
#include "dbfront/KovQueryDocSh.h"
#include "obgui/MessageBox.h"
#include "plxapp/PlxDispatcher.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxStringItem.h"
#include "view/TxUndo.h"
#include "view/TxUndoImport.h"
#include "view/TxViewFunc.h"
#include "vrnconn/VrnConnection.h"

namespace {

constexpr uint16_t MAX_COL = 255;
constexpr uint16_t MAX_ROW = 8191;

// What a document with open imports holds: the dispatcher its query
// documents send back on, and the connections of its ranges.
struct ImportLink {
    TxDocShellInterface* pShell = nullptr;
    // Made on the first call of TxGetQueryDispatcher; query documents keep its address as their
    // caller, so it has to outlive them.
    std::unique_ptr<PlxDispatcher> pDispatcher;
    // Owns the connections whose raw pointers stand in the ranges' records.
    std::vector<std::unique_ptr<VrnConnection>> aConnections;
};

// The links are held by pointer, so references from GetLink and to a dispatcher stay valid when
// the vector grows.
std::vector<std::unique_ptr<ImportLink>>& Links() {
    static std::vector<std::unique_ptr<ImportLink>> a;
    return a;
}

ImportLink* FindLink(const TxDocShellInterface& rShell) {
    for (auto& p : Links())
        if (p->pShell == &rShell) return p.get();
    return nullptr;
}

ImportLink& GetLink(TxDocShellInterface& rShell) {
    if (ImportLink* p = FindLink(rShell)) return *p;
    auto p = std::make_unique<ImportLink>();
    p->pShell = &rShell;
    Links().push_back(std::move(p));
    return *Links().back();
}

KovObject* Front() {
    TxApplication* p = TxApplication::Get();
    return p ? p->GetKovObject() : nullptr;
}

void ShowError(Window* pParent, uint16_t nId) { ErrorBox(pParent, WB_OK, GetStringResource(nId)).Execute(); }

// Busy while the connection works: input waits.
VrnNotifications BusyNotifications() {
    VrnNotifications a;
    a.busyBegin = [] {
        if (PlxApplication* p = PlxApplication::Get()) p->SetBusy(true);
    };
    a.busyEnd = [] {
        if (PlxApplication* p = PlxApplication::Get()) p->SetBusy(false);
    };
    return a;
}

// A connection to the named data source, connected; null when it is not
// usable.
std::unique_ptr<VrnConnection> Connect(const String& rSource) {
    // The status is tested after opening and again after Activate. The notifications are set in
    // between, so that the busy state already covers the activation; on a failure the unique_ptr
    // drops the connection.
    KovObject* pFront = Front();
    if (!pFront || rSource.IsEmpty()) return nullptr;
    std::unique_ptr<VrnConnection> pConnection = pFront->OpenConnection(rSource);
    if (!pConnection || !pConnection->GetStatus().IsSuccess()) return nullptr;
    pConnection->SetNotifications(BusyNotifications());
    if (!pConnection->Activate() || !pConnection->GetStatus().IsSuccess()) return nullptr;
    return pConnection;
}

// The range the import of the record belongs to: exactly its area on the
// view's table.
TxDatabaseRange* RangeOf(TxDocument& rDoc, uint16_t nTab, const TxImportParams& r) {
    TxDatabaseRangeList* pList = rDoc.GetDBCollection();
    return pList ? pList->GetDBAtArea(nTab, r.nCol1, r.nRow1, r.nCol2, r.nRow2) : nullptr;
}

// Opens the data source and the query document of the range (Daten
// importieren...).
bool StartDatabaseQuery(TxDocShell& rShell, TxDatabaseRange& rRange, TxImportParams aParams, Window* pParent) {
    // Works on its own copy of the record and stores it at the end, so a failed connection leaves
    // the query id and pointer of the range as they were.
    KovObject* pFront = Front();
    std::unique_ptr<VrnConnection> pConnection = Connect(aParams.aDBName);
    if (!pFront || !pConnection) {
        ShowError(pParent, STR_IMPORT_FAILED);
        return false;
    }
    const String& rSql = aParams.aStatement;
    // The query is named after its range; the unnamed range after the document.
    const String aName =
        rRange.GetName() == GetStringResource(TXMSG_DBRANGE_UNNAMED) ? rShell.GetTitle() : rRange.GetName();
    aParams.nQueryShellId =
        pFront->CreateQuerySh(pConnection.get(), &TxGetQueryDispatcher(rShell), aName, KOV_VIEW_SQL, 1,
                              rSql.IsEmpty() ? nullptr : rSql.GetStr(), aParams.nStatementOption, KOV_OPTION_SEND);
    // Taken before the move below, after which pConnection is null; the object itself keeps its
    // address in the link.
    aParams.pConnection = pConnection.get();
    GetLink(rShell).aConnections.push_back(std::move(pConnection));
    rRange.SetImportParam(aParams);
    return true;
}

}  // namespace

PlxDispatcher& TxGetQueryDispatcher(TxDocShell& rShell) {
    ImportLink& r = GetLink(rShell);
    if (!r.pDispatcher) {
        r.pDispatcher = std::make_unique<PlxDispatcher>();
        r.pDispatcher->Push(rShell);
    }
    return *r.pDispatcher;
}

bool TxImportQueryRows(TxDocShellInterface& rShell, VrnConnection& rConnection, uint16_t nTab,
                       TxImportParams& rParams, bool bRecordUndo, Window* pParent) {
    // Range, confirmation, fetch and protection come before the first change, so each early return
    // leaves the cells and the undo list untouched.
    TxDocument& rDoc = *rShell.GetDocument();
    if (!RangeOf(rDoc, nTab, rParams)) return false;
    if (!KovConfirmStatement(rParams.aStatement, pParent)) return false;
    TxQueryRows aRows;
    // Row nRow1 takes the column names, which leaves the rows below it for records: with nRow1 = 4
    // these are rows 5 to 8191, so at most 8187.
    const uint32_t nMaxRows = uint32_t(MAX_ROW - rParams.nRow1);
    if (!TxFetchQueryRows(rConnection, rParams.aStatement, rParams.nStatementOption, nMaxRows, aRows) ||
        aRows.aRows.empty()) {
        ShowError(pParent, STR_IMPORT_FAILED);
        return false;
    }
    uint16_t nCol2 = 0, nRow2 = 0;
    TxQueryRowsExtent(aRows, rParams.nCol1, rParams.nRow1, nCol2, nRow2);
    // The undo covers the larger of the old and the new extent.
    const uint16_t nUndoCol2 = std::max(nCol2, rParams.nCol2), nUndoRow2 = std::max(nRow2, rParams.nRow2);
    // Protection is tested on the same block that the undo saves: if the range ended at row 20 and
    // the new rows end at row 12, everything down to row 20 must be editable.
    if (!rDoc.IsBlockEditable(nTab, rParams.nCol1, rParams.nRow1, nUndoCol2, nUndoRow2)) {
        ShowError(pParent, STR_AREA_PROTECTED);
        return false;
    }
    std::unique_ptr<TxDocument> pUndoDoc;
    std::unique_ptr<TxDatabaseRangeList> pBefore;
    if (bRecordUndo) {
        pUndoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, false, false);
        rDoc.CopyToDocument(rParams.nCol1, rParams.nRow1, nTab, nUndoCol2, nUndoRow2, nTab, IDF_CONTENTS, false,
                            *pUndoDoc);
        if (rDoc.GetDBCollection()) pBefore.reset(rDoc.GetDBCollection()->Clone());
    }
    const uint16_t nCol1 = rParams.nCol1, nRow1 = rParams.nRow1;
    // TxReImportDataCommand refuses a range whose record lacks this flag.
    rParams.bImport = true;
    TxWriteQueryRows(rDoc, nTab, rParams, aRows);
    if (bRecordUndo) {
        // Taken after the write and over the same block as the undo copy, so undo and redo replace
        // the same cells.
        auto pRedoDoc = TxMakeUndoDocument(rDoc, nTab, nTab, false, false);
        rDoc.CopyToDocument(nCol1, nRow1, nTab, nUndoCol2, nUndoRow2, nTab, IDF_CONTENTS, false, *pRedoDoc);
        std::unique_ptr<TxDatabaseRangeList> pAfter(rDoc.GetDBCollection()->Clone());
        TxViewFunc::RecordUndo(rShell, new TxUndoImport(&rShell, nTab, nCol1, nRow1, nUndoCol2, nUndoRow2,
                                                        std::move(pUndoDoc), std::move(pRedoDoc), std::move(pBefore),
                                                        std::move(pAfter)));
    }
    rDoc.SetDirty();
    rShell.PostPaint(0, 0, nTab, MAX_COL, MAX_ROW, nTab, PAINT_GRID, 0);
    // Has to follow RecordUndo: TxDocShell::SetDocumentModified takes a call at the saved undo
    // position for a change without an action and then gives up the way back to the unmodified
    // state.
    rShell.SetDocumentModified(true);
    TxViewFunc::BroadcastDocChanged(rShell);
    return true;
}

bool TxRefreshDatabaseImport(TxDocShellInterface& rShell, uint32_t nQueryId, const String& rSql, uint8_t nOption) {
    KovObject* pFront = Front();
    TxDocument& rDoc = *rShell.GetDocument();
    TxDatabaseRangeList* pList = rDoc.GetDBCollection();
    // Only a query document the front end issued, for a range of this
    // document that keeps its id and connection.
    if (nQueryId == 0 || !pFront || !pFront->GetQuerySh(nQueryId) || !pList) return false;
    for (uint16_t i = 0; TxDatabaseRange* pRange = pList->GetRange(i); ++i) {
        TxImportParams aParams;
        pRange->GetImportParam(aParams);
        if (aParams.nQueryShellId != nQueryId) continue;
        // The null test comes first because two null pointers would compare equal. A mismatch ends
        // the search; later ranges are not tried.
        if (!aParams.pConnection || pFront->GetQuerySh(nQueryId)->GetConnection() != aParams.pConnection) return false;
        uint16_t nTab = 0, c1 = 0, r1 = 0, c2 = 0, r2 = 0;
        pRange->GetArea(nTab, c1, r1, c2, r2);
        aParams.aStatement = rSql;
        aParams.nStatementOption = nOption;
        aParams.bImport = true;
        TxApplication* pApp = TxApplication::Get();
        return TxImportQueryRows(rShell, *aParams.pConnection, nTab, aParams, true, pApp ? pApp->GetFrame() : nullptr);
    }
    return false;
}

void TxExecuteQueryUpdate(PlxRequest& rRequest, TxDocShellInterface& rShell) {
    if (!rRequest.GetArgs()) return;
    const auto* pId = rRequest.GetArgOf<PlxInt32Item>(KOV_SID_QRY_ID);
    const auto* pSql = rRequest.GetArgOf<PlxStringItem>(KOV_SID_QRY_SQL);
    const auto* pFlag = rRequest.GetArgOf<PlxUInt16Item>(KOV_SID_QRY_DIRECT);
    if (!pId || !pSql) return;
    // Only the low byte of the flag counts: 0x0001 gives 1, 0x0100 or a missing item gives 0. The
    // request counts as done even if the refresh returns false.
    TxRefreshDatabaseImport(rShell, uint32_t(pId->GetValue()), pSql->GetValue(),
                            pFlag && (pFlag->GetValue() & 0xFF) != 0 ? 1 : 0);
    rRequest.Done();
}

void TxCloseDatabaseImport(TxDocShellInterface& rShell, TxDatabaseRange& rRange) {
    TxImportParams aParams;
    rRange.GetImportParam(aParams);
    if (!aParams.pConnection && aParams.nQueryShellId == 0) return;
    // The query document goes first, then its connection.
    if (KovObject* pFront = Front()) pFront->DestroyQuerySh(aParams.nQueryShellId);
    if (ImportLink* pLink = FindLink(rShell))
        std::erase_if(pLink->aConnections, [&aParams](const auto& p) { return p.get() == aParams.pConnection; });
    // Stored back at once, since the old pointer now leads to a freed connection. Source,
    // statement and area stay for a later import.
    aParams.nQueryShellId = 0;
    aParams.pConnection = nullptr;
    rRange.SetImportParam(aParams);
}

void TxCloseAllDatabaseImports(TxDocShellInterface& rShell) {
    if (TxDocument* pDoc = rShell.GetDocument())
        if (TxDatabaseRangeList* pList = pDoc->GetDBCollection())
            for (uint16_t i = 0; TxDatabaseRange* pRange = pList->GetRange(i); ++i) TxCloseDatabaseImport(rShell, *pRange);
    // The first pass knew only the ranges still in the list; the second goes through the front
    // end's ids, which start at 1, and tells this shell's query documents by their caller.
    ImportLink* pLink = FindLink(rShell);
    if (!pLink) return;
    // Connections of ranges that went meanwhile (deleted, undone) go too;
    // their query documents first.
    if (KovObject* pFront = Front())
        for (uint32_t nId = 1; nId <= pFront->GetQueryShCount(); ++nId)
            if (KovQueryDocSh* pDoc = pFront->GetQuerySh(nId))
                if (pLink->pDispatcher && pDoc->GetCaller() == pLink->pDispatcher.get()) pFront->DestroyQuerySh(nId);
    // Frees the dispatcher and the remaining connections, which is why the query documents had to
    // go before.
    std::erase_if(Links(), [pLink](const auto& p) { return p.get() == pLink; });
}

bool TxImportDataCommand(TxViewFunc& rView, Window* pParent) {
    KovObject* pFront = Front();
    auto* pShell = dynamic_cast<TxDocShell*>(&rView.GetDocShell());
    TxDatabaseRange* pRange = rView.GetDatabaseRange(true);
    if (!pFront || !pShell || !pRange) return false;
    // The former query closes before the source is chosen, so an empty choice still leaves it
    // closed. The record is read afterwards; read earlier, it would bring the old query id and
    // freed pointer back at SetImportParam.
    TxCloseDatabaseImport(*pShell, *pRange);
    TxImportParams aParams;
    pRange->GetImportParam(aParams);
    const String aSource = pFront->GetConnectionKey(aParams.aDBName);
    if (aSource.IsEmpty()) return false;
    aParams.aDBName = aSource;
    pRange->SetImportParam(aParams);
    uint16_t nTab = 0;
    // The range may have moved or grown since the record was written; RangeOf later asks for an
    // exact match.
    pRange->GetArea(nTab, aParams.nCol1, aParams.nRow1, aParams.nCol2, aParams.nRow2);
    return StartDatabaseQuery(*pShell, *pRange, aParams, pParent);
}

bool TxReImportDataCommand(TxViewFunc& rView, Window* pParent) {
    TxDatabaseRange* pRange = rView.GetDatabaseRange(false);
    if (!pRange) return false;
    TxImportParams aParams;
    pRange->GetImportParam(aParams);
    uint16_t nTab = 0;
    pRange->GetArea(nTab, aParams.nCol1, aParams.nRow1, aParams.nCol2, aParams.nRow2);
    // Without an earlier import or a statement there is nothing to run, and the command ends
    // without a message.
    if (!aParams.bImport || aParams.aStatement.IsEmpty()) return false;
    if (!rView.GetDocument().IsBlockEditable(nTab, aParams.nCol1, aParams.nRow1, aParams.nCol2, aParams.nRow2)) {
        ShowError(pParent, STR_AREA_PROTECTED);
        return false;
    }
    std::unique_ptr<VrnConnection> pConnection = Connect(aParams.aDBName);
    if (!pConnection) {
        ShowError(pParent, STR_IMPORT_FAILED);
        return false;
    }
    // A connection of its own for the run: the range keeps the one of its
    // open query document, if any.
    return TxImportQueryRows(rView.GetDocShell(), *pConnection, nTab, aParams, true, pParent);
}
