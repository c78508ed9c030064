#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/data/SAXDelegator.h"
#include "engine/data/TMXTileData.h"

namespace vm {

class Array;
class Dictionary;
class TMXLayerInfo;
class TMXObjectGroup;
class TMXTilesetInfo;

// The model of a TMX map (the Tiled editor's XML format) as read from a
// file: sizes, tilesets, tile layers with their decoded GIDs, object groups
// and the properties of the map, layers, groups, objects and tiles. It is
// its own SAX delegator. The tile map node keeps the arrays and dictionaries
// it made.
//
//   TMXMapInfo* info = TMXMapInfo::makeFromFile("3.tmx");
//   if (info) for (Object* o : *info->getLayers()) use(static_cast<TMXLayerInfo*>(o));
//
// Tile data may be in any layer format Tiled saves (TMXTileData). A map that
// cannot be read, is not well-formed XML, uses what this reader does not
// support (infinite maps) or holds values that cannot be right
// (absurd sizes, short tile data, GIDs no tileset covers, files outside the
// map's folder) fails to load with one line on stderr naming the file and
// the problem.
class TMXMapInfo : public Object, public SAXDelegator {
public:
    enum Orientation : int32_t { Orthogonal = 0, Hexagonal = 1, Isometric = 2 };
    // Which element "property" elements belong to.
    enum Parent : int32_t { ParentNone = 0, ParentMap, ParentLayer, ParentObjectGroup, ParentObject, ParentTile };
    enum DataFlags : int32_t { DataNone = 1, DataBase64 = 2, DataGzip = 4, DataZlib = 8 };

    // Bounds on what a map may ask for, so a hostile file is refused
    // before it costs more than a moment and some tens of MiB. The game's
    // levels are a few KiB with five layers of under 2000 cells and a few
    // dozen objects; each bound leaves room for maps a hundred times
    // larger. A drawn cell costs about 120 bytes (its quad, index and
    // order), so 2^18 cells over all layers stay near 30 MiB; a map file of
    // 4 MiB holds that many cells in CSV four times over; 256 layers and
    // 8192 objects (about 5 KiB each once read) and 65536 polygon points
    // keep a frame's batches and the object dictionaries small.
    static constexpr uint32_t kMaxMapSide = 4096;     // tiles
    static constexpr uint32_t kMaxLayerCells = 1u << 18;
    static constexpr uint64_t kMaxMapCells = uint64_t(1) << 18;  // all layers together
    static constexpr uint64_t kMaxFileSize = uint64_t(4) << 20;  // a map or a tileset file
    static constexpr uint32_t kMaxLayers = 256;                  // tile layers and object groups
    static constexpr uint32_t kMaxObjects = 8192;
    static constexpr uint32_t kMaxPolygonPoints = 65536;  // all polygons together
    static constexpr uint32_t kMaxTileSide = 4096;    // pixels
    // Object coordinates, in pixels: the largest map is kMaxMapSide tiles
    // of kMaxTileSide pixels.
    static constexpr uint32_t kMaxObjectCoordinate = kMaxMapSide * kMaxTileSide;

    TMXMapInfo();
    ~TMXMapInfo() override;

    // Reads the map file that name resolves to. Autoreleased; null on failure.
    static TMXMapInfo* makeFromFile(const std::string& name);
    // Reads a map already in memory; mapPath names it in messages and is the
    // folder its tileset files and images are taken from.
    static TMXMapInfo* makeFromXML(const char* xml, size_t length, const std::string& mapPath);

    bool initWithTMXFile(const std::string& name);
    bool initWithXML(const char* xml, size_t length, const std::string& mapPath);

    virtual int32_t getOrientation() const { return orientation_; }
    virtual void setOrientation(int32_t orientation) { orientation_ = orientation; }
    virtual Size getMapSize() const { return mapSize_; }
    virtual void setMapSize(Size size) { mapSize_ = size; }
    virtual Size getTileSize() const { return tileSize_; }
    virtual void setTileSize(Size size) { tileSize_ = size; }
    virtual Array* getLayers() const { return layers_; }
    virtual void setLayers(Array* layers);
    virtual Array* getTilesets() const { return tilesets_; }
    virtual void setTilesets(Array* tilesets);
    virtual Array* getObjectGroups() const { return objectGroups_; }
    virtual void setObjectGroups(Array* groups);
    virtual int32_t getParent() const { return parent_; }
    virtual void setParent(int32_t parent) { parent_ = parent; }
    virtual uint32_t getParentGid() const { return parentGid_; }
    virtual void setParentGid(uint32_t gid) { parentGid_ = gid; }
    virtual int32_t getDataFlags() const { return dataFlags_; }
    virtual void setDataFlags(int32_t flags) { dataFlags_ = flags; }
    virtual bool isCollectingText() const { return collectingText_; }
    virtual void setCollectingText(bool on) { collectingText_ = on; }
    virtual Dictionary* getProperties() const { return properties_; }
    virtual void setProperties(Dictionary* properties);

    void startElement(void* ctx, const char* name, const char** attributes) override;
    void endElement(void* ctx, const char* name) override;
    void textHandler(void* ctx, const char* text, int length) override;

    // GID (without flags) to the Dictionary of that tile's properties.
    Dictionary* getTileProperties() const { return tileProperties_; }
    const std::string& getMapPath() const { return mapPath_; }
    // Why the last read failed; empty after a good read.
    const std::string& getError() const { return error_; }

private:
    bool parseFileInto(const std::string& path);
    void fail(const std::string& problem);
    // Full path of a file named by source in the file being read.
    bool pathFor(const std::string& source, std::string& fullPath, std::string& relative);
    void startMap(const char** attributes);
    void startTileset(const char** attributes);
    void startTile(const char** attributes);
    void findContentTop();
    void readTransparentColor(TMXTilesetInfo& tileset, std::string text);
    void readTileOffset(TMXTilesetInfo& tileset, const char** attributes);
    void startLayer(const char** attributes);
    void startData(const char** attributes);
    void startObject(const char** attributes);
    void startPolygon(const char** attributes);
    void addProperty(const char** attributes);
    void endData();
    void checkTiles();
    // False (and the read failed) when the map has all the layers it may.
    bool roomForLayer();

    int32_t orientation_ = Orthogonal;
    Size mapSize_;
    Size tileSize_;
    Array* layers_;
    Array* tilesets_;
    Array* objectGroups_;
    Dictionary* properties_;
    Dictionary* tileProperties_;
    int32_t parent_ = ParentNone;
    uint32_t parentGid_ = 0;
    int32_t dataFlags_ = DataNone;
    bool collectingText_ = false;
    std::string collectedText_;
    TMXTileData tileData_;
    std::string mapPath_;
    std::string resourceFolder_;
    uint32_t pendingFirstGid_ = 0;

    std::string error_;
    bool mapSeen_ = false;
    // The outermost content search root holding the map (or, for a map kept
    // elsewhere, the map's own folder): names in the map may reach anything
    // below it, as a sibling "../tilesets/" folder, and nothing else.
    std::string contentTop_;
    std::string mapFolderInTop_;
    // Folder (relative to contentTop_) of the file being read: tileset files
    // name their images relative to themselves.
    std::string currentFolder_;
    std::string currentFile_;
    int tilesetFileDepth_ = 0;
    // Elements open at this point of the walk.
    int openTilesets_ = 0;
    int openTiles_ = 0;
    int openLayers_ = 0;
    int openObjectGroups_ = 0;
    int openObjects_ = 0;
    bool dataOpen_ = false;
    uint32_t objectCount_ = 0;
    uint32_t pointCount_ = 0;
};

}  // namespace vm
