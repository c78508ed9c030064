#pragma once

#include <cstdint>

// The sequence of the GNU C library's srand(seed), rand(), rand() ... (the
// additive feedback generator of degree 31), on every system. A level's
// state owns one, so a copy of the state draws the same numbers as the
// original, and a fixed seed repeats a monster's walk exactly.
//
//   GnuRandom random(1);
//   int32_t coin = random.next() % 2;
class GnuRandom {
public:
    explicit GnuRandom(unsigned seed = 1);
    // The next number, 0 to 2147483647.
    int32_t next();

    bool operator==(const GnuRandom& other) const;
    bool operator!=(const GnuRandom& other) const { return !(*this == other); }
    // Folds the generator's position into a hash of a state.
    uint64_t hash(uint64_t seed) const;

private:
    static constexpr int kDegree = 31;
    static constexpr int kSeparation = 3;
    uint32_t state_[kDegree];
    int front_ = kSeparation;
    int rear_ = 0;
};
