#pragma once

#include <cstdint>

#include "game/level/rules/GnuRandom.h"

// Monsters draw from the game's own generator, seeded as each level is
// built. It repeats the GNU C library's rand() sequence (the additive
// feedback generator of degree 31) on every system, so a --seed gives the
// same walk on Linux and on Windows, whose C library draws another
// sequence. A fixed seed (--seed) makes every level start from the same
// sequence, so a replay repeats exactly.
void setFixedRandomSeed(unsigned seed);
// Seeds with the fixed seed if one was set, else with the current time.
void seedRandom();
// The seed of a level's own generator: the fixed seed if one was set, else
// the current time.
unsigned levelSeed();
// The next number, 0 to 2147483647.
int32_t drawRandom();
