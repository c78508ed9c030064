#pragma once

#include <string>

namespace vm {

// True when a file name taken from a data file stays inside the folder of
// that data file: relative, no ".." component, no backslash, no NUL. Data
// files name their companions (font pages, tileset images, tileset files)
// and must not be able to send the loader anywhere else on the disk.
bool isContainedPath(const std::string& name);

}  // namespace vm
