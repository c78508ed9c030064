// Levels played through the real game binary on fixture levels, with the
// fixed-step clock and scripted keys, checked by the trace it prints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "tests/level/FixtureRun.h"

namespace {

using GameRun = fixture::GameLog;
using fixture::play;

std::string scratch(const std::string& name) {
    return ::testing::TempDir() + "murk-cave-" + std::to_string(getpid()) + "-" + name;
}

// The title card lasts 2.5 s: 150 frames; keys work from frame 151 on.
constexpr int kPlayFrom = 160;

// Whether the screenshot's pixel is the darkest shade.
bool isDarkest(const vm::FrameCapture& picture, int x, int y) {
    const uint8_t* p = picture.pixelAt(x, y);
    return p[0] == 33 && p[1] == 32 && p[2] == 16;
}

std::string at(int frame, const std::string& what) {
    return std::to_string(frame) + " " + what + "\n";
}

}  // namespace

// A "press" in a script is down at its frame and up at the next; the step
// it starts is traced at the frame of the press. A 0.22 s walk arrives 14
// frames later (13.2 frames of 1/60 s); a step started at an arrival
// begins counting at the next frame, so held walking takes 15 frames a tile.
TEST(CaveLevelRun, HeldDirectionWalksATileAStepAndStopsAtTheEndOfTheStepInProgress) {
    GameRun run = play("cave_walk", 1, "160 down Right\n200 up Right\n", 260);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("step"), (std::vector<std::string>{"160 step 5 4 walk", "174 step 6 4 walk",
                                                           "189 step 7 4 walk"}))
        << run.trace();
    EXPECT_EQ(run.lines("arrive"), (std::vector<std::string>{"174 arrive 5 4", "189 arrive 6 4", "204 arrive 7 4"}))
        << run.trace();
}

TEST(CaveLevelRun, DirectionPressedDuringAStepIsTakenWhenTheStepEnds) {
    // Up then right during the first step: right replaces up, so the next
    // step goes right; releasing up meanwhile changes nothing.
    GameRun run = play("cave_walk", 1, "160 press Right\n165 down Up\n167 down Right\n168 up Up\n180 up Right\n", 220);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("step"), (std::vector<std::string>{"160 step 5 4 walk", "174 step 6 4 walk"})) << run.trace();
    EXPECT_EQ(run.lines("arrive"), (std::vector<std::string>{"174 arrive 5 4", "189 arrive 6 4"})) << run.trace();
}

TEST(CaveLevelRun, TitleCardDropsEveryKeyForTwoAndAHalfSeconds) {
    // Right held through the end of the card is never seen, nor is its
    // release; Start during the card opens no menu.
    GameRun run = play("cave_walk", 1, "100 down Right\n140 press Return\n170 up Right\n180 press Right\n", 220);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("step"), (std::vector<std::string>{"180 step 5 4 walk"})) << run.trace();
    EXPECT_EQ(run.frameOf("pause"), -1) << run.trace();
    EXPECT_EQ(run.frameOf("music song_level1.wav"), 151) << run.trace();
}

TEST(CaveLevelRun, ViewJumpsToTheNextRoomWhenAStepEndsThere) {
    // The corridor on row 4 leads from column 8 of the first room into
    // column 9, the first column of the second room.
    GameRun run = play("cave_walk", 1, "160 down Right\n220 up Right\n250 press Left\n", 290);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const int arrival = run.frameOf("arrive 9 4");
    ASSERT_GT(arrival, 0) << run.trace();
    EXPECT_EQ(run.lines("room"), (std::vector<std::string>{std::to_string(arrival) + " room 1 0", "264 room 0 0"}))
        << run.trace();
}

TEST(CaveLevelRun, KeyIsTakenOnceAndADoorBlocksTheWay) {
    GameRun run = play("cave_walk", 1, "160 press Left\n180 press Left\n200 press Right\n220 press Left\n", 260);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("arrive 2 4"), (std::vector<std::string>{"194 arrive 2 4", "234 arrive 2 4"})) << run.trace();
    EXPECT_EQ(run.lines("tile"), (std::vector<std::string>{"194 tile LowerObjects 2 4 0"})) << run.trace();
    EXPECT_EQ(run.lines("keys"), (std::vector<std::string>{"194 keys 1"})) << run.trace();
    EXPECT_EQ(run.lines("sfx"), (std::vector<std::string>{"194 sfx sfx_key.wav"})) << run.trace();

    // The door two tiles up stops the second step.
    GameRun door = play("cave_walk", 1, "160 press Up\n180 press Up\n", 220);
    EXPECT_EQ(door.lines("step"), (std::vector<std::string>{"160 step 4 3 walk"})) << door.trace();
}

TEST(CaveLevelRun, BlocksArePushedAndPulledAlongBothAxesInHalfASecond) {
    // The block is right of the spawn: facing it takes a refused step.
    // Holding A, right pushes it and left pulls it back. Then from above
    // it: down pushes, up pulls.
    const std::string script =
        "160 press Right\n170 down Space\n171 press Right\n210 press Left\n250 up Space\n"
        "260 press Up\n280 press Right\n300 press Down\n310 down Space\n311 press Down\n350 press Up\n390 up Space\n";
    GameRun run = play("cave_drag", 1, script, 420);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("step"),
              (std::vector<std::string>{"171 step 3 3 push", "210 step 2 3 pull", "260 step 2 2 walk",
                                        "280 step 3 2 walk", "311 step 3 3 push", "350 step 3 2 pull"}))
        << run.trace();
    // A drag step lasts 0.5 s (30 frames); the block lands as the player
    // arrives.
    EXPECT_EQ(run.lines("tile"),
              (std::vector<std::string>{"201 tile Objects 3 3 0", "201 tile Objects 4 3 11", "240 tile Objects 4 3 0",
                                        "240 tile Objects 3 3 11", "341 tile Objects 3 3 0",
                                        "341 tile Objects 3 4 11", "380 tile Objects 3 4 0",
                                        "380 tile Objects 3 3 11"}))
        << run.trace();
    EXPECT_EQ(run.lines("sfx").size(), 4u) << run.trace();
    EXPECT_EQ(run.frameOf("sfx sfx_push_object.wav"), 171) << run.trace();
}

TEST(CaveLevelRun, DragStepsAreRefusedAcrossTheAxisAndOnNarrowPassages) {
    // Holding the block on its left side, up does nothing. From above, a
    // push into the narrow passage at (3, 5) is refused; the player walks
    // into the passage; pulling the block onto it from there is refused.
    const std::string script =
        "160 press Right\n170 down Space\n171 press Up\n180 up Space\n"
        "190 press Up\n210 press Right\n230 press Down\n240 down Space\n241 press Down\n280 press Down\n290 up Space\n"
        "300 press Left\n320 press Down\n340 press Down\n360 press Right\n380 press Up\n390 down Space\n391 press Down\n"
        "430 up Space\n";
    GameRun run = play("cave_drag", 1, script, 440);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("step"),
              (std::vector<std::string>{"190 step 2 2 walk", "210 step 3 2 walk", "241 step 3 3 push",
                                        "300 step 2 3 walk", "320 step 2 4 walk", "340 step 2 5 walk",
                                        "360 step 3 5 walk"}))
        << run.trace();
    EXPECT_EQ(run.frameOf("arrive 3 5"), 374) << run.trace();
}

TEST(CaveLevelRun, HazardHurtsAtTheEndOfTheStepAndTheLevelRestartsAfterTheKnockback) {
    GameRun run = play("cave_hazard", 1, "160 press Right\n", 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string expected = at(0, "screen Cave 1") + at(151, "music song_level1.wav") +
                                 at(160, "step 5 4 walk") + at(174, "arrive 5 4") + at(174, "hurt") +
                                 at(174, "sfx sfx_hit.wav") + at(211, "screen Cave 1");
    // The knockback takes 0.6 s; the song goes on through the restart.
    EXPECT_EQ(run.trace(), expected);
}

TEST(CaveLevelRun, ExitPlaysTheJingleThenStartsTheNextLevel) {
    GameRun run = play("cave_exit", 11, "160 press Right\n", 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The next level is saved as reached at once; 0.2 s to the jingle,
    // 1.46 s in all to the next level, which, the music being stopped,
    // will start its own song.
    const std::vector<std::string> expected = {"174 arrive 5 4",          "174 levelend 11", "174 maxlevel 12",
                                               "174 music stop",          "186 sfx sfx_levelend.wav",
                                               "262 screen Cave 12"};
    std::vector<std::string> afterArrival;
    for (const murk::test::TraceEvent& e : run.events)
        if (e.frame >= 174) afterArrival.push_back(std::to_string(e.frame) + " " + e.text);
    EXPECT_EQ(afterArrival, expected) << run.trace();

    GameRun last = play("cave_exit", 12, "160 press Right\n", 220);
    ASSERT_EQ(last.exitCode, 0) << last.output;
    EXPECT_EQ(last.frameOf("screen GameEnd"), 186) << last.trace();
    EXPECT_EQ(last.frameOf("sfx sfx_levelend.wav"), -1) << last.trace();
}

TEST(CaveLevelRun, PauseMenuMovesBetweenItsItemsWithSoundsAndActsOnRelease) {
    // Start opens the menu silently on "Resume"; up there is silent; down
    // twice reaches "Exit", a third down is silent; up twice and Start
    // resume. Then: Start, down to "Restart level" and B restarts (with
    // the back sound) and the song goes on.
    const std::string script =
        "160 down Return\n170 up Return\n180 press Up\n190 press Down\n200 press Down\n210 press Down\n"
        "220 press Up\n230 press Up\n240 press Return\n250 press Return\n260 press Down\n270 press Escape\n";
    GameRun run = play("cave_walk", 1, script, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string expected = at(0, "screen Cave 1") + at(151, "music song_level1.wav") + at(170, "pause") +
                                 at(191, "sfx sfx_cursor_move.wav") + at(201, "sfx sfx_cursor_move.wav") +
                                 at(221, "sfx sfx_cursor_move.wav") + at(231, "sfx sfx_cursor_move.wav") +
                                 at(241, "resume") + at(251, "pause") + at(261, "sfx sfx_cursor_move.wav") +
                                 at(271, "sfx sfx_cursor_back.wav") + at(271, "screen Cave 1");
    EXPECT_EQ(run.trace(), expected);

    // "Exit" leaves for the title screen and stops the music.
    GameRun exit = play("cave_walk", 1, "160 press Return\n170 press Down\n180 press Down\n190 press Space\n", 220);
    EXPECT_EQ(exit.lines("music stop"), (std::vector<std::string>{"191 music stop"})) << exit.trace();
    EXPECT_EQ(exit.frameOf("screen Title"), 191) << exit.trace();
}

TEST(CaveLevelRun, ClosingTheGameRightAfterTheExitKeepsTheNextLevelReached) {
    const murk::test::GameBinary game(MURK_CONTENT_DIR_DEFAULT);
    const std::string arguments =
        "--fixed-step --level 11 --frames 180 --data-dir '" + std::string(MURK_FIXTURES_DIR) + "/cave_exit'";
    GameRun run = game.run(arguments, "160 press Right\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("maxlevel", 1), (std::vector<std::string>{"174 maxlevel 12"})) << run.trace();
    const std::string saved = game.scratch().read("data/murkhollow/UserDefault.xml");
    EXPECT_NE(saved.find("<MaxLevel>12</MaxLevel>"), std::string::npos) << saved;
}

TEST(CaveLevelRun, KeysHeldWhenThePauseMenuOpensAreLetGoThereWithoutEffect) {
    // A held while Start opens the menu: letting go of A neither resumes
    // nor does anything else. Down held the same way moves no menu item.
    GameRun run = play("cave_walk", 1, "190 down Space\n195 down Down\n200 press Return\n300 up Space\n305 up Down\n",
                       320);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.trace(201), at(201, "pause")) << run.trace();
}

TEST(CaveLevelRun, DirectionLetGoWhilePausedIsNoLongerHeldAfterResume) {
    // Right held into a step, the menu opened and Right let go there: after
    // Resume the step in progress ends and the player stands.
    GameRun run = play("cave_walk", 1, "160 down Right\n165 press Return\n170 up Right\n180 press Return\n", 260);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("step"), (std::vector<std::string>{"160 step 5 4 walk"})) << run.trace();
    EXPECT_EQ(run.lines("resume"), (std::vector<std::string>{"181 resume"})) << run.trace();

    // Still held through the pause, it walks on.
    GameRun held = play("cave_walk", 1, "160 down Right\n165 press Return\n180 press Return\n200 up Right\n", 260);
    EXPECT_EQ(held.lines("step").size(), 2u) << held.trace();
}

TEST(CaveLevelRun, PauseFreezesAStepUntilResumed) {
    // Paused four frames into a step; resumed 60 frames later, the step
    // ends 60 frames late.
    GameRun run = play("cave_walk", 1, "160 press Right\n164 press Return\n224 press Return\n", 260);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.frameOf("arrive 5 4"), 234) << run.trace();
}

TEST(CaveLevelRun, UnplayableLevelsSayWhatIsMissingAndExitWithStatusOne) {
    struct Case {
        int level;
        std::string message;
    };
    const std::vector<Case> cases = {
        {1, "1.tmx has no tile layer \"Meta\""},
        {2, "2.tmx has no \"Spawn\" object in \"Abstract\""},
        {3, "3.tmx cannot be read as a map"},
        {5, "5.tmx has no object group \"Abstract\""},
    };
    for (const Case& c : cases) {
        GameRun run = play("cave_bad", c.level, "", 30);
        EXPECT_EQ(run.exitCode, 1) << c.level << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.level << "\n" << run.output;
        EXPECT_EQ(run.frameOf("screen Cave " + std::to_string(c.level)), -1) << run.output;
    }
}

TEST(CaveLevelRun, SameSeedAndKeysGiveTheSameTrace) {
    const std::string script = "160 down Right\n200 up Right\n210 press Left\n230 press Return\n250 press Return\n";
    GameRun first = play("cave_walk", 1, script, 280, "--seed 7");
    GameRun second = play("cave_walk", 1, script, 280, "--seed 7");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_GT(first.events.size(), 8u);
    EXPECT_EQ(first.trace(), second.trace());
}

TEST(CaveLevelRun, LevelOneOpensOnItsTitleCardThenShowsTheFirstRoom) {
    // The window is the 160x144 screen at twice its size.
    const std::string card = scratch("card.png"), room = scratch("room.png");
    GameRun first = play("", 1, "", 60, "--screenshot '" + card + "'");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    vm::FrameCapture picture = murk::test::readPng(card);
    ASSERT_GT(picture.width, 0) << card;
    ASSERT_EQ(picture.width, 320);
    // "Level 001" centred at (80, 72): text only in a band around the
    // middle row, spread evenly about the middle column.
    int left = picture.width, right = -1, outside = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (isDarkest(picture, x, y)) continue;
            if (y < 144 - 20 || y > 144 + 20) ++outside;
            left = std::min(left, x);
            right = std::max(right, x);
        }
    EXPECT_EQ(outside, 0);
    ASSERT_GE(right, 0) << "no title";
    EXPECT_NEAR((left + right) / 2.0, 160, 3);
    EXPECT_GT(right - left, 60) << "nine letters of an 8-point font, doubled";

    GameRun later = play("", 1, "", 200, "--screenshot '" + room + "'");
    ASSERT_EQ(later.exitCode, 0) << later.output;
    picture = murk::test::readPng(room);
    ASSERT_GT(picture.width, 0) << room;
    // The room's tiles fill the play area; the display strip on the right
    // shows the key count label at (152, 119) of the screen.
    int lit = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < 288; ++x) lit += !isDarkest(picture, x, y);
    EXPECT_GT(lit, 288 * 288 / 2);
    int label = 0;
    for (int y = 288 - 2 * 130; y < 288 - 2 * 108; ++y)
        for (int x = 292; x < 318; ++x) {
            const uint8_t* p = picture.pixelAt(x, y);
            label += p[0] == 181 && p[1] == 174 && p[2] == 74;
        }
    EXPECT_GT(label, 10) << "the key count";
    std::remove(card.c_str());
    std::remove(room.c_str());
}
