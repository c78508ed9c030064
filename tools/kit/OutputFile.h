#pragma once
#include <cstddef>
#include <string>

namespace mkit {

// Writes text to path; false with an error naming the file on failure.
bool writeTextFile(const std::string& path, const std::string& text, std::string& error);
// Writes bytes to path; false with an error naming the file on failure.
bool writeBinaryFile(const std::string& path, const void* data, size_t size, std::string& error);

}  // namespace mkit
