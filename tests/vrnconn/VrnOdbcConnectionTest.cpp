/*
 * Drives the ODBC connection kind against SQLite databases: data sources, refused connection
 * strings, table descriptions, typed values, parameters and cursors. A test usually gets an open
 * connection from vrntest::Connect and then works with a statement, whose rows come one at a time
 * from Fetch, or with a cursor, which keeps the rows it has read and can move back to them.
 * Manager, connection, statement and cursor each have a status of their own, which later calls
 * change, so it is checked right after the call it belongs to.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "VrnTestOdbc.h"
#include "vrnconn/VrnCursor.h"

namespace {

class VrnOdbc : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!vrntest::SetUpOdbc())
            GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    }
};

std::string Utf8(const String& s) { return s.ToUtf8(); }

}  // namespace

TEST_F(VrnOdbc, DriversAndDataSources)
{
    auto& m = GetConnectionManager();
    // The exact comparison holds only while the configuration lists just the two test sources; a
    // further one would break it.
    EXPECT_EQ(Utf8(m.GetDataSources("odbc")), "TabrixTest;TabrixOther");
    EXPECT_EQ(Utf8(m.GetDataSources("DBF")), "*");
}

TEST_F(VrnOdbc, KindsWithoutDriverAndBadStrings)
{
    // A known kind without a driver and an unknown kind get different messages. An empty string is
    // treated as an unknown kind with an empty name.
    const struct {
        const char* text;
        const char* message;
    } rows[] = {
        {"typ=DB2;dsn=x;", "Die Verbindungsart \"DB2\" kann nicht geöffnet werden: Treiber nicht verfügbar."},
        {"typ=WSQL;dsn=x;", "Die Verbindungsart \"WSQL\" kann nicht geöffnet werden: Treiber nicht verfügbar."},
        {"typ=Oracle;dsn=x;pwd=geheim;", "Die Verbindungsart \"Oracle\" ist unbekannt."},
        {"", "Die Verbindungsart \"\" ist unbekannt."},
    };
    for (const auto& row : rows) {
        auto& m = GetConnectionManager();
        EXPECT_FALSE(m.OpenConnection(row.text)) << row.text;
        // No connection was made that could hold the error, so it is in the manager's status.
        EXPECT_EQ(m.GetStatus().GetCode(), VRN_ERROR);
        EXPECT_EQ(Utf8(m.GetStatus().GetMessage()), row.message);
        EXPECT_EQ(Utf8(m.GetStatus().GetDetails()).find("geheim"), std::string::npos);
    }
}

TEST_F(VrnOdbc, FailedConnectNamesTheSourceButNeverThePassword)
{
    auto c = GetConnectionManager().OpenConnection("typ=ODBC;dsn=Fehlt;uid=anna;pwd=geheim;");
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->Activate());
    EXPECT_FALSE(c->IsOpen());
    const VrnStatus& s = c->GetStatus();
    EXPECT_EQ(s.GetCode(), VRN_ERROR);
    // An SQLSTATE has five characters. Which one comes is left open, as it is up to the driver
    // manager.
    EXPECT_EQ(s.GetState().Len(), 5);
    // rfind with position 0 tests for a prefix, because the driver's own words may follow.
    EXPECT_EQ(Utf8(s.GetMessage()).rfind("Die Verbindung zur Datenquelle \"Fehlt\" ist fehlgeschlagen.", 0), 0u);
    for (const String& text : {s.GetState(), s.GetMessage(), s.GetDetails()})
        EXPECT_EQ(text.Search("geheim"), STRING_NOTFOUND) << Utf8(text);
    // Operations on a connection that is not open fail with a status.
    String name;
    EXPECT_FALSE(c->NextTable(name, true, 0, VrnAnyOwner));
    // NextTable also returns false at the end of the list; only the status tells the two cases
    // apart.
    EXPECT_EQ(c->GetStatus().GetCode(), VRN_ERROR);
}

TEST_F(VrnOdbc, TablesAndColumns)
{
    auto c = vrntest::Connect("table=EMP;");
    ASSERT_TRUE(c && c->IsOpen());
    EXPECT_EQ(Utf8(c->GetTableName()), "EMP");
    EXPECT_EQ(Utf8(c->GetQualifier()), "TabrixTest");
    std::set<std::string> tables;
    String name;
    for (bool first = true; c->NextTable(name, first, 0, VrnAnyOwner); first = false)
        tables.insert(Utf8(name));
    // Only presence is checked, since other tests here create tables of their own, such as NOTES
    // and MEMO.
    EXPECT_TRUE(tables.count("EMP") && tables.count("DEPT") && tables.count("SALES"));

    auto sales = c->GetTable("SALES");
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->open, 1);
    // ID and REGION form the key together, so the key flag has to appear on both columns.
    const struct {
        const char* name;
        uint16_t type;
        bool key;
    } expected[] = {{"ID", VRN_TYPE_INTEGER, true}, {"REGION", VRN_TYPE_VARCHAR, true},
                    {"AMOUNT", VRN_TYPE_DOUBLE, false}  /* the SQLite driver's type of NUMERIC */, {"NOTE", VRN_TYPE_LONGVARCHAR, false}};
    ASSERT_EQ(sales->columns.GetCount(), 4);
    for (uint16_t i = 1; i <= 4; ++i) {
        const VrnColumn& col = *sales->columns.Get(i);
        EXPECT_EQ(Utf8(col.name), expected[i - 1].name);
        EXPECT_EQ(col.type, expected[i - 1].type) << expected[i - 1].name;
        // The bit is masked out, so other flags on the column do not matter.
        EXPECT_EQ((col.flags & VRN_COLUMN_KEY) != 0, expected[i - 1].key) << expected[i - 1].name;
    }
    EXPECT_EQ(sales->columns.Get(2)->length, 20u);

    EXPECT_FALSE(c->GetTable("NOPE"));
    EXPECT_EQ(Utf8(c->GetStatus().GetMessage()), "Die Tabelle \"NOPE\" gibt es nicht.");
    // "_" in a name is a pattern for the driver, but only the table itself counts.
    EXPECT_FALSE(c->GetTable("EM_"));
}

TEST_F(VrnOdbc, FetchedValuesByTypeCode)
{
    auto c = vrntest::Connect();
    ASSERT_TRUE(c);
    auto s = c->Prepare("SELECT EMPNO, ENAME, HIREDATE, SAL, COMM FROM EMP WHERE EMPNO = ?");
    ASSERT_EQ(s->GetStatus().GetCode(), VRN_SUCCESS) << Utf8(s->GetStatus().GetMessage());
    // The result columns are known after Prepare, before any value is set or a row is read.
    ASSERT_EQ(s->GetColumns().GetCount(), 5);
    EXPECT_EQ(Utf8(s->GetColumns().Get(2)->name), "ENAME");
    // Parameters count from 1. The value is a text although EMPNO is an integer, and the row must
    // be found all the same.
    s->SetParameter(1, "7369");
    // Without a text of its own, Execute runs the prepared statement.
    ASSERT_TRUE(s->Execute(String(), 0)) << Utf8(s->GetStatus().GetMessage());
    ASSERT_TRUE(s->Fetch());
    const VrnRow& r = *s->GetCurrentRow();
    EXPECT_EQ(r.Get(1)->GETTYPE(), MDXLONG);
    EXPECT_EQ(r.Get(1)->GETLONG(), 7369);
    EXPECT_EQ(r.Get(2)->GETTYPE(), MDXSTRING);
    EXPECT_EQ(Utf8(r.Get(2)->GETSTRING()), "SMITH");
    EXPECT_EQ(r.Get(3)->GETTYPE(), MDXDATE);
    EXPECT_EQ(r.Get(3)->GETDATE(), 29572.0);  // 1980-12-17
    EXPECT_EQ(r.Get(4)->GETTYPE(), MDXDOUBLE);
    EXPECT_EQ(r.Get(4)->GETDOUBLE(), 800.0);
    EXPECT_EQ(r.Get(5)->GETTYPE(), MDXNULL);
    EXPECT_FALSE(s->Fetch());
    // One row matches, so the second Fetch fails with "no data" and not with an error; a reading
    // loop can tell a finished result from a broken one this way.
    EXPECT_EQ(s->GetStatus().GetCode(), VRN_NO_DATA_FOUND);

    // Texts beyond ASCII arrive in code page 1252; numerics as numbers.
    auto t = c->CreateStatement();
    ASSERT_TRUE(t->Execute("SELECT REGION, AMOUNT, NOTE FROM SALES ORDER BY ID", 1));
    ASSERT_TRUE(t->Fetch());
    EXPECT_EQ(t->GetCurrentRow()->Get(2)->GETDOUBLE(), 1250.5);
    EXPECT_EQ(t->GetCurrentRow()->Get(3)->GETSTRING(), String("M\xFC" "ller"));
    ASSERT_TRUE(t->Fetch());
    // The literal is split because a hex escape takes in all hex digits that follow: in "\xFCd"
    // the "d" would become part of the escape.
    EXPECT_EQ(t->GetCurrentRow()->Get(1)->GETSTRING(), String("S\xFC" "d"));
    EXPECT_EQ(t->GetCurrentRow()->Get(3)->GETTYPE(), MDXNULL);
}

TEST_F(VrnOdbc, ValuesTravelAsParametersAndNamesQuoted)
{
    auto c = vrntest::Connect();
    ASSERT_TRUE(c);
    vrntest::Run(*c, "CREATE TABLE IF NOT EXISTS NOTES (TXT TEXT)");
    // Pasted between apostrophes into the INSERT, this text would end the literal after "x" and
    // drop EMP. As a parameter it must be stored and found again unchanged, and EMP must still be
    // there afterwards.
    const String hostile = "x'); DROP TABLE EMP; --";
    auto ins = c->Prepare("INSERT INTO NOTES VALUES (?)");
    ins->SetParameter(1, hostile);
    ASSERT_TRUE(ins->Execute(String(), 0)) << Utf8(ins->GetStatus().GetMessage());
    EXPECT_EQ(ins->GetChangedRows(), 1);
    auto sel = c->Prepare("SELECT TXT FROM NOTES WHERE TXT = ?");
    sel->SetParameter(1, hostile);
    ASSERT_TRUE(sel->Execute(String(), 0));
    ASSERT_TRUE(sel->Fetch());
    EXPECT_EQ(sel->GetCurrentRow()->Get(1)->GETSTRING(), hostile);
    EXPECT_TRUE(c->GetTable("EMP"));

    // A name with the quote character in it is one identifier.
    const String odd = "we\"ird name";
    // The quote character inside the name is doubled and the whole is put in quotes: we"ird name
    // becomes "we""ird name".
    EXPECT_EQ(Utf8(c->QuoteIdentifier(odd)), "\"we\"\"ird name\"");
    vrntest::Run(*c, Utf8("CREATE TABLE " + c->QuoteIdentifier(odd) + " (A INTEGER)").c_str());
    // GetTable takes the plain name; quoting is only for names written into SQL text.
    auto t = c->GetTable(odd);
    ASSERT_TRUE(t);
    EXPECT_EQ(Utf8(t->columns.Get(1)->name), "A");
}

TEST_F(VrnOdbc, LargeTexts)
{
    auto c = vrntest::Connect();
    ASSERT_TRUE(c);
    vrntest::Run(*c, "CREATE TABLE IF NOT EXISTS MEMO (N INTEGER, T TEXT)");
    vrntest::Run(*c, "DELETE FROM MEMO");
    // 40000 characters come in several pieces and arrive whole; 70000 do
    // not fit a text and keep the first 65535, with a note in the status.
    vrntest::Run(*c, "INSERT INTO MEMO VALUES (1, printf('%.*c', 40000, 'a') || 'Ende'), (2, printf('%.*c', 70000, 'b'))");
    auto s = c->CreateStatement();
    ASSERT_TRUE(s->Execute("SELECT T FROM MEMO ORDER BY N", 1));
    ASSERT_TRUE(s->Fetch());
    String first = s->GetCurrentRow()->Get(1)->GETSTRING();
    EXPECT_EQ(first.Len(), 40004);
    // Copy starts at offset 40000, just behind the last "a", so "Ende" shows that the last piece
    // arrived and no character before it was lost.
    EXPECT_EQ(Utf8(first.Copy(40000)), "Ende");
    EXPECT_EQ(s->GetStatus().GetCode(), VRN_SUCCESS);
    ASSERT_TRUE(s->Fetch());
    EXPECT_EQ(s->GetCurrentRow()->Get(1)->GETSTRING().Len(), STRING_MAXLEN);
    // The cut row is still delivered; 01004 is the SQLSTATE for truncated data. The first row
    // ended with plain success, so the note belongs to this row alone.
    EXPECT_EQ(s->GetStatus().GetCode(), VRN_SUCCESS_WITH_INFO);
    EXPECT_EQ(Utf8(s->GetStatus().GetState()), "01004");
}

TEST_F(VrnOdbc, DriverErrorsInGermanWords)
{
    auto c = vrntest::Connect();
    ASSERT_TRUE(c);
    auto s = c->CreateStatement();
    EXPECT_FALSE(s->Execute("SELEKT * FROM EMP", 1));
    EXPECT_EQ(s->GetStatus().GetCode(), VRN_ERROR);
    const std::string message = Utf8(s->GetStatus().GetMessage());
    EXPECT_EQ(message.rfind("Die SQL-Anweisung kann nicht ausgeführt werden. Der Treiber meldet: ", 0), 0u) << message;
    // The words after the German prefix are the driver's, so only the misspelt keyword is looked
    // for in them.
    EXPECT_NE(message.find("SELEKT"), std::string::npos) << message;
}

TEST_F(VrnOdbc, OptionsOnlyFromTheUsersOwnSettings)
{
    // The further entry points the driver at another database file: it is
    // used for a string from the user's settings, never for one from a document.
    const String text = vrntest::ConnectString(("Database=" + vrntest::Folder() + "/other.db;").c_str());
    auto fromSettings = GetConnectionManager().OpenConnection(text, VrnOrigin::UserSettings);
    auto fromDocument = GetConnectionManager().OpenConnection(text, VrnOrigin::Document);
    ASSERT_TRUE(fromSettings && fromDocument);
    ASSERT_TRUE(fromSettings->Activate());
    ASSERT_TRUE(fromDocument->Activate());
    // EMP tells which database is open: it is missing from other.db and present in the registered
    // one. For the document's string the entry is ignored, not refused, so that connection still
    // opens.
    EXPECT_FALSE(fromSettings->GetTable("EMP"));
    EXPECT_TRUE(fromDocument->GetTable("EMP"));
}

TEST_F(VrnOdbc, CursorReadsRowsAsMovesNeedThemWithinTheCap)
{
    // The query counts from 1 to 100000 without needing a table, so the value in each row is also
    // its row number.
    const char* query = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                        "SELECT i, 'Zeile ' || i FROM n";
    {
        auto c = vrntest::Connect("maxrows=100000;");
        ASSERT_TRUE(c);
        auto cur = c->CreateCursor(120);
        uint32_t calls = 0;
        // The callback returns true each time and so never stops the reading; it only counts its
        // calls.
        ASSERT_TRUE(cur->Execute("", query, true, [&](uint32_t) { return ++calls > 0; }));
        // Execute leaves the cursor in front of the first row: the columns are known, but there is
        // no current row until the first move.
        EXPECT_TRUE(cur->IsBeforeFirst());
        EXPECT_FALSE(cur->GetCurrentRow());
        EXPECT_EQ(cur->GetColumns().GetCount(), 2);
        EXPECT_EQ(cur->Move(true, 1), 1);
        EXPECT_EQ(cur->GetCurrentRow()->Get(1)->GETLONG(), 1);
        EXPECT_TRUE(cur->MoveTo(50000));
        EXPECT_EQ(Utf8(cur->GetCurrentRow()->Get(2)->GETSTRING()), "Zeile 50000");
        // The count is known only once the remaining rows have been read, so the status and the
        // number of calls are checked after it. The position stays at row 50000.
        EXPECT_EQ(cur->GetRowCount(), 100000u);
        EXPECT_EQ(cur->GetStatusCode(), VRN_SUCCESS);
        // The callback comes once per full block of 120 rows: 833 blocks make 99960 rows, and the
        // last 40 cause no further call.
        EXPECT_EQ(calls, 100000u / 120);
        // Move returns the steps actually taken: 50000 rows remain behind row 50000, and the
        // marker is one more.
        EXPECT_EQ(cur->Move(true, 60000), 50001);  // onto the after-last marker
        EXPECT_TRUE(cur->IsAfterLast());
        EXPECT_FALSE(cur->GetCurrentRow());
        // The first step back from the marker reaches row 100000, the second row 99999.
        EXPECT_EQ(cur->Move(false, 2), 2);
        EXPECT_EQ(cur->GetCurrentRow()->Get(1)->GETLONG(), 99999);
        // From row 99999 it is 99998 steps to row 1 and one more to the before-first marker.
        EXPECT_EQ(cur->Move(false, 200000), 99999);
        EXPECT_TRUE(cur->IsBeforeFirst());
    }
    {
        auto c = vrntest::Connect();  // the default cap of 2000 rows
        ASSERT_TRUE(c);
        EXPECT_EQ(c->GetMaxRows(), 2000u);
        auto cur = c->CreateCursor(120);
        ASSERT_TRUE(cur->Execute("", query, true));
        EXPECT_EQ(cur->GetRowCount(), 2000u);
        // Reaching the cap is not an error: the rows can be used, and the status says that there
        // were more.
        EXPECT_EQ(cur->GetStatusCode(), VRN_SUCCESS_WITH_INFO);
        EXPECT_EQ(Utf8(cur->GetStatus().GetMessage()), "Es wurden nur die ersten 2000 Zeilen gelesen.");
    }
    {
        // The callback stops reading; the rows read stay.
        auto c = vrntest::Connect("maxrows=0;");
        auto cur = c->CreateCursor(100);
        // The callback gets the number of rows read so far. With blocks of 100 it agrees at 100
        // and 200 and stops at 300, and that third block is kept.
        ASSERT_TRUE(cur->Execute("", query, true, [](uint32_t read) { return read < 300; }));
        EXPECT_EQ(cur->GetRowCount(), 300u);
    }
    {
        auto c = vrntest::Connect();
        auto cur = c->CreateCursor(120);
        EXPECT_FALSE(cur->Execute("", "SELECT * FROM NOPE", false));
        EXPECT_EQ(cur->GetStatusCode(), VRN_ERROR);
        // After a failed Execute the cursor can still be asked: it has no rows and moves nowhere.
        EXPECT_FALSE(cur->MoveTo(1));
        EXPECT_EQ(cur->GetRowCount(), 0u);
    }
}
