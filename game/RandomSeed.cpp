#include "game/RandomSeed.h"

#include <ctime>

namespace {
bool fixed = false;
unsigned fixedSeed = 0;
GnuRandom generator;
}  // namespace

void setFixedRandomSeed(unsigned seed) {
    fixed = true;
    fixedSeed = seed;
}

void seedRandom() { generator = GnuRandom(fixed ? fixedSeed : static_cast<unsigned>(std::time(nullptr))); }

unsigned levelSeed() { return fixed ? fixedSeed : static_cast<unsigned>(std::time(nullptr)); }

int32_t drawRandom() { return generator.next(); }
