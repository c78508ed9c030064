#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "TileNames.h"

namespace mlevel {

// One object of the "Abstract" group, on a grid cell counted from the top left.
struct LevelObject {
    std::string name;
    int column = 0;
    int row = 0;
    std::vector<std::pair<std::string, std::string>> properties;  // in source order
};

// One tile layer: GIDs row by row from the top row, 0 for no tile.
struct LevelLayer {
    std::string name;
    std::vector<uint32_t> gids;
};

// A level as read from its source (format: content/levels/README.md).
struct Level {
    static constexpr int kRoomSide = 9;
    // The tile layers, lowest first: the order they are drawn and written.
    static const std::vector<std::string>& layerNames();

    int width = 0;   // tiles
    int height = 0;
    std::vector<LevelLayer> layers;  // in layerNames() order
    std::vector<LevelObject> objects;

    const LevelLayer* layer(const std::string& name) const;
};

// Reads a level source. On a fault returns false and sets error to one line,
// "SOURCE:LINE: problem".
bool parseLevel(const std::string& text, const std::string& sourceName, const TileNames& tiles, Level& level,
                std::string& error);
bool loadLevel(const std::string& path, const TileNames& tiles, Level& level, std::string& error);

}  // namespace mlevel
