/*
 * Builds a map node from a TMX file: makeFromFile runs initWithTMXFile, which has TMXMapInfo read
 * the file and then hands the result to buildWithMapInfo. That step copies the sizes and
 * orientation, retains the object groups and the two property tables, and then adds one TMXLayer
 * child for each visible layer. Each child draws from the tileset that tilesetForLayer picks, and
 * the node's content size grows to cover the largest layer. The find methods then search the
 * children, the object groups and the property tables.
 */
#include "engine/render/TMXTiledMap.h"

#include <algorithm>

#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/LoadError.h"
#include "engine/data/String.h"
#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/data/TMXObjectGroup.h"
#include "engine/data/TMXTilesetInfo.h"
#include "engine/render/TMXLayer.h"

namespace vm {

namespace {

// The tileset a layer draws from: the one with the highest firstGid that its
// tiles reach. An empty layer takes the first tileset, so that tiles the game
// places later (doors, deployed blocks) can be drawn.
TMXTilesetInfo* tilesetForLayer(TMXLayerInfo* layer, Array* tilesets, std::string& problem) {
    // With no tilesets the result is null, and that null is passed on to TMXLayer::create
    // unchanged.
    if (!tilesets || tilesets->count() == 0) return nullptr;
    // A layer with no tile array counts as zero cells, so no tileset is reached and the first
    // tileset is returned.
    const uint32_t cells = layer->tiles ? layer->cellCount() : 0;
    // Walks from the last tileset back to the first, and the first tileset any tile reaches wins.
    // With firstGids 1 and 101, gids 105 and 110 pick the second tileset. Gids 5 and 105 also pick
    // it, but they set a problem naming tile 5.
    for (uint32_t t = tilesets->count(); t-- > 0;) {
        auto* tileset = static_cast<TMXTilesetInfo*>(tilesets->at(t));
        bool reached = false;
        uint32_t below = 0;
        for (uint32_t i = 0; i < cells; ++i) {
            // The mask strips the flag bits, so flipped tiles compare by their plain gid.
            uint32_t gid = layer->tiles[i] & TMXTilesetInfo::kGidMask;
            if (gid == 0) continue;
            if (gid >= tileset->firstGid) {
                reached = true;
            } else if (below == 0) {
                // Only the first gid found below the tileset is kept, for the message.
                below = gid;
            }
        }
        if (!reached) continue;
        if (below != 0) {
            problem = "layer \"" + layer->name + "\" mixes tiles of several tilesets (tile " + std::to_string(below) +
                      " lies before tileset \"" + tileset->name + "\"); a layer draws from one tileset";
        }
        // The tileset is returned even when a problem was set, so the caller must check problem.
        return tileset;
    }
    // Reached only when every cell is 0, that is, when the layer is empty.
    return static_cast<TMXTilesetInfo*>(tilesets->at(0));
}

}  // namespace

TMXTiledMap* TMXTiledMap::makeFromFile(const std::string& path) {
    return createWith(new TMXTiledMap, [&](TMXTiledMap& map) { return map.initWithTMXFile(path); });
}

TMXTiledMap::~TMXTiledMap() {
    releaseAndNull(objectGroups_);
    releaseAndNull(properties_);
    releaseAndNull(tileProperties_);
}

bool TMXTiledMap::initWithTMXFile(const std::string& path) {
    if (!init()) return false;
    // Starts from zero so the max taken for each layer grows from nothing.
    setContentSize(Size(0, 0));
    TMXMapInfo* info = TMXMapInfo::makeFromFile(path);
    return info && buildWithMapInfo(info);
}

bool TMXTiledMap::buildWithMapInfo(TMXMapInfo* info) {
    mapSize_ = info->getMapSize();
    tileSize_ = info->getTileSize();
    orientation_ = info->getOrientation();
    assignRetained(objectGroups_, info->getObjectGroups());
    assignRetained(properties_, info->getProperties());
    assignRetained(tileProperties_, info->getTileProperties());

    // Counts only visible layers, so z order and tag run 0, 1, 2 without gaps.
    int32_t index = 0;
    for (Object* o : *info->getLayers()) {
        auto* layerInfo = static_cast<TMXLayerInfo*>(o);
        if (!layerInfo->visible) continue;
        std::string problem;
        TMXTilesetInfo* tileset = tilesetForLayer(layerInfo, info->getTilesets(), problem);
        if (!problem.empty()) {
            // The first mixed layer stops the build with false, and the layers added before it
            // remain children.
            reportLoadError(info->getMapPath(), "%s", problem.c_str());
            return false;
        }
        TMXLayer* layer = TMXLayer::create(tileset, layerInfo, info);
        // A layer whose tiles cannot be set up fails the whole map.
        if (!layer || !layer->setupTiles()) return false;
        Node::addChild(layer, index, index);
        ++index;
        const Size mine = getContentSize(), theirs = layer->getContentSize();
        // Takes the larger size in each dimension: layers of 320x240 and 480x160 give 480x240.
        setContentSize(Size(std::max(mine.width, theirs.width), std::max(mine.height, theirs.height)));
    }
    return true;
}

TMXLayer* TMXTiledMap::findLayer(const std::string& name) const {
    // children_ is null until a child has been added.
    if (!children_) return nullptr;
    for (Object* o : *children_) {
        // dynamic_cast skips children that are not layers.
        auto* layer = dynamic_cast<TMXLayer*>(o);
        if (layer && layer->getLayerName() == name) return layer;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::findObjectGroup(const std::string& name) const {
    if (!objectGroups_) return nullptr;
    for (Object* o : *objectGroups_) {
        auto* group = static_cast<TMXObjectGroup*>(o);
        if (group->name == name) return group;
    }
    return nullptr;
}

Dictionary* TMXTiledMap::tilePropertiesOf(uint32_t gid) const {
    // A gid above kGidMask gives null; callers must strip the flag bits themselves.
    if (!tileProperties_ || gid > TMXTilesetInfo::kGidMask) return nullptr;
    // Looked up by the gid as an int32_t key, and the entry must be a Dictionary or null comes
    // back.
    return dynamic_cast<Dictionary*>(tileProperties_->find(int32_t(gid)));
}

String* TMXTiledMap::findProperty(const std::string& name) const {
    return properties_ ? dynamic_cast<String*>(properties_->find(name)) : nullptr;
}

void TMXTiledMap::setObjectGroups(Array* groups) { assignRetained(objectGroups_, groups); }

void TMXTiledMap::setProperties(Dictionary* properties) { assignRetained(properties_, properties); }

}  // namespace vm
