/*
 * Turns the level format's walk-mode and facing words into values and decides a monster's next
 * facing and which tiles it may enter, using only a TileGrid, a MonsterView and a supplied random
 * draw. chooseFacing is the entry point: followers consult followsPlayer, random walkers call
 * draw, and the other modes read the "Go" property of their Meta tile through steerBy.
 * turnWhenBlocked and monsterMayEnter serve the caller's retry after a blocked step.
 */
#include "game/level/MonsterSteering.h"

#include <cstdlib>

#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "game/level/PropertyText.h"

using namespace vm;

// Matching is exact and case-sensitive.
WalkMode walkModeNamed(const std::string& value) {
    if (value == "bf") return WalkMode::BackAndForth;
    if (value == "cw") return WalkMode::Clockwise;
    if (value == "ccw") return WalkMode::CounterClockwise;
    if (value == "r") return WalkMode::Random;
    if (value == "fp") return WalkMode::FollowPlayer;
    if (value == "fpr") return WalkMode::FollowOrRandom;
    return WalkMode::None;
}

Direction facingNamed(const std::string& value) {
    if (value == "up") return Direction::Up;
    if (value == "left") return Direction::Left;
    if (value == "right") return Direction::Right;
    return Direction::Down;
}

Direction turnWhenBlocked(WalkMode mode, Direction facing) {
    // Rows: bf, cw, ccw; columns: up, down, left, right.
    static const Direction turns[3][4] = {
        {Direction::Down, Direction::Up, Direction::Right, Direction::Left},
        {Direction::Right, Direction::Left, Direction::Up, Direction::Down},
        {Direction::Left, Direction::Right, Direction::Down, Direction::Up},
    };
    // The row is the mode value minus one: bf 0, cw 1, ccw 2. For example, cw facing Up turns
    // Right, and ccw facing Up turns Left.
    const int row = int(mode) - int(WalkMode::BackAndForth);
    if (row < 0 || row > 2) return facing;
    // The column is the Direction value, so Up, Down, Left and Right must stay 0 to 3.
    return turns[row][int(facing)];
}

Direction steerBy(const std::string& go, Direction facing) {
    // The straight words steer regardless of facing. For a corner, "upleft" facing Down gives
    // Left, and facing Right gives Up.
    if (go == "up") return Direction::Up;
    if (go == "down") return Direction::Down;
    if (go == "left") return Direction::Left;
    if (go == "right") return Direction::Right;
    // Columns: facing up, down, left, right.
    struct Corner {
        const char* name;
        Direction turns[4];
    };
    static const Corner corners[] = {
        {"upleft", {Direction::Up, Direction::Left, Direction::Left, Direction::Up}},
        {"upright", {Direction::Up, Direction::Right, Direction::Up, Direction::Right}},
        {"downleft", {Direction::Left, Direction::Down, Direction::Left, Direction::Down}},
        {"downright", {Direction::Right, Direction::Down, Direction::Down, Direction::Right}},
    };
    for (const Corner& corner : corners)
        if (go == corner.name) return corner.turns[int(facing)];
    return facing;
}

bool followsPlayer(const MonsterView& monster, int dx, int dy, bool inPlayerRoom) {
    // Outside the player's room, only a monster with ignoreRoom follows. Within reach, both gaps
    // must fit: with distance 2, dx = -2 and dy = 3 does not follow.
    if (!inPlayerRoom && !monster.ignoreRoom) return false;
    return monster.followDistance < 1 ||
           (std::abs(dx) <= monster.followDistance && std::abs(dy) <= monster.followDistance);
}

MonsterChoice chooseFacing(const TileGrid& grid, const MonsterView& monster, const Point& playerTile,
                           bool inPlayerRoom, const std::function<int()>& draw) {
    WalkMode mode = monster.mode;
    if (mode == WalkMode::FollowPlayer || mode == WalkMode::FollowOrRandom) {
        const int dx = int(monster.tile.x - playerTile.x), dy = int(monster.tile.y - playerTile.y);
        if (followsPlayer(monster, dx, dy, inPlayerRoom)) {
            // The axis with the larger gap wins, and a tie goes horizontal on an odd draw. dx <= 0
            // puts the player to the right or in the same column: dx = -3 and dy = 1 gives Right.
            const bool horizontal = std::abs(dx) != std::abs(dy) ? std::abs(dx) > std::abs(dy) : draw() % 2 == 1;
            if (horizontal) return {dx <= 0 ? Direction::Right : Direction::Left, false};
            return {dy <= 0 ? Direction::Down : Direction::Up, false};
        }
        // FollowPlayer stands still when not following; FollowOrRandom walks as Random.
        if (mode == WalkMode::FollowPlayer) return {monster.facing, true};
        mode = WalkMode::Random;
    }
    if (mode == WalkMode::Random) return {Direction(draw() % 4), false};
    // A gid of 0 means no steering tile, and a tile without "Go" keeps the current facing.
    const uint32_t steering = grid.gidAt(TileLayer::Meta, monster.tile);
    Dictionary* properties = steering ? grid.propertiesOf(steering) : nullptr;
    String* go = properties ? propertyText(properties, "Go") : nullptr;
    return {go ? steerBy(go->str(), monster.facing) : monster.facing, false};
}

bool monsterMayEnter(const TileGrid& grid, const Point& tile) {
    if (!grid.geometry().contains(tile)) return false;
    // Any nonzero gid on Objects blocks the tile.
    if (grid.gidAt(TileLayer::Objects, tile) > 0) return false;
    return !grid.tileHas(TileLayer::Floor, tile, "Collidable") && !grid.tileHas(TileLayer::Floor, tile, "NarrowPassage");
}
