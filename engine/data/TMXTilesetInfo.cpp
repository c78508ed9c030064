/*
 * Locates a GID's tile in the tileset image, taking into account the margin around the image and
 * the spacing between tiles.
 */
#include "engine/data/TMXTilesetInfo.h"

namespace vm {

uint32_t TMXTilesetInfo::tilesPerRow() const {
    float step = tileSize.width + float(spacing);
    if (!(step > 0)) return 1;
    // Width 100, margin 2, spacing 2 and tile width 16 give (100 - 4 + 2) / 18, about 5.4, so 5
    // tiles per row.
    float perRow = (imageSize.width - 2.0f * float(margin) + float(spacing)) / step;
    // Also guards the conversion below against values no uint32 can hold.
    if (!(perRow >= 1) || perRow > float(kGidMask)) return 1;
    return uint32_t(perRow);
}

Rect TMXTilesetInfo::tileRect(uint32_t gid) const {
    uint32_t number = (gid & kGidMask) - firstGid;
    uint32_t perRow = tilesPerRow();
    Rect rect;
    rect.size = tileSize;
    rect.origin.x = float(number % perRow) * (tileSize.width + float(spacing)) + float(margin);
    rect.origin.y = float(number / perRow) * (tileSize.height + float(spacing)) + float(margin);
    return rect;
}

}  // namespace vm
