#pragma once

#include <cstdint>

// The frame times of the game's fixed-step mode (--fixed-step): the frame
// loop's clock ticks in nanoseconds, starts at 0 when the game launches and
// moves one frame interval plus one tick per frame; the director reads it in
// whole microseconds and hands each frame the difference as a float. The
// differences alternate between 16666 and 16667 microseconds, and the rules'
// countdowns sum exactly these floats, so a headless replay that starts a
// level at the same frame as the game reaches every boundary in the same
// frame.
//
//   float dt = fixedStepDelta(frame);   // the time the frame numbered frame advances
namespace fixedstep {

// The time handed to the update of the frame that follows frame number
// frame (the count of frames drawn before it), in seconds.
float delta(uint32_t frame);

}  // namespace fixedstep
