/*
 * Queries dBase and text table files through the ordinary connection classes. Each test builds a
 * connection string from the files directory, turns it into an active connection, usually with
 * Open, and then lists tables, reads column types or runs SQL. Rows flattens a cursor's result
 * into strings, so that a whole result is compared at once. The tests write nothing to the files
 * and share only the path, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "VrnTestOdbc.h"
#include "vrnconn/VrnCursor.h"

// dBase tables written by python3-dbf and a text table written by Python's
// csv module (files/, see the script in each test's comment).
namespace {

const std::string FILES = std::string(TABRIX_TEST_SOURCE) + "/vrnconn/files";

class VrnFileTables : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (vrntest::SqliteDriver().empty())
            GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
    }
};

std::unique_ptr<VrnConnection> Open(const std::string& text)
{
    auto c = GetConnectionManager().OpenConnection(String::FromUtf8(text));
    EXPECT_TRUE(c) << text;
    // The failure is recorded but the connection is still returned, so a test that needs it open
    // has to check IsOpen itself.
    if (c && !c->Activate())
        ADD_FAILURE() << c->GetStatus().GetMessage().ToUtf8();
    return c;
}

// The rows of a query, each as its values' texts joined by "|".
std::vector<std::string> Rows(VrnConnection& c, const char* sql)
{
    std::vector<std::string> rows;
    auto cur = c.CreateCursor(120);
    EXPECT_TRUE(cur->Execute("", String::FromUtf8(sql), true)) << cur->GetStatus().GetMessage().ToUtf8();
    // The step onto the after-last marker counts as a move too: with three rows the fourth Move
    // still returns 1, and only the missing current row ends the loop.
    while (cur->Move(true, 1) == 1 && cur->GetCurrentRow()) {
        std::string row;
        const VrnRow& r = *cur->GetCurrentRow();
        for (uint16_t i = 1; i <= r.GetCount(); ++i)
            row += (i > 1 ? "|" : "") + (r.Get(i)->GETTYPE() == MDXNULL ? "NULL" : r.Get(i)->GETSTRING().ToUtf8());
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST_F(VrnFileTables, DbaseDirectoryQueries)
{
    EXPECT_EQ(GetConnectionManager().GetDriverList().ToUtf8(), "ODBC;DBF;TXT");
    // With "isdir" the dsn is a directory and its dBase files are the tables. SALES.txt lies in
    // the same directory and must not be listed, hence the exact comparison of the set below.
    auto c = Open("typ=DBF;dsn=" + FILES + ";isdir;");
    ASSERT_TRUE(c && c->IsOpen());
    std::set<std::string> tables;
    String name;
    for (bool first = true; c->NextTable(name, first, 0, VrnAnyOwner); first = false)
        tables.insert(name.ToUtf8());
    EXPECT_EQ(tables, (std::set<std::string>{"DEPT", "EMP"}));

    auto emp = c->GetTable("EMP");
    ASSERT_TRUE(emp);
    const uint16_t types[] = {VRN_TYPE_DOUBLE, VRN_TYPE_VARCHAR, VRN_TYPE_DATE, VRN_TYPE_DOUBLE, VRN_TYPE_DOUBLE};
    ASSERT_EQ(emp->columns.GetCount(), 5);
    for (uint16_t i = 1; i <= 5; ++i)
        EXPECT_EQ(emp->columns.Get(i)->type, types[i - 1]) << emp->columns.Get(i)->name.ToUtf8();

    // Rows are compared in order, so each query with more than one row has an ORDER BY. Whole
    // doubles print without decimals: 5000, but 11700.5.
    const struct {
        const char* sql;
        std::vector<std::string> rows;
    } queries[] = {
        {"SELECT ENAME, SAL FROM EMP WHERE SAL > 1500 ORDER BY SAL DESC", {"KING|5000", "FORD|3000", "ALLEN|1600"}},
        {"SELECT ENAME FROM EMP WHERE ENAME LIKE 'M%'", {"MÜLLER"}},
        {"SELECT E.ENAME, D.LOC FROM EMP E, DEPT D WHERE E.DEPTNO = D.DEPTNO AND D.DNAME = 'RESEARCH' ORDER BY 1",
         {"FORD|DALLAS", "SMITH|DALLAS"}},
        {"SELECT ENAME, HIREDATE FROM EMP WHERE HIREDATE IS NULL", {"MÜLLER|NULL"}},
        {"SELECT COUNT(*), SUM(SAL) FROM EMP", {"5|11700.5"}},
    };
    for (const auto& q : queries)
        EXPECT_EQ(Rows(*c, q.sql), q.rows) << q.sql;

    // Dates are dates.
    auto cur = c->CreateCursor(120);
    ASSERT_TRUE(cur->Execute("", "SELECT HIREDATE FROM EMP WHERE EMPNO = 7369", true));
    ASSERT_TRUE(cur->MoveTo(1));
    EXPECT_EQ(cur->GetCurrentRow()->Get(1)->GETTYPE(), MDXDATE);
    // The value counts days: 29572 of them lie between 1899-12-30 and 1980-12-17.
    EXPECT_EQ(cur->GetCurrentRow()->Get(1)->GETDATE(), 29572.0);  // 1980-12-17
}

TEST_F(VrnFileTables, SingleFilesAndTextTables)
{
    auto dept = Open("typ=DBF;dsn=" + FILES + "/DEPT.dbf;");
    ASSERT_TRUE(dept);
    EXPECT_EQ(Rows(*dept, "SELECT DNAME FROM DEPT WHERE DEPTNO >= 30 ORDER BY DNAME"),
              (std::vector<std::string>{"OPERATIONS", "SALES"}));

    auto sales = Open("typ=TXT;dsn=" + FILES + "/SALES.txt;hdr;del=59;charset=ANSI;");
    ASSERT_TRUE(sales);
    auto t = sales->GetTable("SALES");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->columns.GetCount(), 3);
    EXPECT_EQ(t->columns.Get(2)->name.ToUtf8(), "REGION");
    EXPECT_EQ(t->columns.Get(3)->type, VRN_TYPE_DOUBLE);
    EXPECT_EQ(Rows(*sales, "SELECT REGION, SUM(AMOUNT) FROM SALES GROUP BY REGION ORDER BY REGION"),
              (std::vector<std::string>{"Nord|1260.5", "Süd|99.99"}));

    // Without the names line, the columns are numbered and the first line is a row.
    auto raw = Open("typ=TXT;dsn=" + FILES + "/SALES.txt;del=59;");
    ASSERT_TRUE(raw);
    // F1 = 'ID' finds the line of names itself, now an ordinary row, and its second field is
    // "REGION".
    EXPECT_EQ(Rows(*raw, "SELECT F2 FROM SALES WHERE F1 = 'ID'"), (std::vector<std::string>{"REGION"}));
}

TEST_F(VrnFileTables, MissingFilesAndBadQueries)
{
    // Open would report the failed activation as a test failure, so this goes to the manager
    // directly. The connection object exists even though its file does not.
    auto c = GetConnectionManager().OpenConnection(String::FromUtf8("typ=DBF;dsn=" + FILES + "/NOPE.dbf;"));
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->Activate());
    EXPECT_EQ(c->GetStatus().GetCode(), VRN_ERROR);
    // Only the end of the message is compared, since the path before it depends on where the
    // sources lie.
    EXPECT_NE(c->GetStatus().GetMessage().ToUtf8().find("NOPE.dbf\" kann nicht gelesen werden."), std::string::npos);

    auto ok = Open("typ=DBF;dsn=" + FILES + ";isdir;");
    auto cur = ok->CreateCursor(120);
    EXPECT_FALSE(cur->Execute("", "SELECT * FROM KEINE", true));
    EXPECT_EQ(cur->GetStatusCode(), VRN_ERROR);
}
