#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace vm {

// One tileset of a TMX map: where its tiles lie in the tileset image and
// which global tile numbers (GIDs) it covers, from firstGid on. Made by
// TMXMapInfo while reading a map; the map node and its layers retain it.
//
//   Rect r = tileset->tileRect(gid);   // pixels in the tileset image
class TMXTilesetInfo : public Object {
public:
    // A GID's low 29 bits number the tile; the top three flip it, as Tiled
    // writes them.
    static constexpr uint32_t kGidMask = 0x1FFFFFFF;
    static constexpr uint32_t kFlipHorizontal = 0x80000000u;
    static constexpr uint32_t kFlipVertical = 0x40000000u;
    static constexpr uint32_t kFlipDiagonal = 0x20000000u;
    static constexpr uint32_t kFlipFlags = kFlipHorizontal | kFlipVertical | kFlipDiagonal;

    std::string name;
    uint32_t firstGid = 0;
    Size tileSize;  // pixels
    uint32_t spacing = 0;
    uint32_t margin = 0;
    std::string imagePath;
    // The tileset file as the map names it ("sets/cave.tsx"); empty for a
    // tileset written inside the map. Messages about its image name it.
    std::string sourceFile;
    // Pixel size of the loaded image; set by the tile layer, not the file.
    Size imageSize;
    // "tilecount" of the file, 0 when it does not say.
    uint32_t tileCount = 0;
    // <tileoffset>: where its tiles are drawn relative to their cell, in
    // pixels, y down as in the file.
    Point tileOffset;
    // The image's "trans" colour key (0xRRGGBB): pixels of that colour are
    // drawn transparent.
    bool hasTransparentColor = false;
    uint32_t transparentColor = 0;

    // The pixel rectangle of gid's tile in the tileset image (flag bits are
    // ignored). An image narrower than one tile is taken as one column.
    Rect tileRect(uint32_t gid) const;
    // Tiles per row of the image, at least 1.
    uint32_t tilesPerRow() const;
};

}  // namespace vm
