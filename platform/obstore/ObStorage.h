// Compound storages (OLE2 compound files): a tree of named storages and
// streams in one file, as the native document, the Excel workbook ("Book"),
// the BASIC libraries and the query files use it.
//
// The whole tree is read into memory when the file is opened; streams are
// read and written as ObStreams over those blocks, and nothing reaches the
// disk before Commit. Commit writes the whole tree into a new file beside the
// old one and only then renames it over the old file: a failed save leaves
// the old file as it was.
//
// Open modes are the tools library's stream modes (STREAM_READ, STREAM_WRITE,
// STREAM_TRUNC) plus the share bits below, so the modes of the callers read:
// 0x0801 read, 0x0805 read, 0x0803 read and write (a missing file or element
// is created). The share bits only matter to several programs sharing a file;
// they are accepted and have no effect here.
//
// Element names are Strings of code page 1252; a new element's name has 1 to
// 31 characters, without '/', '\\', ':' or '!' (elements of foreign files
// keep whatever name they have). Names are compared without regard to case,
// as the compound file format does.
//
// No failure throws: operations answer false or a stream or storage that
// reports an error, and GetError keeps the first one.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "rtools/ObStream.h"
#include "rtools/String.h"

enum StorageShareMode : uint16_t {
    STORAGE_SHARE_DENYNONE = 0x0100,
    STORAGE_SHARE_DENYREAD = 0x0200,
    STORAGE_SHARE_DENYWRITE = 0x0400,
    STORAGE_SHARE_DENYALL = 0x0800,
};

// The longest element name the compound file format stores.
constexpr uint16_t STORAGE_MAX_NAME_LEN = 31;

// 16-byte class id of a storage, in the byte order of the file.
using ObClassId = std::array<uint8_t, 16>;

struct ObStorageInfo {
    String name;
    bool isStorage = false;
    uint32_t size = 0;  // bytes of a stream; 0 for a storage
};

namespace obstore_detail {
struct Node;
struct Tree;
}  // namespace obstore_detail

class ObStorage;

// A stream of a compound storage. It stays usable after its storage object is
// gone; its bytes reach the file only through a Commit of that storage (which
// flushes every open stream first). A stream that could not be opened reports
// its error and neither reads nor writes.
class ObStorageStream : public ObStream {
public:
    ~ObStorageStream() override;

    const String& GetName() const { return name_; }
    // Cuts or extends (with zero bytes) the stream to size; the position stays
    // unless it lay past the new end. False on a read-only stream.
    bool SetSize(uint32_t size);

protected:
    uint32_t GetData(uint32_t pos, void* data, uint32_t count) override;
    uint32_t PutData(uint32_t pos, const void* data, uint32_t count) override;
    uint32_t GetSize() const override;

private:
    friend class ObStorage;
    ObStorageStream(std::shared_ptr<obstore_detail::Tree> tree, std::shared_ptr<obstore_detail::Node> node,
                    const String& name, bool writable, uint32_t error);

    std::shared_ptr<obstore_detail::Tree> tree_;
    std::shared_ptr<obstore_detail::Node> node_;  // null when the open failed
    String name_;
};

class ObStorage {
public:
    // Opens the compound file at name with the given mode. With STREAM_WRITE
    // a missing file gives an empty storage that the first Commit creates;
    // with STREAM_TRUNC as well an existing file is taken as empty (it stays
    // on disk until the Commit). An empty name gives a temporary storage that
    // lives in memory only. A file that is no compound file or is damaged
    // fails with ERRCODE_IO_WRONGFORMAT, a missing one opened for reading
    // with ERRCODE_IO_NOTEXISTS.
    ObStorage(const String& name, uint16_t mode);
    ~ObStorage();
    ObStorage(const ObStorage&) = delete;
    ObStorage& operator=(const ObStorage&) = delete;

    // A read-only storage over a block of a compound file in memory (an
    // embedded object, the clipboard). The bytes are copied.
    static std::unique_ptr<ObStorage> OpenMemory(const void* data, uint32_t size);

    // ERRCODE_NONE (0) or the first error of the storage's operations.
    uint32_t GetError() const { return error_; }
    void ResetError() { error_ = ERRCODE_NONE; }
    bool IsOpen() const { return node_ != nullptr; }
    bool IsRoot() const { return isRoot_; }
    bool IsWritable() const;
    // The file's path for the root, the element's name for a sub-storage.
    const String& GetName() const { return name_; }
    uint16_t GetMode() const { return mode_; }

    // True when an element of that name (stream or storage) is in this storage.
    bool IsContained(const String& name) const;
    // The same question, as the detection and import callers ask it.
    bool HasElement(const String& name) const { return IsContained(name); }
    bool IsStream(const String& name) const;
    bool IsStorage(const String& name) const;
    // The elements in the order of the file (new ones at the end).
    std::vector<ObStorageInfo> GetElementList() const;

    // Opens the stream of that name. With STREAM_WRITE in mode (and a
    // writable storage) a missing stream is created and STREAM_TRUNC empties
    // it. The answer is never null: on failure the stream reports the error
    // (ERRCODE_IO_NOTEXISTS, ERRCODE_IO_ACCESSDENIED, ERRCODE_IO_GENERAL for a
    // bad name or an element that is a storage), and so does this storage.
    // options is the callers' flag word; no option changes a stream here.
    std::unique_ptr<ObStorageStream> OpenStream(const String& name, uint16_t mode = STREAM_READWRITE,
                                                uint16_t options = 0);
    // Opens the sub-storage of that name, creating a missing one as
    // OpenStream does; never null, a failed open reports its error.
    std::unique_ptr<ObStorage> OpenStorage(const String& name, uint16_t mode = STREAM_READWRITE);

    // Removes the element (a storage with everything in it). Streams still
    // open on it keep their bytes but no longer belong to the storage.
    bool Remove(const String& name);
    bool Rename(const String& oldName, const String& newName);

    // Writes the whole file (called on a sub-storage too, it commits the file
    // the sub-storage belongs to): flushes every open stream, writes the tree
    // into a new file in the same folder, syncs it and renames it over the
    // old file. On any failure the old file is unchanged, the new one removed,
    // the answer false and the error kept. A temporary storage has nothing to
    // write and answers true. False on a read-only storage.
    bool Commit();
    // Drops every change since the open or the last Commit by reading the
    // file again (an uncommitted new storage becomes empty). Only the root
    // storage reverts; streams and sub-storages opened before are cut off.
    bool Revert();

    ObClassId GetClassId() const;
    void SetClassId(const ObClassId& id);

private:
    ObStorage(std::shared_ptr<obstore_detail::Tree> tree, std::shared_ptr<obstore_detail::Node> node,
              const String& name, uint16_t mode, uint32_t error);
    void SetError(uint32_t error) {
        if (error_ == ERRCODE_NONE) error_ = error;
    }
    // The element's node, or null; index answers its place among the children.
    std::shared_ptr<obstore_detail::Node> Find(const String& name, size_t* index = nullptr) const;
    bool CanWrite();

    std::shared_ptr<obstore_detail::Tree> tree_;
    std::shared_ptr<obstore_detail::Node> node_;  // null when the open failed
    String name_;
    uint16_t mode_ = 0;
    bool isRoot_ = false;
    uint32_t error_ = ERRCODE_NONE;
};

// A new compound file written in one pass, for saving a whole file anew:
// the streams of its root storage one after another, each from its start to
// its end, go straight into a new file beside the target, with no copy of
// them in memory, and the disk is set to work on them while they are
// written. The file holds the bytes that an ObStorage given the same
// streams in the same order would commit. Commit closes the file, syncs it
// and renames it over the target; a writer destroyed without a successful
// Commit, or after any error, leaves the target as it was and removes the
// new file.
class ObStorageWriter {
public:
    // Makes the new file beside path (code page 1252); GetError tells when
    // that failed (ERRCODE_IO_ACCESSDENIED for a target or folder that may
    // not be written, as ObStorage::Commit reports it).
    explicit ObStorageWriter(const String& path);
    ~ObStorageWriter();
    ObStorageWriter(const ObStorageWriter&) = delete;
    ObStorageWriter& operator=(const ObStorageWriter&) = delete;

    bool IsOpen() const;
    // ERRCODE_NONE (0) or the first error of the writer and its streams.
    uint32_t GetError() const;

    // Ends the stream before and begins the next one, of a name ObStorage
    // takes. The stream belongs to the writer and lives until the next
    // NewStream or the Commit. It writes only forward: a write anywhere but
    // at its end, and any read, fails. A writer with an error gives a
    // stream that reports it.
    ObStream& NewStream(const String& name);

    // Ends the last stream, writes the file's directory and tables, syncs
    // the file and renames it over the target. False, with the error kept
    // and the target unchanged, on any failure before.
    bool Commit();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
