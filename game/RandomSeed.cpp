#include "game/RandomSeed.h"

#include <cstdlib>
#include <ctime>

namespace {
bool fixed = false;
unsigned fixedSeed = 0;
}  // namespace

void setFixedRandomSeed(unsigned seed) {
    fixed = true;
    fixedSeed = seed;
}

void seedRandom() { std::srand(fixed ? fixedSeed : static_cast<unsigned>(std::time(nullptr))); }
