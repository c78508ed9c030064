#include "engine/platform/Log.h"

#include <cstdarg>
#include <cstdio>

namespace vm {

void log(const char* format, ...) {
    char buffer[16385];
    va_list args;
    va_start(args, format);
    // vsnprintf truncates and always terminates within the buffer.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    std::fputs(buffer, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace vm
