// The symbol table of the formula language: the text of every opcode.
//
// Entry n is the text of opcode n: a function name, the word of a logical
// operator or an operator sign; opcodes without a text have an empty entry,
// which never matches. The table is string 25498 of the program's resources,
// the entries separated by CR, each entry followed by one; the piece after
// the last CR is dropped. It is the only list of the names: the compiler
// looks names up in it, the formula text, the import filters and the function
// descriptions (25020) take their names from it.
//
// A lookup answers the first entry equal to the name, as a linear search in
// entry order would, but through a hash index built when the table is set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "rtools/ResourceManager.h"
#include "rtools/String.h"

// String resource of the names, in opcode order.
constexpr uint16_t RID_FORMULA_NAMES = 25498;
// Answer of TxSymbolTable::Find for a name that is no entry.
constexpr uint16_t TXSYM_NOTFOUND = 0xFFFF;
// Separator of the entries.
constexpr char TXSYM_SEPARATOR = '\r';

class TxSymbolTable {
public:
    TxSymbolTable() = default;

    // The table of string 25498 of the resources; false (table empty) when
    // the string is missing or has fewer than 2 pieces.
    bool Load(const ResourceManager& resources);
    // The table of a text of CR-separated entries, by the same rule.
    bool SetText(const String& text);
    void Clear();

    uint16_t GetCount() const { return uint16_t(entries_.size()); }
    // The text of an opcode; the empty String for an opcode at or past the
    // count.
    const String& GetText(uint16_t op) const;
    // The opcode whose entry equals the name exactly (bytes, case included);
    // TXSYM_NOTFOUND for none and for the empty name.
    uint16_t Find(const String& name) const { return Find(name.GetStr(), name.Len()); }
    uint16_t Find(const char* name, uint16_t len) const;
    // The same for a name whose hash the caller folded with HashStep from
    // kHashStart over its bytes while reading it.
    uint16_t Find(const char* name, uint16_t len, uint32_t hash) const;

    // The hash of the index (FNV-1a), one byte at a time.
    static constexpr uint32_t kHashStart = 2166136261u;
    static constexpr uint32_t HashStep(uint32_t hash, unsigned char c) { return (hash ^ c) * 16777619u; }

    // The table of the program, filled once at start-up (the compiler's
    // InitSymbolTable) and emptied at its end.
    static TxSymbolTable& Program() {
        static TxSymbolTable table;
        return table;
    }

private:
    void BuildIndex();

    std::vector<String> entries_;
    // Open addressing: opcode + 1 per slot, 0 for a free slot; size a power
    // of two at least twice the entry count.
    std::vector<uint16_t> index_;
    std::vector<uint32_t> hashes_;   // per entry
    std::vector<uint16_t> lengths_;  // per entry
    // The first characters of the entries: most symbols of a formula, such
    // as references and numbers, are refused on their first character.
    std::array<bool, 256> first_{};
    // The opcode of each one-character entry (the operator signs), by
    // character; TXSYM_NOTFOUND for none.
    std::array<uint16_t, 256> single_{};
};
