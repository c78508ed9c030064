// Switches, plates, timers, doors and deploys played through the game binary
// on fixture levels, checked by the trace. GIDs in "tile" lines: block 11,
// boulder 12, lever off 13 / on 14, timer off 15 / on 16, gate 18, plate off
// 19 / on 20, spikes 21. Keys work from frame 151; a "press" is down at its
// frame and up at the next, and A acts on its release.
#include <gtest/gtest.h>

#include "tests/level/FixtureRun.h"

using fixture::play;
using fixture::GameLog;

TEST(Triggers, LeverTargetsDeployRemoveOrToggleByTheirFlagsWithOneDeploySoundPerThrow) {
    // "main" below the spawn: on at 161, off at 176. Its targets in order:
    // plain (1,1), DeployOnly (2,1), RemoveOnly over a boulder (3,1),
    // DeployOnRemoveOff over a boulder (5,1), spikes with Lower (6,1).
    GameLog run = play("trig_switch", 1, "160 press Space\n175 press Space\n", 200);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // On: the plain target deploys, DeployOnly deploys, RemoveOnly removes
    // the boulder, DeployOnRemoveOff overwrites its boulder with the gate,
    // Lower deploys on LowerObjects; then the lever turns, then the use
    // sound of the A button.
    EXPECT_EQ(run.trace(161, 162),
              "161 tile Objects 1 1 18\n161 sfx sfx_deploy.wav\n161 tile Objects 2 1 18\n161 tile Objects 3 1 0\n"
              "161 tile Objects 5 1 18\n161 tile LowerObjects 6 1 21\n161 tile Objects 4 5 14\n"
              "161 sfx sfx_use_trigger.wav\n");
    // Off: the plain target removes its gate, DeployOnly never removes and
    // so deploys again, RemoveOnly has nothing left, DeployOnRemoveOff and
    // Lower remove.
    EXPECT_EQ(run.trace(176, 177),
              "176 tile Objects 1 1 0\n176 sfx sfx_deploy.wav\n176 tile Objects 2 1 18\n176 tile Objects 5 1 0\n"
              "176 tile LowerObjects 6 1 0\n176 tile Objects 4 5 13\n176 sfx sfx_use_trigger.wav\n");
}

TEST(Triggers, OnOnlyTriggerLeavesItsTargetsAloneWhenTheSwitchTurnsOff) {
    // The lever left of the spawn: a refused step turns the player to it.
    GameLog run = play("trig_switch", 1, "160 press Left\n170 press Space\n185 press Space\n", 200);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.trace(171),
              "171 tile Objects 7 1 18\n171 sfx sfx_deploy.wav\n171 tile Objects 3 4 14\n171 sfx sfx_use_trigger.wav\n"
              "186 tile Objects 3 4 13\n186 sfx sfx_use_trigger.wav\n");
}

TEST(Triggers, PlayerPressesAPlateOnArrivalAndReleasesItHalfWayOff) {
    GameLog run = play("trig_plate", 1, "160 press Right\n180 press Right\n", 200);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The plate sounds, then its gate deploys with the deploy sound; the
    // walk off releases it 0.11 s (7 frames) into the step.
    EXPECT_EQ(run.trace(174),
              "174 arrive 3 4\n174 tile LowerObjects 3 4 20\n174 sfx sfx_use_trigger.wav\n174 tile Objects 3 1 18\n"
              "174 sfx sfx_deploy.wav\n180 step 4 4 walk\n187 tile LowerObjects 3 4 19\n187 sfx sfx_use_trigger.wav\n"
              "187 tile Objects 3 1 0\n187 sfx sfx_deploy.wav\n194 arrive 4 4\n");
}

TEST(Triggers, DraggedBlockPressesAPlateWhenItLandsAndReleasesItAQuarterSecondIntoItsNextStep) {
    const std::string script = "160 press Right\n170 down Space\n171 press Right\n210 press Right\n250 up Space\n";
    GameLog run = play("trig_plate", 2, script, 260);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Landing at the end of the 0.5 s drag step (30 frames).
    EXPECT_EQ(run.trace(201, 202),
              "201 arrive 2 4\n201 tile Objects 2 4 0\n201 tile Objects 3 4 11\n201 tile LowerObjects 3 4 20\n"
              "201 sfx sfx_use_trigger.wav\n201 tile Objects 3 1 18\n201 sfx sfx_deploy.wav\n");
    // Pushed on at 210, it leaves the plate at 0.25 s (15 frames); the
    // player then steps onto the plate and presses it again.
    EXPECT_EQ(run.lines("tile LowerObjects", 202), (std::vector<std::string>{"225 tile LowerObjects 3 4 19",
                                                                              "240 tile LowerObjects 3 4 20"}))
        << run.trace();
}

TEST(Triggers, TriggersChainSilentlyAfterTheFirstDeploy) {
    // The plate's first target drops a block onto a second plate, whose
    // gate deploys; its second target puts a plate under a block, which
    // the block presses at once. Only the first deploy sounds.
    GameLog run = play("trig_plate", 3, "160 press Right\n", 200);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.trace(174),
              "174 arrive 3 4\n174 tile LowerObjects 3 4 20\n174 sfx sfx_use_trigger.wav\n174 tile Objects 5 6 11\n"
              "174 sfx sfx_deploy.wav\n174 tile LowerObjects 5 6 20\n174 tile Objects 6 1 18\n"
              "174 tile LowerObjects 5 3 19\n174 tile LowerObjects 5 3 20\n");
}

TEST(Triggers, TimedSwitchTicksAndTurnsOffAfterItsTime) {
    // Thrown at 161 for 1000 ms; A again while it runs does nothing.
    GameLog run = play("trig_timer", 1, "160 press Space\n190 press Space\n", 260);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.trace(161),
              "161 tile Objects 1 1 18\n161 sfx sfx_deploy.wav\n161 tile Objects 4 5 16\n161 sfx sfx_use_trigger.wav\n"
              "185 sfx sfx_tic.wav\n209 sfx sfx_tac.wav\n221 tile Objects 4 5 15\n221 sfx sfx_use_trigger.wav\n"
              "221 tile Objects 1 1 0\n221 sfx sfx_deploy.wav\n");
}

TEST(Triggers, TwoTimedSwitchesShareOneTickLoopThatStopsWhenBothHaveRunOut) {
    // 1000 ms thrown at 161, 2000 ms at 181.
    GameLog run = play("trig_timer", 2, "160 press Space\n170 press Left\n180 press Space\n", 360);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("sfx sfx_t"), (std::vector<std::string>{"185 sfx sfx_tic.wav", "209 sfx sfx_tac.wav",
                                                                 "233 sfx sfx_tic.wav", "257 sfx sfx_tac.wav",
                                                                 "281 sfx sfx_tic.wav"}))
        << run.trace();
    EXPECT_EQ(run.lines("tile"), (std::vector<std::string>{"161 tile Objects 4 5 16", "181 tile Objects 3 4 16",
                                                            "221 tile Objects 4 5 15", "301 tile Objects 3 4 15"}))
        << run.trace();
}

TEST(Triggers, DoorOpensOnlyWithAKey) {
    // A at the door with no key: nothing, not even a sound. Then the key
    // on the left, back, face the door and open it.
    const std::string script =
        "160 press Space\n170 press Left\n190 press Right\n210 press Down\n220 press Space\n";
    GameLog run = play("trig_door", 1, script, 240);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.trace(160, 170), "");
    EXPECT_EQ(run.trace(221), "221 tile Objects 4 5 0\n221 keys 0\n221 sfx sfx_use_trigger.wav\n");
}

TEST(Triggers, BlockDeployedOntoThePlayerPushesThemBackOrHurtsThemAgainstAWall) {
    // Facing the lever on the left; the block lands on the player's tile.
    const std::string script = "160 press Left\n170 press Space\n";
    GameLog back = play("trig_deploy", 1, script, 230);
    ASSERT_EQ(back.exitCode, 0) << back.output;
    EXPECT_EQ(back.trace(171),
              "171 tile Objects 4 4 11\n171 sfx sfx_deploy.wav\n171 arrive 5 4\n171 tile Objects 3 4 14\n"
              "171 sfx sfx_use_trigger.wav\n");

    // A wall behind: hurt, no use sound, the level restarts 0.6 s later.
    GameLog wall = play("trig_deploy", 2, script, 230);
    ASSERT_EQ(wall.exitCode, 0) << wall.output;
    EXPECT_EQ(wall.trace(171),
              "171 tile Objects 4 4 11\n171 sfx sfx_deploy.wav\n171 hurt\n171 sfx sfx_hit.wav\n"
              "171 tile Objects 3 4 14\n207 screen Cave 2\n");
}

TEST(Triggers, HurtingTileDeployedOntoThePlayerHurtsWithoutAPushBackAndTheLevelRestarts) {
    // Spikes put on the Objects layer of the player's tile, open floor
    // behind: the player is hurt where they stand and is not moved, so
    // the knockback runs to its restart.
    GameLog run = play("trig_deploy", 3, "160 press Left\n170 press Space\n", 260);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.trace(171),
              "171 tile Objects 4 4 21\n171 sfx sfx_deploy.wav\n171 hurt\n171 sfx sfx_hit.wav\n"
              "171 tile Objects 3 4 14\n207 screen Cave 3\n");
}

TEST(Triggers, WiringMistakesAreReportedAndPlayedAsTheRulesSay) {
    // The lever names an object that does not exist and a target whose
    // "Deploy" names no tile (its boulder is cleared); the timer's "Time"
    // is no number (it runs out on the next frame).
    GameLog run = play("trig_warn", 1, "160 press Space\n170 press Left\n180 press Space\n", 200);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* warning : {
             "murkhollow: level 1: trigger object \"lever\" names \"missing\", but no object of \"Abstract\" has that "
             "name\n",
             "murkhollow: level 1: target object \"ghost\" deploys \"Nowhere\", but no tile has that \"DeployName\"; "
             "the tile is cleared\n",
             "murkhollow: level 1: timer object \"sloppy\" has \"Time\" \"soon\", not a number of milliseconds; it is "
             "read as 0 ms\n"})
        EXPECT_NE(run.output.find(warning), std::string::npos) << warning << run.output;
    EXPECT_EQ(run.lines("tile"),
              (std::vector<std::string>{"161 tile Objects 2 1 0", "161 tile Objects 4 5 14", "181 tile Objects 1 1 18",
                                        "181 tile Objects 3 4 16", "182 tile Objects 3 4 15",
                                        "182 tile Objects 1 1 0"}))
        << run.trace();
}

TEST(Triggers, WiringThatRunsInACircleIsCutWhenItsBudgetIsSpentAndTheLevelPlaysOn) {
    // Each level of trig_cycle holds a plate whose triggers come back to
    // it: a block deployed onto the plate presses it, the press removes
    // the block, which releases the plate, and so on. The chain is cut
    // once as many targets have acted as the budget allows (64 and four a
    // link); every target acted toggles the plate once more.
    struct Case {
        const char* what;
        int level;
        const char* script;
        int chainFrame;
        const char* cycle;
        int budget;
        int plateChanges;
        const char* later;  // an event that shows the level playing on
    };
    const Case cases[] = {
        {"a monster walks onto a plate deploying onto itself", 1, "", 25, "4 4 -> 4 4", 72, 1 + 72, "monster 0 6 4"},
        {"a monster walks onto one of two plates deploying onto each other", 2, "", 25, "3 4 -> 5 4 -> 3 4", 80,
         1 + 80, "monster 0 7 4"},
        {"a block is pushed onto the plate", 3, "160 press Right\n175 down Space\n176 press Right\n200 up Space\n"
                                                "220 press Up\n",
         206, "4 4 -> 4 4", 72, 1 + 72, "step 3 3 walk"},
        {"a lever drops a block onto the plate", 4, "160 press Left\n170 press Space\n190 press Right\n", 171,
         "5 6 -> 5 6", 80, 80, "step 3 4 walk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameLog run = play("trig_cycle", c.level, c.script, 240);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const std::string level = "murkhollow: level " + std::to_string(c.level) + ": ";
        const std::string atLoad = level + "the trigger wiring can run in a circle (" + c.cycle +
                                   "); such a chain is cut after " + std::to_string(c.budget) + " targets have acted\n";
        const std::string cut = level + "a chain of triggers was cut short after " + std::to_string(c.budget) +
                                " targets had acted at once: its wiring runs in a circle\n";
        for (const std::string& warning : {atLoad, cut}) {
            const size_t at = run.output.find(warning);
            EXPECT_NE(at, std::string::npos) << warning << run.output;
            EXPECT_EQ(run.output.find(warning, at + 1), std::string::npos) << "once: " << warning << run.output;
        }
        EXPECT_EQ(run.lines("tile LowerObjects", c.chainFrame, c.chainFrame + 1).size(), size_t(c.plateChanges))
            << run.trace();
        EXPECT_GT(run.frameOf(c.later, c.chainFrame + 1), c.chainFrame) << run.trace();
    }
}
