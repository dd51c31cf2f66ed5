// A new file written beside the one it replaces: it is made in the same
// folder under a hidden temporary name, and Finish syncs it and renames it
// over the target in one step. Until then the target is untouched; a
// ObSafeFile destroyed or discarded before Finish removes its new file.
#pragma once

#include <cstdint>
#include <string>

#include "rtools/ObStream.h"
#include "rtools/String.h"

class ObSafeFile {
public:
    ObSafeFile() = default;
    ~ObSafeFile();
    ObSafeFile(const ObSafeFile&) = delete;
    ObSafeFile& operator=(const ObSafeFile&) = delete;

    // target is a path of code page 1252. A symbolic link is followed, so the
    // file it points to is the one replaced. Fails with
    // ERRCODE_IO_ACCESSDENIED when the target exists but may not be written
    // (a read-only file is not replaced behind its owner's back) or the folder
    // takes no new file.
    bool Create(const String& target);
    // The new file, open for reading and writing; -1 before Create.
    int GetFd() const { return fd_; }
    // Syncs the new file, gives it the old file's permissions (a new target
    // gets those of a newly made file) and renames it over the target.
    bool Finish();
    // Closes and removes the new file.
    void Discard();

    uint32_t GetError() const { return error_; }

private:
    void SetError(uint32_t error) {
        if (error_ == ERRCODE_NONE) error_ = error;
    }

    std::string target_;  // UTF-8
    std::string temp_;    // UTF-8; empty when there is no new file
    int fd_ = -1;
    bool targetExists_ = false;
    uint32_t targetMode_ = 0;
    uint32_t targetUid_ = 0;
    uint32_t targetGid_ = 0;
    uint32_t error_ = ERRCODE_NONE;
};
