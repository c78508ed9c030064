#pragma once

#include <cstdint>
#include <string>

#include "engine/platform/InputScript.h"
#include "game/LaunchOptions.h"

// Makes a run of the game reproducible and observable from the command
// line: replays scripted key presses by frame number, closes the window
// after a number of frames (through the ordinary close path), and saves the
// last frame drawn as a PNG.
//
//   ReplayHarness harness(options, script);
//   harness.install();   // before Application::run
class ReplayHarness {
public:
    ReplayHarness(const LaunchOptions& options, vm::InputScript script);
    // Hooks into the director's frames. Events of frame 0 are posted now,
    // so they arrive before the first frame; events of frame n after frame
    // n has been drawn.
    void install();
    // False with a message when the screenshot could not be written.
    bool finish(std::string& error) const;

private:
    void frameDrawn(uint32_t frame);
    void postEvents(uint32_t frame) const;

    LaunchOptions options_;
    vm::InputScript script_;
    bool captured_ = false;
    std::string captureError_;
};
