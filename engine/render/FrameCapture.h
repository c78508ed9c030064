#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vm {

// Reads back what the current GL context has drawn, for screenshots and
// pixel tests. Rows are returned top-down, 4 bytes (RGBA) per pixel.
struct FrameCapture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;

    // Reads the back buffer's lower-left width × height pixels.
    static FrameCapture readBackBuffer(int width, int height);

    const uint8_t* pixelAt(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    // Writes an RGBA PNG; on failure returns false with a reason naming the file.
    bool writePng(const std::string& path, std::string& error) const;
    // Whether a file can be written at path, tried without leaving a trace:
    // an existing file is opened for appending, a new one made and removed.
    // On failure, a reason naming the file. Lets a run refuse a screenshot
    // path before it draws anything.
    static bool canWrite(const std::string& path, std::string& error);
};

}  // namespace vm
