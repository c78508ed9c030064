#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/render/Node.h"

namespace vm {

class Array;
class Dictionary;
class String;
class TMXLayer;
class TMXMapInfo;
class TMXObjectGroup;

// A TMX map as a node: one TMXLayer child per visible layer (z order and
// tag 0, 1, 2, ... over the visible layers in file order), plus the map's
// object groups and property tables, through which the game finds its rooms,
// objects and tile rules.
//
// Ownership: retains the object groups and property tables the reader made;
// its layers are its children.
//
//   TMXTiledMap* map = TMXTiledMap::makeFromFile("3.tmx");
//   TMXLayer* meta = map ? map->findLayer("Meta") : nullptr;
//   Dictionary* rules = map->tilePropertiesOf(meta->tileGidAt(cell));
//
// A map that cannot be read, holds a layer mixing tiles of several tilesets
// (a layer draws from one texture) or whose tileset image does not load
// fails with one line on stderr naming the map file and the problem.
class TMXTiledMap : public Node {
public:
    static TMXTiledMap* makeFromFile(const std::string& path);
    TMXTiledMap() = default;
    ~TMXTiledMap() override;

    bool initWithTMXFile(const std::string& path);

    // The first layer child named name (exact comparison), or null.
    TMXLayer* findLayer(const std::string& name) const;
    // The first object group named name, or null.
    TMXObjectGroup* findObjectGroup(const std::string& name) const;
    // The properties of the tile gid (without flag bits), or null.
    Dictionary* tilePropertiesOf(uint32_t gid) const;
    // The map property's value, or null.
    String* findProperty(const std::string& name) const;

    virtual Size getMapSize() const { return mapSize_; }
    virtual void setMapSize(Size size) { mapSize_ = size; }
    virtual Size getTileSize() const { return tileSize_; }
    virtual void setTileSize(Size size) { tileSize_ = size; }
    virtual int32_t getOrientation() const { return orientation_; }
    virtual void setOrientation(int32_t orientation) { orientation_ = orientation; }
    virtual Array* getObjectGroups() const { return objectGroups_; }
    virtual void setObjectGroups(Array* groups);
    virtual Dictionary* getProperties() const { return properties_; }
    virtual void setProperties(Dictionary* properties);
    // GID to that tile's property Dictionary, in the order of the file.
    Dictionary* getTileProperties() const { return tileProperties_; }

private:
    bool buildWithMapInfo(TMXMapInfo* info);

    Size mapSize_;
    Size tileSize_;
    int32_t orientation_ = 0;
    Array* objectGroups_ = nullptr;
    Dictionary* properties_ = nullptr;
    Dictionary* tileProperties_ = nullptr;
};

}  // namespace vm
