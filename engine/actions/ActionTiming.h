#pragma once

namespace vm {

// Frame times arrive as float seconds, and a boundary that lies exactly on a
// frame (0.25 s at 60 frames per second, 1 s at 50) is reached by a sum that
// may land a few float roundings short of it. Progress that close to a
// boundary counts as having reached it, so an action ends, a sequence moves
// on and an animation changes frame in the frame whose time reaches the
// boundary, not one frame later. Progress is measured in fractions of the
// action's duration; four float epsilons stay below a microsecond (the
// clock's resolution) for actions of up to two seconds.
constexpr double kProgressTolerance = 4 * 1.1920929e-7;

inline bool progressReached(double progress, double boundary) {
    return progress >= boundary - kProgressTolerance;
}

// The stand-in for a duration of 0, so that progress = elapsed / duration
// stays defined: the float epsilon, 2^-23.
constexpr float kMinimumDuration = 1.1920929e-7f;

}  // namespace vm
