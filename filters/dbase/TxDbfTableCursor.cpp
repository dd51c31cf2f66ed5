// dBase tables. Every count, length and offset of the header is checked
// against the file before it is used: the records must fit the file, the
// field descriptors the header and the fields the record. Reads go through
// pread of whole records; the memo file is read block by block.
#include "filters/dbase/TxDbfTableCursor.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "rtools/Date.h"
#include "rtools/LocaleSettings.h"

namespace {

// A memo field holds a block number, so the text starts at the number times this size: block 3
// begins at byte 1536.
constexpr uint32_t kMemoBlock = 512;
// Longer record lists are kept in file order.
constexpr uint32_t kMaxSortRows = 16300;
// With its closing zero this takes 21 bytes, which ends before the version number at offset 28.
// IndexPath uses it to tell an index file from a foreign file of the same name.
constexpr char kIndexMagic[] = "Penwick dBase index\n";
constexpr uint16_t kIndexVersion = 101;
// The entries, two bytes apiece, start right behind the header. ReadIndex and WriteIndex share its
// layout: version at 28, flags at 30, record count at 32, entry count at 36, field count at 40.
constexpr uint32_t kIndexHeader = 44;
// Counted in entries, not bytes: one read takes up to 16384 bytes.
constexpr uint32_t kIndexChunk = 8192;
constexpr uint32_t kCacheBytes = 64 * 1024;

// Numbers are stored low byte first whatever the machine's own order: the bytes 61 00 (hex) give
// 97.
uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
    // The casts come before the shifts because a top byte of 0x80 or more, shifted by 24 as an
    // int, would run into the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(unsigned char* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void Put32(unsigned char* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// True means that the full count was read. Short reads are continued and interrupted ones
// repeated; reaching the end of the file first is a failure, and the buffer may then be partly
// filled. The position is passed with the call, so the descriptor's own offset plays no part.
bool ReadAt(int fd, void* data, size_t count, off_t pos) {
    auto* p = static_cast<char*>(data);
    while (count > 0) {
        ssize_t n = ::pread(fd, p, count, pos);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        pos += n;
        count -= size_t(n);
    }
    return true;
}

bool WriteAt(int fd, const void* data, size_t count, off_t pos) {
    auto* p = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t n = ::pwrite(fd, p, count, pos);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as failure too, or the loop could run on without progress.
        if (n <= 0) return false;
        p += n;
        pos += n;
        count -= size_t(n);
    }
    return true;
}

// The character set a table's language byte names; the definition's set
// when it names none we know.
uint16_t CharSetOfLanguageByte(uint8_t id, uint16_t fallback) {
    switch (id) {
    case 0x01:
        return CHARSET_IBMPC;
    case 0x02:
        return CHARSET_IBMPC_850;
    case 0x03:
    case 0x57:
        return CHARSET_ANSI;
    case 0x04:
        return CHARSET_MAC;
    default:
        return fallback;
    }
}

// The memo file sits beside the table: /data/cust.dbf gives /data/cust.dbt. A dot before the last
// slash belongs to a directory, so /a.b/cust gets the ending added and is not cut at the
// directory's dot.
String MemoPath(const String& path) {
    std::string p = path.ToUtf8();
    size_t slash = p.rfind('/');
    size_t dot = p.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) p.resize(dot);
    return String::FromUtf8(p + ".dbt");
}

std::string BaseName(const String& path) {
    std::string p = path.ToUtf8();
    size_t slash = p.rfind('/');
    if (slash != std::string::npos) p.erase(0, slash + 1);
    size_t dot = p.rfind('.');
    // A leading dot is part of the name and not the start of an extension, so such a name is not
    // reduced to nothing.
    if (dot != std::string::npos && dot > 0) p.resize(dot);
    return p;
}

void TodayInto(unsigned char* p) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // The year byte counts from 1900, as tm_year does: 1996 is stored as 96. tm_mon starts at 0,
    // hence the added 1.
    p[0] = uint8_t(tm.tm_year);
    p[1] = uint8_t(tm.tm_mon + 1);
    p[2] = uint8_t(tm.tm_mday);
}

// The system's date text ("dd.mm.yyyy", day-month-year) as YYYYMMDD.
std::string DateToDbf(const String& text) {
    // The positions are fixed: in 24.12.1996 the year is at 6, the month at 3 and the day at 0,
    // giving 19961224. A shorter text gives an empty string, which WriteRecord turns into a blank
    // field.
    if (text.Len() < 10) return std::string();
    const char* t = text.GetStr();
    std::string out;
    out.append(t + 6, 4);
    out.append(t + 3, 2);
    out.append(t + 0, 2);
    return out;
}

}  // namespace

// A failed opening is reported through status_ and leaves fd_ at -1, which the reading methods
// test.
TxDbfTableCursor::TxDbfTableCursor(const TxTableDef& def, const String& indexDir, bool writable)
    : TxTableCursor(def), indexDir_(indexDir), wantWrite_(writable), charSet_(def.GetCharSet()) {
    Open();
}

TxDbfTableCursor::~TxDbfTableCursor() {
    // After changes the index is brought up to date with the list as it stands. An empty list is
    // written with the out-of-date flag, so the next opening scans the table instead of using it.
    if (changed_ && !def_.IncludesDeleted() && fd_ >= 0) WriteIndex(list_.empty());
    Close();
}

void TxDbfTableCursor::Close() {
    if (fd_ >= 0) ::close(fd_);
    if (memoFd_ >= 0) ::close(memoFd_);
    fd_ = memoFd_ = -1;
    writable_ = false;
}

// Starts from a clean state, so it can be called again on the same object, as Create and Refresh
// do. Without write access the table is still opened for reading: the status stays OK and
// writable_ is false, which makes the changing methods return false.
bool TxDbfTableCursor::Open() {
    Close();
    cacheCount_ = 0;
    fields_.clear();
    names_.clear();
    list_.clear();
    hasList_ = false;
    currentValid_ = false;
    status_ = TXTABLESTATUS_OK;
    std::string path = def_.GetPath().ToUtf8();
    if (wantWrite_) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        writable_ = fd_ >= 0;
    }
    if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        status_ = TXTABLESTATUS_OPEN;
        return false;
    }
    if (!ReadHeader()) {
        status_ = TXTABLESTATUS_BADFILE;
        Close();
        return false;
    }
    // Bit 0x80 of the version byte announces a memo file. If that cannot be opened the table stays
    // usable, and ReadBaseRow shows the field's stored block number in place of the text.
    if (version_ & 0x80) memoFd_ = ::open(MemoPath(def_.GetPath()).ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
    for (const TxDbfField& f : fields_) {
        String name = f.name;
        if (charSet_ != CHARSET_SYSTEM) name.ConvertCharSet(CharSet(charSet_), CHARSET_SYSTEM);
        names_.push_back(String("X") + name);
    }
    // The order matters: the filter's rows are positions in the record list, so the list must
    // exist first.
    BuildRecordList(true);
    ApplyFilter();
    return true;
}

// Fills the fields and sizes from the header and returns false at the first contradiction. Open
// and Refresh clear fields_ beforehand, since the descriptors are appended to it.
bool TxDbfTableCursor::ReadHeader() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 32) return false;
    unsigned char head[32];
    if (!ReadAt(fd_, head, 32, 0)) return false;
    version_ = head[0];
    // The low two bits alone decide here, so 0x83, a 3 with the memo bit set, is accepted like
    // 0x03.
    if ((version_ & 3) != 2 && (version_ & 3) != 3) return false;
    records_ = Get32(head + 4);
    headerLength_ = Get16(head + 8);
    recordLength_ = Get16(head + 10);
    // The language byte counts just when the definition leaves the character set at the system's;
    // a set chosen there wins.
    if (def_.GetCharSet() == CHARSET_SYSTEM) charSet_ = CharSetOfLanguageByte(head[29], CHARSET_SYSTEM);
    // At least one field descriptor and the terminator.
    if (headerLength_ < 32 + 32 + 1 || recordLength_ < 2 || uint64_t(headerLength_) > uint64_t(st.st_size))
        return false;
    // One 32-byte unit is the header itself and the last byte is the terminator: a header of 97
    // bytes gives 96 / 32 - 1 = 2 descriptors.
    uint32_t count = (uint32_t(headerLength_) - 1) / 32 - 1;
    std::string descriptors(size_t(count) * 32, '\0');
    if (!ReadAt(fd_, descriptors.data(), descriptors.size(), 32)) return false;
    // Byte 0 of a record is its deletion mark, so the first field starts at 1.
    uint32_t offset = 1;
    for (uint32_t i = 0; i < count; ++i) {
        const auto* d = reinterpret_cast<const unsigned char*>(descriptors.data()) + 32 * i;
        // Some writers end the descriptors early with the terminator.
        if (d[0] == 0x0D) break;
        TxDbfField f;
        // The name fills up to 11 bytes and need not end with a zero, hence the bounded length.
        size_t len = strnlen(reinterpret_cast<const char*>(d), 11);
        f.name = String(reinterpret_cast<const char*>(d), uint16_t(len));
        f.type = char(d[11]);
        f.length = d[16];
        f.decimals = d[17];
        if (f.length == 0) return false;
        f.offset = uint16_t(offset);
        offset += f.length;
        // This check also keeps the 16-bit offsets exact: a field is accepted when its end lies
        // within the record length, itself a 16-bit number.
        if (offset > recordLength_) return false;
        fields_.push_back(f);
    }
    // The fields must fill the record exactly. Lengths 20 and 8 with the deletion mark need a
    // record length of 29; a gap is refused like an overrun.
    if (fields_.empty() || offset != recordLength_) return false;
    // Computed in 64 bits, because a 32-bit count times a 16-bit length can exceed 32 bits and
    // would then pass the check wrongly.
    uint64_t needed = uint64_t(headerLength_) + uint64_t(records_) * recordLength_;
    return needed <= uint64_t(st.st_size);
}

const TxFieldList* TxDbfTableCursor::GetFieldNames() { return fd_ >= 0 ? &names_ : nullptr; }

// Reads past the cache into the caller's own buffer, so CompareRecords can hold two records at
// once; a second CachedRecord call might replace the first one's bytes.
bool TxDbfTableCursor::ReadRecord(uint32_t recordNumber, std::string& out) {
    if (fd_ < 0 || recordNumber >= records_) return false;
    out.resize(recordLength_);
    return ReadAt(fd_, out.data(), recordLength_, off_t(headerLength_) + off_t(recordNumber) * recordLength_);
}

// Rows are mostly read in order: the records around the one asked for are
// read in one go and kept until a write.
const char* TxDbfTableCursor::CachedRecord(uint32_t recordNumber) {
    if (fd_ < 0 || recordNumber >= records_) return nullptr;
    if (recordNumber < cacheFirst_ || recordNumber >= cacheFirst_ + cacheCount_) {
        uint32_t count = std::max<uint32_t>(1, kCacheBytes / recordLength_);
        count = std::min(count, records_ - recordNumber);
        cache_.resize(size_t(count) * recordLength_);
        if (!ReadAt(fd_, cache_.data(), cache_.size(), off_t(headerLength_) + off_t(recordNumber) * recordLength_)) {
            // The buffer may be partly overwritten by now, so the block must not be used again.
            cacheCount_ = 0;
            return nullptr;
        }
        cacheFirst_ = recordNumber;
        cacheCount_ = count;
    }
    return cache_.data() + size_t(recordNumber - cacheFirst_) * recordLength_;
}

// Needs an open memo file. A block past the end or a failed first read gives an empty text; if a
// later block of a dBase III memo fails, the text read up to then is kept.
String TxDbfTableCursor::ReadMemo(uint32_t block) {
    std::string text;
    off_t pos = off_t(block) * kMemoBlock;
    unsigned char buf[kMemoBlock];
    struct stat st {};
    if (::fstat(memoFd_, &st) != 0 || pos >= st.st_size) return String();
    // The last block of the file may be shorter than 512 bytes, and ReadAt would fail if asked for
    // all of it.
    size_t first = size_t(std::min<off_t>(kMemoBlock, st.st_size - pos));
    if (!ReadAt(memoFd_, buf, first, pos)) return String();
    // A dBase IV memo begins FF FF 08 00 and its length (header included);
    // a dBase III memo runs to the first 0x1A, over as many blocks as it
    // takes. Either way a String holds at most 65535 characters.
    if (first >= 8 && buf[0] == 0xFF && buf[1] == 0xFF && buf[2] == 0x08 && buf[3] == 0x00) {
        uint32_t len = Get32(buf + 4);
        uint64_t want = len > 8 ? len - 8 : 0;
        // The length comes from the file, so it is limited both by what the file still holds and
        // by the longest text allowed. A stored length of 20 means 12 bytes of text behind the
        // 8-byte header.
        want = std::min<uint64_t>({want, 65534, uint64_t(st.st_size - pos - 8)});
        text.resize(size_t(want));
        if (want && !ReadAt(memoFd_, text.data(), size_t(want), pos + 8)) return String();
        size_t end = text.find('\x1A');
        if (end != std::string::npos) text.resize(end);
    } else {
        size_t start = 0;
        size_t have = first;
        for (;;) {
            const void* end = std::memchr(buf + start, 0x1A, have - start);
            if (end) {
                text.append(reinterpret_cast<const char*>(buf) + start,
                            static_cast<const unsigned char*>(end) - (buf + start));
                break;
            }
            text.append(reinterpret_cast<const char*>(buf) + start, have - start);
            pos += off_t(have);
            if (text.size() >= 65534 || pos >= st.st_size) break;
            have = size_t(std::min<off_t>(kMemoBlock, st.st_size - pos));
            if (!ReadAt(memoFd_, buf, have, pos)) break;
            start = 0;
        }
    }
    // Whole blocks can overshoot the limit: 128 of them make 65536. 65534 rather than 65535 leaves
    // room for the type letter that Tagged puts in front.
    if (text.size() > 65534) text.resize(65534);
    return String(text.data(), uint16_t(text.size()));
}

namespace {

// A field text behind its type letter, made in one piece.
String Tagged(char type, const char* text, uint16_t len) {
    char small[257];
    // A table field is at most 255 bytes long and fits the stack buffer with its letter, so the
    // heap string serves longer texts such as memos.
    if (len < sizeof small - 1) {
        small[0] = type;
        std::memcpy(small + 1, text, len);
        return String(small, uint16_t(len + 1));
    }
    std::string big(1, type);
    big.append(text, len > 65534 ? 65534 : len);
    return String(big.data(), uint16_t(big.size()));
}

}  // namespace

// Fills record_ with the row's fields as texts behind a type letter: S for text and memo, N for
// numbers, D for dates, X for other types. The row counts in the unfiltered list; a failed read
// leaves record_ empty.
bool TxDbfTableCursor::ReadBaseRow(uint32_t row) {
    // A row past the list becomes records_, a number CachedRecord refuses, so both cases end in
    // the same failure.
    uint32_t recordNumber = hasList_ ? (row < list_.size() ? list_[row] : records_) : row;
    const char* rec = CachedRecord(recordNumber);
    if (!rec) {
        record_.clear();
        return false;
    }
    record_.resize(fields_.size());
    currentDeleted_ = rec[0] == '*';
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    for (size_t i = 0; i < fields_.size(); ++i) {
        const TxDbfField& f = fields_[i];
        const char* p = rec + f.offset;
        uint16_t len = f.length;
        // Padding is dropped at both ends. A blank field ends with length 0 and leaves just its
        // type letter.
        while (len > 0 && *p == ' ') {
            ++p;
            --len;
        }
        while (len > 0 && p[len - 1] == ' ') --len;
        char type;
        switch (f.type) {
        case 'C':
        case 'M':
            type = 'S';
            break;
        case 'N':
            type = 'N';
            break;
        case 'D':
            type = 'D';
            break;
        default:
            type = 'X';
            break;
        }
        if (type == 'D') {
            uint16_t y = 0, m = 0, d = 0;
            // A date has exactly eight characters after trimming; with another length year, month
            // and day stay 0. A character that is no digit counts as 0.
            if (len == 8) {
                auto num = [&](int from, int n) {
                    uint16_t v = 0;
                    for (int k = from; k < from + n; ++k)
                        v = uint16_t(v * 10 + (p[k] >= '0' && p[k] <= '9' ? p[k] - '0' : 0));
                    return v;
                };
                y = num(0, 4);
                m = num(4, 2);
                d = num(6, 2);
            }
            Date date;
            // Put together again as one number: 1997, 3 and 5 give 19970305. The text is then made
            // by the locale, not copied from the record.
            date.SetDate(uint32_t(y) * 10000 + uint32_t(m) * 100 + d);
            String text = locale.GetDate(date);
            record_[i] = Tagged('D', text.GetStr(), text.Len());
            continue;
        }
        if (f.type == 'M' && memoFd_ >= 0 && len > 0) {
            // Memo fields holding anything but digits are not taken for a block number and fall
            // through to be shown as they are.
            bool digits = true;
            for (uint16_t k = 0; k < len; ++k) digits = digits && p[k] >= '0' && p[k] <= '9';
            if (digits) {
                String memo = ReadMemo(uint32_t(std::strtoul(std::string(p, len).c_str(), nullptr, 10)));
                if (charSet_ != CHARSET_SYSTEM) memo.ConvertCharSet(CharSet(charSet_), CHARSET_SYSTEM);
                record_[i] = Tagged(type, memo.GetStr(), memo.Len());
                continue;
            }
        }
        record_[i] = Tagged(type, p, len);
        if (charSet_ != CHARSET_SYSTEM && type != 'N') ConvertTagged(record_[i]);
    }
    return true;
}

void TxDbfTableCursor::ConvertTagged(String& text) const {
    // The letter is taken off first and put back afterwards, so the conversion cannot change it.
    String body = text.Copy(1);
    body.ConvertCharSet(CharSet(charSet_), CHARSET_SYSTEM);
    text = Tagged(text[0], body.GetStr(), body.Len());
}

// --- Record list and sorting

void TxDbfTableCursor::BuildRecordList(bool useIndex) {
    list_.clear();
    hasList_ = false;
    usedIndex_ = false;
    const TxTableSortKeys& keys = def_.GetSortKeys();
    if (def_.IncludesDeleted()) {
        if (keys.mode != 0) {
            hasList_ = true;
            list_.resize(records_);
            for (uint32_t i = 0; i < records_; ++i) list_[i] = i;
            SortList();
        }
        return;
    }
    hasList_ = true;
    if (useIndex && ReadIndex()) {
        usedIndex_ = true;
        return;
    }
    for (uint32_t i = 0; i < records_; ++i)
        if (const char* rec = CachedRecord(i); rec && rec[0] != '*') list_.push_back(i);
    SortList();
    WriteIndex(false);
}

// Keys are compared at full field width, padding included, unlike the trimmed texts of
// ReadBaseRow.
String TxDbfTableCursor::KeyText(const std::string& record, int16_t field) {
    const TxDbfField& f = fields_[size_t(field)];
    String text(record.data() + f.offset, f.length);
    if (charSet_ != CHARSET_SYSTEM) text.ConvertCharSet(CharSet(charSet_), CHARSET_SYSTEM);
    return text;
}

// Negative when a belongs before b. Append places new records by it, so it must order as SortList
// does: same keys, same skipping of repeated or unknown ones, same direction. Unreadable records
// count as equal.
int TxDbfTableCursor::CompareRecords(uint32_t a, uint32_t b) {
    const TxTableSortKeys& keys = def_.GetSortKeys();
    std::string ra, rb;
    if (!ReadRecord(a, ra) || !ReadRecord(b, rb)) return 0;
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    for (int k = 0; k < 3; ++k) {
        if (keys.keys[k].IsEmpty()) continue;
        bool earlier = false;
        for (int j = 0; j < k; ++j) earlier = earlier || keys.keys[j] == keys.keys[k];
        if (earlier) continue;
        int16_t field = GetFieldIndex(names_, keys.keys[k]);
        if (field < 0) continue;
        LocaleCompare r = locale.Compare(KeyText(ra, field), KeyText(rb, field), LOCALE_NATIONAL);
        if (r == LOCALE_COMPARE_EQUAL) continue;
        int order = r == LOCALE_COMPARE_FIRST ? -1 : 1;
        return keys.mode == 1 ? order : -order;
    }
    return 0;
}

// Sorts the list as it stands, so records with equal keys keep their previous order. Mode 1 is
// ascending, other modes but 0 descending.
void TxDbfTableCursor::SortList() {
    const TxTableSortKeys& keys = def_.GetSortKeys();
    if (keys.mode == 0 || list_.size() > kMaxSortRows) return;
    // The key texts of every record, read once.
    std::vector<int16_t> fields;
    for (int k = 0; k < 3; ++k) {
        if (keys.keys[k].IsEmpty()) continue;
        bool earlier = false;
        for (int j = 0; j < k; ++j) earlier = earlier || keys.keys[j] == keys.keys[k];
        int16_t field = earlier ? -1 : GetFieldIndex(names_, keys.keys[k]);
        if (field >= 0) fields.push_back(field);
    }
    if (fields.empty()) return;
    std::vector<std::vector<String>> texts(list_.size());
    std::string rec;
    for (size_t i = 0; i < list_.size(); ++i) {
        // An unreadable record is sorted as a blank one, so that texts keeps one entry for each
        // list position.
        if (!ReadRecord(list_[i], rec)) rec.assign(recordLength_, ' ');
        for (int16_t f : fields) texts[i].push_back(KeyText(rec, f));
    }
    // Positions are sorted rather than record numbers, because the comparison looks up texts by
    // position. With the list 7, 3, 9 and the order 2, 0, 1 the result is 9, 7, 3.
    std::vector<uint32_t> order(list_.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    const LocaleSettings& locale = GetGlobalLocaleSettings();
    bool ascending = keys.mode == 1;
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        for (size_t k = 0; k < fields.size(); ++k) {
            LocaleCompare r = locale.Compare(texts[a][k], texts[b][k], LOCALE_NATIONAL);
            if (r == LOCALE_COMPARE_EQUAL) continue;
            // Descending asks for the opposite result instead of negating the ascending one. Equal
            // keys must give false both ways, which std::stable_sort requires of its comparison.
            return ascending ? r == LOCALE_COMPARE_FIRST : r == LOCALE_COMPARE_SECOND;
        }
        return false;
    });
    std::vector<uint32_t> sorted(list_.size());
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = list_[order[i]];
    list_.swap(sorted);
}

void TxDbfTableCursor::SetSortKeys(const TxTableSortKeys& keys) {
    def_.SetSortKeys(keys);
    // Without a list the rows were record numbers so far. The list starts as 0, 1, 2 and so on,
    // then is sorted, and the cursor goes to the first row.
    if (!hasList_) {
        hasList_ = true;
        list_.resize(records_);
        for (uint32_t i = 0; i < records_; ++i) list_[i] = i;
        SortList();
        ApplyFilter();
        MoveTo(0);
        return;
    }
    if (keys.mode == 0) {
        // Going back to file order needs a new scan; the index may still hold the sorted order, so
        // it is not read.
        BuildRecordList(false);
    } else {
        SortList();
        if (!def_.IncludesDeleted()) WriteIndex(false);
    }
    ApplyFilter();
    if (currentValid_) MoveTo(currentRow_);
}

// Rereads the header and rebuilds the list from the table itself, so changes made to the file
// elsewhere show up.
bool TxDbfTableCursor::Refresh() {
    // The index is flagged out of date before anything else. If the header then proves unreadable
    // the flag stays, and the next opening does not rely on the index.
    if (!def_.IncludesDeleted()) WriteIndex(true);
    if (fd_ < 0 && !Open()) return false;
    cacheCount_ = 0;
    fields_.clear();
    names_.clear();
    if (!ReadHeader()) {
        status_ = TXTABLESTATUS_BADFILE;
        return false;
    }
    for (const TxDbfField& f : fields_) {
        String name = f.name;
        if (charSet_ != CHARSET_SYSTEM) name.ConvertCharSet(CharSet(charSet_), CHARSET_SYSTEM);
        names_.push_back(String("X") + name);
    }
    BuildRecordList(false);
    ApplyFilter();
    return First() != nullptr;
}

bool TxDbfTableCursor::SetFilter(const TxTableConditions& conditions) { return TxTableCursor::SetFilter(conditions); }

// --- Index file

String TxDbfTableCursor::IndexPath() const {
    if (indexDir_.IsEmpty()) return String();
    std::string dir = indexDir_.ToUtf8();
    if (dir.back() != '/') dir += '/';
    std::string base = dir + BaseName(def_.GetPath()) + ".";
    for (int n = 0; n <= 999; ++n) {
        std::string path = base + std::to_string(n);
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            // Just a missing file makes the name free. Other errors, such as a symbolic link or
            // lacking rights, lead on to the next number.
            if (errno == ENOENT) return String::FromUtf8(path);
            continue;
        }
        char head[sizeof kIndexMagic] = {};
        bool ours = ReadAt(fd, head, sizeof kIndexMagic, 0) && std::memcmp(head, kIndexMagic, sizeof kIndexMagic) == 0;
        ::close(fd);
        if (ours) return String::FromUtf8(path);
    }
    return String();
}

bool TxDbfTableCursor::ReadIndex() {
    String path = IndexPath();
    if (path.IsEmpty()) return false;
    int fd = ::open(path.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    unsigned char head[kIndexHeader];
    bool ok = ReadAt(fd, head, kIndexHeader, 0);
    uint32_t entries = 0;
    if (ok) {
        entries = Get32(head + 36);
        // The counts must match the open table and the out-of-date bit must be clear. Both are
        // settled before the entry count is used for reading.
        ok = std::memcmp(head, kIndexMagic, sizeof kIndexMagic) == 0 && Get16(head + 28) == kIndexVersion &&
             (Get16(head + 30) & 1) == 0 && Get32(head + 32) == records_ && entries <= records_ &&
             Get16(head + 40) == fields_.size();
    }
    // The list is checked against the table, not trusted: every entry a live
    // record, none twice, and every live record listed.
    std::vector<uint32_t> list;
    std::vector<bool> seen(ok ? records_ : 0, false);
    unsigned char chunk[2 * kIndexChunk];
    for (uint32_t done = 0; ok && done < entries;) {
        uint32_t n = std::min(kIndexChunk, entries - done);
        ok = ReadAt(fd, chunk, 2 * size_t(n), off_t(kIndexHeader) + 2 * off_t(done));
        for (uint32_t i = 0; ok && i < n; ++i) {
            uint32_t r = Get16(chunk + 2 * i);
            ok = r < records_ && !seen[r];
            if (ok) {
                seen[r] = true;
                list.push_back(r);
            }
        }
        done += n;
    }
    ::close(fd);
    uint32_t live = 0;
    for (uint32_t i = 0; ok && i < records_; ++i) {
        const char* rec = CachedRecord(i);
        ok = rec != nullptr;
        if (ok && rec[0] != '*') {
            ++live;
            ok = seen[i];
        }
    }
    // No entry occurs twice and every live record was found, so equal counts leave no room for a
    // deleted one. With five records, one of them deleted, an index of five entries fails against
    // four live ones.
    if (!ok || live != entries) return false;
    list_.swap(list);
    return true;
}

// Failures are not reported, since the index just saves a scan. A file cut short while writing is
// refused by ReadIndex when its entries cannot be read in full.
void TxDbfTableCursor::WriteIndex(bool outOfDate) {
    // The file holds 16-bit record numbers.
    if (records_ > 0xFFFF) return;
    String path = IndexPath();
    if (path.IsEmpty()) return;
    std::string p = path.ToUtf8();
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // The file is emptied here; IndexPath has found it to be an index already, or another process
    // created it in the meantime.
    if (fd < 0 && errno == EEXIST) fd = ::open(p.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    std::string out(kIndexHeader + 2 * list_.size(), '\0');
    auto* b = reinterpret_cast<unsigned char*>(out.data());
    std::memcpy(b, kIndexMagic, sizeof kIndexMagic);
    Put16(b + 28, kIndexVersion);
    Put16(b + 30, outOfDate ? 1 : 0);
    Put32(b + 32, records_);
    Put32(b + 36, uint32_t(list_.size()));
    Put16(b + 40, uint16_t(fields_.size()));
    for (size_t i = 0; i < list_.size(); ++i) Put16(b + kIndexHeader + 2 * i, uint16_t(list_[i]));
    WriteAt(fd, out.data(), out.size(), 0);
    ::close(fd);
}

// --- Writing

bool TxDbfTableCursor::WriteHeader() {
    unsigned char head[8];
    if (!ReadAt(fd_, head, 8, 0)) return false;
    TodayInto(head + 1);
    Put32(head + 4, records_);
    return WriteAt(fd_, head, 8, 0);
}

bool TxDbfTableCursor::WriteRecord(uint32_t recordNumber, const TxFieldList& fields) {
    // Starting from spaces pads short values, blanks fields the caller left out and sets byte 0 to
    // the mark of a live record.
    std::string buf(recordLength_, ' ');
    for (size_t i = 0; i < fields_.size() && i < fields.size(); ++i) {
        const TxDbfField& f = fields_[i];
        String text = GetFieldText(fields, uint16_t(i));
        std::string bytes;
        if (f.type == 'D') {
            bytes = DateToDbf(text);
        } else {
            if (charSet_ != CHARSET_SYSTEM) text.ConvertCharSet(CHARSET_SYSTEM, CharSet(charSet_));
            bytes.assign(text.GetStr(), text.Len());
        }
        // Longer values are cut, or they would run into the next field.
        if (bytes.size() > f.length) bytes.resize(f.length);
        std::memcpy(buf.data() + f.offset, bytes.data(), bytes.size());
    }
    cacheCount_ = 0;
    return WriteAt(fd_, buf.data(), buf.size(), off_t(headerLength_) + off_t(recordNumber) * recordLength_);
}

// Refused while a filter is active. The record and end mark are written behind the counted records
// before the header counts them, so a failure up to there leaves the old count valid. With a
// header of 97, length 20 and three records, the record goes to 157 and the end mark to 177.
bool TxDbfTableCursor::Append(const TxFieldList& fields) {
    if (!writable_ || IsFiltered()) return false;
    record_ = fields;
    uint32_t recordNumber = records_;
    const char end = 0x1A;
    if (!WriteRecord(recordNumber, fields) ||
        !WriteAt(fd_, &end, 1, off_t(headerLength_) + off_t(recordNumber + 1) * recordLength_)) {
        writable_ = false;
        return false;
    }
    // Must come before the search below, as CompareRecords reads the new record and ReadRecord
    // refuses numbers not yet counted.
    ++records_;
    if (!WriteHeader()) {
        writable_ = false;
        return false;
    }
    changed_ = true;
    uint32_t row;
    if (hasList_) {
        if (def_.GetSortKeys().mode != 0 && list_.size() >= 2) {
            size_t lo = 0, hi = list_.size();
            while (lo < hi) {
                size_t mid = (lo + hi) / 2;
                // Equal keys send the search further right, so the new record lands behind its
                // equals, as a stable sort would put it. With keys A, C, C a new C gets position
                // 3.
                if (CompareRecords(list_[mid], recordNumber) <= 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            list_.insert(list_.begin() + long(lo), recordNumber);
            row = uint32_t(lo);
        } else {
            list_.push_back(recordNumber);
            row = uint32_t(list_.size() - 1);
        }
    } else {
        row = records_ - 1;
    }
    MoveTo(row);
    return true;
}

// Marks the record and takes it off the list; its bytes stay in the file, so Undelete can bring it
// back. The row counts among the filtered rows, base among the unfiltered ones.
bool TxDbfTableCursor::Delete(uint32_t row) {
    if (!writable_ || row >= GetRowCount()) return false;
    uint32_t base = BaseRowOf(row);
    uint32_t recordNumber = hasList_ ? list_[base] : base;
    const char mark = '*';
    cacheCount_ = 0;
    if (!WriteAt(fd_, &mark, 1, off_t(headerLength_) + off_t(recordNumber) * recordLength_)) return false;
    changed_ = true;
    if (!def_.IncludesDeleted() && hasList_) {
        list_.erase(list_.begin() + long(base));
        if (IsFiltered()) {
            std::vector<uint32_t>& rows = FilterRows();
            rows.erase(rows.begin() + long(row));
            // Positions behind the removed one move up in the list. With filter rows 0, 2, 5,
            // deleting row 1 removes base 2 and leaves 0, 4.
            for (uint32_t& r : rows)
                if (r > base) --r;
        }
    }
    uint32_t n = GetRowCount();
    if (n == 0) {
        InvalidateCurrent();
        return true;
    }
    // The cursor keeps its row number and so shows the following record, or the last one if the
    // end was removed.
    MoveTo(currentRow_ < n ? currentRow_ : n - 1);
    return true;
}

// Takes a record number, not a row, because a deleted record may have no row. The list is left as
// it is; Refresh rebuilds it with the record in it.
bool TxDbfTableCursor::Undelete(uint32_t recordNumber) {
    if (!writable_ || recordNumber >= records_) return false;
    const char mark = ' ';
    cacheCount_ = 0;
    if (!WriteAt(fd_, &mark, 1, off_t(headerLength_) + off_t(recordNumber) * recordLength_)) return false;
    changed_ = true;
    return true;
}

// The row is translated twice, through the filter to the unfiltered row and then through the list
// to the record number.
bool TxDbfTableCursor::Update(const TxFieldList& fields, uint32_t row) {
    if (!writable_ || row >= GetRowCount()) return false;
    uint32_t base = BaseRowOf(row);
    uint32_t recordNumber = hasList_ ? list_[base] : base;
    if (!WriteRecord(recordNumber, fields)) return false;
    changed_ = true;
    return true;
}

bool TxDbfTableCursor::UpdateCurrent(const TxFieldList& fields) {
    if (!currentValid_) return false;
    return Update(fields, currentRow_);
}

bool TxDbfTableCursor::Create(const std::vector<TxTableFieldDef>& defs) {
    std::string path = def_.GetPath().ToUtf8();
    struct stat st {};
    // lstat does not follow links, so even a link to nowhere counts as existing. O_EXCL below
    // makes the same demand at the moment of creation.
    if (::lstat(path.c_str(), &st) == 0) {
        status_ = TXTABLESTATUS_EXISTS;
        return false;
    }
    if (!wantWrite_ || defs.empty() || defs.size() > 254) {
        status_ = TXTABLESTATUS_OPEN;
        return false;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        status_ = TXTABLESTATUS_OPEN;
        return false;
    }
    // The deletion mark takes the first byte. Fields of 20 and 8 make 29; the most possible, 254
    // fields of 255, makes 64771 and still fits the 16-bit length.
    uint32_t recordLength = 1;
    std::string out(32, '\0');
    for (const TxTableFieldDef& d : defs) {
        unsigned char desc[32] = {};
        String name = d.name;
        if (charSet_ != CHARSET_SYSTEM) name.ConvertCharSet(CHARSET_SYSTEM, CharSet(charSet_));
        // At most 10 bytes, so that the eleventh stays zero and ends the name.
        std::memcpy(desc, name.GetStr(), std::min<size_t>(name.Len(), 10));
        desc[11] = uint8_t(d.type == 'D' ? 'D' : (d.type == 'N' ? 'N' : 'C'));
        // ReadHeader refuses a field of length 0, so the shortest is 1.
        desc[16] = d.length ? d.length : 1;
        recordLength += desc[16];
        out.append(reinterpret_cast<char*>(desc), 32);
    }
    out += '\x0D';
    out += '\x1A';
    auto* b = reinterpret_cast<unsigned char*>(out.data());
    // No memo bit is set, so Open will not look for a memo file.
    b[0] = 3;
    TodayInto(b + 1);
    Put32(b + 4, 0);
    Put16(b + 8, uint16_t(32 + 32 * defs.size() + 1));
    Put16(b + 10, uint16_t(recordLength));
    bool ok = recordLength <= 0xFFFF && WriteAt(fd, out.data(), out.size(), 0);
    ::close(fd);
    if (!ok) {
        ::unlink(path.c_str());
        status_ = TXTABLESTATUS_OPEN;
        return false;
    }
    // The new file goes through the same checks as a foreign one, and names, list and filter are
    // set up on the way.
    return Open();
}
