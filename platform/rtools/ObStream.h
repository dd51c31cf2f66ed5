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

#include <cstdint>
#include <memory>

#include "rtools/String.h"

// Error codes of ObStream::GetError.
enum StreamError : uint32_t {
    ERRCODE_NONE = 0,
    ERRCODE_IO_EOF = 0x0101,       // read past the end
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

    ObStream& operator<<(int8_t v);
    ObStream& operator<<(uint8_t v);
    ObStream& operator<<(int16_t v);
    ObStream& operator<<(uint16_t v);
    ObStream& operator<<(int32_t v);
    ObStream& operator<<(uint32_t v);
    ObStream& operator<<(double v);
    ObStream& operator<<(const String& s);

    ObStream& operator>>(int8_t& v);
    ObStream& operator>>(uint8_t& v);
    ObStream& operator>>(int16_t& v);
    ObStream& operator>>(uint16_t& v);
    ObStream& operator>>(int32_t& v);
    ObStream& operator>>(uint32_t& v);
    ObStream& operator>>(double& v);
    ObStream& operator>>(String& s);

    // Raw blocks; the answer is the number of bytes moved.
    uint32_t Write(const void* data, uint32_t count);
    uint32_t Read(void* data, uint32_t count);

    // Writes the text and the line end (CR LF unless changed).
    bool WriteLine(const String& line);
    // Reads up to the next CR, LF or CR LF; false at the end with nothing read.
    bool ReadLine(String& line);
    void SetLineDelimiter(const String& delimiter);

    // Absolute position; STREAM_SEEK_TO_END goes to the end. Answers the new position.
    uint32_t Seek(uint32_t pos);
    uint32_t SeekRel(int32_t offset);
    uint32_t Tell() const;
    // Answers the old size.
    uint16_t SetBufferSize(uint16_t size);
    bool Flush();

    uint32_t GetError() const { return error_; }
    void SetError(uint32_t error) {
        if (error_ == ERRCODE_NONE) error_ = error;
    }
    void ResetError() { error_ = ERRCODE_NONE; eof_ = false; }
    bool IsEof() const { return eof_; }
    bool IsWritable() const { return writable_; }

protected:
    // What a concrete stream supplies. Positions are absolute byte offsets.
    virtual uint32_t GetData(uint32_t pos, void* data, uint32_t count) = 0;
    virtual uint32_t PutData(uint32_t pos, const void* data, uint32_t count) = 0;
    virtual uint32_t GetSize() const = 0;
    virtual bool FlushData() { return true; }
    void SetWritable(bool writable) { writable_ = writable; }

private:
    bool ReadValue(void* v, uint32_t size);
    void WriteValue(const void* v, uint32_t size);
    bool FillBuffer();
    bool FlushBuffer();

    // One buffer for reading or writing at a time.
    std::unique_ptr<uint8_t[]> buf_;
    uint16_t bufSize_ = 0;
    uint32_t bufPos_ = 0;   // stream position of buf_[0]
    uint32_t bufLen_ = 0;   // valid bytes in buf_ (read mode)
    uint32_t bufCur_ = 0;   // current offset within buf_
    uint32_t bufDirty_ = 0; // bytes of buf_ to write back (write mode)
    uint32_t error_ = ERRCODE_NONE;
    bool eof_ = false;
    bool writable_ = false;
    String lineEnd_;
};

// A stream in memory. It grows by the given step (at least doubling) and its
// bytes are readable at any time.
class MemoryStream : public ObStream {
public:
    explicit MemoryStream(uint32_t initialSize = 512, uint32_t growStep = 64);
    // Reads (and, when writable, writes) over a block the caller keeps.
    MemoryStream(const void* data, uint32_t size);
    ~MemoryStream() override;

    // The stream's bytes, flushed; GetEndOfData of them are in use.
    const uint8_t* GetData();
    uint32_t GetEndOfData();

protected:
    uint32_t GetData(uint32_t pos, void* data, uint32_t count) override;
    uint32_t PutData(uint32_t pos, const void* data, uint32_t count) override;
    uint32_t GetSize() const override;

private:
    std::unique_ptr<uint8_t[]> own_;
    const uint8_t* data_ = nullptr;
    uint32_t capacity_ = 0;
    uint32_t size_ = 0;
    uint32_t growStep_ = 64;
};

class FileStream : public ObStream {
public:
    FileStream();
    FileStream(const String& fileName, uint16_t mode);
    ~FileStream() override;

    bool Open(const String& fileName, uint16_t mode);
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
