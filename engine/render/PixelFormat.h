#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vm {

// Pixel layouts a texture can have on the GPU.
enum class PixelFormat : int32_t {
    RGBA8888 = 0,
    RGB888 = 1,
    RGB565 = 2,
    A8 = 3,
    I8 = 4,
    AI88 = 5,
    RGBA4444 = 6,
    RGB5A1 = 7,
    PVRTC4 = 8,
    PVRTC2 = 9,
};

// Bits per pixel as reported for the format (RGB888 reports 32 although it
// uploads 24), or -1 for a value outside the enumeration.
int32_t bitsPerPixelForFormat(PixelFormat format);

// The GL (format, type) pair a format uploads with; false for the
// compressed formats and unknown values, which have no plain upload.
bool glUploadFormat(PixelFormat format, uint32_t& glFormat, uint32_t& glType);

// Repacks 8-bit RGBA pixels (R G B A in memory) into the given format.
// 16-bit formats are host-order words, highest field in the top bits:
//   RGB565   R>>3 | G>>2 | B>>3
//   RGBA4444 R>>4 | G>>4 | B>>4 | A>>4
//   RGB5A1   R>>3 | G>>3 | B>>3 | A>>7
// A8 keeps alpha, RGB888 drops it, I8 and AI88 keep the Rec. 601 luma of the
// colour (and alpha). Returns an empty vector for formats it cannot produce
// (RGBA8888 needs no conversion; the PVRTC formats cannot be produced).
std::vector<uint8_t> convertRGBA8888(const uint8_t* rgba, size_t pixelCount, PixelFormat to);

}  // namespace vm
