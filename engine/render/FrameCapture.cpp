/*
 * Copies the GL back buffer into a top-down RGBA buffer and saves it through libpng's simplified
 * write API, with a separate check that a path can be written.
 */
#include "engine/render/FrameCapture.h"

#include <GL/glew.h>
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/platform/FileSystem.h"

namespace vm {

FrameCapture FrameCapture::readBackBuffer(int width, int height) {
    FrameCapture capture;
    capture.width = width;
    capture.height = height;
    std::vector<uint8_t> bottomUp(static_cast<size_t>(width) * height * 4);
    // Alignment 1 keeps each returned row exactly width × 4 bytes, whatever packing earlier GL
    // code set.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    capture.pixels.resize(bottomUp.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // GL delivers the bottom row first; with height 3, output row 0 is source row 2 and output row
    // 2 is source row 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&capture.pixels[y * row], &bottomUp[(height - 1 - y) * row], row);
    return capture;
}

bool FrameCapture::writePng(const std::string& path, std::string& error) const {
    FILE* file = os::open(path, "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    png_image image;
    // The simplified API expects a zeroed struct carrying its version; the row stride of 0 below
    // means tightly packed rows.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    bool written = png_image_write_to_stdio(&image, file, 0, pixels.data(), 0, nullptr) != 0;
    bool closed = std::fclose(file) == 0;
    // A partial file is removed on failure. The message is libpng's when writing failed, or "write
    // failed" when only closing did.
    if (!written || !closed) {
        error = path + ": " + (written ? std::string("write failed") : std::string(image.message));
        os::removeFile(path);
        return false;
    }
    return true;
}

bool FrameCapture::canWrite(const std::string& path, std::string& error) {
    // An existing file is opened without being changed; a new one is made
    // and removed again.
    const bool created = os::status(path).kind == os::Kind::Missing;
    FILE* file = created ? os::createNew(path) : os::open(path, "ab");
    if (!file) {
        error = path + ": " + os::errorText(errno);
        return false;
    }
    std::fclose(file);
    if (created) os::removeFile(path);
    return true;
}

}  // namespace vm
