// A file name made absolute against the current directory.
//
// The path is a String of code page 1252 with '/' between its parts; the
// file system sees it in UTF-8. "." and ".." parts and doubled separators are
// resolved by the text alone (symbolic links are not followed).
#pragma once

#include "rtools/String.h"

class FilePath {
public:
    FilePath() = default;
    // An empty name gives an empty FilePath.
    explicit FilePath(const String& name);

    const String& GetFull() const { return full_; }
    bool IsEmpty() const { return full_.IsEmpty(); }
    // The directory, without a separator at the end ("/" for the root).
    String GetPath() const;
    // The last part, with its extension.
    String GetName() const;
    // The last part without its extension.
    String GetBase() const;
    // The text after the last '.' of the name, without the dot; empty when
    // the name has none (a leading dot as in ".profile" starts no extension).
    String GetExtension() const;

    // Replaces the extension or adds one; an empty ext removes it. A leading
    // '.' in ext is allowed.
    void SetExtension(const String& ext);
    // Replaces the last part.
    void SetName(const String& name);
    // The path of a part below this one.
    FilePath Append(const String& part) const;

    bool Exists() const;
    bool IsDirectory() const;

    friend bool operator==(const FilePath& a, const FilePath& b) { return a.full_ == b.full_; }

private:
    // Where the last part starts.
    uint16_t NameStart() const;
    // Where the extension's dot is; STRING_NOTFOUND when there is none.
    uint16_t ExtensionDot() const;

    String full_;
};
