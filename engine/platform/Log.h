#pragma once

namespace vm {

// Diagnostic log: printf-style text, cut to 16384 bytes, written to standard
// output followed by a newline.
//
//   vm::log("Ready for %s", "GLSL");
void log(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Sends the log to standard error instead (true) or back to standard output,
// for a program whose standard output carries data of its own.
void logToStandardError(bool on);

}  // namespace vm
