#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/level/CaveRules.h"

namespace vm {
class Array;
class Dictionary;
class String;
}  // namespace vm

// The puzzle wiring of a level, read from the "Abstract" objects and the
// tileset's properties without a window: which objects a switch reaches and
// what each of them does. The Cave carries the effects out on its layers.
//
//   auto names = targetNames(objects, geometry, leverTile, true);
//   for (Dictionary* target : targetObjects(objects, names))
//       TargetEffect effect = targetEffect(target, true, gidThere);

// The first GID, in tileset order, whose properties hold key with the string
// value; 0 when there is none (and a tile set to 0 is cleared).
uint32_t gidWithProperty(const vm::Dictionary* tileProperties, const char* key, const char* value);

// The names the trigger objects standing on switchTile give, in group order
// and within an object in property order: every property whose value is the
// empty string, apart from the reader's own keys. When the switch turns off
// (on false) objects with "OnOnly" give none.
std::vector<std::string> targetNames(const vm::Array* objects, const LevelGeometry& geometry,
                                     const vm::Point& switchTile, bool on);
// The objects whose "name" is one of names, in group order, each once.
std::vector<vm::Dictionary*> targetObjects(const vm::Array* objects, const std::vector<std::string>& names);
// A trigger object's target name that no object carries: a level author's
// mistake, reported by the game and otherwise ignored.
struct MissingTarget {
    std::string trigger;  // the trigger object's "name"
    std::string target;
};
std::vector<MissingTarget> missingTargets(const vm::Array* objects, const LevelGeometry& geometry,
                                          const vm::Point& switchTile, bool on);

// What a target does when its switch turns on or off. A target works on
// LowerObjects with "Lower", else on Objects; gidThere is the GID on that
// layer at the target's tile.
struct TargetEffect {
    enum Kind { None, Remove, Deploy };
    Kind kind = None;
    bool lower = false;
    std::string deployName;  // for Deploy: the "DeployName" of the tile to put down
};
bool worksOnLowerLayer(const vm::Dictionary* target);
TargetEffect targetEffect(const vm::Dictionary* target, bool on, uint32_t gidThere);

// The first object standing on tile that has "Time", or null; and its
// "Time".
vm::Dictionary* timerObjectAt(const vm::Array* objects, const LevelGeometry& geometry, const vm::Point& tile);
vm::String* timeValueAt(const vm::Array* objects, const LevelGeometry& geometry, const vm::Point& tile);
// Whether text is a whole decimal number (what a "Time" in milliseconds
// must be); the game still reads anything else the way atoi does.
bool isDecimalNumber(const std::string& text);
// The object's "name", or the empty string.
std::string objectName(const vm::Dictionary* object);
