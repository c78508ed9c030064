/*
 * Finds the content and source folders and runs the game binary through GameBinary, in its scratch
 * folder. storeMaxLevel must come before run. Each run replaces the output and the trace, with
 * every event rewritten as "FRAME TEXT", and the query methods filter those lines.
 */
#include "tests/screens/GameProcess.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace murk::test {

std::string contentFolder() {
    const char* folder = std::getenv("MURK_CONTENT_DIR");
    // An empty variable counts as unset and falls back to the built-in default.
    return folder && *folder ? folder : MURK_CONTENT_DIR_DEFAULT;
}

std::string sourceFolder() { return MURK_SOURCE_DIR_DEFAULT; }

void GameProcess::storeMaxLevel(const std::string& text) {
    game_.scratch().write("data/murkhollow/UserDefault.xml",
                          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<userDefaultRoot>\n    <MaxLevel>" + text +
                              "</MaxLevel>\n</userDefaultRoot>\n");
}

int GameProcess::run(uint32_t frames, const std::string& script, const std::string& extra) {
    GameRun run = game_.run("--fixed-step --seed 1 --frames " + std::to_string(frames) + " " + extra, script);
    output_ = std::move(run.output);
    trace_.clear();
    // Cleared first, so each run's trace replaces the last one.
    for (const TraceEvent& e : run.events) trace_.push_back(std::to_string(e.frame) + " " + e.text);
    return run.exitCode;
}

int GameProcess::runWithScreenshot(uint32_t frames, const std::string& script, const std::string& extra) {
    // The screenshot is read back even when the game exits with an error.
    const int code = run(frames, script, extra + " --screenshot '" + folder() + "shot.png'");
    frame_ = readPng(folder() + "shot.png");
    return code;
}

std::vector<std::string> GameProcess::traceFrom(uint32_t frame) const {
    std::vector<std::string> lines;
    for (const std::string& line : trace_)
        if (std::strtoul(line.c_str(), nullptr, 10) >= frame) lines.push_back(line);
    return lines;
}

std::vector<std::string> GameProcess::screensAndMusic() const {
    std::vector<std::string> lines;
    for (const std::string& line : trace_) {
        // A line with no space gives npos + 1, which is 0, so its start is compared.
        const size_t event = line.find(' ') + 1;
        if (line.compare(event, 7, "screen ") == 0 || line.compare(event, 6, "music ") == 0) lines.push_back(line);
    }
    return lines;
}

// Only a whole-line match counts.
bool GameProcess::traced(const std::string& line) const {
    for (const std::string& each : trace_)
        if (each == line) return true;
    return false;
}

}  // namespace murk::test
