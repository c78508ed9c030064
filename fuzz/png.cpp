#include <zlib.h>

#include <cstring>
#include <vector>

#include "fuzz/DecoderFuzz.h"

// Mutated chunks almost never keep a valid CRC, and libpng stops at the
// first bad one; rewriting every CRC lets the mutations reach the decoder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> png(data, data + size);
    size_t at = 8;
    while (at + 12 <= png.size()) {
        uint32_t length = uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
        if (length > png.size() - at - 12) break;
        uint32_t crc = uint32_t(crc32(0, png.data() + at + 4, length + 4));
        uint8_t* out = png.data() + at + 8 + length;
        out[0] = uint8_t(crc >> 24);
        out[1] = uint8_t(crc >> 16);
        out[2] = uint8_t(crc >> 8);
        out[3] = uint8_t(crc);
        at += size_t(length) + 12;
    }
    return vm::fuzz::runDecoder(vm::decodePng, png.data(), png.size());
}
