#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ScratchFolder.h"

class BaseLayer;

namespace murk::test {

// Runs game screens inside the test program, on the real view, with the
// game's content, a virtual clock stepping one frame interval per frame
// (as --fixed-step does) and the trace written to a scratch file. For the
// screens the game binary cannot be sent to directly, and for looking at
// nodes frame by frame.
//
//   ShowScreen(GameEnd::create());
//   for (int i = 0; i < 60; ++i) frame();
//   key(13, false);
class ScreenRun : public vm::test::ScratchFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs screen as the first scene, as the game does at launch.
    void start(BaseLayer* screen);
    // One frame of the director, one frame interval later.
    void frame();
    void frames(int count);
    // A key message between frames, as the window delivers it.
    void key(int32_t keyCode, bool pressed);
    // Frames drawn so far (the trace's frame numbers).
    uint32_t drawn() const;
    std::vector<std::string> traceLines() const;
    // The screen of the running scene.
    BaseLayer* screen() const;
};

}  // namespace murk::test
