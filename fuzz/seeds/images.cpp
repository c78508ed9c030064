// Writes small valid files of every image format the engine decodes, as
// seed corpora for the decoder fuzzers:
//   seeds_images <folder>   ->  <folder>/{png,jpeg,tiff,webp,pvr}/...
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "tests/support/ImageEncoding.h"

using vm::test::Bytes;

namespace {

// Fills width*height*channels bytes, row by row, with x*37 + y*11 + c*80 truncated to a byte, so
// neighbouring pixels and channels differ; for example, x=1, y=0, c=1 gives 117.
Bytes pattern(uint32_t width, uint32_t height, int channels) {
    Bytes pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) pixels.push_back(uint8_t(x * 37 + y * 11 + c * 80));
    return pixels;
}

// Counts the files that writeFile reported as written; the total is printed at the end.
int written = 0;

void save(const std::string& folder, const std::string& name, const Bytes& bytes) {
    // An empty result is treated as an encoder failure: it is reported and nothing is written.
    if (bytes.empty()) {
        std::fprintf(stderr, "could not encode %s\n", name.c_str());
        return;
    }
    if (vm::test::writeFile(folder + "/" + name, bytes)) ++written;
}

vm::test::PngPicture png(int type, int depth, uint32_t w, uint32_t h, bool interlaced = false) {
    vm::test::PngPicture p;
    p.width = w;
    p.height = h;
    p.colorType = type;
    p.bitDepth = depth;
    p.interlaced = interlaced;
    // Samples per pixel for the PNG colour type; grey and palette fall through to 1.
    int channels = type == PNG_COLOR_TYPE_RGB ? 3 : type == PNG_COLOR_TYPE_RGBA ? 4 : type == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    // The row size is rounded up to whole bytes; for example, 1-bit grey of width 13 gives
    // (13*1*1+7)/8 = 2 bytes.
    size_t rowBytes = (size_t(w) * channels * depth + 7) / 8;
    // Rows are filled as raw bytes, one pattern value per byte, so packed samples of any depth
    // take varied values.
    p.rows = pattern(uint32_t(rowBytes), h, 1);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        // The palette holds 16 RGB entries, 48 bytes in all.
        p.palette = pattern(16, 1, 3);
        // Every packed index must stay inside the 16 palette entries.
        if (depth == 8)
            for (auto& b : p.rows) b &= 0x0F;
    }
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    std::string root = argv[1];
    // mkdir's result is ignored, so a folder that already exists does not stop the run.
    for (const char* sub : {"", "/png", "/jpeg", "/tiff", "/webp", "/pvr"}) mkdir((root + sub).c_str(), 0755);

    std::string dir = root + "/png";
    save(dir, "rgb8.png", vm::test::encodePng(png(PNG_COLOR_TYPE_RGB, 8, 7, 5)));
    save(dir, "rgba8.png", vm::test::encodePng(png(PNG_COLOR_TYPE_RGBA, 8, 4, 4)));
    save(dir, "rgb16-interlaced.png", vm::test::encodePng(png(PNG_COLOR_TYPE_RGB, 16, 9, 9, true)));
    save(dir, "grey1.png", vm::test::encodePng(png(PNG_COLOR_TYPE_GRAY, 1, 13, 3)));
    save(dir, "greyalpha8.png", vm::test::encodePng(png(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 3, 3)));
    vm::test::PngPicture palette = png(PNG_COLOR_TYPE_PALETTE, 4, 6, 4);
    save(dir, "palette4.png", vm::test::encodePng(palette));
    // The same palette picture is encoded a second time, now with four tRNS alpha entries.
    palette.transparency = {0, 64, 128, 255};
    save(dir, "palette4-trns.png", vm::test::encodePng(palette));
    vm::test::PngPicture grey = png(PNG_COLOR_TYPE_GRAY, 8, 4, 4);
    grey.transparentGrey = {37};
    save(dir, "grey8-trns.png", vm::test::encodePng(grey));

    dir = root + "/jpeg";
    save(dir, "rgb.jpg", vm::test::encodeJpeg(16, 8, 3, pattern(16, 8, 3), 80));
    save(dir, "grey.jpg", vm::test::encodeJpeg(9, 9, 1, pattern(9, 9, 1), 60));
    save(dir, "progressive.jpg", vm::test::encodeJpeg(24, 16, 3, pattern(24, 16, 3), 75, true));

    dir = root + "/tiff";
    save(dir, "rgba.tif", vm::test::encodeTiff(5, 4, 4, pattern(5, 4, 4)));
    save(dir, "rgb-lzw.tif", vm::test::encodeTiff(8, 8, 3, pattern(8, 8, 3), COMPRESSION_LZW));
    save(dir, "grey-deflate.tif", vm::test::encodeTiff(6, 3, 1, pattern(6, 3, 1), COMPRESSION_ADOBE_DEFLATE));
    save(dir, "rgb-packbits.tif", vm::test::encodeTiff(4, 4, 3, pattern(4, 4, 3), COMPRESSION_PACKBITS));

    dir = root + "/webp";
    save(dir, "lossless.webp", vm::test::encodeWebp(6, 5, pattern(6, 5, 4), true));
    save(dir, "lossy.webp", vm::test::encodeWebp(16, 16, pattern(16, 16, 4), false));

    dir = root + "/pvr";
    // The data is 42 bytes; 32, 8 and 2 match levels of 4x4, 2x2 and 1x1 at two bytes a pixel.
    save(dir, "v2-rgba4444-mips.pvr", vm::test::makePvr2(4, 4, 0x10, 16, 2, pattern(32 + 8 + 2, 1, 1)));
    // 3x2 pixels at 24 bits make 18 bytes.
    save(dir, "v2-rgb888.pvr", vm::test::makePvr2(3, 2, 0x15, 24, 0, pattern(18, 1, 1)));
    // 8x8 pixels at 4 bits make 32 bytes.
    save(dir, "v2-pvrtc4.pvr", vm::test::makePvr2(8, 8, 0x19, 4, 0, pattern(32, 1, 1)));
    save(dir, "v3-rgba8888.pvr", vm::test::makePvr3(2, 2, 0x0808080861626772ull, 2, pattern(20, 1, 1)));
    save(dir, "v3-la88-meta.pvr", vm::test::makePvr3(2, 2, 0x000008080000616Cull, 1, pattern(8, 1, 1), 2, Bytes(16, 1)));
    save(dir, "v3-pvrtc2.pvr", vm::test::makePvr3(16, 8, 1, 1, pattern(32, 1, 1)));

    std::printf("%d seed files in %s\n", written, root.c_str());
    return 0;
}
