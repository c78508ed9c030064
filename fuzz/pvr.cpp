/*
 * Parses arbitrary bytes as a PVR file: a failed parse must leave no levels, and every level of a
 * successful one must lie inside the input, which the loop checks by reading each byte.
 */
#include <cstdint>
#include <cstdlib>

#include "engine/render/PVRData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vm::PVRData pvr;
    if (!pvr.parse(data, size, true, true)) {
        if (!pvr.levels.empty()) std::abort();
        return 0;
    }
    // Every level must lie inside the input: read all of it.
    volatile uint8_t sum = 0;
    for (const vm::PVRData::Level& level : pvr.levels) {
        if (level.data < data || level.data + level.length > data + size) std::abort();
        for (uint32_t i = 0; i < level.length; ++i) sum = uint8_t(sum + level.data[i]);
    }
    return 0;
}
