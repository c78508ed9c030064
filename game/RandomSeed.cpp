#include "game/RandomSeed.h"

#include <ctime>

namespace {
bool fixed = false;
unsigned fixedSeed = 0;
GnuRandom generator;
}  // namespace

GnuRandom::GnuRandom(unsigned seed) {
    // The seed as a signed 32-bit number, 0 taken as 1; each next word is
    // 16807 times the last modulo 2^31 - 1, without overflow (Schrage).
    int32_t word = seed == 0 ? 1 : static_cast<int32_t>(seed);
    state_[0] = static_cast<uint32_t>(word);
    for (int i = 1; i < kDegree; ++i) {
        const int64_t hi = word / 127773;
        const int64_t lo = word % 127773;
        word = static_cast<int32_t>(16807 * lo - 2836 * hi);
        if (word < 0) word += 2147483647;
        state_[i] = static_cast<uint32_t>(word);
    }
    // The first 310 numbers are thrown away.
    for (int i = 0; i < 10 * kDegree; ++i) next();
}

int32_t GnuRandom::next() {
    state_[front_] += state_[rear_];
    const int32_t result = static_cast<int32_t>(state_[front_] >> 1);
    front_ = (front_ + 1) % kDegree;
    rear_ = (rear_ + 1) % kDegree;
    return result;
}

void setFixedRandomSeed(unsigned seed) {
    fixed = true;
    fixedSeed = seed;
}

void seedRandom() { generator = GnuRandom(fixed ? fixedSeed : static_cast<unsigned>(std::time(nullptr))); }

int32_t drawRandom() { return generator.next(); }
