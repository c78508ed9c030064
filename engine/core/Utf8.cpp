/*
 * Decodes one UTF-8 sequence by sorting the lead byte into a length and then folding in six bits
 * from each continuation byte.
 */
#include "engine/core/Utf8.h"

namespace vm {

size_t decodeUtf8(const unsigned char* text, size_t length, int32_t& codePoint) {
    if (length == 0) return 0;
    const unsigned char lead = text[0];
    const size_t size = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    codePoint = -1;
    if (size == 0 || size > length) return 1;
    // The mask keeps the lead byte's payload bits. For 0xE2 the size is 3, and 0x7F >> 3 is 0x0F,
    // which leaves 0x2.
    int32_t value = size == 1 ? lead : lead & (0x7F >> size);
    for (size_t i = 1; i < size; ++i) {
        if ((text[i] & 0xC0) != 0x80) return 1;
        value = (value << 6) | (text[i] & 0x3F);
    }
    codePoint = value;
    return size;
}

}  // namespace vm
