/*
 * Makes file names absolute and takes them apart into directory, name and extension. The
 * constructor sends a non-empty name through Normalize, and SetName and Append build their results
 * through the constructor, so they get the same treatment. The getters rely on the resulting form,
 * in which only the root ends in '/', and find their cuts through NameStart and ExtensionDot.
 */
#include "rtools/FilePath.h"

#include <cerrno>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

String CurrentDirectory() {
    std::string buf(256, '\0');
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) return String::FromUtf8(buf.c_str());
        // Only a buffer that is too small is worth another try; the last one has 131072 bytes. Any
        // other failure falls back to the root.
        if (errno != ERANGE || buf.size() > 65536) return String("/");
        buf.resize(buf.size() * 2);
    }
}

// Joins to cwd when relative and resolves ".", ".." and "//".
String Normalize(const String& name) {
    String path = name;
    if (path[0] != '/') path = CurrentDirectory() + "/" + path;
    std::vector<String> parts;
    uint16_t count = path.GetTokenCount('/');
    for (uint16_t i = 0; i < count; ++i) {
        String part = path.GetToken(i, '/');
        if (part.IsEmpty() || part == ".") continue;
        if (part == "..") {
            // At the root there is nothing to remove, so "/../a" gives "/a".
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    String result;
    for (const String& part : parts) {
        result += '/';
        result += part;
    }
    return result.IsEmpty() ? String("/") : result;
}

// stat follows symbolic links, so a link to a missing target fails here like any other error.
bool Stat(const String& path, struct stat& st) { return !path.IsEmpty() && ::stat(path.ToUtf8().c_str(), &st) == 0; }

}  // namespace

FilePath::FilePath(const String& name) {
    if (!name.IsEmpty()) full_ = Normalize(name);
}

uint16_t FilePath::NameStart() const {
    uint16_t slash = STRING_NOTFOUND;
    for (uint16_t i = 0; i < full_.Len(); ++i)
        if (full_[i] == '/') slash = i;
    return slash == STRING_NOTFOUND ? 0 : uint16_t(slash + 1);
}

uint16_t FilePath::ExtensionDot() const {
    uint16_t start = NameStart();
    for (uint16_t i = full_.Len(); i > start + 1; --i)
        if (full_[uint16_t(i - 1)] == '.') return uint16_t(i - 1);
    return STRING_NOTFOUND;
}

String FilePath::GetPath() const {
    uint16_t start = NameStart();
    if (start == 0) return String();
    // For a name directly below the root, cutting at the separator would leave an empty directory.
    return start == 1 ? String("/") : full_.Copy(0, uint16_t(start - 1));
}

String FilePath::GetName() const { return full_.Copy(NameStart()); }

String FilePath::GetBase() const {
    uint16_t start = NameStart();
    uint16_t dot = ExtensionDot();
    return dot == STRING_NOTFOUND ? full_.Copy(start) : full_.Copy(start, uint16_t(dot - start));
}

String FilePath::GetExtension() const {
    uint16_t dot = ExtensionDot();
    return dot == STRING_NOTFOUND ? String() : full_.Copy(uint16_t(dot + 1));
}

void FilePath::SetExtension(const String& ext) {
    // The root has no name that could carry an extension.
    if (full_.IsEmpty() || NameStart() == full_.Len()) return;
    uint16_t dot = ExtensionDot();
    if (dot != STRING_NOTFOUND) full_.Erase(dot);
    String e = ext;
    if (e[0] == '.') e.Erase(0, 1);
    if (!e.IsEmpty()) {
        full_ += '.';
        full_ += e;
    }
}

void FilePath::SetName(const String& name) {
    if (full_.IsEmpty()) {
        *this = FilePath(name);
        return;
    }
    // Below the root this joins to "//name"; the constructor drops the doubled separator and
    // resolves any ".." in the name.
    String dir = GetPath();
    *this = FilePath(dir + "/" + name);
}

FilePath FilePath::Append(const String& part) const {
    if (full_.IsEmpty()) return FilePath(part);
    return FilePath(full_ + "/" + part);
}

bool FilePath::Exists() const {
    struct stat st;
    return Stat(full_, st);
}

bool FilePath::IsDirectory() const {
    struct stat st;
    return Stat(full_, st) && S_ISDIR(st.st_mode);
}
