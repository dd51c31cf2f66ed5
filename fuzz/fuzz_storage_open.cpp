// Opens arbitrary bytes as a compound storage and reads every stream of every
// sub-storage. A damaged file must fail with an error, never crash. A file
// that opens is copied element by element into a new storage file, committed
// and read again: the copy must hold the same elements and bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "obstore/ObStorage.h"
#include "rtools/ObStream.h"

namespace {

// The names a new element may have.
bool CanCreate(const String& name) {
    if (name.IsEmpty() || name.Len() > STORAGE_MAX_NAME_LEN) return false;
    for (char c : {'/', '\\', ':', '!'})
        if (name.Search(c) != STRING_NOTFOUND) return false;
    return true;
}

// Reads every stream below storage; copies them into copy when it is given.
// Collects the elements seen, streams as "path=size", storages as "path/".
// Names that only differ in case (or in characters the code page lacks) are
// one name to the storage: such elements are read but not checked or copied.
void Walk(ObStorage& storage, ObStorage* copy, std::vector<std::string>& seen, const std::string& prefix, int depth) {
    if (depth > 70) abort();  // the storage refuses deeper nesting
    std::vector<ObStorageInfo> list = storage.GetElementList();
    for (const ObStorageInfo& info : list) {
        if (!storage.IsContained(info.name)) abort();
        size_t same = 0;
        for (const ObStorageInfo& other : list) same += other.name.EqualsIgnoreCase(info.name) ? 1 : 0;
        bool unique = same == 1 && CanCreate(info.name);
        std::string path = prefix + info.name.GetStr();
        if (info.isStorage) {
            auto sub = storage.OpenStorage(info.name, STREAM_READ);
            if (!unique) continue;
            if (!sub->IsOpen()) abort();
            seen.push_back(path + "/");
            std::unique_ptr<ObStorage> subCopy;
            if (copy) subCopy = copy->OpenStorage(info.name, STREAM_READWRITE);
            Walk(*sub, subCopy.get(), seen, path + "/", depth + 1);
            continue;
        }
        auto stream = storage.OpenStream(info.name, STREAM_READ);
        uint32_t size = stream->GetStreamSize();
        std::vector<uint8_t> bytes(size);
        if (size > 0) stream->Read(bytes.data(), size);
        if (!unique) continue;
        if (stream->GetError() != ERRCODE_NONE || size != info.size) abort();
        std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        seen.push_back(path + "=" + std::to_string(size) + "#" + std::to_string(std::hash<std::string_view>()(view)));
        if (copy) {
            auto out = copy->OpenStream(info.name, STREAM_READWRITE | STREAM_TRUNC);
            if (size > 0) out->Write(bytes.data(), size);
            if (out->GetError() != ERRCODE_NONE) abort();
        }
    }
}

std::string CopyPath() {
    static const std::string path = "/tmp/fuzz_storage_open." + std::to_string(getpid()) + ".ole";
    return path;
}

}  // namespace

// libgsf 1.14.50 loses a few directory entries of some damaged directories
// (the leak is inside gsf_infile_msole_new, before the storage sees
// anything). The suppression needs whole stacks, through glib's frames; our
// own objects are checked for leaks by the unit tests under the sanitizers.
extern "C" const char* __lsan_default_suppressions() { return "leak:gsf_infile_msole_new\n"; }
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    auto storage = ObStorage::OpenMemory(data, static_cast<uint32_t>(size));
    if (!storage->IsOpen()) {
        if (storage->GetError() == ERRCODE_NONE) abort();
        return 0;
    }
    std::vector<std::string> seen;
    std::vector<std::string> seenCopy;
    std::string path = CopyPath();
    {
        ObStorage copy(String::FromUtf8(path), STREAM_READWRITE | STREAM_TRUNC);
        Walk(*storage, &copy, seen, std::string(), 0);
        if (!copy.Commit()) abort();
    }
    ObStorage again(String::FromUtf8(path), STREAM_READ);
    if (!again.IsOpen()) abort();
    Walk(again, nullptr, seenCopy, std::string(), 0);
    unlink(path.c_str());
    std::sort(seen.begin(), seen.end());
    std::sort(seenCopy.begin(), seenCopy.end());
    if (seen != seenCopy) abort();
    return 0;
}
