// The highlight portions of a source line (line, first and last column,
// kind; the kinds are the tokenizer's), kept in the order the tokenizer
// finds them.
#pragma once

#include <cstdint>
#include <vector>

struct MDTEXTPORTION {
    uint16_t line = 0;
    uint16_t first = 0;
    uint16_t last = 0;
    uint16_t kind = 0;
};

class MDTEXTPORTIONS {
public:
    // The block grows and shrinks in steps of the grow step (0: the initial size).
    explicit MDTEXTPORTIONS(uint16_t initialSize = 16, uint16_t growStep = 0);

    uint16_t Count() const { return uint16_t(portions_.size()); }
    const MDTEXTPORTION& operator[](uint16_t i) const { return portions_[i]; }
    // Before the position (at most the count); the entries behind move up.
    void INSERT(const MDTEXTPORTION& portion, uint16_t position);
    void INSERT(const MDTEXTPORTION* portions, uint16_t count, uint16_t position);
    void REMOVE(uint16_t position, uint16_t count);
    // Calls the function for from..to-1 until it answers false; nothing when
    // from >= to or to is past the count.
    void _FOREACH(uint16_t from, uint16_t to, bool (*function)(const MDTEXTPORTION&, void*), void* data) const;
    // Takes the portions in place of the old ones.
    void INITDATA(const MDTEXTPORTION* portions, uint16_t count);
    // Room for this many portions (a multiple of the grow step).
    uint16_t Capacity() const { return capacity_; }

private:
    void Fit(uint32_t needed);

    std::vector<MDTEXTPORTION> portions_;
    uint16_t growStep_;
    uint16_t capacity_;
};
