#pragma once
#include <string>

#include "LevelSource.h"

namespace mlevel {

// The level as a TMX map the way Tiled 1.8 saves it: orthogonal, the
// external tileset tsxFile as the only tileset (firstgid 1), the tile layers
// lowest first with Base64 zlib data, then the "Abstract" group of one-tile
// rectangles with their properties sorted by name. A rectangle's y is its
// top edge counted from the top of the map, which is what Tiled stores.
// Tiled re-saves such a map unchanged.
std::string tmxXml(const Level& level, const std::string& tsxFile, int tileSize);

}  // namespace mlevel
