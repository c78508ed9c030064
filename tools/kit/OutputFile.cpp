/*
 * Writes whole files through stdio in binary mode, with text going through the same byte path.
 */
#include "OutputFile.h"

#include <cstdio>

namespace mkit {

bool writeBinaryFile(const std::string& path, const void* data, size_t size, std::string& error) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": cannot open for writing";
        return false;
    }
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    // fclose runs even after a short write, and its failure also fails the call.
    ok = (fclose(f) == 0) && ok;
    if (!ok) error = path + ": write failed";
    return ok;
}

bool writeTextFile(const std::string& path, const std::string& text, std::string& error) {
    return writeBinaryFile(path, text.data(), text.size(), error);
}

}  // namespace mkit
