#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/render/SpriteBatchNode.h"

namespace vm {

class Dictionary;
class Sprite;
class String;
class TMXLayerInfo;
class TMXMapInfo;
class TMXTilesetInfo;

// One tile layer of a map: every tile of the layer drawn from one tileset
// texture as the quads of one batch. It answers which tile lies at a cell
// and turns a cell into a real Sprite (tileAt) that the game moves, hides or
// removes. Cells are (column, row) with row 0 at the top of the map; cells
// outside the layer read as empty and are left alone.
//
// Ownership: owns the GID array it takes over from its layer record;
// retains its tileset and properties. Tile sprites are its children.
//
//   TMXLayer* objects = map->findLayer("Objects");
//   if (objects->tileGidAt(cell) != 0) objects->tileAt(cell)->runAction(move);
//   objects->setTileGid(doorOpenGid, cell);
class TMXLayer : public SpriteBatchNode {
public:
    // Null (with one line on stderr) when the tileset image does not load or
    // the layer holds tiles the image does not have.
    static TMXLayer* create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    TMXLayer() = default;
    ~TMXLayer() override;

    bool initWithTilesetInfo(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Adopts the texture's size into the tileset and builds a quad per tile.
    bool setupTiles();

    // The GID at cell without its flip flags; 0 for an empty cell.
    uint32_t tileGidAt(const Point& cell) const;
    // The GID at cell with its flip flags.
    uint32_t tileGidAndFlagsAt(const Point& cell) const;
    // The sprite standing for cell's tile, made on the first call; null for
    // an empty cell.
    Sprite* tileAt(const Point& cell);
    void removeTileAt(const Point& cell);
    // Changes cell's tile; GID 0 empties it. GIDs the layer's tileset does
    // not hold are ignored.
    void setTileGid(uint32_t gid, const Point& cell);
    void setTileGid(uint32_t gid, const Point& cell, uint32_t flags);
    // Node position (points) of the cell's bottom-left corner.
    Point positionAt(const Point& cell) const;
    // The layer property's value, or null.
    String* findProperty(const std::string& name) const;

    // Children come only from tileAt.
    void addChild(Node* child, int32_t z, int32_t tag) override;
    using SpriteBatchNode::addChild;
    // Removing a tile sprite also empties its cell.
    void removeChild(Node* child, bool cleanup) override;
    using SpriteBatchNode::removeChild;

    virtual Size getLayerSize() const { return layerSize_; }
    virtual void setLayerSize(Size size) { layerSize_ = size; }
    virtual Size getMapTileSize() const { return mapTileSize_; }
    virtual void setMapTileSize(Size size) { mapTileSize_ = size; }
    virtual uint32_t* getTiles() const { return tiles_; }
    // Takes ownership of a new[] array of layer width x height GIDs.
    virtual void setTiles(uint32_t* tiles);
    virtual TMXTilesetInfo* getTileset() const { return tileset_; }
    virtual void setTileset(TMXTilesetInfo* tileset);
    virtual int32_t getOrientation() const { return orientation_; }
    virtual void setOrientation(int32_t orientation) { orientation_ = orientation; }
    virtual Dictionary* getProperties() const { return properties_; }
    virtual void setProperties(Dictionary* properties);

    const std::string& getLayerName() const { return name_; }
    uint8_t getLayerOpacity() const { return opacity_; }
    uint32_t getLowestGid() const { return lowestGid_; }
    uint32_t getHighestGid() const { return highestGid_; }
    // Cell index shown by each quad of the atlas, ascending.
    const std::vector<uint32_t>& getCellOrder() const { return cellOrder_; }
    // Whether the layer's tileset holds gid's tile (flags ignored).
    bool holdsTile(uint32_t gid) const;

private:
    bool cellIndex(const Point& cell, uint32_t& index) const;
    // Position of cellIndex in cellOrder_, or where it would go.
    size_t quadPosition(uint32_t cellIndex) const;
    Rect tileRectInPoints(uint32_t gid) const;
    Sprite* reusedTileWithRect(const Rect& rect);
    void setupTileSprite(Sprite* sprite, const Point& cell, uint32_t gidAndFlags);
    float vertexZForCell(const Point& cell) const;
    void appendTile(uint32_t gidAndFlags, const Point& cell);
    void insertTile(uint32_t gidAndFlags, const Point& cell);
    void updateTile(uint32_t gidAndFlags, const Point& cell);
    void shiftSpriteQuads(size_t from, int32_t by);
    Sprite* spriteForCell(uint32_t cellIndex) const;

    std::string name_;
    Size layerSize_;
    Size mapTileSize_;
    uint32_t* tiles_ = nullptr;
    TMXTilesetInfo* tileset_ = nullptr;
    int32_t orientation_ = 0;
    Dictionary* properties_ = nullptr;
    uint8_t opacity_ = 255;
    uint32_t lowestGid_ = 0;
    uint32_t highestGid_ = 0;
    int32_t vertexZValue_ = 0;
    bool automaticVertexZ_ = false;
    Sprite* reusedTile_ = nullptr;
    std::vector<uint32_t> cellOrder_;
    float contentScale_ = 1;
    std::string mapPath_;  // for messages
};

}  // namespace vm
