/*
 * Encodes an Image as a PNG with libpng, packing the pixels into one contiguous byte buffer with a
 * pointer per row and writing it in a single call.
 */
#include "PngFile.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace mkit {

namespace {

// Closes the file on every return from writePng, including the libpng error path.
struct FileCloser {
    FILE* f;
    ~FileCloser() {
        if (f) fclose(f);
    }
};

}  // namespace

bool writePng(const std::string& path, const Image& img, std::string& error) {
    if (img.empty()) {
        error = path + ": refusing to write an empty image";
        return false;
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": cannot open for writing";
        return false;
    }
    FileCloser closer{f};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = path + ": out of memory";
        return false;
    }
    const bool opaque = img.isFullyOpaque();
    // An opaque picture drops the alpha byte: a 16 x 16 one packs into 768 bytes instead of 1024.
    const int channels = opaque ? 3 : 4;
    std::vector<png_byte> rows(static_cast<size_t>(img.width()) * img.height() * channels);
    size_t i = 0;
    for (const Rgba& c : img.pixels()) {
        rows[i++] = c.r;
        rows[i++] = c.g;
        rows[i++] = c.b;
        if (!opaque) rows[i++] = c.a;
    }
    std::vector<png_bytep> rowPointers(img.height());
    for (int y = 0; y < img.height(); ++y)
        rowPointers[y] = rows.data() + static_cast<size_t>(y) * img.width() * channels;

    // libpng jumps back here on any error raised by the calls below, which frees its structures
    // and reports failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = path + ": libpng failed while writing";
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, img.width(), img.height(), 8,
                 opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rowPointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Flushing surfaces buffered write errors before the closer closes the file.
    if (fflush(f) != 0) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

}  // namespace mkit
