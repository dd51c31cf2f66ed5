/*
 * Puts a movable window of buffered bytes between typed, line and block access and a storage that
 * is memory or a file. The window starts at bufPos_ and holds bufLen_ bytes, with bufCur_ as the
 * cursor in it; reads refill it, writes mark it dirty, and it is written back before it moves.
 * Storage is reached through GetData, PutData, GetSize and FlushData, which MemoryStream and
 * FileStream implement by absolute position. Failures are kept in error_, and once it is set the
 * read calls deliver zeros, empty Strings or nothing. Changed bytes must be flushed before the
 * storage is looked at directly.
 */
#include "rtools/ObStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ceiling of every position; the window and block sizes are cut against it so that 32-bit sums
// cannot wrap.
constexpr uint32_t MAX_POS = 0xFFFFFFFF;

// The buffer of the thread's last stream that ended, kept for its next one:
// streams over stored records come and go by the thousand.
struct SpareBuffer {
    uint8_t* p = nullptr;
    ~SpareBuffer() { delete[] p; }
};
thread_local SpareBuffer tSpare;

}  // namespace

// ---------------------------------------------------------------- ObStream

ObStream::ObStream() : lineEnd_("\r\n") {
    // Taking the spare empties the slot, so two streams alive in one thread never share a buffer.
    if (tSpare.p) {
        buf_.reset(tSpare.p);
        tSpare.p = nullptr;
    } else {
        buf_.reset(new (std::nothrow) uint8_t[DEFAULT_BUFFER_SIZE]);
    }
    // Without memory the stream still works: size 0 sends reads and writes straight to the
    // storage.
    bufSize_ = buf_ ? DEFAULT_BUFFER_SIZE : 0;
}

// Only a buffer of the default size may become the spare, because the constructor assumes that
// size without checking. Nothing is written back here: the derived part is already gone, so
// derived classes must flush in their own destructors.
ObStream::~ObStream() {
    if (buf_ && bufSize_ == DEFAULT_BUFFER_SIZE && !tSpare.p) tSpare.p = buf_.release();
}

// writeLimit_ is an offset into the window, not a file position. Near the top it shrinks: at
// bufPos_ 0xFFFFFFF0 only 15 bytes may be filled. It is 0 for a read-only stream, which sends the
// fast path of operator<< to WriteBytes, where the error is set. It depends on bufPos_, bufSize_
// and writable_, so it must be renewed when one of them changes.
void ObStream::UpdateWriteLimit() { writeLimit_ = writable_ ? std::min<uint32_t>(bufSize_, MAX_POS - bufPos_) : 0; }

// Drops the window without writing it back and returns to position 0; a caller that wants the
// bytes flushes first.
void ObStream::DiscardBuffer() {
    dirty_ = false;
    bufPos_ = 0;
    bufLen_ = 0;
    bufCur_ = 0;
    eof_ = false;
    UpdateWriteLimit();
}

// Writes the whole window from its start, including bytes that were only read. The dirty mark goes
// first, so a failed write is reported once and not repeated by the next flush.
bool ObStream::FlushBuffer() {
    if (!dirty_) return true;
    dirty_ = false;
    uint32_t put = PutData(bufPos_, buf_.get(), bufLen_);
    if (put < bufLen_) {
        SetError(ERRCODE_IO_CANTWRITE);
        return false;
    }
    return true;
}

// Moves to pos: within the window when it lies there, else to a new empty
// window after writing the old one back.
void ObStream::Reposition(uint32_t pos) {
    // The place just behind the last byte counts as inside, so appending goes on in the same
    // window. With bufPos_ 100 and bufLen_ 50, position 150 stays and 151 opens a new window.
    if (pos >= bufPos_ && pos - bufPos_ <= bufLen_) {
        bufCur_ = pos - bufPos_;
        return;
    }
    FlushBuffer();
    bufPos_ = pos;
    bufLen_ = 0;
    bufCur_ = 0;
    UpdateWriteLimit();
}

// Called when the window is used up: loads the next window at the current
// position. False when nothing more is there.
bool ObStream::FillBuffer() {
    // The position is taken before bufPos_ changes. Unread bytes left in the old window are loaded
    // again, at the start of the new one; PeekBuffered relies on this.
    uint32_t pos = Tell();
    FlushBuffer();
    bufPos_ = pos;
    bufLen_ = 0;
    bufCur_ = 0;
    UpdateWriteLimit();
    if (bufSize_ == 0) return false;
    // Positions stay 32-bit: a window never reaches past 0xFFFFFFFF.
    uint32_t want = std::min<uint32_t>(bufSize_, MAX_POS - pos);
    bufLen_ = std::min(GetData(pos, buf_.get(), want), want);
    return bufLen_ > 0;
}

uint32_t ObStream::ReadBytes(uint8_t* data, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        uint32_t avail = bufLen_ - bufCur_;
        uint32_t rest = count - done;
        if (avail > 0) {
            uint32_t take = std::min(avail, rest);
            std::memcpy(data + done, buf_.get() + bufCur_, take);
            bufCur_ += take;
            done += take;
            continue;
        }
        // With no buffer, bufSize_ is 0 and this branch is taken for any request, so FillBuffer is
        // not reached in that case.
        if (rest >= bufSize_) {
            // A block at least as large as the buffer goes past it.
            uint32_t pos = Tell();
            // The window is given up below, so its changed bytes must reach the storage first.
            FlushBuffer();
            uint32_t want = std::min(rest, MAX_POS - pos);
            uint32_t got = std::min(GetData(pos, data + done, want), want);
            done += got;
            bufPos_ = pos + got;
            bufLen_ = 0;
            bufCur_ = 0;
            UpdateWriteLimit();
            break;
        }
        if (!FillBuffer()) break;
    }
    return done;
}

// Answers the number of bytes accepted, which may still lie in the window; a later flush can fail
// for them. Example with a 512-byte buffer holding 500 bytes: of a write of 100, 12 fill the
// window, it is flushed, and 88 go into the next one. Of a write of 1000, the remaining 988 go
// directly to PutData.
uint32_t ObStream::WriteBytes(const uint8_t* data, uint32_t count) {
    if (!writable_) {
        SetError(ERRCODE_IO_CANTWRITE);
        return 0;
    }
    // Cuts the block at the highest position: at 0xFFFFFFF0 a write of 20 stores 15 bytes and sets
    // the error.
    if (count > MAX_POS - Tell()) {
        count = MAX_POS - Tell();
        SetError(ERRCODE_IO_CANTWRITE);
    }
    uint32_t done = 0;
    while (done < count) {
        uint32_t rest = count - done;
        uint32_t room = writeLimit_ - bufCur_;
        // Into the buffer, unless an empty buffer would only be passed through.
        if (room > 0 && (bufLen_ > 0 || rest < room)) {
            uint32_t take = std::min(room, rest);
            std::memcpy(buf_.get() + bufCur_, data + done, take);
            bufCur_ += take;
            // Overwriting inside the window leaves its length alone; only writing past its end
            // extends it.
            if (bufCur_ > bufLen_) bufLen_ = bufCur_;
            dirty_ = true;
            done += take;
            continue;
        }
        uint32_t pos = Tell();
        if (!FlushBuffer()) break;
        bufPos_ = pos;
        bufLen_ = 0;
        bufCur_ = 0;
        UpdateWriteLimit();
        if (rest < writeLimit_) continue;
        uint32_t put = std::min(PutData(pos, data + done, rest), rest);
        done += put;
        bufPos_ = pos + put;
        UpdateWriteLimit();
        if (put < rest) SetError(ERRCODE_IO_CANTWRITE);
        break;
    }
    return done;
}

// Gives a view into the window without moving the cursor. The answer may be more or less than
// want, so the caller must check it; a want larger than the buffer loads nothing. The pointer
// holds only until the window is refilled or replaced. Reaching the end sets neither eof_ nor an
// error here.
uint32_t ObStream::PeekBuffered(const uint8_t*& p, uint32_t want) {
    p = nullptr;
    if (error_ != ERRCODE_NONE) return 0;
    if (bufLen_ - bufCur_ < want && bufSize_ >= want) FillBuffer();
    p = buf_.get() + bufCur_;
    return bufLen_ - bufCur_;
}

// All or nothing: a value cut off by the end is zeroed entirely, even where some of its bytes were
// read.
bool ObStream::ReadValue(void* v, uint32_t size) {
    if (error_ == ERRCODE_NONE) {
        if (ReadBytes(static_cast<uint8_t*>(v), size) == size) return true;
        eof_ = true;
        SetError(ERRCODE_IO_EOF);
    }
    std::memset(v, 0, size);
    return false;
}

void ObStream::WriteValue(const void* v, uint32_t size) { WriteBytes(static_cast<const uint8_t*>(v), size); }

// The record is a 16-bit length followed by the characters without a terminator: "ab" becomes 02
// 00 61 62. The fast path needs room for both parts in the window; otherwise WriteBytes may split
// the text over two windows.
ObStream& ObStream::operator<<(const String& s) {
    uint16_t len = s.Len();
    if (bufCur_ + 2u + len <= writeLimit_) {
        uint16_t le = ToLittleEndian(len);
        std::memcpy(buf_.get() + bufCur_, &le, 2);
        std::memcpy(buf_.get() + bufCur_ + 2, s.GetStr(), len);
        bufCur_ += 2u + len;
        if (bufCur_ > bufLen_) bufLen_ = bufCur_;
        dirty_ = true;
    } else {
        *this << len;
        WriteBytes(reinterpret_cast<const uint8_t*>(s.GetStr()), len);
    }
    return *this;
}

ObStream& ObStream::operator>>(String& s) {
    uint16_t len = 0;
    *this >> len;
    if (len == 0 || error_ != ERRCODE_NONE) {
        s = String();
        return *this;
    }
    // When the whole text lies in the window, the String is made from it directly, without the
    // temporary copy below.
    if (bufLen_ - bufCur_ >= len) {
        s = String(reinterpret_cast<const char*>(buf_.get() + bufCur_), len);
        bufCur_ += len;
        return *this;
    }
    std::string text(len, '\0');
    if (ReadBytes(reinterpret_cast<uint8_t*>(text.data()), len) < len) {
        // The length runs past the end: the record is cut off.
        eof_ = true;
        SetError(ERRCODE_IO_EOF);
        s = String();
        return *this;
    }
    s = String(text.data(), len);
    return *this;
}

// An empty write returns before WriteBytes, so it sets no error even on a read-only stream.
uint32_t ObStream::Write(const void* data, uint32_t count) {
    if (count == 0) return 0;
    return WriteBytes(static_cast<const uint8_t*>(data), count);
}

// Unlike ReadValue, this keeps the part it got and zeroes the rest: asked for 10 with 4 left, it
// delivers 4 bytes and 6 zeros, answers 4 and sets the end-of-file error.
uint32_t ObStream::Read(void* data, uint32_t count) {
    if (count == 0) return 0;
    uint8_t* p = static_cast<uint8_t*>(data);
    uint32_t got = 0;
    if (error_ == ERRCODE_NONE) got = ReadBytes(p, count);
    if (got < count) {
        if (error_ == ERRCODE_NONE) {
            eof_ = true;
            SetError(ERRCODE_IO_EOF);
        }
        std::memset(p + got, 0, count - got);
    }
    return got;
}

bool ObStream::WriteLine(const String& line) {
    uint32_t want = uint32_t(line.Len()) + lineEnd_.Len();
    uint32_t put = Write(line.GetStr(), line.Len());
    put += Write(lineEnd_.GetStr(), lineEnd_.Len());
    return put == want;
}

void ObStream::SetLineDelimiter(const String& delimiter) { lineEnd_ = delimiter; }

// A line ends at LF, CR LF or a lone CR, whatever delimiter WriteLine uses. True means at least
// one byte was consumed, so an empty line and a last line without an end both count. Reaching the
// end sets eof_ but no error.
bool ObStream::ReadLine(String& line) {
    line = String();
    if (error_ != ERRCODE_NONE) return false;

    // Next byte, false at the end. Unbuffered streams read byte by byte.
    auto next = [this](uint8_t& c) -> bool {
        if (bufCur_ < bufLen_ || (bufSize_ > 0 && FillBuffer())) {
            c = buf_[bufCur_++];
            return true;
        }
        if (bufSize_ > 0) return false;
        uint32_t pos = Tell();
        if (GetData(pos, &c, 1) != 1) return false;
        // Without a buffer the position lives in bufPos_ alone, so it is advanced by hand.
        bufPos_ = pos + 1;
        UpdateWriteLimit();
        return true;
    };

    std::string text;
    bool any = false;
    uint8_t c = 0;
    for (;;) {
        if (!next(c)) {
            eof_ = true;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            uint8_t d = 0;
            if (!next(d)) {
                eof_ = true;
            } else if (d != '\n') {
                // After a lone CR the byte read ahead belongs to the next line and is given back:
                // in "a" CR "b" the next line starts at "b".
                Reposition(Tell() - 1);
            }
            break;
        }
        // A line longer than a String holds is cut; the rest of it is skipped.
        if (text.size() < STRING_MAXLEN) text.push_back(char(c));
    }
    if (!text.empty()) line = String(text.data(), uint16_t(text.size()));
    return any;
}

// Unflushed bytes may reach past the storage: with 100 bytes stored and a window of 30 at 90, the
// size is 120.
uint32_t ObStream::GetStreamSize() const { return std::max(GetSize(), bufPos_ + bufLen_); }

// Clears eof_ but leaves error_ set. A target behind the end is cut to the size, so seeking opens
// no gap; the end marker skips the shortcut to get to that cut.
uint32_t ObStream::Seek(uint32_t pos) {
    eof_ = false;
    if (pos != STREAM_SEEK_TO_END && pos >= bufPos_ && pos - bufPos_ <= bufLen_) {
        bufCur_ = pos - bufPos_;
        return pos;
    }
    uint32_t size = GetStreamSize();
    if (pos > size) pos = size;
    Reposition(pos);
    return Tell();
}

uint32_t ObStream::SeekRel(int32_t offset) {
    // 64-bit arithmetic keeps the sum from wrapping: from position 4, an offset of -10 gives 0.
    int64_t target = int64_t(Tell()) + offset;
    if (target < 0) target = 0;
    if (target > int64_t(MAX_POS)) target = MAX_POS;
    return Seek(uint32_t(target));
}

// Keeps the position and answers the former size, also on failure. Size 0 turns buffering off.
uint16_t ObStream::SetBufferSize(uint16_t size) {
    uint16_t old = bufSize_;
    uint32_t pos = Tell();
    FlushBuffer();
    std::unique_ptr<uint8_t[]> buf;
    if (size > 0) {
        buf.reset(new (std::nothrow) uint8_t[size]);
        if (!buf) {
            SetError(ERRCODE_IO_OUTOFMEMORY);
            size = old;
            // Without memory for the new buffer the old one stays in use, already flushed.
            buf = std::move(buf_);
        }
    }
    buf_ = std::move(buf);
    bufSize_ = size;
    bufPos_ = pos;
    bufLen_ = 0;
    bufCur_ = 0;
    UpdateWriteLimit();
    return old;
}

// FlushData is called even when writing the window failed, and either failure makes the answer
// false.
bool ObStream::Flush() {
    bool ok = FlushBuffer();
    if (!FlushData()) {
        SetError(ERRCODE_IO_CANTWRITE);
        ok = false;
    }
    return ok;
}

// ------------------------------------------------------------ MemoryStream

MemoryStream::MemoryStream(uint32_t initialSize, uint32_t growStep) : growStep_(growStep > 0 ? growStep : 1) {
    if (initialSize > 0) {
        // The block must come from malloc because Grow resizes it with realloc. If this fails,
        // capacity_ stays 0 and the first write tries again.
        own_.reset(static_cast<uint8_t*>(std::malloc(initialSize)));
        if (own_) capacity_ = initialSize;
    }
    data_ = own_.get();
    SetWritable(true);
}

// Reads the caller's memory in place, so that memory must outlive the stream. Null gives an empty
// stream.
MemoryStream::MemoryStream(const void* data, uint32_t size)
    : data_(static_cast<const uint8_t*>(data)), capacity_(size), size_(data ? size : 0) {
    SetWritable(false);
}

MemoryStream::~MemoryStream() = default;

// The flush brings buffered bytes into the block first. A later write may move the block, so the
// pointer should not be kept across writes.
const uint8_t* MemoryStream::GetData() {
    Flush();
    return data_;
}

uint32_t MemoryStream::GetEndOfData() {
    Flush();
    return size_;
}

void MemoryStream::FreeBlock::operator()(uint8_t* p) const { std::free(p); }

bool MemoryStream::Grow(uint64_t needed) {
    if (needed > MAX_POS) return false;
    // The largest of three sizes keeps reallocations rare: capacity 1000, step 512 and 1001 needed
    // give 2000.
    uint64_t cap = std::max<uint64_t>({needed, uint64_t(capacity_) + growStep_, uint64_t(capacity_) * 2});
    cap = std::min<uint64_t>(cap, MAX_POS);
    void* block = std::realloc(own_.get(), size_t(cap));
    if (!block) {
        // Doubling may ask too much where the exact size still fits.
        cap = needed;
        block = std::realloc(own_.get(), size_t(cap));
        if (!block) return false;
    }
    (void)own_.release();
    // realloc has already freed or reused the old block, so own_ lets go of it before taking the
    // new one. On failure the old block is still valid and owned.
    own_.reset(static_cast<uint8_t*>(block));
    data_ = own_.get();
    capacity_ = uint32_t(cap);
    return true;
}

uint32_t MemoryStream::GetData(uint32_t pos, void* data, uint32_t count) {
    if (pos >= size_) return 0;
    uint32_t n = std::min(count, size_ - pos);
    std::memcpy(data, data_ + pos, n);
    return n;
}

uint32_t MemoryStream::PutData(uint32_t pos, const void* data, uint32_t count) {
    if (!IsWritable() || count == 0) return 0;
    uint64_t end = uint64_t(pos) + count;
    if (end > capacity_ && !Grow(end)) {
        SetError(ERRCODE_IO_OUTOFMEMORY);
        return 0;
    }
    // A write behind the end fills the gap with zeros: size 10 and 5 bytes at 15 clear bytes 10 to
    // 14 and make the size 20.
    if (pos > size_) std::memset(own_.get() + size_, 0, pos - size_);
    std::memcpy(own_.get() + pos, data, count);
    if (end > size_) size_ = uint32_t(end);
    return count;
}

uint32_t MemoryStream::GetSize() const { return size_; }

// -------------------------------------------------------------- FileStream

FileStream::FileStream() = default;

FileStream::FileStream(const String& fileName, uint16_t mode) { Open(fileName, mode); }

// Closing here, while PutData of this class can still be reached, writes the last window to the
// file.
FileStream::~FileStream() { Close(); }

// Closes a file still open, then clears the error, so a failure while closing the former file must
// be queried before this call. fd_ is set only after the checks, so a failed Open leaves the
// stream closed.
bool FileStream::Open(const String& fileName, uint16_t mode) {
    Close();
    ResetError();
    DiscardBuffer();
    name_ = fileName;

    std::string path = fileName.ToUtf8();
    bool write = (mode & STREAM_WRITE) != 0;
    int flags = O_CLOEXEC;
    if (write) {
        // Read access too, so that a written file can be read back through
        // the same stream.
        flags |= O_RDWR | O_CREAT;
        if (mode & STREAM_TRUNC) flags |= O_TRUNC;
    } else {
        flags |= O_RDONLY;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    // A file that may be written but not read is opened write-only, provided the caller did not
    // ask for reading.
    if (fd < 0 && write && !(mode & STREAM_READ) && errno == EACCES)
        fd = ::open(path.c_str(), (flags & ~O_RDWR) | O_WRONLY, 0666);
    if (fd < 0) {
        switch (errno) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            SetError(ERRCODE_IO_NOTEXISTS);
            break;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
            SetError(ERRCODE_IO_ACCESSDENIED);
            break;
        default:
            SetError(ERRCODE_IO_GENERAL);
            break;
        }
        return false;
    }
    struct stat st;
    // Opening a directory for reading succeeds on POSIX systems, so it is turned away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        SetError(ERRCODE_IO_ACCESSDENIED);
        return false;
    }
    fd_ = fd;
    SetWritable(write);
    return true;
}

void FileStream::Close() {
    if (fd_ < 0) return;
    // Must come before the descriptor is closed. An error it sets survives Close and can still be
    // queried.
    Flush();
    ::close(fd_);
    fd_ = -1;
    SetWritable(false);
    DiscardBuffer();
}

// pread takes the offset with each call, so no file position has to be kept in step with the
// window. It may deliver less than asked, hence the loop; 0 means the end of the file.
uint32_t FileStream::GetData(uint32_t pos, void* data, uint32_t count) {
    if (fd_ < 0) return 0;
    uint8_t* p = static_cast<uint8_t*>(data);
    uint32_t done = 0;
    while (done < count) {
        ssize_t r = ::pread(fd_, p + done, count - done, off_t(pos) + done);
        if (r < 0) {
            if (errno == EINTR) continue;
            SetError(ERRCODE_IO_CANTREAD);
            break;
        }
        if (r == 0) break;
        done += uint32_t(r);
    }
    return done;
}

// Answers the bytes stored before a failure, which the callers compare with what they asked for.
uint32_t FileStream::PutData(uint32_t pos, const void* data, uint32_t count) {
    if (fd_ < 0) return 0;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    while (done < count) {
        ssize_t r = ::pwrite(fd_, p + done, count - done, off_t(pos) + done);
        if (r < 0) {
            if (errno == EINTR) continue;
            SetError(ERRCODE_IO_CANTWRITE);
            break;
        }
        if (r == 0) break;
        done += uint32_t(r);
    }
    return done;
}

uint32_t FileStream::GetSize() const {
    if (fd_ < 0) return 0;
    struct stat st;
    if (::fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
    // Larger files are reported as 0xFFFFFFFF bytes, the most a position can express.
    return st.st_size > off_t(MAX_POS) ? MAX_POS : uint32_t(st.st_size);
}

// The bytes are with the system after each write; a forced sync to disk would
// make every save wait for the device.
bool FileStream::FlushData() { return true; }
