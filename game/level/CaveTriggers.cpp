// Switches, levers, timed switches, pressure plates and doors: the puzzle
// wiring read from the map's tiles and the "Abstract" objects.
#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/data/TMXObjectGroup.h"
#include "engine/render/TMXTiledMap.h"
#include "game/level/Cave.h"

using namespace vm;

uint32_t Cave::findGidByProperty(const char* key, const char* value) const {
    Dictionary* all = map_ ? map_->getTileProperties() : nullptr;
    if (!all) return 0;
    for (const Dictionary::Element& tile : *all) {
        auto* properties = dynamic_cast<Dictionary*>(tile.value());
        if (!properties) continue;
        for (const Dictionary::Element& property : *properties) {
            auto* text = dynamic_cast<String*>(property.value());
            if (text && property.stringKey() == std::string(key) && text->str() == value)
                return static_cast<uint32_t>(tile.intKey());
        }
    }
    return 0;
}

String* Cave::timeValueAt(const Point& tile) const {
    Array* objects = abstractGroup_ ? abstractGroup_->getObjects() : nullptr;
    if (!objects) return nullptr;
    for (Object* o : *objects) {
        auto* object = static_cast<Dictionary*>(o);
        if (!(objectTile(object) == tile)) continue;
        if (auto* time = dynamic_cast<String*>(object->find("Time"))) return time;
    }
    return nullptr;
}

bool Cave::useTile(const Point& tile) {
    (void)tile;
    return false;
}

void Cave::togglePlate(const Point& tile, bool playSound) {
    (void)tile;
    (void)playSound;
}

void Cave::applyTriggers(bool playSound, bool on, const Point& switchTile) {
    (void)playSound;
    (void)on;
    (void)switchTile;
}

void Cave::timerExpired(const Point& tile) {
    (void)tile;
}
