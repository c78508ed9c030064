#pragma once

#include <string>

namespace vm {

// Joins a file name taken from a data file (a font page, a tileset file or
// image) to the folder of the file that names it, folding "." and ".."
// components. folder is relative to the data's top folder ("" or ending in
// "/"). Fails when name is empty or absolute, holds a backslash or NUL, or
// climbs above the top folder: data files must not be able to send the
// loader anywhere else on the disk.
//
//   std::string rel;
//   joinContainedPath("tilesets/", "../img/cave.png", rel);   // "img/cave.png"
bool joinContainedPath(const std::string& folder, const std::string& name, std::string& joined);

// True when name names a file inside the folder of the data file naming it.
bool isContainedPath(const std::string& name);

}  // namespace vm
