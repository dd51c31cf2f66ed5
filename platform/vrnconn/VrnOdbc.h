// The ODBC kind of connection, made by the connection manager. Inside the
// layer only; it shows nothing of ODBC.
#pragma once

#include <memory>

#include "vrnconn/VrnConnection.h"

class VrnKeyValueReader;

std::unique_ptr<VrnConnection> VrnMakeOdbcConnection(const VrnKeyValueReader& settings, VrnOrigin origin);
// The data source names of the ODBC configuration, ";"-separated.
String VrnOdbcDataSources();
// True when the ODBC driver manager can be used.
bool VrnOdbcAvailable();
