#pragma once

#include <string>

namespace vm {

// Reports why a data file (map, tileset, font description) could not be
// loaded: one line on stderr, "<file>: <problem>". Loaders call it once, at
// the point where they give up, so a failed load never floods the console.
//
//   reportLoadError("3.tmx", "layer \"Floor\" has %u tiles, needs %u", have, need);
void reportLoadError(const std::string& file, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace vm
