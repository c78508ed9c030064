#pragma once

#include <cstdint>

namespace vm {

// Inflation of zlib and gzip data, gzip files and the ".ccz" compressed
// container. Every function hands out a new[] buffer that the caller
// delete[]s, and leaves *out null on failure. Malformed or truncated input
// fails; so does any output larger than kMaxInflatedSize.
//
//   unsigned char* tiles = nullptr;
//   unsigned int n = inflateBytes(data, size, &tiles, width * height * 4);
//   if (n) { use(tiles, n); delete[] tiles; }

// Largest output any of these functions produces (256 MiB).
constexpr uint64_t kMaxInflatedSize = uint64_t(256) << 20;

// Inflates a zlib or gzip stream (the header kind is detected). sizeHint is
// the expected output size and the first buffer size; the buffer doubles
// when it is too small. A zero hint means unknown. A stream that holds more
// than maxSize bytes fails as soon as that is known, having allocated no
// more than maxSize + 1 bytes, and sets *tooLarge when given. Returns the
// inflated length, or 0 on failure.
unsigned int inflateBytes(const unsigned char* data, unsigned int length, unsigned char** out,
                          unsigned int sizeHint, uint64_t maxSize = kMaxInflatedSize, bool* tooLarge = nullptr);

// Reads a whole gzip file (a plain file reads as it is). The path is used as
// given. Returns the inflated length, or -1 on failure.
int inflateGzipFile(const char* path, unsigned char** out);

// Reads a ".ccz" container through FileUtils::readFile and inflates its
// payload. Returns the payload length, or -1 on failure.
int inflateContainerFile(const char* name, unsigned char** out);

// The same for a container already in memory. The bytes are not changed.
int inflateContainerData(const unsigned char* data, unsigned int length, unsigned char** out);

// Sets the 128-bit key of enciphered ("CCZp") containers. Until a key is
// set, enciphered containers fail to load. Nothing in the engine has a
// built-in key: an application that ships enciphered data supplies its own.
void setContainerKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3);
void clearContainerKey();
bool hasContainerKey();

// Combines the bytes of a "CCZp" container from offset 12 on (length field
// and payload) with the keystream of the current key. The combination is its
// own inverse, so a tool writing enciphered containers uses it too. Only
// whole 32-bit words are touched. Returns false when no key is set.
bool applyContainerKeystream(unsigned char* bytes, uint64_t length);

}  // namespace vm
