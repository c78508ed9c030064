/*
 * Implements the grid arithmetic and entry rules declared in the header. It converts map points (y
 * up) to tiles (row 0 at the top) and back, and positions to 144-point rooms. The entry rules read
 * tiles only through TileGrid's virtual gidAt and propertiesOf, so the same checks run over any
 * grid that implements them.
 */
#include "game/level/CaveRules.h"

#include <cmath>
#include <cstdlib>

#include "engine/data/Dictionary.h"
#include "engine/data/String.h"

using namespace vm;

namespace {

constexpr double kRoomSide = 144;

// floor keeps negative coordinates in negative rooms: 143 gives 0, 144 gives 1, and -1 gives -1.
int roomIndex(float coordinate) {
    // A coordinate of exactly 0 is room 0 without dividing.
    return coordinate == 0 ? 0 : static_cast<int>(std::floor(coordinate / kRoomSide));
}

}  // namespace

Point LevelGeometry::objectTile(int x, int y) const {
    const int column = static_cast<int>(x / tileSize.width);
    // Flips y and samples half a tile up. With 16-point tiles on a 10-row map, y 0 gives (160 - 0
    // - 8) / 16 = 9.5, truncated to row 9, the bottom row.
    const int row = static_cast<int>((tileSize.height * mapSize.height - y - tileSize.height / 2) /
                                     tileSize.height);
    return Point(column, row);
}

Point LevelGeometry::objectTile(const Dictionary* object) const {
    // Expects the object to have both "x" and "y"; findString's result is used without a check.
    return objectTile(std::atoi(object->findString("x")->text()), std::atoi(object->findString("y")->text()));
}

Point LevelGeometry::tilePosition(const Point& tile) const {
    // The inverse of objectTile on the same map: tile (2, 9) gives (32, 0).
    return Point(static_cast<int>(tile.x * tileSize.width),
                 static_cast<int>((mapSize.height - tile.y - 1) * tileSize.height));
}

bool LevelGeometry::contains(const Point& tile) const {
    return tile.x >= 0 && tile.y >= 0 && tile.x < mapSize.width && tile.y < mapSize.height;
}

// Tests the point tileOf samples, and only against the left and top edges; the right and bottom
// edges are left to contains.
bool LevelGeometry::holds(const Point& position, float spriteHeight) const {
    return position.x >= 0 && tileSize.height * mapSize.height - position.y - spriteHeight / 2 >= 0;
}

Point roomOf(const Point& position) {
    return Point(roomIndex(position.x), roomIndex(position.y));
}

Point roomViewOffset(const Point& position) {
    const Point room = roomOf(position);
    // Negated so the layer moves left and down: room (1, 0) gives (-144, 0).
    return Point(-kRoomSide * room.x, -kRoomSide * room.y);
}

bool TileGrid::hasTileProperty(uint32_t gid, const char* key) const {
    if (gid == 0) return false;
    Dictionary* properties = propertiesOf(gid);
    return properties && properties->find(key) != nullptr;
}

bool playerMayEnter(const TileGrid& grid, const Point& tile) {
    if (!grid.geometry().contains(tile)) return false;
    if (grid.tileHas(TileLayer::Floor, tile, "Collidable")) return false;
    // Any non-zero GID on Objects blocks the player.
    return grid.gidAt(TileLayer::Objects, tile) == 0;
}

bool mapAllowsEntry(const TileGrid& grid, const Point& tile, bool strict) {
    if (!grid.geometry().contains(tile)) return false;
    if (grid.tileHas(TileLayer::Floor, tile, "Collidable")) return false;
    // Strictness only adds this check; monsters are the caller's concern.
    if (strict && grid.tileHas(TileLayer::Floor, tile, "NarrowPassage")) return false;
    return grid.gidAt(TileLayer::Objects, tile) == 0;
}
