// The whole game played from launch in one run: the menus, the opening
// story, the twelve levels by their recorded solutions, the ending, and
// back to the splash screen. Its trace is the golden one
// (tests/level/golden/whole-game.trace), byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GameBinary.h"
#include "tests/support/GoldenTrace.h"
#include "tests/level/SolutionScript.h"

namespace {

const std::string gameFolder = MURK_CONTENT_DIR_DEFAULT;

// At the fixed step of 60 frames a second. The title comes at frame 325;
// Start opens its menu, A on "Start game" begins the opening story, which
// hands over to level 1 after 13.25 s.
const char* const kMenus = "340 press Return\n350 press Space\n";
constexpr int kFirstLevelFrame = 351 + 795;
// A solution ends with a 0.22 s step onto the exit, which the game reaches
// 14 frames after the key; the next level follows 1.46 s after arrival.
constexpr int kLastStepFrames = 14;
constexpr int kNextLevelFrames = 88;
// The ending is shown 0.2 s after the last exit and returns to the splash
// screen 20.75 s later.
constexpr int kEndingFrames = 12 + 1245;

// The events of the trace starting with one of the prefixes, in order.
std::vector<std::string> events(const murk::test::GameRun& run, const std::vector<std::string>& prefixes) {
    std::vector<std::string> found;
    for (const murk::test::TraceEvent& e : run.events)
        for (const std::string& prefix : prefixes)
            if (e.text.compare(0, prefix.size(), prefix) == 0) found.push_back(e.text);
    return found;
}

}  // namespace

TEST(WholeGame, FromLaunchThroughEveryLevelAndTheEndingBackToTheSplash) {
    std::string script = kMenus;
    int levelStart = kFirstLevelFrame;
    for (int level = 1; level <= 12; ++level) {
        int lastKey = -1;
        script += shiftedSolution(level, levelStart, lastKey);
        ASSERT_GT(lastKey, levelStart) << "no solution for level " << level;
        levelStart = lastKey + kLastStepFrames + kNextLevelFrames;
    }
    // levelStart is now where a thirteenth level would begin.
    const int frames = levelStart - kNextLevelFrames + kEndingFrames + 30;

    const murk::test::GameBinary game(gameFolder);
    const murk::test::GameRun run = game.run("--fixed-step --seed 1 --frames " + std::to_string(frames), script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    std::vector<std::string> expected = {"screen Splash", "screen Title", "screen Intro"};
    for (int level = 1; level <= 12; ++level) {
        expected.push_back("screen Cave " + std::to_string(level));
        expected.push_back("levelend " + std::to_string(level));
    }
    expected.push_back("screen GameEnd");
    expected.push_back("screen Splash");
    EXPECT_EQ(events(run, {"screen", "levelend", "hurt"}), expected) << run.trace();
    EXPECT_TRUE(murk::test::matchesGolden("whole-game.trace", run.traceFile));
}
