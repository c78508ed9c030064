/*
 * Checks the pixel format helpers: the bits per pixel reported for each format, and the conversion
 * of RGBA8888 pixels into the 16-bit and byte formats. Each conversion is checked pixel by pixel
 * against hand-packed values, and 16-bit results are read in host byte order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/PixelFormat.h"

using namespace vm;

namespace {

// Reads the index-th 16-bit value through memcpy, so the byte buffer needs no alignment for
// uint16_t; the value comes out in host byte order.
uint16_t word(const std::vector<uint8_t>& bytes, size_t index) {
    uint16_t value;
    std::memcpy(&value, &bytes[index * 2], 2);
    return value;
}

}  // namespace

TEST(PixelFormat, ReportsBitsPerPixel) {
    const std::pair<PixelFormat, int32_t> cases[] = {
        {PixelFormat::RGBA8888, 32}, {PixelFormat::RGB888, 32}, {PixelFormat::RGB565, 16},
        {PixelFormat::A8, 8},        {PixelFormat::I8, 8},      {PixelFormat::AI88, 16},
        {PixelFormat::RGBA4444, 16}, {PixelFormat::RGB5A1, 16}, {PixelFormat::PVRTC4, 4},
        {PixelFormat::PVRTC2, 2},    {PixelFormat(10), -1},     {PixelFormat(-1), -1},
    };
    // Values outside the known formats, such as 10 or -1, report -1 rather than a size.
    for (auto [format, bits] : cases) EXPECT_EQ(bitsPerPixelForFormat(format), bits) << int(format);
}

// Each 16-bit format: the fields land in the documented bits, from the top.
TEST(PixelFormat, PacksSixteenBitFormats) {
    struct Case {
        PixelFormat format;
        uint8_t r, g, b, a;
        uint16_t expected;
    };
    // RGBA4444 keeps the top 4 bits of each channel, so 0x12, 0x34, 0x56, 0x78 give 1, 3, 5, 7,
    // which is 0x1357. RGB565 keeps the top 5, 6 and 5 bits: 0x84 >> 3 = 0x10, 0x88 >> 2 = 0x22
    // and 0x08 >> 3 = 0x01. RGB5A1 keeps 5 bits per colour and sets the low bit only when alpha is
    // 128 or more.
    const Case cases[] = {
        // nibbles 15, 8, 0, 15 from the top
        {PixelFormat::RGBA4444, 255, 128, 0, 255, 0xF80F},
        {PixelFormat::RGBA4444, 0x12, 0x34, 0x56, 0x78, 0x1357},
        {PixelFormat::RGB565, 255, 0, 0, 0, 0xF800},
        {PixelFormat::RGB565, 0, 255, 0, 0, 0x07E0},
        {PixelFormat::RGB565, 0, 0, 255, 0, 0x001F},
        {PixelFormat::RGB565, 0x84, 0x88, 0x08, 255, (0x10 << 11) | (0x22 << 5) | 0x01},
        {PixelFormat::RGB5A1, 255, 0, 0, 0, 0xF800},
        {PixelFormat::RGB5A1, 0, 255, 0, 0, 0x07C0},
        {PixelFormat::RGB5A1, 0, 0, 255, 0, 0x003E},
        {PixelFormat::RGB5A1, 0, 0, 0, 128, 0x0001},
        {PixelFormat::RGB5A1, 0, 0, 0, 127, 0x0000},
    };
    for (const Case& c : cases) {
        // The second pixel is all zeros and must convert to 0, which shows that each pixel is
        // converted on its own into its own two bytes.
        const uint8_t pixel[8] = {c.r, c.g, c.b, c.a, 0, 0, 0, 0};
        std::vector<uint8_t> out = convertRGBA8888(pixel, 2, c.format);
        // Two pixels at 2 bytes each.
        ASSERT_EQ(out.size(), 4u);
        EXPECT_EQ(word(out, 0), c.expected) << "format " << int(c.format) << " pixel " << int(c.r) << ","
                                            << int(c.g) << "," << int(c.b) << "," << int(c.a);
        EXPECT_EQ(word(out, 1), 0);
    }
}

TEST(PixelFormat, ConvertsToByteFormats) {
    // Three pixels: (10, 20, 30) with alpha 40, white with alpha 0, and opaque black.
    const uint8_t pixels[] = {10, 20, 30, 40, 255, 255, 255, 0, 0, 0, 0, 255};
    struct Case {
        PixelFormat format;
        std::vector<uint8_t> expected;
    };
    // A8 keeps only alpha, and RGB888 drops alpha, leaving 3 bytes per pixel. I8 truncates the
    // luma, so 18.15 becomes 18, and AI88 writes intensity then alpha for each pixel.
    const Case cases[] = {
        {PixelFormat::A8, {40, 0, 255}},
        {PixelFormat::RGB888, {10, 20, 30, 255, 255, 255, 0, 0, 0}},
        // Rec. 601 luma: (10×299 + 20×587 + 30×114) / 1000 = 18.15
        {PixelFormat::I8, {18, 255, 0}},
        {PixelFormat::AI88, {18, 40, 255, 0, 0, 255}},
        // No conversion produces these.
        {PixelFormat::RGBA8888, {}},
        {PixelFormat::PVRTC4, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(convertRGBA8888(pixels, 3, c.format), c.expected) << int(c.format);
}
