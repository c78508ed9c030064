#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kit/Image.h"

namespace mlevel {

// The tiles of the levels' tileset by name, read from its pixel-art source
// (content/tiles/cave.tiles), the same file the tileset builder reads: a
// tile's id is its position there, its GID in a map id + firstGid.
class TileNames {
public:
    static constexpr uint32_t kFirstGid = 1;

    // False with "file:line: problem" when the source cannot be read.
    bool load(const std::string& path, std::string& error);
    bool loadText(const std::string& text, const std::string& sourceName, std::string& error);

    // The GID of a named tile; 0 for "none"; false when no tile has that name.
    bool gidOf(const std::string& name, uint32_t& gid) const;
    const std::string& tilesetName() const { return tilesetName_; }
    // The tileset file a map refers to, beside the map.
    std::string tsxFile() const { return tilesetName_ + ".tsx"; }
    int tileSize() const { return tileSize_; }
    // The picture of a GID (not 0).
    const mkit::Image& image(uint32_t gid) const { return images_[gid - kFirstGid]; }
    uint32_t count() const { return uint32_t(images_.size()); }

private:
    std::string tilesetName_;
    int tileSize_ = 16;
    std::map<std::string, uint32_t> gidByName_;
    std::vector<mkit::Image> images_;
};

}  // namespace mlevel
