/*
 * Turns the command line into a LaunchOptions and supplies the help and version texts. parse walks
 * argv once from index 1 and matches each argument against the known options. Options that take a
 * value consume the next argument through the value lambda, and numeric ones also check it against
 * that option's own range through parseWhole. The first problem stops the walk with a message in
 * error. A repeated option overwrites its earlier value.
 */
#include "game/LaunchOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {

// A whole decimal number in [low, high], with nothing else around it.
bool parseWhole(const std::string& text, unsigned long low, unsigned long high, unsigned long& out) {
    // The leading-digit test rejects input that strtoul would otherwise accept: leading spaces, a
    // sign ("-1" would wrap to a huge unsigned value) and the empty string.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    // Cleared so that a set errno afterwards can only come from this conversion, which sets ERANGE
    // when the number does not fit unsigned long.
    errno = 0;
    unsigned long n = std::strtoul(text.c_str(), &end, 10);
    // A non-zero *end means characters follow the digits: for "12x", end stops at 'x'. For
    // --level, "13" converts cleanly but fails n > high (12).
    if (errno || *end || n < low || n > high) return false;
    out = n;
    return true;
}

}  // namespace

bool LaunchOptions::parse(int argc, const char* const* argv, LaunchOptions& options, std::string& error) {
    // Resets everything to the defaults first, so nothing carries over from an earlier call. On
    // failure, options holds whatever was parsed before the bad argument.
    options = LaunchOptions();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string& out) {
            // Only a missing or empty next argument is refused. Anything else is taken as the
            // value, so "--input --frames" reads "--frames" as the file name.
            if (i + 1 >= argc || std::string(argv[i + 1]).empty()) {
                error = "option " + arg + " needs a value";
                return false;
            }
            // The pre-increment steps past the value, so the loop does not treat it as an option.
            out = argv[++i];
            return true;
        };
        // Reports a missing value through value's message. A present but unacceptable value gets a
        // message that names both the option and the text given.
        auto number = [&](unsigned long low, unsigned long high, const char* what, unsigned long& out) {
            std::string text;
            if (!value(text)) return false;
            if (parseWhole(text, low, high, out)) return true;
            error = arg + " needs " + what + ", not '" + text + "'";
            return false;
        };
        // Written only when number succeeds, and read only on that path.
        unsigned long n = 0;
        if (arg == "--fixed-step") {
            options.fixedStep = true;
        } else if (arg == "--input") {
            if (!value(options.inputPath)) return false;
        } else if (arg == "--screenshot") {
            if (!value(options.screenshotPath)) return false;
        } else if (arg == "--frames") {
            if (!number(1, 100000000ul, "a whole number from 1 to 100000000", n)) return false;
            // The cast loses nothing, because the accepted maximum fits in uint32_t. An explicit 0
            // is refused, so 0 keeps its default meaning of running until the window is closed.
            options.frames = static_cast<uint32_t>(n);
        } else if (arg == "--level") {
            if (!number(1, 12, "a level number from 1 to 12", n)) return false;
            options.level = static_cast<int>(n);
        } else if (arg == "--seed") {
            // The upper bound is the largest uint32_t, so every accepted value survives the cast.
            // 0 is a valid seed here.
            if (!number(0, 4294967295ul, "a whole number from 0 to 4294967295", n)) return false;
            // A separate flag is needed because seed 0 cannot mean "no seed given".
            options.seeded = true;
            options.seed = static_cast<uint32_t>(n);
        } else if (arg == "--data-dir") {
            if (!value(options.dataDir)) return false;
        } else if (arg == "--trace") {
            if (!value(options.tracePath)) return false;
        } else if (arg == "--help" || arg == "-h") {
            // --help and --version only set flags. Parsing continues, so a later unknown option
            // still makes parse fail.
            options.helpRequested = true;
        } else if (arg == "--version") {
            options.versionRequested = true;
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--zoom") {
            if (!number(1, 8, "a zoom factor from 1 to 8", n)) return false;
            options.zoom = static_cast<int>(n);
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else {
            // Any argument that matches no option ends parsing, stray words without dashes
            // included.
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    return true;
}

// A single string literal, returned as is, so the caller does not free it.
const char* LaunchOptions::usage() {
    return "usage: murkhollow [options]\n"
           "  --level N          start in level N (1-12), skipping the menus\n"
           "  --seed N           seed the monsters' random choices with N instead of the time\n"
           "  --data-dir DIR     search DIR for content before the game's own folder\n"
           "  --trace FILE       write one line per game event to FILE ('-' = standard output)\n"
           "  --fixed-step       advance the clock by exactly one frame interval per frame\n"
           "  --input FILE       replay key presses: lines of 'FRAME press|down|up KEY'\n"
           "  --frames N         close the window after N frames (exit code 0)\n"
           "  --screenshot FILE  write the last frame drawn as a PNG (320x288 at the default zoom)\n"
           "  --zoom N           window size factor (1-8); 2 gives a 320x288 window\n"
           "  --fullscreen       start in fullscreen (F11 or Alt+Return switches)\n"
           "  --stats            show the frame rate, seconds per frame and draw calls\n"
           "  --version          print the version\n"
           "  --help             print this text\n";
}

// The adjacent literals join at compile time, which needs MURK_VERSION to expand to a string
// literal.
const char* LaunchOptions::versionText() { return "murkhollow " MURK_VERSION "\n"; }
