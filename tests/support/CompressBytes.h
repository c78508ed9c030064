#pragma once

#include <string>

namespace vm::test {

// Compresses bytes into a zlib (RFC 1950) or gzip (RFC 1952) stream, to make
// test input.
std::string zlibCompress(const std::string& bytes);
std::string gzipCompress(const std::string& bytes);
// Bytes that do not compress well: a fixed pseudo-random sequence.
std::string noiseBytes(size_t length, unsigned seed = 1);

}  // namespace vm::test
