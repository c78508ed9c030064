// Every level of the game is finished by replaying its recorded solution
// through the game binary: the trace must reach the level's end, the
// explorer must never be hurt on the way, and everything up to the end is
// exactly the golden trace (tests/level/golden/N.trace).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/GameBinary.h"
#include "tests/support/GoldenTrace.h"

namespace {

const std::string gameFolder = MURK_CONTENT_DIR_DEFAULT;

// The frame of the last key event of an input script, or -1.
int lastScriptFrame(const std::string& path) {
    std::ifstream in(path);
    int last = -1;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        int frame = 0;
        if (words >> frame) last = frame;
    }
    return last;
}

murk::test::GameRun replay(int level, int frames) {
    const murk::test::GameBinary game(gameFolder);
    return game.run("--level " + std::to_string(level) + " --fixed-step --seed 1 --input solutions/" +
                    std::to_string(level) + ".input --frames " + std::to_string(frames));
}

bool hasEvent(const murk::test::GameRun& run, const std::string& event) { return run.frameOf(event) >= 0; }

class LevelSolution : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(LevelSolution, ReachesTheExitUnhurt) {
    const int level = GetParam();
    const int lastKey = lastScriptFrame(gameFolder + "/solutions/" + std::to_string(level) + ".input");
    ASSERT_GT(lastKey, 0) << "no solution for level " << level;
    // The exit is reached within a drag step of the last key; the run stops
    // a second later, before the jingle leads on to the next level.
    const murk::test::GameRun run = replay(level, lastKey + 60);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(hasEvent(run, "levelend " + std::to_string(level))) << run.trace();
    EXPECT_FALSE(hasEvent(run, "hurt")) << run.trace();
    const std::string end = "levelend " + std::to_string(level);
    EXPECT_TRUE(murk::test::matchesGolden(std::to_string(level) + ".trace",
                                          murk::test::traceThroughFrameOf(run.traceFile, end)));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelSolution, ::testing::Range(1, 13),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });
