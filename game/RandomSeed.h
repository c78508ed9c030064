#pragma once

#include <cstdint>

#include "game/level/rules/GnuRandom.h"

// Each level's rules own a generator, seeded as the level is built. It
// repeats the GNU C library's rand() sequence (the additive
// feedback generator of degree 31) on every system, so a --seed gives the
// same walk on Linux and on Windows, whose C library draws another
// sequence. A fixed seed (--seed) makes every level start from the same
// sequence, so a replay repeats exactly.
void setFixedRandomSeed(unsigned seed);
// The seed of a level's own generator: the fixed seed if one was set, else
// the current time.
unsigned levelSeed();
