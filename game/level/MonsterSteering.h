#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Geometry.h"
#include "game/level/CaveRules.h"
#include "game/level/Direction.h"

// How a monster picks its way, without a window: its walk modes, the
// steering tiles of the "Meta" layer, following the player, and which tiles
// it may enter, checked here on tiny maps; the level's rules (game/level/
// rules) steer their monsters by the same table of turns.
//
//   MonsterChoice choice = chooseFacing(grid, monster, playerTile, inRoom, draw);
//   if (!choice.stands) target = offsetTile(monster.tile, 1, choice.facing);

// The level format's walk modes; the values are the format's own.
enum class WalkMode : int32_t {
    None = 0,
    BackAndForth = 1,      // "bf"
    Clockwise = 2,         // "cw"
    CounterClockwise = 3,  // "ccw"
    Random = 4,            // "r"
    FollowPlayer = 5,      // "fp"
    FollowOrRandom = 6,    // "fpr"
};

// "bf", "cw", "ccw", "r", "fp", "fpr"; anything else is None.
WalkMode walkModeNamed(const std::string& value);
// "up", "left", "right"; anything else (and "down") faces down.
Direction facingNamed(const std::string& value);
// The facing after a blocked attempt: back-and-forth and the two turning
// modes turn, the others keep their facing and try again.
Direction turnWhenBlocked(WalkMode mode, Direction facing);
// The facing a "Go" value of the Meta layer steers to; corners depend on
// the current facing. Unknown values keep it.
Direction steerBy(const std::string& go, Direction facing);

struct MonsterView {
    WalkMode mode = WalkMode::None;
    Direction facing = Direction::Down;
    int32_t followDistance = -1;  // 0 or less: no limit
    bool ignoreRoom = false;
    vm::Point tile;
};

struct MonsterChoice {
    Direction facing;
    bool stands;  // a follower that does not follow takes no step
};

// Whether a following monster goes after the player now; dx and dy are the
// monster's tile minus the player's.
bool followsPlayer(const MonsterView& monster, int dx, int dy, bool inPlayerRoom);
// The facing a monster takes for its next step. draw is the level's random
// source; it is called only where the rules toss a coin or pick a
// random direction, so a fixed seed repeats a walk exactly.
MonsterChoice chooseFacing(const TileGrid& grid, const MonsterView& monster, const vm::Point& playerTile,
                           bool inPlayerRoom, const std::function<int()>& draw);

// The map's part of a monster's entry rule: inside the map, nothing on
// Objects, a floor neither "Collidable" nor "NarrowPassage". (The Cave adds
// the tile a dragged block is heading for.)
bool monsterMayEnter(const TileGrid& grid, const vm::Point& tile);
