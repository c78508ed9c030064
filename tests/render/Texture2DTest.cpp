/*
 * Tests that Texture2D turns decoded images and PVR or ETC files into GL textures, checking each
 * result by reading the texture back from GL rather than trusting only the object's getters. Each
 * test builds an Image from raw bytes or an encoded PNG, or writes a file to the test temp folder.
 * It then initialises a Texture2D from it and compares pixel format, size, premultiplied flag,
 * filter parameters and read-back bytes. The fixture pins the two process-wide texture settings
 * before and after every test, so the order tests run in does not matter.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstring>
#include <string>

#include "engine/render/Configuration.h"
#include "engine/render/GLStateCache.h"
#include "engine/render/Image.h"
#include "engine/render/ShaderCache.h"
#include "engine/render/Texture2D.h"
#include "tests/support/ImageEncoding.h"
#include "tests/support/GLTestContext.h"

using namespace vm;
using vm::test::Bytes;

namespace {

// Textures need the real GL context; each test restores the process-wide
// texture settings it changes.
struct TextureTest : test::GLTest {
    // Resetting both statics before the body means a setting left changed by an earlier test
    // cannot leak into this one.
    void SetUp() override {
        test::GLTest::SetUp();
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
        Texture2D::setPVRImagesHavePremultipliedAlpha(false);
    }
    // Resetting again here matters because a failed ASSERT returns from the test body early,
    // skipping any restore the body would do; TearDown still runs.
    void TearDown() override {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
        Texture2D::setPVRImagesHavePremultipliedAlpha(false);
        test::GLTest::TearDown();
    }

    // Eight bits per component, so rgba must hold width × height × 4 bytes. EXPECT rather than
    // ASSERT is used because a fatal assertion cannot sit in a function returning a value. The
    // caller owns the image and must release it.
    Image* rawImage(uint32_t width, uint32_t height, const Bytes& rgba, bool premultiplied = false) {
        auto* image = new Image();
        EXPECT_TRUE(image->initWithRawData(rgba.data(), int64_t(rgba.size()), width, height, 8, premultiplied));
        return image;
    }
};

// Level `level` of the texture as GL holds it, read back in (format, type).
Bytes readTexture(const Texture2D* texture, GLenum format, GLenum type, size_t bytes, int level = 0) {
    // The caller must size bytes exactly for the level and format, since glGetTexImage writes the
    // whole level into out with no length given.
    Bytes out(bytes);
    gl::bindTexture2D(texture->getName());
    // Alignment 1 keeps rows tightly packed; with the default of 4 a 9-byte RGB row would be read
    // back padded to 12 bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, format, type, out.data());
    return out;
}

// Binds first because glGetTexParameteriv queries whatever texture is bound to GL_TEXTURE_2D.
GLint texParameter(const Texture2D* texture, GLenum name) {
    GLint value = 0;
    gl::bindTexture2D(texture->getName());
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

}  // namespace

TEST_F(TextureTest, ImageWithAlphaUploadsInTheDefaultFormat) {
    // Two pixels, (255,128,0,255) and (0x12,0x34,0x56,0x78); the second has alpha below half, so
    // the 1-bit alpha case reads 0 for it.
    const Bytes pixels = {255, 128, 0, 255, 0x12, 0x34, 0x56, 0x78};
    struct Case {
        PixelFormat format;
        GLenum readFormat, readType;
        size_t bytes;
        Bytes expected;  // 16-bit formats as host-order words
    };
    // Packs two 16-bit values in host byte order, the way glGetTexImage returns packed short
    // types.
    auto words = [](uint16_t a, uint16_t b) {
        Bytes out(4);
        std::memcpy(&out[0], &a, 2);
        std::memcpy(&out[2], &b, 2);
        return out;
    };
    // Expected values keep each channel's top bits. RGBA4444: 255,128,0,255 give nibbles F,8,0,F,
    // so 0xF80F. RGB565: 255>>3=31, 128>>2=32, 0 give 0xFC00; the second pixel gives 0x12>>3=2,
    // 0x34>>2=13, 0x56>>3=10. RGB5A1 keeps alpha's top bit: 1 for 255, 0 for 0x78. RGB888 drops
    // alpha.
    const Case cases[] = {
        {PixelFormat::RGBA8888, GL_RGBA, GL_UNSIGNED_BYTE, 8, pixels},
        {PixelFormat::RGBA4444, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 4, words(0xF80F, 0x1357)},
        {PixelFormat::RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 4, words(0xFC00, (0x02 << 11) | (0x0D << 5) | 0x0A)},
        {PixelFormat::RGB5A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 4, words(0xFC01, (0x02 << 11) | (0x06 << 6) | (0x0A << 1))},
        {PixelFormat::A8, GL_ALPHA, GL_UNSIGNED_BYTE, 2, {255, 0x78}},
        {PixelFormat::RGB888, GL_RGB, GL_UNSIGNED_BYTE, 6, {255, 128, 0, 0x12, 0x34, 0x56}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        Texture2D::setDefaultAlphaPixelFormat(c.format);
        // The image is flagged premultiplied, and every format, alpha-less ones included, must
        // carry that flag onto the texture.
        Image* image = rawImage(2, 1, pixels, true);
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        EXPECT_EQ(texture->getPixelFormat(), c.format);
        EXPECT_EQ(readTexture(texture, c.readFormat, c.readType, c.bytes), c.expected);
        EXPECT_TRUE(texture->hasPremultipliedAlpha());
        texture->release();
        image->release();
    }
}

TEST_F(TextureTest, LuminanceFormatsKeepIntensityAndAlpha) {
    // Equal channels of 90 with alpha 200: I8 keeps only the intensity, AI88 keeps intensity and
    // alpha.
    const Bytes grey = {90, 90, 90, 200};
    struct Case {
        PixelFormat format;
        GLenum readFormat;
        size_t bytes;
        Bytes expected;
    };
    const Case cases[] = {
        {PixelFormat::I8, GL_LUMINANCE, 1, {90}},
        {PixelFormat::AI88, GL_LUMINANCE_ALPHA, 2, {90, 200}},
    };
    for (const Case& c : cases) {
        Texture2D::setDefaultAlphaPixelFormat(c.format);
        Image* image = rawImage(1, 1, grey);
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithImage(image));
        EXPECT_EQ(readTexture(texture, c.readFormat, GL_UNSIGNED_BYTE, c.bytes), c.expected) << int(c.format);
        texture->release();
        image->release();
    }
}

TEST_F(TextureTest, OpaqueImageIsRgb888WhateverTheDefaultAndKeepsOddRows) {
    // The default is a 16-bit alpha format, yet an image without an alpha channel must still come
    // out as RGB888.
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    // 3 pixels × 3 bytes = 9 bytes a row: any unpack alignment above 1 would skew row 2.
    test::PngPicture picture;
    picture.width = 3;
    picture.height = 2;
    picture.colorType = 2;  // RGB
    // Eighteen distinct bytes, so any row shift or padding shows up in the comparison below.
    picture.rows = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    Bytes png = test::encodePng(picture);
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageData(png.data(), int64_t(png.size())));
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGB888);
    EXPECT_FALSE(texture->hasPremultipliedAlpha());
    EXPECT_EQ(readTexture(texture, GL_RGB, GL_UNSIGNED_BYTE, 18), picture.rows);
    EXPECT_EQ(texture->getPixelsWide(), 3u);
    EXPECT_EQ(texture->getPixelsHigh(), 2u);
    EXPECT_EQ(texture->getContentSize(), Size(3, 2));
    // MaxS and MaxT of 1 mean the 3×2 image was uploaded at its own size, with no padded area
    // beyond the content.
    EXPECT_EQ(texture->getMaxS(), 1.0f);
    EXPECT_EQ(texture->getMaxT(), 1.0f);
    EXPECT_EQ(texture->getShaderProgram(), ShaderCache::shared()->programForKey(ShaderCache::PositionTexture));
    texture->release();
    image->release();
}

TEST_F(TextureTest, RefusesMissingAndOversizedImages) {
    auto* texture = new Texture2D();
    // A null image and an Image never initialised with data are both refused.
    EXPECT_FALSE(texture->initWithImage(nullptr));
    auto* empty = new Image();
    EXPECT_FALSE(texture->initWithImage(empty));
    empty->release();

    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::PVRTC4);  // images cannot become PVRTC
    Image* small = rawImage(1, 1, {1, 2, 3, 4});
    EXPECT_FALSE(texture->initWithImage(small));
    small->release();
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);

    // The oversized case runs only when GL's limit is below the largest side an Image accepts;
    // otherwise an image that wide could not be built to test with.
    int32_t maxSize = Configuration::shared()->getMaxTextureSize();
    ASSERT_GT(maxSize, 0);
    if (uint32_t(maxSize) < Image::kMaxSide) {
        uint32_t width = uint32_t(maxSize) + 1;
        Image* wide = rawImage(width, 1, Bytes(size_t(width) * 4));
        EXPECT_FALSE(texture->initWithImage(wide));
        wide->release();
    }
    // After every refusal above the texture still has name 0, so no GL texture was left allocated.
    EXPECT_EQ(texture->getName(), 0u);
    texture->release();
}

TEST_F(TextureTest, FilterSettersSwitchBetweenNearestAndLinear) {
    Image* image = rawImage(2, 2, Bytes(16, 255));
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    // A freshly initialised texture is linear-filtered and clamped to its edges.
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_WRAP_S), GL_CLAMP_TO_EDGE);
    texture->setAliasTexParameters();
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    texture->setAntiAliasTexParameters();
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(texParameter(texture, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    texture->release();
    image->release();
}

TEST_F(TextureTest, DestructionDeletesTheGLTexture) {
    Image* image = rawImage(1, 1, {1, 2, 3, 4});
    auto* texture = new Texture2D();
    ASSERT_TRUE(texture->initWithImage(image));
    GLuint name = texture->getName();
    EXPECT_TRUE(glIsTexture(name));
    texture->release();
    // Releasing the last reference deletes the GL texture name as well.
    EXPECT_FALSE(glIsTexture(name));
    image->release();
}

TEST_F(TextureTest, LoadsPvrFilesPlainGzippedAndInContainers) {
    // 2×2 RGBA8888 with a 1×1 second level.
    Bytes levels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 200, 100, 50, 25};
    // The first 16 bytes are level 0 (2×2 × 4 bytes) and the last 4 are the 1×1 level 1.
    Bytes v3 = test::makePvr3(2, 2, 0x0808080861626772ull, 2, levels, 0x02);
    // The v2 file is given only level 0, which is why its case expects no mipmaps.
    Bytes v2 = test::makePvr2(2, 2, 0x12, 32, 0, Bytes(levels.begin(), levels.begin() + 16));
    struct Case {
        const char* file;
        Bytes bytes;
        bool mipmaps, premultiplied;
    };
    // The three v3 cases share one payload, read plain, gzip-wrapped and in a ccz container; the
    // loader picks the path from the file suffix.
    const Case cases[] = {
        {"plain.pvr", v3, true, true},
        {"wrapped.pvr.gz", test::makeGzip(v3), true, true},
        {"packed.pvr.ccz", test::makeCcz(v3), true, true},
        {"old.pvr", v2, false, true},  // v2 follows the process-wide setting, set below
    };
    // Set before the loop; the v3 cases expect premultiplied alpha whatever this setting is, and
    // only the v2 case depends on it.
    Texture2D::setPVRImagesHavePremultipliedAlpha(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = std::string(::testing::TempDir()) + "texture_" + c.file;
        ASSERT_TRUE(test::writeFile(path, c.bytes));
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithPVRFile(path));
        EXPECT_EQ(texture->getPixelFormat(), PixelFormat::RGBA8888);
        EXPECT_EQ(texture->getContentSize(), Size(2, 2));
        EXPECT_EQ(texture->hasMipmaps(), c.mipmaps);
        EXPECT_EQ(texture->hasPremultipliedAlpha(), c.premultiplied);
        EXPECT_EQ(readTexture(texture, GL_RGBA, GL_UNSIGNED_BYTE, 16), Bytes(levels.begin(), levels.begin() + 16));
        if (c.mipmaps) {
            EXPECT_EQ(readTexture(texture, GL_RGBA, GL_UNSIGNED_BYTE, 4, 1), Bytes(levels.begin() + 16, levels.end()));
            // With mipmaps the minification filter samples the nearest level, and the alias
            // setters switch only the in-level filtering to nearest.
            EXPECT_EQ(texParameter(texture, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
            texture->setAliasTexParameters();
            EXPECT_EQ(texParameter(texture, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
        }
        texture->release();
    }
}

TEST_F(TextureTest, RefusesDamagedPvrAndEtcFiles) {
    // A valid single-level 2×2 file whose 16 data bytes are all 7, used as the base for the
    // damaged cases.
    Bytes v3 = test::makePvr3(2, 2, 0x0808080861626772ull, 1, Bytes(16, 7));
    std::string dir = ::testing::TempDir();
    struct Case {
        std::string file;
        Bytes bytes;
    };
    // The cases are a file cut short by one byte, an empty file, a .gz that is not gzip, a .ccz
    // with a bad container header, and a valid PVR handed to the ETC loader.
    const Case cases[] = {
        {"cut.pvr", Bytes(v3.begin(), v3.end() - 1)},
        {"empty.pvr", {}},
        {"notgzip.pvr.gz", Bytes{1, 2, 3}},
        {"badcontainer.pvr.ccz", Bytes{'C', 'C', 'Z', '!', 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"image.pkm", v3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(test::writeFile(dir + c.file, c.bytes));
        auto* texture = new Texture2D();
        if (c.file.find(".pkm") != std::string::npos) EXPECT_FALSE(texture->initWithETCFile(dir + c.file));
        else EXPECT_FALSE(texture->initWithPVRFile(dir + c.file)) << c.file;
        // Each failed load must leave name 0.
        EXPECT_EQ(texture->getName(), 0u) << c.file;
        texture->release();
    }
    auto* texture = new Texture2D();
    EXPECT_FALSE(texture->initWithPVRFile(dir + "no-such-file.pvr"));
    texture->release();
}
