// The ".ccz" container from memory, plain and enciphered.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/data/Compression.h"

using namespace vm;

// The key is set once per process before any input, so enciphered inputs decode under the key the
// seed writer used for its enciphered seed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool keyed = [] {
        setContainerKey(0x01234567, 0x89abcdef, 0xfedcba98, 0x76543210);
        return true;
    }();
    (void)keyed;
    unsigned char* out = nullptr;
    const int n = inflateContainerData(data, unsigned(size), &out);
    // A negative result must come with no buffer, and any other result with one.
    if ((n < 0) != (out == nullptr)) std::abort();
    delete[] out;
    return 0;
}
