#pragma once

// Monsters draw from the C library's generator, seeded as each level is
// built. A fixed seed (--seed) makes every level start from the same
// sequence, so a replay repeats exactly.
void setFixedRandomSeed(unsigned seed);
// Seeds with the fixed seed if one was set, else with the current time.
void seedRandom();
