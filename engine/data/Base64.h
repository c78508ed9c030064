#pragma once

namespace vm {

// Decodes Base64 text (RFC 4648 alphabet, "=" padding). Characters outside
// the alphabet, such as blanks and line breaks, are skipped; an incomplete
// final group without padding is dropped.
//
// Returns the number of bytes decoded and hands *out a new[] buffer that the
// caller delete[]s. On failure (a padding character after a lone character
// of a group) *out is null and the result 0. An empty but valid decode also
// returns 0 with a buffer, so callers test *out rather than the length.
//
//   unsigned char* bytes = nullptr;
//   unsigned int n = decodeBase64(text, length, &bytes);
//   if (bytes) { use(bytes, n); delete[] bytes; }
unsigned int decodeBase64(const unsigned char* text, unsigned int length, unsigned char** out);

}  // namespace vm
