#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/level/CaveRules.h"
#include "game/level/Direction.h"
#include "game/level/MonsterSteering.h"
#include "game/level/TriggerIndex.h"

// What a level is and never stops being, read once from its TMX map: the
// floor and the steering tiles, what every tile of the tileset means to the
// rules, the wiring of switches, plates and targets, the monsters' walk data
// and the spawn point. The state of a level (LevelState) refers to it and
// never changes it, so any number of states share one table.
//
//   LevelTable table;
//   std::string problem;
//   if (!table.load("game/5.tmx", 5, 16, problem)) fail(problem);
//   LevelState state = rules::start(table, seed);

// What one GID means to the rules: its tileset properties, read once.
struct TileMeaning {
    bool known = false;  // the tileset has properties for it
    bool collidable = false, narrow = false, draggable = false, damage = false, levelEnd = false, key = false,
         door = false;
    // "Switch" with its kind K; the state is the value of K ("on" or not),
    // when the tile has one.
    bool isSwitch = false, hasState = false, stateOn = false, lever = false, timed = false;
    uint32_t gidIfOn = 0, gidIfOff = 0;  // the kind's first "on" and "off" tiles
    // A "Time" property, read by a timer's expiry.
    bool hasTime = false, timeOn = false;
    std::string go;  // "Go" of the Meta layer
};

struct MonsterSetup {
    WalkMode mode = WalkMode::None;
    Direction facing = Direction::Down;
    int32_t followDistance = -1;
    bool ignoreRoom = false;
    bool walks = false;  // has "Walk": steps at creation
    float stepTime = 0.6f;
    vm::Point position;
};

class LevelTable {
public:
    // Reads the map at path (a name the engine's file access resolves). The
    // player's sprite height places sprites on rows. False with problem set
    // when the level cannot be played.
    bool load(const std::string& path, int level, float playerHeight, std::string& problem);

    int level = 0;
    LevelGeometry geometry;
    float playerHeight = 16;
    int columns = 0, rows = 0;
    vm::Point spawn;
    std::vector<uint32_t> floor, meta, objects, lower;  // GIDs, row by row
    std::vector<MonsterSetup> monsters;
    TriggerIndex triggers;
    // The tiles each layer's tileset can show: others are not put down.
    uint32_t objectsFirst = 0, objectsEnd = 0, lowerFirst = 0, lowerEnd = 0;
    uint32_t timeOnGid = 0, timeOffGid = 0;

    const TileMeaning& meaning(uint32_t gid) const {
        return gid < meanings_.size() ? meanings_[gid] : none_;
    }
    // Gives gid a meaning: for tables built in code rather than read.
    void define(uint32_t gid, const TileMeaning& meaning) {
        if (gid >= meanings_.size()) meanings_.resize(gid + 1);
        meanings_[gid] = meaning;
    }
    bool inside(int column, int row) const { return column >= 0 && row >= 0 && column < columns && row < rows; }
    size_t cell(int column, int row) const { return size_t(row) * size_t(columns) + size_t(column); }

private:
    std::vector<TileMeaning> meanings_;
    TileMeaning none_;
};
