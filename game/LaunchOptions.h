#pragma once

#include <cstdint>
#include <string>

// Command-line options of the game. Players run it without any; tests,
// replays and level authors use them to make a run reproducible and
// observable:
//
//   murkhollow --level 3 --fixed-step --seed 1 --input walk.txt --trace - --frames 600
struct LaunchOptions {
    bool fixedStep = false;        // virtual clock: exactly one interval per frame
    std::string inputPath;         // script of timed key presses (InputScript format)
    uint32_t frames = 0;           // end after this many frames; 0 = run until closed
    std::string screenshotPath;    // PNG of the last frame drawn
    int level = 0;                 // start in this level (1-12), skipping the menus; 0 = menus
    bool seeded = false;           // seed given: monsters' random choices repeat
    uint32_t seed = 0;
    std::string dataDir;           // searched before the game's own content
    std::string tracePath;         // game events, one per line; "-" = stdout
    bool helpRequested = false;
    bool versionRequested = false;
    bool stats = false;            // the director's frame rate and draw-call display
    int zoom = 2;                  // window pixels per logical pixel, 1-8
    bool fullscreen = false;       // start in fullscreen (F11 or Alt+Return toggles)

    // On failure returns false and says why in error.
    static bool parse(int argc, const char* const* argv, LaunchOptions& options, std::string& error);
    static const char* usage();
    // "murkhollow VERSION".
    static const char* versionText();
};
