/*
 * Opens connections by the typ of a connection string and answers which kinds and data sources are
 * on offer. The manager hands out a connection that is not yet active; the caller activates it,
 * then makes statements or cursors from it. One process-wide manager is shared by its callers, and
 * OpenConnection and ParseSql use the same status, so read it before the next such call.
 */
#include "vrnconn/VrnConnection.h"

#include "vrnconn/VrnConnectString.h"
#include "vrnconn/VrnCursor.h"
#include "vrnconn/VrnFileTables.h"
#include "vrnconn/VrnKeyValueReader.h"
#include "vrnconn/VrnOdbc.h"
#include "vrnconn/VrnParseNode.h"

std::unique_ptr<VrnCursor> VrnConnection::CreateCursor(uint16_t rowsPerBlock)
{
    return std::make_unique<VrnCursor>(*this, rowsPerBlock);
}

std::unique_ptr<VrnStatement> VrnConnection::ExecuteTree(const VrnParseNode& tree)
{
    auto statement = CreateStatement();
    // A failed Execute does not change what is returned, so the caller must look at the
    // statement's status.
    statement->Execute(VrnUnparseSql(tree), 1);
    return statement;
}

std::unique_ptr<VrnParseNode> VrnConnectionManager::ParseSql(const String& sql)
{
    return VrnParseSql(sql, status_);
}

std::unique_ptr<VrnConnection> VrnConnectionManager::OpenConnection(const String& connectString, VrnOrigin origin)
{
    VrnKeyValueReader settings(connectString, ';', '=', true);
    const String typ = settings.GetString("typ");
    const uint16_t kind = GetConnectionKind(typ);
    std::unique_ptr<VrnConnection> connection;
    switch (kind) {
        case VRN_KIND_ODBC:
            if (VrnOdbcAvailable())
                connection = VrnMakeOdbcConnection(settings, origin);
            break;
        case VRN_KIND_DBF:
        case VRN_KIND_TXT:
            if (VrnOdbcAvailable())
                connection = VrnMakeFileConnection(kind, settings);
            break;
        default:
            break;
    }
    // Both a typ of no known kind and a known kind without a driver arrive here. The connection
    // string may hold a password, hence VrnHidePassword.
    if (!connection) {
        status_ = kind == VRN_KIND_NONE
                      ? VrnStatus::Error("Die Verbindungsart \"" + typ + "\" ist unbekannt.",
                                         VrnHidePassword(connectString))
                      : VrnStatus::Error("Die Verbindungsart \"" + typ + VrnText("\" kann nicht geöffnet werden: Treiber nicht verfügbar."),
                                         VrnHidePassword(connectString));
        return nullptr;
    }
    // Clears an error left by an earlier call.
    status_ = VrnStatus();
    return connection;
}

String VrnConnectionManager::GetDriverList() const
{
    String list;
    if (VrnOdbcAvailable())
        list += "ODBC";
    // The leading semicolon relies on "ODBC" being in the list already, which the same first
    // condition ensures.
    if (VrnOdbcAvailable() && !VrnSqliteDriverPath().empty())
        list += ";DBF;TXT";
    return list;
}

String VrnConnectionManager::GetDataSources(const String& kind) const
{
    switch (GetConnectionKind(kind)) {
        case VRN_KIND_ODBC: return VrnOdbcDataSources();
        case VRN_KIND_DBF:
        case VRN_KIND_TXT: return "*";
        default: return String();
    }
}

VrnConnectionManager& GetConnectionManager()
{
    static VrnConnectionManager manager;
    return manager;
}
