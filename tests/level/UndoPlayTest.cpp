// Select in the game binary: the last step undone with everything since,
// shown and traced; nothing during the title card or the pause menu.
#include <gtest/gtest.h>

#include <string>

#include "tests/level/FixtureRun.h"

using fixture::play;

namespace {

// Spawn (2, 4), a block at (3, 4); the title card ends at frame 151.
const char* const kPush =
    "160 press Right\n"   // turns to the block
    "170 down Space\n"
    "172 press Right\n"   // pushes it to (4, 4)
    "210 up Space\n";

}  // namespace

TEST(UndoPlay, APushIsUndoneWithItsBlockAndTheSoundOfSelect) {
    const fixture::GameLog run = play("rules_undo", 1, std::string(kPush) + "220 press Backspace\n", 240, "--seed 1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const int undo = run.frameOf("undo 0");
    ASSERT_EQ(undo, 220) << run.trace();
    const std::vector<std::string> lines = run.lines("", undo, undo + 1);
    const std::vector<std::string> expected = {"220 undo 0", "220 sfx sfx_cursor_back.wav", "220 tile Objects 3 4 11",
                                               "220 tile Objects 4 4 0"};
    ASSERT_GE(lines.size(), expected.size() + 1) << run.trace();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), expected) << run.trace();
    EXPECT_EQ(lines.back(), "220 arrive 2 4") << run.trace();
}

TEST(UndoPlay, SelectDuringTheTitleCardAndThePauseMenuDoesNothing) {
    const fixture::GameLog run =
        play("rules_undo", 1,
             "40 press Backspace\n"
             "160 press Down\n"
             "190 press Return\n"
             "195 press Backspace\n"
             "200 press Return\n"
             "205 press Backspace\n",
             230, "--seed 1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The menu opens and closes on the releases, a frame after the presses.
    EXPECT_EQ(run.frameOf("pause"), 191);
    EXPECT_EQ(run.frameOf("resume"), 201);
    EXPECT_EQ(run.frameOf("undo 0"), 205) << "only the Select after the menu closed" << run.trace();
}
