// The query document on the SQLite data source of the connection layer's
// tests: checks that never execute, the back channel, the send question, the
// entry object's ids, the result cursor with its column formats, the query
// file commands, and the status with its dialogs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../vrnconn/VrnTestOdbc.h"
#include "dbfront/KovDatabaseList.h"
#include "dbfront/KovDbStatus.h"
#include "dbfront/KovResources.h"
#include "dbfront/KovObject.h"
#include "dbfront/KovQueryDocSh.h"
#include "dbfront/KovSqlWindow.h"
#include "obgui/DialogSeam.h"
#include "plxapp/PlxDispatcher.h"
#include "plxcore/PlxHint.h"
#include "plxcore/PlxIntItem.h"
#include "plxcore/PlxItemSet.h"
#include "plxcore/PlxStringItem.h"
#include "rtools/ObStream.h"
#include "vrnconn/VrnConnection.h"
#include "vrnconn/VrnCursor.h"
#include "vrnconn/VrnParseNode.h"

namespace {

// What a caller received through the back channel.
struct Received {
    // The starting values of nId and nCurrent differ from what the back channel test expects (an
    // id from 1 up, and 0). An argument left out of the request therefore fails the comparison
    // instead of matching by accident.
    uint16_t nSlot = 0;
    int32_t nId = -1;
    String aSql;
    uint16_t nDirect = 0;
    String aRows, aColumns;
    uint32_t nCurrent = 99;
};

// The caller: a shell serving 12201 and 12207 on a dispatcher of its own.
class CallerShell : public PlxShell {
public:
    // Builds one slot for each served id, then the interface over them, and pushes the shell last,
    // when GetInterface has something to return. The interface is handed a bare pointer and a
    // count, so aSlots_ must be complete before it is built.
    CallerShell() {
        for (uint16_t nSlot : {KOV_SID_QRY_UPDATE, KOV_SID_QRY_ALTERNATIVE}) {
            PlxSlot r;
            r.nSlotId = nSlot;
            // The lambda captures nothing and gets its target as rShell. The cast holds because
            // these slots stand only in the interface of a CallerShell.
            r.fnExec = [](PlxRequest& rReq, PlxShell& rShell) { static_cast<CallerShell&>(rShell).Take(rReq); };
            r.fnState = [](PlxItemSet&, PlxShell&) {};
            r.pType = PlxVoidItem::StaticType();
            aSlots_.push_back(r);
        }
        pInterface_ = std::make_unique<PlxInterface>("Caller", 0, 900, nullptr, nullptr, aSlots_.data(),
                                                      uint16_t(aSlots_.size()));
        pInterface_->Init();
        aDispatcher.Push(*this);
    }
    // The shell leaves the dispatcher in the destructor's body, while the dispatcher and the
    // interface still exist; both are members and are destroyed right after it.
    ~CallerShell() override { aDispatcher.Pop(*this); }
    const PlxInterface* GetInterface() const override { return pInterface_.get(); }

    // Copies the arguments by value, so the record can still be read when the request is gone. An
    // argument that is missing leaves the default of Received in place.
    void Take(PlxRequest& rReq) {
        Received r;
        r.nSlot = rReq.GetSlot();
        if (auto* p = rReq.GetArgOf<PlxInt32Item>(KOV_SID_QRY_ID)) r.nId = p->GetValue();
        if (auto* p = rReq.GetArgOf<PlxStringItem>(KOV_SID_QRY_SQL)) r.aSql = p->GetValue();
        if (auto* p = rReq.GetArgOf<PlxEnumItem>(KOV_SID_QRY_DIRECT)) r.nDirect = p->GetValue();
        if (auto* p = rReq.GetArgOf<KovSelectionItem>(KOV_SID_QRY_ROWS)) r.aRows = p->GetValueText();
        if (auto* p = rReq.GetArgOf<KovSelectionItem>(KOV_SID_QRY_COLUMNS)) r.aColumns = p->GetValueText();
        if (auto* p = rReq.GetArgOf<PlxUInt32Item>(KOV_SID_QRY_CURRENT)) r.nCurrent = p->GetValue();
        aReceived.push_back(r);
        rReq.Done();
    }

    PlxDispatcher aDispatcher;
    std::vector<Received> aReceived;

private:
    std::vector<PlxSlot> aSlots_;
    // Declared after aSlots_ and so destroyed before it: the slots the interface was given outlive
    // it.
    std::unique_ptr<PlxInterface> pInterface_;
};

// GoogleTest makes a new fixture object for each test, so each test has a connection and a caller
// of its own, and nothing received in one test is counted in another.
class KovQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp leaves the function at once and the test body is not run, so no test
        // meets the null pConnection.
        if (!vrntest::SetUpOdbc()) GTEST_SKIP() << "the SQLite ODBC driver is not installed";
        pConnection = vrntest::Connect();
    }
    // Counts on a statement of its own, independent of the document under test. COUNT(*) yields
    // exactly one row even for an empty table, so a single Fetch is enough; columns are numbered
    // from 1.
    uint32_t EmpCount() {
        auto s = pConnection->CreateStatement();
        s->Execute(String("SELECT COUNT(*) FROM EMP"), 1);
        s->Fetch();
        return uint32_t(s->GetCurrentRow()->Get(1)->GETLONG());
    }

    std::unique_ptr<VrnConnection> pConnection;
    CallerShell aCaller;
};

TEST_F(KovQueryTest, ChecksNeverExecute) {
    // The check of a statement that changes data prepares it only: the rows
    // stay, whatever the flag.
    for (const bool bDirect : {true, false}) {
        KovQueryDocSh aDoc(1, pConnection.get(), &aCaller.aDispatcher, String("Q"), KOV_VIEW_SQL, 1,
                           String("DELETE FROM EMP"), bDirect);
        aDoc.RunQuery();
        aDoc.RunQuery();
        // EMP has four rows in the test database, as the cursor test's row count shows too. One
        // executed DELETE would make this 0.
        EXPECT_EQ(EmpCount(), 4u) << bDirect;
        // The parser takes queries only: parsed, a DELETE fails the check.
        EXPECT_EQ(aDoc.IsRunOk(), bDirect);
    }
}

TEST_F(KovQueryTest, CheckOutcomes) {
    struct Row {
        const char* pName;
        const char* pSql;
        bool bDirect;
        bool bOk;
        uint16_t nCode;        // front-end status code
        uint16_t nDetailCode;  // the connection layer's
    } aRows[] = {
        {"a query", "SELECT ENAME FROM EMP WHERE DEPTNO = 20", false, true, KOV_STATUS_OK, VRN_SUCCESS},
        {"a syntax error", "SELECT FROM WHERE", false, false, KOV_STATUS_ERROR, VRN_ERROR},
        {"no such table, parsed", "SELECT * FROM NOPE", false, false, KOV_STATUS_ERROR, VRN_ERROR},
        {"no such table, direct", "SELECT * FROM NOPE", true, false, KOV_STATUS_ERROR, VRN_ERROR},
        {"empty and direct", "", true, false, KOV_STATUS_ERROR, VRN_ERROR},
    };
    // The document starts with an empty text and gets its SQL afterwards, so the explicit RunQuery
    // produces the result being compared. No dispatcher is needed, because a check sends nothing.
    // The empty direct text fails once it is run, while the empty document after the loop, which
    // is only constructed, still has KOV_STATUS_OK.
    for (const Row& r : aRows) {
        KovQueryDocSh aDoc(1, pConnection.get(), nullptr, String("Q"), KOV_VIEW_SQL, 1, String(), r.bDirect);
        aDoc.SetSql(String(r.pSql));
        aDoc.RunQuery();
        EXPECT_EQ(aDoc.IsRunOk(), r.bOk) << r.pName;
        EXPECT_EQ(aDoc.GetStatus().GetCode(), r.nCode) << r.pName;
        EXPECT_EQ(aDoc.GetStatus().GetDetail().GetCode(), r.nDetailCode) << r.pName;
        // The message id is compared for failures only, since a success keeps no message; the
        // status tests at the end show that.
        if (!r.bOk) {
            EXPECT_EQ(aDoc.GetStatus().GetMessageId(), STR_KOV_DB_FAILED) << r.pName;
        }
        // Only a text that was parsed and passed its check leaves a parse tree. Direct SQL has
        // none even when it succeeds, so callers have to be ready for null.
        EXPECT_EQ(aDoc.GetParseTreeCopy() != nullptr, r.bOk && !r.bDirect) << r.pName;
    }
    // Nothing to check: no run at all, the first status stays.
    KovQueryDocSh aEmpty(1, pConnection.get(), nullptr, String("Q"), KOV_VIEW_SQL, 1, String(), false);
    EXPECT_FALSE(aEmpty.IsRunOk());
    EXPECT_EQ(aEmpty.GetStatus().GetCode(), KOV_STATUS_OK);
    // An unconnected document refuses.
    KovQueryDocSh aLoose;
    aLoose.SetSql(String("SELECT 1"));
    aLoose.RunQuery();
    EXPECT_EQ(aLoose.GetStatus().GetCode(), KOV_STATUS_ERROR);
}

TEST_F(KovQueryTest, BackChannelCarriesTheQuery) {
    KovObject aObject;
    const uint32_t nId = aObject.CreateQuerySh(pConnection.get(), &aCaller.aDispatcher, String("Abfrage"),
                                               KOV_VIEW_SQL, 1, "SELECT ENAME FROM EMP", 0, KOV_OPTION_SEND);
    // The document belongs to aObject, and this pointer is only borrowed: once the query is closed
    // or destroyed, its id finds nothing.
    KovQueryDocSh* pDoc = aObject.GetQuerySh(nId);
    ASSERT_TRUE(pDoc);
    EXPECT_EQ(pDoc->GetSendPermissions(), 1);
    // The selections are changed in place through the pointers the document hands out. Each
    // travels as an item of its own and arrives as text, row 4 as "4" and column 2 as "2".
    pDoc->GetRowSelection()->push_back(4);
    pDoc->GetColumnSelection()->push_back(2);
    pDoc->SendQueryToCaller(false);
    ASSERT_EQ(aCaller.aReceived.size(), 1u);
    const Received& r = aCaller.aReceived[0];
    EXPECT_EQ(r.nSlot, KOV_SID_QRY_UPDATE);
    EXPECT_EQ(r.nId, int32_t(nId));
    EXPECT_EQ(r.aSql, String("SELECT ENAME FROM EMP"));
    EXPECT_EQ(r.nDirect, 0);
    EXPECT_EQ(r.aRows, String("4"));
    EXPECT_EQ(r.aColumns, String("2"));
    // The 0 was really sent, because Received starts with 99.
    EXPECT_EQ(r.nCurrent, 0u);
    // The alternative slot, and a failed check that sends nothing.
    pDoc->SendQueryToCaller(true);
    EXPECT_EQ(aCaller.aReceived.back().nSlot, KOV_SID_QRY_ALTERNATIVE);
    // Setting and running a bad text replaces the good result of the first check.
    // SendQueryToCaller looks at that result, so the count stays at 2: one update and one
    // alternative.
    pDoc->SetSql(String("SELECT * FROM NOPE"));
    pDoc->RunQuery();
    pDoc->SendQueryToCaller(false);
    EXPECT_EQ(aCaller.aReceived.size(), 2u);
}

TEST_F(KovQueryTest, SendQuestionOnClose) {
    // nAnswer is the result the scripted dialog ends with: 101 sends, 100 sends by the alternative
    // way, and 0 sends nothing. The question is asked even without permissions; then both send
    // buttons are disabled and only button 3 can be used.
    struct Row {
        const char* pName;
        uint32_t nOptions;
        int16_t nAnswer;
        bool bAlternativeEnabled, bSendEnabled;
        size_t nSent;
    } aRows[] = {
        {"send", KOV_OPTION_SEND, 101, false, true, 1},
        {"send nothing", KOV_OPTION_SEND, 0, false, true, 0},
        {"no permissions", 0, 0, false, false, 0},
        {"alternative", KOV_OPTION_SEND | KOV_OPTION_SEND_ALTERNATIVE, 100, true, true, 1},
    };
    for (const Row& r : aRows) {
        // All rows share the fixture's caller, so what the row before sent has to go first, or
        // nSent would have to be a running total.
        aCaller.aReceived.clear();
        KovObject aObject;
        const uint32_t nId = aObject.CreateQuerySh(pConnection.get(), &aCaller.aDispatcher, String("Q"),
                                                   KOV_VIEW_SQL, 1, "SELECT * FROM DEPT", 0, r.nOptions);
        // The expectation is registered before CloseQuerySh, because the dialog opens and is
        // answered inside that call. The lambda may hold r by reference for the same reason: it
        // runs while the row is still in scope.
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_KOV_SEND_QUERY, r.nAnswer, [&r](ModalDialog& rDialog) {
            EXPECT_EQ(FindControl<PushButton>(rDialog, 1)->IsEnabled(), r.bAlternativeEnabled) << r.pName;
            EXPECT_EQ(FindControl<PushButton>(rDialog, 2)->IsEnabled(), r.bSendEnabled) << r.pName;
            EXPECT_TRUE(FindControl<PushButton>(rDialog, 3)->IsEnabled()) << r.pName;
            if (const char* p = std::getenv("KOV_SEND_PNG")) SaveWindowImage(rDialog, String(p));
        });
        aObject.CloseQuerySh(nId);
        EXPECT_EQ(aCaller.aReceived.size(), r.nSent) << r.pName;
        // The query is gone whatever the answer was; the answer decides only about sending.
        EXPECT_FALSE(aObject.GetQuerySh(nId)) << r.pName;
    }
    // A query whose check failed closes without the question.
    KovObject aObject;
    const uint32_t nId = aObject.CreateQuerySh(pConnection.get(), &aCaller.aDispatcher, String("Q"), KOV_VIEW_SQL,
                                               1, "SELECT * FROM NOPE", 0, KOV_OPTION_SEND);
    // The script stays empty to say that no dialog is expected. KOV_OPTION_SEND is set, so only
    // the failed check can be what suppresses the question.
    ScriptedDialogs aScript;
    aObject.CloseQuerySh(nId);
}

TEST_F(KovQueryTest, QueryIdsAreNeverReused) {
    KovObject aObject;
    uint32_t aIds[3];
    for (uint32_t& n : aIds)
        n = aObject.CreateQuerySh(pConnection.get(), &aCaller.aDispatcher, String("Q"), KOV_VIEW_SQL, 1, nullptr, 0,
                                  KOV_OPTION_SEND);
    // Ids start at 1 and count upwards, which leaves 0 free to mean no query.
    EXPECT_EQ(aIds[0], 1u);
    EXPECT_EQ(aIds[2], 3u);
    // The spreadsheet closing its query: no question, nothing sent.
    ScriptedDialogs aScript;
    aObject.DestroyQuerySh(2);
    // Destroying the same id again, the id 0 and an id that was never given out must all do
    // nothing; queries 1 and 3 have to survive it.
    aObject.DestroyQuerySh(2);
    aObject.DestroyQuerySh(0);
    aObject.DestroyQuerySh(77);
    EXPECT_TRUE(aObject.GetQuerySh(1));
    EXPECT_FALSE(aObject.GetQuerySh(2));
    EXPECT_TRUE(aObject.GetQuerySh(3));
    // Id 2 is free by now, yet the next query gets 4. A caller still holding the old 2 therefore
    // finds nothing, and not somebody else's query.
    EXPECT_EQ(aObject.CreateQuerySh(pConnection.get(), nullptr, String("Q"), 7, 1, nullptr, 0, 0), 4u);
    EXPECT_TRUE(aCaller.aReceived.empty());
    EXPECT_EQ(aObject.GetQueryOption(1, KOV_QUERY_OPTION_NONE), String());
    EXPECT_FALSE(aObject.StartAdrPi());
}

TEST_F(KovQueryTest, ResultCursorAndColumnFormats) {
    KovQueryDocSh aDoc(1, pConnection.get(), nullptr, String("Q"), KOV_VIEW_SQL, 1,
                       String("SELECT ENAME, SAL, DEPTNO FROM EMP ORDER BY EMPNO"), false);
    EXPECT_FALSE(aDoc.GetCursor());
    // The cursor is opened by the switch to the browse view, not by the check in the constructor.
    // Row count, column count and column sets are available from here on.
    aDoc.SetViewMode(KOV_VIEW_BROWSE);
    ASSERT_TRUE(aDoc.GetCursor());
    EXPECT_EQ(aDoc.GetRowCount(), 4u);
    ASSERT_EQ(aDoc.GetColumnCount(), 3);
    // Column sets are numbered from 1. GetItem gives null for an item that was not put, so the
    // pointer is asserted before it is used; the cast itself does no check.
    const auto* pName = static_cast<const PlxStringItem*>(aDoc.GetColumnSet(1)->GetItem(KOV_WHICH_COLNAME));
    ASSERT_TRUE(pName);
    EXPECT_EQ(pName->GetValue(), String("ENAME"));
    const auto* pType = static_cast<const KovDbFieldTypeItem*>(aDoc.GetColumnSet(3)->GetItem(KOV_WHICH_FIELDTYPE));
    ASSERT_TRUE(pType);
    EXPECT_EQ(pType->GetValue(), 2);  // a number
    int32_t nMoved = 0;
    EXPECT_TRUE(aDoc.MoveCursor(2, nMoved, 1));
    EXPECT_EQ(nMoved, 2);
    // nMoved reports the distance really covered, not the one asked for. After two rows forward
    // only two lie behind, so a request for -3 yields -2.
    aDoc.MoveCursor(-3, nMoved, 1);
    EXPECT_EQ(nMoved, -2);
    // The width given to ENAME survives the switch to the SQL view and back;
    // a renamed column starts anew.
    aDoc.GetColumnSet(1)->Put(PlxUInt16Item(KOV_WHICH_COLWIDTH, 200));
    // The SQL view gives up the cursor and its column sets, so the width of 200 has to be
    // remembered outside them, by column name. Treat item pointers fetched before, such as pName,
    // as gone from here on.
    aDoc.SetViewMode(KOV_VIEW_SQL);
    EXPECT_FALSE(aDoc.GetCursor());
    EXPECT_FALSE(aDoc.GetColumnSet(1));
    aDoc.SetSql(String("SELECT ENAME, SAL AS GEHALT FROM EMP"));
    aDoc.SetViewMode(KOV_VIEW_BROWSE);
    // Get falls back to the default where nothing was put, so the lambda also works for a column
    // without a width of its own, which then has 80.
    auto Width = [&aDoc](uint16_t n) {
        return static_cast<const PlxUInt16Item&>(aDoc.GetColumnSet(n)->Get(KOV_WHICH_COLWIDTH)).GetValue();
    };
    EXPECT_EQ(Width(1), 200);
    EXPECT_EQ(Width(2), 80);
    // The connection's tables, of every owner.
    EXPECT_TRUE(aDoc.HasTable(String("EMP")));
    EXPECT_FALSE(aDoc.HasTable(String("emp_nicht")));
    // The same mode again does not reopen the cursor.
    const VrnCursor* pCursor = aDoc.GetCursor();
    aDoc.SetViewMode(KOV_VIEW_BROWSE);
    EXPECT_EQ(aDoc.GetCursor(), pCursor);
}

TEST_F(KovQueryTest, AddressBookConnection) {
    // mkdtemp writes the final name over the X characters, so the template has to be a writable
    // array and not a pointer to a literal.
    char aTempl[] = "/tmp/kovdb-adr-XXXXXX";
    ASSERT_TRUE(mkdtemp(aTempl));
    const std::string aDir = aTempl;
    const char* pOld = std::getenv("XDG_CONFIG_HOME");
    // The old value is copied before setenv is called, because the pointer from getenv may no
    // longer be valid once the environment changes.
    const std::string aOld = pOld ? pOld : "";
    // Database settings are looked up under this folder from now on, so the test neither reads nor
    // changes the user's own.
    setenv("XDG_CONFIG_HOME", aTempl, 1);
    const String aName = KovResString(STR_KOV_ADDRESS_SOURCE);
    {
        // The block ends the object and the script before the variable is restored and the folder
        // is deleted.
        KovObject aObject;
        ScriptedDialogs aScript;
        // Nothing stored under the address book's name: message 15506.
        aScript.ExpectBox(BOX_ERROR, KovResString(STR_KOV_NO_ADDRESS_SOURCE), RET_OK);
        EXPECT_FALSE(aObject.CreateAdrConnection());
        // A source that does not connect: its status, and null again.
        ASSERT_TRUE(KovDatabaseList().SetArgs(aName, String("typ=ODBC;dsn=Nirgends;")));
        // The failing source comes before the working one because a connection, once made, is
        // handed out again on later calls. A failure is not remembered: the next call reads the
        // stored string anew.
        aScript.ExpectDialog(RID_KOV_STATUS_DIALOG, RET_OK);
        EXPECT_FALSE(aObject.CreateAdrConnection());
        // Once connected, the same connection every time.
        ASSERT_TRUE(KovDatabaseList().SetArgs(aName, vrntest::ConnectString("pwd=Geheim;")));
        // The password in the stored string is there only to give the last check something to look
        // for. The connection itself works with it.
        VrnConnection* pFirst = aObject.CreateAdrConnection();
        ASSERT_TRUE(pFirst);
        EXPECT_TRUE(pFirst->IsOpen());
        EXPECT_EQ(aObject.CreateAdrConnection(), pFirst);
        // The spreadsheet's side of the string has no password.
        EXPECT_EQ(aObject.GetConnectionArgs(aName).Search(String("Geheim")), STRING_NOTFOUND);
        aObject.DestroyAdrConnection();
    }
    // A variable that was not set before is removed again, not left behind as an empty text. Later
    // tests in this process see the same environment as before.
    if (pOld)
        setenv("XDG_CONFIG_HOME", aOld.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    (void)!std::system(("rm -rf '" + aDir + "'").c_str());
}

TEST_F(KovQueryTest, TableOfTheConnectionIsTheQuery) {
    // The connection is declared before aObject and so is destroyed after it; the document in
    // aObject uses it until its end.
    auto pTable = vrntest::Connect("table=DEPT;");
    KovObject aObject;
    aObject.SetViewOpener({});
    const uint32_t nId = aObject.CreateQuerySh(pTable.get(), nullptr, String("T"), KOV_VIEW_SQL, 1, nullptr, 0, 0);
    KovQueryDocSh& rDoc = *aObject.GetQuerySh(nId);
    // With a null SQL text the document builds its query from the table named in the connection
    // string. The expected text is quoted by the connection itself, so the test does not depend on
    // the driver's quote character.
    EXPECT_EQ(rDoc.GetSql(), String("SELECT * FROM ") + pTable->QuoteIdentifier(String("DEPT")));
    EXPECT_TRUE(rDoc.IsRunOk());
}

TEST_F(KovQueryTest, ColumnTypesBecomeColumnFormats) {
    // Type code, field type, numeric type (the default 3 where none is put),
    // precision, scale; the length is 12 and the scale 2 for every column.
    struct Row {
        // DECIMAL takes precision and scale from the column, here 12 and 2. INTEGER always gets 10
        // and 0, and DOUBLE 0 and 0, although the column says 12 and 2 for them as well.
        // VRN_TYPE_OTHER ends up with the same values as LONGVARCHAR.
        uint16_t nType, nField, nNumeric, nPrecision, nScale;
    } aRows[] = {
        {VRN_TYPE_VARCHAR, 0, 3, 0, 0},  {VRN_TYPE_LONGVARCHAR, 4, 3, 12, 2}, {VRN_TYPE_DECIMAL, 2, 3, 12, 2},
        {VRN_TYPE_BIT, 6, 0, 1, 0},      {VRN_TYPE_TINYINT, 2, 0, 3, 0},      {VRN_TYPE_SMALLINT, 2, 1, 5, 0},
        {VRN_TYPE_INTEGER, 2, 2, 10, 0}, {VRN_TYPE_BIGINT, 0, 3, 20, 0},      {VRN_TYPE_MONEY, 2, 4, 0, 0},
        {VRN_TYPE_DOUBLE, 2, 3, 0, 0},   {VRN_TYPE_BINARY, 7, 3, 0, 0},       {VRN_TYPE_TIMESTAMP, 3, 3, 0, 0},
        {VRN_TYPE_OTHER, 4, 3, 12, 2},   {VRN_TYPE_BOOLEAN, 6, 0, 1, 0},
    };
    // Converting a column needs only the document's item pool, so no connection is given. The
    // document is declared outside the loop because the sets made from its pool must not outlive
    // it.
    KovQueryDocSh aDoc;
    for (const Row& r : aRows) {
        // Each row gets a fresh set. ConvertColumn does not put every item for every type, and a
        // value left over from the row before would hide that.
        PlxItemSet aSet(aDoc.GetTablePool(), KOV_TABLE_WHICH_FIRST, KOV_TABLE_WHICH_LAST);
        VrnColumn aColumn;
        aColumn.name = String("C");
        aColumn.type = r.nType;
        aColumn.length = 12;
        aColumn.scale = 2;
        aColumn.flags = VRN_COLUMN_KEY | VRN_COLUMN_NULLABLE;
        ASSERT_TRUE(aDoc.ConvertColumn(aColumn, aSet)) << r.nType;
        auto Value = [&aSet](uint16_t w) { return static_cast<const PlxUInt16Item&>(aSet.Get(w)).GetValue(); };
        EXPECT_EQ(Value(KOV_WHICH_FIELDTYPE), r.nField) << r.nType;
        EXPECT_EQ(Value(KOV_WHICH_NUMERICTYPE), r.nNumeric) << r.nType;
        EXPECT_EQ(Value(KOV_WHICH_PRECISION), r.nPrecision) << r.nType;
        EXPECT_EQ(Value(KOV_WHICH_SCALE), r.nScale) << r.nType;
        // The key item carries the flag's own bit, whereas the nullable item is reduced to 1.
        EXPECT_EQ(Value(KOV_WHICH_KEY), VRN_COLUMN_KEY) << r.nType;
        EXPECT_EQ(Value(KOV_WHICH_NULLABLE), 1) << r.nType;
    }
    // A type code this system does not know is told once.
    ScriptedDialogs aScript;
    aScript.ExpectBox(BOX_ERROR, String("nicht unterstuetzer Datentyp: 1"), RET_OK);
    PlxItemSet aSet(aDoc.GetTablePool(), KOV_TABLE_WHICH_FIRST, KOV_TABLE_WHICH_LAST);
    VrnColumn aBad;
    aBad.type = 1;
    EXPECT_FALSE(aDoc.ConvertColumn(aBad, aSet));
}

TEST_F(KovQueryTest, StatementsThatChangeDataRunOnlyWhenConfirmed) {
    // The condition 1 = 0 matches no row, so EMP stays unchanged even when the statement really
    // runs. It is direct SQL because the parser accepts queries only.
    KovQueryDocSh aDoc(1, pConnection.get(), nullptr, String("Q"), KOV_VIEW_SQL, 1,
                       String("UPDATE EMP SET SAL = SAL WHERE 1 = 0"), true);
    {
        ScriptedDialogs aScript;
        aScript.ExpectBox(BOX_QUERY, String(), RET_NO);
        aDoc.SetViewMode(KOV_VIEW_BROWSE);
        EXPECT_FALSE(aDoc.GetCursor());
    }
    // Setting the current view mode again does nothing, so the document returns to the SQL view
    // before the second attempt. Without this step the question would not be asked again.
    aDoc.SetViewMode(KOV_VIEW_SQL);
    ScriptedDialogs aScript;
    aScript.ExpectBox(BOX_QUERY, String(), RET_YES);
    aDoc.SetViewMode(KOV_VIEW_BROWSE);
    EXPECT_TRUE(aDoc.GetCursor());
    // Leading blanks, an opening bracket and lower case still make a query, as do a semicolon
    // inside a literal and one at the very end. Anything after a semicolon does not, since a
    // second statement could change data. A text starting with WITH counts as no query, although
    // this one only reads.
    struct Row {
        const char* pSql;
        bool bQuery;
    } aRows[] = {
        {"SELECT * FROM EMP", true},
        {"  (select 1)", true},
        {"SELECT 'a;b' FROM EMP;", true},
        {"SELECT 1; DELETE FROM EMP", false},
        {"DELETE FROM EMP", false},
        {"WITH x AS (SELECT 1) SELECT * FROM x", false},
        {"", false},
    };
    for (const Row& r : aRows) EXPECT_EQ(KovIsQueryText(String(r.pSql)), r.bQuery) << r.pSql;
}

TEST_F(KovQueryTest, QueryFileCommands) {
    char aTempl[] = "/tmp/kovdb-cmd-XXXXXX";
    ASSERT_TRUE(mkdtemp(aTempl));
    const std::string aDir = aTempl;
    const String aPath = String::FromUtf8(aDir + "/abfrage.kvq");
    KovQueryDocSh aDoc(1, pConnection.get(), nullptr, String("Q"), KOV_VIEW_SQL, 1,
                       String("SELECT DNAME FROM DEPT"), false);
    aDoc.AddTableLayout({String("DEPT"), String("D"), String(), Rectangle(1, 2, 30, 40)});
    {
        ScriptedDialogs aScript;
        // The first field tells whether the user confirmed the file dialog; the last case of this
        // test passes false for a cancelled one.
        aScript.ExpectFile({true, aPath, 0});
        aDoc.Execute(KOV_SID_SAVE_QUERY);
        // The count is asserted before the first request is read, since indexing an empty list
        // would be undefined.
        ASSERT_EQ(aScript.GetFileRequests().size(), 1u);
        EXPECT_TRUE(aScript.GetFileRequests()[0].bSave);
        EXPECT_EQ(aScript.GetFileRequests()[0].aFilters[0].aPattern, String("*.kvq"));
    }
    // This document starts out different from the saved one in text, direct flag and layouts, so
    // every value compared after loading must come from the file.
    KovQueryDocSh aOther(2, pConnection.get(), nullptr, String("R"), KOV_VIEW_SQL, 1, String("SELECT 1"), true);
    // RunQuery is not called here: the constructor has checked the text it was given. Loading has
    // to take this good result away again.
    ASSERT_TRUE(aOther.IsRunOk());
    {
        ScriptedDialogs aScript;
        aScript.ExpectFile({true, aPath, 0});
        aOther.Execute(KOV_SID_LOAD_QUERY);
    }
    EXPECT_EQ(aOther.GetSql(), String("SELECT DNAME FROM DEPT"));
    EXPECT_FALSE(aOther.IsDirectSql());
    EXPECT_EQ(aOther.GetTableLayoutCount(), 1u);
    // Loading shows the query; it is not run, so it cannot be sent unchecked.
    EXPECT_FALSE(aOther.IsRunOk());
    // A damaged file: a message, and the query stays as it was.
    const String aBad = String::FromUtf8(aDir + "/kaputt.kvq");
    (void)!std::system(("printf 'nonsense' > '" + aDir + "/kaputt.kvq'").c_str());
    {
        ScriptedDialogs aScript;
        // Two expectations in the order in which they are used: first the file name is chosen,
        // then the message about its content appears.
        aScript.ExpectFile({true, aBad, 0});
        aScript.ExpectBox(BOX_ERROR, String("keine lesbare Abfrage"), RET_OK);
        aOther.Execute(KOV_SID_LOAD_QUERY);
    }
    EXPECT_EQ(aOther.GetSql(), String("SELECT DNAME FROM DEPT"));
    // A name typed without an extension is saved with the query files' one.
    {
        ScriptedDialogs aScript;
        aScript.ExpectFile({true, String::FromUtf8(aDir + "/ohne"), 0});
        aOther.Execute(KOV_SID_SAVE_QUERY);
    }
    // The name given was "ohne", so finding "ohne.kvq" proves that the extension was added. access
    // returns 0 when the file exists.
    EXPECT_EQ(access((aDir + "/ohne.kvq").c_str(), F_OK), 0);
    // A cancelled dialog does nothing.
    {
        ScriptedDialogs aScript;
        aScript.ExpectFile({false, String(), 0});
        aOther.Execute(KOV_SID_SAVE_QUERY);
    }
    (void)!std::system(("rm -rf '" + aDir + "'").c_str());
}

TEST_F(KovQueryTest, QueryWindowChecksAndSends) {
    KovObject aObject;
    // The test builds its window itself, so the object's view opener is emptied first.
    aObject.SetViewOpener({});
    const uint32_t nId = aObject.CreateQuerySh(pConnection.get(), &aCaller.aDispatcher, String("Abfrage1"), KOV_VIEW_SQL,
                                               1, "SELECT * FROM DEPT", 0, KOV_OPTION_SEND);
    KovQueryDocSh& rDoc = *aObject.GetQuerySh(nId);
    // The window works on the document by reference, so it has to be destroyed before aObject,
    // which the order of declaration ensures.
    KovSqlWindow aWindow(aObject, nId, rDoc);
    EXPECT_EQ(aWindow.GetEdit().GetText(), String("SELECT * FROM DEPT"));
    EXPECT_TRUE(aWindow.GetSendButton().IsEnabled());
    aWindow.SetSizePixel(Size(560, 300));
    if (const char* p = std::getenv("KOV_WINDOW_PNG")) SaveWindowImage(aWindow, String(p));
    // A typed text is checked before it is sent.
    aWindow.GetEdit().Type(String("SELECT LOC FROM DEPT"));
    aWindow.GetSendButton().Click();
    ASSERT_EQ(aCaller.aReceived.size(), 1u);
    EXPECT_EQ(aCaller.aReceived[0].aSql, String("SELECT LOC FROM DEPT"));
    // A wrong one shows its status and sends nothing.
    aWindow.GetEdit().Type(String("SELECT LOC FROM NIRGENDS"));
    {
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_KOV_STATUS_DIALOG, RET_OK, [](ModalDialog& r) {
            if (const char* p = std::getenv("KOV_STATUS_PNG")) SaveWindowImage(r, String(p));
        });
        aWindow.GetSendButton().Click();
    }
    // Still the one record from the first click, because the failed check stopped the second send.
    EXPECT_EQ(aCaller.aReceived.size(), 1u);
    // A loaded query file shows in the window (hint 16).
    rDoc.SetSql(String("SELECT 2"));
    // SetSql alone does not reach the window. The hint carries only an id, so the window fetches
    // the text from the document, which must already hold it when the hint is sent.
    rDoc.Broadcast(PlxIdHint(KOV_HINT_SQL_CHANGED));
    EXPECT_EQ(aWindow.GetEdit().GetText(), String("SELECT 2"));
}

// ---- the status and its dialogs

TEST(KovDbStatusTest, CopiesAndComparisons) {
    KovDbStatus a;
    a.SetMessage(KOV_STATUS_ERROR, VrnStatus(VRN_ERROR, String("42S02"), String("no table"), 7, String("d")),
                 STR_KOV_DB_FAILED);
    KovDbStatus b(a);
    EXPECT_TRUE(b == a);
    EXPECT_EQ(b.GetMessage(), KovResString(STR_KOV_DB_FAILED));
    EXPECT_EQ(b.GetDetail().GetNumber(), 7);
    // A success keeps no message; two successes are equal whatever they held.
    KovDbStatus c;
    c.SetMessage(KOV_STATUS_OK, VrnStatus(VRN_ERROR, String(), String("x")), STR_KOV_DB_FAILED);
    // The copy is taken from a success that was given an error detail and a message id, and its
    // message is empty all the same.
    KovDbStatus d(c);
    EXPECT_TRUE(d.GetMessage().IsEmpty());
    KovDbStatus e;
    e.Set(KOV_STATUS_OK, STR_KOV_DB_FAILED);
    // c was given a detail through SetMessage and e was not, yet they compare equal: between
    // successes only the code counts.
    EXPECT_TRUE(e == c);
    EXPECT_FALSE(e == a);
    // Set leaves no detail: code 10.
    EXPECT_EQ(e.GetDetail().GetCode(), VRN_SUCCESS);
}

TEST(KovDbStatusTest, DialogTexts) {
    // For the second row a state, a number and details are passed in, but the dialog must show
    // only the code name, with an empty state, 0 and no details. The driver's particulars appear
    // for VRN_ERROR, as the first row shows.
    struct Row {
        const char* pName;
        VrnStatus aDetail;
        const char* pCodeName;
        const char* pState;
        const char* pNumber;
        const char* pDetails;
    } aRows[] = {
        {"error", VrnStatus(VRN_ERROR, String("42000"), String("Syntaxfehler"), -3, String("Zeile 1")), "ERROR",
         "42000", "-3", "Zeile 1"},
        {"no data", VrnStatus(VRN_NO_DATA_FOUND, String("02000"), String("leer"), 5, String("x")), "NO_DATA_FOUND", "",
         "0", ""},
    };
    for (const Row& r : aRows) {
        KovDbStatus aStatus;
        // The front-end code is an error in both rows, because a success would open no dialog at
        // all.
        aStatus.SetMessage(KOV_STATUS_ERROR, r.aDetail, STR_KOV_DB_FAILED);
        ScriptedDialogs aScript;
        aScript.ExpectDialog(RID_KOV_STATUS_DIALOG, RET_OK, [&r](ModalDialog& rDialog) {
            // The cast relies on the dialog id: the script expects RID_KOV_STATUS_DIALOG, the id
            // of this class.
            auto& d = static_cast<KovDbStatusDialog&>(rDialog);
            EXPECT_EQ(d.GetShownText(2), KovResString(STR_KOV_DB_FAILED)) << r.pName;
            EXPECT_EQ(d.GetShownText(4), String(r.pCodeName)) << r.pName;
            EXPECT_EQ(d.GetShownText(6), String(r.pState)) << r.pName;
            EXPECT_EQ(d.GetShownText(8), String(r.pNumber)) << r.pName;
            EXPECT_EQ(d.GetDetailsText(), String(r.pDetails)) << r.pName;
            EXPECT_FALSE(d.GetShownText(1).IsEmpty()) << r.pName;  // the German label
        });
        KovShowDbStatus(nullptr, aStatus);
    }
    // The details button opens the driver's messages.
    KovDbStatus aStatus;
    aStatus.SetMessage(KOV_STATUS_ERROR, aRows[0].aDetail, STR_KOV_DB_FAILED);
    ScriptedDialogs aScript;
    // The click opens the second dialog while the first is still running, so the expectations are
    // listed in the order of opening, not of closing.
    aScript.ExpectDialog(RID_KOV_STATUS_DIALOG, RET_OK,
                         [](ModalDialog& rDialog) { FindControl<PushButton>(rDialog, 11)->Click(); });
    aScript.ExpectDialog(RID_KOV_STATUS_DETAILS, RET_OK, [](ModalDialog& rDialog) {
        EXPECT_EQ(static_cast<KovDbStatusDetailsDialog&>(rDialog).GetShownText(), String("Zeile 1"));
    });
    KovShowDbStatus(nullptr, aStatus);
    // A success shows nothing.
    KovDbStatus aOk;
    // The script is still active, but both its expectations are used up, so no dialog is expected
    // here.
    KovShowDbStatus(nullptr, aOk);
}

}  // namespace
