#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mkit {

// Writes 16-bit PCM mono samples as a RIFF WAVE file.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, int rate, std::string& error);

}  // namespace mkit
