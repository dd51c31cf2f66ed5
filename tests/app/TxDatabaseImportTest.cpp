// Daten > Daten importieren... on a document window: the data source chosen
// in the front end's list, the query sent back from its window imports the
// rows into the database range at the cursor, is undone and redone, and a
// second send refreshes the range; the back channel takes nothing but the
// range's own query; closing the document closes its query.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "../vrnconn/VrnTestOdbc.h"
#include "app/TxApplication.h"
#include "app/TxDatabaseImport.h"
#include "app/TxDocShell.h"
#include "app/TxTabViewShell.h"
#include "core/TxDatabaseRange.h"
#include "core/TxDocument.h"
#include "core/TxParams.h"
#include "dbfront/KovDatabaseList.h"
#include "dbfront/KovObject.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovConnectionDialog.h"
#include "dbfront/KovSqlWindow.h"
#include "obgui/Controls.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxDispatcher.h"
#include "plxapp/PlxUndoManager.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "view/TxViewFunc.h"
#include "view/TxViewState.h"

namespace {

struct ImportWindow {
    ScriptedDialogs aBoxes;
    TxApplication aApp;
    std::unique_ptr<TxDocShell> pDoc;
    std::unique_ptr<TxTabViewShell> pView;

    ImportWindow() {
        aApp.Init();
        pDoc = std::make_unique<TxDocShell>();
        pDoc->InitNew();
        Doc().SetString(5, 3, 0, String("alt"));  // F4: overwritten by the import, back with undo
        Doc().SetString(9, 0, 0, String("daneben"));  // J1: outside every import
        Doc().SetTableSelected(0, true);
        pView = std::make_unique<TxTabViewShell>(*pDoc, nullptr);
        PlxDispatcher& rDisp = aApp.GetDispatcher();
        if (!rDisp.IsActive(*pDoc)) rDisp.Push(*pDoc);
        pView->SetActive(true);
        if (!rDisp.IsActive(*pView)) rDisp.Push(*pView);
        pDoc->GetUndoManager()->Clear();
    }
    ~ImportWindow() {
        if (pView) pView->SetActive(false);
        if (pDoc && aApp.GetDispatcher().IsActive(*pDoc)) aApp.GetDispatcher().Pop(*pDoc);
        pView.reset();
        pDoc.reset();
        aApp.Exit();
    }
    TxDocument& Doc() { return *pDoc->GetDocument(); }
    KovObject& Front() { return *aApp.GetKovObject(); }
    std::string Text(uint16_t c, uint16_t r) {
        String a;
        Doc().GetString(c, r, 0, a);
        return a.ToUtf8();
    }
    // The import kept by the database range at F1.
    TxImportParams Import() {
        TxImportParams a;
        if (TxDatabaseRange* p = Doc().GetDBAtCursor(5, 0, 0)) p->GetImportParam(a);
        return a;
    }
    // Types the query into the query window and presses Übernehmen.
    void Send(uint32_t nId, const char* pSql) {
        KovQueryDocSh* pQuery = Front().GetQuerySh(nId);
        ASSERT_TRUE(pQuery);
        pQuery->SetSql(String(pSql));
        pQuery->Broadcast(PlxIdHint(KOV_HINT_SQL_CHANGED));  // the window shows it
        pQuery->RunQuery();
        ASSERT_TRUE(pQuery->IsRunOk()) << pQuery->GetStatus().GetDetail().GetMessage().ToUtf8();
        pQuery->SendQueryToCaller(false);
    }
};

class TxDatabaseImportTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!vrntest::SetUpOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        ASSERT_TRUE(KovDatabaseList().SetArgs(String("Beispiel"), vrntest::ConnectString()));
    }
};

TEST_F(TxDatabaseImportTest, ImportRefreshUndoAndClose) {
    ImportWindow w;
    w.Doc().ResetMark();
    w.pView->GetView().GetViewState().SetCurX(5);
    w.pView->GetView().GetViewState().SetCurY(0);
    w.aBoxes.ExpectDialog(RID_KOV_CONNECTION_DIALOG, 1, [](ModalDialog& r) {
        ListBox& rList = static_cast<KovConnectionDialog&>(r).GetList();
        rList.Select(rList.GetEntryPos(String("Beispiel")));
    });
    EXPECT_TRUE(w.aApp.GetDispatcher().Execute(TX_SID_IMPORT_DATA).bExecuted);
    TxImportParams a = w.Import();
    ASSERT_NE(a.nQueryShellId, 0u);
    ASSERT_TRUE(a.pConnection);
    EXPECT_EQ(a.aDBName, String("Beispiel"));

    w.Send(a.nQueryShellId, "SELECT ENAME, JOB, SAL FROM EMP ORDER BY EMPNO");
    EXPECT_EQ(w.Text(5, 0), "ENAME");
    EXPECT_EQ(w.Text(7, 0), "SAL");
    EXPECT_EQ(w.Text(5, 1), "SMITH");
    EXPECT_EQ(w.Text(5, 4), "FORD");
    EXPECT_EQ(w.Doc().GetValue(7, 2, 0), 1600.0);
    a = w.Import();
    EXPECT_TRUE(a.bImport);
    EXPECT_EQ(a.nCol2, 7);
    EXPECT_EQ(a.nRow2, 4);
    EXPECT_EQ(a.aStatement, String("SELECT ENAME, JOB, SAL FROM EMP ORDER BY EMPNO"));

    // Undo puts the old cell back, redo the rows.
    w.aApp.GetDispatcher().Execute(PLX_SID_UNDO);
    EXPECT_EQ(w.Text(5, 3), "alt");
    EXPECT_EQ(w.Text(5, 0), "");
    w.aApp.GetDispatcher().Execute(PLX_SID_REDO);
    EXPECT_EQ(w.Text(5, 3), "KING");

    // Fewer columns and rows: the rest of the old area goes, the range
    // shrinks; the same query id refreshes the same range.
    w.Send(a.nQueryShellId, "SELECT DNAME FROM DEPT WHERE DEPTNO < 30 ORDER BY DEPTNO");
    EXPECT_EQ(w.Text(5, 1), "ACCOUNTING");
    EXPECT_EQ(w.Text(5, 3), "");
    EXPECT_EQ(w.Text(6, 1), "");
    EXPECT_EQ(w.Import().nCol2, 5);
    EXPECT_EQ(w.Import().nRow2, 2);
    EXPECT_EQ(w.Text(9, 0), "daneben");

    // Ignored: no arguments, an id the front end never issued, an id of a
    // query that belongs to no range of this document.
    PlxDispatcher& rBack = TxGetQueryDispatcher(*w.pDoc);
    auto Forged = [&](uint32_t nId) {
        PlxItemSet aArgs(*w.Doc().GetPool(), KOV_SID_QRY_UPDATE, KOV_SID_QRY_COLUMNS);
        aArgs.Put(PlxInt32Item(KOV_SID_QRY_ID, int32_t(nId)));
        aArgs.Put(PlxStringItem(KOV_SID_QRY_SQL, String("SELECT LOC FROM DEPT")));
        aArgs.Put(PlxEnumItem(KOV_SID_QRY_DIRECT, 0));
        return rBack.Execute(KOV_SID_QRY_UPDATE, PLX_CALL_SYNCHRON, &aArgs);
    };
    EXPECT_FALSE(rBack.Execute(KOV_SID_QRY_UPDATE).bDone);
    Forged(977);
    const uint32_t nStray = w.Front().CreateQuerySh(a.pConnection, nullptr, String("x"), KOV_VIEW_SQL, 1, nullptr, 0, 0);
    Forged(nStray);
    EXPECT_EQ(w.Text(5, 1), "ACCOUNTING");
    w.Front().DestroyQuerySh(nStray);

    // Import aktualisieren runs the stored query again on a connection of
    // its own.
    w.Doc().SetString(5, 1, 0, String("anders"));
    EXPECT_TRUE(w.aApp.GetDispatcher().Execute(TX_SID_REIMPORT_DATA).bExecuted);
    EXPECT_EQ(w.Text(5, 1), "ACCOUNTING");

    // Closing the document closes its query and releases its connection.
    const uint32_t nId = a.nQueryShellId;
    w.pView->SetActive(false);
    w.aApp.GetDispatcher().Pop(*w.pDoc);
    w.pView.reset();
    w.pDoc.reset();
    EXPECT_FALSE(w.Front().GetQuerySh(nId));
}

TEST_F(TxDatabaseImportTest, TheFrontEndsFactoryMakesUnconnectedQueries) {
    ImportWindow w;
    const PlxObjectFactory* pFactory = KovQueryDocSh::GetFactory();
    ASSERT_TRUE(pFactory);
    ASSERT_TRUE(pFactory->GetFilter(String("Anfrage")));
    EXPECT_EQ(pFactory->GetFilter(String("Anfrage"))->aWildcard, String("*.kvq"));
    // The spreadsheet's own factory stays the one its file dialogs use.
    EXPECT_EQ(TxDocShell::GetFactory()->GetName(), String("tabrix3"));
    std::unique_ptr<PlxObjectShell> pShell = pFactory->Create();
    auto* pQuery = dynamic_cast<KovQueryDocSh*>(pShell.get());
    ASSERT_TRUE(pQuery);
    EXPECT_EQ(pQuery->GetQueryId(), 0u);
    pQuery->SetSql(String("SELECT 1"));
    pQuery->RunQuery();
    EXPECT_FALSE(pQuery->IsRunOk());
    pQuery->SendQueryToCaller(false);  // no caller: nothing happens
}

TEST_F(TxDatabaseImportTest, FailuresLeaveTheRange) {
    ImportWindow w;
    w.pView->GetView().GetViewState().SetCurX(5);
    w.pView->GetView().GetViewState().SetCurY(0);
    w.aBoxes.ExpectDialog(RID_KOV_CONNECTION_DIALOG, 1, [](ModalDialog& r) {
        ListBox& rList = static_cast<KovConnectionDialog&>(r).GetList();
        rList.Select(rList.GetEntryPos(String("Beispiel")));
    });
    w.aApp.GetDispatcher().Execute(TX_SID_IMPORT_DATA);
    const TxImportParams a = w.Import();
    ASSERT_NE(a.nQueryShellId, 0u);
    // A query without rows: message 45, nothing changes.
    w.aBoxes.ExpectBox(BOX_ERROR, String("Fehler beim Importieren"), RET_OK);
    w.Send(a.nQueryShellId, "SELECT ENAME FROM EMP WHERE 1 = 0");
    EXPECT_EQ(w.Text(5, 3), "alt");
    EXPECT_FALSE(w.Import().bImport);
    // A stored statement that may change data asks first; no leaves it.
    TxImportParams b = w.Import();
    TxDatabaseRange* pRange = w.Doc().GetDBAtCursor(5, 0, 0);
    ASSERT_TRUE(pRange);
    b.aStatement = String("DELETE FROM EMP");
    b.nStatementOption = 1;
    b.bImport = true;
    pRange->SetImportParam(b);
    w.aBoxes.ExpectBox(BOX_QUERY, String(), RET_NO);
    w.aApp.GetDispatcher().Execute(TX_SID_REIMPORT_DATA);
    auto pCheck = vrntest::Connect();
    auto s = pCheck->CreateStatement();
    s->Execute(String("SELECT COUNT(*) FROM EMP"), 1);
    s->Fetch();
    EXPECT_EQ(s->GetCurrentRow()->Get(1)->GETLONG(), 4);
    // Cancelling the choice of a data source starts nothing.
    w.aBoxes.ExpectDialog(RID_KOV_CONNECTION_DIALOG, 0);
    w.aApp.GetDispatcher().Execute(TX_SID_IMPORT_DATA);
    EXPECT_EQ(w.Import().nQueryShellId, 0u);
}

}  // namespace
