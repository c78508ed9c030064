/*
 * Describes the pixel formats and converts 8-bit RGBA pixels into the smaller ones.
 * bitsPerPixelForFormat and glUploadFormat map a format to its size and GL upload pair.
 * convertRGBA8888 repacks a pixel buffer, using packShorts for the 16-bit layouts and luma for the
 * grey ones.
 */
#include "engine/render/PixelFormat.h"

#include <GL/glew.h>

#include <cstring>

namespace vm {

namespace {

// The weights sum to 1000, and the +500 rounds to nearest. White gives (255·1000+500)/1000 = 255,
// and pure red gives (255·299+500)/1000 = 76.
uint8_t luma(const uint8_t* p) { return uint8_t((p[0] * 299u + p[1] * 587u + p[2] * 114u + 500u) / 1000u); }

template <typename Pack>
std::vector<uint8_t> packShorts(const uint8_t* rgba, size_t pixelCount, Pack pack) {
    // Two bytes per pixel. The buffer is sized up front so each 16-bit word can be copied to its
    // offset.
    std::vector<uint8_t> out(pixelCount * 2);
    for (size_t i = 0; i < pixelCount; ++i, rgba += 4) {
        uint16_t value = pack(rgba[0], rgba[1], rgba[2], rgba[3]);
        // memcpy writes the word in native byte order without an aligned 16-bit store.
        std::memcpy(&out[i * 2], &value, 2);  // host order, as GL reads it
    }
    return out;
}

}  // namespace

int32_t bitsPerPixelForFormat(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGBA8888: return 32;
    case PixelFormat::RGB888: return 32;
    case PixelFormat::RGB565: return 16;
    case PixelFormat::A8: return 8;
    case PixelFormat::I8: return 8;
    case PixelFormat::AI88: return 16;
    case PixelFormat::RGBA4444: return 16;
    case PixelFormat::RGB5A1: return 16;
    case PixelFormat::PVRTC4: return 4;
    case PixelFormat::PVRTC2: return 2;
    }
    // This is reached only for a value outside the enumeration, since every enumerator returns
    // inside the switch.
    return -1;
}

bool glUploadFormat(PixelFormat format, uint32_t& glFormat, uint32_t& glType) {
    switch (format) {
    case PixelFormat::RGBA8888: glFormat = GL_RGBA; glType = GL_UNSIGNED_BYTE; return true;
    case PixelFormat::RGB888: glFormat = GL_RGB; glType = GL_UNSIGNED_BYTE; return true;
    case PixelFormat::RGB565: glFormat = GL_RGB; glType = GL_UNSIGNED_SHORT_5_6_5; return true;
    case PixelFormat::A8: glFormat = GL_ALPHA; glType = GL_UNSIGNED_BYTE; return true;
    case PixelFormat::I8: glFormat = GL_LUMINANCE; glType = GL_UNSIGNED_BYTE; return true;
    case PixelFormat::AI88: glFormat = GL_LUMINANCE_ALPHA; glType = GL_UNSIGNED_BYTE; return true;
    case PixelFormat::RGBA4444: glFormat = GL_RGBA; glType = GL_UNSIGNED_SHORT_4_4_4_4; return true;
    case PixelFormat::RGB5A1: glFormat = GL_RGBA; glType = GL_UNSIGNED_SHORT_5_5_5_1; return true;
    default: return false;
    }
}

// Worked numbers for RGB565: pixel (255,128,0) packs to (31<<11)|(32<<5)|0 = 64512.
std::vector<uint8_t> convertRGBA8888(const uint8_t* rgba, size_t pixelCount, PixelFormat to) {
    std::vector<uint8_t> out;
    switch (to) {
    case PixelFormat::RGB565:
        return packShorts(rgba, pixelCount, [](unsigned r, unsigned g, unsigned b, unsigned) {
            return uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        });
    case PixelFormat::RGBA4444:
        return packShorts(rgba, pixelCount, [](unsigned r, unsigned g, unsigned b, unsigned a) {
            return uint16_t(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4));
        });
    case PixelFormat::RGB5A1:
        return packShorts(rgba, pixelCount, [](unsigned r, unsigned g, unsigned b, unsigned a) {
            // The single alpha bit is set only when alpha is 128 or more.
            return uint16_t(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7));
        });
    case PixelFormat::A8:
        out.resize(pixelCount);
        // Alpha is byte 3 of each 4-byte source pixel.
        for (size_t i = 0; i < pixelCount; ++i) out[i] = rgba[i * 4 + 3];
        return out;
    case PixelFormat::I8:
        out.resize(pixelCount);
        for (size_t i = 0; i < pixelCount; ++i) out[i] = luma(rgba + i * 4);
        return out;
    case PixelFormat::AI88:
        out.resize(pixelCount * 2);
        for (size_t i = 0; i < pixelCount; ++i) {
            out[i * 2] = luma(rgba + i * 4);
            out[i * 2 + 1] = rgba[i * 4 + 3];
        }
        return out;
    case PixelFormat::RGB888:
        out.resize(pixelCount * 3);
        // This copies the first three bytes of each pixel, R G B, and skips alpha.
        for (size_t i = 0; i < pixelCount; ++i) std::memcpy(&out[i * 3], rgba + i * 4, 3);
        return out;
    // RGBA8888 and the PVRTC formats land here and get an empty vector.
    default:
        return out;
    }
}

}  // namespace vm
