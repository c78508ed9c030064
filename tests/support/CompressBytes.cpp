/*
 * Makes compressed and incompressible test input: both compressors run one zlib deflate pass at
 * best compression and differ only in the window bits, which choose the wrapper.
 */
#include "tests/support/CompressBytes.h"

#include <zlib.h>

#include <stdexcept>

namespace vm::test {

namespace {

std::string deflateWith(const std::string& bytes, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // Room for deflateBound plus slack lets a single Z_FINISH call finish the stream; anything
    // short of Z_STREAM_END throws, after deflateEnd has freed the stream.
    std::string out(deflateBound(&stream, uLong(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

}  // namespace

std::string zlibCompress(const std::string& bytes) { return deflateWith(bytes, 15); }

// Adding 16 to the window bits makes zlib write a gzip header and trailer instead of a zlib one.
std::string gzipCompress(const std::string& bytes) { return deflateWith(bytes, 15 + 16); }

std::string noiseBytes(size_t length, unsigned seed) {
    std::string out(length, '\0');
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : out) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return out;
}

}  // namespace vm::test
