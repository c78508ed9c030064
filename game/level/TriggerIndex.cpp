/*
 * Builds flat tables from the map's objects and tile properties, then answers play's questions
 * from them. build gives each dictionary object an index in group order and resolves each switch
 * tile's trigger names into sorted target index lists. It also keeps the first GID for each
 * property key and value. Lookups are then single hash finds, and findCycle walks the switch
 * tiles' on lists without recursion.
 */
#include "game/level/TriggerIndex.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unordered_set>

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

// The names one trigger object gives, in its property order: every
// property whose value is the empty string.
void appendTargetNames(const Dictionary& object, std::vector<std::string>& names) {
    // Non-string values are skipped, so a property holding a number or a nested dictionary never
    // names a target.
    for (const Dictionary::Element& property : object) {
        auto* value = dynamic_cast<String*>(property.value());
        const std::string key = property.stringKey();
        if (value && value->str().empty() && !isReaderKey(key)) names.push_back(key);
    }
}

const std::vector<uint32_t> kNoTargets;
const std::vector<TriggerIndex::MissingTarget> kNoneMissing;

}  // namespace

TargetWiring targetWiringOf(const Dictionary* object) {
    TargetWiring wiring;
    wiring.lower = object->find("Lower") != nullptr;
    wiring.deployOnly = object->find("DeployOnly") != nullptr;
    wiring.removeOnly = object->find("RemoveOnly") != nullptr;
    wiring.deployOnRemoveOff = object->find("DeployOnRemoveOff") != nullptr;
    // propertyText gives null only for a missing key, so an empty Deploy still sets deploys, with
    // an empty deployName.
    if (String* deploy = propertyText(object, "Deploy")) {
        wiring.deploys = true;
        wiring.deployName = deploy->str();
    }
    return wiring;
}

TargetEffect targetEffect(const TargetWiring& wiring, bool on, uint32_t gidThere) {
    TargetEffect effect;
    effect.lower = wiring.lower;
    bool deployOnly = wiring.deployOnly;
    bool removeOnly = wiring.removeOnly;
    // This overrides the other two flags: on=true makes the target deploy-only and on=false
    // remove-only. Over GID 5, turning on skips removal and deploys if the object has Deploy,
    // while turning off removes.
    if (wiring.deployOnRemoveOff) {
        deployOnly = on;
        removeOnly = !on;
    }
    // A present tile is removed before anything is deployed: a plain
    // target toggles between the two.
    if (!deployOnly && gidThere != 0) {
        effect.kind = TargetEffect::Remove;
        return effect;
    }
    if (!removeOnly && wiring.deploys) {
        effect.kind = TargetEffect::Deploy;
        effect.deployName = wiring.deployName;
    }
    return effect;
}

TimeValue readTime(const std::string& text) {
    TimeValue time;
    if (text.empty()) {
        time.status = TimeValue::Empty;
        return time;
    }
    const char* start = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(start, &end, 10);
    // Out of int32 range, or past long long (where strtoll sets ERANGE and saturates), the value
    // clamps by sign: "99999999999" gives INT32_MAX and "-99999999999" gives INT32_MIN.
    if (errno == ERANGE || value > INT32_MAX || value < INT32_MIN) {
        time.milliseconds = value < 0 ? INT32_MIN : INT32_MAX;
        time.status = TimeValue::TooLarge;
        return time;
    }
    // The parsed prefix is kept even when the text is not plain, so "12ms" reads as 12 and "abc"
    // as 0, each flagged NotNumber.
    time.milliseconds = int32_t(value);
    // atoi would skip leading blanks and stop at the first other character;
    // only a plain (signed) decimal number is what the author meant.
    const bool plain = end != start && *end == '\0' && (text[0] == '-' || text[0] == '+' ||
                                                       (text[0] >= '0' && text[0] <= '9'));
    // A leading blank (" 12") passes strtoll but fails the first-character test, so it too is
    // NotNumber.
    if (!plain) time.status = TimeValue::NotNumber;
    return time;
}

std::string objectName(const Dictionary* object) {
    String* name = object ? propertyText(object, "name") : nullptr;
    return name ? name->str() : std::string();
}

uint64_t TriggerIndex::keyOf(const Point& tile) {
    // x fills the high 32 bits and y the low 32 bits, each as its two's-complement bits: tile (-1,
    // 2) packs to 0xFFFFFFFF00000002.
    return (uint64_t(uint32_t(int32_t(tile.x))) << 32) | uint32_t(int32_t(tile.y));
}

// Starts from an empty index, so nothing from an earlier build survives; a failed build also ends
// empty.
bool TriggerIndex::build(const Array* objects, const LevelGeometry& geometry, const Dictionary* tileProperties,
                         std::string& problem) {
    *this = TriggerIndex();
    if (tileProperties) {
        for (const Dictionary::Element& tile : *tileProperties) {
            auto* properties = dynamic_cast<Dictionary*>(tile.value());
            if (!properties) continue;
            for (const Dictionary::Element& property : *properties) {
                // The '\0' separator keeps key "ab" with value "c" apart from key "a" with value
                // "bc". emplace never overwrites an entry, which is why the first tile wins.
                auto* text = dynamic_cast<String*>(property.value());
                // The first tile in tileset order wins.
                if (text)
                    gids_.emplace(std::string(property.stringKey()) + '\0' + text->str(),
                                  static_cast<uint32_t>(tile.intKey()));
            }
        }
    }
    if (!objects) return true;

    std::vector<const Dictionary*> dictionaries;
    std::unordered_map<std::string, std::vector<uint32_t>> byName;
    std::unordered_map<uint64_t, std::vector<uint32_t>> byTile;
    for (vm::Object* o : *objects) {
        auto* dictionary = dynamic_cast<const Dictionary*>(o);
        if (!dictionary) continue;
        const auto index = uint32_t(objects_.size());
        Object object;
        object.name = objectName(dictionary);
        object.tile = geometry.objectTile(dictionary);
        object.wiring = targetWiringOf(dictionary);
        if (object.wiring.deploys) object.deployGid = gidWith("DeployName", object.wiring.deployName);
        if (String* time = propertyText(dictionary, "Time")) {
            object.hasTime = true;
            object.time = time->str();
            // emplace keeps the first timer on a tile in group order; later ones stay in objects_,
            // but timerAt never returns them.
            timers_.emplace(keyOf(object.tile), index);
        }
        // Objects without a name property cannot be targeted, even though objectName gives them an
        // empty name. An object whose name is the empty string can be.
        if (propertyText(dictionary, "name")) byName[object.name].push_back(index);
        byTile[keyOf(object.tile)].push_back(index);
        objects_.push_back(std::move(object));
        dictionaries.push_back(dictionary);
    }

    for (const auto& [key, standing] : byTile) {
        Switch wiring;
        // The sets are separate because an OnOnly object adds a name to on only, and a later
        // object on the same tile naming it must still add it to off.
        std::unordered_set<std::string> seenOn, seenOff;
        for (uint32_t i : standing) {
            std::vector<std::string> names;
            appendTargetNames(*dictionaries[i], names);
            const bool onOnly = dictionaries[i]->find("OnOnly") != nullptr;
            for (const std::string& name : names) {
                auto named = byName.find(name);
                if (named == byName.end()) {
                    // A timer whose Time is empty yields the name "Time" from appendTargetNames;
                    // when no object has that name, it is not reported as missing.
                    const bool emptyTime = name == "Time" && objects_[i].hasTime;
                    if (!emptyTime) wiring.missing.push_back({objects_[i].name, name});
                    continue;
                }
                // Each name once: its objects are all taken the first time.
                if (seenOn.insert(name).second)
                    wiring.on.insert(wiring.on.end(), named->second.begin(), named->second.end());
                if (!onOnly && seenOff.insert(name).second)
                    wiring.off.insert(wiring.off.end(), named->second.begin(), named->second.end());
            }
        }
        // Sorting by index restores group order, and unique drops objects reached through two
        // names: on {4, 1, 4} becomes {1, 4}. links_ counts both lists, so a name matching two
        // objects adds 4 when its trigger is not OnOnly.
        for (std::vector<uint32_t>* targets : {&wiring.on, &wiring.off}) {
            std::sort(targets->begin(), targets->end());
            targets->erase(std::unique(targets->begin(), targets->end()), targets->end());
            links_ += targets->size();
            for (uint32_t t : *targets) objects_[t].targeted = true;
        }
        // The total is checked after each tile, so building stops at the first tile that crosses
        // kMaxLinks.
        if (links_ > kMaxLinks) {
            problem = "trigger objects naming more than " + std::to_string(kMaxLinks) + " targets in all";
            *this = TriggerIndex();
            return false;
        }
        // A tile is kept even if it holds only missing names, so missingAt can still report them.
        if (!wiring.on.empty() || !wiring.off.empty() || !wiring.missing.empty()) switches_.emplace(key, std::move(wiring));
    }
    return true;
}

const std::vector<uint32_t>& TriggerIndex::targetsOf(const Point& switchTile, bool on) const {
    auto found = switches_.find(keyOf(switchTile));
    if (found == switches_.end()) return kNoTargets;
    return on ? found->second.on : found->second.off;
}

const std::vector<TriggerIndex::MissingTarget>& TriggerIndex::missingAt(const Point& switchTile) const {
    auto found = switches_.find(keyOf(switchTile));
    return found == switches_.end() ? kNoneMissing : found->second.missing;
}

const TriggerIndex::Object* TriggerIndex::timerAt(const Point& tile) const {
    auto found = timers_.find(keyOf(tile));
    return found == timers_.end() ? nullptr : &objects_[found->second];
}

uint32_t TriggerIndex::gidWith(const std::string& key, const std::string& value) const {
    auto found = gids_.find(key + '\0' + value);
    return found == gids_.end() ? 0 : found->second;
}

std::vector<Point> TriggerIndex::findCycle() const {
    // Depth-first over switch tiles, without recursion: a hostile level's
    // chain may be thousands of tiles long.
    enum Colour : uint8_t { Unseen, OnPath, Done };
    std::unordered_map<uint64_t, Colour> colour;
    struct Visit {
        uint64_t key;
        Point tile;
        const std::vector<uint32_t>* targets;
        size_t next;
    };
    std::vector<Visit> path;
    for (const Object& start : objects_) {
        const uint64_t startKey = keyOf(start.tile);
        auto startSwitch = switches_.find(startKey);
        if (startSwitch == switches_.end() || colour[startKey] != Unseen) continue;
        colour[startKey] = OnPath;
        // Only targets reached when switches turn on are followed.
        path.push_back({startKey, start.tile, &startSwitch->second.on, 0});
        while (!path.empty()) {
            Visit& visit = path.back();
            if (visit.next == visit.targets->size()) {
                colour[visit.key] = Done;
                path.pop_back();
                continue;
            }
            const Point tile = objects_[(*visit.targets)[visit.next++]].tile;
            const uint64_t key = keyOf(tile);
            auto next = switches_.find(key);
            // A target whose tile holds no switch ends that branch.
            if (next == switches_.end()) continue;
            Colour& seen = colour[key];
            if (seen == OnPath) {
                std::vector<Point> cycle;
                // Walks back to that tile's entry: with path A, B, C and C reaching B, from stops
                // at 2, giving B, C, then B again.
                size_t from = path.size();
                while (path[from - 1].key != key) --from;
                for (size_t i = from - 1; i < path.size(); ++i) cycle.push_back(path[i].tile);
                cycle.push_back(tile);
                return cycle;
            }
            // A finished tile was searched fully without leading back onto the current path, so it
            // is not entered again.
            if (seen == Done) continue;
            seen = OnPath;
            path.push_back({key, tile, &next->second.on, 0});
        }
    }
    return {};
}
