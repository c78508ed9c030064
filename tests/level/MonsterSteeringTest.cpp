// How monsters choose their way, on tiny levels without a window.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/level/MonsterSteering.h"
#include "tests/level/TinyLevel.h"
#include "tests/support/PoolTest.h"

using namespace vm;

namespace {

// Every test below runs as a PoolTest; this fixture adds nothing of its own.
struct MonsterSteering : test::PoolTest {};

// One-letter aliases keep each expected-direction table to one short row.
constexpr Direction U = Direction::Up, D = Direction::Down, L = Direction::Left, R = Direction::Right;
// The order up, down, left, right matches the "after" arrays below, which are indexed by
// int(facing), so those tables assume Up, Down, Left and Right convert to 0 to 3 in that order.
const Direction kAll[] = {U, D, L, R};

// A random source that hands out the given numbers and counts its calls.
struct Draws {
    // The numbers handed out, in order; asking for more than were given makes values.at throw, so
    // an unexpected draw fails the test.
    std::vector<int> values;
    size_t taken = 0;
    // The returned function captures this, so the Draws must outlive it and stay in place; the
    // tests keep each one as a local next to the call.
    std::function<int()> source() {
        return [this] { return values.at(taken++); };
    }
};

// Only mode, facing and tile are set; every other view field keeps its default.
MonsterView monster(WalkMode mode, Direction facing, Point tile) {
    MonsterView view;
    view.mode = mode;
    view.facing = facing;
    view.tile = tile;
    return view;
}

}  // namespace

// Names match exactly and in lower case: "BF", a trailing space or an empty name give
// WalkMode::None, and any unknown facing, "Up" and "" included, gives Down.
TEST_F(MonsterSteering, ObjectValuesNameModesAndFacingsExactly) {
    const std::pair<const char*, WalkMode> modes[] = {
        {"bf", WalkMode::BackAndForth}, {"cw", WalkMode::Clockwise},   {"ccw", WalkMode::CounterClockwise},
        {"r", WalkMode::Random},        {"fp", WalkMode::FollowPlayer}, {"fpr", WalkMode::FollowOrRandom},
        {"", WalkMode::None},           {"BF", WalkMode::None},         {"fp ", WalkMode::None},
    };
    for (const auto& [name, mode] : modes) EXPECT_EQ(walkModeNamed(name), mode) << name;
    const std::pair<const char*, Direction> facings[] = {{"up", U},   {"left", L}, {"right", R},
                                                         {"down", D}, {"Up", D},   {"", D}};
    for (const auto& [name, facing] : facings) EXPECT_EQ(facingNamed(name), facing) << name;
}

// Only the three fixed-turn modes change the facing when blocked; the others keep it, e.g.
// Clockwise facing Left turns Up.
TEST_F(MonsterSteering, BlockedMonstersTurnByTheirModesTable) {
    struct Row {
        WalkMode mode;
        Direction after[4];  // facing up, down, left, right
    };
    const Row rows[] = {
        {WalkMode::BackAndForth, {D, U, R, L}},
        {WalkMode::Clockwise, {R, L, U, D}},
        {WalkMode::CounterClockwise, {L, R, D, U}},
        {WalkMode::None, {U, D, L, R}},
        {WalkMode::Random, {U, D, L, R}},
        {WalkMode::FollowPlayer, {U, D, L, R}},
        {WalkMode::FollowOrRandom, {U, D, L, R}},
    };
    for (const Row& row : rows)
        for (Direction facing : kAll)
            EXPECT_EQ(turnWhenBlocked(row.mode, facing), row.after[int(facing)])
                << int(row.mode) << " facing " << directionName(facing);
}

// Straight values set the facing whatever it was; a corner value turns only the two facings that
// run into it, e.g. "upleft" turns a monster facing down to left and one facing right to up, and
// leaves up and left as they are.
TEST_F(MonsterSteering, GoValuesSetTheFacingOrTurnAtCornersByTheCurrentFacing) {
    struct Row {
        const char* go;
        Direction after[4];  // facing up, down, left, right
    };
    const Row rows[] = {
        {"up", {U, U, U, U}},          {"down", {D, D, D, D}},        {"left", {L, L, L, L}},
        {"right", {R, R, R, R}},       {"upleft", {U, L, L, U}},      {"upright", {U, R, U, R}},
        {"downleft", {L, D, L, D}},    {"downright", {R, D, D, R}},   {"sideways", {U, D, L, R}},
        {"", {U, D, L, R}},            {"Up", {U, D, L, R}},
    };
    for (const Row& row : rows)
        for (Direction facing : kAll)
            EXPECT_EQ(steerBy(row.go, facing), row.after[int(facing)]) << row.go << " facing " << directionName(facing);
}

// The meta grid marks tiles (0,0) and (0,1); (2,2) carries no mark, and the player stands far off
// at (4,2).
TEST_F(MonsterSteering, SteeringTilesTurnOnlyTheModesWithoutChoiceAndNeverDrawFromTheGenerator) {
    tiny::Level level({".....", ".....", "....."});
    level.meta({"3....", "g....", "....."});
    Draws none;
    for (WalkMode mode : {WalkMode::None, WalkMode::BackAndForth, WalkMode::Clockwise, WalkMode::CounterClockwise}) {
        // "downleft" turns a monster facing right downwards.
        MonsterChoice on = chooseFacing(level, monster(mode, R, Point(0, 0)), Point(4, 2), true, none.source());
        EXPECT_EQ(on.facing, D) << int(mode);
        EXPECT_FALSE(on.stands);
        // An unknown "Go", or no steering tile, keeps the facing.
        EXPECT_EQ(chooseFacing(level, monster(mode, R, Point(0, 1)), Point(4, 2), true, none.source()).facing, R);
        EXPECT_EQ(chooseFacing(level, monster(mode, L, Point(2, 2)), Point(4, 2), true, none.source()).facing, L);
    }
    // Across all four modes and twelve calls, none of them asked the generator for a number.
    EXPECT_EQ(none.taken, 0u);

    // A random walker ignores the tile: one draw, modulo 4.
    Draws draws{{6}};
    // The single draw 6 gives 6 mod 4 = 2, which is Left in the up, down, left, right order.
    EXPECT_EQ(chooseFacing(level, monster(WalkMode::Random, R, Point(0, 0)), Point(4, 2), true, draws.source()).facing,
              L);
    EXPECT_EQ(draws.taken, 1u);
}

// The longer axis wins, e.g. from (1,3) to the player at (4,4), dx 3 beats dy 1, so the facing is
// Right. Equal distances, including standing on the player, cost one draw: an odd draw goes across
// and an even one goes along the column.
TEST_F(MonsterSteering, FollowersHeadForThePlayerAlongTheLongerDistanceAndTossACoinOnDiagonals) {
    tiny::Level level(std::vector<std::string>(9, "........."));
    const Point player(4, 4);
    struct Case {
        Point tile;
        std::vector<int> draws;
        Direction facing;
    };
    const Case cases[] = {
        {Point(1, 3), {}, R},   // farther across: right
        {Point(7, 5), {}, L},   // left
        {Point(3, 0), {}, D},   // farther down: down
        {Point(5, 8), {}, U},   // up
        {Point(2, 2), {1}, R},  // a diagonal: odd goes across
        {Point(2, 2), {4}, D},  // even goes along the column
        {Point(6, 6), {3}, L},
        {Point(6, 6), {0}, U},
        {Point(4, 4), {0}, D},  // on the player: "down" when dy is 0
        {Point(4, 4), {1}, R},
    };
    for (WalkMode mode : {WalkMode::FollowPlayer, WalkMode::FollowOrRandom})
        for (const Case& c : cases) {
            Draws draws{c.draws};
            const MonsterChoice choice = chooseFacing(level, monster(mode, U, c.tile), player, true, draws.source());
            EXPECT_EQ(choice.facing, c.facing) << c.tile.x << "," << c.tile.y;
            EXPECT_FALSE(choice.stands);
            // A draw is taken only on ties, so unequal distances must leave the generator
            // untouched.
            EXPECT_EQ(draws.taken, c.draws.size());
        }
}

// The distance is checked per axis, not summed: (-3,3) within 3 follows, but (4,0) does not. A
// distance of 0 or below sets no limit. Outside the player's room only ignoreRoom allows
// following, and the distance check still applies.
TEST_F(MonsterSteering, FollowingNeedsThePlayersRoomOrIgnoreRoomAndTheDistance) {
    struct Case {
        int dx, dy, distance;
        bool inRoom, ignoreRoom, follows;
    };
    const Case cases[] = {
        {4, 0, 3, true, false, false},  {3, 0, 3, true, false, true},  {-3, 3, 3, true, false, true},
        {0, -4, 3, true, false, false}, {9, 9, 0, true, false, true},  {9, 9, -1, true, false, true},
        {1, 0, 3, false, false, false}, {1, 0, 3, false, true, true},  {5, 0, 3, false, true, false},
    };
    for (const Case& c : cases) {
        MonsterView view;
        view.followDistance = c.distance;
        view.ignoreRoom = c.ignoreRoom;
        EXPECT_EQ(followsPlayer(view, c.dx, c.dy, c.inRoom), c.follows)
            << c.dx << "," << c.dy << " within " << c.distance << " room " << c.inRoom << " ignore " << c.ignoreRoom;
    }

    // Not following, "fp" stands without drawing and "fpr" walks at random.
    tiny::Level level(std::vector<std::string>(9, "........."));
    // At (0,4) the monster is 4 columns from the player at (4,4), beyond its distance of 3, so it
    // does not follow.
    MonsterView far = monster(WalkMode::FollowPlayer, L, Point(0, 4));
    far.followDistance = 3;
    Draws none;
    const MonsterChoice stands = chooseFacing(level, far, Point(4, 4), true, none.source());
    EXPECT_TRUE(stands.stands);
    EXPECT_EQ(stands.facing, L);
    EXPECT_EQ(none.taken, 0u);
    far.mode = WalkMode::FollowOrRandom;
    // The draw 5 gives 5 mod 4 = 1, which is Down.
    Draws draws{{5}};
    const MonsterChoice roams = chooseFacing(level, far, Point(4, 4), true, draws.source());
    EXPECT_FALSE(roams.stands);
    EXPECT_EQ(roams.facing, D);
    EXPECT_EQ(draws.taken, 1u);
}

// Tiles (0,0) and (1,0) carry the first grid's marks, (2,1) and (1,2) hold objects, and (3,0) has
// only a lower-layer mark, which does not block. The last four cases lie just outside the 4 by 3
// map on each side.
TEST_F(MonsterSteering, MonstersKeepOffWallsNarrowPassagesObjectsAndTheMapsEdge) {
    tiny::Level level({"#n..", "....", "...."});
    level.objects({"....", "..B.", ".O.."}).lower({"...P", "....", "...."});
    struct Case {
        Point tile;
        bool enters;
    };
    const Case cases[] = {
        {Point(0, 0), false},  {Point(1, 0), false}, {Point(2, 1), false}, {Point(1, 2), false},
        {Point(3, 0), true},   {Point(0, 1), true},  {Point(-1, 1), false}, {Point(4, 1), false},
        {Point(2, -1), false}, {Point(2, 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(monsterMayEnter(level, c.tile), c.enters) << c.tile.x << "," << c.tile.y;
}
