/*
 * Keeps a process-wide list of text tables and answers lookups in them by binary search.
 * Registration objects add their tables to the list; a ResourceManager picks the first table with
 * its name once, in its constructor, so it does not see a table registered later. Lookups read the
 * chosen table in place, so that table must outlive the manager. The searches rely on the entries
 * being sorted in the order that Key compares.
 */
#include "rtools/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

struct Table {
    const char* name;
    const ResourceEntry* entries;
    size_t count;
};

std::vector<Table>& Tables() {
    // Built when the first registration asks for it, so registrations in different source files do
    // not depend on the order of static initialization.
    static std::vector<Table> tables;
    return tables;
}

auto Key(const ResourceEntry& e) { return std::make_tuple(e.kind, e.id, e.index); }

}  // namespace

ResourceTableRegistration::ResourceTableRegistration(const char* name, const ResourceEntry* entries, size_t count)
    : name_(name) {
    Tables().push_back({name, entries, count});
}

ResourceTableRegistration::~ResourceTableRegistration() {
    auto& tables = Tables();
    std::erase_if(tables, [this](const Table& t) { return std::strcmp(t.name, name_) == 0; });
}

ResourceManager::ResourceManager(const String& name) : name_(name) {
    for (const Table& t : Tables()) {
        if (name_ == t.name) {
            entries_ = t.entries;
            count_ = t.count;
            break;
        }
    }
}

const ResourceEntry* ResourceManager::Find(uint16_t kind, uint16_t id, uint16_t index) const {
    if (!entries_) return nullptr;
    const ResourceEntry* end = entries_ + count_;
    ResourceEntry key{kind, id, index, 0, nullptr};
    const ResourceEntry* it = std::lower_bound(
        entries_, end, key, [](const ResourceEntry& a, const ResourceEntry& b) { return Key(a) < Key(b); });
    if (it == end || Key(*it) != Key(key)) return nullptr;
    return it;
}

bool ResourceManager::HasString(uint16_t id) const { return Find(RSC_STRING, id, 0) != nullptr; }

String ResourceManager::GetString(uint16_t id) const {
    const ResourceEntry* e = Find(RSC_STRING, id, 0);
    return e ? String(e->text, e->len) : String();
}

bool ResourceManager::HasStringList(uint16_t listId) const {
    if (!entries_) return false;
    const ResourceEntry* end = entries_ + count_;
    // Index 0 finds the first entry of the list even when its numbering starts above 0.
    ResourceEntry key{RSC_STRINGLIST, listId, 0, 0, nullptr};
    const ResourceEntry* it = std::lower_bound(
        entries_, end, key, [](const ResourceEntry& a, const ResourceEntry& b) { return Key(a) < Key(b); });
    return it != end && it->kind == RSC_STRINGLIST && it->id == listId;
}

String ResourceManager::GetListString(uint16_t listId, uint16_t index) const {
    const ResourceEntry* e = Find(RSC_STRINGLIST, listId, index);
    return e ? String(e->text, e->len) : String();
}

uint16_t ResourceManager::GetListLastIndex(uint16_t listId) const {
    if (!entries_) return 0;
    const ResourceEntry* end = entries_ + count_;
    // The largest index lands just past the list. With entries (2,10,1), (2,10,2), (2,11,0), list
    // 10 stops at (2,11,0) and one step back gives 2.
    ResourceEntry key{RSC_STRINGLIST, static_cast<uint16_t>(listId), 0xFFFF, 0, nullptr};
    const ResourceEntry* it = std::upper_bound(
        entries_, end, key, [](const ResourceEntry& a, const ResourceEntry& b) { return Key(a) < Key(b); });
    if (it == entries_) return 0;
    --it;
    return (it->kind == RSC_STRINGLIST && it->id == listId) ? it->index : 0;
}
