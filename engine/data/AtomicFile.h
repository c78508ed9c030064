#pragma once

#include <cstddef>
#include <string>

namespace vm {

// Replaces the file at path with size bytes, all or nothing: the bytes go to
// a temporary file in the same folder, which is flushed to disk and then
// renamed over the old file. A crash or a full disk during the write leaves
// the previous file as it was. Returns false on any failure (and removes the
// temporary file), with errno telling why.
//
//   replaceFileContents(folder + "UserDefault.xml", xml.data(), xml.size());
bool replaceFileContents(const std::string& path, const void* data, size_t size);

// Removes the temporary files that interrupted replacements of path left
// beside it ("<name>.tmp-" and six letters or digits), and nothing else.
// replaceFileContents does this before each write.
void removeLeftoverTemporaries(const std::string& path);

}  // namespace vm
