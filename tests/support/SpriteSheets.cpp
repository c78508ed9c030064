/*
 * Builds sprite-sheet test inputs, namely RGBA canvases encoded as PNG and property-list text, and
 * a fixture that runs drawing tests from a scratch folder. SheetFolderTest moves the current
 * directory into the folder and drops the sprite-frame, texture and file caches. They then reload
 * from there, and nothing loaded by one test can be found by the next.
 */
#include "tests/support/SpriteSheets.h"

#include <png.h>

#include <filesystem>

#include "engine/data/FileUtils.h"
#include "engine/render/Image.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace vm::test {

void Canvas::set(uint32_t x, uint32_t y, Color4B c) {
    // Pixels take four bytes each, row by row. On a canvas 4 pixels wide, (1, 2) starts at byte (2
    // × 4 + 1) × 4 = 36. x and y must lie inside the canvas.
    uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

Color4B Canvas::at(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return Color4B{p[0], p[1], p[2], p[3]};
}

Bytes Canvas::png() const {
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    picture.rows = rgba;
    return encodePng(picture);
}

Texture2D* solidTexture(uint32_t width, uint32_t height, Color4B color, bool premultiplied) {
    Canvas canvas(width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) canvas.set(x, y, color);
    auto* image = new Image();
    auto* texture = new Texture2D();
    bool ok = image->initWithRawData(canvas.rgba.data(), int64_t(canvas.rgba.size()), width, height, 8, premultiplied) &&
              texture->initWithImage(image);
    // The image is only needed to build the texture, so it is released in both outcomes. The
    // texture is released on failure and otherwise autoreleased for the caller.
    image->release();
    if (!ok) {
        texture->release();
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

std::string sheetPlist(int format, const std::vector<SheetFrame>& frames, const std::string& textureFileName) {
    auto value = [](const std::string& v) { return v.rfind('<', 0) == 0 ? v : "<string>" + v + "</string>"; };
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n<dict>\n  <key>frames</key>\n  <dict>\n";
    for (const SheetFrame& frame : frames) {
        text += "    <key>" + frame.name + "</key>\n    <dict>\n";
        for (const auto& [key, v] : frame.keys) text += "      <key>" + key + "</key>" + value(v) + "\n";
        text += "    </dict>\n";
    }
    text += "  </dict>\n";
    // A negative format leaves out the whole metadata dictionary, and textureFileName with it.
    if (format >= 0) {
        text += "  <key>metadata</key>\n  <dict>\n    <key>format</key><integer>" + std::to_string(format) +
                "</integer>\n";
        if (!textureFileName.empty()) text += "    <key>textureFileName</key>" + value(textureFileName) + "\n";
        text += "  </dict>\n";
    }
    text += "</dict>\n</plist>\n";
    return text;
}

namespace {

// This runs on both sides of each test, so every cache starts empty and nothing cached outlives
// the test.
void dropCaches() {
    SpriteFrameCache::destroyShared();
    TextureCache::destroyShared();
    FileUtils::destroyShared();
}

}  // namespace

void SheetFolderTest::SetUp() {
    GLTest::SetUp();
    // After a fatal GL setup failure the directory is not changed, and previousDirectory_ stays
    // empty, which tells TearDown not to restore it.
    if (HasFatalFailure()) return;
    previousDirectory_ = std::filesystem::current_path().string();
    std::filesystem::current_path(scratch.path());
    dropCaches();
}

void SheetFolderTest::TearDown() {
    // Sprites and frames of the test go with the pool, before the caches.
    GLTest::TearDown();
    dropCaches();
    if (!previousDirectory_.empty()) std::filesystem::current_path(previousDirectory_);
}

}  // namespace vm::test
