// A file as the filters see it: either a compound storage (native documents,
// Excel 5 workbooks) or a plain byte stream (Lotus, older Excel, CSV).
//
// For reading, the medium looks at the file's first bytes to tell a compound
// file from a plain one and opens the storage or the plain input stream on
// demand. For writing, the output stream goes into a new file beside the
// target, and Commit renames it over the target only when everything was
// written: an export that fails leaves the old file as it was.
#pragma once

#include <memory>

#include "obstore/ObStorage.h"
#include "rtools/ObStream.h"
#include "rtools/String.h"

class ObMediumOutStream;

class ObMedium {
public:
    // mode as for ObStorage (the detection opens with 261: read, share
    // nothing denied). A file opened for reading must exist and be readable;
    // otherwise GetError reports ERRCODE_IO_NOTEXISTS or
    // ERRCODE_IO_ACCESSDENIED.
    ObMedium(const String& name, uint16_t mode);
    ~ObMedium();
    ObMedium(const ObMedium&) = delete;
    ObMedium& operator=(const ObMedium&) = delete;

    uint32_t GetError() const { return error_; }
    const String& GetName() const { return name_; }
    uint16_t GetMode() const { return mode_; }

    // True when the file begins with the compound file signature.
    bool IsStorage() const { return isStorage_; }
    // The file's storage, opened with the medium's mode on first use and
    // owned by the medium; null when the file is no compound file or is
    // damaged (the error is then kept).
    ObStorage* GetStorage();

    // The whole file as a plain stream for reading, owned by the medium; null
    // when it cannot be opened.
    ObStream* GetInStream();
    void CloseInStream();

    // A plain stream for writing the file anew, owned by the medium; null on
    // a medium not opened for writing or when the new file cannot be made.
    ObStream* GetOutStream();
    // Without a Commit the written bytes are thrown away.
    void CloseOutStream();

    // Writes what was written back: the output stream is flushed, synced and
    // renamed over the target; a storage is committed. False, with the old
    // file unchanged, on any failure.
    bool Commit();

private:
    void SetError(uint32_t error) {
        if (error_ == ERRCODE_NONE) error_ = error;
    }

    String name_;
    uint16_t mode_ = 0;
    uint32_t error_ = ERRCODE_NONE;
    bool isStorage_ = false;
    bool storageTried_ = false;
    std::unique_ptr<ObStorage> storage_;
    std::unique_ptr<FileStream> in_;
    std::unique_ptr<ObMediumOutStream> out_;
};
