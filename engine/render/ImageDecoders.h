#pragma once

#include <cstddef>
#include <cstdint>

namespace vm {

// Pixels produced by one of the decoders below: 8-bit components, rows top
// to bottom, 4 bytes per pixel (R G B A) when hasAlpha, else 3 (R G B).
// The buffer comes from malloc and belongs to the caller.
struct DecodedPixels {
    uint8_t* pixels = nullptr;
    size_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
    bool premultiplied = false;
};

// Largest image any decoder accepts; bigger headers fail before allocating.
struct DecodeLimits {
    uint32_t maxSide;
    uint64_t maxPixels;
};

// Each decoder reads from memory only, never writes outside `out`, reports
// malformed input by returning false (leaving `out` empty) and prints nothing.
// They keep no shared state, so several threads may decode at once.

// PNG: palette, tRNS and low-bit grey expanded, 16-bit stripped, grey made
// RGB; images with alpha come back premultiplied.
bool decodePng(const uint8_t* data, size_t size, const DecodeLimits& limits, DecodedPixels& out);
// JPEG: greyscale, YCbCr and RGB sources decode to RGB; CMYK is refused.
bool decodeJpeg(const uint8_t* data, size_t size, const DecodeLimits& limits, DecodedPixels& out);
// TIFF: any layout libtiff's RGBA reader understands; premultiplied RGBA.
bool decodeTiff(const uint8_t* data, size_t size, const DecodeLimits& limits, DecodedPixels& out);
// WebP (still images): straight RGBA.
bool decodeWebp(const uint8_t* data, size_t size, const DecodeLimits& limits, DecodedPixels& out);

// c' = (c × (a + 1)) >> 8 for R, G and B of every RGBA pixel.
void premultiplyAlpha(uint8_t* rgba, size_t pixelCount);

}  // namespace vm
