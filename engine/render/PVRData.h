#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/PixelFormat.h"

namespace vm {

// The levels of a PVR texture file (header version 2 or 3), described in
// place: every level points into the caller's buffer, which must outlive
// the description. Parsing checks every size and offset against the
// buffer, so a damaged file is refused rather than read past its end.
//
//   PVRData pvr;
//   if (pvr.parse(bytes, size, config->supportsPVRTC(), config->supportsBGRA8888()))
//       for (const PVRData::Level& level : pvr.levels) upload(level);
struct PVRData {
    struct Level {
        const uint8_t* data;
        uint32_t length;
        uint32_t width;
        uint32_t height;
    };

    static constexpr uint32_t kMaxSide = 16384;
    static constexpr uint32_t kMaxLevels = 16;

    PixelFormat format = PixelFormat::RGBA8888;
    bool compressed = false;
    uint32_t glInternalFormat = 0;
    uint32_t glFormat = 0;  // plain uploads only
    uint32_t glType = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;
    // Version 3 files say so in their flags; version 2 files cannot, and the
    // caller's setting applies.
    bool premultipliedKnown = false;
    bool premultiplied = false;
    std::vector<Level> levels;

    // PVRTC entries are accepted only with supportsPVRTC, BGRA8888 only
    // with supportsBGRA8888. False for unknown headers, formats outside the
    // tables, absurd sizes and data shorter than the levels it announces.
    bool parse(const uint8_t* bytes, size_t size, bool supportsPVRTC, bool supportsBGRA8888);

    static bool isPVR(const uint8_t* bytes, size_t size);

private:
    bool parseLevels(const uint8_t* bytes, size_t size, bool supportsPVRTC, bool supportsBGRA8888);
};

}  // namespace vm
