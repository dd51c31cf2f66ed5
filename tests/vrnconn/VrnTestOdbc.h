// The SQLite driver registered in a private odbcinst.ini and a data source
// "TabrixTest" on a fresh database holding the sample schema EMP, DEPT and
// SALES, made by the connection layer itself. No system configuration is
// read: ODBCSYSINI and ODBCINI point into the test's own folder.
#pragma once

#include <memory>
#include <string>

#include "rtools/String.h"
#include "vrnconn/VrnConnection.h"

namespace vrntest {

// Empty when the SQLite ODBC driver is not installed.
std::string SqliteDriver();
// Registers the driver and the data sources (once per process); false when
// the driver is missing.
bool SetUpOdbc();
// The folder of the test's files.
std::string Folder();
// "typ=ODBC;dsn=TabrixTest;" and more.
String ConnectString(const char* more = "");
// A connected connection to the sample database, schema created; the test
// fails when it cannot connect.
std::unique_ptr<VrnConnection> Connect(const char* more = "");
// Runs a statement (UTF-8) that returns no rows; fails the test on an error.
void Run(VrnConnection& c, const char* sql);

}  // namespace vrntest
