/*
 * Writes the trace to a single file or to stdout, kept in file-local state. open ends any earlier
 * trace and resets the recorded error. event prefixes each line with the director's frame count
 * and flushes it. close flushes, closes anything but stdout, and returns the first write failure,
 * which is also printed to stderr once when it happens.
 */
#include "game/Trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Director.h"
#include "engine/platform/FileSystem.h"

namespace trace {
namespace {
FILE* out = nullptr;
std::string outPath;
// Why a line could not be written; empty while every line was.
std::string writeError;

void noteWriteError(int error) {
    // Only the first failure is kept and reported, so a full disk yields one message, not one per
    // line.
    if (!writeError.empty()) return;
    writeError = outPath + ": cannot be written (" + std::strerror(error) + "); the trace is incomplete";
    std::fprintf(stderr, "murkhollow: --trace %s\n", writeError.c_str());
}
}  // namespace

bool open(const std::string& path, std::string& error) {
    // Any trace already open is ended first, and its write error, if any, is dropped.
    close();
    outPath = path == "-" ? "standard output" : path;
    writeError.clear();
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

bool close(std::string& error) {
    if (out) {
        // A failed flush can leave errno at 0; EIO then stands in as the reason given.
        if (std::fflush(out) != 0 || std::ferror(out)) noteWriteError(errno ? errno : EIO);
        // stdout is flushed but never closed.
        if (out != stdout && std::fclose(out) != 0) noteWriteError(errno);
    }
    out = nullptr;
    error = writeError;
    writeError.clear();
    return error.empty();
}

void close() {
    std::string ignored;
    close(ignored);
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
    errno = 0;
    if (std::fflush(out) != 0 || std::ferror(out)) noteWriteError(errno ? errno : EIO);
}

}  // namespace trace
