/*
 * Adds up frame time in double precision and turns it into progress for update, treating progress
 * within rounding of 1 as the end.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>

#include "engine/actions/ActionTiming.h"

namespace vm {

bool ActionInterval::initWithDuration(float seconds) {
    duration_ = seconds == 0 ? kMinimumDuration : seconds;
    elapsed_ = 0;
    firstTick_ = true;
    return true;
}

double ActionInterval::rawProgress() const {
    // Dividing by at least kMinimumDuration keeps the quotient finite even if duration_ is below
    // it.
    return elapsed_ / std::max(duration_, kMinimumDuration);
}

bool ActionInterval::isDone() const { return progressReached(rawProgress(), 1.0); }

double ActionInterval::overshoot() const { return std::max(0.0, elapsed_ - duration_); }

void ActionInterval::startOn(Node* target) {
    FiniteTimeAction::startOn(target);
    elapsed_ = 0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        // Dropping the first dt means that steps of 0.5 s on a 1 s action give progress 0, then
        // 0.5, then 1.
        elapsed_ = 0;
    } else {
        elapsed_ += dt;
    }
    double t = rawProgress();
    // isDone and the final update must agree, so the end is decided once.
    if (progressReached(t, 1.0)) t = 1.0;
    update(static_cast<float>(std::clamp(t, 0.0, 1.0)));
}

}  // namespace vm
