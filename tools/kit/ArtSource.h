#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Image.h"

namespace mkit {

// Pixel art read from the readable text sources in content/.
//
// A source is a list of blocks separated by blank lines; lines starting with
// '#' between blocks are comments.
//
//   legend .=clear #=0 +=1 o=2 '=3     characters of the grids that follow
//   option columns 8                   free settings read by the tool
//
//   part head_down                     a helper picture drawn as a grid
//   ..####..
//   .#''''#.
//
//   frame down1.png 16 16              an output picture composed of others
//   place head_down 4 0
//   place legs_stand 4 9 flipx
//   rect 0 15 16 1 1
//
//   frame right1.png = left1.png flipx a one-line copy, optionally mirrored;
//   tile go_down = go_up flipy         prop lines may follow and then replace
//   prop Go down                       the properties copied from the source
//
//   tile wall                          a tileset tile with Tiled properties
//   prop Collidable true
//   ################
//
// "frame" and "tile" blocks accept the flag "rotate" after their size to ask
// the sheet packer to store them turned by 90 degrees.
// Pictures of one document share one name space; several files may be loaded
// into one document so that one file's parts serve another's frames.
class ArtDocument {
public:
    enum class Kind { Part, Frame, Tile };

    struct Item {
        std::string name;
        Kind kind = Kind::Part;
        Image image;
        bool rotate = false;
        std::vector<std::pair<std::string, std::string>> props;  // in source order
        std::string where;                                       // "file:line" of the header
    };

    // Each returns false and fills error with "file:line: problem".
    bool loadFile(const std::string& path, std::string& error);
    bool loadText(const std::string& text, const std::string& sourceName, std::string& error);

    const Item* find(const std::string& name) const;
    // Items of one kind in source order (files in load order).
    std::vector<const Item*> items(Kind kind) const;
    // The value of "option key ..." (everything after the key), or fallback.
    std::string option(const std::string& key, const std::string& fallback = "") const;
    int optionInt(const std::string& key, int fallback) const;

private:
    std::vector<Item> items_;
    std::map<std::string, size_t> byName_;
    std::map<std::string, std::string> options_;
};

}  // namespace mkit
