#pragma once
#include <cstddef>
#include <vector>

#include "Palette.h"

namespace mkit {

// A rectangle of whole pixels, origin top left, y down.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// An RGBA picture held by value: the canvas every content tool draws on.
//   Image img(16, 16);              // fully transparent
//   img.blit(part, 4, 2, /*flipX=*/true);
class Image {
public:
    Image() = default;
    Image(int width, int height, Rgba fill = palette::clear());

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }

    Rgba at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    void set(int x, int y, Rgba c);  // ignores points outside
    const std::vector<Rgba>& pixels() const { return pixels_; }

    void fillRect(const PixelRect& r, Rgba c);
    // Draws src with its top-left corner at (x, y); transparent pixels of src
    // leave the canvas untouched, parts outside the canvas are dropped.
    void blit(const Image& src, int x, int y, bool flipX = false, bool flipY = false);
    // Copies src over the canvas including its transparent pixels.
    void copyFrom(const Image& src, int x, int y);

    Image flipped(bool flipX, bool flipY) const;
    // Rotated 90 degrees clockwise: a w x h picture becomes h x w.
    Image rotatedClockwise() const;
    Image crop(const PixelRect& r) const;
    Image scaled(int factor) const;
    // The smallest rectangle holding every non-transparent pixel; empty when
    // the picture is fully transparent.
    PixelRect opaqueBounds() const;
    bool isFullyOpaque() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba> pixels_;
};

}  // namespace mkit
