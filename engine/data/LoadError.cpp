/*
 * Formats the problem into a 512-byte buffer, which cuts longer text, then prints it after the
 * file name on stderr.
 */
#include "engine/data/LoadError.h"

#include <cstdarg>
#include <cstdio>

namespace vm {

void reportLoadError(const std::string& file, const char* format, ...) {
    char problem[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(problem, sizeof problem, format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", file.c_str(), problem);
}

}  // namespace vm
