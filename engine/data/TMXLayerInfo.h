#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"

namespace vm {

class Dictionary;

// One tile layer of a TMX map as read from the file: its name, size and the
// decoded GIDs, row by row from the top row. The record owns the GID array
// while ownsTiles is true; the tile layer node takes it over with
// takeTiles().
//
//   uint32_t gid = info->tiles[x + y * uint32_t(info->size.width)];
class TMXLayerInfo : public Object {
public:
    TMXLayerInfo();
    ~TMXLayerInfo() override;

    virtual Dictionary* getProperties() const { return properties_; }
    // Retains the new dictionary and releases the old one.
    virtual void setProperties(Dictionary* properties);

    // Hands the GID array to the caller (delete[]), who owns it from now on.
    uint32_t* takeTiles();
    // Stores a new[] GID array holding count entries; the record owns it.
    void setTiles(uint32_t* tiles, uint32_t count);
    uint32_t tileCount() const { return tileCount_; }
    uint32_t cellCount() const { return uint32_t(size.width) * uint32_t(size.height); }

    std::string name;
    Size size;  // tiles
    uint32_t* tiles = nullptr;
    bool visible = true;
    uint8_t opacity = 255;
    bool ownsTiles = true;
    uint32_t lowestGid = 100000;
    uint32_t highestGid = 0;
    Point offset;  // tiles

private:
    Dictionary* properties_;
    uint32_t tileCount_ = 0;
};

}  // namespace vm
