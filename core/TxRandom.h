// The program's one pseudo-random generator: the C library's linear
// congruential generator (state * 214013 + 2531011 modulo 2^32, results bits
// 16..30 of the new state, 0..32767). The program-wide state starts at 1 when
// the program starts and is never reseeded, so every run of the program draws
// the same sequence; the random-number function, the pre-shuffle of the
// table sort and the shuffle of the order statistics share it.
#pragma once

#include <cstdint>

// Largest value TxRandomGenerator::Next answers.
constexpr uint16_t TX_RANDOM_MAX = 32767;

class TxRandomGenerator {
public:
    explicit constexpr TxRandomGenerator(uint32_t state = 1) : state_(state) {}

    uint16_t Next() {
        state_ = state_ * 214013u + 2531011u;
        return uint16_t((state_ >> 16) & 0x7FFF);
    }
    uint32_t GetState() const { return state_; }

private:
    uint32_t state_;
};

// The program-wide generator.
TxRandomGenerator& TxGetRandomGenerator();
// The next value of the program-wide generator, 0..32767.
inline uint16_t TxRandom() { return TxGetRandomGenerator().Next(); }
