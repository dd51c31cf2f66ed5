// Connections of the database front end, their statements and tables, and
// the connection manager that opens them by the kind of a connection string.
//
// Kinds: "ODBC" over unixODBC (the data source name, user and password of
// the string; further entries only from the user's own settings). "DB2"
// and "WSQL" have no driver on this system: opening one fails with "Treiber
// nicht verfügbar".
//
// Nothing here throws; every operation leaves its outcome in the status of
// the object it was called on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "vrnconn/VrnColumn.h"
#include "vrnconn/VrnStatus.h"

class VrnConnection;
class VrnCursor;
class VrnParseNode;

// The owner pattern that lists the tables of every owner.
inline constexpr const char* VrnAnyOwner = "%";

// Where a connection string comes from. Entries beyond the data source, user
// and password ("options") reach the driver only from the user's own
// settings: a DRIVER= entry would load code.
enum class VrnOrigin : uint8_t {
    UserSettings,  // the "Databases" list of the application settings
    Document,      // a document, a query file, a macro
};

// A statement: prepared (Prepare) or executed directly (Execute).
class VrnStatement {
public:
    virtual ~VrnStatement() = default;
    const VrnStatus& GetStatus() const { return status_; }
    const VrnColumnList& GetColumns() const { return columns_; }

    // Runs the SQL text (direct = 1) or the prepared statement (sql ignored).
    virtual bool Execute(const String& sql, uint16_t direct) = 0;
    // The value of parameter n (from 1) of a prepared statement, as text;
    // an unset parameter is NULL.
    virtual bool SetParameter(uint16_t n, const String& value) = 0;
    virtual bool SetParameterNull(uint16_t n) = 0;
    // The next row becomes current; false after the last (status 12) or on
    // an error (status 13).
    virtual bool Fetch() = 0;
    // The current row; null before the first and after the last Fetch.
    const VrnRow* GetCurrentRow() const { return row_.get(); }
    // The current row for the caller to keep (each Fetch makes a new one).
    std::unique_ptr<VrnRow> TakeCurrentRow() { return std::move(row_); }
    // Rows changed by an UPDATE, INSERT or DELETE; -1 when unknown.
    virtual int32_t GetChangedRows() = 0;
    virtual void Close() = 0;

protected:
    VrnStatus status_;
    VrnColumnList columns_;
    std::unique_ptr<VrnRow> row_;
};

// A table of the connection with its columns.
struct VrnTable {
    String name;
    String owner;
    uint8_t open = 0;
    VrnColumnList columns;
};

// The connection's progress notifications during long operations.
struct VrnNotifications {
    std::function<void()> yield;
    std::function<void()> busyBegin;
    std::function<void()> busyEnd;
};

class VrnConnection {
public:
    virtual ~VrnConnection() = default;

    const VrnStatus& GetStatus() const { return status_; }
    uint8_t IsOpen() const { return open_; }
    uint16_t GetKind() const { return kind_; }
    // The "table" and "dsn" values of the connection string.
    const String& GetTableName() const { return tableName_; }
    const String& GetQualifier() const { return qualifier_; }
    const String& GetOwner() const { return owner_; }
    void SetOwner(const String& owner) { owner_ = owner; }
    uint16_t GetMode() const { return mode_; }
    void SetMode(uint16_t mode) { mode_ = mode; }
    // The "maxrows" value of the string: rows a cursor keeps (0 = no cap).
    uint32_t GetMaxRows() const { return maxRows_; }
    void SetNotifications(VrnNotifications n) { notify_ = std::move(n); }

    // Connects; afterwards the status says whether the connection is usable.
    virtual bool Activate() = 0;
    bool Connect() { return Activate(); }

    // Owners (schemas) and tables, one per call; first restarts the list.
    virtual bool NextOwner(String& name, bool first) = 0;
    virtual bool NextTable(String& name, bool first, uint16_t reserved, const String& owner) = 0;
    // The table with its columns (flag VRN_COLUMN_KEY on primary-key
    // columns); null when there is none (status 13).
    virtual std::unique_ptr<VrnTable> GetTable(const String& name) = 0;

    virtual std::unique_ptr<VrnStatement> Prepare(const String& sql) = 0;
    virtual std::unique_ptr<VrnStatement> CreateStatement() = 0;
    // The statement of a parsed query (its SQL text again), executed.
    std::unique_ptr<VrnStatement> ExecuteTree(const VrnParseNode& tree);
    // A cursor over this connection; rowsPerBlock is how many rows it reads
    // before it yields.
    std::unique_ptr<VrnCursor> CreateCursor(uint16_t rowsPerBlock);

    // The identifier between the driver's identifier quotes (doubled inside).
    virtual String QuoteIdentifier(const String& name) = 0;

protected:
    friend class VrnConnectionManager;
    VrnStatus status_;
    uint8_t open_ = 0;
    uint16_t kind_ = 0;
    uint16_t mode_ = 0;
    uint32_t maxRows_ = 2000;
    String tableName_;
    String qualifier_;
    String owner_;
    VrnNotifications notify_;
};

class VrnConnectionManager {
public:
    // A connection of the string's kind, not yet connected (Activate); null
    // when the string names no kind this system has (GetStatus says why).
    std::unique_ptr<VrnConnection> OpenConnection(const String& connectString,
                                                  VrnOrigin origin = VrnOrigin::UserSettings);
    // The tree of an SQL query; null when it does not parse (GetStatus).
    std::unique_ptr<VrnParseNode> ParseSql(const String& sql);
    // The kinds that can be opened here, ";"-separated.
    String GetDriverList() const;
    // "*" for kinds that take a file or a directory; the data source names
    // of the ODBC configuration otherwise.
    String GetDataSources(const String& kind) const;
    const VrnStatus& GetStatus() const { return status_; }

private:
    VrnStatus status_;
};

// The process-wide connection manager.
VrnConnectionManager& GetConnectionManager();
