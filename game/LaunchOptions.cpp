#include "game/LaunchOptions.h"

#include <cerrno>
#include <cstdlib>

bool LaunchOptions::parse(int argc, const char* const* argv, LaunchOptions& options, std::string& error) {
    options = LaunchOptions();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--fixed-step") {
            options.fixedStep = true;
        } else if (arg == "--input") {
            if (!value(options.inputPath)) return false;
        } else if (arg == "--screenshot") {
            if (!value(options.screenshotPath)) return false;
        } else if (arg == "--frames") {
            std::string count;
            if (!value(count)) return false;
            char* end = nullptr;
            errno = 0;
            unsigned long n = std::strtoul(count.c_str(), &end, 10);
            if (errno || *end || count[0] == '-' || n == 0 || n > 100000000ul) {
                error = "--frames needs a whole number from 1 to 100000000, not '" + count + "'";
                return false;
            }
            options.frames = static_cast<uint32_t>(n);
        } else if (arg == "--help" || arg == "-h") {
            options.helpRequested = true;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    return true;
}

const char* LaunchOptions::usage() {
    return "usage: murkhollow [--fixed-step] [--input FILE] [--frames N] [--screenshot FILE]\n"
           "  --fixed-step       advance the clock by exactly one frame interval per frame\n"
           "  --input FILE       replay key presses: lines of 'FRAME press|down|up KEY'\n"
           "  --frames N         close the window after N frames (exit code 0)\n"
           "  --screenshot FILE  write the last frame drawn as a 320x288 PNG\n";
}
