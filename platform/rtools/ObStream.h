// Binary streams of the tools library. Every value is little-endian; doubles
// are the 8 bytes of IEEE 754 binary64.
//
// Stored form of a String (kept for good: every stored record of the native
// document depends on it): an unsigned 16-bit length, then that many bytes of
// code page 1252, no terminator.
//
// A read past the end or after an error sets the stream's error and delivers
// zeros (an empty String); it never reads outside the stream's data.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "rtools/String.h"

// Error codes of ObStream::GetError.
enum StreamError : uint32_t {
    ERRCODE_NONE = 0,
    ERRCODE_IO_EOF = 0x0101,  // read past the end
    ERRCODE_IO_CANTREAD = 0x0102,
    ERRCODE_IO_CANTWRITE = 0x0103,
    ERRCODE_IO_CANTSEEK = 0x0104,
    ERRCODE_IO_NOTEXISTS = 0x0105,
    ERRCODE_IO_ACCESSDENIED = 0x0106,
    ERRCODE_IO_OUTOFMEMORY = 0x0107,
    ERRCODE_IO_GENERAL = 0x0108,
    ERRCODE_IO_WRONGFORMAT = 0x0109,  // set by readers that find a damaged record
};

constexpr uint32_t STREAM_SEEK_TO_END = 0xFFFFFFFF;

// Open modes of FileStream (and of the storage streams built on ObStream).
enum StreamMode : uint16_t {
    STREAM_READ = 1,
    STREAM_WRITE = 2,
    STREAM_READWRITE = 3,
    STREAM_TRUNC = 4,  // with STREAM_WRITE: start empty
};

class ObStream {
public:
    ObStream();
    virtual ~ObStream();
    ObStream(const ObStream&) = delete;
    ObStream& operator=(const ObStream&) = delete;

    // Values go straight into the buffer when they fit; only a buffer change
    // leaves the inline path.
    ObStream& operator<<(int8_t v) { return Put(v); }
    ObStream& operator<<(uint8_t v) { return Put(v); }
    ObStream& operator<<(int16_t v) { return Put(v); }
    ObStream& operator<<(uint16_t v) { return Put(v); }
    ObStream& operator<<(int32_t v) { return Put(v); }
    ObStream& operator<<(uint32_t v) { return Put(v); }
    ObStream& operator<<(double v) { return Put(v); }
    ObStream& operator<<(const String& s);

    ObStream& operator>>(int8_t& v) { return Get(v); }
    ObStream& operator>>(uint8_t& v) { return Get(v); }
    ObStream& operator>>(int16_t& v) { return Get(v); }
    ObStream& operator>>(uint16_t& v) { return Get(v); }
    ObStream& operator>>(int32_t& v) { return Get(v); }
    ObStream& operator>>(uint32_t& v) { return Get(v); }
    ObStream& operator>>(double& v) { return Get(v); }
    ObStream& operator>>(String& s);

    // Raw blocks; the answer is the number of bytes moved. A short read sets
    // the error and eof and fills the rest of the block with zeros.
    uint32_t Write(const void* data, uint32_t count);
    uint32_t Read(void* data, uint32_t count);

    // For readers of many small records: points p at the bytes buffered at
    // the current position and answers their number, refilling the buffer
    // first when fewer than want are there (the answer stays below want only
    // near the end of the stream). 0 after an error. SkipBuffered moves past
    // n of those bytes (n no more than the answer).
    uint32_t PeekBuffered(const uint8_t*& p, uint32_t want);
    void SkipBuffered(uint32_t n) { bufCur_ += n; }

    // Writes the text and the line end (CR LF unless changed).
    bool WriteLine(const String& line);
    // Reads up to the next CR, LF or CR LF (whatever the delimiter for writing
    // is); false at the end with nothing read. Reaching the end sets eof but
    // not the error: running out of lines is the normal end of a text.
    bool ReadLine(String& line);
    void SetLineDelimiter(const String& delimiter);

    // Absolute position; STREAM_SEEK_TO_END goes to the end. A position past
    // the end goes to the end. Answers the new position and clears eof.
    uint32_t Seek(uint32_t pos);
    uint32_t SeekRel(int32_t offset);
    uint32_t Tell() const { return bufPos_ + bufCur_; }
    // Answers the old size. Size 0 makes the stream unbuffered.
    uint16_t SetBufferSize(uint16_t size);
    uint16_t GetBufferSize() const { return bufSize_; }
    // Writes the buffer back; false when that fails.
    bool Flush();
    // The stream's size, buffered bytes included.
    uint32_t GetStreamSize() const;

    // The first error since the last ResetError; ERRCODE_NONE (0) for none.
    uint32_t GetError() const { return error_; }
    // Keeps an earlier error.
    void SetError(uint32_t error) {
        if (error_ == ERRCODE_NONE) error_ = error;
    }
    void ResetError() {
        error_ = ERRCODE_NONE;
        eof_ = false;
    }
    // True after a read that ran into the end (not merely at the end).
    bool IsEof() const { return eof_; }
    bool IsWritable() const { return writable_; }

    static constexpr uint16_t DEFAULT_BUFFER_SIZE = 8192;

protected:
    // What a concrete stream supplies. Positions are absolute byte offsets.
    // ObStream's destructor cannot reach these any more: a writable stream
    // calls Flush in its own destructor.
    // GetData answers the bytes it could read (fewer at the end), PutData the
    // bytes it could write; a stream may set a more precise error itself.
    virtual uint32_t GetData(uint32_t pos, void* data, uint32_t count) = 0;
    virtual uint32_t PutData(uint32_t pos, const void* data, uint32_t count) = 0;
    virtual uint32_t GetSize() const = 0;
    virtual bool FlushData() { return true; }
    void SetWritable(bool writable) {
        writable_ = writable;
        UpdateWriteLimit();
    }
    // Forgets the buffer without writing it back and goes to position 0; for
    // a stream that changes its data underneath (a new file).
    void DiscardBuffer();

private:
    template <typename T>
    static T ToLittleEndian(T v) {
        if constexpr (std::endian::native == std::endian::big && sizeof(T) > 1) {
            uint8_t b[sizeof(T)];
            std::memcpy(b, &v, sizeof(T));
            for (size_t i = 0; i < sizeof(T) / 2; ++i) std::swap(b[i], b[sizeof(T) - 1 - i]);
            std::memcpy(&v, b, sizeof(T));
        }
        return v;
    }
    template <typename T>
    ObStream& Put(T v) {
        v = ToLittleEndian(v);
        if (bufCur_ + sizeof(T) <= writeLimit_) {
            std::memcpy(buf_.get() + bufCur_, &v, sizeof(T));
            bufCur_ += sizeof(T);
            if (bufCur_ > bufLen_) bufLen_ = bufCur_;
            dirty_ = true;
        } else {
            WriteValue(&v, sizeof(T));
        }
        return *this;
    }
    template <typename T>
    ObStream& Get(T& v) {
        if (bufCur_ + sizeof(T) <= bufLen_ && error_ == ERRCODE_NONE) {
            std::memcpy(&v, buf_.get() + bufCur_, sizeof(T));
            bufCur_ += sizeof(T);
        } else {
            ReadValue(&v, sizeof(T));
        }
        v = ToLittleEndian(v);
        return *this;
    }

    bool ReadValue(void* v, uint32_t size);
    void WriteValue(const void* v, uint32_t size);
    uint32_t ReadBytes(uint8_t* data, uint32_t count);
    uint32_t WriteBytes(const uint8_t* data, uint32_t count);
    bool FillBuffer();
    bool FlushBuffer();
    // Moves to pos, keeping the buffer when pos lies in it.
    void Reposition(uint32_t pos);
    void UpdateWriteLimit();

    // The buffer is a window on the stream: buf_[0 .. bufLen_) are the bytes
    // at bufPos_ .., as read or as written (then dirty_). Always
    // bufCur_ <= bufLen_ <= bufSize_.
    std::unique_ptr<uint8_t[]> buf_;
    uint16_t bufSize_ = 0;
    uint32_t bufPos_ = 0;      // stream position of buf_[0]
    uint32_t bufLen_ = 0;      // valid bytes in buf_
    uint32_t bufCur_ = 0;      // current offset within buf_
    uint32_t writeLimit_ = 0;  // bytes of buf_ open to writing: 0 when read-only
    uint32_t error_ = ERRCODE_NONE;
    bool dirty_ = false;  // buf_[0 .. bufLen_) to be written back
    bool eof_ = false;
    bool writable_ = false;
    String lineEnd_;
};

// A stream in memory. It grows by the given step (at least doubling) and its
// bytes are readable at any time.
class MemoryStream : public ObStream {
public:
    explicit MemoryStream(uint32_t initialSize = 512, uint32_t growStep = 64);
    // Reads over a block the caller keeps alive; the stream does not write.
    MemoryStream(const void* data, uint32_t size);
    ~MemoryStream() override;

    // The stream's bytes, flushed; GetEndOfData of them are in use. Null for
    // an empty stream that has no block yet.
    const uint8_t* GetData();
    uint32_t GetEndOfData();

protected:
    uint32_t GetData(uint32_t pos, void* data, uint32_t count) override;
    uint32_t PutData(uint32_t pos, const void* data, uint32_t count) override;
    uint32_t GetSize() const override;

private:
    bool Grow(uint64_t needed);

    // The block grows with realloc, which can move large blocks by remapping
    // their pages instead of copying them.
    struct FreeBlock {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t, FreeBlock> own_;
    const uint8_t* data_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t size_ = 0;
    uint32_t growStep_ = 64;
};

// A file on disk. The name is a String of code page 1252; the file system
// sees it in UTF-8. Mode STREAM_WRITE creates a missing file; STREAM_TRUNC
// with it starts the file empty. A failed open sets ERRCODE_IO_NOTEXISTS,
// ERRCODE_IO_ACCESSDENIED or ERRCODE_IO_GENERAL.
class FileStream : public ObStream {
public:
    FileStream();
    FileStream(const String& fileName, uint16_t mode);
    ~FileStream() override;

    bool Open(const String& fileName, uint16_t mode);
    // Writes the buffer back and closes the file.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const String& GetFileName() const { return name_; }

protected:
    uint32_t GetData(uint32_t pos, void* data, uint32_t count) override;
    uint32_t PutData(uint32_t pos, const void* data, uint32_t count) override;
    uint32_t GetSize() const override;
    bool FlushData() override;

private:
    int fd_ = -1;
    String name_;
};
