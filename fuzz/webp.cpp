/*
 * Runs the shared decoder harness over the WebP decoder.
 */
#include "fuzz/DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return vm::fuzz::runDecoder(vm::decodeWebp, data, size);
}
