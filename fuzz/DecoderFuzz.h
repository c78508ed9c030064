#pragma once

#include <cstdint>
#include <cstdlib>

#include "engine/render/ImageDecoders.h"

namespace vm::fuzz {

// Smaller than the engine's limits so each run stays quick; the size checks
// are the same code either way.
constexpr DecodeLimits kLimits{2048, uint64_t(1) << 20};

// Runs one decoder and reads every byte it claims to have produced, so a
// length that overstates the buffer shows up under AddressSanitizer.
template <typename Decoder>
int runDecoder(Decoder decode, const uint8_t* data, size_t size) {
    DecodedPixels out;
    if (!decode(data, size, kLimits, out)) {
        if (out.pixels) std::abort();  // a failure must not hand out pixels
        return 0;
    }
    size_t expected = size_t(out.width) * out.height * (out.hasAlpha ? 4 : 3);
    if (out.length != expected) std::abort();
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < out.length; ++i) sum = uint8_t(sum + out.pixels[i]);
    std::free(out.pixels);
    return 0;
}

}  // namespace vm::fuzz
