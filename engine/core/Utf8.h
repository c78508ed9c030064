#pragma once

#include <cstddef>
#include <cstdint>

namespace vm {

// Decodes the UTF-8 sequence at the start of the length bytes at text and
// returns how many bytes it takes. A malformed sequence (a byte that cannot
// begin one, a missing continuation byte, or a sequence cut off by the end)
// takes exactly one byte and gives codePoint -1, so that decoding always
// moves on and resynchronises at the next byte. Overlong forms and
// surrogates are not checked. Returns 0 only when length is 0.
//
//   int32_t c;
//   size_t used = decodeUtf8(bytes, size, c);   // "\xE2\x82\xAC" -> 3, 0x20AC
size_t decodeUtf8(const unsigned char* text, size_t length, int32_t& codePoint);

}  // namespace vm
