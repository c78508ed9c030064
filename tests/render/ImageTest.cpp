/*
 * Tests Image decoding from memory and from files across PNG, JPEG, TIFF, WebP and raw RGBA, as
 * well as format detection and premultiplication. Inputs are built at run time by the encoders in
 * tests/support. The decode helper runs one initWithImageData call and copies out everything the
 * Image then holds, so the cases compare plain values. The malformed cases damage valid encodings
 * by cutting them, flipping a byte or rewriting header sizes. They expect failure with no pixels
 * and zero width.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "engine/render/Image.h"
#include "engine/render/ImageDecoders.h"
#include "tests/support/ImageEncoding.h"
#include "tests/support/ScratchFolder.h"

using namespace vm;
using vm::test::Bytes;

namespace {

// What an Image held after one initWithImageData call.
struct Decoded {
    bool ok = false;
    uint32_t width = 0, height = 0;
    bool hasAlpha = false, premultiplied = false;
    Bytes pixels;
};

// With the default Unknown format, the decoder is chosen from the bytes themselves.
Decoded decode(const Bytes& bytes, ImageFormat format = ImageFormat::Unknown) {
    Decoded result;
    auto* image = new Image();
    result.ok = image->initWithImageData(bytes.data(), int64_t(bytes.size()), format);
    // The getters are read even when init fails, so the failure cases can check that nothing was
    // left behind.
    result.width = image->getWidth();
    result.height = image->getHeight();
    result.hasAlpha = image->hasAlpha();
    result.premultiplied = image->isPremultipliedAlpha();
    // Pixels are copied only when data exists; after a failure getData can be null.
    if (image->getData()) result.pixels.assign(image->getData(), image->getData() + image->getDataLength());
    if (result.ok) {
        // Every successful decode must give 8 bits per component, whatever the source depth.
        EXPECT_EQ(image->getBitsPerComponent(), 8);
    }
    // Created with new, so it is released here after its state has been copied out.
    image->release();
    return result;
}

// One row of three pixels that index palette entries 0, 1 and 2 in turn.
test::PngPicture palettePicture(bool withTransparency) {
    test::PngPicture p;
    p.width = 3;
    p.height = 1;
    p.colorType = PNG_COLOR_TYPE_PALETTE;
    p.palette = {200, 100, 50, 10, 20, 30, 255, 255, 255};
    if (withTransparency) p.transparency = {128, 0};  // entry 2 is left opaque
    p.rows = {0, 1, 2};
    return p;
}

// Rewrites the IHDR size of a PNG and fixes the chunk's CRC, so only the
// size is wrong.
Bytes withPngSize(Bytes png, uint32_t width, uint32_t height) {
    // PNG stores big-endian sizes right after the 8-byte signature and the IHDR length and type,
    // so width starts at byte 16 and height at byte 20.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    // The CRC covers the 4-byte chunk type and 13 data bytes, 17 bytes from offset 12, and is
    // stored right after them at 29.
    uint32_t crc = uint32_t(crc32(0, png.data() + 12, 17));
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

Bytes withJpegSize(Bytes jpeg, uint16_t width, uint16_t height) {
    // Starting at 2 skips the start-of-image marker. The bound keeps i+8, the last byte written,
    // inside the buffer.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        // 0xC0 and 0xC2 are the baseline and progressive frame headers. After the marker come a
        // 2-byte length and 1 precision byte, so height sits at +5 and width at +7, both
        // big-endian.
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = uint8_t(height >> 8);
            jpeg[i + 6] = uint8_t(height);
            jpeg[i + 7] = uint8_t(width >> 8);
            jpeg[i + 8] = uint8_t(width);
            break;
        }
    }
    return jpeg;
}

// Each byte is (x*16 + y*8 + c*60) mod 256, so neighbouring pixels and channels differ: x=1, y=0,
// c=2 gives 136.
Bytes gradient(uint32_t width, uint32_t height, int channels) {
    Bytes pixels;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) pixels.push_back(uint8_t((x * 16 + y * 8 + c * 60) & 0xFF));
    return pixels;
}

}  // namespace

// Entry 1 has alpha 0 and premultiplies to all zeros; entry 2 has no tRNS value and stays fully
// opaque.
TEST(ImagePng, PaletteWithTransparencyBecomesPremultipliedRgba) {
    Decoded d = decode(test::encodePng(palettePicture(true)));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 3u);
    EXPECT_EQ(d.height, 1u);
    EXPECT_TRUE(d.hasAlpha);
    EXPECT_TRUE(d.premultiplied);
    // (200, 100, 50, 128) premultiplies to (100, 50, 25, 128).
    EXPECT_EQ(d.pixels, (Bytes{100, 50, 25, 128, 0, 0, 0, 0, 255, 255, 255, 255}));
}

TEST(ImagePng, OpaquePaletteStaysStraightRgb) {
    Decoded d = decode(test::encodePng(palettePicture(false)));
    ASSERT_TRUE(d.ok);
    EXPECT_FALSE(d.hasAlpha);
    EXPECT_FALSE(d.premultiplied);
    // Without tRNS the palette expands to three bytes per pixel, untouched.
    EXPECT_EQ(d.pixels, (Bytes{200, 100, 50, 10, 20, 30, 255, 255, 255}));
}

TEST(ImagePng, ColourTypesAndDepthsExpandToEightBitRgbOrRgba) {
    struct Case {
        const char* name;
        test::PngPicture picture;
        bool hasAlpha;
        Bytes expected;
    };
    auto make = [](int type, int depth, uint32_t width, Bytes rows, bool interlaced = false) {
        test::PngPicture p;
        p.width = width;
        p.height = 1;
        p.colorType = type;
        p.bitDepth = depth;
        p.rows = std::move(rows);
        p.interlaced = interlaced;
        return p;
    };
    // The tRNS key 9 makes the second pixel transparent, which premultiplies to zeros; 7 stays
    // opaque.
    test::PngPicture greyKey = make(PNG_COLOR_TYPE_GRAY, 8, 2, {7, 9});
    greyKey.transparentGrey = {9};
    // Worked values: 1-bit 0b101 gives white, black, white; a 4-bit 3 scales by 17 to 0x33; grey
    // 200 at alpha 128 premultiplies to 100.
    const Case cases[] = {
        {"grey 1-bit", make(PNG_COLOR_TYPE_GRAY, 1, 3, {0b10100000}), false, {255, 255, 255, 0, 0, 0, 255, 255, 255}},
        {"grey 4-bit", make(PNG_COLOR_TYPE_GRAY, 4, 2, {0x3C}), false, {0x33, 0x33, 0x33, 0xCC, 0xCC, 0xCC}},
        {"grey with tRNS key", greyKey, true, {7, 7, 7, 255, 0, 0, 0, 0}},
        {"grey + alpha", make(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 1, {200, 128}), true, {100, 100, 100, 128}},
        // 16-bit samples are given little-endian to the encoder; the high byte survives.
        {"RGB 16-bit", make(PNG_COLOR_TYPE_RGB, 16, 1, {0xFF, 0x12, 0x00, 0x80, 0x34, 0xAB}), false, {0x12, 0x80, 0xAB}},
        {"RGBA 8-bit", make(PNG_COLOR_TYPE_RGBA, 8, 1, {255, 255, 255, 0}), true, {0, 0, 0, 0}},
        {"RGB interlaced", make(PNG_COLOR_TYPE_RGB, 8, 2, {1, 2, 3, 4, 5, 6}, true), false, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes png = test::encodePng(c.picture);
        ASSERT_FALSE(png.empty());
        Decoded d = decode(png);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.hasAlpha, c.hasAlpha);
        // A picture is reported premultiplied exactly when it has alpha.
        EXPECT_EQ(d.premultiplied, c.hasAlpha);
        EXPECT_EQ(d.pixels, c.expected);
    }
}

TEST(ImagePremultiply, UsesAlphaPlusOneShiftedByEight) {
    struct Case {
        uint8_t colour, alpha, expected;
    };
    // Each value is colour*(alpha+1) >> 8: 200*129 = 25800 gives 100, 17*255 = 4335 gives 16,
    // 255*128 gives 127.
    const Case cases[] = {
        {200, 128, 100}, {100, 128, 50}, {50, 128, 25}, {255, 255, 255}, {255, 0, 0},
        {1, 255, 1},     {255, 127, 127}, {128, 1, 1},  {0, 255, 0},     {17, 254, 16},
    };
    for (const Case& c : cases) {
        uint8_t pixel[4] = {c.colour, c.colour, c.colour, c.alpha};
        premultiplyAlpha(pixel, 1);
        EXPECT_EQ(pixel[0], c.expected) << int(c.colour) << " at alpha " << int(c.alpha);
        EXPECT_EQ(pixel[2], c.expected);
        // Only the colour channels change; alpha is kept.
        EXPECT_EQ(pixel[3], c.alpha);
    }
}

TEST(ImageJpeg, DecodesRgbGreyAndProgressiveToRgb) {
    Bytes flat;
    for (int i = 0; i < 16 * 16; ++i) flat.insert(flat.end(), {40, 160, 220});
    struct Case {
        const char* name;
        Bytes jpeg;
        uint8_t r, g, b;
    };
    const Case cases[] = {
        {"RGB", test::encodeJpeg(16, 16, 3, flat, 100), 40, 160, 220},
        {"progressive RGB", test::encodeJpeg(16, 16, 3, flat, 100, true), 40, 160, 220},
        {"grey", test::encodeJpeg(16, 16, 1, Bytes(256, 90), 100), 90, 90, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(c.jpeg);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.width, 16u);
        EXPECT_EQ(d.height, 16u);
        EXPECT_FALSE(d.hasAlpha);
        // JPEG output is three bytes per pixel with no alpha channel.
        ASSERT_EQ(d.pixels.size(), 16u * 16u * 3u);
        // Lossy: flat colour survives within a couple of levels.
        for (size_t i = 0; i < d.pixels.size(); i += 3) {
            // ASSERT stops at the first pixel off by more than 3, so a bad image logs one pixel,
            // not 256.
            ASSERT_NEAR(d.pixels[i], c.r, 3) << "pixel " << i / 3;
            ASSERT_NEAR(d.pixels[i + 1], c.g, 3);
            ASSERT_NEAR(d.pixels[i + 2], c.b, 3);
        }
    }
}

TEST(ImageTiff, ReadsRgbaTopDownWithPremultipliedAlpha) {
    struct Case {
        const char* name;
        int samples;
        int compression;
        Bytes input;
        Bytes expected;
    };
    const Case cases[] = {
        {"RGBA", 4, COMPRESSION_NONE, {200, 100, 50, 128, 1, 2, 3, 255}, {100, 50, 25, 128, 1, 2, 3, 255}},
        {"RGB, LZW", 3, COMPRESSION_LZW, {9, 8, 7, 6, 5, 4}, {9, 8, 7, 255, 6, 5, 4, 255}},
        {"grey", 1, COMPRESSION_NONE, {30, 60}, {30, 30, 30, 255, 60, 60, 60, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two rows: the first row given must come out first.
        Bytes input = c.input;
        // Appends a reversed copy as the second row, so the two rows differ and their order can be
        // checked. For RGBA the second row starts 255, 3, 2, 1.
        input.insert(input.end(), c.input.rbegin(), c.input.rend());
        Bytes tiff = test::encodeTiff(2, 2, c.samples, input, c.compression);
        ASSERT_FALSE(tiff.empty());
        Decoded d = decode(tiff);
        ASSERT_TRUE(d.ok);
        EXPECT_TRUE(d.hasAlpha);
        EXPECT_TRUE(d.premultiplied);
        // Every TIFF comes out as 2×2 RGBA, 16 bytes, whatever its sample count.
        ASSERT_EQ(d.pixels.size(), 16u);
        // Only the first row is compared: RGB gains alpha 255, and grey is repeated into three
        // channels.
        EXPECT_EQ(Bytes(d.pixels.begin(), d.pixels.begin() + 8), c.expected);
    }
}

TEST(ImageWebp, LosslessDecodesExactStraightRgbaWhenNamed) {
    Bytes rgba = gradient(5, 3, 4);
    Bytes webp = test::encodeWebp(5, 3, rgba);
    ASSERT_FALSE(webp.empty());
    // The format must be named explicitly, as the last check below shows.
    Decoded d = decode(webp, ImageFormat::WEBP);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 5u);
    EXPECT_EQ(d.height, 3u);
    EXPECT_TRUE(d.hasAlpha);
    // Unlike the PNG and TIFF paths, WebP keeps straight alpha, so the pixels equal the input
    // exactly.
    EXPECT_FALSE(d.premultiplied);
    EXPECT_EQ(d.pixels, rgba);
    // WebP is never recognised from its bytes.
    EXPECT_FALSE(decode(webp).ok);
}

TEST(ImageFormatDetection, RecognisesSignatures) {
    struct Case {
        Bytes bytes;
        ImageFormat expected;
    };
    const Case cases[] = {
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0}, ImageFormat::PNG},
        // Exactly the signature and nothing more is not taken for a PNG.
        {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, ImageFormat::Unknown},
        {{'I', 'I', 42}, ImageFormat::TIFF},
        {{'M', 'M', 0}, ImageFormat::TIFF},
        {{'I', 'I'}, ImageFormat::Unknown},
        {{0xFF, 0xD8, 0xFF}, ImageFormat::JPG},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'}, ImageFormat::Unknown},
    };
    // The length is passed in, so a signature check that needs more bytes than given fails: two
    // bytes of "II" are not taken for TIFF.
    for (const Case& c : cases)
        EXPECT_EQ(Image::detectFormat(c.bytes.data(), c.bytes.size()), c.expected) << c.bytes.size() << " bytes";
}

TEST(ImageRawData, CopiesRgbaAndRefusesShortBuffers) {
    Bytes rgba = gradient(2, 2, 4);
    auto* image = new Image();
    // Width 2, height 2, 8 bits: 16 bytes are copied as RGBA.
    EXPECT_TRUE(image->initWithImageData(rgba.data(), int64_t(rgba.size()), ImageFormat::RawData, 2, 2, 8));
    EXPECT_TRUE(image->hasAlpha());
    EXPECT_EQ(Bytes(image->getData(), image->getData() + image->getDataLength()), rgba);

    // One byte short of 2×2×4 fails, and no data is kept from the earlier init.
    EXPECT_FALSE(image->initWithRawData(rgba.data(), int64_t(rgba.size()) - 1, 2, 2, 8, false));
    EXPECT_EQ(image->getData(), nullptr);
    // A zero width is refused even though the buffer is large enough.
    EXPECT_FALSE(image->initWithRawData(rgba.data(), int64_t(rgba.size()), 0, 2, 8, false));
    // A 2×1 image needs 8 bytes; the extra 8 in the buffer are ignored, and the premultiplied flag
    // is taken as given.
    EXPECT_TRUE(image->initWithRawData(rgba.data(), int64_t(rgba.size()), 2, 1, 8, true));
    EXPECT_TRUE(image->isPremultipliedAlpha());
    EXPECT_EQ(image->getDataLength(), 8u);
    image->release();
}

// Every decoder must turn damaged input into a plain failure: no crash, no
// read outside the buffer (the sanitizer build checks that), no pixels left.
TEST(ImageMalformed, EveryDecoderFailsCleanly) {
    Bytes png = test::encodePng(palettePicture(true));
    Bytes jpeg = test::encodeJpeg(16, 16, 3, gradient(16, 16, 3));
    Bytes tiff = test::encodeTiff(4, 4, 4, gradient(4, 4, 4));
    Bytes webp = test::encodeWebp(4, 4, gradient(4, 4, 4));
    // Keeps the first n bytes.
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(n)); };
    // Inverts one byte, damaging the file without changing its length.
    auto flip = [](Bytes b, size_t at) {
        b[at] ^= 0xFF;
        return b;
    };
    Bytes jpegNoScan = cut(jpeg, 200);
    Bytes tiffBadOffset = tiff;
    tiffBadOffset[4] = 0xF0;  // first directory far past the end

    struct Case {
        const char* name;
        Bytes bytes;
        ImageFormat format;
    };
    // Byte 30 lies inside the IHDR CRC at 29–32, so the checksum no longer matches. 16384×16384 is
    // 268,435,456 pixels.
    const Case cases[] = {
        {"PNG signature only plus one", cut(png, 9), ImageFormat::Unknown},
        {"PNG cut in the pixel data", cut(png, png.size() - 20), ImageFormat::PNG},
        {"PNG header CRC damaged", flip(png, 30), ImageFormat::PNG},
        {"PNG too wide", withPngSize(png, 100000, 1), ImageFormat::PNG},
        {"PNG too many pixels", withPngSize(png, 16384, 16384), ImageFormat::PNG},
        {"PNG named but JPEG", jpeg, ImageFormat::PNG},
        {"JPEG marker only", {0xFF, 0xD8, 0xFF}, ImageFormat::Unknown},
        {"JPEG cut before the scan", jpegNoScan, ImageFormat::JPG},
        {"JPEG absurd size", withJpegSize(jpeg, 65000, 65000), ImageFormat::JPG},
        {"JPEG zero height", withJpegSize(jpeg, 16, 0), ImageFormat::JPG},
        {"TIFF header only", cut(tiff, 8), ImageFormat::Unknown},
        {"TIFF directory out of range", tiffBadOffset, ImageFormat::TIFF},
        {"TIFF garbage", Bytes{'M', 'M', 0, 42, 0xFF, 0xFF, 0xFF, 0xFF}, ImageFormat::TIFF},
        {"WebP cut", cut(webp, webp.size() / 2), ImageFormat::WEBP},
        {"WebP header only", cut(webp, 12), ImageFormat::WEBP},
        {"unknown bytes", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, ImageFormat::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded d = decode(c.bytes, c.format);
        EXPECT_FALSE(d.ok);
        EXPECT_TRUE(d.pixels.empty());
        // Width stays 0, so no failed decode reports a size.
        EXPECT_EQ(d.width, 0u);
    }

    auto* image = new Image();
    // A null pointer, or a zero or negative length, is refused before any decoding.
    EXPECT_FALSE(image->initWithImageData(nullptr, 10, ImageFormat::PNG));
    EXPECT_FALSE(image->initWithImageData(png.data(), 0, ImageFormat::PNG));
    EXPECT_FALSE(image->initWithImageData(png.data(), -5, ImageFormat::PNG));
    image->release();
}

TEST(ImageFile, OnlyRegularFilesOfBoundedSizeAreOpened) {
    // A pipe would block the open for good and a device never end; a file
    // larger than any picture within the pixel bound is not read at all.
    vm::test::ScratchFolder scratch;
    // A named pipe: opening it for reading would block until a writer appears.
    ASSERT_EQ(mkfifo((scratch.path() + "pipe.png").c_str(), 0644), 0);
    vm::test::PngPicture picture;
    picture.width = picture.height = 2;
    picture.colorType = PNG_COLOR_TYPE_RGBA;
    picture.rows = Bytes(16, 200);
    const Bytes png = vm::test::encodePng(picture);
    std::string padded(png.begin(), png.end());
    // Padded to one byte over kMaxFileSize. Only the trailing zeros differ from small.png, so
    // rejecting this file shows the size check at work.
    padded.resize(Image::kMaxFileSize + 1, '\0');
    scratch.write("large.png", padded);
    scratch.write("small.png", std::string(png.begin(), png.end()));
    // The pipe, an endless device and the oversized file each must fail on both entry points.
    for (const std::string& path : {scratch.path() + "pipe.png", std::string("/dev/zero"), scratch.path() + "large.png"}) {
        SCOPED_TRACE(path);
        auto* image = new Image();
        EXPECT_FALSE(image->initWithImageFileThreadSafe(path));
        EXPECT_FALSE(image->initWithImageFile(path));
        image->release();
    }
    auto* image = new Image();
    // The same PNG at normal size loads, so the rejections above come from the file's kind or
    // size, not its content.
    EXPECT_TRUE(image->initWithImageFileThreadSafe(scratch.path() + "small.png"));
    image->release();
}
