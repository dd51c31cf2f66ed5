/*
 * Tells a compound file from a plain one by its first bytes and hands out a storage or plain
 * streams, which the medium makes on request and keeps. Written bytes pass through PutData into an
 * ObSafeFile, and only Commit, by way of Finish, puts that file in the target's place. Callers
 * therefore write, call Commit and then CloseOutStream; closing first drops the bytes. The medium
 * keeps the first error it meets.
 */
#include "obstore/ObMedium.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "obstore/ObSafeFile.h"

namespace {

// The first 8 bytes of every compound file.
constexpr uint8_t COMPOUND_SIGNATURE[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

}  // namespace

// The output stream of a medium: the new file that Commit puts in place of
// the old one.
class ObMediumOutStream : public ObStream {
public:
    explicit ObMediumOutStream(const String& target) {
        if (file_.Create(target)) {
            SetWritable(true);
        } else {
            SetError(file_.GetError());
        }
    }
    ~ObMediumOutStream() override = default;  // unfinished: ObSafeFile removes the new file

    // False after a failed Create, but also after a successful Finish, which closes the
    // descriptor; finished_ tells the two apart.
    bool IsOk() const { return file_.GetFd() >= 0; }
    bool Finish() {
        if (!IsOk()) return false;
        // Buffered bytes must reach PutData while the descriptor is open, so the flush comes
        // first. An error left by an earlier write also gives the file up.
        bool ok = Flush() && GetError() == ERRCODE_NONE;
        SetWritable(false);
        if (!ok) {
            file_.Discard();
            return false;
        }
        if (!file_.Finish()) {
            SetError(file_.GetError());
            return false;
        }
        finished_ = true;
        return true;
    }
    bool IsFinished() const { return finished_; }

protected:
    uint32_t GetData(uint32_t pos, void* data, uint32_t count) override {
        if (!IsOk()) return 0;
        ssize_t got = pread(file_.GetFd(), data, count, off_t(pos));
        return got > 0 ? uint32_t(got) : 0;
    }
    uint32_t PutData(uint32_t pos, const void* data, uint32_t count) override {
        if (!IsOk()) return 0;
        const char* p = static_cast<const char*>(data);
        uint32_t done = 0;
        while (done < count) {
            ssize_t put = pwrite(file_.GetFd(), p + done, count - done, off_t(pos) + done);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) break;
            // pwrite may take only a part: if it writes 60 of 100 bytes, the next round puts the
            // other 40 at pos + 60.
            done += uint32_t(put);
        }
        return done;
    }
    uint32_t GetSize() const override {
        struct stat st {};
        if (!IsOk() || fstat(file_.GetFd(), &st) != 0) return 0;
        // Sizes are 32 bits wide here, so a larger file reports the highest value instead of
        // wrapping round.
        return st.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : uint32_t(st.st_size);
    }

private:
    ObSafeFile file_;
    bool finished_ = false;
};

ObMedium::ObMedium(const String& name, uint16_t mode) : name_(name), mode_(mode) {
    std::string path = name.ToUtf8();
    int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A file to be written need not exist yet.
        if (!(mode & STREAM_WRITE) || path.empty())
            SetError(path.empty() || errno == ENOENT || errno == ENOTDIR ? ERRCODE_IO_NOTEXISTS
                                                                         : ERRCODE_IO_ACCESSDENIED);
        return;
    }
    struct stat st {};
    // Opening a folder with O_RDONLY succeeds, so folders are caught here.
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        SetError(ERRCODE_IO_NOTEXISTS);
        return;
    }
    uint8_t head[sizeof(COMPOUND_SIGNATURE)] = {};
    ssize_t got = read(fd, head, sizeof(head));
    close(fd);
    // A file of fewer than 8 bytes gives a short read and counts as plain.
    isStorage_ = got == ssize_t(sizeof(head)) && std::memcmp(head, COMPOUND_SIGNATURE, sizeof(head)) == 0;
}

ObMedium::~ObMedium() = default;

ObStorage* ObMedium::GetStorage() {
    if (!storageTried_ && isStorage_) {
        // Set before the attempt, so a damaged file is tried once and later calls return null.
        storageTried_ = true;
        storage_ = std::make_unique<ObStorage>(name_, mode_);
        if (storage_->GetError() != ERRCODE_NONE || !storage_->IsOpen()) {
            SetError(storage_->GetError() != ERRCODE_NONE ? storage_->GetError() : ERRCODE_IO_WRONGFORMAT);
            storage_.reset();
        }
    }
    return storage_.get();
}

ObStream* ObMedium::GetInStream() {
    if (!in_) {
        auto stream = std::make_unique<FileStream>(name_, STREAM_READ);
        if (!stream->IsOpen()) {
            SetError(stream->GetError() != ERRCODE_NONE ? stream->GetError() : ERRCODE_IO_CANTREAD);
            return nullptr;
        }
        in_ = std::move(stream);
    }
    return in_.get();
}

void ObMedium::CloseInStream() { in_.reset(); }

ObStream* ObMedium::GetOutStream() {
    if (!(mode_ & STREAM_WRITE)) {
        SetError(ERRCODE_IO_ACCESSDENIED);
        return nullptr;
    }
    // A committed or failed stream gives way to a new file.
    if (!out_ || !out_->IsOk()) {
        auto stream = std::make_unique<ObMediumOutStream>(name_);
        if (!stream->IsOk()) {
            SetError(stream->GetError());
            return nullptr;
        }
        // The old stream goes only once the new one has its file; pointers to the old one are dead
        // from here.
        out_ = std::move(stream);
    }
    return out_.get();
}

void ObMedium::CloseOutStream() { out_.reset(); }

bool ObMedium::Commit() {
    bool ok = true;
    if (out_ && !out_->IsOk()) {
        // A repeated Commit after a good one thus does not fail on the finished stream.
        ok = out_->IsFinished();  // a stream that failed stays failed
    } else if (out_) {
        if (!out_->Finish()) {
            SetError(out_->GetError() != ERRCODE_NONE ? out_->GetError() : ERRCODE_IO_CANTWRITE);
            ok = false;
        }
        // The stream object stays until CloseOutStream; it writes no more.
    }
    if (storage_ && storage_->IsWritable() && !storage_->Commit()) {
        SetError(storage_->GetError());
        ok = false;
    }
    return ok;
}
