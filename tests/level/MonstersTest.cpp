// Monsters played through the game binary on fixture levels, checked by the
// "monster I C R" arrivals of the trace (I counts the level's monsters in
// object order). Fixture monsters take 0.2 s a tile: 12 or 13 frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/level/FixtureRun.h"

using fixture::play;
using fixture::GameLog;

namespace {

// The first count tiles ("C R") monster index arrived on.
std::vector<std::string> route(const GameLog& run, int index, size_t count) {
    std::vector<std::string> tiles;
    const std::string prefix = "monster " + std::to_string(index) + " ";
    for (const std::string& text : run.texts(prefix))
        if (tiles.size() < count) tiles.push_back(text.substr(prefix.size()));
    return tiles;
}

}  // namespace

TEST(Monsters, WalkModesTurnAtObstaclesByTheirTables) {
    GameLog run = play("mon_walk", 1, "", 260);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // No walk mode: waits for the end of the title card, walks straight on
    // and stands at the wall.
    EXPECT_EQ(run.lines("monster 0"),
              (std::vector<std::string>{"164 monster 0 2 1", "176 monster 0 3 1", "189 monster 0 4 1"}));
    // Back and forth, from the start: turns at the narrow passage, which
    // it may not enter, and at the wall.
    EXPECT_EQ(run.frameOf("monster 1 2 3"), 13);
    EXPECT_EQ(route(run, 1, 6), (std::vector<std::string>{"2 3", "3 3", "2 3", "1 3", "2 3", "3 3"}));
    // Clockwise from facing up: up, right, down, left round its ring.
    EXPECT_EQ(route(run, 2, 9),
              (std::vector<std::string>{"1 6", "1 5", "2 5", "3 5", "3 6", "3 7", "2 7", "1 7", "1 6"}));
    // Counter-clockwise from facing up: up, left, down, right.
    EXPECT_EQ(route(run, 3, 9),
              (std::vector<std::string>{"7 6", "7 5", "6 5", "5 5", "5 6", "5 7", "6 7", "7 7", "7 6"}));
}

TEST(Monsters, SteeringTilesTurnMonstersWithoutAWalkMode) {
    // Corner arrows, by the monster's facing: "downleft" turns it from
    // right to down, "upleft" from down to left, "upright" from left to up,
    // "downright" from up to right. Straight arrows just set the facing.
    GameLog run = play("mon_walk", 2, "", 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(route(run, 0, 17), (std::vector<std::string>{"5 2", "6 2", "6 3", "6 4", "6 5", "6 6", "5 6", "4 6",
                                                           "3 6", "2 6", "2 5", "2 4", "2 3", "2 2", "3 2", "4 2",
                                                           "5 2"}));
    EXPECT_EQ(route(run, 1, 17),
              (std::vector<std::string>{"12 2", "11 2", "11 3", "11 4", "11 5", "11 6", "12 6", "13 6", "14 6",
                                        "15 6", "15 5", "15 4", "15 3", "15 2", "14 2", "13 2", "12 2"}));
}

TEST(Monsters, FollowerStandsOutOfReachThenFollowsAndHurtsOnContactBeforeItsStepEnds) {
    // Four columns away it stands, title card or not.
    GameLog still = play("mon_follow", 1, "", 220);
    ASSERT_EQ(still.exitCode, 0) << still.output;
    EXPECT_EQ(still.lines("monster"), std::vector<std::string>{}) << still.trace();

    // The player steps one tile towards it (leaving column 5 at once): it
    // follows. Its step from (3,4) towards the player starts at 186; 6
    // points to the right, its point is in the player's cell 10/16 into the
    // step (a first tick of no time, then 8 frames), well before the step
    // would end at 199.
    GameLog run = play("mon_follow", 1, "160 press Left\n", 240);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.trace(160),
              "160 step 4 4 walk\n174 arrive 4 4\n174 monster 0 2 4\n186 monster 0 3 4\n195 hurt\n"
              "195 sfx sfx_hit.wav\n199 monster 0 4 4\n232 screen Cave 1\n");
}

TEST(Monsters, FollowersInAnotherRoomFollowOnlyWithIgnoreRoomAndTheOthersWalkAtRandom) {
    GameLog run = play("mon_follow", 2, "", 300, "--seed 5");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // "IgnoreRoom": left towards the player until the wall between rooms.
    EXPECT_EQ(run.lines("monster 0"), (std::vector<std::string>{"13 monster 0 12 2", "25 monster 0 11 2",
                                                                 "38 monster 0 10 2", "50 monster 0 9 2"}));
    // Without it the follower stands.
    EXPECT_EQ(run.lines("monster 1"), std::vector<std::string>{});
    // The follower-or-random walker roams its 3 by 2 box, both ways.
    const std::vector<std::string> roam = route(run, 2, 100);
    ASSERT_GE(roam.size(), 15u) << run.trace();
    bool horizontal = false, vertical = false;
    std::string previous = "13 6";
    for (const std::string& tile : roam) {
        const int c = std::stoi(tile), r = std::stoi(tile.substr(tile.find(' ')));
        const int pc = std::stoi(previous), pr = std::stoi(previous.substr(previous.find(' ')));
        EXPECT_TRUE(c >= 12 && c <= 14 && r >= 6 && r <= 7) << tile;
        EXPECT_EQ(std::abs(c - pc) + std::abs(r - pr), 1) << previous << " to " << tile;
        horizontal |= c != pc;
        vertical |= r != pr;
        previous = tile;
    }
    EXPECT_TRUE(horizontal && vertical) << run.trace();
}

TEST(Monsters, BlockedMonsterTriesFourTimesThenOncePerFrame) {
    // Shut in on all sides, the clockwise monster turned round once at its
    // creation and stopped. From the end of the title card each frame's
    // forced step tries one direction and turns, so it faces right (where
    // the lever opens the way) every fourth frame: at 164, 168, ... The
    // lever released at 161 to 164 lets it out at 164 (arriving 13 frames
    // later), at 165 only at 168. Trying until free within one frame would
    // let it out in the lever's own frame.
    const std::vector<std::pair<int, int>> cases = {{161, 177}, {162, 177}, {163, 177}, {164, 177}, {165, 181}};
    for (const auto& [lever, arrival] : cases) {
        GameLog run = play("mon_block", 1, std::to_string(lever - 1) + " press Space\n", 200);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.frameOf("tile Objects 5 5 0"), lever) << run.trace();
        EXPECT_EQ(run.frameOf("monster 1 5 5"), arrival) << "lever at " << lever << "\n" << run.trace();
    }
}

TEST(Monsters, MonsterStopsAPushedBlock) {
    // Facing the block (a refused step), then A held and right: the
    // monster standing behind the block refuses it. Without that monster
    // the same keys push it.
    const std::string script = "170 press Right\n180 down Space\n181 press Right\n220 up Space\n";
    GameLog blocked = play("mon_block", 1, script, 230);
    ASSERT_EQ(blocked.exitCode, 0) << blocked.output;
    EXPECT_EQ(blocked.lines("step"), std::vector<std::string>{}) << blocked.trace();
    EXPECT_EQ(blocked.frameOf("sfx sfx_push_object.wav"), -1) << blocked.trace();

    GameLog free = play("mon_block", 2, script, 230);
    ASSERT_EQ(free.exitCode, 0) << free.output;
    EXPECT_EQ(free.lines("step"), (std::vector<std::string>{"181 step 2 2 push"})) << free.trace();
}

TEST(Monsters, TwoMonstersTouchingInOneFrameRestartTheLevelOnce) {
    GameLog run = play("mon_follow", 4, "", 260);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.lines("hurt"), (std::vector<std::string>{"160 hurt", "160 hurt"})) << run.trace();
    // One knockback of 0.6 s and one restart.
    EXPECT_EQ(run.lines("screen"), (std::vector<std::string>{"0 screen Cave 4", "197 screen Cave 4"})) << run.trace();
}

TEST(Monsters, PlatesToggleUnderMonstersAndSoundOnlyInThePlayersRoomOnceTheLevelHasStarted) {
    GameLog run = play("mon_plates", 1, "", 230);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Pressed on arrival, released half-way off; during the title card
    // silently, in the player's room afterwards with the plate's sound.
    EXPECT_EQ(run.trace(25, 32),
              "25 monster 0 4 4\n25 tile LowerObjects 4 4 20\n25 monster 1 13 4\n25 tile LowerObjects 13 4 20\n"
              "31 tile LowerObjects 4 4 19\n31 tile LowerObjects 13 4 19\n");
    EXPECT_EQ(run.trace(175, 182),
              "175 monster 0 4 4\n175 tile LowerObjects 4 4 20\n175 sfx sfx_use_trigger.wav\n175 monster 1 11 4\n"
              "181 tile LowerObjects 4 4 19\n181 sfx sfx_use_trigger.wav\n");
    // The other room's plate stays silent.
    EXPECT_EQ(run.trace(200, 207),
              "200 monster 0 6 4\n200 monster 1 13 4\n200 tile LowerObjects 13 4 20\n206 tile LowerObjects 13 4 19\n");
}

TEST(Monsters, SameSeedRepeatsRandomWalksAndCoinTossesExactly) {
    // A follower starting on the player's diagonal, a random walker and a
    // follower-or-random walker, around a player shut in; keys too.
    const std::string script = "170 press Left\n180 press Up\n200 press Space\n";
    GameLog first = play("mon_follow", 3, script, 420, "--seed 11");
    GameLog second = play("mon_follow", 3, script, 420, "--seed 11");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_GT(first.texts("monster").size(), 40u) << first.trace();
    // The random walker goes more than one way.
    const std::vector<std::string> walk = route(first, 1, 100);
    EXPECT_GE(std::set<std::string>(walk.begin(), walk.end()).size(), 4u) << first.trace();
    EXPECT_EQ(first.trace(), second.trace());
    // The walks come from the seed.
    GameLog other = play("mon_follow", 3, script, 420, "--seed 12");
    EXPECT_NE(first.trace(), other.trace());
}
