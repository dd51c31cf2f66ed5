/*
 * Cuts one separator-delimited text into entries whose position is the opcode, and answers the
 * reverse question, which opcode a name has, through a hash index with linear probing. SetText
 * fills the entries and then calls BuildIndex, which derives the hashes, lengths and
 * first-character tables that both Find overloads read. The index holds positions in the entries,
 * so it must be rebuilt whenever they change.
 */
#include "formula/TxSymbolTable.h"

#include <cstring>

namespace {

uint32_t HashName(const char* s, uint16_t len) {
    uint32_t h = TxSymbolTable::kHashStart;
    for (uint16_t i = 0; i < len; ++i) h = TxSymbolTable::HashStep(h, static_cast<unsigned char>(s[i]));
    return h;
}

}  // namespace

bool TxSymbolTable::Load(const ResourceManager& resources) {
    if (!resources.HasString(RID_FORMULA_NAMES)) {
        Clear();
        return false;
    }
    return SetText(resources.GetString(RID_FORMULA_NAMES));
}

bool TxSymbolTable::SetText(const String& text) {
    Clear();
    uint16_t pieces = text.GetTokenCount(TXSYM_SEPARATOR);
    if (pieces < 2) return false;
    entries_.reserve(pieces - 1u);
    // One pass over the text instead of GetToken per entry, which would
    // search from the start each time.
    const char* s = text.GetStr();
    uint16_t len = text.Len();
    uint16_t start = 0;
    // An entry is stored only when its closing separator is met, so text after the last separator
    // is dropped.
    for (uint16_t i = 0; i < len && entries_.size() + 1u < pieces; ++i) {
        if (s[i] == TXSYM_SEPARATOR) {
            entries_.emplace_back(s + start, uint16_t(i - start));
            start = uint16_t(i + 1);
        }
    }
    BuildIndex();
    return true;
}

void TxSymbolTable::Clear() {
    entries_.clear();
    index_.clear();
    hashes_.clear();
    lengths_.clear();
    first_.fill(false);
    single_.fill(TXSYM_NOTFOUND);
}

const String& TxSymbolTable::GetText(uint16_t op) const {
    static const String empty;
    return op < entries_.size() ? entries_[op] : empty;
}

void TxSymbolTable::BuildIndex() {
    // A power of two lets the mask replace a modulo, and at least half the slots stay empty, which
    // ends every probe: 20 entries give 64 slots.
    size_t size = 16;
    while (size < entries_.size() * 2) size *= 2;
    index_.assign(size, 0);
    hashes_.resize(entries_.size());
    lengths_.resize(entries_.size());
    first_.fill(false);
    single_.fill(TXSYM_NOTFOUND);
    const size_t mask = size - 1;
    // Find already runs on the half-built index here, so ascending order is what lets the lowest
    // opcode win.
    for (uint16_t op = 0; op < entries_.size(); ++op) {
        const String& e = entries_[op];
        hashes_[op] = HashName(e.GetStr(), e.Len());
        lengths_[op] = e.Len();
        // An empty entry keeps its opcode but cannot be found by name.
        if (e.IsEmpty()) continue;
        // A text already held by a lower opcode keeps that opcode.
        if (Find(e.GetStr(), e.Len()) != TXSYM_NOTFOUND) continue;
        size_t slot = hashes_[op] & mask;
        while (index_[slot] != 0) slot = (slot + 1) & mask;
        // Stored as opcode plus one, because 0 marks a free slot.
        index_[slot] = uint16_t(op + 1);
        first_[static_cast<unsigned char>(e.GetStr()[0])] = true;
        if (e.Len() == 1) single_[static_cast<unsigned char>(e.GetStr()[0])] = op;
    }
}

uint16_t TxSymbolTable::Find(const char* name, uint16_t len) const {
    if (len == 0 || index_.empty() || !first_[static_cast<unsigned char>(name[0])]) return TXSYM_NOTFOUND;
    if (len == 1) return single_[static_cast<unsigned char>(name[0])];
    return Find(name, len, HashName(name, len));
}

// h must be the HashName value of the same bytes, otherwise an existing longer name is missed.
uint16_t TxSymbolTable::Find(const char* name, uint16_t len, uint32_t h) const {
    if (len == 0 || index_.empty() || !first_[static_cast<unsigned char>(name[0])]) return TXSYM_NOTFOUND;
    if (len == 1) return single_[static_cast<unsigned char>(name[0])];
    const size_t mask = index_.size() - 1;
    for (size_t slot = h & mask; index_[slot] != 0; slot = (slot + 1) & mask) {
        uint16_t op = uint16_t(index_[slot] - 1);
        if (hashes_[op] == h && lengths_[op] == len && std::memcmp(entries_[op].GetStr(), name, len) == 0) return op;
    }
    return TXSYM_NOTFOUND;
}
