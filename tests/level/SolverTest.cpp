// murk-solve searches every state a player can reach. Fixture levels with a
// planted soft-lock must report exactly that dead group, with moves that the
// headless replay and the game play into it; a fair level and the small
// levels of the game report none, and their shortest solutions replay to the
// exit.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/level/FixtureRun.h"
#include "tests/support/GameBinary.h"
#include "tests/support/ScratchFolder.h"

namespace {

const std::string fixtures = MURK_FIXTURES_DIR;
const std::string gameFolder = MURK_CONTENT_DIR_DEFAULT;

murk::test::GameRun shell(const std::string& tool, const std::string& arguments) {
    return murk::test::runShell("'" + tool + "' " + arguments + " 2>&1");
}

murk::test::GameRun solve(const std::string& map, const std::string& options) {
    return shell(MURK_SOLVE_TOOL, "'" + map + "' " + options);
}

// Turns a solution file into the game's input script and replays it on map
// headless; the trace.
std::string replayMoves(const std::string& map, const std::string& moves, const vm::test::ScratchFolder& scratch) {
    const std::string input = scratch.path() + "replay.input";
    const murk::test::GameRun built = shell(MURK_LEVEL_TOOL, "moves '" + moves + "' '" + input + "'");
    EXPECT_EQ(built.exitCode, 0) << built.output;
    const murk::test::GameRun run = shell(MURK_REPLAY_TOOL, "'" + map + "' '" + input + "' --seed 1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    return run.output;
}

// The frame the solver's line names for its shortest solution's exit.
std::string exitFrame(const std::string& solverOutput) {
    const size_t frames = solverOutput.find(" frames");
    const size_t before = solverOutput.rfind(' ', frames - 1);
    return solverOutput.substr(before + 1, frames - before - 1);
}

bool hasLine(const std::string& text, const std::string& line) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.size() > line.size() && l.compare(l.size() - line.size(), line.size(), line) == 0 &&
            l[l.size() - line.size() - 1] == ' ')
            return true;
    return false;
}

std::string lineStarting(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(start, 0) == 0) return l;
    return "";
}

struct Trap {
    const char* name;
    int level;
    const char* cause;                      // the one dead group's cause
    std::vector<const char*> traceLines;    // what the replay into it shows
    bool enclosed;                          // no monsters: the search by enclosures finds it first
};

class PlantedSoftLock : public ::testing::TestWithParam<Trap> {};

}  // namespace

TEST_P(PlantedSoftLock, IsTheOnlyDeadGroupAndItsMovesReplayIntoIt) {
    const Trap& trap = GetParam();
    vm::test::ScratchFolder scratch;
    const std::string map = fixtures + "/solve_traps/" + std::to_string(trap.level) + ".tmx";
    const murk::test::GameRun run = solve(map, "--verbose --dead-moves '" + scratch.path() + "'");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("exit yes"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(" dead 0"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(std::string("states after: ") + trap.cause + "\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("states after: ", run.output.find("states after: ") + 1), std::string::npos)
        << "one group only\n" << run.output;
    // The search by enclosures must see the trap too: it is what proves
    // the levels without monsters.
    const std::string enclosures = lineStarting(run.output, "enclosures ");
    EXPECT_EQ(!enclosures.empty(), trap.enclosed) << run.output;
    if (trap.enclosed) {
        EXPECT_EQ(enclosures.find(" dead 0"), std::string::npos) << run.output;
    }

    const std::string trace = replayMoves(map, scratch.path() + "dead-1.moves", scratch);
    EXPECT_EQ(trace.find("hurt"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("levelend"), std::string::npos) << trace;
    for (const char* line : trap.traceLines) EXPECT_TRUE(hasLine(trace, line)) << line << "\n" << trace;
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, PlantedSoftLock,
    ::testing::Values(
        // The plate's gate takes away what stands in its doorway: a second
        // block parked there, then the first one pushed in after it.
        Trap{"PlateGateEatsBlocks", 1, "block 6 4 gone", {"tile Objects 6 4 0", "tile LowerObjects 5 3 20"}, true},
        // The lever shuts the way back while the key is still behind it.
        Trap{"LeverShutsTheKeyOut", 2, "lever 8 3 on, gate 7 4 laid, gate 13 4 removed",
             {"tile Objects 7 4 18", "tile Objects 13 4 0"}, true},
        // With the short way shut, the clock's gate cannot be reached in time.
        Trap{"ClockOutOfReach", 3, "gate 7 4 laid, lever 5 5 on", {"tile Objects 7 4 18"}, true},
        // The same with a guard across the way: the moves into the trap are
        // timed past it as the game plays it.
        Trap{"LeverShutsTheKeyOutPastAGuard", 4, "lever 8 3 on, gate 7 4 laid, gate 13 4 removed",
             {"tile Objects 7 4 18", "tile Objects 13 4 0"}, false},
        // A block pulled out of a crawlway cannot be pushed back into it.
        Trap{"BlockPulledOutOfACrawlway", 5, "block 5 3 to 4 3", {"tile Objects 5 3 0", "tile Objects 4 3 11"}, true}),
    [](const ::testing::TestParamInfo<Trap>& info) { return std::string(info.param.name); });

TEST(Solver, TheGameItselfPlaysTheMovesIntoADeadState) {
    vm::test::ScratchFolder scratch;
    const std::string map = fixtures + "/solve_traps/2.tmx";
    ASSERT_EQ(solve(map, "--dead-moves '" + scratch.path() + "'").exitCode, 1);
    const murk::test::GameRun built =
        shell(MURK_LEVEL_TOOL, "moves '" + scratch.path() + "dead-1.moves' '" + scratch.path() + "dead.input'");
    ASSERT_EQ(built.exitCode, 0) << built.output;
    std::ifstream in(scratch.path() + "dead.input");
    std::stringstream script;
    script << in.rdbuf();
    const fixture::GameLog game = fixture::play("solve_traps", 2, script.str(), 700, "--seed 1 --trace -");
    EXPECT_TRUE(hasLine(game.output, "tile Objects 7 4 18")) << game.output;
    EXPECT_TRUE(hasLine(game.output, "tile Objects 13 4 0")) << game.output;
    EXPECT_FALSE(hasLine(game.output, "keys 1")) << "the key was left behind\n" << game.output;
    EXPECT_EQ(game.output.find("levelend"), std::string::npos) << game.output;
}

TEST(Solver, AFairLevelHasNoDeadStateAndItsShortestSolutionReachesTheExit) {
    struct Case {
        std::string map;
        std::string levelEnd;
    };
    const std::vector<Case> cases = {{fixtures + "/solve_fair/1.tmx", "levelend 1"},
                                     // A follower must be woken on the way: walking near it is a move.
                                     {fixtures + "/solve_fair/2.tmx", "levelend 2"},
                                     {gameFolder + "/1.tmx", "levelend 1"},
                                     {gameFolder + "/4.tmx", "levelend 4"}};
    for (const Case& c : cases) {
        vm::test::ScratchFolder scratch;
        const murk::test::GameRun run = solve(c.map, "--moves '" + scratch.path() + "best.moves'");
        EXPECT_EQ(run.exitCode, 0) << c.map << "\n" << run.output;
        EXPECT_NE(run.output.find("exit yes shortest "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(" dead 0\n"), std::string::npos) << run.output;
        const std::string trace = replayMoves(c.map, scratch.path() + "best.moves", scratch);
        EXPECT_TRUE(hasLine(trace, c.levelEnd)) << c.map << "\n" << trace;
        EXPECT_EQ(trace.find("hurt"), std::string::npos) << trace;
        // The frame the solver names is the frame the replay reaches the exit.
        EXPECT_NE(trace.find(exitFrame(run.output) + " " + c.levelEnd), std::string::npos) << run.output << trace;
    }
}

// Where every move can be undone only the way to the exit is searched; the
// whole search of such a level must find no dead state either.
TEST(Solver, WhereEveryMoveIsUndoneTheWholeSearchAgrees) {
    const std::string map = gameFolder + "/3.tmx";
    const murk::test::GameRun undone = solve(map, "--verbose");
    EXPECT_EQ(undone.exitCode, 0) << undone.output;
    EXPECT_NE(undone.output.find("\nevery move undone: "), std::string::npos) << undone.output;
    const murk::test::GameRun whole = solve(map, "--whole");
    EXPECT_EQ(whole.exitCode, 0) << whole.output;
    EXPECT_NE(whole.output.find(" exit yes shortest "), std::string::npos) << whole.output;
    EXPECT_NE(whole.output.find(" dead 0\n"), std::string::npos) << whole.output;
}

// A level of rock, floor and blocks whose drags are not all undone (a block
// cannot go back into the crawlway it starts in) is not taken as one where
// no state can be dead: the search finds its trap.
TEST(Solver, ADragThatIsNotUndoneLeavesTheProofToTheSearch) {
    const murk::test::GameRun run = solve(fixtures + "/solve_traps/5.tmx", "--verbose");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("\nnot every move undone: the drag A+R from 4 3 facing right"), std::string::npos)
        << run.output;
}

// An exit behind rock fails the level whichever way it is searched: as one
// where every move is undone, or by enclosures (a plate keeps it from the
// first); every state is then dead.
TEST(Solver, AnExitOutOfReachFails) {
    for (const char* level : {"1", "2"}) {
        const murk::test::GameRun run = solve(fixtures + "/solve_walled/" + level + ".tmx", "");
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(" exit no dead "), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(" dead 0\n"), std::string::npos) << run.output;
    }
}

TEST(Solver, ASearchCutShortByItsBoundFails) {
    const murk::test::GameRun run = solve(fixtures + "/solve_traps/1.tmx", "--max-states 100");
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("bound 100 hit"), std::string::npos) << run.output;
}

TEST(Solver, RefusesAMapItCannotRead) {
    const murk::test::GameRun run = solve(fixtures + "/solve_traps/99.tmx", "");
    EXPECT_EQ(run.exitCode, 2) << run.output;
}

namespace {

// The game's levels whose every state the solver proves: all of them, but
// in the sanitizer pass only the small ones, since there the rules run
// several times slower (see content/levels/README.md for their measures).
#ifdef MURK_SOLVE_SMALL_ONLY
const int kProvenLevels[] = {1, 3, 4, 5, 7};
#else
const int kProvenLevels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
#endif

class ProvenLevel : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(ProvenLevel, HasNoDeadStateAndItsShortestSolutionReplaysToTheExit) {
    const std::string n = std::to_string(GetParam());
    const std::string map = gameFolder + "/" + n + ".tmx";
    vm::test::ScratchFolder scratch;
    const murk::test::GameRun run = solve(map, "--max-states 2000000 --moves '" + scratch.path() + "best.moves'");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.rfind("level " + n + " states ", 0), 0u) << run.output;
    EXPECT_NE(run.output.find(" exit yes shortest "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" dead 0\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("bound"), std::string::npos) << run.output;
    if (run.exitCode != 0) return;
    const std::string trace = replayMoves(map, scratch.path() + "best.moves", scratch);
    EXPECT_EQ(trace.find("hurt"), std::string::npos) << trace;
    const std::string exit = exitFrame(run.output) + " levelend " + n + "\n";
    EXPECT_NE(("\n" + trace).find("\n" + exit), std::string::npos)
        << "the exit at the frame the solver names\n" << run.output << trace;
}

INSTANTIATE_TEST_SUITE_P(Game, ProvenLevel, ::testing::ValuesIn(kProvenLevels),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });
