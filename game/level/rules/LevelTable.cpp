/*
 * Fills a LevelTable from a TMX map. load reads the map and checks its size. It copies the four
 * named tile layers, dropping any GID outside the range its tileset's image can hold. It then
 * takes the spawn point, the triggers and the monsters from the "Abstract" object group, and
 * builds a meaning for each GID from the tile properties. tilesetOf, pngSize and rangeOf work out
 * that GID range from the tileset and the size of its PNG. Each failure writes problem, starting
 * with the path, and returns false; fields already filled are left as they are.
 */
#include "game/level/rules/LevelTable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/data/TMXObjectGroup.h"
#include "engine/data/TMXTilesetInfo.h"
#include "engine/platform/FileSystem.h"
#include "game/level/PropertyText.h"

using namespace vm;

namespace {

// The tileset a layer draws from: the last one whose first GID the layer
// reaches, as the tile map does.
const TMXTilesetInfo* tilesetOf(const TMXLayerInfo* layer, const Array* tilesets) {
    // With no tileset the result is null. rangeOf then gives the empty range [0, 0), so every cell
    // of the layer becomes 0.
    if (!tilesets || tilesets->count() == 0) return nullptr;
    const uint32_t cells = layer->tiles ? layer->cellCount() : 0;
    // Tries the tilesets from last to first and returns the first one that some nonzero GID of the
    // layer reaches. With first GIDs 1 and 50, a layer holding GID 60 gets the second tileset, and
    // a layer whose GIDs all lie below 50 gets the first.
    for (uint32_t t = tilesets->count(); t-- > 0;) {
        auto* tileset = static_cast<TMXTilesetInfo*>(tilesets->at(t));
        for (uint32_t i = 0; i < cells; ++i) {
            const uint32_t gid = layer->tiles[i] & TMXTilesetInfo::kGidMask;
            if (gid != 0 && gid >= tileset->firstGid) return tileset;
        }
    }
    // Only reached when the layer has no nonzero GID, or no tiles at all.
    return static_cast<TMXTilesetInfo*>(tilesets->at(0));
}

// The pixel size of a PNG image from its header; false when the file is no
// PNG.
bool pngSize(const std::string& path, float& width, float& height) {
    FILE* file = os::open(path, "rb");
    if (!file) return false;
    unsigned char header[24];
    // The first 24 bytes are the 8-byte signature, the IHDR chunk's length and type, then its
    // big-endian width and height at offsets 16 and 20.
    const bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
    std::fclose(file);
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!read || std::memcmp(header, kSignature, 8) != 0) return false;
    auto word = [&](int at) {
        return uint32_t(header[at]) << 24 | uint32_t(header[at + 1]) << 16 | uint32_t(header[at + 2]) << 8 |
               uint32_t(header[at + 3]);
    };
    width = float(word(16));
    height = float(word(20));
    return true;
}

// The GIDs [first, end) a tileset can show: those its image holds. Without
// a readable image every GID counts.
void rangeOf(const TMXTilesetInfo* tileset, uint32_t& first, uint32_t& end) {
    first = end = 0;
    if (!tileset) return;
    float width = 0, height = 0;
    // With no readable PNG the range is [1, kGidMask), so every nonzero masked GID below the mask
    // is kept.
    if (!pngSize(tileset->imagePath, width, height)) {
        first = 1;
        end = TMXTilesetInfo::kGidMask;
        return;
    }
    const float across = tileset->tileSize.width + float(tileset->spacing);
    // Tiles per row = (width - 2 * margin + spacing) / (tile width + spacing). A 128-pixel image
    // with 16-pixel tiles and no margin or spacing gives 8. A tile width plus spacing that is not
    // positive counts as 1 per row.
    float perRowCount = across > 0 ? (width - 2.0f * float(tileset->margin) + float(tileset->spacing)) / across : 1;
    // A NaN, a count below one, or a count above the mask is clamped to one tile per row.
    if (!(perRowCount >= 1) || perRowCount > float(TMXTilesetInfo::kGidMask)) perRowCount = 1;
    const float step = tileset->tileSize.height + float(tileset->spacing);
    const float rowCount = (height - 2.0f * float(tileset->margin) + float(tileset->spacing)) / step;
    // An image too short for one whole row leaves the range empty, so the layer keeps no tile at
    // all.
    if (!(rowCount >= 1)) return;
    // Both counts are cut to whole tiles: 8 per row times 4.5 rows gives 32 tiles.
    const uint64_t tiles = uint64_t(uint32_t(perRowCount)) * uint64_t(std::min(rowCount, 1e9f));
    // A first GID of 0 still starts the range at 1, because GID 0 is the empty cell. With a first
    // GID of 1 and 32 tiles the range is [1, 33).
    first = std::max<uint32_t>(tileset->firstGid, 1);
    // The end is capped at the mask, so a huge tile count cannot wrap around.
    end = uint32_t(std::min<uint64_t>(uint64_t(tileset->firstGid) + tiles, TMXTilesetInfo::kGidMask));
}

// True when the property is present, whatever its value.
bool has(const Dictionary* properties, const char* key) { return properties && properties->find(key); }

// True only for an exact text match of the property's value.
bool isText(const Dictionary* properties, const char* key, const char* text) {
    String* value = propertyText(properties, key);
    return value && value->str() == text;
}

}  // namespace

bool LevelTable::load(const std::string& path, int levelNumber, float height, std::string& problem) {
    TMXMapInfo* info = TMXMapInfo::makeFromFile(path);
    if (!info) {
        problem = path + " cannot be read as a map";
        return false;
    }
    level = levelNumber;
    playerHeight = height;
    geometry.tileSize = info->getTileSize();
    geometry.mapSize = info->getMapSize();
    columns = int(geometry.mapSize.width);
    rows = int(geometry.mapSize.height);
    // A tile size or map size that is zero or negative would leave no cells to index, so the level
    // is refused.
    if (geometry.tileSize.width <= 0 || geometry.tileSize.height <= 0 || columns <= 0 || rows <= 0) {
        problem = path + " has no tiles";
        return false;
    }

    // The layers are checked in this order, and the first one that fails ends the load.
    const std::pair<const char*, std::vector<uint32_t>*> layers[] = {
        {"Meta", &meta}, {"Objects", &objects}, {"LowerObjects", &lower}, {"Floor", &floor}};
    for (const auto& [name, cells] : layers) {
        const TMXLayerInfo* found = nullptr;
        for (Object* o : *info->getLayers()) {
            auto* layer = static_cast<TMXLayerInfo*>(o);
            // Only a visible layer with exactly this name counts, and the first such layer is
            // used.
            if (layer->visible && layer->name == name) {
                found = layer;
                break;
            }
        }
        if (!found) {
            problem = path + " has no tile layer \"" + name + "\" (or it is hidden)";
            return false;
        }
        // found->tiles is read for columns times rows cells, so a layer of any other size, or one
        // with no tiles, is refused.
        if (int(found->size.width) != columns || int(found->size.height) != rows || !found->tiles) {
            problem = path + " has layer \"" + name + "\" of another size than the map";
            return false;
        }
        uint32_t first = 0, end = 0;
        rangeOf(tilesetOf(found, info->getTilesets()), first, end);
        // Cells are stored row by row at row * columns + column, the same index cell() computes.
        cells->assign(size_t(columns) * size_t(rows), 0);
        for (size_t i = 0; i < cells->size(); ++i) {
            const uint32_t gid = found->tiles[i] & TMXTilesetInfo::kGidMask;
            // A tile its tileset cannot show is not on the map.
            (*cells)[i] = gid >= first && gid < end ? gid : 0;
        }
        // Only the two layers a state changes keep their range.
        if (cells == &objects) objectsFirst = first, objectsEnd = end;
        if (cells == &lower) lowerFirst = first, lowerEnd = end;
    }

    TMXObjectGroup* abstract = nullptr;
    if (Array* groups = info->getObjectGroups())
        for (Object* o : *groups)
            if (static_cast<TMXObjectGroup*>(o)->name == "Abstract") {
                abstract = static_cast<TMXObjectGroup*>(o);
                break;
            }
    if (!abstract) {
        problem = path + " has no object group \"Abstract\"";
        return false;
    }
    Dictionary* spawnObject = abstract->findObject("Spawn");
    if (!spawnObject) {
        problem = path + " has no \"Spawn\" object in \"Abstract\"";
        return false;
    }
    // The spawn point is the Spawn object's x and y, read as integers.
    spawn = Point(std::atoi(spawnObject->findString("x")->text()), std::atoi(spawnObject->findString("y")->text()));
    // The message triggers.build writes gets the path put in front of it, as in "game/5.tmx has
    // ...".
    if (!triggers.build(abstract->getObjects(), geometry, info->getTileProperties(), problem)) {
        problem = path + " has " + problem;
        return false;
    }

    if (Array* objectList = abstract->getObjects()) {
        for (Object* o : *objectList) {
            auto* object = dynamic_cast<Dictionary*>(o);
            // Monsters are appended in the group's object order. start() uses that same index for
            // each monster's state.
            if (!object || objectName(object) != "Monster") continue;
            MonsterSetup monster;
            if (String* facing = propertyText(object, "Facing")) monster.facing = facingNamed(facing->str());
            if (String* walk = propertyText(object, "Walk")) {
                monster.walks = true;
                monster.mode = walkModeNamed(walk->str());
            }
            // Speed is in milliseconds: "600" gives a 0.6-second step. Zero, a negative number or
            // text that is not a number keeps the default.
            if (String* speed = propertyText(object, "Speed"); speed && std::atoi(speed->text()) > 0)
                monster.stepTime = std::atoi(speed->text()) / 1000.0f;
            if (String* distance = propertyText(object, "DistanceToFollow"))
                monster.followDistance = std::atoi(distance->text());
            // Only the presence of IgnoreRoom matters; its value is never read.
            monster.ignoreRoom = object->find("IgnoreRoom") != nullptr;
            String* x = propertyText(object, "x");
            String* y = propertyText(object, "y");
            // A missing x or y puts the monster at 0 on that axis.
            monster.position = Point(x ? std::atoi(x->text()) : 0, y ? std::atoi(y->text()) : 0);
            monsters.push_back(monster);
        }
    }

    timeOnGid = triggers.gidWith("Time", "on");
    timeOffGid = triggers.gidWith("Time", "off");
    if (Dictionary* tiles = info->getTileProperties()) {
        for (const Dictionary::Element& tile : *tiles) {
            auto* p = dynamic_cast<Dictionary*>(tile.value());
            const int32_t gid = tile.intKey();
            // Keys of 0 or less, keys above the mask, and entries that are not dictionaries are
            // skipped.
            if (!p || gid <= 0 || uint32_t(gid) > TMXTilesetInfo::kGidMask) continue;
            // meanings_ grows up to the highest GID seen. GIDs between that have no entry keep a
            // default meaning with known set to false.
            if (size_t(gid) >= meanings_.size()) meanings_.resize(size_t(gid) + 1);
            TileMeaning& m = meanings_[size_t(gid)];
            m.known = true;
            m.collidable = has(p, "Collidable");
            m.narrow = has(p, "NarrowPassage");
            m.draggable = has(p, "Draggable");
            m.damage = has(p, "Damage");
            m.levelEnd = has(p, "LevelEnd");
            m.key = isText(p, "Collectable", "Key");
            m.door = has(p, "Door");
            // The value of Switch is its kind K. The tile's own state is the property named K, so
            // Switch "Lever" with Lever "on" sets lever and stateOn. gidIfOn and gidIfOff come
            // from the trigger index for K.
            if (String* kind = propertyText(p, "Switch")) {
                m.isSwitch = true;
                m.lever = kind->str() == "Lever";
                m.timed = kind->str() == "Time";
                m.gidIfOn = triggers.gidWith(kind->str(), "on");
                m.gidIfOff = triggers.gidWith(kind->str(), "off");
                if (String* state = propertyText(p, kind->text())) {
                    m.hasState = true;
                    m.stateOn = state->str() == "on";
                }
            }
            if (String* time = propertyText(p, "Time")) {
                m.hasTime = true;
                m.timeOn = time->str() == "on";
            }
            // Go is kept as raw text, for the rules to read later.
            if (String* go = propertyText(p, "Go")) m.go = go->str();
        }
    }
    return true;
}
