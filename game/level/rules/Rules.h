#pragma once

#include <cstdint>
#include <vector>

#include "game/level/rules/LevelEvent.h"
#include "game/level/rules/LevelState.h"
#include "game/level/rules/LevelTable.h"

// The rules of a level: one function that advances a LevelState by one
// frame for that frame's keys and reports what happened, and the queries a
// view, a replay or a search need. Pure: nothing here draws, plays, waits or
// reads anything but the state and its table.
//
//   LevelState state = rules::start(table, seed);
//   LevelEvents events;
//   for (uint32_t f = 0;; ++f) rules::step(state, table, keysOf(f), fixedstep::delta(f), events);
namespace rules {

// A key of the keyboard (virtual-key code) going down or up.
struct KeyEvent {
    int32_t keyCode;
    bool pressed;
    bool repeat = false;
};

// The frame times of a walking and a dragging step and of the title card,
// the wait of the exit before the next level, in seconds.
constexpr float kWalkSeconds = 0.22f;
constexpr float kDragSeconds = 0.5f;
constexpr float kTitleCardSeconds = 2.5f;

// The player's finished steps that Select can undo: for each, the level as
// the step began (without its tile layers), and the tiles written since, so a
// long history costs the changes, not copies of the map.
struct UndoHistory {
    struct TileWrite {
        uint8_t layer;  // 1 Objects, 2 LowerObjects
        uint32_t cell;
        uint32_t before;
    };
    struct Entry {
        LevelState state;
        std::vector<TileWrite> writes;
    };
    std::vector<Entry> entries;
    // Bytes held, for the benchmarks.
    size_t bytes() const;
};

// The level as it is built: the title card showing, monsters with a walk
// already on their way, the generator seeded with seed.
// events, when given, receive what the build shows: the monsters' first
// steps, the player idling.
LevelState start(const LevelTable& table, unsigned seed, LevelEvents* events = nullptr);
// One key event, handled at once (between frames). With a history, each
// step the player begins is recorded and Select undoes the last; without
// one Select does nothing.
void key(LevelState& state, const LevelTable& table, const KeyEvent& key, LevelEvents& events,
         UndoHistory* history = nullptr);
// One frame of dt seconds.
void advance(LevelState& state, const LevelTable& table, float dt, LevelEvents& events,
             UndoHistory* history = nullptr);
// The frame's keys, then the frame.
void step(LevelState& state, const LevelTable& table, const std::vector<KeyEvent>& keys, float dt,
          LevelEvents& events, UndoHistory* history = nullptr);

// The player stands still and decides: playing, no step or drag under way,
// no key held.
bool isDeciding(const LevelState& state);
// The tile the player stands on.
vm::Point playerTile(const LevelState& state, const LevelTable& table);

// Frames a walking and a dragging step take at the fixed step, started by a
// key and chained at the end of a step, and frames of the title card; read
// from the rules by running them on a small level.
struct StepFrames {
    int walkByKey, walkChained, dragByKey, titleCard;
};
StepFrames stepFrames();

}  // namespace rules
