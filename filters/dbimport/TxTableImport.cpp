// The import walks the cursor's header record and then its records from the
// first on, one row each, until the table's last row. Index files the dBase
// cursor keeps go into a private folder made for this import and removed
// after it, never into a fixed or shared folder.
#include "filters/dbimport/TxTableImport.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include <dirent.h>
#include <unistd.h>

#include "core/TxAttrItems.h"
#include "core/TxCell.h"
#include "core/TxCellPattern.h"
#include "core/TxDocument.h"
#include "filters/dbase/TxDbfTableCursor.h"
#include "filters/dbase/TxTextTableCursor.h"
#include "numfmt/NumFormat.h"
#include "numfmt/NumberFormatter.h"
#include "rtools/Date.h"

namespace {

constexpr uint32_t kRows = 8192;

// A folder only this process can reach, removed with everything in it.
class PrivateFolder {
public:
    PrivateFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/tabrix-import-XXXXXX";
        if (::mkdtemp(templ.data())) path_ = templ;
    }
    ~PrivateFolder() {
        if (path_.empty()) return;
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (dirent* e = ::readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    ::unlink((path_ + "/" + e->d_name).c_str());
            ::closedir(dir);
        }
        ::rmdir(path_.c_str());
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    String GetPath() const { return String::FromUtf8(path_); }

private:
    std::string path_;
};

class WaitState {
public:
    explicit WaitState(TxImportFeedback& f) : f_(f) { f_.SetWait(true); }
    ~WaitState() { f_.SetWait(false); }
    WaitState(const WaitState&) = delete;
    WaitState& operator=(const WaitState&) = delete;

private:
    TxImportFeedback& f_;
};

// The format key of a number with decimals ("0,00"); the standard format
// for none.
uint32_t DecimalsFormat(NumberFormatter* f, uint8_t decimals) {
    if (!f || decimals == 0) return 0;
    String code("0,");
    for (uint8_t i = 0; i < decimals && i < 15; ++i) code += '0';
    uint16_t checkPos = 0, type = 0;
    uint32_t key = 0;
    return f->PutEntry(code, checkPos, type, key, 0, 0) ? key : 0;
}

// dBase numbers are written with a decimal point.
bool ReadDbfNumber(const char* text, uint16_t len, double& out) {
    const char* end = text + len;
    // from_chars takes no plus sign.
    if (len > 1 && *text == '+') ++text;
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}

// "dd.mm.yyyy" as the day count from the formatter's null date.
bool ReadDate(const char* t, uint16_t len, NumberFormatter* f, double& out) {
    if (!f || len != 10) return false;
    auto num = [&](int from, int n) {
        int v = 0;
        for (int k = from; k < from + n; ++k) {
            if (t[k] < '0' || t[k] > '9') return -1;
            v = v * 10 + (t[k] - '0');
        }
        return v;
    };
    int d = num(0, 2), m = num(3, 2), y = num(6, 4);
    if (d < 1 || m < 1 || y < 1) return false;
    Date date{uint16_t(d), uint16_t(m), uint16_t(y)};
    if (!date.IsValid()) return false;
    out = double(date.GetDayNumber() - f->GetNullDate().GetDayNumber());
    return true;
}

// A dBase record: each field by its type.
void PutTypedRecord(TxDocument& doc, const TxFieldList& record, const std::vector<TxDbfField>& fields,
                    uint32_t dateFormat, uint16_t row) {
    NumberFormatter* f = doc.GetFormatTable();
    for (size_t i = 0; i < record.size() && i < 256; ++i) {
        // Each entry is the type letter and the text.
        const char* text = record[i].GetStr() + 1;
        uint16_t len = uint16_t(record[i].Len() - 1);
        char type = i < fields.size() ? fields[i].type : 'C';
        if (len == 0) continue;
        double value = 0.0;
        if (type == 'N' && ReadDbfNumber(text, len, value)) {
            // The field's decimals come as the column's format (FieldFormats).
            doc.PutCell(uint16_t(i), row, 0, new TxValueCell(value));
        } else if (type == 'D') {
            if (ReadDate(text, len, f, value))
                doc.PutCellWithFormat(uint16_t(i), row, 0, new TxValueCell(value), dateFormat);
        } else {
            doc.PutCell(uint16_t(i), row, 0, new TxStringCell(String(text, len)));
        }
    }
}

}  // namespace

uint16_t TxImportTable(TxDocument& doc, const String& fileName, uint16_t kind, char separator, bool tilde,
                       TxImportFeedback& feedback) {
    if (kind != TXIMPORT_TEXT && kind != TXIMPORT_DBASE) return TXIMPORT_BADKIND;
    // The folder outlives the cursor, which may still write its index files.
    PrivateFolder indexFolder;
    std::unique_ptr<TxTableDriver> driver;
    std::unique_ptr<TxTableCursor> cursor;
    TxDbfTableCursor* dbf = nullptr;
    TxTextTableCursor* textCursor = nullptr;
    if (kind == TXIMPORT_TEXT) {
        driver = std::make_unique<TxTableDriver>(String("PWSDF"), String("SDF Lala"), String("*.sdf"), String());
        TxTableDef def(driver.get(), String("Lala"), fileName);
        def.SetDelimiter(separator);
        auto c = std::make_unique<TxTextTableCursor>(def);
        textCursor = c.get();
        cursor = std::move(c);
    } else {
        driver = std::make_unique<TxTableDriver>(String("PWDBF"), String("DBF Lala"), String("*.dbf"), String());
        TxTableDef def(driver.get(), String("Lala"), fileName);
        // Deleted records stay out of the document.
        def.SetFlags(def.GetFlags() & ~TXTABLEDEF_DELETED);
        auto c = std::make_unique<TxDbfTableCursor>(def, indexFolder.GetPath(), false);
        dbf = c.get();
        cursor = std::move(c);
    }
    if (cursor->GetStatus() != TXTABLESTATUS_OK || !cursor->GetFieldNames()) {
        feedback.ShowError(String(kTxImportErrorText));
        return TXIMPORT_FAILED;
    }
    if (!doc.HasTable(0)) doc.MakeTable(0);

    WaitState wait(feedback);
    std::vector<uint32_t> formats;
    uint32_t dateFormat = 0;
    if (dbf) {
        NumberFormatter* f = doc.GetFormatTable();
        for (const TxDbfField& field : dbf->GetFields())
            formats.push_back(field.type == 'N' ? DecimalsFormat(f, field.decimals) : 0);
        dateFormat = f ? f->GetStandardFormatKey(NUMBERFORMAT_DATE) : 0;
    }

    uint32_t row = 0;
    const TxFieldList* record = cursor->GetCurrent();
    bool first = true;
    while (record && row < kRows) {
        if (dbf && !first) {
            PutTypedRecord(doc, *record, dbf->GetFields(), dateFormat, uint16_t(row));
        } else {
            for (size_t i = 0; i < record->size() && i < 256; ++i) {
                const String& entry = (*record)[i];
                String text(entry.GetStr() + 1, uint16_t(entry.Len() - 1));
                if (tilde && text.Search('~') != STRING_NOTFOUND) text.SearchAndReplaceAll(String("~"), String("\""));
                if (dbf)
                    doc.PutCell(uint16_t(i), uint16_t(row), 0, new TxStringCell(text));
                else
                    doc.SetString(uint16_t(i), uint16_t(row), 0, text);
            }
        }
        ++row;
        record = first ? cursor->First() : cursor->Next();
        first = false;
    }
    // A numeric field's decimals are the format of its records' cells, also
    // where the standard format would show the number as well (1.5 in a
    // field of two decimals shows 1,50).
    if (row > 1) {
        for (size_t i = 0; i < formats.size() && i < 256; ++i) {
            if (!formats[i]) continue;
            TxCellPattern pattern(doc.GetAttrPool());
            pattern.GetItemSet().Put(TxNumberFormatItem(formats[i]));
            doc.ApplyPatternArea(uint16_t(i), 1, uint16_t(i), uint16_t(row - 1), 0, pattern);
        }
    }
    // The header takes row 0: the table holds 8191 records.
    uint32_t records = cursor->GetRowCount();
    if (records + 1 > kRows) {
        String text("Die Tabelle hat mehr Datens\xE4tze, als eine Tabelle Zeilen hat: ");
        text += String(records + 1 - kRows);
        text += " Datens\xE4tze wurden nicht importiert.";
        feedback.ShowError(text);
        return TXIMPORT_OK;
    }
    if (cursor->GetStatus() != TXTABLESTATUS_OK) {
        // The records before the one that failed stay in the document.
        String message(kTxImportErrorText);
        if (textCursor && textCursor->GetBadLine()) {
            message += String(": Zeile ") + String(textCursor->GetBadLine()) + " der Datei ist fehlerhaft.";
        } else if (!cursor->GetErrorText().IsEmpty()) {
            message += String(" (") + cursor->GetErrorText() + ").";
        }
        if (row > 1) message += String(" Die Datens\xE4tze davor wurden \xFC" "bernommen.");
        feedback.ShowError(message);
        return row > 1 ? TXIMPORT_OK : TXIMPORT_FAILED;
    }
    return TXIMPORT_OK;
}
