#pragma once
#include <string>
#include <vector>

#include "Image.h"

namespace mkit {

// Lays named pictures out on one texture the way the sprite-frame cache reads
// them: transparent borders are trimmed away (the frame keeps its untrimmed
// size and the offset of the trimmed part), pictures asked to be rotated are
// stored turned 90 degrees clockwise, and identical trimmed pictures share
// one place on the texture. Pictures are packed on shelves, tallest first,
// with one transparent pixel between neighbours.
//   SheetPacker packer(256);
//   packer.add("down1.png", img, false);
//   packer.pack();
//   writePng("chars.png", packer.texture(), err);
//   packer.writePlist("chars.plist", "chars.png", err);
class SheetPacker {
public:
    struct Frame {
        std::string name;
        int sourceWidth = 0, sourceHeight = 0;  // untrimmed size
        PixelRect trim;                          // kept part, in the untrimmed picture
        bool rotated = false;
        int texX = 0, texY = 0;                  // top-left of the stored part in the texture
        // Offset of the trimmed centre from the untrimmed centre, y up.
        double offsetX() const;
        double offsetY() const;
    };

    explicit SheetPacker(int textureWidth) : textureWidth_(textureWidth) {}

    void add(const std::string& name, const Image& picture, bool rotate);
    // Returns false (with error) when a picture is wider than the texture.
    bool pack(std::string& error);

    const Image& texture() const { return texture_; }
    const std::vector<Frame>& frames() const { return frames_; }

    // A format-2 property list: "frames" with "frame", "offset", "rotated",
    // "sourceSize" per frame, and "metadata" with "format" and "textureFileName".
    std::string plistText(const std::string& textureFileName) const;

private:
    struct Entry {
        Image stored;   // trimmed and possibly rotated
        int shareWith;  // index of the entry whose place it shares, or -1
    };
    int textureWidth_;
    std::vector<Frame> frames_;
    std::vector<Entry> entries_;
    Image texture_;
};

// Rectangle and point strings of the sprite-sheet property lists.
std::string plistRect(int x, int y, int w, int h);
std::string plistPair(double a, double b);

}  // namespace mkit
