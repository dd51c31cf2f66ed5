/*
 * Keeps the portions in one ordered vector and tracks a capacity of its own beside it. Inserts go
 * through Fit first, removals may lower the capacity, and INITDATA replaces the whole content.
 * Counts and positions are 16 bits wide, so 65535 entries is the limit.
 */
#include "basic/MdTextPortions.h"

#include <algorithm>

// A step of 0 falls back to the initial size and then to 1, because Fit and REMOVE divide by it.
MDTEXTPORTIONS::MDTEXTPORTIONS(uint16_t initialSize, uint16_t growStep)
    : growStep_(growStep ? growStep : (initialSize ? initialSize : 1)), capacity_(initialSize) {
    portions_.reserve(initialSize);
}

void MDTEXTPORTIONS::Fit(uint32_t needed) {
    if (needed > capacity_) {
        // Rounds up to whole steps: with a step of 16, 33 needed entries make 3 steps, room for
        // 48.
        const uint32_t steps = (needed + growStep_ - 1) / growStep_;
        capacity_ = uint16_t(std::min<uint32_t>(steps * growStep_, 0xFFFF));
        portions_.reserve(capacity_);
    }
}

void MDTEXTPORTIONS::INSERT(const MDTEXTPORTION& portion, uint16_t position) { INSERT(&portion, 1, position); }

void MDTEXTPORTIONS::INSERT(const MDTEXTPORTION* portions, uint16_t count, uint16_t position) {
    // An insert that would pass 65535 entries is dropped whole, not cut.
    if (!portions || count == 0 || uint32_t(Count()) + count > 0xFFFF) return;
    position = std::min(position, Count());
    Fit(uint32_t(Count()) + count);
    portions_.insert(portions_.begin() + position, portions, portions + count);
}

void MDTEXTPORTIONS::REMOVE(uint16_t position, uint16_t count) {
    if (position >= Count()) return;
    count = uint16_t(std::min<uint32_t>(count, Count() - position));
    portions_.erase(portions_.begin() + position, portions_.begin() + position + count);
    // More than a grow step free: shrink to the next multiple above the count.
    if (capacity_ - Count() > growStep_) {
        // With a step of 16, 5 entries left in room for 48 shrink it to 16.
        capacity_ = uint16_t((Count() / growStep_ + 1) * growStep_);
        portions_.shrink_to_fit();
        portions_.reserve(capacity_);
    }
}

void MDTEXTPORTIONS::_FOREACH(uint16_t from, uint16_t to, bool (*function)(const MDTEXTPORTION&, void*),
                              void* data) const {
    if (from >= to || to > Count() || !function) return;
    for (uint16_t i = from; i < to; ++i) {
        if (!function(portions_[i], data)) return;
    }
}

void MDTEXTPORTIONS::INITDATA(const MDTEXTPORTION* portions, uint16_t count) {
    portions_.assign(portions, portions + (portions ? count : 0));
    capacity_ = Count();
}
