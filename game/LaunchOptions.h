#pragma once

#include <cstdint>
#include <string>

// Command-line options of the game. Players run it without any; tests and
// replays use them to make a run reproducible and observable:
//
//   murkhollow --fixed-step --input walk.txt --frames 600 --screenshot end.png
struct LaunchOptions {
    bool fixedStep = false;        // virtual clock: exactly one interval per frame
    std::string inputPath;         // script of timed key presses (InputScript format)
    uint32_t frames = 0;           // end after this many frames; 0 = run until closed
    std::string screenshotPath;    // PNG of the last frame drawn
    bool helpRequested = false;

    // On failure returns false and says why in error.
    static bool parse(int argc, const char* const* argv, LaunchOptions& options, std::string& error);
    static const char* usage();
};
