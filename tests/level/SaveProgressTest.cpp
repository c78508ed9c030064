// The highest level reached, saved by the real game binary when the save
// is damaged or cannot be written: what the trace says, what the player is
// told, and what is left on the disk.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/FileSystem.h"
#include "tests/support/GameBinary.h"

namespace {

using murk::test::GameBinary;
using murk::test::GameRun;

// Level 11 of the fixture ends at frame 174 with the next level reached.
const std::string kExitArguments =
    "--fixed-step --level 11 --frames 180 --data-dir '" + std::string(MURK_FIXTURES_DIR) + "/cave_exit'";
const char* const kExitScript = "160 press Right\n";

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(SaveProgress, ADamagedSaveIsSetAsideBeforeTheLevelEndWritesANewOneAndThePlayerIsToldOnce) {
    const GameBinary game(MURK_CONTENT_DIR_DEFAULT);
    // Cut short: it held MaxLevel 7.
    const std::string damaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n    <MaxLevel>7</Max";
    game.scratch().write("data/murkhollow/UserDefault.xml", damaged);
    GameRun run = game.run(kExitArguments, kExitScript);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("maxlevel"), (std::vector<std::string>{"0 maxlevel 11", "174 maxlevel 12"})) << run.trace();

    const std::string save = game.scratch().path() + "data/murkhollow/UserDefault.xml";
    EXPECT_EQ(game.scratch().read("data/murkhollow/UserDefault.xml.damaged"), damaged);
    EXPECT_NE(game.scratch().read("data/murkhollow/UserDefault.xml").find("<MaxLevel>12</MaxLevel>"),
              std::string::npos);
    EXPECT_EQ(count(run.output, "Murkhollow: saved game: " + save + ": the saved game was damaged"), 1u) << run.output;
    EXPECT_EQ(count(run.output, "is kept as " + save + ".damaged;"), 1u) << run.output;

    // The next run finds a good save and says nothing; the copy stays.
    GameRun again = game.run(kExitArguments, kExitScript);
    EXPECT_EQ(count(again.output, "saved game"), 0u) << again.output;
    EXPECT_EQ(game.scratch().read("data/murkhollow/UserDefault.xml.damaged"), damaged);
}

TEST(SaveProgress, ASaveWithNoFolderToGoToIsTracedUnsavedAndToldOnceNeverSavedBesideTheGame) {
    const GameBinary game(MURK_CONTENT_DIR_DEFAULT);
    // A file where the data folder should be: its "murkhollow" folder
    // cannot be made.
    game.scratch().write("data", "not a folder");
    const std::string besideTheGame = std::string(MURK_CONTENT_DIR_DEFAULT) + "/UserDefault.xml";
    const bool wasThere = vm::os::status(besideTheGame).kind != vm::os::Kind::Missing;
    GameRun run = game.run(kExitArguments, kExitScript);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string why = "its folder cannot be made: " + game.scratch().path() + "data is not a folder";
    EXPECT_EQ(run.lines("maxlevel"), (std::vector<std::string>{"0 maxlevel 11 unsaved: " + why,
                                                               "174 maxlevel 12 unsaved: " + why}))
        << run.trace();
    const std::string save = game.scratch().path() + "data/murkhollow/UserDefault.xml";
    EXPECT_EQ(count(run.output, "Murkhollow: saved game: " + save + ": cannot be saved (" + why + ")"), 1u)
        << run.output;
    EXPECT_EQ(count(run.output, "saved game"), 1u) << run.output;
    if (!wasThere) {
        EXPECT_EQ(vm::os::status(besideTheGame).kind, vm::os::Kind::Missing);
    }
}

TEST(SaveProgress, AFullDiskIsTracedUnsavedWithItsReason) {
    const GameBinary game(MURK_CONTENT_DIR_DEFAULT);
    game.scratch().write("input.txt", kExitScript);
    // No file may grow past 0 bytes, as on a full disk; the trace goes to
    // the pipe, which the limit does not touch.
    const GameRun run = murk::test::runShell(
        "cd '" + std::string(MURK_CONTENT_DIR_DEFAULT) + "' && trap '' XFSZ && ulimit -f 0 && XDG_DATA_HOME='" +
        game.scratch().path() + "data' SDL_AUDIODRIVER=dummy MURK_NO_MESSAGE_BOX=1 ./murkhollow " + kExitArguments +
        " --input '" + game.scratch().path() + "input.txt' --trace -");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(count(run.output, "\n174 maxlevel 12 unsaved: File too large\n"), 1u) << run.output;
    EXPECT_EQ(count(run.output, "cannot be saved (File too large)"), 1u) << run.output;
    EXPECT_EQ(count(run.output, " maxlevel 12\n"), 0u) << run.output;
}
