// The ODBC kind of connection, made by the connection manager. Inside the
// layer only; it shows nothing of ODBC.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "vrnconn/VrnConnection.h"

class VrnKeyValueReader;

std::unique_ptr<VrnConnection> VrnMakeOdbcConnection(const VrnKeyValueReader& settings, VrnOrigin origin);
// A connection to a private database in memory over the SQLite ODBC driver;
// fill makes its tables once it is connected (false: the status says why).
// Null when the driver is not installed.
std::unique_ptr<VrnConnection> VrnMakeMemoryConnection(uint16_t kind, const VrnKeyValueReader& settings,
                                                       std::function<bool(VrnConnection&, VrnStatus&)> fill);
// The SQLite ODBC driver's library; empty when it is not installed.
std::string VrnSqliteDriverPath();
// The data source names of the ODBC configuration, ";"-separated.
String VrnOdbcDataSources();
// True when the ODBC driver manager can be used.
bool VrnOdbcAvailable();
