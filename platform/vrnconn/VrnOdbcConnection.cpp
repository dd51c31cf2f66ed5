// ODBC connections over unixODBC.
//
// The driver gets "DSN={...};UID={...};PWD={...};" with every value in
// braces (a "}" doubled), so no value can add an entry of its own; the
// connection string's further entries follow only when the string comes from
// the user's own settings. Texts cross the driver as UTF-8 (charset=ANSI:
// as code page 1252 bytes). Values go into the driver's diagnostics never
// with the password: it is blanked out of every message.
#include <dlfcn.h>
#include <unistd.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "vrnconn/VrnKeyValueReader.h"
#include "vrnconn/VrnOdbc.h"

namespace {

// The process-wide ODBC environment, made on first use.
SQLHENV Environment()
{
    // The initializer runs once, even when several threads arrive together. A failure is kept as
    // well: the null handle stays for the life of the process and later calls do not try again.
    static SQLHENV env = [] {
        // The driver manager loads its configuration library for each
        // connection by name and unloads it afterwards, leaving what it read
        // of the data source behind each time; loaded once for good, it
        // keeps that in one place.
        dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            return SQLHENV(SQL_NULL_HENV);
        // Must come before the first connection handle is allocated, because the driver manager
        // refuses one from an environment without a version. Version 3 also settles which state
        // codes and date type numbers come back.
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

// An ODBC handle freed with its owner.
class Handle {
public:
    Handle() = default;
    Handle(SQLSMALLINT type, SQLHANDLE parent) { Alloc(type, parent); }
    // A copy would free the same ODBC handle a second time.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { Free(); }
    void Alloc(SQLSMALLINT type, SQLHANDLE parent)
    {
        // Has to run before type_ changes, since SQLFreeHandle needs the type the old handle was
        // made with. Activate allocates again after a failed attempt, and the former connection
        // handle is released here.
        Free();
        type_ = type;
        // Failure leaves the handle empty, so users of the class test the object itself and need
        // no return code.
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &h_)))
            h_ = SQL_NULL_HANDLE;
    }
    void Free()
    {
        if (h_ != SQL_NULL_HANDLE)
            SQLFreeHandle(type_, h_);
        h_ = SQL_NULL_HANDLE;
    }
    SQLHANDLE get() const { return h_; }
    SQLSMALLINT type() const { return type_; }
    explicit operator bool() const { return h_ != SQL_NULL_HANDLE; }

private:
    SQLSMALLINT type_ = 0;
    SQLHANDLE h_ = SQL_NULL_HANDLE;
};

// Text conversion at the driver's edge.
struct Texts {
    bool utf8 = true;
    String secret;  // blanked out of diagnostics

    // With utf8 off, the String's own bytes pass unchanged, here and in In.
    std::string Out(const String& s) const { return utf8 ? s.ToUtf8() : std::string(s.GetStr(), s.Len()); }
    String In(const char* p, size_t n) const
    {
        // The String constructor takes a 16-bit length: uncut, 70000 bytes would become a length
        // of 4464.
        if (n > STRING_MAXLEN)
            n = STRING_MAXLEN;
        return utf8 ? String::FromUtf8(std::string_view(p, n)) : String(p, uint16_t(n));
    }
    String In(const std::string& s) const { return In(s.data(), s.size()); }
};

// The status of an ODBC return code: state, message and native number of the
// first diagnostic record, all records in the details, the German words
// around the driver's message.
VrnStatus Diagnose(SQLRETURN rc, const Handle& h, const String& what, const Texts& texts)
{
    if (rc == SQL_SUCCESS)
        return VrnStatus();
    // SQL_SUCCEEDED is false for this code, so Check answers false although the status is not an
    // error. Callers for whom the end of the data is a normal result test for it before calling
    // Check.
    if (rc == SQL_NO_DATA)
        return VrnStatus(VRN_NO_DATA_FOUND, "02000", "Keine Daten gefunden.");
    if (rc == SQL_STILL_EXECUTING)
        return VrnStatus(VRN_STILL_EXECUTING, "HY010", VrnText("Die Anweisung wird noch ausgeführt."));
    String state("HY000"), first, details;
    int32_t number = 0;
    // Record numbers start at 1, and 20 records at most are collected. An empty handle has none,
    // so the status then consists of HY000 and the caller's own text.
    for (SQLSMALLINT i = 1; i <= 20 && h; ++i) {
        SQLCHAR st[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR msg[1024] = {};
        SQLSMALLINT len = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(h.type(), h.get(), i, st, &native, msg, sizeof msg, &len)))
            break;
        // Measured in the buffer and not taken from len, because len gives the full length of the
        // message even when the driver had to cut it to fit.
        String text = texts.In(reinterpret_cast<char*>(msg), strnlen(reinterpret_cast<char*>(msg), sizeof msg));
        // Done before the text is copied into first and details, so both get the blanked form. The
        // test keeps an empty password from being used as a search text.
        if (!texts.secret.IsEmpty())
            text.SearchAndReplaceAll(texts.secret, "***");
        // ODBC ranks its records, so the first one supplies state, number and message; the later
        // ones only add to the details.
        if (i == 1) {
            state = String(reinterpret_cast<char*>(st));
            number = native;
            first = text;
        }
        if (!details.IsEmpty())
            details += "\n";
        details += String(reinterpret_cast<char*>(st)) + ": " + text;
    }
    // Success, no data and still executing have returned above, so whatever is left besides
    // success with info counts as an error, an invalid handle included.
    const uint16_t code = rc == SQL_SUCCESS_WITH_INFO ? VRN_SUCCESS_WITH_INFO : VRN_ERROR;
    String message = what;
    if (!first.IsEmpty())
        message += String(code == VRN_ERROR ? " Der Treiber meldet: " : " Hinweis des Treibers: ") + first;
    return VrnStatus(code, state, message, number, details);
}

// The value as one ODBC attribute: in braces, with "}" doubled, when it
// holds a character that could end it or start another entry. Plain values
// stay plain, since some drivers read their own attributes without braces.
std::string Braced(const std::string& v)
{
    // An empty value gets braces too and becomes "{}". Blanks at either end need them because they
    // could be trimmed otherwise. As an example, "a;b}c" turns into "{a;b}}c}", while "Lager"
    // stays as it is.
    const bool plain = !v.empty() && v.find_first_of(";{}=[](),?*!@") == std::string::npos && v.front() != ' ' &&
                       v.back() != ' ';
    if (plain)
        return v;
    std::string out = "{";
    for (char c : v) {
        out += c;
        if (c == '}')
            out += '}';
    }
    return out + "}";
}

// Turns a driver's type number and type name into the layer's own column type. The name is looked
// at first, since a driver may report a money or boolean column under a general number and the
// switch would then lose that meaning. Any name containing "money" matches, so "smallmoney" does
// too.
uint16_t DataTypeOf(SQLSMALLINT sqlType, const String& typeName)
{
    String name = typeName;
    name.ToLower();
    if (name.Search("money") != STRING_NOTFOUND)
        return VRN_TYPE_MONEY;
    if (name == "bool" || name == "boolean")
        return VRN_TYPE_BOOLEAN;
    switch (sqlType) {
        // Narrow and wide texts share one type, as GetText fetches both as SQL_C_CHAR.
        case SQL_CHAR: case SQL_WCHAR: return VRN_TYPE_CHAR;
        case SQL_VARCHAR: case SQL_WVARCHAR: return VRN_TYPE_VARCHAR;
        case SQL_LONGVARCHAR: case SQL_WLONGVARCHAR: return VRN_TYPE_LONGVARCHAR;
        case SQL_DECIMAL: return VRN_TYPE_DECIMAL;
        case SQL_NUMERIC: return VRN_TYPE_NUMERIC;
        case SQL_BIT: return VRN_TYPE_BIT;
        case SQL_TINYINT: return VRN_TYPE_TINYINT;
        case SQL_SMALLINT: return VRN_TYPE_SMALLINT;
        case SQL_INTEGER: return VRN_TYPE_INTEGER;
        case SQL_BIGINT: return VRN_TYPE_BIGINT;
        case SQL_REAL: return VRN_TYPE_REAL;
        case SQL_FLOAT: case SQL_DOUBLE: return VRN_TYPE_DOUBLE;
        case SQL_BINARY: return VRN_TYPE_BINARY;
        case SQL_VARBINARY: return VRN_TYPE_VARBINARY;
        case SQL_LONGVARBINARY: return VRN_TYPE_LONGVARBINARY;
        // The second label of each pair is the ODBC 2 number, which older drivers may still
        // report.
        case SQL_TYPE_DATE: case SQL_DATE: return VRN_TYPE_DATE;
        case SQL_TYPE_TIME: case SQL_TIME: return VRN_TYPE_TIME;
        case SQL_TYPE_TIMESTAMP: case SQL_TIMESTAMP: return VRN_TYPE_TIMESTAMP;
        default: return VRN_TYPE_OTHER;
    }
}

// Days since 1899-12-30 of a civil date.
double DateSerial(int y, unsigned m, unsigned d)
{
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day is the last day of its year. No month length then depends on the leap year.
    y -= m <= 2;
    // Division cuts toward zero, so negative years are shifted first: year -1 belongs to era -1,
    // not era 0.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day of the year from 1 March, counted from 0. For 1970-01-01, with y now 1969, this is (153
    // * 10 + 2) / 5 + 1 - 1 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the era is 4, yoe 369 and doe 135080, so the sum is 584388 + 135080 - 719468
    // = 0.
    const long days1970 = long(era) * 146097 + long(doe) - 719468;
    // 1970-01-01 is day 25569 when counting from 1899-12-30.
    return double(days1970 + 25569);
}

class OdbcConnection;

// One ODBC statement handle with its parameters, result columns and current row. It can be
// executed repeatedly, prepared or direct. The connection is held by reference and is the parent
// of the handle, so it must outlive the statement.
class OdbcStatement : public VrnStatement {
public:
    OdbcStatement(OdbcConnection& connection);
    bool Prepare(const String& sql);
    bool Execute(const String& sql, uint16_t direct) override;
    bool SetParameter(uint16_t n, const String& value) override;
    bool SetParameterNull(uint16_t n) override;
    bool Fetch() override;
    int32_t GetChangedRows() override;
    void Close() override;

private:
    bool Check(SQLRETURN rc, const String& what);
    bool Describe();
    bool BindParameters();
    bool GetText(uint16_t col, MDXVARIABLE& v, SQLSMALLINT cType);

    OdbcConnection& connection_;
    Handle stmt_;
    // Set by Prepare alone. While it is false, Execute runs the text it is given, even when direct
    // is 0.
    bool prepared_ = false;
    // The driver gets the addresses of both fields and reads them when the statement runs, so they
    // must not move between binding and execution. A resize of params_ or a new value can move
    // them, which is why Execute binds afresh each time.
    struct Param {
        std::string value;
        // A place that was not set counts as NULL: setting only parameter 3 sends 1 and 2 as NULL.
        SQLLEN indicator = SQL_NULL_DATA;
    };
    std::vector<Param> params_;
};

// One connection handle, opened either through a data source name or, when driverConnect_ is
// filled, through a driver named by its library. Activate has to succeed before catalog calls and
// statements work. Errors of the connection and its catalog calls land in status_, those of a
// statement in the statement's own status.
class OdbcConnection : public VrnConnection {
public:
    OdbcConnection(const VrnKeyValueReader& settings, VrnOrigin origin);
    // Over a driver given by its library (not by a data source name), with
    // what fills the database once connected.
    OdbcConnection(uint16_t kind, const VrnKeyValueReader& settings, std::string driverConnect,
                   std::function<bool(VrnConnection&, VrnStatus&)> fill);
    ~OdbcConnection() override;

    bool Activate() override;
    bool NextOwner(String& name, bool first) override;
    bool NextTable(String& name, bool first, uint16_t reserved, const String& owner) override;
    std::unique_ptr<VrnTable> GetTable(const String& name) override;
    std::unique_ptr<VrnStatement> Prepare(const String& sql) override;
    std::unique_ptr<VrnStatement> CreateStatement() override;
    String QuoteIdentifier(const String& name) override;

    SQLHDBC Dbc() const { return dbc_.get(); }
    const Texts& GetTexts() const { return texts_; }
    // Tells the owner when a call that may take long begins and ends; a callback that is not set
    // is skipped. Begin and end must stay paired, so code between them must not return early.
    void Busy(bool begin)
    {
        auto& f = begin ? notify_.busyBegin : notify_.busyEnd;
        if (f)
            f();
    }

private:
    // Reads column `col` of every row of a catalog call into a list.
    bool CatalogColumn(Handle& stmt, SQLRETURN rc, SQLUSMALLINT col, std::vector<String>& out,
                       const String& what);
    bool NeedOpen();

    Handle dbc_;
    Texts texts_;
    String dsn_, uid_, pwd_, options_;
    std::vector<String> owners_, tables_;
    size_t ownerIndex_ = 0, tableIndex_ = 0;
    String quote_;
    // Set once an open connection has been asked for its quote character, whatever the answer was,
    // so the question is put to the driver once.
    bool quoteKnown_ = false;
    std::string driverConnect_;
    std::function<bool(VrnConnection&, VrnStatus&)> fill_;
};

OdbcConnection::OdbcConnection(const VrnKeyValueReader& settings, VrnOrigin origin)
{
    kind_ = 1;
    dsn_ = settings.GetString("dsn");
    uid_ = settings.GetString("uid");
    pwd_ = settings.GetString("pwd");
    qualifier_ = dsn_;
    tableName_ = settings.GetString("table");
    // Without the entry the base class's default stays. A negative number becomes 0, which the
    // cursor takes as no limit.
    if (settings.HasKey("maxrows"))
        maxRows_ = uint32_t(std::max<int32_t>(0, settings.GetNumber("maxrows")));
    // A missing entry or any other name means UTF-8.
    texts_.utf8 = !settings.GetString("charset").EqualsIgnoreCase("ANSI");
    texts_.secret = pwd_;
    // The listed keys are read by the layer itself or written into the connect string separately.
    // A new key of the layer's own has to join this list, or it would be handed to the driver
    // along with the rest.
    if (origin == VrnOrigin::UserSettings)
        options_ = settings.GetRest("typ;dsn;uid;pwd;pwdsave;charset;table;maxrows;fetchall;");
}

OdbcConnection::OdbcConnection(uint16_t kind, const VrnKeyValueReader& settings, std::string driverConnect,
                               std::function<bool(VrnConnection&, VrnStatus&)> fill)
    : driverConnect_(std::move(driverConnect)), fill_(std::move(fill))
{
    // User, password and further options stay empty here. So does the choice of character set:
    // "charset" describes the table files of such a connection, while the texts to the driver
    // remain UTF-8.
    kind_ = kind;
    dsn_ = settings.GetString("dsn");
    qualifier_ = dsn_;
    tableName_ = settings.GetString("table");
    if (settings.HasKey("maxrows"))
        maxRows_ = uint32_t(std::max<int32_t>(0, settings.GetNumber("maxrows")));
}

OdbcConnection::~OdbcConnection()
{
    // Disconnecting has to precede the freeing of the handle, which dbc_ does after this body;
    // ODBC refuses to free a handle that is still connected.
    if (open_)
        SQLDisconnect(dbc_.get());
}

bool OdbcConnection::NeedOpen()
{
    if (open_)
        return true;
    status_ = VrnStatus::Error(VrnText("Die Verbindung ist nicht geöffnet."));
    return false;
}

bool OdbcConnection::Activate()
{
    // A second call on an open connection changes nothing and does not run fill_ again.
    if (open_)
        return true;
    if (!Environment()) {
        status_ = VrnStatus::Error(VrnText("Der ODBC-Treibermanager ist nicht verfügbar."));
        return false;
    }
    dbc_.Alloc(SQL_HANDLE_DBC, Environment());
    if (!dbc_) {
        status_ = VrnStatus::Error(VrnText("Kein Speicher für die Verbindung."));
        return false;
    }
    // A given driver string is complete and used alone, hence the repeated test below. Otherwise
    // the entries are put together one by one: data source "Lager" and user "a;b" give
    // "DSN=Lager;UID={a;b};".
    std::string in = driverConnect_.empty() ? "DSN=" + Braced(texts_.Out(dsn_)) + ";" : driverConnect_;
    if (!uid_.IsEmpty() && driverConnect_.empty())
        in += "UID=" + Braced(texts_.Out(uid_)) + ";";
    if (!pwd_.IsEmpty() && driverConnect_.empty())
        in += "PWD=" + Braced(texts_.Out(pwd_)) + ";";
    // Not braced, because this is already a list of entries. GetRest leaves out the final
    // separator, so it is added here.
    if (!options_.IsEmpty() && driverConnect_.empty())
        in += texts_.Out(options_) + ";";
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    Busy(true);
    // No prompt: entries the driver misses make the call fail instead of opening a window.
    SQLRETURN rc = SQLDriverConnect(dbc_.get(), nullptr, (SQLCHAR*)in.c_str(), SQL_NTS, out, sizeof out, &outLen,
                                    SQL_DRIVER_NOPROMPT);
    Busy(false);
    std::fill(in.begin(), in.end(), '\0');  // holds the password
    status_ = Diagnose(rc, dbc_, "Die Verbindung zur Datenquelle \"" + dsn_ + "\" ist fehlgeschlagen.", texts_);
    if (!SQL_SUCCEEDED(rc))
        return false;
    if (rc == SQL_SUCCESS_WITH_INFO)  // what a driver says on connecting is no news
        status_ = VrnStatus();
    // Must be set before fill_ runs, since the statements it creates on this connection get a
    // handle only when the connection is open.
    open_ = 1;
    if (fill_) {
        // The statements that fill_ executes report busy as well, so the callbacks can be called
        // nested: begin, begin, end, end.
        Busy(true);
        // fill_ writes straight into status_, so what it leaves there is the result of Activate.
        const bool filled = fill_(*this, status_);
        Busy(false);
        if (!filled) {
            // Disconnecting drops a database in memory with whatever was filled so far; the next
            // Activate starts with an empty one.
            SQLDisconnect(dbc_.get());
            open_ = 0;
            return false;
        }
    }
    return true;
}

bool OdbcConnection::CatalogColumn(Handle& stmt, SQLRETURN rc, SQLUSMALLINT col, std::vector<String>& out,
                                   const String& what)
{
    // Emptied before the return code is tested, so a refused call does not leave the names of an
    // earlier one.
    out.clear();
    if (!SQL_SUCCEEDED(rc)) {
        status_ = Diagnose(rc, stmt, what, texts_);
        return false;
    }
    // The assignment keeps the last return code, which tells the normal end from a break-off after
    // the loop.
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt.get()))) {
        char buf[512];
        SQLLEN ind = 0;
        // Rows with NULL in this column are left out of the list. A name longer than 511 bytes
        // arrives cut, which still counts as success.
        if (SQL_SUCCEEDED(SQLGetData(stmt.get(), col, SQL_C_CHAR, buf, sizeof buf, &ind)) && ind != SQL_NULL_DATA)
            out.push_back(texts_.In(buf, strnlen(buf, sizeof buf)));
    }
    if (rc != SQL_NO_DATA) {
        status_ = Diagnose(rc, stmt, what, texts_);
        return false;
    }
    status_ = VrnStatus();
    return true;
}

bool OdbcConnection::NextOwner(String& name, bool first)
{
    // A call with first set reads the whole list and closes its statement at the end of this
    // block; later calls only step through the stored names. No catalog cursor is therefore open
    // between two calls.
    if (first) {
        if (!NeedOpen())
            return false;
        Handle stmt(SQL_HANDLE_STMT, dbc_.get());
        // This combination, all schemas with empty catalog, table and type, is ODBC's special form
        // for listing the owners. Null pointers in place of the empty texts would ask for tables
        // instead. Column 2 of the result is the schema.
        SQLRETURN rc = SQLTables(stmt.get(), (SQLCHAR*)"", 0, (SQLCHAR*)SQL_ALL_SCHEMAS, SQL_NTS, (SQLCHAR*)"", 0,
                                 (SQLCHAR*)"", 0);
        if (!CatalogColumn(stmt, rc, 2, owners_, VrnText("Die Eigentümer der Tabellen können nicht gelesen werden.")))
            return false;
        ownerIndex_ = 0;
    }
    if (ownerIndex_ >= owners_.size())
        return false;
    name = owners_[ownerIndex_++];
    return true;
}

bool OdbcConnection::NextTable(String& name, bool first, uint16_t, const String& owner)
{
    if (first) {
        if (!NeedOpen())
            return false;
        Handle stmt(SQL_HANDLE_STMT, dbc_.get());
        std::string schema = texts_.Out(owner);
        // For any owner the schema must be a null pointer, which means no restriction; an empty
        // text would ask for tables without a schema. Column 3 of the result is the table name.
        const bool any = owner == VrnAnyOwner;
        SQLRETURN rc = SQLTables(stmt.get(), nullptr, 0, any ? nullptr : (SQLCHAR*)schema.c_str(),
                                 any ? 0 : SQL_NTS, nullptr, 0, (SQLCHAR*)"TABLE,VIEW", SQL_NTS);
        if (!CatalogColumn(stmt, rc, 3, tables_, VrnText("Die Tabellen der Datenquelle können nicht gelesen werden.")))
            return false;
        tableIndex_ = 0;
    }
    if (tableIndex_ >= tables_.size())
        return false;
    name = tables_[tableIndex_++];
    return true;
}

// Builds the description of a table from two catalog calls: SQLColumns for the columns, then
// SQLPrimaryKeys for the key flags. Null comes back when the connection is closed, the columns
// cannot be read or there are none; status_ then holds the reason.
std::unique_ptr<VrnTable> OdbcConnection::GetTable(const String& name)
{
    if (!NeedOpen())
        return nullptr;
    // The connection's mode says that a table is opening until it is open.
    struct ModeGuard {
        uint16_t& mode;
        uint16_t old;
        ~ModeGuard() { mode = old; }
    } guard{mode_, mode_};
    // guard has already copied the old mode and puts it back on every return, the failing ones
    // too.
    mode_ = 10;
    auto table = std::make_unique<VrnTable>();
    table->name = name;
    table->owner = owner_;
    const std::string tableName = texts_.Out(name);
    // With a current owner, only that owner's table; else the first the
    // driver lists, and only its columns.
    const std::string schema = texts_.Out(owner_);
    String tableOwner;
    // False only without a current owner; the first row of the right name then decides whose table
    // it is.
    bool ownerKnown = !owner_.IsEmpty();
    if (ownerKnown)
        tableOwner = owner_;
    const String what = "Die Spalten der Tabelle \"" + name + VrnText("\" können nicht gelesen werden.");
    // The name goes to the driver as a pattern; "_" and "%" in it match more
    // tables, so only rows of exactly this table count.
    {
        Handle stmt(SQL_HANDLE_STMT, dbc_.get());
        SQLRETURN rc = SQLColumns(stmt.get(), nullptr, 0, owner_.IsEmpty() ? nullptr : (SQLCHAR*)schema.c_str(),
                                  owner_.IsEmpty() ? 0 : SQL_NTS, (SQLCHAR*)tableName.c_str(), SQL_NTS, nullptr, 0);
        if (!SQL_SUCCEEDED(rc)) {
            status_ = Diagnose(rc, stmt, what, texts_);
            return nullptr;
        }
        while (SQL_SUCCEEDED(rc = SQLFetch(stmt.get()))) {
            char tab[512] = {}, col[512] = {}, typeName[128] = {};
            SQLSMALLINT dataType = 0, digits = 0, nullable = 0;
            SQLINTEGER size = 0;
            SQLLEN ind = 0;
            SQLGetData(stmt.get(), 3, SQL_C_CHAR, tab, sizeof tab, &ind);
            if (texts_.In(tab, strnlen(tab, sizeof tab)) != name)
                continue;
            char sch[512] = {};
            if (!SQL_SUCCEEDED(SQLGetData(stmt.get(), 2, SQL_C_CHAR, sch, sizeof sch, &ind)) || ind == SQL_NULL_DATA)
                sch[0] = 0;
            const String rowOwner = texts_.In(sch, strnlen(sch, sizeof sch));
            if (!ownerKnown) {
                tableOwner = rowOwner;
                ownerKnown = true;
            } else if (rowOwner != tableOwner) {
                // Needed with a current owner as well, since the schema argument is a pattern too.
                // Without this test the columns of two tables of the same name would end up in one
                // list.
                continue;
            }
            SQLGetData(stmt.get(), 4, SQL_C_CHAR, col, sizeof col, &ind);
            SQLGetData(stmt.get(), 5, SQL_C_SSHORT, &dataType, 0, &ind);
            SQLGetData(stmt.get(), 6, SQL_C_CHAR, typeName, sizeof typeName, &ind);
            // Size and digits are NULL for types that have none; the column gets 0 then.
            if (!SQL_SUCCEEDED(SQLGetData(stmt.get(), 7, SQL_C_SLONG, &size, 0, &ind)) || ind == SQL_NULL_DATA)
                size = 0;
            if (!SQL_SUCCEEDED(SQLGetData(stmt.get(), 9, SQL_C_SSHORT, &digits, 0, &ind)) || ind == SQL_NULL_DATA)
                digits = 0;
            SQLGetData(stmt.get(), 11, SQL_C_SSHORT, &nullable, 0, &ind);
            VrnColumn c;
            c.name = texts_.In(col, strnlen(col, sizeof col));
            c.text = texts_.In(typeName, strnlen(typeName, sizeof typeName));
            c.type = DataTypeOf(dataType, c.text);
            c.length = uint32_t(std::max<SQLINTEGER>(0, size));
            // The clamp comes before the narrowing: a driver's -1 would otherwise turn into a
            // scale of 255.
            c.scale = uint8_t(std::clamp<int>(digits, 0, 255));
            c.flags = nullable == SQL_NULLABLE ? VRN_COLUMN_NULLABLE : 0;
            table->columns.Append(std::move(c));
        }
        // Any other code means that the list broke off, and a table with only some of its columns
        // must not be handed out.
        if (rc != SQL_NO_DATA) {
            status_ = Diagnose(rc, stmt, what, texts_);
            return nullptr;
        }
    }
    // For an unknown table a driver answers with an empty list and no error, so the missing table
    // is noticed here.
    if (table->columns.GetCount() == 0) {
        status_ = VrnStatus::Error("Die Tabelle \"" + name + "\" gibt es nicht.");
        return nullptr;
    }
    {
        Handle stmt(SQL_HANDLE_STMT, dbc_.get());
        std::vector<String> keys;
        const std::string keyOwner = texts_.Out(tableOwner);
        // Asks with the owner found above, so that the keys belong to the same table as the
        // columns. Unlike in SQLColumns, these names are taken literally and not as patterns.
        SQLRETURN rc = SQLPrimaryKeys(stmt.get(), nullptr, 0, tableOwner.IsEmpty() ? nullptr : (SQLCHAR*)keyOwner.c_str(),
                                      tableOwner.IsEmpty() ? 0 : SQL_NTS, (SQLCHAR*)tableName.c_str(), SQL_NTS);
        // A driver without primary keys leaves every column without the key flag.
        if (CatalogColumn(stmt, rc, 4, keys, "")) {
            // Column positions count from 1; a result of 0 skips the key.
            for (const String& key : keys)
                if (uint16_t i = table->columns.Find(key))
                    table->columns.Get(i)->flags |= VRN_COLUMN_KEY;
        }
    }
    // Clears what the key query may have left in the status, since the table counts as read even
    // without key information.
    status_ = VrnStatus();
    table->owner = tableOwner;
    table->open = 1;
    return table;
}

std::unique_ptr<VrnStatement> OdbcConnection::Prepare(const String& sql)
{
    auto stmt = std::make_unique<OdbcStatement>(*this);
    // The statement is returned in every case. On a closed connection it carries the error from
    // its constructor, so callers look at its status and not for null.
    if (NeedOpen())
        stmt->Prepare(sql);
    return stmt;
}

std::unique_ptr<VrnStatement> OdbcConnection::CreateStatement()
{
    // Called for its effect on the connection's status; the statement reports the closed
    // connection on its own.
    NeedOpen();
    return std::make_unique<OdbcStatement>(*this);
}

String OdbcConnection::QuoteIdentifier(const String& name)
{
    // Before the connection is open nothing is remembered, so a later call still asks the driver.
    if (!quoteKnown_ && open_) {
        char q[8] = {};
        SQLSMALLINT len = 0;
        // A driver that cannot quote identifiers answers with a blank. Removing it leaves quote_
        // empty, and the standard character is used below.
        if (SQL_SUCCEEDED(SQLGetInfo(dbc_.get(), SQL_IDENTIFIER_QUOTE_CHAR, q, sizeof q, &len)))
            quote_ = String(q).EraseAllChars(' ');
        quoteKnown_ = true;
    }
    // Without a quote character from the driver, the standard one.
    const String quote = quote_.IsEmpty() ? String("\"") : quote_;
    String result = quote;
    for (uint16_t i = 0; i < name.Len(); ++i) {
        result += name[i];
        // A quote character within the name is doubled so that it does not end the identifier: a"b
        // becomes "a""b". Quotes of more than one character are not doubled.
        if (quote.Len() == 1 && name[i] == quote[0])
            result += name[i];
    }
    return result + quote;
}

OdbcStatement::OdbcStatement(OdbcConnection& connection) : connection_(connection)
{
    if (connection.IsOpen())
        stmt_.Alloc(SQL_HANDLE_STMT, connection.Dbc());
    // Without a handle, Prepare, Execute and Fetch return false at once and leave this status
    // standing, so the cause can still be read after the failed call.
    if (!stmt_)
        status_ = connection.IsOpen() ? VrnStatus::Error(VrnText("Kein Speicher für die Anweisung."))
                                      : VrnStatus::Error(VrnText("Die Verbindung ist nicht geöffnet."));
}

bool OdbcStatement::Check(SQLRETURN rc, const String& what)
{
    // Every call replaces the status, a success too. Whoever wants to keep a driver's hint must
    // save it before the next Check.
    status_ = Diagnose(rc, stmt_, what, connection_.GetTexts());
    return SQL_SUCCEEDED(rc);
}

bool OdbcStatement::Prepare(const String& sql)
{
    if (!stmt_)
        return false;
    const std::string text = connection_.GetTexts().Out(sql);
    prepared_ = Check(SQLPrepare(stmt_.get(), (SQLCHAR*)text.c_str(), SQL_NTS),
                      "Die SQL-Anweisung kann nicht vorbereitet werden.");
    // Describing right after preparing makes the columns known before the first Execute.
    return prepared_ && Describe();
}

bool OdbcStatement::Describe()
{
    columns_.Clear();
    SQLSMALLINT count = 0;
    // An INSERT or CREATE has no result columns: count is 0, the loop does not run and the column
    // list stays empty.
    if (!Check(SQLNumResultCols(stmt_.get(), &count), VrnText("Die Ergebnisspalten können nicht gelesen werden.")))
        return false;
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        char name[512] = {};
        SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLRETURN rc = SQLDescribeCol(stmt_.get(), i, (SQLCHAR*)name, sizeof name, &nameLen, &type, &size, &digits,
                                      &nullable);
        if (!Check(rc, VrnText("Die Ergebnisspalten können nicht gelesen werden.")))
            return false;
        char typeName[128] = {};
        SQLSMALLINT tlen = 0;
        // SQLDescribeCol gives only the type number, so the name is asked for separately. If that
        // fails, the name stays empty and DataTypeOf goes by the number.
        SQLColAttribute(stmt_.get(), i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &tlen, nullptr);
        VrnColumn c;
        const Texts& t = connection_.GetTexts();
        c.name = t.In(name, strnlen(name, sizeof name));
        c.text = t.In(typeName, strnlen(typeName, sizeof typeName));
        c.type = DataTypeOf(type, c.text);
        // The size can have 64 bits; larger ones are held at the greatest 32-bit number instead of
        // wrapping.
        c.length = uint32_t(std::min<SQLULEN>(size, 0xFFFFFFFFu));
        c.scale = uint8_t(std::clamp<int>(digits, 0, 255));
        c.flags = nullable == SQL_NULLABLE ? VRN_COLUMN_NULLABLE : 0;
        columns_.Append(std::move(c));
    }
    status_ = VrnStatus();
    return true;
}

bool OdbcStatement::SetParameter(uint16_t n, const String& value)
{
    if (n == 0)
        return false;
    // Numbers start at 1 and may come in any order. Values stay set after Execute, so a repeated
    // run has to replace only what differs.
    if (params_.size() < n)
        params_.resize(n);
    params_[n - 1].value = connection_.GetTexts().Out(value);
    // An explicit length lets a value contain zero bytes and keeps an empty text, length 0,
    // distinct from NULL.
    params_[n - 1].indicator = SQLLEN(params_[n - 1].value.size());
    return true;
}

bool OdbcStatement::SetParameterNull(uint16_t n)
{
    if (n == 0)
        return false;
    if (params_.size() < n)
        params_.resize(n);
    params_[n - 1].value.clear();
    params_[n - 1].indicator = SQL_NULL_DATA;
    return true;
}

bool OdbcStatement::BindParameters()
{
    for (size_t i = 0; i < params_.size(); ++i) {
        Param& p = params_[i];
        // Values travel as text and are converted on the driver's or database's side. The column
        // size is at least 1, because ODBC rejects 0 for this type, which an empty text or NULL
        // would otherwise give.
        SQLRETURN rc = SQLBindParameter(stmt_.get(), SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR,
                                        std::max<SQLULEN>(1, p.value.size()), 0, p.value.data(),
                                        SQLLEN(p.value.size()), &p.indicator);
        if (!Check(rc, "Ein Parameter der SQL-Anweisung kann nicht gesetzt werden."))
            return false;
    }
    return true;
}

bool OdbcStatement::Execute(const String& sql, uint16_t direct)
{
    if (!stmt_)
        return false;
    row_.reset();
    // Closes the result of an earlier run, without which a second execution would fail with an
    // invalid cursor state. The prepared statement is kept, and with no open result the call does
    // nothing.
    SQLFreeStmt(stmt_.get(), SQL_CLOSE);
    if (!BindParameters())
        return false;
    connection_.Busy(true);
    SQLRETURN rc;
    if (direct || !prepared_) {
        const std::string text = connection_.GetTexts().Out(sql);
        rc = SQLExecDirect(stmt_.get(), (SQLCHAR*)text.c_str(), SQL_NTS);
    } else {
        rc = SQLExecute(stmt_.get());
    }
    connection_.Busy(false);
    // A statement that changes no row answers SQL_NO_DATA: that is success.
    if (rc == SQL_NO_DATA) {
        // Columns described by Prepare or an earlier run must not remain for a statement without a
        // result.
        columns_.Clear();
        status_ = VrnStatus();
        return true;
    }
    if (!Check(rc, VrnText("Die SQL-Anweisung kann nicht ausgeführt werden.")))
        return false;
    // Describe overwrites the status, so a hint from the execution is saved here and put back
    // below.
    const VrnStatus info = status_;
    if (!Describe())
        return false;
    if (info.GetCode() == VRN_SUCCESS_WITH_INFO)
        status_ = info;
    return true;
}

// Texts and bytes in pieces of any length; a value beyond a String's 65535
// characters keeps its beginning and says so in the status.
bool OdbcStatement::GetText(uint16_t col, MDXVARIABLE& v, SQLSMALLINT cType)
{
    std::string data;
    char buf[8192];
    for (;;) {
        SQLLEN ind = 0;
        // Repeated calls for the same column continue where the last one stopped. They answer
        // success with info while more is to come, success for the last piece and no data after
        // it.
        SQLRETURN rc = SQLGetData(stmt_.get(), col, cType, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(rc)) {
            Check(rc, "Ein Wert kann nicht gelesen werden.");
            return false;
        }
        // NULL is told by the indicator alone; a value of length 0 goes on and becomes an empty
        // string.
        if (ind == SQL_NULL_DATA) {
            v.PUTNULL();
            return true;
        }
        // Text pieces end with a zero byte that takes up one place in the buffer; binary pieces
        // have none.
        const size_t room = cType == SQL_C_CHAR ? sizeof buf - 1 : sizeof buf;
        // The indicator gives the bytes left before this piece, not its size. A text of 20000
        // bytes reports 20000, 11809 and 3618 and yields pieces of 8191, 8191 and 3618.
        const size_t got = (ind == SQL_NO_TOTAL || size_t(ind) > room) ? room : size_t(ind);
        data.append(buf, got);
        if (rc == SQL_SUCCESS)
            break;
    }
    const Texts& t = connection_.GetTexts();
    // Only texts go through the character set; bytes are taken over as they are.
    String s = cType == SQL_C_CHAR ? t.In(data) : String(data.data(), uint16_t(std::min<size_t>(data.size(), STRING_MAXLEN)));
    if (data.size() > STRING_MAXLEN && s.Len() == STRING_MAXLEN)
        status_ = VrnStatus(VRN_SUCCESS_WITH_INFO, "01004",
                            VrnText("Ein Wert ist länger als 65535 Zeichen und wurde gekürzt (Spalte ") +
                                String(uint16_t(col)) + ").");
    v.PUTSTRING(s);
    return true;
}

bool OdbcStatement::Fetch()
{
    row_.reset();
    if (!stmt_)
        return false;
    SQLRETURN rc = SQLFetch(stmt_.get());
    if (rc == SQL_NO_DATA) {
        status_ = VrnStatus(VRN_NO_DATA_FOUND, "02000", "Keine weiteren Zeilen.");
        return false;
    }
    if (!Check(rc, VrnText("Die nächste Zeile kann nicht gelesen werden.")))
        return false;
    // Filled apart from row_ and moved there once every column is read, so a failure halfway
    // leaves no partial row.
    auto row = std::make_unique<VrnRow>(columns_.GetCount());
    // Columns are read in rising order, each in one go, since many drivers allow SQLGetData only
    // forward.
    for (uint16_t i = 1; i <= columns_.GetCount(); ++i) {
        MDXVARIABLE& v = *row->Get(i);
        const uint16_t type = columns_.Get(i)->type;
        SQLLEN ind = 0;
        SQLRETURN r = SQL_SUCCESS;
        switch (VrnFetchTypeOf(type)) {
            case MDXINTEGER: case MDXLONG: {
                SQLINTEGER n = 0;
                r = SQLGetData(stmt_.get(), i, SQL_C_SLONG, &n, 0, &ind);
                // An INTEGER column becomes a long; the other types of this case are narrowed to
                // 16 bits.
                if (SQL_SUCCEEDED(r) && ind != SQL_NULL_DATA)
                    type == VRN_TYPE_INTEGER ? v.PUTLONG(n) : v.PUTINTEGER(int16_t(n));
                break;
            }
            case MDXDOUBLE: case MDXSINGLE: case MDXCURRENCY: {
                double d = 0;
                r = SQLGetData(stmt_.get(), i, SQL_C_DOUBLE, &d, 0, &ind);
                if (SQL_SUCCEEDED(r) && ind != SQL_NULL_DATA) {
                    // Currency is counted in ten-thousandths, so 12.34 is stored as 123400. It is
                    // rounded and not cut, because the product can lie just below the whole
                    // number.
                    if (type == VRN_TYPE_REAL)
                        v.PUTSINGLE(float(d));
                    else if (type == VRN_TYPE_MONEY)
                        v.PUTCURRENCY(std::llround(d * 10000.0));
                    else
                        v.PUTDOUBLE(d);
                }
                break;
            }
            case MDXBOOLEAN: {
                unsigned char b = 0;
                r = SQLGetData(stmt_.get(), i, SQL_C_BIT, &b, 0, &ind);
                if (SQL_SUCCEEDED(r) && ind != SQL_NULL_DATA)
                    v.PUTBOOL(b != 0);
                break;
            }
            case MDXDATE: {
                SQL_TIMESTAMP_STRUCT ts = {};
                r = SQLGetData(stmt_.get(), i, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind);
                if (SQL_SUCCEEDED(r) && ind != SQL_NULL_DATA) {
                    // ODBC fills in the current date when a time is read as a timestamp. For a
                    // TIME column the day is therefore dropped and only the fraction of the day
                    // counts.
                    double serial = type == VRN_TYPE_TIME ? 0.0 : DateSerial(ts.year, ts.month, ts.day);
                    // The fraction field counts billionths of a second. 1970-01-01 06:00 gives
                    // 25569 + 21600 / 86400 = 25569.25.
                    serial += (ts.hour * 3600.0 + ts.minute * 60.0 + ts.second + ts.fraction / 1e9) / 86400.0;
                    v.PUTDATE(serial);
                }
                break;
            }
            default:
                if (!GetText(i, v, type >= VRN_TYPE_BINARY && type <= VRN_TYPE_LONGVARBINARY ? SQL_C_BINARY
                                                                                               : SQL_C_CHAR))
                    return false;
                // GetText has already dealt with NULL and errors, so the tests after the switch
                // are passed over.
                continue;
        }
        // The code is not a success here, so Check sets the status and answers false.
        if (!SQL_SUCCEEDED(r))
            return Check(r, "Ein Wert kann nicht gelesen werden.");
        if (ind == SQL_NULL_DATA)
            v.PUTNULL();
    }
    // A hint from the fetch or from a shortened value survives the row; the cursor takes it over
    // from here.
    if (status_.GetCode() != VRN_SUCCESS_WITH_INFO)
        status_ = VrnStatus();
    row_ = std::move(row);
    return true;
}

int32_t OdbcStatement::GetChangedRows()
{
    SQLLEN n = -1;
    // -1 stands for an unknown number: there is no handle, or the driver gave no answer.
    if (!stmt_ || !SQL_SUCCEEDED(SQLRowCount(stmt_.get(), &n)))
        return -1;
    return int32_t(n);
}

void OdbcStatement::Close()
{
    row_.reset();
    // Ends the result only. The handle and the prepared text remain, so the statement can be
    // executed again.
    if (stmt_)
        SQLFreeStmt(stmt_.get(), SQL_CLOSE);
}

}  // namespace

std::unique_ptr<VrnConnection> VrnMakeOdbcConnection(const VrnKeyValueReader& settings, VrnOrigin origin)
{
    // The connection comes back closed; Activate opens it.
    return std::make_unique<OdbcConnection>(settings, origin);
}

std::unique_ptr<VrnConnection> VrnMakeMemoryConnection(uint16_t kind, const VrnKeyValueReader& settings,
                                                       std::function<bool(VrnConnection&, VrnStatus&)> fill)
{
    // Looked up first, so that a missing driver shows as null here and not as a failed Activate
    // later.
    const std::string driver = VrnSqliteDriverPath();
    if (driver.empty())
        return nullptr;
    // ":memory:" gives each connection a database of its own that ends with it.
    return std::make_unique<OdbcConnection>(kind, settings, "DRIVER=" + Braced(driver) + ";Database=:memory:;",
                                            std::move(fill));
}

std::string VrnSqliteDriverPath()
{
    // A fixed place of the system, never a path from a connection string.
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
                          "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so"})
        if (access(p, R_OK) == 0)
            return p;
    return {};
}

bool VrnOdbcAvailable()
{
    // The first call creates the environment, so asking already loads the configuration library.
    return Environment() != SQL_NULL_HENV;
}

String VrnOdbcDataSources()
{
    String list;
    SQLHENV env = Environment();
    if (!env)
        return list;
    SQLCHAR name[SQL_MAX_DSN_LENGTH + 1];
    SQLCHAR desc[256];
    SQLSMALLINT nameLen = 0, descLen = 0;
    SQLUSMALLINT dir = SQL_FETCH_FIRST;
    // The first call starts the list, later ones continue it. A description too long for its
    // buffer is merely cut, which still counts as success, so it does not end the list.
    while (SQL_SUCCEEDED(SQLDataSources(env, dir, name, sizeof name, &nameLen, desc, sizeof desc, &descLen))) {
        if (!list.IsEmpty())
            list += ";";
        list += String::FromUtf8(reinterpret_cast<char*>(name));
        dir = SQL_FETCH_NEXT;
    }
    return list;
}
