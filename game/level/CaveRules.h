#pragma once

#include <cstdint>

#include "engine/core/Geometry.h"

namespace vm {
class Dictionary;
}

// The level's rules that need no window: where a sprite or an object stands
// on the grid, which room shows a position, and who may enter a tile. The
// Cave answers them over its TMX layers; tests answer them over tiny maps.

// Map geometry: tile size in points, map size in tiles. Tiles are (column,
// row) with row 0 at the top of the map; positions are points with y up.
struct LevelGeometry {
    vm::Size tileSize;
    vm::Size mapSize;

    // The tile of a sprite whose bottom-left corner is at position; the
    // sprite's height moves the sample point to its middle row. Every
    // sprite (player or monster) is converted with the player's height.
    // (Inline: the rules ask it several times a frame.)
    vm::Point tileOf(const vm::Point& position, float spriteHeight) const {
        const int column = static_cast<int>(position.x / tileSize.width);
        const int row = static_cast<int>((tileSize.height * mapSize.height - position.y - spriteHeight / 2) /
                                         tileSize.height);
        return vm::Point(column, row);
    }
    // The tile of an object whose "x" and "y" (map points, y up) are given.
    vm::Point objectTile(int x, int y) const;
    // The tile of an object Dictionary of the "Abstract" group ("x", "y").
    vm::Point objectTile(const vm::Dictionary* object) const;
    // The bottom-left corner of a tile, in whole points.
    vm::Point tilePosition(const vm::Point& tile) const;
    bool contains(const vm::Point& tile) const;
    // Whether the point tileOf samples lies on the map. tileOf truncates
    // toward zero, so a sprite one tile above the top row (or left of the
    // first column) would otherwise read as standing in the map.
    bool holds(const vm::Point& position, float spriteHeight) const;
};

// The room (column, row of 144-point rooms, from the bottom left) holding a
// map position.
vm::Point roomOf(const vm::Point& position);
// Where the layer holding the map goes so that position's room fills the
// play area.
vm::Point roomViewOffset(const vm::Point& position);

// The three tile layers the movement rules look at.
enum class TileLayer { Floor, Objects, LowerObjects, Meta };

// Read access to a level's tiles: the GID on a layer (0 for none or outside
// the map) and the tileset's properties of a GID (null when it has none).
class TileGrid {
public:
    virtual ~TileGrid() = default;
    virtual LevelGeometry geometry() const = 0;
    virtual uint32_t gidAt(TileLayer layer, const vm::Point& tile) const = 0;
    virtual vm::Dictionary* propertiesOf(uint32_t gid) const = 0;

    // Whether gid is a tile whose properties hold key (the value is not
    // looked at). GID 0 has no properties.
    bool hasTileProperty(uint32_t gid, const char* key) const;
    bool tileHas(TileLayer layer, const vm::Point& tile, const char* key) const {
        return hasTileProperty(gidAt(layer, tile), key);
    }
};

// The player may enter a tile inside the map whose floor is not
// "Collidable" and that holds nothing on Objects; narrow passages and
// monsters do not stop the player.
bool playerMayEnter(const TileGrid& grid, const vm::Point& tile);
// The map's part of the rule for a dragged tile or the player's back: like
// the player's, and when strict also no "NarrowPassage" on the floor.
// (The Cave adds the monsters.)
bool mapAllowsEntry(const TileGrid& grid, const vm::Point& tile, bool strict);
