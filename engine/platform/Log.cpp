/*
 * Formats each log line into a stack buffer and writes it, followed by a newline, to standard
 * output or standard error, as chosen by a flag for the whole file. Each line is flushed at once.
 */
#include "engine/platform/Log.h"

#include <cstdarg>
#include <cstdio>

namespace vm {

namespace {
bool toStandardError = false;
}

void logToStandardError(bool on) { toStandardError = on; }

void log(const char* format, ...) {
    // 16384 characters plus the terminator.
    char buffer[16385];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates and always terminates within the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    FILE* out = toStandardError ? stderr : stdout;
    std::fputs(buffer, out);
    std::fputc('\n', out);
    std::fflush(out);
}

}  // namespace vm
