/*
 * Builds and edits one map tile layer as a sprite batch. initWithTilesetInfo loads or colour-keys
 * the tileset texture, takes over the GID grid and places the layer. setupTiles then checks every
 * GID against the loaded image and appends one quad per non-empty cell in row-major order.
 * cellOrder_ holds the cell index of each quad in ascending order, so quadPosition finds a cell's
 * quad by binary search. insertTile, removeTileAt, setTileGid and removeChild keep tiles_,
 * cellOrder_, the atlas and the atlas indices of child sprites in step. tileAt turns a cell into a
 * child Sprite tagged with its cell index. Every other quad is written through the one reusedTile_
 * sprite.
 */
#include "engine/render/TMXLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/core/Director.h"
#include "engine/data/Array.h"
#include "engine/data/Dictionary.h"
#include "engine/data/FileUtils.h"
#include "engine/data/LoadError.h"
#include "engine/data/String.h"
#include "engine/data/TMXLayerInfo.h"
#include "engine/data/TMXMapInfo.h"
#include "engine/data/TMXTilesetInfo.h"
#include "engine/render/GLProgram.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"

namespace vm {

namespace {

// These are shorthand for the flip bits that a stored GID carries above the tile number selected
// by kGidMask.
constexpr uint32_t kFlipHorizontal = TMXTilesetInfo::kFlipHorizontal;
constexpr uint32_t kFlipVertical = TMXTilesetInfo::kFlipVertical;
constexpr uint32_t kFlipDiagonal = TMXTilesetInfo::kFlipDiagonal;
constexpr uint32_t kFlipFlags = TMXTilesetInfo::kFlipFlags;

// The tileset's image with its "trans" colour keyed out to clear pixels. It
// is cached under its own key, so the plain image stays available as it is.
Texture2D* keyedTexture(const TMXTilesetInfo& tileset) {
    char suffix[16];
    // The key is the resolved path plus "#trans=" and six hex digits of the colour, for example
    // "…#trans=ff00ff". Each key colour of one image therefore gets its own cache entry, and the
    // buffer easily holds the 14 characters including the terminator.
    std::snprintf(suffix, sizeof suffix, "#trans=%06x", tileset.transparentColor & 0xFFFFFFu);
    const std::string key = FileUtils::shared()->resolvePath(tileset.imagePath) + suffix;
    TextureCache* cache = TextureCache::shared();
    if (Texture2D* known = cache->textureForKey(key)) return known;

    auto* image = new Image();
    Texture2D* texture = nullptr;
    // Only images with 8 bits per component are keyed. Any other image leaves texture null, and
    // the caller reports the image as unloadable.
    if (image->initWithImageFile(tileset.imagePath) && image->getBitsPerComponent() == 8) {
        // Bits 16–23, 8–15 and 0–7 of the colour are compared with a pixel's first, second and
        // third channel.
        const uint8_t key0 = uint8_t(tileset.transparentColor >> 16), key1 = uint8_t(tileset.transparentColor >> 8),
                      key2 = uint8_t(tileset.transparentColor);
        const size_t pixels = size_t(image->getWidth()) * image->getHeight();
        // A three-channel source reads alpha 255 for every pixel. The output is always four
        // channels.
        const size_t channels = image->hasAlpha() ? 4 : 3;
        const uint8_t* in = image->getData();
        // The vector starts zeroed, so a skipped (keyed) pixel needs no write.
        std::vector<uint8_t> rgba(pixels * 4);
        for (size_t i = 0; i < pixels; ++i, in += channels) {
            const uint8_t alpha = channels == 4 ? in[3] : 255;
            // Only an opaque pixel of the key colour: in premultiplied data a
            // partly clear one no longer shows the colour the file holds.
            // Keyed pixels stay (0, 0, 0, 0), the same in both alpha forms.
            if (alpha == 255 && in[0] == key0 && in[1] == key1 && in[2] == key2) continue;
            uint8_t* out = &rgba[i * 4];
            std::memcpy(out, in, 3);
            out[3] = alpha;
        }
        auto* keyedImage = new Image();
        // An image without alpha counts as premultiplied. With every kept pixel at alpha 255 and
        // keyed pixels all zero, both forms hold the same bytes.
        const bool premultiplied = image->hasAlpha() ? image->isPremultipliedAlpha() : true;
        if (keyedImage->initWithRawData(rgba.data(), int64_t(rgba.size()), image->getWidth(), image->getHeight(), 8,
                                        premultiplied))
            texture = cache->addUIImage(keyedImage, key);
        // The keyed image is released here whether or not the cache accepted it.
        keyedImage->release();
    }
    image->release();
    return texture;
}

Texture2D* tilesetTexture(const TMXTilesetInfo& tileset) {
    // A tileset with a transparent colour always goes through keyedTexture. Otherwise the plain
    // image is loaded through the texture cache by its path.
    if (tileset.hasTransparentColor) return keyedTexture(tileset);
    return TextureCache::shared()->addImage(tileset.imagePath);
}

}  // namespace

TMXLayer* TMXLayer::create(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    return createWith(new TMXLayer,
                      [&](TMXLayer& layer) { return layer.initWithTilesetInfo(tileset, layerInfo, mapInfo); });
}

// tiles_ always comes from new[], either taken from the layer record or allocated in init, so it
// is freed with delete[].
TMXLayer::~TMXLayer() {
    delete[] tiles_;
    releaseAndNull(tileset_);
    releaseAndNull(properties_);
    releaseAndNull(reusedTile_);
}

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tileset, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo) return false;
    const Size size = layerInfo->size;
    const std::string& mapPath = mapInfo->getMapPath();
    // The initial atlas capacity is a guess of 35% of the cells plus one, capped at the atlas
    // maximum. For example, a 40 × 30 layer gives 1200 × 0.35 + 1 = 421 quads.
    uint32_t capacity = uint32_t(size.width * size.height * 0.35f + 1);
    capacity = std::min(capacity, TextureAtlas::MaxCapacity);

    Texture2D* texture = nullptr;
    if (tileset) {
        texture = tilesetTexture(*tileset);
        if (!texture) {
            // Named with the tileset that names it: that is the file to mend.
            const std::string owner = "tileset \"" + tileset->name + "\"" +
                                      (tileset->sourceFile.empty() ? "" : " (" + tileset->sourceFile + ")");
            // The message tells a missing file apart from one that exists but cannot be decoded.
            const bool missing = !FileUtils::shared()->fileExists(tileset->imagePath);
            reportLoadError(mapPath, "layer \"%s\": the image \"%s\" of %s %s", layerInfo->name.c_str(),
                            tileset->imagePath.c_str(), owner.c_str(), missing ? "is missing" : "cannot be loaded");
            return false;
        }
    } else {
        // A layer without tiles and a map without tilesets: nothing to draw.
        texture = static_cast<Texture2D*>((new Texture2D)->autorelease());
    }
    if (!SpriteBatchNode::initWithTexture(texture, capacity)) return false;

    name_ = layerInfo->name;
    layerSize_ = size;
    // The record's grid is adopted only when the record owns it and its length matches width ×
    // height. Otherwise a zeroed grid of the same cell count is used, so every cell reads as
    // empty.
    if (layerInfo->tiles && layerInfo->ownsTiles && layerInfo->tileCount() == layerInfo->cellCount()) {
        tiles_ = layerInfo->takeTiles();
    } else {
        // Only a record that was never read (or already taken) lacks them.
        tiles_ = new uint32_t[size_t(layerInfo->cellCount())]();
    }
    lowestGid_ = layerInfo->lowestGid;
    highestGid_ = layerInfo->highestGid;
    opacity_ = layerInfo->opacity;
    assignRetained(properties_, Dictionary::makeCopyOf(layerInfo->getProperties()));
    contentScale_ = Director::shared()->getContentScaleFactor();
    // A non-positive or NaN scale (the negated comparison catches NaN) falls back to 1. This keeps
    // every later division by contentScale_ finite.
    if (!(contentScale_ > 0)) contentScale_ = 1;
    assignRetained(tileset_, tileset);
    mapTileSize_ = mapInfo->getTileSize();
    orientation_ = mapInfo->getOrientation();
    mapPath_ = mapPath;

    Point offset;
    const Point o = layerInfo->offset;
    if (orientation_ == TMXMapInfo::Orthogonal) {
        // The layer offset is given in tiles and is turned into pixels here, with y negated. For
        // example, offset (1, 2) with 32 × 32 tiles gives (32, −64).
        offset = Point(o.x * mapTileSize_.width, -o.y * mapTileSize_.height);
    } else if (orientation_ == TMXMapInfo::Isometric) {
        // An isometric offset moves along both diagonals. Offset (1, 0) with 64 × 32 tiles gives
        // (32, −16).
        offset = Point(mapTileSize_.width / 2 * (o.x - o.y), mapTileSize_.height / 2 * (-o.x - o.y));
    }
    // The tileset's own offset shifts every tile of the layer (y down in the file).
    if (tileset) offset = offset + Point(tileset->tileOffset.x, -tileset->tileOffset.y);
    setPosition(offset * (1 / contentScale_));

    // Reserving room for every cell means the appends in setupTiles never reallocate.
    cellOrder_.reserve(layerInfo->cellCount());
    setContentSize(Size(layerSize_.width * mapTileSize_.width / contentScale_,
                        layerSize_.height * mapTileSize_.height / contentScale_));
    automaticVertexZ_ = false;
    vertexZValue_ = 0;
    return true;
}

bool TMXLayer::holdsTile(uint32_t gid) const {
    if (!tileset_) return false;
    const uint32_t number = gid & TMXTilesetInfo::kGidMask;
    if (number < tileset_->firstGid || number == 0) return false;
    const float step = tileset_->tileSize.height + float(tileset_->spacing);
    // Rows that fit in the image height: usable height plus one spacing, divided by tile height
    // plus spacing. For example, 256 px, margin 0, spacing 0 and 32 px tiles give 8 rows. With 8
    // tiles per row and firstGid 1, GIDs 1 to 64 are held.
    const float rows = (tileset_->imageSize.height - 2.0f * float(tileset_->margin) + float(tileset_->spacing)) / step;
    // Fewer than one row, or NaN, means the image holds no tile at all.
    if (!(rows >= 1)) return false;
    // Clamping rows keeps the float-to-integer conversion in range. The conversion also drops a
    // partial last row.
    const uint64_t tiles = uint64_t(tileset_->tilesPerRow()) * uint64_t(std::min(rows, 1e9f));
    return number - tileset_->firstGid < tiles;
}

bool TMXLayer::setupTiles() {
    Texture2D* texture = getTexture();
    if (tileset_) {
        // The loaded texture's real pixel size replaces the tileset's recorded image size. This
        // has to happen before the checks below, because holdsTile derives the tile count from it.
        tileset_->imageSize = texture->getContentSizeInPixels();
        texture->setAliasTexParameters();
    }
    const uint32_t cells = uint32_t(layerSize_.width) * uint32_t(layerSize_.height);
    uint32_t used = 0;
    // Every non-empty cell is checked before any quad is built, so a layer that fails leaves the
    // atlas untouched.
    for (uint32_t i = 0; i < cells; ++i) {
        if (tiles_[i] == 0) continue;
        ++used;
        if (!holdsTile(tiles_[i])) {
            const uint32_t width = uint32_t(layerSize_.width);
            // The flat index is reported as (column, row). For example, i = 85 on a 40-wide layer
            // prints (5, 2).
            reportLoadError(mapPath_, "layer \"%s\": cell (%u, %u) holds tile %u, which the image of its tileset "
                            "(\"%s\", %.0f x %.0f pixels) does not have", name_.c_str(), i % width, i / width,
                            tiles_[i] & TMXTilesetInfo::kGidMask, tileset_ ? tileset_->imagePath.c_str() : "",
                            tileset_ ? tileset_->imageSize.width : 0.0, tileset_ ? tileset_->imageSize.height : 0.0);
            return false;
        }
    }
    if (used > TextureAtlas::MaxCapacity) {
        reportLoadError(mapPath_, "layer \"%s\" has %u tiles; a layer draws at most %u", name_.c_str(), used,
                        TextureAtlas::MaxCapacity);
        return false;
    }

    // When cc_vertexz is "automatic", each tile gets a Z from its cell and the layer switches to
    // the alpha-test shader, with cc_alpha_func as the threshold (0 when absent). Any other value
    // becomes one fixed integer Z for every tile.
    if (String* vertexZ = findProperty("cc_vertexz")) {
        if (vertexZ->str() == "automatic") {
            automaticVertexZ_ = true;
            GLProgram* program = ShaderCache::shared()->programForKey(ShaderCache::PositionTextureColorAlphaTest);
            if (program) {
                setShaderProgram(program);
                String* alpha = findProperty("cc_alpha_func");
                // The program is made current before its uniform is set, because OpenGL uniform
                // calls act on the program in use.
                program->use();
                program->setUniformLocationWith1f(program->getUniformLocation("VM_alpha_value"),
                                                  alpha ? alpha->toFloat() : 0.0f);
            }
        } else {
            vertexZValue_ = vertexZ->toInt();
        }
    }

    // Rows go top to bottom and columns left to right, so cellOrder_ fills in ascending order,
    // which the binary search in quadPosition relies on.
    for (uint32_t y = 0; y < uint32_t(layerSize_.height); ++y) {
        for (uint32_t x = 0; x < uint32_t(layerSize_.width); ++x) {
            uint32_t gid = tiles_[x + y * uint32_t(layerSize_.width)];
            if (gid == 0) continue;
            appendTile(gid, Point(float(x), float(y)));
            // These track the stored value, flip bits included.
            lowestGid_ = std::min(lowestGid_, gid);
            highestGid_ = std::max(highestGid_, gid);
        }
    }
    return true;
}

bool TMXLayer::cellIndex(const Point& cell, uint32_t& index) const {
    // Negative, NaN or out-of-range cells fail these comparisons and are rejected.
    if (!tiles_ || !(cell.x >= 0 && cell.y >= 0 && cell.x < layerSize_.width && cell.y < layerSize_.height)) {
        return false;
    }
    // Cells are numbered row by row. For example, cell (3, 2) on a 10-wide layer is index 23. The
    // check that follows bounds the index against the integer grid size held in tiles_.
    index = uint32_t(int32_t(cell.x + cell.y * layerSize_.width));
    return index < uint32_t(layerSize_.width) * uint32_t(layerSize_.height);
}

size_t TMXLayer::quadPosition(uint32_t index) const {
    // lower_bound returns the position of the cell's quad if it has one, or else the position
    // where a new quad keeps the order ascending.
    return size_t(std::lower_bound(cellOrder_.begin(), cellOrder_.end(), index) - cellOrder_.begin());
}

uint32_t TMXLayer::tileGidAt(const Point& cell) const {
    return tileGidAndFlagsAt(cell) & TMXTilesetInfo::kGidMask;
}

uint32_t TMXLayer::tileGidAndFlagsAt(const Point& cell) const {
    uint32_t index;
    return cellIndex(cell, index) ? tiles_[index] : 0;
}

Point TMXLayer::positionAt(const Point& cell) const {
    const float w = mapTileSize_.width, h = mapTileSize_.height;
    Point p;
    if (orientation_ == TMXMapInfo::Orthogonal) {
        // Row 0 is the top row, so its y is the highest. For example, on a 10-row layer with 32 px
        // tiles, cell (2, 0) lands at (64, 288).
        p = Point(cell.x * w, (layerSize_.height - cell.y - 1) * h);
    } else if (orientation_ == TMXMapInfo::Isometric) {
        p = Point(w / 2 * (layerSize_.width + cell.x - cell.y - 1),
                  h / 2 * (2 * layerSize_.height - cell.x - cell.y - 2));
    } else if (orientation_ == TMXMapInfo::Hexagonal) {
        // Hexagonal columns overlap by a quarter tile width, and odd columns sit half a tile
        // lower.
        float dy = (int32_t(cell.x) % 2 != 0) ? h / 2 : 0;
        p = Point(cell.x * w * 3 / 4, (layerSize_.height - cell.y - 1) * h - dy);
    }
    return p * (1 / contentScale_);
}

float TMXLayer::vertexZForCell(const Point& cell) const {
    if (!automaticVertexZ_) return float(vertexZValue_);
    // Automatic Z grows toward the bottom rows. On a 10-row layer, row 0 gets −10 and row 9 gets
    // −1. An isometric cell gets −(width + height − column − row). Every other orientation gets 0.
    if (orientation_ == TMXMapInfo::Orthogonal) return float(int32_t(-(layerSize_.height - cell.y)));
    if (orientation_ == TMXMapInfo::Isometric) {
        uint32_t sum = uint32_t(layerSize_.width + layerSize_.height);
        return float(int32_t(-(float(sum) - (cell.x + cell.y))));
    }
    return 0;
}

String* TMXLayer::findProperty(const std::string& name) const {
    return properties_ ? dynamic_cast<String*>(properties_->find(name)) : nullptr;
}

Rect TMXLayer::tileRectInPoints(uint32_t gid) const {
    // A tileset rectangle in pixels is converted to points. Without a tileset the result is an
    // empty rectangle.
    Rect r = tileset_ ? tileset_->tileRect(gid) : Rect();
    const float k = 1 / contentScale_;
    return Rect(r.origin.x * k, r.origin.y * k, r.size.width * k, r.size.height * k);
}

// One sprite writes the quads of every tile that has no sprite of its own. It is created on first
// use; after that only its rectangle changes.
Sprite* TMXLayer::reusedTileWithRect(const Rect& rect) {
    if (!reusedTile_) {
        reusedTile_ = new Sprite;
        reusedTile_->initWithTexture(getTexture(), rect, false);
    } else {
        // Unbatched for a moment: its atlas index is forgotten, so setting it
        // up cannot write a stale quad over another tile's.
        reusedTile_->setBatchNode(nullptr);
        reusedTile_->setTextureRect(rect, false, rect.size);
    }
    // Attaching it to the batch lets insertQuadFromSprite and updateTransform write its quad into
    // this layer's atlas.
    reusedTile_->setBatchNode(this);
    return reusedTile_;
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Point& cell, uint32_t gid) {
    // Every attribute is set again, because the shared sprite still carries the previous tile's
    // placement, rotation and flips.
    sprite->setPosition(positionAt(cell));
    sprite->setVertexZ(vertexZForCell(cell));
    sprite->setAnchorPoint(Point(0, 0));
    sprite->setOpacity(opacity_);
    sprite->setFlipX(false);
    sprite->setFlipY(false);
    sprite->setRotation(0);
    // With the diagonal bit set, the flips are done as a rotation about the centre. The anchor
    // moves to the middle, and the position is shifted by half the size with width and height
    // swapped. H alone gives 90°, V alone gives 270°, H+V gives 90° with flipX, and neither gives
    // 270° with flipX.
    if (gid & kFlipDiagonal) {
        sprite->setAnchorPoint(Point(0.5f, 0.5f));
        const Size size = sprite->getContentSize();
        sprite->setPosition(positionAt(cell) + Point(size.height / 2, size.width / 2));
        const uint32_t flips = gid & (kFlipHorizontal | kFlipVertical);
        if (flips == kFlipHorizontal) {
            sprite->setRotation(90);
        } else if (flips == kFlipVertical) {
            sprite->setRotation(270);
        } else if (flips == (kFlipHorizontal | kFlipVertical)) {
            sprite->setRotation(90);
            sprite->setFlipX(true);
        } else {
            sprite->setRotation(270);
            sprite->setFlipX(true);
        }
    } else {
        if (gid & kFlipHorizontal) sprite->setFlipX(true);
        if (gid & kFlipVertical) sprite->setFlipY(true);
    }
}

void TMXLayer::appendTile(uint32_t gid, const Point& cell) {
    Sprite* tile = reusedTileWithRect(tileRectInPoints(gid));
    setupTileSprite(tile, cell, gid);
    // The new quad goes at the end of the atlas. Its index equals the current count, so cellOrder_
    // stays parallel to the quads.
    insertQuadFromSprite(tile, uint32_t(cellOrder_.size()));
    cellOrder_.push_back(uint32_t(int32_t(cell.x + cell.y * layerSize_.width)));
}

void TMXLayer::insertTile(uint32_t gid, const Point& cell) {
    uint32_t index;
    // Nothing is inserted when the cell is outside the layer or the atlas is already at its
    // maximum size.
    if (!cellIndex(cell, index) || getTextureAtlas()->getTotalQuads() >= TextureAtlas::MaxCapacity) return;
    const size_t position = quadPosition(index);
    Sprite* tile = reusedTileWithRect(tileRectInPoints(gid));
    setupTileSprite(tile, cell, gid);
    // Child sprites at or after the insertion point move up one index first, so each still names
    // its own quad once the quad is inserted in front of them.
    shiftSpriteQuads(position, 1);
    insertQuadFromSprite(tile, uint32_t(position));
    cellOrder_.insert(cellOrder_.begin() + std::ptrdiff_t(position), index);
    tiles_[index] = gid;
}

void TMXLayer::updateTile(uint32_t gid, const Point& cell) {
    uint32_t index;
    if (!cellIndex(cell, index)) return;
    Sprite* tile = reusedTileWithRect(tileRectInPoints(gid));
    setupTileSprite(tile, cell, gid);
    // The cell's existing quad is overwritten in place. updateTransform writes the reused sprite's
    // geometry at that atlas index.
    tile->setAtlasIndex(int32_t(quadPosition(index)));
    tile->setDirty(true);
    tile->updateTransform();
    tiles_[index] = gid;
}

void TMXLayer::shiftSpriteQuads(size_t from, int32_t by) {
    if (!children_) return;
    for (Object* o : *children_) {
        auto* sprite = static_cast<Sprite*>(o);
        // Only sprites whose quads lie at or after from are moved. Those before it keep their
        // indices.
        if (sprite->getAtlasIndex() >= int32_t(from)) sprite->setAtlasIndex(sprite->getAtlasIndex() + by);
    }
}

Sprite* TMXLayer::spriteForCell(uint32_t index) const {
    // Sprites made by tileAt carry their cell index as their tag, which is how a cell finds its
    // sprite.
    return dynamic_cast<Sprite*>(getChildByTag(int32_t(index)));
}

Sprite* TMXLayer::tileAt(const Point& cell) {
    uint32_t index;
    if (!cellIndex(cell, index) || tiles_[index] == 0) return nullptr;
    if (Sprite* existing = spriteForCell(index)) return existing;
    const uint32_t gid = tiles_[index];
    auto* tile = new Sprite;
    tile->initWithTexture(getTexture(), tileRectInPoints(gid));
    tile->setBatchNode(this);
    // The sprite shows the tile as the quad did, flips included.
    setupTileSprite(tile, cell, gid);
    // The sprite takes over the cell's existing quad instead of adding a new one, and its tag
    // records the cell. The release below drops the reference from new; the returned pointer
    // relies on the reference the batch keeps.
    addSpriteWithoutQuad(tile, uint32_t(quadPosition(index)), int32_t(index));
    tile->release();
    return tile;
}

void TMXLayer::removeTileAt(const Point& cell) {
    uint32_t index;
    if (!cellIndex(cell, index) || tiles_[index] == 0) return;
    const size_t position = quadPosition(index);
    // The cell and cellOrder_ are updated here, before removal. For that reason a promoted sprite
    // is removed through the base class rather than this class's removeChild, which would clear
    // the cell and erase a cellOrder_ entry a second time.
    tiles_[index] = 0;
    cellOrder_.erase(cellOrder_.begin() + std::ptrdiff_t(position));
    if (Sprite* sprite = spriteForCell(index)) {
        SpriteBatchNode::removeChild(sprite, true);
    } else {
        // A cell without a sprite loses only its quad, and every child after that quad moves down
        // one index.
        getTextureAtlas()->removeQuadAtIndex(uint32_t(position));
        shiftSpriteQuads(position, -1);
    }
}

void TMXLayer::setTileGid(uint32_t gid, const Point& cell) { setTileGid(gid, cell, 0); }

void TMXLayer::setTileGid(uint32_t gid, const Point& cell, uint32_t flags) {
    // Flip bits may come from the flags argument or from the high bits of gid. For example, a gid
    // carrying the horizontal bit with flags 0 stays horizontally flipped.
    flags = (flags | gid) & kFlipFlags;
    gid &= TMXTilesetInfo::kGidMask;
    uint32_t index;
    if (!cellIndex(cell, index)) return;
    const uint32_t current = tiles_[index];
    // Setting the same tile with the same flips does nothing.
    if ((current & TMXTilesetInfo::kGidMask) == gid && (current & kFlipFlags) == flags) return;
    if (gid == 0) {
        removeTileAt(cell);
        return;
    }
    // A GID outside the tileset's image is ignored, and the cell keeps its current tile.
    if (!holdsTile(gid)) return;
    if (current == 0) {
        insertTile(gid | flags, cell);
    } else if (Sprite* sprite = spriteForCell(index)) {
        Rect rect = tileRectInPoints(gid);
        sprite->setTextureRect(rect, false, rect.size);
        // A promoted sprite gets the new rectangle. Its placement is applied again only when flags
        // are set.
        if (flags) setupTileSprite(sprite, cell, gid | flags);
        tiles_[index] = gid | flags;
    } else {
        updateTile(gid | flags, cell);
    }
}

// Empty on purpose, so children can be added only through tileAt and every child is a cell's
// sprite.
void TMXLayer::addChild(Node*, int32_t, int32_t) {}

void TMXLayer::removeChild(Node* child, bool cleanup) {
    if (!child || child->getParent() != this) return;
    if (auto* sprite = dynamic_cast<Sprite*>(child)) {
        const int32_t position = sprite->getAtlasIndex();
        // The sprite's atlas index locates its cell through cellOrder_. That cell is emptied and
        // its entry erased before the base class removes the sprite and its quad.
        if (position >= 0 && size_t(position) < cellOrder_.size()) {
            tiles_[cellOrder_[size_t(position)]] = 0;
            cellOrder_.erase(cellOrder_.begin() + position);
        }
    }
    SpriteBatchNode::removeChild(child, cleanup);
}

void TMXLayer::setTiles(uint32_t* tiles) {
    // Adopting the array the layer already holds must not free it.
    if (tiles == tiles_) return;
    delete[] tiles_;
    tiles_ = tiles;
}

void TMXLayer::setTileset(TMXTilesetInfo* tileset) { assignRetained(tileset_, tileset); }

void TMXLayer::setProperties(Dictionary* properties) { assignRetained(properties_, properties); }

}  // namespace vm
