#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vm::test {

using PropertyList = std::vector<std::pair<std::string, std::string>>;

// Builds TMX maps and TSX tilesets in the layout the Tiled editor saves
// (declaration, attribute order, one-space indentation, Base64 data on its
// own line), so tests read the same files a level designer produces.
//
//   TmxMap map;
//   map.tilesets.push_back(TmxTileset::embedded("cave", 1, "cave.png", 64, 64));
//   map.layers.push_back(TmxLayer::filled("Floor", 10, 9, 1));
//   scratch.write("1.tmx", map.xml());
struct TmxTileset {
    std::string name;
    uint32_t firstGid = 1;
    int tileWidth = 16;
    int tileHeight = 16;
    int spacing = 0;
    int margin = 0;
    std::string image;
    int imageWidth = 0;
    int imageHeight = 0;
    std::string trans;  // the image's colour key, "ff00ff"; empty: not written
    int tileOffsetX = 0;  // <tileoffset>, written when either is not 0
    int tileOffsetY = 0;
    // When set, the map only refers to this file and tsxXml() holds the rest.
    std::string source;
    std::map<int, PropertyList> tileProperties;
    PropertyList properties;

    static TmxTileset embedded(std::string name, uint32_t firstGid, std::string image, int imageWidth,
                               int imageHeight, int tileSide = 16);
    int columns() const;
    int tileCount() const;
    // The <tileset> element as written inside the map.
    std::string mapXml() const;
    // The external tileset file (for a tileset with a source).
    std::string tsxXml() const;
};

struct TmxLayer {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> gids;  // row by row from the top row
    std::string encoding = "base64";
    std::string compression = "zlib";  // "", "zlib" or "gzip"
    bool visible = true;
    std::string opacity;  // empty: not written
    PropertyList properties;

    static TmxLayer filled(std::string name, int width, int height, uint32_t gid);
    uint32_t& at(int x, int y) { return gids[size_t(y) * width + x]; }
    // The encoded payload of <data>, as Tiled writes it.
    std::string encodedData() const;
};

struct TmxObject {
    int id = 1;
    std::string name;
    std::string type;  // empty: not written
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    PropertyList properties;
    std::string polygon;  // "points" text, empty: none
};

struct TmxObjectGroup {
    std::string name;
    std::vector<TmxObject> objects;
    PropertyList properties;
};

struct TmxMap {
    std::string orientation = "orthogonal";
    int width = 10;
    int height = 9;
    int tileWidth = 16;
    int tileHeight = 16;
    PropertyList properties;
    std::vector<TmxTileset> tilesets;
    std::vector<TmxLayer> layers;
    std::vector<TmxObjectGroup> objectGroups;

    std::string xml() const;
};

std::string base64Encode(const std::string& bytes);
// GIDs as the little-endian bytes of TMX tile data.
std::string gidBytes(const std::vector<uint32_t>& gids);

}  // namespace vm::test
