#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Color.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/ImageEncoding.h"
#include "tests/support/ScratchFolder.h"

namespace vm {
class Texture2D;
}

namespace vm::test {

// An RGBA picture built pixel by pixel, rows top to bottom, that becomes a
// PNG file: the texture of a test sheet.
struct Canvas {
    Canvas(uint32_t width, uint32_t height) : width(width), height(height), rgba(size_t(width) * height * 4, 0) {}
    void set(uint32_t x, uint32_t y, Color4B c);
    Color4B at(uint32_t x, uint32_t y) const;
    Bytes png() const;

    uint32_t width;
    uint32_t height;
    Bytes rgba;
};

// A new autoreleased texture of one colour, made from raw pixels.
Texture2D* solidTexture(uint32_t width, uint32_t height, Color4B color, bool premultiplied);

// One frame of a sheet: its name and its keys. A value that starts with '<'
// goes into the property list as it is ("<true/>", "<array>...</array>");
// any other value is written as a string.
struct SheetFrame {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;
};

// The text of a sprite-sheet property list. format < 0 leaves the metadata
// out; an empty textureFileName leaves that key out.
std::string sheetPlist(int format, const std::vector<SheetFrame>& frames, const std::string& textureFileName = "");

// A drawing test that runs in a scratch folder (the resource root), with
// the file, texture and sprite-frame caches fresh before and gone after.
//
//   scratch.write("a.plist", sheetPlist(2, frames));
//   scratch.write("a.png", bytesOf(canvas.png()));
struct SheetFolderTest : GLTest {
    void SetUp() override;
    void TearDown() override;
    static std::string bytesOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

    ScratchFolder scratch;

private:
    std::string previousDirectory_;
};

}  // namespace vm::test
