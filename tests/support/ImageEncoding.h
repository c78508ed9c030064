#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Small encoders for the tests and the fuzz seed generator, so that every
// picture they feed the decoders is made on the spot by the format's own
// library. Each returns the encoded file, or an empty vector on failure.
namespace vm::test {

using Bytes = std::vector<uint8_t>;

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    int colorType = 0;  // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    bool interlaced = false;
    Bytes rows;               // packed rows as libpng expects them, top to bottom
    Bytes palette;            // R G B triples, palette images only
    Bytes transparency;       // tRNS: one alpha per palette entry
    std::vector<uint16_t> transparentGrey;  // tRNS for grey images: one value
};
Bytes encodePng(const PngPicture& picture);

// components: 1 (grey) or 3 (RGB); quality 1..100; progressive optional.
Bytes encodeJpeg(uint32_t width, uint32_t height, int components, const Bytes& pixels, int quality = 95,
                 bool progressive = false);

// samplesPerPixel: 1 (grey), 3 (RGB) or 4 (RGB + unassociated alpha);
// 8 bits each, one strip, compression COMPRESSION_NONE or COMPRESSION_LZW etc.
Bytes encodeTiff(uint32_t width, uint32_t height, int samplesPerPixel, const Bytes& pixels,
                 int compression = 1);

// RGBA input; lossless keeps the pixels exact.
Bytes encodeWebp(uint32_t width, uint32_t height, const Bytes& rgba, bool lossless = true);

// PVR containers around raw level data.
// Version 2: 52-byte header, tag "PVR!" at 44; formatType is the header's
// pixel type (0x10 RGBA4444 ... 0x1B A8); mipmaps counts the extra levels.
Bytes makePvr2(uint32_t width, uint32_t height, uint32_t formatType, uint32_t bitsPerPixel,
               uint32_t mipmaps, const Bytes& levelData);
// Version 3: "PVR\3" header with a 64-bit pixel format and optional metadata.
Bytes makePvr3(uint32_t width, uint32_t height, uint64_t pixelFormat, uint32_t mipmapCount,
               const Bytes& levelData, uint32_t flags = 0, const Bytes& metadata = {});

// A ".ccz" container ("CCZ!", zlib, version 2) around the bytes, and a gzip file.
Bytes makeCcz(const Bytes& payload);
Bytes makeGzip(const Bytes& payload);

bool writeFile(const std::string& path, const Bytes& bytes);

}  // namespace vm::test
