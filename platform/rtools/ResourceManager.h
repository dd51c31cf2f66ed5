// Resources of a deliverable: German strings and string lists by id.
//
// Each deliverable compiles its resource texts (resources/<name>/) into a table
// that registers itself under the resource file name when the deliverable is
// loaded; a ResourceManager made for that name reads from it. An unknown name,
// id or index gives an empty String.
#pragma once

#include <cstddef>
#include <cstdint>

#include "rtools/String.h"

enum ResourceKind : uint16_t {
    RSC_STRING = 1,
    RSC_STRINGLIST = 2,
};

// One compiled text; tables are sorted by (kind, id, index).
struct ResourceEntry {
    uint16_t kind;
    uint16_t id;
    uint16_t index;  // entry number within a string list; 0 for strings
    uint16_t len;
    const char* text;  // code page 1252, len bytes
};

// Made by the generated table of a deliverable at load time.
class ResourceTableRegistration {
public:
    ResourceTableRegistration(const char* name, const ResourceEntry* entries, size_t count);
    ~ResourceTableRegistration();

private:
    const char* name_;
};

class ResourceManager {
public:
    explicit ResourceManager(const String& name);

    const String& GetName() const { return name_; }
    // False when no table is registered under the name.
    bool IsAvailable() const { return entries_ != nullptr; }

    bool HasString(uint16_t id) const;
    String GetString(uint16_t id) const;
    bool HasStringList(uint16_t listId) const;
    String GetListString(uint16_t listId, uint16_t index) const;
    // The highest entry number of the list, 0 when it has none.
    uint16_t GetListLastIndex(uint16_t listId) const;

private:
    const ResourceEntry* Find(uint16_t kind, uint16_t id, uint16_t index) const;

    String name_;
    const ResourceEntry* entries_ = nullptr;
    size_t count_ = 0;
};
