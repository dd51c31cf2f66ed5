/*
 * Loads a delimited text file into memory and serves its records as rows. Open reads the file and
 * calls GetFieldNames, which takes the names or their count from the first record that is not
 * empty and notes in starts_ where each later record begins. ReadBaseRow parses a row again from
 * that offset whenever it is needed. ParseRecord does both jobs, so the indexing pass and the
 * reading pass agree on where a record ends.
 */
#include "filters/dbase/TxTextTableCursor.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the whole file; false when it cannot be opened or read.
bool ReadFile(const String& path, std::string& out) {
    int fd = ::open(path.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Directories, pipes and devices are refused, as st_size is used as the length to read.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_size > 0xFFFFFFFFLL) ok = false;  // record starts are 32-bit offsets
    if (ok) {
        out.resize(size_t(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            // One read may deliver less than was asked for, so it is repeated until the buffer is
            // full; an interrupted call is simply tried again.
            ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += size_t(n);
        }
        out.resize(done);
    }
    ::close(fd);
    return ok;
}

// Quotes always make a text, so "24.12.1999" in quotes is 'S' and without them 'D'. For a date
// only the length and the separators are looked at. Any other unquoted value, even an empty one,
// is tagged 'N'.
char TypeOf(const std::string& value, bool quoted) {
    if (quoted) return 'S';
    if (value.size() == 10 && ((value[2] == '.' && value[5] == '.') || (value[2] == '-' && value[5] == '-')))
        return 'D';
    return 'N';
}

// Blanks at the end are dropped only from unquoted values, since quotes mark them as part of the
// text. Without a values list nothing is stored, but value is still emptied for the next field.
void AddValue(TxFieldList* values, std::string& value, bool quoted, uint16_t charSet) {
    if (!quoted) {
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
    }
    if (values) {
        // The type letter and the text in one String of at most 65535
        // characters; a longer value is cut.
        char type = TypeOf(value, quoted);
        if (value.size() > 65534) value.resize(65534);
        value.insert(value.begin(), type);
        String text(value.data(), uint16_t(value.size()));
        if (charSet != CHARSET_SYSTEM) {
            // The type letter is kept out of the conversion and put back in front afterwards.
            String body = text.Copy(1);
            body.ConvertCharSet(CharSet(charSet), CHARSET_SYSTEM);
            text = String(type) + body;
        }
        values->push_back(std::move(text));
    }
    value.clear();
}

}  // namespace

// Parses one record from pos and returns the position behind it. A null values pointer only finds
// the end. The record 1,"a ""b""", gives three values: N1, then S with the text a "b", and a lone
// N for the empty value after the last delimiter.
size_t TxTextTableCursor::ParseRecord(const std::string& data, size_t pos, char delimiter, uint16_t charSet,
                                      TxFieldList* values, bool& valid) {
    enum { BETWEEN, UNQUOTED, QUOTED, AFTERQUOTE } state = BETWEEN;
    valid = true;
    bool pending = false;  // a delimiter was read: one more value follows
    bool quoted = false;
    const bool keep = values != nullptr;
    std::string value;
    const char* d = data.data();
    size_t n = data.size();
    // Bytes are compared unsigned; as negative chars, those from 0x80 on would pass for control
    // characters below 32.
    const unsigned char delim = static_cast<unsigned char>(delimiter);
    while (pos < n) {
        // Quoted text is handled before the line end and delimiter tests, so a record can run over
        // several lines.
        if (state == QUOTED) {
            // The run up to the next quote belongs to the text.
            size_t run = pos;
            while (run < n && d[run] != '"') {
                unsigned char c = static_cast<unsigned char>(d[run]);
                if (c < 32 && c != '\t' && c != '\r' && c != '\n') valid = false;
                ++run;
            }
            if (keep) value.append(d + pos, run - pos);
            pos = run;
            if (pos >= n) break;
            ++pos;  // the quote
            // A doubled quote stands for one quote and the text goes on; a single one ends the
            // quoted part.
            if (pos < n && d[pos] == '"') {
                if (keep) value += '"';
                ++pos;
            } else {
                state = AFTERQUOTE;
            }
            continue;
        }
        unsigned char c = static_cast<unsigned char>(d[pos++]);
        if (c == '\n') break;
        // A carriage return is dropped only as part of the line end or at the end of the data.
        // Elsewhere it makes the record invalid, like other control characters.
        if (c == '\r' && (pos == n || d[pos] == '\n')) continue;
        if (c < 32 && c != '\t') {
            // Scanning goes on after an invalid character, so the returned position is still the
            // start of the next record.
            valid = false;
            continue;
        }
        if (c == delim) {
            AddValue(values, value, quoted, charSet);
            quoted = false;
            state = BETWEEN;
            pending = true;
            continue;
        }
        pending = false;
        switch (state) {
        case BETWEEN:
            if (c == ' ' || c == '\t') break;
            if (c == '"') {
                state = QUOTED;
                quoted = true;
                break;
            }
            state = UNQUOTED;
            [[fallthrough]];
        case UNQUOTED: {
            // The run of ordinary characters goes in at once.
            size_t start = pos - 1;
            while (pos < n) {
                unsigned char k = static_cast<unsigned char>(d[pos]);
                // A tab also ends the run, but the next round adds it to the value, as the state
                // stays UNQUOTED.
                if (k == delim || k < 32) break;
                ++pos;
            }
            if (keep) value.append(d + start, pos - start);
            break;
        }
        case AFTERQUOTE:
            // Characters between the closing quote and the delimiter are added without blanks:
            // "ab" c gives abc.
            if (c != ' ' && c != '\t' && keep) value += char(c);
            break;
        case QUOTED:
            break;
        }
    }
    // The last value has no delimiter behind it and is added here. An empty line yields no value
    // at all.
    if (state != BETWEEN || pending) AddValue(values, value, quoted, charSet);
    if (!valid && values) values->clear();
    return pos;
}

TxTextTableCursor::TxTextTableCursor(const TxTableDef& def) : TxTableCursor(def) { Open(); }

void TxTextTableCursor::Open() {
    badLine_ = 0;
    starts_.clear();
    names_.clear();
    // Must be reset before GetFieldNames is called, which would otherwise return at once without
    // indexing the new data.
    namesRead_ = false;
    data_.clear();
    if (!ReadFile(def_.GetPath(), data_)) {
        status_ = TXTABLESTATUS_OPEN;
        return;
    }
    status_ = TXTABLESTATUS_OK;
    GetFieldNames();
}

const TxFieldList* TxTextTableCursor::GetFieldNames() {
    if (status_ == TXTABLESTATUS_OPEN) return nullptr;
    if (namesRead_) return &names_;
    // Set before the work starts, because ApplyFilter calls this function again while names_ is
    // empty and would otherwise recurse without end.
    namesRead_ = true;
    size_t pos = 0;
    TxFieldList first;
    // The first record that is not an empty line gives the names (or their
    // count).
    while (pos < data_.size()) {
        size_t start = pos;
        bool valid = false;
        pos = ParseRecord(data_, pos, def_.GetDelimiter(), def_.GetCharSet(), &first, valid);
        if (ContentLength(start, pos) == 0) continue;
        // Without a names line this record is data. Going back to its start makes it row 0, and
        // only its number of values is used, for the names F0, F1 and so on.
        if (!def_.HasNamesLine()) pos = start;
        break;
    }
    for (size_t i = 0; i < first.size(); ++i) {
        if (def_.HasNamesLine())
            names_.push_back(String("X") + first[i].Copy(1));
        else
            names_.push_back(String("XF") + String(uint32_t(i)));
    }
    while (pos < data_.size()) {
        size_t start = pos;
        bool valid;
        pos = ParseRecord(data_, pos, def_.GetDelimiter(), def_.GetCharSet(), nullptr, valid);
        // Empty lines get no entry and so do not count as rows.
        if (ContentLength(start, pos) > 0) starts_.push_back(uint32_t(start));
    }
    ApplyFilter();
    return &names_;
}

size_t TxTextTableCursor::ContentLength(size_t start, size_t end) const {
    size_t len = end - start;
    if (len > 0 && data_[start + len - 1] == '\n') --len;
    if (len > 0 && data_[start + len - 1] == '\r') --len;
    return len;
}

bool TxTextTableCursor::ReadBaseRow(uint32_t row) {
    record_.clear();
    if (row >= starts_.size()) return false;
    bool valid = false;
    ParseRecord(data_, starts_[row], def_.GetDelimiter(), def_.GetCharSet(), &record_, valid);
    // A record must have as many values as there are names. ApplyFilter reads rows through here
    // too, so opening with conditions can already leave the status TXTABLESTATUS_BADLINE.
    if (valid && !record_.empty() && record_.size() == names_.size()) return true;
    status_ = TXTABLESTATUS_BADLINE;
    errorText_ = String("Set = ") + String(row + 1);
    badLine_ = 1 + uint32_t(std::count(data_.begin(), data_.begin() + starts_[row], '\n'));
    record_.clear();
    return false;
}

// Only a file that cannot be loaded counts as failure; bad lines met while filtering do not.
bool TxTextTableCursor::Refresh() {
    Open();
    ApplyFilter();
    return status_ != TXTABLESTATUS_OPEN;
}

bool TxTextTableCursor::SetFilter(const TxTableConditions& conditions) { return TxTableCursor::SetFilter(conditions); }
