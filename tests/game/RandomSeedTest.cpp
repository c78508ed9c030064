// The monsters' generator repeats the GNU C library's rand() on every
// system, so replays recorded on Linux hold on Windows too.
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/RandomSeed.h"

TEST(GnuRandom, DrawsTheGnuCLibrarySequence) {
    // The first draws after srand(seed) in the GNU C library.
    const struct {
        unsigned seed;
        int32_t first[3];
    } cases[] = {
        {1, {1804289383, 846930886, 1681692777}},
        {0, {1804289383, 846930886, 1681692777}},  // 0 is taken as 1
        {42, {71876166, 708592740, 1483128881}},
        {4294967295u, {254925627, 1205188300, 366127624}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        GnuRandom random(c.seed);
        for (int32_t expected : c.first) EXPECT_EQ(random.next(), expected);
    }
}

#ifdef __GLIBC__
TEST(GnuRandom, MatchesThisCLibraryForLongRuns) {
    for (unsigned seed : {1u, 7u, 123456789u, 2147483648u}) {
        std::srand(seed);
        GnuRandom random(seed);
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(random.next(), std::rand()) << "seed " << seed << " draw " << i;
    }
}
#endif

TEST(GnuRandom, AFixedSeedRestartsTheSequenceAtEachLevel) {
    setFixedRandomSeed(1);
    GnuRandom level1(levelSeed());
    const int32_t first = level1.next();
    level1.next();
    EXPECT_EQ(GnuRandom(levelSeed()).next(), first);
    EXPECT_EQ(first, 1804289383);
}
