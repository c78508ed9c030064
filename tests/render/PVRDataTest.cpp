/*
 * Checks that PVRData::parse accepts version 2 and version 3 texture files built by the test
 * helpers, and that it refuses damaged ones. Each test builds a file in memory and parses it into
 * a fresh PVRData. It then checks the reported pixel format, the GL type or format, the
 * premultiplication flags, and each level's width, height, length and data pointer. Whether the
 * optional formats are accepted depends on the two flags passed to parse, and every refusal must
 * leave the level list empty.
 */
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "engine/render/PVRData.h"
#include "tests/support/ImageEncoding.h"

using namespace vm;
using vm::test::Bytes;

namespace {

constexpr uint64_t kRGBA8888 = 0x0808080861626772ull;
constexpr uint64_t kRGB565 = 0x0005060500626772ull;
constexpr uint64_t kBGRA8888 = 0x0808080861726762ull;
constexpr uint64_t kPVRTC4RGBA = 3;

// Both driver flags default to false, so tests that leave them out expect the optional formats to
// be refused.
bool parse(const Bytes& file, PVRData& pvr, bool pvrtc = false, bool bgra = false) {
    return pvr.parse(file.data(), file.size(), pvrtc, bgra);
}

}  // namespace

TEST(PVRData, ReadsVersionTwoPlainLevelsWithMipmaps) {
    // 4×2 RGBA4444: levels of 16, 4 and 2 bytes.
    Bytes data(22);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    // Each level halves both sides down to 1, at 2 bytes per pixel: 4×2×2 = 16, 2×1×2 = 4 and
    // 1×1×2 = 2, so 22 bytes hold all three levels.
    Bytes file = test::makePvr2(4, 2, 0x10, 16, 2, data);
    PVRData pvr;
    ASSERT_TRUE(parse(file, pvr));
    EXPECT_EQ(pvr.format, PixelFormat::RGBA4444);
    EXPECT_EQ(pvr.glType, uint32_t(GL_UNSIGNED_SHORT_4_4_4_4));
    EXPECT_FALSE(pvr.premultipliedKnown);
    ASSERT_EQ(pvr.levels.size(), 3u);
    const uint32_t sizes[][3] = {{4, 2, 16}, {2, 1, 4}, {1, 1, 2}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pvr.levels[i].width, sizes[i][0]);
        EXPECT_EQ(pvr.levels[i].height, sizes[i][1]);
        EXPECT_EQ(pvr.levels[i].length, sizes[i][2]);
    }
    // Level pointers point into the file buffer itself: level 1 starts after the 52-byte header
    // and the 16 bytes of level 0.
    EXPECT_EQ(pvr.levels[1].data, file.data() + 52 + 16);
}

TEST(PVRData, ReadsVersionThreeAfterItsMetadata) {
    Bytes data(2 * 2 * 2, 0xAB);
    // This is a single 2×2 level of 2-byte pixels after 12 bytes of metadata; with the 0x02 flags
    // argument, the file must report premultiplied alpha as both known and set.
    Bytes file = test::makePvr3(2, 2, kRGB565, 1, data, 0x02, Bytes(12, 0));
    PVRData pvr;
    ASSERT_TRUE(parse(file, pvr));
    EXPECT_EQ(pvr.format, PixelFormat::RGB565);
    EXPECT_TRUE(pvr.premultipliedKnown);
    EXPECT_TRUE(pvr.premultiplied);
    ASSERT_EQ(pvr.levels.size(), 1u);
    // The data starts after the 52-byte header and the 12 metadata bytes.
    EXPECT_EQ(pvr.levels[0].data, file.data() + 52 + 12);
}

TEST(PVRData, AcceptsOptionalFormatsOnlyWhenTheDriverHasThem) {
    struct Case {
        const char* name;
        Bytes file;
        bool pvrtc, bgra, accepted;
    };
    // PVRTC 4 bpp needs at least 2×2 blocks of 8 bytes.
    Bytes pvrtc = test::makePvr3(4, 4, kPVRTC4RGBA, 1, Bytes(32));
    Bytes bgra = test::makePvr3(1, 1, kBGRA8888, 1, Bytes(4));
    Bytes bgra2 = test::makePvr2(1, 1, 0x1A, 32, 0, Bytes(4));
    // Each case sets the other flag to true, so only the flag for the format in question decides
    // whether the file is accepted.
    const Case cases[] = {
        {"PVRTC without support", pvrtc, false, true, false},
        {"PVRTC with support", pvrtc, true, false, true},
        {"BGRA without support", bgra, true, false, false},
        {"BGRA with support", bgra, false, true, true},
        {"BGRA v2 with support", bgra2, false, true, true},
    };
    for (const Case& c : cases) {
        PVRData pvr;
        EXPECT_EQ(parse(c.file, pvr, c.pvrtc, c.bgra), c.accepted) << c.name;
    }
    PVRData pvr;
    // A BGRA file is reported with the RGBA8888 pixel format; only the GL upload format changes,
    // to GL_BGRA.
    ASSERT_TRUE(parse(bgra, pvr, false, true));
    EXPECT_EQ(pvr.format, PixelFormat::RGBA8888);
    EXPECT_EQ(pvr.glFormat, uint32_t(GL_BGRA));
}

TEST(PVRData, RefusesDamagedFiles) {
    // A single 2×2 level at 32 bits per pixel takes exactly the 16 data bytes, so cutting one byte
    // leaves the level short.
    Bytes good2 = test::makePvr2(2, 2, 0x12, 32, 0, Bytes(16));
    // Two levels of 4-byte pixels need 2×2×4 = 16 plus 1×1×4 = 4 bytes, which is the 20 data
    // bytes, so cutting one byte removes part of the second level.
    Bytes good3 = test::makePvr3(2, 2, kRGBA8888, 2, Bytes(20));
    // Returns a copy with one 32-bit field overwritten, least significant byte first, so each case
    // damages exactly one header field of an otherwise good file.
    auto with32 = [](Bytes b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + long(n)); };
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"no tag", with32(good2, 44, 0)},
        {"shorter than a header", cut(good3, 51)},
        {"v2 data cut", cut(good2, good2.size() - 1)},
        {"v2 data length past the end", with32(good2, 20, 0xFFFFFFF0)},
        {"v2 header length past the end", with32(good2, 0, 0x7FFFFFFF)},
        {"v2 header length too small", with32(good2, 0, 8)},
        {"v2 unknown format", with32(good2, 16, 0x14)},
        {"v2 zero width", with32(good2, 8, 0)},
        {"v3 second level missing", cut(good3, good3.size() - 1)},
        {"v3 metadata past the end", with32(good3, 48, 0xFFFFFFFF)},
        {"v3 absurd width", with32(good3, 28, 0x10000000)},
        {"v3 unknown format", with32(good3, 8, 0x12345678)},
        {"v3 too many levels", with32(good3, 44, 1000)},
        {"v3 cube map", with32(good3, 40, 6)},
    };
    // Both optional formats are enabled, so no case is refused merely for lacking driver support.
    for (const Case& c : cases) {
        PVRData pvr;
        EXPECT_FALSE(parse(c.file, pvr, true, true)) << c.name;
        // A refused file must not leave partly filled levels behind.
        EXPECT_TRUE(pvr.levels.empty()) << c.name;
    }
    // The untouched files still parse, the second time into an object already filled by the first,
    // so each refusal above comes from the damage alone.
    PVRData pvr;
    EXPECT_TRUE(parse(good2, pvr));
    EXPECT_TRUE(parse(good3, pvr));
}
