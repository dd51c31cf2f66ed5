// Fetching 100,000 rows of two columns from SQLite through the connection
// layer's cursor (bench/compare_odbc_fetch.sh sets it beside isql).
//
// The driver and the data source "TabrixBench" are registered in the folder
// TABRIX_BENCH_ODBC_DIR (default: a folder of this process under /tmp), so
// no system configuration is read.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "vrnconn/VrnConnection.h"
#include "vrnconn/VrnCursor.h"

namespace {

constexpr const char* QUERY = "SELECT ID, NAME FROM ROWS100K";

// The work runs once per process, in the initialiser of a static; later calls return the stored
// result, so a failed first attempt is not repeated.
bool SetUp()
{
    static const bool ready = [] {
        std::string driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
        if (!std::filesystem::exists(driver))
            return false;
        const char* env = getenv("TABRIX_BENCH_ODBC_DIR");
        const std::string dir = env ? env : "/tmp/tabrix-bench-odbc-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver=" << driver << "\n";
        std::ofstream(dir + "/odbc.ini") << "[TabrixBench]\nDriver=SQLite3\nDatabase=" << dir << "/rows.db\n";
        // Both variables must be set before the first connection is opened, because the ODBC
        // driver manager finds its files through them: ODBCSYSINI names the folder of
        // odbcinst.ini, ODBCINI the file odbc.ini itself. The 1 replaces values already in the
        // environment.
        setenv("ODBCSYSINI", dir.c_str(), 1);
        setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
        auto c = GetConnectionManager().OpenConnection("typ=ODBC;dsn=TabrixBench;");
        if (!c || !c->Activate())
            return false;
        auto s = c->CreateStatement();
        s->Execute("CREATE TABLE IF NOT EXISTS ROWS100K (ID INTEGER, NAME VARCHAR(20))", 1);
        s = c->CreateStatement();
        // The recursive query counts i from 1 to 100000. The COUNT(*) = 0 condition lets the
        // insert add rows only to an empty table, so a folder kept from an earlier run stays at
        // 100,000 rows instead of growing to 200,000.
        s->Execute("INSERT INTO ROWS100K SELECT i, 'Zeile ' || i FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                   "SELECT i + 1 FROM n WHERE i < 100000) SELECT i FROM n) WHERE (SELECT COUNT(*) FROM ROWS100K) = 0",
                   1);
        return true;
    }();
    return ready;
}

void BM_OdbcCursorFetch100k(benchmark::State& state)
{
    if (!SetUp()) {
        state.SkipWithError("the SQLite ODBC driver is missing");
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // return is needed.
        return;
    }
    auto c = GetConnectionManager().OpenConnection("typ=ODBC;dsn=TabrixBench;maxrows=0;");
    c->Activate();
    uint64_t rows = 0;
    for (auto _ : state) {
        // The cursor is created inside the loop, so its creation and destruction count towards the
        // measured time.
        auto cursor = c->CreateCursor(120);
        cursor->Execute("", QUERY, true);
        rows += cursor->GetRowCount();
        benchmark::DoNotOptimize(cursor->GetCurrentRow());
    }
    // rows is the sum over all iterations, and kIsRate divides it by the measured time: 1,000,000
    // rows in 2 seconds show as 500,000.
    state.counters["rows/s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OdbcCursorFetch100k)->Unit(benchmark::kMillisecond);

}  // namespace
