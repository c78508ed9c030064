#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/level/Direction.h"
#include "game/level/rules/GnuRandom.h"
#include "game/level/rules/Timeline.h"

// Everything about a running level that changes, as plain copyable data:
// the two changing tile layers, the player, the monsters, keys, the phase,
// the countdowns under way, the random generator and the keys held. A copy
// is a snapshot: the rules advance the copy exactly as they would the
// original. The names follow the level's own (facing, upHeld, dragging,
// objectMoving ...).
//
//   LevelState snapshot = state;          // undo, search, saving mid-level
//   rules::step(state, table, keys, dt, events);
//   bool same = snapshot == state;
struct MonsterState {
    vm::Point position;
    Direction facing = Direction::Down;
    bool moving = false;
    int32_t retries = 0;
    vm::Point leavingTile;
    bool operator==(const MonsterState& o) const {
        return position == o.position && facing == o.facing && moving == o.moving && retries == o.retries &&
               leavingTile == o.leavingTile;
    }
};

struct LevelState {
    uint32_t frame = 0;  // frames since the level's screen came up
    unsigned seed = 0;

    // Tile layers that triggers, blocks and keys change (GIDs, row by row).
    std::vector<uint32_t> objects, lower;

    // The player.
    vm::Point position;  // bottom-left corner, map points
    bool upHeld = false, downHeld = false, leftHeld = false, rightHeld = false;
    Direction facing = Direction::Down;
    int32_t walkFrame = 2;
    int32_t keyCount = 0;
    bool moving = false, dragging = false, pushing = false, objectMoving = false;
    uint32_t draggedGid = 0;
    vm::Point targetTile, objectFromTile, objectToTile, leavingTile;

    // The phase: title card, playing, paused (menuIndex), knockback, level end.
    bool blocked = true;
    bool titleCard = true;
    bool paused = false;
    int32_t menuIndex = 0;
    bool hurt = false;
    bool ended = false;
    bool restartDue = false;  // the level starts again once this frame is over
    bool undoDue = false;     // Select came during a step: undo once it ends

    int32_t activeTimers = 0;
    std::vector<MonsterState> monsters;
    GnuRandom random;
    timeline::Timeline countdowns;
    vm::Point shownRoom;

    // Keys held, each with the button state (0 playing, 1 the menu) its
    // press came in; -1 for a repeat of a key pressed elsewhere.
    std::vector<std::pair<int32_t, int32_t>> keysDown;
    int32_t buttonState = 0;

    // Whole-state equality and hash, for searches over states (the frame
    // count is left out: the same level at another time is the same state).
    bool operator==(const LevelState& other) const;
    bool operator!=(const LevelState& other) const { return !(*this == other); }
    uint64_t hash() const;
};
