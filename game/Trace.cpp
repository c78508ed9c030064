#include "game/Trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/core/Director.h"
#include "engine/platform/FileSystem.h"

namespace trace {
namespace {
FILE* out = nullptr;
}

bool open(const std::string& path, std::string& error) {
    close();
    if (path == "-") {
        out = stdout;
        return true;
    }
    out = vm::os::open(path, "wb");
    if (!out) {
        error = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

void close() {
    if (out && out != stdout) std::fclose(out);
    out = nullptr;
}

bool isOn() { return out != nullptr; }

void event(const char* format, ...) {
    if (!out) return;
    std::fprintf(out, "%u ", vm::Director::shared()->getTotalFrames());
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fputc('\n', out);
    // A run that is killed or crashes still leaves every line written so far.
    std::fflush(out);
}

}  // namespace trace
