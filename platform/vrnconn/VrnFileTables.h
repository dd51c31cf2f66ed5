// dBase ("DBF") and text ("TXT") tables as a connection (VrnFileTables.cpp).
#pragma once

#include <memory>

#include "vrnconn/VrnConnection.h"

class VrnKeyValueReader;

// Null when the SQLite ODBC driver, which runs the queries, is missing.
std::unique_ptr<VrnConnection> VrnMakeFileConnection(uint16_t kind, const VrnKeyValueReader& settings);
