/*
 * Keeps the numbered file channels of a running BASIC program and the run-time functions that
 * query channels, files and folders. Channel 0 is the console; the others hold a FileStream from
 * OPEN until CLOSE. SETCHANNEL picks the channel that READ, READFIELD, WRITE and CLOSE then work
 * on, while the position and length queries take a channel number themselves. Failures are stored
 * in error_ and not raised on the spot: the functions in mdrtl call the system, then pass what
 * GETERROR returns to MONDREL::ERROR. A position set by SetPosition stays pending until the next
 * read or write uses it, and text left over from a field read stays in the channel's line buffer.
 */
#include "basic/MdIoSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include "basic/MdAppData.h"
#include "basic/MdRtlArgs.h"
#include "basic/MdRuntime.h"
#include "numfmt/NumFormat.h"
#include "rtools/Date.h"

namespace {

// These numbers reach the BASIC program unchanged through MONDREL::ERROR, so their values are part
// of what a program can observe.
constexpr uint16_t ERR_CANCELLED = 18;
constexpr uint16_t ERR_BADCHANNEL = 52;
constexpr uint16_t ERR_NOTFOUND = 53;
constexpr uint16_t ERR_OPEN = 55;
constexpr uint16_t ERR_IO = 57;
constexpr uint16_t ERR_RECORDLENGTH = 59;
constexpr uint16_t ERR_PASTEND = 62;
constexpr uint16_t ERR_TOOMANY = 67;
constexpr uint16_t ERR_ACCESS = 75;
constexpr uint16_t ERR_NOFOLDER = 76;

// Tells a missing file from a missing folder. A path without a slash lies in the current folder
// and passes; for "/x" the part before the slash is empty, so "/" itself is checked.
bool FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return true;
    struct stat st;
    return ::stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Closing here flushes what the open channels still hold before their streams are destroyed.
MDIOSYSTEM::~MDIOSYSTEM() { CLOSEALL(); }

// Reading the error also clears it, so one failure is reported once.
uint16_t MDIOSYSTEM::GETERROR() {
    const uint16_t e = error_;
    error_ = 0;
    return e;
}

// Selects the channel for the calls that follow. A number out of range sets current_ to
// MD_CHANNELS, which GETSTREAM answers with nullptr, so a later READ or WRITE fails with 52 and
// does not fall through to the console.
void MDIOSYSTEM::SETCHANNEL(int32_t channel) {
    error_ = 0;
    if (channel < 0 || channel >= MD_CHANNELS) {
        current_ = MD_CHANNELS;
        SetError(ERR_BADCHANNEL);
        return;
    }
    current_ = uint16_t(channel);
    if (channel != 0 && !channels_[channel].stream) SetError(ERR_BADCHANNEL);
}

// Translates the stream's error into a BASIC error number and leaves error_ alone when the stream
// has none. The stream keeps its own error state; callers that go on using the stream reset it
// themselves.
void MDIOSYSTEM::StreamError(const FileStream& stream) {
    switch (stream.GetError()) {
    case ERRCODE_NONE:
        break;
    case ERRCODE_IO_NOTEXISTS:
        // For "data/a.txt" this gives 53 when the folder data exists and 76 when it does not.
        SetError(FolderOf(stream.GetFileName().ToUtf8()) ? ERR_NOTFOUND : ERR_NOFOLDER);
        break;
    case ERRCODE_IO_ACCESSDENIED:
        SetError(ERR_ACCESS);
        break;
    case ERRCODE_IO_EOF:
        SetError(ERR_PASTEND);
        break;
    default:
        SetError(ERR_IO);
        break;
    }
}

// Checks everything before it touches the channel's state, so a refused call leaves the channel as
// it was. The opened channel does not become the current one: current_ goes back to the console,
// and SETCHANNEL has to select the file before it is read or written.
void MDIOSYSTEM::OPEN(int32_t channel, const String& fileName, uint16_t access, uint16_t mode,
                      int32_t recordLength) {
    error_ = 0;
    current_ = 0;
    if (channel < 1 || channel >= MD_CHANNELS) {
        SetError(ERR_BADCHANNEL);
        return;
    }
    MDIOCHANNEL& c = channels_[channel];
    if (c.stream) {
        SetError(ERR_OPEN);
        return;
    }
    if (recordLength < 0 || recordLength > 0x7FFF) {
        SetError(5);
        return;
    }
    if (fileName.IsEmpty()) {
        SetError(ERR_NOTFOUND);
        return;
    }
    // The read and write bits of access serve directly as the stream mode; with neither given, the
    // file opens for both. Truncation is added only together with writing, so a file opened just
    // for reading keeps its contents.
    uint16_t streamMode = access & (MDACCESS_READ | MDACCESS_WRITE);
    if (!streamMode) streamMode = STREAM_READWRITE;
    if ((access & MDACCESS_TRUNCATE) && (streamMode & STREAM_WRITE)) streamMode |= STREAM_TRUNC;
    auto stream = std::make_unique<FileStream>();
    // A folder opens as a file on Linux: it is no file to read or write.
    struct stat st;
    const std::string utf8 = fileName.ToUtf8();
    if (::stat(utf8.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetError(ERR_ACCESS);
        return;
    }
    if (!stream->Open(fileName, streamMode)) {
        // A failed open keeps nothing: the channel stays free.
        StreamError(*stream);
        SetError(ERR_IO);
        return;
    }
    // From here on the channel counts as taken. A channel number is used again after CLOSE, so
    // position, buffered text and line count of the previous file must be reset.
    c.stream = std::move(stream);
    c.pendingPosition = 0;
    c.hasPendingPosition = false;
    c.lineBuffer.clear();
    c.lineCount = 0;
    c.recordLength = uint16_t(recordLength);
    c.mode = mode;
    if (mode & MDOPEN_APPEND) c.stream->Seek(STREAM_SEEK_TO_END);
}

// Closes the current channel and makes the console current again. With the console selected there
// is nothing to close, and that is no error.
void MDIOSYSTEM::CLOSE() {
    error_ = 0;
    if (current_ > 0 && current_ < MD_CHANNELS) {
        MDIOCHANNEL& c = channels_[current_];
        if (c.stream) {
            // Flushed and checked before Close, so that a failure to write buffered data still
            // reaches the program as an error.
            c.stream->Flush();
            StreamError(*c.stream);
            c.stream->Close();
            c.stream.reset();
        } else {
            SetError(ERR_BADCHANNEL);
        }
        c.lineBuffer.clear();
    }
    current_ = 0;
}

void MDIOSYSTEM::CLOSEALL(bool console) {
    for (uint16_t i = 1; i < MD_CHANNELS; ++i) {
        if (!channels_[i].stream) continue;
        current_ = i;
        // CLOSE starts by clearing error_, so an earlier error is put back afterwards. If channel
        // 1 fails with 57 and channel 2 closes without error, 57 remains; if both fail, the first
        // one stands.
        const uint16_t kept = error_;
        CLOSE();
        if (kept) error_ = kept;
    }
    current_ = 0;
    if (console) MdGetHost().FlushConsole();
}

// Returns nullptr both for a number out of range and for a channel without an open stream; callers
// turn either into error 52. The pointer refers into channels_, which keeps ownership.
MDIOCHANNEL* MDIOSYSTEM::GETSTREAM(int32_t channel) {
    if (channel < 0 || channel >= MD_CHANNELS || !channels_[channel].stream) return nullptr;
    return &channels_[channel];
}

// Returns the lowest free number from 1 up. When all are taken it sets error 67 and returns
// MD_CHANNELS, which callers must not use as a channel.
uint16_t MDIOSYSTEM::FIRSTFREECHANNEL() {
    for (uint16_t i = 1; i < MD_CHANNELS; ++i)
        if (!channels_[i].stream) return i;
    SetError(ERR_TOOMANY);
    return MD_CHANNELS;
}

// Reads one line for READ and READFIELD, first moving to a pending position. The line counter it
// advances is what Location reports for channels outside record mode.
bool MDIOSYSTEM::ReadLine(MDIOCHANNEL& c, std::string& line) {
    FileStream& s = *c.stream;
    if (c.hasPendingPosition) {
        s.Seek(c.pendingPosition);
        c.hasPendingPosition = false;
    }
    String text;
    // The end is tested before reading, so an empty line inside the file counts as a line, while a
    // read at the end gives error 62.
    if (s.Tell() >= s.GetStreamSize() || !s.ReadLine(text)) {
        s.ResetError();
        SetError(ERR_PASTEND);
        return false;
    }
    s.ResetError();
    ++c.lineCount;
    line.assign(text.GetStr(), text.Len());
    return true;
}

// Reads a whole console line, a record or a text line, depending on the channel. An explicit
// length takes precedence over the channel's record length; a record channel with neither is read
// by lines.
bool MDIOSYSTEM::READ(String& text, uint16_t length) {
    error_ = 0;
    text = String();
    if (current_ == 0) {
        // A whole console line; what Input left of the last one is dropped.
        consoleInput_.clear();
        String line;
        const bool ok = MdGetHost().ReadConsole(prompt, line);
        // A prompt serves one console read. It is cleared before the result is checked, so a
        // cancelled read does not leave it for the next one.
        prompt = String();
        if (!ok) {
            SetError(ERR_CANCELLED);
            return false;
        }
        text = line;
        return true;
    }
    MDIOCHANNEL* c = GETSTREAM(current_);
    if (!c) {
        SetError(ERR_BADCHANNEL);
        return false;
    }
    if (c->IsRecordMode() && (length || c->recordLength)) {
        const uint32_t n = length ? length : c->recordLength;
        std::string bytes(n, ' ');
        FileStream& s = *c->stream;
        if (c->hasPendingPosition) {
            s.Seek(c->pendingPosition);
            c->hasPendingPosition = false;
        }
        if (s.Tell() >= s.GetStreamSize()) {
            SetError(ERR_PASTEND);
            return false;
        }
        const uint32_t got = s.Read(bytes.data(), n);
        s.ResetError();
        // The last record may be short and is returned at its real size. In a file of 10 bytes
        // with record length 8, the reads give 8 bytes, then 2, then error 62.
        bytes.resize(got);
        text = String(bytes.data(), uint16_t(std::min<size_t>(bytes.size(), 0xFFFF)));
        return true;
    }
    // A length makes sense only for record channels; on a channel read by lines it is error 59.
    if (length) {
        SetError(ERR_RECORDLENGTH);
        return false;
    }
    // The rest of a line Input # began is the line.
    if (!c->lineBuffer.empty()) {
        text = String(c->lineBuffer.data(), uint16_t(std::min<size_t>(c->lineBuffer.size(), 0xFFFF)));
        c->lineBuffer.clear();
        return true;
    }
    std::string line;
    if (!ReadLine(*c, line)) return false;
    // String lengths are 16 bits wide. Without the limit a line of 65537 bytes would wrap to
    // length 1; with it, the text is cut at 65535.
    text = String(line.data(), uint16_t(std::min<size_t>(line.size(), 0xFFFF)));
    return true;
}

bool MDIOSYSTEM::READFIELD(String& field) {
    error_ = 0;
    field = String();
    std::string* in = nullptr;
    if (current_ == 0) {
        in = &consoleInput_;
        // The console is asked only when nothing is left over, so an answer of 1,2 serves two
        // fields with one question.
        if (in->empty()) {
            String line;
            const bool ok = MdGetHost().ReadConsole(prompt, line);
            prompt = String();
            if (!ok) {
                SetError(ERR_CANCELLED);
                return false;
            }
            in->assign(line.GetStr(), line.Len());
            if (in->empty()) return true;  // an empty answer is an empty field
        }
    } else {
        MDIOCHANNEL* c = GETSTREAM(current_);
        if (!c) {
            SetError(ERR_BADCHANNEL);
            return false;
        }
        in = &c->lineBuffer;
        // Blank lines hold no field: the next line with one is read.
        while (in->find_first_not_of(" \t") == std::string::npos) {
            // ReadLine replaces the buffer itself, so the loop tests the new line next and ends
            // with error 62 if the file runs out.
            if (!ReadLine(*c, *in)) return false;
        }
    }
    const std::string& s = *in;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::string out;
    if (i < n && s[i] == '"') {
        ++i;
        while (i < n) {
            if (s[i] == '"') {
                // A doubled quote inside a quoted field stands for one quote: "a""b" yields a"b. A
                // field whose closing quote is absent runs to the end of the line.
                if (i + 1 < n && s[i + 1] == '"') {
                    out += '"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            out += s[i++];
        }
        while (i < n && s[i] != ',') ++i;
    } else {
        const size_t start = i;
        while (i < n && s[i] != ',') ++i;
        // An unquoted field loses the blanks around it but keeps those inside: from "  New York ,
        // 5" comes "New York".
        out = s.substr(start, i - start);
        while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    }
    if (i < n && s[i] == ',') ++i;
    // The separating comma goes with the field. If it was the last character, the buffer is now
    // empty, and the next call reads a new line.
    in->erase(0, i);
    field = String(out.data(), uint16_t(std::min<size_t>(out.size(), 0xFFFF)));
    return true;
}

// Writes to the console, as a fixed-size record, or as plain text with no line end added. A
// pending position takes precedence over append mode for one write; later writes in append mode go
// to the end again.
void MDIOSYSTEM::WRITE(const String& text, uint16_t length) {
    error_ = 0;
    if (current_ == 0) {
        MdGetHost().WriteConsole(text);
        return;
    }
    MDIOCHANNEL* c = GETSTREAM(current_);
    if (!c) {
        SetError(ERR_BADCHANNEL);
        return;
    }
    FileStream& s = *c->stream;
    if (!s.IsWritable()) {
        SetError(ERR_ACCESS);
        return;
    }
    if (c->hasPendingPosition) {
        const uint32_t size = s.GetStreamSize();
        // A position past the end is reached by filling the gap with zero bytes. With a size of 10
        // and a pending position of 16, six zeros are written and the text starts at offset 16.
        if (c->pendingPosition > size) {
            s.Seek(size);
            const std::string zeros(c->pendingPosition - size, '\0');
            s.Write(zeros.data(), uint32_t(zeros.size()));
        } else {
            s.Seek(c->pendingPosition);
        }
        c->hasPendingPosition = false;
    } else if (c->mode & MDOPEN_APPEND) {
        s.Seek(STREAM_SEEK_TO_END);
    }
    if (c->IsRecordMode() && (length || c->recordLength)) {
        std::string bytes(text.GetStr(), text.Len());
        // Brings the text to the exact record size: for length 5, "abc" gets two blanks and
        // "abcdefg" is cut to "abcde".
        bytes.resize(length ? length : c->recordLength, ' ');
        s.Write(bytes.data(), uint32_t(bytes.size()));
    } else if (length) {
        SetError(ERR_RECORDLENGTH);
        return;
    } else {
        s.Write(text.GetStr(), text.Len());
    }
    // The error is recorded first and then cleared in the stream, so the next write does not
    // report it again.
    StreamError(s);
    s.ResetError();
}

bool MDIOSYSTEM::IsEof(int32_t channel, bool& eof) {
    MDIOCHANNEL* c = GETSTREAM(channel);
    if (!c || channel == 0) {
        SetError(ERR_BADCHANNEL);
        return false;
    }
    FileStream& s = *c->stream;
    // A pending position counts as the current one, so Eof right after a Seek answers for the new
    // place. Position and Location do the same.
    const uint32_t at = c->hasPendingPosition ? c->pendingPosition : s.Tell();
    // What Input # has read of a line but not handed out is not the end.
    eof = at >= s.GetStreamSize() && (c->IsRecordMode() || c->lineBuffer.find_first_not_of(" \t") == std::string::npos);
    return true;
}

// The inverse of SetPosition. In Random mode with record length 128, offset 256 is record 3, since
// 256 / 128 + 1 = 3.
bool MDIOSYSTEM::Position(int32_t channel, int32_t& position) {
    MDIOCHANNEL* c = GETSTREAM(channel);
    if (!c || channel == 0) {
        SetError(ERR_BADCHANNEL);
        return false;
    }
    const uint32_t at = c->hasPendingPosition ? c->pendingPosition : c->stream->Tell();
    // 1-based: the byte, in Random mode the record.
    position = (c->mode & MDOPEN_RANDOM) && c->recordLength ? int32_t(at / c->recordLength + 1) : int32_t(at + 1);
    return true;
}

bool MDIOSYSTEM::SetPosition(int32_t channel, int32_t position) {
    MDIOCHANNEL* c = GETSTREAM(channel);
    if (!c || channel == 0) {
        SetError(ERR_BADCHANNEL);
        return false;
    }
    if (position < 1) {
        SetError(5);
        return false;
    }
    // Computed in 64 bits because position times record length can exceed 32 bits; a wrapped
    // product would pass the range check and point at the wrong record. Record 3 of length 128
    // gives (3 - 1) * 128 = 256.
    uint64_t at = uint64_t(position - 1);
    if ((c->mode & MDOPEN_RANDOM) && c->recordLength) at *= c->recordLength;
    if (at >= 0xFFFFFFFFu) {
        SetError(5);
        return false;
    }
    c->stream->Seek(uint32_t(at));
    // Remembered as well as sought, because WRITE needs the requested offset to fill a gap past
    // the end of the file.
    c->pendingPosition = uint32_t(at);
    c->hasPendingPosition = true;
    // The rest of a line read at the old place must not be handed out as a field from the new one.
    c->lineBuffer.clear();
    return true;
}

// Reports lines read since OPEN for channels outside record mode, otherwise the offset or, in
// Random mode, the number of whole records before it. At offset 256 with record length 128 that is
// 2, where Position gives 3.
bool MDIOSYSTEM::Location(int32_t channel, int32_t& location) {
    MDIOCHANNEL* c = GETSTREAM(channel);
    if (!c || channel == 0) {
        SetError(ERR_BADCHANNEL);
        return false;
    }
    const uint32_t at = c->hasPendingPosition ? c->pendingPosition : c->stream->Tell();
    if (!c->IsRecordMode()) location = int32_t(c->lineCount);
    else if ((c->mode & MDOPEN_RANDOM) && c->recordLength) location = int32_t(at / c->recordLength);
    else location = int32_t(at);
    return true;
}

bool MDIOSYSTEM::Length(int32_t channel, int32_t& length) {
    MDIOCHANNEL* c = GETSTREAM(channel);
    if (!c || channel == 0) {
        SetError(ERR_BADCHANNEL);
        return false;
    }
    // The result is a signed 32-bit number, so a larger size is reported as 2147483647 and does
    // not turn negative.
    length = int32_t(std::min<uint32_t>(c->stream->GetStreamSize(), INT32_MAX));
    return true;
}

// Returns nullptr while no program instance is running. The I/O system belongs to the instance, so
// the pointer must not be kept beyond it.
MDIOSYSTEM* MdGetIoSystem() {
    MDINSTANCE* instance = GETMDAPPDATA()->instance;
    return instance ? &instance->GetIoSystem() : nullptr;
}

// ---------------------------------------------------------------- run-time functions

namespace mdrtl {

namespace {

// The running program's I/O system; without one every channel is closed.
MDIOSYSTEM* Io() {
    MDIOSYSTEM* io = MdGetIoSystem();
    if (!io) MONDREL::ERROR(ERR_BADCHANNEL);
    return io;
}

// Moves a stored error into the run time. It belongs after each call on the system, since an error
// not fetched would stay in error_.
void Raise(MDIOSYSTEM& io) {
    if (const uint16_t e = io.GETERROR()) MONDREL::ERROR(e);
}

// Shared body of the functions that take a channel and return a number; F is the query to run. The
// argument count includes the result's place, so 2 means one argument. The result is set only when
// the query succeeds.
template <bool (MDIOSYSTEM::*F)(int32_t, int32_t&)>
void ChannelNumber(MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 2)) return;
    MDIOSYSTEM* io = Io();
    int32_t n = 0;
    if (!io) return;
    if ((io->*F)(Arg(p, 1).GETINTEGER(), n)) Result(p).PUTLONG(n);
    Raise(*io);
}

std::string FileName(MDXARRAY& p, uint32_t i) { return Arg(p, i).GETSTRING().ToUtf8(); }

String FromUtf8(const std::string& s) { return String::FromUtf8(s); }

// DOS attributes of a file: 16 a folder, 2 hidden (a name beginning with
// '.'), 1 read-only (no write permission); -1 when there is no such file.
int32_t Attributes(const std::string& path) {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    int32_t a = 0;
    if (S_ISDIR(st.st_mode)) a |= 16;
    // A trailing slash is skipped in the search, so "/a/.b/" yields the name ".b/" and counts as
    // hidden, where a plain search would leave an empty name.
    const size_t slash = path.find_last_of('/', path.size() > 1 && path.back() == '/' ? path.size() - 2 : std::string::npos);
    const std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() > 1 && name[0] == '.' && name != "..") a |= 2;
    if (::access(path.c_str(), W_OK) != 0) a |= 1;
    return a;
}

}  // namespace

void Eof(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 2)) return;
    MDIOSYSTEM* io = Io();
    bool eof = false;
    if (!io) return;
    if (io->IsEof(Arg(p, 1).GETINTEGER(), eof)) Result(p).PUTBOOL(eof);
    Raise(*io);
}

void Loc(MONDREL*, MDXARRAY& p, bool write) { ChannelNumber<&MDIOSYSTEM::Location>(p, write); }
void Lof(MONDREL*, MDXARRAY& p, bool write) { ChannelNumber<&MDIOSYSTEM::Length>(p, write); }

// With one argument this returns the position, with two it sets it; the count is one higher
// because of the result's place.
void Seek(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) == 2) {
        ChannelNumber<&MDIOSYSTEM::Position>(p, write);
        return;
    }
    if (!Exactly(p, 3)) return;
    MDIOSYSTEM* io = Io();
    if (!io) return;
    io->SetPosition(Arg(p, 1).GETINTEGER(), Arg(p, 2).GETLONG());
    Raise(*io);
}

void FileAttr(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 3)) return;
    MDIOSYSTEM* io = Io();
    if (!io) return;
    const MDIOCHANNEL* c = io->GETSTREAM(Arg(p, 1).GETINTEGER());
    if (!c || Arg(p, 1).GETINTEGER() == 0) {
        MONDREL::ERROR(ERR_BADCHANNEL);
        return;
    }
    // An attribute number of 1 asks for the mode given to OPEN; other numbers answer 0.
    Result(p).PUTLONG(Arg(p, 2).GETINTEGER() == 1 ? c->mode : 0);
}

// Without a running program no channel can be taken, so the answer is 1. When all channels are in
// use, error 67 is raised and the result stays unset.
void FreeFile(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 1)) return;
    MDIOSYSTEM* io = MdGetIoSystem();
    if (!io) {
        Result(p).PUTINTEGER(1);
        return;
    }
    const uint16_t free = io->FIRSTFREECHANNEL();
    Raise(*io);
    if (free < MD_CHANNELS) Result(p).PUTINTEGER(int16_t(free));
}

void FileLen(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Need(p, 2)) return;
    struct stat st;
    const std::string name = FileName(p, 1);
    if (name.empty() || ::stat(name.c_str(), &st) != 0) {
        MONDREL::ERROR(ERR_NOTFOUND);
        return;
    }
    Result(p).PUTLONG(int32_t(std::min<int64_t>(st.st_size, INT32_MAX)));
}

void FileDateTime(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 2)) return;
    struct stat st;
    const std::string name = FileName(p, 1);
    if (name.empty() || ::stat(name.c_str(), &st) != 0) {
        MONDREL::ERROR(ERR_NOTFOUND);
        return;
    }
    struct tm local;
    const time_t when = st.st_mtime;
    localtime_r(&when, &local);
    const double serial =
        SerialOf(Date(uint16_t(local.tm_mday), uint16_t(local.tm_mon + 1), uint16_t(local.tm_year + 1900)),
                 Time(uint16_t(local.tm_hour), uint16_t(local.tm_min), uint16_t(std::min(local.tm_sec, 59))));
    Result(p).PUTSTRING(SerialText(serial, NUMBERFORMAT_DATETIME));
}

void GetAttr(MONDREL*, MDXARRAY& p, bool write) {
    if (write || !Exactly(p, 2)) return;
    const int32_t a = Attributes(FileName(p, 1));
    if (a < 0) {
        Result(p).PUTINTEGER(0);
        MONDREL::ERROR(5);
        return;
    }
    // The mask drops bit 1, so the read-only flag found by Attributes is not part of the answer.
    Result(p).PUTINTEGER(int16_t(a & 0x3E));
}

// CurDir([drive]): the current folder; Linux has one tree, so every drive
// letter names it.
void CurDir(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    // Set first, so the error exits below leave an empty result.
    Result(p).PUTSTRING(String());
    if (Count(p) >= 2) {
        const std::string drive = Text(p, 1);
        if (drive.size() != 1 || !std::isalpha(uint8_t(drive[0]))) {
            MONDREL::ERROR(5);
            return;
        }
    }
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer)) {
        MONDREL::ERROR(68);
        return;
    }
    Result(p).PUTSTRING(FromUtf8(buffer));
}

// Dir(pattern[, mask]) starts a listing of the pattern's folder, the names
// matching its last part (* and ? as wildcards, in name order); Dir() goes
// on with it. An entry is skipped when the mask asks for hidden (2), system
// (4), volume (8) or folder (16) and the entry is not one.
void Dir(MONDREL*, MDXARRAY& p, bool write) {
    if (write) return;
    if (Count(p) >= 4) {
        MONDREL::ERROR(5);
        return;
    }
    MDIOSYSTEM* io = MdGetIoSystem();
    // Being static, it lets a listing continue over several calls even without a program; a
    // running program has its own listing in its I/O system.
    static MDRTLDATA outside;  // for a call while no program runs
    MDRTLDATA& d = io ? io->RtlData() : outside;
    Result(p).PUTSTRING(String());
    // An omitted first argument continues the old listing just as a call without arguments does.
    if (Count(p) >= 2 && p.Get(1)) {
        d = MDRTLDATA();
        const std::string spec = FileName(p, 1);
        const size_t slash = spec.rfind('/');
        d.folder = slash == std::string::npos ? std::string() : spec.substr(0, slash + 1);
        std::string pattern = slash == std::string::npos ? spec : spec.substr(slash + 1);
        if (pattern.empty()) pattern = "*";
        // A folder that cannot be opened leaves the listing empty, so the caller gets the empty
        // text and no error.
        if (DIR* dir = ::opendir(d.folder.empty() ? "." : d.folder.c_str())) {
            while (const dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..") continue;
                if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) d.listing.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(d.listing.begin(), d.listing.end());
        d.mask = Count(p) >= 3 ? uint16_t(Arg(p, 2).GETINTEGER()) : 0;
        d.position = 0;
    }
    while (d.position < d.listing.size()) {
        const std::string& name = d.listing[d.position++];
        const int32_t a = Attributes(d.folder + name);
        // The expression keeps the requested bits the entry lacks. With mask 16 a plain file
        // leaves 16 and is skipped, while a folder leaves 0 and is returned; mask 0 skips nothing.
        // Entries deleted since the listing was made give -1 and are passed over.
        if (a < 0 || (d.mask & 0x1E & ~a)) continue;
        Result(p).PUTSTRING(FromUtf8(name));
        return;
    }
    // Once the names run out the listing is dropped, and further calls return the empty text until
    // a new pattern is given.
    d.listing.clear();
    d.position = 0;
}

}  // namespace mdrtl
