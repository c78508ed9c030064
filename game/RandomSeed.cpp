/*
 * Holds an optional fixed seed in file-local state. levelSeed returns that seed once it is set,
 * and otherwise returns the current time.
 */
#include "game/RandomSeed.h"

#include <ctime>

namespace {
bool fixed = false;
unsigned fixedSeed = 0;
}  // namespace

void setFixedRandomSeed(unsigned seed) {
    fixed = true;
    fixedSeed = seed;
}

unsigned levelSeed() { return fixed ? fixedSeed : static_cast<unsigned>(std::time(nullptr)); }
