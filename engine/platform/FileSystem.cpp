#include "engine/platform/FileSystem.h"

#include <cstring>

namespace vm::os {

bool readAll(const std::string& path, std::string& bytes) {
    bytes.clear();
    // A folder opens as a stream too, and opening a pipe would wait for a
    // writer: only a regular file will do.
    if (status(path).kind != Kind::File) return false;
    FILE* file = open(path, "rb");
    if (!file) return false;
    char chunk[65536];
    size_t count;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, count);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

std::string errorText(int error) { return std::strerror(error); }

}  // namespace vm::os
