// dBase and text tables as a connection: the table access layer reads the
// files (a single file, or every table of a directory with "isdir"), and
// their records go into a private SQLite database in memory, so that every
// query runs with SQLite's own rules (SELECT ... FROM ... WHERE ... ORDER BY
// and the rest). A table is named after its file without the extension. The
// connection reads the files when it connects; it writes nothing back.
//
// Column types: dBase C and M are texts, N numbers (DOUBLE), D dates, L
// logical values; a text table's column takes the type of its first value
// (numbers, dates "dd.mm.yyyy", texts).
#include "vrnconn/VrnFileTables.h"

#include <filesystem>
#include <system_error>

#include "filters/dbase/TxDbfTableCursor.h"
#include "filters/dbase/TxTextTableCursor.h"
#include "vrnconn/VrnConnectString.h"
#include "vrnconn/VrnKeyValueReader.h"
#include "vrnconn/VrnOdbc.h"

namespace {

namespace fs = std::filesystem;

struct FileSettings {
    uint16_t kind = VRN_KIND_DBF;
    String dsn;
    bool isDir = false;
    bool deleted = false;
    bool header = true;
    char delimiter = ';';
    char decimal = '.';
    uint16_t charSet = CHARSET_SYSTEM;
};

uint16_t CharSetOf(const String& key)
{
    if (key.EqualsIgnoreCase("ANSI"))
        return CHARSET_ANSI;
    if (key.EqualsIgnoreCase("MAC"))
        return CHARSET_MAC;
    if (key.EqualsIgnoreCase("IBMPC") || key.EqualsIgnoreCase("IBMPC_437"))
        return CHARSET_IBMPC;
    if (key.EqualsIgnoreCase("IBMPC_850"))
        return CHARSET_IBMPC_850;
    return CHARSET_SYSTEM;
}

char CharOf(const VrnKeyValueReader& r, const char* key, char fallback)
{
    const String v = r.GetString(key);
    if (v.IsEmpty())
        return fallback;
    const int32_t code = v[0] >= '0' && v[0] <= '9' ? r.GetNumber(key) : uint8_t(v[0]);
    return code > 0 && code < 256 ? char(code) : fallback;
}

// "dd.mm.yyyy", "dd-mm-yyyy" or "yyyy-mm-dd" as "yyyy-mm-dd"; empty when
// the text is none of them.
String IsoDate(const String& t)
{
    auto digits = [&](uint16_t from, uint16_t n) {
        for (uint16_t i = from; i < from + n; ++i)
            if (t[i] < '0' || t[i] > '9')
                return false;
        return true;
    };
    String iso;
    if (t.Len() == 10 && (t[2] == '.' || t[2] == '-') && t[5] == t[2] && digits(0, 2) && digits(3, 2) &&
        digits(6, 4))
        iso = t.Copy(6, 4) + "-" + t.Copy(3, 2) + "-" + t.Copy(0, 2);
    else if (t.Len() == 10 && t[4] == '-' && t[7] == '-' && digits(0, 4) && digits(5, 2) && digits(8, 2))
        iso = t;
    // An empty dBase date reads as day 0 of month 0.
    const int32_t month = iso.Copy(5, 2).ToNumber(), day = iso.Copy(8, 2).ToNumber();
    return month >= 1 && month <= 12 && day >= 1 && day <= 31 ? iso : String();
}

// The SQL type of a column and how its texts become values.
enum class Kind { Text, Number, Date, Logical };

const char* SqlTypeOf(Kind k)
{
    switch (k) {
        case Kind::Number: return "DOUBLE";
        case Kind::Date: return "DATE";
        case Kind::Logical: return "BOOLEAN";
        default: return "VARCHAR";
    }
}

bool LoadTable(VrnConnection& c, VrnStatus& status, const FileSettings& s, const fs::path& file, const String& name)
{
    const String path = String::FromUtf8(file.string());
    std::unique_ptr<TxTableDriver> driver;
    std::unique_ptr<TxTableCursor> cursor;
    std::vector<Kind> kinds;
    if (s.kind == VRN_KIND_DBF) {
        driver = std::make_unique<TxTableDriver>(String("PWDBF"), String("dBase"), String("*.dbf"), String());
        TxTableDef def(driver.get(), name, path);
        def.SetCharSet(s.charSet);
        def.SetFlags(s.deleted ? TXTABLEDEF_DELETED : 0);
        auto dbf = std::make_unique<TxDbfTableCursor>(def, String(), false);
        for (const TxDbfField& f : dbf->GetFields())
            kinds.push_back(f.type == 'N' || f.type == 'F' ? Kind::Number
                            : f.type == 'D'               ? Kind::Date
                            : f.type == 'L'               ? Kind::Logical
                                                          : Kind::Text);
        cursor = std::move(dbf);
    } else {
        driver = std::make_unique<TxTableDriver>(String("PWSDF"), String("Text"), String("*.txt"), String());
        TxTableDef def(driver.get(), name, path);
        def.SetCharSet(s.charSet);
        def.SetDelimiter(s.delimiter);
        def.SetFlags(s.header ? TXTABLEDEF_NAMES : 0);
        cursor = std::make_unique<TxTextTableCursor>(def);
    }
    const TxFieldList* names = cursor->GetStatus() == TXTABLESTATUS_OK ? cursor->GetFieldNames() : nullptr;
    if (!names) {
        status = VrnStatus::Error(VrnText("Die Tabelle \"") + path + VrnText("\" kann nicht gelesen werden."));
        return false;
    }
    const uint16_t count = uint16_t(names->size());
    const TxFieldList* first = cursor->First();
    if (s.kind == VRN_KIND_TXT) {
        for (uint16_t i = 0; i < count; ++i) {
            const char t = first ? TxTableCursor::GetFieldType(*first, i) : 'S';
            kinds.push_back(t == 'N' ? Kind::Number : t == 'D' ? Kind::Date : Kind::Text);
        }
    }
    kinds.resize(count, Kind::Text);

    String create = "CREATE TABLE " + c.QuoteIdentifier(name) + " (";
    String insert = "INSERT INTO " + c.QuoteIdentifier(name) + " VALUES (";
    for (uint16_t i = 0; i < count; ++i) {
        String column = TxTableCursor::GetFieldText(*names, i);
        if (column.IsEmpty() || (!s.header && s.kind == VRN_KIND_TXT)) {
            column = "F";
            column.AppendNumber(uint32_t(i + 1));
        }
        create += (i ? ", " : "") + c.QuoteIdentifier(column) + " " + SqlTypeOf(kinds[i]);
        insert += i ? ", ?" : "?";
    }
    auto make = c.CreateStatement();
    if (!make->Execute(create + ")", 1)) {
        status = make->GetStatus();
        return false;
    }
    auto add = c.Prepare(insert + ")");
    if (!add->GetStatus().IsSuccess()) {
        status = add->GetStatus();
        return false;
    }
    for (const TxFieldList* rec = first; rec; rec = cursor->Next()) {
        for (uint16_t i = 0; i < count; ++i) {
            String v = TxTableCursor::GetFieldText(*rec, i);
            switch (kinds[i]) {
                case Kind::Number:
                    if (s.decimal != '.')
                        v.SearchAndReplaceAll(String(s.decimal), ".");
                    break;
                case Kind::Date:
                    // An empty dBase date reads as no date at all.
                    v = IsoDate(v);
                    break;
                case Kind::Logical:
                    v = (v == "T" || v == "t" || v == "Y" || v == "y" || v == "J" || v == "j") ? "1"
                        : v.IsEmpty() || v == "?"                                            ? String()
                                                                                             : "0";
                    break;
                case Kind::Text: break;
            }
            if (v.IsEmpty() && kinds[i] != Kind::Text)
                add->SetParameterNull(uint16_t(i + 1));
            else
                add->SetParameter(uint16_t(i + 1), v);
        }
        if (!add->Execute(String(), 0)) {
            status = add->GetStatus();
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<VrnConnection> VrnMakeFileConnection(uint16_t kind, const VrnKeyValueReader& r)
{
    FileSettings s;
    s.kind = kind;
    s.dsn = r.GetString("dsn");
    s.isDir = r.GetBool("isdir");
    s.deleted = r.GetBool("deleted");
    // The composer writes "hdr" whenever it is on, so a string without it
    // means a table without the names line.
    s.header = r.GetBool("hdr");
    s.delimiter = CharOf(r, "del", ';');
    s.decimal = CharOf(r, "decdel", '.');
    s.charSet = CharSetOf(r.GetString("charset"));
    return VrnMakeMemoryConnection(kind, r, [s](VrnConnection& c, VrnStatus& status) {
        const fs::path where(s.dsn.ToUtf8());
        std::error_code ec;
        std::vector<fs::path> files;
        if (s.isDir || fs::is_directory(where, ec)) {
            for (const auto& e : fs::directory_iterator(where, ec)) {
                String ext = String::FromUtf8(e.path().extension().string());
                const bool match = s.kind == VRN_KIND_DBF ? ext.EqualsIgnoreCase(".dbf")
                                                          : ext.EqualsIgnoreCase(".txt") || ext.EqualsIgnoreCase(".csv");
                if (match && e.is_regular_file(ec))
                    files.push_back(e.path());
            }
            if (ec) {
                status = VrnStatus::Error(VrnText("Das Verzeichnis \"") + s.dsn + VrnText("\" kann nicht gelesen werden."));
                return false;
            }
        } else {
            files.push_back(where);
        }
        std::sort(files.begin(), files.end());
        auto begin = c.CreateStatement();
        begin->Execute("BEGIN", 1);
        for (const fs::path& f : files)
            if (!LoadTable(c, status, s, f, String::FromUtf8(f.stem().string())))
                return false;
        auto commit = c.CreateStatement();
        commit->Execute("COMMIT", 1);
        status = VrnStatus();
        return true;
    });
}
