/*
 * Keeps a layer's properties dictionary and, while ownsTiles is true, its GID array. setTiles
 * frees an owned array before storing the new one.
 */
#include "engine/data/TMXLayerInfo.h"

#include "engine/data/Dictionary.h"

namespace vm {

TMXLayerInfo::TMXLayerInfo() : properties_(new Dictionary) {}

TMXLayerInfo::~TMXLayerInfo() {
    if (ownsTiles) delete[] tiles;
    releaseAndNull(properties_);
}

void TMXLayerInfo::setProperties(Dictionary* properties) { assignRetained(properties_, properties); }

// After this the destructor and setTiles leave the array alone, so the caller must delete[] it.
uint32_t* TMXLayerInfo::takeTiles() {
    ownsTiles = false;
    return tiles;
}

void TMXLayerInfo::setTiles(uint32_t* newTiles, uint32_t count) {
    if (ownsTiles) delete[] tiles;
    tiles = newTiles;
    tileCount_ = count;
    ownsTiles = true;
}

}  // namespace vm
