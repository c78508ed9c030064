/*
 * Reads the header of a PVR texture file, version 2 or 3, and describes each mipmap level as a
 * pointer into the caller's buffer, plus the GL formats to upload it with. Both versions share a
 * 52-byte header size but differ in layout, so parse detects the version, reads that layout, and
 * looks up a FormatEntry in that version's table. From the entry it derives each level's byte
 * length with levelLength, halving the sides level by level. Every offset is held in 64 bits and
 * checked against the buffer before a level is recorded. parse wraps parseLevels so the object
 * ends up either fully filled or back at its defaults.
 */
#include "engine/render/PVRData.h"

#include <GL/glew.h>

#include <cstring>

#ifndef GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG
// These four GL enum values are defined here only when the GL headers lack the first of them.
#define GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG 0x8C00
#define GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG 0x8C01
#define GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG 0x8C02
#define GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG 0x8C03
#endif

namespace vm {

namespace {

// Both header versions are 52 bytes, so isPVR refuses any buffer shorter than that before any
// field is read.
constexpr size_t kHeaderSize = 52;
// In a version 2 header the low byte of the flags word holds the pixel format code, and bit 8 says
// whether mipmap levels follow.
constexpr uint32_t kV2FlagFormatMask = 0xFF;
constexpr uint32_t kV2FlagMipmaps = 0x100;
// In a version 3 header, bit 1 of the flags word marks colour data whose alpha is already
// premultiplied.
constexpr uint32_t kV3FlagPremultiplied = 0x02;

// One supported pixel layout: how the file names it and how GL takes it.
struct FormatEntry {
    // The file's code for this layout: the version 2 format byte, or the 64-bit version 3 pixel
    // format word.
    uint64_t fileFormat;
    PixelFormat format;
    uint32_t bitsPerPixel;
    bool compressed;
    bool hasAlpha;
    uint32_t glInternalFormat;
    uint32_t glFormat;
    uint32_t glType;
    // Entries that need a platform capability are refused by findFormat when that capability is
    // missing.
    bool needsPVRTC;
    bool needsBGRA;
};

// BGRA8888 files become RGBA8888 textures: GL swizzles them on upload.
constexpr FormatEntry kV2Formats[] = {
    {0x10, PixelFormat::RGBA4444, 16, false, true, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, false, false},
    {0x11, PixelFormat::RGB5A1, 16, false, true, GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, false, false},
    {0x12, PixelFormat::RGBA8888, 32, false, true, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, false, false},
    {0x13, PixelFormat::RGB565, 16, false, false, GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, false},
    {0x15, PixelFormat::RGB888, 24, false, false, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, false, false},
    {0x16, PixelFormat::I8, 8, false, false, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, false, false},
    {0x17, PixelFormat::AI88, 16, false, true, GL_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false, false},
    {0x18, PixelFormat::PVRTC2, 2, true, true, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, true, false},
    {0x19, PixelFormat::PVRTC4, 4, true, true, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, true, false},
    {0x1A, PixelFormat::RGBA8888, 32, false, true, GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE, false, true},
    {0x1B, PixelFormat::A8, 8, false, true, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, false, false},
};

// Version 3 names a plain layout by its channel letters (low four bytes) and
// their bit counts (high four bytes); compressed layouts by a small number.
constexpr uint64_t channels(char a, char b, char c, char d, int na, int nb, int nc, int nd) {
    // Packs the channel letters into bytes 0 to 3 and the bit counts into bytes 4 to 7. For
    // example, channels('r','g','b',0,5,6,5,0) puts 'r' in bits 0 to 7, the 5 for r in bits 32 to
    // 39 and the 6 for g in bits 40 to 47.
    return uint64_t(uint8_t(a)) | uint64_t(uint8_t(b)) << 8 | uint64_t(uint8_t(c)) << 16 |
           uint64_t(uint8_t(d)) << 24 | uint64_t(na) << 32 | uint64_t(nb) << 40 | uint64_t(nc) << 48 |
           uint64_t(nd) << 56;
}

// Version 3 codes 0 to 3 are the compressed PVRTC layouts, without or with alpha. The rest are
// plain layouts in channels() form.
constexpr FormatEntry kV3Formats[] = {
    {0, PixelFormat::PVRTC2, 2, true, false, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, true, false},
    {1, PixelFormat::PVRTC2, 2, true, true, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, true, false},
    {2, PixelFormat::PVRTC4, 4, true, false, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, true, false},
    {3, PixelFormat::PVRTC4, 4, true, true, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, true, false},
    {channels('r', 'g', 'b', 'a', 8, 8, 8, 8), PixelFormat::RGBA8888, 32, false, true, GL_RGBA, GL_RGBA,
     GL_UNSIGNED_BYTE, false, false},
    {channels('b', 'g', 'r', 'a', 8, 8, 8, 8), PixelFormat::RGBA8888, 32, false, true, GL_RGBA, GL_BGRA,
     GL_UNSIGNED_BYTE, false, true},
    {channels('r', 'g', 'b', 'a', 4, 4, 4, 4), PixelFormat::RGBA4444, 16, false, true, GL_RGBA, GL_RGBA,
     GL_UNSIGNED_SHORT_4_4_4_4, false, false},
    {channels('r', 'g', 'b', 'a', 5, 5, 5, 1), PixelFormat::RGB5A1, 16, false, true, GL_RGBA, GL_RGBA,
     GL_UNSIGNED_SHORT_5_5_5_1, false, false},
    {channels('r', 'g', 'b', 0, 5, 6, 5, 0), PixelFormat::RGB565, 16, false, false, GL_RGB, GL_RGB,
     GL_UNSIGNED_SHORT_5_6_5, false, false},
    {channels('r', 'g', 'b', 0, 8, 8, 8, 0), PixelFormat::RGB888, 24, false, false, GL_RGB, GL_RGB,
     GL_UNSIGNED_BYTE, false, false},
    {channels('a', 0, 0, 0, 8, 0, 0, 0), PixelFormat::A8, 8, false, true, GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE,
     false, false},
    {channels('l', 0, 0, 0, 8, 0, 0, 0), PixelFormat::I8, 8, false, false, GL_LUMINANCE, GL_LUMINANCE,
     GL_UNSIGNED_BYTE, false, false},
    {channels('l', 'a', 0, 0, 8, 8, 0, 0), PixelFormat::AI88, 16, false, true, GL_LUMINANCE_ALPHA,
     GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, false, false},
};

// Assembles the word byte by byte as little-endian, so the result does not depend on the host's
// byte order or on the alignment of p.
uint32_t read32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Returns the first entry with the file's code. If that entry needs a capability the caller lacks,
// it returns null instead of searching further. Each code appears only once in each table.
template <size_t N>
const FormatEntry* findFormat(const FormatEntry (&table)[N], uint64_t fileFormat, bool pvrtc, bool bgra) {
    for (const FormatEntry& entry : table) {
        if (entry.fileFormat != fileFormat) continue;
        if ((entry.needsPVRTC && !pvrtc) || (entry.needsBGRA && !bgra)) return nullptr;
        return &entry;
    }
    return nullptr;
}

// Bytes of one level. PVRTC works in blocks (4×4 at 4 bpp, 8×4 at 2 bpp),
// at least 2×2 of them, 8 bytes each.
uint64_t levelLength(const FormatEntry& entry, uint32_t width, uint32_t height) {
    // The product is taken in 64 bits. At the largest side the callers allow, 16384×16384 at 32
    // bits, it is 1 GiB, which still fits the uint32 length stored per level.
    if (!entry.compressed) return uint64_t(width) * height * entry.bitsPerPixel / 8;
    uint32_t blockWidth = entry.bitsPerPixel == 2 ? 8 : 4;
    uint64_t blocksWide = (width + blockWidth - 1) / blockWidth;
    uint64_t blocksHigh = (height + 3) / 4;
    if (blocksWide < 2) blocksWide = 2;
    if (blocksHigh < 2) blocksHigh = 2;
    return blocksWide * blocksHigh * 8;
}

}  // namespace

// A version 2 header carries its magic at byte 44, and a version 3 header carries its magic at
// byte 0.
bool PVRData::isPVR(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kHeaderSize) return false;
    return std::memcmp(bytes + 44, "PVR!", 4) == 0 || std::memcmp(bytes, "PVR\x03", 4) == 0;
}

// Resetting first keeps levels from an earlier parse out of the result. Resetting again on failure
// clears any fields or levels that parseLevels set before it refused the file.
bool PVRData::parse(const uint8_t* bytes, size_t size, bool supportsPVRTC, bool supportsBGRA8888) {
    *this = PVRData();
    bool ok = parseLevels(bytes, size, supportsPVRTC, supportsBGRA8888);
    if (!ok) *this = PVRData();
    return ok;
}

// dataStart and dataEnd bound the pixel data. levelCount gives the levels to read, or 0 to read
// levels until the data runs out.
bool PVRData::parseLevels(const uint8_t* bytes, size_t size, bool supportsPVRTC, bool supportsBGRA8888) {
    if (!isPVR(bytes, size)) return false;

    const FormatEntry* entry = nullptr;
    uint64_t dataStart = 0;
    uint64_t dataEnd = size;
    uint32_t levelCount = 0;  // 0: as many as the data holds (version 2)

    if (std::memcmp(bytes, "PVR\x03", 4) == 0) {
        uint32_t flags = read32(bytes + 4);
        // The version 3 pixel format spans two words, bytes 8 to 15. The low word comes first.
        uint64_t fileFormat = uint64_t(read32(bytes + 8)) | uint64_t(read32(bytes + 12)) << 32;
        height = read32(bytes + 24);
        width = read32(bytes + 28);
        uint32_t depth = read32(bytes + 32), surfaces = read32(bytes + 36), faces = read32(bytes + 40);
        levelCount = read32(bytes + 44);
        uint32_t metadataLength = read32(bytes + 48);
        // Volumes, arrays and cube maps have no use here.
        if (depth > 1 || surfaces > 1 || faces > 1) return false;
        // A level count of 0 in a version 3 header is read as one level.
        if (levelCount == 0) levelCount = 1;
        entry = findFormat(kV3Formats, fileFormat, supportsPVRTC, supportsBGRA8888);
        // Pixel data follows the variable-length metadata block. An oversized metadataLength
        // pushes dataStart past size and is refused below.
        dataStart = kHeaderSize + uint64_t(metadataLength);
        // Only version 3 records premultiplication, so only this branch sets premultipliedKnown.
        premultipliedKnown = true;
        premultiplied = (flags & kV3FlagPremultiplied) != 0;
    } else {
        uint32_t headerLength = read32(bytes);
        height = read32(bytes + 4);
        width = read32(bytes + 8);
        uint32_t flags = read32(bytes + 16);
        uint32_t dataLength = read32(bytes + 20);
        entry = findFormat(kV2Formats, flags & kV2FlagFormatMask, supportsPVRTC, supportsBGRA8888);
        // This check comes after findFormat has run, but it still returns before any field derived
        // from the entry is used.
        if (headerLength < kHeaderSize) return false;
        dataStart = headerLength;
        // The sum is taken in 64 bits, so a huge dataLength cannot wrap. It exceeds size instead
        // and fails the next check.
        dataEnd = dataStart + dataLength;
        // Without the mipmap flag, exactly one level is read. With it, levelCount stays 0 and
        // levels are read until dataEnd.
        if (!(flags & kV2FlagMipmaps)) levelCount = 1;
    }

    // Zero or oversized sides are refused here, which keeps every level length within uint32.
    if (!entry || width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return false;
    if (dataStart > size || dataEnd > size || dataStart > dataEnd || levelCount > kMaxLevels) return false;

    format = entry->format;
    compressed = entry->compressed;
    glInternalFormat = entry->glInternalFormat;
    glFormat = entry->glFormat;
    glType = entry->glType;
    hasAlpha = entry->hasAlpha;

    uint64_t offset = dataStart;
    uint32_t levelWidth = width, levelHeight = height;
    // With an explicit count, the loop stops once that many levels exist. In the open-ended
    // version 2 case, it stops at the end of the declared data.
    while (levelCount == 0 ? offset < dataEnd : levels.size() < levelCount) {
        // This bounds the open-ended case, where a large dataLength with small levels could
        // otherwise add levels without limit.
        if (levels.size() == kMaxLevels) return false;
        uint64_t length = levelLength(*entry, levelWidth, levelHeight);
        // Comparing against the remaining bytes, instead of adding length to offset, avoids
        // overflow. offset never passes dataEnd here.
        if (length > dataEnd - offset) return false;
        levels.push_back(Level{bytes + offset, uint32_t(length), levelWidth, levelHeight});
        offset += length;
        // Each side halves, rounding down, with a floor of 1. For example, 5×3 becomes 2×1 and
        // then 1×1.
        levelWidth = levelWidth > 1 ? levelWidth / 2 : 1;
        levelHeight = levelHeight > 1 ? levelHeight / 2 : 1;
    }
    // A version 2 file with the mipmap flag and no data bytes reads no level, and is refused here.
    return !levels.empty();
}

}  // namespace vm
