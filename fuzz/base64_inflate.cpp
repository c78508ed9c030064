// Base64 text and zlib/gzip streams: any input decodes or fails cleanly, and
// a decoded length never exceeds what its buffer can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/data/Base64.h"
#include "engine/data/Compression.h"

using namespace vm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // The first two bytes choose the size hint, so growth paths are reached.
    const unsigned int hint = unsigned(data[0]) << 4 | data[1];
    data += 2;
    size -= 2;

    unsigned char* decoded = nullptr;
    const unsigned int length = decodeBase64(data, unsigned(size), &decoded);
    if (!decoded && length != 0) std::abort();
    if (length > size * 3 / 4 + 1) std::abort();

    unsigned char* inflated = nullptr;
    if (decoded) {
        inflateBytes(decoded, length, &inflated, hint);
        delete[] inflated;
        delete[] decoded;
    }
    inflated = nullptr;
    const unsigned int n = inflateBytes(data, unsigned(size), &inflated, hint);
    if (!inflated && n != 0) std::abort();
    delete[] inflated;
    return 0;
}
