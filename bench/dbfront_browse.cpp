// The data browser scrolling by a page over a result of 100,000 rows from
// SQLite: each iteration moves the first row shown down by a page and paints
// the whole grid, reading the rows it needs as it goes (a repaint should
// take well under 16 ms). At the end of the result it starts at the top
// again.
//
// The driver and the data source "TabrixBrowse" are registered in a folder
// of this process under /tmp, so no system configuration is read. Run with
// QT_QPA_PLATFORM=offscreen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dbfront/KovBrowseWindow.h"
#include "dbfront/KovObject.h"
#include "dbfront/KovQueryDocSh.h"
#include "obgui/Application.h"
#include "vrnconn/VrnConnection.h"

namespace {

std::unique_ptr<VrnConnection> Connect() {
    const std::string driver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
    if (!std::filesystem::exists(driver)) return nullptr;
    const std::string dir = "/tmp/tabrix-bench-browse-" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver=" << driver << "\n";
    std::ofstream(dir + "/odbc.ini") << "[TabrixBrowse]\nDriver=SQLite3\nDatabase=" << dir << "/rows.db\n";
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    auto c = GetConnectionManager().OpenConnection("typ=ODBC;dsn=TabrixBrowse;maxrows=0;");
    if (!c || !c->Activate()) return nullptr;
    c->CreateStatement()->Execute("CREATE TABLE IF NOT EXISTS ROWS100K (ID INTEGER, NAME VARCHAR(20), AMOUNT DOUBLE)", 1);
    c->CreateStatement()->Execute(
        "INSERT INTO ROWS100K SELECT i, 'Zeile ' || i, i * 1.25 FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
        "SELECT i + 1 FROM n WHERE i < 100000) SELECT i FROM n) WHERE (SELECT COUNT(*) FROM ROWS100K) = 0",
        1);
    return c;
}

void BM_BrowsePageDown100k(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static const bool bInit = Application::Init();
    auto pConnection = bInit ? Connect() : nullptr;
    if (!pConnection) {
        state.SkipWithError("no SQLite ODBC driver or no display");
        return;
    }
    KovObject aObject;
    aObject.SetViewOpener({});
    const uint32_t nId = aObject.CreateQuerySh(pConnection.get(), nullptr, String("Abfrage"), KOV_VIEW_SQL, 1,
                                               "SELECT ID, NAME, AMOUNT FROM ROWS100K ORDER BY ID", 0, 0);
    KovQueryBrowseViewSh aView(aObject, nId, *aObject.GetQuerySh(nId));
    KovBrowseWindow& rBrowse = aView.GetBrowseWindow();
    const Rectangle aAll(Point(0, 0), rBrowse.GetOutputSizePixel());
    const int32_t nPage = rBrowse.GetVisibleRows() - 1;
    for (auto _ : state) {
        const int32_t nTop = rBrowse.GetTopRow();
        rBrowse.ScrollToRow(nTop + nPage);
        if (rBrowse.GetTopRow() == nTop) rBrowse.ScrollToRow(0);
        rBrowse.Paint(aAll);
    }
    state.counters["rows_known"] = double(rBrowse.GetRowCount());
    aObject.DestroyQuerySh(nId);
}
BENCHMARK(BM_BrowsePageDown100k)->Unit(benchmark::kMillisecond);

}  // namespace
