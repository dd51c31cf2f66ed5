#include "obstore/ObStorage.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "obstore/ObSafeFile.h"

namespace obstore_detail {

// The bytes of a stream in one block that grows by realloc: a stream
// written at its end grows without copying what it holds (the C library
// moves a large block by remapping its pages), and a stream read from a
// file is not zeroed first. Failures throw std::bad_alloc, as a vector's do.
class Bytes {
public:
    Bytes() = default;
    ~Bytes() { std::free(p_); }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    Bytes(Bytes&& other) noexcept : p_(other.p_), size_(other.size_), cap_(other.cap_) {
        other.p_ = nullptr;
        other.size_ = other.cap_ = 0;
    }
    Bytes& operator=(Bytes&& other) noexcept {
        if (this != &other) {
            std::free(p_);
            p_ = other.p_;
            size_ = other.size_;
            cap_ = other.cap_;
            other.p_ = nullptr;
            other.size_ = other.cap_ = 0;
        }
        return *this;
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    uint8_t* data() { return p_; }
    const uint8_t* data() const { return p_; }
    // Cuts or extends to n bytes; new bytes are zero, or left as they are
    // for a caller that fills them at once (zero false).
    void resize(size_t n, bool zero = true) {
        if (n > cap_) Grow(n, n);
        if (zero && n > size_) std::memset(p_ + size_, 0, n - size_);
        size_ = n;
    }
    void append(const uint8_t* bytes, size_t n) {
        if (n == 0) return;
        if (n > cap_ - size_) Grow(size_ + n, std::max(size_ + n, cap_ + cap_ / 2 + 4096));
        std::memcpy(p_ + size_, bytes, n);
        size_ += n;
    }
    void clear() {
        std::free(p_);
        p_ = nullptr;
        size_ = cap_ = 0;
    }

private:
    // Room for at least need bytes, want if that much memory is there.
    void Grow(size_t need, size_t want) {
        void* p = std::realloc(p_, want);
        if (!p && want > need) p = std::realloc(p_, want = need);
        if (!p) throw std::bad_alloc();
        p_ = static_cast<uint8_t*>(p);
        cap_ = want;
    }

    uint8_t* p_ = nullptr;
    size_t size_ = 0, cap_ = 0;
};

struct Node {
    String name;           // code page 1252, for lookups and listings
    std::string utf8Name;  // as in the file, so names the code page lacks survive a rewrite
    bool isStorage = false;
    // Set when bytes written into the stream were lost (no memory); a Commit
    // refuses to write such a stream until it is written anew from the start.
    bool writeFailed = false;
    Bytes data;
    std::vector<std::shared_ptr<Node>> children;
    ObClassId classId{};
};

struct Tree {
    std::shared_ptr<Node> root;
    String path;             // code page 1252; empty for a temporary storage
    bool temporary = false;  // no file behind the tree
    bool writable = false;
    bool fromFile = false;  // the tree was read from or last committed to the file
    // Open streams, flushed before a Commit writes their bytes.
    std::vector<ObStorageStream*> streams;
};

}  // namespace obstore_detail

using obstore_detail::Node;
using obstore_detail::Tree;

namespace {

constexpr size_t IO_CHUNK = 65536;
// Streams are read from the file in blocks this large (one read each where
// the stream lies in one run of sectors).
constexpr size_t READ_CHUNK = size_t(1) << 20;
// Storages nested deeper than this are taken for a damaged directory.
constexpr int MAX_DEPTH = 64;

struct GObjectUnref {
    void operator()(void* p) const {
        if (p) g_object_unref(p);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

void DropLogMessage(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

// libgsf reports every damage it finds in a file on standard error as well;
// the storage reports it as its error, and a damaged file is no fault of the
// program, so those messages are dropped.
void QuietGsf() {
    static const bool once = [] {
        auto levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL);
        for (const char* domain : {"libgsf", "libgsf:msole"})
            g_log_set_handler(domain, levels, DropLogMessage, nullptr);
        return true;
    }();
    (void)once;
}

void DropError(GError* err) {
    if (err) g_error_free(err);
}

bool ValidName(const String& name) {
    if (name.IsEmpty() || name.Len() > STORAGE_MAX_NAME_LEN) return false;
    for (uint16_t i = 0; i < name.Len(); ++i) {
        char c = name[i];
        if (c == '/' || c == '\\' || c == ':' || c == '!') return false;
    }
    return true;
}

bool IsZero(const ObClassId& id) {
    return std::all_of(id.begin(), id.end(), [](uint8_t b) { return b == 0; });
}

// budget is what the streams may still hold: no stream of a sound file
// holds more bytes than the file, so a damaged directory cannot make us
// allocate more than that.
bool LoadChildren(GsfInfile* dir, Node& node, uint64_t& budget, int depth) {
    if (depth > MAX_DEPTH) return false;
    int count = gsf_infile_num_children(dir);
    if (count < 0) return false;
    for (int i = 0; i < count; ++i) {
        GPtr<GsfInput> child(gsf_infile_child_by_index(dir, i));
        if (!child) return false;
        auto sub = std::make_shared<Node>();
        const char* name = gsf_input_name(child.get());
        sub->utf8Name = name ? name : "";
        sub->name = String::FromUtf8(sub->utf8Name);
        GsfInfile* asDir = GSF_IS_INFILE(child.get()) ? GSF_INFILE(child.get()) : nullptr;
        if (asDir && gsf_infile_num_children(asDir) >= 0) {
            sub->isStorage = true;
            if (GSF_IS_INFILE_MSOLE(child.get()))
                gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child.get()), sub->classId.data());
            if (!LoadChildren(asDir, *sub, budget, depth + 1)) return false;
        } else {
            gsf_off_t size = gsf_input_size(child.get());
            if (size < 0 || uint64_t(size) > budget || uint64_t(size) > 0xFFFFFFFFu) return false;
            budget -= uint64_t(size);
            sub->data.resize(size_t(size), false);  // filled below
            size_t done = 0;
            while (done < sub->data.size()) {
                size_t chunk = std::min(sub->data.size() - done, READ_CHUNK);
                if (!gsf_input_read(child.get(), chunk, sub->data.data() + done)) return false;
                done += chunk;
            }
        }
        node.children.push_back(std::move(sub));
    }
    return true;
}

// Reads the whole tree of a compound file into root.
uint32_t LoadInput(GsfInput* input, Node& root) {
    QuietGsf();
    try {
        gsf_off_t size = gsf_input_size(input);
        uint64_t budget = size > 0 ? uint64_t(size) : 0;
        GError* err = nullptr;
        GPtr<GsfInfile> ole(gsf_infile_msole_new(input, &err));
        DropError(err);
        if (!ole) return ERRCODE_IO_WRONGFORMAT;
        Node fresh;
        fresh.isStorage = true;
        gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole.get()), fresh.classId.data());
        if (!LoadChildren(ole.get(), fresh, budget, 0)) return ERRCODE_IO_WRONGFORMAT;
        root = std::move(fresh);
        return ERRCODE_NONE;
    } catch (const std::bad_alloc&) {
        return ERRCODE_IO_OUTOFMEMORY;
    }
}

uint32_t LoadFile(const String& name, Node& root) {
    std::string path = name.ToUtf8();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? ERRCODE_IO_NOTEXISTS : ERRCODE_IO_ACCESSDENIED;
    if (!S_ISREG(st.st_mode)) return ERRCODE_IO_WRONGFORMAT;
    GError* err = nullptr;
    GPtr<GsfInput> input(gsf_input_stdio_new(path.c_str(), &err));
    DropError(err);
    if (!input) return access(path.c_str(), R_OK) != 0 ? ERRCODE_IO_ACCESSDENIED : ERRCODE_IO_CANTREAD;
    return LoadInput(input.get(), root);
}

bool WriteChildren(GsfOutfile* dir, const Node& node) {
    for (const auto& child : node.children) {
        GPtr<GsfOutput> out(gsf_outfile_new_child(dir, child->utf8Name.c_str(), child->isStorage));
        if (!out) return false;
        bool ok = true;
        if (child->isStorage) {
            if (!IsZero(child->classId) && GSF_IS_OUTFILE_MSOLE(out.get()))
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(out.get()), child->classId.data());
            ok = WriteChildren(GSF_OUTFILE(out.get()), *child);
        } else {
            size_t done = 0;
            while (ok && done < child->data.size()) {
                size_t chunk = std::min(child->data.size() - done, IO_CHUNK);
                ok = gsf_output_write(out.get(), chunk, child->data.data() + done);
                done += chunk;
            }
        }
        if (!gsf_output_close(out.get())) ok = false;
        if (!ok) return false;
    }
    return true;
}

// The writer of a new file: the compound file goes out in large writes,
// and every few megabytes the disk is set to work on what was written, so
// that the sync before the rename waits only for the last part.
struct FileSink {
    int fd = -1;
    off_t pos = 0;        // where the next write goes
    off_t queued = 0;     // bytes before this were handed to the disk
    bool failed = false;  // a write failed: the file is incomplete
    bool dropped = false;  // the file is given up: nothing more is written
};

constexpr off_t WRITEBACK_STEP = off_t(4) << 20;
constexpr size_t SINK_BUFFER = size_t(1) << 20;

ssize_t SinkWrite(void* cookie, const char* data, size_t size) {
    auto* sink = static_cast<FileSink*>(cookie);
    if (sink->dropped) return ssize_t(size);
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(sink->fd, data + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    if (done < size) sink->failed = true;
    sink->pos += off_t(done);
    if (sink->pos - sink->queued >= WRITEBACK_STEP) {
        // Only a hint: the sync at the end makes the file durable.
        (void)sync_file_range(sink->fd, sink->queued, sink->pos - sink->queued, SYNC_FILE_RANGE_WRITE);
        sink->queued = sink->pos;
    }
    return ssize_t(done);  // short on an error, which the FILE then reports
}

int SinkSeek(void* cookie, off64_t* offset, int whence) {
    auto* sink = static_cast<FileSink*>(cookie);
    off_t to = lseek(sink->fd, off_t(*offset), whence);
    if (to < 0) return -1;
    sink->pos = to;
    if (sink->queued > to) sink->queued = to;
    *offset = to;
    return 0;
}

// The descriptor stays open: it belongs to the safe file.
int SinkClose(void*) { return 0; }

// A new compound file beside the target: libgsf's writer over the safe
// file, through a FILE that writes into the sink. Given up before Finish,
// the new file is removed.
class NewCompoundFile {
public:
    NewCompoundFile() = default;
    ~NewCompoundFile() {
        sink_.dropped = true;  // what libgsf still writes on its way out is not wanted
        Release();
    }
    NewCompoundFile(const NewCompoundFile&) = delete;
    NewCompoundFile& operator=(const NewCompoundFile&) = delete;

    // Makes the new file; on false GetError tells why.
    bool Create(const String& path) {
        QuietGsf();
        if (!file_.Create(path)) return Fail(file_.GetError());
        sink_.fd = file_.GetFd();
        // Closing the FILE leaves the new file open for the sync in Finish.
        out_ = fopencookie(&sink_, "wb", cookie_io_functions_t{nullptr, SinkWrite, SinkSeek, SinkClose});
        if (!out_) return Fail(ERRCODE_IO_GENERAL);
        // The FILE takes the size only with a buffer of the caller's own.
        buffer_ = std::make_unique<char[]>(SINK_BUFFER);
        setvbuf(out_, buffer_.get(), _IOFBF, SINK_BUFFER);
        stdio_.reset(gsf_output_stdio_new_FILE("", out_, TRUE));
        if (stdio_) ole_.reset(gsf_outfile_msole_new(stdio_.get()));
        if (!ole_) return Fail(ERRCODE_IO_CANTWRITE);
        return true;
    }
    GsfOutfile* Root() const { return ole_.get(); }
    // Gives the file up: nothing more reaches it.
    void Drop() { sink_.dropped = true; }
    // True once a write of the file failed.
    bool WriteFailed() const { return sink_.failed; }
    uint32_t GetError() const { return error_; }

    // Writes the directory and tables of the compound file (written is
    // whether its streams went in whole), syncs the file and renames it
    // over the target.
    bool Finish(bool written) {
        if (!ole_) return Fail(ERRCODE_IO_GENERAL);
        if (!written) sink_.dropped = true;  // the file is not kept: its tables need not be written
        if (!gsf_output_close(GSF_OUTPUT(ole_.get()))) written = false;
        ole_.reset();
        // Closing the compound file closes its sink as well.
        if (!gsf_output_is_closed(stdio_.get()) && !gsf_output_close(stdio_.get())) written = false;
        if (gsf_output_error(stdio_.get())) written = false;
        stdio_.reset();
        if (fflush(out_) != 0 || ferror(out_)) written = false;
        if (fclose(out_) != 0) written = false;
        out_ = nullptr;
        if (!written || sink_.failed) return Fail(ERRCODE_IO_CANTWRITE);  // file_ removes the new file
        if (!file_.Finish()) return Fail(file_.GetError());
        return true;
    }

private:
    bool Fail(uint32_t error) {
        if (error_ == ERRCODE_NONE) error_ = error;
        sink_.dropped = true;
        Release();
        return false;
    }
    void Release() {
        ole_.reset();
        stdio_.reset();
        if (out_) fclose(out_);
        out_ = nullptr;
    }

    ObSafeFile file_;
    FileSink sink_;
    std::unique_ptr<char[]> buffer_;  // the FILE's, outliving it
    FILE* out_ = nullptr;
    GPtr<GsfOutput> stdio_;
    GPtr<GsfOutfile> ole_;
    uint32_t error_ = ERRCODE_NONE;
};

// A stream of a writer: its bytes go to libgsf as they come.
class WriterStream final : public ObStream {
public:
    // out (taken over) is the stream in the new file, null when error tells
    // why there is none.
    WriterStream(GsfOutput* out, const NewCompoundFile* file, uint32_t error) : out_(out), file_(file) {
        SetWritable(out_ != nullptr);
        if (error != ERRCODE_NONE) SetError(error);
    }
    // Writes the buffer back and closes the stream in the file; false when
    // anything of it failed.
    bool End() {
        bool ok = out_ != nullptr && Flush() && GetError() == ERRCODE_NONE;
        SetWritable(false);
        if (out_ && !gsf_output_close(out_.get())) ok = false;
        out_.reset();
        if (file_->WriteFailed()) {
            SetError(ERRCODE_IO_CANTWRITE);
            ok = false;
        }
        return ok;
    }

protected:
    uint32_t GetData(uint32_t, void*, uint32_t) override {
        SetError(ERRCODE_IO_GENERAL);  // written only
        return 0;
    }
    uint32_t PutData(uint32_t pos, const void* data, uint32_t count) override {
        if (!out_ || pos != size_) {
            SetError(ERRCODE_IO_GENERAL);  // only forward
            return 0;
        }
        if (!gsf_output_write(out_.get(), count, static_cast<const guint8*>(data)) || file_->WriteFailed())
            return 0;  // the stream reports ERRCODE_IO_CANTWRITE
        size_ += count;
        return count;
    }
    uint32_t GetSize() const override { return size_; }

private:
    GPtr<GsfOutput> out_;
    const NewCompoundFile* file_;
    uint32_t size_ = 0;
};

bool AnyWriteFailed(const Node& node) {
    if (node.writeFailed) return true;
    return std::any_of(node.children.begin(), node.children.end(),
                       [](const std::shared_ptr<Node>& c) { return AnyWriteFailed(*c); });
}

}  // namespace

// ------------------------------------------------------------ ObStorageStream

ObStorageStream::ObStorageStream(std::shared_ptr<Tree> tree, std::shared_ptr<Node> node, const String& name,
                                 bool writable, uint32_t error)
    : tree_(std::move(tree)), node_(std::move(node)), name_(name) {
    SetWritable(writable && node_ != nullptr);
    if (error != ERRCODE_NONE) SetError(error);
    if (tree_) tree_->streams.push_back(this);
}

ObStorageStream::~ObStorageStream() {
    if (IsWritable()) Flush();
    if (tree_) {
        auto& list = tree_->streams;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

uint32_t ObStorageStream::GetData(uint32_t pos, void* data, uint32_t count) {
    if (!node_ || pos >= node_->data.size()) return 0;
    uint32_t n = uint32_t(std::min<size_t>(count, node_->data.size() - pos));
    std::memcpy(data, node_->data.data() + pos, n);
    return n;
}

uint32_t ObStorageStream::PutData(uint32_t pos, const void* data, uint32_t count) {
    if (!node_ || !IsWritable() || count == 0) return 0;
    size_t end = size_t(pos) + count;
    const auto* bytes = static_cast<const uint8_t*>(data);
    try {
        if (pos == node_->data.size()) {
            // Writing at the end (saving): appended without filling the
            // new room with zeros first.
            node_->data.append(bytes, count);
            return count;
        }
        if (end > node_->data.size()) node_->data.resize(end);
    } catch (const std::bad_alloc&) {
        node_->writeFailed = true;
        SetError(ERRCODE_IO_OUTOFMEMORY);
        return 0;
    }
    std::memcpy(node_->data.data() + pos, bytes, count);
    return count;
}

uint32_t ObStorageStream::GetSize() const { return node_ ? uint32_t(node_->data.size()) : 0; }

bool ObStorageStream::SetSize(uint32_t size) {
    if (!node_ || !IsWritable()) {
        SetError(ERRCODE_IO_CANTWRITE);
        return false;
    }
    uint32_t pos = Tell();
    if (!Flush()) return false;
    try {
        node_->data.resize(size);
    } catch (const std::bad_alloc&) {
        SetError(ERRCODE_IO_OUTOFMEMORY);
        return false;
    }
    if (size == 0) node_->writeFailed = false;
    DiscardBuffer();
    Seek(std::min(pos, size));
    return true;
}

// ------------------------------------------------------------ ObStorage

ObStorage::ObStorage(const String& name, uint16_t mode) : name_(name), mode_(mode), isRoot_(true) {
    tree_ = std::make_shared<Tree>();
    tree_->path = name;
    tree_->writable = (mode & STREAM_WRITE) != 0;
    auto root = std::make_shared<Node>();
    root->isStorage = true;
    if (name.IsEmpty()) {
        tree_->temporary = true;
    } else if ((mode & (STREAM_WRITE | STREAM_TRUNC)) != (STREAM_WRITE | STREAM_TRUNC)) {
        uint32_t err = LoadFile(name, *root);
        if (err == ERRCODE_NONE) {
            tree_->fromFile = true;
        } else if (!(err == ERRCODE_IO_NOTEXISTS && (mode & STREAM_WRITE))) {
            // A file that cannot be read is never taken for an empty one:
            // the first Commit would overwrite it.
            SetError(err);
            return;
        }
    }
    tree_->root = root;
    node_ = root;
}

ObStorage::ObStorage(std::shared_ptr<Tree> tree, std::shared_ptr<Node> node, const String& name, uint16_t mode,
                     uint32_t error)
    : tree_(std::move(tree)), node_(std::move(node)), name_(name), mode_(mode), error_(error) {}

ObStorage::~ObStorage() = default;

std::unique_ptr<ObStorage> ObStorage::OpenMemory(const void* data, uint32_t size) {
    std::unique_ptr<ObStorage> storage(new ObStorage(String(), STREAM_READ));
    storage->tree_->writable = false;
    storage->node_.reset();
    auto root = std::make_shared<Node>();
    uint32_t err = ERRCODE_IO_WRONGFORMAT;
    if (data && size > 0) {
        GPtr<GsfInput> input(gsf_input_memory_new(static_cast<const guint8*>(data), size, FALSE));
        if (input) err = LoadInput(input.get(), *root);
    }
    if (err != ERRCODE_NONE) {
        storage->tree_->root.reset();
        storage->SetError(err);
        return storage;
    }
    storage->tree_->root = root;
    storage->node_ = root;
    return storage;
}

bool ObStorage::IsWritable() const { return node_ && tree_->writable && (mode_ & STREAM_WRITE); }

bool ObStorage::CanWrite() {
    if (IsWritable()) return true;
    SetError(node_ ? ERRCODE_IO_ACCESSDENIED : ERRCODE_IO_GENERAL);
    return false;
}

std::shared_ptr<Node> ObStorage::Find(const String& name, size_t* index) const {
    if (!node_) return nullptr;
    for (size_t i = 0; i < node_->children.size(); ++i) {
        if (node_->children[i]->name.EqualsIgnoreCase(name)) {
            if (index) *index = i;
            return node_->children[i];
        }
    }
    return nullptr;
}

bool ObStorage::IsContained(const String& name) const { return Find(name) != nullptr; }

bool ObStorage::IsStream(const String& name) const {
    auto node = Find(name);
    return node && !node->isStorage;
}

bool ObStorage::IsStorage(const String& name) const {
    auto node = Find(name);
    return node && node->isStorage;
}

std::vector<ObStorageInfo> ObStorage::GetElementList() const {
    std::vector<ObStorageInfo> list;
    if (!node_) return list;
    for (const auto& child : node_->children)
        list.push_back({child->name, child->isStorage, child->isStorage ? 0u : uint32_t(child->data.size())});
    return list;
}

std::unique_ptr<ObStorageStream> ObStorage::OpenStream(const String& name, uint16_t mode, uint16_t /*options*/) {
    uint32_t err = ERRCODE_NONE;
    std::shared_ptr<Node> node;
    bool writable = false;
    if (!node_) {
        err = ERRCODE_IO_GENERAL;
    } else {
        // Asked for writing in a read-only storage, an existing stream opens
        // for reading: loading still works, and every write reports the error.
        bool write = (mode & STREAM_WRITE) && IsWritable();
        node = Find(name);
        if (node && node->isStorage) {
            node.reset();
            err = ERRCODE_IO_GENERAL;
        } else if (!node) {
            if (!write) {
                err = (mode & STREAM_WRITE) ? ERRCODE_IO_ACCESSDENIED : ERRCODE_IO_NOTEXISTS;
            } else if (!ValidName(name)) {
                err = ERRCODE_IO_GENERAL;
            } else {
                try {
                    node = std::make_shared<Node>();
                    node->name = name;
                    node->utf8Name = name.ToUtf8();
                    node_->children.push_back(node);
                } catch (const std::bad_alloc&) {
                    node.reset();
                    err = ERRCODE_IO_OUTOFMEMORY;
                }
            }
        }
        if (node) {
            writable = write;
            if (write && (mode & STREAM_TRUNC)) {
                node->data.clear();
                node->writeFailed = false;
            }
        }
    }
    SetError(err);
    return std::unique_ptr<ObStorageStream>(new ObStorageStream(tree_, node, name, writable, err));
}

std::unique_ptr<ObStorage> ObStorage::OpenStorage(const String& name, uint16_t mode) {
    uint32_t err = ERRCODE_NONE;
    std::shared_ptr<Node> node;
    if (!node_) {
        err = ERRCODE_IO_GENERAL;
    } else {
        bool write = (mode & STREAM_WRITE) && IsWritable();
        node = Find(name);
        if (node && !node->isStorage) {
            node.reset();
            err = ERRCODE_IO_GENERAL;
        } else if (!node) {
            if (!write) {
                err = (mode & STREAM_WRITE) ? ERRCODE_IO_ACCESSDENIED : ERRCODE_IO_NOTEXISTS;
            } else if (!ValidName(name)) {
                err = ERRCODE_IO_GENERAL;
            } else {
                try {
                    node = std::make_shared<Node>();
                    node->name = name;
                    node->utf8Name = name.ToUtf8();
                    node->isStorage = true;
                    node_->children.push_back(node);
                } catch (const std::bad_alloc&) {
                    node.reset();
                    err = ERRCODE_IO_OUTOFMEMORY;
                }
            }
        }
        if (node && write && (mode & STREAM_TRUNC)) node->children.clear();
        // A sub-storage of a read-only storage is read-only too.
        if (!write) mode = uint16_t(mode & ~(STREAM_WRITE | STREAM_TRUNC));
    }
    SetError(err);
    return std::unique_ptr<ObStorage>(new ObStorage(tree_, node, name, mode, err));
}

bool ObStorage::Remove(const String& name) {
    if (!CanWrite()) return false;
    size_t index = 0;
    if (!Find(name, &index)) {
        SetError(ERRCODE_IO_NOTEXISTS);
        return false;
    }
    node_->children.erase(node_->children.begin() + std::ptrdiff_t(index));
    return true;
}

bool ObStorage::Rename(const String& oldName, const String& newName) {
    if (!CanWrite()) return false;
    auto node = Find(oldName);
    if (!node) {
        SetError(ERRCODE_IO_NOTEXISTS);
        return false;
    }
    auto other = Find(newName);
    if (!ValidName(newName) || (other && other != node)) {
        SetError(ERRCODE_IO_GENERAL);
        return false;
    }
    node->name = newName;
    node->utf8Name = newName.ToUtf8();
    return true;
}

bool ObStorage::Commit() {
    if (!CanWrite()) return false;
    bool flushed = true;
    for (ObStorageStream* stream : tree_->streams)
        if (stream->IsWritable() && !stream->Flush()) flushed = false;
    if (!flushed || AnyWriteFailed(*tree_->root)) {
        SetError(ERRCODE_IO_CANTWRITE);
        return false;
    }
    if (tree_->temporary) return true;

    NewCompoundFile file;
    if (!file.Create(tree_->path)) {
        SetError(file.GetError());
        return false;
    }
    bool written = false;
    try {
        const Node& root = *tree_->root;
        if (!IsZero(root.classId))
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(file.Root()), root.classId.data());
        written = WriteChildren(file.Root(), root);
    } catch (const std::bad_alloc&) {
        written = false;
    }
    if (!file.Finish(written)) {
        SetError(file.GetError());
        return false;  // the new file is removed
    }
    tree_->fromFile = true;
    return true;
}

bool ObStorage::Revert() {
    if (!node_ || !isRoot_) {
        SetError(ERRCODE_IO_GENERAL);
        return false;
    }
    if (!tree_->writable) return true;  // nothing can have changed
    auto root = std::make_shared<Node>();
    root->isStorage = true;
    if (tree_->fromFile) {
        uint32_t err = LoadFile(tree_->path, *root);
        if (err != ERRCODE_NONE) {
            SetError(err);
            return false;
        }
    }
    tree_->root = root;
    node_ = root;
    return true;
}

ObClassId ObStorage::GetClassId() const { return node_ ? node_->classId : ObClassId{}; }

void ObStorage::SetClassId(const ObClassId& id) {
    if (CanWrite()) node_->classId = id;
}

// ------------------------------------------------------------ ObStorageWriter

struct ObStorageWriter::Impl {
    ~Impl() {
        // A stream still open goes first: what it hands libgsf on its way
        // out belongs to a file that is given up.
        file.Drop();
        stream.reset();
    }
    void SetError(uint32_t code) {
        if (error == ERRCODE_NONE) error = code;
    }
    // Ends the current stream; false when anything of it failed.
    bool EndStream() {
        if (!stream) return true;
        const bool ok = stream->End();
        if (!ok) SetError(stream->GetError() != ERRCODE_NONE ? stream->GetError() : ERRCODE_IO_CANTWRITE);
        stream.reset();
        return ok;
    }

    NewCompoundFile file;
    bool open = false;
    uint32_t error = ERRCODE_NONE;
    std::vector<String> names;  // of the streams begun
    std::unique_ptr<WriterStream> stream;
};

ObStorageWriter::ObStorageWriter(const String& path) : impl_(std::make_unique<Impl>()) {
    if (path.IsEmpty()) {
        impl_->SetError(ERRCODE_IO_NOTEXISTS);
        return;
    }
    impl_->open = impl_->file.Create(path);
    if (!impl_->open) impl_->SetError(impl_->file.GetError());
}

ObStorageWriter::~ObStorageWriter() = default;

bool ObStorageWriter::IsOpen() const { return impl_->open; }

uint32_t ObStorageWriter::GetError() const { return impl_->error; }

ObStream& ObStorageWriter::NewStream(const String& name) {
    Impl& w = *impl_;
    w.EndStream();
    uint32_t err = w.error;
    GsfOutput* out = nullptr;
    if (err == ERRCODE_NONE && !w.open) err = ERRCODE_IO_GENERAL;
    if (err == ERRCODE_NONE) {
        const bool again = std::any_of(w.names.begin(), w.names.end(),
                                       [&](const String& n) { return n.EqualsIgnoreCase(name); });
        if (again || !ValidName(name)) {
            err = ERRCODE_IO_GENERAL;
        } else {
            w.names.push_back(name);
            out = gsf_outfile_new_child(w.file.Root(), name.ToUtf8().c_str(), FALSE);
            if (!out) err = ERRCODE_IO_CANTWRITE;
        }
        w.SetError(err);
    }
    w.stream = std::make_unique<WriterStream>(out, &w.file, err);
    return *w.stream;
}

bool ObStorageWriter::Commit() {
    Impl& w = *impl_;
    if (!w.open) {
        w.SetError(ERRCODE_IO_GENERAL);
        return false;
    }
    w.EndStream();
    w.open = false;  // committed or given up: a writer writes one file
    if (!w.file.Finish(w.error == ERRCODE_NONE)) {
        w.SetError(w.file.GetError());
        return false;
    }
    return w.error == ERRCODE_NONE;
}
