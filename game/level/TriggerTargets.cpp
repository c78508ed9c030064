/*
 * Answers wiring questions straight from the map's object array and tile properties, rescanning
 * them on every call instead of keeping tables. Target names come from the trigger objects on a
 * switch tile. Target objects are matched to those names through their name property. Each
 * target's own properties then decide its effect against the GID at its tile.
 */
#include "game/level/TriggerTargets.h"

#include <algorithm>
#include <cctype>

#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "game/level/PropertyText.h"

using namespace vm;

namespace {

// Keys the map reader puts on every object; never target names.
bool isReaderKey(const std::string& key) {
    return key == "name" || key == "gid" || key == "type" || key == "x" || key == "y";
}

bool contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

uint32_t gidWithProperty(const Dictionary* tileProperties, const char* key, const char* value) {
    if (!tileProperties) return 0;
    for (const Dictionary::Element& tile : *tileProperties) {
        auto* properties = dynamic_cast<Dictionary*>(tile.value());
        if (!properties) continue;
        for (const Dictionary::Element& property : *properties) {
            auto* text = dynamic_cast<String*>(property.value());
            // The first match in tile order, then property order, is returned; a non-string value
            // never matches.
            if (text && std::string(property.stringKey()) == key && text->str() == value)
                return static_cast<uint32_t>(tile.intKey());
        }
    }
    return 0;
}

std::string objectName(const Dictionary* object) {
    String* name = object ? propertyText(object, "name") : nullptr;
    return name ? name->str() : std::string();
}

namespace {

// The names one trigger object gives, in its property order.
void appendTargetNames(const Dictionary* object, std::vector<std::string>& names) {
    for (const Dictionary::Element& property : *object) {
        auto* value = dynamic_cast<String*>(property.value());
        const std::string key = property.stringKey();
        if (value && value->str().empty() && !isReaderKey(key)) names.push_back(key);
    }
}

// The trigger objects standing on switchTile that act for this state.
std::vector<const Dictionary*> triggerObjects(const Array* objects, const LevelGeometry& geometry,
                                              const Point& switchTile, bool on) {
    std::vector<const Dictionary*> triggers;
    if (!objects) return triggers;
    for (Object* o : *objects) {
        auto* object = dynamic_cast<Dictionary*>(o);
        if (!object || !(geometry.objectTile(object) == switchTile)) continue;
        // Turning off, OnOnly objects give no names at all; turning on, they act like any other
        // object.
        if (!on && object->find("OnOnly")) continue;
        triggers.push_back(object);
    }
    return triggers;
}

// Only reached from missingTargets, whose loop has no triggers when objects is null, so the array
// is never null here.
bool isObjectName(const Array* objects, const std::string& name) {
    for (Object* o : *objects)
        if (auto* object = dynamic_cast<Dictionary*>(o); object && objectName(object) == name) return true;
    return false;
}

}  // namespace

std::vector<std::string> targetNames(const Array* objects, const LevelGeometry& geometry, const Point& switchTile,
                                     bool on) {
    std::vector<std::string> names;
    // Names are appended per trigger without removing repeats, so a name given twice appears
    // twice.
    for (const Dictionary* trigger : triggerObjects(objects, geometry, switchTile, on))
        appendTargetNames(trigger, names);
    return names;
}

std::vector<Dictionary*> targetObjects(const Array* objects, const std::vector<std::string>& names) {
    std::vector<Dictionary*> targets;
    if (!objects) return targets;
    for (Object* o : *objects) {
        auto* object = dynamic_cast<Dictionary*>(o);
        // Each array object is tested once, so repeated names still yield it once. Order follows
        // the array: names {"B", "A"} give A's object first if it comes first.
        if (object && propertyText(object, "name") && contains(names, objectName(object))) targets.push_back(object);
    }
    return targets;
}

std::vector<MissingTarget> missingTargets(const Array* objects, const LevelGeometry& geometry,
                                          const Point& switchTile, bool on) {
    std::vector<MissingTarget> missing;
    for (const Dictionary* trigger : triggerObjects(objects, geometry, switchTile, on)) {
        std::vector<std::string> names;
        appendTargetNames(trigger, names);
        // Unmatched names are reported per trigger, so two triggers naming the same absent object
        // give two entries.
        for (const std::string& name : names)
            if (!isObjectName(objects, name)) missing.push_back({objectName(trigger), name});
    }
    return missing;
}

bool worksOnLowerLayer(const Dictionary* target) {
    return target->find("Lower") != nullptr;
}

TargetEffect targetEffect(const Dictionary* target, bool on, uint32_t gidThere) {
    TargetEffect effect;
    effect.lower = worksOnLowerLayer(target);
    bool deployOnly = target->find("DeployOnly") != nullptr;
    bool removeOnly = target->find("RemoveOnly") != nullptr;
    // With DeployOnRemoveOff, on=true makes the target deploy-only and on=false remove-only.
    // Turning off over GID 7 gives Remove; over GID 0 it gives None.
    if (target->find("DeployOnRemoveOff")) {
        deployOnly = on;
        removeOnly = !on;
    }
    // A present tile is removed before anything is deployed: a plain
    // target toggles between the two.
    if (!deployOnly && gidThere != 0) {
        effect.kind = TargetEffect::Remove;
        return effect;
    }
    // Looked up only after the removal case, so a target without Deploy yields None over an empty
    // tile.
    String* deploy = propertyText(target, "Deploy");
    if (!removeOnly && deploy) {
        effect.kind = TargetEffect::Deploy;
        effect.deployName = deploy->str();
    }
    return effect;
}

Dictionary* timerObjectAt(const Array* objects, const LevelGeometry& geometry, const Point& tile) {
    if (!objects) return nullptr;
    for (Object* o : *objects) {
        auto* object = dynamic_cast<Dictionary*>(o);
        // Returns the first match in array order; a Time set to the empty string still counts.
        if (object && geometry.objectTile(object) == tile && propertyText(object, "Time")) return object;
    }
    return nullptr;
}

String* timeValueAt(const Array* objects, const LevelGeometry& geometry, const Point& tile) {
    Dictionary* timer = timerObjectAt(objects, geometry, tile);
    return timer ? propertyText(timer, "Time") : nullptr;
}

bool isDecimalNumber(const std::string& text) {
    // One sign is allowed, and only before digits: "+" alone, "" and "1.5" give false, while "-12"
    // gives true.
    size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}
