/*
 * Builds the picture a screen should show in an RGBA buffer of 160×144 points at zoom window
 * pixels each, in the window's top-down pixel rows. Calls paint in the order made, each over what
 * is already there: fill or image for the full screen, then frame for each sprite. Only red, green
 * and blue are ever written or compared; alpha stays 255. Coordinates are the same window pixels
 * that PixelBox and the screenshot use.
 */
#include "tests/screens/ExpectedPicture.h"

#include "engine/data/Dictionary.h"
#include "engine/data/String.h"
#include "engine/render/GeometryStrings.h"
#include "tests/screens/GameProcess.h"

namespace murk::test {

// Every byte starts at 255, so the picture is opaque white until fill or image paints over it.
ExpectedPicture::ExpectedPicture(int zoom) : zoom_(zoom) {
    picture_.width = 160 * zoom;
    picture_.height = 144 * zoom;
    picture_.pixels.assign(static_cast<size_t>(picture_.width) * picture_.height * 4, 255);
}

// Covers everything composed so far, so call it before any frame.
void ExpectedPicture::fill(vm::Color3B shade) {
    for (size_t i = 0; i < picture_.pixels.size(); i += 4) {
        picture_.pixels[i] = shade.r;
        picture_.pixels[i + 1] = shade.g;
        picture_.pixels[i + 2] = shade.b;
    }
}

bool ExpectedPicture::image(const std::string& file) {
    const vm::FrameCapture source = readPng(contentFolder() + "/" + file);
    // Any other size returns false with the picture left as it was.
    if (source.width != 160 || source.height != 144) return false;
    for (int y = 0; y < picture_.height; ++y)
        for (int x = 0; x < picture_.width; ++x) {
            // Integer division turns each source pixel into a zoom×zoom block: at zoom 2, window
            // pixels x 0 and 1 both read source x 0. Source alpha is ignored.
            const uint8_t* from = source.pixelAt(x / zoom_, y / zoom_);
            uint8_t* to = &picture_.pixels[(static_cast<size_t>(y) * picture_.width + x) * 4];
            to[0] = from[0];
            to[1] = from[1];
            to[2] = from[2];
        }
    return true;
}

bool ExpectedPicture::frame(const std::string& sheet, const std::string& name, vm::Point position,
                            vm::Point anchor) {
    // A missing sheet, "frames" entry or named frame leaves frame null. The texture shares the
    // sheet's name with ".png", so "logos.plist" reads "logos.png".
    vm::Dictionary* plist = vm::Dictionary::makeFromFile(contentFolder() + "/" + sheet);
    auto* frames = plist ? dynamic_cast<vm::Dictionary*>(plist->find("frames")) : nullptr;
    auto* frame = frames ? dynamic_cast<vm::Dictionary*>(frames->find(name)) : nullptr;
    const std::string texture = sheet.substr(0, sheet.rfind('.')) + ".png";
    const vm::FrameCapture source = readPng(contentFolder() + "/" + texture);
    if (!frame || source.width == 0) return false;
    const vm::Rect rect = vm::rectFromString(frame->findString("frame")->str());
    const vm::Point offset = vm::pointFromString(frame->findString("offset")->str());
    const vm::Size untrimmed = vm::sizeFromString(frame->findString("sourceSize")->str());
    const float w = rect.size.width, h = rect.size.height;
    // The untrimmed box hangs from the anchor; the visible part sits at its
    // centre, moved by the offset.
    const float left = position.x - anchor.x * untrimmed.width + (untrimmed.width - w) / 2 + offset.x;
    // With anchor (0.5, 0.5), untrimmed 20×20, a 16×10 frame, zero offset and position (80, 103):
    // left = 80 − 10 + 2 = 72 and bottom = 103 − 10 + 5 = 98.
    const float bottom = position.y - anchor.y * untrimmed.height + (untrimmed.height - h) / 2 + offset.y;
    const PixelBox box = pixelsOfPoints(left, bottom, w, h, zoom_);
    // Clamped to the picture, so a frame partly off screen is drawn in part; box.left and box.top
    // still set the texel offset, keeping the visible part aligned.
    for (int y = std::max(box.top, 0); y < std::min(box.bottom, picture_.height); ++y)
        for (int x = std::max(box.left, 0); x < std::min(box.right, picture_.width); ++x) {
            const uint8_t* texel = source.pixelAt(static_cast<int>(rect.origin.x) + (x - box.left) / zoom_,
                                                  static_cast<int>(rect.origin.y) + (y - box.top) / zoom_);
            // Texels that are not fully opaque are skipped, partly transparent ones too, so what
            // lies below shows through.
            if (texel[3] != 255) continue;
            uint8_t* to = &picture_.pixels[(static_cast<size_t>(y) * picture_.width + x) * 4];
            to[0] = texel[0];
            to[1] = texel[1];
            to[2] = texel[2];
        }
    return true;
}

// x and y must lie inside both captures; sizes are not checked here.
bool ExpectedPicture::sameAt(const vm::FrameCapture& shot, int x, int y) const {
    const uint8_t* a = shot.pixelAt(x, y);
    const uint8_t* b = picture_.pixelAt(x, y);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// −1 on a size mismatch keeps a wrong-sized shot from passing as zero differences. An empty
// ignored box skips nothing.
long ExpectedPicture::differences(const vm::FrameCapture& shot, const PixelBox& ignored) const {
    if (shot.width != picture_.width || shot.height != picture_.height) return -1;
    long count = 0;
    for (int y = 0; y < picture_.height; ++y)
        for (int x = 0; x < picture_.width; ++x) {
            if (x >= ignored.left && x < ignored.right && y >= ignored.top && y < ignored.bottom) continue;
            if (!sameAt(shot, x, y)) ++count;
        }
    return count;
}

// boxOf starts from an inverted box, so no changed pixel, like a size mismatch, gives an empty
// box.
PixelBox ExpectedPicture::changedWithin(const vm::FrameCapture& shot, const PixelBox& area) const {
    if (shot.width != picture_.width || shot.height != picture_.height) return {};
    return boxOf(shot, area, [&](const uint8_t*, int x, int y) { return !sameAt(shot, x, y); });
}

}  // namespace murk::test
