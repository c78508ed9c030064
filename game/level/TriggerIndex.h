#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Geometry.h"
#include "game/level/CaveRules.h"

namespace vm {
class Array;
class Dictionary;
}  // namespace vm

// The puzzle wiring of a level, read once at load from the "Abstract"
// objects and the tileset's properties and kept as plain data: which
// objects a switch's tile reaches when it turns on or off, what each of
// them does, and the first tile holding a property value. Play then looks
// wiring up by tile and name instead of scanning every object for every
// trigger, so a chain of thousands of plates costs one lookup a link.
//
//   TriggerIndex index;
//   if (!index.build(objects, geometry, tileProperties, problem)) refuse(problem);
//   for (uint32_t t : index.targetsOf(plateTile, true)) act(index.object(t));

// How a target object acts, from its properties: "Lower" works on
// LowerObjects instead of Objects; "DeployOnRemoveOff" overrides
// "DeployOnly" and "RemoveOnly".
struct TargetWiring {
    bool lower = false;
    bool deployOnly = false;
    bool removeOnly = false;
    bool deployOnRemoveOff = false;
    bool deploys = false;    // has "Deploy"
    std::string deployName;  // its value: the "DeployName" of the tile put down
};
TargetWiring targetWiringOf(const vm::Dictionary* object);

// What a target does when its switch turns on or off; gidThere is the GID
// on the target's layer at its tile.
struct TargetEffect {
    enum Kind { None, Remove, Deploy };
    Kind kind = None;
    bool lower = false;
    std::string deployName;  // for Deploy
};
TargetEffect targetEffect(const TargetWiring& wiring, bool on, uint32_t gidThere);

// A timer's "Time" in milliseconds, read as the C library's atoi reads it
// but clamped instead of overflowing; status says what a level author
// should hear about the text.
struct TimeValue {
    enum Status { Number, Empty, NotNumber, TooLarge };
    int32_t milliseconds = 0;
    Status status = Number;
};
TimeValue readTime(const std::string& text);

// The object's "name", or the empty string.
std::string objectName(const vm::Dictionary* object);

class TriggerIndex {
public:
    // The most trigger-to-target links a level may hold: twenty times a
    // chain of 5000 plates, at 8 bytes a link.
    static constexpr size_t kMaxLinks = 100000;

    // One object of "Abstract", as the wiring needs it.
    struct Object {
        std::string name;
        vm::Point tile;
        TargetWiring wiring;
        uint32_t deployGid = 0;  // the tile "Deploy" names; 0 when none has it
        bool hasTime = false;
        std::string time;  // "Time", when it has one
        bool targeted = false;  // some trigger object names it
    };
    // A name a trigger object gives that no object carries.
    struct MissingTarget {
        std::string trigger;  // the trigger object's "name"
        std::string target;
    };

    // Reads the wiring; false with problem set ("trigger objects naming
    // more than ...") when it is too large to keep.
    bool build(const vm::Array* objects, const LevelGeometry& geometry, const vm::Dictionary* tileProperties,
               std::string& problem);

    const Object& object(uint32_t index) const { return objects_[index]; }
    size_t objectCount() const { return objects_.size(); }
    // The objects the trigger objects on switchTile name, in group order,
    // each once; turning off, objects with "OnOnly" name none.
    const std::vector<uint32_t>& targetsOf(const vm::Point& switchTile, bool on) const;
    // The names the trigger objects on switchTile give that no object
    // carries (an empty "Time" is a timer's mistake, not a name).
    const std::vector<MissingTarget>& missingAt(const vm::Point& switchTile) const;
    // The first object on tile with "Time", in group order; null if none.
    const Object* timerAt(const vm::Point& tile) const;
    // The first GID, in tileset order, whose properties hold key with the
    // string value; 0 when there is none.
    uint32_t gidWith(const std::string& key, const std::string& value) const;
    size_t links() const { return links_; }

    // Tiles whose triggers can reach their own tile again, in order (the
    // first repeated at the end); empty when the wiring cannot run in a
    // circle. A target tile is followed into the trigger objects standing
    // there, since the target may put a block onto a plate or lift one off.
    std::vector<vm::Point> findCycle() const;

private:
    struct Switch {
        std::vector<uint32_t> on, off;
        std::vector<MissingTarget> missing;
    };
    static uint64_t keyOf(const vm::Point& tile);

    std::vector<Object> objects_;
    std::unordered_map<uint64_t, Switch> switches_;
    std::unordered_map<uint64_t, uint32_t> timers_;
    std::unordered_map<std::string, uint32_t> gids_;  // key '\0' value -> GID
    size_t links_ = 0;
};
