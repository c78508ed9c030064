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

TEST(GnuRandom, AChooserAnswersTheGivenOutcomesThenZeroAndNotesEachDraw) {
    GnuRandom chooser = GnuRandom::chooser();
    const uint8_t outcomes[] = {1, 3};
    chooser.choose(outcomes, 2);
    EXPECT_EQ(chooser.below(2), 1);
    EXPECT_EQ(chooser.below(4), 3);
    EXPECT_EQ(chooser.below(4), 0);  // past the given ones
    EXPECT_EQ(chooser.drawsMade(), 3);
    EXPECT_EQ(chooser.sidesOf(0), 2);
    EXPECT_EQ(chooser.sidesOf(2), 4);
    // Choosers are one state for a search, whatever they were asked; a
    // seeded generator is never equal to one.
    EXPECT_TRUE(chooser == GnuRandom::chooser());
    EXPECT_EQ(chooser.hash(7), GnuRandom::chooser().hash(7));
    EXPECT_FALSE(GnuRandom(1) == GnuRandom::chooser());
    // A seeded generator's below(n) is next() % n.
    GnuRandom a(42), b(42);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(a.below(4), b.next() % 4);
    // Draws past what a chooser can note are counted as one too many.
    chooser.choose(nullptr, 0);
    for (int i = 0; i < GnuRandom::kMaxChoices + 5; ++i) chooser.below(2);
    EXPECT_EQ(chooser.drawsMade(), GnuRandom::kMaxChoices + 1);
}
