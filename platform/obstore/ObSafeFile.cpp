#include "obstore/ObSafeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

uint32_t ErrnoToError(int err) {
    switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ERRCODE_IO_ACCESSDENIED;
    case ENOENT:
    case ENOTDIR:
        return ERRCODE_IO_NOTEXISTS;
    case ENOMEM:
        return ERRCODE_IO_OUTOFMEMORY;
    default:
        return ERRCODE_IO_GENERAL;
    }
}

// The permissions of a newly made file under the current umask. The umask
// can only be read by setting it; the program has no threads to race with.
mode_t NewFileMode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ObSafeFile::~ObSafeFile() { Discard(); }

bool ObSafeFile::Create(const String& target) {
    Discard();
    error_ = ERRCODE_NONE;
    target_ = target.ToUtf8();
    if (target_.empty()) {
        SetError(ERRCODE_IO_NOTEXISTS);
        return false;
    }
    // Replace the file a link points to, not the link.
    if (char* real = realpath(target_.c_str(), nullptr)) {
        target_ = real;
        std::free(real);
    }
    struct stat st {};
    targetExists_ = stat(target_.c_str(), &st) == 0;
    if (targetExists_) {
        if (!S_ISREG(st.st_mode)) {
            SetError(ERRCODE_IO_ACCESSDENIED);
            return false;
        }
        if (access(target_.c_str(), W_OK) != 0) {
            SetError(ErrnoToError(errno));
            return false;
        }
        targetMode_ = st.st_mode & 07777;
        targetUid_ = st.st_uid;
        targetGid_ = st.st_gid;
    }

    size_t slash = target_.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target_.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    // Keep the temporary name within the file system's limit of 255 bytes.
    if (base.size() > 200) base.resize(200);
    std::string templ = dir + (dir == "/" ? "" : "/") + "." + base + ".XXXXXX";
    std::vector<char> name(templ.begin(), templ.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        SetError(ErrnoToError(errno));
        return false;
    }
    temp_ = name.data();
    return true;
}

bool ObSafeFile::Finish() {
    if (fd_ < 0 || temp_.empty()) {
        SetError(ERRCODE_IO_GENERAL);
        return false;
    }
    if (targetExists_ && fchown(fd_, targetUid_, targetGid_) != 0) {
        // Only the superuser may hand a file to another owner; the new file
        // then belongs to the saving user, as any file the user makes.
    }
    if (fchmod(fd_, targetExists_ ? mode_t(targetMode_) : NewFileMode()) != 0 || fsync(fd_) != 0) {
        SetError(ErrnoToError(errno));
        Discard();
        return false;
    }
    int closed = close(fd_);
    fd_ = -1;
    if (closed != 0) {
        SetError(ERRCODE_IO_CANTWRITE);
        Discard();
        return false;
    }
    // The old file is held open across the rename: the last close of it,
    // which hands its blocks and cached pages back (tens of milliseconds
    // for a large file), then happens off the saving thread.
    int old = targetExists_ ? open(target_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1;
    if (rename(temp_.c_str(), target_.c_str()) != 0) {
        SetError(ErrnoToError(errno));
        if (old >= 0) close(old);
        Discard();
        return false;
    }
    temp_.clear();
    if (old >= 0) {
        try {
            std::thread([old] { close(old); }).detach();
        } catch (const std::system_error&) {
            close(old);
        }
    }
    // Make the rename itself durable; the data is safe already, so a folder
    // that cannot be synced is no failure of the save.
    size_t slash = target_.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target_.substr(0, slash == 0 ? 1 : slash);
    int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)fsync(dfd);
        close(dfd);
    }
    return true;
}

void ObSafeFile::Discard() {
    if (fd_ >= 0) {
        close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
}
