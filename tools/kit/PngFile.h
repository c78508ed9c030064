#pragma once
#include <string>

#include "Image.h"

namespace mkit {

// Writes img as an 8-bit PNG: RGB when every pixel is opaque, RGBA otherwise.
// Returns false and fills error (naming the file) on failure.
bool writePng(const std::string& path, const Image& img, std::string& error);

}  // namespace mkit
