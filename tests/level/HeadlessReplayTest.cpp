// murk-replay plays a level with the rules library alone, without a window,
// and must print exactly what the game prints: the twelve solutions and the
// levels of the whole game against their golden traces, and every fixture
// level against the game binary itself under a long scripted wander.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/GameBinary.h"
#include "tests/support/GoldenTrace.h"
#include "tests/support/ScratchFolder.h"
#include "tests/level/SolutionScript.h"

namespace {

const std::string gameFolder = MURK_CONTENT_DIR_DEFAULT;

murk::test::GameRun replay(const std::string& arguments) {
    return murk::test::runShell(std::string("'") + MURK_REPLAY_TOOL + "' " + arguments + " 2>&1");
}

// The lines of trace from the first starting with from up to the end of
// the frame of the first line ending in end.
std::string segment(const std::string& trace, const std::string& from, const std::string& end) {
    std::istringstream in(trace);
    std::string line, out;
    bool inside = false;
    int endFrame = -1;
    while (std::getline(in, line)) {
        const int frame = std::atoi(line.c_str());
        if (endFrame >= 0 && frame != endFrame) break;
        const std::string text = line.substr(line.find(' ') + 1);
        if (!inside && text == from) inside = true;
        if (!inside) continue;
        out += line + "\n";
        if (endFrame < 0 && text == end) endFrame = frame;
    }
    return out;
}

class HeadlessSolution : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(HeadlessSolution, PrintsTheGoldenTrace) {
    const int level = GetParam();
    const std::string n = std::to_string(level);
    const murk::test::GameRun run =
        replay("'" + gameFolder + "/" + n + ".tmx' '" + gameFolder + "/solutions/" + n + ".input' --seed 1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(murk::test::matchesGolden(n + ".trace", run.output));
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, HeadlessSolution, ::testing::Range(1, 13),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

TEST(HeadlessWholeGame, EachLevelOfTheWholeGameMatchesItsPartOfTheGoldenTrace) {
    // The whole game's input, as its own test builds it; each level is
    // replayed from the frame where its screen came up.
    const std::string golden = murk::test::readGolden("whole-game.trace");
    ASSERT_FALSE(golden.empty());
    vm::test::ScratchFolder scratch;
    // The whole game's own test shifts level 1's script to this frame, and
    // each later one to 14 + 88 frames after the previous one's last key.
    int shift = 351 + 795;
    for (int level = 1; level <= 12; ++level) {
        const std::string n = std::to_string(level);
        const std::string part = segment(golden, "screen Cave " + n, "levelend " + n);
        ASSERT_FALSE(part.empty()) << "level " << level;
        const int start = std::atoi(part.c_str());
        const std::string script = scratch.path() + n + ".input";
        int last = -1;
        std::ofstream(script) << shiftedSolution(level, shift, last);
        shift = (last < 0 ? shift : last) + 14 + 88;
        const murk::test::GameRun run = replay("'" + gameFolder + "/" + n + ".tmx' '" + script +
                                               "' --seed 1 --first-frame " + std::to_string(start) +
                                               " --max-level " + n);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output, part) << "level " << level;
    }
}

namespace {

// A long wander through a level: directions tapped and held, A tapped and
// held while walking (grabs, pushes, pulls, levers, doors), Select (undo),
// the pause menu opened, moved in and closed, and now and then restarted
// from it.
std::string wander(unsigned seed, int frames) {
    static const char* const kDirections[] = {"Up", "Down", "Left", "Right"};
    std::string script;
    uint32_t x = seed * 2654435761u + 1;
    auto next = [&x](uint32_t n) {
        x = x * 1103515245u + 12345u;
        return (x >> 16) % n;
    };
    for (int f = 155; f < frames - 40;) {
        const uint32_t what = next(20);
        const std::string dir = kDirections[next(4)];
        if (what < 2) {
            script += std::to_string(f) + " press Backspace\n";
            f += 3 + int(next(20));
        } else if (what < 10) {
            const int hold = 1 + int(next(40));
            script += std::to_string(f) + " down " + dir + "\n" + std::to_string(f + hold) + " up " + dir + "\n";
            f += hold + int(next(12));
        } else if (what < 16) {
            const int hold = 2 + int(next(70));
            script += std::to_string(f) + " down Space\n";
            script += std::to_string(f + 1 + int(next(4))) + " down " + dir + "\n";
            script += std::to_string(f + hold / 2 + 2) + " up " + dir + "\n";
            script += std::to_string(f + hold + 3) + " up Space\n";
            f += hold + 6;
        } else if (what < 19) {
            script += std::to_string(f) + " press Return\n";
            script += std::to_string(f + 5) + " press Down\n";
            script += std::to_string(f + 9) + " press Up\n";
            script += std::to_string(f + 14) + " press Space\n";
            f += 20 + int(next(20));
        } else {
            script += std::to_string(f) + " press Return\n";
            script += std::to_string(f + 5) + " press Down\n";
            script += std::to_string(f + 10) + " press Escape\n";
            f += 200;
        }
    }
    return script;
}

struct FixtureCase {
    const char* folder;
    int level;
    bool sanitized = false;  // also played in the sanitizer pass, where a game run costs ten times as much
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizers = true;
#else
constexpr bool kSanitizers = false;
#endif

class HeadlessFixture : public ::testing::TestWithParam<FixtureCase> {};

}  // namespace

TEST_P(HeadlessFixture, PrintsWhatTheGamePrints) {
    const FixtureCase c = GetParam();
    if (kSanitizers && !c.sanitized) GTEST_SKIP() << "played in the release pass";
    constexpr int kFrames = 1500;
    for (unsigned seed : {1u}) {
        const std::string script = wander(seed + unsigned(c.level) * 7, kFrames);
        const std::string dir = std::string(MURK_FIXTURES_DIR) + "/" + c.folder;
        const murk::test::GameBinary game(gameFolder);
        const murk::test::GameRun played =
            game.run("--fixed-step --seed 1 --level " + std::to_string(c.level) + " --frames " +
                         std::to_string(kFrames) + " --data-dir '" + dir + "'",
                     script);
        ASSERT_EQ(played.exitCode, 0) << played.output;
        vm::test::ScratchFolder scratch;
        const std::string input = scratch.path() + "wander.input";
        std::ofstream(input) << script;
        const murk::test::GameRun replayed = replay("'" + dir + "/" + std::to_string(c.level) + ".tmx' '" + input +
                                                    "' --seed 1 --frames " + std::to_string(kFrames));
        ASSERT_EQ(replayed.exitCode, 0) << replayed.output;
        // The game goes on to the next level after an exit; the replay ends
        // with the exit's frame.
        const std::string end = "levelend " + std::to_string(c.level);
        EXPECT_EQ(replayed.output, murk::test::traceThroughFrameOf(played.traceFile, end))
            << c.folder << " level " << c.level << " wander " << seed << "\n" << script;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryFixture, HeadlessFixture,
    ::testing::Values(FixtureCase{"cave_drag", 1}, FixtureCase{"cave_exit", 11}, FixtureCase{"cave_hazard", 1, true},
                      FixtureCase{"cave_walk", 1}, FixtureCase{"mon_block", 1}, FixtureCase{"mon_block", 2},
                      FixtureCase{"mon_drag", 1}, FixtureCase{"mon_follow", 1, true}, FixtureCase{"mon_follow", 2},
                      FixtureCase{"mon_follow", 3}, FixtureCase{"mon_follow", 4}, FixtureCase{"mon_plates", 1, true},
                      FixtureCase{"mon_walk", 1}, FixtureCase{"mon_walk", 2}, FixtureCase{"trig_cycle", 1, true},
                      FixtureCase{"trig_cycle", 2}, FixtureCase{"trig_cycle", 3}, FixtureCase{"trig_cycle", 4},
                      FixtureCase{"trig_deploy", 1, true}, FixtureCase{"trig_deploy", 2}, FixtureCase{"trig_deploy", 3},
                      FixtureCase{"trig_door", 1, true}, FixtureCase{"trig_plate", 1}, FixtureCase{"trig_plate", 2},
                      FixtureCase{"trig_plate", 3}, FixtureCase{"trig_switch", 1}, FixtureCase{"trig_timer", 1, true},
                      FixtureCase{"trig_timer", 2}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) {
        return std::string(info.param.folder) + "_" + std::to_string(info.param.level);
    });
