#include "engine/data/Base64.h"

#include <cstdint>
#include <new>

namespace vm {

namespace {

int alphabetValue(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

unsigned int decodeBase64(const unsigned char* text, unsigned int length, unsigned char** out) {
    if (!out) return 0;
    *out = nullptr;
    if (!text && length > 0) return 0;

    // Integer arithmetic: the bound 3/4 of the text plus one always holds the
    // output, and a float product would round down for very long texts.
    const uint64_t capacity = uint64_t(length) * 3 / 4 + 1;
    auto* buffer = new (std::nothrow) unsigned char[capacity];
    if (!buffer) return 0;

    uint32_t accumulator = 0;
    unsigned int inGroup = 0;
    uint64_t written = 0;
    for (unsigned int i = 0; i < length; ++i) {
        const unsigned char c = text[i];
        if (c == '=') {
            if (inGroup == 1) {
                delete[] buffer;
                return 0;
            }
            // The accumulator was shifted after every character, so the
            // group's bits sit 6 places higher than in a full group.
            if (inGroup == 2) {
                buffer[written++] = (accumulator >> 10) & 0xFF;
            } else if (inGroup == 3) {
                buffer[written++] = (accumulator >> 16) & 0xFF;
                buffer[written++] = (accumulator >> 8) & 0xFF;
            }
            break;
        }
        const int value = alphabetValue(c);
        if (value < 0) continue;
        accumulator |= uint32_t(value);
        if (++inGroup == 4) {
            buffer[written++] = (accumulator >> 16) & 0xFF;
            buffer[written++] = (accumulator >> 8) & 0xFF;
            buffer[written++] = accumulator & 0xFF;
            accumulator = 0;
            inGroup = 0;
        } else {
            accumulator <<= 6;
        }
    }
    *out = buffer;
    return static_cast<unsigned int>(written);
}

}  // namespace vm
