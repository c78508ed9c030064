#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/FrameCapture.h"
#include "tests/support/GameBinary.h"

namespace murk::test {

// The game's own content folder and the source tree.
std::string contentFolder();
std::string sourceFolder();

// Runs the built game binary in its content folder with a virtual clock
// (--fixed-step --seed 1), the way a replay does, with its own saved-state
// folder, and collects its trace, its output and the last frame.
//
//   GameProcess game;
//   game.storeMaxLevel("5");
//   game.run(400, "340 press Return\n");
//   EXPECT_TRUE(game.traced("341 sfx sfx_cursor_select.wav"));
class GameProcess {
public:
    // Writes "MaxLevel" with this text into the saved state before the run.
    void storeMaxLevel(const std::string& text);
    // Runs frames frames, replaying script (lines of "FRAME press KEY");
    // extra is appended to the command line. Returns the exit code.
    int run(uint32_t frames, const std::string& script = "", const std::string& extra = "");
    // Same, with the last frame kept for frame().
    int runWithScreenshot(uint32_t frames, const std::string& script = "", const std::string& extra = "");

    // The trace lines ("FRAME EVENT ARGS"), in order.
    const std::vector<std::string>& trace() const { return trace_; }
    // The trace lines from the given frame on.
    std::vector<std::string> traceFrom(uint32_t frame) const;
    // The trace lines whose event is one of "screen", "music".
    std::vector<std::string> screensAndMusic() const;
    bool traced(const std::string& line) const;
    // Standard output and error together.
    const std::string& output() const { return output_; }
    // The last frame drawn: 320×288 RGBA, rows top-down (runWithScreenshot).
    const vm::FrameCapture& frame() const { return frame_; }
    const std::string& folder() const { return game_.scratch().path(); }

private:
    GameBinary game_{contentFolder()};
    std::vector<std::string> trace_;
    std::string output_;
    vm::FrameCapture frame_;
};

// The trace frame of what an action does `seconds` after a screen change
// traced at `shown`: the new scene is switched in during the next frame and
// its actions count time from the frame after that. The frame that first
// draws the result is one later.
constexpr uint32_t frameAfter(uint32_t shown, double seconds) {
    return shown + static_cast<uint32_t>(seconds * 60 + 0.5) + 1;
}

// Every game run starts with the splash screen, whose timeline is fixed.
constexpr uint32_t titleShown = frameAfter(0, 5.4);

}  // namespace murk::test
