/*
 * Implements Image as a row-major RGBA buffer, pixel (x, y) at index y * width + x. Every drawing
 * and derived-picture method writes through set, which drops points outside the canvas, while at
 * reads without a bounds check, so callers keep reads in range.
 */
#include "Image.h"

#include <algorithm>

namespace mkit {

// Negative sizes become 0, giving an empty picture with no pixels.
Image::Image(int width, int height, Rgba fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * height_, fill) {}

void Image::set(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[static_cast<size_t>(y) * width_ + x] = c;
}

void Image::fillRect(const PixelRect& r, Rgba c) {
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) set(x, y, c);
}

void Image::blit(const Image& src, int x, int y, bool flipX, bool flipY) {
    for (int sy = 0; sy < src.height(); ++sy)
        for (int sx = 0; sx < src.width(); ++sx) {
            Rgba c = src.at(flipX ? src.width() - 1 - sx : sx, flipY ? src.height() - 1 - sy : sy);
            // Only fully transparent source pixels are skipped; any other alpha overwrites the
            // canvas pixel without blending.
            if (c.a != 0) set(x + sx, y + sy, c);
        }
}

void Image::copyFrom(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.height(); ++sy)
        for (int sx = 0; sx < src.width(); ++sx) set(x + sx, y + sy, src.at(sx, sy));
}

Image Image::flipped(bool flipX, bool flipY) const {
    Image result(width_, height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            result.set(x, y, at(flipX ? width_ - 1 - x : x, flipY ? height_ - 1 - y : y));
    return result;
}

// A 3 x 2 picture becomes 2 x 3; its pixel (0, 1) lands at (0, 0) and (0, 0) at (1, 0).
Image Image::rotatedClockwise() const {
    Image out(height_, width_);
    // Pixel (x, y) lands at (h - 1 - y, x).
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) out.set(height_ - 1 - y, x, at(x, y));
    return out;
}

Image Image::crop(const PixelRect& r) const {
    Image out(r.w, r.h);
    for (int y = 0; y < r.h; ++y)
        for (int x = 0; x < r.w; ++x) {
            int sx = r.x + x, sy = r.y + y;
            // Parts of r beyond the source stay transparent.
            if (sx >= 0 && sy >= 0 && sx < width_ && sy < height_) out.set(x, y, at(sx, sy));
        }
    return out;
}

Image Image::scaled(int factor) const {
    // Nearest neighbour: with factor 2, output pixel (3, 5) reads source (1, 2).
    Image out(width_ * factor, height_ * factor);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) out.set(x, y, at(x / factor, y / factor));
    return out;
}

PixelRect Image::opaqueBounds() const {
    int minX = width_, minY = height_, maxX = -1, maxY = -1;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (at(x, y).a != 0) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    // No opaque pixel leaves maxX at -1, and the default rectangle is empty.
    if (maxX < 0) return PixelRect{};
    return PixelRect{minX, minY, maxX - minX + 1, maxY - minY + 1};
}

bool Image::isFullyOpaque() const {
    // Any alpha below 255 fails the test; an empty picture passes.
    return std::all_of(pixels_.begin(), pixels_.end(), [](const Rgba& c) { return c.a == 255; });
}

}  // namespace mkit
