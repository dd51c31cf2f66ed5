/*
 * Gives the connection tests a private SQLite data source through ODBC. SetUpOdbc does the work
 * once per process: it writes the two ini files, points the environment at them and fills the
 * sample tables. It must have run before Connect, which only opens a connection to the finished
 * database.
 */
#include "VrnTestOdbc.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace vrntest {

std::string SqliteDriver()
{
    // The first path that exists wins, and an empty result makes SetUpOdbc return false.
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so",
                          "/usr/lib/odbc/libsqlite3odbc.so"})
        if (std::filesystem::exists(p))
            return p;
    return {};
}

std::string Folder()
{
    // One folder per process, so the plain and the sanitizer runs never share a database.
    return std::string(VRN_TEST_DIR) + "/" + std::to_string(getpid());
}

bool SetUpOdbc()
{
    // The static keeps the first result, so a failed setup is not tried again.
    static const bool ready = [] {
        const std::string driver = SqliteDriver();
        if (driver.empty())
            return false;
        const std::string dir = Folder();
        // A process number can come round again, and CREATE TABLE would fail on a database left in
        // the folder.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::atexit([] {
            // The error code overload does not throw for file system errors, and an exception
            // leaving an exit handler would end the program abnormally.
            std::error_code ec;
            std::filesystem::remove_all(Folder(), ec);
        });
        // The temporary streams close at the end of their statements, so both files are complete
        // before a connection reads them.
        std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDescription=SQLite3\nDriver=" << driver << "\n";
        std::ofstream(dir + "/odbc.ini") << "[TabrixTest]\nDriver=SQLite3\nDatabase=" << dir
                                         << "/sample.db\n\n[TabrixOther]\nDriver=SQLite3\nDatabase=" << dir
                                         << "/other.db\n";
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        auto c = GetConnectionManager().OpenConnection(ConnectString());
        if (!c || !c->Activate())
            return false;
        // In these rows only SMITH's manager (7902, FORD) is an employee too, so a self join on
        // MGR gives one pair.
        for (const char* sql : {
                 "CREATE TABLE DEPT (DEPTNO INTEGER PRIMARY KEY, DNAME VARCHAR(14), LOC VARCHAR(13))",
                 "CREATE TABLE EMP (EMPNO INTEGER PRIMARY KEY, ENAME VARCHAR(10), JOB VARCHAR(9), MGR INTEGER, "
                 "HIREDATE DATE, SAL DOUBLE, COMM DOUBLE, DEPTNO INTEGER REFERENCES DEPT)",
                 "CREATE TABLE SALES (ID INTEGER, REGION VARCHAR(20), AMOUNT NUMERIC(10,2), NOTE TEXT, "
                 "PRIMARY KEY (ID, REGION))",
                 "INSERT INTO DEPT VALUES (10, 'ACCOUNTING', 'NEW YORK'), (20, 'RESEARCH', 'DALLAS'), "
                 "(30, 'SALES', 'CHICAGO'), (40, 'OPERATIONS', 'BOSTON')",
                 "INSERT INTO EMP VALUES (7369, 'SMITH', 'CLERK', 7902, '1980-12-17', 800, NULL, 20), "
                 "(7499, 'ALLEN', 'SALESMAN', 7698, '1981-02-20', 1600, 300, 30), "
                 "(7839, 'KING', 'PRESIDENT', NULL, '1981-11-17', 5000, NULL, 10), "
                 "(7902, 'FORD', 'ANALYST', 7566, '1981-12-03', 3000, NULL, 20)",
                 "INSERT INTO SALES VALUES (1, 'Nord', 1250.50, 'Müller'), (2, 'Süd', 99.99, NULL)",
             }) {
            auto s = c->CreateStatement();
            if (!s->Execute(String::FromUtf8(sql), 1)) {
                ADD_FAILURE() << s->GetStatus().GetMessage().ToUtf8();
                return false;
            }
        }
        return true;
    }();
    return ready;
}

String ConnectString(const char* more)
{
    // Settings in more follow the last semicolon directly and need none in front.
    return String("typ=ODBC;dsn=TabrixTest;") + more;
}

std::unique_ptr<VrnConnection> Connect(const char* more)
{
    auto c = GetConnectionManager().OpenConnection(ConnectString(more));
    // EXPECT lets the function go on, so callers can get a null or inactive connection back.
    EXPECT_TRUE(c);
    if (c && !c->Activate())
        ADD_FAILURE() << c->GetStatus().GetMessage().ToUtf8();
    return c;
}

void Run(VrnConnection& c, const char* sql)
{
    auto s = c.CreateStatement();
    EXPECT_TRUE(s->Execute(String::FromUtf8(sql), 1)) << sql << ": " << s->GetStatus().GetMessage().ToUtf8();
}

}  // namespace vrntest
