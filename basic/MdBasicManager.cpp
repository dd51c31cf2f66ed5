/*
 * Keeps the BASIC libraries of a document, a standard library with further ones among its objects,
 * and moves them between memory and storages. The constructor reads a stream with two offsets, the
 * standard library and a list of the further ones, which LOADLIBARY then fetches from this storage
 * or from other files; STORE writes the same layout back. storages_ remembers the file of each
 * further library and storageName_ that of the document, and the two decide what is embedded.
 * Paths from the list pass IsAllowedPath before their file is opened. Failures go to Error, and
 * work mostly goes on with the next library.
 */
#include "basic/MdBasicManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "basic/Mondrel.h"
#include "obstore/ObStorage.h"
#include "plxcore/PlxHint.h"

namespace {

namespace fs = std::filesystem;

const char* const STREAM_MANAGER = "BasicManager";
const char* const STORAGE_LIBRARIES = "Mondrel";
const char* const EMBEDDED = "LIBIMBEDDED";
// An entry is name, 0x02, absolute path, 0x02, relative path (or LIBIMBEDDED); 0x01 stands between
// entries. STORE writes this form and the constructor splits it.
constexpr char ENTRY_SEPARATOR = 0x01;
constexpr char FIELD_SEPARATOR = 0x02;

fs::path PathOf(const String& s) { return fs::path(s.ToUtf8()); }
String TextOf(const fs::path& p) { return String::FromUtf8(p.string()); }

// The path made absolute and plain (no "." or ".." steps, links followed as
// far as they exist).
fs::path Absolute(const fs::path& p) {
    std::error_code e;
    fs::path a = fs::weakly_canonical(fs::absolute(p, e), e);
    // When links cannot be resolved, "." and ".." are still taken out by text, because Inside
    // compares path steps and would misjudge them.
    if (e) a = fs::absolute(p, e).lexically_normal();
    return a;
}

String AbsoluteText(const String& s) { return s.IsEmpty() ? String() : TextOf(Absolute(PathOf(s))); }

bool Inside(const fs::path& path, const fs::path& folder) {
    if (folder.empty()) return false;
    // Compares text only, so both paths must be absolute. For the folder /a/b, /a/b/c gives c and
    // is inside; /a/bc gives ../bc and is not. The folder itself gives "." and counts as inside.
    const fs::path rel = path.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != "..";
}

// $INCLUDE reads the files of the folder of the storage a library is kept
// in (and nothing outside it).
void SetIncludeFolderOf(MONDREL& library, const String& storageName) {
    library.SetIncludeFolder(storageName.IsEmpty() ? String() : TextOf(PathOf(storageName).parent_path()));
}

bool Exists(const fs::path& p) {
    std::error_code e;
    return fs::is_regular_file(p, e);
}

}  // namespace

BASICMANAGER::BASICMANAGER(MONDREL* library) : standard_(library) {
    if (standard_ && (standard_->GetName().IsEmpty() || standard_->GetName() == standard_->GetClassName()))
        standard_->SetName(String("STANDARD"));
}

// Reads the manager from a document's storage. The empty standard library is made first, so an
// early return still leaves a manager with a library.
BASICMANAGER::BASICMANAGER(ObStorage& storage, MONDREL* parent) : standard_(new MONDREL(parent)) {
    standard_->SetName(String("STANDARD"));
    storageName_ = AbsoluteText(storage.GetName());
    SetIncludeFolderOf(*standard_, storageName_);
    if (!storage.IsContained(String(STREAM_MANAGER))) return;
    auto stream = storage.OpenStream(String(STREAM_MANAGER), STREAM_READ);
    if (stream->GetError() != ERRCODE_NONE || stream->GetStreamSize() == 0) {
        Error(7, 4, storage.GetName());
        return;
    }
    // Offsets of the standard library and of the byte behind it; with end the list is found even
    // when the library cannot be read.
    uint32_t start = 0, end = 0;
    *stream >> start >> end;
    stream->Seek(start);
    MDXREF<MONDREL> loaded = ReadLibrary(*stream, standard_.get());
    if (!loaded) {
        Error(1, 0, storage.GetName());
    } else if (loaded.get() != standard_.get()) {
        // Old modules are read into the library already there; other data comes as a new object,
        // which needs the parent and the include folder again.
        loaded->SetParentLibrary(standard_->GetParentLibrary());
        if (loaded->GetName().IsEmpty()) loaded->SetName(String("STANDARD"));
        standard_ = loaded;
        SetIncludeFolderOf(*standard_, storageName_);
    }
    // A failed library read must not block the list. One byte, written by STORE, lies between the
    // library and the list.
    stream->ResetError();
    stream->Seek(end + 1);
    String list;
    *stream >> list;
    if (stream->GetError() != ERRCODE_NONE) return;
    stream.reset();

    const std::string text(list.GetStr(), list.Len());
    const fs::path here = PathOf(storageName_).parent_path();
    for (size_t at = 0; at < text.size();) {
        size_t next = text.find(ENTRY_SEPARATOR, at);
        if (next == std::string::npos) next = text.size();
        const std::string entry = text.substr(at, next - at);
        at = next + 1;
        const size_t f1 = entry.find(FIELD_SEPARATOR);
        const size_t f2 = f1 == std::string::npos ? std::string::npos : entry.find(FIELD_SEPARATOR, f1 + 1);
        if (f2 == std::string::npos) continue;
        const String name(entry.data(), uint16_t(f1));
        const String absolute(entry.data() + f1 + 1, uint16_t(f2 - f1 - 1));
        const String relative(entry.data() + f2 + 1, uint16_t(entry.size() - f2 - 1));
        if (relative == EMBEDDED || AbsoluteText(absolute) == storageName_) {
            LOADLIBARY(storage, name, false);
            continue;
        }
        // The file where the list says, else where it lies relative to this
        // storage (the two were moved together); only inside the allowed
        // folders.
        String found;
        // Remembers that a file was there but not allowed, so that the error gives that reason
        // instead of a missing file.
        bool refused = false;
        // Example: the entry lib/t in the storage /new/doc looks for /new/lib/t.
        const String byRelative = TextOf(Absolute(here / PathOf(relative)));
        for (const String& candidate : {AbsoluteText(absolute), byRelative}) {
            if (candidate.IsEmpty() || !Exists(PathOf(candidate))) continue;
            if (!IsAllowedPath(candidate, storageName_)) {
                refused = true;
                continue;
            }
            found = candidate;
            break;
        }
        if (found.IsEmpty()) {
            Error(3, refused ? BASICERR_REASON_OUTSIDE : 32, refused ? absolute : storage.GetName());
            continue;
        }
        ObStorage other(found, STREAM_READ);
        LOADLIBARY(other, name, false);
    }
}

BASICMANAGER::~BASICMANAGER() {
    BroadcastDying();
    storages_.clear();
    errors_.RESET();
}

MDXREF<MONDREL> BASICMANAGER::ReadLibrary(ObStream& stream, MONDREL* target) {
    // The first two bytes choose the format and are then read again by the loader. Old modules go
    // into target, which is itself returned; otherwise a new object is returned, and callers
    // compare the pointers to tell which.
    const uint32_t at = stream.Tell();
    uint16_t tag = 0;
    stream >> tag;
    stream.Seek(at);
    if (stream.GetError() != ERRCODE_NONE) return {};
    if (tag == 0x4C42) return target->LOADOLDMODULES(stream) ? MDXREF<MONDREL>(target) : MDXREF<MONDREL>();
    MDXREF<MDXBASE> object(MDXBASE::Load(stream));
    return MDXREF<MONDREL>(dynamic_cast<MONDREL*>(object.get()));
}

// Collected anew from the standard library's objects, so positions can shift when a library is
// inserted or removed. The pointers are not owned.
std::vector<MONDREL*> BASICMANAGER::Libraries() const {
    std::vector<MONDREL*> list;
    if (!standard_) return list;
    MDXARRAY& objects = standard_->GetObjects();
    for (uint32_t i = 0; i < objects.Count(); ++i)
        if (auto* lib = dynamic_cast<MONDREL*>(objects.Get(i))) list.push_back(lib);
    return list;
}

uint16_t BASICMANAGER::GETLIBCOUNT() const { return uint16_t(1 + Libraries().size()); }

MONDREL* BASICMANAGER::GETLIB(uint16_t index) const {
    if (index == 0) return standard_.get();
    const std::vector<MONDREL*> list = Libraries();
    return index <= list.size() ? list[index - 1] : nullptr;
}

MONDREL* BASICMANAGER::GETLIB(const String& name) const {
    if (standard_ && standard_->GetName() == name) return standard_.get();
    for (MONDREL* lib : Libraries())
        if (lib->GetName().EqualsIgnoreCase(name)) return lib;
    return nullptr;
}

String BASICMANAGER::GetStorageName(const MONDREL* library) const {
    const auto it = storages_.find(library);
    return it == storages_.end() ? String() : it->second;
}

bool BASICMANAGER::LOADLIBARY(ObStorage& storage, const String& name, bool create) {
    // A name already present counts as loaded, so a repeated list entry adds no second library.
    if (GETLIB(name)) return true;
    auto sub = storage.OpenStorage(String(STORAGE_LIBRARIES), create ? STREAM_READWRITE : STREAM_READ);
    if (!sub->IsOpen() || sub->GetError() != ERRCODE_NONE) {
        Error(3, 2, name);
        return false;
    }
    auto stream = sub->OpenStream(name, create ? STREAM_READWRITE : STREAM_READ);
    if (stream->GetError() != ERRCODE_NONE) {
        Error(3, 8, name);
        return false;
    }
    MDXREF<MONDREL> library(new MONDREL(standard_.get()));
    library->SetName(name);
    bool ok = true;
    if (!(create && stream->GetStreamSize() == 0)) {
        MDXREF<MONDREL> loaded = ReadLibrary(*stream, library.get());
        ok = bool(loaded);
        if (!ok) Error(3, 64, name);
        else if (loaded.get() != library.get()) library = loaded;
    }
    // A loaded object may bring another name and parent; the name asked for is the one GETLIB must
    // find and IMPSTORELIBARY uses for the stream.
    library->SetName(name);
    library->SetParentLibrary(standard_.get());
    storages_[library.get()] = AbsoluteText(storage.GetName());
    SetIncludeFolderOf(*library, storages_[library.get()]);
    standard_->INSERT(library.get());
    return ok;
}

// Writes one library as a stream under its name but does not commit. STORELIBARY, and STORE for
// other files, do that; the document's own storage is left to the caller of STORE.
bool BASICMANAGER::IMPSTORELIBARY(MONDREL* library, ObStorage& storage) {
    auto sub = storage.OpenStorage(String(STORAGE_LIBRARIES), STREAM_READWRITE);
    if (!sub->IsOpen() || sub->GetError() != ERRCODE_NONE) {
        Error(5, 2, library->GetName());
        return false;
    }
    auto stream = sub->OpenStream(library->GetName(), STREAM_READWRITE | STREAM_TRUNC);
    if (stream->GetError() != ERRCODE_NONE) {
        Error(5, 8, library->GetName());
        return false;
    }
    stream->SetSize(0);
    stream->Seek(0);
    return MDXBASE::Store(*stream, *library) && stream->GetError() == ERRCODE_NONE;
}

bool BASICMANAGER::STORELIBARY(const String& name) {
    MONDREL* library = GETLIB(name);
    // The standard library is written by STORE alone, so there is nothing to do here.
    if (library == standard_.get()) return true;
    if (!library) {
        Error(5, 16, name);
        return false;
    }
    const String path = GetStorageName(library);
    if (!IsAllowedPath(path, storageName_)) {
        Error(5, BASICERR_REASON_OUTSIDE, name);
        return false;
    }
    ObStorage storage(path, STREAM_READWRITE);
    if (storage.GetError() != ERRCODE_NONE) {
        Error(5, 1, name);
        return false;
    }
    return IMPSTORELIBARY(library, storage) && storage.Commit();
}

void BASICMANAGER::STORE(ObStorage& storage) {
    const String self = AbsoluteText(storage.GetName());
    const fs::path here = PathOf(self).parent_path();
    const std::vector<MONDREL*> libraries = Libraries();
    // Libraries kept in the storage loaded go with the document into the
    // storage written now (also when it is saved under a new name).
    std::vector<bool> embedded;
    // A library without a recorded file counts as embedded too, so it is saved with the document.
    for (MONDREL* lib : libraries) {
        const String from = GetStorageName(lib);
        embedded.push_back(from.IsEmpty() || from == storageName_ || from == self);
    }
    auto stream = storage.OpenStream(String(STREAM_MANAGER), STREAM_READWRITE | STREAM_TRUNC);
    if (stream->GetError() != ERRCODE_NONE) {
        Error(8, 4, storage.GetName());
    } else {
        stream->SetSize(0);
        // The header: the library starts at 8, behind two 32-bit offsets; the second is filled in
        // when the end is known.
        stream->Seek(0);
        *stream << uint32_t(8) << uint32_t(0);
        // The further libraries are stored on their own, not inside the
        // standard library.
        std::vector<MDXREF<MONDREL>> kept(libraries.begin(), libraries.end());
        // kept holds a reference to each library while it is out of the standard library; REMOVE
        // might otherwise drop the last one.
        for (MONDREL* lib : libraries) standard_->REMOVE(lib);
        if (!MDXBASE::Store(*stream, *standard_)) Error(2, 0, storage.GetName());
        for (MONDREL* lib : libraries) standard_->INSERT(lib);
        // With a library of 100 bytes, end is 108: the zero byte lies at 108, the offset is
        // patched at 4, and the list starts at 109.
        const uint32_t end = stream->Tell();
        *stream << uint8_t(0);
        stream->Seek(4);
        *stream << end;
        stream->Seek(end + 1);
        std::string list;
        for (size_t i = 0; i < libraries.size(); ++i) {
            if (i) list += ENTRY_SEPARATOR;
            const String path = embedded[i] ? self : GetStorageName(libraries[i]);
            list += std::string(libraries[i]->GetName().GetStr(), libraries[i]->GetName().Len());
            list += FIELD_SEPARATOR;
            list += std::string(path.GetStr(), path.Len());
            list += FIELD_SEPARATOR;
            if (embedded[i]) {
                list += EMBEDDED;
            } else {
                // From /docs, /docs/lib/t becomes lib/t, which lets the constructor find the file
                // after both were moved.
                const String rel = TextOf(PathOf(path).lexically_relative(here));
                list += std::string(rel.GetStr(), rel.Len());
            }
        }
        *stream << String(list.data(), uint16_t(std::min<size_t>(list.size(), 0xFFFF)));
        stream->Flush();
        stream.reset();
    }
    for (size_t i = 0; i < libraries.size(); ++i) {
        MONDREL* lib = libraries[i];
        if (embedded[i]) {
            IMPSTORELIBARY(lib, storage);
            storages_[lib] = self;
            SetIncludeFolderOf(*lib, self);
            continue;
        }
        const String path = GetStorageName(lib);
        // Checked against the place saved to, since storageName_ still names the old one.
        if (!IsAllowedPath(path, self)) {
            Error(5, BASICERR_REASON_OUTSIDE, lib->GetName());
            continue;
        }
        ObStorage other(path, STREAM_READWRITE);
        if (other.GetError() != ERRCODE_NONE) {
            Error(5, 1, lib->GetName());
            continue;
        }
        if (IMPSTORELIBARY(lib, other) && !other.Commit()) Error(5, 1, lib->GetName());
    }
    // Set last, because the embedded test above needs the name the document had before this save.
    storageName_ = self;
}

// False means the library was not taken out: the name is unknown or is the standard library's.
// Once it is out the result is true, and trouble with its file is at most recorded by Error.
bool BASICMANAGER::REMOVELIBARY(const String& name, bool, bool deleteFromStorage) {
    MONDREL* library = GETLIB(name);
    if (!library || library == standard_.get()) {
        if (library) Error(9, 0, standard_->GetName());
        else Error(6, 0, name);
        return false;
    }
    // REMOVE may drop the last other reference, and the path must be read before erase forgets it.
    MDXREF<MONDREL> keep(library);
    const String path = GetStorageName(library);
    standard_->REMOVE(library);
    storages_.erase(library);
    if (!deleteFromStorage || path.IsEmpty() || !Exists(PathOf(path))) return true;
    // The document's own storage is written when the document is saved: the
    // library is then no longer in it.
    if (path == storageName_) return true;
    if (!IsAllowedPath(path, storageName_)) {
        Error(6, BASICERR_REASON_OUTSIDE, name);
        return true;
    }
    ObStorage storage(path, STREAM_READWRITE);
    if (storage.GetError() != ERRCODE_NONE || !storage.IsContained(String(STORAGE_LIBRARIES))) return true;
    auto sub = storage.OpenStorage(String(STORAGE_LIBRARIES), STREAM_READWRITE);
    if (!sub->IsOpen() || sub->GetError() != ERRCODE_NONE) {
        Error(6, 2, name);
        return true;
    }
    if (sub->IsContained(name) && sub->Remove(name)) storage.Commit();
    return true;
}

String BASICMANAGER::UserLibraryFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    fs::path base;
    // A relative XDG_DATA_HOME is ignored, as an empty one is. With HOME=/home/u the result is
    // then /home/u/.local/share/tabrix/basic.
    if (data && *data == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : "/") / ".local" / "share";
    }
    return TextOf(base / "tabrix" / "basic");
}

bool BASICMANAGER::IsAllowedPath(const String& path, const String& storageName) {
    if (path.IsEmpty()) return false;
    // Made absolute first, so /docs/../etc/x is judged as /etc/x. With the storage /docs/a,
    // /docs/lib/x is allowed; without a storage name just the user library folder counts.
    const fs::path p = Absolute(PathOf(path));
    if (!storageName.IsEmpty() && Inside(p, Absolute(PathOf(storageName)).parent_path())) return true;
    return Inside(p, Absolute(PathOf(UserLibraryFolder())));
}
