#pragma once

#include "engine/actions/FiniteTimeAction.h"

namespace vm {

// An action that runs over a stretch of time. Its first step only starts the
// clock (progress 0, the frame time is discarded); every later step adds the
// frame time, and the action is done at the first step whose accumulated
// time reaches the duration, where it applies progress exactly 1.
//
// Time is summed in double precision so that a long action does not drift a
// frame late through float rounding (see ActionTiming.h).
class ActionInterval : public FiniteTimeAction {
public:
    // A duration of exactly 0 becomes kMinimumDuration.
    bool initWithDuration(float seconds);

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

    bool isDone() const override;
    void startOn(Node* target) override;
    void step(float dt) override;

    float getElapsed() const { return static_cast<float>(elapsed_); }
    // Time accumulated past the duration (0 if not there yet).
    double overshoot() const;
    bool isFirstTick() const { return firstTick_; }

protected:
    ActionInterval() = default;

    // elapsed / duration, not clamped.
    double rawProgress() const;

    double elapsed_ = 0;
    bool firstTick_ = true;
};

}  // namespace vm
