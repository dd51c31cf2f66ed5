/*
 * Checks the ODBC connection kind against a live PostgreSQL server. The fixture adds two data
 * sources to the ODBC configuration, one plain and one reading in blocks, and Login builds the
 * connection string for either from the PG environment variables. One test creates a sample schema
 * and reads it back through catalogue, statement and cursor, one fails to log in on purpose, and
 * one ends a session from a second connection while a cursor is reading from it. No test needs
 * another to have run before it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "VrnTestOdbc.h"
#include "vrnconn/VrnCursor.h"

// Against a real PostgreSQL server through odbc-postgresql: the throwaway
// cluster of pg_virtualenv, which tests/vrnconn/postgresql.sh starts around
// these tests (ctest label "postgresql"). Outside it they are skipped.
namespace {

std::string PgDriver()
{
    // The first path that exists wins; an empty result means that the driver is missing for both
    // architectures.
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so", "/usr/lib/aarch64-linux-gnu/odbc/psqlodbca.so"})
        if (std::filesystem::exists(p))
            return p;
    return {};
}

const char* Env(const char* name, const char* fallback)
{
    const char* v = getenv(name);
    // A variable that is set but empty counts as missing, so the fallback applies to it too.
    return v && *v ? v : fallback;
}

class VrnPostgres : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This check has to stay ahead of the tests: Login puts getenv("PGPASSWORD") into a
        // std::string, which must not be given a null pointer.
        if (!getenv("PGPASSWORD") || !getenv("PGHOST"))
            GTEST_SKIP() << "no PostgreSQL server: these tests run inside pg_virtualenv (tests/vrnconn/postgresql.sh)";
        if (PgDriver().empty())
            GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) is not installed";
        // A static initialiser runs once per process. The files below are opened for appending, so
        // running this for each test would add the same sections again and again.
        static const bool registered = [] {
            // The SQLite registration first (it sets the folder), then this source beside it.
            vrntest::SetUpOdbc();
            const std::string dir = vrntest::Folder();
            // The result of SetUpOdbc is not used, since these tests do not need the SQLite
            // driver; the folder is created here in case it is not there yet.
            std::filesystem::create_directories(dir);
            // Appending keeps the SQLite entries, and the leading line break starts the section on
            // a line of its own. The name in brackets is what "Driver=" in odbc.ini refers to.
            std::ofstream(dir + "/odbcinst.ini", std::ios::app) << "\n[PostgreSQL]\nDriver=" << PgDriver() << "\n";
            std::ofstream(dir + "/odbc.ini", std::ios::app)
                << "\n[TabrixPg]\nDriver=PostgreSQL\nServername=" << Env("PGHOST", "localhost")
                << "\nPort=" << Env("PGPORT", "5432") << "\nDatabase=" << Env("PGDATABASE", "postgres") << "\n"
                // Rows come from the server in blocks of 100 while a cursor reads.
                << "\n[TabrixPgBlocks]\nDriver=PostgreSQL\nServername=" << Env("PGHOST", "localhost")
                << "\nPort=" << Env("PGPORT", "5432") << "\nDatabase=" << Env("PGDATABASE", "postgres")
                << "\nUseDeclareFetch=1\nFetch=100\n";
            return true;
        }();
        (void)registered;
    }

    static String Login(const char* password = nullptr, const char* dsn = "TabrixPg")
    {
        // Without a password argument the server's real one is used; a test passes its own only to
        // be turned away.
        return String::FromUtf8(std::string("typ=ODBC;dsn=") + dsn + ";uid=" + Env("PGUSER", "postgres") +
                                ";pwd=" + (password ? password : getenv("PGPASSWORD")) + ";");
    }
};

}  // namespace

TEST_F(VrnPostgres, SampleSchemaTablesAndRows)
{
    auto c = GetConnectionManager().OpenConnection(Login());
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->Activate()) << c->GetStatus().GetMessage().ToUtf8();
    // Dropping the tables first lets the test run again on the same cluster, but any emp, dept or
    // sales already in the database is lost. dept is created and filled before emp, because emp
    // refers to it.
    for (const char* sql : {
             "DROP TABLE IF EXISTS emp, dept, sales",
             "CREATE TABLE dept (deptno INTEGER PRIMARY KEY, dname VARCHAR(14), loc VARCHAR(13))",
             "CREATE TABLE emp (empno INTEGER PRIMARY KEY, ename VARCHAR(10), hiredate DATE, sal NUMERIC(7,2), "
             "comm DOUBLE PRECISION, deptno INTEGER REFERENCES dept)",
             "CREATE TABLE sales (id INTEGER, region VARCHAR(20), note TEXT, PRIMARY KEY (id, region))",
             "INSERT INTO dept VALUES (10, 'ACCOUNTING', 'NEW YORK'), (20, 'RESEARCH', 'DALLAS')",
             "INSERT INTO emp VALUES (7369, 'SMITH', '1980-12-17', 800, NULL, 20), (7839, 'KING', '1981-11-17', 5000, 1.5, 10)",
             "INSERT INTO sales SELECT i, 'Region ' || (i % 3), repeat('x', CASE WHEN i = 70000 THEN 70000 ELSE i % 1000 END) "
             "FROM generate_series(1, 100000) i",
         })
        vrntest::Run(*c, sql);

    std::set<std::string> tables;
    String name;
    for (bool first = true; c->NextTable(name, first, 0, VrnAnyOwner); first = false)
        tables.insert(name.ToUtf8());
    // PostgreSQL folds unquoted names to lower case, so the tables are listed and looked up as
    // "emp", not "EMP".
    EXPECT_TRUE(tables.count("emp") && tables.count("dept") && tables.count("sales"));
    std::set<std::string> owners;
    for (bool first = true; c->NextOwner(name, first); first = false)
        owners.insert(name.ToUtf8());
    EXPECT_TRUE(owners.count("public"));

    auto sales = c->GetTable("sales");
    ASSERT_TRUE(sales);
    ASSERT_EQ(sales->columns.GetCount(), 3);
    EXPECT_TRUE(sales->columns.Get(1)->flags & VRN_COLUMN_KEY);
    EXPECT_TRUE(sales->columns.Get(2)->flags & VRN_COLUMN_KEY);
    EXPECT_FALSE(sales->columns.Get(3)->flags & VRN_COLUMN_KEY);

    auto s = c->Prepare("SELECT empno, ename, hiredate, sal, comm FROM emp WHERE ename = ? ORDER BY empno");
    s->SetParameter(1, "SMITH");
    ASSERT_TRUE(s->Execute(String(), 0)) << s->GetStatus().GetMessage().ToUtf8();
    EXPECT_EQ(s->GetColumns().Get(1)->type, VRN_TYPE_INTEGER);
    // The driver reports NUMERIC here, where the SQLite driver reports a double; the value is
    // still read with GETDOUBLE.
    EXPECT_EQ(s->GetColumns().Get(4)->type, VRN_TYPE_NUMERIC);
    ASSERT_TRUE(s->Fetch());
    const VrnRow& r = *s->GetCurrentRow();
    EXPECT_EQ(r.Get(1)->GETLONG(), 7369);
    EXPECT_EQ(r.Get(3)->GETDATE(), 29572.0);
    EXPECT_EQ(r.Get(4)->GETDOUBLE(), 800.0);
    EXPECT_EQ(r.Get(5)->GETTYPE(), MDXNULL);

    // The row cap is part of the connection string, so reading all 100000 rows takes a second
    // connection; the default cap would cut the result.
    auto big = GetConnectionManager().OpenConnection(Login() + "maxrows=100000;");
    ASSERT_TRUE(big && big->Activate());
    auto all = big->CreateCursor(120);
    ASSERT_TRUE(all->Execute("", "SELECT id, note FROM sales ORDER BY id", true));
    EXPECT_EQ(all->GetRowCount(), 100000u);
    ASSERT_TRUE(all->MoveTo(70000));
    EXPECT_EQ(all->GetCurrentRow()->Get(2)->GETSTRING().Len(), 65535);  // 70000 characters, cut
    // Going back from row 70000 shows that rows already passed are kept. Ordered by id, row 500
    // has id 500 and a note of 500 % 1000 = 500 characters.
    ASSERT_TRUE(all->MoveTo(500));
    EXPECT_EQ(all->GetCurrentRow()->Get(2)->GETSTRING().Len(), 500);
}

TEST_F(VrnPostgres, WrongPasswordIsNeverShown)
{
    auto c = GetConnectionManager().OpenConnection(Login("falschesGeheimnis"));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->Activate());
    const VrnStatus& s = c->GetStatus();
    EXPECT_EQ(s.GetCode(), VRN_ERROR);
    for (const String& text : {s.GetState(), s.GetMessage(), s.GetDetails()})
        EXPECT_EQ(text.Search("falschesGeheimnis"), STRING_NOTFOUND) << text.ToUtf8();
}

TEST_F(VrnPostgres, BrokenConnectionEndsTheCursorCleanly)
{
    // Reading in blocks is what makes the lost session noticeable: had the driver taken all rows
    // at the start, the cursor would not need the server again. "maxrows=0" keeps a cap from
    // ending the reading first.
    auto reader = GetConnectionManager().OpenConnection(Login(nullptr, "TabrixPgBlocks") + "maxrows=0;");
    // The session to be ended cannot be the one that checks the outcome, so the command comes from
    // a connection of its own.
    auto killer = GetConnectionManager().OpenConnection(Login());
    ASSERT_TRUE(reader && reader->Activate()) << reader->GetStatus().GetMessage().ToUtf8();
    ASSERT_TRUE(killer && killer->Activate());
    auto pid = reader->CreateStatement();
    ASSERT_TRUE(pid->Execute("SELECT pg_backend_pid()", 1));
    ASSERT_TRUE(pid->Fetch());
    const String backend = pid->GetCurrentRow()->Get(1)->GETSTRING();
    // The process id has been taken out by now, and the statement is closed before the cursor
    // starts on the same connection.
    pid->Close();

    auto cur = reader->CreateCursor(120);
    ASSERT_TRUE(cur->Execute("", "SELECT i FROM generate_series(1, 100000) i", true));
    // Only the first rows are asked for, so most of the result is still to come when the session
    // ends.
    ASSERT_TRUE(cur->MoveTo(50));
    // The process id is bound as a text, while pg_terminate_backend takes an integer, hence the
    // CAST.
    auto kill = killer->Prepare("SELECT pg_terminate_backend(CAST(? AS INTEGER))");
    kill->SetParameter(1, backend);
    ASSERT_TRUE(kill->Execute(String(), 0)) << kill->GetStatus().GetMessage().ToUtf8();
    // Counting makes the cursor read on until the lost connection stops it. How many rows had
    // arrived by then depends on the blocks, so only limits are checked.
    const uint32_t rows = cur->GetRowCount();
    EXPECT_GE(rows, 50u);
    EXPECT_LT(rows, 100000u);
    EXPECT_EQ(cur->GetStatusCode(), VRN_ERROR);
    EXPECT_NE(cur->GetStatus().GetMessage().ToUtf8().find("Die nächste Zeile kann nicht gelesen werden."), std::string::npos)
        << cur->GetStatus().GetMessage().ToUtf8();
    // The rows read stay, and moving past them stops at the end.
    ASSERT_TRUE(cur->MoveTo(50));
    EXPECT_EQ(cur->GetCurrentRow()->Get(1)->GETLONG(), 50);
    // The row after the last one kept does not exist, so the cursor ends on the after-last marker,
    // just as after a complete result.
    EXPECT_FALSE(cur->MoveTo(rows + 1));
    EXPECT_TRUE(cur->IsAfterLast());
}
