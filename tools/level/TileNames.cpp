/*
 * Reads a tileset's pixel-art source into names and pictures: load only reads the file whole and
 * passes it to loadText, which requires a name option, takes the tile size (16 by default) and
 * numbers the tiles from kFirstGid in document order.
 */
#include "TileNames.h"

#include <fstream>
#include <sstream>

#include "kit/ArtSource.h"

namespace mlevel {

bool TileNames::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return loadText(text.str(), path, error);
}

bool TileNames::loadText(const std::string& text, const std::string& sourceName, std::string& error) {
    mkit::ArtDocument doc;
    if (!doc.loadText(text, sourceName, error)) return false;
    tilesetName_ = doc.option("name");
    tileSize_ = doc.optionInt("tilesize", 16);
    if (tilesetName_.empty()) {
        error = sourceName + ": the option 'name' is missing";
        return false;
    }
    // Cleared so a second load replaces rather than appends; a repeated tile name keeps the last
    // tile's gid.
    gidByName_.clear();
    images_.clear();
    for (const mkit::ArtDocument::Item* tile : doc.items(mkit::ArtDocument::Kind::Tile)) {
        gidByName_[tile->name] = kFirstGid + uint32_t(images_.size());
        images_.push_back(tile->image);
    }
    return true;
}

bool TileNames::gidOf(const std::string& name, uint32_t& gid) const {
    // Checked first, so a tile named none is never found by name.
    if (name == "none") {
        gid = 0;
        return true;
    }
    auto it = gidByName_.find(name);
    if (it == gidByName_.end()) return false;
    gid = it->second;
    return true;
}

}  // namespace mlevel
